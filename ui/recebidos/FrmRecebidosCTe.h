#pragma once

#include "ui/recebidos/GerenciadorRecebidos.h"

class QPushButton;

namespace tarvo {

// "Gerenciador de Notas Fiscais" of the CT-e that carriers issued to the company (received,
// of the CT-e component's environment): their status history and the per-document commands,
// each behind its right.
class TFRecebidosCTe : public TGerenciadorRecebidos {
  Q_OBJECT

public:
  explicit TFRecebidosCTe(QWidget* parent = nullptr);
  ~TFRecebidosCTe() override;

  // "Consultar Sefaz", "Chave de Acesso", "Visualizar DACTe" and "Distribuir XML" together;
  // the XML commands stay enabled.
  void EnabledButtons(bool pEnabled);

  QPushButton *btnConsultar, *btnChave, *btnVisualizar, *btnDistribuir, *btnXMLNota, *btnXMLCan, *btnFechar;

protected:
  std::string CondicaoFixa() const override;
  int Ambiente() const override;
  void AposBusca(bool comLinhas) override;

private:
  void VisualizarDACTe();
  void DistribuirXML();
};

}  // namespace tarvo
