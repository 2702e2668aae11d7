/*
 * Checks the reader of the national NFS-e layout, alone and against the writer, with GoogleTest. A
 * test takes a fixture file or a DPS the writer has just made, often swaps pieces of its text,
 * reads it into a TNFSe and then either compares fields or writes the note again and compares the
 * two texts. The fixture class carries the provider, the small city table and the alerts of the
 * last reading, which its read and write helpers share. Round trips over foreign documents compare
 * the canonical infDPS, so layout between tags does not count; the writer's own documents must
 * come back byte for byte.
 */
#include "nfse/providers/nacional/NFSeR_PadraoNacional.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <functional>
#include <string>

#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/C14NSubarvore.h"
#include "nfse/providers/nacional/NFSeW_PadraoNacional.h"
#include "nfse/providers/nacional/NacionalTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

namespace {

std::string FixtureNacional(const std::string& nome) {
  return tarvo::teste::ReadTestFile(tarvo::teste::SourceDir() + "/tests/nfse/providers/nacional/fixtures/" + nome);
}

// GoogleTest builds a new object for each TEST_F, so the provider, the table and the alerts start
// fresh in each test. Within one test they are shared by all calls of Ler and Escrever.
class LeitorNacional : public ::testing::Test {
protected:
  // Each section is a city code holding its name and state. Just these two cities are known:
  // 3550308 gives São Paulo/SP, while a code such as 9999999 finds nothing, which one case of
  // DpsRules relies on.
  LeitorNacional() {
    cidades.SetStrings({"[3550308]", "Nome=São Paulo", "UF=SP", "[4106902]", "Nome=Curitiba", "UF=PR"});
  }

  // Reads the text into a fresh note and returns it. An exception thrown by LerXml is not caught
  // here, so it passes on to the caller.
  TNFSe Ler(const std::string& xml) {
    TNFSe n;
    auto r = TNFSeRClass::Criar<TNFSeR_PadraoNacional>(provedor.get());
    // The reader fills the note through this pointer, so the note is declared before the reader
    // and is still alive when the reader is destroyed. The note and the table must both be set
    // before LerXml runs.
    r->NFSe = &n;
    r->IniParams = &cidades;
    r->SetArquivo(xml);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a note.
    EXPECT_TRUE(r->LerXml());
    // Replaces the former list instead of adding to it. A test that reads twice must check the
    // first document's alerts before the second reading.
    alertas = r->ListaDeAlertas;
    return n;
  }

  // Writes the note with the settings the tests compare against. The note is taken by non-const
  // reference because the writer works on it through a pointer. With comAcentos false the writer
  // keeps its own setting, which removes accents: "técnico" comes out as "tecnico".
  std::string Escrever(TNFSe& n, TVersaoNFSe versao = TVersaoNFSe::ve101, bool comAcentos = false) {
    auto w = TNFSeWClass::Criar<TNFSeW_PadraoNacional>(provedor.get());
    w->NFSe = &n;
    w->VersaoNFSe = versao;
    // The calendar is kept by the shared provider and stays there after the call. It is set again
    // at each writing, so a 1.00 document written after a 1.01 one does not run with the wrong
    // version's calendar.
    provedor.Componente->SetCalendario(&CalendarioDaVersao(versao));
    // Fixed to homologation so that a document read from production shows whether its own tpAmb
    // survives the writing.
    w->Ambiente = TZUReTipoAmbiente::taHomologacao;
    w->Opcoes().QuebraLinha = "|";
    if (comAcentos) w->Opcoes().RetirarAcentos = false;
    EXPECT_TRUE(w->GerarXml());
    // Blanks at the end of the text are dropped, so two writings can be compared as plain strings.
    return TrimRight(w->Document().Xml());
  }

  // The full note as the writer puts it, for the cases to change.
  std::string DpsCompleta() {
    // Needs a named variable, since a temporary does not bind to the non-const reference Escrever
    // takes.
    TNFSe n = NotaCompleta();
    return Escrever(n);
  }

  TProvedorNacional provedor;
  // Readers get the address of this table, so it has to outlive them; as a member it lasts for the
  // whole test.
  TZUReIniFile cidades;
  // What the last call of Ler reported, in the reader's order; empty when that document raised
  // nothing.
  std::vector<std::string> alertas;
};

// Walks the siblings and, for each, its children before the next one, so the first infDPS in
// document order is returned whatever its depth. That finds it both directly under a DPS and deep
// inside an NFS-e. The name is compared without a prefix, because libxml2 keeps the namespace
// apart from the node's name. A null start gives null.
xmlNode* ElementoInfDPS(xmlNode* no) {
  for (; no; no = no->next) {
    if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST "infDPS")) return no;
    if (xmlNode* r = ElementoInfDPS(no->children)) return r;
  }
  return nullptr;
}

// The canonical form of the text's infDPS, the blanks that only lay out its tags left out;
// empty without one.
std::string InfDPSCanonico(const std::string& xml) {
  std::string r;
  // NOBLANKS drops the text nodes that hold nothing but layout, which would otherwise become part
  // of the canonical form and make an indented document differ from a compact one. NONET keeps the
  // parser from fetching anything over the network.
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (!doc) return r;
  // The node belongs to the document, so the canonical text must be finished before xmlFreeDoc
  // releases the tree. The result is a string of its own and survives it.
  if (xmlNode* inf = ElementoInfDPS(xmlDocGetRootElement(doc))) CanonicalizarSubarvore(doc, inf, nullptr, r);
  xmlFreeDoc(doc);
  return r;
}

