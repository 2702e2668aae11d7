#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tarvo {

enum class TMsgIcone { Nenhum, Informacao, Aviso, Erro, Pergunta };
enum class TMsgBotoes { Ok, SimNao };
enum class TMsgResposta { Ok, Sim, Nao };

// One box as the windows ask for it. Texts keep the system's "\r" line breaks; the box
// shows them as line breaks.
struct TMensagem {
  std::string Texto;
  std::string Titulo;
  TMsgIcone Icone = TMsgIcone::Nenhum;
  TMsgBotoes Botoes = TMsgBotoes::Ok;
  bool PadraoNao = true;  // Yes/No boxes: No is the default button
};

// Every message box of the windows goes through here. With an answerer installed (tests,
// batch runs) no box is shown and the answerer's reply is returned.
TMsgResposta MostrarMensagem(const TMensagem& msg, QWidget* parent = nullptr);
TMsgResposta MostrarMensagem(const std::string& texto, const std::string& titulo, TMsgIcone icone,
                             QWidget* parent = nullptr);
// A Yes/No question with No as the default; true when answered Yes.
bool Perguntar(const std::string& texto, const std::string& titulo, QWidget* parent = nullptr);

using TRespondedorMensagem = std::function<TMsgResposta(const TMensagem&)>;
// Installs the answerer and returns the one it replaces; an empty one restores the boxes.
TRespondedorMensagem DefinirRespondedorMensagem(TRespondedorMensagem respondedor);

}  // namespace tarvo
