#pragma once

#include <string>
#include <vector>

#include "ui/widgets/FormBase.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvo {

// "Inutilizar número de notas fiscais": the holes in the numbering of the company's issued
// NF-e of one series, and their invalidation at the tax authority. Only NF-e (model 55)
// numbers count: an NFC-e of the same series and number does not fill an NF-e hole.
class TfInutilizar : public TFormBase {
  Q_OBJECT

public:
  explicit TfInutilizar(QWidget* parent = nullptr);
  ~TfInutilizar() override;

  struct TFaixa {
    int Serie = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    bool Marcar = true;
  };

  void Buscar();
  void Inutilizar();
  // The "*" key of the grid: marks or unmarks the current range.
  void AlternarMarca();
  const std::vector<TFaixa>& Faixas() const { return cdsInu; }

  // The answer file of an invalidated range: the archive's "nfe_saida/geral/inu" folder of the
  // day, "E" + CNPJ + "S" + series + "_DE_" + first + "_até_" + last + "-Inutilizada.xml".
  static std::string ArquivoInutilizacao(const std::string& raiz, const std::string& cnpj, const TFaixa& faixa);

  QSpinBox *edSerie, *edNotaIni, *edNotaFim;
  QLineEdit* edJustificativa;
  QTableWidget* grdInu;
  QPushButton *btnBuscar, *btnInutilizar;

protected:
  bool TeclaPrevia(QWidget* alvo, QKeyEvent* e) override;

private:
  void MostrarFaixas();
  std::vector<TFaixa> cdsInu;
};

}  // namespace tarvo
