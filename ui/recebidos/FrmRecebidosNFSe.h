#pragma once

#include <string>

#include "ui/recebidos/GerenciadorRecebidos.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QString;
class QWidget;

namespace tarvo {

// "Gerenciador de Notas Fiscais" of the company's service invoices (model 999, whatever their
// direction), found by RPS or NFS-e number: their status history and the commands that update
// their status at the city, print, cancel, delete a pending RPS the city does not know and show
// the stored texts, each behind its right.
class TFRecebidosNFSe : public TGerenciadorRecebidos {
  Q_OBJECT

public:
  explicit TFRecebidosNFSe(QWidget* parent = nullptr);
  ~TFRecebidosNFSe() override;

  QWidget* pnlTitulo = nullptr;
  QLabel* lblTituloBarra = nullptr;  // the title bar's text (the heading is lblTitulo)
  QWidget *pnlSair, *pnlMaximizar;
  QRadioButton *rbRPS, *rbNFS;
  QPushButton *btnImprimir, *btnCancelar, *btnAtualizar, *btnDistribuir, *btnExcluir, *btnXMLNota, *btnXMLCan,
      *btnXMLRecebido, *btnFechar;

protected:
  std::string CondicaoFixa() const override;
  int Ambiente() const override;
  std::string CampoNumero() const override;
  bool eventFilter(QObject* obj, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void Cancelar();
  void Imprimir();
  void AtualizarStatus();
  void DistribuirXML();
  void Excluir();
  void VerXMLNFSe(QPushButton* botao, int direito, const char* campo);
  int NumeroRps();
  int Serie();
};

// "Motivo do Cancelamento": the reason an NFS-e is cancelled for, chosen from the city's list.
class TfMotivoCancelamentoView : public TFormBase {
  Q_OBJECT

public:
  explicit TfMotivoCancelamentoView(QWidget* parent = nullptr);
  ~TfMotivoCancelamentoView() override;

  void SetValue(const QString& aRPS);
  bool GetConfirmar() const { return FConfirmar; }
  QString GetMotivo() const;

  QWidget* pnlTitulo = nullptr;
  QLabel* lblTitulo = nullptr;
  QLabel* lblNotaFiscal;
  QComboBox* cbbMotivoCancelamento;
  QPushButton *btnAbortar, *btnConfirmar;

protected:
  bool eventFilter(QObject* obj, QEvent* e) override;

private:
  bool FConfirmar = false;
};

}  // namespace tarvo
