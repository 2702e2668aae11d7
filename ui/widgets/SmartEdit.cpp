/*
 * Implements an edit box that reshapes typed text to suit its layout and can open a calendar or a
 * list of database rows below itself. Typing reaches TextoAlterado, then ProcessarTexto, which
 * normalises the text and, in the search layout, goes on to BuscarLista; choosing a row ends in
 * SetKeyValue, which reads the display text back by key. FProcessar keeps text written by the code
 * itself out of that path, and a key of -1 means nothing is chosen. The edit and its list pop-up
 * share one row model, FLista. A combo box pairing items with parallel values follows.
 */
#include "ui/widgets/SmartEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/base/QtTexto.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

// Keeps the digits plus the characters in aceitos, in their order; with an empty aceitos only
// digits are left.
QString Filtrar(const QString& texto, const QString& aceitos) {
  QString r;
  for (QChar c : texto)
    if (c.isDigit() || aceitos.contains(c)) r += c;
  return r;
}

QString SoDigitos(const QString& texto) { return Filtrar(texto, QString()); }

// Reads "1.234,56" or "-3,5" with the comma as the decimal mark, whatever the machine's locale.
bool LerDecimal(const QString& texto, double& valor) {
  QString t = Filtrar(texto, QStringLiteral(",-+"));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  valor = t.toDouble(&ok);
  // Text with no digits, such as "" or "-", fails the conversion, and the caller gets false.
  return ok && !t.isEmpty();
}

QIcon Icone(QStyle::StandardPixmap p) { return QApplication::style()->standardIcon(p); }

void MostrarErro(const std::exception& e, QWidget* parent) {
  MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, parent);
}

}  // namespace

// ------------------------------------------------------------------ pop-ups

TfPopup::TfPopup(TSmartEdit* dono)
    : QWidget(dono, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FDono(dono) {
  // Closing the window must not delete it, because the edit still holds it in FPopup; hidePopup is
  // what disposes of it.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

TfPopup::~TfPopup() = default;

void TfPopup::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    FDono->hidePopup();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TfPopup::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The isVisible test leaves out the deactivation that comes from the pop-up being hidden, so
  // only a real move to another window counts as losing the focus.
  if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) PerdeuFoco();
}

void TfPopup::PerdeuFoco() {
  if (FDono->LayoutEdit() == TLayoutEdit::leSearch) return;
  TSmartEdit* dono = FDono;
  // The button was disabled by ClicarData when the calendar opened, so it has to be enabled again
  // here.
  dono->enableButton2();
  dono->hidePopup();  // frees this pop-up
}

TfCalendar::TfCalendar(TSmartEdit* dono) : TfPopup(dono), Calendario(new QCalendarWidget(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(1, 1, 1, 1);
  l->addWidget(Calendario);
  Calendario->setVerticalHeaderFormat(dono->WeekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                        : QCalendarWidget::NoVerticalHeader);
  // Today is the fallback: the edit's text is used only when it has the ten characters of
  // dd/MM/yyyy and AsDate accepts it. A half-typed or impossible date leaves the calendar on
  // today.
  QDate data = QDate::currentDate();
  if (dono->Text().size() == 10) {
    try {
      data = ParaQDate(dono->AsDate());
    } catch (const std::exception&) {
    }
  }
  Calendario->setSelectedDate(data);
  connect(Calendario, &QCalendarWidget::activated, this, [this] { Escolher(); });
}

void TfCalendar::Escolher() {
  TSmartEdit* dono = Dono();
  // SetText goes through the normal typing path, so the chosen date is checked and OnChange runs
  // as if it had been typed.
  dono->SetText(Calendario->selectedDate().toString(QStringLiteral("dd/MM/yyyy")));
  dono->enableButton2();
  dono->hidePopup();
}

TfListSearch::TfListSearch(TSmartEdit* dono, QStandardItemModel* modelo)
    : TfPopup(dono), Grade(new QTableView(this)), Status(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Selecione na lista"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(1, 1, 1, 1);
  l->setSpacing(0);
  // The model belongs to the edit. BuscarLista fills it before this window is built, which is why
  // the column count is already known below.
  Grade->setModel(modelo);
  Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grade->setSelectionMode(QAbstractItemView::SingleSelection);
  Grade->horizontalHeader()->hide();
  Grade->verticalHeader()->hide();
  // The table never takes the keyboard focus, so the user can go on typing in the edit while the
  // list is open.
  Grade->setFocusPolicy(Qt::NoFocus);
  auto* barra = new QStatusBar(this);
  barra->addWidget(Status, 1);
  barra->setSizeGripEnabled(false);
  l->addWidget(Grade);
  l->addWidget(barra);
  // The window is as wide as the configured columns plus 50 pixels: widths of 100 and 200 give
  // 350.
  int largura = 50;
  for (std::size_t i = 0; i < dono->Columns.size(); ++i) {
    Grade->setColumnWidth(static_cast<int>(i), dono->Columns[i].Largura);
    largura += dono->Columns[i].Largura;
  }
  // Model columns beyond the configured ones hold the key that BuscarLista adds when Columns lacks
  // it; the user needn't see it.
  for (int c = static_cast<int>(dono->Columns.size()); c < modelo->columnCount(); ++c) Grade->setColumnHidden(c, true);
  resize(largura, 200);
  // FecharLista resets the model and each search appends rows, so the count has to follow both
  // signals while the same window stays open.
  connect(modelo, &QAbstractItemModel::modelReset, this, [this] { AtualizarStatus(); });
  connect(modelo, &QAbstractItemModel::rowsInserted, this, [this] { AtualizarStatus(); });
  connect(modelo, &QAbstractItemModel::rowsRemoved, this, [this] { AtualizarStatus(); });
  connect(Grade, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    // The clicked row becomes the edit's current row first, because EscolherLinhaAtual takes the
    // row from the edit and not from the table.
    Dono()->SetLinhaAtual(i.row());
    Escolher();
  });
  AtualizarStatus();
}

