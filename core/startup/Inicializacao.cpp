#include "cte/model/ConversaoCTe.h"
#include "nfe/model/ConversaoNFe.h"
#include "core/startup/Inicializacao.h"

#include <QApplication>
#include <memory>

#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "core/startup/Configuracao.h"
#include "core/startup/DMConsultas.h"
#include "core/startup/DMUC.h"
#include "core/startup/DmConnect.h"
#include "core/startup/DmNfe.h"
#include "core/startup/Menu.h"
#include "core/startup/Mensagem.h"
#include "core/startup/QtTexto.h"

namespace tarvo {

TDMConsultas* DMConsultas = nullptr;

namespace {

// The modules, destroyed in the reverse order of their creation.
struct TModulos {
  std::unique_ptr<TDmConnect> Connect;
  std::unique_ptr<TDMUC> UC;
  std::unique_ptr<TfMenu> Menu;
  std::unique_ptr<TDmDao> Dao;
  std::unique_ptr<TDmView> View;
  std::unique_ptr<TdmNfe> Nfe;
  std::unique_ptr<TDMConsultas> Consultas;

  ~TModulos() {
    Consultas.reset();
    DMConsultas = nullptr;
    Nfe.reset();
    dmNfe = nullptr;
    View.reset();
    DmView = nullptr;
    Dao.reset();
    DmDao = nullptr;
    Menu.reset();
    fMenu = nullptr;
    UC.reset();
    DMUC = nullptr;
    Connect.reset();
    DmConnect = nullptr;
  }
};

}  // namespace

int ExecutarTarvo() {
  // The per-family code converters are registered once, before any document is read.
  nfe::RegistrarConversoesNFe();
  cte::RegistrarConversoesCTe();
  PrepararFirebirdEmbutido();
  DefinirPastaPrograma(DeQString(QCoreApplication::applicationDirPath()));
  TModulos m;
  try {
    m.Connect = std::make_unique<TDmConnect>();
    DmConnect = m.Connect.get();
    DmConnect->DataModuleCreate();

    m.UC = std::make_unique<TDMUC>();
    DMUC = m.UC.get();
    DMUC->DataModuleCreate();

    // The NF-e module loads the settings; the main window reads them when it is shown, after
    // the remaining modules exist.
    m.Menu = std::make_unique<TfMenu>();
    fMenu = m.Menu.get();
    if (!fMenu->FormCreate()) return 0;

    m.Dao = std::make_unique<TDmDao>(DmConnect->dbxConexao);
    DmDao = m.Dao.get();
    m.View = std::make_unique<TDmView>(DmConnect->dbxConexao);
    DmView = m.View.get();
    DmView->DataModuleCreate();
    m.Nfe = std::make_unique<TdmNfe>();
    dmNfe = m.Nfe.get();
    dmNfe->DataModuleCreate();
    m.Consultas = std::make_unique<TDMConsultas>();
    DMConsultas = m.Consultas.get();
  } catch (const EEncerrarPrograma&) {
    return 1;
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TIconeMensagem::imErro);
    return 1;
  }
  fMenu->show();
  return QApplication::exec();
}

}  // namespace tarvo
