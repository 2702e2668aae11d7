// A one-page report of 40 texts, a Code 128 and a QR code, laid out and written to a PDF in
// memory; one iteration is one page. Beside it, in the same run, the floor: the same page's
// drawing calls made straight on cairo (PisoCairo.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "printouts/report/Relatorio.h"
#include "AplicacaoQt.h"
#include "PisoCairo.h"

using namespace tarvo::printouts;

namespace {

std::string Modelo() {
  std::string xml = "<relatorio><pagina><banda tipo=\"dadosMestre\" nome=\"Nota\" dados=\"Nota\" altura=\"250\">";
  for (int i = 0; i < 40; ++i) {
    xml += "<texto x=\"" + std::to_string((i % 2) * 95) + "\" y=\"" + std::to_string(60 + (i / 2) * 9) +
           "\" largura=\"90\" altura=\"8\" moldura=\"sim\"" + (i % 5 == 0 ? " negrito=\"sim\"" : "") +
           ">CAMPO " + std::to_string(i) + ": [Nota.\"Campo" + std::to_string(i % 8) + "\"]</texto>";
  }
  xml += "<codigo128 x=\"0\" y=\"0\" largura=\"110\" altura=\"12\">[Nota.\"Chave\"]</codigo128>"
         "<qrcode x=\"150\" y=\"0\" largura=\"35\" altura=\"35\">[Nota.\"QRCode\"]</qrcode>"
         "</banda></pagina></relatorio>";
  return xml;
}

void BM_RelatorioPaginaPDF(benchmark::State& state) {
  tarvo::bench::GarantirAplicacao();
  TRelatorio r;
  r.CarregarDeTexto(Modelo());
  auto& nota = r.Dados().Criar("Nota");
  for (int i = 0; i < 8; ++i) nota.AdicionarCampo("Campo" + std::to_string(i), TTipoCampo::tcTexto);
  nota.AdicionarCampo("Chave", TTipoCampo::tcTexto);
  nota.AdicionarCampo("QRCode", TTipoCampo::tcTexto);
  nota.Anexar();
  for (int i = 0; i < 8; ++i) nota.Definir("Campo" + std::to_string(i), std::string("Ação Indústria Comércio nº ") + std::to_string(i));
  nota.Definir("Chave", std::string("43250906929383000163550010000000261000010301"));
  nota.Definir("QRCode", std::string("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43250906929383000163650010000000261000010301|2|1|1|"
                                     "0123456789ABCDEF0123456789ABCDEF01234567"));
  // The same page once per document (the figure asked for), or ten pages in one document,
  // which shows what the per-document font embedding costs.
  const auto paginas = static_cast<int>(state.range(0));
  for (int i = 1; i < paginas; ++i) {
    nota.Anexar();
    nota.Definir("Chave", std::string("43250906929383000163550010000000261000010301"));
  }
  r.GerarPDF();  // fonts loaded once, as in a running program
  const tarvo::bench::TPisoCairo piso(r);
  std::size_t bytes = 0;
  auto inicio = std::chrono::steady_clock::now();
  for (auto _ : state) {
    r.Preparar();
    std::string pdf = r.GerarPDF();
    bytes += pdf.size();
    benchmark::DoNotOptimize(pdf);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count() /
                    static_cast<double>(state.iterations());
  tarvo::bench::RelatarPiso(state, piso, ms);
  state.counters["s_por_pagina"] = benchmark::Counter(
      static_cast<double>(paginas), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_por_documento"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RelatorioPaginaPDF)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