void TfListSearch::AtualizarStatus() {
  Status->setText(QString::number(Grade->model()->rowCount()) + QStringLiteral(" Registros"));
}

void TfListSearch::Escolher() {
  if (Grade->model()->rowCount() == 0) return;
  Dono()->EscolherLinhaAtual();
}

void TfListSearch::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;  // the edit hides the list
  QWidget::keyPressEvent(e);
}

// ------------------------------------------------------------------ the edit

TSmartEdit::TSmartEdit(QWidget* parent)
    : QFrame(parent),
      FEdit(new QLineEdit(this)),
      FMarca(new QLabel(FEdit)),
      FBtnLimpar(new QToolButton(this)),
      FBtn2(new QToolButton(this)),
      FLista(std::make_unique<QStandardItemModel>()) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(1, 1, 1, 1);
  l->setSpacing(0);
  FEdit->setFrame(false);
  l->addWidget(FEdit, 1);
  l->addWidget(FBtnLimpar);
  l->addWidget(FBtn2);
  for (QToolButton* b : {FBtnLimpar, FBtn2}) {
    b->setAutoRaise(true);
    // Buttons that take no focus leave it in FEdit when clicked; otherwise a click on them would
    // run SaiuEdit, which hides the pop-up and may clear the text.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
  }
  FBtnLimpar->setIcon(Icone(QStyle::SP_LineEditClearButton));
  FBtnLimpar->setToolTip(QStringLiteral("Limpar"));
  FBtnLimpar->hide();
  FBtn2->hide();
  FMarca->setStyleSheet(QStringLiteral("color: grey;"));
  // The watermark is a child lying over FEdit, so it receives the clicks made on it; eventFilter
  // turns them into focus for the edit.
  FMarca->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  FMarca->installEventFilter(this);
  FEdit->installEventFilter(this);
  setFocusProxy(FEdit);
  setMinimumHeight(FEdit->sizeHint().height() + 2);
  connect(FEdit, &QLineEdit::textChanged, this, &TSmartEdit::TextoAlterado);
  connect(FBtnLimpar, &QToolButton::clicked, this, [this] { Clear(); });
  // The password is readable only while the button is held down: pressed shows it and released
  // masks it again.
  connect(FBtn2, &QToolButton::pressed, this, [this] {
    if (FLayout == TLayoutEdit::lePassword) FEdit->setEchoMode(QLineEdit::Normal);
  });
  connect(FBtn2, &QToolButton::released, this, [this] {
    if (FLayout == TLayoutEdit::lePassword) FEdit->setEchoMode(QLineEdit::Password);
  });
  connect(FBtn2, &QToolButton::clicked, this, [this] {
    if (FLayout == TLayoutEdit::leDate) ClicarData();
    else if (FLayout == TLayoutEdit::leSearch) ClicarBusca();
  });
  AplicarCores();
  AtualizarMarca();
}

// Runs while FEdit and FLista still exist, which both calls use. The pop-up is a child widget of
// the edit, so it goes with it even if its deferred deletion hasn't run yet.
TSmartEdit::~TSmartEdit() {
  FecharLista();
  hidePopup();
}

QString TSmartEdit::Text() const { return FEdit->text(); }

// Writes text without processing it. setText emits textChanged at once, so FProcessar must be off
// during the call or ProcessarTexto would run again on its own result and start another search.
// The earlier value is put back, not simply true, so nested calls leave the flag as they found it.
void TSmartEdit::SetTextoInterno(const QString& texto) {
  const bool antes = FProcessar;
  FProcessar = false;
  FEdit->setText(texto);
  FProcessar = antes;
  AtualizarMarca();
}

