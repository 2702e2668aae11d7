#pragma once

// One HTTP(S) exchange over libcurl, shared by every HTTP back-end, and the one table through which
// curl's failures become the codes and texts the back-ends report.
//
// Whatever a caller asks, an exchange here never relaxes TLS: version 1.2 at least, the server's
// certificate chain and host name always verified (system CA bundle, or a bundle file), only http and
// https, and no redirection followed by curl itself (the callers apply their own rules).

#include <memory>
#include <string>
#include <vector>

namespace tarvo {

class TDFeCertContext;

// Why an exchange failed, in the terms the callers tell apart.
enum class TFalhaHttp {
  fhNenhuma,
  fhTempoEsgotado,             // no progress within the time-out (connect, send or receive)
  fhNomeNaoResolvido,          // host (or proxy) name not found
  fhConexaoRecusada,           // nobody listening, or no route
  fhConexaoEncerrada,          // reset or closed by the peer while sending or receiving
  fhCertificadoNaoConfiavel,   // server certificate not issued by a trusted authority
  fhCertificadoForaValidade,   // server certificate expired or not yet valid
  fhCertificadoOutroHost,      // server certificate issued for another host name
  fhCertificadoInvalido,       // any other fault of the server certificate
  fhCanalSeguro,               // TLS negotiation failed (protocol, cipher, client certificate refused)
  fhCertificadoCliente,        // our client certificate or key could not be used
  fhSemChavePrivada,           // the client certificate came without its private key
  fhCancelada,                 // aborted by the caller
  fhURLInvalida,               // malformed address or scheme other than http/https
  fhRespostaInvalida,          // the server's answer is not HTTP
  fhInterna                    // anything else
};

// Codes of the platform the program was first written for, kept because callers, logs and the
// users' support notes know them: the WinHTTP/WinINet numbering (12002 time-out, 12007 name not
// resolved, 12029 cannot connect …) and the Winsock numbering of socket-level clients (10060 time-out,
// 10061 refused, 11001 host not found …).
int CodigoErroWinInet(TFalhaHttp falha);
int CodigoErroSocket(TFalhaHttp falha);
std::string TextoErroSocket(TFalhaHttp falha);
// The text of a WinHTTP/WinINet code; empty when the code is unknown.
std::string TextoErroWinInet(int codigo);
// True for the codes of either numbering that mean a time-out (12002, 10060).
bool CodigoErroEhTimeOut(int codigo);

// A client certificate held in memory and handed to the TLS layer as it is; nothing is written to
// disk. Either OpenSSL's objects (Objetos: the certificate, its chain and the key object, which for
// a key on a token signs the handshake there), or texts. The key text is wiped when the object goes.
struct TCertificadoCliente {
  std::shared_ptr<const TDFeCertContext> Objetos;
  std::string Certificado;  // the certificate, optionally followed by its chain
  std::string Chave;        // the private key
  std::string Tipo = "PEM"; // "PEM" or "DER" (for both blobs); "P12" puts PKCS#12 data in Certificado
  std::string Senha;        // passphrase of an encrypted key or of the PKCS#12 data; usually empty

  TCertificadoCliente() = default;
  TCertificadoCliente(const TCertificadoCliente&) = default;
  TCertificadoCliente& operator=(const TCertificadoCliente&) = default;
  ~TCertificadoCliente();
  bool Vazio() const;
  // A private key comes with the certificate (objects, a key text or PKCS#12 data).
  bool TemChave() const;
};

enum class TVersoesTLS {
  tlsMinimo12,  // TLS 1.2 and later (the floor for every setting)
  tlsSo12,      // TLS 1.2 only
  tlsSo13       // TLS 1.3 only
};

// What an exchange sends.
struct TRequisicaoCurl {
  std::string URL;
  std::string Metodo = "GET";
  std::vector<std::string> Cabecalho;  // "Name: value" lines; "Name:" removes one curl would add
  std::string Corpo;
  bool EnviarCorpo = false;            // a body (even empty) goes with the method
};

// What came back. On failure the fields hold whatever arrived before it.
struct TRespostaCurl {
  long Status = 0;
  std::string Cabecalho;  // header block of the final answer, lines ending in CR LF
  std::string Corpo;
  TFalhaHttp Falha = TFalhaHttp::fhNenhuma;
  std::string Detalhe;    // curl's own description of the failure, when it helps
  bool RequisicaoEnviada = false;  // the request left completely before the failure
};

// Exchanges: Abrir opens one and Fechar ends it; the handle, made by the first Abrir and freed
// with the object, is reused for the redirections of an exchange and, with the connection it
// kept alive, by the next exchange. Settings persist until changed.
class TCurlTroca {
public:
  TCurlTroca();
  ~TCurlTroca();
  TCurlTroca(const TCurlTroca&) = delete;
  TCurlTroca& operator=(const TCurlTroca&) = delete;

  bool Abrir();          // false when curl cannot create a handle
  void Fechar();
  bool Aberta() const;

  void DefinirUserAgent(const std::string& agente);
  // "host:port" (a scheme such as socks5:// may precede it); empty: no proxy at all, the environment
  // is not consulted here.
  void DefinirProxy(const std::string& proxy, const std::string& semProxy = {});
  void DefinirUsuarioProxy(const std::string& usuario, const std::string& senha);
  void DefinirTimeOut(int milissegundos);  // 0 or less: none
  void DefinirVersoesTLS(TVersoesTLS versoes);
  void DefinirArquivoCA(const std::string& arquivo);  // empty: the system bundle
  void DefinirCertificado(const TCertificadoCliente* certificado);  // not owned; null: none

  // Runs the request; true when an HTTP answer (any status) was received.
  bool Executar(const TRequisicaoCurl& req, TRespostaCurl& resp);

  // May be called from another thread while Executar runs: the exchange ends as fhCancelada.
  void Abortar();
  bool Abortada() const;
  void LimparAbortar();

  long UltimoStatus() const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace tarvo
