/*
 * Checks how the writer turns the values of a CT-e into XML: price components, ICMS groups, the
 * destination state's share, federal taxes, the document total and the tax-reform group. Each test
 * starts from the shared filled document, changes the fields that decide whether a group appears,
 * writes it and compares that element's exact text or a fragment of it. Where it matters, the
 * alerts are compared too, since an omitted group and a group written with an alert are different
 * outcomes. The same document object is often changed and written again, so later checks in a test
 * build on the fields set before them.
 */
#include <gtest/gtest.h>

#include <string>

#include "cte/model/CTeXmlWriter.h"
#include "cte/model/CTeXmlWriterTestSupport.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::cte::teste;
using tarvo::teste::Elemento;
using tarvo::teste::M;

// A component needs both a name that is not blank and a value other than zero. Of the four added
// here, the one named with spaces and the one worth 0 disappear without an alert.
TEST(CTeXmlWriterValoresTest, ComponentsWithoutNameOrValueAreLeftOut) {
  TCTe c = Documento();
  c.vPrest.vTPrest = M("1234.5");
  c.vPrest.vRec = M("1200");
  auto comp = [&](const char* nome, const char* valor) {
    auto* i = c.vPrest.Comp.New();
    i->xNome = nome;
    i->vComp = M(valor);
  };
  comp("FRETE PESO", "1000");
  comp("  ", "10");
  comp("PEDAGIO", "0");
  comp("SEGURO", "234.5");
  TEscrito r = Escrever(c);
  EXPECT_EQ(Elemento(r.Xml, "vPrest"),
            "<vPrest><vTPrest>1234.50</vTPrest><vRec>1200.00</vRec><Comp><xNome>FRETE PESO</xNome><vComp>1000.00"
            "</vComp></Comp><Comp><xNome>SEGURO</xNome><vComp>234.50</vComp></Comp></vPrest>");
  EXPECT_EQ(r.Alertas, "");

  // The limit counts every item, written or not.
  for (int i = 0; i < 987; ++i) comp("", "0");
  // The four items above and the 987 added here make 991, one over the limit of 990, although only
  // two of them have anything to write.
  EXPECT_TRUE(Contem(Escrever(c).Alertas, "ID:#211/Comp() - Número de ocorrências maior que o máximo permitido - "
                                          "Máximo 990."));
}

// Each case fills the same groups and changes only SituTrib, so the expected text shows that the
// situation alone picks the group, whatever the others hold.
TEST(CTeXmlWriterValoresTest, ICMSGroupBySituation) {
  struct Caso {
    TCSTIcms situacao;
    const char* esperado;
  };
  using enum TCSTIcms;
  const Caso casos[] = {
      {cst00, "<ICMS><ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00></ICMS>"},
      {cst20, "<ICMS><ICMS20><CST>20</CST><pRedBC>10.00</pRedBC><vBC>90.00</vBC><pICMS>12.00</pICMS><vICMS>10.80"
              "</vICMS></ICMS20></ICMS>"},
      {cst41, "<ICMS><ICMS45><CST>41</CST></ICMS45></ICMS>"},
      {cst60, "<ICMS><ICMS60><CST>60</CST><vBCSTRet>90.00</vBCSTRet><vICMSSTRet>10.80</vICMSSTRet><pICMSSTRet>12.00"
              "</pICMSSTRet></ICMS60></ICMS>"},
      {cst90, "<ICMS><ICMS90><CST>90</CST><vBC>90.00</vBC><pICMS>12.00</pICMS><vICMS>10.80</vICMS><vCred>1.00"
              "</vCred></ICMS90></ICMS>"},
      {cstICMSOutraUF, "<ICMS><ICMSOutraUF><CST>90</CST><pRedBCOutraUF>10.00</pRedBCOutraUF><vBCOutraUF>90.00"
                       "</vBCOutraUF><pICMSOutraUF>12.00</pICMSOutraUF><vICMSOutraUF>10.80</vICMSOutraUF>"
                       "</ICMSOutraUF></ICMS>"},
      {cstICMSSN, "<ICMS><ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN></ICMS>"},
  };
  for (const Caso& caso : casos) {
    // Names the failing situation in the test output, since the rows share the same assertions.
    SCOPED_TRACE(CSTIcmsToStr(caso.situacao));
    TCTe c = Documento();
    TICMS& icms = c.imp.ICMS;
    icms.SituTrib = caso.situacao;
    // These initialisers go by position, so a field added or moved in the struct shifts the
    // values. For ICMS20 the order is CST, pRedBC, vBC, pICMS, vICMS, vICMSDeson and cBenef: a 10%
    // reduction takes the base from 100 to 90, and 12% of 90 is 10.80.
    icms.ICMS20 = {cst20, M("10"), M("90"), M("12"), M("10.8"), 0, ""};
    icms.ICMS45.CST = cst41;
    // The empty Currency is the vCred of ICMS60, and in ICMS90 below it is pRedBC. Both are
    // missing from the expected text because a zero there is not written, while the vCred of 1 in
    // ICMS90 is.
    icms.ICMS60 = {cst60, M("90"), M("10.8"), M("12"), Currency(), 0, ""};
    icms.ICMS90 = {cst90, Currency(), M("90"), M("12"), M("10.8"), M("1"), 0, ""};
    icms.ICMSOutraUF = {cst90, M("10"), M("90"), M("12"), M("10.8"), 0, ""};
    // The CST is left empty on purpose: the 90 in the expected text comes from the writer, not
    // from the document.
    icms.ICMSSN = {cstVazio, 1};
    TEscrito r = Escrever(c);
    EXPECT_EQ(Elemento(r.Xml, "ICMS"), caso.esperado);
    EXPECT_EQ(r.Alertas, "");
  }
}

