/*
 * Checks the readers that turn the text of XML elements and attributes into typed values, along
 * with the text helpers used beside them. Most tests are tables: a text goes into a fresh
 * document, its node is read as a given TZUReTipoCampo, and the value or the exact error message
 * is compared. For numbers and dates, absent input is kept apart from malformed input: the first
 * gives an empty or zero value, the second raises. Later tests read signatures and taxpayer
 * numbers and exercise the string helpers.
 */
#include "dfe/xml/ZUReXmlBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "dfe/base/DateTime.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo {
namespace {

using T = TZUReTipoCampo;

// Builds a root with the single child "v" holding the text. The caller has to keep the returned
// pointer while it uses the node, since the node lives in that document.
std::unique_ptr<TZUReXmlDocument> DocWith(const std::string& text) {
  auto doc = std::make_unique<TZUReXmlDocument>("r");
  doc->Root()->AddChild("v")->SetContent(text);
  return doc;
}

TEST(ObterConteudoNode, IntegersBooleansAndStrings) {
  struct Case {
    const char* text;
    T tipo;
    Variant expected;
  };
  // Integers are trimmed and lose their leading zeros, so " 0007 " is 7, while tcNumStr is trimmed
  // but keeps them, so " 0012 " stays "0012". For the boolean types the word true counts in either
  // case shown; "1" reads as false.
  const Case cases[] = {
      {"100", T::tcInt, Variant(100)},
      {" 0007 ", T::tcInt, Variant(7)},
      {"", T::tcInt, Variant()},
      {"", T::tcInt64, Variant()},
      {"2147483647", T::tcInt, Variant(2147483647)},
      {"99999999999", T::tcInt64, Variant(99999999999LL)},
      {"9223372036854775807", T::tcInt64, Variant(9223372036854775807LL)},
      {"TRUE", T::tcBool, Variant(true)},
      {"true", T::tcBoolStr, Variant(true)},
      {"1", T::tcBool, Variant(false)},
      {"", T::tcBool, Variant(false)},
      {"  texto  ", T::tcStr, Variant("texto")},
      {" 0012 ", T::tcNumStr, Variant("0012")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(static_cast<int>(c.tipo)));
    auto doc = DocWith(c.text);
    Variant v = ObterConteudoNode(doc->Root()->Childrens().Find("v"), c.tipo);
    EXPECT_EQ(v, c.expected);
  }
  // A missing node is no error for a string either: it reads as an empty text.
  EXPECT_EQ(ObterConteudoNode(nullptr, T::tcStr), Variant(""));
  // An empty or missing number is not informed: an Empty variant, not a zero.
  EXPECT_TRUE(ObterConteudoNode(nullptr, T::tcInt).IsEmpty());
  EXPECT_TRUE(ObterConteudoNode(nullptr, T::tcDe2).IsEmpty());
}

// A garbled integer in an answer must never read as another number: a cStat of "-100" or
// "1.00" is not an authorisation.
// A text as long as the whole answer comes back whole and trimmed, as a short one does.
TEST(ObterConteudoNode, LongTextComesBackWholeAndTrimmed) {
  // The shift gives 3,145,728 characters. The white space placed around them below has to go, and
  // none of the characters between may be lost.
  const std::string longo(3u << 20, 'x');
  TZUReXmlDocument doc;
  doc.LoadFromXml("<r><xMotivo> \n" + longo + "\t </xMotivo></r>");
  EXPECT_EQ(ObterConteudoFilho(doc.Root(), "xMotivo", T::tcStr).AsString(), longo);
  EXPECT_EQ(ObterTextoFilho(doc.Root(), "xMotivo"), longo);
}

TEST(ObterConteudoNode, IntegersAreDigitsAloneWithinTheirRange) {
  struct Case {
    const char* text;
    T tipo;
    const char* message;
  };
  // The shape is judged before the size. Any sign, space, separator or letter makes the text
  // invalid, even "+100", whose value would fit. Digits alone that are too large get the range
  // message instead: 2147483648 is one past the 32-bit maximum, and the 40-digit text would not
  // fit in 64 bits either, yet both are reported with their digits intact.
  const Case cases[] = {
      {"-100", T::tcInt, "Valor inválido para cStat (número inteiro): -100"},
      {"+100", T::tcInt, "Valor inválido para cStat (número inteiro): +100"},
      {"1 0 0", T::tcInt, "Valor inválido para cStat (número inteiro): 1 0 0"},
      {"1.00", T::tcInt, "Valor inválido para cStat (número inteiro): 1.00"},
      {"1,00", T::tcInt64, "Valor inválido para cStat (número inteiro): 1,00"},
      {"1e2", T::tcInt, "Valor inválido para cStat (número inteiro): 1e2"},
      {"0x64", T::tcInt, "Valor inválido para cStat (número inteiro): 0x64"},
      {"abc", T::tcInt, "Valor inválido para cStat (número inteiro): abc"},
      {"2147483648", T::tcInt, "Valor fora do intervalo permitido para cStat (0 a 2147483647): 2147483648"},
      {"9223372036854775808", T::tcInt64,
       "Valor fora do intervalo permitido para cStat (0 a 9223372036854775807): 9223372036854775808"},
      {"1234567890123456789012345678901234567890", T::tcInt,
       "Valor fora do intervalo permitido para cStat (0 a 2147483647): 1234567890123456789012345678901234567890"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TZUReXmlDocument doc("r");
    doc.Root()->AddChild("cStat")->SetContent(c.text);
    try {
      ObterConteudoNode(doc.Root()->Childrens().Find("cStat"), c.tipo);
      // This does not throw, so a case that is wrongly accepted is recorded and the rest of the
      // table still runs.
      ADD_FAILURE() << "read without error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(LerInteiroLeiaute, SignOnlyWhereTheLayoutAllowsOne) {
  EXPECT_EQ(LerInteiroLeiaute("-5", "x", -10, 10, true), -5);
  EXPECT_EQ(LerInteiroLeiaute("+5", "x", -10, 10, true), 5);
  // The magnitude 9223372036854775808 does not fit in a positive int64_t, so reading the digits
  // first and negating afterwards would overflow. The same number with a final 9 is one past the
  // limit and is refused below.
  EXPECT_EQ(LerInteiroLeiaute("-9223372036854775808", "x", INT64_MIN, INT64_MAX, true), INT64_MIN);
  // The text has more digits than any 64-bit number, but leading zeros do not count towards the
  // range.
  EXPECT_EQ(LerInteiroLeiaute("000000000000000000000000042", "x", 0, 100), 42);
  EXPECT_THROW(LerInteiroLeiaute("-", "x", -10, 10, true), EConvertError);
  EXPECT_THROW(LerInteiroLeiaute("--5", "x", -10, 10, true), EConvertError);
  EXPECT_THROW(LerInteiroLeiaute("-11", "x", -10, 10, true), EConvertError);
  EXPECT_THROW(LerInteiroLeiaute("-9223372036854775809", "x", INT64_MIN, INT64_MAX, true), EConvertError);
  // Without the last argument a sign is refused, although -5 lies within the given bounds.
  EXPECT_THROW(LerInteiroLeiaute("-5", "x", -10, 10), EConvertError);
}

// A decimal is read as the layout writes it or refused by name: a garbled vNF must never
// read as another amount.
TEST(ObterConteudoNode, Decimals) {
  using S = TSeparadorDecimal;
  struct Case {
    const char* text;
    T tipo;
    bool intString;
    S separador;
    double expected;      // when message is null
    const char* message;  // the text in the error, or null
  };
  // Texts with a written separator and texts with implied decimals fail with different words; the
  // intString field of the case picks the one to expect.
  const std::string erro = "Valor inválido para vNF (número decimal): ";
  const std::string erroImplicito = "Valor inválido para vNF (número decimal com até 2 casas): ";
  // With intString set, the type says how many of the last digits are decimals: "1234" as tcDe2 is
  // 12.34, "5" is 0.05, and "123" as tcDe10 is 0.0000000123. Such a text may hold neither a
  // separator nor a sign. Without it, the type does not limit the places written. The separator
  // asked for is the only one taken, so a dot fails under sdVirgula just as a comma fails under
  // sdPonto, and thousands separators fail under both.
  const Case cases[] = {
      {"1234", T::tcDe2, false, S::sdPonto, 1234, nullptr},
      {" 1234.56 ", T::tcDe2, false, S::sdPonto, 1234.56, nullptr},
      {"0.5", T::tcDe2, false, S::sdPonto, 0.5, nullptr},
      {"007.50", T::tcDe2, false, S::sdPonto, 7.5, nullptr},
      {"12.3456", T::tcDe4, false, S::sdPonto, 12.3456, nullptr},
      {"0.0000000123", T::tcDe10, false, S::sdPonto, 0.0000000123, nullptr},
      // The type does not tell a coordinate from an amount, so a single leading minus is read.
      {"-23.550520", T::tcDe6, false, S::sdPonto, -23.55052, nullptr},
      {"1234", T::tcDe2, true, S::sdPonto, 12.34, nullptr},
      {"5", T::tcDe2, true, S::sdPonto, 0.05, nullptr},
      {"123", T::tcDe10, true, S::sdPonto, 0.0000000123, nullptr},
      // The comma only where the layout writes it, asked for by the reader.
      {"10,5", T::tcDe4, false, S::sdVirgula, 10.5, nullptr},
      {"1234,56", T::tcDe2, false, S::sdVirgula, 1234.56, nullptr},
      {"abc", T::tcDe2, false, S::sdPonto, 0, "abc"},
      {"NaN", T::tcDe2, false, S::sdPonto, 0, "NaN"},
      {"inf", T::tcDe2, false, S::sdPonto, 0, "inf"},
      {"--1", T::tcDe2, false, S::sdPonto, 0, "--1"},
      {"+1", T::tcDe2, false, S::sdPonto, 0, "+1"},
      {"1,00", T::tcDe2, false, S::sdPonto, 0, "1,00"},
      {"1.0.0", T::tcDe2, false, S::sdPonto, 0, "1.0.0"},
      {"1.234,56", T::tcDe2, false, S::sdPonto, 0, "1.234,56"},
      {"1,234.56", T::tcDe2, false, S::sdPonto, 0, "1,234.56"},
      {"1.234,56", T::tcDe2, false, S::sdVirgula, 0, "1.234,56"},
      {"1.5", T::tcDe2, false, S::sdVirgula, 0, "1.5"},
      // The type is not the element's: readers ask tcDe2 of a four-decimal rate too.
      {"5.0000", T::tcDe2, false, S::sdPonto, 5, nullptr},
      {"1e2", T::tcDe2, false, S::sdPonto, 0, "1e2"},
      {"0x10", T::tcDe2, false, S::sdPonto, 0, "0x10"},
      {".5", T::tcDe2, false, S::sdPonto, 0, ".5"},
      {"5.", T::tcDe2, false, S::sdPonto, 0, "5."},
      {"-", T::tcDe2, false, S::sdPonto, 0, "-"},
      {"1 000.00", T::tcDe2, false, S::sdPonto, 0, "1 000.00"},
      {"12.5", T::tcDe2, true, S::sdPonto, 0, "12.5"},
      {"-125", T::tcDe2, true, S::sdPonto, 0, "-125"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TZUReXmlDocument doc("r");
    TZUReXmlNode* n = doc.Root()->AddChild("vNF");
    n->SetContent(c.text);
    // The flag belongs to the node, not to the call, so it must be set before either reader sees
    // the node.
    n->SetFloatIsIntString(c.intString);
    if (c.message) {
      // Read as an amount, the same texts are refused with the same words.
      for (const bool moeda : {false, true}) {
        try {
          if (moeda) ObterMoedaNode(n, c.tipo, c.separador);
          else ObterConteudoNode(n, c.tipo, c.separador);
          ADD_FAILURE() << "read without error";
        } catch (const EConvertError& e) {
          EXPECT_EQ(std::string(e.what()), (c.intString ? erroImplicito : erro) + c.message)
              << "the error names the element and the text";
        }
      }
      continue;
    }
    Variant v = ObterConteudoNode(n, c.tipo, c.separador);
    EXPECT_EQ(v.GetKind(), Variant::Kind::Double);
    EXPECT_NEAR(v.AsDouble(), c.expected, 1e-12);
    // Both sides are compared at the four places an amount holds: 12.3456 survives whole, while
    // 0.0000000123 comes down to 0.0000.
    EXPECT_EQ(ObterMoedaNode(n, c.tipo, c.separador).ToString(4), Currency::FromDouble(c.expected).ToString(4));
  }
}

// A decimal read as an amount goes from its text straight into the amount: through a double, an
// amount of 13 integer digits came out as another (9999999999999.99 as 9999999999999.9904).
TEST(ObterMoedaNode, AmountsComeFromTheirTextExactly) {
  // The largest amount, 922337203685477.5807, is the 64-bit maximum counted in ten-thousandths, so
  // one more ten-thousandth is out of range. In the rounding cases, 0.00005 lies halfway and goes
  // to the even 0.0000, 0.00015 lies halfway and goes to the even 0.0002, and 1.000050001 is just
  // past halfway and goes up to 1.0001.
  const struct {
    const char* Texto;
    const char* Valor;  // null: out of range
  } casos[] = {
      {"9999999999999.99", "9999999999999.9900"},  {"1111111111111.11", "1111111111111.1100"},
      {"-9999999999999.99", "-9999999999999.9900"}, {"922337203685477.5807", "922337203685477.5807"},
      // Past the amount's four places, rounded half to even on the digits themselves.
      {"0.00005", "0.0000"},                       {"0.00015", "0.0002"},
      {"1.000050001", "1.0001"},                   {"922337203685477.5808", nullptr},
      {"922337203685477.99", nullptr},             {"99999999999999999999", nullptr},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Texto);
    TZUReXmlDocument doc("r");
    doc.Root()->AddChild("vNF")->SetContent(k.Texto);
    if (k.Valor) {
      EXPECT_EQ(ObterMoedaFilho(doc.Root(), "vNF", T::tcDe2).ToString(4), k.Valor);
      continue;
    }
    try {
      ObterMoedaFilho(doc.Root(), "vNF", T::tcDe2);
      ADD_FAILURE() << "read without error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Valor fora do intervalo permitido para vNF "
                                                   "(-922337203685477.5808 a 922337203685477.5807): ") +
                                           k.Texto);
    }
  }
  // Digits alone with their implied decimals, where the layout writes them so.
  TZUReXmlDocument doc("r");
  TZUReXmlNode* implicito = doc.Root()->AddChild("vNF");
  // Fifteen nines with two implied places make 9999999999999.99, the same amount that the first
  // case of the table writes with a dot.
  implicito->SetContent("999999999999999");
  implicito->SetFloatIsIntString(true);
  EXPECT_EQ(ObterMoedaNode(implicito, T::tcDe2).ToString(4), "9999999999999.9900");
  // Empty or missing, an amount is not informed: zero.
  doc.Root()->AddChild("vICMS")->SetContent("  ");
  EXPECT_TRUE(ObterMoedaFilho(doc.Root(), "vICMS", T::tcDe2).IsZero());
  EXPECT_TRUE(ObterMoedaFilho(doc.Root(), "ausente", T::tcDe2).IsZero());
  // ObterConteudoNode gives an Empty variant for the same input. An amount has no such state, so a
  // caller that must tell a missing value from a written zero can't do it with the amount readers.
  EXPECT_TRUE(ObterMoedaNode(nullptr, T::tcDe2).IsZero());
}

// An empty decimal is not informed, never a zero; one that must hold a value says so.
TEST(ObterConteudoNode, EmptyDecimalIsNotInformed) {
  TZUReXmlDocument doc("r");
  doc.Root()->AddChild("vNF")->SetContent("  ");
  EXPECT_TRUE(ObterConteudoNode(doc.Root()->Childrens().Find("vNF"), T::tcDe2).IsEmpty());
  EXPECT_TRUE(ObterConteudoFilho(doc.Root(), "vNF", T::tcDe2).IsEmpty());
  EXPECT_TRUE(ObterConteudoFilho(doc.Root(), "ausente", T::tcDe4).IsEmpty());
  // These readers return an optional, so a blank text gives no value instead of an error; a lone
  // space counts as blank too.
  EXPECT_FALSE(LerDecimalLeiaute("", "vNF", 2).has_value());
  EXPECT_FALSE(LerDecimalImplicito(" ", "vNF", 2).has_value());
  try {
    // Always raises for the name given: it is what a reader calls when the absence of a value
    // can't be accepted.
    NumeroNaoInformado("vNF");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Nenhum valor informado para vNF");
  }
}

TEST(LerDecimalLeiaute, SignDecimalsAndRangeWhereTheLayoutSaysSo) {
  // The results are dereferenced without a check, which holds only because none of these texts is
  // blank.
  EXPECT_DOUBLE_EQ(*LerDecimalLeiaute("1.00", "vNF", 2), 1);
  EXPECT_DOUBLE_EQ(*LerDecimalLeiaute("1.1234567891", "vUnCom", 10), 1.1234567891);
  // kCasasQuaisquer lifts the limit on decimal places; this text has twelve.
  EXPECT_DOUBLE_EQ(*LerDecimalLeiaute("1.123456789123", "x", kCasasQuaisquer), 1.123456789123);
  try {
    // Here the number of places is a limit that is enforced, even when the extra digits are few.
    // ObterConteudoNode is looser: the table above has it read "5.0000" as tcDe2.
    LerDecimalLeiaute("1.005", "vNF", 2);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Valor inválido para vNF (número decimal com até 2 casas): 1.005");
  }
  // The text form normalises only the separator, from comma to dot. The leading zeros stay, so
  // "0012,50" becomes "0012.50" and not "12.50".
  EXPECT_EQ(*TextoDecimalLeiaute("0012,50", "x", 2, false, TSeparadorDecimal::sdVirgula), "0012.50");
  EXPECT_DOUBLE_EQ(*LerDecimalLeiaute("-1.5", "qItem", 4, true), -1.5);
  // The sign flag is off by default, so the same text that was read as qItem above is refused
  // here.
  EXPECT_THROW(LerDecimalLeiaute("-1.5", "vNF", 2), EConvertError);
  EXPECT_THROW(LerDecimalLeiaute("--1.5", "qItem", 4, true), EConvertError);
  EXPECT_THROW(LerDecimalLeiaute("-", "qItem", 4, true), EConvertError);
  // Digits beyond what a double holds are refused as out of range, not read as infinity.
  try {
    LerDecimalLeiaute(std::string(400, '9'), "vNF", 2);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("Valor fora do intervalo permitido para vNF"), std::string::npos);
  }
}

TEST(ObterConteudoNode, DatesAndTimes) {
  struct Case {
    const char* text;
    T tipo;
    // A count of days in which the time is a fraction of a day. Before day zero the time is
    // subtracted from the negative count: 1899-12-29 is day -1, and 06:00 is a quarter of a day,
    // which gives -1.25.
    TDateTime expected;
  };
  // The clock time is kept as written: the offsets -03:00, Z and +05:30 all give 10:11:12, with no
  // conversion to another zone. A missing day becomes the first of the month, and a two-digit year
  // 24 is 2024. The type decides the order of the fields: "05/02/2024" is 5 February as tcDatVcto
  // and 2 May as tcDatUSA.
  const Case cases[] = {
      {"2024-01-02T10:11:12-03:00", T::tcDatHor, EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      {"2024-01-02T10:11:12.123Z", T::tcDatHor, EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      {"2024-01-02T10:11:12+05:30", T::tcDatHor, EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      {"2024-01-02", T::tcDat, EncodeDate(2024, 1, 2)},
      {"0000-00-00", T::tcDat, 0},
      {"", T::tcDat, 0},
      {"0", T::tcDat, 0},
      {"202401", T::tcDat, EncodeDate(2024, 1, 1)},
      {"20240102", T::tcDatCFe, EncodeDate(2024, 1, 2)},
      {"2024-03", T::tcDat, EncodeDate(2024, 3, 1)},
      {"03/2024", T::tcDat, EncodeDate(2024, 3, 1)},
      {"02/01/2024 10:11:12", T::tcDatHor, EncodeDateTime(2024, 1, 2, 10, 11, 12)},
      // Before 1899-12-30 the time is taken from the (negative) days, as the writers read it.
      {"0015-03-24T17:35:23", T::tcDatHor, EncodeDateTime(15, 3, 24, 17, 35, 23)},
      {"1899-12-29T06:00:00", T::tcDatHor, -1.25},
      {"2/1/24", T::tcDat, EncodeDate(2024, 1, 2)},
      {"02-JAN-2024", T::tcDat, EncodeDate(2024, 1, 2)},
      {"15/DEZ/2023", T::tcDat, EncodeDate(2023, 12, 15)},
      {"05/02/2024", T::tcDatVcto, EncodeDate(2024, 2, 5)},
      {"05/02/2024", T::tcDatUSA, EncodeDate(2024, 5, 2)},
      {"05022024", T::tcDatBol, EncodeDate(2024, 2, 5)},
      {"10:11:12", T::tcHor, EncodeTime(10, 11, 12)},
      {"10:11", T::tcHor, EncodeTime(10, 11, 0)},
      {"101112", T::tcHorCFe, EncodeTime(10, 11, 12)},
      {"", T::tcHor, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto doc = DocWith(c.text);
    Variant v = ObterConteudoNode(doc->Root()->Childrens().Find("v"), c.tipo);
    EXPECT_EQ(v.GetKind(), Variant::Kind::Date);
    // The tolerance is under a tenth of a millisecond. The .123 seconds in the second case are
    // about 1.4e-6 of a day, so they must really be dropped for it to pass.
    EXPECT_NEAR(v.AsDateTime(), c.expected, 1e-9);
  }

  // Texts that hold something but make no date or time must raise, unlike "", "0" and
  // "0000-00-00", which read as zero above. Month 13 and hour 25 have the right shape and fail on
  // their range.
  const std::pair<const char*, T> malformed[] = {
      {"2024-13-01", T::tcDat}, {"ontem", T::tcDat}, {"aa:11:12", T::tcHor},
      {"0502X024", T::tcDatBol}, {"25:00:00", T::tcHor},
  };
  for (const auto& [text, tipo] : malformed) {
    SCOPED_TRACE(text);
    auto doc = DocWith(text);
    EXPECT_THROW(ObterConteudoNode(doc->Root()->Childrens().Find("v"), tipo), EConvertError);
  }
}

TEST(ObterConteudoNode, UnknownTypeRaisesWithTheNodeName) {
  auto doc = DocWith("x");
  try {
    // The cast makes a type that no reader handles. It raises EZUReException and not
    // EConvertError, so a handler for conversion errors alone does not catch it.
    ObterConteudoNode(doc->Root()->Childrens().Find("v"), static_cast<T>(99));
    FAIL();
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Node <v> com conteúdo inválido. x");
  }
}

TEST(ZUReXmlBase, AttributeAndCnpjCpf) {
  TZUReXmlDocument doc;
  doc.LoadFromXml("<r a=\" 1 \"><p><CNPJ>  </CNPJ><CPF> 12345678901 </CPF></p><q><CNPJ>06929383000163</CNPJ></q>"
                  "<s/></r>");
  EXPECT_EQ(ObterConteudoAtributo(doc.Root()->Attributes().Items("a")), "1");
  EXPECT_EQ(ObterConteudoAtributo(nullptr), "");
  const auto& kids = doc.Root()->Childrens();
  // A CNPJ element that holds only blanks counts as absent, so the value comes from the CPF beside
  // it. With neither element, as in "s", the result is empty.
  EXPECT_EQ(ObterCNPJCPFNode(kids.Find("p")), "12345678901");
  EXPECT_EQ(ObterCNPJCPFNode(kids.Find("q")), "06929383000163");
  EXPECT_EQ(ObterCNPJCPFNode(kids.Find("s")), "");
}

// LerSignature accepts this local type because it only needs these four field names; renaming one
// here would stop the test from compiling.
struct Assinatura {
  std::string URI, DigestValue, SignatureValue, X509Certificate;
};

TEST(ZUReXmlBase, LerSignature) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(teste::ReadFile(teste::SharedPath("fixtures/nfe/nfe_layout4.xml")));
  Assinatura s;
  LerSignature(doc.Root()->Childrens().FindAnyNs("Signature"), s);
  EXPECT_EQ(s.URI, "#NFe43180906929383000163550010000000261000010301");
  EXPECT_FALSE(s.DigestValue.empty());
  EXPECT_FALSE(s.SignatureValue.empty());
  // Only the start and the end of the certificate are checked. The last character would be white
  // space if the text had not been trimmed.
  EXPECT_EQ(s.X509Certificate.substr(0, 4), "MIIH");
  EXPECT_EQ(s.X509Certificate.back(), '=') << "trimmed";

  TZUReXmlDocument prefixed;
  prefixed.LoadFromXml(
      "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo><ds:Reference URI=\" #x \">"
      "<ds:DigestValue>dg</ds:DigestValue></ds:Reference></ds:SignedInfo><ds:SignatureValue>sv</ds:SignatureValue>"
      "</ds:Signature>");
  Assinatura p;
  // The elements are found although they carry a prefix. With no KeyInfo in the document, the
  // certificate comes back empty and nothing is raised.
  LerSignature(prefixed.Root(), p);
  EXPECT_EQ(p.URI, "#x");
  EXPECT_EQ(p.DigestValue, "dg");
  EXPECT_EQ(p.SignatureValue, "sv");
  EXPECT_EQ(p.X509Certificate, "");

  Assinatura untouched{"u", "d", "s", "c"};
  // A null node leaves the target as it was instead of clearing it, so an object that is reused
  // keeps its earlier values.
  LerSignature(nullptr, untouched);
  EXPECT_EQ(untouched.URI, "u");
}

TEST(ZUReXmlBase, TextHelpers) {
  struct Case {
    const char* name;
    // All the helpers in the table share this signature, so one loop can call them through a
    // pointer. RemoverPrefixos takes a list as well and is checked apart.
    std::string (*fn)(const std::string&);
    std::string in, out;
  };
  // RemoverIdentacao drops line breaks and the spaces next to tags, but keeps a tab and the spaces
  // inside a text; a text of blanks alone comes back unchanged. RemoverPrefixosDesnecessarios
  // strips ns2, nfse and m but leaves ns10. RemoverCaracteresDesnecessarios turns each form of br
  // into a semicolon and drops line breaks, tabs, carriage return references and doubly escaped
  // angle brackets.
  const Case cases[] = {
      {"RemoverIdentacao", RemoverIdentacao, "<a>\r\n   <b> x  y </b>\n\t<c/>\r</a>", "<a><b>x  y</b>\t<c/></a>"},
      {"RemoverIdentacao blank", RemoverIdentacao, " \r\n ", " \r\n "},
      {"XmlToStr", XmlToStr, "<a>A & B</a>", "&lt;a&gt;A &amp; B&lt;/a&gt;"},
      {"StrToXml", StrToXml, "&lt;a x=&quot;1&quot;&gt;A &amp;amp; B&lt;/a&gt;", "<a x=\"1\">A &amp; B</a>"},
      {"IncluirCDATA", IncluirCDATA, "x<y", "<![CDATA[x<y]]>"},
      {"RemoverCDATA", RemoverCDATA, "a<![CDATA[b]]>c<![CDATA[d]]>", "abcd"},
      {"RemoverPrefixosDesnecessarios", RemoverPrefixosDesnecessarios,
       "<ns2:a><nfse:b>1</nfse:b><ns10:x/><m:c/></ns2:a>", "<a><b>1</b><ns10:x/><c/></a>"},
      {"RemoverCaracteresDesnecessarios", RemoverCaracteresDesnecessarios,
       "a\nb<br>c<br >d</br>e&#xD;&#xd;f&amp;lt;&amp;gt;g&#13;\th\ri", "ab;c;d;efghi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fn(c.in), c.out);
  }
  // The prefix is given with its colon and goes from both the opening and the closing tag.
  EXPECT_EQ(RemoverPrefixos("<p1:a></p1:a>", {"p1:"}), "<a></a>");
  // What XmlToStr escapes, StrToXml gives back, once.
  const std::string t = "A & B <Ltda> &amp;";
  // The text already ends in &amp;, which escaping turns into &amp;amp;. Undoing more than one
  // level would leave a bare & and fail.
  EXPECT_EQ(StrToXml(XmlToStr(t)), t);
}

TEST(ZUReXmlBase, NumberParser) {
  // This parser takes dots as thousands marks and the comma as the decimal mark, which the layout
  // readers above refuse. It does not raise on text it can't read, or on an empty one, but returns
  // the second argument, so a caller can't tell a failure from a text that holds that same number.
  EXPECT_DOUBLE_EQ(LerDecimal("1.234.567,89"), 1234567.89);
  EXPECT_DOUBLE_EQ(LerDecimal(" 7 "), 7);
  EXPECT_DOUBLE_EQ(LerDecimal("abc", -1), -1);
  EXPECT_DOUBLE_EQ(LerDecimal("", 3), 3);
}

}  // namespace
}  // namespace tarvo
