/*
 * Lets the user pick rights from a filtered grid and gives the registers the helpers for their own
 * rights grid. Filtrar rebuilds the rows from the filters, less the codes in lFunJaTem; the
 * marking commands write an "X" in the last column, and Confirmar turns the marked rows into
 * lFunCod. AdicionarNaGrade runs the whole path: it must fill lFunJaTem before exec and read
 * lFunCod after it. Marks live only in the grid cells, so filtering again drops them.
 */
#include "ui/usercontrol/FrmBuscaFuncao.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/usercontrol/ControlesUC.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// The order must match the header labels, and the first three also follow the columns of the
// SELECT in Filtrar.
enum { ColModulo, ColCodigo, ColFuncao, ColMarca };

}  // namespace

TfrmBuscaFuncao::TfrmBuscaFuncao(TUserControl* uc, QWidget* parent) : TFormBase(parent), UserControl(uc) {
  setObjectName(QStringLiteral("frmBuscaFuncao"));
  setWindowTitle(QStringLiteral("Localizar uma função"));

  cbModulo = new QComboBox(this);
  cbModulo->setObjectName(QStringLiteral("cbModulo"));
  // The blank entry carries an invalid QVariant; Filtrar tests for that and leaves the module
  // condition out.
  cbModulo->addItem(QString(), QVariant());
  {
    // The enclosing block ends the query, and with it its result set, as soon as the list is
    // filled.
    QSqlQuery q = uc->AbrirSQL(QStringLiteral("SELECT MODCOD, MODNOME FROM UCMODULO ORDER BY MODNOME"));
    while (q.next()) cbModulo->addItem(q.value(1).toString(), q.value(0));
  }
  edFuncao = new QLineEdit(this);
  edFuncao->setObjectName(QStringLiteral("edFuncao"));
  CaixaAlta(edFuncao);
  edCodigo = new QLineEdit(this);
  edCodigo->setObjectName(QStringLiteral("edCodigo"));
  edCodigo->setMaxLength(4);
  // Whole numbers from 0 to 9999 only, so the toInt in Filtrar cannot overflow.
  edCodigo->setValidator(new QIntValidator(0, 9999, edCodigo));
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
  btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));

  grid = new QTableWidget(0, 4, this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setHorizontalHeaderLabels({QStringLiteral("Modulo"), QStringLiteral("Código"), QStringLiteral("Função"),
                                   QStringLiteral("Marca")});
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->setColumnWidth(ColModulo, 160);
  grid->setColumnWidth(ColCodigo, 60);
  grid->setColumnWidth(ColFuncao, 280);
  grid->setColumnWidth(ColMarca, 50);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

  auto* filtro = new QHBoxLayout;
  filtro->addWidget(new QLabel(QStringLiteral("Modulo"), this));
  filtro->addWidget(cbModulo, 1);
  filtro->addWidget(new QLabel(QStringLiteral("Função"), this));
  filtro->addWidget(edFuncao, 2);
  filtro->addWidget(new QLabel(QStringLiteral("Código"), this));
  filtro->addWidget(edCodigo);
  filtro->addWidget(btnFiltrar);
  auto* dicas = new QHBoxLayout;
  for (const char* d : {"F4 - Marca / Desmarca", "F5 - Marca Tudo", "F6 - Desmarca Tudo"})
    dicas->addWidget(new QLabel(QString::fromUtf8(d), this));
  dicas->addStretch();
  dicas->addWidget(btnOK);
  dicas->addWidget(btnCancelar);
  auto* raiz = new QVBoxLayout(this);
  raiz->addLayout(filtro);
  raiz->addWidget(grid, 1);
  raiz->addLayout(dicas);
  resize(640, 420);

  connect(btnFiltrar, &QPushButton::clicked, this, &TfrmBuscaFuncao::Filtrar);
  connect(btnOK, &QPushButton::clicked, this, &TfrmBuscaFuncao::Confirmar);
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmBuscaFuncao::reject);
  // The cell coordinates are not needed: the click has already made its row the current one, which
  // is the row Marcar works on.
  connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Marcar(); });
}

TfrmBuscaFuncao::~TfrmBuscaFuncao() = default;

