/*
 * Asks a state's registry for a taxpayer's registrations and keeps the answer both as the parsed
 * object and as plain fields for the getters. The state in FUF steers the query: it selects the
 * address, gives the code in the SOAP header and, for MT with layout 4.00, changes the body
 * element and wraps the message. DefinirURL has to run before DefinirDadosMsg, which writes the
 * version left in FPVersaoServico.
 */
#include "nfe/services/NFeConsultaCadastro.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TNFeConsultaCadastro::TNFeConsultaCadastro(TRAVuZEv* AOwner)
    : TNFeWebService(AOwner), FRetConsCad(std::make_unique<TRetConsCad>()) {}

TNFeConsultaCadastro::~TNFeConsultaCadastro() = default;

void TNFeConsultaCadastro::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeCadastro;
  FPLayout = TLayOut::LayNfeCadastro;
  FPArqEnv = "ped-cad";
  FPArqResp = "cad";
  FRetorno.LimparRetorno();
  FDhCons = 0;
  // Until TratarResposta copies an answer over it, cUF shows the configured state; without a
  // configuration it stays as LimparRetorno left it.
  if (FPConfiguracoes) FRetorno.cUF = FPConfiguracoes->WebServices().UFCodigo();
  FRetConsCad = std::make_unique<TRetConsCad>();
}

bool TNFeConsultaCadastro::CorpoMatoGrosso() const {
  return VersaoDFConfigurada() == TdfeVersaoDF::ve400 && SameText(Trim(FUF), "MT");
}

void TNFeConsultaCadastro::InicializarServico() {
  TNFeWebService::InicializarServico();
  // Saved after the base's own preparation, so that FinalizarServico can put it back and a later
  // query for another state does not inherit Mato Grosso's element.
  FOldBodyElement = FPBodyElement;
  if (CorpoMatoGrosso()) FPBodyElement = "consultaCadastro";
}

void TNFeConsultaCadastro::FinalizarServico() {
  TNFeWebService::FinalizarServico();
  if (!FOldBodyElement.empty()) FPBodyElement = FOldBodyElement;
}

void TNFeConsultaCadastro::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  if (Trim(FUF).empty()) FUF = c.WebServices().UF();
  // The layout's state codes are capital letters.
  FUF = UpperCase(Trim(FUF));
  double versao = VersaoDFToDbl(c.Geral().VersaoDF());
  RAVuZEv().TZUReDFe::LerServicoDeParams(RAVuZEv().GetNomeModeloDFe(), FUF, c.WebServices().Ambiente(),
                                        LayOutToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  // Two decimals whatever the number: 4 becomes "4.00".
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TNFeConsultaCadastro::DefinirServicoEAction() {
  DefinirServicoEActionPadrao("CadConsultaCadastro4", "consultaCadastro", "CadConsultaCadastro2");
}

void TNFeConsultaCadastro::DefinirDadosMsg() {
  FPDadosMsg = GerarConsCad(FPVersaoServico);
  if (CorpoMatoGrosso()) FPDadosMsg = "<nfeDadosMsg>" + FPDadosMsg + "</nfeDadosMsg>";
}

std::string TNFeConsultaCadastro::GerarUFSoap() { return "<cUF>" + std::to_string(UFParaCodigo(Trim(FUF))) + "</cUF>"; }

bool TNFeConsultaCadastro::TratarResposta() {
  ExtrairRetWS({"consultaCadastroResult", "consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"}, {"retConsCad"});
  VerificarSemResposta();
  TRetConsCad& r = *FRetConsCad;
  r.XmlRetorno = FPRetWS;
  r.LerXML(RetWSNo());
  FRetorno = r.Retorno();
  FDhCons = r.dhCons;
  FPMsg = r.xMotivo;
  // Any other status gives false, but the fields and FPMsg are filled by then and tell the reason.
  return FRetorno.cStat == 111 || FRetorno.cStat == 112;
}

std::string TNFeConsultaCadastro::GerarMsgLog() {
  return FRetorno.TextoLogRetorno(crVersao | crVerAplic | crCStat | crXMotivo | crCUF) +
         LinhaLog("Consulta", DataHoraLog(FDhCons));
}

}  // namespace tarvo::nfe
