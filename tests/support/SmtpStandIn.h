#pragma once

// The SMTP and POP3 stand-in for the mail client's tests, driven from GoogleTest tests.
//
//   using namespace tarvo::teste;
//   TSmtpStandIn smtp;                      // STARTTLS offered and required, any login
//   smtp.Configurar(TConfiguracaoSmtp::Login("u", "p"));
//   ... send to 127.0.0.1:smtp.PortaSmtp() trusting TTestCertificates::Get().CA() ...
//   auto m = smtp.Mensagem(0);              // envelope and the message's bytes
//
// The server (tests/support/smtp_standin.py) listens on 127.0.0.1 only: SMTP with STARTTLS,
// SMTP with TLS from the first byte, POP3 with STLS, all with the test server certificate. It
// stores every accepted message before it answers the end of DATA. The POP3 mailbox is a
// folder the test fills with ColocarNaCaixa.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace tarvo::teste {

struct TConfiguracaoSmtp {
  std::string Usuario, Senha;   // empty Usuario: any login is accepted
  bool StartTLS = true;         // false: STARTTLS is not offered
  bool ExigirTLS = true;        // false: MAIL and AUTH are accepted in the clear
  std::string Derrubar;         // "greeting", "mail" or "data": the server closes the connection there
  std::vector<std::string> RecusarDestinatarios;

  static TConfiguracaoSmtp Login(std::string usuario, std::string senha);
  static TConfiguracaoSmtp SemStartTLS();  // STARTTLS not offered, nothing required
  static TConfiguracaoSmtp Derrubando(std::string onde);
  static TConfiguracaoSmtp Recusando(std::vector<std::string> destinatarios);
};

struct TMensagemRecebida {
  std::string De;
  std::vector<std::string> Para;  // the envelope recipients
  bool TLS = false;
  std::string Usuario;            // the login of the session
  std::string Dados;              // the message as it arrived (CR LF lines)
};

class TSmtpStandIn {
public:
  TSmtpStandIn();
  ~TSmtpStandIn();
  TSmtpStandIn(const TSmtpStandIn&) = delete;
  TSmtpStandIn& operator=(const TSmtpStandIn&) = delete;

  // Read by the server at every new connection.
  void Configurar(const TConfiguracaoSmtp& configuracao);

  int PortaSmtp() const { return FPortas[0]; }       // STARTTLS
  int PortaImplicita() const { return FPortas[1]; }  // TLS from the first byte
  int PortaPop3() const { return FPortas[2]; }       // STLS

  std::size_t Quantidade() const;
  TMensagemRecebida Mensagem(std::size_t indice) const;  // 0-based; throws std::out_of_range
  void Limpar();  // forgets the messages received so far
  // What went wrong in the sessions (refused logins, failed handshakes), one line each.
  std::string Eventos() const;

  // Puts a message (CR LF lines) into the POP3 mailbox; the files are served in name order.
  void ColocarNaCaixa(const std::string& nome, const std::string& dados);
  std::vector<std::string> Caixa() const;  // the file names still in the mailbox

private:
  TTempFolder FPasta;
  pid_t FPid = 0;
  int FPortas[3] = {0, 0, 0};
};

}  // namespace tarvo::teste
