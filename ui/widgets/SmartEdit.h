#pragma once

#include <QComboBox>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "dfe/base/DateTime.h"
#include "ui/widgets/BuscaRapida.h"

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace tarvo {

enum class TLayoutEdit { leText, leInteger, lePassword, leDate, leDouble, leSearch };

enum class TOperadorLogico {
  olNenhum,
  olIgual,
  olDiferente,
  olMaior,
  olMenor,
  olMaiorIgual,
  olMenorIgual,
  olLikeTextLeft,
  olLikeTextMiddle,
  olLikeTextHight
};

class TSmartEdit;

// Base of the edit's pop-ups: a borderless window owned by its edit; Esc closes it.
class TfPopup : public QWidget {
  Q_OBJECT

public:
  explicit TfPopup(TSmartEdit* dono);
  ~TfPopup() override;
  TSmartEdit* Dono() const { return FDono; }

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  // Closing and enabling the edit's button again when the focus goes elsewhere.
  virtual void PerdeuFoco();

private:
  TSmartEdit* FDono;
};

// The date picker of the date layout: a double click writes the date into the edit.
class TfCalendar : public TfPopup {
  Q_OBJECT

public:
  explicit TfCalendar(TSmartEdit* dono);
  QCalendarWidget* Calendario;
  void Escolher();
};

// The row list of the search layout. It stays open when the focus leaves it: the edit hides it.
class TfListSearch : public TfPopup {
  Q_OBJECT

public:
  TfListSearch(TSmartEdit* dono, QStandardItemModel* modelo);
  QTableView* Grade;
  QLabel* Status;
  void AtualizarStatus();
  void Escolher();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void PerdeuFoco() override {}
};

// One edit box with a layout (text, integer, password, date, decimal, search), a watermark,
// a clear button and a second button whose role comes from the layout. In the search layout
// it looks rows up in one table while the user types and offers them in a list. The table,
// key, display and column names are the program's constants, checked as identifiers; the
// typed text is always a bound parameter. Failures of the user's typing (an impossible
// date) and of the edit's configuration are shown in the error box.
class TSmartEdit : public QFrame {
  Q_OBJECT

public:
  explicit TSmartEdit(QWidget* parent = nullptr);
  ~TSmartEdit() override;

  QString Text() const;
  void SetText(const QString& texto);
  TLayoutEdit LayoutEdit() const { return FLayout; }
  void SetLayoutEdit(TLayoutEdit layout);
  void SetCharCase(TCharCase c);
  void SetMarcaDAgua(const QString& texto);
  QString MarcaDAgua() const;
  void SetMaxLength(int n);
  void SetHint(const QString& hint);
  void SetSomenteLeitura(bool v);
  bool SomenteLeitura() const { return FSomenteLeitura; }
  void SetEnabled(bool v);

  bool WeekNumbers = false;
  QString DisplayFormat;  // "0.00", "#,##0.000": decimals after ".", "," groups thousands
  int DecimalPlaces = 2;

  TBuscaRapida* BuscaRapida() const { return FBuscaRapida; }
  // Stores the search and fills each of the edit's search settings that is still empty.
  void SetBuscaRapida(TBuscaRapida* busca);

  const QVariant& KeyValue() const { return FKeyValue; }
  void SetKeyValue(const QVariant& valor);
  QString KeyField, ListField, TableName;
  std::vector<TBuscaRapida::TColuna> Columns;
  // The open connection the search statements run on (the edit's data set).
  QString Conexao;
  int QTDCharFind = 1;
  QString FiltroDefault;  // programmer's condition, starting with its own AND
  bool CheckOnExit = false;
  QLabel* LabelDescricao = nullptr;
  QString LabelFieldName;
  TOperadorLogico OperadorLogico = TOperadorLogico::olNenhum;
  QString FieldFilter;

  std::function<void()> OnSearchClick, OnSetKeyValue, OnEnter, OnChange, OnExit;
  std::function<void(const QVariant&)> OnAfterSetKeyValue;
  std::function<void(QKeyEvent*)> OnKeyUp, OnKeyDown;

  void Clear();
  void SelectAll();
  void showPopup();
  void hidePopup();
  void enableButton2();
  TfPopup* Popup() const { return FPopup; }

  QString AsString() const { return Text(); }
  TDateTime AsDate() const;
  double AsDouble() const;
  int AsInteger() const;
  QString OperadorString() const;

  // The rows of the last list search (the edit's data set).
  QStandardItemModel* Lista() const { return FLista.get(); }
  bool ListaAberta() const { return FListaAberta; }
  int LinhaAtual() const { return FLinhaAtual; }
  void SetLinhaAtual(int linha);
  // Chooses the current row of the list (its key becomes the edit's key).
  void EscolherLinhaAtual();

  QLineEdit* Edit() const { return FEdit; }
  QToolButton* BotaoLimpar() const { return FBtnLimpar; }
  QToolButton* Botao2() const { return FBtn2; }
  QLabel* Marca() const { return FMarca; }

  // The search button's action (also Enter on it).
  void ClicarBusca();
  // The second button of the date layout.
  void ClicarData();

protected:
  bool eventFilter(QObject* obj, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void TextoAlterado(const QString& texto);
  void ProcessarTexto(const QString& texto);
  void BuscarLista(const QString& texto);
  void FecharLista();
  void EntrouEdit();
  void SaiuEdit();
  bool TeclaBusca(QKeyEvent* e);
  void AtualizarMarca();
  void Posicionar();
  QString Formatado(double valor) const;
  void SetTextoInterno(const QString& texto);
  void AplicarCores();

  QLineEdit* FEdit;
  QLabel* FMarca;
  QToolButton* FBtnLimpar;
  QToolButton* FBtn2;
  TLayoutEdit FLayout = TLayoutEdit::leText;
  TCharCase FCharCase = TCharCase::Normal;
  bool FSomenteLeitura = false;
  bool FProcessar = false;
  TBuscaRapida* FBuscaRapida = nullptr;
  QVariant FKeyValue = -1;
  TfPopup* FPopup = nullptr;
  std::unique_ptr<QStandardItemModel> FLista;
  bool FListaAberta = false;
  int FLinhaAtual = -1;
};

// A drop-down list that accepts no typing, whose items carry a hidden value each: entry i of
// Values belongs to item i.
class TSmartComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit TSmartComboBox(QWidget* parent = nullptr);
  ~TSmartComboBox() override;

  const QStringList& Values() const { return FValues; }
  void SetValues(const QStringList& valores) { FValues = valores; }
  // The entry of Values at the chosen item, trimmed; empty with no choice or a short list.
  QString ValueSelected() const;
  // Chooses the item whose value is the given one; no choice when none has it.
  void SelecionarValor(const QString& valor);
  bool PermitDelete = true;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QStringList FValues;
};

}  // namespace tarvo
