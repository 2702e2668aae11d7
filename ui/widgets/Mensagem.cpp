/*
 * Shows message boxes and yes/no questions, or hands the message to a replacement function kept in
 * one static variable. The text overload and Perguntar both build a TMensagem and go through the
 * first MostrarMensagem, so an installed function receives their messages too.
 */
#include "ui/widgets/Mensagem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace tarvo {

namespace {

TRespondedorMensagem& RespondedorMensagem() {
  static TRespondedorMensagem r;
  return r;
}

QString TextoParaCaixa(const std::string& texto) {
  QString s = QString::fromStdString(texto);
  // The pair must go first: replacing single "\r" before it would turn "a\r\nb" into "a\n\nb",
  // with an extra blank line.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QMessageBox::Icon IconeQt(TMsgIcone i) {
  switch (i) {
    case TMsgIcone::Informacao: return QMessageBox::Information;
    case TMsgIcone::Aviso: return QMessageBox::Warning;
    case TMsgIcone::Erro: return QMessageBox::Critical;
    case TMsgIcone::Pergunta: return QMessageBox::Question;
    case TMsgIcone::Nenhum: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// An installed function gets the message untouched, with its "\r" breaks. Without a parent the box
// is attached to the active window.
TMsgResposta MostrarMensagem(const TMensagem& msg, QWidget* parent) {
  if (RespondedorMensagem()) return RespondedorMensagem()(msg);

  QMessageBox box(IconeQt(msg.Icone), QString::fromStdString(msg.Titulo), TextoParaCaixa(msg.Texto),
                  QMessageBox::NoButton, parent ? parent : QApplication::activeWindow());
  if (msg.Botoes == TMsgBotoes::SimNao) {
    auto* sim = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    auto* nao = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(msg.PadraoNao ? nao : sim);
    // Escape or closing the box counts as No, and anything but a click on Sim returns Nao.
    box.setEscapeButton(nao);
    box.exec();
    return box.clickedButton() == sim ? TMsgResposta::Sim : TMsgResposta::Nao;
  }
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
  return TMsgResposta::Ok;
}

TMsgResposta MostrarMensagem(const std::string& texto, const std::string& titulo, TMsgIcone icone,
                             QWidget* parent) {
  return MostrarMensagem(TMensagem{texto, titulo, icone, TMsgBotoes::Ok, true}, parent);
}

// No is the default button, so pressing Enter at once does not confirm. Only Sim gives true.
bool Perguntar(const std::string& texto, const std::string& titulo, QWidget* parent) {
  return MostrarMensagem(TMensagem{texto, titulo, TMsgIcone::Pergunta, TMsgBotoes::SimNao, true},
                         parent) == TMsgResposta::Sim;
}

// Hands back the previous function so that the caller can put it back later.
TRespondedorMensagem DefinirRespondedorMensagem(TRespondedorMensagem respondedor) {
  TRespondedorMensagem antigo = std::move(RespondedorMensagem());
  RespondedorMensagem() = std::move(respondedor);
  return antigo;
}

}  // namespace tarvo
