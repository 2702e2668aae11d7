/*
 * Builds the main window and routes its commands to openers that other modules register under a
 * TComandoMenu value. Menu entries and toolbar buttons for a command both lead to Executar, which
 * checks that an opener exists, that the configuration is complete and that the user holds the
 * right, in that order. AtualizarComandos applies the same configuration test ahead of time to
 * enable or disable the actions and explain why. The opener table is shared by all instances and
 * is read while the window is being built and at each refresh, so an opener registered later shows
 * up only after the next refresh. FormCreate handles the login, while showEvent refreshes the
 * status panel and the commands.
 */
#include "ui/principal/Menu.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/ParametrosConexao.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"
#include "ui/principal/Sobre.h"

namespace tarvo {

TfMenu* fMenu = nullptr;

namespace {

// A function-local static is constructed on first use, so registration works whatever the order in
// which other files are initialised.
std::map<TComandoMenu, TfMenu::TAbridor>& Abridores() {
  static std::map<TComandoMenu, TfMenu::TAbridor> m;
  return m;
}

struct TDefComando {
  TComandoMenu Comando;
  int Direito;
};

// Pairs each command with the right passed to Permite; 0 means that no right is asked for. Two
// commands may share a right, as cmNotasSaida and cmGerenciarMDFe do with 37.
constexpr TDefComando Direitos[] = {
    {TComandoMenu::cmEnviarNotas, 18},   {TComandoMenu::cmCadastroEmails, 19}, {TComandoMenu::cmNotasSaida, 37},
    {TComandoMenu::cmLotesEnviados, 32}, {TComandoMenu::cmInutilizar, 20},     {TComandoMenu::cmNotasEntrada, 36},
    {TComandoMenu::cmRelatorios, 47},    {TComandoMenu::cmGerenciarCTe, 0},    {TComandoMenu::cmGerenciarMDFe, 37},
    {TComandoMenu::cmGerenciarNFSe, 52},
    {TComandoMenu::cmParametros, 39},    {TComandoMenu::cmGerarArquivos, 40},  {TComandoMenu::cmImportarXML, 41},
    {TComandoMenu::cmCompactarEnviar, 43}, {TComandoMenu::cmRevisarStatus, 0}, {TComandoMenu::cmStatusSefaz, 0},
};

const QColor Laranja(0xFF, 0x80, 0x00);
const QColor Verde(0x00, 0x80, 0x00);
const QColor Roxo(0x6A, 0x3D, 0x8C);
const QColor Azul(0x07, 0x5C, 0xBE);

// Only the Window role needs the background fill; a text colour takes effect without it.
void Cor(QWidget* w, QPalette::ColorRole papel, const QColor& cor) {
  QPalette p = w->palette();
  p.setColor(papel, cor);
  w->setPalette(p);
  if (papel == QPalette::Window) w->setAutoFillBackground(true);
}

QLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y, int l, int a) {
  auto* r = new QLabel(texto, pai);
  r->setGeometry(x, y, l, a);
  return r;
}

QFrame* Painel(QWidget* pai, int x, int y, int l, int a) {
  auto* p = new QFrame(pai);
  p->setGeometry(x, y, l, a);
  Cor(p, QPalette::Window, Qt::white);
  return p;
}

// Expects exactly 14 characters: "11222333444455" becomes "11.222.333/4444-55". A text shorter
// than 12 would make substr throw, so the caller checks the length first.
std::string FormatarCNPJ(const std::string& c) {
  return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" + c.substr(12, 2);
}

}  // namespace

// A command absent from the table also gets 0, so Executar would open it without asking for a
// right: add a row for each new command that needs one.
int TfMenu::DireitoDoComando(TComandoMenu comando) {
  for (const auto& d : Direitos)
    if (d.Comando == comando) return d.Direito;
  return 0;
}

// Registering a command again replaces its earlier opener.
void TfMenu::RegistrarComando(TComandoMenu comando, TAbridor abridor) { Abridores()[comando] = std::move(abridor); }

void TfMenu::LimparComandos() { Abridores().clear(); }

// The flags leave out the maximise button, in keeping with the fixed size of the central widget.
TfMenu::TfMenu(QWidget* parent) : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowTitle("Tarvo :: Emissor de Nota Fiscal Eletrônica (NFe)");
  CriarControles();
  CriarMenu();
}

