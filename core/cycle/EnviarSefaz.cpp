/*
 * Runs the send cycle behind a small frameless window: the button or a single-shot timer starts
 * it, and the timer is armed again only after a cycle that ended without an error. A cycle first
 * passes over the entry folder until no pass reports files left over, then, in normal emission,
 * runs the optional steps that are switched on. It runs on the window's own thread with events
 * processed along the way, so FEmCiclo turns away a second start and makes a request to close
 * wait. Meanwhile message boxes are answered by a handler and their text goes to the window's
 * label.
 */
#include "core/cycle/EnviarSefaz.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <functional>

#include "core/cycle/Cancelamento.h"
#include "core/cycle/DistribuirXML.h"
#include "core/cycle/EnvioNotas.h"
#include "core/cycle/GuardaDocumento.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/cycle/Log.h"
#include "core/cycle/Revisao.h"
#include "core/mail/EmailDocumentos.h"
#include "core/nfse/ProcessaNFSe.h"
#include "core/persistence/RegistrosFiscais.h"
#include "core/persistence/RetornoERP.h"
#include "core/startup/Configuracao.h"
#include "core/startup/DmNfe.h"
#include "core/startup/Menu.h"
#include "core/startup/Mensagem.h"
#include "core/startup/ParametrosConexao.h"
#include "core/startup/QtTexto.h"
#include "core/startup/Sobre.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo {

namespace {

// A pass that keeps reporting more files without the folder shrinking (a file that cannot be
// removed) must not hold the window for ever.
constexpr int kMaximoPassagens = 1000;

// A child widget paints its palette's background only when autoFillBackground is on; without it
// the title panels would show the dialog's white.
void Cor(QWidget* w, const QColor& fundo) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, fundo);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// While a cycle runs no box waits for a user: what a step would show goes to the log and to
// the window's status text.
class TCaixasDoCiclo {
public:
  explicit TCaixasDoCiclo(std::function<void(const std::string&)> aviso) {
    // The handler in force before is kept, so that the destructor puts it back however the cycle
    // ends, an exception included.
    FAnterior = DefinirTratadorMensagem(
        [aviso](const std::string& texto, const std::string& titulo, TIconeMensagem, TBotoesMensagem botoes) {
          aviso(titulo.empty() ? texto : titulo + ": " + texto);
          // The safe answer: the question's "no", the box's "OK".
          return botoes == TBotoesMensagem::bmSimNao      ? TRespostaMensagem::rmNao
                 : botoes == TBotoesMensagem::bmOKCancelar ? TRespostaMensagem::rmCancelar
                                                           : TRespostaMensagem::rmOK;
        });
    DefinirAvisoDoCiclo(aviso);
  }
  ~TCaixasDoCiclo() {
    // The notice calls back into the window, so it is cleared before the window can go away; from
    // then on AvisarNoCiclo only logs.
    DefinirAvisoDoCiclo(nullptr);
    DefinirTratadorMensagem(std::move(FAnterior));
  }
  // A copy would put the earlier handler back a second time, possibly while the cycle still runs.
  TCaixasDoCiclo(const TCaixasDoCiclo&) = delete;
  TCaixasDoCiclo& operator=(const TCaixasDoCiclo&) = delete;

private:
  TTratadorMensagem FAnterior;
};

// Each CR or LF becomes one space, so "Erro\r\rmotivo" is shown as "Erro  motivo"; blanks at the
// ends are trimmed.
std::string UmaLinhaDoAviso(std::string texto) {
  for (char& c : texto)
    if (c == '\r' || c == '\n') c = ' ';
  return Trim(texto);
}

}  // namespace

TfEnviarSefaz::TfEnviarSefaz(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("fEnviarSefaz");
  setFixedSize(473, 150);
  Cor(this, Qt::white);

  pnlTitulo = new QFrame(this);
  pnlTitulo->setGeometry(0, 0, 443, 26);
  Cor(pnlTitulo, QColor(0x07, 0x5C, 0xBE));
  lblTitulo = new QLabel(pnlTitulo);
  lblTitulo->setGeometry(8, 0, 430, 26);
  lblTitulo->setStyleSheet("color: white; font-weight: bold;");
  pnlSair = new QFrame(this);
  pnlSair->setGeometry(443, 0, 30, 26);
  Cor(pnlSair, QColor(0x07, 0x5C, 0xBE));
  auto* imgSair = new QLabel("X", pnlSair);
  imgSair->setGeometry(0, 0, 30, 26);
  imgSair->setAlignment(Qt::AlignCenter);
  imgSair->setStyleSheet("color: white; font-weight: bold;");
  // Frames and labels have no clicked signal, so their mouse presses are caught in eventFilter.
  for (QObject* o : {static_cast<QObject*>(pnlTitulo), static_cast<QObject*>(lblTitulo), static_cast<QObject*>(pnlSair),
                     static_cast<QObject*>(imgSair)})
    o->installEventFilter(this);

  LBSTATUS = new QLabel("CLIQUE NO BOTÃO ENVIAR", this);
  LBSTATUS->setGeometry(10, 36, 453, 20);
  LBSTATUS->setAlignment(Qt::AlignCenter);
  QFont negrito = LBSTATUS->font();
  negrito.setBold(true);
  LBSTATUS->setFont(negrito);
  lbMensagem = new QLabel(this);
  lbMensagem->setGeometry(10, 58, 453, 36);
  lbMensagem->setAlignment(Qt::AlignCenter);
  lbMensagem->setWordWrap(true);
  btnSend = new QPushButton("Enviar", this);
  btnSend->setGeometry(186, 100, 100, 30);
  connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
  lbEnvia_por_usuario = new QLabel("Envio por usuário", this);
  lbEnvia_por_usuario->setGeometry(10, 130, 200, 16);
  Timer1 = new QTimer(this);
  // One timeout per start: the interval counts from the end of a cycle, not from its beginning.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Comes last because it uses the label and the timer made above.
  FormCreate();
}

