/*
 * Runs send cycles from a fixed-size, frameless dialog, started either by the button or by a
 * timer. The constructor lays out the widgets by hand and ends in FormCreate, which starts the
 * timer and hooks three callbacks of the single TCicloEnvio object. During a cycle those callbacks
 * fill the labels and the problem list, and OnConcluido starts the next wait. A request to close
 * during a cycle is only noted in FFecharAoFim and carried out once Executar has returned.
 */
#include "ui/principal/EnviarSefaz.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/CicloEnvio.h"
#include "core/cycle/ResumoCiclo.h"
#include "ui/principal/Menu.h"
#include "ui/principal/Sobre.h"

namespace tarvo {

namespace {

// Without setAutoFillBackground a child widget would not paint its own Window colour and the
// parent would show through.
void Cor(QWidget* w, const QColor& fundo) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, fundo);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

}  // namespace

TfEnviarSefaz::TfEnviarSefaz(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("fEnviarSefaz");
  // Room for the counts and the whole lines of what went wrong.
  constexpr int kLargura = 640, kAltura = 400;
  setFixedSize(kLargura, kAltura);
  Cor(this, Qt::white);

  pnlTitulo = new QFrame(this);
  pnlTitulo->setGeometry(0, 0, kLargura - 30, 26);
  Cor(pnlTitulo, QColor(0x07, 0x5C, 0xBE));
  lblTitulo = new QLabel(pnlTitulo);
  lblTitulo->setGeometry(8, 0, kLargura - 46, 26);
  lblTitulo->setStyleSheet("color: white; font-weight: bold;");
  pnlSair = new QFrame(this);
  pnlSair->setGeometry(kLargura - 30, 0, 30, 26);
  Cor(pnlSair, QColor(0x07, 0x5C, 0xBE));
  auto* imgSair = new QLabel("X", pnlSair);
  imgSair->setGeometry(0, 0, 30, 26);
  imgSair->setAlignment(Qt::AlignCenter);
  imgSair->setStyleSheet("color: white; font-weight: bold;");
  // A frameless window has no system title bar, so these four widgets stand in for it: eventFilter
  // turns a press on them into a drag or a close.
  for (QObject* o : {static_cast<QObject*>(pnlTitulo), static_cast<QObject*>(lblTitulo), static_cast<QObject*>(pnlSair),
                     static_cast<QObject*>(imgSair)})
    o->installEventFilter(this);

  LBSTATUS = new QLabel("CLIQUE NO BOTÃO ENVIAR", this);
  LBSTATUS->setGeometry(10, 34, kLargura - 20, 20);
  LBSTATUS->setAlignment(Qt::AlignCenter);
  QFont negrito = LBSTATUS->font();
  negrito.setBold(true);
  LBSTATUS->setFont(negrito);
  lbEtapa = new QLabel(this);
  lbEtapa->setObjectName("lbEtapa");
  lbEtapa->setGeometry(10, 58, kLargura - 170, 18);
  pbProgresso = new QProgressBar(this);
  pbProgresso->setObjectName("pbProgresso");
  pbProgresso->setGeometry(kLargura - 150, 59, 140, 16);
  pbProgresso->setTextVisible(false);
  // Range 0 to 1 with value 0 is the idle look; btnSendClick switches to range 0 to 0, which Qt
  // draws as a busy bar.
  pbProgresso->setRange(0, 1);
  pbProgresso->setValue(0);
  lbContagens = new QLabel(this);
  lbContagens->setObjectName("lbContagens");
  lbContagens->setGeometry(10, 80, kLargura - 20, 18);
  lbMensagem = new QLabel(this);
  lbMensagem->setGeometry(10, 100, kLargura - 20, 36);
  lbMensagem->setAlignment(Qt::AlignCenter);
  lbMensagem->setWordWrap(true);
  auto* rotuloProblemas = new QLabel("O que deu errado no ciclo:", this);
  rotuloProblemas->setGeometry(10, 138, kLargura - 20, 18);
  lstProblemas = new QListWidget(this);
  lstProblemas->setObjectName("lstProblemas");
  lstProblemas->setGeometry(10, 158, kLargura - 20, 180);
  // Each line whole: no eliding; a long one scrolls sideways and shows in its tool tip.
  lstProblemas->setTextElideMode(Qt::ElideNone);
  lstProblemas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lstProblemas->setWordWrap(false);
  btnSend = new QPushButton("Enviar", this);
  btnSend->setGeometry((kLargura - 100) / 2, 348, 100, 30);
  connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
  lbEnvia_por_usuario = new QLabel("Envio por usuário", this);
  lbEnvia_por_usuario->setGeometry(10, kAltura - 18, 200, 16);
  Timer1 = new QTimer(this);
  // Single shot, so ticks cannot pile up behind a long cycle; every further wait has to be started
  // explicitly.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Must come last: FormCreate uses the label and the timer created just above.
  FormCreate();
}

// Defined here because the header only forward-declares TCicloEnvio, and unique_ptr needs the
// complete type to delete it.
TfEnviarSefaz::~TfEnviarSefaz() = default;

