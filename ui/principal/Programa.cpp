#include "ui/principal/Programa.h"

#include <QApplication>
#include <memory>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/startup/Inicializacao.h"
#include "ui/principal/EnviarSefaz.h"
#include "ui/principal/FrmStatus.h"
#include "ui/principal/Menu.h"

namespace tarvo {

void PrepararJanelasDoPrograma() {
  InstalarJanelaStatus();
  // The menu enables the commands registered when it is built: these go first.
  RegistrarEnviarSefaz();
  RegistrarStatusSefaz();
  TModulosTarvo::FabricaJanelaPrincipal = []() -> std::unique_ptr<IJanelaPrincipal> {
    auto menu = std::make_unique<TfMenu>();
    fMenu = menu.get();
    return menu;
  };
}

int ExecutarTarvo() {
  DefinirPastaPrograma(DeQString(QCoreApplication::applicationDirPath()));
  PrepararJanelasDoPrograma();
  int codigo = 0;
  {
    TModulosTarvo modulos;
    if (!modulos.Iniciar()) {
      codigo = modulos.CodigoSaida();
    } else {
      fMenu->show();
      codigo = QApplication::exec();
    }
  }
  // The status window outlives the modules whose handlers show it.
  ExcluirJanelaStatus();
  return codigo;
}

}  // namespace tarvo