TfMenu::~TfMenu() {
  // Clears the global only if it points at this window, so destroying another instance leaves it
  // alone.
  if (fMenu == this) fMenu = nullptr;
}

void TfMenu::CriarControles() {
  auto* centro = new QWidget(this);
  centro->setFixedSize(844, 506);
  Cor(centro, QPalette::Window, Qt::white);
  setCentralWidget(centro);

  // Created first because later siblings are stacked above earlier ones; this panel fills the
  // whole centre and would otherwise cover the status panel and the version labels.
  pnlLogo = Painel(centro, 0, 0, 844, 506);
  pnlStatus = Painel(centro, 12, 12, 820, 150);
  Rotulo(pnlStatus, "Usuário:", 8, 4, 60, 20);
  lbUsuario = Rotulo(pnlStatus, "", 70, 4, 400, 20);
  lbEmpresa = Rotulo(pnlStatus, "", 8, 28, 800, 22);
  QFont forte = lbEmpresa->font();
  forte.setBold(true);
  forte.setPointSize(forte.pointSize() + 2);
  lbEmpresa->setFont(forte);
  lblAmb = Rotulo(pnlStatus, "", 8, 54, 400, 22);
  lblAmb->setFont(forte);
  pnlContigencia = Painel(pnlStatus, 8, 80, 804, 24);
  lbContingencia = Rotulo(pnlContigencia, "", 4, 2, 796, 20);
  lbContingencia->setFont(forte);
  // Stays hidden until AtualizarPainelStatus finds a contingency mode that calls for it.
  pnlContigencia->hide();
  pnlValidadeCertificado = Painel(pnlStatus, 8, 110, 400, 26);
  LBDataCertDigVencto = Rotulo(pnlValidadeCertificado, " Validade Certificado Digital: ", 4, 3, 392, 20);
  pnlLinks = Painel(pnlStatus, 420, 110, 392, 26);
  lblComprarCertificado = Rotulo(pnlLinks, "", 4, 3, 384, 20);
  lblComprarCertificado->setCursor(Qt::PointingHandCursor);
  pnlLinks->hide();

  LBLicenca = Rotulo(centro, "", 560, 470, 90, 22);
  LBRelease = Rotulo(centro, "", 650, 470, 100, 22);
  LBData = Rotulo(centro, "", 750, 470, 90, 22);
}

