// A road CT-e carrying 1, 10, 50 and 200 NF-e to a DACTE PDF in memory: the data sets loaded,
// the report laid out and drawn; one iteration is one PDF. Beside it, in turns within the same
// run, the floor: the same pages' drawing calls made straight on cairo (PisoCairo.h).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlReader.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Secret.h"
#include "printouts/cte/ZUReCTeDACTEFR.h"
#include "printouts/nfe/RAVuZEvFRClass.h"
#include "AplicacaoQt.h"
#include "PisoCairo.h"

using namespace tarvo;
using namespace tarvo::printouts;

namespace {

void BM_DACTePDF(benchmark::State& state) {
  tarvo::bench::GarantirAplicacao();
  DefinirArquivoChaveSegredos("/tmp/bench_dacte.key");
  auto c = TZUReDFe::Criar<cte::TZUReCTe>();
  cte::TCTe documento;
  cte::TCTeXmlReader leitor(&documento);
  leitor.CarregarArquivo(std::string(TARVO_SHARED_DIR) + "/fixtures/outside/cte200-procCTe.xml");
  leitor.LerXml();
  auto& docs = documento.infCTeNorm.infDoc;
  docs = {};
  for (int i = 0; i < state.range(0); ++i)
    docs.infNFe.New()->chave = "412403026189460001415500100000" + std::to_string(1000 + i) + "1000000497";
  TZUReCTeDACTEFR d;
  d.SetZUReCTE(c.get());
  d.FastFile = ModeloDoPrograma("DACTe.xml");
  std::string pdf;
  d.ImprimirDACTePDF(pdf, &documento);  // fonts and template read once, as in a running program
  const tarvo::bench::TPisoCairo piso(d.Relatorio());
  tarvo::bench::MedirAoLadoDoPiso(state, piso, [&] {
    d.ImprimirDACTePDF(pdf, &documento);
    benchmark::DoNotOptimize(pdf.data());
  });
  state.counters["bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_DACTePDF)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