// Documents written by other issuers (laid out with tabs and line breaks inside the tags, in
// production, with the tax reform's codes the table lacks and zeros written) and the project's
// NFS-e: read and written back, the DPS says the same and still validates against the
// published schema. The writer is set to homologation: the document's own tpAmb wins.
TEST_F(LeitorNacional, ReadDocumentsAreWrittenBackAsTheySayFuso) {
  const struct {
    const char* Arquivo;
    TVersaoNFSe Versao;
    const char* Schema;
    // False for the fixture that is an NFS-e: the schema check is made for a DPS, so there just
    // the DPS written back is validated.
    bool ValidarOriginal;
  } casos[] = {
      {"dps-emissor-externo_v1.01.xml", TVersaoNFSe::ve101, "1.01", true},
      {"dps-tribfed-vazio_v1.00.xml", TVersaoNFSe::ve100, "1.00", true},
      // The NFS-e's DPS (the whole is no DPS to validate); its provider states a name of its
      // own and neither phone nor e-mail, which the issuer has.
      {"nfse_v1.01.xml", TVersaoNFSe::ve101, "1.01", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    const std::string original = FixtureNacional(c.Arquivo);
    if (c.ValidarOriginal) {
      // The check gives the validation errors as text, empty for a valid document, so comparing
      // with "" prints the messages when it fails.
      ASSERT_EQ(ErrosDeSchemaDPS(original, c.Schema), "");
    }
    const std::string canonico = InfDPSCanonico(original);
    // Two empty strings would compare as equal, so a document whose infDPS is not found has to
    // stop the test before the comparison.
    ASSERT_FALSE(canonico.empty());
    TNFSe n = Ler(original);
    // Accents are kept by the writer's setting.
    const std::string escrito = Escrever(n, c.Versao, true);
    // What stands outside infDPS is not compared. The whole written text goes into the failure
    // message, because the canonical form alone is hard to relate to the writer's output.
    EXPECT_EQ(InfDPSCanonico(escrito), canonico) << escrito;
    EXPECT_EQ(ErrosDeSchemaDPS(escrito, c.Schema), "") << escrito;
  }
}

// A DPS with every element the 1.01 schema has, and each branch of each choice in turn: read and
// written back, its infDPS is the same in canonical form and still passes xmllint against the
// published package. Zeros it states (pDR, tpImunidade, vRedBCBM, gDif) are written again,
// elements it leaves out stay out.
TEST_F(LeitorNacional, EveryElementOfTheLayoutIsWrittenBackReescrita) {
  using Trocas = std::vector<std::pair<std::string, std::string>>;
  // This and the other texts to be swapped out must match the fixture byte for byte, line break
  // and indentation included. If the fixture is laid out anew, they have to follow.
  const std::string obra = "<inscImobFisc>INSC-2026-77</inscImobFisc>\n        <cObra>OBRA-77</cObra>";
  const std::string evento = "<idAtvEvt>EVT-1</idAtvEvt>";
  // Closes an end element that it does not open. The user puts the opening tag and one of the two
  // alternatives before it: a CEP for an address in the country, or the endExt group for one
  // abroad.
  const std::string enderecoSimples =
      "<xLgr>Rua das Obras</xLgr><nro>5</nro><xCpl>Lote 3</xCpl><xBairro>Centro</xBairro></end>";
  const std::string exterior =
      "<end><endExt><cEndPost>10001</cEndPost><xCidade>New York</xCidade><xEstProvReg>NY</xEstProvReg></endExt>" +
      enderecoSimples;
  const std::string deducao = "<pDR>0.00</pDR>";
  // Wraps one way of naming a document in the fields that each deduction entry repeats. The case
  // that uses it calls it six times, once per alternative. The zero in vDeducaoReducao also has to
  // come back as written.
  auto documento = [](const std::string& escolha) {
    return "<docDedRed>" + escolha +
           "<tpDedRed>99</tpDedRed><xDescOutDed>Repasse</xDescOutDed><dtEmiDoc>2026-04-02</dtEmiDoc>"
           "<vDedutivelRedutivel>100.00</vDedutivelRedutivel><vDeducaoReducao>0.00</vDeducaoReducao></docDedRed>";
  };
  const std::string bm = "<vRedBCBM>0.00</vRedBCBM>";
  const std::string totais =
      "<vTotTrib>\n            <vTotTribFed>61.50</vTotTribFed>\n            <vTotTribEst>0.00</vTotTribEst>\n"
      "            <vTotTribMun>30.00</vTotTribMun>\n          </vTotTrib>";
  const std::string gDif =
      "<gDif>\n              <pDifUF>0.00</pDifUF>\n              <pDifMun>0.00</pDifMun>\n"
      "              <pDifCBS>0.00</pDifCBS>\n            </gDif>";
  const std::string imovel = "<cCIB>AB12CD34</cCIB>";
  const std::string reembolso =
      "<dFeNacional>\n              <tipoChaveDFe>1</tipoChaveDFe>\n"
      "              <chaveDFe>35260311222333000181550010000001231000001234</chaveDFe>\n            </dFeNacional>";
  const std::string fornecedor = "<CNPJ>11222333000181</CNPJ>\n              <xNome>Fornecedor";
  const struct {
    const char* nome;
    // Applied in order, each swap to the result of the one before. In "parties by their other
    // identities" the third swap turns a NIF into CNPJ 11444777000161, a number the recipient
    // already has; the fourth therefore includes the start of the recipient's name, so that it
    // matches the recipient and not the CNPJ just put in.
    Trocas trocas;
  } casos[] = {
      {"every group, one branch each", {}},
      {"work by its CIB", {{obra, "<inscImobFisc>INSC-2026-77</inscImobFisc><cCIB>12345678</cCIB>"}}},
      {"work by its code alone", {{obra, "<cObra>OBRA-77</cObra>"}}},
      {"work by its CEP", {{obra, "<end><CEP>01310100</CEP>" + enderecoSimples}}},
      {"work abroad, with its registration", {{obra, "<inscImobFisc>INSC-9</inscImobFisc>" + exterior}}},
      {"event by its CEP", {{evento, "<end><CEP>01310100</CEP>" + enderecoSimples}}},
      {"event abroad", {{evento, exterior}}},
      {"service abroad", {{"<cLocPrestacao>3550308</cLocPrestacao>", "<cPaisPrestacao>AR</cPaisPrestacao>"}}},
      {"deduction percentage", {{deducao, "<pDR>5.00</pDR>"}}},
      {"deduction value", {{deducao, "<vDR>0.00</vDR>"}}},
      {"deduction documents of every kind",
       {{deducao,
         "<documentos>" + documento("<chNFSe>35503082211222333000181000000000000126030000012345</chNFSe>") +
             documento("<chNFe>35260311222333000181550010000001231000001234</chNFe>") +
             documento("<NFSeMun><cMunNFSeMun>4106902</cMunNFSeMun><nNFSeMun>000000000004567</nNFSeMun>"
                       "<cVerifNFSeMun>AB12CD</cVerifNFSeMun></NFSeMun>") +
             documento("<NFNFS><nNFS>0000123</nNFS><modNFS>000000000000001</modNFS><serieNFS>A1</serieNFS></NFNFS>") +
             documento("<nDocFisc>Recibo 9</nDocFisc>") + documento("<nDoc>Nota de debito 3</nDoc>") + "</documentos>"}}},
      {"immunity stated otherwise, no withholding of the Simples", {{"<tpImunidade>0</tpImunidade>", "<tpImunidade>3</tpImunidade>"}}},
      {"no immunity stated", {{"<tpImunidade>0</tpImunidade>", ""}}},
      {"benefit as a percentage", {{bm, "<pRedBCBM>10.00</pRedBCBM>"}}},
      {"benefit as a value", {{bm, "<vRedBCBM>12.50</vRedBCBM>"}}},
      {"benefit without a reduction", {{bm, ""}}},
      {"total taxes as percentages",
       {{totais, "<pTotTrib><pTotTribFed>4.10</pTotTribFed><pTotTribEst>0.00</pTotTribEst>"
                 "<pTotTribMun>2.00</pTotTribMun></pTotTrib>"}}},
      {"total taxes not informed", {{totais, "<indTotTrib>0</indTotTrib>"}}},
      {"total taxes of the Simples", {{totais, "<pTotTribSN>0.00</pTotTribSN>"}}},
      {"parties by their other identities",
       {{"DPS355030821122233300018100001", "DPS355030810001234567890900001"},
        {"<CNPJ>11222333000181</CNPJ>\n      <CAEPF>", "<CPF>12345678909</CPF>\n      <CAEPF>"},
        {"<CPF>12345678909</CPF>\n      <CAEPF>98765432109876", "<cNaoNIF>1</cNaoNIF>\n      <CAEPF>98765432109876"},
        {"<NIF>US123456789</NIF>", "<CNPJ>11444777000161</CNPJ>"},
        {"<CNPJ>11444777000161</CNPJ>\n        <xNome>Destinatario", "<NIF>AR20123456789</NIF>\n        <xNome>Destinatario"},
        {fornecedor, "<cNaoNIF>2</cNaoNIF>\n              <xNome>Fornecedor"}}},
      {"recipient by CPF, abroad",
       {{"<CNPJ>11444777000161</CNPJ>", "<CPF>12345678909</CPF>"},
        {"<endNac>\n            <cMun>3550308</cMun>\n            <CEP>01001000</CEP>\n          </endNac>",
         "<endExt><cPais>AR</cPais><cEndPost>C1002</cEndPost><xCidade>Buenos Aires</xCidade>"
         "<xEstProvReg>BA</xEstProvReg></endExt>"},
        {fornecedor, "<NIF>AR20123456789</NIF>\n              <xNome>Fornecedor"}}},
      {"property by its CEP", {{imovel, "<end><CEP>01310100</CEP>" + enderecoSimples}}},
      {"property abroad", {{"<inscImobFisc>IMOB-55</inscImobFisc>\n        " + imovel, exterior}}},
      {"refund of another fiscal document, by CPF",
       {{reembolso, "<docFiscalOutro><cMunDocFiscal>4106902</cMunDocFiscal><nDocFiscal>77</nDocFiscal>"
                    "<xDocFiscal>Nota municipal</xDocFiscal></docFiscalOutro>"},
        {fornecedor, "<CPF>12345678909</CPF>\n              <xNome>Fornecedor"}}},
      {"refund of another document", {{reembolso, "<docOutro><nDoc>12</nDoc><xDoc>Recibo</xDoc></docOutro>"}}},
      {"deferral stated", {{gDif, "<gDif><pDifUF>10.00</pDifUF><pDifMun>0.00</pDifMun><pDifCBS>5.50</pDifCBS></gDif>"}}},
      {"no deferral", {{gDif, ""}}},
      {"an escaped ampersand", {{"<xNome>Fulana de Tal</xNome>", "<xNome>Fulana &amp; Filhos</xNome>"}}},
      {"complementary data without the order",
       {{"<xPed>PED-2026-15</xPed>", ""},
        {"<gItemPed>\n          <xItemPed>1</xItemPed>\n          <xItemPed>2A</xItemPed>\n        </gItemPed>", ""}}},
  };
  // The identifier carries the provider's identity, so a case that changes the provider must
  // change it too. In DPS355030821122233300018100001 the city 3550308 is followed by 2 and the
  // CNPJ 11222333000181; for the CPF it becomes 1 and 00012345678909, padded with zeros to
  // fourteen digits.
  const std::string base = FixtureNacional("dps-todos-os-grupos_v1.01.xml");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case starts from the untouched base, so swaps of one case never reach the next.
    std::string original = base;
    for (const auto& [de, para] : c.trocas) {
      // A swap whose text is not there would leave the document as it was, and the case would pass
      // while testing nothing new.
      ASSERT_NE(original.find(de), std::string::npos) << de;
      original = StringReplace(original, de, para);
    }
    // The changed document must be valid before it is read. A later failure then points at the
    // reader or the writer and not at a badly built case.
    ASSERT_EQ(ErrosXmllintDPS(original, "1.01"), "") << original;
    TNFSe n = Ler(original);
    const std::string escrito = Escrever(n, TVersaoNFSe::ve101, true);
    EXPECT_EQ(InfDPSCanonico(escrito), InfDPSCanonico(original)) << escrito;
    EXPECT_EQ(ErrosXmllintDPS(escrito, "1.01"), "") << escrito;
  }
}

