#include "core/persistence/RowSet.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/base/QtTexto.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

enum class TSituacaoLinha { slInalterada, slInserida, slAlterada, slApagada };

struct TRowSet::TColuna {
  std::string Nome;
  QMetaType Tipo;
  bool Gravavel = true;
};

struct TRowSet::TLinha {
  std::vector<QVariant> Valores;
  std::vector<QVariant> Originais;
  TSituacaoLinha Situacao = TSituacaoLinha::slInalterada;
  std::vector<QVariant> Relidos;  // read back during an apply, kept once it commits
  bool Devolvida = false;         // Relidos came back with its update, in the apply under way
};

namespace {

bool Iguais(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a == b;
}

// Finds ":NAME" in the statement without regard to case and returns it as written there.
std::string Marcador(const std::string& sql, const std::string& nome) {
  const std::string alvo = UpperCase(":" + nome);
  const std::string maiusc = UpperCase(sql);
  std::size_t p = 0;
  while ((p = maiusc.find(alvo, p)) != std::string::npos) {
    std::size_t fim = p + alvo.size();
    bool limite = fim >= maiusc.size() || !(std::isalnum(static_cast<unsigned char>(maiusc[fim])) || maiusc[fim] == '_');
    if (limite) return sql.substr(p, alvo.size());
    p = fim;
  }
  return {};
}

// The names of the result columns as the engine describes the statement the driver prepared:
// a cheap question, unlike the driver's record(), which queries the catalogue for every
// decimal column. Nothing when the description cannot be had this way.
std::optional<std::vector<std::string>> NomesDoResultado(const QSqlQuery& q) {
  const QSqlResult* r = q.result();
  if (!r || !q.driver() || q.driver()->dbmsType() != QSqlDriver::Interbase) return std::nullopt;
  const QVariant h = r->handle();
  if (!h.isValid() || h.metaType().sizeOf() != static_cast<int>(sizeof(isc_stmt_handle))) return std::nullopt;
  isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(h.constData());
  static const char itens[] = {isc_info_sql_select, isc_info_sql_describe_vars, isc_info_sql_sqlda_seq,
                               isc_info_sql_alias, isc_info_sql_describe_end};
  std::vector<char> buffer(16384);
  ISC_STATUS_ARRAY status{};
  if (isc_dsql_sql_info(status, &stmt, sizeof itens, itens, static_cast<short>(buffer.size()), buffer.data()))
    return std::nullopt;
  const char* p = buffer.data();
  const char* fim = p + buffer.size();
  auto inteiro = [&](short tamanho) { return static_cast<long>(isc_vax_integer(p, tamanho)); };
  if (fim - p < 4 || p[0] != isc_info_sql_select || p[1] != isc_info_sql_describe_vars) return std::nullopt;
  p += 2;
  short tamanho = static_cast<short>(inteiro(2));
  p += 2;
  if (tamanho < 0 || fim - p < tamanho) return std::nullopt;
  const long quantas = inteiro(tamanho);
  p += tamanho;
  std::vector<std::string> nomes(static_cast<std::size_t>(std::max(quantas, 0L)));
  long seq = 0;
  while (p < fim && *p != isc_info_end) {
    const char item = *p++;
    if (item == isc_info_sql_describe_end) continue;
    if (item != isc_info_sql_sqlda_seq && item != isc_info_sql_alias) return std::nullopt;  // truncated or unknown
    if (fim - p < 2) return std::nullopt;
    tamanho = static_cast<short>(inteiro(2));
    p += 2;
    if (tamanho < 0 || fim - p < tamanho) return std::nullopt;
    if (item == isc_info_sql_sqlda_seq) {
      seq = inteiro(tamanho);
    } else {
      if (seq < 1 || seq > quantas) return std::nullopt;
      // As the driver's record() names them.
      nomes[static_cast<std::size_t>(seq - 1)] = UpperCase(DeQString(QString::fromLatin1(p, tamanho).simplified()));
    }
    p += tamanho;
  }
  if (p >= fim) return std::nullopt;
  return nomes;
}

}  // namespace

// ---------------------------------------------------------------------------- TCampo

const std::string& TCampo::Nome() const { return FRowSet->FColunas[FIndice].Nome; }

QVariant TCampo::Valor() const {
  if (FRowSet->FEstado == TEstadoRowSet::dsBrowse) FRowSet->LerSeAdiado();
  if (FRowSet->IsEmpty() && FRowSet->FEstado != TEstadoRowSet::dsInsert) return {};
  return FRowSet->LinhaAtual().Valores[FIndice];
}

bool TCampo::IsNull() const { return Valor().isNull(); }

