#pragma once

#include <memory>
#include <string>

class QSqlQuery;

namespace tarvo {

class TConexao;

// The logged user and the user-control connection, kept process-wide after the login.
struct TParametrosDaConexao {
  std::string FUsuario;  // the logged user's name (USUNOME)
  std::string FSenha;    // carried; read by nothing
  TConexao* FConexao = nullptr;
};

class TParametrosConexaoSingleton {
public:
  TParametrosConexaoSingleton() = delete;
  // Stores name and password; a given connection becomes the last one given, and the stored
  // connection is always the last one given (a Save without one keeps the earlier).
  static void Save(const TParametrosDaConexao& parametros);
  static TParametrosDaConexao Get();
  // Back to the state at start (tests).
  static void Limpar();
};

// Transactions and ad-hoc statements over the login connection. The connection, the open
// transaction and the shared query are process-wide; only the user-interface thread uses them.
class iMinhaConexao {
public:
  virtual ~iMinhaConexao();
  virtual void IniciaTransacao() = 0;
  virtual void CommitTransacao() = 0;
  virtual void RollbackTransacao() = 0;
  virtual int ExecutaSQL(const std::string& sql) = 0;
  // The shared query, its statement cleared.
  virtual QSqlQuery& Query() = 0;
};

class TMinhaConexao : public iMinhaConexao {
public:
  // The connection is taken from the singleton the first time only.
  static std::shared_ptr<iMinhaConexao> New();
  TMinhaConexao();
  // Frees the shared query and rolls back a transaction left open.
  ~TMinhaConexao() override;
  void IniciaTransacao() override;
  void CommitTransacao() override;
  void RollbackTransacao() override;
  int ExecutaSQL(const std::string& sql) override;
  QSqlQuery& Query() override;

  // The connection taken (tests).
  static TConexao* ConexaoAtual();
  static void Limpar();
};

}  // namespace tarvo
