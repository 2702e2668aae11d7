#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <string>

#include "core/startup/Inicializacao.h"

class QLabel;
class QFrame;
class QAction;
class QToolButton;

namespace tarvo {

// The commands of the main window whose window belongs to the program's window library. The
// program registers an opener per command; a command without one is shown disabled.
enum class TComandoMenu {
  cmEnviarNotas,
  cmCadastroEmails,
  cmNotasSaida,
  cmLotesEnviados,
  cmInutilizar,
  cmNotasEntrada,
  cmRelatorios,
  cmGerenciarCTe,
  cmGerenciarMDFe,
  cmGerenciarNFSe,
  cmParametros,
  cmGerarArquivos,
  cmImportarXML,
  cmCompactarEnviar,
  cmRevisarStatus,
  cmStatusSefaz,
};

// The application's main window and command shell.
class TfMenu : public QMainWindow, public IJanelaPrincipal {
  Q_OBJECT

public:
  explicit TfMenu(QWidget* parent = nullptr);
  ~TfMenu() override;

  // The login (through the user control) and the connection parameters; false when the
  // login failed or was cancelled: the program ends.
  bool FormCreate() override;
  // The status area: issuer, environment, contingency, versions, certificate.
  void AtualizarPainelStatus();

  using TAbridor = std::function<void(TfMenu& menu)>;
  static void RegistrarComando(TComandoMenu comando, TAbridor abridor);
  static void LimparComandos();

  // The right (function code) a command asks of the user control; 0 for none.
  static int DireitoDoComando(TComandoMenu comando);
  // Runs a command as the menu does: right first, then the window.
  void Executar(TComandoMenu comando);
  QAction* Acao(TComandoMenu comando) const;
  // The tool-bar button of a command; nullptr when it has none.
  QAction* Botao(TComandoMenu comando) const;
  // What a command still needs of the settings before it can run (the certificate, the issuer,
  // the entry folder, the schemas), naming the window and tab that set it; empty when nothing.
  static std::string FaltaConfigurar(TComandoMenu comando);
  // Enables each command that has a window and the settings it needs; a command that lacks a
  // setting says which in its tool tip and in the status line. Run when the window is built,
  // shown and after the settings window.
  void AtualizarComandos();

  // Controls the code touches (names as in the window's design).
  QLabel* lbUsuario = nullptr;
  QLabel* lbEmpresa = nullptr;
  QLabel* LBLicenca = nullptr;
  QLabel* LBRelease = nullptr;
  QLabel* LBData = nullptr;
  QLabel* lblAmb = nullptr;
  QFrame* pnlContigencia = nullptr;
  QLabel* lbContingencia = nullptr;
  QFrame* pnlValidadeCertificado = nullptr;
  QLabel* LBDataCertDigVencto = nullptr;
  QFrame* pnlLinks = nullptr;
  QLabel* lblComprarCertificado = nullptr;
  QFrame* pnlLogo = nullptr;
  QFrame* pnlStatus = nullptr;  // the status area as a whole
  // The status line's lasting text: what a disabled command still needs (a menu item's own
  // tip, shown while the mouse is over it, does not wipe it).
  QLabel* lbFaltaConfigurar = nullptr;

protected:
  // The first time it is shown the window is centred on its screen.
  void showEvent(QShowEvent* evento) override;

private:
  void CriarControles();
  void CriarMenu();
  void AbrirEndereco(const std::string& chave, const std::string& padrao);
  std::map<TComandoMenu, QAction*> FAcoes;
  std::map<TComandoMenu, QAction*> FBotoes;
  bool FEnviando = false;
  bool FCentrada = false;
};

extern TfMenu* fMenu;

// A colour of [Geral] ColorMenu: a name ("clSilver", "white", "#rrggbb") or a number in the
// platform's BGR order. Raises EConvertError for anything else.
unsigned int CorDoMenu(const std::string& valor);

// Registers the main window's command "Status Sefaz": the NF-e component's service-status
// query, its answer shown in a box.
void RegistrarStatusSefaz();

}  // namespace tarvo
