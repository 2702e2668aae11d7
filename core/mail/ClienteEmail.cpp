/*
 * Sends mail over SMTP and fetches it over POP3 through libcurl. NovoHandle prepares a handle with
 * the address, time limits, TLS rules and login; EnviarSmtp and ReceberPop3 add the options of
 * their own transfer and run it through Executar. A result other than success goes to Falhar,
 * which turns it into an EEmailException whose category callers act on. The handle keeps raw
 * pointers to the error buffer, the read state and the receiving string, so these are locals of
 * the function that runs the transfer and must outlive it.
 */
#include "core/mail/ClienteEmail.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

#include "dfe/base/StrUtils.h"

namespace tarvo {

EEmailException::~EEmailException() = default;

namespace {

// Deleters for unique_ptr, so that a handle or a recipient list is also released when an exception
// leaves the function halfway.
struct TCurlLivre {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct TListaLivre {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Progress of an upload. Dados points at the caller's string without copying it, so the string
// must stay unchanged until the transfer ends.
struct TLeitura {
  const std::string* Dados;
  std::size_t Pos = 0;
};

// Read callback: hands over the next piece and advances Pos. A 10-byte message read through a
// 4-byte buffer goes out as 4, 4 and 2 bytes; a further call returns 0, which libcurl takes as the
// end of the data.
size_t Ler(char* buffer, size_t tamanho, size_t n, void* usuario) {
  auto* l = static_cast<TLeitura*>(usuario);
  const std::size_t resta = l->Dados->size() - l->Pos;
  const std::size_t k = std::min(resta, tamanho * n);
  std::memcpy(buffer, l->Dados->data() + l->Pos, k);
  l->Pos += k;
  return k;
}

// Write callback, called once per received block, so it appends. It must return the full byte
// count: libcurl treats a different number as a write error and aborts the transfer.
size_t Escrever(char* dados, size_t tamanho, size_t n, void* usuario) {
  static_cast<std::string*>(usuario)->append(dados, tamanho * n);
  return tamanho * n;
}

// The host as it goes into the address: letters, digits, dots and hyphens, or a bracketed IPv6
// literal, so that no setting can change the scheme, the path or the credentials.
std::string HostSeguro(const std::string& host) {
  const std::string h = Trim(host);
  if (h.empty()) throw EEmailException(TFalhaEmail::feConexao, "Servidor de e-mail não informado");
  for (char c : h) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for a UTF-8 byte.
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
      throw EEmailException(TFalhaEmail::feConexao, "Nome de servidor de e-mail inválido: \"" + h + "\"");
  }
  return h;
}

// erro must hold CURL_ERROR_SIZE bytes and live as long as the returned handle is used, since
// libcurl writes the failure text into it during the transfer.
std::unique_ptr<CURL, TCurlLivre> NovoHandle(const TServidorEmail& s, const char* esquema, const char* esquemaTLS,
                                             int portaPadrao, const std::string& caminho, char* erro) {
  std::unique_ptr<CURL, TCurlLivre> c(curl_easy_init());
  if (!c) throw EEmailException(TFalhaEmail::feConexao, "Não foi possível iniciar o cliente de e-mail");
  const bool implicita = s.Seguranca == TSegurancaEmail::seImplicita;
  // A positive Porta wins over the default. With implicit TLS and Porta 0, SMTP gets the smtps
  // scheme and port 465.
  const std::string url = std::string(implicita ? esquemaTLS : esquema) + "://" + HostSeguro(s.Host) + ":" +
                          std::to_string(s.Porta > 0 ? s.Porta : portaPadrao) + caminho;
  CURL* h = c.get();
  // libcurl copies string options, so url and the joined protocol list may be destroyed when this
  // function returns.
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, (std::string(esquema) + "," + esquemaTLS).c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // The asterisk matches every host, so a proxy set in the environment is bypassed.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(s.TimeOutSegundos));
  // This limit covers the whole transfer, connection included: with the default of 60 seconds, 60
  // to connect and 300 in total.
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(s.TimeOutSegundos * 5));
  // CURLUSESSL_ALL makes the transfer fail with CURLE_USE_SSL_FAILED when the upgrade to TLS is
  // not possible, instead of going on in the clear.
  curl_easy_setopt(h, CURLOPT_USE_SSL, s.Seguranca == TSegurancaEmail::seSemTLS ? CURLUSESSL_NONE : CURLUSESSL_ALL);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 is what makes libcurl compare the host name with the names in the certificate.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.ArquivoCA.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, s.ArquivoCA.c_str());
  if (s.Autentica) {
    curl_easy_setopt(h, CURLOPT_USERNAME, s.Usuario.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, s.Senha.c_str());
  }
  return c;
}

// Uses the text libcurl left in the error buffer, or its general text for the code when the buffer
// is empty. The category decides what follows: TEmail::Enviar tries again on feEnvio alone, so
// moving a code to another group changes which failures are retried.
[[noreturn]] void Falhar(CURLcode rc, const char* erro, const std::string& servico) {
  std::string detalhe = Trim(erro);
  if (detalhe.empty()) detalhe = curl_easy_strerror(rc);
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      throw EEmailException(TFalhaEmail::feConexao, "Não foi possível conectar ao servidor " + servico + ": " + detalhe);
    case CURLE_USE_SSL_FAILED:
      throw EEmailException(TFalhaEmail::feTLS, "O servidor " + servico +
                                                    " não oferece conexão segura (STARTTLS); o envio sem TLS só é "
                                                    "feito quando a conta o indica expressamente");
    case CURLE_SSL_CONNECT_ERROR:
      throw EEmailException(TFalhaEmail::feTLS, "Falha na negociação TLS com o servidor " + servico + ": " + detalhe);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      throw EEmailException(TFalhaEmail::feCertificado,
                            "Certificado do servidor " + servico + " não confiável: " + detalhe);
    case CURLE_LOGIN_DENIED:
      throw EEmailException(TFalhaEmail::feAutenticacao,
                            "Usuário ou senha recusados pelo servidor " + servico + ": " + detalhe);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
      throw EEmailException(TFalhaEmail::feEnvio, "O servidor " + servico + " encerrou a conexão ou recusou o pedido: " + detalhe);
    default:
      throw EEmailException(TFalhaEmail::feEnvio, "Falha na comunicação com o servidor " + servico + ": " + detalhe);
  }
}

