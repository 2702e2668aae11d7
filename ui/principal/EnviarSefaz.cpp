#include "ui/principal/EnviarSefaz.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/CicloEnvio.h"
#include "ui/principal/Menu.h"
#include "ui/principal/Sobre.h"

namespace tarvo {

namespace {

void Cor(QWidget* w, const QColor& fundo) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, fundo);
  w->setPalette(p);
  w->setAutoFillBackground(true);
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
  lbMensagem->setGeometry(10, 56, 453, 42);
  lbMensagem->setAlignment(Qt::AlignCenter);
  lbMensagem->setWordWrap(true);
  btnSend = new QPushButton("Enviar", this);
  btnSend->setGeometry(186, 100, 100, 30);
  connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
  lbEnvia_por_usuario = new QLabel("Envio por usuário", this);
  lbEnvia_por_usuario->setGeometry(10, 130, 200, 16);
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  FormCreate();
}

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
  FCiclo->OnConcluido = [this] { Timer1->start(); };
}

void TfEnviarSefaz::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  FormShow();
}

void TfEnviarSefaz::FormShow() { lblTitulo->setText("Enviar Notas para Sefaz - Versão 1.03"); }

void TfEnviarSefaz::Timer1Timer() { btnSendClick(); }

void TfEnviarSefaz::pnlSairClick() { reject(); }

void TfEnviarSefaz::reject() {
  // Closing waits for the cycle's end: a pass is never cut in the middle.
  if (EmCiclo()) {
    FFecharAoFim = true;
    return;
  }
  Timer1->stop();
  QDialog::reject();
}

bool TfEnviarSefaz::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::MouseButtonPress) {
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

void TfEnviarSefaz::btnSendClick() {
  if (EmCiclo()) return;
  Timer1->stop();
  btnSend->setEnabled(false);
  LBSTATUS->setText("Processo Iniciado...");
  lbMensagem->clear();
  lbMensagem->setToolTip(QString());
  FCiclo->Executar();
  LBSTATUS->setText("Processo Concluído...");
  btnSend->setEnabled(true);
  if (FFecharAoFim) {
    FFecharAoFim = false;
    reject();
  }
}

bool TfEnviarSefaz::EmCiclo() const { return FCiclo->EmCiclo(); }

const std::string& TfEnviarSefaz::UltimoErro() const { return FCiclo->UltimoErro(); }

void RegistrarEnviarSefaz() {
  TfMenu::RegistrarComando(TComandoMenu::cmEnviarNotas, [](TfMenu& menu) {
    TfEnviarSefaz janela(&menu);
    janela.exec();
  });
}

}  // namespace tarvo