TfEnviarSefaz::~TfEnviarSefaz() = default;

void TfEnviarSefaz::FormCreate() {
  lbEnvia_por_usuario->setVisible(Geral.Envio_por_usuario);
  Timer1->stop();
  Timer1->setInterval(Geral.Tempo);
  // The first cycle starts by itself after Geral.Tempo milliseconds, without a click.
  Timer1->start();
  try {
    FMinhaConexao = TMinhaConexao::New();
  } catch (const std::exception& e) {
    GravarLog(2, std::string("Conexão de parâmetros não disponível: ") + e.what());
  }
  // The certificate's expiry for the ERP's side; a failure here is of no consequence.
  try {
    const TDateTime vencimento = dmNfe && dmNfe->CertDataVenc ? dmNfe->CertDataVenc() : 0;
    if (vencimento > 0 && FMinhaConexao) {
      FMinhaConexao->IniciaTransacao();
      try {
        QSqlQuery& q = FMinhaConexao->Query();
        q.prepare("UPDATE PARAMETRO SET VALOR = :VALOR WHERE ID = 13");
        q.bindValue(":VALOR", ParaQString(FormatDateTime("dd/mm/yyyy", vencimento)));
        // exec reports a failure by its result; raising it here leads to the rollback below, and
        // the window opens all the same.
        if (!q.exec()) throw EZUReException(DeQString(q.lastError().text()));
        FMinhaConexao->CommitTransacao();
      } catch (...) {
        FMinhaConexao->RollbackTransacao();
      }
    }
  } catch (...) {
  }
}

void TfEnviarSefaz::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  FormShow();
}

void TfEnviarSefaz::FormShow() { lblTitulo->setText("Enviar Notas para Sefaz - Versão 1.03"); }

void TfEnviarSefaz::Timer1Timer() { btnSendClick(); }

void TfEnviarSefaz::pnlSairClick() { reject(); }

// Esc and a window close reach this override through QDialog, as the corner X does through
// pnlSairClick. During a cycle the wish is only noted, and btnSendClick calls back here at its
// end.
void TfEnviarSefaz::reject() {
  // Closing waits for the cycle's end: a pass is never cut in the middle.
  if (FEmCiclo) {
    FFecharAoFim = true;
    return;
  }
  Timer1->stop();
  QDialog::reject();
}

