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
    : TCTeWebService(AOwner), FretDistDFeInt(std::make_unique<TRetDistDFeInt>(AOwner, "CTe")) {}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeDistDFeInt;
  FPLayout = TLayOutCTe::LayCTeDistDFeInt;
  FPArqEnv = "con-dist-dfe";
  FPArqResp = "dist-dfe";
  FPBodyElement = "cteDistDFeInteresse";
  FPHeaderElement.clear();
  FretDistDFeInt = std::make_unique<TRetDistDFeInt>(FPZUReCTe, "CTe");
  FListaArqs.clear();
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

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CTeDistribuicaoDFe";
  FPSoapAction = FPServico + "/cteDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() {
  TDistDFeInt dist(FPVersaoServico, std::string("xmlns=\"") + NAMESPACE_CTE + "\"", "cteDadosMsg", "consChCTe",
                   "chCTe", true);
  PreencherPedido(dist, ConfiguracoesCTe().WebServices().Ambiente(), FchCTe);
  FPDadosMsg = dist.GerarXML();
}

bool TDistribuicaoDFe::TratarResposta() {
  ExtrairResultado({"cteDistDFeInteresseResult"});
  VerificarSemResposta();
  TRetDistDFeInt& r = *FretDistDFeInt;
  r.XmlRetorno = FPRetWS;
  r.LerXml(RetWSNo());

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
  FPMsg = r.xMotivo;
  return r.cStat == 137 || r.cStat == 138;
}

std::string TDistribuicaoDFe::GerarMsgLog() { return TextoLogDistribuicao(*FretDistDFeInt); }

std::string TDistribuicaoDFe::GerarMsgErro(const std::exception&) { return TextoErroDistribuicao(); }

}  // namespace tarvo::cte
