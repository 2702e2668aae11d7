#include "core/datamodules/DMUC.h"

#include "core/persistence/DmConnect.h"

namespace tarvo {

TDMUC* DMUC = nullptr;
std::function<std::unique_ptr<IUserControl>(TDMUC&)> TDMUC::FabricaUserControl;

IUserControl::~IUserControl() = default;

TDMUC::TDMUC() { Criptograph1.SetKey(ChaveCriptografica); }

TDMUC::~TDMUC() {
  UserControl.reset();
  sqlConexaoUC.Fechar();
  if (DMUC == this) DMUC = nullptr;
}

void TDMUC::DataModuleCreate() {
  sqlConexaoUC.Fechar();
  if (!DmConnect) throw EZUReException("Conexão principal não criada");
  sqlConexaoUC.DataBase = DmConnect->dbxConexao.DataBase;
  sqlConexaoUC.UserName = DmConnect->dbxConexao.UserName;
  sqlConexaoUC.Password = DmConnect->dbxConexao.Password;
  sqlConexaoUC.Abrir();
  if (FabricaUserControl) UserControl = FabricaUserControl(*this);
}

std::string LoginUsuarioAtivo() {
  if (!DMUC || !DMUC->UserControl) return {};
  const TUsuarioAtivo* u = DMUC->UserControl->UsuarioAtivo();
  return u ? u->USULOGIN : std::string();
}

std::string LoginComoPasta(const std::string& login) {
  bool ok = !login.empty() && login != "." && login != "..";
  for (char c : login)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      ok = false;
  if (!ok)
    throw EZUReException("O login \"" + login +
                         "\" não pode ser usado como nome de pasta: use apenas letras, números, \".\", \"-\" ou \"_\".");
  return login;
}

}  // namespace tarvo
