// The durable files of one commit put in place together (TGravacoesJuntas::Concluir) for 1, 10,
// 50 and 150 files of 2 KB in one folder on the disk of /tmp, beside the same road with the
// files flushed one after another (each written, all given to the disk at once, an fsync a file
// in turn, the renames, one flush of the folder) and beside each file written on its own (an
// fsync of the file and one of the folder each). Every iteration replaces the files of the
// last one, as the return lines of a note are rewritten.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "CustosBase.h"
#include "dfe/base/ArquivoDuravel.h"

namespace {

using tarvo::bench::Falhar;

const std::string& GravacoesPasta() {
  static const tarvo::bench::TPastaPrivada pasta;
  return pasta.Caminho;
}

const std::string& GravacoesConteudo() {
  static const std::string conteudo = [] {
    std::string t;
    while (t.size() < 2048) t += "<retorno chave=\"35240311222333000181550010000000011000000010\" cStat=\"100\"/>\n";
    t.resize(2048);
    return t;
  }();
  return conteudo;
}

std::string GravacoesArquivo(std::size_t i) { return GravacoesPasta() + "/nota" + std::to_string(i) + ".RET"; }

void GravacoesContadores(benchmark::State& state) {
  const double arquivos = static_cast<double>(state.range(0));
  state.counters["arquivos_por_s"] =
      benchmark::Counter(arquivos * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Concluir(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    tarvo::TGravacoesJuntas grupo;
    for (std::size_t i = 0; i < n; ++i) tarvo::GravarArquivoDuravel(GravacoesArquivo(i), GravacoesConteudo());
    for (const std::string& falha : grupo.Concluir())
      if (!falha.empty()) Falhar(falha);
  }
  GravacoesContadores(state);
}

// The same files through the same steps, each file's flush waited for before the next starts.
void BM_FsyncsSeguidos(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string& conteudo = GravacoesConteudo();
  std::vector<int> fds(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      fds[i] = ::open((GravacoesArquivo(i) + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fds[i] < 0 || ::write(fds[i], conteudo.data(), conteudo.size()) != static_cast<ssize_t>(conteudo.size()))
        Falhar("write failed");
    }
    for (int fd : fds) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    for (int fd : fds)
      if (::fsync(fd) != 0 || ::close(fd) != 0) Falhar("fsync failed");
    for (std::size_t i = 0; i < n; ++i)
      if (::rename((GravacoesArquivo(i) + ".tmp").c_str(), GravacoesArquivo(i).c_str()) != 0) Falhar("rename failed");
    const int pasta = ::open(GravacoesPasta().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta < 0 || ::fsync(pasta) != 0 || ::close(pasta) != 0) Falhar("folder fsync failed");
  }
  GravacoesContadores(state);
}

// Each file a durable write of its own, outside any group.
void BM_GravacoesAvulsas(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state)
    for (std::size_t i = 0; i < n; ++i) tarvo::GravarArquivoDuravel(GravacoesArquivo(i), GravacoesConteudo());
  GravacoesContadores(state);
}

void GravacoesTamanhos(benchmark::internal::Benchmark* b) {
  for (int arquivos : {1, 10, 50, 150}) b->Arg(arquivos);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

}  // namespace

BENCHMARK(BM_Concluir)->Apply(GravacoesTamanhos);
BENCHMARK(BM_FsyncsSeguidos)->Apply(GravacoesTamanhos);
BENCHMARK(BM_GravacoesAvulsas)->Apply(GravacoesTamanhos);
