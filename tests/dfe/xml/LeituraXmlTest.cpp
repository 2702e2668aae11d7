// The bounds of the one parse of outside text: a text beyond the configured size and a start
// tag with more attributes than any fiscal element has are refused before libxml2 spends on
// them, with a message that says which bound was passed.
#include "dfe/xml/LeituraXml.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "dfe/base/LimiteEntrada.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "dfe/xml/ZUReXmlReader.h"
#include "support/TestFiles.h"

namespace tarvo::teste {
namespace {

class LimiteTexto : public ::testing::Test {
protected:
  void TearDown() override { DefinirTamanhoMaximoTextoExterno(0); }
};

std::string ComAtributos(std::size_t n, const std::string& extra = "", const std::string& primeiro = "") {
  std::string s = "<r>" + extra + "<e" + primeiro;
  for (std::size_t i = 0; i < n; ++i) s += " a" + std::to_string(i) + "=\"v\"";
  return s + "/></r>";
}

TEST_F(LimiteTexto, ATextBeyondTheLimitIsRefusedByEveryWayIn) {
  EXPECT_EQ(TamanhoMaximoTextoExterno(), TamanhoMaximoTextoExternoPadrao);
  DefinirTamanhoMaximoTextoExterno(1024);
  const std::string dentro = "<r>" + std::string(1024 - 7, 'x') + "</r>";
  const std::string fora = "<r>" + std::string(1024 - 6, 'x') + "</r>";
  TZUReXmlDocument doc;
  EXPECT_NO_THROW(doc.LoadFromXml(dentro));
  try {
    doc.LoadFromXml(fora);
    ADD_FAILURE() << "read beyond the limit";
  } catch (const EZUReXmlException& e) {
    EXPECT_STREQ(e.what(),
                 "O documento XML tem 1025 bytes, acima do limite configurado de 1024 bytes "
                 "(TamanhoMaximoTextoExterno)");
  }
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("recebido.xml", fora);
  EXPECT_THROW(doc.LoadFromFile(arquivo), EZUReXmlException);
  struct TLeitor : TZUReXmlReader {
    bool LerXml() override { return true; }
  } leitor;
  EXPECT_THROW(leitor.CarregarArquivo(arquivo), ETextoExternoGrande);
  DefinirTamanhoMaximoTextoExterno(0);
  EXPECT_NO_THROW(doc.LoadFromXml(fora));
}

TEST(LeituraXml, AnElementWithTooManyAttributesIsRefusedBeforeTheParse) {
  struct TCaso {
    const char* Nome;
    std::string Xml;
    bool Aceito;
  } const casos[] = {
      {"256 attributes", ComAtributos(256), true},
      {"257 attributes", ComAtributos(257), false},
      {"namespace declarations count", ComAtributos(256, "", " xmlns:a=\"urn:a\""), false},
      // "=" and ">" where no attribute stands are not counted.
      {"equals signs in text, comment, CDATA and PI",
       ComAtributos(200, std::string(300, '=') + "<!--" + std::string(300, '=') + "--><![CDATA[" +
                             std::string(300, '=') + "]]><?pi " + std::string(300, '=') + "?>"),
       true},
      {"quoted values", "<r><e a=\"=>=>=\" b='=\"='/>" + std::string(1000, '=') + "</r>", true},
      {"DOCTYPE with internal subset", "<!DOCTYPE r [<!ELEMENT r ANY>]>" + ComAtributos(10), true},
      // A quoted "<" or ">" does not end the tag: what follows it is still counted.
      {"quoted tag marks", ComAtributos(256, "", " q='<>'"), false},
      {"long texts between tags", ComAtributos(256, std::string(5000, 'x') + "<t>" + std::string(70, '=') + "</t>"), true},
      {"many short elements", "<r>" + [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "<v k=\"" + std::to_string(i) + "\">" + std::to_string(i) + "</v>";
         return s;
       }() + "</r>",
       true},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TErroLibXml2 erro;
    TDocXml doc = LerDocumentoXml(c.Xml, erro);
    EXPECT_EQ(doc != nullptr, c.Aceito) << erro.Mensagem;
    if (!c.Aceito) {
      EXPECT_EQ(erro.Mensagem, "Documento XML com atributos demais num elemento (mais de 256).");
    }
  }
}

std::string Serializado(xmlDocPtr doc) {
  xmlChar* bytes = nullptr;
  int tamanho = 0;
  xmlDocDumpMemory(doc, &bytes, &tamanho);
  std::string s(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(tamanho));
  xmlFree(bytes);
  return s;
}

// A std::string is read where it lies: the tree is the one libxml2 makes of its own copy of
// the text, and a refusal is the same, past the parser's look-ahead in long texts, comments and
// values, at the last byte of a truncated text and for an encoding other than UTF-8.
TEST(LeituraXml, ATextReadInPlaceGivesTheTreeOfACopy) {
  const std::string longo(3u << 20, 'x');
  std::string largo = "<r>";
  for (int i = 0; i < 20000; ++i) largo += "<a n=\"" + std::to_string(i) + "\">&lt;" + std::to_string(i) + "</a>";
  largo += "</r>";
  const struct {
    const char* Nome;
    std::string Xml;
    bool Utf8;
  } casos[] = {
      {"long text", "<r><a>" + longo + "</a></r>", true},
      {"long comment and CDATA", "<r><!--" + longo + "--><![CDATA[" + longo + "]]><a/></r>", true},
      {"long attribute value", "<r><a v=\"" + longo + "\"/></r>", true},
      {"wide element", largo, true},
      {"UTF-8 with BOM", "\xEF\xBB\xBF<r><a>S\xC3\xA3o</a></r>", true},
      {"UTF-8 declaring ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>S\xC3\xA3o</a></r>", true},
      {"ISO-8859-1 bytes as declared, long",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>S\xE3o " + longo + "</a></r>", false},
      {"UCS-4 signature", std::string("\0\0\0<\0\0\0r\0\0\0/\0\0\0>", 16), true},
      {"NUL byte in a text", std::string("<r>a\0b</r>", 10), true},
      {"shorter than a signature", "<r>", true},
      {"truncated at its last byte", "<r><a>" + longo, true},
      {"truncated in a name", "<r><abc", true},
      {"unclosed comment", "<r><!--" + longo, true},
      {"mismatched tag after a long text", "<r>\n<a>" + longo + "</b></r>", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TErroLibXml2 erro;
    TDocXml lido = LerDocumentoXml(c.Xml, erro);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    ctxt->sax->serror = [](void*, xmlErrorPtr) {};
    TDocXml inteiro(xmlCtxtReadMemory(ctxt, c.Xml.data(), static_cast<int>(c.Xml.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_HUGE | (c.Utf8 ? XML_PARSE_IGNORE_ENC : 0)));
    const int linha = ctxt->lastError.line;
    xmlFreeParserCtxt(ctxt);
    ASSERT_EQ(lido != nullptr, inteiro != nullptr) << erro.Mensagem;
    if (!lido) {
      EXPECT_EQ(erro.Linha, linha) << erro.Mensagem;
      continue;
    }
    EXPECT_TRUE(Serializado(lido.get()) == Serializado(inteiro.get()));
  }
}

}  // namespace
}  // namespace tarvo::teste
