#pragma once

#include "ui/widgets/FormBase.h"

class QPushButton;
class QTableWidget;

namespace tarvo {

class TRowSet;

// "Cadastro de Email": the recipients' addresses of the configured issuer (CADEMAIL). In edit
// mode (the global transaction open) rows are added, changed and deleted in the grid; each row
// is posted, through the row rules, when the cursor leaves it; "Salvar" applies and commits,
// "Cancelar" discards and rolls back.
class TfCadEmail : public TFormBase {
  Q_OBJECT

public:
  explicit TfCadEmail(QWidget* parent = nullptr);
  ~TfCadEmail() override;

  void ModoEdicao(bool editar);
  bool EmEdicao() const { return FEditando; }
  void Manutencao();
  // Posts the grid's pending row; false (after the error box) when a row rule refuses it.
  bool PostarLinha();
  void Excluir();
  bool Salvar();
  void Cancelar();
  // Adds an empty row at the end of the grid (Insert, or Down on the last row).
  void NovaLinha();

  QTableWidget* grdEmails;
  QPushButton *btnManutencao, *btnExcluir, *btnCancelar, *btnSalvar, *btnFechar;

protected:
  bool TeclaPrevia(QWidget* alvo, QKeyEvent* e) override;
  void reject() override;

private:
  void Carregar();
  void IrParaLinha(int linha);
  TRowSet& Registro() const;

  bool FEditando = false;
  bool FCarregando = false;
  int FLinhaPendente = -1;  // the grid row whose edit is not posted yet
  int FLinhasGravadas = 0;  // rows of the grid that the row set holds
};

}  // namespace tarvo