void TfMenu::CriarMenu() {
  QMenu* documentos = menuBar()->addMenu("Documentos");
  QMenu* utilitarios = menuBar()->addMenu("Utilitários");
  QMenu* ajuda = menuBar()->addMenu("Ajuda");

  for (QMenu* m : {documentos, utilitarios, ajuda}) m->setToolTipsVisible(true);
  // Creates the menu entry and records it in FAcoes, which is how AtualizarComandos reaches it.
  // The slot captures c by value because it outlives this call.
  auto comando = [&](QMenu* menu, const char* titulo, TComandoMenu c) {
    QAction* a = menu->addAction(QString::fromUtf8(titulo));
    connect(a, &QAction::triggered, this, [this, c] { Executar(c); });
    FAcoes[c] = a;
    return a;
  };
  comando(documentos, "Enviar Notas", TComandoMenu::cmEnviarNotas);
  comando(documentos, "Cadastro de Emails", TComandoMenu::cmCadastroEmails);
  comando(documentos, "Gerenciar Notas de Saída", TComandoMenu::cmNotasSaida);
  comando(documentos, "Gerenciar Lotes Enviados", TComandoMenu::cmLotesEnviados);
  comando(documentos, "Inutilizar Número de Notas", TComandoMenu::cmInutilizar);
  // Has no TComandoMenu value and is not in FAcoes, so it stays enabled and only shows the notice.
  connect(documentos->addAction("Receber Notas"), &QAction::triggered, this, [] {
    MostrarMensagem("Esta rotina estará disponível na próxima versão do sistema!", "..: Atenção :..",
                    TIconeMensagem::imInformacao);
  });
  comando(documentos, "Gerenciar Notas de Entrada", TComandoMenu::cmNotasEntrada);
  comando(documentos, "Relatórios", TComandoMenu::cmRelatorios);
  comando(documentos, "Gerenciar CTe", TComandoMenu::cmGerenciarCTe);
  comando(documentos, "Gerenciar MDF-e", TComandoMenu::cmGerenciarMDFe);
  comando(documentos, "Gerenciar NFSe", TComandoMenu::cmGerenciarNFSe);
  documentos->addSeparator();
  connect(documentos->addAction("Sair"), &QAction::triggered, this, &QWidget::close);

  comando(utilitarios, "Parametros", TComandoMenu::cmParametros);
  comando(utilitarios, "Gerar Arquivos", TComandoMenu::cmGerarArquivos);
  comando(utilitarios, "Importar XML (Entradas e Saídas)", TComandoMenu::cmImportarXML);
  comando(utilitarios, "Compactar e enviar arquivos", TComandoMenu::cmCompactarEnviar);
  QAction* perfil = utilitarios->addAction("Perfil");
  connect(perfil, &QAction::triggered, this, [] {
    if (DMUC && DMUC->UserControl) DMUC->UserControl->ShowCadPerfil();
  });
  QAction* usuarios = utilitarios->addAction("Usuários");
  connect(usuarios, &QAction::triggered, this, [] {
    if (DMUC && DMUC->UserControl) DMUC->UserControl->ShowCadUsuario();
  });
  // Tested once, during construction, and not revisited by AtualizarComandos: DMUC and its
  // UserControl must exist before the window is created for these two entries to be usable.
  const bool temControle = DMUC && DMUC->UserControl;
  perfil->setEnabled(temControle);
  usuarios->setEnabled(temControle);
  comando(utilitarios, "Revisar Status das Notas de Entrada", TComandoMenu::cmRevisarStatus);

  connect(ajuda->addAction("Sobre"), &QAction::triggered, this, [this] {
    TfSobre sobre(this);
    sobre.exec();
  });
  QMenu* utils = ajuda->addMenu("Utilitário(s)");
  connect(utils->addAction("Diretório Temp"), &QAction::triggered, this,
          [] { QDesktopServices::openUrl(QUrl::fromLocalFile(ParaQString(PastaTemp()))); });
  QMenu* portal = utils->addMenu("Portal NFe");
  // The address given here is the fallback; an entry with this key in the ini file's Links section
  // takes its place.
  connect(portal->addAction("Produção"), &QAction::triggered, this, [this] {
    AbrirEndereco("PortalProducao", "https://www.nfe.fazenda.gov.br/portal/principal.aspx");
  });
  connect(portal->addAction("Homologação"), &QAction::triggered, this, [this] {
    AbrirEndereco("PortalHomologacao", "https://hom.nfe.fazenda.gov.br/portal/principal.aspx");
  });
  comando(ajuda, "Status Sefaz", TComandoMenu::cmStatusSefaz);

  QToolBar* barra = addToolBar("ToolBar1");
  barra->setObjectName("ToolBar1");
  barra->setMovable(false);
  barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
  struct TBotao {
    const char* Titulo;
    TComandoMenu Comando;
  };
  // Each button is a second action for a command that already has a menu entry. It is kept in
  // FBotoes so that both are enabled and disabled together.
  for (const TBotao& b : {TBotao{"Enviar", TComandoMenu::cmEnviarNotas},
                          TBotao{"Importa XML", TComandoMenu::cmImportarXML},
                          TBotao{"NFe (Saída)", TComandoMenu::cmNotasSaida},
                          TBotao{"NFe (Entrada)", TComandoMenu::cmNotasEntrada},
                          TBotao{"CTe (Entrada)", TComandoMenu::cmGerenciarCTe},
                          TBotao{"Status Sefaz", TComandoMenu::cmStatusSefaz},
                          TBotao{"Relatórios", TComandoMenu::cmRelatorios}}) {
    QAction* a = barra->addAction(QString::fromUtf8(b.Titulo));
    TComandoMenu c = b.Comando;
    FBotoes[c] = a;
    connect(a, &QAction::triggered, this, [this, a, c] {
      // The send button stays disabled while its command runs, and comes back after an error too.
      const bool enviar = c == TComandoMenu::cmEnviarNotas;
      if (enviar) a->setEnabled(false);
      try {
        Executar(c);
      } catch (...) {
        if (enviar) AtualizarComandos();
        throw;
      }
      // Refreshing instead of simply enabling the button lets it come back only if the
      // configuration is still complete. Executar has reset FEnviando by now, unless the call was
      // turned away because another send was in progress, and then the button stays disabled.
      if (enviar) AtualizarComandos();
    });
  }
  // Needs FAcoes and FBotoes filled, so it closes the construction.
  AtualizarComandos();
}

