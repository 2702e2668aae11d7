// Unpacking one distribution docZip of 8, 16, 32 and 64 MB: the Base64 and the inflation alone,
// and the whole answer read (unpacking, parsing and the summary). Both must grow linearly with
// the unpacked size; compare the time per MB across the sizes. The answer is read under the
// settings the program runs with: a document that unpacks beyond the largest outside text
// (64 MiB by default) is refused rather than parsed, so the 64 MB document, a few bytes above
// it, measures the refusal, and the bench fails if that document is read instead. The
// documents' observations vary as real ones do, so that they pack about as much as a real
// note, well within the bound on the answer's compression ratio.
//
// And the hostile answer: four documents of 60 MB each, each under every per-document bound, in
// one answer of about 0.3 MB. The bound on the answer's ratio refuses it once the unpacked
// bytes pass a hundred times the answer's size; the figure is the time of that refusal (it must
// stay well under a second), and the bench fails if the answer is read.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/messages/RetDistDFeInt.h"

namespace {

using namespace tarvo;

// A summary note padded with observation groups up to about the bytes given. With Variado,
// each observation carries a text of its own (a pseudo-random code, as a real note's lines
// differ); without, the document is one observation of a single letter repeated, which packs
// by a thousand times.
std::string Documento(std::size_t bytes, bool Variado) {
  std::string doc = "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>SEM-CHAVE</chNFe>";
  doc.reserve(bytes + 256);
  if (!Variado) {
    doc += "<obsCont xCampo=\"campo\"><xTexto>";
    doc.append(bytes > doc.size() ? bytes - doc.size() : 0, 'A');
    return doc + "</xTexto></obsCont><xNome>EMPRESA</xNome><vNF>10.00</vNF></resNFe>";
  }
  std::uint64_t semente = 88172645463325252u;
  static const char kHex[] = "0123456789abcdef";
  while (doc.size() < bytes) {
    doc += "<obsCont xCampo=\"campo\"><xTexto>texto de observacao do contribuinte";
    doc += ' ';
    for (int i = 0; i < 4; ++i) {
      semente ^= semente << 13;
      semente ^= semente >> 7;
      semente ^= semente << 17;
      for (int j = 0; j < 4; ++j) doc += kHex[(semente >> (4 * j)) & 0xF];
    }
    doc += "</xTexto></obsCont>";
  }
  doc += "<xNome>EMPRESA</xNome><vNF>10.00</vNF></resNFe>";
  return doc;
}

// The varied note of about mb megabytes, packed as the authority packs it (gzip) and in Base64.
const std::string& DocZip(int mb) {
  static std::map<int, std::string> prontos;
  auto& pronto = prontos[mb];
  if (pronto.empty())
    pronto = EncodeBase64(CompactarGZip(Documento(static_cast<std::size_t>(mb) * 1024u * 1024u, true)));
  return pronto;
}

// A distribution answer of the documents given, in Base64, each with its NSU.
std::string RespostaDistribuicao(const std::vector<std::string>& DocZips) {
  std::string r =
      "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
      "<verAplic>1</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
      "<dhResp>2025-03-10T10:20:30-03:00</dhResp><ultNSU>000000000000001</ultNSU><maxNSU>000000000000001</maxNSU>"
      "<loteDistDFeInt>";
  for (std::size_t i = 0; i < DocZips.size(); ++i)
    r += "<docZip NSU=\"00000000000000" + std::to_string(i + 1) + "\" schema=\"resNFe_v1.01.xsd\">" + DocZips[i] +
         "</docZip>";
  return r + "</loteDistDFeInt></retDistDFeInt>";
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
  const std::string resposta = RespostaDistribuicao({DocZip(static_cast<int>(state.range(0)))});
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

void BM_RecusarRespostaDeQuatroDe60MB(benchmark::State& state) {
  const std::string doc = EncodeBase64(CompactarGZip(Documento(60u * 1024u * 1024u, false)));
  const std::string resposta = RespostaDistribuicao({doc, doc, doc, doc});
  for (auto _ : state) {
    TRetDistDFeInt ret(nullptr, "NFe");
    ret.XmlRetorno = resposta;
    // Refused on unpacking: the reader says so, naming the bound.
    const bool recusada = !ret.LerXml() && !ret.Erro.empty();
    if (!recusada) state.SkipWithError("the answer of four 60 MB documents was read");
    benchmark::DoNotOptimize(ret.docZip.Count());
  }
  state.counters["resposta_MB"] = static_cast<double>(resposta.size()) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_RecusarRespostaDeQuatroDe60MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DescompactarDocZip)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LerRespostaDistribuicao)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);