std::string TCampo::AsString() const {
  QVariant v = Valor();
  if (v.isNull()) return {};
  switch (v.metaType().id()) {
    case QMetaType::QDate: return FormatDateTime("dd/mm/yyyy", DeQDate(v.toDate()));
    case QMetaType::QDateTime: return FormatDateTime("dd/mm/yyyy hh:nn:ss", DeQDateTime(v.toDateTime()));
    case QMetaType::QTime: return FormatDateTime("hh:nn:ss", DeQTime(v.toTime()));
    default: return DeQString(v.toString());
  }
}

std::int64_t TCampo::AsInt64() const {
  QVariant v = Valor();
  if (v.isNull()) return 0;
  if (v.metaType().id() == QMetaType::QString) {
    auto n = TryStrToInt64(DeQString(v.toString()));
    if (!n) throw EConvertError("'" + DeQString(v.toString()) + "' não é um valor inteiro válido");
    return *n;
  }
  return v.toLongLong();
}

int TCampo::AsInteger() const { return static_cast<int>(AsInt64()); }

double TCampo::AsFloat() const {
  QVariant v = Valor();
  return v.isNull() ? 0.0 : v.toDouble();
}

Currency TCampo::AsCurrency() const {
  QVariant v = Valor();
  if (v.isNull()) return Currency();
  if (v.metaType().id() == QMetaType::QString) return Currency::FromString(DeQString(v.toString()));
  return Currency::FromDouble(v.toDouble());
}

TDateTime TCampo::AsDateTime() const {
  QVariant v = Valor();
  if (v.isNull()) return 0;
  switch (v.metaType().id()) {
    case QMetaType::QDate: return DeQDate(v.toDate());
    case QMetaType::QTime: return DeQTime(v.toTime());
    case QMetaType::QDateTime: return DeQDateTime(v.toDateTime());
    default: return v.toDouble();
  }
}

bool TCampo::AsBoolean() const { return AsInt64() != 0; }

void TCampo::SetValor(const QVariant& valor) {
  if (FRowSet->FEstado != TEstadoRowSet::dsInsert && FRowSet->FEstado != TEstadoRowSet::dsEdit)
    throw EZUReException("Conjunto " + FRowSet->FNome + " não está em modo de edição ou inserção");
  FRowSet->LinhaAtual().Valores[FIndice] = FRowSet->Normalizar(FIndice, valor);
}

void TCampo::SetAsString(const std::string& valor) { SetValor(ParaQString(valor)); }
void TCampo::SetAsInteger(std::int64_t valor) { SetValor(QVariant::fromValue<qlonglong>(valor)); }
void TCampo::SetAsCurrency(Currency valor) { SetValor(ParaQString(valor.ToString(4))); }
void TCampo::SetAsDateTime(TDateTime valor) {
  if (valor == 0) SetValor(QVariant());
  else SetValor(ParaQDateTime(valor));
}
void TCampo::Clear() { SetValor(QVariant()); }

// --------------------------------------------------------------------------- TRowSet

TRowSet::TRowSet(TConexao& conexao, std::string nome, std::string tabela, std::vector<std::string> chave,
                 std::string commandText)
    : FConexao(conexao), FNome(std::move(nome)), FTabela(std::move(tabela)), FChave(std::move(chave)),
      FCommandText(std::move(commandText)) {}

TRowSet::~TRowSet() = default;

void TRowSet::SetCommandText(const std::string& sql) {
  Close();
  FCommandText = sql;
}

void TRowSet::SetParametro(const std::string& nome, const QVariant& valor) { FParametros[UpperCase(nome)] = valor; }

QVariant TRowSet::Parametro(const std::string& nome) const {
  auto it = FParametros.find(UpperCase(nome));
  return it == FParametros.end() ? QVariant() : it->second;
}

void TRowSet::SetColunasSomenteLeitura(std::vector<std::string> colunas) {
  for (auto& c : colunas) c = UpperCase(c);
  FSomenteLeitura = std::move(colunas);
  FColunasValidas = false;
}

void TRowSet::SetGeradorDaColuna(const std::string& coluna, const std::string& gerador) {
  // The generator's name is spliced into the statement, so only an identifier is accepted.
  const std::string g = UpperCase(Trim(gerador));
  if (g.empty() || !std::all_of(g.begin(), g.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
      }))
    throw EZUReException("Nome de generator inválido: " + gerador);
  FColunaGerada = UpperCase(Trim(coluna));
  FGerador = g;
}

