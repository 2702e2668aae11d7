#include "dfe/transport/HttpCurl.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "dfe/base/LimiteEntrada.h"
#include "dfe/ssl/CertContext.h"

namespace tarvo {

namespace {

// One row per failure: the code and text a WinHTTP/WinINet back-end reports, and the code and text
// of a socket-level client. The WinINet texts are those the users of the original program saw.
struct TLinhaErro {
  TFalhaHttp Falha;
  int CodigoWinInet;
  int CodigoSocket;
  const char* TextoSocket;
};

const TLinhaErro TabelaErros[] = {
    // Falha                               WinINet  Socket  Socket text
    {TFalhaHttp::fhNenhuma,                0,       0,      ""},
    {TFalhaHttp::fhTempoEsgotado,          12002,   10060,  "Tempo de conexão esgotado"},
    {TFalhaHttp::fhNomeNaoResolvido,       12007,   11001,  "Servidor não encontrado"},
    {TFalhaHttp::fhConexaoRecusada,        12029,   10061,  "Conexão recusada"},
    {TFalhaHttp::fhConexaoEncerrada,       12030,   10054,  "Conexão encerrada pelo servidor"},
    {TFalhaHttp::fhCertificadoNaoConfiavel, 12045,  10091,  "Certificado do servidor não é confiável"},
    {TFalhaHttp::fhCertificadoForaValidade, 12037,  10091,  "Certificado do servidor fora da validade"},
    {TFalhaHttp::fhCertificadoOutroHost,   12038,   10091,  "Certificado do servidor emitido para outro nome"},
    {TFalhaHttp::fhCertificadoInvalido,    12175,   10091,  "Certificado do servidor inválido"},
    {TFalhaHttp::fhCanalSeguro,            12157,   10091,  "Falha na negociação TLS"},
    {TFalhaHttp::fhCertificadoCliente,     12186,   10091,  "Certificado do cliente ou sua chave privada não pôde ser usado"},
    {TFalhaHttp::fhSemChavePrivada,        12185,   10091,  "Certificado do cliente sem chave privada"},
    {TFalhaHttp::fhCancelada,              12017,   10053,  "Conexão abortada"},
    {TFalhaHttp::fhURLInvalida,            12005,   10022,  "Endereço inválido"},
    {TFalhaHttp::fhRespostaInvalida,       12152,   10054,  "Resposta inválida do servidor"},
    {TFalhaHttp::fhInterna,                12004,   10091,  "Erro interno"},
};

struct TTextoWinInet {
  int Codigo;
  const char* Texto;
};

const TTextoWinInet TextosWinInet[] = {
    {12002, "TimeOut de Requisição"},
    {12004, "Ocorreu um erro interno"},
    {12005, "A URL é inválida"},
    {12007, "O nome do servidor não pode ser resolvido"},
    {12017, "A operação foi cancelada"},
    {12029, "Conexão com o Servidor falhou"},
    {12030, "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi encontrado"},
    {12031, "A conexão com o servidor foi redefinida"},
    {12037, "O certificado SSL enviado pelo servidor está vencido ou ainda não é válido"},
    {12038, "O nome comum do certificado SSL enviado pelo servidor não corresponde ao nome do servidor"},
    {12045, "Certificado raiz não é confiável pelo provedor de confiança"},
    {12057, "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline"},
    {12152, "A resposta do servidor não pôde ser analisada"},
    {12157, "Erro relacionado ao Canal Seguro"},
    {12175, "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo servidor"},
    {12185, "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O certificado de cliente pode ter sido importado para o computador sem a chave privada"},
    {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"},
};

const TLinhaErro& Linha(TFalhaHttp falha) {
  for (const auto& l : TabelaErros) {
    if (l.Falha == falha) return l;
  }
  return TabelaErros[std::size(TabelaErros) - 1];
}

// curl_global_init is not thread-safe in the versions we build on: run it once, before any handle.
void IniciarCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TFalhaHttp FalhaDeVerificacao(long resultado, const std::string& detalhe) {
  switch (resultado) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return TFalhaHttp::fhCertificadoNaoConfiavel;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return TFalhaHttp::fhCertificadoForaValidade;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return TFalhaHttp::fhCertificadoOutroHost;
    default:
      break;
  }
  // curl checks the host name itself after a chain that verified.
  if (detalhe.find("subject name") != std::string::npos || detalhe.find("host name") != std::string::npos) {
    return TFalhaHttp::fhCertificadoOutroHost;
  }
  return TFalhaHttp::fhCertificadoInvalido;
}

TFalhaHttp FalhaDeCurl(CURLcode rc, long verificacao, const std::string& detalhe) {
  switch (rc) {
    case CURLE_OK:
      return TFalhaHttp::fhNenhuma;
    case CURLE_OPERATION_TIMEDOUT:
      return TFalhaHttp::fhTempoEsgotado;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TFalhaHttp::fhNomeNaoResolvido;
    case CURLE_COULDNT_CONNECT:
      return TFalhaHttp::fhConexaoRecusada;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return TFalhaHttp::fhConexaoEncerrada;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return FalhaDeVerificacao(verificacao, detalhe);
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
      return TFalhaHttp::fhCertificadoNaoConfiavel;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return TFalhaHttp::fhCanalSeguro;
    case CURLE_SSL_CERTPROBLEM:
      return TFalhaHttp::fhCertificadoCliente;
    case CURLE_ABORTED_BY_CALLBACK:
      return TFalhaHttp::fhCancelada;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return TFalhaHttp::fhURLInvalida;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
      return TFalhaHttp::fhRespostaInvalida;
    default:
      return TFalhaHttp::fhInterna;
  }
}

curl_slist* Lista(const std::vector<std::string>& linhas) {
  curl_slist* lista = nullptr;
  for (const auto& l : linhas) {
    curl_slist* nova = curl_slist_append(lista, l.c_str());
    if (!nova) {
      curl_slist_free_all(lista);
      return nullptr;
    }
    lista = nova;
  }
  return lista;
}

}  // namespace

int CodigoErroWinInet(TFalhaHttp falha) { return Linha(falha).CodigoWinInet; }
int CodigoErroSocket(TFalhaHttp falha) { return Linha(falha).CodigoSocket; }
std::string TextoErroSocket(TFalhaHttp falha) { return Linha(falha).TextoSocket; }

std::string TextoErroWinInet(int codigo) {
  for (const auto& t : TextosWinInet) {
    if (t.Codigo == codigo) return t.Texto;
  }
  return {};
}

bool CodigoErroEhTimeOut(int codigo) {
  return codigo == CodigoErroWinInet(TFalhaHttp::fhTempoEsgotado) ||
         codigo == CodigoErroSocket(TFalhaHttp::fhTempoEsgotado);
}

bool TCertificadoCliente::Vazio() const { return !(Objetos && Objetos->Certificado()) && Certificado.empty(); }

bool TCertificadoCliente::TemChave() const {
  if (Objetos && Objetos->Certificado()) return Objetos->ChavePrivada() != nullptr;
  return !Chave.empty() || Tipo == "P12";
}

TCertificadoCliente::~TCertificadoCliente() {
  if (!Chave.empty()) OPENSSL_cleanse(Chave.data(), Chave.size());
  if (!Senha.empty()) OPENSSL_cleanse(Senha.data(), Senha.size());
  if (Tipo == "P12" && !Certificado.empty()) OPENSSL_cleanse(Certificado.data(), Certificado.size());
}

// ---- the exchange

namespace {

// What identifies the client certificate an exchange presents: the SHA-256 of the certificate
// (of the PKCS#12 or PEM content when it goes as text); empty without one.
std::string IdentidadeDoCertificado(const TCertificadoCliente* c) {
  if (!c || c->Vazio()) return {};
  std::string conteudo;
  if (c->Objetos && c->Objetos->Certificado()) {
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(c->Objetos->Certificado(), &der);
    if (tamanho <= 0) return "?";
    conteudo.assign(reinterpret_cast<const char*>(der), static_cast<std::size_t>(tamanho));
    OPENSSL_free(der);
  } else {
    conteudo = c->Tipo + "|" + c->Certificado;
  }
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int tamanhoResumo = 0;
  if (EVP_Digest(conteudo.data(), conteudo.size(), resumo, &tamanhoResumo, EVP_sha256(), nullptr) != 1) return "?";
  OPENSSL_cleanse(conteudo.data(), conteudo.size());
  return std::string(reinterpret_cast<const char*>(resumo), tamanhoResumo);
}

}  // namespace

struct TCurlTroca::TImpl {
  CURL* Curl = nullptr;
  bool Aberta = false;  // between Abrir and Fechar
  char Erro[CURL_ERROR_SIZE] = {};
  std::atomic<bool> Abortado{false};
  bool EsgotouTempo = false;
  std::string Excedeu;  // the answer passed the size limit: why it was stopped