// Covers situations that select no group. Code 45 is among them although an ICMS45 element exists:
// that element is reached through situations such as 41 and 51.
TEST(CTeXmlWriterValoresTest, SituationWithoutAGroupIsAnAlertNotAnEmptyElement) {
  for (TCSTIcms situacao : {TCSTIcms::cst45, TCSTIcms::cstVazio, TCSTIcms::cst10}) {
    SCOPED_TRACE(static_cast<int>(situacao));
    TCTe c = Documento();
    c.imp.ICMS.SituTrib = situacao;
    TEscrito r = Escrever(c);
    // Either serialisation of an empty element is accepted; what matters is that imp stays and has
    // no content.
    EXPECT_TRUE(Contem(r.Xml, "<imp></imp>") || Contem(r.Xml, "<imp/>")) << Elemento(r.Xml, "imp");
    // The search has no closing bracket, so it also rules out ICMS00, ICMSUFFim and the other
    // elements beginning with ICMS.
    EXPECT_FALSE(Contem(r.Xml, "<ICMS"));
    std::string codigo = CSTIcmsToStr(situacao);
    // The comparison is exact, so this must be the only alert. The bracketed code is expected only
    // when the situation has a text.
    EXPECT_EQ(r.Alertas, "TAG: ID:#216/ICMS(Informações relativas ao ICMS) - Situação tributária sem "
                         "grupo no leiaute" + (codigo.empty() ? std::string() : " [" + codigo + "]") + ".\n");
  }
}

// vICMSDeson and cBenef go together and depend on the first being non-zero. With 0 the group ends
// at vICMS; with 5.5 both are written.
TEST(CTeXmlWriterValoresTest, DesonerationClosesTheGroupOnlyWithAValue) {
  TCTe c = Documento();
  c.imp.ICMS.SituTrib = TCSTIcms::cst20;
  c.imp.ICMS.ICMS20.CST = TCSTIcms::cst20;
  EXPECT_TRUE(Contem(Elemento(Escrever(c).Xml, "ICMS20"), "</vICMS></ICMS20>"));
  c.imp.ICMS.ICMS20.vICMSDeson = 5.5;
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(r.Xml, "</vICMS><vICMSDeson>5.50</vICMSDeson><cBenef></cBenef></ICMS20>"));
  // Once the value is there the benefit code is required, so an empty one is still written as an
  // empty element and reported.
  EXPECT_EQ(r.Alertas, "TAG:<CTe><infCte><imp><ICMS><ICMS20> ID:#228/cBenef(Código do Benefício Fiscal) - Nenhum valor informado.\n");

  c.imp.ICMS.SituTrib = TCSTIcms::cst51;
  // Situation 51 is written through ICMS45, whose initialiser holds the CST, the exempted value
  // and the benefit code in that order.
  c.imp.ICMS.ICMS45 = {TCSTIcms::cst51, 2, "SP123456"};
  EXPECT_EQ(Elemento(Escrever(c).Xml, "ICMS45"),
            "<ICMS45><CST>51</CST><vICMSDeson>2.00</vICMSDeson><cBenef>SP123456</cBenef></ICMS45>");
}

