/*
 * Decides who answers a message: the installed handler first, then a Qt message box when a
 * QApplication exists, and otherwise a fixed answer after the text has gone to stderr. The handler
 * is the only state kept between calls.
 */
#include "core/base/Mensagem.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "core/base/QtTexto.h"

namespace tarvo {

namespace {

// Built on the first call, so a handler can be installed even while other static objects are being
// constructed. The reference lets the caller replace it in place.
TTratadorMensagem& Tratador() {
  static TTratadorMensagem tratador;
  return tratador;
}

// With nobody there to ask, a yes/no question is therefore answered rmSim.
TRespostaMensagem PrimeiroBotao(TBotoesMensagem botoes) {
  return botoes == TBotoesMensagem::bmSimNao ? TRespostaMensagem::rmSim : TRespostaMensagem::rmOK;
}

TRespostaMensagem CaixaQt(const std::string& texto, const std::string& titulo, TIconeMensagem icone,
                          TBotoesMensagem botoes) {
  QMessageBox caixa(QApplication::activeWindow());
  caixa.setWindowTitle(ParaQString(titulo));
  caixa.setText(ParaQString(texto));
  switch (icone) {
    case TIconeMensagem::imInformacao: caixa.setIcon(QMessageBox::Information); break;
    case TIconeMensagem::imAviso: caixa.setIcon(QMessageBox::Warning); break;
    case TIconeMensagem::imErro: caixa.setIcon(QMessageBox::Critical); break;
    case TIconeMensagem::imPergunta: caixa.setIcon(QMessageBox::Question); break;
    case TIconeMensagem::imNenhum: break;
  }
  switch (botoes) {
    case TBotoesMensagem::bmOK: caixa.setStandardButtons(QMessageBox::Ok); break;
    case TBotoesMensagem::bmOKCancelar:
      caixa.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case TBotoesMensagem::bmSimNao: caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
  }
  // Esc counts as Cancel or No where the box has such a button, since Qt picks it as the escape
  // button.
  switch (caixa.exec()) {
    case QMessageBox::Cancel: return TRespostaMensagem::rmCancelar;
    case QMessageBox::Yes: return TRespostaMensagem::rmSim;
    case QMessageBox::No: return TRespostaMensagem::rmNao;
    default: return TRespostaMensagem::rmOK;
  }
}

}  // namespace

TRespostaMensagem MostrarMensagem(const std::string& texto, const std::string& titulo,
                                  TIconeMensagem icone, TBotoesMensagem botoes) {
  if (Tratador()) return Tratador()(texto, titulo, icone, botoes);
  // A plain QCoreApplication cannot show widgets, so it must not reach CaixaQt; the cast also
  // gives null when no application exists.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    return CaixaQt(texto, titulo, icone, botoes);
  std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
  return PrimeiroBotao(botoes);
}

TTratadorMensagem DefinirTratadorMensagem(TTratadorMensagem tratador) {
  // Moving leaves the stored function in an unspecified state, so the assignment must follow at
  // once. An empty tratador removes the handler.
  TTratadorMensagem anterior = std::move(Tratador());
  Tratador() = std::move(tratador);
  return anterior;
}

}  // namespace tarvo
