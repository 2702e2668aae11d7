#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/xml/DocumentosXml.h"

using namespace tarvo;

namespace {

// Each document starts at the last opening of its element (or envelope) before its end: names
// that only begin like it (NFeX, nfeProcX) are passed over, wherever they stand.
TEST(DocumentosXmlTest, SeparaCadaDocumentoDoTexto) {
  const std::vector<std::string> envelopes = {"nfeProc", "procNFe"};
  struct Caso {
    const char* Nome;
    std::string Texto;
    std::vector<std::string> Documentos;
  } casos[] = {
      {"dois", "<NFe>a</NFe>\n<NFe versao=\"4\">b</NFe>", {"<NFe>a</NFe>", "<NFe versao=\"4\">b</NFe>"}},
      {"nomes parecidos", "<NFeX/><NFe\tId=\"1\"><NFeY/>c</NFe><NFeZ/>", {"<NFe\tId=\"1\"><NFeY/>c</NFe>"}},
      {"a última abertura", "<NFe>x<NFe/>y<NFe\n>z</NFe>", {"<NFe\n>z</NFe>"}},
      {"sem abertura", "texto</NFe>", {"texto</NFe>"}},
      {"envelope", "<lote><nfeProcX/><nfeProc versao=\"4\"><NFe>a</NFe><prot/></nfeProc><NFe>b</NFe></lote>",
       {"<nfeProc versao=\"4\"><NFe>a</NFe><prot/></nfeProc>", "<NFe>b</NFe>"}},
      {"envelope fechado antes", "<nfeProc/><x></nfeProc><NFe>a</NFe></nfeProc>", {"<NFe>a</NFe>"}},
      {"aberto sem fim", "<NFe>a</NFe><NFe>b", {"<NFe>a</NFe>"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(SepararDocumentosXml(c.Texto, "NFe", envelopes), c.Documentos);
  }
}

}  // namespace