// Returns the first thing missing for the command, as text for the user, or an empty string when
// it can run. Only sending and the status query have requirements: both need a certificate, and
// sending then needs the issuer's CNPJ, the input folder and the schema packages. The checks stop
// at the first failure, so the user is led through them one at a time.
std::string TfMenu::FaltaConfigurar(TComandoMenu comando) {
  if (comando != TComandoMenu::cmEnviarNotas && comando != TComandoMenu::cmStatusSefaz) return {};
  const std::string parametros = "Utilitários › Parametros";
  if (Trim(Geral.NumCert).empty())
    return "Falta o certificado digital: informe-o em " + parametros + ", aba Certificado.";
  if (comando == TComandoMenu::cmStatusSefaz) return {};
  if (Trim(Emitente.CNPJCPF).empty())
    return "Falta o CNPJ do emitente: informe-o em " + parametros + ", aba Emitente.";
  const bool producao = WebService.Ambiente == 1;
  const std::string entrada = Trim(CaminhoLocal(producao ? Emitente.ProducaoEntrada : Emitente.HomologacaoEntrada));
  // The error_code overload does not throw on an unreachable path or a denied access; such a
  // folder simply counts as not existing.
  std::error_code ec;
  const std::string campo = producao ? "Pasta de Entrada (Produção)" : "Pasta de Entrada (Homologação)";
  if (entrada.empty() || !std::filesystem::is_directory(entrada, ec))
    return "A pasta de entrada \"" + entrada + "\" não existe: crie-a ou informe outra em " + parametros +
           ", aba Geral › Pastas, \"" + campo + "\".";
  // Without the data module the schema folder is unknown, so this check is skipped and does not
  // block the command.
  if (dmNfe) {
    // The packages of the day and of the changes ahead, by the calendar of layouts.
    const nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
    const std::vector<std::string> faltas =
        PacotesAusentes(TCalendarioLeiautes::DoPrograma(), c.Configuracoes().Arquivos().PathSchemas(), "nfe",
                        nfe::DataHoraAtualTimeZone(c));
    // Only the first missing package is named; the next one shows up once that is solved.
    if (!faltas.empty())
      return faltas.front() + ": informe a pasta dos schemas em " + parametros +
             ", aba Geral › Pastas, \"Pasta dos Schemas XML\".";
  }
  return {};
}

// Sets the state and tool tip of every command's menu entry and button, then writes one line to
// the status bar. It can be called at any time and as often as needed, since everything is worked
// out anew.
void TfMenu::AtualizarComandos() {
  std::string aviso;
  for (const auto& [c, acao] : FAcoes) {
    const bool temJanela = Abridores().count(c) > 0;
    // A command without an opener is disabled with no explanation, since no setting could make it
    // available.
    const std::string falta = temJanela ? FaltaConfigurar(c) : std::string();
    const bool habilitado = temJanela && falta.empty() && !(c == TComandoMenu::cmEnviarNotas && FEnviando);
    // Botao gives null for commands that have no toolbar button, hence the check inside the loop.
    for (QAction* a : {acao, Botao(c)}) {
      if (!a) continue;
      a->setEnabled(habilitado);
      a->setToolTip(ParaQString(falta));
    }
    // The status line has room for one reason, so the first one met is kept, prefixed with the
    // entry's title: "Enviar Notas: Falta o certificado digital: ...". Removing "&" drops the
    // mnemonic marker that an action's text may contain.
    if (aviso.empty() && !falta.empty()) aviso = acao->text().remove(QLatin1Char('&')).toStdString() + ": " + falta;
  }
  // Created on the first call, which comes from the constructor, and reused by later ones.
  if (!lbFaltaConfigurar) {
    lbFaltaConfigurar = new QLabel(this);
    lbFaltaConfigurar->setObjectName(QStringLiteral("lbFaltaConfigurar"));
    // The window's width is fixed: a long text wraps and the status line grows, so that it is
    // read whole (a folder's path breaks after its separators).
    lbFaltaConfigurar->setWordWrap(true);
    statusBar()->addWidget(lbFaltaConfigurar, 1);
  }
  // The demonstration notice goes first and any missing setting follows it, so neither hides the
  // other.
  if (Geral.Demonstracao)
    aviso = "DEMONSTRAÇÃO: as notas vão a uma autoridade simulada neste computador e não têm valor fiscal" +
            (aviso.empty() ? std::string() : " — " + aviso);
  QString texto = ParaQString(aviso);
  // Set before the break characters are inserted, so the tool tip keeps the path exactly as
  // configured.
  lbFaltaConfigurar->setToolTip(texto);
  texto.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  lbFaltaConfigurar->setText(texto);
}