// What another issuer wrote its own way, within the layout: an emission time in another offset,
// amounts without decimals or with the ones they need, a text with a run of blanks and a blank at
// its end. Read and written back, each says the same, with the writer's accent removal on as
// well as off; an amount changed after reading is written in the form of an issued note, and a
// time changed keeps the offset the DPS wrote.
TEST_F(LeitorNacional, TheFormsADpsWroteAreWrittenBackFuso) {
  // The new emission time is a different instant, not the old one converted: 09:30 at -03:00 is
  // 12:30 UTC, while 12:00 at +01:00 is 11:00 UTC. The text has to come back with its own offset,
  // whatever zone the test runs in.
  const std::pair<const char*, const char*> formas[] = {
      {"<dhEmi>2026-02-20T09:30:00-03:00</dhEmi>", "<dhEmi>2026-02-20T12:00:00+01:00</dhEmi>"},
      {"<vServ>500.00</vServ>", "<vServ>500</vServ>"},
      {"<pAliq>2.00</pAliq>", "<pAliq>2</pAliq>"},
      {"<pAliqPis>0.00</pAliqPis>", "<pAliqPis>0</pAliqPis>"},
      {"<vCofins>15.00</vCofins>", "<vCofins>15</vCofins>"},
      {"<pTotTribSN>5.00</pTotTribSN>", "<pTotTribSN>5</pTotTribSN>"},
      {"<xDescServ>Suporte técnico", "<xDescServ>Suporte  técnico "},
  };
  std::string original = FixtureNacional("dps-emissor-externo_v1.01.xml");
  for (const auto& [de, para] : formas) {
    ASSERT_NE(original.find(de), std::string::npos) << de;
    original = StringReplace(original, de, para);
  }
  // All the replacements together must still satisfy the schema, since the test is about forms the
  // layout allows.
  ASSERT_EQ(ErrosDeSchemaDPS(original, "1.01"), "");
  const std::string canonico = InfDPSCanonico(original);

  TNFSe comAcentos = Ler(original);
  const std::string escrito = Escrever(comAcentos, TVersaoNFSe::ve101, true);
  EXPECT_EQ(InfDPSCanonico(escrito), canonico) << escrito;
  EXPECT_EQ(ErrosDeSchemaDPS(escrito, "1.01"), "") << escrito;

  // Read again from the original, so nothing the first writing may have done to its note can
  // influence this one.
  TNFSe semAcentos = Ler(original);
  // Accent removal may change the letter and nothing else: the double blank and the blank at the
  // end are still expected, as are the amounts without decimals.
  EXPECT_EQ(InfDPSCanonico(Escrever(semAcentos)),
            StringReplace(canonico, "Suporte  técnico ", "Suporte  tecnico "));

  TNFSe alterada = Ler(original);
  // The document said 500 without decimals. Once the value differs from what was read, the written
  // form no longer applies and 600.00 is expected.
  alterada.Servico.Valores.ValorServicos = 600;
  // The date counts in days, so adding 1 moves 20 February to 21 February at the same 12:00, and
  // the offset +01:00 must stay.
  alterada.DataEmissao += 1;
  const std::string reescrito = Escrever(alterada, TVersaoNFSe::ve101, true);
  EXPECT_NE(reescrito.find("<vServ>600.00</vServ>"), std::string::npos) << reescrito;
  EXPECT_NE(reescrito.find("<dhEmi>2026-02-21T12:00:00+01:00</dhEmi>"), std::string::npos) << reescrito;
  // The rate was not touched, so it keeps the form it was read in although other fields of the
  // same note changed.
  EXPECT_NE(reescrito.find("<pAliq>2</pAliq>"), std::string::npos) << reescrito;
}

