/*
 * Exercises the XML reader base class through a small derived reader that parses the text held in
 * Arquivo() into Document() and copies three fields out of the tree. The text arrives either
 * directly through SetArquivo or through CarregarArquivo, which decodes the bytes of a file or
 * stream and evens out its line ends. LerXml has to follow either one, because it is what fills
 * the tree that the field lookups walk.
 */
#include "dfe/xml/ZUReXmlReader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "dfe/base/Exceptions.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo {
namespace {

// The shape of every concrete reader: clear, load Arquivo, walk the tree.
class TLeitorExemplo : public TZUReXmlReader {
public:
  bool LerXml() override {
    Document()->Clear();
    Document()->LoadFromXml(Arquivo());
    TZUReXmlNode* emit = Document()->Root()->Childrens().Find("emit");
    if (!emit) return false;
    Nome = ObterConteudo(emit->Childrens().Find("xNome"), TZUReTipoCampo::tcStr).AsString();
    Numero = ObterConteudo(emit->Childrens().Find("nro"), TZUReTipoCampo::tcInt).AsInteger();
    Documento = ObterCNPJCPF(emit);
    return true;
  }
  std::string Nome;
  // Starts at -1 so that a missing nro, which reads as 0, differs from a LerXml that never reached
  // the field.
  int Numero = -1;
  std::string Documento;
};

const char* const kNota = "<NFe><emit><CPF>12345678901</CPF><xNome>São João</xNome><nro>12</nro></emit></NFe>";

TEST(ZUReXmlReader, ReadsThroughItsDocument) {
  TLeitorExemplo r;
  ASSERT_NE(r.Document(), nullptr);
  r.SetArquivo(kNota);
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.Nome, "São João");
  EXPECT_EQ(r.Numero, 12);
  EXPECT_EQ(r.Documento, "12345678901");
  // The same reader takes new text. Malformed XML leaves LerXml as an exception, while false is
  // kept for a tree without emit.
  r.SetArquivo("<NFe><emit>");
  EXPECT_THROW(r.LerXml(), EZUReXmlException);
}

// A reader of a layout that writes the comma asks for it; every other reader refuses it.
TEST(ZUReXmlReader, DecimalMarkAsTheLayoutWritesIt) {
  TLeitorExemplo r;
  r.SetArquivo("<NFe><emit><v>1234,56</v><p>1234.56</p><e/></emit></NFe>");
  ASSERT_TRUE(r.LerXml());
  const TZUReXmlNode* emit = r.Document()->Root()->Childrens().Find("emit");
  const TZUReXmlNode* v = emit->Childrens().Find("v");
  const TZUReXmlNode* p = emit->Childrens().Find("p");
  EXPECT_DOUBLE_EQ(r.ObterConteudo(v, TZUReTipoCampo::tcDe2, TSeparadorDecimal::sdVirgula).AsDouble(), 1234.56);
  EXPECT_THROW(r.ObterConteudo(v, TZUReTipoCampo::tcDe2), EConvertError);
  EXPECT_DOUBLE_EQ(r.ObterConteudo(p, TZUReTipoCampo::tcDe2).AsDouble(), 1234.56);
  EXPECT_THROW(r.ObterConteudo(p, TZUReTipoCampo::tcDe2, TSeparadorDecimal::sdVirgula), EConvertError);
  EXPECT_TRUE(r.ObterConteudo(emit->Childrens().Find("e"), TZUReTipoCampo::tcDe2).IsEmpty());
}

TEST(ZUReXmlReader, CarregarArquivoByEncoding) {
  teste::TTempFolder dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // CR, LF and CRLF each come out as CRLF, and a last line without a break gains one, but empty
  // input stays empty. A byte order mark is dropped. Without one, the byte E3 followed by a plain
  // letter is not valid UTF-8 and is read as Windows-1252. The UTF-16 rows pass their length
  // because a zero byte would otherwise end the string.
  const Case cases[] = {
      {"UTF-8", "<a>São</a>\n<b/>", "<a>São</a>\r\n<b/>\r\n"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF<a>São</a>\r\n", "<a>São</a>\r\n"},
      {"Windows-1252", "<a>S\xE3o</a>\r<b/>\n", "<a>São</a>\r\n<b/>\r\n"},
      {"UTF-16LE", std::string("\xFF\xFE<\0a\0>\0S\0\xE3\0o\0\n\0", 16), "<a>São\r\n"},
      {"UTF-16BE", std::string("\xFE\xFF\0<\0a\0>\0S\0\xE3\0o", 14), "<a>São\r\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLeitorExemplo r;
    EXPECT_TRUE(r.CarregarArquivo(dir.Write("f.xml", c.bytes)));
    EXPECT_EQ(r.Arquivo(), c.expected);
  }
  TLeitorExemplo r;
  EXPECT_THROW(r.CarregarArquivo(dir.Path("ausente.xml")), EZUReException);
}

TEST(ZUReXmlReader, LoadedFileParsesDespiteItsOldDeclaration) {
  // Read as Windows-1252 and converted, the text still says ISO-8859-1; it parses as UTF-8.
  teste::TTempFolder dir;
  std::string file = dir.Write(
      "nota.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<NFe><emit><xNome>S\xE3o Jo\xE3o</xNome>"
                  "<CNPJ>06929383000163</CNPJ></emit></NFe>");
  TLeitorExemplo r;
  r.CarregarArquivo(file);
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.Nome, "São João");
  EXPECT_EQ(r.Documento, "06929383000163");
  EXPECT_EQ(r.Numero, 0) << "a missing element reads as 0";

  // The stream overload falls back to Windows-1252 just as the file overload does.
  std::istringstream in(std::string("<NFe><emit><xNome>Jo\xE3o</xNome></emit></NFe>"));
  TLeitorExemplo s;
  EXPECT_TRUE(s.CarregarArquivo(in));
  ASSERT_TRUE(s.LerXml());
  EXPECT_EQ(s.Nome, "João");
}

}  // namespace
}  // namespace tarvo