QVariant TRowSet::Normalizar(std::size_t coluna, const QVariant& valor) const {
  if (valor.isNull()) return QVariant(FColunas[coluna].Tipo);
  switch (FColunas[coluna].Tipo.id()) {
    case QMetaType::QDate:
      if (valor.metaType().id() == QMetaType::QDateTime) return valor.toDateTime().date();
      break;
    case QMetaType::QTime:
      if (valor.metaType().id() == QMetaType::QDateTime) return valor.toDateTime().time();
      break;
    case QMetaType::QDateTime:
      if (valor.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = valor.toDateTime();
        if (dt.timeSpec() != Qt::UTC) return QDateTime(dt.date(), dt.time(), Qt::UTC);
      }
      break;
    case QMetaType::QByteArray:
      // Text blobs: the program keeps them as text.
      if (valor.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(valor.toByteArray());
      break;
    default: break;
  }
  return valor;
}

bool TRowSet::ColunasConhecidas() const {
  return FColunasValidas && FColunasComando == FCommandText && FColunasGeracao == FConexao.Geracao();
}

bool TRowSet::MestreSemLinhaGravada() const {
  if (!FMestre || !FMestre->Active()) return true;
  if (FMestre->FAtual < 0 || FMestre->FAtual >= static_cast<long>(FMestre->FLinhas.size())) return true;
  return FMestre->FLinhas[static_cast<std::size_t>(FMestre->FAtual)]->Situacao == TSituacaoLinha::slInserida;
}

void TRowSet::Open() {
  if (Active()) return;
  if (FMestre) {
    for (const auto& l : FMestre->FDetalhes)
      if (l.Detalhe == this) {
        QVariant v;
        if (FMestre->Active() && (!FMestre->IsEmpty() || FMestre->FEstado == TEstadoRowSet::dsInsert))
          v = FMestre->FieldByName(l.CampoMestre).Valor();
        SetParametro(l.Parametro, v);
      }
  }
  FLinhas.clear();
  FApagadas.clear();
  FLeituraAdiada = false;
  // A detail of no master row, or of a master row not yet applied, has nothing stored: once
  // its columns are known it opens empty without asking the database. A detail of a stored
  // row, its columns known, is read when its rows are first looked at. A detail with
  // handlers of its own, or details of its own, is read at once, as they expect.
  if (!(FMestre && ColunasConhecidas())) {
    Consultar();
  } else if (!MestreSemLinhaGravada()) {
    if (!AfterOpen && FDetalhes.empty()) FLeituraAdiada = true;
    else Consultar();
  }
  FEstado = TEstadoRowSet::dsBrowse;
  FAtual = FLinhas.empty() ? -1 : 0;
  FBof = true;
  FEof = FLinhas.empty();
  AbrirDetalhes();
  if (AfterOpen) AfterOpen(*this);
}

void TRowSet::Consultar() {
  TComando comando(FConexao, FCommandText);
  QSqlQuery& q = comando.Query();
  for (const auto& [nome, valor] : FParametros) {
    std::string m = Marcador(FCommandText, nome);
    if (!m.empty()) q.bindValue(ParaQString(m), valor);
  }
  comando.Executar();
  // The description of the columns costs the driver a query of the catalogue for every
  // decimal column: it is kept per statement and attachment, and taken again when the
  // engine's names of the columns no longer match it (the table was altered meanwhile). A
  // statement prepared once describes its columns as it did when prepared: the engine is asked
  // for their names only when the statement is another preparation than the one last matched.
  if (ColunasConhecidas() && comando.Preparo() != FColunasPreparo) {
    const auto nomes = NomesDoResultado(q);
    bool iguais = nomes && nomes->size() == FColunas.size();
    for (std::size_t i = 0; iguais && i < FColunas.size(); ++i) iguais = (*nomes)[i] == FColunas[i].Nome;
    if (!iguais) FColunasValidas = false;
  }
  if (!ColunasConhecidas()) {
    FColunasValidas = false;
    FColunas.clear();
    QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
      TColuna c;
      c.Nome = UpperCase(DeQString(rec.fieldName(i)));
      c.Tipo = rec.field(i).metaType();
      c.Gravavel = std::find(FSomenteLeitura.begin(), FSomenteLeitura.end(), c.Nome) == FSomenteLeitura.end();
      FColunas.push_back(std::move(c));
    }
    FColunasComando = FCommandText;
    FColunasGeracao = FConexao.Geracao();
    FColunasValidas = true;
  }
  FColunasPreparo = comando.Preparo();
  while (q.next()) {
    auto linha = std::make_unique<TLinha>();
    linha->Valores.reserve(FColunas.size());
    for (std::size_t i = 0; i < FColunas.size(); ++i)
      linha->Valores.push_back(Normalizar(i, q.value(static_cast<int>(i))));
    linha->Originais = linha->Valores;
    FLinhas.push_back(std::move(linha));
  }
}

