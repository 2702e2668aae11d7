/*
 * Tests the writer that turns a note into the XML of a national-standard DPS, under layouts 1.00
 * and 1.01. A sample note is built, adjusted in memory and handed to a writer; the resulting text
 * is then compared with expected fragments and, in several tests, checked against the layout's
 * schema. Writing also has side effects the tests rely on: the Id lands in the note itself and
 * field problems land in a list of alerts. A number or series the layout cannot take is different,
 * since it stops the writing with an exception. The last test passes a written DPS through xmlsec1
 * to prove that its Id can carry a signature.
 */
#include "nfse/providers/nacional/NFSeW_PadraoNacional.h"

#include <gtest/gtest.h>

#include <functional>
#include <cstdlib>
#include <regex>
#include <string>

#include "nfse/framework/NFSeIni.h"
#include "nfse/framework/NFSeIniTestSupport.h"
#include "nfse/providers/nacional/NacionalTestSupport.h"

namespace tarvo::nfse::teste {

namespace {

// GoogleTest builds a new fixture for every test, so the provider and the alerts start afresh each
// time. Within one test they are shared by successive calls of Escrever, and the alerts are then
// those of the latest call.
class EscritorNacional : public ::testing::Test {
protected:
  // Writes the note with a new writer and returns the XML without trailing whitespace, so that it
  // can be compared byte for byte. The note is taken by non-const reference because writing stores
  // the generated Id in InfID.ID. Layout 1.01 and the homologation environment are the defaults
  // here, hence the tpAmb of 2 in the expected text.
  std::string Escrever(TNFSe& n, TVersaoNFSe versao = TVersaoNFSe::ve101) {
    auto w = TNFSeWClass::Criar<TNFSeW_PadraoNacional>(provedor.get());
    w->NFSe = &n;
    w->VersaoNFSe = versao;
    // The calendar stays on the provider's component between calls, so it is set again each time.
    // Otherwise a test that writes 1.01 and then 1.00 would run the second writing with the
    // calendar of the first.
    provedor.Componente->SetCalendario(&CalendarioDaVersao(versao));
    w->Ambiente = TZUReTipoAmbiente::taHomologacao;
    // The marker of a line break in the note's texts. The expected xDescServ in GroupRules shows a
    // "|" where the description is broken.
    w->Opcoes().QuebraLinha = ";";
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and do not compile
    // in a function that returns a string. After a failure the text is therefore still returned.
    EXPECT_TRUE(w->GerarXml());
    // Copied before the writer goes out of scope, because callers look at the alerts after this
    // method has returned.
    alertas = w->ListaDeAlertas;
    return TrimRight(w->Document().Xml());
  }

