/*
 * Lists the batches sent within a date range and gives access to their stored XML and protocols.
 * The grid only displays: the field values come from the shared set DmView->cdsLote, whose cursor
 * IrParaLinha moves whenever the current row changes. VerXML and ObterProtocolo therefore read
 * whichever batch the cursor stands on. The commands that bring in protocols end with Reabrir, so
 * the grid shows the new values.
 */
#include "ui/emitidos/FrmLotes.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/QtTexto.h"
#include "core/cycle/RetornoLote.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/emitidos/FrmViewXML.h"

namespace tarvo {

namespace {

// The lots window's own right; the commands that call the authority or change the batches'
// results check it again.
constexpr int fcLotes = 32;

// Used both to create the grid and to fill it, so headings and fields stay in step; a column added
// here appears in both.
const std::vector<TColunaGrade> kColunasLotes = {
    {"Lote", "ALOTE"},         {"Data", "DATA"},         {"Hora", "HORA"},
    {"DH Recibo", "RECIBO_DH"}, {"Número do Recibo", "NREC"}, {"DH Protocolo", "PROTOCOLO_DH"},
    {"Tarvo Processado", "TARVO_DH"},
};

// DATA and HORA are matched by their whole name, while the "_DH" ending covers RECIBO_DH,
// PROTOCOLO_DH and TARVO_DH. The length test comes first because size() - 3 would wrap around for
// a shorter name. Null gives an empty cell.
QString FormatarCampoLote(const std::string& campo, TRowSet& rs) {
  TCampo c = rs.FieldByName(campo);
  if (c.IsNull()) return {};
  const QVariant v = c.Valor();
  if (campo == "DATA") return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  if (campo == "HORA") return v.toTime().toString(QStringLiteral("hh:mm:ss"));
  if (campo.size() > 3 && campo.compare(campo.size() - 3, 3, "_DH") == 0)
    return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
  return ParaQString(c.AsString());
}

}  // namespace

TfLotes::TfLotes(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Lotes Enviados"));
  resize(900, 560);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("LOG DE LOTES"), this));
  auto* datas = new QHBoxLayout;
  edDTIni = new QDateEdit(QDate::currentDate(), this);
  edDTFim = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* d : {edDTIni, edDTFim}) {
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
  }
  datas->addWidget(new QLabel(QStringLiteral("Data de Emissão"), this));
  datas->addWidget(edDTIni);
  datas->addWidget(edDTFim);
  datas->addStretch();
  layout->addLayout(datas);
  grdLotes = NovaGrade(this, kColunasLotes);
  layout->addWidget(grdLotes, 1);
  auto* botoes = new QHBoxLayout;
  btnEnviado = new QPushButton(QStringLiteral("Enviado"), this);
  btnRecibo = new QPushButton(QStringLiteral("Recibo"), this);
  btnProtocolos = new QPushButton(QStringLiteral("Protocolos"), this);
  btnProcProtocol = new QPushButton(QStringLiteral("Proc. Protocol"), this);
  btnGetProtocol = new QPushButton(QStringLiteral("Get Protocol"), this);
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  for (QPushButton* b : {btnEnviado, btnRecibo, btnProtocolos, btnProcProtocol, btnGetProtocol, btnFechar})
    botoes->addWidget(b);
  layout->addLayout(botoes);
  connect(btnEnviado, &QPushButton::clicked, this, [this] { VerXML(btnEnviado, "ENV_LOTE"); });
  connect(btnRecibo, &QPushButton::clicked, this, [this] { VerXML(btnRecibo, "RET_RECIBO"); });
  connect(btnProtocolos, &QPushButton::clicked, this, [this] { VerXML(btnProtocolos, "RET_PROTOCOLO"); });
  connect(btnProcProtocol, &QPushButton::clicked, this, [this] { ProcessarProtocolos(); });
  connect(btnGetProtocol, &QPushButton::clicked, this, [this] { ObterProtocolo(); });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
  // Connected before Selecionar, so a change of current row made while the grid is first filled
  // also moves the cursor.
  connect(grdLotes, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) { IrParaLinha(linha); });
  // Caught here so that a failed query shows its message and the window still opens, with the
  // error not leaving the constructor.
  try {
    Selecionar();
  } catch (const std::exception& e) {
    MostrarErro(e.what(), this);
  }
}