// The stored rows of a detail whose read was put off, read now. The rows appended meanwhile
// and not applied yet follow them; those applied since come back with the read itself. The
// current row stays current (an applied one found again by its key).
void TRowSet::LerSeAdiado() const {
  if (!FLeituraAdiada) return;
  TRowSet& rs = const_cast<TRowSet&>(*this);
  rs.FLeituraAdiada = false;
  const TLinha* atual =
      FAtual >= 0 && FAtual < static_cast<long>(FLinhas.size()) ? FLinhas[static_cast<std::size_t>(FAtual)].get() : nullptr;
  std::vector<QVariant> chaveAtual;
  if (atual)
    for (const auto& k : FChave) chaveAtual.push_back(atual->Valores[IndiceCampo(k)]);
  std::vector<std::unique_ptr<TLinha>> guardadas;
  guardadas.swap(rs.FLinhas);
  try {
    rs.Consultar();
  } catch (...) {
    rs.FLinhas.swap(guardadas);
    rs.FLeituraAdiada = true;
    throw;
  }
  long posicao = -1;
  for (auto& l : guardadas) {
    if (l->Situacao != TSituacaoLinha::slInserida) continue;
    if (l.get() == atual) posicao = static_cast<long>(rs.FLinhas.size());
    rs.FLinhas.push_back(std::move(l));
  }
  if (posicao < 0 && atual) {
    for (std::size_t i = 0; posicao < 0 && i < rs.FLinhas.size(); ++i) {
      bool igual = true;
      for (std::size_t j = 0; igual && j < FChave.size(); ++j)
        igual = Iguais(rs.FLinhas[i]->Valores[IndiceCampo(FChave[j])], chaveAtual[j]);
      if (igual) posicao = static_cast<long>(i);
    }
  }
  if (posicao < 0) posicao = rs.FLinhas.empty() ? -1 : 0;
  rs.FAtual = posicao;
  rs.FBof = posicao <= 0;
  rs.FEof = rs.FLinhas.empty();
}

void TRowSet::Close() {
  FecharDetalhes();
  FLeituraAdiada = false;
  FLinhas.clear();
  FApagadas.clear();
  FBackupEdicao.reset();
  FAtual = -1;
  FEof = FBof = true;
  FEstado = TEstadoRowSet::dsInactive;
}

void TRowSet::Refresh() {
  Close();
  Open();
}

void TRowSet::AbrirDetalhes() {
  for (auto& l : FDetalhes) {
    l.Detalhe->Close();
    l.Detalhe->Open();
  }
}

void TRowSet::FecharDetalhes() {
  for (auto& l : FDetalhes) l.Detalhe->Close();
}

void TRowSet::VerificarAtivo() const {
  if (!Active()) throw EZUReException("Conjunto " + FNome + " fechado");
}

bool TRowSet::IsEmpty() const {
  LerSeAdiado();
  return FLinhas.empty();
}

std::size_t TRowSet::RecordCount() const {
  LerSeAdiado();
  return FLinhas.size();
}

void TRowSet::First() {
  VerificarAtivo();
  if (FEstado != TEstadoRowSet::dsBrowse) Post();
  LerSeAdiado();
  FAtual = FLinhas.empty() ? -1 : 0;
  FBof = true;
  FEof = FLinhas.empty();
  if (!FDetalhes.empty()) AbrirDetalhes();
}

void TRowSet::Next() {
  VerificarAtivo();
  if (FEstado != TEstadoRowSet::dsBrowse) Post();
  LerSeAdiado();
  FBof = false;
  if (FAtual + 1 < static_cast<long>(FLinhas.size())) {
    ++FAtual;
    if (!FDetalhes.empty()) AbrirDetalhes();
  } else {
    FEof = true;
  }
}

void TRowSet::Prior() {
  VerificarAtivo();
  if (FEstado != TEstadoRowSet::dsBrowse) Post();
  LerSeAdiado();
  FEof = false;
  if (FAtual > 0) {
    --FAtual;
    if (!FDetalhes.empty()) AbrirDetalhes();
  } else {
    FBof = true;
  }
}

void TRowSet::Last() {
  VerificarAtivo();
  if (FEstado != TEstadoRowSet::dsBrowse) Post();
  LerSeAdiado();
  FAtual = static_cast<long>(FLinhas.size()) - 1;
  FEof = true;
  FBof = FLinhas.empty();
  if (!FDetalhes.empty()) AbrirDetalhes();
}

bool TRowSet::Eof() const {
  LerSeAdiado();
  return FEof;
}

bool TRowSet::Bof() const {
  LerSeAdiado();
  return FBof;
}