// Text set by the program is processed like typing, except in the decimal layout, where it is
// formatted and stored silently, without OnChange. With two decimals "1234,5" becomes "1234,50";
// text that can't be read as a number is kept as given.
void TSmartEdit::SetText(const QString& texto) {
  FProcessar = true;
  if (FLayout == TLayoutEdit::leDouble && !texto.trimmed().isEmpty()) {
    double v = 0;
    SetTextoInterno(LerDecimal(texto, v) ? Formatado(v) : texto);
    return;
  }
  FEdit->setText(texto);
  AtualizarMarca();
}

// Undoes echo mode, alignment, length limit and second button of the previous layout before
// applying the new one. The length limit goes back to QLineEdit's default of 32767, so
// SetMaxLength has to be called after this. The integer and date layouts also drop the current
// text; the others keep it.
void TSmartEdit::SetLayoutEdit(TLayoutEdit layout) {
  FLayout = layout;
  FEdit->setEchoMode(QLineEdit::Normal);
  FEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FEdit->setMaxLength(32767);
  FBtn2->hide();
  switch (layout) {
    case TLayoutEdit::leText: break;
    case TLayoutEdit::leInteger: SetTextoInterno(QString()); break;
    case TLayoutEdit::lePassword:
      FEdit->setEchoMode(QLineEdit::Password);
      FEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
      FBtn2->setIcon(Icone(QStyle::SP_FileDialogContentsView));
      FBtn2->setToolTip(QStringLiteral("Espiar"));
      FBtn2->show();
      break;
    case TLayoutEdit::leDate:
      SetTextoInterno(QString());
      // Ten characters is the full length of dd/MM/yyyy, the length at which ProcessarTexto checks
      // the date.
      FEdit->setMaxLength(10);
      FBtn2->setIcon(Icone(QStyle::SP_FileDialogDetailedView));
      FBtn2->setToolTip(QStringLiteral("Calendário"));
      FBtn2->show();
      break;
    case TLayoutEdit::leDouble: FEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    case TLayoutEdit::leSearch:
      FBtn2->setIcon(Icone(QStyle::SP_FileDialogContentsView));
      FBtn2->setToolTip(QStringLiteral("Buscar"));
      FBtn2->show();
      break;
  }
}

// Affects text processed from now on; what is already in the edit is not converted.
void TSmartEdit::SetCharCase(TCharCase c) { FCharCase = c; }

void TSmartEdit::SetMarcaDAgua(const QString& texto) {
  FMarca->setText(texto);
  // The label must have its new size before AtualizarMarca centres it by its height.
  FMarca->adjustSize();
  AtualizarMarca();
}

QString TSmartEdit::MarcaDAgua() const { return FMarca->text(); }

// Zero or a negative number means no limit of its own, which is QLineEdit's default of 32767.
void TSmartEdit::SetMaxLength(int n) { FEdit->setMaxLength(n > 0 ? n : 32767); }

void TSmartEdit::SetHint(const QString& hint) { FEdit->setToolTip(hint); }

// Blocks typing, Clear and the search and calendar buttons. The program can still change the
// content through SetText and SetKeyValue.
void TSmartEdit::SetSomenteLeitura(bool v) {
  FSomenteLeitura = v;
  FEdit->setReadOnly(v);
  AplicarCores();
}

void TSmartEdit::SetEnabled(bool v) {
  FEdit->setEnabled(v);
  AplicarCores();
}

// Read-only and disabled edits share one slightly grey background; both setters call this because
// either state alone is enough for it.
void TSmartEdit::AplicarCores() {
  QPalette p = FEdit->palette();
  p.setColor(QPalette::Base, FSomenteLeitura || !FEdit->isEnabled() ? QColor(0xFC, 0xFC, 0xFC) : QColor(Qt::white));
  FEdit->setPalette(p);
}

// Shows the watermark only over an empty edit and centres it vertically: with an edit 24 high and
// a label 16 high it sits at y = 4. It must be called after each silent text change and each
// resize, since nothing else keeps the label in step.
void TSmartEdit::AtualizarMarca() {
  FMarca->setVisible(FEdit->text().isEmpty() && !FMarca->text().isEmpty());
  FMarca->move(4, (FEdit->height() - FMarca->height()) / 2);
  FMarca->raise();
}

void TSmartEdit::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  AtualizarMarca();
}

// The pointer is kept without ownership and used later by ClicarBusca, so the search object must
// outlive its use here. Settings are copied only into empty fields: installing a second search
// does not replace what the first one filled in. Null detaches the search and leaves the copied
// settings.
void TSmartEdit::SetBuscaRapida(TBuscaRapida* busca) {
  FBuscaRapida = busca;
  if (!busca) return;
  if (TableName.isEmpty()) TableName = busca->NomeTabela;
  if (KeyField.isEmpty()) KeyField = busca->CampoChave;
  if (ListField.isEmpty()) ListField = busca->CampoLista;
  if (FiltroDefault.isEmpty()) FiltroDefault = busca->FiltroDefault;
  if (Columns.empty()) Columns = busca->ColunasGrid;
  if (Conexao.isEmpty()) Conexao = busca->Conexao;
}

