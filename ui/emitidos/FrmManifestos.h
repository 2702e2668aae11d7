#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/cycle/ManifestoMDFe.h"
#include "ui/widgets/FormBase.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QUrl;

namespace tarvo {

// "Gerenciar MDF-e": the manifests issued in the environment configured, newest first, each
// with its state (pendente, rejeitado, aberto, encerrado, cancelado) and the history of the
// current one. An open manifest offers its closing, the inclusion of a driver or of an NF-e and
// its cancellation; an authorised one its DAMDFE, marked closed or cancelled as it stands.
class TfManifestos : public TFormBase {
  Q_OBJECT

public:
  explicit TfManifestos(QWidget* parent = nullptr);
  ~TfManifestos() override;

  // The list read again, the cursor kept on the manifest it was on.
  void Atualizar();
  // The closing asks the municipality's code (its first two digits are its state's) and the
  // date; the driver asks the CPF and the name; the cancellation a justification of at least
  // 15 characters and a confirmation.
  void Encerrar();
  void IncluirCondutor();
  // The inclusion of an NF-e asks its key, then the municipality where it is loaded and the one
  // where it is unloaded, each by its code and its name.
  void IncluirNFe();
  void Cancelar();
  void VisualizarDAMDFE();

  const std::vector<TLinhaMDFe>& Linhas() const { return FLinhas; }
  // The manifest of the current row; nullptr when the list is empty.
  const TLinhaMDFe* Atual() const;

  // Opens the DAMDFE written (tests replace it).
  static std::function<bool(const QUrl&)> AbrirNoDesktop;

  QTableWidget *grdManifestos, *grdHistorico;
  QLabel* lbAmbiente;
  QPushButton *btnAtualizar, *btnEncerrar, *btnCondutor, *btnNFe, *btnCancelar, *btnVisualizar, *btnFechar;

private:
  void MostrarHistorico();
  // The commands that fit the current manifest's state enabled, the others disabled.
  void HabilitarComandos();
  // The command on the current manifest when it is open and the user holds the right; the list
  // read again after it, whatever came of it.
  void NoAberto(QPushButton* botao, int direito, const std::function<void(const TLinhaMDFe&)>& comando);
  std::vector<TLinhaMDFe> FLinhas;
};

}  // namespace tarvo
