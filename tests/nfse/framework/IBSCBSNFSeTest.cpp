// The IBS/CBS groups: written by the writer base, read by the reader base.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse::teste {

namespace {

// The object form of kGrupoCompleto: a value changed here must be changed in that text too, and
// the cases of SubGroups start from this group and alter one part.
TIBSCBSDPS GrupoCompleto() {
  TIBSCBSDPS g;
  g.finNFSe = TfinNFSe::fnfsRegular;
  g.indFinal = TindFinal::ifNao;
  g.cIndOp = "100301";
  g.tpOper = TtpOperGov::togFornecimento;
  g.gRefNFSe.New()->refNFSe = std::string(50, '1');
  g.tpEnteGov = TtpEnteGov::tcgMunicipios;
  g.indDest = TindDest::idTomadorAdquirenteIguais;
  // Given with punctuation and written as digits alone. NIF is filled beside it, yet the expected
  // text has no NIF, because the CNPJ takes precedence.
  g.dest.CNPJCPF = "11.222.333/0001-81";
  g.dest.NIF = "N123";
  g.dest.xNome = "Destinatario Ltda";
  g.dest.ender.endNac.cMun = 3550308;
  g.dest.ender.endNac.CEP = "01001000";
  g.dest.ender.xLgr = "Praca da Se";
  g.dest.ender.nro = "1";
  g.dest.ender.xBairro = "Se";
  g.dest.fone = "11999998888";
  g.dest.email = "dest@example.com";
  g.imovel.cCIB = "12345678";
  TdocumentosCollectionItem& d1 = *g.valores.gReeRepRes.documentos.New();
  d1.dFeNacional.tipoChaveDFe = TtipoChaveDFe::tcNFe;
  d1.dFeNacional.ChaveDFe = std::string(44, '3');
  d1.fornec.CNPJCPF = "123.456.789-09";
  d1.fornec.xNome = "Fornecedor";
  d1.dtEmiDoc = EncodeDate(2026, 1, 31);
  d1.dtCompDoc = EncodeDate(2026, 2, 1);
  d1.tpReeRepRes = TtpReeRepRes::trrr01;
  d1.vlrReeRepRes = 10.5;
  TdocumentosCollectionItem& d2 = *g.valores.gReeRepRes.documentos.New();
  // The second document is identified by docOutro and has no supplier, so the two items cover
  // different branches of the writer. It also carries the free text xTpReeRepRes that goes with
  // type 99.
  d2.docOutro.nDoc = "77";
  d2.docOutro.xDoc = "Recibo";
  d2.dtEmiDoc = EncodeDate(2025, 12, 1);
  d2.dtCompDoc = EncodeDate(2025, 12, 2);
  d2.tpReeRepRes = TtpReeRepRes::trrr99;
  d2.xTpReeRepRes = "Outros";
  d2.vlrReeRepRes = 3;
  TgIBSCBS& t = g.valores.trib.gIBSCBS;
  t.CST = TCSTIBSCBS::cst200;
  t.cClassTrib = "200001";
  t.cCredPres = TcCredPres::cp01;
  t.gTribRegular.CSTReg = TCSTIBSCBS::cst000;
  t.gTribRegular.cClassTribReg = "000001";
  // One rate other than zero is enough to bring the whole gDif group: pDifUF and pDifMun, left
  // unset, are written as 0.00.
  t.gDif.pDifCBS = 1.5;
  return g;
}

// Compared as a whole, so the order of the elements, the two decimals (10.5 as 10.50, 3 as 3.00)
// and the absence of blanks between tags all count. Enumeration members appear as their codes, for
// example tcNFe as 2.
const char* const kGrupoCompleto =
    "<IBSCBS><finNFSe>0</finNFSe><indFinal>0</indFinal><cIndOp>100301</cIndOp><tpOper>1</tpOper>"
    "<gRefNFSe><refNFSe>11111111111111111111111111111111111111111111111111</refNFSe></gRefNFSe>"
    "<tpEnteGov>4</tpEnteGov><indDest>1</indDest>"
    "<dest><CNPJ>11222333000181</CNPJ><xNome>Destinatario Ltda</xNome><end><endNac><cMun>3550308</cMun>"
    "<CEP>01001000</CEP></endNac><xLgr>Praca da Se</xLgr><nro>1</nro><xBairro>Se</xBairro></end>"
    "<fone>11999998888</fone><email>dest@example.com</email></dest>"
    "<imovel><cCIB>12345678</cCIB></imovel>"
    "<valores><gReeRepRes>"
    "<documentos><dFeNacional><tipoChaveDFe>2</tipoChaveDFe><chaveDFe>33333333333333333333333333333333333333333333"
    "</chaveDFe></dFeNacional><fornec><CPF>12345678909</CPF><xNome>Fornecedor</xNome></fornec>"
    "<dtEmiDoc>2026-01-31</dtEmiDoc><dtCompDoc>2026-02-01</dtCompDoc><tpReeRepRes>01</tpReeRepRes>"
    "<vlrReeRepRes>10.50</vlrReeRepRes></documentos>"
    "<documentos><docOutro><nDoc>77</nDoc><xDoc>Recibo</xDoc></docOutro><dtEmiDoc>2025-12-01</dtEmiDoc>"
    "<dtCompDoc>2025-12-02</dtCompDoc><tpReeRepRes>99</tpReeRepRes><xTpReeRepRes>Outros</xTpReeRepRes>"
    "<vlrReeRepRes>3.00</vlrReeRepRes></documentos></gReeRepRes>"
    "<trib><gIBSCBS><CST>200</CST><cClassTrib>200001</cClassTrib><cCredPres>01</cCredPres>"
    "<gTribRegular><CSTReg>000</CSTReg><cClassTribReg>000001</cClassTribReg></gTribRegular>"
    "<gDif><pDifUF>0.00</pDifUF><pDifMun>0.00</pDifMun><pDifCBS>1.50</pDifCBS></gDif></gIBSCBS></trib>"
    "</valores></IBSCBS>";

// Adds nothing but the base's constructors, so Criar can build it and what the tests read comes
// from the base's own methods.
class TLeitorIBSCBS : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
};

