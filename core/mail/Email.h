#pragma once

// The program's own mail component: builds one MIME message from its properties and hands it
// to an SMTP server, and fetches the messages of a POP3 mailbox. The correction-letter mail
// and the test buttons of the settings use it. (The record of the current sending account,
// tarvo::TEmail of Configuracao.h, is another thing.)

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/mail/Mime.h"
#include "dfe/base/DateTime.h"

namespace tarvo {
struct TServidorEmail;
}

namespace tarvo::correio {

enum class TTipoMenssagem { tmText, tmHTML };

// One attachment of a fetched message.
class TAnexo {
public:
  std::string FileName;
  // The content; empty when the part carried none.
  std::optional<std::string> Conteudo;
  // The part of FileName after its first "."; the whole name when it has none.
  std::string Extensao() const;
  // Raises "não tem arquivo neste anexo!" without content.
  void SaveToFile(const std::string& arquivo) const;
};

// One fetched message.
class TEmailMessagem {
public:
  std::string Assunto, NomeDE, EmailDe;
  TDateTime DataHora = 0;
  std::vector<std::string> Corpo;  // the lines of its (last) text part
  std::vector<std::unique_ptr<TAnexo>> Anexos;
  // Fills the fields from a message's raw text.
  void SetMessage(const std::string& bruto);
};

class TEmail {
public:
  std::string De, Para, Cc, Assunto;
  std::vector<std::string> Menssagem;
  std::string NomeDe, Usuario, Senha, ServidorSMTP;
  int Porta = 25;
  bool Conexao_Segura = false;
  std::vector<std::string> Anexar_Arquivo;
  TPrioridadeEmail Prioridade = TPrioridadeEmail::mpNormal;
  bool Autentica = true;
  bool Auth_SSL = false;  // kept; sending does not read it
  std::string ServidorPOP3;
  int PortaPOP3 = 110;
  TTipoMenssagem TipoMenssagem = TTipoMenssagem::tmHTML;
  bool ApagarAposReceber = false;
  // 1: TLS from the first byte; any other value: STARTTLS, which must succeed.
  int TSL = 0;
  std::function<void(TEmail&, TEmailMessagem&)> onAfterReceiveMsg;
  // Old protocol and role choices, kept: TLS is always 1.2 or later, always as the client.
  int SSLVersao = 2;
  std::string ReplayTo;
  int SSLMode = 0;
  // Explicitly no TLS (a server on a private network that has none); never the default.
  bool SemTLS = false;
  // Trusted authorities of the server's certificate; empty: the system's.
  std::string ArquivoCA;

  // Sends one message; true when the server took it. A connection that fails raises "A
  // Conexão com SMTP Falhou: " + two CRs + the reason; a refused login raises its reason; a
  // send that fails twice gives false, and raises its reason unless silent.
  bool Enviar(bool silent);
  // Every message of the POP3 mailbox. A connection that fails raises "Erro ao conectar no
  // servidor POP3: " + CR + the reason.
  std::vector<std::unique_ptr<TEmailMessagem>> Receber();
  // Replaces, in every body line, the text (compared without regard to case) by the other.
  void Substituir(const std::string& procurado, const std::string& substituto);

  // The message Enviar would send (for the tests and the log), at the given time.
  TMensagemMime Mensagem(std::int64_t dataUnix) const;

private:
  ::tarvo::TServidorEmail Servidor(const std::string& host, int porta) const;
};

}  // namespace tarvo::correio