void TSmartEdit::SetKeyValue(const QVariant& valor) {
  // This handler runs before anything changes, so KeyValue() still returns the old key inside it;
  // OnSetKeyValue runs at the end, with key and text updated.
  if (OnAfterSetKeyValue) OnAfterSetKeyValue(valor);
  FKeyValue = valor;
  FProcessar = true;
  if (LabelDescricao) {
    // The old description goes first, so a key with no matching row doesn't keep the label of the
    // previous one.
    LabelDescricao->clear();
    LabelDescricao->setToolTip(QString());
  }
  const QString texto = valor.isNull() ? QString() : valor.toString();
  switch (FLayout) {
    case TLayoutEdit::leDouble:
      if (!texto.trimmed().isEmpty()) {
        double v = 0;
        if (LerDecimal(texto, v)) SetTextoInterno(Formatado(v));
      }
      break;
    case TLayoutEdit::leDate: {
      bool ok = false;
      const double d = valor.toDouble(&ok);
      // The key is taken as a date number here; zero, negative or non-numeric values leave the
      // text as it was.
      if (ok && d > 0) SetTextoInterno(ParaQString(FormatDateTime("dd/mm/yyyy", d)));
      break;
    }
    case TLayoutEdit::leSearch: {
      // The key is compared as text because it may arrive as the number -1 or as a string read
      // from the list. With no connection or no key, the edit is just emptied.
      if (Conexao.isEmpty() || (valor.toString() == QStringLiteral("-1"))) {
        SetTextoInterno(QString());
        break;
      }
      try {
        // Table and column names can't be bound as parameters and are joined into the statement,
        // so each is checked before use.
        ValidarIdentificadorSQL(TableName);
        ValidarIdentificadorSQL(KeyField);
        ValidarIdentificadorSQL(ListField);
        // The description column is added only when it differs from the display column. It is then
        // the third in the SELECT, hence value(2) below.
        const bool comLabel = LabelDescricao && !LabelFieldName.isEmpty() &&
                              LabelFieldName.compare(ListField, Qt::CaseInsensitive) != 0;
        if (comLabel) ValidarIdentificadorSQL(LabelFieldName);
        QString sql = QStringLiteral("SELECT ") + ListField + QStringLiteral(", ") + KeyField;
        if (comLabel) sql += QStringLiteral(", ") + LabelFieldName;
        sql += QStringLiteral(" FROM ") + TableName + QStringLiteral(" WHERE ") + KeyField + QStringLiteral(" = :KEY");
        // The filter is appended to the WHERE as it stands, so it has to start with its own AND.
        if (!FiltroDefault.trimmed().isEmpty()) sql += QLatin1Char(' ') + FiltroDefault;
        QSqlQuery q(QSqlDatabase::database(Conexao));
        q.setForwardOnly(true);
        if (!q.prepare(sql)) throw EZUReException(DeQString(q.lastError().text()));
        q.bindValue(QStringLiteral(":KEY"), valor);
        if (!q.exec()) throw EZUReException(DeQString(q.lastError().text()));
        // With no matching row the text stays and the new key is kept; no error is shown.
        if (q.next()) {
          SetTextoInterno(q.value(0).toString());
          if (comLabel) {
            LabelDescricao->setText(q.value(2).toString());
            LabelDescricao->setToolTip(q.value(2).toString());
          }
          FecharLista();
          hidePopup();
        }
      } catch (const std::exception& e) {
        MostrarErro(e, this);
      }
      break;
    }
    default: break;
  }
  AtualizarMarca();
  if (OnSetKeyValue) OnSetKeyValue();
}

void TSmartEdit::TextoAlterado(const QString& texto) {
  // Off while SetTextoInterno writes, which is what stops a correction from being processed as new
  // typing.
  if (!FProcessar) return;
  try {
    ProcessarTexto(texto);
  } catch (const std::exception& e) {
    // Exceptions must not travel through Qt's signal delivery, so errors from the rules and from
    // the search end here as a message box.
    MostrarErro(e, this);
  }
}

