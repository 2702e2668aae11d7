#pragma once

#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"

namespace tarvo {

class TConexao;
class TRowSet;

enum class TEstadoRowSet { dsInactive, dsBrowse, dsInsert, dsEdit };

// One field of the current row of a row set.
class TCampo {
public:
  TCampo(TRowSet& rowSet, std::size_t indice) : FRowSet(&rowSet), FIndice(indice) {}

  const std::string& Nome() const;
  bool IsNull() const;
  QVariant Valor() const;
  std::string AsString() const;
  int AsInteger() const;
  std::int64_t AsInt64() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;

  // Writing needs the row in insert or edit state.
  void SetValor(const QVariant& valor);
  void SetAsString(const std::string& valor);
  void SetAsInteger(std::int64_t valor);
  void SetAsCurrency(Currency valor);
  void SetAsDateTime(TDateTime valor);
  void Clear();

private:
  TRowSet* FRowSet;
  std::size_t FIndice;
};

// A client-side row cache over one table, in the manner of the original data modules: a
// select with named parameters fills it; rows are appended, edited, posted and deleted in
// memory and reach the database at ApplyUpdates, as statements keyed on the primary key with
// bound values. Applying reads back what the database assigns (keys, defaults, trigger
// results), never the blobs just written. Nested details are applied with their master, in
// one transaction.
class TRowSet {
public:
  // The row set reads through the connection; table and key name what ApplyUpdates writes.
  TRowSet(TConexao& conexao, std::string nome, std::string tabela, std::vector<std::string> chave,
          std::string commandText);
  ~TRowSet();
  TRowSet(const TRowSet&) = delete;
  TRowSet& operator=(const TRowSet&) = delete;

  const std::string& Nome() const { return FNome; }
  const std::string& Tabela() const { return FTabela; }

  // The statement, with ":NAME" parameters. Changing it closes the row set.
  const std::string& CommandText() const { return FCommandText; }
  void SetCommandText(const std::string& sql);
  void SetParametro(const std::string& nome, const QVariant& valor);
  QVariant Parametro(const std::string& nome) const;

  // Columns that are read but never written (computed columns, joined columns).
  void SetColunasSomenteLeitura(std::vector<std::string> colunas);
  // A column that a row inserted without a value takes from the generator, in the insert
  // itself, and reads back with it: no statement of its own for the key.
  void SetGeradorDaColuna(const std::string& coluna, const std::string& gerador);

  void Open();
  void Close();
  void Refresh();
  bool Active() const { return FEstado != TEstadoRowSet::dsInactive; }
  TEstadoRowSet State() const { return FEstado; }

  bool IsEmpty() const;
  std::size_t RecordCount() const;
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const;
  bool Bof() const;
  // Finds the first row whose field equals the value and makes it current.
  bool Locate(const std::string& campo, const QVariant& valor);

  TCampo FieldByName(const std::string& nome);
  bool FindField(const std::string& nome) const;
  std::vector<std::string> Campos() const;

  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // A column of the current row that the database changed by a statement of its own: the cache
  // takes the value as stored, as if applied (a change of the program's own to it stays).
  void ValorGravado(const std::string& campo, const QVariant& valor);

  // Rows changed in memory and not yet applied.
  std::size_t ChangeCount() const;
  // Writes every change to the database; with maxErros 0 the first failure rolls the whole
  // apply back, raises, and leaves the cache as it was (nothing is lost).
  void ApplyUpdates(int maxErros = 0);
  void CancelUpdates();

  // A nested detail: opened with the master's current row (master field → detail parameter),
  // applied with the master; posting a detail row puts a browsing master in edit state. While
  // the master has no row, or its row is not applied yet, the detail is empty (and, once its
  // columns are known, opens without a query). Once its columns are known, the detail of a
  // stored row reads its rows the first time they are looked at, not when it opens: a caller
  // that only appends to it (a status of the note) costs no read; rows appended before that
  // read and not yet applied stay after the stored ones.
  void AdicionarDetalhe(TRowSet& detalhe, const std::string& campoMestre, const std::string& parametro);
  TRowSet* Mestre() const { return FMestre; }
  // True while Delete runs (its BeforeDelete and AfterDelete included).
  bool Apagando() const { return FApagando; }

  // Orders the cached rows by the fields (";"-separated), descending when asked, as the
  // original client index did; the current row stays current.
  void Ordenar(const std::string& campos, bool descendente);

  std::function<void(TRowSet&)> AfterOpen;
  std::function<void(TRowSet&)> AfterInsert;
  std::function<void(TRowSet&)> BeforePost;
  std::function<void(TRowSet&)> AfterPost;
  std::function<void(TRowSet&)> BeforeDelete;
  std::function<void(TRowSet&)> AfterDelete;

private:
  friend class TCampo;
  struct TColuna;
  struct TLinha;

  std::size_t IndiceCampo(const std::string& nome) const;
  TLinha& LinhaAtual();
  const TLinha& LinhaAtual() const;
  void AbrirDetalhes();
  void FecharDetalhes();
  void Consultar();
  void LerSeAdiado() const;
  bool ColunasConhecidas() const;
  bool MestreSemLinhaGravada() const;
  void VerificarAtivo() const;
  void Aplicar();
  void AplicarLinhasProprias(bool apagados, bool gravados);
  static bool Relida(const TColuna& coluna);
  void ConfirmarAplicacao();
  void ReleLinha(TLinha& linha);
  // Makes the i-th row the current one (its details opened); true.
  bool Posicionar(std::size_t i);
  // A value as the row keeps it, in the column's type: a stamp as its day and time in no zone
  // (the driver reads it in the machine's, and a value set may come in any), so that two stamps
  // are the same when their day and time are, and every one can be written back.
  QVariant Normalizar(std::size_t coluna, const QVariant& valor) const;
  std::string ClausulaChave() const;

  TConexao& FConexao;
  std::string FNome;
  std::string FTabela;
  std::vector<std::string> FChave;
  std::string FCommandText;
  std::map<std::string, QVariant> FParametros;
  std::vector<std::string> FSomenteLeitura;
  std::string FColunaGerada, FGerador;
  std::vector<TColuna> FColunas;
  // The statement and attachment FColunas were described for, and the preparation of the
  // statement they were last found to match.
  std::string FColunasComando;
  unsigned FColunasGeracao = 0;
  std::uint64_t FColunasPreparo = 0;
  bool FColunasValidas = false;
  std::vector<std::unique_ptr<TLinha>> FLinhas;
  std::vector<std::unique_ptr<TLinha>> FApagadas;
  std::unique_ptr<TLinha> FBackupEdicao;
  long FAtual = -1;
  bool FEof = true;
  bool FBof = true;
  TEstadoRowSet FEstado = TEstadoRowSet::dsInactive;
  // A detail opened without reading its stored rows yet (see AdicionarDetalhe).
  bool FLeituraAdiada = false;

  struct TLigacaoDetalhe {
    TRowSet* Detalhe;
    std::string CampoMestre;
    std::string Parametro;
  };
  std::vector<TLigacaoDetalhe> FDetalhes;
  TRowSet* FMestre = nullptr;
  bool FApagando = false;
};

// ApplyUpdates(0) for the posting handlers of the data modules: a database error reaches the
// caller as it is, any other failure as a plain error with its words; the caller rolls its
// transaction back.
void AplicarOuErro(TRowSet& rs);

}  // namespace tarvo
