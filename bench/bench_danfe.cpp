// A note of 1, 10, 50, 100, 200 and 500 items to a portrait DANFE PDF: the data sets loaded, the
// report laid out and drawn; one iteration is one PDF. BM_DANFePDF makes it in memory; beside it,
// in turns within the same run, the floor: the same pages' drawing calls made straight on cairo
// (PisoCairo.h).
// BM_DANFePDFDuravel makes, in each iteration, the PDF in memory and the PDF written durably
// where the program writes it (a new file in the archive folder of the day, flushed), and
// the floor of that write: the same bytes written once to a new file of the same folder and
// flushed once, then renamed and the folder flushed once. It reports the means and how much the
// durable file costs beyond the PDF in memory, beyond the one write and flush, and beyond the
// whole floor of the write; and, beside the durable file, the whole floor of it: the cairo PDF of
// the same pages and the floor of its write. Beside the means, the medians of each iteration's
// own differences (the durable file beyond the PDF in memory, beyond that and its write's floor)
// and of the write's floor (written right after the floor's drawing, as the program's write
// follows its own), and of the time the durable print spent in its write by the program's own
// measure of its durable writes (what the file costs without the noise of two drawings): a
// flush the disk stalls now and then weighs less there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/MedidaEtapas.h"
#include "dfe/base/Secret.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"
#include "AplicacaoQt.h"
#include "PisoCairo.h"

using namespace tarvo;
using namespace tarvo::printouts;

namespace {

using TRelogio = std::chrono::steady_clock;

double Ms(TRelogio::time_point de, TRelogio::time_point ate) {
  return std::chrono::duration<double, std::milli>(ate - de).count();
}

// The middle of the figures (the mean of the two middle ones of an even count).
double Mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto meio = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), meio, v.end());
  if (v.size() % 2 == 1) return *meio;
  return (*meio + *std::max_element(v.begin(), meio)) / 2;
}

// The note of the fixture with `itens` copies of its first item.
nfe::TNFe& Nota(nfe::TRAVuZEv& c, int itens) {
  c.NotasFiscais().LoadFromFile(std::string(TARVO_SHARED_DIR) + "/fixtures/outside/nfe400-hom-procNFe.xml");
  nfe::TNFe& n = c.NotasFiscais().Items(0)->NFe();
  auto item = *n.Det.Items(0);
  n.Det.Clear();
  for (int i = 0; i < itens; ++i) *n.Det.New() = item;
  return n;
}