// Brings the text to the form its layout allows, writes it back silently if it changed, then
// searches, updates the buttons and calls OnChange last, so the handler sees the corrected text.
// An exception on the way skips the remaining steps, OnChange included.
void TSmartEdit::ProcessarTexto(const QString& original) {
  QString texto = original;
  if (FCharCase == TCharCase::Maiusculas) texto = texto.toUpper();
  else if (FCharCase == TCharCase::Minusculas) texto = texto.toLower();
  if (FLayout == TLayoutEdit::leInteger) texto = SoDigitos(texto);
  if (FLayout == TLayoutEdit::leDate) {
    // Slashes are rebuilt from the digits each time, so it doesn't matter whether the user types
    // them: "251" gives "25/1" and "25122024" gives "25/12/2024". Digits after the eighth are
    // dropped.
    const QString d = SoDigitos(texto);
    texto = d.size() > 2 ? d.left(2) + QLatin1Char('/') + d.mid(2, 2) : d;
    if (d.size() > 4) texto += QLatin1Char('/') + d.mid(4, 4);
  } else if (FLayout == TLayoutEdit::leDouble) {
    QString t = Filtrar(texto, QStringLiteral(",-+"));
    const int virgula = static_cast<int>(t.indexOf(QLatin1Char(',')));
    if (virgula >= 0) {
      // Only the first comma counts and the decimals are cut, not rounded: with DecimalPlaces at
      // 2, "12,3456" becomes "12,34" and "1,2,3" becomes "1,23".
      QString depois = t.mid(virgula + 1);
      depois.remove(QLatin1Char(','));
      t = t.left(virgula + 1) + depois.left(std::max(0, DecimalPlaces));
    }
    // A leading comma gets its zero, so ",5" reads "0,5".
    if (t.startsWith(QLatin1Char(','))) t.prepend(QLatin1Char('0'));
    texto = t;
  }
  if (texto != original) SetTextoInterno(texto);
  // Checked only once the date is complete, so partial input is not rejected. A date such as
  // 31/02/2024 empties the edit before the error is thrown.
  if (FLayout == TLayoutEdit::leDate && texto.size() == 10 &&
      !QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid()) {
    SetTextoInterno(QString());
    throw EZUReException("Data inválida!");
  }
  if (FLayout == TLayoutEdit::leSearch) BuscarLista(texto);
  // An empty edit has no choice, so the key falls back to -1.
  if (texto.isEmpty()) FKeyValue = -1;
  AtualizarMarca();
  FBtnLimpar->setVisible(FEdit->hasFocus() && !texto.isEmpty());
  // Rewriting the text can displace the cursor, so in the layouts that reformat it is sent to the
  // end; the text layout leaves it where the user was editing.
  if (FLayout != TLayoutEdit::leText) FEdit->setCursorPosition(static_cast<int>(FEdit->text().size()));
  if (OnChange) OnChange();
}

// Fills FLista with the rows whose display field starts with the typed prefix, marks the best
// match and opens the list. Table, fields, columns and connection must be configured even when the
// text is empty, since they are checked first.
void TSmartEdit::BuscarLista(const QString& texto) {
  const std::string nome = DeQString(objectName());
  if (Conexao.isEmpty()) throw EZUReException("Configure a propriedade ClientDataSet de " + nome);
  if (KeyField.isEmpty()) throw EZUReException("Configure a propriedade KeyField de " + nome);
  if (ListField.isEmpty()) throw EZUReException("Configure a propriedade ListField de " + nome);
  if (TableName.isEmpty()) throw EZUReException("Configure a propriedade TableName de " + nome);
  if (Columns.empty()) throw EZUReException("Configure a propriedade Columns de " + nome);
  // Typing over a chosen row cancels the choice. SetKeyValue(-1) also empties the edit, so the
  // typed text has to be written back.
  if (FKeyValue.toString() != QStringLiteral("-1")) {
    SetKeyValue(-1);
    SetTextoInterno(texto);  // the choice goes, the typing stays
  }
  // Old rows must go before the new search, because rows are appended to the model below.
  FecharLista();
  if (texto.size() < QTDCharFind) {
    hidePopup();
    return;
  }
  QStringList campos;
  for (const auto& c : Columns) {
    if (c.Campo.isEmpty())
      throw EZUReException("Clique na propriedade Columns do campo \r\n< " + nome +
                           " > e configure a propriedade FieldName \r\r\n..: SE-001 :..");
    ValidarIdentificadorSQL(c.Campo);
    campos << c.Campo;
  }
  ValidarIdentificadorSQL(TableName);
  ValidarIdentificadorSQL(ListField);
  ValidarIdentificadorSQL(KeyField);
  bool temChave = false;
  for (const QString& c : campos) temChave = temChave || c.compare(KeyField, Qt::CaseInsensitive) == 0;
  QStringList selecionados = campos;
  // The key must be in the result for EscolherLinhaAtual. When no column shows it, it is added
  // last, at index Columns.size(), where that method expects it.
  if (!temChave) selecionados << KeyField;
  QString sql = QStringLiteral("SELECT ") + selecionados.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                TableName + QStringLiteral(" WHERE ") + ListField + QStringLiteral(" LIKE :PREFIXO ") + FiltroDefault +
                QStringLiteral(" ORDER BY ") + ListField;
  QSqlQuery q(QSqlDatabase::database(Conexao));
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw EZUReException(DeQString(q.lastError().text()));
  // Only the first QTDCharFind characters go to the database; the whole text then picks the row.
  // With a value of 3, "mari" searches for "mar%" and marks the first row starting with "mari".
  q.bindValue(QStringLiteral(":PREFIXO"), texto.left(QTDCharFind) + QLatin1Char('%'));
  if (!q.exec()) throw EZUReException(DeQString(q.lastError().text()));
  FLista->setColumnCount(static_cast<int>(selecionados.size()));
  int colLista = -1;
  for (int i = 0; i < selecionados.size(); ++i)
    if (selecionados[i].compare(ListField, Qt::CaseInsensitive) == 0) colLista = i;
  while (q.next()) {
    QList<QStandardItem*> linha;
    for (int i = 0; i < selecionados.size(); ++i) linha << new QStandardItem(q.value(i).toString());
    FLista->appendRow(linha);
  }
  FListaAberta = true;
  // The first row is the default when none starts with the full text; -1 stands for an empty list.
  FLinhaAtual = FLista->rowCount() > 0 ? 0 : -1;
  if (colLista >= 0)
    for (int r = 0; r < FLista->rowCount(); ++r)
      if (FLista->item(r, colLista)->text().startsWith(texto, Qt::CaseInsensitive)) {
        FLinhaAtual = r;
        break;
      }
  // An open list is reused, as its table already shows FLista.
  if (!FPopup) showPopup();
  // Repeated after showPopup because the table that shows the selection may only exist from then
  // on.
  SetLinhaAtual(FLinhaAtual);
  FEdit->setFocus();
  FEdit->setCursorPosition(static_cast<int>(FEdit->text().size()));
}

