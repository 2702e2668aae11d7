/*
 * Checks the identification, complement, issuer and party groups that the CT-e writer produces for
 * the CT-e, CT-e OS, GTV-e and simplified CT-e. Tests fill a model from Documento, write it, and
 * compare fragments of the text and of the alerts; ArvoreDe parses the output again where a
 * comparison by tree is wanted. Writing can change the caller's model: it fills the country code
 * of an address and, in homologation, replaces party names. A model used for several writes
 * therefore carries those changes along, and some tests assert them.
 */
#include <gtest/gtest.h>

#include <string>

#include "cte/model/CTeXmlWriter.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::cte::teste;
using tarvo::teste::Elemento;
using tarvo::teste::FixtureCTe;
using tarvo::teste::LerCTe;

namespace {

// The element's tree as text, whitespace between elements ignored: a pretty-printed sample and
// the writer's compact text compare equal when their content is.
std::string Arvore(const TZUReXmlNode* no) {
  // A missing element gives a text that no element can give, since those start with an angle
  // bracket. The round-trip test relies on this to tell an absent group from an empty one.
  if (!no) return "(nada)";
  std::string s = "<" + no->LocalName();
  // Attributes are added in the order the node lists them, so two elements that differ only in
  // attribute order compare as different.
  for (const TZUReXmlAttribute* a : no->Attributes()) s += " " + a->Name() + "=\"" + a->Content() + "\"";
  s += ">";
  bool filhos = false;
  for (const TZUReXmlNode* f : no->Childrens())
    if (f->NodeType() == TZUReXmlNodeType::ntElement) {
      s += Arvore(f);
      filhos = true;
    }
  // Text is kept only for elements without child elements. This drops the line breaks and
  // indentation between children, but also any real text mixed with them.
  if (!filhos) s += no->Content();
  return s + "</" + no->LocalName() + ">";
}

// Depth first in document order: a child is tested before its own descendants, so with nested
// elements of one name the outer one is found. The starting node itself is not tested. Names are
// compared without prefix, and null means not found. The result points into the document, which
// must stay alive while it is used.
const TZUReXmlNode* Procurar(const TZUReXmlNode* no, const std::string& nome) {
  if (!no) return nullptr;
  for (const TZUReXmlNode* f : no->Childrens()) {
    if (f->NodeType() != TZUReXmlNodeType::ntElement) continue;
    if (f->LocalName() == nome) return f;
    if (const TZUReXmlNode* r = Procurar(f, nome)) return r;
  }
  return nullptr;
}

// The tree is turned into a string before the local document, which owns the nodes, is destroyed.
// An unknown name gives the text for a missing element.
std::string ArvoreDe(const std::string& xml, const std::string& nome) {
  TZUReXmlDocument d;
  d.LoadFromXml(xml);
  return Arvore(Procurar(d.Root(), nome));
}

}  // namespace

// --- The samples of this folder, read, written, read and written again ------------------------

// The samples hold what the reader must cope with (accents, a contingency time in normal
// emission, short decimals), so the writer's first text differs from them; a second pass over
// its own text must change nothing.
TEST(CTeXmlWriterIdeTest, WriterReaderWriterGivesTheSameBytes) {
  for (const char* arquivo : {"cte_v400.xml", "cteos_v400.xml", "gtve_v400.xml", "ctesimp_v400.xml"}) {
    SCOPED_TRACE(arquivo);
    TCTe c = LerCTe(FixtureCTe(arquivo));
    TEscrito primeiro = Escrever(c);
    TCTe relido = LerCTe(primeiro.Xml);
    TEscrito segundo = Escrever(relido);
    EXPECT_EQ(segundo.Xml, primeiro.Xml);
    // Two outputs that both lacked a group would still be equal, so the presence of these two is
    // checked apart from the comparison.
    for (const char* g : {"ide", "emit"}) {
      SCOPED_TRACE(g);
      EXPECT_NE(ArvoreDe(primeiro.Xml, g), "(nada)");
    }
  }
}

