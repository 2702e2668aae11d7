/*
 * Runs the access control's users and profiles against a real Firebird file: saving, loading,
 * deleting, checking rights, logging in, and undoing a save that fails halfway. Each test starts
 * from its own copy of a database that already holds one profile and one user, so the first of
 * each that a test saves gets code 2. Tests write through TUsuario and TPerfil, then check by
 * loading again or by plain SQL on the same connection. A failed user save throws, while a failed
 * profile save shows a message box, so profile tests need a TRespostas in place before Salvar.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "UCTesteBase.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

class UsuarioTest : public ::testing::Test {
protected:
  // Has to be in place before a test calls criptografa, which NovoUsuario does for each user it
  // saves.
  void SetUp() override { uc.SetCustoSenha(CustoTeste); }

  // A profile saved with the given rights; its code.
  int NovoPerfil(const std::string& nome, std::initializer_list<int> funcoes) {
    TPerfil p(&uc);
    p.PerNome = nome;
    for (int f : funcoes) {
      auto fn = std::make_unique<TFuncao>(&uc);
      fn->carregar(f);
      p.Permissoes.Add(std::move(fn));
    }
    TRespostas r;
    p.Salvar();
    // Salvar reports its errors in a box instead of throwing, so no box means it worked. The
    // streamed front() is evaluated only when the expectation fails, that is, when there is a box.
    EXPECT_TRUE(r.Caixas().empty()) << r.Caixas().front().Texto;
    return p.PERCOD;
  }

  // A user saved with the given profiles and direct rights; its code.
  int NovoUsuario(const std::string& login, const std::string& senha, std::initializer_list<int> perfis,
                  std::initializer_list<int> funcoes) {
    TUsuario u(&uc);
    u.USULOGIN = login;
    u.USUNOME = "NOME " + login;
    // USUSENHA holds the hash, never the plain text; ConfereSenha later checks a typed password
    // against it.
    u.USUSENHA = uc.criptografa(senha);
    for (int p : perfis) {
      auto pf = std::make_unique<TPerfil>(&uc);
      pf->CarregamentoMinimo(p);
      u.Perfis.Add(std::move(pf));
    }
    for (int f : funcoes) {
      auto fn = std::make_unique<TFuncao>(&uc);
      fn->carregar(f);
      u.PermissoesAvulsas.Add(std::move(fn));
    }
    // No check is needed here: a refused or failed save throws and ends the test.
    u.Salvar();
    return u.USUCOD;
  }

  // Makes a stored user the active one without asking for a password; the control takes ownership
  // of the object.
  void Entrar(int usucod) {
    auto u = std::make_unique<TUsuario>(&uc);
    u->Carregar(usucod);
    uc.DefinirUsuarioAtivo(std::move(u));
  }

  // Declared before uc, which is built on its connection; members are destroyed in reverse, so the
  // control goes before the database it uses.
  TBancoUC banco{true};
  TUserControl uc{banco.Conexao()};
};

TEST_F(UsuarioTest, SalvarECarregarUsuarioComPerfisEPermissoes) {
  const int fiscal = NovoPerfil("FISCAL", {UCFuncao::EnviarNotas, UCFuncao::CadastroEmails});
  EXPECT_EQ(fiscal, 2);
  const int cod = NovoUsuario("JOAO", "s3nha", {1, fiscal}, {UCFuncao::Relatorios});
  EXPECT_EQ(cod, 2);

  TUsuario u(&uc);
  for (int vez = 0; vez < 2; ++vez) {  // loading twice gives the same lists, not doubled ones
    u.Carregar(cod);
    EXPECT_EQ(u.USULOGIN, "JOAO");
    EXPECT_EQ(u.USUNOME, "NOME JOAO");
    EXPECT_FALSE(u.USUINATIVO);
    EXPECT_FALSE(u.USUDeveTrocarSenha);
    EXPECT_TRUE(uc.ConfereSenha("s3nha", u.USUSENHA));
    ASSERT_EQ(u.Perfis.Count(), 2);
    EXPECT_EQ(u.Perfis[1]->PerNome, "FISCAL");
    ASSERT_EQ(u.PermissoesAvulsas.Count(), 1);
    EXPECT_EQ(u.PermissoesAvulsas[0]->FunNome, "RELATÓRIOS");
    EXPECT_EQ(u.PermissoesAvulsas[0]->ModNome, "DOCUMENTOS FISCAIS");
  }

  // Its own row does not count as a duplicate login; another user's does, and nothing is written.
  u.USUNOME = "JOAO DA SILVA";
  u.Salvar();
  TUsuario outro(&uc);
  outro.USULOGIN = "JOAO";
  outro.USUNOME = "OUTRO";
  // Written out instead of using EXPECT_THROW because the message is checked too.
  try {
    outro.Salvar();
    ADD_FAILURE() << "login repetido aceito";
  } catch (const ExceptionUserControl& e) {
    EXPECT_STREQ(e.what(), "Já existe um usuário com este login!");
  }
  // Code 0 marks a user that has no row yet, and the refused save must leave it so.
  EXPECT_EQ(outro.USUCOD, 0);
  // The user that came with the database plus JOAO.
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCUSUARIO").toInt(), 2);

  // Every profile removed: no membership row is left.
  u.Perfis.Clear();
  u.Salvar();
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCPERFIL_USUARIO WHERE USUCOD = 2").toInt(), 0);

  // Deleting takes the memberships and direct rights with it.
  u.Excluir();
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCUSUARIO WHERE USUCOD = 2").toInt(), 0);
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCPERMISSOES_USUARIO WHERE USUCOD = 2").toInt(), 0);
}

TEST_F(UsuarioTest, PermiteOlhaPermissoesDiretasEDosPerfis) {
  const int fiscal = NovoPerfil("FISCAL", {UCFuncao::EnviarNotas, UCFuncao::Relatorios});
  const int joao = NovoUsuario("JOAO", "x", {fiscal}, {UCFuncao::EnviarNotas, UCFuncao::CadastroEmails});

  TRespostas r;
  // The second argument asks for the box on a refusal. This call leaves the single box counted
  // after the loop, where the cases pass false.
  EXPECT_FALSE(uc.Permite(UCFuncao::EnviarNotas, true));  // nobody logged in
  Entrar(joao);
  struct Caso {
    int Codigo;
    bool Esperado;
  } casos[] = {
      {UCFuncao::EnviarNotas, true},      // direct and through the profile
      {UCFuncao::CadastroEmails, true},   // direct only
      {UCFuncao::Relatorios, true},       // profile only
      {UCFuncao::AcessoCadUsuario, false},
      {999, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    EXPECT_EQ(uc.Permite(c.Codigo, false), c.Esperado);
  }
  EXPECT_TRUE(r.Caixas().size() == 1);  // only the refusal asked with the box
  EXPECT_EQ(r.Caixas()[0].Texto, "Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: 18");

  // Taken from the profile, the right still holds directly; taken from both, it is gone,
  // at the next check and without a new login.
  Sql(uc, "DELETE FROM UCPERMISSOES_PERFIL WHERE FUNCOD = 18");
  EXPECT_TRUE(uc.Permite(UCFuncao::EnviarNotas, false));
  Sql(uc, "DELETE FROM UCPERMISSOES_USUARIO WHERE FUNCOD = 18");
  EXPECT_FALSE(uc.Permite(UCFuncao::EnviarNotas, true));
  // The second box comes from the last check alone, the one that passed true.
  ASSERT_EQ(r.Caixas().size(), 2u);
  EXPECT_EQ(r.Caixas()[1].Titulo, "ATENÇÃO");
  EXPECT_EQ(r.Caixas()[1].Icone, TMsgIcone::Aviso);
}

// A failure at any statement of a save leaves the database as it was; N = 1, 2, … until a
// save meets no failure.
TEST_F(UsuarioTest, FalhaNoMeioDoSalvarDeixaOEstadoAnteriorInteiro) {
  const int fiscal = NovoPerfil("FISCAL", {UCFuncao::EnviarNotas});
  const int gerente = NovoPerfil("GERENTE", {UCFuncao::Relatorios});
  const int joao = NovoUsuario("JOAO", "antiga", {1, fiscal}, {UCFuncao::CadastroEmails, UCFuncao::ImportarXml});
  // The sequence table is left out because codes drawn by a failed save may stay drawn, while
  // every other row must come back exactly.
  const std::string antes = ConteudoUC(uc, false);

  // Changes the user's columns and swaps the profiles {1, fiscal} for gerente and the two direct
  // rights for Parametros, so that one save has to update, delete and insert.
  auto preparar = [&](TUsuario& u) {
    u.Carregar(joao);
    u.USULOGIN = "JOAO2";
    u.USUNOME = "JOAO ALTERADO";
    u.USUSENHA = uc.criptografa("nova");
    u.USUINATIVO = true;
    u.Perfis.Clear();
    auto p = std::make_unique<TPerfil>(&uc);
    p->CarregamentoMinimo(gerente);
    u.Perfis.Add(std::move(p));
    u.PermissoesAvulsas.Clear();
    auto f = std::make_unique<TFuncao>(&uc);
    f->carregar(UCFuncao::Parametros);
    u.PermissoesAvulsas.Add(std::move(f));
  };

  int falhas = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    TUsuario u(&uc);
    preparar(u);
    int vistos = 0;
    // Installed after preparar, so the loading is not counted. With n = 3 the first two statements
    // run and the third throws, leaving a half-done save to undo.
    uc.OnAntesDeExecutar = [&](const QString&) {
      if (++vistos == n) throw EZUReException("falha injetada");
    };
    bool falhou = false;
    try {
      u.Salvar();
    } catch (const std::exception& e) {
      falhou = true;
      EXPECT_NE(std::string(e.what()).find("falha injetada"), std::string::npos);
    }
    // The hook refers to vistos and n of this pass, so it must be gone before they are.
    uc.OnAntesDeExecutar = nullptr;
    // n has passed the number of statements in a save, so this one was committed; this is the
    // loop's normal end.
    if (!falhou) break;
    ++falhas;
    // Stops at the first difference, since later passes would start from an altered database.
    ASSERT_EQ(ConteudoUC(uc, false), antes);
  }
  EXPECT_GT(falhas, 6);  // the user row, both deletions and every insertion were hit

  // A new object, so the values checked come from the database and not from the one that was
  // saved.
  TUsuario u(&uc);
  u.Carregar(joao);
  EXPECT_EQ(u.USULOGIN, "JOAO2");
  EXPECT_TRUE(u.USUINATIVO);
  ASSERT_EQ(u.Perfis.Count(), 1);
  EXPECT_EQ(u.Perfis[0]->PERCOD, gerente);
  ASSERT_EQ(u.PermissoesAvulsas.Count(), 1);
  EXPECT_EQ(u.PermissoesAvulsas[0]->FunCod, UCFuncao::Parametros);
}

TEST_F(UsuarioTest, FalhaAoSalvarPerfilNovoNaoGravaNadaEMostraOErro) {
  const int joao = NovoUsuario("JOAO", "x", {}, {});
  // Again without the sequence table; the last expectation of this test relies on failed saves
  // moving it on.
  const std::string antes = ConteudoUC(uc, false);
  int falhas = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Built anew in each pass, so nothing left in the object by a failed save, such as a code,
    // reaches the next one.
    TPerfil p(&uc);
    p.PerNome = "NOVO";
    auto m = std::make_unique<TUsuario>(&uc);
    m->Carregar(joao);
    p.Membros.Add(std::move(m));
    auto f = std::make_unique<TFuncao>(&uc);
    f->carregar(UCFuncao::Relatorios);
    p.Permissoes.Add(std::move(f));
    int vistos = 0;
    uc.OnAntesDeExecutar = [&](const QString&) {
      if (++vistos == n) throw EZUReException("falha injetada");
    };
    // One recorder per pass: its list starts empty, so a box in it belongs to this save. Since
    // Salvar does not throw, an empty list is also how the loop learns that the save succeeded.
    TRespostas r;
    p.Salvar();
    uc.OnAntesDeExecutar = nullptr;
    if (r.Caixas().empty()) break;
    ++falhas;
    EXPECT_EQ(r.Caixas()[0].Texto, "ERRO: \r\rfalha injetada");
    EXPECT_EQ(r.Caixas()[0].Titulo, "ERRO");
    ASSERT_EQ(ConteudoUC(uc, false), antes);
  }
  EXPECT_GT(falhas, 5);
  // Only the successful save may have left its member; the condition leaves out profile 1, which
  // came with the database.
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCPERFIL_USUARIO WHERE PERCOD > 1").toInt(), 1);
  // Codes drawn by the failed saves are never reused, so no code of a row is ever handed out twice.
  EXPECT_GT(Valor(uc, "SELECT MAX(PERCOD) FROM UCPERFIL").toInt(), 2);
}

TEST_F(UsuarioTest, PerfilComMembrosNaoPodeSerExcluido) {
  const int fiscal = NovoPerfil("FISCAL", {UCFuncao::EnviarNotas});
  const int joao = NovoUsuario("JOAO", "x", {fiscal}, {});
  TPerfil p(&uc);
  p.Carregar(fiscal);
  ASSERT_EQ(p.Membros.Count(), 1);
  EXPECT_EQ(p.Membros[0]->USUCOD, joao);
  ASSERT_EQ(p.Permissoes.Count(), 1);
  {
    TRespostas r;
    p.Excluir();
    ASSERT_EQ(r.Caixas().size(), 1u);
    EXPECT_EQ(r.Caixas()[0].Texto, "Existem usuários com este perfil!");
    EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCPERFIL WHERE PERCOD = 2").toInt(), 1);
  }
  // The membership is removed behind p, which is not loaded again, so the second Excluir must go
  // by the current rows.
  Sql(uc, "DELETE FROM UCPERFIL_USUARIO WHERE PERCOD = 2");
  TRespostas r;
  p.Excluir();
  EXPECT_TRUE(r.Caixas().empty());
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCPERFIL WHERE PERCOD = 2").toInt(), 0);
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCPERMISSOES_PERFIL WHERE PERCOD = 2").toInt(), 0);
}

TEST_F(UsuarioTest, LogarConfereASenhaArmazenada) {
  NovoUsuario("MARIA", "segredo", {}, {});
  Sql(uc, "INSERT INTO UCUSUARIO VALUES (50, 'INATIVO', 'x', 'FULANO', 'S', 'N')");
  // Gives INATIVO the same stored hash as MARIA, so "segredo" is right for both and being inactive
  // is the only reason left to refuse.
  Sql(uc, "UPDATE UCUSUARIO SET USUSENHA = (SELECT USUSENHA FROM UCUSUARIO WHERE USULOGIN = 'MARIA') "
          "WHERE USUCOD = 50");
  // A null Caixa means the login is accepted without a box. A wrong password and an unknown login
  // share one message, so the answer does not tell which was wrong. The login with quotes must be
  // looked up as plain text and find nobody.
  struct Caso {
    const char* Login;
    const char* Senha;
    bool Esperado;
    const char* Caixa;
  } casos[] = {
      {"  MARIA ", " segredo  ", true, nullptr},  // blanks around are trimmed
      {"MARIA", "SEGREDO", false, "Usuário ou senha inválidos!"},
      {"NINGUEM", "segredo", false, "Usuário ou senha inválidos!"},
      {"", "segredo", false, "Informe o usuario!"},
      {"MARIA", "   ", false, "Informe a senha!"},
      {"INATIVO", "segredo", false,
       "O usuário FULANO encontra-se inativo!\r\rEntre em contato com o administrador do sistema!"},
      {"MARIA' OR '1'='1", "segredo", false, "Usuário ou senha inválidos!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Login);
    TRespostas r;
    TUsuario u(&uc);
    EXPECT_EQ(u.Logar(c.Login, c.Senha, false), c.Esperado);
    if (c.Caixa) {
      ASSERT_EQ(r.Caixas().size(), 1u);
      EXPECT_EQ(r.Caixas()[0].Texto, c.Caixa);
      EXPECT_EQ(r.Caixas()[0].Titulo, "ATENÇÃO");
      EXPECT_EQ(u.USUCOD, 0);  // a refused user is not left loaded
      // The same refusal with the silent argument set; a recorder of its own starts empty, while r
      // still holds the first box.
      TRespostas silencio;
      EXPECT_FALSE(u.Logar(c.Login, c.Senha, true));
      EXPECT_TRUE(silencio.Caixas().empty());
    } else {
      EXPECT_TRUE(r.Caixas().empty());
      EXPECT_EQ(u.USULOGIN, "MARIA");
    }
  }

  // The login without the dialog does not let in a user who must change the password.
  TUsuario m(&uc);
  m.Logar("MARIA", "segredo", true);
  m.zerarSenha();
  // zerarSenha must change the loaded object as well as the row, which the next line reads.
  EXPECT_TRUE(uc.ConfereSenha(TUserControl::SenhaPadraoDefault, m.USUSENHA));
  EXPECT_EQ(Valor(uc, "SELECT USUDEVETROCARSENHA FROM UCUSUARIO WHERE USULOGIN = 'MARIA'").toString().trimmed(), "S");
  // The password is right this time, so the refusal comes from the flag checked above.
  EXPECT_FALSE(uc.Logar("MARIA", TUserControl::SenhaPadraoDefault, true));
  // With nobody logged in there is still an active user object, with code 0.
  EXPECT_EQ(uc.UsuarioAtivo()->USUCOD, 0);
}

}  // namespace
