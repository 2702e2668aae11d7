/*
 * Adapts the request engine to the facade's HTTP back-end interface. ConfigConnection picks the
 * engine form and fills it with the facade's settings and the pending request; Execute runs it and
 * copies codes and headers back. Both work on the engine held in FWinHTTPReqResp, which
 * EscolherMotor may replace, so a reference from WinHTTPReqResp must not be kept across a
 * configuration.
 */
#include "dfe/transport/DFeHttpWinHttp.h"

#include "dfe/transport/DFeHttpBackends.h"
#include "dfe/transport/ZUReWinReqResp.h"

namespace tarvo {

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& ADFeSSL) : TDFeSSLHttpClass(ADFeSSL) { EscolherMotor(); }

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

std::string TDFeHttpWinHttp::ClassName() const { return "TDFeHttpWinHttp"; }

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpWinHttp::NovaInstancia(TDFeSSL& ADFeSSL) const {
  return std::make_unique<TDFeHttpWinHttp>(ADFeSSL);
}

// The facade creates its back-end before it stores the new library value, so the form is chosen
// again before each exchange, from the library the facade holds by then.
void TDFeHttpWinHttp::EscolherMotor() {
  bool winINet = FpDFeSSL.SSLHttpLib() == httpWinINet;
  // An engine of the right form is kept; only a first call or a changed library builds a new one.
  if (FWinHTTPReqResp && winINet == FMotorWinINet) return;
  std::unique_ptr<TZUReWinReqResp> motor;
  if (winINet) {
    motor = std::make_unique<TZUReWinINetReqResp>();
  } else {
    motor = std::make_unique<TZUReWinHTTPReqResp>();
  }
  // The new engine is built before the lock is taken. The swap destroys the old one under the
  // lock, so Abortar cannot be using it at that moment.
  std::lock_guard<std::mutex> g(FMotorLock);
  FWinHTTPReqResp = std::move(motor);
  FMotorWinINet = winINet;
}

TZUReWinReqResp& TDFeHttpWinHttp::WinHTTPReqResp() { return *FWinHTTPReqResp; }

void TDFeHttpWinHttp::ConfigConnection() {
  TDFeSSLHttpClass::ConfigConnection();
  EscolherMotor();
  TZUReWinReqResp& e = *FWinHTTPReqResp;
  // The engine is reused between exchanges, so it is emptied before the header lines are added to
  // it again.
  e.Clear();
  e.SetProxyHost(FpDFeSSL.ProxyHost());
  e.SetProxyPort(FpDFeSSL.ProxyPort());
  e.SetProxyUser(FpDFeSSL.ProxyUser());
  e.SetProxyPass(FpDFeSSL.ProxyPass());
  e.SetURL(FURL);
  e.SetMethod(FMethod);
  e.SetMimeType(FMimeType);
  e.SetSOAPAction(FSoapAction);
  for (const auto& linha : FHeaderReq.Lines()) e.HeaderReq().Add(linha);
  FCertificado = FpDFeSSL.UseCertificateHTTP() ? CertificadoClienteHttp(FpDFeSSL) : nullptr;
  e.SetCertContext(FCertificado);
  e.SetSSLType(FpDFeSSL.SSLType());
  e.SetTimeOut(FpDFeSSL.TimeOut());
  e.SetArquivoCA(FpDFeSSL.ArquivoCA());
  if (!FDataReq.empty()) e.SetData(FDataReq);
}

void TDFeHttpWinHttp::Execute() {
  TDFeSSLHttpClass::Execute();
  TZUReWinReqResp& e = *FWinHTTPReqResp;
  struct TDepois {
    TDFeHttpWinHttp* Self;
    ~TDepois() {
      // The key's PEM copy lives only for the exchange.
      Self->FWinHTTPReqResp->SetCertContext(nullptr);
      Self->FCertificado.reset();
    }
  } depois{this};
  try {
    e.Execute(FDataResp);
  } catch (...) {
    // The codes are copied on failure too, since GetLastErrorDesc looks up its text from
    // FpInternalErrorCode.
    FpHTTPResultCode = e.HttpResultCode();
    FpInternalErrorCode = e.InternalErrorCode();
    throw;
  }
  FpHTTPResultCode = e.HttpResultCode();
  FpInternalErrorCode = e.InternalErrorCode();
  FHeaderResp.Clear();
  for (const auto& linha : e.HeaderResp().Lines()) FHeaderResp.Add(linha);
}

std::string TDFeHttpWinHttp::GetLastErrorDesc() {
  TZUReWinReqResp& e = *FWinHTTPReqResp;
  std::string desc = e.GetWinInetError(FpInternalErrorCode);
  if (!desc.empty() && !e.DetalheErro().empty()) desc += " (" + e.DetalheErro() + ")";
  // The refused redirection is reported only when the internal code has no description of its own.
  if (desc.empty()) desc = e.RedirecionamentoRecusado();
  return desc;
}

void TDFeHttpWinHttp::Abortar() {
  std::lock_guard<std::mutex> g(FMotorLock);
  if (FWinHTTPReqResp) FWinHTTPReqResp->Abortar();
}

}  // namespace tarvo
