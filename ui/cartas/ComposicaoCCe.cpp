/*
 * Turns the corrections of a letter into its text and stores them as the note's history. Both
 * functions take the same rows, but only the text puts them in order first; the history is
 * inserted in the order given. Storing needs the data modules DmConnect and DmDao to exist.
 */
#include "ui/cartas/ComposicaoCCe.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

bool EhNota(const TCorrecaoCCe& l) { return l.CCF_TIPO == kTipoNota; }

}  // namespace

std::vector<TCorrecaoCCe> OrdenarParaComposicao(const std::vector<TCorrecaoCCe>& linhas) {
  std::vector<TCorrecaoCCe> r = linhas;
  // Stability is what keeps the added order within each type; items are not sorted by number.
  std::stable_sort(r.begin(), r.end(), [](const TCorrecaoCCe& a, const TCorrecaoCCe& b) { return EhNota(a) && !EhNota(b); });
  return r;
}

std::string ComporTextoCCe(const std::vector<TCorrecaoCCe>& linhas) {
  const std::vector<TCorrecaoCCe> r = OrdenarParaComposicao(linhas);
  std::string texto;
  bool novoGrupo = true;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const TCorrecaoCCe& l = r[i];
    const bool nota = EhNota(l);
    if (nota ? i == 0 : novoGrupo) texto += nota ? std::string("Nota : ") : "Item" + std::to_string(l.CCF_CODITEM) + " : ";
    texto += l.CCF_CAMPO + " = " + l.CCF_TEXTO;
    novoGrupo = false;
    if (i + 1 == r.size()) break;
    const TCorrecaoCCe& proxima = r[i + 1];
    // Only neighbours are compared, so items added as 1, 2, 1 give three groups, "Item1 : ",
    // "Item2 : " and "Item1 : " again. A change of group writes " / " and makes the next row print
    // its heading.
    const bool mesmoGrupo = nota ? EhNota(proxima) : proxima.CCF_CODITEM == l.CCF_CODITEM;
    texto += mesmoGrupo ? "; " : " / ";
    novoGrupo = !mesmoGrupo;
  }
  return texto;
}

void SalvarHistoricoCCe(std::int64_t notaId, const std::vector<TCorrecaoCCe>& linhas) {
  // An empty list leaves the stored corrections as they are instead of clearing them.
  if (linhas.empty() || notaId < 1) return;
  if (!DmConnect || !DmDao) throw EZUReException("Módulos de dados não criados");
  try {
    TTransacaoGlobal transacao;
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    PrepararOuErro(q, "DELETE FROM NOTACCEFIELD WHERE NOTA_ID = :NOTA_ID");
    q.bindValue(":NOTA_ID", QVariant::fromValue<qlonglong>(notaId));
    ExecutarOuErro(q);
    transacao.Commit();
  } catch (const std::exception& e) {
    throw EZUReException(std::string("Erro ao apagar o arquivo: ") + e.what());
  }
  TRowSet& campos = DmDao->cdsNFCCeField;
  try {
    TTransacaoGlobal transacao;
    // Closed first so that Open runs with this note's id.
    campos.Close();
    campos.SetParametro("NOTA_ID", QVariant::fromValue<qlonglong>(notaId));
    campos.Open();
    for (const TCorrecaoCCe& l : linhas) {
      campos.Append();
      campos.FieldByName("NCF_ID").SetAsInteger(0);
      campos.FieldByName("NOTA_ID").SetAsInteger(notaId);
      campos.FieldByName("NCF_LOCAL").SetAsInteger(l.CCF_TIPO.starts_with("N") ? 0 : 1);
      campos.FieldByName("NCF_ITEM").SetAsInteger(l.CCF_CODITEM > 0 ? l.CCF_CODITEM : 0);
      campos.FieldByName("NCF_FIELD").SetAsString(l.CCF_CAMPO);
      campos.FieldByName("NCF_CONTEUDO").SetAsString(l.CCF_TEXTO);
      campos.Post();
    }
    transacao.Commit();
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    // The dataset is shared through DmDao, so pending rows are dropped before the next use.
    campos.CancelUpdates();
    campos.Close();
    throw EZUReException("Erro ao inserir Historico de CCe:\r" + erro);
  }
  campos.Close();
}

}  // namespace tarvo
