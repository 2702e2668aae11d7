#pragma once

#include <functional>
#include <string>

#include "ui/recebidos/GerenciadorRecebidos.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tarvo {

class TSmartComboBox;

// "Gerenciador de Notas Fiscais - Recebidas": the NF-e and NFC-e that suppliers issued to the
// company (received, of the issuing component's environment), their status history and
// recipient manifestations, and the per-note commands, each behind its right.
class TfRecebidos : public TGerenciadorRecebidos {
  Q_OBJECT

public:
  explicit TfRecebidos(QWidget* parent = nullptr);
  ~TfRecebidos() override;

  // The eight per-note commands together ("Buscar" and "Fechar" are not touched).
  void EnabledButtons(bool pEnabled);

  QTabWidget* Abas;
  QTableWidget* DBGrid3;
  QPushButton *btnCCe, *btnConsultar, *btnManifesto, *btnChave, *btnVisualizar, *btnXMLNota, *btnDistribuir,
      *btnXMLCan, *btnFechar;

  // The correction-letter list of the open note, its new and resend commands disabled.
  static std::function<void(QWidget* parent)> MenuCCe;
  // The pause before the search that follows a distribution (tests shorten it).
  static std::function<void(int ms)> Esperar;

protected:
  std::string CondicaoFixa() const override;
  int Ambiente() const override;
  void AposBusca(bool comLinhas) override;
  void MostrarDetalhes() override;

private:
  void ConsultarSefaz();
  void DistribuirXML();
  void VisualizarDANFE();
  void CartaCorrecao();
  void Manifesto();
};

// "Manifesto do destinátario": one of the four recipient-manifestation events for the note of
// the key, with a justification for "Operação não realizada", sent by ManifestoNFe. Raises
// "Nota não localizada" when the key has no row.
class TfManifesto : public TFormBase {
  Q_OBJECT

public:
  TfManifesto(QWidget* parent, const std::string& chave);
  ~TfManifesto() override;

  void Confirmar();

  QLabel *lblNota, *lblEmissao, *lblEmitente, *lblCNPJ;
  TSmartComboBox* cbxOpcao;
  QLabel* lblJustificativa;
  QPlainTextEdit* edtJustificativa;
  QPushButton *btnOK, *btnCancelar;
  const std::string FchNfe;

private:
  void OpcaoEscolhida();
};

}  // namespace tarvo