// Builds one SELECT from the filters that are filled in. WHERE 1=1 lets each condition be appended
// with its own AND, whichever come before it. Code 12 with name CAD adds "AND F.FUNCOD = :FUNCOD
// AND F.FUNNOME LIKE :FUNNOME", bound to 12 and "%CAD%".
void TfrmBuscaFuncao::Filtrar() {
  QString sql = QStringLiteral("SELECT M.MODNOME, F.FUNCOD, F.FUNNOME FROM UCFUNCOES F "
                               "JOIN UCMODULO M ON M.MODCOD = F.MODCOD WHERE 1=1");
  TParametrosSQL p;
  if (cbModulo->currentData().isValid()) {
    sql += QStringLiteral(" AND F.MODCOD = :MODCOD");
    p.push_back({":MODCOD", cbModulo->currentData()});
  }
  // The test is on the text, not on the number, so a typed 0 still filters by code 0.
  if (!edCodigo->text().isEmpty()) {
    sql += QStringLiteral(" AND F.FUNCOD = :FUNCOD");
    p.push_back({":FUNCOD", edCodigo->text().toInt()});
  }
  if (!edFuncao->text().isEmpty()) {
    sql += QStringLiteral(" AND F.FUNNOME LIKE :FUNNOME");
    p.push_back({":FUNNOME", QLatin1Char('%') + edFuncao->text() + QLatin1Char('%')});
  }
  // One placeholder per code held; the names are built here, the codes are bound.
  if (!lFunJaTem.empty()) {
    // With codes 7 and 12 held, the clause becomes NOT IN (:J0, :J1). An empty list must skip it,
    // because NOT IN () is not valid in standard SQL.
    QStringList marcas;
    for (std::size_t i = 0; i < lFunJaTem.size(); ++i) {
      const QString nome = QStringLiteral(":J%1").arg(i);
      marcas << nome;
      p.push_back({nome, lFunJaTem[i]});
    }
    sql += QStringLiteral(" AND F.FUNCOD NOT IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  sql += QStringLiteral(" ORDER BY M.MODNOME, F.FUNNOME");

  grid->setRowCount(0);
  QSqlQuery q = UserControl->AbrirSQL(sql, p);
  while (q.next()) {
    const int r = grid->rowCount();
    grid->insertRow(r);
    grid->setItem(r, ColModulo, Celula(q.value(0).toString()));
    grid->setItem(r, ColCodigo, Celula(q.value(1).toInt()));
    grid->setItem(r, ColFuncao, Celula(q.value(2).toString()));
    // An unmarked row holds a single space; the readers compare with "X", so other text counts as
    // unmarked.
    auto* marca = Celula(QStringLiteral(" "));
    QFont f = marca->font();
    f.setBold(true);
    marca->setFont(f);
    marca->setForeground(Qt::red);
    marca->setTextAlignment(Qt::AlignCenter);
    grid->setItem(r, ColMarca, marca);
  }
  // Marcar and Confirmar both give up without a current row, so the first one is selected as soon
  // as there are rows.
  if (grid->rowCount() > 0) grid->setCurrentCell(0, ColModulo);
  grid->setFocus();
}

// Flips the mark of the current row. Filtrar gives each row it inserts a mark cell, so the item
// exists for those rows.
void TfrmBuscaFuncao::Marcar() {
  const int r = grid->currentRow();
  if (r < 0) return;
  QTableWidgetItem* m = grid->item(r, ColMarca);
  m->setText(m->text() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X"));
}

void TfrmBuscaFuncao::MarcarTudo(bool marca) {
  for (int r = 0; r < grid->rowCount(); ++r) grid->item(r, ColMarca)->setText(marca ? QStringLiteral("X") : QStringLiteral(" "));
}

// Closes the dialog only when there is a current row and at least one mark; the current row by
// itself is not taken as a choice. The codes follow the grid, thus module name first and function
// name second. Until this point lFunCod is untouched.
void TfrmBuscaFuncao::Confirmar() {
  if (grid->currentRow() < 0) return;
  std::vector<int> marcados;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, ColMarca)->text() == QLatin1String("X"))
      marcados.push_back(grid->item(r, ColCodigo)->data(Qt::DisplayRole).toInt());
  if (marcados.empty()) return;
  lFunCod = std::move(marcados);
  accept();
}

// Emptying lFunCod is how the caller learns of a cancel, since AdicionarNaGrade does not look at
// the result of exec.
void TfrmBuscaFuncao::reject() {
  lFunCod.clear();
  QDialog::reject();
}

// Enter inside the grid confirms the choice. The ancestor test is needed because the widget passed
// in may be a child of the table, such as its viewport. False leaves Enter elsewhere to the
// caller.
bool TfrmBuscaFuncao::TratarEnter(QWidget* alvo) {
  if (alvo == grid || grid->isAncestorOf(alvo)) {
    Confirmar();
    return true;
  }
  return false;
}

// The function keys act on the grid whatever widget alvo is, so marking works while a filter field
// has the focus. True reports the key as used; the rest goes to the base form.
bool TfrmBuscaFuncao::TeclaPrevia(QWidget* alvo, QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F4:
      Marcar();
      return true;
    case Qt::Key_F5:
      MarcarTudo(true);
      return true;
    case Qt::Key_F6:
      MarcarTudo(false);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Outside the grid the arrows still move its current row.
      if (alvo != grid && !grid->isAncestorOf(alvo) && grid->rowCount() > 0) {
        // The clamp keeps the row inside the list: Up on row 0 gives -1 and stays at 0, and Down
        // with no current row (-1) gives 0. The row count test above is required, as std::clamp
        // needs an upper bound not below the lower one.
        const int r = std::clamp(grid->currentRow() + (e->key() == Qt::Key_Up ? -1 : 1), 0, grid->rowCount() - 1);
        // currentColumn is -1 while no cell is current; column 0 is used then.
        grid->setCurrentCell(r, std::max(grid->currentColumn(), 0));
        return true;
      }
      break;
    default:
      break;
  }
  return TFormBase::TeclaPrevia(alvo, e);
}