bool TRowSet::Locate(const std::string& campo, const QVariant& valor) {
  VerificarAtivo();
  LerSeAdiado();
  std::size_t c = IndiceCampo(campo);
  // A value is also found in a column of another type by its text (a key given as text), read
  // once; a row of the value's own integer type is told by its value alone.
  const int tipo = valor.metaType().id();
  const bool inteiro = tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::Short ||
                       tipo == QMetaType::UInt || tipo == QMetaType::ULongLong || tipo == QMetaType::UShort;
  std::optional<QString> texto;
  for (std::size_t i = 0; i < FLinhas.size(); ++i) {
    const QVariant& v = FLinhas[i]->Valores[c];
    if (Iguais(v, valor)) return Posicionar(i);
    if (valor.isNull() || (inteiro && v.metaType().id() == tipo)) continue;
    if (!texto) texto = valor.toString();
    if (v.toString() == *texto) return Posicionar(i);
  }
  return false;
}

bool TRowSet::Posicionar(std::size_t i) {
  FAtual = static_cast<long>(i);
  FEof = FBof = false;
  if (!FDetalhes.empty()) AbrirDetalhes();
  return true;
}

std::size_t TRowSet::IndiceCampo(const std::string& nome) const {
  const std::string alvo = UpperCase(nome);
  for (std::size_t i = 0; i < FColunas.size(); ++i)
    if (FColunas[i].Nome == alvo) return i;
  throw EZUReException(FNome + ": Campo '" + nome + "' não encontrado");
}

TCampo TRowSet::FieldByName(const std::string& nome) {
  VerificarAtivo();
  if (FEstado == TEstadoRowSet::dsBrowse) LerSeAdiado();
  return TCampo(*this, IndiceCampo(nome));
}

bool TRowSet::FindField(const std::string& nome) const {
  // The columns are described again by the read when the table changed meanwhile.
  LerSeAdiado();
  const std::string alvo = UpperCase(nome);
  return std::any_of(FColunas.begin(), FColunas.end(), [&](const TColuna& c) { return c.Nome == alvo; });
}

std::vector<std::string> TRowSet::Campos() const {
  LerSeAdiado();
  std::vector<std::string> r;
  for (const auto& c : FColunas) r.push_back(c.Nome);
  return r;
}

TRowSet::TLinha& TRowSet::LinhaAtual() {
  if (FAtual < 0 || FAtual >= static_cast<long>(FLinhas.size()))
    throw EZUReException("Conjunto " + FNome + " sem registro atual");
  return *FLinhas[static_cast<std::size_t>(FAtual)];
}

const TRowSet::TLinha& TRowSet::LinhaAtual() const {
  return const_cast<TRowSet*>(this)->LinhaAtual();
}

void TRowSet::Append() {
  VerificarAtivo();
  if (FEstado != TEstadoRowSet::dsBrowse) Post();
  auto linha = std::make_unique<TLinha>();
  for (std::size_t i = 0; i < FColunas.size(); ++i) linha->Valores.push_back(QVariant(FColunas[i].Tipo));
  linha->Originais = linha->Valores;
  linha->Situacao = TSituacaoLinha::slInserida;
  FLinhas.push_back(std::move(linha));
  FAtual = static_cast<long>(FLinhas.size()) - 1;
  FEof = FBof = false;
  FEstado = TEstadoRowSet::dsInsert;
  if (!FDetalhes.empty()) AbrirDetalhes();
  if (AfterInsert) AfterInsert(*this);
}

void TRowSet::Edit() {
  VerificarAtivo();
  if (FEstado == TEstadoRowSet::dsEdit || FEstado == TEstadoRowSet::dsInsert) return;
  LerSeAdiado();
  if (IsEmpty()) throw EZUReException("Conjunto " + FNome + " vazio: não há registro para editar");
  FBackupEdicao = std::make_unique<TLinha>(LinhaAtual());
  FEstado = TEstadoRowSet::dsEdit;
}

void TRowSet::Post() {
  VerificarAtivo();
  if (FEstado == TEstadoRowSet::dsBrowse) return;
  if (BeforePost) BeforePost(*this);
  TLinha& linha = LinhaAtual();
  if (FEstado == TEstadoRowSet::dsEdit && linha.Situacao == TSituacaoLinha::slInalterada) {
    for (std::size_t i = 0; i < linha.Valores.size(); ++i)
      if (!Iguais(linha.Valores[i], linha.Originais[i])) {
        linha.Situacao = TSituacaoLinha::slAlterada;
        break;
      }
  }
  FBackupEdicao.reset();
  FEstado = TEstadoRowSet::dsBrowse;
  if (FMestre && !FMestre->FApagando && FMestre->FEstado == TEstadoRowSet::dsBrowse && !FMestre->IsEmpty())
    FMestre->Edit();
  if (AfterPost) AfterPost(*this);
}