void TSmartEdit::FecharLista() {
  FLista->clear();
  FListaAberta = false;
  FLinhaAtual = -1;
}

// Rows outside the list are ignored, so the arrow keys stop at the first and last rows. It works
// without a pop-up too; then only FLinhaAtual changes.
void TSmartEdit::SetLinhaAtual(int linha) {
  if (linha < 0 || linha >= FLista->rowCount()) return;
  FLinhaAtual = linha;
  if (auto* lista = dynamic_cast<TfListSearch*>(FPopup)) lista->Grade->selectRow(linha);
}

void TSmartEdit::EscolherLinhaAtual() {
  if (!FListaAberta || FLinhaAtual < 0 || FLinhaAtual >= FLista->rowCount()) return;
  int colChave = -1;
  // Finds the key's column the same way BuscarLista laid it out, so Columns and KeyField must not
  // change while a list is loaded.
  for (std::size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i].Campo.compare(KeyField, Qt::CaseInsensitive) == 0) colChave = static_cast<int>(i);
  if (colChave < 0) colChave = static_cast<int>(Columns.size());
  // The key is copied out before SetKeyValue runs, as that call can empty the model the row lives
  // in.
  const QVariant chave = FLista->item(FLinhaAtual, colChave)->text();
  hidePopup();
  SetKeyValue(chave);
}

void TSmartEdit::Clear() {
  if (FSomenteLeitura) return;
  SetKeyValue(-1);
  SetTextoInterno(QString());
  FecharLista();
  hidePopup();
}

void TSmartEdit::SelectAll() { FEdit->selectAll(); }

void TSmartEdit::enableButton2() { FBtn2->setEnabled(true); }

// A handler in OnSearchClick replaces the search form; without one the installed search is used,
// and with neither only the focus moves.
void TSmartEdit::ClicarBusca() {
  hidePopup();
  if (FSomenteLeitura) return;
  FEdit->setFocus();
  if (OnSearchClick) {
    OnSearchClick();
    return;
  }
  if (!FBuscaRapida) return;
  // The edit's own filter is handed over on each opening, so changes made to it since
  // SetBuscaRapida take effect.
  FBuscaRapida->FiltroDefault = FiltroDefault;
  try {
    FBuscaRapida->showFormBusca(window());
  } catch (const std::exception& e) {
    MostrarErro(e, this);
    return;
  }
  const QVariant chave = FBuscaRapida->ValorChave();
  // An invalid or null key counts as no choice and leaves the edit unchanged.
  if (chave.isValid() && !chave.isNull()) {
    SetKeyValue(chave);
    AtualizarMarca();
  }
}

void TSmartEdit::ClicarData() {
  if (FSomenteLeitura) return;
  FBtn2->setEnabled(false);
  showPopup();
  // If the calendar did not become the active window, no loss of activation will follow to enable
  // the button, so it is enabled at once.
  if (!FPopup || !FPopup->isActiveWindow()) FBtn2->setEnabled(true);
}