void TfEnviarSefaz::FormCreate() {
  lbEnvia_por_usuario->setVisible(Geral.Envio_por_usuario);
  Timer1->stop();
  Timer1->setInterval(Geral.Tempo);
  Timer1->start();
  FCiclo = std::make_unique<TCicloEnvio>();
  FCiclo->OnAviso = [this](const std::string& texto) {
    // A folder's path has no blanks to wrap at: it may break after each separator, and the
    // whole text is in the tool tip whatever the label can hold.
    QString t = ParaQString(texto);
    lbMensagem->setToolTip(t);
    t.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    lbMensagem->setText(t);
  };
  // Apart from FormCreate this is the only place that starts the timer, so a cycle that ends
  // without this callback leaves automatic sending off.
  FCiclo->OnConcluido = [this] { Timer1->start(); };
  FCiclo->OnResumo = [this](const TResumoCiclo& resumo, const std::string& etapa) { MostrarResumo(resumo, etapa); };
}

// Adds only the problems not yet listed, which keeps the existing rows and the scroll position.
// With 3 rows shown and 5 problems in resumo, it appends indexes 3 and 4; with 3 rows and 1
// problem, it empties the list and adds that one.
void TfEnviarSefaz::MostrarResumo(const TResumoCiclo& resumo, const std::string& etapa) {
  lbEtapa->setText(ParaQString(etapa));
  lbContagens->setText(ParaQString("Documentos " + resumo.Contagens()));
  // The list only grows within a cycle; a new cycle starts it empty.
  if (static_cast<std::size_t>(lstProblemas->count()) > resumo.Problemas.size()) lstProblemas->clear();
  for (std::size_t i = static_cast<std::size_t>(lstProblemas->count()); i < resumo.Problemas.size(); ++i) {
    // Passing the list as parent inserts the item and gives the list its ownership, so no addItem
    // call is needed.
    auto* item = new QListWidgetItem(ParaQString(resumo.Problemas[i]), lstProblemas);
    item->setToolTip(item->text());
  }
}

void TfEnviarSefaz::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  FormShow();
}

void TfEnviarSefaz::FormShow() {
  lblTitulo->setText(Geral.Demonstracao ? "Enviar Notas para Sefaz - Versão 1.03 — DEMONSTRAÇÃO (autoridade simulada)"
                                        : "Enviar Notas para Sefaz - Versão 1.03");
}

void TfEnviarSefaz::Timer1Timer() { btnSendClick(); }

void TfEnviarSefaz::pnlSairClick() { reject(); }

// Escape, a close event and the X panel all end up here, so this one check covers each way of
// dismissing the dialog.
void TfEnviarSefaz::reject() {
  // Closing waits for the cycle's end: a pass is never cut in the middle.
  if (EmCiclo()) {
    FFecharAoFim = true;
    return;
  }
  // OnConcluido may have started the timer again just before a postponed close; stopping it keeps
  // another cycle from beginning.
  Timer1->stop();
  QDialog::reject();
}

bool TfEnviarSefaz::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::MouseButtonPress) {
    // The parent test catches presses on the "X" label, which covers the whole panel. Returning
    // true consumes the press.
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

// Shared by the button and the timer. A call that arrives while a cycle is running returns at
// once, so cycles never nest.
void TfEnviarSefaz::btnSendClick() {
  if (EmCiclo()) return;
  // After a manual start the pending tick is dropped; the next wait is counted from the end of
  // this cycle.
  Timer1->stop();
  btnSend->setEnabled(false);
  LBSTATUS->setText("Processo Iniciado...");
  lbMensagem->clear();
  lbMensagem->setToolTip(QString());
  lstProblemas->clear();
  // A busy bar: the cycle's length is not known ahead.
  pbProgresso->setRange(0, 0);
  FCiclo->Executar();
  pbProgresso->setRange(0, 1);
  pbProgresso->setValue(1);
  lbEtapa->setText(FCiclo->UltimoErro().empty() ? QStringLiteral("Ciclo concluído") : QStringLiteral("Ciclo interrompido"));
  LBSTATUS->setText("Processo Concluído...");
  btnSend->setEnabled(true);
  // The flag is cleared before reject is called again, so a close asked for during this cycle
  // cannot carry over to a later one.
  if (FFecharAoFim) {
    FFecharAoFim = false;
    reject();
  }
}

bool TfEnviarSefaz::EmCiclo() const { return FCiclo->EmCiclo(); }

const std::string& TfEnviarSefaz::UltimoErro() const { return FCiclo->UltimoErro(); }

void RegistrarEnviarSefaz() {
  TfMenu::RegistrarComando(TComandoMenu::cmEnviarNotas, [](TfMenu& menu) {
    // The dialog lives on the stack and exec blocks until it is closed, so the menu command counts
    // as running for as long as the window is open.
    TfEnviarSefaz janela(&menu);
    janela.exec();
  });
}

}  // namespace tarvo
