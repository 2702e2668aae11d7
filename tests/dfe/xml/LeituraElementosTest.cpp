#include "dfe/xml/LeituraElementos.h"

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;
namespace el = tarvo::elementos;

namespace {

// A prefixed child and an unprefixed one of the same local name after it, blanks around
// texts, repeated groups with a child the root does not have.
const char* const kDocumento =
    "<raiz xmlns=\"http://www.portalfiscal.inf.br/mdfe\" xmlns:p=\"http://www.portalfiscal.inf.br/mdfe\">"
    "<p:xNome>  Prefixado  </p:xNome><xNome>Sem prefixo</xNome>"
    "<grupo><UF>SP</UF></grupo><grupo><UF>RJ</UF></grupo>"
    "<dEmi>2026-12-15</dEmi><dhEmi>2026-12-15T10:20:30-03:00</dhEmi><dVazia></dVazia>"
    "<tpAmb> 2 </tpAmb><tpAmbFora>7</tpAmbFora>"
    "<emitCPF><CNPJ>  </CNPJ><CPF>12345678909</CPF></emitCPF><emitCNPJ><CNPJ>11222333000181</CNPJ>"
    "<CPF>12345678909</CPF></emitCNPJ></raiz>";

}  // namespace

// The lookups take the first child of the name whatever its prefix; texts are trimmed; a null
// parent or an absent child is the empty value.
TEST(LeituraElementosTest, FilhosPorNomeLocalOuExato) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(kDocumento);
  el::N raiz = doc.Root();
  EXPECT_EQ(el::Texto(raiz, "xNome"), "Prefixado");
  // A parsed document stores the local name, the prefix apart.
  EXPECT_EQ(el::TextoExato(raiz, "xNome"), "Prefixado");
  EXPECT_EQ(el::FilhoExato(raiz, "p:xNome"), nullptr);
  EXPECT_EQ(el::TextoNo(el::Filho(raiz, "xNome")), "Prefixado");
  const TZUReXmlNodeArray grupos = el::Filhos(raiz, "grupo");
  ASSERT_EQ(grupos.size(), 2u);
  EXPECT_EQ(el::Texto(grupos[1], "UF"), "RJ");
  EXPECT_EQ(el::Filho(raiz, "UF"), nullptr);  // direct children only
  EXPECT_TRUE(el::Filhos(raiz, "UF").empty());
  EXPECT_EQ(el::Texto(raiz, "ausente"), "");
  EXPECT_EQ(el::Filho(nullptr, "xNome"), nullptr);
  EXPECT_EQ(el::FilhoExato(nullptr, "xNome"), nullptr);
  EXPECT_TRUE(el::Filhos(nullptr, "grupo").empty());
  EXPECT_EQ(el::TextoNo(nullptr), "");
}

TEST(LeituraElementosTest, DatasNoFusoEscritoDocumentosECodigos) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(kDocumento);
  el::N raiz = doc.Root();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", el::Data(raiz, "dEmi")), "2026-12-15");
  // The clock time as written, whatever the machine's zone.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", el::DataHora(raiz, "dhEmi")), "2026-12-15 10:20:30");
  EXPECT_EQ(el::Data(raiz, "dVazia"), 0);
  EXPECT_EQ(el::DataHora(raiz, "ausente"), 0);
  EXPECT_THROW(el::Data(raiz, "xNome"), EConvertError);

  // A blank CNPJ gives way to the CPF; a CNPJ wins over a CPF.
  EXPECT_EQ(el::CNPJCPF(el::Filho(raiz, "emitCPF")), "12345678909");
  EXPECT_EQ(el::CNPJCPF(el::Filho(raiz, "emitCNPJ")), "11222333000181");
  EXPECT_EQ(el::CNPJCPF(nullptr), "");

  // The code trimmed through its converter; one outside the table, or absent, gives what the
  // converter gives then.
  EXPECT_EQ(el::Codigo(raiz, "tpAmb", StrToTpAmb), TZUReTipoAmbiente::taHomologacao);
  bool ok = true;
  const TZUReTipoAmbiente fora = StrToTpAmb(ok, "7");
  EXPECT_EQ(el::Codigo(raiz, "tpAmbFora", StrToTpAmb), fora);
  EXPECT_EQ(el::Codigo(raiz, "ausente", StrToTpAmb), fora);
}
