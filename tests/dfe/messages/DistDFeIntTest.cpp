/*
 * Pins down the text that TDistDFeInt::GerarXML builds for a distribution query. The first test
 * runs a table of cases through one factory and compares whole strings, so it fixes both the order
 * of the elements and which single query group is written. The second checks one request against
 * the schema, then reuses the same object to look at escaping and at the file name.
 */
#include "dfe/messages/DistDFeInt.h"

#include <gtest/gtest.h>

#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;

namespace {

const char* const kNsNFe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

TDistDFeInt PedidoNFe() { return TDistDFeInt("1.01", kNsNFe, "nfeDadosMsg", "consChNFe", "chNFe", true); }

// The number NSU wins over a key given with it. NSU values are trimmed and padded to 15 digits, so
// " 77 " becomes 000000000000077, while "abc" counts as zero. The document loses its punctuation
// and goes out as CNPJ or CPF; a CNPJ may hold letters.
TEST(DistDFeIntTest, GruposDeConsulta) {
  struct Caso {
    const char* Nome;
    const char* CNPJCPF;
    const char* ultNSU;
    const char* NSU;
    const char* Chave;
    const char* Documento;
    const char* Consulta;
  } casos[] = {
      {"por faixa", "11.222.333/0001-81", "12345", "", "", "<CNPJ>11222333000181</CNPJ>",
       "<distNSU><ultNSU>000000000012345</ultNSU></distNSU>"},
      {"NSU antes da chave", "11222333000181", "", " 77 ", "35250311222333000181550010000000011000000019",
       "<CNPJ>11222333000181</CNPJ>", "<consNSU><NSU>000000000000077</NSU></consNSU>"},
      {"por chave", "123.456.789-09", "", "", "35250311222333000181550010000000011000000019",
       "<CPF>12345678909</CPF>", "<consChNFe><chNFe>35250311222333000181550010000000011000000019</chNFe></consChNFe>"},
      {"NSU que não é número", "12ABC34501DE35", "abc", "", "", "<CNPJ>12ABC34501DE35</CNPJ>",
       "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
      {"sem documento", "", "0", "", "", "<CPF></CPF>", "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TDistDFeInt p = PedidoNFe();
    p.tpAmb = TZUReTipoAmbiente::taHomologacao;
    p.cUFAutor = 35;
    p.CNPJCPF = c.CNPJCPF;
    p.ultNSU = c.ultNSU;
    p.NSU = c.NSU;
    p.Chave = c.Chave;
    EXPECT_EQ(p.GerarXML(), std::string("<nfeDadosMsg><distDFeInt ") + kNsNFe +
                                " versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor>" + c.Documento + c.Consulta +
                                "</distDFeInt></nfeDadosMsg>");
  }
}

TEST(DistDFeIntTest, ValidaContraOSchemaEEscapaAChave) {
  TDistDFeInt p("1.01", kNsNFe, "", "consChNFe", "chNFe", true);
  p.CNPJCPF = "11222333000181";
  p.ultNSU = "42";
  std::string xml = p.GerarXML();
  // cUFAutor was not set on this object, so its element is left out.
  EXPECT_EQ(xml.find("<cUFAutor>"), std::string::npos);
  EXPECT_EQ(tarvo::teste::Xmllint(xml, tarvo::teste::SharedPath("schemas/nfe/PL_010_V1.30/distDFeInt_v1.01.xsd")),
            0)
      << xml;
  p.Chave = "<x>&";
  p.ultNSU.clear();
  EXPECT_NE(p.GerarXML().find("<chNFe>&lt;x&gt;&amp;</chNFe>"), std::string::npos);
  // The first 14 characters depend on the clock, so just their length is checked.
  EXPECT_EQ(p.ObterNomeArquivo().size(), std::string("yyyymmddhhnnss-con-dist-dfe.xml").size());
  EXPECT_EQ(p.ObterNomeArquivo().substr(14), "-con-dist-dfe.xml");
}

}  // namespace