QAction* TfMenu::Botao(TComandoMenu comando) const {
  auto it = FBotoes.find(comando);
  return it == FBotoes.end() ? nullptr : it->second;
}

QAction* TfMenu::Acao(TComandoMenu comando) const {
  auto it = FAcoes.find(comando);
  return it == FAcoes.end() ? nullptr : it->second;
}

// The single way into an opener. A command with no opener, or one refused for lack of a right or
// of the user control, returns without raising an error.
void TfMenu::Executar(TComandoMenu comando) {
  auto it = Abridores().find(comando);
  if (it == Abridores().end()) return;
  // Checked again because things may have changed since the last refresh, for example a folder
  // deleted meanwhile; the refresh then disables the command and shows the reason.
  if (const std::string falta = FaltaConfigurar(comando); !falta.empty()) {
    AtualizarComandos();
    return;
  }
  const int direito = DireitoDoComando(comando);
  if (direito > 0) {
    // With no user control the right cannot be verified, so a command that needs one is refused.
    if (!DMUC || !DMUC->UserControl) return;
    if (!DMUC->UserControl->Permite(direito, true)) return;
  }
  // Sending takes its own path: its exceptions go on to the caller, while those of other commands
  // are shown in a message box below.
  if (comando == TComandoMenu::cmEnviarNotas) {
    if (FEnviando) return;  // one send window at a time
    FEnviando = true;
    // The destructor resets FEnviando however the opener ends, by return or by exception;
    // otherwise one failure would block sending until the window was rebuilt.
    struct TFim {
      bool& F;
      ~TFim() { F = false; }
    } fim{FEnviando};
    it->second(*this);
    return;
  }
  try {
    it->second(*this);
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TIconeMensagem::imErro);
  }
  // The parameters screen may have changed the issuer, the certificate or the folders, on which
  // both the panel and the enabled commands depend.
  if (comando == TComandoMenu::cmParametros) {
    AtualizarPainelStatus();
    AtualizarComandos();
  }
}

void RegistrarStatusSefaz() {
  TfMenu::RegistrarComando(TComandoMenu::cmStatusSefaz, [](TfMenu&) {
    // Thrown errors, here or from the service call, reach the catch in Executar and are shown to
    // the user there.
    if (!dmNfe) throw EZUReException("Módulo de dados dmNfe não criado");
    nfe::TRAVuZEv& componente = dmNfe->RAVuZEv();
    nfe::TNFeStatusServico& status = componente.WebServices().StatusServico();
    // Must come before the fields of status are read, because the text below reports the result of
    // this call.
    status.Executar();
    // Indexed by the numeric value of the emission type, so the order must follow that
    // enumeration. A value past the end gives a blank name instead of reading outside the array.
    static const char* const Formas[] = {"Normal", "Contingência FS",  "Contingência SCAN",   "Contingência DPEC",
                                         "Contingência FS-DA", "Contingência SVC-AN", "Contingência SVC-RS",
                                         "Contingência SVC-SP", "Contingência off-line"};
    const auto forma = static_cast<std::size_t>(componente.Configuracoes().Geral().FormaEmissao());
    const char* cr = "\r";
    // dhRetorno is printed only when above zero, so an unset date shows as blank and not as a
    // meaningless day.
    const std::string texto =
        std::string("Status Serviço") + cr + "Tipo de Emissão: " + (forma < std::size(Formas) ? Formas[forma] : "") +
        cr + "tpAmb: " + TpAmbToStr(status.tpAmb()) + cr + "verAplic: " + status.verAplic() + cr +
        "cStat: " + std::to_string(status.cStat()) + cr + "xMotivo: " + status.xMotivo() + cr +
        "cUF: " + std::to_string(status.cUF()) + cr + "dhRecbto: " + FormatDateTime("dd/mm/yyyy hh:nn:ss", status.dhRecbto()) +
        cr + "tMed: " + std::to_string(status.TMed()) + cr +
        "dhRetorno: " + (status.dhRetorno() > 0 ? FormatDateTime("dd/mm/yyyy hh:nn:ss", status.dhRetorno()) : "") + cr +
        "xObs: " + status.xObs();
    MostrarMensagem(texto, "Status Sefaz", TIconeMensagem::imInformacao);
  });
}

