#include "core/datamodules/DMUC.h"

#include "core/persistence/DmConnect.h"

namespace tarvo {

TDMUC* DMUC = nullptr;
std::function<std::unique_ptr<IUserControl>(TDMUC&)> TDMUC::FabricaUserControl;

TDMUC::TDMUC() {
  Criptograph1.SetKey(ChaveCriptografica);
  // The log and the rows a user creates name the user of the running program's module, whichever
  // it is: given once.
  [[maybe_unused]] static const bool definido = [] {
    DefinirControleUsuario([]() -> const IUserControl* { return DMUC ? DMUC->UserControl.get() : nullptr; });
    return true;
  }();
}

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

}  // namespace tarvo
