#pragma once

// A second connection to the database another connection opened, as the ERP's would be: what it
// opens is taken on the test's thread, and the connection is made and opened on the thread that
// uses it (a Qt connection belongs to the thread that made it).

#include <QSqlQuery>
#include <QVariant>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "core/persistence/Conexao.h"

namespace tarvo::teste {

struct TBancoAberto {
  explicit TBancoAberto(const TConexao& aberta)
      : DataBase(aberta.DataBase), UserName(aberta.UserName), Password(aberta.Password) {}

  void Abrir(TConexao& c) const {
    c.DataBase = DataBase;
    c.UserName = UserName;
    c.Password = Password;
    c.Abrir();
  }

  std::string DataBase, UserName, Password;
};

// The first column of the first row a statement answers on another connection, read in a
// transaction of its own (so that what the engine monitors is read as it is now); -1 without a row.
inline long long LerEmTransacaoPropria(TConexao& c, const std::string& sql) {
  TTransacaoLocal t(c);
  TComando q(c, sql);
  q.Executar();
  const long long valor = q.Query().next() ? q.Query().value(0).toLongLong() : -1;
  q.Query().finish();
  t.Confirmar();
  return valor;
}

// The ERP on a connection and a thread of its own: once Antes (when given) returns, it changes a
// note's row and holds its transaction open until it is let go (Soltar, or when this ends), then
// rolls it back.
class TErpSegurandoNota {
public:
  TErpSegurandoNota(const TConexao& aberta, const std::string& nome, int numero,
                    std::function<void(TConexao&)> antes = {})
      : FTravadaAvisada(FTravada.get_future()) {
    FThread = std::thread([this, banco = TBancoAberto(aberta), nome, numero, antes = std::move(antes),
                           soltar = FSoltar.get_future()] {
      bool avisou = false;
      try {
        TConexao c(nome);
        banco.Abrir(c);
        if (antes) antes(c);
        c.IniciarTransacao();
        TComando q(c, "UPDATE NOTA SET USULOGIN = 'ERP' WHERE NUMERO = :NUMERO");
        q.Query().bindValue(":NUMERO", numero);
        q.Executar();
        avisou = true;
        FTravada.set_value();
        soltar.wait();
        c.Rollback();
      } catch (const std::exception& e) {
        FErro = e.what();
        if (!avisou) FTravada.set_value();
      }
    });
  }
  ~TErpSegurandoNota() { Soltar(); }
  TErpSegurandoNota(const TErpSegurandoNota&) = delete;
  TErpSegurandoNota& operator=(const TErpSegurandoNota&) = delete;

  // Once the ERP holds the row or failed on its way to it: "" when it holds it, else what failed.
  std::string AguardarTravada() {
    FTravadaAvisada.wait();
    return FErro;
  }

  void Soltar() {
    if (FSolto) return;
    FSolto = true;
    FSoltar.set_value();
    FThread.join();
  }

private:
  std::promise<void> FTravada, FSoltar;
  std::shared_future<void> FTravadaAvisada;
  std::string FErro;
  bool FSolto = false;
  std::thread FThread;
};

}  // namespace tarvo::teste
