// Read a CT-e carrying 50 NF-e into the document model, beside bare libxml2 parsing the same
// text with the same safe options.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlReader.h"

namespace {

using namespace tarvo;
using namespace tarvo::cte;

// The shared sample CT-e with 50 NF-e carried, each with its dates, transport unit, load unit
// and seals.
const std::string& CTe50() {
  // Built on the first call and kept, so the benchmarks and the check below share one text and its
  // building stays out of the timed loops.
  static const std::string text = [] {
    std::ifstream f(std::string(TARVO_SHARED_DIR) + "/fixtures/nfe/cte.xml", std::ios::binary);
    std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t p = t.find("</infCarga>");
    // A fixture that cannot be opened ends here too: the stream then gives an empty text, in which
    // the tag is not found.
    if (p == std::string::npos) {
      std::fprintf(stderr, "sample without <infCarga>\n");
      std::exit(1);
    }
    std::string docs = "\n            <infDoc>";
    for (int i = 0; i < 50; ++i) {
      char chave[64];
      // 30 fixed digits, the index padded to 4 and 10 more make a key of 44, so i = 7 gives
      // ...0007... and each note has its own key.
      std::snprintf(chave, sizeof chave, "352403445556660001725500100000%04d1100000000", i);
      docs += "\n                <infNFe>\n                    <chave>" + std::string(chave) +
              "</chave>\n                    <PIN>1234" + std::to_string(i) +
              "</PIN>\n                    <dPrev>2024-03-08</dPrev>\n"
              "                    <infUnidTransp>\n"
              "                        <tpUnidTransp>2</tpUnidTransp>\n"
              "                        <idUnidTransp>REB5678</idUnidTransp>\n"
              "                        <lacUnidTransp><nLacre>LT-1</nLacre></lacUnidTransp>\n"
              "                        <infUnidCarga>\n"
              "                            <tpUnidCarga>1</tpUnidCarga>\n"
              "                            <idUnidCarga>CONT001</idUnidCarga>\n"
              "                            <lacUnidCarga><nLacre>L-1</nLacre></lacUnidCarga>\n"
              "                            <qtdRat>2.25</qtdRat>\n"
              "                        </infUnidCarga>\n"
              "                        <qtdRat>1.50</qtdRat>\n"
              "                    </infUnidTransp>\n"
              "                </infNFe>";
    }
    docs += "\n            </infDoc>";
    // 11 is the length of "</infCarga>", so the notes go in right after the cargo group, as its
    // sibling.
    return t.insert(p + 11, docs);
  }();
  return text;
}

// Keeps libxml2 from fetching anything over the network while it parses.
constexpr int OpcoesSeguras = XML_PARSE_NONET;

// c must be the document leitor was constructed with, as the count is read from c after LerXml.
std::size_t LerModelo(TCTeXmlReader& leitor, const TCTe& c) {
  leitor.LerXml();
  return static_cast<std::size_t>(c.infCTeNorm.infDoc.infNFe.Count());
}

std::size_t LerBare(const std::string& text) {
  // The length is passed as an int, so the text has to stay under 2 GiB.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, OpcoesSeguras);
  std::size_t n = doc != nullptr;
  // Freeing the tree is part of the time measured; xmlFreeDoc accepts the null of a failed parse.
  xmlFreeDoc(doc);
  return n;
}

void BM_LerCTe(benchmark::State& state) {
  TCTe c;
  TCTeXmlReader leitor(&c);
  // Takes the XML text itself, not a path. It is set once, so the loop times LerXml alone, into
  // the same c each time.
  leitor.SetArquivo(CTe50());
  for (auto _ : state) benchmark::DoNotOptimize(LerModelo(leitor, c));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(CTe50().size()));
}

void BM_Bare_Parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LerBare(CTe50()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(CTe50().size()));
}

// The two alternated in one loop, so that a busy machine weighs on both alike; the counters
// give each side's mean time and the ratio.
void BM_Comparado(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  TCTe c;
  TCTeXmlReader leitor(&c);
  leitor.SetArquivo(CTe50());
  double modelo = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(LerModelo(leitor, c));
    // Ends the model's interval and starts the bare one, so nothing between them goes uncounted.
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(LerBare(CTe50()));
    auto t2 = Clock::now();
    modelo += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["modelo_us"] = modelo / n;
  state.counters["bare_us"] = bare / n;
  // The totals give the same ratio as the means: 3000 and 1000 us over 10 runs are means of 300
  // and 100, and a ratio of 3.
  state.counters["razao"] = bare > 0 ? modelo / bare : 0;
}

// The model must hold what the text holds, or the comparison means nothing.
const bool kLidoInteiro = [] {
  TCTe c;
  TCTeXmlReader leitor(&c);
  leitor.SetArquivo(CTe50());
  leitor.LerXml();
  // The count is tested first, so index 49 is reached only when it exists; the last note's
  // innermost seal shows that the nested groups were read to the end.
  if (c.infCTeNorm.infDoc.infNFe.Count() != 50 ||
      c.infCTeNorm.infDoc.infNFe[49]->infUnidTransp[0]->infUnidCarga[0]->lacUnidCarga.Count() != 1) {
    std::fprintf(stderr, "the CT-e was not read whole\n");
    std::exit(1);
  }
  return true;
}();

}  // namespace

BENCHMARK(BM_LerCTe);
BENCHMARK(BM_Bare_Parse);
// Its own reported time covers both sides together; the counters, in microseconds, tell them
// apart.
BENCHMARK(BM_Comparado);
