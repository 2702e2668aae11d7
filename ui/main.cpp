// The program tarvo: given a subcommand, the command line (comandos/); otherwise the windows'
// user control and message boxes joined to the core, then the core's start-up sequence.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <memory>

#include "comandos/LinhaDeComando.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DMUC.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "dfe/base/DateTime.h"
#include "ui/cartas/FrmMenuCCe.h"
#include "ui/emitidos/FrmEnviados.h"
#include "ui/emitidos/FrmViewXML.h"
#include "ui/JanelasDoMenu.h"
#include "ui/principal/Menu.h"
#include "ui/principal/Programa.h"
#include "ui/settings/FrmCertificados.h"
#include "ui/settings/FrmConfig.h"
#include "ui/usercontrol/UCSenha.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/Mensagem.h"

namespace {

using namespace tarvo;

// The user control of the windows, as the core sees it.
class TControleUsuarioPrograma : public IUserControl {
public:
  explicit TControleUsuarioPrograma(TDMUC& dmuc) : FUC(ParaQString(dmuc.sqlConexaoUC.Nome())) {
    FUC.SetChaveCriptografica(TDMUC::ChaveCriptografica);
  }
  ~TControleUsuarioPrograma() override = default;

  bool ShowFormlogin() override {
    if (!FUC.ShowFormlogin()) return false;
    if (TUsuario* u = FUC.UsuarioAtivo()) {
      FAtivo.USUCOD = u->USUCOD;
      FAtivo.USULOGIN = u->USULOGIN;
      FAtivo.USUNOME = u->USUNOME;
      FAtivo.USUSENHA = u->USUSENHA;
      FLogado = true;
    }
    return FLogado;
  }
  const TUsuarioAtivo* UsuarioAtivo() const override { return FLogado ? &FAtivo : nullptr; }
  bool Permite(int codigo, bool mostrarMensagem) override { return FUC.Permite(codigo, mostrarMensagem); }
  void ShowCadPerfil() override { FUC.ShowCadPerfil(QApplication::activeWindow()); }
  void ShowCadUsuario() override { FUC.ShowCadUsuario(QApplication::activeWindow()); }
  // The logged-in user's own password, from a holder of the settings right.
  bool ConfereSenhaDoUsuario(const std::string& senha) {
    const TUsuario* u = FUC.UsuarioAtivo();
    return u && FUC.Permite(DireitoParametros, false) && FUC.ConfereSenha(senha, u->USUSENHA);
  }
  static constexpr int DireitoParametros = 39;

private:
  TUserControl FUC;
  TUsuarioAtivo FAtivo;
  bool FLogado = false;
};

TMsgIcone Icone(TIconeMensagem i) {
  switch (i) {
    case TIconeMensagem::imInformacao: return TMsgIcone::Informacao;
    case TIconeMensagem::imAviso: return TMsgIcone::Aviso;
    case TIconeMensagem::imErro: return TMsgIcone::Erro;
    case TIconeMensagem::imPergunta: return TMsgIcone::Pergunta;
    default: return TMsgIcone::Nenhum;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // "tarvo SUBCOMANDO ...": the command line, without windows.
  if (EhLinhaDeComando(argc, argv)) return ExecutarLinhaDeComando(argc, argv);
  // "tarvo --criar-banco FILE": a new database made from the schema, the user control's tables
  // and default rows included, so that its first start opens at the login (no window is needed).
  if (argc == 3 && std::strcmp(argv[1], "--criar-banco") == 0) {
    QCoreApplication app(argc, argv);
    try {
      CriarBancoComControleUsuario(argv[2], "SYSDBA", "plumbvane", TUCSenha::CustoPadrao);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tarvo: %s\n", e.what());
      return 1;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarvo");
  // An X screen of fewer than 16 bits gives the windows nothing to paint with: every one stays
  // black. Said once, where whoever started the program sees it.
  if (const QScreen* tela = QGuiApplication::primaryScreen(); tela && tela->depth() < 16)
    std::fprintf(stderr,
                 "tarvo: a tela tem %d bits de cor; as janelas precisam de 16 ou mais para serem desenhadas "
                 "(no Xvfb: -screen 0 1280x1024x24)\n",
                 tela->depth());
  // One message function for the whole program: the core's boxes are the windows' boxes.
  DefinirTratadorMensagem([](const std::string& texto, const std::string& titulo, TIconeMensagem icone,
                             TBotoesMensagem botoes) {
    TMensagem m;
    m.Texto = texto;
    m.Titulo = titulo;
    m.Icone = Icone(icone);
    m.Botoes = botoes == TBotoesMensagem::bmSimNao ? TMsgBotoes::SimNao : TMsgBotoes::Ok;
    switch (MostrarMensagem(m, QApplication::activeWindow())) {
      case TMsgResposta::Sim: return TRespostaMensagem::rmSim;
      case TMsgResposta::Nao: return TRespostaMensagem::rmNao;
      default: return TRespostaMensagem::rmOK;
    }
  });
  // A token's PIN is asked in the program's own box, and kept in memory for the run.
  DefinirPedidoPIN(PedirPINDoToken);
  static TControleUsuarioPrograma* controle = nullptr;
  TDMUC::FabricaUserControl = [](TDMUC& dmuc) -> std::unique_ptr<IUserControl> {
    auto uc = std::make_unique<TControleUsuarioPrograma>(dmuc);
    controle = uc.get();
    return uc;
  };
  TfConfig::ConferirSenha = [](const std::string& senha) { return controle && controle->ConfereSenhaDoUsuario(senha); };
  // The issued-notes manager opens the correction letters of its current note, and the letters
  // show their events in the XML viewer.
  TfEnviados::MenuCCe = [](QWidget* pai) { TFMenuCCe::Abrir(pai, false); };
  TFMenuCCe::VisualizarXML = [](QWidget* pai, const std::string& xml) {
    TfViewXML janela(pai);
    janela.CarregarXML(xml);
    janela.exec();
  };
  RegistrarJanelasDoMenu();
  return ExecutarTarvo();
}
