#pragma once

#include <functional>
#include <string>

#include "ui/relatorios/ConsultaRelatorio.h"
#include "ui/widgets/FormBase.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvo {

class TListaRelatorio;
class TFChartNFe;

// "Relatório de Nota Fiscal Eletrônica": one of the report kinds over the stored documents,
// narrowed by filters and ordered, shown as a printed list or as the statistics chart.
class TFRelatNFe : public TFormBase {
  Q_OBJECT

public:
  explicit TFRelatNFe(QWidget* parent = nullptr);
  ~TFRelatNFe() override;

  // The filters as the window holds them.
  TFiltrosRelatorio Filtros() const;
  void Processa();
  void Limpa();

  // The statement and the title of the last run.
  TConsultaRelatorio AStrSQL;
  std::string AStrRepTitle;

  // How a run shows its result (the preview and the chart are modal); replaceable for runs
  // without a user.
  static std::function<void(TListaRelatorio& lista, QWidget* pai)> MostrarLista;
  static std::function<void(TFChartNFe& grafico)> MostrarGrafico;

  QComboBox* cbRelatorio;
  QGroupBox *gbNumero, *gbData, *gbGrafico;
  QLineEdit *edNumeroDe, *edNumeroAte, *edDataDe, *edDataAte;
  QLineEdit *edDocumento, *edSerie, *edUsuario;
  QComboBox *cbAmbiente, *cbContingencia, *cbTipoNFe, *cbModelo, *cbOrdem, *cbGranularidade;
  QRadioButton *rbDescendente, *rbAscendente;
  QLineEdit *edPeriodoDe, *edPeriodoAte;
  QPushButton *btnProcessa, *btnLimpa, *btnCancelar;

private:
  TTipoRelatorio Tipo() const;
  void TipoEscolhido();
  void ReiniciarPeriodo();
  void Executar();
  // A date field's value; -1 when it holds a date that does not exist.
  static TDateTime LerData(const QLineEdit* campo, bool& valida);
};

}  // namespace tarvo