// --- Identification -------------------------------------------------------------------------

TEST(CTeXmlWriterIdeTest, TakerGroupsByNameAndRegistration) {
  // Every row fills the same document and address in toma4 and varies the name and the
  // registration. Those two decide whether the other party is written; a CNPJ alone does not bring
  // the group.
  struct Caso {
    const char* nome;
    TModeloCTe modelo;
    double versao;
    const char* xNome;
    const char* IE;
    const char* esperado;  // the text between indIEToma (or retira) and the end of ide
  };
  const Caso casos[] = {
      {"by code", TModeloCTe::moCTe, 3.00, "", "", "<toma3><toma>0</toma></toma3></ide>"},
      {"layout 2.00", TModeloCTe::moCTe, 2.00, "", "", "<toma03><toma>0</toma></toma03></ide>"},
      {"GTV-e", TModeloCTe::moGTVe, 4.00, "", "", "<toma><toma>0</toma></toma></ide>"},
      {"other party", TModeloCTe::moCTe, 4.00, "TERCEIRO", "",
       "<toma4><toma>4</toma><CNPJ>34028316000103</CNPJ><xNome>TERCEIRO</xNome><enderToma><xLgr>RUA T</xLgr>"
       "<nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>01310100</CEP>"
       "<UF>SP</UF><cPais>1058</cPais></enderToma></toma4></ide>"},
      {"registration only", TModeloCTe::moCTe, 4.00, "", "123.456.789.012",
       "<toma3><toma>0</toma></toma3><toma4><toma>4</toma><CNPJ>34028316000103</CNPJ><IE>123456789012</IE>"
       "<xNome></xNome><enderToma><xLgr>RUA T</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
       "<xMun>SAO PAULO</xMun><CEP>01310100</CEP><UF>SP</UF><cPais>1058</cPais></enderToma></toma4></ide>"},
      {"GTV-e other party", TModeloCTe::moGTVe, 4.00, "TERCEIRO", "", "<tomaTerceiro><toma>4</toma>"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TCTe c = Documento(caso.modelo, caso.versao);
    // A reference into the model, so the assignments below change the document that is written.
    TToma4& t = c.ide.toma4;
    t.toma = TcteTomador::tmOutros;
    t.CNPJCPF = kCNPJTerceiro;
    t.xNome = caso.xNome;
    t.IE = caso.IE;
    EnderecoSP(t.enderToma, "RUA T");
    std::string ide = Elemento(Escrever(c).Xml, "ide");
    EXPECT_TRUE(Contem(ide, caso.esperado)) << ide;
    // The writer sets the country code to 1058 in the model itself, but only when it writes the
    // address. The expected value is derived from the row: 1058 if its text names toma4 or
    // tomaTerceiro, otherwise the field stays 0.
    EXPECT_EQ(c.ide.toma4.enderToma.cPais, Contem(caso.esperado, "toma4") || Contem(caso.esperado, "tomaTerceiro") ? 1058 : 0);
  }
}

TEST(CTeXmlWriterIdeTest, RouteFieldsByModel) {
  const std::string rota = "<cMunIni>3550308</cMunIni><xMunIni>SAO PAULO</xMunIni><UFIni>SP</UFIni>"
                           "<cMunFim>3304557</cMunFim><xMunFim>RIO DE JANEIRO</xMunFim><UFFim>RJ</UFFim>";
  // CT-e OS: optional and unchecked; a municipality that does not exist gives no alert.
  TCTe os = Documento(TModeloCTe::moCTeOS);
  os.ide.cMunIni = 1234567;
  TEscrito r = Escrever(os);
  EXPECT_TRUE(Contem(r.Xml, "<tpServ>6</tpServ><indIEToma>1</indIEToma><cMunIni>1234567</cMunIni>"));
  EXPECT_EQ(r.Alertas, "");
  // With the three origin fields empty, the destination must follow indIEToma directly: optional
  // route fields leave no empty elements behind.
  os.ide.cMunIni = 0;
  os.ide.xMunIni.clear();
  os.ide.UFIni.clear();
  EXPECT_TRUE(Contem(Grupo(os, "ide"), "<indIEToma>1</indIEToma><cMunFim>3304557</cMunFim>"));

  // The same unknown municipality that passes silently in the CT-e OS raises an alert here.
  TCTe cte = Documento();
  cte.ide.cMunIni = 1234567;
  r = Escrever(cte);
  EXPECT_TRUE(Contem(r.Alertas, "ID:#028/cMunIni("));

  // The simplified CT-e carries only the two states of the route. An invalid one is still written
  // as it is, and reported.
  TCTe simp = Documento(TModeloCTe::moCTeSimp);
  simp.ide.UFFim = "XX";
  r = Escrever(simp);
  EXPECT_TRUE(Contem(r.Xml, "<tpServ>0</tpServ><UFIni>SP</UFIni><UFFim>XX</UFFim><retira>1</retira>"));
  EXPECT_FALSE(Contem(r.Xml, "cMunIni"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#029/UFFim(Sigla da UF) - Conteúdo inválido."));

  // The GTV-e has departure and arrival times in place of a route, and these carry the UTC offset.
  std::string gtve = Grupo(Documento(TModeloCTe::moGTVe), "ide");
  EXPECT_FALSE(Contem(gtve, "UFIni"));
  EXPECT_FALSE(Contem(gtve, "procEmi"));
  EXPECT_TRUE(Contem(gtve, "<indIEToma>1</indIEToma><dhSaidaOrig>2024-03-05T11:00:00-03:00</dhSaidaOrig>"
                           "<dhChegadaDest>2024-03-05T18:00:00-03:00</dhChegadaDest>"));
  EXPECT_TRUE(Contem(Grupo(Documento(TModeloCTe::moCTe), "ide"), rota));
}

TEST(CTeXmlWriterIdeTest, DatesContingencyAndOptionalIndicators) {
  // In layout 2.00 the payment form is written and the emission time has no UTC offset. The
  // globalised indicator is set on purpose, to show that this layout leaves it out even when it
  // has a value.
  TCTe v2 = Documento(TModeloCTe::moCTe, 2.00);
  v2.ide.indGlobalizado = TIndicador::tiSim;
  std::string ide = Grupo(v2, "ide");
  EXPECT_TRUE(Contem(ide, "<natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp><forPag>0</forPag><mod>57</mod>"));
  EXPECT_TRUE(Contem(ide, "<dhEmi>2024-03-05T10:20:30</dhEmi>"));
  EXPECT_FALSE(Contem(ide, "indGlobalizado"));
  EXPECT_FALSE(Contem(ide, "indIEToma"));

  TCTe c = Documento();
  c.ide.indGlobalizado = TIndicador::tiSim;
  EXPECT_TRUE(Contem(Grupo(c, "ide"), "<verProc>Tarvo 1.0</verProc><indGlobalizado>1</indGlobalizado>"));
  // No is expressed by leaving the element out, not by writing 0.
  c.ide.indGlobalizado = TIndicador::tiNao;
  EXPECT_FALSE(Contem(Grupo(c, "ide"), "indGlobalizado"));

  // Contingency: both fields only in FS-DA; a short reason is written with its alert.
  c.ide.tpEmis = TZUReTipoEmissao::teFSDA;
  c.ide.dhCont = EncodeDateTime(2024, 3, 5, 9, 0, 0);
  c.ide.xJust = "SEM REDE";
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(r.Xml, "<dhCont>2024-03-05T09:00:00-03:00</dhCont><xJust>SEM REDE</xJust></ide>"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#058/xJust(Justificativa da entrada em contingência) - Tamanho menor que o "
                                "mínimo permitido [SEM REDE]."));
  // The contingency date and reason are still in the model; going back to normal emission is
  // enough to keep them out of the text.
  c.ide.tpEmis = TZUReTipoEmissao::teNormal;
  EXPECT_FALSE(Contem(Grupo(c, "ide"), "dhCont"));

  // A zero emission date of a required field: an empty element and the alert, never 1899.
  c.ide.dhEmi = 0;
  r = Escrever(c);
  EXPECT_TRUE(Contem(r.Xml, "<dhEmi></dhEmi>"));
  // Day zero of this date type falls in December 1899, so that year in the text would mean the
  // empty date had been formatted as a real one.
  EXPECT_FALSE(Contem(r.Xml, "1899"));

  // Government purchase only with a reduction.
  c = Documento();
  c.ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao;
  EXPECT_FALSE(Contem(Grupo(c, "ide"), "gCompraGov"));
  // The reduction opens the group; with only the government entity filled, as above, nothing is
  // written. It has four decimals, so 10 becomes 10.0000.
  c.ide.gCompraGov.pRedutor = 10;
  c.ide.gCompraGov.tpOperGov = TtpOperGov::togRecebimentoPag;
  EXPECT_TRUE(Contem(Grupo(c, "ide"), "<gCompraGov><tpEnteGov>1</tpEnteGov><pRedutor>10.0000</pRedutor>"
                                      "<tpOperGov>2</tpOperGov></gCompraGov></ide>"));
}

TEST(CTeXmlWriterIdeTest, PassengerRouteOfTheCTeOS) {
  TCTe c = Documento(TModeloCTe::moCTeOS);
  // Eleven states are one more than the limit of ten, which gives the alert while the groups are
  // still written.
  for (int i = 0; i < 11; ++i) c.ide.infPercurso.New()->UFPer = "MG";
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(r.Xml, "</UFFim><infPercurso><UFPer>MG</UFPer></infPercurso><infPercurso>"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#023/infPercurso() - Número de ocorrências maior que o máximo permitido - "
                                "Máximo 10."));
}

// --- Complement -----------------------------------------------------------------------------

TEST(CTeXmlWriterIdeTest, ComplementLeftOutWhenEmpty) {
  TCTe c = Documento();
  EXPECT_EQ(Grupo(c, "compl"), "");
  // A date without an hour form is no delivery schedule.
  c.Compl.Entrega.TipoData = TcteTipoDataPeriodo::tdNaData;
  c.Compl.Entrega.comData.tpPer = TcteTipoDataPeriodo::tdNaData;
  c.Compl.Entrega.comData.dProg = EncodeDate(2024, 3, 8);
  EXPECT_EQ(Grupo(c, "compl"), "");
  // Stating that there is no set hour is itself a value: it is written as semHora with code 0, and
  // it completes the schedule that was held back above.
  c.Compl.Entrega.TipoHora = TcteTipoHorarioIntervalo::thSemHorario;
  EXPECT_EQ(Grupo(c, "compl"), "<compl><Entrega><comData><tpPer>1</tpPer><dProg>2024-03-08</dProg></comData>"
                               "<semHora><tpHor>0</tpHor></semHora></Entrega></compl>");
  // The data of comData stays in the model, yet only noPeriodo is expected in the text. TipoData
  // selects the date group and TipoHora the hour group, so what is left in the groups not chosen
  // is ignored.
  c.Compl.Entrega.TipoData = TcteTipoDataPeriodo::tdNoPeriodo;
  c.Compl.Entrega.noPeriodo.tpPer = TcteTipoDataPeriodo::tdNoPeriodo;
  c.Compl.Entrega.noPeriodo.dIni = EncodeDate(2024, 3, 8);
  c.Compl.Entrega.noPeriodo.dFim = EncodeDate(2024, 3, 9);
  c.Compl.Entrega.TipoHora = TcteTipoHorarioIntervalo::thNoIntervalo;
  c.Compl.Entrega.noInter.tpHor = TcteTipoHorarioIntervalo::thNoIntervalo;
  c.Compl.Entrega.noInter.hIni = EncodeTime(8, 0, 0, 0);
  c.Compl.Entrega.noInter.hFim = EncodeTime(17, 30, 0, 0);
  EXPECT_EQ(Grupo(c, "Entrega"), "<Entrega><noPeriodo><tpPer>4</tpPer><dIni>2024-03-08</dIni><dFim>2024-03-09"
                                 "</dFim></noPeriodo><noInter><tpHor>4</tpHor><hIni>08:00:00</hIni><hFim>17:30:00"
                                 "</hFim></noInter></Entrega>");

  // The delivery and the calculation places are the CT-e's: a CT-e OS with only them has none.
  TCTe os = Documento(TModeloCTe::moCTeOS);
  // The same schedule that the CT-e wrote just above, so the empty result comes from the model
  // type and not from incomplete data.
  os.Compl.Entrega = c.Compl.Entrega;
  os.Compl.origCalc = "SAO PAULO";
  EXPECT_EQ(Grupo(os, "compl"), "");
  // The simplified CT-e has no issuing employee.
  TCTe simp = Documento(TModeloCTe::moCTeSimp);
  simp.Compl.xEmi = "FULANO";
  EXPECT_EQ(Grupo(simp, "compl"), "");
  // An observation brings the group back, and the employee set before must still be missing from
  // it.
  simp.Compl.xObs = "OBS";
  EXPECT_EQ(Grupo(simp, "compl"), "<compl><xObs>OBS</xObs></compl>");
}

TEST(CTeXmlWriterIdeTest, FlowAndObservations) {
  TCTe c = Documento();
  c.Compl.xCaracAd = "ESPECIAL";
  c.Compl.fluxo.xOrig = "SP";
  c.Compl.fluxo.pass.New()->xPass = "CPQ";
  c.Compl.fluxo.xDest = "RJ";
  c.Compl.origCalc = "SAO PAULO";
  // The line break is expected as a semicolon, which keeps the observation on one line.
  c.Compl.xObs = "LINHA 1\nLINHA 2";
  for (int i = 0; i < 11; ++i) {
    auto* o = c.Compl.ObsCont.New();
    // The first name has outer spaces, which must survive in the attribute. The second has 21
    // characters, which is too long: it gets an alert but is written in full. The other nine are
    // ordinary, and together the eleven exceed the limit of ten.
    o->xCampo = i == 0 ? " Campo com espaco " : i == 1 ? std::string(21, 'C') : "Campo";
    o->xTexto = "Texto " + std::to_string(i);
  }
  // Without a field name the attribute is written empty and an alert is raised.
  c.Compl.ObsFisco.New()->xTexto = "Ao fisco";
  TEscrito r = Escrever(c);
  // The underscore is needed because compl is reserved in C++ as another spelling of the ~
  // operator.
  std::string compl_ = Elemento(r.Xml, "compl");
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the text begins with this prefix.
  EXPECT_EQ(compl_.rfind("<compl><xCaracAd>ESPECIAL</xCaracAd><fluxo><xOrig>SP</xOrig><pass><xPass>CPQ</xPass></pass>"
                         "<xDest>RJ</xDest></fluxo><origCalc>SAO PAULO</origCalc><xObs>LINHA 1;LINHA 2</xObs>"
                         "<ObsCont xCampo=\" Campo com espaco \"><xTexto>Texto 0</xTexto></ObsCont>"
                         "<ObsCont xCampo=\"CCCCCCCCCCCCCCCCCCCCC\"><xTexto>Texto 1</xTexto></ObsCont>",
                         0),
            0u)
      << compl_;
  EXPECT_TRUE(Contem(compl_, "<ObsFisco xCampo=\"\"><xTexto>Ao fisco</xTexto></ObsFisco></compl>"));
  // An exact comparison: these three alerts, in this order, and no others. The length alert of the
  // second item precedes the count alert for the list, and the one for ObsFisco comes last.
  EXPECT_EQ(r.Alertas,
            "TAG: ID:ZO5/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido.\n"
            "TAG: ID:F01/ObsCont(Observações de interesse do Contribuite) - Número de ocorrências maior "
            "que o máximo permitido - Máximo 10.\n"
            "TAG: ID:ZO5/xCampo(Identificação do Campo) - Nenhum valor informado.\n");
}

// --- Issuer and parties -----------------------------------------------------------------------

TEST(CTeXmlWriterIdeTest, IssuerGoldenGroup) {
  // Registration and phone are given with punctuation and expected as digits only: (11) 3333-4444
  // becomes 1133334444.
  TCTe c = Documento();
  c.emit.IE = "110.042.490.114";
  c.emit.IEST = "12345678";
  c.emit.enderEmit.fone = "(11) 3333-4444";
  c.emit.enderEmit.cMun = 3550300;  // no such municipality: written and checked
  EXPECT_EQ(Grupo(c, "emit"),
            "<emit><CNPJ>11222333000181</CNPJ><IE>110042490114</IE><IEST>12345678</IEST>"
            "<xNome>TRANSPORTADORA EMITENTE LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro>"
            "<xBairro>CENTRO</xBairro><cMun>3550300</cMun><xMun>SAO PAULO</xMun><CEP>01001000</CEP><UF>SP</UF>"
            "<fone>1133334444</fone></enderEmit><CRT>3</CRT></emit>");
  EXPECT_TRUE(Contem(Escrever(c).Alertas, "ID:C09/cMun(Código IBGE do município) - Conteúdo inválido."));

  // An unset tax regime is treated in two ways: layout 3.00 has no CRT at all, while the default
  // document gets an empty element. The GTV-e has neither CRT nor IEST, although IEST is filled
  // here.
  TCTe v3 = Documento(TModeloCTe::moCTe, 3.00);
  v3.emit.CRT = TCRT::crtNenhum;
  EXPECT_FALSE(Contem(Grupo(v3, "emit"), "CRT"));
  TCTe v4 = Documento();
  v4.emit.CRT = TCRT::crtNenhum;
  EXPECT_TRUE(Contem(Grupo(v4, "emit"), "<CRT></CRT>"));
  TCTe gtve = Documento(TModeloCTe::moGTVe);
  gtve.emit.IEST = "12345678";
  EXPECT_FALSE(Contem(Grupo(gtve, "emit"), "CRT"));
  EXPECT_FALSE(Contem(Grupo(gtve, "emit"), "IEST"));
}

TEST(CTeXmlWriterIdeTest, PartyDocumentsRegistrationsAndAddresses) {
  TCTe c = Documento();
  // Only a name: fourteen zeros; IE "ISENTO" as it is.
  c.rem.CNPJCPF.clear();
  c.rem.xFant = "REM";
  c.rem.fone = "11 3333-4444";
  c.rem.email = "rem@empresa.com.br";
  // Pins the order of the optional fields: the phone comes before the address and the e-mail after
  // it.
  EXPECT_EQ(Grupo(c, "rem"),
            "<rem><CNPJ>00000000000000</CNPJ><IE>ISENTO</IE><xNome>REMETENTE SA</xNome><xFant>REM</xFant>"
            "<fone>1133334444</fone><enderReme><xLgr>RUA DO REMETENTE</xLgr><nro>100</nro><xBairro>CENTRO</xBairro>"
            "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>01310100</CEP><UF>SP</UF><cPais>1058</cPais>"
            "</enderReme><email>rem@empresa.com.br</email></rem>");

  // Abroad: the layout's zeros and the foreign municipality, with the country's four digits.
  // (An address of a Brazilian state under a foreign code is written as held, with an alert:
  // see CTeReescritaTest.)
  c.dest.IE = "isento";
  c.dest.enderDest.UF = "NY";
  // Written with four digits, so 249 becomes 0249.
  c.dest.enderDest.cPais = 249;
  c.dest.enderDest.xPais = "ESTADOS UNIDOS";
  c.dest.enderDest.nro = "5";
  std::string dest = Grupo(c, "dest");
  // The registration isento gives no IE element for this party, and its own CNPJ gives way to the
  // zeros. The number 5 stays a single digit, because AjustarTagNro is not set for this write.
  EXPECT_EQ(dest, "<dest><CNPJ>00000000000000</CNPJ><xNome>DESTINATARIO</xNome><enderDest><xLgr>RUA DO "
                  "DESTINATARIO</xLgr><nro>5</nro><xBairro>CENTRO</xBairro><cMun>9999999</cMun><xMun>EXTERIOR"
                  "</xMun><CEP>01310100</CEP><UF>EX</UF><cPais>0249</cPais><xPais>ESTADOS UNIDOS</xPais>"
                  "</enderDest></dest>");
  // The model keeps its own address.
  EXPECT_EQ(c.dest.enderDest.UF, "NY");
  EXPECT_EQ(c.dest.enderDest.cMun, 3550308);

  // Numbers of one or two digits get zeros when asked; others stay.
  c.exped.CNPJCPF = kCPF;
  c.exped.IE = "12.345.678-9";
  c.exped.xNome = "EXPEDIDOR";
  EnderecoSP(c.exped.enderExped, "RUA E");
  c.exped.enderExped.nro = "5";
  // Starts from a blank party, so that only the fields set below take part.
  c.receb = TReceb();
  c.receb.xNome = "RECEBEDOR";
  EnderecoSP(c.receb.enderReceb, "RUA R");
  c.receb.enderReceb.nro = "S/N";
  // The option is set on the writer before it runs. It pads the number 5 to 005, while S/N, which
  // is not a number, passes unchanged.
  TEscrito r = Escrever(c, [](TCTeXmlWriter& w) { w.Opcoes().AjustarTagNro = true; });
  EXPECT_TRUE(Contem(Elemento(r.Xml, "exped"), "<exped><CPF>11144477735</CPF><IE>123456789</IE><xNome>EXPEDIDOR"
                                               "</xNome><enderExped><xLgr>RUA E</xLgr><nro>005</nro>"));
  EXPECT_TRUE(Contem(Elemento(r.Xml, "receb"), "<nro>S/N</nro>"));

  // A party without a document and a name is left out and its address untouched.
  c.receb = TReceb();
  EXPECT_EQ(Grupo(c, "receb"), "");
  // The country code is still 0, where a written address would have received 1058.
  EXPECT_EQ(c.receb.enderReceb.cPais, 0);
}

TEST(CTeXmlWriterIdeTest, HomologationNamesByLayoutAndGroup) {
  // Each row names a model, a layout, a group and the name expected in that group when the
  // document is written for homologation.
  struct Caso {
    TModeloCTe modelo;
    double versao;
    const char* grupo;
    const char* nome;
  };
  // The two texts differ only in the hyphen of the first word. Layout 4.00 takes the form without
  // it, and so does the taker of the simplified CT-e even at 3.00. The issuer and the taker of the
  // CT-e OS keep their own names.
  const char* cte3 = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
  const char* cte4 = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
  const Caso casos[] = {
      {TModeloCTe::moCTe, 3.00, "rem", cte3},
      {TModeloCTe::moCTe, 4.00, "rem", cte4},
      {TModeloCTe::moCTe, 3.00, "dest", cte3},
      {TModeloCTe::moGTVe, 4.00, "dest", cte4},
      {TModeloCTe::moCTe, 4.00, "emit", "TRANSPORTADORA EMITENTE LTDA"},
      {TModeloCTe::moCTeOS, 4.00, "toma", "TOMADOR SA"},
      {TModeloCTe::moCTeSimp, 3.00, "toma", cte4},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.grupo) + " " + std::to_string(caso.versao));
    TCTe c = Documento(caso.modelo, caso.versao);
    c.ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
    EXPECT_TRUE(Contem(ArvoreDe(Escrever(c).Xml, caso.grupo), std::string("<xNome>") + caso.nome + "</xNome>"));
  }
  // As the NF-e: what the program issues in homologation names the party so in the model too, and
  // the signed document written again says the same.
  TCTe c = Documento();
  c.ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  // Called for its effect on the model; the returned text is not needed.
  Escrever(c);
  EXPECT_EQ(c.rem.xNome, cte4);
  c.ide.tpAmb = TZUReTipoAmbiente::taProducao;
  // The name has to be set again, because the homologation write above replaced it in the model.
  // In production it must come through unchanged.
  c.rem.xNome = "REMETENTE SA";
  Escrever(c);
  EXPECT_EQ(c.rem.xNome, "REMETENTE SA");
}

