/*
 * Configures two TBuscaRapida objects that differ in table, key field, list field and grid
 * columns, then gives both the same window size, letter case and cache setting in one loop. Both
 * are created with this object as parent, so the defaulted destructor releases nothing itself.
 */
#include "ui/usercontrol/DMBusca.h"

#include "ui/usercontrol/UserControl.h"
#include "ui/widgets/BuscaRapida.h"

namespace tarvo {

TDMBusca::TDMBusca(TUserControl* uc, QObject* parent) : QObject(parent), UserControl(uc) {
  setObjectName(QStringLiteral("DMBusca"));

  FUsuarios = new TBuscaRapida(this);
  FUsuarios->setObjectName(QStringLiteral("brUsuarios"));
  FUsuarios->NomeTabela = QStringLiteral("UCUSUARIO");
  FUsuarios->CampoChave = QStringLiteral("USUCOD");
  FUsuarios->CampoLista = QStringLiteral("USULOGIN");
  FUsuarios->ColunasGrid = {{QStringLiteral("USUCOD"), QStringLiteral("Código"), 70},
                            {QStringLiteral("USULOGIN"), QStringLiteral("Login"), 250}};

  FPerfil = new TBuscaRapida(this);
  FPerfil->setObjectName(QStringLiteral("brPerfil"));
  FPerfil->NomeTabela = QStringLiteral("UCPERFIL");
  FPerfil->CampoChave = QStringLiteral("PERCOD");
  FPerfil->CampoLista = QStringLiteral("PERNOME");
  FPerfil->ColunasGrid = {{QStringLiteral("PERCOD"), QStringLiteral("Código"), 70},
                          {QStringLiteral("PERNOME"), QStringLiteral("Perfil"), 250}};

  for (TBuscaRapida* b : {FUsuarios, FPerfil}) {
    b->FormWidth = 600;
    b->FormHeight = 410;
    b->CharCase = TCharCase::Normal;
    b->Cache = false;
    // The connection name is taken once, at construction. With a null control the searches keep
    // the connection they started with.
    if (uc) b->Conexao = uc->NomeConexao();
  }
}

TDMBusca::~TDMBusca() = default;

}  // namespace tarvo