  TProvedorNacional provedor;
  std::vector<std::string> alertas;
};

// The whole expected document, with no whitespace between elements. Its Id is "DPS" and 42 digits:
// city 3550308, document type 2, CNPJ 11222333000181, series 1 as 00001 and number 1 as
// 000000000000001. Changing any of these in the minimal note changes both the Id and the element
// that holds the value.
const char* const kMinima =
    "<DPS xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.01\">"
    "<infDPS Id=\"DPS355030821122233300018100001000000000000001\">"
    "<tpAmb>2</tpAmb><dhEmi>2026-01-05T08:00:00-03:00</dhEmi><verAplic>Tarvo</verAplic><serie>1</serie>"
    "<nDPS>1</nDPS><dCompet>2026-01-05</dCompet><tpEmit>1</tpEmit><cLocEmi>3550308</cLocEmi>"
    "<prest><CNPJ>11222333000181</CNPJ><regTrib><opSimpNac>1</opSimpNac><regEspTrib>0</regEspTrib></regTrib>"
    "</prest><serv><locPrest><cLocPrestacao>3550308</cLocPrestacao></locPrest><cServ><cTribNac>010101</cTribNac>"
    "<xDescServ>Consultoria</xDescServ></cServ></serv><valores><vServPrest><vServ>100.00</vServ></vServPrest>"
    "<trib><tribMun><tribISSQN>1</tribISSQN><tpRetISSQN>1</tpRetISSQN></tribMun><totTrib>"
    "<indTotTrib>0</indTotTrib></totTrib></trib></valores></infDPS></DPS>";

// The same bytes in every time zone: dhEmi takes the provider's state's offset.
TEST_F(EscritorNacional, GoldenMinimalDpsFuso) {
  TNFSe n = NotaMinima();
  EXPECT_EQ(Escrever(n), kMinima);
  // The Id must also be left in the note, where the signing test reads it to build its reference.
  EXPECT_EQ(n.InfID.ID, "DPS355030821122233300018100001000000000000001");
}

// The clock time is kept as given and only the offset depends on the state. The cases at 23:59:59
// and 00:00:00 would show a different date if the time were converted between zones instead of
// merely labelled.
TEST_F(EscritorNacional, EmissionTimeCarriesTheProviderStatesOffsetFuso) {
  const struct {
    const char* uf;
    TDateTime quando;
    const char* dhEmi;
  } casos[] = {
      {"SP", EncodeDateTime(2026, 1, 5, 8, 0, 0), "2026-01-05T08:00:00-03:00"},
      {"AM", EncodeDateTime(2026, 1, 5, 23, 59, 59), "2026-01-05T23:59:59-04:00"},
      {"AC", EncodeDateTime(2026, 7, 1, 0, 0, 0), "2026-07-01T00:00:00-05:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.uf);
    TNFSe n = NotaMinima();
    n.Prestador.Endereco.UF = c.uf;
    n.DataEmissao = c.quando;
    EXPECT_NE(Escrever(n).find(std::string("<dhEmi>") + c.dhEmi + "</dhEmi>"), std::string::npos);
  }
}

// The Id is laid out as city (7), document type (1), document (14), series (5) and number (15), 42
// characters in all. Punctuation is dropped and short pieces are filled with zeros on the left:
// CPF 123.456.789-09 becomes type 1 and 00012345678909. Long pieces keep their first characters,
// so series 123456 gives 12345. An empty document yields type 2 and fourteen zeros.
TEST(IdDps, PiecesArePaddedOrCut) {
  const struct {
    const char* municipio;
    const char* documento;
    const char* numero;
    const char* serie;
    const char* id;
  } casos[] = {
      {"3550308", "11.222.333/0001-81", "123", "1", "355030821122233300018100001000000000000123"},
      {"3550308", "123.456.789-09", "123", "1", "355030810001234567890900001000000000000123"},
      {"3550308", "11222333000181", "7", "A", "35503082112223330001810000A000000000000007"},
      {" 3550308 ", "11222333000181", "1234567890123456", "123456", "355030821122233300018112345123456789012345"},
      {"", "", "", "", "000000020000000000000000000000000000000000"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.documento);
    // This static helper only formats: series "A" comes out as 0000A, which is no longer all
    // digits. Refusing such values is the job of GerarXml, as the number and series tests below
    // show.
    const std::string id = TNFSeW_PadraoNacional::GerarIdDps(c.municipio, c.documento, c.numero, c.serie);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(id.size(), 42u);
  }
  // The helper returns the Id without its "DPS" prefix, so it is added here. regex_match must
  // consume the whole string, which makes this a check of length as well as of content.
  EXPECT_TRUE(std::regex_match("DPS" + TNFSeW_PadraoNacional::GerarIdDps("3550308", "11222333000181", "123", "1"),
                               std::regex("DPS[0-9]{42}")));
}

TEST_F(EscritorNacional, FullNoteValidatesAgainstTheSchema) {
  TNFSe n = NotaCompleta();
  const std::string xml = Escrever(n);
  // The schema helper returns its errors as text, so an empty string means the document is valid,
  // and a failure prints the errors themselves.
  EXPECT_EQ(ErrosDeSchemaDPS(xml, "1.01"), "") << xml;
  // Layout 1.00 orders the municipal tax otherwise, names the event's fields otherwise and
  // knows neither the issuing reason nor the IBS/CBS group.
  n.cMotivoEmisTI = TcMotivoEmisTI::meImportacao;
  n.Servico.Evento.idAtvEvt = "EVT-1";
  const std::string xml100 = Escrever(n, TVersaoNFSe::ve100);
  EXPECT_EQ(ErrosDeSchemaDPS(xml100, "1.00"), "") << xml100;
  // The reason was filled in above, so its absence shows that layout 1.00 drops it rather than
  // that there was nothing to write.
  EXPECT_EQ(xml100.find("cMotivoEmisTI"), std::string::npos);
}

TEST_F(EscritorNacional, MinimalAndTaxReformDpsValidate) {
  TNFSe minima = NotaMinima();
  EXPECT_EQ(ErrosDeSchemaDPS(Escrever(minima, TVersaoNFSe::ve100), "1.00"), "");
  EXPECT_EQ(ErrosDeSchemaDPS(Escrever(minima), "1.01"), "");

  TNFSe reforma = NotaReforma();
  const std::string xml = Escrever(reforma);
  EXPECT_NE(xml.find("<IBSCBS><finNFSe>0</finNFSe>"), std::string::npos) << xml;
  EXPECT_EQ(ErrosDeSchemaDPS(xml, "1.01"), "") << xml;
  // The same note that has just produced the group under 1.01 must lose it under 1.00, so the
  // version alone decides.
  EXPECT_EQ(Escrever(reforma, TVersaoNFSe::ve100).find("IBSCBS"), std::string::npos);
}

// The tax reform's group handed as an INI reaches the DPS: the 1.01 layout's IBSCBS written from
// the note the INI filled, each of its groups with the first branch of a choice the INI states,
// valid against the published schema (the program's validation and xmllint), in every time zone.
TEST_F(EscritorNacional, TaxReformGroupFromTheIniValidatesFuso) {
  TNFSe n = NotaMinima();
  // The INI is read on top of the minimal note, which supplies the rest of what the DPS needs.
  LerIniNFSe(kIniIBSCBS, n);
  const std::string xml = Escrever(n);
  // Each fragment is one unbroken run of XML, so it fixes the order of the elements and that
  // nothing stands between them. The recipient's name contains an equals sign, which has to
  // survive the reading of the INI. The reimbursement fragment ends in an opening documentos tag
  // to require a second document right after the first.
  for (const char* trecho :
       {"<IBSCBS><finNFSe>0</finNFSe><indFinal>0</indFinal><cIndOp>030101</cIndOp><tpOper>3</tpOper><gRefNFSe>"
        "<refNFSe>35503082211222333000181000000000000126030000012345</refNFSe><refNFSe>"
        "35503082211222333000181000000000000226030000012346</refNFSe></gRefNFSe><tpEnteGov>4</tpEnteGov>"
        "<indDest>1</indDest><dest><CNPJ>11222333000181</CNPJ><xNome>Destinatario = Ltda</xNome><end><endNac>"
        "<cMun>3550308</cMun><CEP>01001000</CEP></endNac><xLgr>Praca da Se</xLgr><nro>1</nro><xCpl>Andar 3</xCpl>"
        "<xBairro>Se</xBairro></end><fone>11999998888</fone><email>dest@example.com</email></dest>",
        "<imovel><inscImobFisc>IMOB-77</inscImobFisc><cCIB>1234567A</cCIB></imovel>",
        "<gReeRepRes><documentos><dFeNacional><tipoChaveDFe>2</tipoChaveDFe><xTipoChaveDFe>Nota de produto"
        "</xTipoChaveDFe><chaveDFe>35260311222333000181550010000001231000001234</chaveDFe></dFeNacional><fornec>"
        "<CNPJ>06157250000116</CNPJ><xNome>Fornecedor Ltda</xNome></fornec><dtEmiDoc>2026-03-01</dtEmiDoc>"
        "<dtCompDoc>2026-03-02</dtCompDoc><tpReeRepRes>99</tpReeRepRes><xTpReeRepRes>Outro reembolso"
        "</xTpReeRepRes><vlrReeRepRes>120.75</vlrReeRepRes></documentos><documentos>",
        "<trib><gIBSCBS><CST>200</CST><cClassTrib>200001</cClassTrib><cCredPres>01</cCredPres><gTribRegular>"
        "<CSTReg>000</CSTReg><cClassTribReg>000001</cClassTribReg></gTribRegular><gDif><pDifUF>10.00</pDifUF>"
        "<pDifMun>0.00</pDifMun><pDifCBS>5.50</pDifCBS></gDif></gIBSCBS></trib>"})
    EXPECT_NE(xml.find(trecho), std::string::npos) << trecho << "\n" << xml;
  EXPECT_EQ(ErrosDeSchemaDPS(xml, "1.01"), "") << xml;
  EXPECT_EQ(ErrosXmllintDPS(xml, "1.01"), "") << xml;
}

// The DPS Id is made of the number, which the layout takes as digits alone: a number it takes
// is written as it stands and the DPS validates; any other is refused before anything is
// written, with the number in the message, never made into digits.
TEST_F(EscritorNacional, DpsNumberOutsideTheLayoutIsRefused) {
  // Fifteen nines is the longest number accepted. A sixteenth digit has to be refused because the
  // Id holds fifteen: 1234567890123456 would be cut to 123456789012345 and share the Id of another
  // DPS. "0" falls under the rule against a leading zero.
  const struct {
    const char* Numero;
    bool Aceito;
  } casos[] = {
      {"1", true},
      {"999999999999999", true},
      {"1.234", false},
      {"1-234", false},
      {"12A", false},
      {" 12", false},
      {"0012", false},
      {"0", false},
      {"1234567890123456", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("\"") + c.Numero + "\"");
    TNFSe n = NotaMinima();
    n.IdentificacaoRps.Numero = c.Numero;
    // The writer is set up here rather than through Escrever because a refusal leaves GerarXml as
    // an exception, and the test still needs the writer afterwards to look at its document.
    auto w = TNFSeWClass::Criar<TNFSeW_PadraoNacional>(provedor.get());
    w->NFSe = &n;
    w->VersaoNFSe = TVersaoNFSe::ve101;
    provedor.Componente->SetCalendario(&CalendarioDaVersao(TVersaoNFSe::ve101));
    w->Ambiente = TZUReTipoAmbiente::taHomologacao;
    if (c.Aceito) {
      ASSERT_TRUE(w->GerarXml());
      const std::string xml = w->Document().Xml();
      EXPECT_NE(xml.find(std::string("<nDPS>") + c.Numero + "</nDPS>"), std::string::npos) << xml;
      // The number fills the last 15 characters of the Id. For "1" they are 000000000000001, while
      // fifteen nines need no filling.
      EXPECT_EQ(n.InfID.ID.substr(n.InfID.ID.size() - 15), PadLeft(c.Numero, 15, '0'));
      EXPECT_EQ(ErrosDeSchemaDPS(xml, "1.01"), "") << xml;
      continue;
    }
    try {
      w->GerarXml();
      // Reached only when no exception came, so a refused number that gets written fails the test
      // and shows what was written.
      ADD_FAILURE() << "written: " << w->Document().Xml();
    } catch (const EZUReNFSeException& e) {
      // The whole message is compared, with the number quoted exactly as given, including the
      // leading blank of " 12".
      EXPECT_EQ(std::string(e.what()), std::string("Número da DPS \"") + c.Numero +
                                           "\" inválido: o leiaute aceita só algarismos, até 15, sem zero à esquerda.");
    }
    // A document without a root shows that the refusal came before the first element was created.
    EXPECT_EQ(w->Document().Root(), nullptr);
  }
}

// The series is part of the Id too, which the layout makes of digits alone: a series of digits
// is written as stated (its leading zeros kept) and the DPS validates under both versions; none
// is series 0; any other is refused before anything is written, with the series in the message.
TEST_F(EscritorNacional, DpsSeriesOutsideTheLayoutIsRefused) {
  // Unlike the number, the series may have leading zeros, and an empty one is accepted and written
  // as 0. Five digits is the limit: "99999" passes and "123456" is refused.
  const struct {
    const char* Serie;
    const char* Escrita;  // nullptr: refused
  } casos[] = {
      {"1", "1"},         {"00001", "00001"}, {"99999", "99999"}, {"", "0"},
      {"AB", nullptr},    {"A1", nullptr},    {"1.2", nullptr},   {" 1", nullptr},
      {"123456", nullptr},
  };
  // The rule does not depend on the layout, so every series is tried under both versions, with the
  // calendar and the schema changed to match.
  for (const TVersaoNFSe versao : {TVersaoNFSe::ve100, TVersaoNFSe::ve101})
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string("\"") + c.Serie + "\" " + VersaoNFSeToStr(versao));
      TNFSe n = NotaMinima();
      n.IdentificacaoRps.Serie = c.Serie;
      auto w = TNFSeWClass::Criar<TNFSeW_PadraoNacional>(provedor.get());
      w->NFSe = &n;
      w->VersaoNFSe = versao;
      provedor.Componente->SetCalendario(&CalendarioDaVersao(versao));
      w->Ambiente = TZUReTipoAmbiente::taHomologacao;
      if (c.Escrita) {
        ASSERT_TRUE(w->GerarXml());
        const std::string xml = w->Document().Xml();
        EXPECT_NE(xml.find(std::string("<serie>") + c.Escrita + "</serie>"), std::string::npos) << xml;
        // The series starts after "DPS" (3), the city (7), the document type (1) and the document
        // (14), at offset 25, and takes five characters. "1" and "00001" both give 00001 here,
        // although the serie element keeps them apart.
        EXPECT_EQ(n.InfID.ID.substr(3 + 7 + 1 + 14, 5), PadLeft(c.Escrita, 5, '0'));
        EXPECT_EQ(ErrosDeSchemaDPS(xml, VersaoNFSeToStr(versao)), "") << xml;
        continue;
      }
      try {
        w->GerarXml();
        ADD_FAILURE() << "written: " << w->Document().Xml();
      } catch (const EZUReNFSeException& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Série da DPS \"") + c.Serie + "\" inválida: o leiaute aceita só algarismos, até 5.");
      }
      EXPECT_EQ(w->Document().Root(), nullptr);
    }
}