  std::string UserAgent;
  std::string Proxy, SemProxy, UsuarioProxy, SenhaProxy;
  int TimeOut = 0;
  TVersoesTLS Versoes = TVersoesTLS::tlsMinimo12;
  std::string ArquivoCA;
  const TCertificadoCliente* Certificado = nullptr;
  // The client certificate the handle's connections were opened with (its SHA-256; empty:
  // none), so that a connection kept alive never carries the exchanges of another one.
  std::string IdentidadeDasConexoes;

  // progress watch: time of the last byte that moved in either direction
  std::chrono::steady_clock::time_point UltimaAtividade;
  curl_off_t UltimoDown = -1, UltimoUp = -1, TotalUp = 0;

  TRespostaCurl* Resp = nullptr;

  static size_t AoReceber(char* dados, size_t tam, size_t n, void* ud) {
    auto* self = static_cast<TImpl*>(ud);
    // An answer beyond the limit is stopped as it comes, before it fills the memory.
    const std::size_t limite = TamanhoMaximoTextoExterno();
    if (self->Resp->Corpo.size() + tam * n > limite) {
      self->Excedeu = ETextoExternoGrande("A resposta do servidor", self->Resp->Corpo.size() + tam * n, limite).what();
      return 0;
    }
    self->Resp->Corpo.append(dados, tam * n);
    return tam * n;
  }

