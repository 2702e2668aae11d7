/*
 * Gathers an e-mail piece by piece in memory and sends it as one MIME message over SMTP.
 * TSendEmailWithZURe copies an account's settings into a TZUReMailSmtp and hands that component
 * out; the caller fills in recipients, texts and attachments, and Send renders and transmits them.
 * The collected content survives a send, so Clear belongs between two different messages. Bcc
 * addresses stay out of the built message and travel in the envelope list alone.
 */
#include "core/mail/SendEmailWithZURe.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "core/base/Configuracao.h"
#include "core/mail/ClienteEmail.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

iSendEmailWithZURe::~iSendEmailWithZURe() = default;

namespace {

// One text may hold several addresses, so a single Add call can append more than one entry.
void Acrescentar(std::vector<std::string>& lista, const std::string& texto) {
  for (auto& e : DividirEnderecos(texto)) lista.push_back(std::move(e));
}

}  // namespace

// The account settings and the last error are left alone, so the same component can send its next
// message through the same server.
void TZUReMailSmtp::Clear() {
  FPara.clear();
  FCc.clear();
  FBcc.clear();
  FResponder.clear();
  FAssunto.clear();
  FCorpo.clear();
  FCorpoAlternativo.clear();
  FAnexos.clear();
  BodyHtml = false;
}

// The display name is accepted for the interface but dropped; the same holds for Cc, Bcc and
// reply-to.
void TZUReMailSmtp::AddAddress(const std::string& Email, const std::string&) { Acrescentar(FPara, Email); }
void TZUReMailSmtp::AddCC(const std::string& Email, const std::string&) { Acrescentar(FCc, Email); }
void TZUReMailSmtp::AddBCC(const std::string& Email, const std::string&) { Acrescentar(FBcc, Email); }
void TZUReMailSmtp::AddReplyTo(const std::string& Email, const std::string&) { Acrescentar(FResponder, Email); }
void TZUReMailSmtp::SetSubject(const std::string& Assunto) { FAssunto = Assunto; }
void TZUReMailSmtp::SetBody(const std::vector<std::string>& Linhas) { FCorpo = Linhas; }
void TZUReMailSmtp::SetAltBody(const std::vector<std::string>& Linhas) { FCorpoAlternativo = Linhas; }
void TZUReMailSmtp::ClearAttachments() { FAnexos.clear(); }
void TZUReMailSmtp::AddAttachment(const std::string& Dados, const std::string& NomeArquivo) {
  FAnexos.push_back({NomeArquivo, Dados});
}

void TZUReMailSmtp::AddAttachmentFile(const std::string& Caminho) {
  std::ifstream in(Caminho, std::ios::binary);
  if (!in) throw EZUReException("Arquivo anexo não encontrado: " + Caminho);
  // Either separator counts: "docs/2024\a.pdf" is attached as "a.pdf", and a path without one is
  // used whole.
  const std::size_t barra = Caminho.find_last_of("/\\");
  FAnexos.push_back({barra == std::string::npos ? Caminho : Caminho.substr(barra + 1),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
}

TMensagemMime TZUReMailSmtp::Mensagem() const {
  TMensagemMime m;
  m.De = Trim(From);
  m.NomeDe = FromName;
  m.Para = FPara;
  m.Cc = FCc;
  m.ResponderPara = FResponder;
  m.Assunto = FAssunto;
  m.Corpo = FCorpo;
  // The document components give an HTML body with its plain form; the program's own mails
  // are plain text.
  m.Html = BodyHtml;
  // An alternative text set for a plain body is ignored.
  if (BodyHtml) m.CorpoAlternativo = FCorpoAlternativo;
  m.Anexos = FAnexos;
  m.DataUnix = static_cast<std::int64_t>(std::time(nullptr));
  return m;
}

// Nothing is deduplicated: an address in both To and Cc is listed twice.
std::vector<std::string> TZUReMailSmtp::Destinatarios() const {
  std::vector<std::string> d = FPara;
  d.insert(d.end(), FCc.begin(), FCc.end());
  d.insert(d.end(), FBcc.begin(), FBcc.end());
  return d;
}

void TZUReMailSmtp::Send() {
  FUltimoErro.clear();
  try {
    const TMensagemMime m = Mensagem();
    // Bcc is checked here because the message built above does not carry it, so MontarMime cannot
    // see a bad one.
    for (const auto& e : FBcc)
      if (!EnderecoEmailValido(e)) throw EZUReException("Endereço de e-mail inválido: \"" + e + "\"");
    const std::string texto = MontarMime(m);
    TServidorEmail s;
    s.Host = Host;
    s.Usuario = Username;
    s.Senha = Password;
    // SemTLS wins over SSL, and with neither set STARTTLS is chosen whatever TLS says.
    s.Seguranca = SemTLS ? TSegurancaEmail::seSemTLS : SSL ? TSegurancaEmail::seImplicita : TSegurancaEmail::seStartTLS;
    s.Porta = PortaEmail(Port, 587);
    s.ArquivoCA = ArquivoCA;
    EnviarSmtp(s, m.De, Destinatarios(), texto);
  } catch (const std::exception& e) {
    FUltimoErro = e.what();
    // An empty text means success to readers of LastSMTPError, so a failure without a message gets
    // one.
    if (FUltimoErro.empty()) FUltimoErro = "Falha no envio do e-mail";
    throw;
  }
}

std::shared_ptr<iSendEmailWithZURe> TSendEmailWithZURe::New(const TEmail& conta) {
  return std::make_shared<TSendEmailWithZURe>(conta);
}

// The account's user serves both as SMTP login and as sender address.
TSendEmailWithZURe::TSendEmailWithZURe(const TEmail& conta) : FMail(std::make_shared<TZUReMailSmtp>()) {
  FMail->Host = conta.Host;
  FMail->Port = Trim(conta.Port).empty() ? "587" : conta.Port;
  FMail->Username = conta.User;
  FMail->Password = conta.Pass;
  FMail->SSL = conta.SSL;
  FMail->TLS = conta.TSL != 0;
  FMail->SemTLS = conta.SemTLS;
  FMail->ArquivoCA = conta.ArquivoCA;
  FMail->From = conta.User;
  FMail->FromName = conta.EmailExibicao;
}

}  // namespace tarvo
