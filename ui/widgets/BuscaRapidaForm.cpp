/*
 * Shows the search window and turns typing, keys and clicks into calls on the TBuscaRapida it was
 * given, which owns the rows and the SQL. Buscar loads the list, TextoEditado only moves within
 * the rows already loaded, and Escolher copies the current row's key to wValorChaveEscolhido
 * before closing. campoBusca names the column being searched and changes when a grid title is
 * clicked. LinhaAtual is the common test for a usable row: it gives -1 while no list is open.
 * Closing goes through done, which stores the last search for the next opening when Cache is on.
 */
#include "ui/widgets/BuscaRapidaForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/widgets/BuscaRapida.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

TfBuscaRapidaForm::TfBuscaRapidaForm(TBuscaRapida* busca, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), FBuscaRapida(busca) {
  setObjectName(QStringLiteral("fBuscaRapidaForm"));
  setWindowTitle(QStringLiteral("Busca"));
  setModal(true);
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral("TfBuscaRapidaForm { background: white; border: 1px solid #5a7ea8; }"));

  pnlTitulo = new QLabel(QStringLiteral("Busca - Versão 1.04"), this);
  pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
  pnlTitulo->setStyleSheet(QStringLiteral("background: #5a7ea8; color: white; padding: 4px; font-weight: bold;"));
  pnlSair = new QLabel(QStringLiteral(" X "), this);
  pnlSair->setObjectName(QStringLiteral("pnlSair"));
  pnlSair->setStyleSheet(QStringLiteral("background: #5a7ea8; color: white; padding: 4px; font-weight: bold;"));
  pnlSair->setCursor(Qt::PointingHandCursor);

  lblCampo = new QLabel(this);
  lblCampo->setObjectName(QStringLiteral("lblCampo"));
  edBusca = new QLineEdit(this);
  edBusca->setObjectName(QStringLiteral("edBusca"));
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
  btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
  btnBuscar->setToolTip(QStringLiteral("Iniciar Busca dos dados"));
  btnBuscar->setAutoDefault(false);
  chkCaixa = new QCheckBox(QStringLiteral("Diferenciar maiúsc./minúsc."), this);
  chkCaixa->setObjectName(QStringLiteral("chkCaixa"));
  auto* aviso = new QLabel(QStringLiteral("Digite o símbolo de % (porcentagem) no início do texto para pesquisar em "
                                          "qualquer parte do campo."),
                           this);
  aviso->setWordWrap(true);

  grid = new QTableView(this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setSectionsClickable(true);
  grid->verticalHeader()->hide();
  grid->setStyleSheet(QStringLiteral("QTableView::item { padding-left: 2px; }"
                                     "QTableView::item:selected { background: #87CEEB; color: black; }"));
  lblStatus = new QLabel(QStringLiteral("0 Registros encontrados"), this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));

  auto* titulo = new QHBoxLayout;
  titulo->setSpacing(0);
  titulo->addWidget(pnlTitulo, 1);
  titulo->addWidget(pnlSair);
  auto* linhaBusca = new QHBoxLayout;
  linhaBusca->addWidget(edBusca, 1);
  linhaBusca->addWidget(btnBuscar);
  linhaBusca->addWidget(chkCaixa);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(1, 1, 1, 1);
  raiz->addLayout(titulo);
  raiz->addWidget(lblCampo);
  raiz->addLayout(linhaBusca);
  raiz->addWidget(aviso);
  raiz->addWidget(grid, 1);
  raiz->addWidget(lblStatus);

  resize(busca->FormWidth, busca->FormHeight);
  if (QScreen* tela = QGuiApplication::primaryScreen())
    move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));

  if (busca->CharCase != TCharCase::Normal) {
    const bool alto = busca->CharCase == TCharCase::Maiusculas;
    // setText does not emit textEdited, so the conversion does not call itself. It does put the
    // cursor at the end, which is why the position is saved and restored.
    connect(edBusca, &QLineEdit::textEdited, edBusca, [this, alto](const QString& t) {
      const QString c = alto ? t.toUpper() : t.toLower();
      if (c == t) return;
      const int pos = edBusca->cursorPosition();
      edBusca->setText(c);
      edBusca->setCursorPosition(pos);
    });
  }

  // The columns must exist before the loop below hides and sizes them.
  busca->PrepararColunas();
  grid->setModel(busca->Lista());
  // The grid shows the columns it was given, with their widths; the key and display columns
  // it lacks stay hidden.
  const int colunasGrid = static_cast<int>(busca->ColunasGrid.size());
  // The list begins with the grid's fields in the same order, so index c serves for both as long
  // as ColunasGrid repeats no field.
  for (int c = 0; c < busca->Lista()->columnCount(); ++c) {
    grid->setColumnHidden(c, c >= colunasGrid);
    if (c < colunasGrid) grid->setColumnWidth(c, busca->ColunasGrid[static_cast<std::size_t>(c)].Largura);
  }
  campoBusca = !busca->CampoDefaultParaPesquisa.isEmpty() ? busca->CampoDefaultParaPesquisa : busca->CampoLista;
  MostrarTituloCampo();

  connect(edBusca, &QLineEdit::textEdited, this, &TfBuscaRapidaForm::TextoEditado);
  connect(btnBuscar, &QPushButton::clicked, this, &TfBuscaRapidaForm::Buscar);
  connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Escolher(); });
  connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfBuscaRapidaForm::ClicarTitulo);

  // The window sees every key first, as the search keys work wherever the focus is.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);

  // The rows were dropped when the previous window closed, so the remembered text is searched
  // again. FCached is set only if a row was current at that closing.
  if (busca->Cache && busca->FCached) {
    edBusca->setText(busca->FUltimaPesquisa);
    Buscar();
    const int colChave = busca->ColunaDoCampo(busca->CampoChave);
    const QString chave = busca->FUltimoValorChave.toString();
    auto* lista = busca->Lista();
    for (int r = 0; r < lista->rowCount(); ++r)
      if (lista->item(r, colChave)->text().startsWith(chave, Qt::CaseInsensitive)) {
        grid->setCurrentIndex(lista->index(r, 0));
        break;
      }
  }
  edBusca->setFocus();
}