  static size_t AoReceberCabecalho(char* dados, size_t tam, size_t n, void* ud) {
    auto* self = static_cast<TImpl*>(ud);
    std::string_view linha(dados, tam * n);
    // Interim answers (100 Continue) come first; keep only the block of the final one.
    if (linha.substr(0, 5) == "HTTP/") self->Resp->Cabecalho.clear();
    self->Resp->Cabecalho.append(linha);
    return tam * n;
  }

  // The certificate objects go straight into the handshake's context: the key is used where it
  // is (in memory, or on its token), never written out as text.
  static CURLcode AoCriarContextoTLS(CURL*, void* contextoTLS, void* ud) {
    const auto* objetos = static_cast<const TDFeCertContext*>(ud);
    auto* ctx = static_cast<SSL_CTX*>(contextoTLS);
    bool ok = SSL_CTX_use_certificate(ctx, objetos->Certificado()) == 1;
    for (X509* c : objetos->Cadeia()) ok = ok && SSL_CTX_add1_chain_cert(ctx, c) == 1;
    ok = ok && objetos->ChavePrivada() && SSL_CTX_use_PrivateKey(ctx, objetos->ChavePrivada()) == 1 &&
         SSL_CTX_check_private_key(ctx) == 1;
    return ok ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
  }

  static int AoProgredir(void* ud, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* self = static_cast<TImpl*>(ud);
    if (self->Abortado.load()) return 1;
    auto agora = std::chrono::steady_clock::now();
    if (dlnow != self->UltimoDown || ulnow != self->UltimoUp) {
      self->UltimoDown = dlnow;
      self->UltimoUp = ulnow;
      self->UltimaAtividade = agora;
    }
    // The time-out is one of silence, as with the platform's send and receive time-outs: a slow
    // authority that keeps answering is not cut off, one that says nothing for that long is.
    if (self->TimeOut > 0 &&
        agora - self->UltimaAtividade > std::chrono::milliseconds(self->TimeOut)) {
      self->EsgotouTempo = true;
      return 1;
    }
    return 0;
  }
};

TCurlTroca::TCurlTroca() : FImpl(std::make_unique<TImpl>()) {}

TCurlTroca::~TCurlTroca() {
  if (FImpl->Curl) curl_easy_cleanup(FImpl->Curl);
}

bool TCurlTroca::Abrir() {
  IniciarCurl();
  if (!FImpl->Curl) FImpl->Curl = curl_easy_init();
  FImpl->Aberta = FImpl->Curl != nullptr;
  return FImpl->Aberta;
}

// The handle, and with it the connection its last exchange left open, stays for the object's
// next exchange: a server that keeps connections alive is not met with a new connection and
// handshake each time (curl opens a new one when the address or the TLS settings differ).
void TCurlTroca::Fechar() { FImpl->Aberta = false; }

bool TCurlTroca::Aberta() const { return FImpl->Aberta; }

void TCurlTroca::DefinirUserAgent(const std::string& agente) { FImpl->UserAgent = agente; }

void TCurlTroca::DefinirProxy(const std::string& proxy, const std::string& semProxy) {
  FImpl->Proxy = proxy;
  FImpl->SemProxy = semProxy;
}

void TCurlTroca::DefinirUsuarioProxy(const std::string& usuario, const std::string& senha) {
  FImpl->UsuarioProxy = usuario;
  FImpl->SenhaProxy = senha;
}

void TCurlTroca::DefinirTimeOut(int milissegundos) { FImpl->TimeOut = milissegundos > 0 ? milissegundos : 0; }
void TCurlTroca::DefinirVersoesTLS(TVersoesTLS versoes) { FImpl->Versoes = versoes; }
void TCurlTroca::DefinirArquivoCA(const std::string& arquivo) { FImpl->ArquivoCA = arquivo; }
void TCurlTroca::DefinirCertificado(const TCertificadoCliente* certificado) { FImpl->Certificado = certificado; }

void TCurlTroca::Abortar() { FImpl->Abortado.store(true); }
bool TCurlTroca::Abortada() const { return FImpl->Abortado.load(); }
void TCurlTroca::LimparAbortar() { FImpl->Abortado.store(false); }

long TCurlTroca::UltimoStatus() const {
  long status = 0;
  if (FImpl->Curl) curl_easy_getinfo(FImpl->Curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

bool TCurlTroca::Executar(const TRequisicaoCurl& req, TRespostaCurl& resp) {
  resp = TRespostaCurl();
  auto& d = *FImpl;
  if (!d.Curl || !d.Aberta) {
    resp.Falha = TFalhaHttp::fhCancelada;
    return false;
  }
  if (d.Abortado.load()) {
    resp.Falha = TFalhaHttp::fhCancelada;
    return false;
  }
  // Connections kept alive belong to the certificate they were opened with: another one (the
  // company's certificate changed, or none now) starts from a handle without them. curl does
  // not tell certificates given through the handshake's context apart on its own.
  const std::string identidade = IdentidadeDoCertificado(d.Certificado);
  if (identidade != d.IdentidadeDasConexoes) {
    curl_easy_cleanup(d.Curl);
    d.Curl = curl_easy_init();
    d.IdentidadeDasConexoes = identidade;
    if (!d.Curl) {
      d.Aberta = false;
      resp.Falha = TFalhaHttp::fhInterna;
      return false;
    }
  }
  CURL* c = d.Curl;
  // The handle may come from an earlier leg of the same exchange (a redirection): start each leg from
  // known options, with the connection cache kept.
  curl_easy_reset(c);
  d.Erro[0] = '\0';
  d.EsgotouTempo = false;
  d.Excedeu.clear();
  d.Resp = &resp;
  d.UltimoDown = d.UltimoUp = -1;
  d.UltimaAtividade = std::chrono::steady_clock::now();

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d.Erro);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_URL, req.URL.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_1);
  if (!d.UserAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, d.UserAgent.c_str());

  // The proxy is always set explicitly, so that curl never picks one from the environment on its own.
  curl_easy_setopt(c, CURLOPT_PROXY, d.Proxy.c_str());
  if (!d.Proxy.empty()) {
    if (!d.SemProxy.empty()) curl_easy_setopt(c, CURLOPT_NOPROXY, d.SemProxy.c_str());
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!d.UsuarioProxy.empty()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, d.UsuarioProxy.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, d.SenhaProxy.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
  }

  if (d.TimeOut > 0) curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, (long)d.TimeOut);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TImpl::AoProgredir);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d);

  long versao = (long)CURL_SSLVERSION_TLSv1_2;
  if (d.Versoes == TVersoesTLS::tlsSo12) versao = (long)CURL_SSLVERSION_TLSv1_2 | (long)CURL_SSLVERSION_MAX_TLSv1_2;
  if (d.Versoes == TVersoesTLS::tlsSo13) versao = (long)CURL_SSLVERSION_TLSv1_3;
  curl_easy_setopt(c, CURLOPT_SSLVERSION, versao);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!d.ArquivoCA.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, d.ArquivoCA.c_str());

  if (d.Certificado && d.Certificado->Objetos && d.Certificado->Objetos->Certificado()) {
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &TImpl::AoCriarContextoTLS);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, const_cast<TDFeCertContext*>(d.Certificado->Objetos.get()));
  } else if (d.Certificado && !d.Certificado->Vazio()) {
    const auto& cert = *d.Certificado;
    curl_blob blobCert{const_cast<char*>(cert.Certificado.data()), cert.Certificado.size(), CURL_BLOB_COPY};
    curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &blobCert);
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, cert.Tipo.c_str());
    if (!cert.Chave.empty()) {
      curl_blob blobChave{const_cast<char*>(cert.Chave.data()), cert.Chave.size(), CURL_BLOB_COPY};
      curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &blobChave);
      curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, cert.Tipo.c_str());
    }
    if (!cert.Senha.empty()) curl_easy_setopt(c, CURLOPT_KEYPASSWD, cert.Senha.c_str());
  }

  if (req.Metodo == "GET" && !req.EnviarCorpo) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (req.Metodo == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    if (req.EnviarCorpo || req.Metodo == "POST" || req.Metodo == "PUT" || req.Metodo == "PATCH") {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)req.Corpo.size());
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.Corpo.data());
    }
    if (req.Metodo != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.Metodo.c_str());
  }

  curl_slist* cabecalho = Lista(req.Cabecalho);
  if (!req.Cabecalho.empty() && !cabecalho) {
    resp.Falha = TFalhaHttp::fhInterna;
    d.Resp = nullptr;
    return false;
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalho);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TImpl::AoReceber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TImpl::AoReceberCabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &d);

  CURLcode rc = curl_easy_perform(c);

  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resp.Status);
  long enviadoCabecalho = 0;
  curl_off_t enviadoCorpo = 0;
  curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &enviadoCabecalho);
  curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &enviadoCorpo);
  resp.RequisicaoEnviada = enviadoCabecalho > 0 && enviadoCorpo >= (curl_off_t)req.Corpo.size();
  if (rc != CURLE_OK) {
    long verificacao = X509_V_OK;
    curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verificacao);
    std::string detalhe = !d.Excedeu.empty() ? d.Excedeu : d.Erro[0] ? d.Erro : curl_easy_strerror(rc);
    if (rc == CURLE_ABORTED_BY_CALLBACK && d.EsgotouTempo) rc = CURLE_OPERATION_TIMEDOUT;
    resp.Falha = FalhaDeCurl(rc, verificacao, detalhe);
    // For a time-out or an abort our own words say it all; curl's would only say "callback".
    if (resp.Falha != TFalhaHttp::fhTempoEsgotado && resp.Falha != TFalhaHttp::fhCancelada) {
      resp.Detalhe = detalhe;
    }
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(cabecalho);
  d.Resp = nullptr;
  return rc == CURLE_OK;
}

}  // namespace tarvo
