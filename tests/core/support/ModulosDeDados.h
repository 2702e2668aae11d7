#pragma once

// The data modules of the persistence and the NF-e component, created over the database that
// the program's Tarvo.ini names, and freed, as the program's start and end do.

#include "core/cycle/EnvioNotas.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"

namespace tarvo::teste {

inline void CriarModulosDeDados() {
  DmConnect = new TDmConnect();
  DmConnect->DataModuleCreate();
  DmDao = new TDmDao(DmConnect->dbxConexao);
  DmDao->Esperar = [](int) {};
  DmView = new TDmView(DmConnect->dbxConexao);
  DmView->DataModuleCreate();
  dmNfe = new TdmNfe();
  dmNfe->DataModuleCreate();
}

inline void LiberarModulosDeDados() {
  // The preparers a pass left working on the next one's files go with the component.
  EncerrarPreparosAFrente();
  delete dmNfe;
  dmNfe = nullptr;
  delete DmView;
  DmView = nullptr;
  delete DmDao;
  DmDao = nullptr;
  delete DmConnect;
  DmConnect = nullptr;
}

}  // namespace tarvo::teste
