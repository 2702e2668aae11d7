#include "ui/usercontrol/UserControl.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <set>

#include "core/base/QtTexto.h"
#include "core/persistence/FirebirdEmbutido.h"
#include "ui/usercontrol/DMBusca.h"
#include "ui/usercontrol/FrmCadPerfil.h"
#include "ui/usercontrol/FrmCadUsuario.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/usercontrol/UCSenha.h"
#include "ui/usercontrol/UCTabelas.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/BuscaRapida.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

ExceptionUserControl::~ExceptionUserControl() = default;
EUserControlSQL::~EUserControlSQL() = default;

namespace {

// A sequence read that loses a race reads again; the bound only stops a database that
// refuses the update for good (missing table, no rights) from looping for ever.
constexpr int MaxTentativasSequencia = 50;

[[noreturn]] void LancarErroSQL(const QSqlError& e) {
  QString texto = e.databaseText().isEmpty() ? e.text() : e.databaseText();
  throw EUserControlSQL(texto.trimmed().toStdString(), e.nativeErrorCode().toStdString());
}

QSqlQuery Executar(const QSqlDatabase& db, const QString& sql, const TParametrosSQL& parametros,
                   const std::function<void(const QString&)>& antes) {
  if (antes) antes(sql);
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) LancarErroSQL(q.lastError());
  for (const auto& p : parametros) q.bindValue(p.Nome, p.Valor);
  if (!q.exec()) LancarErroSQL(q.lastError());
  return q;
}

}  // namespace

struct TUserControl::Impl {
  QString NomeConexao;
  QString NomeSequencia;
  bool SequenciaCriada = false;
  std::uint16_t Chave = 0;
  std::string SenhaPadrao = SenhaPadraoDefault;
  int Custo = TUCSenha::CustoPadrao;
  std::unique_ptr<TUsuario> UsuarioAtivo;
  std::unique_ptr<TDMBusca> DMBusca;
  int NivelTransacao = 0;
  bool TransacaoCondenada = false;
};

TUserControl::TUserControl(QString nomeConexao) : d(std::make_unique<Impl>()) {
  d->NomeConexao = std::move(nomeConexao);
  d->NomeSequencia = QStringLiteral("%1#sequencia#%2").arg(d->NomeConexao).arg(reinterpret_cast<quintptr>(this));
}

