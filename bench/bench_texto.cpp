// The Windows-1252 conversions (the activity log's lines, the ERP's ANSI files) of a 50-item note
// with accents in its names and items, and of a short line of the log, beside the system's converter
// (iconv, its descriptor opened once) converting the same text.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "Nota50.h"
#include "dfe/base/Encoding.h"

namespace {

using namespace tarvo;

// The shared note, its one item repeated to 50, with accents in its names and description as a
// real note has them.
const std::string& NotaComAcentos() {
  static const std::string text = bench::Nota50DaAmostra([](std::string& t) {
    const std::pair<std::string, std::string> trocas[] = {
        {"UMA RAZAO SOCIAL DE TESTE QUALQUER", "COMÉRCIO SÃO JOÃO LTDA."},
        {"UM PRODUTO TESTE QUALQUER", "CAMISETA ALGODÃO Nº 3 – AÇÚCAR, CAFÉ E PÃO"}};
    for (const auto& [de, para] : trocas) {
      const std::size_t i = t.find(de);
      if (i == std::string::npos) {
        std::fprintf(stderr, "sample without %s\n", de.c_str());
        std::exit(1);
      }
      t.replace(i, de.size(), para);
    }
  });
  return text;
}

const std::string kLinha = "Gerando arquivo retorno -> CHAVE: 35261211222333000181550010000000411000202406 (Homologação)";

std::string PeloIconv(iconv_t cd, const std::string& texto) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string saida(texto.size() * 2, '\0');
  char* entrada = const_cast<char*>(texto.data());
  std::size_t resta = texto.size();
  char* destino = saida.data();
  std::size_t livre = saida.size();
  iconv(cd, &entrada, &resta, &destino, &livre);
  saida.resize(saida.size() - livre);
  return saida;
}

void BM_Utf8ParaWin1252_Nota(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToWin1252(NotaComAcentos()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * NotaComAcentos().size()));
}

void BM_Iconv_Utf8ParaWin1252_Nota(benchmark::State& state) {
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  for (auto _ : state) benchmark::DoNotOptimize(PeloIconv(cd, NotaComAcentos()));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * NotaComAcentos().size()));
}

void BM_Win1252ParaUtf8_Nota(benchmark::State& state) {
  const std::string ansi = Utf8ToWin1252(NotaComAcentos());
  for (auto _ : state) benchmark::DoNotOptimize(Win1252ToUtf8(ansi));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ansi.size()));
}

void BM_Iconv_Win1252ParaUtf8_Nota(benchmark::State& state) {
  const std::string ansi = Utf8ToWin1252(NotaComAcentos());
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  for (auto _ : state) benchmark::DoNotOptimize(PeloIconv(cd, ansi));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ansi.size()));
}

void BM_Utf8ParaWin1252_LinhaDoLog(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToWin1252(kLinha));
}

void BM_Iconv_Utf8ParaWin1252_LinhaDoLog(benchmark::State& state) {
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  for (auto _ : state) benchmark::DoNotOptimize(PeloIconv(cd, kLinha));
  iconv_close(cd);
}

// Both sides must give the same bytes, or the comparison means nothing.
const bool kMesmaSaida = [] {
  iconv_t paraAnsi = iconv_open("WINDOWS-1252", "UTF-8");
  iconv_t paraUtf8 = iconv_open("UTF-8", "WINDOWS-1252");
  const std::string ansi = PeloIconv(paraAnsi, NotaComAcentos());
  const bool mesma = ansi == Utf8ToWin1252(NotaComAcentos()) && PeloIconv(paraUtf8, ansi) == Win1252ToUtf8(ansi) &&
                     PeloIconv(paraAnsi, kLinha) == Utf8ToWin1252(kLinha);
  iconv_close(paraAnsi);
  iconv_close(paraUtf8);
  std::fprintf(stderr, "nota de 50 itens: %zu bytes; saídas %s\n", NotaComAcentos().size(), mesma ? "iguais" : "DIFERENTES");
  return mesma;
}();

}  // namespace

BENCHMARK(BM_Utf8ParaWin1252_Nota);
BENCHMARK(BM_Iconv_Utf8ParaWin1252_Nota);
BENCHMARK(BM_Win1252ParaUtf8_Nota);
BENCHMARK(BM_Iconv_Win1252ParaUtf8_Nota);
BENCHMARK(BM_Utf8ParaWin1252_LinhaDoLog);
BENCHMARK(BM_Iconv_Utf8ParaWin1252_LinhaDoLog);