// The same situation in layout 4.00 begins with a CST of 90; in 2.00 the group holds only indSN.
TEST(CTeXmlWriterValoresTest, SimplesNacionalWithoutCSTInLayout200) {
  TCTe c = Documento(TModeloCTe::moCTe, 2.00);
  c.imp.ICMS.SituTrib = TCSTIcms::cstICMSSN;
  c.imp.ICMS.ICMSSN.indSN = 1;
  EXPECT_EQ(Elemento(Escrever(c).Xml, "ICMS"), "<ICMS><ICMSSN><indSN>1</indSN></ICMSSN></ICMS>");
}

// The shared document starts in SP and ends in RJ, so the trip is already interstate and only the
// taker's registration kind and the values change here.
TEST(CTeXmlWriterValoresTest, DestinationShareForAnInterstateTakerWithoutRegistration) {
  const std::string zeros = "<ICMSUFFim><vBCUFFim>0.00</vBCUFFim><pFCPUFFim>0.00</pFCPUFFim><pICMSUFFim>0.00"
                            "</pICMSUFFim><pICMSInter>0.00</pICMSInter><vFCPUFFim>0.00</vFCPUFFim><vICMSUFFim>0.00"
                            "</vICMSUFFim><vICMSUFIni>0.00</vICMSUFIni></ICMSUFFim>";
  TCTe c = Documento();
  c.ide.indIEToma = TindIEDest::inNaoContribuinte;
  // No share value was set, yet the whole group is written with zeros because the taker is not a
  // contributor.
  EXPECT_EQ(Elemento(Escrever(c).Xml, "ICMSUFFim"), zeros);
  c.ide.indIEToma = TindIEDest::inContribuinte;
  // With a contributor the zeros no longer justify the group, so it disappears.
  EXPECT_EQ(Elemento(Escrever(c).Xml, "ICMSUFFim"), "");
  // The interstate rate alone does not make the group; a value does.
  c.imp.ICMSUFFim.pICMSInter = M("12");
  EXPECT_EQ(Elemento(Escrever(c).Xml, "ICMSUFFim"), "");
  c.imp.ICMSUFFim.pICMSInterPart = M("100");
  // This value is what brings the group back for a contributor; the interstate rate set earlier
  // then appears along with it.
  c.imp.ICMSUFFim.vICMSUFIni = M("1");
  std::string grupo = Elemento(Escrever(c).Xml, "ICMSUFFim");
  EXPECT_TRUE(Contem(grupo, "<pICMSInter>12.00</pICMSInter>"));
  EXPECT_TRUE(Contem(grupo, "<vICMSUFIni>1.00</vICMSUFIni>"));
  // The partition percentage was set to 100 above and still must not appear in this layout.
  EXPECT_FALSE(Contem(grupo, "pICMSInterPart"));
}

