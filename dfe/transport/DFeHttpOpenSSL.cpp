/*
 * Carries one HTTP exchange over a TCurlTroca for the facade. ConfigConnection turns the facade's
 * settings into proxy, header list, client certificate and TLS range, and Execute then sends the
 * request and copies body, headers and result codes back into the inherited fields. Execute
 * depends on the FCabecalho and certificate that ConfigConnection left behind, so the
 * configuration has to come first. A failed exchange ends in an EZUReDFeException, with both
 * result codes stored beforehand.
 */
#include "dfe/transport/DFeHttpOpenSSL.h"

#include <openssl/crypto.h>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "dfe/transport/HttpCurl.h"
#include "dfe/transport/ZUReWinReqResp.h"

namespace tarvo {

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ADFeSSL)
    : TDFeSSLHttpClass(ADFeSSL), FHTTPSend(std::make_unique<TCurlTroca>()) {}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL() { FHTTPSend->Abortar(); }

std::string TDFeHttpOpenSSL::ClassName() const { return "TDFeHttpOpenSSL"; }

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpOpenSSL::NovaInstancia(TDFeSSL& ADFeSSL) const {
  return std::make_unique<TDFeHttpOpenSSL>(ADFeSSL);
}

void TDFeHttpOpenSSL::ConfigConnection() {
  TDFeSSLHttpClass::ConfigConnection();
  FHTTPSend->Fechar();
  FHTTPSend->LimparAbortar();
  FUltimoErro.clear();
  FErroSocket = 0;
  FErroSocketTexto.clear();
  FCertificado.reset();

  std::string proxy = FpDFeSSL.ProxyHost();
  if (!proxy.empty()) {
    // The port is appended only when it parses to a non-zero number: host "proxy" with port "8080"
    // becomes "proxy:8080", while port "0" or "abc" leaves "proxy" alone.
    auto porta = TryStrToInt(FpDFeSSL.ProxyPort());
    if (porta && *porta != 0) proxy += ":" + FpDFeSSL.ProxyPort();
  }
  FHTTPSend->DefinirProxy(proxy, proxy.empty() ? std::string() : "localhost,127.0.0.1,::1");
  FHTTPSend->DefinirUsuarioProxy(FpDFeSSL.ProxyUser(), FpDFeSSL.ProxyPass());
  FHTTPSend->DefinirUserAgent("Synapse OpenSSL ZURe/1.0");

  // The port never goes into the Host line, as this client always wrote it.
  FCabecalho.clear();
  FCabecalho.push_back("Host: " + SepararURL(FURL).Host);
  if (!FSoapAction.empty()) FCabecalho.push_back("SOAPAction: \"" + FSoapAction + "\"");
  for (const auto& linha : FHeaderReq.Lines()) FCabecalho.push_back(linha);
  // An empty MIME type still yields a Content-Type line. In a libcurl header list a name with
  // nothing after the colon suppresses the header libcurl would add by itself, which is also the
  // point of the bare Accept and Expect lines.
  FCabecalho.push_back(FMimeType.empty() ? "Content-Type:" : "Content-Type: " + FMimeType);
  FCabecalho.push_back("Accept:");
  FCabecalho.push_back("Expect:");

  if (FpDFeSSL.UseCertificateHTTP()) {
    // A loaded certificate goes as its objects (a key on a token cannot go otherwise); PKCS#12
    // content is handed on only by a back-end that holds none.
    FCertificado = CertificadoClienteHttp(FpDFeSSL);
    std::string pfx = FCertificado ? std::string() : FpDFeSSL.SSLCryptClass().GetCertPFXData();
    if (!pfx.empty()) {
      FCertificado = std::make_shared<TCertificadoCliente>();
      FCertificado->Tipo = "P12";
      FCertificado->Certificado = std::move(pfx);
      FCertificado->Senha = FpDFeSSL.Senha();
    }
  }
  // Only a raw pointer is handed over, so FCertificado has to stay alive until Execute withdraws
  // the pointer.
  FHTTPSend->DefinirCertificado(FCertificado.get());

  // Nothing below TLS 1.2 is offered any more, so the older settings are refused as a library
  // without them would refuse them.
  TSSLType tipo = FpDFeSSL.SSLType();
  switch (tipo) {
    case LT_SSLv2:
    case LT_SSLv3:
    case LT_TLSv1:
    case LT_TLSv1_1:
      // The text is stored as well as thrown, because GetLastErrorDesc falls back to FUltimoErro
      // while there is no socket error text.
      FUltimoErro = std::string(OpenSSL_version(OPENSSL_VERSION)) + ", não suporta " + NomeEnumerado(tipo);
      throw EZUReDFeException(FUltimoErro);
    case LT_TLSv1_2:
      FHTTPSend->DefinirVersoesTLS(TVersoesTLS::tlsSo12);
      break;
    case LT_TLSv1_3:
      FHTTPSend->DefinirVersoesTLS(TVersoesTLS::tlsSo13);
      break;
    default:
      FHTTPSend->DefinirVersoesTLS(TVersoesTLS::tlsMinimo12);
      break;
  }
  FHTTPSend->DefinirArquivoCA(FpDFeSSL.ArquivoCA());
  FHTTPSend->DefinirTimeOut(FpDFeSSL.TimeOut());
}

