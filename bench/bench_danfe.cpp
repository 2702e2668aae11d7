// A note of 10 and of 100 items to a portrait DANFE PDF in memory: the data sets loaded, the
// report laid out and drawn; one iteration is one PDF.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dfe/base/Secret.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"
#include "AplicacaoQt.h"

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
  for (auto _ : state) {
    d.ImprimirDANFEPDF(pdf, &n);
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_DANFePDF)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