void BM_DANFePDF(benchmark::State& state) {
  tarvo::bench::GarantirAplicacao();
  DefinirArquivoChaveSegredos("/tmp/bench_danfe.key");
  auto c = TZUReDFe::Criar<nfe::TRAVuZEv>();
  nfe::TNFe& n = Nota(*c, static_cast<int>(state.range(0)));
  TRAVuZEvDANFEFR d;
  d.SetRAVuZEv(c.get());
  d.SetFastFile(ModeloDoPrograma("DANFeRetrato.xml"));
  std::string pdf;
  d.ImprimirDANFEPDF(pdf, &n);  // fonts and template read once, as in a running program
  const tarvo::bench::TPisoCairo piso(d.DataModule().Relatorio());
  tarvo::bench::MedirAoLadoDoPiso(state, piso, [&] {
    d.ImprimirDANFEPDF(pdf, &n);
    benchmark::DoNotOptimize(pdf.data());
  });
  state.counters["bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_DANFePDF)
    ->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The floor of the durable write: one write and one flush of the bytes into a new file of the
// folder (`gravacao`), then what makes its name survive a power cut, its rename over the old
// file and one flush of the folder (`pasta`). The file is removed after the clock stops.
struct TPisoGravacao {
  double Gravacao = 0, Pasta = 0;
};
TPisoGravacao PisoGravacao(const std::string& pasta, const std::string& bytes) {
  const std::string nome = pasta + "/piso.pdf.tmp", final = pasta + "/piso.pdf";
  auto falhar = [] {
    std::perror("floor of the write");
    std::exit(1);
  };
  const auto t0 = TRelogio::now();
  const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
    falhar();
  ::close(fd);
  const auto t1 = TRelogio::now();
  if (::rename(nome.c_str(), final.c_str()) != 0) falhar();
  const int dir = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) falhar();
  ::close(dir);
  const auto t2 = TRelogio::now();
  ::unlink(final.c_str());
  return {Ms(t0, t1), Ms(t1, t2)};
}

void BM_DANFePDFDuravel(benchmark::State& state) {
  tarvo::bench::GarantirAplicacao();
  DefinirArquivoChaveSegredos("/tmp/bench_danfe.key");
  auto c = TZUReDFe::Criar<nfe::TRAVuZEv>();
  nfe::TNFe& n = Nota(*c, static_cast<int>(state.range(0)));
  // Beside the build, on the disk the program's data folder is on (not a memory file system).
  namespace fs = std::filesystem;
  const fs::path raiz = fs::current_path() / ("bench_danfe_arquivos." + std::to_string(::getpid()));
  const std::string pasta = (raiz / "nfe_saida" / "danfe" / "2026" / "12" / "17").string();
  TRAVuZEvDANFEFR d;
  d.SetRAVuZEv(c.get());
  d.SetFastFile(ModeloDoPrograma("DANFeRetrato.xml"));
  d.SetPathPDF(pasta);
  std::string pdf;
  d.ImprimirDANFEPDF(pdf, &n);
  d.ImprimirDANFEPDF(&n);  // the folder made, as the program's first note of the day makes it
  const tarvo::bench::TPisoCairo cairo(d.DataModule().Relatorio());
  double memoria = 0, duravel = 0, gravacao = 0, pastaPiso = 0, cairoPiso = 0;
  // Each iteration's own figures, for medians: a disk that stalls now and then (tens of
  // milliseconds a flush) moves a mean more than what the program does.
  std::vector<double> alemDaMemoria, alemDoPiso, pisoArquivo, gravacaoNaImpressao;
  // The time the durable print spent writing its file, from the program's own measure of its
  // durable writes: what the file costs beyond the PDF, without the noise of two drawings.
  const auto emArquivos = [] { return TemposDasEtapasDestaThread()[static_cast<int>(TEtapaMedida::emArquivos)]; };
  const auto imprimirDuravel = [&] {
    const std::uint64_t antes = emArquivos();
    d.ImprimirDANFEPDF(&n);
    gravacaoNaImpressao.push_back(static_cast<double>(emArquivos() - antes) / 1e6);
  };
  int notas = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    d.SetNomeDocumento(pasta + "/" + std::to_string(++notas) + "-nfe.pdf");
    // In turns, the one in memory first and then the durable one, so that neither always runs
    // on what the other left in the caches.
    double m = 0, a = 0;
    if (notas % 2 == 1) {
      const auto t0 = TRelogio::now();
      d.ImprimirDANFEPDF(pdf, &n);
      const auto t1 = TRelogio::now();
      imprimirDuravel();
      m = Ms(t0, t1);
      a = Ms(t1, TRelogio::now());
    } else {
      const auto t0 = TRelogio::now();
      imprimirDuravel();
      const auto t1 = TRelogio::now();
      d.ImprimirDANFEPDF(pdf, &n);
      a = Ms(t0, t1);
      m = Ms(t1, TRelogio::now());
    }
    memoria += m;
    duravel += a;
    // The floor's write right after the floor's drawing, as the program's write follows its own:
    // a disk may flush a file that follows another flush sooner than one that follows a stretch
    // of drawing (0.2 ms sooner on the virtual disk this was measured on), and a floor written
    // right after the program's write would then be too low.
    const auto t3 = TRelogio::now();
    benchmark::DoNotOptimize(cairo.Desenhar());
    cairoPiso += Ms(t3, TRelogio::now());
    const TPisoGravacao piso = PisoGravacao(pasta, pdf);
    gravacao += piso.Gravacao;
    pastaPiso += piso.Pasta;
    alemDaMemoria.push_back(a - m);
    alemDoPiso.push_back(a - m - piso.Gravacao - piso.Pasta);
    pisoArquivo.push_back(piso.Gravacao + piso.Pasta);
    state.PauseTiming();
    bytes = fs::file_size(d.ArquivoPDF());
    fs::remove(d.ArquivoPDF());
    state.ResumeTiming();
  }
  const double vezes = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["memoria_ms"] = memoria / vezes;
  state.counters["duravel_ms"] = duravel / vezes;
  state.counters["piso_gravacao_ms"] = gravacao / vezes;
  state.counters["piso_pasta_ms"] = pastaPiso / vezes;
  state.counters["alem_da_memoria_ms"] = (duravel - memoria) / vezes;
  state.counters["alem_da_gravacao_ms"] = (duravel - memoria - gravacao) / vezes;
  state.counters["alem_do_piso_ms"] = (duravel - memoria - gravacao - pastaPiso) / vezes;
  state.counters["piso_cairo_ms"] = cairoPiso / vezes;
  state.counters["arquivo_vezes_o_piso"] = duravel / (cairoPiso + gravacao + pastaPiso);
  state.counters["alem_da_memoria_ms_mediana"] = Mediana(alemDaMemoria);
  state.counters["alem_do_piso_ms_mediana"] = Mediana(alemDoPiso);
  state.counters["piso_arquivo_ms_mediana"] = Mediana(pisoArquivo);
  state.counters["gravacao_na_impressao_ms_mediana"] = Mediana(gravacaoNaImpressao);
  fs::remove_all(raiz);
}
// Two seconds at least a size, so that the 200- and 500-item notes give enough iterations for a
// median beside the noise of a 60 ms drawing.
BENCHMARK(BM_DANFePDFDuravel)
    ->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

}  // namespace
