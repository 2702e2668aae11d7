#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

// The documents as a search from each document's end to the text's end finds them, the way
// the split is defined: each closing of the document, the envelope around it when the
// envelope's last opening before it is closed first after it, else the last opening of the
// document before it.
std::vector<std::string> PorBuscaCompleta(std::string_view resto, const std::vector<std::string>& envelopes) {
  const auto ultimoInicio = [](std::string_view t, const std::string& nome, std::size_t limite) {
    std::size_t achado = std::string_view::npos;
    for (std::size_t p = t.find("<" + nome); p != std::string_view::npos && p <= limite; p = t.find("<" + nome, p + 1)) {
      const std::size_t d = p + nome.size() + 1;
      if (d < t.size() && std::string_view(">/ \t\r\n").find(t[d]) != std::string_view::npos) achado = p;
    }
    return achado;
  };
  std::vector<std::string> r;
  for (std::size_t fimDoc; (fimDoc = resto.find("</NFe>")) != std::string_view::npos;) {
    std::size_t inicio = std::string_view::npos, fim = std::string_view::npos;
    for (const std::string& e : envelopes) {
      const std::string fecha = "</" + e + ">";
      const std::size_t f = resto.find(fecha, fimDoc), i = ultimoInicio(resto, e, fimDoc);
      if (f == std::string_view::npos || i == std::string_view::npos || resto.find(fecha, i) != f) continue;
      inicio = i;
      fim = f + fecha.size();
      break;
    }
    if (fim == std::string_view::npos) {
      inicio = ultimoInicio(resto, "NFe", fimDoc);
      if (inicio == std::string_view::npos) inicio = 0;
      fim = fimDoc + 6;
    }
    r.emplace_back(resto.substr(inicio, fim - inicio));
    resto.remove_prefix(fim);
  }
  return r;
}

// Texts of many documents, and of pieces put together in every order, split as the search
// from each document's end finds them; a text of many closings is split at the cost of one
// walk through it.
TEST(DocumentosXmlTest, MuitosDocumentosEmQualquerOrdem) {
  const std::vector<std::string> envelopes = {"nfeProc", "procNFe"};
  const std::vector<std::string> pedacos = {"<NFe>a</NFe>", "<nfeProc versao=\"4\"><NFe>b</NFe><prot/></nfeProc>",
                                            "<nfeProc/><x></nfeProc>", "</NFe>", "<procNFe>", "</procNFe>",
                                            "<NFeX/>", "<NFe\n>", "\r\n", "<nfeProc>", "</nfeProc>"};
  unsigned semente = 12345;
  for (int caso = 0; caso < 3000; ++caso) {
    std::string texto;
    const int n = 1 + caso % 12;
    for (int k = 0; k < n; ++k) {
      semente = semente * 1103515245u + 12345u;
      texto += pedacos[(semente >> 16) % pedacos.size()];
    }
    SCOPED_TRACE(texto);
    ASSERT_EQ(SepararDocumentosXml(texto, "NFe", envelopes), PorBuscaCompleta(texto, envelopes));
  }

  std::string lote, processadas, fechos;
  for (int i = 0; i < 2000; ++i) {
    lote += "<NFe>" + std::to_string(i) + "</NFe>\n";
    processadas += "<nfeProc><NFe>" + std::to_string(i) + "</NFe><protNFe/></nfeProc>";
  }
  for (int i = 0; i < 200000; ++i) fechos += "</NFe>";
  const std::vector<std::string> doLote = SepararDocumentosXml(lote, "NFe", envelopes);
  ASSERT_EQ(doLote.size(), 2000u);
  EXPECT_EQ(doLote.back(), "<NFe>1999</NFe>");
  const std::vector<std::string> dasProcessadas = SepararDocumentosXml(processadas, "NFe", envelopes);
  ASSERT_EQ(dasProcessadas.size(), 2000u);
  EXPECT_EQ(dasProcessadas[7], "<nfeProc><NFe>7</NFe><protNFe/></nfeProc>");
  const std::vector<std::string> dosFechos = SepararDocumentosXml(fechos, "NFe", envelopes);
  ASSERT_EQ(dosFechos.size(), 200000u);
  EXPECT_EQ(dosFechos.back(), "</NFe>");
}

}  // namespace