TUserControl::~TUserControl() {
  d->DMBusca.reset();
  d->UsuarioAtivo.reset();
  if (d->SequenciaCriada) {
    {
      QSqlDatabase db = QSqlDatabase::database(d->NomeSequencia, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(d->NomeSequencia);
  }
}

const QString& TUserControl::NomeConexao() const { return d->NomeConexao; }
QSqlDatabase TUserControl::Conexao() const { return QSqlDatabase::database(d->NomeConexao, false); }

std::uint16_t TUserControl::ChaveCriptografica() const { return d->Chave; }
void TUserControl::SetChaveCriptografica(std::uint16_t chave) { d->Chave = chave; }
const std::string& TUserControl::SenhaPadrao() const { return d->SenhaPadrao; }
void TUserControl::SetSenhaPadrao(std::string senha) { d->SenhaPadrao = std::move(senha); }
int TUserControl::CustoSenha() const { return d->Custo; }
void TUserControl::SetCustoSenha(int custo) {
  d->Custo = std::clamp(custo, TUCSenha::CustoMinimo, TUCSenha::CustoMaximo);
}

TUsuario* TUserControl::UsuarioAtivo() const { return d->UsuarioAtivo.get(); }
void TUserControl::DefinirUsuarioAtivo(std::unique_ptr<TUsuario> usuario) { d->UsuarioAtivo = std::move(usuario); }

void TUserControl::Notificar(const TEvento& evento) {
  if (evento) evento(*this);
}

// ---------------------------------------------------------------------------------------
// Statements

int TUserControl::ExecutarSQL(const QString& sql, const TParametrosSQL& parametros) {
  QSqlQuery q = Executar(Conexao(), sql, parametros, OnAntesDeExecutar);
  // The driver counts rows of DML only (and complains about any other statement).
  const QString inicio = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
  const bool dml = inicio == QLatin1String("INSERT") || inicio == QLatin1String("UPDATE") ||
                   inicio == QLatin1String("DELETE") || inicio == QLatin1String("MERGE");
  return dml ? q.numRowsAffected() : 0;
}

QSqlQuery TUserControl::AbrirSQL(const QString& sql, const TParametrosSQL& parametros) {
  return Executar(Conexao(), sql, parametros, OnAntesDeExecutar);
}

// ---------------------------------------------------------------------------------------
// Transaction guard

TUCTransacao::TUCTransacao(TUserControl& uc) : FUC(uc) {
  auto& d = *uc.d;
  if (d.NivelTransacao == 0) {
    QSqlDatabase db = uc.Conexao();
    if (!db.transaction()) LancarErroSQL(db.lastError());
    d.TransacaoCondenada = false;
    uc.Notificar(uc.OnIniciaTransacao);
  }
  ++d.NivelTransacao;
}

void TUCTransacao::Commit() {
  if (FFeita) return;
  auto& d = *FUC.d;
  FFeita = true;
  --d.NivelTransacao;
  if (d.NivelTransacao > 0) return;

  QSqlDatabase db = FUC.Conexao();
  if (d.TransacaoCondenada) {
    db.rollback();
    FUC.Notificar(FUC.OnRollbackTransacao);
    throw EZUReException("A transação foi desfeita por um erro anterior");
  }
  if (!db.commit()) {
    QSqlError e = db.lastError();
    db.rollback();
    FUC.Notificar(FUC.OnRollbackTransacao);
    LancarErroSQL(e);
  }
  FUC.Notificar(FUC.OnCommitTransacao);
}

TUCTransacao::~TUCTransacao() {
  if (FFeita) return;
  auto& d = *FUC.d;
  --d.NivelTransacao;
  if (d.NivelTransacao > 0) {
    // An inner step failed: whatever the outer steps do, the transaction must not commit.
    d.TransacaoCondenada = true;
    return;
  }
  FUC.Conexao().rollback();
  try {
    FUC.Notificar(FUC.OnRollbackTransacao);
  } catch (...) {
    // Already unwinding from the error that caused the rollback.
  }
}

// ---------------------------------------------------------------------------------------
// Tables and first run

bool TUserControl::ExisteTabela(const QString& tabela, bool mostrarErro) {
  ValidarIdentificadorSQL(tabela);
  try {
    AbrirSQL(QStringLiteral("SELECT 'EXISTE' AS EXISTE FROM ") + tabela + QStringLiteral(" WHERE 1=2"));
    return true;
  } catch (const EUserControlSQL& e) {
    if (mostrarErro) MostrarMensagem(e.what(), "Tarvo", TMsgIcone::Nenhum);
    return false;
  }
}

bool TUserControl::ExisteTabelas(QWidget* parent) {
  // Every table is probed, not only the first: a first run cut short (power, a refused
  // statement) is completed here at the next start instead of leaving a half-made set in
  // which nobody can log in. The database's text is shown once, for the first table missing.
  std::vector<const TUCTabela*> faltam;
  for (const auto& t : UCTabelas())
    if (!ExisteTabela(QString::fromLatin1(t.Nome), faltam.empty())) faltam.push_back(&t);

  if (!faltam.empty()) {
    TMensagem pergunta{"Estrutura de tabelas não encontrada no banco de dados!\r\rDeseja Criar Agora?",
                       "ATENÇÃO", TMsgIcone::Aviso, TMsgBotoes::SimNao, true};
    if (MostrarMensagem(pergunta, parent) != TMsgResposta::Sim) {
      MostrarMensagem("Sem as tabelas não é possível continuar!\r\rA aplicação será terminada!", "ATENÇÃO",
                      TMsgIcone::Aviso, parent);
      return false;
    }
  }
  CriarTabelas(faltam);
  if (!faltam.empty())
    MostrarMensagem("As tabelas foram criadas com os dados default!", "ATENÇÃO", TMsgIcone::Informacao, parent);
  return true;
}

void TUserControl::CriarTabelas() {
  std::vector<const TUCTabela*> faltam;
  for (const auto& t : UCTabelas())
    if (!ExisteTabela(QString::fromLatin1(t.Nome), false)) faltam.push_back(&t);
  CriarTabelas(faltam);
}

void TUserControl::CriarTabelas(const std::vector<const TUCTabela*>& faltam) {
  // Firebird lets no transaction write rows into a table it created itself, so each table is
  // one transaction of DDL, and the rows follow once every table is committed.
  for (const TUCTabela* t : faltam) {
    TUCTransacao tr(*this);
    for (const char* ddl : t->Ddl) ExecutarSQL(QString::fromLatin1(ddl));
    tr.Commit();
  }
  CompletarDadosPadrao();
}

void TUserControl::CompletarDadosPadrao() {
  auto codigos = [this](const QString& sql) {
    std::set<int> r;
    QSqlQuery q = AbrirSQL(sql);
    while (q.next()) r.insert(q.value(0).toInt());
    return r;
  };
  auto contar = [this](const QString& sql, const TParametrosSQL& p) {
    QSqlQuery q = AbrirSQL(sql, p);
    return q.next() ? q.value(0).toInt() : 0;
  };

  {
    TUCTransacao tr(*this);
    std::set<int> existem = codigos(QStringLiteral("SELECT MODCOD FROM UCMODULO"));
    for (const auto& m : UCModulos())
      if (!existem.count(m.ModCod))
        ExecutarSQL(QStringLiteral("INSERT INTO UCMODULO (MODCOD, MODNOME) VALUES (:MODCOD, :MODNOME)"),
                    {{":MODCOD", m.ModCod}, {":MODNOME", QString::fromUtf8(m.ModNome)}});
    tr.Commit();
  }

  {
    // A CONTROLE shared with other programs keeps its rows; only the two this control needs
    // are added when absent.
    TUCTransacao tr(*this);
    for (const auto& c : UCChavesNumeradas()) {
      TParametrosSQL p{{":T", QString::fromLatin1(c.Tabela)}, {":C", QString::fromLatin1(c.Campo)}};
      if (contar(QStringLiteral("SELECT COUNT(*) FROM CONTROLE WHERE CONTABELA = :T AND CONCAMPO = :C"), p) == 0)
        ExecutarSQL(QStringLiteral("INSERT INTO CONTROLE (CONTABELA, CONCAMPO, CONVALOR, CONMAXVALOR) "
                                   "VALUES (:T, :C, 1, 0)"),
                    p);
    }
    tr.Commit();
  }

  {
    TUCTransacao tr(*this);
    std::set<int> existem = codigos(QStringLiteral("SELECT FUNCOD FROM UCFUNCOES"));
    for (const auto& f : UCFuncoes())
      if (!existem.count(f.FunCod))
        ExecutarSQL(QStringLiteral("INSERT INTO UCFUNCOES (FUNCOD, FUNNOME, MODCOD) VALUES (:FUNCOD, :FUNNOME, :MODCOD)"),
                    {{":FUNCOD", f.FunCod}, {":FUNNOME", QString::fromUtf8(f.FunNome)}, {":MODCOD", f.ModCod}});
    tr.Commit();
  }

  // The default administrator, its profile and the membership go in together with the
  // profile's rights: either someone can log in and administer, or nothing was written. They
  // are written only while there is no user at all, so a deleted administrator never returns.
  TUCTransacao tr(*this);
  if (contar(QStringLiteral("SELECT COUNT(*) FROM UCUSUARIO"), {}) == 0) {
    if (contar(QStringLiteral("SELECT COUNT(*) FROM UCPERFIL WHERE PERCOD = 1"), {}) == 0)
      ExecutarSQL(QStringLiteral("INSERT INTO UCPERFIL (PERCOD, PERNOME, PERDESCRICAO) VALUES (1, :NOME, :DESCR)"),
                  {{":NOME", QStringLiteral("CONTROLADOR DE USUÁRIOS")},
                   {":DESCR", QStringLiteral("TEM TODAS AS PERMISSÕES PARA LIDAR COM USUÁRIOS")}});
    ExecutarSQL(QStringLiteral("INSERT INTO UCUSUARIO (USUCOD, USULOGIN, USUSENHA, USUNOME, USUINATIVO, "
                               "USUDEVETROCARSENHA) VALUES (1, 'ADM', :SENHA, :NOME, 'N', 'S')"),
                {{":SENHA", ParaQString(criptografa(SenhaPadrao()))}, {":NOME", QStringLiteral("ADMINISTRADOR DO SISTEMA")}});
    ExecutarSQL(QStringLiteral("INSERT INTO UCPERFIL_USUARIO (PERCOD, USUCOD) VALUES (1, 1)"));
  }
  ConcederFuncoesNovasAoAdministrador();
  tr.Commit();
}

void TUserControl::ConcederFuncoesNovasAoAdministrador() {
  // The administrator's profile holds every right of the function table: those of the first
  // run and those a newer program or an installation script adds later. CONTROLE keeps the
  // highest code already given to the profile (rights are numbered upwards and never reused),
  // so a right an administrator took away from the profile stays away, and other profiles are
  // never touched. A database made before this row existed has it missing: its profile is
  // given every right once.
  const TParametrosSQL marca{{":T", QString::fromLatin1(UCMarcaFuncoesAdministrador.Tabela)},
                             {":C", QString::fromLatin1(UCMarcaFuncoesAdministrador.Campo)}};
  {
    QSqlQuery q = AbrirSQL(QStringLiteral("SELECT COUNT(*) FROM UCPERFIL WHERE PERCOD = :PERCOD"),
                           {{":PERCOD", UCPerfilAdministrador}});
    if (!q.next() || q.value(0).toInt() == 0) return;
  }
  bool existe = false;
  qint64 dadas = 0;
  {
    QSqlQuery q = AbrirSQL(QStringLiteral("SELECT CONVALOR FROM CONTROLE WHERE CONTABELA = :T AND CONCAMPO = :C"), marca);
    if (q.next()) {
      existe = true;
      dadas = q.value(0).toLongLong();
    }
  }
  std::vector<int> novas;
  qint64 maior = dadas;
  {
    QSqlQuery q = AbrirSQL(QStringLiteral("SELECT F.FUNCOD FROM UCFUNCOES F WHERE F.FUNCOD > :DADAS AND NOT EXISTS "
                                          "(SELECT 1 FROM UCPERMISSOES_PERFIL P WHERE P.FUNCOD = F.FUNCOD AND "
                                          "P.PERCOD = :PERCOD) ORDER BY F.FUNCOD"),
                           {{":DADAS", dadas}, {":PERCOD", UCPerfilAdministrador}});
    while (q.next()) novas.push_back(q.value(0).toInt());
  }
  {
    QSqlQuery q = AbrirSQL(QStringLiteral("SELECT MAX(FUNCOD) FROM UCFUNCOES"));
    if (q.next() && !q.value(0).isNull()) maior = std::max(maior, q.value(0).toLongLong());
  }
  for (int funcod : novas)
    ExecutarSQL(QStringLiteral("INSERT INTO UCPERMISSOES_PERFIL (FUNCOD, PERCOD) VALUES (:FUNCOD, :PERCOD)"),
                {{":FUNCOD", funcod}, {":PERCOD", UCPerfilAdministrador}});
  if (!existe)
    ExecutarSQL(QStringLiteral("INSERT INTO CONTROLE (CONTABELA, CONCAMPO, CONVALOR, CONMAXVALOR) VALUES (:T, :C, :V, 0)"),
                {marca[0], marca[1], {":V", maior}});
  else if (maior != dadas)
    ExecutarSQL(QStringLiteral("UPDATE CONTROLE SET CONVALOR = :V WHERE CONTABELA = :T AND CONCAMPO = :C"),
                {marca[0], marca[1], {":V", maior}});
}

// ---------------------------------------------------------------------------------------
// Sequence

int TUserControl::ProximoValorControle(const QString& tabela, const QString& campo) {
  const TUCChaveNumerada* chave = nullptr;
  for (const auto& c : UCChavesNumeradas())
    if (tabela.compare(QLatin1String(c.Tabela), Qt::CaseInsensitive) == 0 &&
        campo.compare(QLatin1String(c.Campo), Qt::CaseInsensitive) == 0)
      chave = &c;
  if (!chave)
    throw EZUReException("Sem sequência de códigos para " + tabela.toStdString() + "." + campo.toStdString());
  const QString t = QString::fromLatin1(chave->Tabela);
  const QString c = QString::fromLatin1(chave->Campo);
  ValidarIdentificadorSQL(t);
  ValidarIdentificadorSQL(c);

  // The sequence runs on a connection of its own, so that its row is committed at once and
  // never stays locked by a save still running on the main user-control connection.
  if (!d->SequenciaCriada) {
    QSqlDatabase nova = QSqlDatabase::cloneDatabase(Conexao(), d->NomeSequencia);
    d->SequenciaCriada = true;
    if (!nova.open()) LancarErroSQL(nova.lastError());
  }
  QSqlDatabase db = QSqlDatabase::database(d->NomeSequencia, false);
  if (!db.isOpen() && !db.open()) LancarErroSQL(db.lastError());

  const TParametrosSQL chaveSql{{":T", t}, {":C", c}};
  std::string ultimoErro = "a linha do controle mudou a cada leitura";
  for (int tentativa = 0; tentativa < MaxTentativasSequencia; ++tentativa) {
    if (!db.transaction()) LancarErroSQL(db.lastError());
    try {
      bool existe = false;
      qint64 atual = 0, maxValor = 0, maior = 0;
      {
        QSqlQuery q = Executar(db, QStringLiteral("SELECT CONVALOR, CONMAXVALOR FROM CONTROLE "
                                                  "WHERE CONTABELA = :T AND CONCAMPO = :C"),
                               chaveSql, OnAntesDeExecutar);
        if (q.next()) {
          existe = true;
          atual = q.value(0).toLongLong();
          maxValor = q.value(1).toLongLong();
        }
      }
      {
        // Codes written without the sequence (another program, a restored table, a CONTROLE
        // that lost its row) would otherwise be handed out again.
        QSqlQuery q = Executar(db, QStringLiteral("SELECT MAX(") + c + QStringLiteral(") FROM ") + t, {},
                               OnAntesDeExecutar);
        if (q.next() && !q.value(0).isNull()) maior = q.value(0).toLongLong();
      }
      const qint64 novo = std::max(atual, maior) + 1;
      if (novo > INT_MAX) throw EZUReException("A sequência de " + t.toStdString() + "." + c.toStdString() + " se esgotou");

      if (existe) {
        // Conditional on the row as read: a station that got there first makes this touch
        // no row (or raise an update conflict), and the loop reads again.
        QSqlQuery u = Executar(db, QStringLiteral("UPDATE CONTROLE SET CONVALOR = :NOVO WHERE CONTABELA = :T "
                                                  "AND CONCAMPO = :C AND CONVALOR = :ATUAL AND CONMAXVALOR = :MAXV"),
                               {{":NOVO", novo}, {":T", t}, {":C", c}, {":ATUAL", atual}, {":MAXV", maxValor}},
                               OnAntesDeExecutar);
        if (u.numRowsAffected() != 1) {
          db.rollback();
          continue;
        }
      } else {
        Executar(db, QStringLiteral("INSERT INTO CONTROLE (CONTABELA, CONCAMPO, CONVALOR, CONMAXVALOR) "
                                    "VALUES (:T, :C, :NOVO, 0)"),
                 {{":T", t}, {":C", c}, {":NOVO", novo}}, OnAntesDeExecutar);
      }
      if (!db.commit()) LancarErroSQL(db.lastError());
      return static_cast<int>(novo);
    } catch (const EUserControlSQL& e) {
      ultimoErro = e.what();
      db.rollback();
    } catch (...) {
      db.rollback();
      throw;
    }
  }
  throw EZUReException("Não foi possível obter o próximo código de " + t.toStdString() + "." + c.toStdString() +
                       ": " + ultimoErro);
}

// ---------------------------------------------------------------------------------------
// Passwords, rights, login

std::string TUserControl::criptografa(const std::string& texto) const { return TUCSenha::Gerar(texto, d->Custo); }

bool TUserControl::ConfereSenha(const std::string& texto, const std::string& armazenada) const {
  return TUCSenha::Conferir(texto, armazenada);
}

bool TUserControl::Permite(int codigo, bool mostrarMensagem) {
  Notificar(OnIniciaTransacao);
  bool permitido = false;
  TUsuario* u = UsuarioAtivo();
  if (u && u->USUCOD > 0) {
    {
      QSqlQuery q = AbrirSQL(QStringLiteral("SELECT COUNT(*) FROM UCPERMISSOES_USUARIO WHERE USUCOD = :USUCOD AND FUNCOD = :FUNCOD"),
                             {{":USUCOD", u->USUCOD}, {":FUNCOD", codigo}});
      permitido = q.next() && q.value(0).toInt() > 0;
    }
    if (!permitido) {
      QSqlQuery q = AbrirSQL(QStringLiteral("SELECT COUNT(*) FROM UCPERMISSOES_PERFIL P WHERE P.FUNCOD = :FUNCOD AND "
                                            "P.PERCOD IN (SELECT PU.PERCOD FROM UCPERFIL_USUARIO PU WHERE PU.USUCOD = :USUCOD)"),
                             {{":FUNCOD", codigo}, {":USUCOD", u->USUCOD}});
      permitido = q.next() && q.value(0).toInt() > 0;
    }
  }
  Notificar(OnCommitTransacao);
  if (!permitido && mostrarMensagem)
    MostrarMensagem("Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: " + std::to_string(codigo),
                    "ATENÇÃO", TMsgIcone::Aviso);
  return permitido;
}

bool TUserControl::ShowFormlogin(QWidget* parent) {
  try {
    if (!ExisteTabelas(parent)) return false;
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("ERRO INESPERADO AO VERIFICAR AS TABELAS!\r\r") + e.what(), "ERRO", TMsgIcone::Erro, parent);
    return false;
  }
  auto u = std::make_unique<TUsuario>(this);
  TUsuario* ativo = u.get();
  DefinirUsuarioAtivo(std::move(u));
  bool ok = ativo->ShowFormLogin(parent);
  // Whoever got as far as the credential check but not through the dialog (must change the
  // password, cancelled) is not left behind as the active user.
  if (!ok) ativo->Limpar();
  return ok;
}

bool TUserControl::Logar(const std::string& login, const std::string& senha, bool silencioso, QWidget* parent) {
  auto u = std::make_unique<TUsuario>(this);
  TUsuario* ativo = u.get();
  DefinirUsuarioAtivo(std::move(u));
  bool ok = ativo->Logar(login, senha, silencioso, parent);
  if (ok && ativo->USUDeveTrocarSenha) {
    ativo->Limpar();
    ok = false;
  }
  if (!ok && !silencioso) return ShowFormlogin(parent);
  return ok;
}

void TUserControl::ShowCadUsuario(QWidget* parent) {
  if (!Permite(UCFuncao::AcessoCadUsuario, true)) {
    MostrarMensagem("Função do sistema não permitida!\r\rAcesso negado!", "ATENÇÃO", TMsgIcone::Aviso, parent);
    return;
  }
  TfrmCadUsuario frm(this, parent);
  frm.exec();
}

void TUserControl::ShowCadPerfil(QWidget* parent) {
  if (!Permite(UCFuncao::AcessoCadPerfil, true)) {
    MostrarMensagem("Função do sistema não permitida!\r\rAcesso negado!", "ATENÇÃO", TMsgIcone::Aviso, parent);
    return;
  }
  TfrmCadPerfil frm(this, parent);
  frm.exec();
}

void CriarBancoComControleUsuario(const std::string& arquivo, const std::string& usuario, const std::string& senha,
                                  int custoSenha) {
  CriarBancoDeDados(arquivo, usuario, senha, [custoSenha](QSqlDatabase& db) {
    TUserControl uc(db.connectionName());
    uc.SetCustoSenha(custoSenha);
    uc.CriarTabelas();
  });
}

TDMBusca& TUserControl::DMBusca() {
  if (!d->DMBusca) d->DMBusca = std::make_unique<TDMBusca>(this);
  return *d->DMBusca;
}

}  // namespace tarvo
