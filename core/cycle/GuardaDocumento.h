#pragma once

// Document custody: a worker thread hands the stored documents' XML to an outside safekeeping
// service, up to ten notes a pass, each tried at most three times.
//
// NOTA.GUARDA_DOC_STATUS: 10 (or empty) waiting, 20 taken by a pass, 30 failed, 40 delivered.

#include <memory>
#include <string>

namespace tarvo {

// One custody mechanism: delivers one document, raising on failure.
class IGuardaDocumento {
public:
  virtual ~IGuardaDocumento();
  virtual void NFe(const std::string& xml) = 0;
};

// Accepts every document without doing anything ([GuardaDocumento] mecanismo other than 1).
class TGuardaDocumentoNulo : public IGuardaDocumento {
public:
  void NFe(const std::string&) override {}
};

// The service of NotaSegura.ini [API] (email_cliente, senha_cliente, token, baseurl; the
// password and the token may be stored protected; cabundle: the trusted authorities of the
// service's certificate, empty for the system's): one HTTPS POST of the form fields token and
// xml to baseurl + "invoices" with basic authentication. An answer that is not a success, or
// whose body is not JSON, is a failure.
class TNotaSegura : public IGuardaDocumento {
public:
  // Reads NotaSegura.ini beside the program; raises "ARQUIVO NotaSegura.ini não Encontrado!"
  // when it is missing and refuses a base address that is not https.
  TNotaSegura();
  void NFe(const std::string& xml) override;

  std::string EmailCliente, SenhaCliente, Token, BaseURL, ArquivoCA;
};

// The settings of the pass's own database connection, taken from the main connection.
struct TConexaoGuarda {
  std::string DataBase, UserName, Password;
};

class TGerenciaGuardaDocumento {
public:
  // One pass: the mechanism of Tarvo.ini ("ARQUIVO INI não Encontrado!" when missing), the ten
  // newest rows waiting (10, empty, 30, or 20 left by a pass that broke off) with fewer than
  // three tries and their authorised XML, marked 20 with one more try, then delivered one by
  // one and marked 40, or 30 with the message.
  static void EnviarNFes(const TConexaoGuarda& conexao);
};

// The worker thread of the cycle: one pass on a connection of its own, at most one at a time.
class ThreadGuardaDocumento {
public:
  // Starts a pass unless one is still running (then nothing happens and false is the answer).
  static bool Create();
  // Waits until no pass runs, at most that long; true when none runs.
  static bool Aguardar(int milissegundos);
  // The message of the last pass that ended with an error; empty after one that did not.
  static std::string UltimoErro();
};

}  // namespace tarvo
