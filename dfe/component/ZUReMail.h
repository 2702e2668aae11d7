#pragma once

#include <string>
#include <vector>

namespace tarvo {

// What the document components need of the program's mail client (SMTP and MIME live with
// the program's e-mail work). The program links an object of its own through
// TZUReDFe::SetMAIL.
class TZUReMail {
public:
  virtual ~TZUReMail();

  virtual void Clear() = 0;
  virtual void AddAddress(const std::string& Email, const std::string& Nome = "") = 0;
  virtual void SetSubject(const std::string& Assunto) = 0;
  virtual void SetBody(const std::vector<std::string>& Linhas) = 0;
  // The plain-text alternative of an HTML body.
  virtual void SetAltBody(const std::vector<std::string>& Linhas) = 0;
  virtual void ClearAttachments() = 0;
  // Attaches bytes under a file name.
  virtual void AddAttachment(const std::string& Dados, const std::string& NomeArquivo) = 0;
  virtual void AddAttachmentFile(const std::string& Caminho) = 0;
  virtual void AddCC(const std::string& Email, const std::string& Nome = "") = 0;
  virtual void AddBCC(const std::string& Email, const std::string& Nome = "") = 0;
  virtual void AddReplyTo(const std::string& Email, const std::string& Nome = "") = 0;
  // Sends; raises the client's error on failure.
  virtual void Send() = 0;
};

// An optional local fiscal middleware that relays a call for the SOAP template. The program
// links none; the template still honours one when linked.
class TZUReIntegrador {
public:
  virtual ~TZUReIntegrador();

  // Empties the parameter list.
  virtual void Clear() = 0;
  virtual void SetParametro(const std::string& Nome, const std::string& Valor) = 0;
  // The document family the relayed call belongs to ("NFE", "NFCE") and the remote method it
  // runs, in homologation or production. An integrator that needs neither ignores them.
  virtual void SetNomeComponente(const std::string& Nome);
  virtual void SetMetodo(const std::string& Nome, bool Homologacao);
  // Sends the parameters and waits; the answer lines (the seventh carries the answer, the
  // third a message when the relay failed).
  virtual std::vector<std::string> Enviar() = 0;
};

}  // namespace tarvo
