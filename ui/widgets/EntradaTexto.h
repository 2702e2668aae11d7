#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarvo {

// A one-line input box (masked when asked), pre-filled with inicial: the text after OK,
// nothing after Cancel. With an answerer installed (tests, batch runs) no box is shown and the
// answerer's reply is returned.
std::optional<QString> PedirTexto(const QString& titulo, const QString& prompt, bool mascarado,
                                  QWidget* parent = nullptr, const QString& inicial = QString());

using TRespondedorEntrada = std::function<std::optional<QString>(const QString& titulo, const QString& prompt)>;
// Installs the answerer and returns the one it replaces; an empty one restores the boxes.
TRespondedorEntrada DefinirRespondedorEntrada(TRespondedorEntrada respondedor);

}  // namespace tarvo