void TfMenu::AbrirEndereco(const std::string& chave, const std::string& padrao) {
  TIniFile ini(ArquivoIni());
  QDesktopServices::openUrl(QUrl(ParaQString(ini.ReadString("Links", chave, padrao))));
}

// Asks for the login and returns false if the user control is missing or the login does not
// succeed. On success it shows the user's name and saves the connection parameters for other
// modules.
bool TfMenu::FormCreate() {
  if (!DMUC || !DMUC->UserControl) {
    MostrarMensagem("Controle de usuários não disponível.", "ERRO", TIconeMensagem::imErro);
    return false;
  }
  if (!DMUC->UserControl->ShowFormlogin()) return false;
  const TUsuarioAtivo* u = DMUC->UserControl->UsuarioAtivo();
  lbUsuario->setText(ParaQString(u ? u->USUNOME : std::string()));
  TParametrosDaConexao p;
  p.FUsuario = u ? u->USUNOME : std::string();
  p.FSenha = u ? u->USUSENHA : std::string();
  // Points into DMUC, so the saved parameters are usable only while DMUC exists.
  p.FConexao = &DMUC->sqlConexaoUC;
  TParametrosConexaoSingleton::Save(p);
  return true;
}

void TfMenu::showEvent(QShowEvent* evento) {
  // Spontaneous events come from the window system, such as a restore after minimising. The window
  // is centred once, so a position chosen later by the user is kept.
  if (!FCentrada && !evento->spontaneous()) {
    FCentrada = true;
    // A screen smaller than the window keeps its title bar in reach.
    if (QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
      const QRect area = tela->availableGeometry();
      const QSize tamanho = frameGeometry().size();
      const QPoint canto = area.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2);
      // On an 800-pixel-wide area starting at 0 with a window 850 wide, x would be 399 - 425 = -26
      // and is raised to 0.
      move(std::max(canto.x(), area.left()), std::max(canto.y(), area.top()));
    }
  }
  QMainWindow::showEvent(evento);
  setWindowTitle(Geral.Demonstracao ? "Tarvo :: DEMONSTRAÇÃO (autoridade simulada neste computador) :: Emissor de Nota "
                                      "Fiscal Eletrônica (NFe)"
                                    : "Tarvo :: Emissor de Nota Fiscal Eletrônica (NFe)");
  AtualizarPainelStatus();
  AtualizarComandos();
  if (!Trim(Geral.ColorMenu).empty()) {
    try {
      const unsigned int bgr = CorDoMenu(Geral.ColorMenu);
      // CorDoMenu returns red in the lowest byte and blue in the highest, so 0xFF8000 unpacks to
      // red 0x00, green 0x80, blue 0xFF.
      const QColor cor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
      Cor(centralWidget(), QPalette::Window, cor);
      Cor(pnlLogo, QPalette::Window, cor);
    } catch (const std::exception& e) {
      MostrarMensagem(e.what(), "ERRO", TIconeMensagem::imErro);
    }
  }
}

