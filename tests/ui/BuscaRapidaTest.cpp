/*
 * Runs the quick search component against a six-row CIDADE table, first through direct calls and
 * then through its window. The component and its window share one result list, which Chaves reads
 * both from the test body and from inside a window callback. A window test registers its callback
 * with AoAbrir before calling showFormBusca, since the choice is checked through ValorChave as
 * soon as that call returns. Settings made on br last until the end of the test, so the order of
 * steps within a test matters.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "UCTesteBase.h"
#include "dfe/base/Exceptions.h"
#include "ui/widgets/BuscaRapida.h"
#include "ui/widgets/BuscaRapidaForm.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

class BuscaRapidaTest : public ::testing::Test {
protected:
  // Builds the table and sets the component up on it. XNOME_DO_MUNICIPIO_POR_EXTENSO stays null in
  // every row, because only the length of its name is used.
  void SetUp() override {
    banco.Executar(QStringLiteral("CREATE TABLE CIDADE (CMUN INTEGER NOT NULL PRIMARY KEY, XMUN VARCHAR(60), "
                                  "XUF CHAR(2), XNOME_DO_MUNICIPIO_POR_EXTENSO VARCHAR(60))"));
    // The rows cover accented initials, a name with an apostrophe and states inside and outside
    // SP. The text goes into the INSERT as it stands, so the apostrophe is doubled here and stored
    // once.
    const char* linhas[] = {
        "1, 'São Paulo', 'SP'", "2, 'São José', 'SC'", "3, 'Campinas', 'SP'",
        "4, 'Paulínia', 'SP'",  "5, 'Santo André', 'SP'", "6, 'O''Higgins', 'XX'",
    };
    for (const char* l : linhas)
      banco.Executar(QStringLiteral("INSERT INTO CIDADE (CMUN, XMUN, XUF) VALUES (%1)").arg(QString::fromUtf8(l)));

    // This name is quoted in the box shown on a database error, which the last test compares.
    br.setObjectName(QStringLiteral("brCidade"));
    br.Conexao = banco.Conexao();
    br.NomeTabela = QStringLiteral("CIDADE");
    br.CampoChave = QStringLiteral("CMUN");
    br.CampoLista = QStringLiteral("XMUN");
    // The order here fixes the column numbers used elsewhere: Chaves reads column 0 as CMUN, and
    // ClicarTitulo takes the same indexes.
    br.ColunasGrid = {{QStringLiteral("CMUN"), QStringLiteral("Cód. IBGE"), 70},
                      {QStringLiteral("XMUN"), QStringLiteral("Município"), 200},
                      {QStringLiteral("XUF"), QStringLiteral("UF"), 70}};
  }

  // Returns the codes in the order the list shows them, so one comparison checks both the rows
  // found and their sorting.
  std::vector<int> Chaves() {
    std::vector<int> r;
    for (int i = 0; i < br.Lista()->rowCount(); ++i) r.push_back(br.Lista()->item(i, 0)->text().toInt());
    return r;
  }

  // Declared before br and so destroyed after it: the connection br names outlives br.
  TBancoUC banco;
  TBuscaRapida br;
};

// Each case lists the expected codes in the order of XMUN, not of the key. For "%paul" that is
// Paulínia (4) and then São Paulo (1).
TEST_F(BuscaRapidaTest, PesquisaComecaPeloTextoOuContemComPorcentagem) {
  struct Caso {
    const char* Texto;
    bool Caixa;
    const char* Filtro;
    std::vector<int> Esperado;
  } casos[] = {
      {"", false, "", {3, 6, 4, 5, 2, 1}},                  // every row, by the search column
      {"são", false, "", {2, 1}},
      {"SÃO", false, "", {2, 1}},                            // case ignored, accents too
      {"São", true, "", {2, 1}},
      {"são", true, "", {}},                                 // case told apart
      {"%paul", false, "", {4, 1}},                          // anywhere in the column
      {"paul", false, "", {4}},                              // only at the start
      {"o'h", false, "", {6}},
      {"' OR 1=1 --", false, "", {}},                        // typed text is only ever a value
      {"", false, "AND A.XUF = 'SP'", {3, 4, 5, 1}},
      {"s", false, "AND A.XUF = 'SP'", {5, 1}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    // Set in every round, also to empty, because br keeps the filter of the previous case. The
    // filter text starts with AND and names the table by its alias A.
    br.FiltroDefault = QString::fromUtf8(c.Filtro);
    br.Pesquisar(QString::fromUtf8(c.Texto), QStringLiteral("XMUN"), c.Caixa);
    EXPECT_EQ(Chaves(), c.Esperado);
  }
  // A code column is searched through its text.
  br.FiltroDefault.clear();
  br.Pesquisar(QStringLiteral("3"), QStringLiteral("CMUN"), false);
  EXPECT_EQ(Chaves(), std::vector<int>{3});
}

// A lookup by key both answers and changes the state: a hit fills ValorChave and ValorLista, and a
// miss empties them, so nothing of the earlier hit on 3 remains after 99.
TEST_F(BuscaRapidaTest, ChaveEOperacoesSemJanela) {
  EXPECT_TRUE(br.ExisteValorChave(QStringLiteral("3")));
  EXPECT_EQ(br.ValorChave().toInt(), 3);
  EXPECT_EQ(br.ValorLista().toString(), QStringLiteral("Campinas"));
  EXPECT_FALSE(br.ExisteValorChave(QStringLiteral("99")));
  EXPECT_TRUE(br.ValorChave().isNull());
  EXPECT_TRUE(br.ValorLista().isNull());
  EXPECT_EQ(br.ExisteValorLista(QStringLiteral("1")).toString(), QStringLiteral("São Paulo"));
  br.FiltroDefault = QStringLiteral("AND A.XUF = 'SP'");
  // The rows in SP are 1, 3, 4 and 5. The first option goes by name, so it is Campinas (3) and not
  // the lowest code.
  EXPECT_EQ(br.QuantasOpcoesExistem(), 4);
  EXPECT_EQ(br.ValorChavePrimeiraOpcao().toInt(), 3);
  EXPECT_FALSE(br.ExisteValorChave(QStringLiteral("2")));  // outside the default filter

  // An empty key runs no statement: even a table that does not exist is not a problem.
  br.NomeTabela = QStringLiteral("NAOEXISTE");
  EXPECT_FALSE(br.ExisteValorChave(QString()));
  EXPECT_TRUE(br.ValorChave().isNull());

  // Names that are no plain identifiers never reach a statement.
  br.NomeTabela = QStringLiteral("CIDADE A; DROP TABLE CIDADE");
  EXPECT_THROW(br.ExisteValorChave(QStringLiteral("1")), EZUReException);
  EXPECT_THROW(br.Pesquisar(QString(), QStringLiteral("XMUN"), false), EZUReException);
}

// The parts build on each other: each opening starts from the choice, and later from the cache,
// left by the one before.
TEST_F(BuscaRapidaTest, JanelaEscolheCancelaELembraAUltimaBusca) {
  TRespostas r;
  // Enter searches while no row is current, then chooses the current row.
  auto vigia = AoAbrir<TfBuscaRapidaForm>([&](TfBuscaRapidaForm* f) {
    EXPECT_EQ(f->pnlTitulo->text(), QStringLiteral("Busca - Versão 1.04"));
    EXPECT_EQ(f->lblCampo->text(), QStringLiteral("Município"));
    EXPECT_EQ(f->lblStatus->text(), QStringLiteral("0 Registros encontrados"));
    EXPECT_EQ(f->width(), 600);
    // Four names contain a plain "a". São José is not among them, as its only similar letter is
    // "ã": case is ignored here, but the accent still counts.
    QTest::keyClicks(f->edBusca, QStringLiteral("%a"));
    QTest::keyClick(f->edBusca, Qt::Key_Return);
    EXPECT_EQ(f->lblStatus->text(), QStringLiteral("4 Registros Encontrados"));
    // The search leaves the first row current, so one Down reaches the second row, Paulínia.
    QTest::keyClick(f->edBusca, Qt::Key_Down);
    QTest::keyClick(f->edBusca, Qt::Key_Return);
  });
  br.showFormBusca();
  EXPECT_EQ(br.ValorChave().toInt(), 4);  // second of Campinas, Paulínia, Santo André, São Paulo
  EXPECT_EQ(br.ValorLista().toString(), QStringLiteral("Paulínia"));

  // Escape, or the exit panel, after an earlier choice leaves nothing chosen.
  vigia = AoAbrir<TfBuscaRapidaForm>([](TfBuscaRapidaForm* f) {
    f->Buscar();
    QTest::keyClick(f->grid, Qt::Key_Escape);
  });
  br.showFormBusca();
  EXPECT_TRUE(br.ValorChave().isNull());
  vigia = AoAbrir<TfBuscaRapidaForm>([](TfBuscaRapidaForm* f) {
    f->Buscar();
    QTest::mouseClick(f->pnlSair, Qt::LeftButton);
  });
  // The Escape above has already emptied the value. Choosing a key first makes the null below
  // prove that the exit panel clears it.
  br.ExisteValorChave(QStringLiteral("1"));
  br.showFormBusca();
  EXPECT_TRUE(br.ValorChave().isNull());

  // With the cache on, the next opening shows the last search on its chosen row.
  br.Cache = true;
  vigia = AoAbrir<TfBuscaRapidaForm>([](TfBuscaRapidaForm* f) {
    QTest::keyClicks(f->edBusca, QStringLiteral("s"));
    f->Buscar();
    // Two Downs from row 0 reach row 2, São Paulo, which is the row the next opening must restore.
    QTest::keyClick(f->edBusca, Qt::Key_Down);
    QTest::keyClick(f->edBusca, Qt::Key_Down);
    QTest::keyClick(f->edBusca, Qt::Key_Return);
  });
  br.showFormBusca();
  EXPECT_EQ(br.ValorChave().toInt(), 1);  // Santo André, São José, São Paulo
  // Filled inside the callback and compared after the window has closed.
  QString texto;
  int linha = -1;
  vigia = AoAbrir<TfBuscaRapidaForm>([&](TfBuscaRapidaForm* f) {
    texto = f->edBusca->text();
    linha = f->grid->currentIndex().row();
    // Typing moves to the first row that starts with the text; no statement runs.
    QTest::keyClick(f->edBusca, Qt::Key_End);
    // The End key has put the cursor after the restored "s", so this letter is appended to it.
    QTest::keyClicks(f->edBusca, QStringLiteral("a"));  // "sa"
    EXPECT_EQ(f->edBusca->text(), QStringLiteral("sa"));
    EXPECT_EQ(f->grid->currentIndex().row(), 0);
    // Still the 3 rows of the search for "s": the cursor moved from row 2 to row 0 while the list
    // stayed the same.
    EXPECT_EQ(f->lblStatus->text(), QStringLiteral("3 Registros Encontrados"));
    // Delete clears the search and the cache.
    QTest::keyClick(f->grid, Qt::Key_Delete);
    EXPECT_EQ(f->lblStatus->text(), QStringLiteral("0 Registros Encontrados"));
    EXPECT_TRUE(f->edBusca->text().isEmpty());
    QTest::keyClick(f->edBusca, Qt::Key_Escape);
  });
  br.showFormBusca();
  EXPECT_EQ(texto, QStringLiteral("s"));
  EXPECT_EQ(linha, 2);
  EXPECT_FALSE(br.FCached);
  EXPECT_TRUE(r.Caixas().empty());
}

TEST_F(BuscaRapidaTest, TituloOrdenaAlternandoETrocaOCampoDeBusca) {
  // Becomes column 3, the one whose title is clicked last.
  br.ColunasGrid.push_back({QStringLiteral("XNOME_DO_MUNICIPIO_POR_EXTENSO"), QStringLiteral("Extenso"), 100});
  TRespostas r;
  std::vector<int> asc, desc;
  QString campo;
  auto vigia = AoAbrir<TfBuscaRapidaForm>([&](TfBuscaRapidaForm* f) {
    f->Buscar();
    // The first click on a title sorts ascending and the second one descending. The clicked column
    // also becomes the search field and gets the bold title.
    f->ClicarTitulo(0);
    asc = Chaves();
    f->ClicarTitulo(0);
    desc = Chaves();
    campo = f->lblCampo->text();
    EXPECT_TRUE(br.Lista()->horizontalHeaderItem(0)->font().bold());
    EXPECT_FALSE(br.Lista()->horizontalHeaderItem(1)->font().bold());
    f->ClicarTitulo(3);  // "idxN" + a 30-character name passes the 30 of an index name
    QTest::keyClick(f->edBusca, Qt::Key_Escape);
  });
  br.showFormBusca();
  EXPECT_EQ(asc, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(desc, (std::vector<int>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(campo, QStringLiteral("Cód. IBGE"));
  // Stops the test here if there is no box, since the next check reads the first one.
  ASSERT_EQ(r.Caixas().size(), 1u);
  EXPECT_EQ(r.Caixas()[0].Texto,
            "O campo <XNOME_DO_MUNICIPIO_POR_EXTENSO> tem o tamanho de <30> caracteres e o indice ficou com o tamanho "
            "<34> sendo que o limite para o indice é de 30 caracateres, por favor revise o tamanho do campo");
}

TEST_F(BuscaRapidaTest, ErroDoBancoApareceNaCaixaEAJanelaFica) {
  // A plain identifier, so it passes the check on names and fails only in the database.
  br.ColunasGrid.push_back({QStringLiteral("NAOEXISTE"), QStringLiteral("X"), 10});
  TRespostas r;
  bool aberta = false;
  auto vigia = AoAbrir<TfBuscaRapidaForm>([&](TfBuscaRapidaForm* f) {
    // The error must end in a box and not leave Buscar as an exception; the window is still
    // visible afterwards.
    f->Buscar();
    aberta = f->isVisible();
  });
  br.showFormBusca();
  EXPECT_TRUE(aberta);
  ASSERT_EQ(r.Caixas().size(), 1u);
  EXPECT_EQ(r.Caixas()[0].Titulo, "ERRO");
  // Finding the text at position 0 with rfind limited to 0 means "starts with". What follows is
  // the database's message and is searched separately for the column name.
  EXPECT_EQ(r.Caixas()[0].Texto.rfind("ERRO AO CONSULTAR BANCO DE DADOS!\r\rErro ao abrir o componente de busca rapida "
                                      "<brCidade>\r",
                                      0),
            0u)
      << r.Caixas()[0].Texto;
  EXPECT_NE(r.Caixas()[0].Texto.find("NAOEXISTE"), std::string::npos);  // the database's own words
}

}  // namespace
