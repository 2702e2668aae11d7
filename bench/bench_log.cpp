// The activity log's cost to whoever logs: a line given (GravarLog) against one append of the
// same bytes to a file of the same folder, in the same run, the floor of a log that writes each
// line as it is given; and the lines a second that reach the file, the log's own thread
// writing them (a thousand lines given, then waited for).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"

using namespace tarvo;

namespace {

// A step's line as the cycle writes tens of them a note.
const std::string kTexto = "Passo 1.3 -- Nota_Open(chNFE): 35240311222333000181550010000000011000000010";

// The log's folder, of this run, with the log on.
const std::string& PastaDoLog() {
  static const std::string pasta = [] {
    char modelo[] = "/tmp/tarvo-bench-log-XXXXXX";
    const std::string raiz = ::mkdtemp(modelo);
    Geral.PastaLog = raiz + "/log";
    Geral.AccountLog = -1;
    return raiz;
  }();
  return pasta;
}

void BM_LinhaDada(benchmark::State& state) {
  PastaDoLog();
  for (auto _ : state) GravarLog(2, kTexto);
  DescarregarLog();
}
BENCHMARK(BM_LinhaDada)->UseRealTime()->MinTime(1.0);

void BM_LinhasAteOArquivo(benchmark::State& state) {
  PastaDoLog();
  constexpr int kLinhas = 1000;
  for (auto _ : state) {
    for (int i = 0; i < kLinhas; ++i) GravarLog(2, kTexto);
    DescarregarLog();
  }
  state.counters["linhas_por_segundo"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLinhas, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinhasAteOArquivo)->UseRealTime()->MinTime(1.0);

// One write a line: the line as the log writes it (date, time, user, level, text, end).
void BM_PisoUmaEscritaPorLinha(benchmark::State& state) {
  const std::string arquivo = PastaDoLog() + "/piso.log";
  const int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot open the floor's file");
    return;
  }
  const std::string linha = "20261220;103527;;P;" + kTexto + "\r\n";
  for (auto _ : state)
    if (::write(fd, linha.data(), linha.size()) != static_cast<ssize_t>(linha.size())) state.SkipWithError("write");
  ::close(fd);
}
BENCHMARK(BM_PisoUmaEscritaPorLinha)->UseRealTime()->MinTime(1.0);

}  // namespace
