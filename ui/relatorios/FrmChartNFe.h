#pragma once

#include <string>
#include <vector>

#include "ui/relatorios/ConsultaRelatorio.h"
#include "ui/widgets/FormBase.h"

class QChart;
class QChartView;
class QFrame;
class QPushButton;

namespace tarvo {

// The statistics chart: authorised and cancelled notes per period, as bars, from the
// statement the reports window built.
class TFChartNFe : public TFormBase {
  Q_OBJECT

public:
  explicit TFChartNFe(QWidget* parent = nullptr);
  ~TFChartNFe() override;

  // Runs the statement and draws its rows, in their order. No row: "Registro não encontrado."
  // and false.
  bool FncPopularRegistro(const TConsultaRelatorio& consulta);
  void Imprimir();

  // The chart's points, as drawn.
  const std::vector<std::string>& Rotulos() const { return FRotulos; }
  const std::vector<int>& Autorizados() const { return FAutorizados; }
  const std::vector<int>& Cancelados() const { return FCancelados; }

  QFrame* pnlTopo;
  QPushButton *btnImprimir, *btnFechar;
  QChartView* DBChart1;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Desenhar();
  std::vector<std::string> FRotulos;
  std::vector<int> FAutorizados, FCancelados;
};

}  // namespace tarvo
