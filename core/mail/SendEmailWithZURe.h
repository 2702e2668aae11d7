#pragma once

// The mail component of the document components, made from one sending account.

#include <memory>
#include <string>
#include <vector>

#include "core/mail/Mime.h"
#include "dfe/component/ZUReMail.h"

namespace tarvo {

struct TEmail;

// The program's TZUReMail: collects recipients, subject, body and attachments, and sends them
// as one MIME message over SMTP.
class TZUReMailSmtp : public TZUReMail {
public:
  std::string Host;
  std::string Port;  // empty: 587
  std::string Username, Password;
  bool SSL = false;     // TLS from the first byte
  bool TLS = false;     // STARTTLS (required in any case unless SemTLS)
  bool SemTLS = false;  // explicitly none
  std::string ArquivoCA;
  std::string From, FromName;

  void Clear() override;
  void AddAddress(const std::string& Email, const std::string& Nome = "") override;
  void SetSubject(const std::string& Assunto) override;
  void SetBody(const std::vector<std::string>& Linhas) override;
  void SetAltBody(const std::vector<std::string>& Linhas) override;
  void ClearAttachments() override;
  void AddAttachment(const std::string& Dados, const std::string& NomeArquivo) override;
  void AddAttachmentFile(const std::string& Caminho) override;
  void AddCC(const std::string& Email, const std::string& Nome = "") override;
  void AddBCC(const std::string& Email, const std::string& Nome = "") override;
  void AddReplyTo(const std::string& Email, const std::string& Nome = "") override;
  // Raises the server's or the address's error; LastSMTPError then holds it.
  void Send() override;

  // Empty after a send that succeeded.
  const std::string& LastSMTPError() const { return FUltimoErro; }
  // The message as the next Send builds it (recipients, attachments and all).
  TMensagemMime Mensagem() const;
  // Every envelope recipient (To, Cc and Bcc).
  std::vector<std::string> Destinatarios() const;
  bool BodyHtml = false;

private:
  std::vector<std::string> FPara, FCc, FBcc, FResponder;
  std::string FAssunto;
  std::vector<std::string> FCorpo, FCorpoAlternativo;
  std::vector<TAnexoMime> FAnexos;
  std::string FUltimoErro;
};

class iSendEmailWithZURe {
public:
  virtual ~iSendEmailWithZURe();
  // Valid while the interface is held.
  virtual std::shared_ptr<TZUReMailSmtp> GetZUReMail() = 0;
};

class TSendEmailWithZURe : public iSendEmailWithZURe {
public:
  // A mail component for the account: its server, port ("587" when empty), login (also the
  // sender address), password, SSL switch, STARTTLS switch (TSL not 0) and display name.
  static std::shared_ptr<iSendEmailWithZURe> New(const TEmail& conta);
  explicit TSendEmailWithZURe(const TEmail& conta);
  std::shared_ptr<TZUReMailSmtp> GetZUReMail() override { return FMail; }

private:
  std::shared_ptr<TZUReMailSmtp> FMail;
};

}  // namespace tarvo
