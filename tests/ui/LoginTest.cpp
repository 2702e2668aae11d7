/*
 * Drives the login, change-password and reset-password dialogs with key presses and mouse clicks,
 * then checks the message boxes, the keyboard focus and what is left in the database. The calls
 * that open a dialog return after it closes, so a test first installs a callback with AoAbrir,
 * which acts on the dialog once it is open, and then makes the call. What the callback sees is
 * checked there or carried out in locals captured by reference. TRespostas records the boxes shown
 * while it lives and supplies their answers, so each scenario declares a new one before the first
 * box can appear.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "UCTesteBase.h"
#include "ui/usercontrol/FrmLogin.h"
#include "ui/usercontrol/FrmRedefinirSenha.h"
#include "ui/usercontrol/FrmTrocarSenha.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

class LoginTest : public ::testing::Test {
protected:
  // Runs after banco and uc are constructed, so this cost holds from the test body on, not for
  // anything their constructors did.
  void SetUp() override { uc.SetCustoSenha(CustoTeste); }

  // Clears first because keyClicks inserts into the text already there. Real key events are used
  // instead of setText so that the edit's own handling takes part, such as turning "adm" into
  // "ADM".
  static void Digitar(QLineEdit* e, const char* texto) {
    e->clear();
    QTest::keyClicks(e, QString::fromUtf8(texto));
  }

  // Fills the change-password dialog and submits it from the keyboard, answering Yes to its
  // question: Enter in the new password moves on to its confirmation, Enter there submits.
  void TrocarSenhaNoDialogo(TRespostas& r, const char* login, const char* atual, const char* nova) {
    // This method returns before the dialog opens, so the watcher is kept in a member of the
    // fixture. The lambda holds r by reference and the three strings as bare pointers: they must
    // outlive the dialog, as the literals passed by the test do.
    vigiaTroca = AoAbrir<TfrmTrocarSenha>([&r, login, atual, nova](TfrmTrocarSenha* t) {
      Digitar(t->edUsuario, login);
      Digitar(t->edSenhaAtual, atual);
      Digitar(t->edSenha1, nova);
      Digitar(t->edSenha2, nova);
      // The focus is set here so that finding it on edSenha2 afterwards shows that Enter moved it.
      t->edSenha1->setFocus();
      const std::size_t caixas = r.Caixas().size();
      QTest::keyClick(t->edSenha1, Qt::Key_Return);
      EXPECT_EQ(t->focusWidget(), t->edSenha2);
      EXPECT_EQ(r.Caixas().size(), caixas);  // not submitted yet
      // Yes is supplied after the check that the first Enter raised no box, so it can serve just
      // the question asked by the submission.
      r.Sim();
      QTest::keyClick(t->edSenha2, Qt::Key_Return);
      EXPECT_EQ(t->result(), QDialog::Accepted);
      // A refused change would leave the dialog open and the caller waiting for it. Closing it
      // lets the failed expectation be reported instead of hanging the run.
      if (t->isVisible()) t->reject();
    });
  }

  // Declared before uc, which is built from its connection; members are destroyed in reverse
  // order, so the database also outlives the control.
  TBancoUC banco{true};
  TUserControl uc{banco.Conexao()};
  // Declared last and so destroyed first: no watcher is left when uc and banco go.
  std::unique_ptr<QTimer> vigiaLogin, vigiaTroca;
};

// The first administrator logs in with the default password, is told to change it, changes
// it through "Trocar Senha" and gets in with the new one.
TEST_F(LoginTest, PrimeiroAdministradorTrocaASenhaPadraoEEntra) {
  TRespostas r;
  // A copy of the texts seen after the first click, since later boxes are added to the same list
  // in r.
  std::vector<std::string> depoisDaPrimeira;
  bool ficouAberto = false, camposLimpos = false;
  vigiaLogin = AoAbrir<TfrmLogin>([&](TfrmLogin* f) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Entrar no sistema"));
    EXPECT_EQ(f->ComandoExecutado, "NENHUM");
    Digitar(f->edUsuario, "adm");
    EXPECT_EQ(f->edUsuario->text(), QStringLiteral("ADM"));  // typed into upper case
    Digitar(f->edSenha, TUserControl::SenhaPadraoDefault);
    QTest::mouseClick(f->btnEntrar, Qt::LeftButton);
    depoisDaPrimeira = r.Textos();
    ficouAberto = f->isVisible() && f->ComandoExecutado == "NENHUM";

    // Installed before the click, because the click opens the second dialog and comes back after
    // it has closed.
    TrocarSenhaNoDialogo(r, "ADM", TUserControl::SenhaPadraoDefault, "Nova#1");
    QTest::mouseClick(f->btnTrocarSenha, Qt::LeftButton);
    // Back from the change, the fields are empty and the user edit has the keyboard.
    camposLimpos = f->edUsuario->text().isEmpty() && f->edSenha->text().isEmpty() &&
                   f->focusWidget() == f->edUsuario;

    Digitar(f->edUsuario, "ADM");
    Digitar(f->edSenha, "Nova#1");
    f->edSenha->setFocus();
    QTest::keyClick(f->edSenha, Qt::Key_Return);  // Enter in the password edit with both filled
  });
  ASSERT_TRUE(uc.ShowFormlogin()) << ::testing::PrintToString(r.Textos());
  EXPECT_EQ(depoisDaPrimeira, std::vector<std::string>{"Você deve trocar a senha!"});
  EXPECT_TRUE(ficouAberto);
  EXPECT_TRUE(camposLimpos);
  // Stops the test before boxes 1 and 2 are indexed. Box 0 is the demand to change the password,
  // box 1 the question answered Yes and box 2 the success message; the exact count is checked
  // after their texts.
  ASSERT_GE(r.Caixas().size(), 3u);
  EXPECT_EQ(r.Caixas()[1].Texto, "Tem certeza que deseja trocar senha do usuario ADMINISTRADOR DO SISTEMA?");
  EXPECT_EQ(r.Caixas()[2].Texto, "Senha alterada com sucesso!");
  EXPECT_EQ(r.Caixas().size(), 3u);
  EXPECT_EQ(uc.UsuarioAtivo()->USULOGIN, "ADM");
  EXPECT_FALSE(uc.UsuarioAtivo()->USUDeveTrocarSenha);
  EXPECT_EQ(Valor(uc, "SELECT USUDEVETROCARSENHA FROM UCUSUARIO WHERE USUCOD = 1").toString().trimmed(), "N");
  EXPECT_TRUE(uc.Permite(1, false));
}

TEST_F(LoginTest, QuemDeveTrocarOuEstaInativoECancelaNaoEntra) {
  // User 2 copies the stored password of user 1, so the default password fits both. With
  // USUDEVETROCARSENHA 'N' and USUINATIVO 'S', being inactive is what keeps this user out.
  Sql(uc, "INSERT INTO UCUSUARIO (USUCOD, USULOGIN, USUSENHA, USUNOME, USUINATIVO, USUDEVETROCARSENHA) "
          "SELECT 2, 'INATIVO', USUSENHA, 'FULANO', 'S', 'N' FROM UCUSUARIO WHERE USUCOD = 1");
  struct Caso {
    const char* Login;
    const char* Caixa;
  } casos[] = {
      {"ADM", "Você deve trocar a senha!"},
      {"INATIVO", "O usuário FULANO encontra-se inativo!\r\rEntre em contato com o administrador do sistema!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Login);
    TRespostas r;
    std::string comando;
    vigiaLogin = AoAbrir<TfrmLogin>([&](TfrmLogin* f) {
      Digitar(f->edUsuario, c.Login);
      Digitar(f->edSenha, TUserControl::SenhaPadraoDefault);
      QTest::mouseClick(f->btnEntrar, Qt::LeftButton);
      // Escape ends the dialog that the refused login left open; without it ShowFormlogin would
      // not return. The command is copied out here, while the dialog still exists.
      QTest::keyClick(f->edUsuario, Qt::Key_Escape);
      comando = f->ComandoExecutado;
    });
    EXPECT_FALSE(uc.ShowFormlogin());
    EXPECT_EQ(comando, "CANCELAR");
    EXPECT_EQ(r.Textos(), std::vector<std::string>{c.Caixa});
    // Code 0 means that nobody is logged in: a right password alone must not leave the user
    // active.
    EXPECT_EQ(uc.UsuarioAtivo()->USUCOD, 0);
    EXPECT_FALSE(uc.Permite(1, false));
  }
}

TEST_F(LoginTest, SenhaErradaLimpaOsCamposEEnterPassaAoProximoCampo) {
  TRespostas r;
  vigiaLogin = AoAbrir<TfrmLogin>([&](TfrmLogin* f) {
    QTest::keyClicks(f->edUsuario, QStringLiteral("ADM"));
    QTest::keyClick(f->edUsuario, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->edSenha);
    QTest::keyClicks(f->edSenha, QStringLiteral("errada"));
    QTest::keyClick(f->edSenha, Qt::Key_Return);
    EXPECT_TRUE(f->edUsuario->text().isEmpty());
    EXPECT_TRUE(f->edSenha->text().isEmpty());
    EXPECT_EQ(f->focusWidget(), f->edUsuario);
    EXPECT_TRUE(f->isVisible());
    // Enter in the password edit with the user edit empty moves on instead of logging in.
    QTest::keyClicks(f->edSenha, QStringLiteral("x"));
    QTest::keyClick(f->edSenha, Qt::Key_Return);
    // Cancelling lets ShowFormlogin return. The single box expected below also shows that the
    // Enter with an empty user edit attempted no login, or a second message would be listed.
    QTest::mouseClick(f->btnCancelar, Qt::LeftButton);
  });
  EXPECT_FALSE(uc.ShowFormlogin());
  EXPECT_EQ(r.Textos(), std::vector<std::string>{"Usuário ou senha inválidos!"});
}

TEST_F(LoginTest, TrocarSenhaConfereOsCamposNaOrdem) {
  TUsuario u(&uc);
  // One dialog, shown without blocking, serves the whole table, so each case also shows that the
  // refusal before it left the dialog usable.
  TfrmTrocarSenha t(&u);
  t.show();
  struct Caso {
    const char *Usuario, *Atual, *Nova, *Confirma;
    std::vector<std::string> Caixas;
    // A pointer to member names the edit that should get the focus, so the table can be written
    // without a dialog at hand; t.*c.Foco finds the edit.
    QLineEdit* TfrmTrocarSenha::*Foco;
  } casos[] = {
      {"", "", "", "", {"Informe o usuário!"}, &TfrmTrocarSenha::edUsuario},
      {"ADM", "", "", "", {"Informe a senha atual!"}, &TfrmTrocarSenha::edSenhaAtual},
      {"ADM", "123456", "", "x", {"Informe a nova senha"}, &TfrmTrocarSenha::edSenha1},
      {"ADM", "123456", "x", "", {"Confirme a nova senha"}, &TfrmTrocarSenha::edSenha2},
      {"ADM", "123456", "abc", "abd",
       {"A senha não foi confirmada corretamente. Certifique-se de que a senha coincide exatamente com a senha de "
        "confirmação."},
       &TfrmTrocarSenha::edSenha1},
      {"ADM", "123456", "123456", "123456", {"A nova senha deve ser diferente da senha padrão!"},
       &TfrmTrocarSenha::edSenha1},
      {"ADM", "errada", "abc", "abc", {"Usuário ou senha inválidos!"}, &TfrmTrocarSenha::edUsuario},
      // Answering No to the question changes nothing and keeps the dialog open.
      {"ADM", "123456", "abc", "abc", {"Tem certeza que deseja trocar senha do usuario ADMINISTRADOR DO SISTEMA?"},
       &TfrmTrocarSenha::edUsuario},
  };
  const QVariant antes = Valor(uc, "SELECT USUSENHA FROM UCUSUARIO WHERE USUCOD = 1");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caixas.front());
    // No Yes is supplied to this object, which is how the last case gets its question declined.
    TRespostas r;
    t.edUsuario->setText(QString::fromUtf8(c.Usuario));
    t.edSenhaAtual->setText(QString::fromUtf8(c.Atual));
    t.edSenha1->setText(QString::fromUtf8(c.Nova));
    t.edSenha2->setText(QString::fromUtf8(c.Confirma));
    t.edUsuario->setFocus();
    QTest::mouseClick(t.btnOK, Qt::LeftButton);
    EXPECT_EQ(r.Textos(), c.Caixas);
    // The focus is compared for texts that begin with "Informe" or "A ", which takes in the two
    // messages about the new password. Foco in the remaining cases is not compared.
    if (c.Caixas.front().find("Informe") == 0 || c.Caixas.front().find("A ") == 0) {
      EXPECT_EQ(t.focusWidget(), t.*c.Foco);
    }
    EXPECT_TRUE(t.isVisible());
    EXPECT_TRUE(t.btnOK->isEnabled());
  }
  EXPECT_EQ(Valor(uc, "SELECT USUSENHA FROM UCUSUARIO WHERE USUCOD = 1"), antes);
}

TEST_F(LoginTest, RedefinirSenhaGravaASenhaEMantemAObrigacaoDeTrocar) {
  TUsuario u(&uc);
  u.Carregar(1);
  {
    TRespostas r;
    // The confirmation is asked before the dialog opens, so its answer has to be ready before
    // RedefinirSenha is called.
    r.Sim();
    bool rotulo = false;
    auto vigia = AoAbrir<TfrmRedefinirSenha>([&](TfrmRedefinirSenha* d) {
      rotulo = d->lblUsuario->text() == QStringLiteral("Informe a nova senha para o usuáro ADMINISTRADOR DO SISTEMA.");
      EXPECT_EQ(d->focusWidget(), d->edSenha1);
      Digitar(d->edSenha1, "um");
      Digitar(d->edSenha2, "dois");
      // Two different passwords raise the error box, empty the edit and keep the dialog open for
      // the second attempt, which succeeds without a box. Hence two boxes in total: the question
      // and this error.
      QTest::mouseClick(d->btnOK, Qt::LeftButton);
      EXPECT_TRUE(d->edSenha1->text().isEmpty());
      EXPECT_TRUE(d->isVisible());
      Digitar(d->edSenha1, " Trocada ");
      Digitar(d->edSenha2, " Trocada ");
      QTest::mouseClick(d->btnOK, Qt::LeftButton);
      if (d->isVisible()) d->reject();
    });
    u.RedefinirSenha();
    EXPECT_TRUE(rotulo);
    ASSERT_EQ(r.Caixas().size(), 2u);
    EXPECT_EQ(r.Caixas()[0].Texto, "Tem certeza de que desja definir uma nova senha para o usuário ADMINISTRADOR DO SISTEMA");
    EXPECT_EQ(r.Caixas()[0].Botoes, TMsgBotoes::SimNao);
    EXPECT_EQ(r.Caixas()[1].Icone, TMsgIcone::Erro);
  }
  // A second object reads the user back, so the checks see what was saved and not what u still
  // holds in memory.
  TUsuario lido(&uc);
  lido.Carregar(1);
  EXPECT_TRUE(uc.ConfereSenha("Trocada", lido.USUSENHA));  // stored trimmed, as the login trims
  EXPECT_TRUE(lido.USUDeveTrocarSenha);
  EXPECT_EQ(lido.Perfis.Count(), 1);  // memberships kept through the save

  // Answering No opens nothing.
  TRespostas r;
  bool abriu = false;
  auto vigia = AoAbrir<TfrmRedefinirSenha>([&](TfrmRedefinirSenha* d) {
    abriu = true;
    d->reject();
  }, 300);
  u.RedefinirSenha();
  // Runs the event loop a little longer, so that a dialog opened late would still be noticed
  // before abriu is checked.
  QTest::qWait(50);
  EXPECT_FALSE(abriu);
}

}  // namespace