// A CST of three digits keeps its text and is reported by its path; a known one is not.
TEST_F(LeitorNacional, IbsCbsCodesOutsideTheTableAreKeptAndReported) {
  const std::string original = FixtureNacional("dps-emissor-externo_v1.01.xml");
  TNFSe n = Ler(original);
  const TgIBSCBS& g = n.IBSCBS.valores.trib.gIBSCBS;
  // A code outside the table leaves the enumeration at its "none" value, and the text beside it is
  // what preserves the code for writing.
  EXPECT_EQ(g.CST, TCSTIBSCBS::cstNenhum);
  EXPECT_EQ(g.CSTTexto, "001");
  EXPECT_EQ(g.gTribRegular.CSTRegTexto, "101");
  // Comparing the whole list also proves that nothing else was reported, and that the alerts come
  // in document order, CST before CSTReg.
  EXPECT_EQ(alertas, (std::vector<std::string>{
                         "DPS/infDPS/IBSCBS/valores/trib/gIBSCBS/CST: código 001 fora da tabela de códigos, "
                         "lido e mantido como está",
                         "DPS/infDPS/IBSCBS/valores/trib/gIBSCBS/gTribRegular/CSTReg: código 101 fora da tabela "
                         "de códigos, lido e mantido como está"}));

  TNFSe conhecido = Ler(StringReplace(StringReplace(original, "<CST>001</CST>", "<CST>000</CST>"),
                                      "<CSTReg>101</CSTReg>", "<CSTReg>200</CSTReg>"));
  EXPECT_EQ(conhecido.IBSCBS.valores.trib.gIBSCBS.CST, TCSTIBSCBS::cst000);
  // The text is filled just for codes the table lacks; for a known one the enumeration is enough
  // and the text stays empty.
  EXPECT_EQ(conhecido.IBSCBS.valores.trib.gIBSCBS.CSTTexto, "");
  EXPECT_EQ(conhecido.IBSCBS.valores.trib.gIBSCBS.gTribRegular.CSTReg, TCSTIBSCBS::cst200);
  // Holds because Ler has replaced the two alerts of the first document with the empty list of
  // this one.
  EXPECT_TRUE(alertas.empty());
}

