/*
 * Builds a list of corrections in FLinhas, which the caller reads through Linhas. The chosen type
 * decides which fields PrcSelCCeFields loads into the field combo, and Adicionar checks the input
 * against that load and against the rows already listed. Mostrar redraws the whole grid in sorted
 * order after a change, so a grid row and its position in FLinhas differ. Each grid row therefore
 * carries its FLinhas position, which LinhaAtual reads back for Excluir and for the text line
 * under the grid.
 */
#include "ui/cartas/FrmGeraDescCCe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/base/QtTexto.h"
#include "core/persistence/DmDao.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// True when the listed name begins with the chosen one, ignoring case. A listed "Peso Bruto"
// blocks "Peso", but a listed "Peso" does not block "Peso Bruto". An empty name would match every
// row, which is why Adicionar turns it away first.
bool MesmoCampo(const std::string& existente, const QString& campo) {
  return ParaQString(existente).startsWith(campo, Qt::CaseInsensitive);
}

}  // namespace

TFGeraDescCCe::TFGeraDescCCe(QWidget* parent, const std::vector<TCorrecaoCCe>& linhas)
    : TFFormPai(parent), FLinhas(linhas) {
  setObjectName(QStringLiteral("FGeraDescCCe"));
  setWindowTitle(QStringLiteral("Gera Descrições da CCe"));
  auto* l = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  cbTipo = new QComboBox(this);
  cbTipo->setObjectName(QStringLiteral("cbTipo"));
  cbTipo->addItems({QStringLiteral("Nota"), QStringLiteral("Item")});
  cbCampo = new QComboBox(this);
  cbCampo->setObjectName(QStringLiteral("cbCampo"));
  edItem = new QLineEdit(this);
  edItem->setObjectName(QStringLiteral("edItem"));
  // Up to three digits, so the number lies between 0 and 999 and toInt cannot overflow. An empty
  // edit passes the validator and is caught in Adicionar.
  edItem->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edItem));
  edCorrecao = new QLineEdit(this);
  edCorrecao->setObjectName(QStringLiteral("edCorrecao"));
  edCorrecao->setMaxLength(kTamanhoCorrecao);
  btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
  btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
  g->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 0, 0);
  g->addWidget(cbTipo, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Campo:"), this), 0, 2);
  g->addWidget(cbCampo, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Item: "), this), 0, 4);
  g->addWidget(edItem, 0, 5);
  g->addWidget(new QLabel(QStringLiteral("Correção:"), this), 1, 0);
  g->addWidget(edCorrecao, 1, 1, 1, 4);
  g->addWidget(btnAdicionar, 1, 5);
  g->setColumnStretch(3, 1);
  l->addLayout(g);
  grdLinhas = new QTableWidget(0, 4, this);
  grdLinhas->setObjectName(QStringLiteral("grdLinhas"));
  grdLinhas->setHorizontalHeaderLabels({QStringLiteral("*"), QStringLiteral("Tipo"), QStringLiteral("Item"), QStringLiteral("Campo")});
  grdLinhas->horizontalHeader()->setStretchLastSection(true);
  grdLinhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdLinhas->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdLinhas->setSelectionMode(QAbstractItemView::SingleSelection);
  l->addWidget(grdLinhas);
  edTextoLinha = new QLineEdit(this);
  edTextoLinha->setObjectName(QStringLiteral("edTextoLinha"));
  edTextoLinha->setReadOnly(true);
  l->addWidget(edTextoLinha);
  auto* b = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Adicionar turns it on once a row has gone in.
  btnOK->setEnabled(false);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
  btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
  b->addWidget(btnOK);
  b->addWidget(btnCancel);
  b->addStretch();
  b->addWidget(btnExcluir);
  l->addLayout(b);
  resize(640, 420);

  connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { PrcSelCCeFields(); });
  connect(btnAdicionar, &QPushButton::clicked, this, [this] {
    btnAdicionar->setEnabled(false);
    Adicionar();
    btnAdicionar->setEnabled(true);
  });
  connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Runs also when the grid is emptied. There is no current row then, LinhaAtual gives -1 and the
  // text line is cleared.
  connect(grdLinhas, &QTableWidget::currentCellChanged, this, [this] {
    const int i = LinhaAtual();
    edTextoLinha->setText(i < 0 ? QString() : ParaQString(FLinhas[static_cast<std::size_t>(i)].CCF_TEXTO));
  });
  // cbTipo got its entries before its signal was connected, so the first load has to be called by
  // hand.
  PrcSelCCeFields();
  Mostrar();
  cbTipo->setFocus();
}

TFGeraDescCCe::~TFGeraDescCCe() {
  if (DmDao) DmDao->cdsCCeField.Close();
}

// Walks the reopened rowset and keeps the names whose CCF_LOCAL equals the combo position, 0 for
// the note and 1 for an item. Changing the type clears the item number, and also the typed
// correction when the new type has fields.
void TFGeraDescCCe::PrcSelCCeFields() {
  const int local = cbTipo->currentIndex();
  // Adicionar calls this each time. Without this return the call would wipe the item and
  // correction just typed.
  if (FLocalCarregado == local) return;
  edItem->clear();
  edItem->setEnabled(false);
  cbCampo->clear();
  // Marked as not loaded until the loop has finished. If reading fails, the value stays -1, so the
  // next call tries again and Adicionar refuses to work on a partly filled combo.
  FLocalCarregado = -1;
  try {
    TRowSet& rs = DmDao->cdsCCeField;
    rs.Close();
    rs.Open();
    for (rs.First(); !rs.Eof(); rs.Next())
      if (rs.FieldByName("CCF_LOCAL").AsInteger() == local) cbCampo->addItem(ParaQString(rs.FieldByName("CCF_FIELD").AsString()));
    FLocalCarregado = local;
    if (cbCampo->count() > 0) {
      cbCampo->setCurrentIndex(0);
      edCorrecao->clear();
      // An item number makes sense only for type Item, and only when there is a field to go with
      // it.
      edItem->setEnabled(local == 1);
    }
  } catch (const std::exception&) {
    edItem->setEnabled(false);
  }
}

