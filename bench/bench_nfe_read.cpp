// Read a 50-item NF-e into the document model, beside bare libxml2 parsing the same text with
// the same safe options.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Nota50.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlReader.h"

namespace {

using namespace tarvo;
using namespace tarvo::nfe;

const std::string& Nota50() {
  static const std::string text = bench::Nota50DaAmostra();
  return text;
}

constexpr int OpcoesSeguras = XML_PARSE_NONET;

// The reader appends to its model, so every read gets a fresh one, as the note collection
// gives each note.
std::size_t LerModelo(const std::string& text) {
  TNFe nfe;
  TNFeXmlReader leitor(&nfe);
  leitor.SetArquivo(text);
  leitor.LerXml();
  return static_cast<std::size_t>(nfe.Det.Count());
}

std::size_t LerBare(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, OpcoesSeguras);
  std::size_t n = doc != nullptr;
  xmlFreeDoc(doc);
  return n;
}

void BM_LerNFe(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LerModelo(Nota50()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Nota50().size()));
}

// The DOM's own part of a read: parsing and wrapping the tree, no model.
void BM_SoDocumento(benchmark::State& state) {
  for (auto _ : state) {
    TZUReXmlDocument doc;
    doc.LoadFromXml(Nota50());
    benchmark::DoNotOptimize(doc.Root());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Nota50().size()));
}

void BM_Bare_Parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LerBare(Nota50()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Nota50().size()));
}

// The two alternated in one loop, so that a busy machine weighs on both alike; the counters
// give each side's mean time and the ratio.
void BM_Comparado(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double modelo = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(LerModelo(Nota50()));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(LerBare(Nota50()));
    auto t2 = Clock::now();
    modelo += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["modelo_us"] = modelo / n;
  state.counters["bare_us"] = bare / n;
  state.counters["razao"] = bare > 0 ? modelo / bare : 0;
}

// The model must hold what the text holds, or the comparison means nothing.
const bool kLidoInteiro = [] {
  TNFe nfe;
  TNFeXmlReader leitor(&nfe);
  leitor.SetArquivo(Nota50());
  leitor.LerXml();
  if (nfe.Det.Count() != 50 || nfe.Det[49]->Prod.nItem != 50 || nfe.Det[49]->Prod.cProd.empty() ||
      nfe.Total.ICMSTot.vNF.IsZero()) {
    std::fprintf(stderr, "the NF-e was not read whole\n");
    std::exit(1);
  }
  return true;
}();

}  // namespace

BENCHMARK(BM_LerNFe);
BENCHMARK(BM_SoDocumento);
BENCHMARK(BM_Bare_Parse);
BENCHMARK(BM_Comparado);