void TRowSet::Cancel() {
  if (FEstado == TEstadoRowSet::dsInsert) {
    FLinhas.erase(FLinhas.begin() + FAtual);
    FAtual = std::min<long>(FAtual, static_cast<long>(FLinhas.size()) - 1);
    FEof = FLinhas.empty();
  } else if (FEstado == TEstadoRowSet::dsEdit && FBackupEdicao) {
    LinhaAtual() = *FBackupEdicao;
  }
  FBackupEdicao.reset();
  if (Active()) FEstado = TEstadoRowSet::dsBrowse;
}

void TRowSet::Delete() {
  VerificarAtivo();
  if (FEstado == TEstadoRowSet::dsInsert) {
    Cancel();
    return;
  }
  if (FEstado == TEstadoRowSet::dsEdit) Cancel();
  LerSeAdiado();
  if (IsEmpty()) throw EZUReException("Conjunto " + FNome + " vazio: não há registro para apagar");
  struct TMarca {
    bool& Flag;
    ~TMarca() { Flag = false; }
  } marca{FApagando};
  FApagando = true;
  if (BeforeDelete) BeforeDelete(*this);
  auto it = FLinhas.begin() + FAtual;
  if ((*it)->Situacao != TSituacaoLinha::slInserida) {
    (*it)->Situacao = TSituacaoLinha::slApagada;
    FApagadas.push_back(std::move(*it));
  }
  FLinhas.erase(it);
  FAtual = std::min<long>(FAtual, static_cast<long>(FLinhas.size()) - 1);
  FEof = FLinhas.empty();
  FBackupEdicao.reset();
  FEstado = TEstadoRowSet::dsBrowse;
  if (FMestre && !FMestre->FApagando && FMestre->FEstado == TEstadoRowSet::dsBrowse && !FMestre->IsEmpty())
    FMestre->Edit();
  if (AfterDelete) AfterDelete(*this);
}

void TRowSet::ValorGravado(const std::string& campo, const QVariant& valor) {
  VerificarAtivo();
  if (IsEmpty()) return;
  const std::size_t i = IndiceCampo(campo);
  TLinha& l = LinhaAtual();
  if (Iguais(l.Valores[i], l.Originais[i])) l.Valores[i] = valor;
  l.Originais[i] = valor;
  if (!l.Relidos.empty()) l.Relidos[i] = valor;
}

std::size_t TRowSet::ChangeCount() const {
  std::size_t n = FApagadas.size();
  for (const auto& l : FLinhas)
    if (l->Situacao != TSituacaoLinha::slInalterada) ++n;
  for (const auto& d : FDetalhes) n += d.Detalhe->ChangeCount();
  return n;
}

void TRowSet::AdicionarDetalhe(TRowSet& detalhe, const std::string& campoMestre, const std::string& parametro) {
  detalhe.FMestre = this;
  FDetalhes.push_back({&detalhe, campoMestre, parametro});
}

// What a row brings back from the database after it was written: the columns it writes, less
// the blobs, which no trigger of the schema sets and which hold what was just written.
bool TRowSet::Relida(const TColuna& coluna) { return coluna.Gravavel && coluna.Tipo.id() != QMetaType::QByteArray; }

std::string TRowSet::ClausulaChave() const {
  std::string w;
  for (const auto& k : FChave) w += (w.empty() ? "" : " AND ") + k + " = ?";
  return w;
}

