#pragma once

#include <functional>
#include <string>

namespace tarvo {

enum class TIconeMensagem { imNenhum, imInformacao, imAviso, imErro, imPergunta };
enum class TBotoesMensagem { bmOK, bmOKCancelar, bmSimNao };
// The button the user pressed.
enum class TRespostaMensagem { rmOK, rmCancelar, rmSim, rmNao };

using TTratadorMensagem = std::function<TRespostaMensagem(
    const std::string& texto, const std::string& titulo, TIconeMensagem, TBotoesMensagem)>;

// Every message box of the program goes through here, so that tests can answer them. Without a
// handler and without a running QApplication the text goes to standard error and the answer is
// the first button.
TRespostaMensagem MostrarMensagem(const std::string& texto, const std::string& titulo,
                                  TIconeMensagem icone = TIconeMensagem::imInformacao,
                                  TBotoesMensagem botoes = TBotoesMensagem::bmOK);

// Replaces the handler; returns the one before, so that a test can put it back.
TTratadorMensagem DefinirTratadorMensagem(TTratadorMensagem tratador);

}  // namespace tarvo
