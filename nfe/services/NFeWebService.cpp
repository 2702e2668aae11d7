#include "nfe/services/NFeWebService.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

std::string DataHoraLog(TDateTime d) { return d == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", d); }

TNFeWebService::TNFeWebService(TRAVuZEv* AOwner) : TDFeWebService(AOwner), FPRAVuZEv(AOwner) {
  FPLayout = TLayOut::LayNfeStatusServico;
}

TNFeWebService::~TNFeWebService() = default;

TRAVuZEv& TNFeWebService::RAVuZEv() const {
  if (!FPRAVuZEv) Configuracoes();  // raises the base's "component not given" error
  return *FPRAVuZEv;
}

TConfiguracoesNFe& TNFeWebService::ConfiguracoesNFe() const { return RAVuZEv().Configuracoes(); }

TdfeVersaoDF TNFeWebService::VersaoDFConfigurada() const { return ConfiguracoesNFe().Geral().VersaoDF(); }

void TNFeWebService::Clear() {
  TDFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stIdle;
  if (FPRAVuZEv) FPRAVuZEv->SSL().SetUseCertificateHTTP(true);
}

TdfeModeloDF TNFeWebService::ObterModeloDF(const std::string& AChave) const {
  const std::string chave = Trim(AChave);
  if (!chave.empty()) {
    bool ok = false;
    TdfeModeloDF modelo = StrToModeloDF(ok, ExtrairModeloChaveAcesso(chave));
    if (ok) return modelo;
  }
  return ConfiguracoesNFe().Geral().ModeloDF();
}

void TNFeWebService::InicializarServico() {
  TDFeWebService::InicializarServico();
  FOldSSLType = RAVuZEv().SSL().SSLType();
  FOldHeaderElement = FPHeaderElement;
  // Layout 4.00 calls carry no SOAP header.
  if (VersaoDFConfigurada() == TdfeVersaoDF::ve400) FPHeaderElement.clear();
  RAVuZEv().SetStatus(FPStatus);
}

void TNFeWebService::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  double versao = 0;
  RAVuZEv().LerServicoDeParams(FPLayout, versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

std::string TNFeWebService::GerarVersaoDadosSoap() {
  if (FPVersaoServico.empty()) FPVersaoServico = RAVuZEv().LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

void TNFeWebService::DefinirDadosIntegrador() {
  // The integrator's own parameters; the relay has no component or method name of its own to
  // set, the model travels in the envelope.
  TDFeWebService::DefinirDadosIntegrador();
}

void TNFeWebService::EnviarDados() {
  std::shared_ptr<TZUReIntegrador> integrador = RAVuZEv().Integrador();
  if (!integrador || ConfiguracoesNFe().Geral().ModeloDF() != TdfeModeloDF::moNFe) {
    TDFeWebService::EnviarDados();
    return;
  }
  RAVuZEv().SetIntegrador(nullptr);
  try {
    TDFeWebService::EnviarDados();
  } catch (...) {
    RAVuZEv().SetIntegrador(integrador);
    throw;
  }
  RAVuZEv().SetIntegrador(integrador);
}

void TNFeWebService::FinalizarServico() {
  TDFeWebService::FinalizarServico();
  if (!FPRAVuZEv) return;
  FPRAVuZEv->SSL().SetSSLType(FOldSSLType);
  FPHeaderElement = FOldHeaderElement;
  FPRAVuZEv->SetStatus(TStatusRAVuZEv::stIdle);
}

void TNFeWebService::DefinirServicoEActionPadrao(const std::string& Operacao4, const std::string& Acao4,
                                                 const std::string& OperacaoAnterior) {
  if (VersaoDFConfigurada() == TdfeVersaoDF::ve400) {
    if (FPServico.empty()) FPServico = GetUrlWsd() + Operacao4;
    if (FPSoapAction.empty()) FPSoapAction = FPServico + "/" + Acao4;
  } else {
    FPServico = GetUrlWsd() + OperacaoAnterior;
    FPSoapAction = FPServico;
  }
}

void TNFeWebService::ExtrairRetWS(const std::vector<std::string>& Elementos) {
  FPRetWS = Trim(ExtrairResultadoSoap(FPRetornoWS, Elementos));
}

}  // namespace tarvo::nfe
