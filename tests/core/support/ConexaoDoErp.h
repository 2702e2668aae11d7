#pragma once

// A second connection to the database another connection opened, as the ERP's would be: what it
// opens is taken on the test's thread, and the connection is made and opened on the thread that
// uses it (a Qt connection belongs to the thread that made it).

#include <string>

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

}  // namespace tarvo::teste
