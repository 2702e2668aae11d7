/*
 * Queries a state's registry and keeps the reply in FRetConsCad. DefinirURL must run first: it
 * settles FUF and the version and clears address, service and action, which DefinirServicoEAction
 * then completes. DefinirDadosMsg builds the body from that version and state, and
 * DefinirEnvelopeSoap wraps it in the service's namespace, so it needs both results.
 */
#include "cte/services/CTeConsultaCadastro.h"

#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/xml/ElementoXml.h"

namespace tarvo::cte {

namespace {

// The registry service is the NF-e's: its names are in the NF-e layout's namespace.
constexpr const char* kWsdlNFe = "http://www.portalfiscal.inf.br/nfe/wsdl/";

}  // namespace

TCTeConsultaCadastro::TCTeConsultaCadastro(TZUReCTe* AOwner)
    : TCTeWebService(AOwner), FRetConsCad(std::make_unique<TRetConsCad>()) {}

TCTeConsultaCadastro::~TCTeConsultaCadastro() = default;

void TCTeConsultaCadastro::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeCadastro;
  FPLayout = TLayOutCTe::LayCTeCadastro;
  FPArqEnv = "ped-cad";
  FPArqResp = "cad";
  if (FPConfiguracoes) FcUF = FPConfiguracoes->WebServices().UFCodigo();
  FRetConsCad = std::make_unique<TRetConsCad>();
}

// Depends on FUF being settled: while it is blank this is false, even if the configured state is
// MT.
bool TCTeConsultaCadastro::CorpoMatoGrosso() const {
  return ConfiguracoesCTe().Geral().VersaoDF() != TVersaoCTe::ve200 && SameText(Trim(FUF), "MT");
}

// Through an integrator the query is the remote registry method, with the layout's version.
void TCTeConsultaCadastro::DefinirDadosIntegrador() {
  TCTeWebService::DefinirDadosIntegrador();
  auto integrador = FPDFeOwner ? FPDFeOwner->Integrador() : nullptr;
  // Without an owner or an integrator only the base's part applies.
  if (!integrador) return;
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  integrador->SetParametro("versaoDados", VersaoCTeToStr(c.Geral().VersaoDF()));
  integrador->SetMetodo("CadConsultaCadastro2Soap12", c.WebServices().AmbienteCodigo() == 2);
}

void TCTeConsultaCadastro::DefinirURL() {
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  // Written into FUF itself and not just used for this lookup, because CorpoMatoGrosso reads it
  // later.
  if (Trim(FUF).empty()) FUF = c.WebServices().UF();
  double versao = VersaoCTeToDbl(c.Geral().VersaoDF());
  ZUReCTe().TZUReDFe::LerServicoDeParams(ZUReCTe().GetNomeModeloDFe(), FUF, c.WebServices().Ambiente(),
                                         LayOutCTeToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TCTeConsultaCadastro::DefinirServicoEAction() {
  // Version 2.00 replaces whatever the parameters gave and uses the bare service name as the
  // action.
  if (ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve200) {
    FPServico = std::string(kWsdlNFe) + "CadConsultaCadastro2";
    FPSoapAction = FPServico;
    return;
  }
  // Later versions keep what DefinirURL read and fill only the gaps. With both empty, the service
  // ends in "CadConsultaCadastro4" and the action in "CadConsultaCadastro4/consultaCadastro"; with
  // only the action empty, it is derived from the service that was read.
  if (FPServico.empty()) FPServico = std::string(kWsdlNFe) + "CadConsultaCadastro4";
  if (FPSoapAction.empty()) FPSoapAction = FPServico + "/consultaCadastro";
}

void TCTeConsultaCadastro::DefinirDadosMsg() {
  FPDadosMsg = GerarConsCad(FPVersaoServico);
  // The envelope adds its own nfeDadosMsg, so here the element appears twice, the inner one
  // inheriting the outer one's namespace.
  if (CorpoMatoGrosso()) FPDadosMsg = "<nfeDadosMsg>" + FPDadosMsg + "</nfeDadosMsg>";
}

void TCTeConsultaCadastro::DefinirEnvelopeSoap() {
  FPEnvelopeSoap = std::string(kDeclaracaoUTF8) +
                   "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>" +
                   TElementoXml("nfeDadosMsg").Atributo("xmlns", FPServico).Xml(FPDadosMsg) +
                   "</soap12:Body></soap12:Envelope>";
}

bool TCTeConsultaCadastro::TratarResposta() {
  // The result element has a different name from one service to another, so each known name is
  // accepted.
  ExtrairResultado({"consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"}, {{"retConsCad"}, kNameSpaceConsCad});
  VerificarSemResposta();
  TRetConsCad& r = *FRetConsCad;
  r.XmlRetorno = FPRetWS;
  r.LerXML(RetWSNo());
  // The configured state set by Clear gives way to the one in the reply, which the log then shows.
  FcUF = r.cUF;
  FPMsg = r.xMotivo;
  // Any other status gives false, though FRetConsCad and FPMsg are filled by then.
  return r.cStat == 111 || r.cStat == 112;
}

std::string TCTeConsultaCadastro::GerarMsgLog() {
  const TRetConsCad& r = *FRetConsCad;
  std::string dh = DataHoraLog(r.dhCons);
  // Written even for no time.
  if (dh.empty()) dh = FormatDateTime("dd/mm/yyyy hh:nn:ss", 0);
  return r.TextoLogRetorno(crVersao | crVerAplic | crCStat | crXMotivo) + LinhaLog("UF", SiglaDaUF(FcUF)) +
         LinhaLog("Consulta", dh);
}

}  // namespace tarvo::cte
