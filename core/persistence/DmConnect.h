#pragma once

#include <string>

#include "core/persistence/Conexao.h"
#include "dfe/base/Exceptions.h"

namespace tarvo {

// Raised, after its message box was shown, by a start-up step that ends the program.
class EEncerrarPrograma : public EZUReException {
public:
  explicit EEncerrarPrograma(const std::string& msg) : EZUReException(msg) {}
  ~EEncerrarPrograma() override;
};

// The main database connection, its generators and the database clock.
class TDmConnect {
public:
  TDmConnect();
  ~TDmConnect();  // closes the connection
  TDmConnect(const TDmConnect&) = delete;
  TDmConnect& operator=(const TDmConnect&) = delete;

  // Reads the password, opens the connection and widens the columns an older database keeps
  // narrower (AtualizarEsquemaBanco). A missing Tarvo.ini or a failed open shows its box and
  // raises EEncerrarPrograma; a widening the database refuses shows its box and the program
  // goes on.
  void DataModuleCreate();
  // Sets the connection string from [CONEXAO_BANCO] (HostName default "LOCALHOST", DataBase
  // default "C:\Tarvo\Tarvo.FDB"; an empty HostName opens the file with the embedded engine),
  // the user ([CONEXAO_BANCO] Usuario, default SYSDBA) and the seconds a statement waits on a
  // row another transaction holds ([CONEXAO_BANCO] EsperaTrava, default 5).
  void dbxConexaoBeforeConnect();

  TConexao dbxConexao{"dbxConexao"};

private:
  void AtualizarEsquema();
  void VerificarParametrosTransacao();
};

extern TDmConnect* DmConnect;

}  // namespace tarvo