// Writer and reader are built anew for each call on the same provedor, so nothing but alertas
// carries over from one call to the next within a test.
class GrupoIBSCBS : public ::testing::Test {
protected:
  // Returns the XML of the group and leaves the writer's alerts in alertas, replacing those of an
  // earlier call; a test must look at them before it writes again.
  std::string Escrever(const TIBSCBSDPS& g, bool semDest = false) {
    auto w = TNFSeWClass::Criar<TNFSeWClass>(provedor.get());
    // Only ever switches the group off; with semDest false the writer keeps its own default.
    if (semDest) w->GerarDest = false;
    auto no = w->GerarIBSCBS(g);
    // Taken over before the return, because the writer that holds the list is destroyed with this
    // call.
    alertas = w->ListaDeAlertas;
    return no->OuterXml();
  }
  // Reads into a new group, so an element missing from the text leaves the default of TIBSCBSDPS.
  // Reading errors pass to the caller, which AbsentElementsReadAsEmpty relies on.
  TIBSCBSDPS Ler(const std::string& xml) {
    TZUReXmlDocument doc;
    doc.LoadFromXml(xml);
    auto r = TNFSeRClass::Criar<TLeitorIBSCBS>(provedor.get());
    TIBSCBSDPS g;
    r->LerIBSCBS(doc.Root(), g);
    return g;
  }

  TProvedorDeTeste provedor;
  std::vector<std::string> alertas;
};

// Written with the dates as dates, whatever the machine's zone.
TEST_F(GrupoIBSCBS, GoldenGroupFuso) {
  EXPECT_EQ(Escrever(GrupoCompleto()), kGrupoCompleto);
  // The joined list is printed on failure, so the message names the alerts that were raised.
  EXPECT_TRUE(alertas.empty()) << Join(alertas, "\n");
}