// What the read DPS said beyond the model stays with the read note only: the same values
// issued by the program follow the issuing rules (the environment of the settings, zeros and
// an empty federal group left out, the approximate total by its indicator).
TEST_F(LeitorNacional, IssuingRulesHoldForTheNotesTheProgramIssues) {
  TNFSe n = Ler(FixtureNacional("dps-emissor-externo_v1.01.xml"));
  // Clears what the reader remembers of how the DPS was written and leaves the values of the
  // model. After this the writer treats the note as one the program issues itself.
  n.DPSLida = TDPSLida{};
  const std::string escrito = Escrever(n);
  // With nothing remembered, the environment comes from the writer's setting, homologation, which
  // is written as 2.
  EXPECT_NE(escrito.find("<tpAmb>2</tpAmb>"), std::string::npos);
  EXPECT_EQ(escrito.find("<pAliqPis>"), std::string::npos);
  EXPECT_EQ(escrito.find("<vPis>"), std::string::npos);
  EXPECT_EQ(escrito.find("<pTotTribSN>"), std::string::npos);
  EXPECT_NE(escrito.find("<indTotTrib>0</indTotTrib>"), std::string::npos);
  // The unknown code is still written, because its text is part of the model and not of the
  // cleared DPSLida.
  EXPECT_NE(escrito.find("<CST>001</CST>"), std::string::npos);

  TNFSe vazio = Ler(FixtureNacional("dps-tribfed-vazio_v1.00.xml"));
  vazio.DPSLida = TDPSLida{};
  const std::string semGrupos = Escrever(vazio, TVersaoNFSe::ve100);
  // Searched without angle brackets, so an opening, closing or self-closed tag of the group would
  // each be found.
  EXPECT_EQ(semGrupos.find("tribFed"), std::string::npos);
  EXPECT_EQ(semGrupos.find("vDescCondIncond"), std::string::npos);
}

TEST_F(LeitorNacional, ReadsAnNFSeIntoTheModelWithTheDerivedFigures) {
  const TNFSe n = Ler(FixtureNacional("nfse_v1.01.xml"));
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  const TinfNFSe& i = n.infNFSe;
  EXPECT_EQ(i.ID, "35503082211222333000181000000000000126030000012349");
  EXPECT_EQ(n.CodigoVerificacao, i.ID);
  EXPECT_EQ(n.ChaveAcesso, i.ID);
  EXPECT_EQ(i.nNFSe, "12");
  EXPECT_EQ(n.Numero, "12");
  EXPECT_EQ(i.xLocEmi, "São Paulo");
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 3550308);
  EXPECT_EQ(i.ambGer, TambGer::agSistemaNacional);
  EXPECT_EQ(i.tpEmis, TtpEmis::tePadraoNacional);
  EXPECT_EQ(i.cStat, 100);
  EXPECT_EQ(i.dhProc, EncodeDateTime(2026, 3, 10, 14, 6, 30));
  EXPECT_EQ(i.nDFSe, "4412");
  // 2 percent of the 1000 tax base checked further down.
  EXPECT_DOUBLE_EQ(i.valores.ValorIss, 20);
  EXPECT_DOUBLE_EQ(i.valores.vTotalRet, 25);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 2);

  // The issuer wins over the declaration's provider, which only completes it.
  const TDadosPrestador& p = n.Prestador;
  EXPECT_EQ(p.RazaoSocial, "Prestadora de Serviços Ltda");
  EXPECT_EQ(p.NomeFantasia, "Prestadora");
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(p.IdentificacaoPrestador.CAEPF, "12345678901234");
  EXPECT_EQ(p.Endereco.xMunicipio, "São Paulo");
  EXPECT_EQ(p.Endereco.CEP, "01310100");
  EXPECT_EQ(n.OptanteSN, TOptanteSN::osnOptanteMEEPP);
  EXPECT_EQ(n.RegimeApuracaoSN, TRegimeApuracaoSN::raFederaisSN);
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retSociedadeProfissionais);

  // Made of the city 3550308, the digit 2, the CNPJ 11222333000181, the series 00001 and the
  // number 000000000000123. The series and number checked below are the same ones without their
  // leading zeros.
  EXPECT_EQ(n.InfID.ID, "355030821122233300018100001000000000000123");
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2026, 3, 10, 14, 5, 9));
  EXPECT_EQ(n.Competencia, EncodeDate(2026, 3, 10));
  EXPECT_EQ(n.IdentificacaoRps.Numero, "123");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "1");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  // The name and state come from the city table in the fixture class, looked up by the code
  // 4106902.
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Curitiba");
  EXPECT_EQ(n.Tomador.Endereco.UF, "PR");
  EXPECT_EQ(n.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(n.Servico.Discriminacao, "Desenvolvimento de sistemas\r\nSuporte mensal");
  EXPECT_EQ(n.Servico.xItemListaServico, i.xTribNac);
  EXPECT_EQ(n.Servico.MunicipioPrestacaoServico, "São Paulo/SP");

  // The 1.01 layout holds the free text beside the values.
  EXPECT_EQ(n.OutrasInformacoes,
            "Documento emitido pelo emissor nacional\r\nConsulte em https://www.nfse.gov.br/consulta");
  // The address found in the free text is also put in a field of its own, and the text above keeps
  // it.
  EXPECT_EQ(n.Link, "https://www.nfse.gov.br/consulta");
  EXPECT_EQ(i.IBSCBS.cLocalidadeIncid, 3550308);
  EXPECT_DOUBLE_EQ(i.IBSCBS.totCIBS.gCBS.vCBS, 8.5);
  EXPECT_DOUBLE_EQ(i.IBSCBS.totCIBS.gIBS.gIBSUFTot.vIBSUF, 0.94);

  const TValores& v = n.Servico.Valores;
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  // The 15 of ValorIr is part of this sum and the PIS of 6.5 is not, since the document marks PIS
  // and COFINS as not withheld. The net value below follows as 1000 - 25 = 975.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 25);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 975);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 1000);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 1000);
}

