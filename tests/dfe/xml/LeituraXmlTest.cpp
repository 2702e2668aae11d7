// The bounds of the one parse of outside text: a text beyond the configured size and a start
// tag with more attributes than any fiscal element has are refused before libxml2 spends on
// them, with a message that says which bound was passed.
#include "dfe/xml/LeituraXml.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvo::teste
