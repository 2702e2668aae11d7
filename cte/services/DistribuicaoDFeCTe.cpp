#include "cte/services/DistribuicaoDFeCTe.h"

#include <filesystem>

#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/DistDFeInt.h"

namespace tarvo::cte {

namespace {

// The processed documents and events of the CT-e family; summaries and other families' documents
// are read but not saved.
bool DocumentoGravado(TSchemaDFe s) {
  using S = TSchemaDFe;
  return s == S::schprocCTe || s == S::schprocCTeOS || s == S::schprocGTVe || s == S::schprocCTeSimp ||
         s == S::schprocEventoCTe;
}

}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TZUReCTe* AOwner)
    : TDistribuicaoDFeServico({"CTe", NAMESPACE_CTE, "CTeDistribuicaoDFe", "cteDistDFeInteresse", "cteDadosMsg",
                               {"cteDistDFeInteresseResult"}},
                              AOwner) {}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeDistDFeInt;
  FPLayout = TLayOutCTe::LayCTeDistDFeInt;
  LimparResposta();
  FNomeArq.clear();
}

void TDistribuicaoDFe::DefinirURL() {
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  FPVersaoServico.clear();
  FPURL.clear();
  // The distribution service has version numbers of its own: the lookup takes the highest the
  // list has not above the layout's.
  double versao = VersaoCTeToDbl(c.Geral().VersaoDF());
  ZUReCTe().TZUReDFe::LerServicoDeParams(ZUReCTe().GetNomeModeloDFe(), "AN", c.WebServices().Ambiente(),
                                         LayOutCTeToServico(FPLayout), versao, FPURL);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

bool TDistribuicaoDFe::TratarResposta() {
  TRetDistDFeInt& r = LerResposta();

  const bool salvar = ConfiguracoesCTe().Arquivos().Salvar();
  for (const auto& item : r.docZip) {
    if (item->XML.empty() || !DocumentoGravado(item->schema)) continue;
    // The reader names and places each document only after its key passed the check; an item
    // it could not name (a summary, another family, a key that failed) is not saved.
    if (item->NomeArq.empty()) continue;
    FNomeArq = std::filesystem::path(item->NomeArq).filename().string();
    FListaArqs.push_back(FNomeArq);
    if (salvar) ZUReCTe().Gravar(item->NomeArq, item->XML, "", true);
  }
  return ConcluirResposta();
}

}  // namespace tarvo::cte
