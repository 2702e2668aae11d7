#pragma once

// SMTP and POP3 over libcurl. Whatever an account asks, TLS here is 1.2 or later with the
// server's certificate chain and host name verified; a server that does not offer STARTTLS is
// refused unless the account says explicitly that it goes without TLS.

#include <string>
#include <vector>

#include "dfe/base/Exceptions.h"

namespace tarvo {

enum class TSegurancaEmail {
  seStartTLS,   // plain connection upgraded by STARTTLS (POP3: STLS), which must succeed
  seImplicita,  // TLS from the first byte (smtps, pop3s)
  seSemTLS      // explicitly none: login and message travel in the clear
};

struct TServidorEmail {
  std::string Host;
  int Porta = 0;
  std::string Usuario, Senha;
  bool Autentica = true;
  TSegurancaEmail Seguranca = TSegurancaEmail::seStartTLS;
  std::string ArquivoCA;  // empty: the system's trusted authorities
  int TimeOutSegundos = 60;
};

enum class TFalhaEmail {
  feConexao,      // nobody answered, name not found, time-out before the greeting
  feTLS,          // STARTTLS refused or not offered, handshake failed
  feCertificado,  // the server's certificate is not trusted or names another host
  feAutenticacao, // login refused
  feEnvio,        // the server closed the connection or refused the message or a recipient
  feEndereco      // an address that is not an address
};

class EEmailException : public EZUReException {
public:
  EEmailException(TFalhaEmail falha, const std::string& msg) : EZUReException(msg), FFalha(falha) {}
  ~EEmailException() override;
  TFalhaEmail Falha() const { return FFalha; }

private:
  TFalhaEmail FFalha;
};

// Hands one message to the server: envelope sender, recipients (copies and blind copies
// included) and the MIME text. Raises EEmailException with a message in the users' words.
void EnviarSmtp(const TServidorEmail& servidor, const std::string& remetente,
                const std::vector<std::string>& destinatarios, const std::string& mensagem);

// Every message of the mailbox, in order, as its raw text; with apagar each is deleted on the
// server after it was fetched.
std::vector<std::string> ReceberPop3(const TServidorEmail& servidor, bool apagar);

// The port of an account's text: empty or not a port → padrao.
int PortaEmail(const std::string& texto, int padrao);

}  // namespace tarvo
