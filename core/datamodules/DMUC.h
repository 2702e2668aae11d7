#pragma once

#include <functional>
#include <memory>

#include "core/base/UserControl.h"
#include "core/datamodules/Criptograph.h"
#include "core/persistence/Conexao.h"

namespace tarvo {

// The user-control data module: its own connection to the same database (database and
// password copied from the main connection), the user control and its password cipher.
class TDMUC {
public:
  TDMUC();
  ~TDMUC();
  TDMUC(const TDMUC&) = delete;
  TDMUC& operator=(const TDMUC&) = delete;

  // Closes sqlConexaoUC, copies the main connection's parameters and opens it; then creates
  // the user control through FabricaUserControl. Errors pass to the caller.
  void DataModuleCreate();

  TConexao sqlConexaoUC{"sqlConexaoUC"};
  std::unique_ptr<IUserControl> UserControl;
  TCriptograph Criptograph1;

  // The 16-bit key of the user control's cipher.
  static constexpr std::uint16_t ChaveCriptografica = 0x5A3C;

  // Set by the program: builds the user control over this module.
  static std::function<std::unique_ptr<IUserControl>(TDMUC&)> FabricaUserControl;
};

extern TDMUC* DMUC;

}  // namespace tarvo