TEST_F(LeitorNacional, TheDeclarationsProviderCompletesTheIssuer) {
  const std::string nfse = FixtureNacional("nfse_v1.01.xml");
  // The element stays but is empty, which must count the same as a missing name.
  const std::string semNome = StringReplace(nfse, "<xNome>Prestadora de Serviços Ltda</xNome>", "<xNome></xNome>");
  EXPECT_EQ(Ler(semNome).Prestador.RazaoSocial, "Outro Nome do Prestador");
  const std::size_t inicio = nfse.find("<emit>");
  // The 7 is the length of the closing tag, so the cut removes the issuer's group completely and
  // leaves well-formed text.
  const std::size_t fim = nfse.find("</emit>") + 7;
  const TNFSe semEmitente = Ler(nfse.substr(0, inicio) + nfse.substr(fim));
  EXPECT_EQ(semEmitente.Prestador.RazaoSocial, "Outro Nome do Prestador");
  // With the issuer gone there is nothing to take a trade name from, so it stays empty, whereas
  // the name, CNPJ and city still come from the declaration.
  EXPECT_EQ(semEmitente.Prestador.NomeFantasia, "");
  EXPECT_EQ(semEmitente.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(semEmitente.Prestador.Endereco.CodigoMunicipio, "3550308");
}

TEST_F(LeitorNacional, WithheldTaxesChangeTheNetValue) {
  const struct {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> trocas;
    // All start from services of 1000 and federal withholdings of 25. Withheld PIS and COFINS add
    // 6.5 + 30, giving 61.5 and a net of 938.5. ISS withheld takes 20 more from the net, 955, but
    // is not counted as federal. Discounts of 10 and 5 give 960. The vLiq of 975.00 in the
    // document is never changed, so these nets can come just from calculation.
    double retencoes, liquido, issRetido;
  } casos[] = {
      {"PIS and COFINS not withheld", {}, 25, 975, 0},
      {"PIS and COFINS withheld", {{"<tpRetPisCofins>2<", "<tpRetPisCofins>1<"}}, 61.5, 938.5, 0},
      {"ISS withheld by the taker", {{"<tpRetISSQN>1<", "<tpRetISSQN>2<"}}, 25, 955, 20},
      {"discounts", {{"<vServPrest>", "<vDescCondIncond><vDescIncond>10</vDescIncond><vDescCond>5</vDescCond>"
                                      "</vDescCondIncond><vServPrest>"}},
       25, 960, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string xml = FixtureNacional("nfse_v1.01.xml");
    // Not checked for a match first, but a swap that found nothing would fail below, since each
    // changed case expects figures other than those of the unchanged document.
    for (const auto& [de, para] : c.trocas) xml = StringReplace(xml, de, para);
    const TValores v = Ler(xml).Servico.Valores;
    EXPECT_DOUBLE_EQ(v.RetencoesFederais, c.retencoes);
    EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, c.liquido);
    EXPECT_DOUBLE_EQ(v.ValorIssRetido, c.issRetido);
  }
}

// A DPS read back and written again gives the same bytes, in every time zone.
TEST_F(LeitorNacional, ReescritaOfTheWritersOwnDps) {
  // The second note covers what the full one may not: a provider identified by CPF, in the other
  // city of the table, with the tax reform group filled in.
  TNFSe reforma = NotaMinima();
  reforma.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678909";
  reforma.Prestador.Endereco.CodigoMunicipio = "4106902";
  reforma.Prestador.Endereco.UF = "PR";
  reforma.IBSCBS.cIndOp = "030101";
  reforma.IBSCBS.indFinal = TindFinal::ifNao;
  reforma.IBSCBS.dest.CNPJCPF = "11222333000181";
  reforma.IBSCBS.dest.xNome = "Destinatario Ltda";
  reforma.IBSCBS.valores.trib.gIBSCBS.CST = TCSTIBSCBS::cst000;
  reforma.IBSCBS.valores.trib.gIBSCBS.cClassTrib = "000001";

  TNFSe completa = NotaCompleta();
  // The description holds a line break, so the trip also proves that the break survives being
  // written, read and written again.
  completa.Servico.Discriminacao = "Desenvolvimento de sistemas\r\nSuporte mensal";
  for (TNFSe* n : {&completa, &reforma}) {
    const std::string primeira = Escrever(*n);
    TNFSe lida = Ler(primeira);
    // A DPS on its own is classed as an RPS, in contrast to the NFS-e fixture, which gives
    // txmlNFSe.
    EXPECT_EQ(lida.tpXML, TtpXML::txmlRPS);
    EXPECT_EQ(Escrever(lida), primeira);
  }
  // Layout 1.00 with the event's own names.
  completa.Servico.Evento.idAtvEvt = "EVT-1";
  // Version 1.00 calls the event's description desc. Without the check that the tag is there, a
  // writer and reader that both skipped the event would still agree.
  const std::string v100 = Escrever(completa, TVersaoNFSe::ve100);
  ASSERT_NE(v100.find("<desc>Feira de Tecnologia</desc>"), std::string::npos);
  TNFSe lida = Ler(v100);
  EXPECT_EQ(lida.Servico.Evento.idAtvEvt, "EVT-1");
  EXPECT_EQ(Escrever(lida, TVersaoNFSe::ve100), v100);
}

// Each case changes the writer's full DPS and checks what the reader makes of it.
TEST_F(LeitorNacional, DpsRules) {
  const struct {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> trocas;
    // Receives the note read from the changed text. It returns nothing, which is what allows fatal
    // assertions inside it; those leave just the function itself, not the whole test.
    std::function<void(const TNFSe&)> verificar;
  } casos[] = {
      {"read on its own: no derived figures, texts begin with a line break",
       {},
       [](const TNFSe& n) {
         // The net value and the withheld ISS stay at zero because a DPS alone carries no computed
         // figures, even though the flag checked below says that the ISS is withheld.
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 0);
         EXPECT_EQ(n.Servico.Valores.ValorIssRetido, 0);
         EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
         EXPECT_EQ(n.OutrasInformacoes,
                   "\r\nChave da NFSe Substituida: 35503082211222333000181000000000000126030000012345"
                   "\r\nPagamento em 30 dias");
         // Taken out of the replaced note's key: in its fifty digits, numbers 24 to 36 are
         // 0000000000001, after 35503082211222333000181 and before 26030000012345.
         EXPECT_EQ(n.NfseSubstituida, "0000000000001");
         EXPECT_EQ(n.Servico.xItemListaServico, "Análise e desenvolvimento de sistemas.");
         EXPECT_EQ(n.Prestador.Endereco.CodigoMunicipio, "3550308");
         EXPECT_EQ(n.Prestador.Endereco.UF, "SP");
       }},
      {"short replaced key",
       {{"35503082211222333000181000000000000126030000012345", "35503082211222333000"}},
       [](const TNFSe& n) {
         // Twenty digits are too few to hold the number, so it stays empty, but the key is still
         // quoted as it came in the free text.
         EXPECT_EQ(n.NfseSubstituida, "");
         EXPECT_NE(n.OutrasInformacoes.find("Chave da NFSe Substituida: 35503082211222333000"), std::string::npos);
       }},
      {"taker with NIF",
       {},
       [](const TNFSe& n) {
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.Nif, "US123456789");
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.cNaoNIF, TNaoNIF::tnnNaoInformado);
         // The layout's two-letter US is turned into the numeric code of the model. A country that
         // is not known, such as XX in the next case, gives 0 and no error.
         EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 2496);
         EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "New York");
         EXPECT_EQ(n.Tomador.Endereco.UF, "NY");
         // For an address abroad the foreign postal code and region go into the same fields that
         // hold the CEP and the state of a local one.
         EXPECT_EQ(n.Tomador.Endereco.CEP, "10001");
       }},
      {"taker dispensed of NIF, country unknown",
       {{"<NIF>US123456789</NIF>", "<cNaoNIF>1</cNaoNIF>"}, {"<cPais>US</cPais>", "<cPais>XX</cPais>"}},
       [](const TNFSe& n) {
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.cNaoNIF, TNaoNIF::tnnDispensado);
         EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 0);
       }},
      {"intermediary's city from the table; the supplier's is not looked up",
       {},
       [](const TNFSe& n) {
         EXPECT_EQ(n.Intermediario.Endereco.xMunicipio, "Curitiba");
         EXPECT_EQ(n.Intermediario.Endereco.UF, "PR");
         const TDocDeducaoCollectionItem& d = *n.Servico.Valores.DocDeducao.Items(0);
         EXPECT_EQ(d.fornec.RazaoSocial, "Fornecedor de Materiais");
         EXPECT_EQ(d.fornec.Endereco.CodigoMunicipio, "3550308");
         // The code 3550308 is in the city table, so the empty name shows that no lookup is made
         // for a supplier and not that one failed.
         EXPECT_EQ(d.fornec.Endereco.xMunicipio, "");
       }},
      {"deduction documents in order",
       {{"</documentos>",
         "<docDedRed><nDoc>77</nDoc><tpDedRed>1</tpDedRed><dtEmiDoc>2026-01-01</dtEmiDoc>"
         "<vDedutivelRedutivel>1.50</vDedutivelRedutivel><vDeducaoReducao>1</vDeducaoReducao></docDedRed></documentos>"}},
       [](const TNFSe& n) {
         const TDocDeducaoCollection& l = n.Servico.Valores.DocDeducao;
         // The writer's DPS has two documents and the swap appends a third. Fatal, because the
         // lines below reach for entries that a shorter list would not have.
         ASSERT_EQ(l.Count(), 3);
         EXPECT_EQ(l.Items(0)->chNFe, "35260311222333000181550010000001231000001234");
         EXPECT_EQ(l.Items(1)->NFSeMun.cVerifNFSeMun, "AB12CD");
         EXPECT_EQ(l.Items(1)->tpDedRed, TtpDedRed::drOutrasDeducoes);
         EXPECT_EQ(l.Items(2)->nDoc, "77");
         EXPECT_DOUBLE_EQ(l.Items(2)->vDedutivelRedutivel, 1.5);
         // The appended entry names no supplier, and nothing of an earlier entry's supplier may
         // show up in it.
         EXPECT_EQ(l.Items(2)->fornec.RazaoSocial, "");
       }},
      {"road toll: double, single and absent wheels",
       {{"<infoCompl>", "<explRod><categVeic>02</categVeic><nEixos>3</nEixos><rodagem>2</rodagem></explRod><infoCompl>"}},
       [](const TNFSe& n) {
         EXPECT_EQ(n.Servico.ExplRod.rodagem, Trodagem::trDupla);
         EXPECT_EQ(n.Servico.ExplRod.categVeic, TcategVeic::cvCaminhao);
         EXPECT_EQ(n.Servico.ExplRod.nEixos, 3);
       }},
      {"absent wheels",
       {{"<infoCompl>", "<explRod><nEixos>3</nEixos></explRod><infoCompl>"}},
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.ExplRod.rodagem, Trodagem::trSimples); }},
      {"place of service the table does not know",
       {{"<cLocPrestacao>3550308</cLocPrestacao>", "<cLocPrestacao>9999999</cLocPrestacao>"}},
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.MunicipioPrestacaoServico, "/"); }},
      {"federal group without PIS and COFINS",
       {{"<piscofins><CST>01</CST><vBCPisCofins>1000.00</vBCPisCofins><pAliqPis>0.65</pAliqPis>"
         "<pAliqCofins>3.00</pAliqCofins><vPis>6.50</vPis><vCofins>30.00</vCofins><tpRetPisCofins>2</tpRetPisCofins>"
         "</piscofins>",
         ""}},
       [](const TNFSe& n) {
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorPis, 0);
         // Stands in the same federal group as the removed element, so its absence must not stop
         // the rest of the group from being read.
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIr, 15);
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorInss, 0);
       }},
      {"work and event addresses",
       {{"<obra><cObra>OBRA-77</cObra></obra>",
         "<obra><end><CEP>01001000</CEP><endExt><cEndPost>10001</cEndPost><xCidade>New York</xCidade>"
         "<xEstProvReg>NY</xEstProvReg></endExt><xLgr>Broadway</xLgr><nro>1</nro><xBairro>Downtown</xBairro></end>"
         "</obra>"}},
       [](const TNFSe& n) {
         // The address carries both a CEP, 01001000, and a foreign postal code, 10001; the foreign
         // one wins.
         EXPECT_EQ(n.ConstrucaoCivil.Endereco.CEP, "10001");
         EXPECT_EQ(n.ConstrucaoCivil.Endereco.xMunicipio, "New York");
         // The swap put the address in the place of the work's code, so no code is left to read.
         EXPECT_EQ(n.ConstrucaoCivil.CodigoObra, "");
         EXPECT_EQ(n.Servico.Evento.Endereco.CEP, "01310100");
         EXPECT_EQ(n.Servico.Evento.dtFim, EncodeDate(2026, 3, 3));
         EXPECT_EQ(n.Prestador.Endereco.Endereco, "");
       }},
      {"a malformed date reads as zero",
       {{"<dCompet>2026-03-10</dCompet>", "<dCompet>10 de marco</dCompet>"}},
       [](const TNFSe& n) { EXPECT_EQ(n.Competencia, 0); }},
      {"the word NFSe in the description makes it an NFS-e without its group",
       {{"Suporte mensal", "NFSe complementar"}},
       [](const TNFSe& n) {
         // Once the text is classed as an NFS-e, the number and the description stay empty
         // although the DPS holds them both.
         EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
         EXPECT_EQ(n.IdentificacaoRps.Numero, "");
         EXPECT_EQ(n.Servico.Discriminacao, "");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Written anew for each case, so the swaps do not add up from case to case.
    std::string xml = DpsCompleta();
    for (const auto& [de, para] : c.trocas) {
      // The text searched here is the writer's own output, with no blanks between its tags. A
      // change in the order or number format it writes makes a swap miss, which this stops at
      // once.
      ASSERT_NE(xml.find(de), std::string::npos) << de;
      xml = StringReplace(xml, de, para);
    }
    c.verificar(Ler(xml));
  }
}

