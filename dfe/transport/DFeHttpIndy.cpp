/*
 * Posts a SOAP request through an owned transport object and turns the outcome into response data,
 * headers and result codes, or an exception. ConfigConnection loads the transport with the call's
 * settings; Execute then adds the credentials, sends and judges the answer. FErro carries a
 * refusal decided here from the point of failure to GetLastErrorDesc.
 */
#include "dfe/transport/DFeHttpIndy.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "dfe/transport/ZUReWinReqResp.h"

namespace tarvo {

namespace {

// The SOAP transport's request: the action between double quotes, or an empty SOAPAction header,
// and the content type as the call gives it.
class TIndyReqResp : public TZUReWinINetReqResp {
public:
  ~TIndyReqResp() override;

protected:
  std::string UserAgent() const override { return "SOAP ZURe/1.0"; }

  std::string BuildHeaderBlock() const override {
    std::string block = HostHeaderLine() + "\r\n";
    if (!MimeType().empty()) block += "Content-Type: " + MimeType() + "\r\n";
    // "Name;" is how an empty header is written for curl.
    if (SOAPAction().empty()) {
      block += "SOAPAction;\r\n";
    } else {
      block += "SOAPAction: \"" + SOAPAction() + "\"\r\n";
    }
    return block;
  }
};

TIndyReqResp::~TIndyReqResp() = default;

// Reduces a header value to its bare type for comparison: "Text/HTML; charset=utf-8" gives
// "text/html". Without a semicolon, find returns npos and substr keeps the whole value.
std::string TipoDeConteudo(const std::string& valor) {
  return LowerCase(Trim(valor.substr(0, valor.find(';'))));
}

}  // namespace

TDFeHttpIndy::TDFeHttpIndy(TDFeSSL& ADFeSSL)
    : TDFeSSLHttpClass(ADFeSSL), FIndyReqResp(std::make_unique<TIndyReqResp>()) {}

TDFeHttpIndy::~TDFeHttpIndy() = default;

std::string TDFeHttpIndy::ClassName() const { return "TDFeHttpIndy"; }

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpIndy::NovaInstancia(TDFeSSL& ADFeSSL) const {
  return std::make_unique<TDFeHttpIndy>(ADFeSSL);
}

TZUReWinReqResp& TDFeHttpIndy::IndyReqResp() { return *FIndyReqResp; }

void TDFeHttpIndy::ConfigConnection() {
  TDFeSSLHttpClass::ConfigConnection();
  // Must be emptied before each exchange: Execute throws whenever FErro has text, so a leftover
  // message would refuse a good answer.
  FErro.clear();
  TZUReWinReqResp& e = *FIndyReqResp;
  e.Clear();
  if (!FpDFeSSL.ProxyHost().empty()) {
    e.SetProxyHost(FpDFeSSL.ProxyHost());
    e.SetProxyPort(FpDFeSSL.ProxyPort());
  }
  e.SetURL(FURL);
  e.SetMimeType(FMimeType);
  e.SetCharsets("");
  e.SetSOAPAction(FSoapAction);
  e.SetTimeOut(FpDFeSSL.TimeOut());
  e.SetArquivoCA(FpDFeSSL.ArquivoCA());
  e.SetMethod("POST");
  e.SetData(FDataReq);
}

// What the transport did just before each post: the client certificate, the proxy's user and
// password, and the content type.
void TDFeHttpIndy::AntesDePostar() {
  TZUReWinReqResp& e = *FIndyReqResp;
  if (FpDFeSSL.UseCertificateHTTP()) {
    FCertificado = CertificadoClienteHttp(FpDFeSSL);
    // A missing certificate or one without its key stops the call before anything is sent. The
    // text stays in FErro, so GetLastErrorDesc repeats it after the exception.
    if (!FCertificado || !FCertificado->TemChave()) {
      int codigo = FCertificado ? CodigoErroWinInet(TFalhaHttp::fhSemChavePrivada) : 87;
      FErro = "Erro ao ajustar INTERNET_OPTION_CLIENT_CERT_CONTEXT: " + std::to_string(codigo);
      FCertificado.reset();
      throw EZUReDFeException(FErro);
    }
    e.SetCertContext(FCertificado);
  }
  // The password is passed on only along with a user; blanks alone count as empty in both.
  if (!Trim(FpDFeSSL.ProxyUser()).empty()) {
    e.SetProxyUser(FpDFeSSL.ProxyUser());
    if (!Trim(FpDFeSSL.ProxyPass()).empty()) e.SetProxyPass(FpDFeSSL.ProxyPass());
  }
}

void TDFeHttpIndy::Execute() {
  TDFeSSLHttpClass::Execute();
  TZUReWinReqResp& e = *FIndyReqResp;
  // Its destructor detaches the certificate from the transport and drops this object's reference
  // on each way out. It is declared before AntesDePostar so that an exception thrown there is
  // covered too.
  struct TDepois {
    TDFeHttpIndy* Self;
    ~TDepois() {
      Self->FIndyReqResp->SetCertContext(nullptr);
      Self->FCertificado.reset();
    }
  } depois{this};

  AntesDePostar();
  std::string resposta;
  try {
    e.Execute(resposta);
  } catch (...) {
    // Saved before rethrowing, because GetLastErrorDesc builds its text from this code.
    FpInternalErrorCode = e.InternalErrorCode();
    FpHTTPResultCode = FDataResp.empty() ? 0 : 200;
    throw;
  }
  FpInternalErrorCode = e.InternalErrorCode();
  FHeaderResp.Clear();
  for (const auto& linha : e.HeaderResp().Lines()) FHeaderResp.Add(linha);

  int status = e.HttpResultCode();
  std::string tipo = TipoDeConteudo(e.HeaderResp().GetHeaderValue("Content-Type"));
  // With 404 the message names the status; 500 passes this test, yet still fails below if its body
  // is text/html.
  if (status >= 300 && status != 500) {
    FErro = "O servidor respondeu com o status HTTP " + std::to_string(status);
    if (!e.RedirecionamentoRecusado().empty()) FErro += " (" + e.RedirecionamentoRecusado() + ")";
  } else if (tipo == "text/plain" || tipo == "text/html") {
    FErro = "O servidor respondeu com conteúdo do tipo " + tipo + " (HTTP " + std::to_string(status) + ")";
  }
  // The refused body stays in the local variable and does not reach FDataResp; the result code 0
  // marks the failure.
  if (!FErro.empty()) {
    FpHTTPResultCode = 0;
    throw EZUReDFeException(FErro);
  }
  FDataResp = std::move(resposta);
  // The server's own status is not kept: a 500 with a body is reported as 200, and an empty body
  // as 0.
  FpHTTPResultCode = FDataResp.empty() ? 0 : 200;
}

std::string TDFeHttpIndy::GetLastErrorDesc() {
  // A refusal decided here comes first, since the transport itself may have finished without an
  // error code.
  if (!FErro.empty()) return FErro;
  TZUReWinReqResp& e = *FIndyReqResp;
  std::string desc = e.GetWinInetError(FpInternalErrorCode);
  if (!desc.empty() && !e.DetalheErro().empty()) desc += " (" + e.DetalheErro() + ")";
  return desc;
}

// The transport object stays: only the exchange in progress ends, and the next ConfigConnection sets
// every setting again.
void TDFeHttpIndy::Abortar() { FIndyReqResp->Abortar(); }

}  // namespace tarvo