// Each case changes the full note and names what must and must not be written.
TEST_F(EscritorNacional, GroupRules) {
  // A case starts from the full note, applies one change and lists fragments that must and must
  // not occur; an empty list checks nothing. A fragment spanning several tags also asserts their
  // order and that no element lies between them, which is how many cases prove that something was
  // left out.
  const struct {
    const char* nome;
    // Receives the case's own copy of the note before it is written. An empty lambda means the
    // full note already shows the rule.
    std::function<void(TNFSe&)> ajustar;
    std::vector<std::string> presentes;
    std::vector<std::string> ausentes;
  } casos[] = {
      {"provider issuing: no address",
       [](TNFSe&) {},
       {"<prest><CNPJ>11222333000181</CNPJ><IM>12345</IM><xNome>"},
       {"<prest><CNPJ>11222333000181</CNPJ><IM>12345</IM><xNome>Prestadora de Servicos Ltda</xNome><end>"}},
      {"taker issuing: its city",
       [](TNFSe& n) {
         // With the taker as issuer, cLocEmi follows the taker's city instead of the provider's.
         // The provider's address, left out when the provider issues, now has to appear.
         n.tpEmit = TtpEmit::teTomador;
         n.Tomador.Endereco.CodigoMunicipio = "4106902";
       },
       {"<tpEmit>2</tpEmit><cLocEmi>4106902</cLocEmi>",
        "<end><endNac><cMun>3550308</cMun><CEP>01310100</CEP></endNac><xLgr>Avenida Paulista</xLgr>"},
       {}},
      {"provider address with a city and no CEP",
       [](TNFSe& n) {
         // The provider is again not the issuer, so its address is due. Without a CEP the whole
         // endNac group goes, even though the city is known, and the address begins at the street.
         n.tpEmit = TtpEmit::teIntermediario;
         n.Prestador.Endereco.CEP = "";
       },
       {"<tpEmit>3</tpEmit><cLocEmi>4106902</cLocEmi>", "<end><xLgr>Avenida Paulista</xLgr>"},
       {"Ltda</xNome><end><endNac>"}},
      {"taker without a name",
       [](TNFSe& n) { n.Tomador.RazaoSocial = ""; },
       {},
       {"<toma>"}},
      {"taker abroad: foreign address with its country",
       [](TNFSe&) {},
       {"<toma><NIF>US123456789</NIF><xNome>Foreign Buyer Inc</xNome><end><endExt><cPais>US</cPais>"
        "<cEndPost>10001</cEndPost><xCidade>New York</xCidade><xEstProvReg>NY</xEstProvReg></endExt>"},
       {}},
      {"taker without city or country: no address",
       [](TNFSe& n) { n.Tomador.Endereco.CodigoPais = 0; },
       {"<xNome>Foreign Buyer Inc</xNome><email>"},
       {}},
      {"taker with neither document nor NIF",
       [](TNFSe& n) {
         // With no document and no NIF, the reason for the missing NIF takes their place as
         // cNaoNIF, ahead of the name.
         n.Tomador.IdentificacaoTomador.Nif = "";
         n.Tomador.IdentificacaoTomador.cNaoNIF = TNaoNIF::tnnDispensado;
       },
       {"<toma><cNaoNIF>1</cNaoNIF>"},
       {}},
      {"MEI writes no regime of the Simples",
       [](TNFSe& n) { n.OptanteSN = TOptanteSN::osnOptanteMEI; },
       {"<regTrib><opSimpNac>2</opSimpNac><regEspTrib>1</regEspTrib></regTrib>"},
       {"regApTribSN"}},
      {"micro or small company writes it",
       [](TNFSe&) {},
       {"<opSimpNac>3</opSimpNac><regApTribSN>2</regApTribSN>"},
       {}},
      {"no issuing reason",
       [](TNFSe&) {},
       {},
       {"cMotivoEmisTI"}},
      {"issuing reason",
       [](TNFSe& n) { n.cMotivoEmisTI = TcMotivoEmisTI::meEmitidoPorRecusa; },
       {"<tpEmit>1</tpEmit><cMotivoEmisTI>3</cMotivoEmisTI><cLocEmi>"},
       {}},
      {"substitution",
       [](TNFSe&) {},
       {"<subst><chSubstda>35503082211222333000181000000000000126030000012345</chSubstda><cMotivo>99</cMotivo>"
        "<xMotivo>Valor informado errado</xMotivo></subst>"},
       {}},
      {"line breaks of the description",
       [](TNFSe&) {},
       {"<xDescServ>Desenvolvimento de sistemas|Suporte mensal</xDescServ>"},
       {}},
      {"place of service abroad",
       [](TNFSe& n) {
         // With the city empty, the place of service is given by its country, and code 2496 is
         // written as the two letters US.
         n.Servico.CodigoMunicipio = "";
         n.Servico.CodigoPais = 2496;
       },
       {"<locPrest><cPaisPrestacao>US</cPaisPrestacao></locPrest>"},
       {}},
      {"currency of two digits",
       [](TNFSe& n) { n.Servico.comExt.tpMoeda = 36; },
       {"<tpMoeda>036</tpMoeda><vServMoeda>250.50</vServMoeda>"},
       {}},
      {"no foreign value: no foreign trade",
       [](TNFSe& n) { n.Servico.comExt.vServMoeda = 0; },
       {},
       {"<comExt>"}},
      {"work registration, then its code",
       [](TNFSe& n) { n.ConstrucaoCivil.inscImobFisc = "IMOB-1"; },
       {"<obra><inscImobFisc>IMOB-1</inscImobFisc><cObra>OBRA-77</cObra></obra>"},
       {}},
      {"work by its CIB",
       [](TNFSe& n) {
         // The code is cleared so that the CIB is what identifies the work; the expected obra then
         // holds nothing else.
         n.ConstrucaoCivil.CodigoObra = "";
         n.ConstrucaoCivil.cCIB = "AB12CD34";
       },
       {"<obra><cCIB>AB12CD34</cCIB></obra>"},
       {}},
      {"rejected NFS-e of the provider",
       [](TNFSe& n) {
         // The key of the rejected NFS-e has its place between the issuing reason and cLocEmi,
         // which the fragment pins down.
         n.tpEmit = TtpEmit::teTomador;
         n.cMotivoEmisTI = TcMotivoEmisTI::meEmitidoPorRejeitar;
         n.chNFSeRej = "35503082211222333000181000000000000126030000012399";
       },
       {"<cMotivoEmisTI>4</cMotivoEmisTI><chNFSeRej>35503082211222333000181000000000000126030000012399"
        "</chNFSeRej><cLocEmi>"},
       {}},
      {"order and its items",
       [](TNFSe& n) {
         // Items are texts, not numbers, so "2A" is valid. They share a single gItemPed, one
         // xItemPed for each.
         n.Servico.infoCompl.xPed = "PED-15";
         n.Servico.infoCompl.xItemPed = {"1", "2A"};
       },
       {"<docRef>Contrato 45/2026</docRef><xPed>PED-15</xPed><gItemPed><xItemPed>1</xItemPed>"
        "<xItemPed>2A</xItemPed></gItemPed><xInfComp>"},
       {}},
      {"no order",
       [](TNFSe&) {},
       {},
       {"<xPed>", "<gItemPed>"}},
      {"work abroad: foreign part without country",
       [](TNFSe& n) {
         // Clearing the code leaves the address to identify the work. Its endExt opens with the
         // postal code, whereas the taker's endExt opens with cPais, so the two foreign addresses
         // are not written alike.
         TDadosConstrucaoCivil& o = n.ConstrucaoCivil;
         o.CodigoObra = "";
         o.Endereco.CodigoPais = 2496;
         o.Endereco.CEP = "10001";
         o.Endereco.xMunicipio = "New York";
         o.Endereco.UF = "NY";
         o.Endereco.Endereco = "Broadway";
         o.Endereco.Numero = "1";
         o.Endereco.Bairro = "Downtown";
       },
       {"<obra><end><endExt><cEndPost>10001</cEndPost><xCidade>New York</xCidade><xEstProvReg>NY</xEstProvReg>"
        "</endExt><xLgr>Broadway</xLgr>"},
       {}},
      {"event with its identifier: no address",
       [](TNFSe& n) { n.Servico.Evento.idAtvEvt = "EVT-1"; },
       {"<dtFim>2026-03-03</dtFim><idAtvEvt>EVT-1</idAtvEvt></atvEvento>"},
       {"<atvEvento><xNome>Feira de Tecnologia</xNome><dtIni>2026-03-01</dtIni><dtFim>2026-03-03</dtFim><end>"}},
      {"service value of zero",
       [](TNFSe& n) { n.Servico.Valores.ValorServicos = 0; },
       {"<vServPrest><vReceb>1400.00</vReceb></vServPrest>"},
       {"<vServ>"}},
      {"service value with two places",
       [](TNFSe&) {},
       {"<vServ>1500.50</vServ>", "<vDescCondIncond><vDescIncond>10.00</vDescIncond><vDescCond>5.00</vDescCond>"},
       {}},
      {"deduction rate over value and documents",
       [](TNFSe& n) {
         // The three forms of deduction exclude one another and the rate comes first. Of 10
         // percent, a value of 200 and the full note's documents, only pDR is written.
         n.Servico.Valores.AliquotaDeducoes = 10;
         n.Servico.Valores.ValorDeducoes = 200;
       },
       {"<vDedRed><pDR>10.00</pDR></vDedRed>"},
       {"<vDR>", "<documentos>"}},
      {"deduction documents",
       [](TNFSe&) {},
       {"<docDedRed><chNFe>35260311222333000181550010000001231000001234</chNFe><tpDedRed>2</tpDedRed>",
        "<fornec><CNPJ>11222333000181</CNPJ><xNome>Fornecedor de Materiais</xNome><end><endNac>",
        "<docDedRed><NFSeMun><cMunNFSeMun>4106902</cMunNFSeMun>", "<tpDedRed>99</tpDedRed><xDescOutDed>Repasse"},
       {}},
      {"a document with key and number writes the key",
       [](TNFSe& n) { n.Servico.Valores.DocDeducao.Items(0)->nDoc = "77"; },
       {"<chNFe>"},
       {"<nDoc>"}},
      {"a document with nothing writes no reference",
       [](TNFSe& n) {
         // The key was this document's only reference, so docDedRed now starts directly with
         // tpDedRed and the deduction is kept.
         TDocDeducaoCollectionItem& d = *n.Servico.Valores.DocDeducao.Items(0);
         d.chNFe = "";
       },
       {"<docDedRed><tpDedRed>2</tpDedRed>"},
       {}},
      {"no deduction of any kind",
       [](TNFSe& n) { n.Servico.Valores.DocDeducao.Clear(); },
       {},
       {"<vDedRed>"}},
      {"immunity without its kind",
       [](TNFSe& n) {
         // An immunity whose kind is not stated leaves tpImunidade out instead of writing an empty
         // or default value, so BM follows tribISSQN at once.
         n.Servico.Valores.tribMun.tribISSQN = TtribISSQN::tiImunidade;
         n.Servico.Valores.tribMun.tpImunidade = TtpImunidade::timNenhum;
       },
       {"<tribMun><tribISSQN>2</tribISSQN><BM>"},
       {"tpImunidade"}},
      {"benefit with neither reduction: none added",
       [](TNFSe& n) { n.Servico.Valores.tribMun.pRedBCBM = 0; },
       {"<BM><nBM>35503080100001</nBM></BM><tpRetISSQN>2</tpRetISSQN><pAliq>2.00</pAliq>"},
       {"RedBCBM"}},
      {"benefit reducing the base by a value",
       [](TNFSe& n) {
         // The percentage has to be zeroed for the value to be the one reduction in the note; 12.5
         // is then written with two places as 12.50.
         n.Servico.Valores.tribMun.pRedBCBM = 0;
         n.Servico.Valores.tribMun.vRedBCBM = 12.5;
       },
       {"<BM><nBM>35503080100001</nBM><vRedBCBM>12.50</vRedBCBM></BM>"},
       {"pRedBCBM"}},
      {"suspended collection",
       [](TNFSe& n) {
         // The suspension goes before the benefit, and its process number keeps all thirty digits
         // because it is held as text.
         n.Servico.Valores.tribMun.tpSusp = TtpSusp::tsDecisaoJudicial;
         n.Servico.Valores.tribMun.nProcesso = "123456789012345678901234567890";
       },
       {"<exigSusp><tpSusp>1</tpSusp><nProcesso>123456789012345678901234567890</nProcesso></exigSusp><BM>"},
       {}},
      {"only the income tax withheld",
       [](TNFSe& n) {
         // Resetting the whole group removes the PIS and COFINS data of the full note. With only
         // the income tax left, the piscofins group must vanish entirely rather than appear with
         // zeros.
         TtribFed& f = n.Servico.Valores.tribFed;
         f = TtribFed{};
         f.vRetIRRF = 15;
       },
       {"<tribFed><vRetIRRF>15.00</vRetIRRF></tribFed>"},
       {"piscofins"}},
      {"federal taxes",
       [](TNFSe&) {},
       {"<piscofins><CST>01</CST><vBCPisCofins>1000.00</vBCPisCofins><pAliqPis>0.65</pAliqPis>"
        "<pAliqCofins>3.00</pAliqCofins><vPis>6.50</vPis><vCofins>30.00</vCofins><tpRetPisCofins>2</tpRetPisCofins>"
        "</piscofins><vRetIRRF>15.00</vRetIRRF><vRetCSLL>10.00</vRetCSLL></tribFed>"},
       {}},
      {"approximate totals in value",
       [](TNFSe&) {},
       {"<totTrib><vTotTrib><vTotTribFed>61.50</vTotTribFed><vTotTribEst>0.00</vTotTribEst>"
        "<vTotTribMun>30.00</vTotTribMun></vTotTrib></totTrib>"},
       {}},
      {"approximate totals of the Simples",
       [](TNFSe& n) {
         // The reset clears the totals in value that the full note carries. The percentage of the
         // Simples is then written as 6.00, and the indicator set beside it does not appear in the
         // group.
         n.Servico.Valores.totTrib = TtotTrib{};
         n.Servico.Valores.totTrib.indTotTrib = TindTotTrib::indSim;
         n.Servico.Valores.totTrib.pTotTribSN = 6;
       },
       {"<totTrib><pTotTribSN>6.00</pTotTribSN></totTrib>"},
       {}},
      {"no tax reform data",
       [](TNFSe&) {},
       {},
       {"IBSCBS"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Built anew inside the loop so that one case's change cannot reach the next.
    TNFSe n = NotaCompleta();
    c.ajustar(n);
    const std::string xml = Escrever(n);
    for (const std::string& p : c.presentes) EXPECT_NE(xml.find(p), std::string::npos) << p << "\n" << xml;
    for (const std::string& a : c.ausentes) EXPECT_EQ(xml.find(a), std::string::npos) << a << "\n" << xml;
  }
}

// The lease of public ways (lsadppu) and the road toll (explRod) are groups of layout 1.00
// only: a DPS of a 1.01 date that fills them is written without them, the issuer told, and
// each DPS passes xmllint against the package of its layout.
TEST_F(EscritorNacional, LeaseAndTollAreWrittenOnlyByTheLayoutThatHasThem) {
  const struct {
    TVersaoNFSe Versao;
    const char* Pacote;
    bool Escritos;
  } casos[] = {{TVersaoNFSe::ve100, "1.00", true}, {TVersaoNFSe::ve101, "1.01", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Pacote);
    TNFSe n = NotaCompleta();
    // Set for both layouts, as in the schema test of the full note: the event then goes by its
    // identifier instead of its address.
    n.Servico.Evento.idAtvEvt = "EVT-1";
    // A reference, as is the one for the toll below, so the assignments fill the note itself. The
    // enumerators are written as codes: cDireitoPassagem as 4, oPostes as 3, cvCaminhao as the
    // two-digit 02 and trDupla as 2.
    TLocacao& l = n.Servico.Locacao;
    l.categ = Tcateg::cDireitoPassagem;
    l.objeto = Tobjeto::oPostes;
    l.extensao = "120";
    l.nPostes = 8;
    TExplRod& r = n.Servico.ExplRod;
    r.categVeic = TcategVeic::cvCaminhao;
    r.nEixos = 3;
    r.rodagem = Trodagem::trDupla;
    r.sentido = "1";
    r.placa = "ABC1234";
    r.codAcessoPed = "1234567890";
    r.codContrato = "C001";
    const std::string xml = Escrever(n, c.Versao);
    EXPECT_EQ(ErrosXmllintDPS(xml, c.Pacote), "") << xml;
    const std::string locacao =
        "<lsadppu><categ>4</categ><objeto>3</objeto><extensao>120</extensao><nPostes>8</nPostes></lsadppu>";
    const std::string pedagio =
        "<explRod><categVeic>02</categVeic><nEixos>3</nEixos><rodagem>2</rodagem><sentido>1</sentido>"
        "<placa>ABC1234</placa><codAcessoPed>1234567890</codAcessoPed><codContrato>C001</codContrato></explRod>";
    // Joined after the call to Escrever, which replaces the alerts, so that a single search covers
    // all of them.
    const std::string todos = Join(alertas, "\n");
    if (c.Escritos) {
      EXPECT_NE(xml.find(locacao), std::string::npos) << xml;
      EXPECT_NE(xml.find(pedagio), std::string::npos) << xml;
      EXPECT_EQ(todos.find("lsadppu"), std::string::npos) << todos;
    } else {
      EXPECT_EQ(xml.find("lsadppu"), std::string::npos) << xml;
      EXPECT_EQ(xml.find("explRod"), std::string::npos) << xml;
      // Leaving a group out must not be silent. There has to be an alert naming each of the two
      // groups that were filled but not written.
      EXPECT_NE(todos.find("não tem o grupo lsadppu"), std::string::npos) << todos;
      EXPECT_NE(todos.find("não tem o grupo explRod"), std::string::npos) << todos;
    }
  }
}

TEST_F(EscritorNacional, ACompleteNoteRaisesNoAlert) {
  TNFSe n = NotaCompleta();
  // The text is discarded; the call is made for the alerts it leaves in the fixture. A false alarm
  // added to the writer's rules would show up here.
  Escrever(n);
  EXPECT_TRUE(alertas.empty()) << Join(alertas, "\n");
}

// A broken field rule does not stop the writing, unlike a bad number or series: GerarXml still
// returns true, the element is written and an alert explains the problem. Such a DPS is not
// checked against the schema here.
TEST_F(EscritorNacional, FieldRulesBecomeAlertsAndTheDocumentIsWritten) {
  TNFSe n = NotaMinima();
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresarioIndividual;
  // A work named by none of its code, its CIB or its address.
  n.ConstrucaoCivil.inscImobFisc = "IMOB-1";
  const std::string xml = Escrever(n);
  // This regime has no code to write, so the element stays in place but empty.
  EXPECT_NE(xml.find("<regEspTrib></regEspTrib>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<obra><inscImobFisc>IMOB-1</inscImobFisc></obra>"), std::string::npos) << xml;
  // The tag and the message must be found in the same alert; two unrelated alerts, each holding
  // one of them, would not count.
  bool regime = false;
  for (const std::string& a : alertas)
    regime = regime || (a.find("regEspTrib") != std::string::npos && a.find("Nenhum valor informado") != std::string::npos);
  EXPECT_TRUE(regime) << Join(alertas, "\n");
  bool obra = false;
  for (const std::string& a : alertas) obra = obra || a.find("pelo código, pelo CIB ou pelo endereço") != std::string::npos;
  EXPECT_TRUE(obra) << Join(alertas, "\n");
}

TEST_F(EscritorNacional, MoreThanAThousandDeductionDocumentsAreWrittenWithAnAlert) {
  TNFSe n = NotaMinima();
  // One document more than the limit of 1000, numbered 1 to 1001.
  for (int i = 0; i < 1001; ++i) {
    TDocDeducaoCollectionItem& d = *n.Servico.Valores.DocDeducao.New();
    d.nDoc = std::to_string(i + 1);
    d.dtEmiDoc = EncodeDate(2026, 1, 1);
    d.vDedutivelRedutivel = 1;
    d.vDeducaoReducao = 1;
  }
  const std::string xml = Escrever(n);
  std::size_t total = 0;
  // Searching again from p + 1 steps past the match just counted. The closing tags begin with "</"
  // and so are not counted.
  for (std::size_t p = xml.find("<docDedRed>"); p != std::string::npos; p = xml.find("<docDedRed>", p + 1)) ++total;
  EXPECT_EQ(total, 1001u);
  int maximo = 0;
  for (const std::string& a : alertas)
    if (a.find("Número de ocorrências maior que o máximo permitido - Máximo 1000") != std::string::npos) ++maximo;
  // The excess is reported once for the list, not once for each document, and all 1001 documents
  // are still written.
  EXPECT_EQ(maximo, 1) << Join(alertas, "\n");
}

// The provider signs infDPS through its Id attribute; the signed DPS verifies and still fits
// its schema.
TEST(DpsAssinada, SignatureOfInfDpsVerifies) {
  // This test has no fixture, so it needs its own provider, which must live as long as the writer
  // that was given its pointer.
  TProvedorNacional provedor;
  TNFSe n = NotaCompleta();
  auto w = TNFSeWClass::Criar<TNFSeW_PadraoNacional>(provedor.get());
  w->NFSe = &n;
  w->VersaoNFSe = TVersaoNFSe::ve101;
  ASSERT_TRUE(w->GerarXml());
  // Puts an unfilled signature after infDPS, inside DPS, for xmlsec1 to complete. The text can be
  // built only after GerarXml, because the reference is "#" and the Id that writing stored in the
  // note. DigestValue, SignatureValue and X509Data are left empty for the tool to fill.
  const std::string modelo = StringReplace(
      TrimRight(w->Document().Xml()), "</infDPS></DPS>",
      "</infDPS><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
      "<Reference URI=\"#" + n.InfID.ID + "\"><Transforms>"
      "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
      "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
      "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/></Reference>"
      "</SignedInfo><SignatureValue/><KeyInfo><X509Data/></KeyInfo></Signature></DPS>");
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("modelo.xml", modelo);
  const std::string assinada = pasta.Path("assinada.xml");
  // No DTD declares Id as an identifier, so xmlsec1 has to be told that infDPS carries one.
  // Without this option the "#DPS..." reference would not resolve, for signing or for verifying.
  // The single quotes keep paths with spaces whole in the shell.
  const std::string certificado = "--pkcs12 '" + tarvo::teste::SharedPath("fixtures/certs/cnpj-06157250000116.pfx") +
                                  "' --pwd minhasenha --id-attr:Id infDPS ";
  // An assertion, because without the signed file the checks below have nothing to read. It needs
  // xmlsec1 on the path, and the tool's own output is discarded, so a failure shows only the exit
  // status.
  ASSERT_EQ(std::system(("xmlsec1 --sign " + certificado + "--output '" + assinada + "' '" + arquivo +
                         "' >/dev/null 2>&1").c_str()),
            0);
  EXPECT_EQ(std::system(("xmlsec1 --verify " + certificado + "'" + assinada + "' >/dev/null 2>&1").c_str()), 0);
  // Checks the file that xmlsec1 wrote, with the signature filled in, because the schema has to
  // accept the DPS in its signed form too.
  EXPECT_EQ(ErrosDeSchemaDPS(tarvo::teste::ReadFile(assinada), "1.01"), "");
}

}  // namespace

}  // namespace tarvo::nfse::teste
