/*
 * Links the main window's commands to the windows they open. A single table pairs each command
 * with a class name and an opener, and the openers are instances of one template, so another
 * window takes an include and a row. RegistrarJanelasDoMenu passes the same table to the main
 * window.
 */
#include "ui/JanelasDoMenu.h"

#include "ui/emitidos/FrmCompactarEnviar.h"
#include "ui/emitidos/FrmEnviados.h"
#include "ui/emitidos/FrmGerarArquivos.h"
#include "ui/emitidos/FrmInutilizar.h"
#include "ui/emitidos/FrmLogRevisao.h"
#include "ui/emitidos/FrmLotes.h"
#include "ui/emitidos/FrmManifestos.h"
#include "ui/recebidos/FrmImportXML.h"
#include "ui/recebidos/FrmRecebidos.h"
#include "ui/recebidos/FrmRecebidosCTe.h"
#include "ui/recebidos/FrmRecebidosNFSe.h"
#include "ui/relatorios/FrmRelatNFe.h"
#include "ui/settings/FrmCadEmail.h"
#include "ui/settings/FrmConfig.h"

namespace tarvo {

namespace {

// The window opened modal over the main window.
template <class TJanela>
void AbrirModal(TfMenu& menu) {
  // Lives on the stack although it has a parent: it is destroyed on return, before the menu, and
  // Qt then takes it off the parent's list, so it is not deleted twice. exec() blocks until the
  // window closes.
  TJanela janela(&menu);
  janela.exec();
}

}  // namespace

const std::vector<TJanelaDoMenu>& JanelasDoMenu() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<TJanelaDoMenu> janelas = {
      {TComandoMenu::cmParametros, "TfConfig", AbrirModal<TfConfig>},
      {TComandoMenu::cmCadastroEmails, "TfCadEmail", AbrirModal<TfCadEmail>},
      {TComandoMenu::cmNotasSaida, "TfEnviados", AbrirModal<TfEnviados>},
      {TComandoMenu::cmLotesEnviados, "TfLotes", AbrirModal<TfLotes>},
      {TComandoMenu::cmInutilizar, "TfInutilizar", AbrirModal<TfInutilizar>},
      {TComandoMenu::cmGerarArquivos, "TfGerarArquivos", AbrirModal<TfGerarArquivos>},
      {TComandoMenu::cmCompactarEnviar, "TfCompactarEnviar", AbrirModal<TfCompactarEnviar>},
      {TComandoMenu::cmRelatorios, "TFRelatNFe", AbrirModal<TFRelatNFe>},
      {TComandoMenu::cmNotasEntrada, "TfRecebidos", AbrirModal<TfRecebidos>},
      {TComandoMenu::cmGerenciarCTe, "TFRecebidosCTe", AbrirModal<TFRecebidosCTe>},
      {TComandoMenu::cmGerenciarMDFe, "TfManifestos", AbrirModal<TfManifestos>},
      {TComandoMenu::cmGerenciarNFSe, "TFRecebidosNFSe", AbrirModal<TFRecebidosNFSe>},
      {TComandoMenu::cmImportarXML, "TfImportXML", AbrirModal<TfImportXML>},
      {TComandoMenu::cmRevisarStatus, "TfLogRevisao", AbrirModal<TfLogRevisao>},
  };
  return janelas;
}

void RegistrarJanelasDoMenu() {
  for (const TJanelaDoMenu& j : JanelasDoMenu()) TfMenu::RegistrarComando(j.Comando, j.Abrir);
}

}  // namespace tarvo
