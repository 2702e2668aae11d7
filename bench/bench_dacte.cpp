// A road CT-e carrying 50 NF-e to a DACTE PDF in memory: the data sets loaded, the report laid
// out and drawn; one iteration is one PDF.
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
  for (auto _ : state) {
    d.ImprimirDACTePDF(pdf, &documento);
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_DACTePDF)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