TfLotes::~TfLotes() {
  // The set is shared and outlives the window, so it is closed here; the test covers the case
  // where DmView is already gone.
  if (DmView) DmView->cdsLote.Close();
}

// Both dates are included and the highest batch number comes first. The command and parameters set
// here are the ones Reabrir runs again, so this must be called before it.
void TfLotes::Selecionar() {
  TRowSet& rs = DmView->cdsLote;
  rs.Close();
  rs.SetCommandText("SELECT * FROM LOTE WHERE DATA BETWEEN :DTINI AND :DTFIM AND TPAMB = :TPAMB ORDER BY ALOTE DESC");
  rs.SetParametro("DTINI", edDTIni->date());
  rs.SetParametro("DTFIM", edDTFim->date());
  rs.SetParametro("TPAMB", AmbienteNFe());
  rs.Open();
  PreencherGrade(grdLotes, rs, kColunasLotes, FormatarCampoLote, "ALOTE");
}

// Closing and opening runs the same query again, which picks up what TarvoProc has written to the
// batches.
void TfLotes::Reabrir() {
  TRowSet& rs = DmView->cdsLote;
  rs.Close();
  rs.Open();
  PreencherGrade(grdLotes, rs, kColunasLotes, FormatarCampoLote, "ALOTE");
}

// Reaches the row by counting from the start: row 3 is First followed by three Next. This holds
// only while the grid shows the records in the order of the set, so sorting the grid alone would
// make the commands act on another batch.
void TfLotes::IrParaLinha(int linha) {
  TRowSet& rs = DmView->cdsLote;
  if (!rs.Active() || rs.IsEmpty() || linha < 0) return;
  rs.First();
  for (int i = 0; i < linha && !rs.Eof(); ++i) rs.Next();
}

// The lambda captures the pointer itself, so campo must outlive the command; the callers pass
// string literals. A blank field opens no viewer.
void TfLotes::VerXML(QPushButton* botao, const char* campo) {
  ExecutarComando(botao, [this, campo] {
    TRowSet& rs = DmView->cdsLote;
    if (!rs.Active() || rs.IsEmpty()) return;
    const std::string xml = rs.FieldByName(campo).AsString();
    if (Trim(xml).empty()) return;
    TfViewXML visualizador(this);
    visualizador.CarregarXML(xml);
    visualizador.exec();
  });
}

// The button is handled by hand because its final state depends on the exit: on after a refused
// right or a success, off after an error.
void TfLotes::ProcessarProtocolos() {
  btnProcProtocol->setEnabled(false);
  try {
    if (!PermiteFuncao(fcLotes)) {
      btnProcProtocol->setEnabled(true);
      return;
    }
    TarvoProc();
    Reabrir();
  } catch (const std::exception& e) {
    // The button stays off until the window is opened again: the results need a look first.
    MostrarErro(e.what(), this);
    return;
  }
  btnProcProtocol->setEnabled(true);
}

void TfLotes::ObterProtocolo() {
  ExecutarComando(btnGetProtocol, [this] {
    if (!PermiteFuncao(fcLotes)) return;
    TRowSet& rs = DmView->cdsLote;
    // The receipt is copied out while the cursor is on the chosen batch, before Reabrir closes the
    // set. A closed or empty set ends in the same message as a batch without a receipt.
    const std::string recibo = rs.Active() && !rs.IsEmpty() ? Trim(rs.FieldByName("NREC").AsString()) : "";
    if (recibo.empty()) throw EZUReException("Este lote não possui recibo");
    nfe::TNFeRecibo& consulta = dmNfe->RAVuZEv().WebServices().Recibo();
    // The receipt must be set before Executar, because the service object is shared and could
    // otherwise still carry the number of an earlier query. TarvoProc comes next and Reabrir last,
    // so the grid is read after the processing.
    consulta.SetRecibo(recibo);
    consulta.Executar();
    TarvoProc();
    Reabrir();
  });
}

}  // namespace tarvo