TfBuscaRapidaForm::~TfBuscaRapidaForm() = default;

void TfBuscaRapidaForm::MostrarTituloCampo() {
  lblCampo->setText(campoBusca);
  for (const auto& c : FBuscaRapida->ColunasGrid)
    if (c.Campo.compare(campoBusca, Qt::CaseInsensitive) == 0) lblCampo->setText(c.Titulo);
}

// The current row, or -1 when no list is open or nothing is selected. An open list with no rows
// also gives -1.
int TfBuscaRapidaForm::LinhaAtual() const {
  if (!FBuscaRapida->ListaAberta()) return -1;
  QModelIndex i = grid->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// Reloads the list from the database and selects its first row. If the search throws, the message
// is shown and onAfterOpen is not called; a search that finds nothing still calls it.
void TfBuscaRapidaForm::Buscar() {
  try {
    FBuscaRapida->Pesquisar(edBusca->text(), campoBusca, chkCaixa->isChecked());
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO AO CONSULTAR BANCO DE DADOS!\r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
    return;
  }
  auto* lista = FBuscaRapida->Lista();
  if (lista->rowCount() > 0) grid->setCurrentIndex(lista->index(0, 0));
  lblStatus->setText(QString::number(lista->rowCount()) + QStringLiteral(" Registros Encontrados"));
  if (FBuscaRapida->onAfterOpen) FBuscaRapida->onAfterOpen(*FBuscaRapida);
}

// Empties the list, the choice and the text, and forgets the cached search so that the next
// opening starts blank. The list's sort is kept. edBusca->clear() does not emit textEdited, so
// TextoEditado is not entered again.
void TfBuscaRapidaForm::LimparBusca() {
  FBuscaRapida->FecharLista();
  FBuscaRapida->Limpar();
  edBusca->clear();
  lblStatus->setText(QStringLiteral("0 Registros Encontrados"));
  if (FBuscaRapida->Cache) {
    FBuscaRapida->FCached = false;
    FBuscaRapida->FUltimaPesquisa.clear();
    FBuscaRapida->FUltimoValorChave = QVariant();
  }
}

// Runs no query: typing "mar" selects the first loaded row whose text in campoBusca starts with
// "mar" in any letter case, and without a match the selection stays. Deleting the last character
// clears the whole search.
void TfBuscaRapidaForm::TextoEditado(const QString& texto) {
  if (texto.isEmpty()) {
    LimparBusca();
    return;
  }
  if (LinhaAtual() < 0) return;
  auto* lista = FBuscaRapida->Lista();
  const int col = FBuscaRapida->ColunaDoCampo(campoBusca);
  if (col < 0) return;
  for (int r = 0; r < lista->rowCount(); ++r)
    if (lista->item(r, col)->text().startsWith(texto, Qt::CaseInsensitive)) {
      grid->setCurrentIndex(lista->index(r, grid->currentIndex().column()));
      return;
    }
}

void TfBuscaRapidaForm::MoverLinha(int delta) {
  auto* lista = FBuscaRapida->Lista();
  if (lista->rowCount() == 0) return;
  // The clamp stops at both ends: with 10 rows, row 9 plus 1 stays at 9. With no current row, -1
  // plus 1 gives the first row.
  int r = std::clamp(LinhaAtual() + delta, 0, lista->rowCount() - 1);
  grid->setCurrentIndex(lista->index(r, 0));
}

// Does nothing without a current row, so a double click or Enter cannot close the window with no
// choice made.
void TfBuscaRapidaForm::Escolher() {
  const int r = LinhaAtual();
  if (r < 0) return;
  FBuscaRapida->DefinirEscolha(r);
  wValorChaveEscolhido = FBuscaRapida->ValorChave();
  accept();
}

// Leaves a null key, which showFormBusca takes as no choice.
void TfBuscaRapidaForm::Cancelar() {
  FBuscaRapida->Limpar();
  wValorChaveEscolhido = QVariant();
  reject();
}

// Makes the clicked column the search column and, if a list is open, sorts by it. The hidden key
// and display columns lie past the end of campos and are ignored.
void TfBuscaRapidaForm::ClicarTitulo(int coluna) {
  auto* lista = FBuscaRapida->Lista();
  const QStringList campos = [this] {
    QStringList r;
    for (const auto& c : FBuscaRapida->ColunasGrid) r << c.Campo;
    return r;
  }();
  if (coluna < 0 || coluna >= campos.size()) return;
  const QString campo = campos[coluna];

  if (FBuscaRapida->ListaAberta()) {
    // Sorting changes row numbers, so the current record is remembered by its key and selected
    // again afterwards.
    const QVariant chaveAtual = [&] {
      int r = LinhaAtual();
      return r >= 0 ? lista->item(r, FBuscaRapida->ColunaDoCampo(FBuscaRapida->CampoChave))->data(Qt::DisplayRole)
                    : QVariant();
    }();
    try {
      FBuscaRapida->Ordenar(campo);
    } catch (const std::exception& e) {
      MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
      // Leaving here keeps the previous search column when the sort is refused.
      return;
    }
    for (int c = 0; c < lista->columnCount(); ++c)
      if (QStandardItem* h = lista->horizontalHeaderItem(c)) {
        QFont f = h->font();
        f.setBold(c == coluna);
        h->setFont(f);
      }
    if (chaveAtual.isValid()) {
      const int colChave = FBuscaRapida->ColunaDoCampo(FBuscaRapida->CampoChave);
      for (int r = 0; r < lista->rowCount(); ++r)
        if (lista->item(r, colChave)->data(Qt::DisplayRole) == chaveAtual) grid->setCurrentIndex(lista->index(r, 0));
    }
  }

  campoBusca = campo;
  MostrarTituloCampo();
  // Clearing also drops the rows, so the sorted list stays on screen only when the box is empty.
  // The sort itself is kept, and the next Buscar applies it again.
  if (!edBusca->text().isEmpty()) LimparBusca();
  edBusca->setFocus();
}

// QDialog's accept and reject both end here, so the search is remembered after a cancel as well as
// after a choice. It must read the row now, because showFormBusca empties the list once the window
// is gone.
void TfBuscaRapidaForm::done(int r) {
  if (FBuscaRapida->Cache) {
    const int linha = LinhaAtual();
    if (linha >= 0) {
      FBuscaRapida->FUltimaPesquisa = edBusca->text();
      FBuscaRapida->FUltimoValorChave =
          FBuscaRapida->Lista()->item(linha, FBuscaRapida->ColunaDoCampo(FBuscaRapida->CampoChave))->data(Qt::DisplayRole);
      FBuscaRapida->FCached = true;
    } else {
      FBuscaRapida->FUltimaPesquisa = edBusca->text();
      FBuscaRapida->FUltimoValorChave = QVariant();
      FBuscaRapida->FCached = false;
    }
  }
  FBuscaRapida->LimparIndice();
  QDialog::done(r);
}

// Handles dragging by the title and the window's keys before the control under them; returning
// true keeps the event from that control.
bool TfBuscaRapidaForm::eventFilter(QObject* obj, QEvent* e) {
  const bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
                     e->type() == QEvent::MouseButtonRelease;
  if ((obj == pnlTitulo || obj == pnlSair) && mouse) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
      if (obj == pnlSair) {
        reject();
        return true;
      }
      FArrastando = true;
      // Distance from the window's corner to the pointer, kept constant while dragging. With the
      // window at (100,200) and a press at (300,210) it is (200,10); moving to (350,260) puts the
      // window at (150,250).
      FArraste = m->globalPosition().toPoint() - frameGeometry().topLeft();
      return true;
    }
    if (e->type() == QEvent::MouseMove && FArrastando && (m->buttons() & Qt::LeftButton)) {
      move(m->globalPosition().toPoint() - FArraste);
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) FArrastando = false;
  }
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
  auto* k = static_cast<QKeyEvent*>(e);
  switch (k->key()) {
    case Qt::Key_Escape:
      Cancelar();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter has two meanings: it picks the current row if there is one, otherwise it searches.
      // This holds even with the focus on the search button.
      if (LinhaAtual() >= 0)
        Escolher();
      else
        Buscar();
      return true;
    // Delete clears the whole search instead of removing one character from the text box.
    case Qt::Key_Delete:
      LimparBusca();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Only the text box needs this help, which lets the user move through the rows while typing;
      // in the grid the arrows keep their usual effect.
      if (obj == edBusca) {
        MoverLinha(k->key() == Qt::Key_Up ? -1 : 1);
        return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(obj, e);
}

}  // namespace tarvo
