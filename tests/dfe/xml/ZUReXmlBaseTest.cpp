#include "dfe/xml/ZUReXmlBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "dfe/base/DateTime.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo {
namespace {

using T = TZUReTipoCampo;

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
  const Case cases[] = {
      {"100", T::tcInt, Variant(100)},
      {" 0007 ", T::tcInt, Variant(7)},
      {"", T::tcInt, Variant(0)},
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
  EXPECT_EQ(ObterConteudoNode(nullptr, T::tcStr), Variant(""));
  EXPECT_EQ(ObterConteudoNode(nullptr, T::tcInt), Variant(0));
}

// A garbled integer in an answer must never read as another number: a cStat of "-100" or
// "1.00" is not an authorisation.
TEST(ObterConteudoNode, IntegersAreDigitsAloneWithinTheirRange) {
  struct Case {
    const char* text;
    T tipo;
    const char* message;
  };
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
      ADD_FAILURE() << "read without error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(LerInteiroLeiaute, SignOnlyWhereTheLayoutAllowsOne) {
  EXPECT_EQ(LerInteiroLeiaute("-5", "x", -10, 10, true), -5);
  EXPECT_EQ(LerInteiroLeiaute("+5", "x", -10, 10, true), 5);
  EXPECT_EQ(LerInteiroLeiaute("-9223372036854775808", "x", INT64_MIN, INT64_MAX, true), INT64_MIN);
  EXPECT_EQ(LerInteiroLeiaute("000000000000000000000000042", "x", 0, 100), 42);
  EXPECT_THROW(LerInteiroLeiaute("-", "x", -10, 10, true), EConvertError);
  EXPECT_THROW(LerInteiroLeiaute("--5", "x", -10, 10, true), EConvertError);
  EXPECT_THROW(LerInteiroLeiaute("-11", "x", -10, 10, true), EConvertError);
  EXPECT_THROW(LerInteiroLeiaute("-9223372036854775809", "x", INT64_MIN, INT64_MAX, true), EConvertError);
  EXPECT_THROW(LerInteiroLeiaute("-5", "x", -10, 10), EConvertError);
}

TEST(ObterConteudoNode, Decimals) {
  struct Case {
    const char* text;
    T tipo;
    bool intString;
    double expected;
  };
  const Case cases[] = {
      {"1234", T::tcDe2, false, 1234},
      {"1234", T::tcDe2, true, 12.34},
      {"5", T::tcDe2, true, 0.05},
      {"123", T::tcDe10, true, 0.0000000123},
      {"1.234,56", T::tcDe2, false, 1234.56},
      {"1,234.56", T::tcDe2, false, 1234.56},
      {"10,5", T::tcDe4, false, 10.5},
      {"", T::tcDe2, false, 0},
      {"x", T::tcDe2, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto doc = DocWith(c.text);
    TZUReXmlNode* n = doc->Root()->Childrens().Find("v");
    n->SetFloatIsIntString(c.intString);
    Variant v = ObterConteudoNode(n, c.tipo);
    EXPECT_EQ(v.GetKind(), Variant::Kind::Double);
    EXPECT_NEAR(v.AsDouble(), c.expected, 1e-12);
  }
}

TEST(ObterConteudoNode, DatesAndTimes) {
  struct Case {
    const char* text;
    T tipo;
    TDateTime expected;
  };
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
    EXPECT_NEAR(v.AsDateTime(), c.expected, 1e-9);
  }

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
  EXPECT_EQ(ObterCNPJCPFNode(kids.Find("p")), "12345678901");
  EXPECT_EQ(ObterCNPJCPFNode(kids.Find("q")), "06929383000163");
  EXPECT_EQ(ObterCNPJCPFNode(kids.Find("s")), "");
}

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
  EXPECT_EQ(s.X509Certificate.substr(0, 4), "MIIH");
  EXPECT_EQ(s.X509Certificate.back(), '=') << "trimmed";

  TZUReXmlDocument prefixed;
  prefixed.LoadFromXml(
      "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo><ds:Reference URI=\" #x \">"
      "<ds:DigestValue>dg</ds:DigestValue></ds:Reference></ds:SignedInfo><ds:SignatureValue>sv</ds:SignatureValue>"
      "</ds:Signature>");
  Assinatura p;
  LerSignature(prefixed.Root(), p);
  EXPECT_EQ(p.URI, "#x");
  EXPECT_EQ(p.DigestValue, "dg");
  EXPECT_EQ(p.SignatureValue, "sv");
  EXPECT_EQ(p.X509Certificate, "");

  Assinatura untouched{"u", "d", "s", "c"};
  LerSignature(nullptr, untouched);
  EXPECT_EQ(untouched.URI, "u");
}

TEST(ZUReXmlBase, TextHelpers) {
  struct Case {
    const char* name;
    std::string (*fn)(const std::string&);
    std::string in, out;
  };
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
  EXPECT_EQ(RemoverPrefixos("<p1:a></p1:a>", {"p1:"}), "<a></a>");
  // What XmlToStr escapes, StrToXml gives back, once.
  const std::string t = "A & B <Ltda> &amp;";
  EXPECT_EQ(StrToXml(XmlToStr(t)), t);
}

TEST(ZUReXmlBase, NumberParser) {
  EXPECT_DOUBLE_EQ(LerDecimal("1.234.567,89"), 1234567.89);
  EXPECT_DOUBLE_EQ(LerDecimal(" 7 "), 7);
  EXPECT_DOUBLE_EQ(LerDecimal("abc", -1), -1);
  EXPECT_DOUBLE_EQ(LerDecimal("", 3), 3);
}

}  // namespace
}  // namespace tarvo
