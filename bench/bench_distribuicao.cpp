// Unpacking one distribution docZip of 8, 16, 32 and 64 MB: the Base64 and the inflation alone,
// and the whole answer read (unpacking, parsing and the summary). Both must grow linearly with
// the unpacked size; compare the time per MB across the sizes. The answer is read under the
// settings the program runs with: a document that unpacks beyond the largest outside text
// (64 MiB by default) is refused rather than parsed, so the 64 MB document, a few bytes above
// it, measures the refusal, and the bench fails if that document is read instead.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/messages/RetDistDFeInt.h"

namespace {

using namespace tarvo;

// A summary note padded with observation groups up to about mb megabytes, packed as the
// authority packs it (gzip) and in Base64.
const std::string& DocZip(int mb) {
  static std::map<int, std::string> prontos;
  auto& pronto = prontos[mb];
  if (!pronto.empty()) return pronto;
  const std::string grupo = "<obsCont xCampo=\"campo\"><xTexto>texto de observacao do contribuinte</xTexto></obsCont>";
  std::string doc = "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>SEM-CHAVE</chNFe>";
  const std::size_t alvo = static_cast<std::size_t>(mb) * 1024u * 1024u;
  doc.reserve(alvo + 256);
  while (doc.size() < alvo) doc += grupo;
  doc += "<xNome>EMPRESA</xNome><vNF>10.00</vNF></resNFe>";
  pronto = EncodeBase64(CompactarGZip(doc));
  return pronto;
}

void BM_DescompactarDocZip(benchmark::State& state) {
  const std::string& b64 = DocZip(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string xml = DescompactarDados(DecodeBase64(b64));
    bytes = xml.size();
    benchmark::DoNotOptimize(xml.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_LerRespostaDistribuicao(benchmark::State& state) {
  const std::string resposta =
      "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
      "<verAplic>1</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
      "<dhResp>2025-03-10T10:20:30-03:00</dhResp><ultNSU>000000000000001</ultNSU><maxNSU>000000000000001</maxNSU>"
      "<loteDistDFeInt><docZip NSU=\"000000000000001\" schema=\"resNFe_v1.01.xsd\">" +
      DocZip(static_cast<int>(state.range(0))) + "</docZip></loteDistDFeInt></retDistDFeInt>";
  const bool cabe = static_cast<std::size_t>(state.range(0)) * 1024u * 1024u < TamanhoMaximoTextoExterno();
  for (auto _ : state) {
    TRetDistDFeInt ret(nullptr, "NFe");
    ret.XmlRetorno = resposta;
    const bool lida = ret.LerXml() && ret.docZip.Count() == 1;
    if (cabe && !lida) state.SkipWithError("answer not read");
    if (!cabe && lida) state.SkipWithError("a document above the limit was read");
    benchmark::DoNotOptimize(ret.docZip.Count());
  }
  state.counters["recusada"] = cabe ? 0 : 1;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0) * 1024 * 1024));
}

}  // namespace

BENCHMARK(BM_DescompactarDocZip)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LerRespostaDistribuicao)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);