TEST(CTeXmlWriterIdeTest, TakerOfTheOSAndOfTheSimplifiedCTe) {
  TCTe simp = Documento(TModeloCTe::moCTeSimp);
  simp.toma.Toma = TcteTomador::tmDestinatario;
  simp.toma.indIEToma = TindIEDest::inIsento;
  simp.toma.ISUF = "123456789";
  simp.toma.xFant = "SEM LUGAR NO LEIAUTE";
  // A zero postal code is treated as not filled, and the expected address has no CEP element.
  simp.toma.enderToma.CEP = 0;
  // The group and its first child are both called toma. Procurar reaches the outer one first, so
  // the whole group is compared. The trade name set above must not appear in it.
  EXPECT_EQ(ArvoreDe(Escrever(simp).Xml, "toma"),
            "<toma><toma>3</toma><indIEToma>2</indIEToma><CNPJ>34028316000103</CNPJ><IE>ISENTO</IE><xNome>TOMADOR SA"
            "</xNome><ISUF>123456789</ISUF><enderToma><xLgr>RUA DO TOMADOR</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308"
            "</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><cPais>1058</cPais></enderToma></toma>");
  TCTe os = Documento(TModeloCTe::moCTeOS);
  os.toma.xFant = "TOMA";
  // The taker of the CT-e OS has neither the taker code nor indIEToma inside the group, but unlike
  // the simplified one it does carry the trade name.
  EXPECT_TRUE(Contem(Escrever(os).Xml, "<toma><CNPJ>34028316000103</CNPJ><IE>ISENTO</IE><xNome>TOMADOR SA</xNome>"
                                       "<xFant>TOMA</xFant><enderToma>"));
  // The CNPJ is still there, but with no registration and a name made only of spaces the whole
  // group is left out.
  os.toma.IE.clear();
  os.toma.xNome = "  ";
  EXPECT_FALSE(Contem(Escrever(os).Xml, "<toma>"));
}