// ---------------------------------------------------------------------------------------
// The rights grid of the registers

QTableWidget* TfrmBuscaFuncao::CriarGradeFuncoes(QWidget* parent) {
  // The columns are read by position elsewhere: 0 is the code, 1 the function name and 2 the
  // module, in the helpers below and in TfrmCadPerfil::Salvar. Change the order in all of them
  // together.
  auto* g = new QTableWidget(0, 3, parent);
  g->setObjectName(QStringLiteral("gridFuncoes"));
  g->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Função"), QStringLiteral("Modulo")});
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  g->setColumnWidth(0, 60);
  g->setColumnWidth(1, 280);
  g->setColumnWidth(2, 180);
  return g;
}

// Appends a row without looking for duplicates; AdicionarNaGrade makes that check first. Both
// names are cut to 50 characters, and a caller that reads the cells back gets the cut text.
void TfrmBuscaFuncao::IncluirNaGrade(QTableWidget* grade, const TFuncao& f) {
  const int r = grade->rowCount();
  grade->insertRow(r);
  grade->setItem(r, 0, Celula(f.FunCod));
  grade->setItem(r, 1, Celula(QString::fromStdString(f.FunNome).left(50)));
  auto* modulo = Celula(QString::fromStdString(f.ModNome).left(50));
  // The cell shows the module name, so its code travels under UserRole for the register to read
  // back when it saves.
  modulo->setData(Qt::UserRole, f.ModCod);
  grade->setItem(r, 2, modulo);
}

std::vector<int> TfrmBuscaFuncao::CodigosDaGrade(const QTableWidget* grade) {
  std::vector<int> r;
  for (int i = 0; i < grade->rowCount(); ++i) r.push_back(grade->item(i, 0)->data(Qt::DisplayRole).toInt());
  return r;
}

// Runs the picker against the grid's present codes and appends what was chosen. An exception from
// the queries passes through to the caller, which shows it.
void TfrmBuscaFuncao::AdicionarNaGrade(TUserControl* uc, QTableWidget* grade, QWidget* parent) {
  std::vector<int> escolhidos;
  {
    TfrmBuscaFuncao frm(uc, parent);
    frm.lFunJaTem = CodigosDaGrade(grade);
    frm.exec();
    // The codes are copied out before the block destroys the picker, so no picker exists while the
    // messages below are shown.
    escolhidos = frm.lFunCod;
  }
  for (int codigo : escolhidos) {
    TFuncao f(uc);
    f.carregar(codigo);
    // A right whose code is still 0 after carregar is passed over, and the loop goes on with the
    // next one.
    if (f.FunCod == 0) continue;
    // Read again on each round, so the rights appended by earlier rounds count too.
    const std::vector<int> tem = CodigosDaGrade(grade);
    if (std::find(tem.begin(), tem.end(), f.FunCod) != tem.end()) {
      MostrarMensagem("A função " + f.FunNome + " já se encontra na lista de funções permitidas!", "ATENÇÃO",
                      TMsgIcone::Informacao, parent);
      return;
    }
    IncluirNaGrade(grade, f);
  }
}

// Takes out just the grid row after a yes; nothing is written to the database here. Without a
// current row there is no question.
void TfrmBuscaFuncao::RemoverDaGrade(QTableWidget* grade, QWidget* parent) {
  const int r = grade->currentRow();
  if (r < 0) return;
  if (Perguntar("Tem certeza que deseja excluir a função " + grade->item(r, 1)->text().toStdString(), "ATENÇÃO", parent))
    grade->removeRow(r);
}

}  // namespace tarvo
