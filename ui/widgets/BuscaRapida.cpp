/*
 * Builds and runs the SELECT statements behind a table lookup and keeps the rows in an in-memory
 * model that the search window displays. showFormBusca opens the modal window, which calls back
 * into Pesquisar, Ordenar and DefinirEscolha; the chosen key is then read again from the table
 * through ExisteValorChave. The table and field names must be set before a statement runs, since
 * Validar rejects empty ones. Colunas fixes one column order for the SELECT list, the model and
 * ColunaDoCampo, so a position in one holds in the others.
 */
#include "ui/widgets/BuscaRapida.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

#include <cstdio>

#include "dfe/base/Exceptions.h"
#include "ui/widgets/BuscaRapidaForm.h"

namespace tarvo {

// Accepts 1 to 63 ASCII characters: "CLI_COD" passes, "1COD" and "CÓD" throw. The explicit ASCII
// test is needed because QChar::isLetter is also true for accented and non-Latin letters.
void ValidarIdentificadorSQL(const QString& nome) {
  bool ok = !nome.isEmpty() && nome.size() <= 63 && nome[0].unicode() < 128 && nome[0].isLetter();
  for (QChar c : nome)
    ok = ok && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'));
  if (!ok) throw EZUReException("Identificador inválido: " + nome.toStdString());
}

namespace {

// Longest name Ordenar accepts; the four-character "idxN" or "idxD" prefix counts, which leaves 26
// for the field.
constexpr int LimiteIndice = 30;

}  // namespace

TBuscaRapida::TBuscaRapida(QObject* parent) : QObject(parent), FLista(std::make_unique<QStandardItemModel>()) {}

TBuscaRapida::~TBuscaRapida() = default;

QStandardItemModel* TBuscaRapida::Lista() const { return FLista.get(); }

void TBuscaRapida::Validar() const {
  ValidarIdentificadorSQL(NomeTabela);
  ValidarIdentificadorSQL(CampoChave);
  ValidarIdentificadorSQL(CampoLista);
  for (const auto& c : ColunasGrid) ValidarIdentificadorSQL(c.Campo);
}

// Grid fields come first, then the key and display fields unless already present in any letter
// case. Grid NOME, CIDADE with key ID and display nome gives NOME, CIDADE, ID.
QStringList TBuscaRapida::Colunas() const {
  QStringList r;
  auto incluir = [&r](const QString& campo) {
    for (const QString& c : r)
      if (c.compare(campo, Qt::CaseInsensitive) == 0) return;
    r << campo;
  };
  for (const auto& c : ColunasGrid) incluir(c.Campo);
  incluir(CampoChave);
  incluir(CampoLista);
  return r;
}

int TBuscaRapida::ColunaDoCampo(const QString& campo) const {
  const QStringList cols = Colunas();
  for (int i = 0; i < cols.size(); ++i)
    if (cols[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TBuscaRapida::Limpar() {
  FValorChave = QVariant();
  FValorLista = QVariant();
}

// Drops the rows but keeps the columns and headers, so the grid's titles stay while no list is
// open.
void TBuscaRapida::FecharLista() {
  FLista->removeRows(0, FLista->rowCount());
  FListaAberta = false;
}

void TBuscaRapida::PrepararColunas() {
  const QStringList cols = Colunas();
  // clear() removes the headers along with the rows, so the titles are set again below; a field
  // the grid lacks is titled with its own name.
  FLista->clear();
  FLista->setColumnCount(static_cast<int>(cols.size()));
  for (int i = 0; i < cols.size(); ++i) {
    QString titulo = cols[i];
    for (const auto& c : ColunasGrid)
      if (c.Campo.compare(cols[i], Qt::CaseInsensitive) == 0) titulo = c.Titulo;
    FLista->setHorizontalHeaderItem(i, new QStandardItem(titulo));
  }
  FListaAberta = false;
}

void TBuscaRapida::LimparIndice() { FIndice.clear(); }

// Looks the key up and stores it with its display value as the current choice. The old choice is
// cleared first, so a false result or an exception leaves both values null.
bool TBuscaRapida::ExisteValorChave(const QString& valor) {
  Limpar();
  if (valor.isEmpty()) return false;
  Validar();
  LimparIndice();
  FecharLista();

  QString sql = QStringLiteral("SELECT A.") + CampoChave;
  // When key and display are the same field it is selected once, and that single value serves for
  // both.
  if (CampoLista.compare(CampoChave, Qt::CaseInsensitive) != 0) sql += QStringLiteral(", A.") + CampoLista;
  sql += QStringLiteral(" FROM ") + NomeTabela + QStringLiteral(" A WHERE A.") + CampoChave + QStringLiteral(" = :VALOR");
  if (!FiltroDefault.isEmpty()) sql += QLatin1Char(' ') + FiltroDefault;
  sql += QStringLiteral(" ORDER BY A.") + CampoLista;

  QSqlQuery q(QSqlDatabase::database(Conexao, false));
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw EZUReException(q.lastError().text().toStdString());
  q.bindValue(QStringLiteral(":VALOR"), valor);
  if (!q.exec()) throw EZUReException(q.lastError().text().toStdString());
  if (!q.next()) return false;
  FValorChave = q.value(0);
  FValorLista = q.record().count() > 1 ? q.value(1) : q.value(0);
  return true;
}

// Takes a key, not a display value; a key that is not found gives a null QVariant.
QVariant TBuscaRapida::ExisteValorLista(const QString& valor) {
  ExisteValorChave(valor);
  return FValorLista;
}

int TBuscaRapida::QuantasOpcoesExistem() {
  Validar();
  // The always-true 1=1 gives FiltroDefault, which starts with its own AND, a condition to follow.
  QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + NomeTabela + QStringLiteral(" A WHERE 1=1");
  if (!FiltroDefault.isEmpty()) sql += QLatin1Char(' ') + FiltroDefault;
  QSqlQuery q(QSqlDatabase::database(Conexao, false));
  if (!q.exec(sql)) throw EZUReException(q.lastError().text().toStdString());
  return q.next() ? q.value(0).toInt() : 0;
}

// First in display-column order, not key order. An empty result gives a null QVariant, and the
// current choice is left alone.
QVariant TBuscaRapida::ValorChavePrimeiraOpcao() {
  Validar();
  QString sql = QStringLiteral("SELECT FIRST 1 A.") + CampoChave + QStringLiteral(" FROM ") + NomeTabela +
                QStringLiteral(" A WHERE 1=1");
  if (!FiltroDefault.isEmpty()) sql += QLatin1Char(' ') + FiltroDefault;
  sql += QStringLiteral(" ORDER BY A.") + CampoLista;
  QSqlQuery q(QSqlDatabase::database(Conexao, false));
  if (!q.exec(sql)) throw EZUReException(q.lastError().text().toStdString());
  return q.next() ? q.value(0) : QVariant();
}

// Loads the matching rows ordered by campo. "Silva" without case sensitivity on NOME becomes
// LOWER(A.NOME) LIKE 'silva%'; an empty texto adds no condition, so the rows are limited by
// FiltroDefault alone.
void TBuscaRapida::Pesquisar(const QString& texto, const QString& campo, bool diferenciarCaixa) {
  Validar();
  ValidarIdentificadorSQL(campo);
  const QStringList cols = Colunas();
  QStringList selecao;
  for (const QString& c : cols) selecao << QStringLiteral("A.") + c;

  QString sql = QStringLiteral("SELECT ") + selecao.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + NomeTabela +
                QStringLiteral(" A WHERE 1=1");
  // The typed "%" and "_" stay wildcards: a leading "%" searches anywhere in the column.
  // Firebird compares a numeric column through its text, so a code can be searched too.
  const QString coluna = QStringLiteral("A.") + campo;
  if (!texto.isEmpty())
    sql += diferenciarCaixa ? QStringLiteral(" AND ") + coluna + QStringLiteral(" LIKE :PESQUISA")
                            : QStringLiteral(" AND LOWER(") + coluna + QStringLiteral(") LIKE :PESQUISA");
  if (!FiltroDefault.isEmpty()) sql += QLatin1Char(' ') + FiltroDefault;
  sql += QStringLiteral(" ORDER BY A.") + campo;

  // Closing first means a failing prepare or exec leaves an empty, closed list instead of the
  // previous rows.
  FecharLista();
  auto falha = [this](const QSqlError& e) {
    return EZUReException("Erro ao abrir o componente de busca rapida <" + objectName().toStdString() + ">\r" +
                          (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed().toStdString());
  };
  QSqlQuery q(QSqlDatabase::database(Conexao, false));
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw falha(q.lastError());
  if (!texto.isEmpty())
    q.bindValue(QStringLiteral(":PESQUISA"), (diferenciarCaixa ? texto : texto.toLower()) + QLatin1Char('%'));
  if (!q.exec()) throw falha(q.lastError());

  if (FLista->columnCount() != cols.size()) PrepararColunas();
  while (q.next()) {
    QList<QStandardItem*> linha;
    for (int i = 0; i < cols.size(); ++i) {
      auto* item = new QStandardItem;
      QVariant v = q.value(i);
      // Fixed-length CHAR values arrive padded with blanks. Other types stay as they are, so
      // numbers sort by value, 9 before 10.
      if (v.typeId() == QMetaType::QString) v = v.toString().trimmed();
      item->setData(v, Qt::DisplayRole);
      item->setEditable(false);
      linha << item;
    }
    FLista->appendRow(linha);
  }
  FListaAberta = true;

  // An earlier sort outlives a new search: "idxDNOME" splits into descending and NOME.
  if (!FIndice.isEmpty()) {
    const bool desc = FIndice.startsWith(QLatin1String("idxD"));
    const int col = ColunaDoCampo(FIndice.mid(4));
    if (col >= 0) FLista->sort(col, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}

// Repeated calls for one field go ascending, descending, ascending; another field starts
// ascending. A 27-character field makes a 31-character name and throws, with the previous sort
// name put back.
void TBuscaRapida::Ordenar(const QString& campo) {
  const QString anterior = FIndice;
  FIndice.clear();
  const QString nome = (anterior != QStringLiteral("idxN") + campo ? QStringLiteral("idxN") : QStringLiteral("idxD")) + campo;
  if (nome.size() > LimiteIndice) {
    FIndice = anterior;
    char texto[512];
    std::snprintf(texto, sizeof texto,
                  "O campo <%s> tem o tamanho de <%d> caracteres e o indice ficou com o tamanho <%d> sendo que o "
                  "limite para o indice é de 30 caracateres, por favor revise o tamanho do campo",
                  campo.toUtf8().constData(), static_cast<int>(campo.size()), static_cast<int>(nome.size()));
    throw EZUReException(texto);
  }
  FIndice = nome;
  const int col = ColunaDoCampo(campo);
  if (col >= 0) FLista->sort(col, nome.startsWith(QLatin1String("idxD")) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TBuscaRapida::DefinirEscolha(int linha) {
  if (linha < 0 || linha >= FLista->rowCount()) {
    Limpar();
    return;
  }
  FValorChave = FLista->item(linha, ColunaDoCampo(CampoChave))->data(Qt::DisplayRole);
  FValorLista = FLista->item(linha, ColunaDoCampo(CampoLista))->data(Qt::DisplayRole);
}

// The inner block destroys the window and its grid before the list is emptied. The chosen row is
// then read again by key, while leaving without a choice clears any earlier one.
void TBuscaRapida::showFormBusca(QWidget* parent) {
  LimparIndice();
  QVariant escolhido;
  {
    TfBuscaRapidaForm frm(this, parent);
    frm.exec();
    escolhido = frm.wValorChaveEscolhido;
  }
  FecharLista();
  LimparIndice();
  if (escolhido.isValid() && !escolhido.isNull())
    ExisteValorChave(escolhido.toString());
  else
    Limpar();
}

}  // namespace tarvo
