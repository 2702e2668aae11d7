#include "nfe/services/DistribuicaoDFeNFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/DistDFeInt.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

bool EhEvento(TSchemaDFe s) {
  using S = TSchemaDFe;
  return s == S::schresEvento || s == S::schprocEventoNFe || s == S::schprocEventoCTe || s == S::schprocEventoMDFe;
}

}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TRAVuZEv* AOwner)
    : TNFeWebService(AOwner), FretDistDFeInt(std::make_unique<TRetDistDFeInt>(AOwner, "NFe")) {}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stDistDFeInt;
  FPLayout = TLayOut::LayDistDFeInt;
  FPArqEnv = "con-dist-dfe";
  FPArqResp = "dist-dfe";
  FPBodyElement = "nfeDistDFeInteresse";
  FPHeaderElement.clear();
  FretDistDFeInt = std::make_unique<TRetDistDFeInt>(FPRAVuZEv, "NFe");
  FListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  double versao = VersaoDFToDbl(c.Geral().VersaoDF());
  RAVuZEv().TZUReDFe::LerServicoDeParams(ModeloDFToPrefixo(ObterModeloDF(FchNFe)), "AN", c.WebServices().Ambiente(),
                                        LayOutToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "NFeDistribuicaoDFe";
  FPSoapAction = FPServico + "/nfeDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() {
  TDistDFeInt dist(FPVersaoServico, std::string("xmlns=\"") + NAMESPACE_NFE + "\"", "nfeDadosMsg", "consChNFe",
                   "chNFe", true);
  PreencherPedido(dist, ConfiguracoesNFe().WebServices().Ambiente(), FchNFe);
  FPDadosMsg = dist.GerarXML();
}

bool TDistribuicaoDFe::TratarResposta() {
  ExtrairRetWS({"nfeDistDFeInteresseResult", "nfeResultMsg"});
  VerificarSemResposta();
  TRetDistDFeInt& r = *FretDistDFeInt;
  r.XmlRetorno = FPRetWS;
  r.LerXml(RetWSNo());

  const TArquivosConfNFe& arq = ConfiguracoesNFe().Arquivos();
  for (const auto& item : r.docZip) {
    if (item->XML.empty()) continue;
    // The reader names and places each document after checking its key; an item it could not
    // name (an unknown schema, a key that failed) has no name and is not saved.
    FNomeArq = item->NomeArq;
    if (FNomeArq.empty()) continue;
    FListaArqs.push_back(FNomeArq);
    if (arq.Salvar() && (!EhEvento(item->schema) || arq.SalvarEvento()))
      RAVuZEv().Gravar(FNomeArq, item->XML, "", true);
  }
  FPMsg = r.xMotivo;
  return r.cStat == 137 || r.cStat == 138;
}

std::string TDistribuicaoDFe::GerarMsgLog() { return TextoLogDistribuicao(*FretDistDFeInt); }

std::string TDistribuicaoDFe::GerarMsgErro(const std::exception&) { return TextoErroDistribuicao(); }

}  // namespace tarvo::nfe