void TDFeHttpOpenSSL::Execute() {
  TDFeSSLHttpClass::Execute();
  // The destructor does the clean-up on return and on throw alike. The certificate pointer is
  // withdrawn before the object behind it is released, so the handle is not left with a dangling
  // pointer.
  struct TDepois {
    TDFeHttpOpenSSL* Self;
    ~TDepois() {
      Self->FHTTPSend->DefinirCertificado(nullptr);
      Self->FCertificado.reset();
      Self->FHTTPSend->Fechar();
    }
  } depois{this};

  TRequisicaoCurl req;
  req.URL = FURL;
  req.Metodo = UpperCase(FMethod.empty() ? std::string("GET") : FMethod);
  req.Cabecalho = FCabecalho;
  req.Corpo = FDataReq;
  req.EnviarCorpo = !FDataReq.empty();

  TRespostaCurl resp;
  bool ok = FHTTPSend->Abrir() && FHTTPSend->Executar(req, resp);
  // A handle that is not open counts as an internal failure, whatever resp held, and the socket
  // code and text below are derived from that.
  if (!FHTTPSend->Aberta()) resp.Falha = TFalhaHttp::fhInterna;
  // The codes are copied before the failure test, so a caller that catches the exception can still
  // read them.
  FpHTTPResultCode = static_cast<int>(resp.Status);
  FErroSocket = CodigoErroSocket(resp.Falha);
  FErroSocketTexto = TextoErroSocket(resp.Falha);
  if (!FErroSocketTexto.empty() && !resp.Detalhe.empty()) FErroSocketTexto += " (" + resp.Detalhe + ")";
  FpInternalErrorCode = FErroSocket;
  if (!ok) {
    FUltimoErro = "Erro Interno: " + std::to_string(FpInternalErrorCode) + kCRLF + "Erro HTTP: " +
                  std::to_string(FpHTTPResultCode) + kCRLF + "URL: " + URLSemCredenciais(FURL) + kCRLF + GetLastErrorDesc();
    throw EZUReDFeException(FUltimoErro);
  }
  FDataResp = std::move(resp.Corpo);
  FHeaderResp.SetText(resp.Cabecalho);
}

std::string TDFeHttpOpenSSL::GetLastErrorDesc() {
  return FErroSocketTexto.empty() ? FUltimoErro : FErroSocketTexto;
}

void TDFeHttpOpenSSL::Abortar() { FHTTPSend->Abortar(); }

}  // namespace tarvo