TEST(CTeXmlWriterIdeTest, PlacesOfTheGTVe) {
  TCTe c = Documento(TModeloCTe::moGTVe);
  // The phone follows the state, and this address has no country code, unlike those of the
  // parties.
  c.origem.fone = "1133334444";
  std::string xml = Escrever(c).Xml;
  EXPECT_TRUE(Contem(xml, "</dest><origem><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>"
                          "3550308</cMun><xMun>SAO PAULO</xMun><CEP>01001000</CEP><UF>SP</UF><fone>1133334444</fone>"
                          "</origem><destino>"));
  // The street decides whether the place is written: without it the other address fields, though
  // filled, are dropped together with the group.
  c.origem.xLgr.clear();
  EXPECT_FALSE(Contem(Escrever(c).Xml, "<origem>"));
}

// Both registrations are too short to be valid. The first write, with default options, must give
// no alert for the sender; the second sets ValidarInscricoes on its own writer and must report
// both.
TEST(CTeXmlWriterIdeTest, RegistrationChecksOnlyWhenAsked) {
  TCTe c = Documento();
  c.rem.IE = "123";
  c.dest.ISUF = "1";
  EXPECT_FALSE(Contem(Escrever(c).Alertas, "#041"));
  TEscrito r = Escrever(c, [](TCTeXmlWriter& w) { w.Opcoes().ValidarInscricoes = true; });
  EXPECT_TRUE(Contem(r.Alertas, "ID:#041/IE(Inscrição Estadual) - Conteúdo inválido."));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#184/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido."));
  // The issuer's own registration is valid; a party without one is not checked.
  EXPECT_FALSE(Contem(r.Alertas, "#099"));
}