// A company is told from a person by the taker's document, a CNPJ of 14 digits or a CPF of 11. The
// loop sets no federal tax, so the vINSS of 0.00 comes only from the combination of company and
// service.
TEST(CTeXmlWriterValoresTest, FederalTaxesOfTheCTeOS) {
  struct Caso {
    const char* nome;
    const char* tomador;
    TcteTipoServico servico;
    double versao;
    const char* esperado;
  };
  const Caso casos[] = {
      {"passengers, company", kCNPJTerceiro, TcteTipoServico::tsTranspPessoas, 4.00,
       "<infTribFed><vINSS>0.00</vINSS></infTribFed>"},
      {"passengers, person", kCPF, TcteTipoServico::tsTranspPessoas, 4.00, ""},
      {"baggage, company", kCNPJTerceiro, TcteTipoServico::tsExcessoBagagem, 3.00,
       "<infTribFed><vINSS>0.00</vINSS></infTribFed>"},
      {"valuables, company", kCNPJTerceiro, TcteTipoServico::tsTranspValores, 4.00, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TCTe c = Documento(TModeloCTe::moCTeOS, caso.versao);
    c.toma.CNPJCPF = caso.tomador;
    c.ide.tpServ = caso.servico;
    EXPECT_EQ(Elemento(Escrever(c).Xml, "infTribFed"), caso.esperado);
  }
  TCTe c = Documento(TModeloCTe::moCTeOS);
  // With a person as taker nothing forces the group, so it is there because of the two values, and
  // only these are written. They are assigned as CSLL then PIS but come out in layout order, PIS
  // first.
  c.toma.CNPJCPF = kCPF;
  c.imp.infTribFed.vCSLL = M("3");
  c.imp.infTribFed.vPIS = M("1");
  EXPECT_EQ(Elemento(Escrever(c).Xml, "infTribFed"), "<infTribFed><vPIS>1.00</vPIS><vCSLL>3.00</vCSLL></infTribFed>");
  // Only the CT-e OS has them, and only from 3.00.
  TCTe v2 = Documento(TModeloCTe::moCTeOS, 2.00);
  // The same non-zero values are reused, so the empty result can only come from the layout here
  // and from the model below.
  v2.imp.infTribFed = c.imp.infTribFed;
  EXPECT_EQ(Elemento(Escrever(v2).Xml, "infTribFed"), "");
  TCTe cte = Documento();
  cte.imp.infTribFed = c.imp.infTribFed;
  EXPECT_EQ(Elemento(Escrever(cte).Xml, "infTribFed"), "");
}

// vTotTrib and infAdFisco are expected in every row; only vTotDFe depends on the model and the
// layout.
TEST(CTeXmlWriterValoresTest, DocumentTotalByModelAndLayout) {
  struct Caso {
    TModeloCTe modelo;
    double versao;
    bool escreve;
  };
  const Caso casos[] = {
      {TModeloCTe::moCTe, 4.00, true},      {TModeloCTe::moCTeOS, 4.00, true},
      {TModeloCTe::moCTeSimp, 4.00, false}, {TModeloCTe::moCTe, 3.00, false},
  };
  for (const Caso& caso : casos) {
    // Model times ten plus layout keeps the two ordinary CT-e rows apart, since they differ only
    // in the last digit (4 and 3).
    SCOPED_TRACE(static_cast<int>(caso.modelo) * 10 + static_cast<int>(caso.versao));
    TCTe c = Documento(caso.modelo, caso.versao);
    c.imp.vTotDFe = 112;
    c.imp.vTotTrib = M("20.5");
    c.imp.infAdFisco = "FISCO";
    std::string imp = Elemento(Escrever(c).Xml, "imp");
    EXPECT_TRUE(Contem(imp, "</ICMS><vTotTrib>20.50</vTotTrib><infAdFisco>FISCO</infAdFisco>"));
    // The fragment includes the closing tag of imp, so it also fixes the total as the last element
    // of the group.
    EXPECT_EQ(Contem(imp, "<vTotDFe>112.00</vTotDFe></imp>"), caso.escreve) << imp;
  }
}

TEST(CTeXmlWriterValoresTest, TaxReformGroup) {
  // Sets a minimal group in which base 100 at 0.1% gives 0.10 and at 0.9% gives 0.90. It
  // overwrites only these fields, so anything else a test has put in the group survives a second
  // call.
  auto preencher = [](TCTe& c, TCSTIBSCBS cst) {
    TIBSCBS& t = c.imp.IBSCBS;
    t.CST = cst;
    t.cClassTrib = "000001";
    t.gIBSCBS.vBC = 100;
    t.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    t.gIBSCBS.gIBSUF.vIBSUF = 0.1;
    t.gIBSCBS.gIBSMun.pIBSMun = 0;
    t.gIBSCBS.gIBSMun.vIBSMun = 0;
    t.gIBSCBS.vIBS = 0.1;
    t.gIBSCBS.gCBS.pCBS = 0.9;
    t.gIBSCBS.gCBS.vCBS = 0.9;
  };
  TCTe c = Documento();
  preencher(c, TCSTIBSCBS::cst000);
  // Rates carry four decimals and values two. The municipal share is written although its rate and
  // value are zero.
  EXPECT_EQ(Elemento(Escrever(c).Xml, "IBSCBS"),
            "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>100.00</vBC><gIBSUF><pIBSUF>0.1000"
            "</pIBSUF><vIBSUF>0.10</vIBSUF></gIBSUF><gIBSMun><pIBSMun>0.0000</pIBSMun><vIBSMun>0.00</vIBSMun>"
            "</gIBSMun><vIBS>0.10</vIBS><gCBS><pCBS>0.9000</pCBS><vCBS>0.90</vCBS></gCBS></gIBSCBS></IBSCBS>");

  c.imp.IBSCBS.cClassTrib.clear();
  // Without a classification code the whole group is dropped, even though the CST and the values
  // are still filled.
  EXPECT_EQ(Elemento(Escrever(c).Xml, "IBSCBS"), "");

  // The situations with values differ between the CT-e OS and the others.
  TCTe os = Documento(TModeloCTe::moCTeOS);
  preencher(os, TCSTIBSCBS::cst200);
  // This call also puts back the classification code cleared above, without which the checks on
  // this document would find no group.
  preencher(c, TCSTIBSCBS::cst200);
  EXPECT_FALSE(Contem(Elemento(Escrever(os).Xml, "IBSCBS"), "gIBSCBS"));
  // Situation 200 carries values in the ordinary CT-e but not in the CT-e OS, while 410 carries
  // them in the OS, so a document must be judged by its own model's list.
  EXPECT_TRUE(Contem(Elemento(Escrever(c).Xml, "IBSCBS"), "gIBSCBS"));
  preencher(os, TCSTIBSCBS::cst410);
  EXPECT_TRUE(Contem(Elemento(Escrever(os).Xml, "IBSCBS"), "gIBSCBS"));

  // Only layout 4.00 has it.
  TCTe v3 = Documento(TModeloCTe::moCTe, 3.00);
  preencher(v3, TCSTIBSCBS::cst000);
  EXPECT_FALSE(Contem(Escrever(v3).Xml, "IBSCBS"));

  // Government purchase: the reduction goes into every share; the government's own rates need
  // an entity.
  preencher(c, TCSTIBSCBS::cst000);
  // The reduction alone makes gRed appear inside the shares. The zeros expected in it are the
  // share's own fields; the 10 set here is not copied into them.
  c.ide.gCompraGov.pRedutor = 10;
  c.imp.IBSCBS.gIBSCBS.gTribCompraGov.pAliqIBSUF = 0.09;
  std::string grupo = Elemento(Escrever(c).Xml, "gIBSCBS");
  EXPECT_TRUE(Contem(grupo, "<gIBSMun><pIBSMun>0.0000</pIBSMun><gRed><pRedAliq>0.0000</pRedAliq><pAliqEfet>0.0000"
                            "</pAliqEfet></gRed><vIBSMun>0.00</vIBSMun></gIBSMun>"));
  // The government's rate of 0.09 is already filled, but no entity has been chosen yet, so its
  // group stays out.
  EXPECT_FALSE(Contem(grupo, "gTribCompraGov"));
  c.ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgMunicipios;
  // Naming the entity is the only change since the previous check. The group follows gCBS and
  // includes amounts that are still zero.
  EXPECT_TRUE(Contem(Elemento(Escrever(c).Xml, "gIBSCBS"),
                     "</gCBS><gTribCompraGov><pAliqIBSUF>0.0900</pAliqIBSUF><vTribIBSUF>0.00</vTribIBSUF>"));

  // Deferment, return, regular taxation, reversal and donation.
  TCTe d = Documento(TModeloCTe::moCTeSimp);
  preencher(d, TCSTIBSCBS::cst400);
  TIBSCBS& t = d.imp.IBSCBS;
  t.indDoacao = TIndicadorEx::tieSim;
  // 5% of the CBS value 0.90 is 0.045, given here as 0.05.
  t.gIBSCBS.gCBS.gDif = {5, 0.05};
  t.gIBSCBS.gCBS.gDevTrib.vDevTrib = 0.01;
  // Filled by position: the regular CST, its classification code, then the rates and values, of
  // which the first lands in pAliqEfetRegIBSUF.
  t.gIBSCBS.gTribRegular = {TCSTIBSCBS::cst200, "200001", 0.05, 0.05, 0.03, 0.03, 0.5, 0.5};
  t.gEstornoCred = {123456.78, 0.2};
  TEscrito r = Escrever(d);
  std::string ibs = Elemento(r.Xml, "IBSCBS");
  EXPECT_TRUE(Contem(ibs, "<cClassTrib>000001</cClassTrib><indDoacao>1</indDoacao><gIBSCBS>"));
  EXPECT_TRUE(Contem(ibs, "<gCBS><pCBS>0.9000</pCBS><gDif><pDif>5.0000</pDif><vDif>0.05</vDif></gDif><gDevTrib>"
                          "<vDevTrib>0.01</vDevTrib></gDevTrib><vCBS>0.90</vCBS></gCBS><gTribRegular><CSTReg>200"
                          "</CSTReg><cClassTribReg>200001</cClassTribReg><pAliqEfetRegIBSUF>0.0500"));
  EXPECT_TRUE(Contem(ibs, "</gIBSCBS><gEstornoCred><vIBSEstCred>123456.78</vIBSEstCred><vCBSEstCred>0.20"
                          "</vCBSEstCred></gEstornoCred></IBSCBS>"));
  // Both reversal values have thirteen integer digits in the schema, as in the NF-e.
  EXPECT_EQ(r.Alertas, "");
}

// A code the layout allows and the table lacks was read and kept as text: the document is
// written back with its own code and its values, not without its tax-reform group.
TEST(CTeXmlWriterValoresTest, TaxReformCodesTheTableLacksAreWrittenBackAsRead) {
  // Both codes take the same route: the enumeration stays at cstNenhum and the text beside it
  // holds what was read. The regular-taxation text is kept in the outer group, next to CSTTexto,
  // not inside gTribRegular.
  TCTe c = Documento();
  TIBSCBS& t = c.imp.IBSCBS;
  t.CST = TCSTIBSCBS::cstNenhum;
  t.CSTTexto = "100";
  t.cClassTrib = "100001";
  t.gIBSCBS.vBC = 1;
  t.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cstNenhum;
  t.CSTRegTexto = "101";
  t.gIBSCBS.gTribRegular.cClassTribReg = "101001";
  const std::string grupo = Elemento(Escrever(c).Xml, "IBSCBS");
  EXPECT_TRUE(Contem(grupo, "<CST>100</CST><cClassTrib>100001</cClassTrib><gIBSCBS><vBC>1.00</vBC>")) << grupo;
  EXPECT_TRUE(Contem(grupo, "<gTribRegular><CSTReg>101</CSTReg><cClassTribReg>101001</cClassTribReg>")) << grupo;

  // Without a code of either kind there is no group, as before.
  t.CSTTexto.clear();
  // The main code decides: the regular code's text and the classification codes are still filled,
  // yet nothing is written.
  EXPECT_EQ(Elemento(Escrever(c).Xml, "IBSCBS"), "");
}

// The shared document fills vPrest, total and imp for each model, so what is missing from the text
// was left out by the writer and not for lack of data.
TEST(CTeXmlWriterValoresTest, SimplifiedCTeEndsItsValuesWithTheTotals) {
  TCTe simp = Documento(TModeloCTe::moCTeSimp);
  std::string xml = Escrever(simp).Xml;
  // One unbroken fragment fixes the order from the taker through cargo, modal and taxes; a new
  // element between them would break it.
  EXPECT_TRUE(Contem(xml, "</toma><infCarga><vCarga>5000.00</vCarga><proPred>MOVEIS</proPred></infCarga>"
                          "<infModal versaoModal=\"4.00\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal><imp><ICMS>"));
  EXPECT_TRUE(Contem(xml, "</imp><total><vTPrest>100.00</vTPrest><vTRec>100.00</vTRec></total>"));
  EXPECT_FALSE(Contem(xml, "<vPrest>"));
  TCTe cte = Documento();
  xml = Escrever(cte).Xml;
  EXPECT_FALSE(Contem(xml, "<total>"));
  EXPECT_TRUE(Contem(xml, "</dest><vPrest>"));
  TCTe gtve = Documento(TModeloCTe::moGTVe);
  xml = Escrever(gtve).Xml;
  // The GTV-e carries neither taxes nor service values, although both are filled in the document.
  EXPECT_FALSE(Contem(xml, "<imp>"));
  EXPECT_FALSE(Contem(xml, "<vPrest>"));
}
