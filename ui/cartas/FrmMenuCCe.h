#pragma once

#include <functional>
#include <string>

#include "ui/widgets/FormBase.h"

class QPushButton;
class QTableWidget;

namespace tarvo {

// "Listagem de CC-e (Carta de Correção Eletrônica )": the correction letters of the current
// note of the shared note list (DmView->cdsEnviadas), newest first, with the commands on the
// newest one: a new letter, its print-out, its XML, its mail and its resending.
//
// The note windows open it for their current row, after their own rights check (code 48)
// and their own checks of the note:
//   TFMenuCCe::Abrir(this, false);   // an issued note
//   TFMenuCCe::Abrir(this, true);    // a received note: "Novo" and "Reenviar" disabled
class TFMenuCCe : public TFormBase {
  Q_OBJECT

public:
  explicit TFMenuCCe(QWidget* parent = nullptr, bool notaRecebida = false);
  ~TFMenuCCe() override;

  // Shows the list modally for the note list's current row.
  static void Abrir(QWidget* parent, bool notaRecebida);

  // Shows a letter's processed event; the program points it at its XML viewer. Unset, the
  // text is shown in a plain read-only window.
  static std::function<void(QWidget* parent, const std::string& xml)> VisualizarXML;

  void Novo();
  void Imprimir();
  void XML();
  void Email();
  void Reenviar();
  // True when the grid's current row is its first (the newest letter); otherwise says that
  // only the last letter is processed.
  bool BoolSomenteProcessaUltReg();
  // Reads the note's letters again.
  void Carregar();

  QPushButton *BtnNovo, *BtnImprimir, *BtnXML, *BtnEmail, *BtnReenviar;
  QTableWidget* grdCCe;

private:
  // Puts DmView->cdsNotaCCE on the grid's current row.
  void IrParaLinhaAtual();
  void Comando(QPushButton* botao, void (TFMenuCCe::*acao)());
};

}  // namespace tarvo