void TFGeraDescCCe::Adicionar() {
  // "Campo:" must hold the fields of the chosen type before anything is added.
  PrcSelCCeFields();
  const QString campo = cbCampo->currentText();
  // Ends silently when the load failed or the type has no fields.
  if (FLocalCarregado != cbTipo->currentIndex() || campo.isEmpty()) return;
  const bool item = cbTipo->currentIndex() == 1;
  const std::string tipo = item ? kTipoItem : kTipoNota;
  const int numero = item ? edItem->text().trimmed().toInt() : 0;
  if (item && edItem->text().trimmed().isEmpty()) {
    MostrarMensagem("Informe o Item", "ATENÇÃO", TMsgIcone::Informacao, this);
    edItem->setFocus();
    return;
  }
  // The item number counts only for item rows: the same field may be listed for items 1 and 2, but
  // only once for item 1. For the note the field alone decides.
  const bool repetida = std::any_of(FLinhas.begin(), FLinhas.end(), [&](const TCorrecaoCCe& l) {
    return l.CCF_TIPO == tipo && (!item || l.CCF_CODITEM == numero) && MesmoCampo(l.CCF_CAMPO, campo);
  });
  if (repetida) {
    MostrarMensagem("Este registro ja esta na lista", "ATENÇÃO", TMsgIcone::Informacao, this);
    return;
  }
  if (edCorrecao->text().trimmed().isEmpty()) {
    MostrarMensagem("Informe a correção", "ATENÇÃO", TMsgIcone::Informacao, this);
    return;
  }
  TCorrecaoCCe l;
  l.CCF_CODITEM = edItem->isEnabled() ? numero : 0;
  l.CCF_TIPO = tipo;
  l.CCF_CAMPO = DeQString(campo);
  // Taken before push_back, so with two rows in the list the new one gets 3.
  l.CMP_INDEX = static_cast<int>(FLinhas.size()) + 1;
  l.CCF_TEXTO = DeQString(edCorrecao->text().left(kTamanhoCorrecao));
  FLinhas.push_back(l);
  btnOK->setEnabled(true);
  edItem->clear();
  edCorrecao->clear();
  Mostrar();
  cbTipo->setFocus();
}

void TFGeraDescCCe::Excluir() {
  const int i = LinhaAtual();
  if (i < 0) return;
  // LinhaAtual gave a position in FLinhas, not a grid row. The positions stored in the grid are
  // out of date from here until Mostrar rebuilds it.
  FLinhas.erase(FLinhas.begin() + i);
  Mostrar();
}

int TFGeraDescCCe::LinhaAtual() const {
  const int r = grdLinhas->currentRow();
  // The item is missing when a row exists but its first cell has not been set yet.
  if (r < 0 || !grdLinhas->item(r, 0)) return -1;
  return grdLinhas->item(r, 0)->data(Qt::UserRole).toInt();
}

// The grid lists the note's rows first, then the items by number.
void TFGeraDescCCe::Mostrar() {
  // Sorts positions instead of the rows themselves, because FLinhas has to keep the order of
  // addition for Linhas.
  std::vector<int> ordem(FLinhas.size());
  for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = static_cast<int>(i);
  std::stable_sort(ordem.begin(), ordem.end(), [this](int a, int b) {
    const TCorrecaoCCe& x = FLinhas[static_cast<std::size_t>(a)];
    const TCorrecaoCCe& y = FLinhas[static_cast<std::size_t>(b)];
    // Descending on the type text, so the note's rows lead as long as kTipoNota compares greater
    // than kTipoItem. Rows added as item 12, note, item 3 are shown as note, item 3, item 12. The
    // stable sort keeps rows with equal type and number in the order they were added.
    if (x.CCF_TIPO != y.CCF_TIPO) return x.CCF_TIPO > y.CCF_TIPO;
    return x.CCF_CODITEM < y.CCF_CODITEM;
  });
  grdLinhas->setRowCount(0);
  for (int i : ordem) {
    const TCorrecaoCCe& l = FLinhas[static_cast<std::size_t>(i)];
    const int r = grdLinhas->rowCount();
    grdLinhas->insertRow(r);
    auto* indice = new QTableWidgetItem(QString::number(l.CMP_INDEX));
    // The link back to FLinhas. The visible CMP_INDEX is only a label and is not used to find the
    // row.
    indice->setData(Qt::UserRole, i);
    grdLinhas->setItem(r, 0, indice);
    grdLinhas->setItem(r, 1, new QTableWidgetItem(ParaQString(l.CCF_TIPO)));
    grdLinhas->setItem(r, 2, new QTableWidgetItem(l.CCF_TIPO == kTipoItem ? QString::number(l.CCF_CODITEM) : QString()));
    grdLinhas->setItem(r, 3, new QTableWidgetItem(ParaQString(l.CCF_CAMPO)));
  }
  // Selecting the first row also fills the text line through currentCellChanged.
  if (grdLinhas->rowCount() > 0) grdLinhas->setCurrentCell(0, 0);
  else edTextoLinha->clear();
}

}  // namespace tarvo
