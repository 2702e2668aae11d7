/*
 * Drives the user, profile and right-picker windows of the user control with real key presses and
 * clicks, then checks what reached the database. The fixture opens a test database, puts a control
 * on it and makes user 1 the active one. A test first arms a watcher for a window and only then
 * makes the call or click that opens it, so its steps run inside the open window. Answers to
 * questions are queued in a TRespostas before the click that asks them, and the same object keeps
 * the texts shown. After the window call returns, records are loaded afresh, so the checks rest on
 * stored data and not on the grids.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "UCTesteBase.h"
#include "ui/usercontrol/FrmBuscaFuncao.h"
#include "ui/usercontrol/FrmCadPerfil.h"
#include "ui/usercontrol/FrmCadUsuario.h"
#include "ui/usercontrol/UCFuncoes.h"
#include "ui/usercontrol/UserControl.h"
#include "ui/usercontrol/Usuario.h"
#include "ui/widgets/BuscaRapidaForm.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

class CadastroTest : public ::testing::Test {
protected:
  // The password cost is set before anything else, so that the passwords a test saves are made
  // with the test's cost.
  void SetUp() override {
    uc.SetCustoSenha(CustoTeste);
    Entrar(1);  // the administrator: every user-control right through profile 1
  }

  // Makes the user the active one without the login window or a password. The control takes
  // ownership of the loaded object. A test can call this again to go on with another user's
  // rights, or to load the same user's rights afresh after they changed.
  void Entrar(int usucod) {
    auto u = std::make_unique<TUsuario>(&uc);
    u->Carregar(usucod);
    uc.DefinirUsuarioAtivo(std::move(u));
  }

  // Clears first, so the text replaces what the edit held. Key clicks are used instead of setText
  // so that the edit's own handling of typed input runs, such as "maria" becoming "MARIA" in the
  // login.
  static void Digitar(QLineEdit* e, const char* texto) {
    e->clear();
    QTest::keyClicks(e, QString::fromUtf8(texto));
  }

  // Compares the whole cell text and leaves the current cell alone if no row matches; with several
  // matches the last one wins. Each row needs an item in that column, because the item is
  // dereferenced without a check.
  static void Selecionar(QTableWidget* g, int coluna, const QString& texto) {
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->item(r, coluna)->text() == texto) g->setCurrentCell(r, 0);
  }

  // The next quick search picks the row whose display column starts with the text.
  void EscolherNaBusca(const char* texto) {
    // The lambda keeps the pointer and not a copy of the text, so pass a literal or something else
    // that lives until the search window opens. Call this before the click that opens the search.
    vigiaBusca = AoAbrir<TfBuscaRapidaForm>([texto](TfBuscaRapidaForm* f) {
      QTest::keyClicks(f->edBusca, QString::fromUtf8(texto));
      QTest::keyClick(f->edBusca, Qt::Key_Return);  // search
      QTest::keyClick(f->edBusca, Qt::Key_Return);  // choose
    });
  }

  // The next right picker marks the rights whose names contain the text and confirms.
  void EscolherFuncoes(const char* texto) {
    // The filter has to run before F5, because F5 marks the rows then listed: "RELAT" leaves one
    // right to mark, "NFSE" eight.
    vigiaFuncao = AoAbrir<TfrmBuscaFuncao>([texto](TfrmBuscaFuncao* p) {
      Digitar(p->edFuncao, texto);
      QTest::mouseClick(p->btnFiltrar, Qt::LeftButton);
      QTest::keyClick(p->grid, Qt::Key_F5);
      QTest::mouseClick(p->btnOK, Qt::LeftButton);
    });
  }

  // Declared before the control, which works on its connection: members are destroyed in reverse
  // order, so the control goes first and the database after it.
  TBancoUC banco{true};
  TUserControl uc{banco.Conexao()};
  // Three separate watchers, because a search or a picker opens while the register's own watcher
  // is still running its steps. Sharing one pointer would destroy that timer from inside its
  // callback.
  std::unique_ptr<QTimer> vigia, vigiaBusca, vigiaFuncao;
};

// Follows one user through creation, change, default password and deletion, in two openings of the
// register, with the stored record checked in between.
TEST_F(CadastroTest, IncluirAlterarERemoverUsuarioPeloCadastro) {
  TRespostas r;
  vigia = AoAbrir<TfrmCadUsuario>([&](TfrmCadUsuario* f) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Cadastro de Usuários"));
    EXPECT_EQ(f->gridUsuarios->rowCount(), 0);  // empty until the first query
    QTest::keyClick(f, Qt::Key_F5);
    // The one row is the administrator. The count goes to 2 when the new user is saved and back to
    // 1 after the deletion.
    EXPECT_EQ(f->gridUsuarios->rowCount(), 1);

    // F2: a new user with a profile picked in the quick search and a right in the picker.
    QTest::keyClick(f, Qt::Key_F2);
    // A failed ASSERT in here leaves only the lambda, not the test, so the checks after the window
    // call still run.
    ASSERT_EQ(f->paginas->currentWidget(), f->pgDetalhe);
    EXPECT_EQ(f->cbInativo->currentText(), QStringLiteral("Não"));
    Digitar(f->edNome, "maria souza");
    Digitar(f->edLogin, "maria");
    EXPECT_EQ(f->edLogin->text(), QStringLiteral("MARIA"));
    Digitar(f->edSenha1, "abc");
    Digitar(f->edSenha2, "abc");
    EscolherNaBusca("CONTROL");
    QTest::mouseClick(f->btnAddPerfil, Qt::LeftButton);
    ASSERT_EQ(f->lbPerfis->count(), 1);
    EXPECT_EQ(f->lbPerfis->item(0)->text(), QStringLiteral("CONTROLADOR DE USUÁRIOS"));
    // Armed again with the same text, so the second click offers the profile that is already in
    // the list. The refusal is the first text expected further down.
    EscolherNaBusca("CONTROL");
    QTest::mouseClick(f->btnAddPerfil, Qt::LeftButton);  // the same name again is refused
    EXPECT_EQ(f->lbPerfis->count(), 1);
    EscolherFuncoes("RELAT");
    QTest::mouseClick(f->btnAddFuncao, Qt::LeftButton);
    ASSERT_EQ(f->gridFuncoes->rowCount(), 1);
    EXPECT_EQ(f->gridFuncoes->item(0, 1)->text(), QStringLiteral("RELATÓRIOS"));
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    EXPECT_EQ(f->paginas->currentWidget(), f->pgLista);
    // The new row is there without another F5, so saving also refreshes the list.
    EXPECT_EQ(f->gridUsuarios->rowCount(), 2);

    // F3 without touching the password edits keeps the password; the name changes.
    Selecionar(f->gridUsuarios, 1, QStringLiteral("MARIA"));
    QTest::keyClick(f, Qt::Key_F3);
    EXPECT_EQ(f->edNome->text(), QStringLiteral("MARIA SOUZA"));
    // The stored password is never brought back into the edits. Saving with them empty must not
    // overwrite it, which ConfereSenha proves below with "abc".
    EXPECT_TRUE(f->edSenha1->text().isEmpty());
    Digitar(f->edNome, "maria de souza");
    // Every profile removed (answering Yes).
    f->lbPerfis->setCurrentRow(0);
    // The Yes is queued before the click, because the question comes up while the click is being
    // handled.
    r.Sim();
    QTest::mouseClick(f->btnRemPerfil, Qt::LeftButton);
    EXPECT_EQ(f->lbPerfis->count(), 0);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    EXPECT_EQ(f->paginas->currentWidget(), f->pgLista);
  });
  // The steps above wait until this call opens the register, and they hold references to locals of
  // the test.
  uc.ShowCadUsuario();

  TUsuario maria(&uc);
  // Code 2 is the first one free after the administrator's 1.
  maria.Carregar(2);
  EXPECT_EQ(maria.USULOGIN, "MARIA");
  EXPECT_EQ(maria.USUNOME, "MARIA DE SOUZA");
  EXPECT_TRUE(uc.ConfereSenha("abc", maria.USUSENHA));
  // The profile removed in the second edit is gone from the database too, while the loose right
  // given at creation survived that edit.
  EXPECT_EQ(maria.Perfis.Count(), 0);
  ASSERT_EQ(maria.PermissoesAvulsas.Count(), 1);
  EXPECT_EQ(maria.PermissoesAvulsas[0]->FunCod, UCFuncao::Relatorios);
  EXPECT_EQ(r.Textos(), (std::vector<std::string>{"O perfil CONTROLADOR DE USUÁRIOS já se encontra na lista!",
                                                  "Tem certeza que deseja remover o perfil CONTROLADOR DE USUÁRIOS"}));

  // Default password, then deletion, from the list page.
  r.Limpar();
  // The texts were cleared just before, so the list compared below holds only this second opening.
  vigia = AoAbrir<TfrmCadUsuario>([&](TfrmCadUsuario* f) {
    QTest::keyClick(f, Qt::Key_F5);
    Selecionar(f->gridUsuarios, 1, QStringLiteral("MARIA"));
    r.Sim();
    QTest::mouseClick(f->btnSenhaPadrao, Qt::LeftButton);
    // One Yes for each question: the first for the default password, this one for the deletion.
    // The notice about the next logon comes between them and needs no queued answer.
    r.Sim();
    QTest::keyClick(f, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f->gridUsuarios->rowCount(), 1);
  });
  uc.ShowCadUsuario();
  EXPECT_EQ(r.Textos(), (std::vector<std::string>{
                            "Tem certeza que desja definir a senha padrão para o usuáro MARIA DE SOUZA ?",
                            "O usuário será obrigado a trocar a senha no próximo Logon!",
                            "Tem Certeza que desja excluir o usuário MARIA DE SOUZA.",
                        }));
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCUSUARIO WHERE USUCOD = 2").toInt(), 0);
  // Counts the whole table. The administrator's rights come through a profile, so Maria's loose
  // right was the only row, and deleting her must take it along.
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCPERMISSOES_USUARIO").toInt(), 0);
}

// Two saves fail for different reasons, and neither may leave the detail page or write a row.
TEST_F(CadastroTest, LoginRepetidoEDiferencaDeSenhaMantemODetalheAberto) {
  TRespostas r;
  vigia = AoAbrir<TfrmCadUsuario>([&](TfrmCadUsuario* f) {
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    Digitar(f->edNome, "outro");
    Digitar(f->edLogin, "adm");
    Digitar(f->edSenha1, "x");
    Digitar(f->edSenha2, "y");
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    EXPECT_TRUE(f->edSenha1->text().isEmpty());
    EXPECT_EQ(f->focusWidget(), f->edSenha1);
    // Nothing is typed between the two saves. The password edits now agree, so this save gets past
    // the password check and stops at the login, which "adm" shares with the administrator.
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    EXPECT_EQ(f->paginas->currentWidget(), f->pgDetalhe);
    QTest::keyClick(f->edNome, Qt::Key_Escape);  // Escape on the detail page is "Cancelar"
    EXPECT_EQ(f->paginas->currentWidget(), f->pgLista);
    // Escape goes back one page only; the register itself must stay open.
    EXPECT_TRUE(f->isVisible());
  });
  uc.ShowCadUsuario();
  // Fatal, because the two boxes are indexed right after it.
  ASSERT_EQ(r.Caixas().size(), 2u);
  EXPECT_EQ(r.Caixas()[0].Texto, "A senha não foi confirmada corretamente. Certifique-se de que a senha coincide "
                                 "exatamente com a senha de confirmação.");
  EXPECT_EQ(r.Caixas()[1].Texto, "Já existe um usuário com este login!");
  EXPECT_EQ(r.Caixas()[1].Titulo, "ERRO");
  EXPECT_EQ(Valor(uc, "SELECT COUNT(*) FROM UCUSUARIO").toInt(), 1);
}

TEST_F(CadastroTest, DireitoRecusadoMostraARecusaENaoFazNada) {
  // A user with the register's right (1) only.
  Sql(uc, "INSERT INTO UCUSUARIO VALUES (2, 'POUCO', 'x', 'POUCO', 'N', 'N')");
  // Right 1 is enough to open the register, but F2 asks for right 2, which is the code named in
  // the refusal.
  Sql(uc, "INSERT INTO UCPERMISSOES_USUARIO VALUES (2, 1)");
  Entrar(2);
  TRespostas r;
  vigia = AoAbrir<TfrmCadUsuario>([&](TfrmCadUsuario* f) {
    QTest::keyClick(f, Qt::Key_F2);
    EXPECT_EQ(f->paginas->currentWidget(), f->pgLista);
  });
  uc.ShowCadUsuario();
  EXPECT_EQ(r.Textos(), std::vector<std::string>{
                            "Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: 2"});

  // Without right 6 the profile register does not open.
  r.Limpar();
  bool abriu = false;
  vigia = AoAbrir<TfrmCadPerfil>([&](TfrmCadPerfil*) { abriu = true; }, 300);
  uc.ShowCadPerfil();
  // Runs the event loop a little longer, so a window that opened late would still be seen by the
  // watcher's timer.
  QTest::qWait(50);
  EXPECT_FALSE(abriu);
  // Two boxes in this order: first the one naming the missing right, then the general refusal to
  // open the register.
  EXPECT_EQ(r.Textos(), (std::vector<std::string>{
                            "Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: 6",
                            "Função do sistema não permitida!\r\rAcesso negado!"}));
}

TEST_F(CadastroTest, PerfilComMembroEPermissaoEExclusaoRecusada) {
  Sql(uc, "INSERT INTO UCUSUARIO VALUES (2, 'MARIA', 'x', 'MARIA', 'N', 'N')");
  TRespostas r;
  vigia = AoAbrir<TfrmCadPerfil>([&](TfrmCadPerfil* f) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Cadastro de Perfil"));
    QTest::keyClick(f, Qt::Key_F2);
    EXPECT_EQ(f->lblCodigo->text(), QStringLiteral("0"));
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);  // no name
    EXPECT_EQ(f->focusWidget(), f->edNome);
    Digitar(f->edNome, "fiscal");
    Digitar(f->edDescricao, "emite notas");
    EscolherNaBusca("MAR");
    QTest::mouseClick(f->btnAddMembro, Qt::LeftButton);
    ASSERT_EQ(f->lbMembros->count(), 1);
    EscolherFuncoes("NFSE");
    QTest::mouseClick(f->btnAddFuncao, Qt::LeftButton);
    // Eight rights have "NFSE" in their names. The picker test below relies on the same number. A
    // new right with that text changes both.
    EXPECT_EQ(f->gridFuncoes->rowCount(), 8);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    EXPECT_EQ(f->paginas->currentWidget(), f->pgLista);
    ASSERT_EQ(f->gridPerfis->rowCount(), 2);

    Selecionar(f->gridPerfis, 1, QStringLiteral("FISCAL"));
    r.Sim();
    QTest::mouseClick(f->btnExcluir, Qt::LeftButton);
    // The question was answered Yes, yet the profile stays because MARIA belongs to it. The two
    // rows are the profile that was already there and FISCAL.
    EXPECT_EQ(f->gridPerfis->rowCount(), 2);
  });
  uc.ShowCadPerfil();
  EXPECT_EQ(r.Textos(), (std::vector<std::string>{"Informe o nome do perfil!",
                                                  "Tem certeza que deseja excluir o perfil FISCAL?",
                                                  "Existem usuários com este perfil!"}));
  TPerfil p(&uc);
  p.Carregar(2);
  EXPECT_EQ(p.PerNome, "FISCAL");
  EXPECT_EQ(p.PerDescricao, "EMITE NOTAS");
  ASSERT_EQ(p.Membros.Count(), 1);
  EXPECT_EQ(p.Membros[0]->USULOGIN, "MARIA");
  EXPECT_EQ(p.Permissoes.Count(), 8);

  // The member now holds the profile's rights.
  Entrar(2);
  // Passing false asks for the answer without a box. The second check shows that the profile gives
  // its own rights and no others.
  EXPECT_TRUE(uc.Permite(UCFuncao::NFSeCancelar, false));
  EXPECT_FALSE(uc.Permite(UCFuncao::EnviarNotas, false));
}

TEST_F(CadastroTest, SeletorDeFuncoesDeixaDeForaAsQueJaTemEPedeUmaMarca) {
  TfrmBuscaFuncao p(&uc);
  // The rights already held are set before filtering, so that the list leaves them out: 8 with
  // "NFSE" less these 2 gives the 6 rows expected.
  p.lFunJaTem = {UCFuncao::NFSeImprimir, UCFuncao::NFSeCancelar};
  p.show();
  Digitar(p.edFuncao, "NFSE");
  QTest::mouseClick(p.btnFiltrar, Qt::LeftButton);
  ASSERT_EQ(p.grid->rowCount(), 6);
  for (int r = 0; r < p.grid->rowCount(); ++r) {
    const int cod = p.grid->item(r, 1)->text().toInt();
    EXPECT_NE(cod, UCFuncao::NFSeImprimir);
    EXPECT_NE(cod, UCFuncao::NFSeCancelar);
  }
  // OK with nothing marked keeps the picker open and its list as it was.
  QTest::mouseClick(p.btnOK, Qt::LeftButton);
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(p.grid->rowCount(), 6);
  // F4 toggles the current row; Up and Down from the filter edit move it.
  p.grid->setCurrentCell(0, 0);
  // Marks row 0. Two Downs lead to row 2, where two F4 presses set and clear the mark; one Up
  // leads to row 1, which is marked. Rows 0 and 1 end with "X", and row 2 with a single space, not
  // an empty text.
  QTest::keyClick(&p, Qt::Key_F4);
  QTest::keyClick(p.edFuncao, Qt::Key_Down);
  QTest::keyClick(p.edFuncao, Qt::Key_Down);
  QTest::keyClick(&p, Qt::Key_F4);
  QTest::keyClick(&p, Qt::Key_F4);
  QTest::keyClick(p.edFuncao, Qt::Key_Up);
  QTest::keyClick(&p, Qt::Key_F4);
  EXPECT_EQ(p.grid->item(0, 3)->text(), QStringLiteral("X"));
  EXPECT_EQ(p.grid->item(1, 3)->text(), QStringLiteral("X"));
  EXPECT_EQ(p.grid->item(2, 3)->text(), QStringLiteral(" "));
  // The codes are read from the grid instead of being written out, so the test does not depend on
  // how the rights are sorted.
  const int primeiro = p.grid->item(0, 1)->text().toInt();
  const int segundo = p.grid->item(1, 1)->text().toInt();
  p.grid->setFocus();
  // Return in the grid confirms like OK, and the chosen codes come out in row order.
  QTest::keyClick(p.grid, Qt::Key_Return);
  EXPECT_FALSE(p.isVisible());
  EXPECT_EQ(p.lFunCod, (std::vector<int>{primeiro, segundo}));
}

}  // namespace