// Opens the pop-up of the current layout, one at a time; layouts other than date and search have
// none.
void TSmartEdit::showPopup() {
  if (FPopup) return;
  if (FLayout == TLayoutEdit::leDate) FPopup = new TfCalendar(this);
  else if (FLayout == TLayoutEdit::leSearch) FPopup = new TfListSearch(this, FLista.get());
  else return;
  Posicionar();
  FPopup->show();
  if (FLayout == TLayoutEdit::leSearch) {
    // The list leaves the keyboard with the edit, while the calendar is activated so that
    // TfPopup::changeEvent can notice when the user goes elsewhere.
    FEdit->setFocus();
  } else {
    FPopup->activateWindow();
    static_cast<TfCalendar*>(FPopup)->Calendario->setFocus();
  }
}

// Places the pop-up under the edit. The list lines up with the left edge and moves to the right
// edge if it would pass the screen; the calendar does the reverse. For an edit at x = 100, 200
// wide, and a pop-up 300 wide, the left position is 100 and the right one 100 + 200 - 300 = 0.
void TSmartEdit::Posicionar() {
  FPopup->adjustSize();
  const QPoint baixo = mapToGlobal(QPoint(0, height()));
  const QRect tela = screen() ? screen()->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  int x = baixo.x();
  if (FLayout == TLayoutEdit::leSearch) {
    if (x + FPopup->width() > tela.right()) x = baixo.x() + width() - FPopup->width();
  } else {
    x = baixo.x() + width() - FPopup->width();
    if (x < tela.left()) x = baixo.x();
  }
  FPopup->move(x, baixo.y());
}

void TSmartEdit::hidePopup() {
  if (!FPopup) return;
  // Keys typed while the list goes away are not meant for what comes up behind it.
  QCoreApplication::removePostedEvents(FEdit, QEvent::KeyPress);
  TfPopup* p = FPopup;
  // Cleared before hide(), since hiding can cause focus events that call hidePopup again; the
  // second call then finds nothing to do.
  FPopup = nullptr;
  p->hide();
  // Deletion is deferred because the pop-up's own handlers, such as its key and double-click
  // handlers, lead here and are still running.
  p->deleteLater();
}

TDateTime TSmartEdit::AsDate() const {
  const QString t = Text();
  // Empty text gives 0, not an error; incomplete or impossible dates throw.
  if (t.isEmpty()) return 0;
  const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
  if (!d.isValid()) throw EConvertError(DeQString(t) + " Não é uma data válida!");
  return DeQDate(d);
}

double TSmartEdit::AsDouble() const {
  const QString t = Text();
  if (t.isEmpty()) return 0;
  double v = 0;
  if (!LerDecimal(t, v)) throw EConvertError(DeQString(t) + " Não é um valor decimal válido");
  return v;
}

// Reads the digits alone. Unlike AsDate and AsDouble, it throws on empty text, as it does on a
// number too large for int.
int TSmartEdit::AsInteger() const {
  const QString d = SoDigitos(Text());
  bool ok = false;
  const int v = d.toInt(&ok);
  if (!ok) throw EConvertError(DeQString(Text()) + " Não é um inteiro válido");
  return v;
}

// The Like results carry their % signs inside the returned text, so they can't be put into a
// statement as an operator the way the comparison signs can.
QString TSmartEdit::OperadorString() const {
  switch (OperadorLogico) {
    case TOperadorLogico::olNenhum: return {};
    case TOperadorLogico::olIgual: return QStringLiteral("=");
    case TOperadorLogico::olDiferente: return QStringLiteral("<>");
    case TOperadorLogico::olMaior: return QStringLiteral(">");
    case TOperadorLogico::olMenor: return QStringLiteral("<");
    case TOperadorLogico::olMaiorIgual: return QStringLiteral(">=");
    case TOperadorLogico::olMenorIgual: return QStringLiteral("<=");
    case TOperadorLogico::olLikeTextLeft: return QStringLiteral("Like%");
    case TOperadorLogico::olLikeTextMiddle: return QStringLiteral("%Like%");
    case TOperadorLogico::olLikeTextHight: return QStringLiteral("%Like");
  }
  return {};
}

// A DisplayFormat overrides DecimalPlaces: the characters after its dot give the decimals and any
// comma turns grouping on. "#,##0.000" has 9 characters with the dot at index 5, so 9 - 5 - 1 = 3
// decimals, and 1234567.5 becomes "1.234.567,500".
QString TSmartEdit::Formatado(double valor) const {
  int casas = DecimalPlaces;
  bool milhar = false;
  if (!DisplayFormat.isEmpty()) {
    const int ponto = static_cast<int>(DisplayFormat.indexOf(QLatin1Char('.')));
    casas = ponto < 0 ? 0 : static_cast<int>(DisplayFormat.size()) - ponto - 1;
    milhar = DisplayFormat.contains(QLatin1Char(','));
  }
  // The sign is set aside so that grouping counts digits only; with it in place, "-123456" would
  // get a dot right after the minus.
  QString t = QString::number(std::fabs(valor), 'f', casas);
  QString inteira = t.section(QLatin1Char('.'), 0, 0), fracao = t.section(QLatin1Char('.'), 1);
  if (milhar)
    for (int i = static_cast<int>(inteira.size()) - 3; i > 0; i -= 3) inteira.insert(i, QLatin1Char('.'));
  QString r = (valor < 0 ? QStringLiteral("-") : QString()) + inteira;
  if (casas > 0) r += QLatin1Char(',') + fracao;
  return r;
}