// The group is checked against the national layout's own type of the DPS group.
TEST_F(GrupoIBSCBS, ValidatesAgainstTheNationalSchema) {
  // Holds the wrapper schema and must live until both validations are done.
  tarvo::teste::TTempFolder pasta;
  const std::string tipos = tarvo::teste::SharedPath("schemas/nfse/nacional-1.01/tiposComplexos_v1.01.xsd");
  // The wrapper declares IBSCBS as a root element of the layout's type, so the group can be
  // validated alone, without a whole DPS around it. An include demands that both schemas share the
  // target namespace or that the included one has none.
  const std::string xsd = pasta.Write(
      "grupo.xsd",
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"" + std::string(kNamespaceNacional) +
          "\" xmlns=\"" + kNamespaceNacional + "\" elementFormDefault=\"qualified\">"
          "<xs:include schemaLocation=\"file://" + tipos + "\"/>"
          "<xs:element name=\"IBSCBS\" type=\"TCRTCInfoIBSCBS\"/></xs:schema>");
  // The writer gives the group without a namespace. Adding it to the opening tag is enough, since
  // the child elements inherit a default namespace and the schema expects them qualified.
  auto comNamespace = [](std::string xml) {
    return StringReplace(xml, "<IBSCBS>", "<IBSCBS xmlns=\"" + std::string(kNamespaceNacional) + "\">");
  };
  EXPECT_EQ(ErrosDeSchema(comNamespace(Escrever(GrupoCompleto())), xsd), "");

  // Sets three values and leaves the rest at its defaults, which shows that an almost empty group
  // is also written in a form the schema accepts.
  TIBSCBSDPS minimo;
  minimo.cIndOp = "020101";
  minimo.valores.trib.gIBSCBS.CST = TCSTIBSCBS::cst000;
  minimo.valores.trib.gIBSCBS.cClassTrib = "000001";
  EXPECT_EQ(ErrosDeSchema(comNamespace(Escrever(minimo)), xsd), "");
}