void TRowSet::AplicarLinhasProprias(bool apagados, bool gravados) {
  auto indiceChave = [&](const std::string& k) { return IndiceCampo(k); };
  if (apagados) {
    for (auto& l : FApagadas) {
      TComando comando(FConexao, "DELETE FROM " + FTabela + " WHERE " + ClausulaChave());
      int p = 0;
      for (const auto& k : FChave) comando.Query().bindValue(p++, l->Originais[indiceChave(k)]);
      comando.Executar();
    }
  }
  if (!gravados) return;
  for (auto& lp : FLinhas) {
    TLinha& l = *lp;
    if (l.Situacao == TSituacaoLinha::slInserida) {
      // The row comes back with what the database may have assigned (keys, defaults, what its
      // triggers set), never with the blobs just written.
      std::vector<std::size_t> devolvidas;
      for (std::size_t i = 0; i < FColunas.size(); ++i)
        if (Relida(FColunas[i])) devolvidas.push_back(i);
      std::string cols, marcas, ret;
      std::vector<QVariant> valores;
      for (std::size_t i = 0; i < FColunas.size(); ++i) {
        if (!FColunas[i].Gravavel) continue;
        if (l.Valores[i].isNull()) {
          // Comes back with the insert's RETURNING, as every column it writes.
          if (FColunas[i].Nome != FColunaGerada) continue;
          cols += (cols.empty() ? "" : ", ") + FColunas[i].Nome;
          marcas += (marcas.empty() ? "NEXT VALUE FOR " : ", NEXT VALUE FOR ") + FGerador;
          continue;
        }
        cols += (cols.empty() ? "" : ", ") + FColunas[i].Nome;
        marcas += marcas.empty() ? "?" : ", ?";
        valores.push_back(l.Valores[i]);
      }
      for (std::size_t i : devolvidas) ret += (ret.empty() ? "" : ", ") + FColunas[i].Nome;
      std::string sql = cols.empty() ? "INSERT INTO " + FTabela + " DEFAULT VALUES"
                                     : "INSERT INTO " + FTabela + " (" + cols + ") VALUES (" + marcas + ")";
      TComando comando(FConexao, ret.empty() ? sql : sql + " RETURNING " + ret);
      QSqlQuery& q = comando.Query();
      int p = 0;
      for (const auto& v : valores) q.bindValue(p++, v);
      comando.Executar();
      l.Relidos = l.Valores;
      if (q.next()) {
        int j = 0;
        for (std::size_t i : devolvidas) l.Relidos[i] = Normalizar(i, q.value(j++));
      }
    } else if (l.Situacao == TSituacaoLinha::slAlterada) {
      std::string sets;
      std::vector<QVariant> valores;
      for (std::size_t i = 0; i < FColunas.size(); ++i) {
        if (!FColunas[i].Gravavel || Iguais(l.Valores[i], l.Originais[i])) continue;
        sets += (sets.empty() ? "" : ", ") + FColunas[i].Nome + " = ?";
        valores.push_back(l.Valores[i]);
      }
      if (sets.empty()) continue;
      // The row comes back with the update itself, as the details' triggers applied before it
      // left it: no statement of its own to read it again. A key the update did not find comes
      // back empty.
      std::vector<std::size_t> devolvidas;
      std::string ret;
      for (std::size_t i = 0; i < FColunas.size(); ++i)
        if (Relida(FColunas[i])) {
          devolvidas.push_back(i);
          ret += (ret.empty() ? "" : ", ") + FColunas[i].Nome;
        }
      // The key must come back, to tell a row found from one that is not: else the update
      // returns nothing and the row is read again.
      const bool comChave = std::all_of(FChave.begin(), FChave.end(), [&](const std::string& k) {
        return std::find(devolvidas.begin(), devolvidas.end(), indiceChave(k)) != devolvidas.end();
      });
      if (!comChave) {
        devolvidas.clear();
        ret.clear();
      }
      const std::string sql = "UPDATE " + FTabela + " SET " + sets + " WHERE " + ClausulaChave();
      TComando comando(FConexao, ret.empty() ? sql : sql + " RETURNING " + ret);
      QSqlQuery& q = comando.Query();
      int p = 0;
      for (const auto& v : valores) q.bindValue(p++, v);
      for (const auto& k : FChave) q.bindValue(p++, l.Originais[indiceChave(k)]);
      comando.Executar();
      bool achada = false;
      if (ret.empty()) {
        achada = q.numRowsAffected() == 1;
      } else if (q.next()) {
        std::vector<QVariant> novos = l.Relidos.empty() ? l.Valores : l.Relidos;
        int j = 0;
        for (std::size_t i : devolvidas) novos[i] = Normalizar(i, q.value(j++));
        achada = std::all_of(FChave.begin(), FChave.end(), [&](const std::string& k) { return !novos[indiceChave(k)].isNull(); });
        if (achada) {
          l.Relidos = std::move(novos);
          l.Devolvida = true;
        }
      }
      if (!achada)
        throw EDatabaseError("Registro não encontrado na tabela " + FTabela + ": foi alterado ou apagado por outro usuário", "", "");
    }
  }
}

void TRowSet::ReleLinha(TLinha& l) {
  std::string cols;
  for (const auto& c : FColunas)
    if (Relida(c)) cols += (cols.empty() ? "" : ", ") + c.Nome;
  if (cols.empty()) return;
  TComando comando(FConexao, "SELECT " + cols + " FROM " + FTabela + " WHERE " + ClausulaChave());
  QSqlQuery& q = comando.Query();
  const std::vector<QVariant>& base = l.Relidos.empty() ? l.Valores : l.Relidos;
  int p = 0;
  for (const auto& k : FChave) q.bindValue(p++, base[IndiceCampo(k)]);
  comando.Executar();
  std::vector<QVariant> novos = base;
  if (q.next()) {
    int j = 0;
    for (std::size_t i = 0; i < FColunas.size(); ++i)
      if (Relida(FColunas[i])) novos[i] = Normalizar(i, q.value(j++));
  }
  l.Relidos = std::move(novos);
}

