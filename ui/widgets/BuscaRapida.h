#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QStandardItemModel;
class QWidget;

namespace tarvo {

// Raises unless the name is a plain SQL identifier (letters, digits, "_", "$", starting with a
// letter). Table and column names reach a statement's text only through this check, and
// only from the program's constants.
void ValidarIdentificadorSQL(const QString& nome);

enum class TCharCase { Normal, Maiusculas, Minusculas };

// Quick search: lets the user pick one row of a table in a modal search window and then
// holds the chosen row's key and display value. The table and column names are set by the
// program; whatever the user types is bound as a parameter.
class TBuscaRapida : public QObject {
  Q_OBJECT

public:
  struct TColuna {
    QString Campo;
    QString Titulo;
    int Largura = 64;
  };

  explicit TBuscaRapida(QObject* parent = nullptr);
  ~TBuscaRapida() override;

  QString NomeTabela;
  QString CampoChave;
  QString CampoLista;  // display column; default search and sort column
  // Name of the (open) connection the statements run on.
  QString Conexao;
  QString MascaraChave;  // kept for the owner; the search does not apply it
  // Condition appended after the built WHERE clause, starting with its own AND. Written by
  // the programmer, never typed text.
  QString FiltroDefault;
  std::vector<TColuna> ColunasGrid;
  int FormWidth = 600;
  int FormHeight = 410;
  TCharCase CharCase = TCharCase::Normal;
  QString CampoDefaultParaPesquisa;
  bool Cache = false;
  std::function<void(TBuscaRapida&)> onAfterOpen;

  // Key and display value of the chosen row; null QVariants when nothing was chosen.
  const QVariant& ValorChave() const { return FValorChave; }
  const QVariant& ValorLista() const { return FValorLista; }

  void showFormBusca(QWidget* parent = nullptr);
  bool ExisteValorChave(const QString& valor);
  void Limpar();
  QVariant ExisteValorLista(const QString& valor);
  int QuantasOpcoesExistem();
  QVariant ValorChavePrimeiraOpcao();

  // --- used by the search window -------------------------------------------------------
  // The in-memory list of the last search; its columns are the grid's, then the key and
  // display columns when the grid lacks them.
  QStandardItemModel* Lista() const;
  bool ListaAberta() const { return FListaAberta; }
  // Sets the list's columns and titles, with no rows.
  void PrepararColunas();
  void FecharLista();
  // Runs the search: rows whose column starts with the text ("%" and "_" act as wildcards).
  void Pesquisar(const QString& texto, const QString& campo, bool diferenciarCaixa);
  int ColunaDoCampo(const QString& campo) const;
  // Sort of the list by a column, toggling ascending and descending on each call.
  void Ordenar(const QString& campo);
  void LimparIndice();
  void DefinirEscolha(int linha);

  QString FUltimaPesquisa;
  QVariant FUltimoValorChave;
  bool FCached = false;

private:
  QStringList Colunas() const;
  void Validar() const;

  std::unique_ptr<QStandardItemModel> FLista;
  bool FListaAberta = false;
  QString FIndice;  // "idxN"/"idxD" + field, the list's sort
  QVariant FValorChave;
  QVariant FValorLista;
};

}  // namespace tarvo