// Refills the whole panel from the current settings. Without dmNfe it falls back to the
// homologation environment and normal emission, so it never announces production by default.
void TfMenu::AtualizarPainelStatus() {
  // 1. Issuer.
  const std::string cnpj = Trim(Emitente.CNPJCPF);
  // Only a 14-character CNPJ is formatted and shown; with any other length the name stands alone.
  lbEmpresa->setText(ParaQString(cnpj.size() == 14 ? FormatarCNPJ(cnpj) + " - " + Emitente.xNome : Emitente.xNome));
  // 2. Environment.
  const TZUReTipoAmbiente ambiente =
      dmNfe ? dmNfe->RAVuZEv().Configuracoes().WebServices().Ambiente() : TZUReTipoAmbiente::taHomologacao;
  const TZUReTipoEmissao formaEmissao =
      dmNfe ? dmNfe->RAVuZEv().Configuracoes().Geral().FormaEmissao() : TZUReTipoEmissao::teNormal;
  const bool homologacao = ambiente == TZUReTipoAmbiente::taHomologacao;
  lblAmb->setText(homologacao ? "Ambiente: Homologação" : "Ambiente: Produção");
  Cor(lblAmb, QPalette::WindowText, homologacao ? Laranja : Verde);
  Cor(lbEmpresa, QPalette::WindowText, homologacao ? Laranja : Verde);
  // 3. Contingency.
  const std::string quando = FormatDateTime("dd/mm/yyyy - hh:nn", Geral.dhCont);
  // Emission types outside these three cases hide the panel, which also clears a notice left from
  // an earlier refresh.
  switch (formaEmissao) {
    case TZUReTipoEmissao::teContingencia:
      lbContingencia->setText(ParaQString("Contingência: " + Geral.MotivoContingencia + " - " + quando));
      Cor(lbContingencia, QPalette::WindowText, Roxo);
      pnlContigencia->show();
      break;
    case TZUReTipoEmissao::teSVCAN:
    case TZUReTipoEmissao::teSVCRS:
      lbContingencia->setText(ParaQString("SVC - SEFAZ Virtual de Contingência  - " + quando));
      Cor(lbContingencia, QPalette::WindowText, Laranja);
      pnlContigencia->show();
      break;
    default: pnlContigencia->hide(); break;
  }
  // 4. Versions.
  LBLicenca->setText(ParaQString(" " + Sistema.Versao + " "));
  LBRelease->setText(ParaQString("Release: " + Sistema.Release));
  LBData->setText(ParaQString(" - " + Sistema.Data));
  // 5. Certificate.
  try {
    lblComprarCertificado->setText("");
    if (!dmNfe || !dmNfe->CertDataVenc) {
      // No certificate facade in the program yet.
      LBDataCertDigVencto->setText(" Validade Certificado Digital: não configurado");
      Cor(pnlValidadeCertificado, QPalette::Window, Qt::white);
      Cor(LBDataCertDigVencto, QPalette::WindowText, Qt::darkGray);
      pnlLinks->hide();
      return;
    }
    TDateTime vencimento;
    double dias;
    const TDateTime agora = Now();
    // A failed lookup is treated as a certificate expiring right now: dias becomes 0 and the
    // warning colours below apply.
    try {
      vencimento = dmNfe->CertDataVenc();
      dias = vencimento - agora;
    } catch (...) {
      vencimento = agora;
      dias = 0;
    }
    if (!Trim(Geral.NumCert).empty() && !Trim(Geral.DtVenctoCert).empty() && dias >= 0)
      LBDataCertDigVencto->setText(ParaQString(" Validade Certificado Digital: " + FormatDateTime("dd/mm/yyyy", vencimento)));
    // The difference between two TDateTime values is in days with a fraction, so 16.0 days left
    // still shows the normal colours, while 15.5 turns the panel red and brings up the renewal
    // notice.
    if (dias >= 16) {
      pnlLinks->hide();
      Cor(pnlValidadeCertificado, QPalette::Window, Qt::white);
      Cor(LBDataCertDigVencto, QPalette::WindowText, Azul);
      lblComprarCertificado->setText("");
    } else {
      pnlLinks->show();
      Cor(pnlValidadeCertificado, QPalette::Window, Qt::red);
      Cor(LBDataCertDigVencto, QPalette::WindowText, Qt::white);
      lblComprarCertificado->setText("Renove seu Certificado Digital com uma certificadora");
      Cor(lblComprarCertificado, QPalette::WindowText, Roxo);
    }
  } catch (...) {
  }
}

// Accepts a decimal number, "$" followed by hexadecimal digits, or a colour name with or without
// the "cl" prefix. The result holds 24 bits with red lowest: "255", "$0000FF" and "clRed" all give
// 0x0000FF. Any other text throws EConvertError, which showEvent reports while leaving the colours
// as they were.
unsigned int CorDoMenu(const std::string& valor) {
  const std::string v = Trim(valor);
  if (auto n = TryStrToInt64(v)) return static_cast<unsigned int>(*n) & 0xFFFFFFu;
  // A lone "$" fails the length test and ends up rejected as an unknown colour name.
  if (v.size() > 1 && v[0] == '$' && v.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos)
    return static_cast<unsigned int>(std::stoul(v.substr(1), nullptr, 16)) & 0xFFFFFFu;
  std::string nome = v;
  if (StartsText("cl", nome)) nome = nome.substr(2);
  QColor c(ParaQString(nome));
  if (!c.isValid()) throw EConvertError("'" + v + "' não é um valor de cor válido");
  return static_cast<unsigned int>(c.red()) | (static_cast<unsigned int>(c.green()) << 8) |
         (static_cast<unsigned int>(c.blue()) << 16);
}

}  // namespace tarvo
