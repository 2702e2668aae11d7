/*
 * Drives TSmartEdit and TSmartComboBox with simulated key and focus events and checks the text,
 * key value and message boxes that result. The plain tests build their control in place, while the
 * search tests share a fixture that fills a city table and points the edit at it. Where boxes
 * matter, a TRespostas object has to exist before the first key is sent, since it collects them
 * for the checks.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include "UCTesteBase.h"
#include "dfe/base/Exceptions.h"
#include "ui/widgets/SmartEdit.h"

namespace tarvo::teste {
namespace {

// Sends the focus loss straight to the inner line edit, so no window has to hold the real focus.
// sendEvent is synchronous: the handlers have run when this returns.
void Sair(TSmartEdit& e) {
  QFocusEvent saida(QEvent::FocusOut);
  QApplication::sendEvent(e.Edit(), &saida);
}

TEST(SmartEdit, DateAndDecimalMasksShapeWhatIsTyped) {
  struct Caso {
    TLayoutEdit Layout;
    const char* Digitado;
    const char* Mostrado;
    const char* Caixa;  // error box, or empty
  } casos[] = {
      {TLayoutEdit::leDate, "31122025", "31/12/2025", ""},
      {TLayoutEdit::leDate, "3112", "31/12", ""},
      {TLayoutEdit::leDate, "31022025", "", "Data inválida!"},
      {TLayoutEdit::leDouble, "12,345", "12,34", ""},
      {TLayoutEdit::leDouble, ",5", "0,5", ""},
      {TLayoutEdit::leDouble, "1a2,3,4", "12,34", ""},
      {TLayoutEdit::leInteger, "4x2", "42", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Digitado);
    TRespostas respostas;
    // A fresh edit and a fresh box collector for each case, so a rejected date leaves nothing
    // behind for the next one.
    TSmartEdit e;
    e.SetLayoutEdit(c.Layout);
    e.SetText(QString());  // setting the text turns the processing of typing on
    QTest::keyClicks(e.Edit(), QString::fromLatin1(c.Digitado));
    EXPECT_EQ(e.Text(), QString::fromUtf8(c.Mostrado));
    if (*c.Caixa) {
      // Stops the test here when the count is wrong, because the next line reads element 0.
      ASSERT_EQ(respostas.Caixas().size(), 1u);
      EXPECT_EQ(respostas.Caixas()[0].Texto, c.Caixa);
    } else {
      EXPECT_TRUE(respostas.Caixas().empty());
    }
  }
}

TEST(SmartEdit, ConversionsReadTheSystemFormsAndNameTheBadText) {
  TSmartEdit e;
  e.SetText(QStringLiteral("1.234,5"));
  EXPECT_DOUBLE_EQ(e.AsDouble(), 1234.5);
  e.SetText(QStringLiteral("29/02/2024"));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", e.AsDate()), "2024-02-29");
  e.SetText(QStringLiteral("30/02/2024"));
  // The inner catch checks the message and throws again; without the rethrow the outer
  // EXPECT_THROW would see no exception and fail.
  EXPECT_THROW(
      try { e.AsDate(); } catch (const EConvertError& x) {
        EXPECT_STREQ(x.what(), "30/02/2024 Não é uma data válida!");
        throw;
      },
      EConvertError);
  // Empty text is treated differently by type: AsInteger throws, while AsDouble gives 0.
  e.SetText(QString());
  EXPECT_THROW(e.AsInteger(), EConvertError);
  EXPECT_DOUBLE_EQ(e.AsDouble(), 0);
  e.OperadorLogico = TOperadorLogico::olLikeTextMiddle;
  EXPECT_EQ(e.OperadorString(), QStringLiteral("%Like%"));
  // Leaving a decimal edit writes the value with the display format.
  e.SetLayoutEdit(TLayoutEdit::leDouble);
  // Has to be set before the text, so that SetText already yields the formatted value: 1234,5
  // becomes 1.234,50.
  e.DisplayFormat = QStringLiteral("#,##0.00");
  e.SetText(QStringLiteral("1234,5"));
  EXPECT_EQ(e.Text(), QStringLiteral("1.234,50"));
}

class SmartEditBusca : public ::testing::Test {
protected:
  void SetUp() override {
    banco.Executar(QStringLiteral("CREATE TABLE MUNICIPIO (CMUN INTEGER NOT NULL PRIMARY KEY, CUF INTEGER, "
                                  "XMUN VARCHAR(60) NOT NULL)"));
    banco.Executar(QStringLiteral("INSERT INTO MUNICIPIO VALUES (3550308, 35, 'SAO PAULO')"));
    banco.Executar(QStringLiteral("INSERT INTO MUNICIPIO VALUES (3548500, 35, 'SANTOS')"));
    banco.Executar(QStringLiteral("INSERT INTO MUNICIPIO VALUES (3304557, 33, 'RIO DE JANEIRO')"));
    e.setObjectName(QStringLiteral("edtCidade"));
    e.SetLayoutEdit(TLayoutEdit::leSearch);
    e.Conexao = banco.Conexao();
    e.TableName = QStringLiteral("MUNICIPIO");
    e.KeyField = QStringLiteral("CMUN");
    e.ListField = QStringLiteral("XMUN");
    e.Columns = {{QStringLiteral("CMUN"), QStringLiteral("Cód. IBGE"), 70}, {QStringLiteral("XMUN"), QStringLiteral("Município"), 200}};
    e.LabelDescricao = &descricao;
    e.LabelFieldName = QStringLiteral("CUF");
    e.show();
  }
  // Members are destroyed in reverse order, so the edit goes before the label it points to and
  // before the database whose connection it uses. Keep banco first and e last.
  TBancoUC banco;
  TRespostas respostas;
  QLabel descricao;
  TSmartEdit e;
};

TEST_F(SmartEditBusca, TypingListsTheRowsAndEnterChoosesTheOneThatBeginsWithTheText) {
  e.SetKeyValue(-1);
  QTest::keyClicks(e.Edit(), QStringLiteral("SA"));
  EXPECT_EQ(e.Text(), QStringLiteral("SA"));
  ASSERT_TRUE(e.ListaAberta());
  EXPECT_EQ(e.Lista()->rowCount(), 2);  // the prefix of one character: S%
  auto* lista = dynamic_cast<TfListSearch*>(e.Popup());
  // The cast gives null for another popup class, and the next line dereferences the result.
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(lista->Status->text(), QStringLiteral("2 Registros"));
  QTest::keyClick(e.Edit(), Qt::Key_Down);
  // Return takes the highlighted row: CMUN goes to the key value, XMUN to the text and CUF, named
  // in LabelFieldName, to the label. The popup is gone afterwards, so lista is not to be used past
  // this point.
  QTest::keyClick(e.Edit(), Qt::Key_Return);
  EXPECT_EQ(e.KeyValue().toString(), QStringLiteral("3550308"));
  EXPECT_EQ(e.Text(), QStringLiteral("SAO PAULO"));
  EXPECT_EQ(descricao.text(), QStringLiteral("35"));
  EXPECT_EQ(e.Popup(), nullptr);

  // Typing discards the choice; leaving without a new one empties the edit.
  QTest::keyClicks(e.Edit(), QStringLiteral("X"));
  EXPECT_EQ(e.KeyValue().toString(), QStringLiteral("-1"));
  Sair(e);
  EXPECT_TRUE(e.Text().isEmpty());
  EXPECT_TRUE(respostas.Caixas().empty());
}

TEST_F(SmartEditBusca, AKeyWithoutRowKeepsTheTextAndTypedQuotesStayParameters) {
  e.SetKeyValue(3304557);
  EXPECT_EQ(e.Text(), QStringLiteral("RIO DE JANEIRO"));
  // No city has this key. The key value still changes while the text stays that of the previous
  // city, so the two can differ.
  e.SetKeyValue(9999999);
  EXPECT_EQ(e.Text(), QStringLiteral("RIO DE JANEIRO"));
  EXPECT_EQ(e.KeyValue().toInt(), 9999999);
  e.Clear();
  // If this text were pasted into the SQL, it would either match all three cities or raise an
  // error box. No rows and no box show that it is searched for as plain text.
  QTest::keyClicks(e.Edit(), QStringLiteral("' OR 1=1 --"));
  EXPECT_EQ(e.Lista()->rowCount(), 0);
  EXPECT_TRUE(respostas.Caixas().empty());
}

TEST_F(SmartEditBusca, AMissingSettingIsNamedWithTheControl) {
  e.Columns.clear();
  e.SetKeyValue(-1);
  QTest::keyClicks(e.Edit(), QStringLiteral("S"));
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_EQ(respostas.Caixas()[0].Texto, "Configure a propriedade Columns de edtCidade");
}

TEST(SmartComboBox, ValuesShorterThanTheItemsGiveNoValue) {
  TSmartComboBox c;
  c.addItems({QStringLiteral("Nenhum"), QStringLiteral("Nota Segura"), QStringLiteral("Outro")});
  // Two values for three items: index 2 has no value and reads as empty, and the blanks around 1
  // are dropped when it is read back.
  c.SetValues({QStringLiteral("0"), QStringLiteral(" 1 ")});
  c.setCurrentIndex(1);
  EXPECT_EQ(c.ValueSelected(), QStringLiteral("1"));
  c.setCurrentIndex(2);
  EXPECT_TRUE(c.ValueSelected().isEmpty());
  // No entry in the values equals 2, so the selection is cleared instead of staying on the third
  // item.
  c.SelecionarValor(QStringLiteral("2"));
  EXPECT_EQ(c.currentIndex(), -1);
  c.setCurrentIndex(0);
  QTest::keyClick(&c, Qt::Key_Delete);
  EXPECT_EQ(c.currentIndex(), -1);
  c.PermitDelete = false;
  c.setCurrentIndex(0);
  QTest::keyClick(&c, Qt::Key_Delete);
  EXPECT_EQ(c.currentIndex(), 0);
}

}  // namespace
}  // namespace tarvo::teste