// The national layout writes its amounts with a point and two decimals: that form is read, any
// other is refused with the element named.
TEST_F(LeitorNacional, DecimalsInTheLayoutsFormOnly) {
  VerificarNumerosLidos("vLiq", NumerosDeDuasCasasComPonto(), [&](const std::string& vLiq) {
    const std::string xml =
        StringReplace(FixtureNacional("nfse_v1.01.xml"), "<vLiq>975.00</vLiq>", "<vLiq>" + vLiq + "</vLiq>");
    // The amount as read from vLiq is what matters here. The net value in the service's values is
    // calculated and would not show how the text was understood.
    return Ler(xml).infNFSe.valores.ValorLiquidoNfse;
  });
  // One decimal or none is accepted for the rate; a third decimal and a decimal comma have no
  // expected value, which stands for a refusal.
  VerificarNumerosLidos("pAliq", {{"2.5", 2.5}, {"2", 2}, {"2.505", {}}, {"2,50", {}}}, [&](const std::string& p) {
    const std::string xml =
        StringReplace(FixtureNacional("dps-emissor-externo_v1.01.xml"), "<pAliq>2.00</pAliq>", "<pAliq>" + p + "</pAliq>");
    return Ler(xml).Servico.Valores.tribMun.pAliq;
  });
}

