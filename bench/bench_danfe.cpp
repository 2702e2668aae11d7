// A note of 1, 10 and 100 items to a portrait DANFE PDF in memory: the data sets loaded, the
// report laid out and drawn; one iteration is one PDF. Beside it, in the same run, the floor:
// the same pages' drawing calls made straight on cairo (PisoCairo.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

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

void BM_DANFePDF(benchmark::State& state) {
  tarvo::bench::GarantirAplicacao();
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
  d.ImprimirDANFEPDF(pdf, &n);  // fonts and template read once, as in a running program
  const tarvo::bench::TPisoCairo piso(d.DataModule().Relatorio());
  auto inicio = std::chrono::steady_clock::now();
  for (auto _ : state) {
    d.ImprimirDANFEPDF(pdf, &n);
    benchmark::DoNotOptimize(pdf.data());
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count() /
                    static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(pdf.size());
  tarvo::bench::RelatarPiso(state, piso, ms);
}
BENCHMARK(BM_DANFePDF)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
