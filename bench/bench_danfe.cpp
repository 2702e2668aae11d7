// A note of 10 and of 100 items to a portrait DANFE PDF in memory: the data sets loaded, the
// report laid out and drawn; one iteration is one PDF.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "dfe/base/Secret.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"

using namespace tarvo;
using namespace tarvo::printouts;

namespace {

// Kept to the end of the process: destroying it among the static destructors would outlive
// the Qt statics it uses.
void GarantirAplicacao() {
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char nome[] = "bench_danfe";
    static char* argv[] = {nome, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

void BM_DANFePDF(benchmark::State& state) {
  GarantirAplicacao();
  DefinirArquivoChaveSegredos("/tmp/bench_danfe.key");
  auto c = TZUReDFe::Criar<nfe::TRAVuZEv>();
  c->NotasFiscais().LoadFromFile(std::string(TARVO_SHARED_DIR) + "/fixtures/outside/nfe400-hom-procNFe.xml");
  nfe::TNFe& n = c->NotasFiscais().Items(0)->NFe();
  auto item = *n.Det.Items(0);
  n.Det.Clear();
  for (int i = 0; i < state.range(0); ++i) *n.Det.New() = item;
  TRAVuZEvDANFEFR d;
  d.SetRAVuZEv(c.get());
  d.SetFastFile(ModeloDoPrograma("DANFeRetrato.xml"));
  std::string pdf;
  for (auto _ : state) {
    d.ImprimirDANFEPDF(pdf, &n);
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_DANFePDF)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