TEST_F(LeitorNacional, Failures) {
  // Gives the message of the error, or an empty text when the reading succeeds, so an error that
  // fails to occur shows up as a mismatch. Ler cannot serve here because it lets the exception
  // through.
  auto lerComErro = [&](const std::string& xml) -> std::string {
    TNFSe n;
    auto r = TNFSeRClass::Criar<TNFSeR_PadraoNacional>(provedor.get());
    r->NFSe = &n;
    r->SetArquivo(xml);
    try {
      r->LerXml();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  };
  EXPECT_EQ(lerComErro(""), "Arquivo xml não carregado.");
  // The rest of the document is valid, so the message shows that an unknown code in this field
  // ends the reading, unlike the CST codes, which are kept and reported.
  EXPECT_EQ(lerComErro(StringReplace(DpsCompleta(), "<tpEmit>1</tpEmit>", "<tpEmit>1</tpEmit><cMotivoEmisTI>9</cMotivoEmisTI>")),
            "Valor string inválido para TcMotivoEmisTI: 9");
  // An "&" that starts no reference makes the text no XML: refused where the parser found it,
  // never mended into a name the issuer did not write. The HTML names of letters are no XML
  // either.
  const std::string dps = FixtureNacional("dps-emissor-externo_v1.01.xml");
  ASSERT_NE(dps.find("<xNome>Fulana de Tal</xNome>"), std::string::npos);
  // The wording is libxml2's own and the position is counted in the fixture. Adding or removing
  // lines above this name, or changing its indentation, changes the numbers expected here; the
  // same goes for the description below.
  EXPECT_EQ(lerComErro(StringReplace(dps, "<xNome>Fulana de Tal</xNome>", "<xNome>Fulana & Tal</xNome>")),
            "xmlParseEntityRef: no name (linha 24, coluna 19)");
  EXPECT_EQ(lerComErro(StringReplace(dps, "Suporte técnico", "Suporte t&eacute;cnico")),
            "Entity 'eacute' not defined (linha 32, coluna 33)");
  // An answer that wraps the document is no error: nothing is read.
  TNFSe n = Ler("<resposta><DPS><infDPS><nDPS>5</nDPS></infDPS></DPS></resposta>");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "");
}

}  // namespace

}  // namespace tarvo::nfse::teste
