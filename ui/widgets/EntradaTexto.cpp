/*
 * Asks for one line of text through Qt's input dialog, or through a replacement function held in
 * one static variable that all callers share.
 */
#include "ui/widgets/EntradaTexto.h"

#include <QInputDialog>
#include <QLineEdit>

namespace tarvo {

namespace {

// Returned by reference so that DefinirRespondedorEntrada can replace the stored function; it
// starts empty, which means real boxes.
TRespondedorEntrada& RespondedorEntrada() {
  static TRespondedorEntrada r;
  return r;
}

}  // namespace

std::optional<QString> PedirTexto(const QString& titulo, const QString& prompt, bool mascarado, QWidget* parent,
                                  const QString& inicial) {
  if (RespondedorEntrada()) return RespondedorEntrada()(titulo, prompt);
  bool ok = false;
  const QString texto = QInputDialog::getText(parent, titulo, prompt,
                                              mascarado ? QLineEdit::Password : QLineEdit::Normal, inicial, &ok);
  // Keeps Cancel apart from OK on an empty line, which returns an empty string.
  if (!ok) return std::nullopt;
  return texto;
}

TRespondedorEntrada DefinirRespondedorEntrada(TRespondedorEntrada respondedor) {
  TRespondedorEntrada anterior = std::move(RespondedorEntrada());
  RespondedorEntrada() = std::move(respondedor);
  return anterior;
}

}  // namespace tarvo