void TSmartEdit::EntrouEdit() {
  if (!FEdit->text().isEmpty()) FBtnLimpar->show();
  if (OnEnter) OnEnter();
}

void TSmartEdit::SaiuEdit() {
  // A list keeps the focus in the edit; it does not count as leaving.
  if (FPopup && FPopup->isActiveWindow() && FLayout == TLayoutEdit::leSearch) return;
  // From here on the edit is really being left: the pop-up goes, the content is settled, and
  // OnExit runs last to see the final text.
  hidePopup();
  if (FLayout == TLayoutEdit::leDouble && !FEdit->text().isEmpty()) {
    FProcessar = true;
    double v = 0;
    // Completes what was typed, "12,5" becoming "12,50", without calling OnChange.
    if (LerDecimal(FEdit->text(), v)) SetTextoInterno(Formatado(v));
  }
  // Text typed in a search without choosing a row has no key behind it, so it is discarded.
  if (FLayout == TLayoutEdit::leSearch && FKeyValue.toString() == QStringLiteral("-1") && !FEdit->text().isEmpty())
    Clear();
  FBtnLimpar->hide();
  if (OnExit) OnExit();
}

// Handles the keys of the search layout; true means the key is used up and FEdit never sees it.
// Up, Down and Delete are taken even with no list open, and Delete clears the whole choice, not
// one character.
bool TSmartEdit::TeclaBusca(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
      if (FListaAberta) SetLinhaAtual(FLinhaAtual - 1);
      return true;
    case Qt::Key_Down:
      if (FListaAberta) SetLinhaAtual(FLinhaAtual + 1);
      return true;
    case Qt::Key_Delete: Clear(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Esc hides the pop-up but leaves the rows loaded, so FListaAberta alone doesn't prove that
      // the user can see a list.
      if (FPopup && FListaAberta && FLista->rowCount() > 0) {
        EscolherLinhaAtual();
        return true;
      }
      return false;
    case Qt::Key_Escape:
      if (FPopup) {
        hidePopup();
        return true;
      }
      return false;
    default: return false;
  }
}

bool TSmartEdit::eventFilter(QObject* obj, QEvent* e) {
  if (obj == FMarca && e->type() == QEvent::MouseButtonPress) {
    FEdit->setFocus();
    return true;
  }
  if (obj != FEdit) return QFrame::eventFilter(obj, e);
  switch (e->type()) {
    case QEvent::FocusIn: EntrouEdit(); break;
    case QEvent::FocusOut: SaiuEdit(); break;
    case QEvent::Resize: AtualizarMarca(); break;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      // The search layout answers keys here, so OnKeyDown is not called in it.
      if (FLayout == TLayoutEdit::leSearch) return TeclaBusca(k);
      if (OnKeyDown) OnKeyDown(k);
      break;
    }
    case QEvent::KeyRelease:
      if (OnKeyUp) OnKeyUp(static_cast<QKeyEvent*>(e));
      break;
    default: break;
  }
  // Events that reach this point are only observed; FEdit still handles them itself.
  return QFrame::eventFilter(obj, e);
}

// ------------------------------------------------------------------ the combo

TSmartComboBox::TSmartComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

TSmartComboBox::~TSmartComboBox() = default;

QString TSmartComboBox::ValueSelected() const {
  const int i = currentIndex();
  // Values is set apart from the items and may be shorter, so an item without an entry gives an
  // empty string.
  if (i < 0 || i >= FValues.size()) return {};
  return FValues[i].trimmed();
}

void TSmartComboBox::SelecionarValor(const QString& valor) {
  // Stops at the shorter of the two lists. Both sides are compared trimmed, and with duplicate
  // values the first item wins.
  for (int i = 0; i < FValues.size() && i < count(); ++i)
    if (FValues[i].trimmed() == valor.trimmed()) {
      setCurrentIndex(i);
      return;
    }
  setCurrentIndex(-1);
}

void TSmartComboBox::keyPressEvent(QKeyEvent* e) {
  // Delete removes the choice unless PermitDelete is off, in which case the key goes to the normal
  // combo handling.
  if (e->key() == Qt::Key_Delete && PermitDelete) {
    setCurrentIndex(-1);
    return;
  }
  QComboBox::keyPressEvent(e);
}

}  // namespace tarvo
