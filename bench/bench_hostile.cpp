// The cost of reading hostile shapes of outside text through the document model and the typed
// getters: many attributes, one very wide element, one very long text or comment. Each family
// is timed at growing sizes and fitted by Google Benchmark; the fit must come out O(N). Beside
// each read, outside its timing, the bare parse of the same text by libxml2 alone and one plain
// copy of the text into memory of its own: the counters give all three per MB and the ratio of
// the read to the bare parse, so that what the machine's memory costs at a size is told apart
// from what the reading adds. The copy is the floor of any step that holds the text once more:
// a block above the allocator's mapping threshold (32 MiB at most) is given fresh pages at every
// use, and a text beyond the caches is read from memory, so its cost per MB grows from 1 MB to
// 50 MB even for a memcpy.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace {

using namespace tarvo;

std::string Resposta(const std::string& atributos, const std::string& corpo) {
  return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"" + atributos +
         "><tpAmb>2</tpAmb><cStat>100</cStat>" + corpo + "</retConsSitNFe>";
}

// The bare parse: libxml2 alone, with the options every outside text is read with.
double PisoUs(const std::string& texto) {
  const auto inicio = std::chrono::steady_clock::now();
  xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_HUGE);
  xmlFreeDoc(doc);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count();
}

// The pages the process was given so far: a read that fills fresh memory takes one fault
// for each 4 KiB page of it, 256 per MB.
long FaltasDePagina() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_minflt;
}

// One copy of the text into a block of its own, as each whole copy in a read costs.
double CopiaUs(const std::string& texto) {
  const auto inicio = std::chrono::steady_clock::now();
  {
    std::unique_ptr<char[]> copia(new char[texto.size()]);
    std::memcpy(copia.get(), texto.data(), texto.size());
    benchmark::DoNotOptimize(copia.get());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count();
}

void Medir(benchmark::State& state, const std::string& texto, bool recusado,
           std::size_t (*ler)(const TZUReXmlNode*)) {
  std::size_t lido = 0;
  double lerUs = 0, pisoUs = 0, copiaUs = 0;
  long faltas = 0;
  for (auto _ : state) {
    const long faltasAntes = FaltasDePagina();
    const auto inicio = std::chrono::steady_clock::now();
    {
      TZUReXmlDocument doc;
      try {
        doc.LoadFromXml(texto);
        lido += ler(doc.Root());
      } catch (const EZUReXmlException&) {
        if (!recusado) state.SkipWithError("refused");
        ++lido;
      }
    }
    lerUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count();
    faltas += FaltasDePagina() - faltasAntes;
    benchmark::DoNotOptimize(lido);
    // A text refused before its parse has no bare parse to compare with: libxml2 alone would
    // take minutes over the tag that the refusal spares it.
    if (recusado) continue;
    state.PauseTiming();
    pisoUs += PisoUs(texto);
    copiaUs += CopiaUs(texto);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texto.size()));
  const double n = static_cast<double>(state.iterations());
  const double mb = static_cast<double>(texto.size()) / (1024.0 * 1024.0);
  state.counters["ms_por_MB"] = lerUs / n / 1000.0 / mb;
  state.counters["faltas_por_MB"] = static_cast<double>(faltas) / n / mb;
  if (recusado) return;
  state.counters["piso_ms_por_MB"] = pisoUs / n / 1000.0 / mb;
  state.counters["copia_ms_por_MB"] = copiaUs / n / 1000.0 / mb;
  state.counters["razao"] = pisoUs > 0 ? lerUs / pisoUs : 0;
}

std::size_t LerComum(const TZUReXmlNode* raiz) {
  return static_cast<std::size_t>(ObterConteudoFilho(raiz, "cStat", TZUReTipoCampo::tcInt).AsInteger()) +
         ObterConteudoFilho(raiz, "xMotivo", TZUReTipoCampo::tcStr).AsString().size();
}

// N attributes, eight to an element, each element's last one looked up by name.
void BM_AtributosEmElementos(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::string corpo;
  for (int i = 0; i < n; i += 8) {
    corpo += "<det";
    for (int j = 0; j < 8; ++j) corpo += " a" + std::to_string(j) + "=\"" + std::to_string(i + j) + "\"";
    corpo += "/>";
  }
  Medir(state, Resposta("", corpo + "<xMotivo>ok</xMotivo>"), false, [](const TZUReXmlNode* raiz) {
    std::size_t n = LerComum(raiz);
    for (const TZUReXmlNode* det : raiz->Childrens().FindAllAnyNs("det"))
      n += ObterConteudoAtributo(det->Attributes().Items("a7")).size();
    return n;
  });
}
BENCHMARK(BM_AtributosEmElementos)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// N attributes on the root itself: refused before the parse, at the cost of one look at the text.
void BM_AtributosNumElemento(benchmark::State& state) {
  std::string atributos;
  for (int i = 0; i < state.range(0); ++i) atributos += " a" + std::to_string(i) + "=\"v\"";
  Medir(state, Resposta(atributos, "<xMotivo>ok</xMotivo>"), true, LerComum);
}
BENCHMARK(BM_AtributosNumElemento)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// An element N children wide, each child's text read.
void BM_ElementoLargo(benchmark::State& state) {
  std::string corpo = "<xMotivo>ok</xMotivo><protNFe>";
  for (int i = 0; i < state.range(0); ++i) corpo += "<chNFe>" + std::to_string(i) + "</chNFe>";
  Medir(state, Resposta("", corpo + "</protNFe>"), false, [](const TZUReXmlNode* raiz) {
    std::size_t n = LerComum(raiz);
    for (const TZUReXmlNode* c : ObterFilho(raiz, "protNFe")->Childrens().FindAllAnyNs("chNFe"))
      n += ObterConteudoNode(c, TZUReTipoCampo::tcStr).AsString().size();
    return n;
  });
}
BENCHMARK(BM_ElementoLargo)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// A text of N megabytes in the reason of the answer.
void BM_TextoLongo(benchmark::State& state) {
  const std::string texto(static_cast<std::size_t>(state.range(0)) << 20, 'x');
  Medir(state, Resposta("", "<xMotivo>" + texto + "</xMotivo>"), false, LerComum);
}
BENCHMARK(BM_TextoLongo)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity();

// A comment of N megabytes beside the reason.
void BM_ComentarioLongo(benchmark::State& state) {
  const std::string texto(static_cast<std::size_t>(state.range(0)) << 20, 'x');
  Medir(state, Resposta("", "<!--" + texto + "--><xMotivo>ok</xMotivo>"), false, LerComum);
}
BENCHMARK(BM_ComentarioLongo)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity();

// An answer of N protocols read item by item by the text-searching reader of the older answers.
void BM_LeitorItens(benchmark::State& state) {
  std::string texto = "<retConsReciNFe><cStat>104</cStat>";
  for (int i = 0; i < state.range(0); ++i)
    texto += "<protNFe><infProt><cStat>100</cStat><nProt>" + std::to_string(i) + "</nProt></infProt></protNFe>";
  texto += "</retConsReciNFe>";
  for (auto _ : state) {
    TLeitor l;
    l.Arquivo = texto;
    int n = 0;
    for (int i = 1; !l.rExtrai(1, "protNFe", "", i).empty(); ++i) n += l.rCampo(TZUReTipoCampo::tcInt, "cStat").AsInteger();
    benchmark::DoNotOptimize(n);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LeitorItens)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