bool TfEnviarSefaz::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::MouseButtonPress) {
    // The label "X" covers the whole panel and receives the press itself, hence the test of the
    // parent.
    if (objeto == pnlSair || objeto->parent() == pnlSair) {
      pnlSairClick();
      return true;
    }
    if (objeto == pnlTitulo || objeto == lblTitulo) {
      TMoverFormulario::New()->MoverFormulario(this);
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

// The new text is painted when events are next processed, not at once.
void TfEnviarSefaz::Avisar(const std::string& texto) { lbMensagem->setText(ParaQString(UmaLinhaDoAviso(texto))); }

void TfEnviarSefaz::btnSendClick() {
  // Events processed inside a cycle could bring a start in again; it is dropped, not queued.
  if (FEmCiclo) return;
  FEmCiclo = true;
  GravarLog(1, "Botão Enviar Sefaz *****");
  Timer1->stop();
  btnSend->setEnabled(false);
  LBSTATUS->setText("Processo Iniciado...");
  lbMensagem->clear();
  FUltimoErro.clear();
  try {
    // Lives only inside the try block: on an error the earlier box handler is already back when
    // the catch writes the reason to the label.
    TCaixasDoCiclo caixas([this](const std::string& t) { Avisar(t); });
    Ciclo();
    Timer1->start();
    QCoreApplication::processEvents();
    GravarLog(3, "Processo Concluído...");
  } catch (const std::exception& e) {
    // The timer stays off: the next cycle waits for the button.
    FUltimoErro = e.what();
    GravarLog(1, "Ciclo interrompido: " + FUltimoErro);
    Avisar("ERRO: " + FUltimoErro);
  }
  // A suspension of calls is told only when there is no error, whose text it would overwrite on
  // the label.
  const std::string suspensao = TextoSuspensao();
  if (!suspensao.empty() && FUltimoErro.empty()) Avisar(suspensao);
  LBSTATUS->setText("Processo Concluído...");
  btnSend->setEnabled(true);
  // Cleared before the postponed close, since reject would otherwise only postpone it again.
  FEmCiclo = false;
  if (FFecharAoFim) {
    FFecharAoFim = false;
    reject();
  }
}

void TfEnviarSefaz::Ciclo() {
  // Return files owed since a failed write.
  EntregarRetornosPendentes();
  bool maisArquivos = false;
  int passagens = 0;
  do {
    GravarLog(2, "Chamando LoadTxtDir");
    // This extra call takes in files without sending a batch. LoadTxtDir resets maisArquivos on
    // entry, so the sending call below decides whether the loop goes on. With MontarLote other
    // than 0, 120 ready NF-e of 5 KB take three passes of 50, 50 and 20; the third meets no limit
    // and ends the loop.
    if (Geral.MontarLote == 0) LoadTxtDir(maisArquivos, false);
    LoadTxtDir(maisArquivos, true);
    // Counted after the pass, so the break comes once the thousandth has run; the steps below
    // still follow.
    if (++passagens >= kMaximoPassagens) {
      GravarLog(2, "LoadTxtDir: limite de passagens do ciclo atingido");
      break;
    }
  } while (maisArquivos);
  // Request files, imports and revision need the authority: they wait while the notes go out
  // in contingency.
  if (!dmNfe || dmNfe->RAVuZEv().Configuracoes().Geral().FormaEmissao() != TZUReTipoEmissao::teNormal) return;
  // A step switched off leaves no log line. An exception from a step is not caught here: it skips
  // the steps after it and ends the cycle in btnSendClick.
  auto passo = [](const char* nome, bool ligado, const std::function<void()>& executar) {
    if (!ligado) return;
    GravarLog(2, std::string("Chamando ") + nome);
    QCoreApplication::processEvents();
    executar();
  };
  const TListaDeErrosDoCiclo listaDeErros;
  passo("LoadCanDir", ExecutaAoEnviar.LoadCanDir, [] { LoadCanDir(); });
  passo("LoadCCeDir", ExecutaAoEnviar.LoadCCeDir, [] { LoadCCeDir(); });
  passo("LoadDSTDir", ExecutaAoEnviar.LoadDSTDir, [] { LoadDSTDir(); });
  passo("LoadXMLEntrada", ExecutaAoEnviar.LoadXMLEntrada, [] { LoadXMLEntrada(); });
  passo("LoadXMLCCeEntrada", ExecutaAoEnviar.LoadXMLCCeEntrada, [] { LoadXMLCCeEntrada(); });
  passo("LoadNFeXML", ExecutaAoEnviar.LoadNFeXMLEvento, [] { LoadNFeXML(); });
  passo("ProcessaNFES", Parametros_NFS.Habilitado, [] { ProcessaNFESNoCiclo(); });
  passo("EnviarEmailsPendentesNFSe", Parametros_NFS.Habilitado, [] { EnviarEmailsPendentesNFSe(); });
  passo("RevisaSTATUS", ExecutaAoEnviar.RevisaSTATUS, [] {
    try {
      RevisaSTATUS(10);
    } catch (const std::exception& e) {
      // An exception holding this text means nothing to revise and lets the cycle go on; others
      // are raised again. The match is on the exact wording, spelling included, so a change where
      // it is raised must be made here too.
      if (std::string(e.what()).find("Não exitem notas para revisar") == std::string::npos) throw;
    }
  });
  passo("ThreadGuardaDocumento", ExecutaAoEnviar.GuardaDocumento, [] {
    if (!ThreadGuardaDocumento::Create()) GravarLog(2, "ThreadGuardaDocumento: a passagem anterior ainda está em curso");
  });
}

void RegistrarEnviarSefaz() {
  // A letter sent at once from the issued-notes window: the person who asked sees its preview.
  DefinirEnviarCCe([](const std::string& sequencia, const std::string& chave, const std::string& texto, TDateTime momento) {
    // Only this entity is turned back: "A &amp; B" goes on as "A & B".
    EnviarCCe(sequencia, chave, StringReplace(texto, "&amp;", "&"), momento, true);
  });
  TfMenu::RegistrarComando(TComandoMenu::cmEnviarNotas, [](TfMenu& menu) {
    // A new window for each command: its timer lasts only as long as the window is open.
    TfEnviarSefaz janela(&menu);
    janela.exec();
  });
}

}  // namespace tarvo