void Executar(CURL* h, const char* erro, const std::string& servico) {
  const CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) Falhar(rc, erro, servico);
}

}  // namespace

// Accepts 1 to 65535 after trimming: " 587 " gives 587, while "0" and "65536" give padrao.
int PortaEmail(const std::string& texto, int padrao) {
  const auto n = TryStrToInt(Trim(texto));
  return n && *n > 0 && *n < 65536 ? *n : padrao;
}

void EnviarSmtp(const TServidorEmail& s, const std::string& remetente, const std::vector<std::string>& destinatarios,
                const std::string& mensagem) {
  // Checked before a handle exists, so an empty list never reaches the server.
  if (destinatarios.empty()) throw EEmailException(TFalhaEmail::feEndereco, "Nenhum destinatário informado para o e-mail");
  char erro[CURL_ERROR_SIZE] = {0};
  auto c = NovoHandle(s, "smtp", "smtps", s.Seguranca == TSegurancaEmail::seImplicita ? 465 : 587, "", erro);
  CURL* h = c.get();
  const std::string de = "<" + remetente + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, de.c_str());
  std::unique_ptr<curl_slist, TListaLivre> lista;
  for (const auto& d : destinatarios) {
    // On failure the append returns null and leaves the old list intact, still owned by lista. On
    // success it returns the head of the same list, so lista lets go of the old pointer before
    // taking the new one; a plain reset could free nodes still in use.
    curl_slist* nova = curl_slist_append(lista.get(), ("<" + d + ">").c_str());
    if (!nova) throw EEmailException(TFalhaEmail::feEnvio, "Memória insuficiente para a lista de destinatários");
    lista.release();
    lista.reset(nova);
  }
  // libcurl keeps this pointer without copying the list, so lista must live until Executar
  // returns.
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, lista.get());
  TLeitura leitura{&mensagem};
  curl_easy_setopt(h, CURLOPT_READFUNCTION, Ler);
  curl_easy_setopt(h, CURLOPT_READDATA, &leitura);
  // Without the upload flag libcurl would issue an SMTP command instead of sending a message.
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensagem.size()));
  Executar(h, erro, "SMTP");
}

std::vector<std::string> ReceberPop3(const TServidorEmail& s, bool apagar) {
  char erro[CURL_ERROR_SIZE] = {0};
  auto c = NovoHandle(s, "pop3", "pop3s", s.Seguranca == TSegurancaEmail::seImplicita ? 995 : 110, "/", erro);
  CURL* h = c.get();
  std::string lista;
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Escrever);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &lista);
  Executar(h, erro, "POP3");
  std::vector<int> numeros;
  // A listing line such as "1 1205" holds the message number and its size; trimming drops the
  // carriage return and the first field gives 1. Lines without a positive number are skipped.
  for (const auto& linha : Split(lista, '\n')) {
    const auto partes = Split(Trim(linha), ' ');
    if (partes.empty()) continue;
    if (auto n = TryStrToInt(partes[0]); n && *n > 0) numeros.push_back(*n);
  }
  const bool implicita = s.Seguranca == TSegurancaEmail::seImplicita;
  // Built from the same scheme, host and port as in NovoHandle, so that libcurl can go on using
  // the open connection. Message numbers are valid only within one POP3 session.
  const std::string base = std::string(implicita ? "pop3s" : "pop3") + "://" + HostSeguro(s.Host) + ":" +
                           std::to_string(s.Porta > 0 ? s.Porta : (implicita ? 995 : 110)) + "/";
  std::vector<std::string> mensagens;
  for (int n : numeros) {
    std::string dados;
    const std::string url = base + std::to_string(n);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // dados is a new string on each turn, so the write target has to be set again.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &dados);
    // Undoes the DELE and the no-body setting that the previous turn may have left on the handle;
    // otherwise the next message would not be fetched.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    Executar(h, erro, "POP3");
    mensagens.push_back(std::move(dados));
    if (apagar) {
      // The number to delete comes from the address still set on the handle. This point is reached
      // only after the fetch succeeded, and no body is expected in the reply.
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELE");
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
      Executar(h, erro, "POP3");
    }
  }
  return mensagens;
}

}  // namespace tarvo
