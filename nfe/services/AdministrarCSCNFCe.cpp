/*
 * Runs one security-code operation as a web service call on top of TNFeWebService. The setters
 * fill the inputs, DefinirDadosMsg copies them into a TAdmCSCNFCe whose XML becomes the message,
 * and TratarResposta reads the reply into the owned TRetAdmCSCNFCe. The log text and the list of
 * secrets both draw on that answer object.
 */
#include "nfe/services/AdministrarCSCNFCe.h"

#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TRAVuZEv* AOwner)
    : TNFeWebService(AOwner), FretAdmCSCNFCe(std::make_unique<TRetAdmCSCNFCe>()) {}

TAdministrarCSCNFCe::~TAdministrarCSCNFCe() = default;

void TAdministrarCSCNFCe::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stAdmCSCNFCe;
  FPLayout = TLayOut::LayAdministrarCSCNFCe;
  FPArqEnv = "ped-csc";
  FPArqResp = "csc";
  // The old answer object is destroyed here, so references taken earlier from retAdmCSCNFCe() must
  // not be used afterwards.
  FretAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::InicializarServico() {
  TNFeWebService::InicializarServico();
  // Set after the base call so that nothing the base assigns there can replace it.
  FPHeaderElement = "nfeCabecMsg";
}

void TAdministrarCSCNFCe::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CscNFCe";
  FPSoapAction = FPServico + "/admCscNFCe";
}

void TAdministrarCSCNFCe::DefinirDadosMsg() {
  TAdmCSCNFCe adm;
  adm.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
  adm.raizCNPJ = FRaizCNPJ;
  adm.indOP = FindOP;
  adm.idCsc = FidCsc;
  adm.codigoCsc = FcodigoCsc;
  adm.Versao = FPVersaoServico;
  FPDadosMsg = adm.GerarXML();
}

bool TAdministrarCSCNFCe::TratarResposta() {
  ExtrairRetWS({"admCscNFCeResult"}, {"retAdmCscNFCe"});
  // Throws on an empty reply, so the reading below runs only with text in FPRetWS.
  VerificarSemResposta();
  TRetAdmCSCNFCe& r = *FretAdmCSCNFCe;
  r.XmlRetorno = FPRetWS;
  r.LerXml(RetWSNo());
  FPMsg = r.xMotivo;
  // Judged by cStat, not by what LerXml returns: 150 and 153 give true, 149 and 154 false.
  return r.cStat >= 150 && r.cStat <= 153;
}

std::string TAdministrarCSCNFCe::GerarMsgLog() {
  return FretAdmCSCNFCe->TextoLogRetorno(crVersao | crTpAmb | crCStat | crXMotivo);
}

std::string TAdministrarCSCNFCe::GerarMsgErro(const std::exception&) {
  return "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.";
}

void TAdministrarCSCNFCe::VerificarSemResposta() {
  if (!FPRetWS.empty()) return;
  std::string msg = "Erro ao obter resposta do webservice.";
  if (!FPRetornoWS.empty()) msg += "\r\n" + ConteudoParaGravar(FPRetornoWS);
  throw EZUReDFeException(msg);
}

std::vector<std::string> TAdministrarCSCNFCe::Segredos() const {
  std::vector<std::string> segredos = TNFeWebService::Segredos();
  segredos.push_back(FcodigoCsc);
  // The answer's codes join the list only once LerXml has filled dadosCsc.
  for (const auto& item : FretAdmCSCNFCe->dadosCsc) segredos.push_back(item->codigoCsc);
  if (FPRAVuZEv) segredos.push_back(FPRAVuZEv->Configuracoes().Geral().CSC());
  return segredos;
}

}  // namespace tarvo::nfe
