/*
 * Draws two bars per period, authorised and cancelled notes, from the rows of a statement it is
 * handed, and prints the result on request. FncPopularRegistro runs the statement and fills three
 * parallel vectors; Desenhar turns them into a new chart and hands it to the view; Imprimir
 * renders that view onto a page. Opening the window loads nothing, so the caller populates it
 * first and shows it when the answer is true.
 */
#include "ui/relatorios/FrmChartNFe.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "core/base/QtTexto.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/RowSet.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TFChartNFe::TFChartNFe(QWidget* parent)
    : TFormBase(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint) {
  setWindowTitle(QStringLiteral("Gráfico de estatística"));
  resize(1000, 640);
  auto* layout = new QVBoxLayout(this);
  pnlTopo = new QFrame(this);
  auto* topo = new QHBoxLayout(pnlTopo);
  btnImprimir = new QPushButton(QStringLiteral("Imprimir"), pnlTopo);
  btnFechar = new QPushButton(QStringLiteral("&Fechar"), pnlTopo);
  topo->addWidget(btnImprimir);
  topo->addWidget(btnFechar);
  topo->addStretch(1);
  layout->addWidget(pnlTopo);
  DBChart1 = new QChartView(this);
  DBChart1->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(DBChart1, 1);
  // Hidden until the window shows, so nothing is drawn half-filled.
  pnlTopo->hide();
  DBChart1->hide();
  connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutarComando(btnImprimir, [this] { Imprimir(); }); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

TFChartNFe::~TFChartNFe() = default;

void TFChartNFe::showEvent(QShowEvent* e) {
  TFormBase::showEvent(e);
  pnlTopo->show();
  DBChart1->show();
}

// The vectors are cleared before the test for rows, so after false they are empty and Desenhar has
// not run.
bool TFChartNFe::FncPopularRegistro(const TConsultaRelatorio& consulta) {
  TRowSet rs(DmConnect->dbxConexao, "CDSSQLNFe", "", {}, consulta.Sql);
  for (const auto& [nome, valor] : consulta.Parametros) rs.SetParametro(nome, valor);
  rs.Open();
  FRotulos.clear();
  FAutorizados.clear();
  FCancelados.clear();
  if (rs.IsEmpty()) {
    MostrarMensagem("Registro não encontrado.", "Atenção", TMsgIcone::Informacao, this);
    return false;
  }
  // The three vectors grow together, so index i means the same period in each of them; Desenhar
  // relies on that.
  for (rs.First(); !rs.Eof(); rs.Next()) {
    const QVariant periodo = rs.FieldByName("EMISSAO").Valor();
    // A day comes as a date; a month or a year as the text the statement wrote.
    FRotulos.push_back(periodo.metaType().id() == QMetaType::QDate
                           ? DeQString(periodo.toDate().toString(QStringLiteral("dd/MM/yyyy")))
                           : DeQString(periodo.toString().trimmed()));
    FAutorizados.push_back(rs.FieldByName("SIT_AUT").AsInteger());
    FCancelados.push_back(rs.FieldByName("SIT_CANC").AsInteger());
  }
  Desenhar();
  return true;
}

void TFChartNFe::Desenhar() {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("Gráfico de Colunas"));
  auto* autorizado = new QBarSet(QStringLiteral("Autorizado"));
  autorizado->setColor(QColor(128, 128, 255));
  auto* cancelado = new QBarSet(QStringLiteral("Cancelado"));
  cancelado->setColor(Qt::red);
  QStringList rotulos;
  int maximo = 0;
  for (std::size_t i = 0; i < FRotulos.size(); ++i) {
    rotulos << ParaQString(FRotulos[i]);
    *autorizado << FAutorizados[i];
    *cancelado << FCancelados[i];
    maximo = std::max({maximo, FAutorizados[i], FCancelados[i]});
  }
  auto* series = new QBarSeries;
  series->append(autorizado);
  series->append(cancelado);
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
  series->setLabelsFormat(QStringLiteral("@value"));
  autorizado->setLabelColor(Qt::black);
  cancelado->setLabelColor(Qt::white);
  // The series has to be in the chart before attachAxis can bind an axis to it, and each axis is
  // likewise added before it is attached. The chart owns what it is given.
  chart->addSeries(series);
  auto* eixoX = new QBarCategoryAxis;
  eixoX->append(rotulos);
  chart->addAxis(eixoX, Qt::AlignBottom);
  series->attachAxis(eixoX);
  auto* eixoY = new QValueAxis;
  // Whole counts: a tick at every unit up to ten, wider steps above.
  const int passo = std::max(1, (maximo + 9) / 10);
  // The top is the first multiple of passo strictly above the largest count, so the tallest bar
  // never touches the edge. With maximo 37, passo is 46 / 10 = 4 and the top is (41 / 4) * 4 = 40;
  // with maximo 0 they are 1 and 1, which keeps the range from being empty.
  eixoY->setRange(0, ((maximo + passo) / passo) * passo);
  eixoY->setTickType(QValueAxis::TicksDynamic);
  eixoY->setTickAnchor(0);
  eixoY->setTickInterval(passo);
  eixoY->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(eixoY, Qt::AlignLeft);
  series->attachAxis(eixoY);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  // setChart gives the previous chart back to the caller instead of deleting it, so it is freed
  // here, once the view no longer uses it.
  QChart* anterior = DBChart1->chart();
  DBChart1->setChart(chart);
  delete anterior;
}

void TFChartNFe::Imprimir() {
  if (!PermiteFuncao(UCFuncao::Relatorios)) return;
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setPageOrientation(QPageLayout::Landscape);
  // Constructing the painter starts the print job, so the orientation has to be set before this
  // line. The painter is declared after the printer and is therefore destroyed first, which ends
  // the job.
  QPainter p(&impressora);
  const QRect pagina = p.viewport();
  // Margins of 15 % left and right, 20 % top and bottom.
  const QRect area(pagina.width() * 15 / 100, pagina.height() * 20 / 100, pagina.width() * 70 / 100,
                   pagina.height() * 60 / 100);
  // The view is scaled into the area with its proportions kept, so it may fill just one of the two
  // dimensions.
  DBChart1->render(&p, area);
}

}  // namespace tarvo