// Which sub-groups are written.
TEST_F(GrupoIBSCBS, SubGroups) {
  // Each case alters the complete group and names a text the XML must contain and one it must not.
  // The lambdas capture nothing, so they convert to plain function pointers.
  struct Caso {
    const char* nome;
    void (*alterar)(TIBSCBSDPS&);
    bool semDest;
    const char* contem;
    const char* naoContem;
  };
  // The texts to find often join two neighbouring tags to show that nothing stands between them:
  // "</indDest><imovel>" proves that dest was skipped. Without its name the whole dest group falls
  // away, and without a CEP the whole endNac, even though the city code is still set.
  const Caso casos[] = {
      {"dest without name", [](TIBSCBSDPS& g) { g.dest.xNome.clear(); }, false, "<indDest>1</indDest><imovel>",
       "<dest>"},
      {"dest switched off", [](TIBSCBSDPS&) {}, true, "<indDest>1</indDest><imovel>", "<dest>"},
      {"CNPJ wins over NIF", [](TIBSCBSDPS&) {}, false, "<dest><CNPJ>", "<NIF>"},
      {"NIF without CNPJ", [](TIBSCBSDPS& g) { g.dest.CNPJCPF.clear(); }, false, "<dest><NIF>N123</NIF>", "<CNPJ>"},
      {"no NIF either",
       [](TIBSCBSDPS& g) {
         // With neither CNPJ nor NIF the group carries the reason for the missing NIF instead,
         // tnnDispensado being written as 1.
         g.dest.CNPJCPF.clear();
         g.dest.NIF.clear();
         g.dest.cNaoNIF = TNaoNIF::tnnDispensado;
       },
       false, "<dest><cNaoNIF>1</cNaoNIF>", "<NIF>"},
      {"city without CEP", [](TIBSCBSDPS& g) { g.dest.ender.endNac.CEP.clear(); }, false,
       "<end><xLgr>Praca da Se</xLgr>", "<endNac>"},
      {"foreign address",
       [](TIBSCBSDPS& g) {
         // A city code of zero is what drops endNac, as the CEP of the complete group is still
         // filled. The country is held as a number and written as its two letters.
         g.dest.ender.endNac.cMun = 0;
         g.dest.ender.endExt.cPais = 2755;  // France
         g.dest.ender.endExt.cEndPost = "75001";
         g.dest.ender.endExt.xCidade = "Paris";
         g.dest.ender.endExt.xEstProvReg = "IDF";
       },
       false, "<end><endExt><cPais>FR</cPais><cEndPost>75001</cEndPost>", "<endNac>"},
      {"real estate with only a street",
       [](TIBSCBSDPS& g) {
         // A street alone does not bring the imovel group; the next case adds a CEP to the same
         // street and the group is written.
         g.imovel.cCIB.clear();
         g.imovel.ender.xLgr = "Rua A";
       },
       false, "</dest><valores>", "<imovel>"},
      {"real estate by CEP",
       [](TIBSCBSDPS& g) {
         g.imovel.cCIB.clear();
         g.imovel.ender.CEP = "01001000";
         g.imovel.ender.xLgr = "Rua A";
       },
       false, "<imovel><end><CEP>01001000</CEP><xLgr>Rua A</xLgr>", "<cCIB>"},
      {"no deferral", [](TIBSCBSDPS& g) { g.valores.trib.gIBSCBS.gDif.pDifCBS = 0; }, false, "</gTribRegular></gIBSCBS>",
       "<gDif>"},
      {"no regular regime", [](TIBSCBSDPS& g) { g.valores.trib.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cstNenhum; },
       false, "<cCredPres>01</cCredPres><gDif>", "<gTribRegular>"},
      {"no documents", [](TIBSCBSDPS& g) { g.valores.gReeRepRes.documentos.Clear(); }, false, "<valores><trib>",
       "<gReeRepRes>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Built again for each case, so an alteration does not reach the following ones.
    TIBSCBSDPS g = GrupoCompleto();
    c.alterar(g);
    const std::string xml = Escrever(g, c.semDest);
    EXPECT_NE(xml.find(c.contem), std::string::npos) << xml;
    EXPECT_EQ(xml.find(c.naoContem), std::string::npos) << xml;
  }
}

TEST_F(GrupoIBSCBS, ListLimitsAreAlertsAndEveryItemIsWritten) {
  TIBSCBSDPS g = GrupoCompleto();
  // The complete group already has one reference, so 99 more make 100, one above the limit of 99.
  for (int i = 0; i < 99; ++i) g.gRefNFSe.New()->refNFSe = std::string(50, '2');
  const std::string xml = Escrever(g);
  std::size_t n = 0;
  // Counts the opening tags; starting at p + 1 steps past the one just found, which would
  // otherwise be found again without end.
  for (std::size_t p = xml.find("<refNFSe>"); p != std::string::npos; p = xml.find("<refNFSe>", p + 1)) ++n;
  EXPECT_EQ(n, 100u);
  // One alert for the list as a whole, not one for each surplus item. The ASSERT also protects the
  // access to the first element below.
  ASSERT_EQ(alertas.size(), 1u);
  EXPECT_NE(alertas[0].find("ID:BB02/gRefNFSe(Chave da NFS-e referenciada) - Número de ocorrências maior que o "
                            "máximo permitido - Máximo 99"),
            std::string::npos)
      << alertas[0];
}

TEST_F(GrupoIBSCBS, ReadsBackWhatItWroteFuso) {
  const TIBSCBSDPS g = Ler(kGrupoCompleto);
  // Writing what was read must give the same text, which covers the fields not compared one by one
  // below.
  EXPECT_EQ(Escrever(g), kGrupoCompleto);
  ASSERT_EQ(g.valores.gReeRepRes.documentos.Count(), 2);
  const auto& d1 = *g.valores.gReeRepRes.documentos.Items(0);
  const auto& d2 = *g.valores.gReeRepRes.documentos.Items(1);
  EXPECT_EQ(d1.dtEmiDoc, EncodeDate(2026, 1, 31));
  EXPECT_EQ(d2.dtCompDoc, EncodeDate(2025, 12, 2));
  EXPECT_EQ(d1.tpReeRepRes, TtpReeRepRes::trrr01);
  EXPECT_EQ(d2.tpReeRepRes, TtpReeRepRes::trrr99);
  EXPECT_DOUBLE_EQ(d1.vlrReeRepRes, 10.5);
  EXPECT_DOUBLE_EQ(d2.vlrReeRepRes, 3);
  // The punctuation of the original value is gone, since the text holds the digits only.
  EXPECT_EQ(d1.fornec.CNPJCPF, "12345678909");
  EXPECT_EQ(g.dest.ender.endNac.cMun, 3550308);
  EXPECT_EQ(g.tpEnteGov, TtpEnteGov::tcgMunicipios);

  // Codes the table lacks come back as they were read.
  const std::string fora = StringReplace(StringReplace(kGrupoCompleto, "<CST>200</CST>", "<CST>001</CST>"),
                                         "<CSTReg>000</CSTReg>", "<CSTReg>101</CSTReg>");
  // If neither replacement had found its text, the comparison below would merely repeat the one at
  // the start of the test.
  ASSERT_NE(fora, kGrupoCompleto);
  EXPECT_EQ(Escrever(Ler(fora)), fora);
}

// An element a present group lacks reads as empty; a code that is none still raises, while a
// CST of three digits the table lacks is kept as its text.
TEST_F(GrupoIBSCBS, AbsentElementsReadAsEmpty) {
  // Leaves out elements inside groups that are present, which is a different case from a group
  // missing as a whole.
  const TIBSCBSDPS g = Ler(
      "<IBSCBS><cIndOp>100301</cIndOp><valores><gReeRepRes><documentos><docOutro><nDoc>1</nDoc></docOutro>"
      "</documentos></gReeRepRes><trib><gIBSCBS><cClassTrib>000001</cClassTrib></gIBSCBS></trib></valores>"
      "</IBSCBS>");
  // The expected values come from a default group, so the test follows the defaults of the type
  // and does not fix them itself.
  const TIBSCBSDPS vazio;
  EXPECT_EQ(g.finNFSe, vazio.finNFSe);
  EXPECT_EQ(g.indFinal, vazio.indFinal);
  EXPECT_EQ(g.indDest, vazio.indDest);
  EXPECT_EQ(g.tpOper, TtpOperGov::togNenhum);
  EXPECT_EQ(g.valores.trib.gIBSCBS.CST, TCSTIBSCBS::cstNenhum);
  ASSERT_EQ(g.valores.gReeRepRes.documentos.Count(), 1);
  EXPECT_EQ(g.valores.gReeRepRes.documentos.Items(0)->tpReeRepRes, TdocumentosCollectionItem().tpReeRepRes);
  // A missing date reads as zero, not as an error.
  EXPECT_EQ(g.valores.gReeRepRes.documentos.Items(0)->dtEmiDoc, 0);

  EXPECT_THROW(Ler("<IBSCBS><finNFSe>7</finNFSe></IBSCBS>"), EZUReException);
  // Each one breaks the form of three digits in its own way: too short, a letter inside, too long.
  // The 999 below has the right form and is kept although the table lacks it.
  for (const char* cst : {"99", "0A1", "1000"})
    EXPECT_THROW(Ler(std::string("<IBSCBS><valores><trib><gIBSCBS><CST>") + cst +
                     "</CST></gIBSCBS></trib></valores></IBSCBS>"),
                 EZUReException)
        << cst;
  const TIBSCBSDPS fora = Ler(
      "<IBSCBS><valores><trib><gIBSCBS><CST>999</CST><gTribRegular><CSTReg>001</CSTReg></gTribRegular>"
      "</gIBSCBS></trib></valores></IBSCBS>");
  // The member stays cstNenhum and the code lives in the text field beside it, so code that looks
  // at CST alone cannot tell an unknown code from a missing one; CSTTexto can.
  EXPECT_EQ(fora.valores.trib.gIBSCBS.CST, TCSTIBSCBS::cstNenhum);
  EXPECT_EQ(fora.valores.trib.gIBSCBS.CSTTexto, "999");
  EXPECT_EQ(fora.valores.trib.gIBSCBS.gTribRegular.CSTReg, TCSTIBSCBS::cstNenhum);
  EXPECT_EQ(fora.valores.trib.gIBSCBS.gTribRegular.CSTRegTexto, "001");
}

// Every amount and rate of the groups, of the DPS and of the NFS-e, is read as its schema types it:
// a point and at most two decimals, or an error naming the group and the element.
TEST_F(GrupoIBSCBS, NumbersWithTheSchemasTwoDecimals) {
  // The number under test is placed between antes and depois, nfse chooses the reading method, and
  // valor picks the field to compare from the group that was filled.
  struct Caso {
    const char* elemento;  // as the error names it
    const char* antes;
    const char* depois;
    bool nfse;
    std::function<double(const TIBSCBSDPS&, const TIBSCBSNfse&)> valor;
  };
  // Two amounts or rates from the DPS group and two from the NFS-e group, each wrapped in the
  // smallest document that leads the reader to it.
  const Caso casos[] = {
      {"gDif/pDifUF", "<IBSCBS><valores><trib><gIBSCBS><CST>000</CST><gDif><pDifUF>",
       "</pDifUF></gDif></gIBSCBS></trib></valores></IBSCBS>", false,
       [](const TIBSCBSDPS& d, const TIBSCBSNfse&) { return d.valores.trib.gIBSCBS.gDif.pDifUF; }},
      {"documentos/vlrReeRepRes", "<IBSCBS><valores><gReeRepRes><documentos><vlrReeRepRes>",
       "</vlrReeRepRes></documentos></gReeRepRes></valores></IBSCBS>", false,
       [](const TIBSCBSDPS& d, const TIBSCBSNfse&) { return d.valores.gReeRepRes.documentos.Items(0)->vlrReeRepRes; }},
      {"uf/pIBSUF", "<IBSCBS><valores><uf><pIBSUF>", "</pIBSUF></uf></valores></IBSCBS>", true,
       [](const TIBSCBSDPS&, const TIBSCBSNfse& n) { return n.valores.uf.pIBSUF; }},
      {"gIBS/vIBSTot", "<IBSCBS><totCIBS><gIBS><vIBSTot>", "</vIBSTot></gIBS></totCIBS></IBSCBS>", true,
       [](const TIBSCBSDPS&, const TIBSCBSNfse& n) { return n.totCIBS.gIBS.vIBSTot; }},
  };
  for (const Caso& c : casos)
    VerificarNumerosLidos(c.elemento, NumerosDeDuasCasasComPonto(), [&](const std::string& texto) {
      // Document, reader and both groups are new for each text, so a value left by an earlier
      // number cannot pass for the one just read.
      TZUReXmlDocument doc;
      doc.LoadFromXml(c.antes + texto + c.depois);
      auto r = TNFSeRClass::Criar<TLeitorIBSCBS>(provedor.get());
      TIBSCBSDPS dps;
      TIBSCBSNfse nfse;
      // Fills only one of the two groups; the other keeps its defaults, and the valor of the case
      // does not look at it.
      if (c.nfse) r->LerIBSCBSNfse(doc.Root(), nfse);
      else r->LerIBSCBS(doc.Root(), dps);
      return c.valor(dps, nfse);
    });
}

TEST_F(GrupoIBSCBS, NFSeGroup) {
  TZUReXmlDocument doc;
  // This text has the national namespace, while the second one below has none, and the reader
  // finds the elements in both.
  doc.LoadFromXml(
      "<IBSCBS xmlns=\"http://www.sped.fazenda.gov.br/nfse\"><cLocalidadeIncid>3550308</cLocalidadeIncid>"
      "<xLocalidadeIncid>São Paulo</xLocalidadeIncid><pRedutor>10.00</pRedutor>"
      "<valores><vBC>100.00</vBC><uf><pIBSUF>0.10</pIBSUF><pAliqEfetUF>0.09</pAliqEfetUF></uf>"
      "<mun><pIBSMun>0.05</pIBSMun></mun><fed><pCBS>0.90</pCBS><pRedAliqCBS>10.00</pRedAliqCBS></fed></valores>"
      "</IBSCBS>");
  auto r = TNFSeRClass::Criar<TLeitorIBSCBS>(provedor.get());
  TIBSCBSNfse g;
  // Set before the read, to show that a text without totCIBS leaves the value in place instead of
  // resetting it to zero.
  g.totCIBS.vTotNF = 123;
  r->LerIBSCBSNfse(doc.Root(), g);
  EXPECT_EQ(g.cLocalidadeIncid, 3550308);
  EXPECT_EQ(g.xLocalidadeIncid, "São Paulo");
  EXPECT_DOUBLE_EQ(g.pRedutor, 10);
  EXPECT_DOUBLE_EQ(g.valores.vBC, 100);
  EXPECT_DOUBLE_EQ(g.valores.uf.pAliqEfetUF, 0.09);
  EXPECT_DOUBLE_EQ(g.valores.mun.pIBSMun, 0.05);
  EXPECT_DOUBLE_EQ(g.valores.fed.pRedAliqCBS, 10);
  // Without "totCIBS" the totals stay as they were.
  EXPECT_DOUBLE_EQ(g.totCIBS.vTotNF, 123);

  doc.LoadFromXml(
      "<IBSCBS><totCIBS><vTotNF>110.00</vTotNF><gIBS><vIBSTot>0.15</vIBSTot><gIBSUFTot><vIBSUF>0.10</vIBSUF>"
      "</gIBSUFTot></gIBS><gCBS><vCBS>0.90</vCBS></gCBS></totCIBS></IBSCBS>");
  // Reads into the same group as before, so the 110 must replace the 123 kept by the first read.
  r->LerIBSCBSNfse(doc.Root(), g);
  EXPECT_DOUBLE_EQ(g.totCIBS.vTotNF, 110);
  EXPECT_DOUBLE_EQ(g.totCIBS.gIBS.vIBSTot, 0.15);
  EXPECT_DOUBLE_EQ(g.totCIBS.gIBS.gIBSUFTot.vIBSUF, 0.1);
  EXPECT_DOUBLE_EQ(g.totCIBS.gCBS.vCBS, 0.9);

  // A null node is accepted and changes nothing, so the total of the previous read is still there.
  r->LerIBSCBSNfse(nullptr, g);
  EXPECT_DOUBLE_EQ(g.totCIBS.vTotNF, 110);
}

}  // namespace

}  // namespace tarvo::nfse::teste