void TRowSet::Aplicar() {
  bool detalhesMudaram = false;
  for (auto& d : FDetalhes) {
    if (d.Detalhe->ChangeCount() > 0) detalhesMudaram = true;
    d.Detalhe->AplicarLinhasProprias(true, false);
  }
  // Details follow a new master row, which they need. Under rows that only change they go first:
  // a detail's trigger that changes its master (the history's status) and the master's own
  // update then touch the row in the order that costs the engine fewer synchronous page writes
  // (a batch return of 1,000 notes wrote 8.0 pages a note against 8.6 the other way round).
  // The master's update writes only the columns the program changed, none of which a detail's
  // trigger sets.
  const bool inseridas = std::any_of(FLinhas.begin(), FLinhas.end(),
                                     [](const auto& l) { return l->Situacao == TSituacaoLinha::slInserida; });
  if (inseridas) AplicarLinhasProprias(false, true);
  for (auto& d : FDetalhes) d.Detalhe->AplicarLinhasProprias(false, true);
  if (!inseridas) AplicarLinhasProprias(false, true);
  AplicarLinhasProprias(true, false);
  // An inserted row came back with its insert, an updated one with its update; the current
  // row is read again when its details changed after that (or without a statement of its own):
  // their triggers may have changed it (status, situation).
  for (auto& l : FLinhas) {
    bool alterada = l->Situacao == TSituacaoLinha::slAlterada;
    bool atual = FAtual >= 0 && l.get() == FLinhas[static_cast<std::size_t>(FAtual)].get();
    const bool devolvida = std::exchange(l->Devolvida, false) && !(inseridas && detalhesMudaram && atual);
    if (!devolvida && (alterada || (detalhesMudaram && atual))) ReleLinha(*l);
  }
}

void TRowSet::ConfirmarAplicacao() {
  for (auto& l : FLinhas) {
    if (!l->Relidos.empty()) l->Valores = std::move(l->Relidos);
    l->Relidos.clear();
    l->Originais = l->Valores;
    l->Situacao = TSituacaoLinha::slInalterada;
  }
  FApagadas.clear();
  for (auto& d : FDetalhes) d.Detalhe->ConfirmarAplicacao();
}

void TRowSet::ApplyUpdates(int maxErros) {
  (void)maxErros;  // the program never tolerates a failed row
  if (FMestre) {
    FMestre->ApplyUpdates(maxErros);
    return;
  }
  VerificarAtivo();
  if (FEstado != TEstadoRowSet::dsBrowse) Post();
  if (ChangeCount() == 0) return;
  auto descartarRelidos = [](TRowSet& rs) {
    for (auto& l : rs.FLinhas) {
      l->Relidos.clear();
      l->Devolvida = false;
    }
  };
  try {
    TTransacaoLocal transacao(FConexao);
    Aplicar();
    transacao.Confirmar();
  } catch (...) {
    descartarRelidos(*this);
    for (auto& d : FDetalhes) descartarRelidos(*d.Detalhe);
    // The table may have changed under the columns known: the next open describes them again,
    // before a detail appends to them unread.
    FColunasValidas = false;
    for (auto& d : FDetalhes) d.Detalhe->FColunasValidas = false;
    throw;
  }
  ConfirmarAplicacao();
}

void AplicarOuErro(TRowSet& rs) {
  try {
    rs.ApplyUpdates(0);
  } catch (const EDatabaseError&) {
    throw;
  } catch (const std::exception& e) {
    throw EZUReException(e.what());
  }
}

void TRowSet::CancelUpdates() {
  if (!Active()) return;
  Refresh();
}

void TRowSet::Ordenar(const std::string& campos, bool descendente) {
  VerificarAtivo();
  LerSeAdiado();
  std::vector<std::size_t> indices;
  for (const auto& c : Split(campos, ';'))
    if (!Trim(c).empty()) indices.push_back(IndiceCampo(Trim(c)));
  TLinha* atual = FAtual >= 0 ? FLinhas[static_cast<std::size_t>(FAtual)].get() : nullptr;
  std::stable_sort(FLinhas.begin(), FLinhas.end(), [&](const auto& a, const auto& b) {
    for (std::size_t i : indices) {
      const QVariant& va = a->Valores[i];
      const QVariant& vb = b->Valores[i];
      QPartialOrdering o = QVariant::compare(va, vb);
      if (o == QPartialOrdering::Less) return !descendente;
      if (o == QPartialOrdering::Greater) return descendente;
    }
    return false;
  });
  for (std::size_t i = 0; i < FLinhas.size(); ++i)
    if (FLinhas[i].get() == atual) FAtual = static_cast<long>(i);
}

}  // namespace tarvo
