// The DPS of the reform layout's releases as the program's calendar dates them: the shape the
// writer gives each release, the program's own check that stands in for the packages that cannot
// be had, and the reader taking the new places back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/providers/nacional/NFSeR_PadraoNacional.h"
#include "nfse/providers/nacional/NFSeW_PadraoNacional.h"
#include "nfse/providers/nacional/NacionalTestSupport.h"
#include "nfse/providers/nacional/VerificacaoDPS.h"

namespace tarvo::nfse::teste {

namespace {

using A = TZUReTipoAmbiente;

// Looks up the row of the program's own calendar for the national NFSe in that environment at that
// moment. The tests pass the environment and date the note was written with, so that VerificarDPS
// judges the text by the rules of the same release.
const TLinhaCalendario& Linha(A ambiente, TDateTime quando) {
  const TLinhaCalendario* l = TCalendarioLeiautes::DoPrograma().Procurar(documento::NFSeNacional, ambiente, quando);
  EXPECT_NE(l, nullptr);
  return *l;
}

// A note of the reform: a taker, a recipient other than the taker, the IBS/CBS group.
TNFSe NotaComIbsCbs(TDateTime quando) {
  TNFSe n = NotaMinima();
  n.DataEmissao = quando;
  // The whole part of a TDateTime is the day and the fraction is the time, so floor keeps the day
  // alone: 06/12/2026 23:59:59 gives a Competencia of 06/12/2026.
  n.Competencia = std::floor(quando);
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  n.Tomador.RazaoSocial = "Tomador da Silva";
  TIBSCBSDPS& g = n.IBSCBS;
  g.indFinal = TindFinal::ifNao;
  g.cIndOp = "030101";
  // Written as indDest 1, which goes together with the dest group filled below. The refusal cases
  // break the pair from either side: dest emptied gives E0910, the other indDest value with dest
  // still filled gives E0908.
  g.indDest = TindDest::idTomadorAdquirenteIguais;
  g.dest.CNPJCPF = "11222333000181";
  g.dest.xNome = "Destinatario Ltda";
  g.valores.trib.gIBSCBS.CST = TCSTIBSCBS::cst000;
  g.valores.trib.gIBSCBS.cClassTrib = "000001";
  return n;
}

// Escrever turns a note into DPS text and Codigos turns the faults found in a text into one
// comparable string. Between them a case is a note, perhaps a change to its text, and an expected
// list of codes.
class ReleasesDPS : public ::testing::Test {
protected:
  // The writer as the program runs it: the program's calendar, production.
  std::string Escrever(TNFSe& n, A ambiente = A::taProducao) {
    // The note, version and environment have to be set before GerarXml, which works from them. The
    // writer is given the note's address, not a copy, so the note must stay alive until the text
    // is taken.
    auto w = TNFSeWClass::Criar<TNFSeW_PadraoNacional>(provedor.get());
    w->NFSe = &n;
    w->VersaoNFSe = TVersaoNFSe::ve100;  // the city table's label: the calendar decides
    w->Ambiente = ambiente;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a string can't do.
    EXPECT_TRUE(w->GerarXml());
    alertas = w->ListaDeAlertas;
    return TrimRight(w->Document().Xml());
  }

  // Joins the codes with single spaces in the order the faults were found. No fault gives an empty
  // string, and a repeated code stays repeated: two faults of one code give "E1235 E1235".
  static std::string Codigos(const std::vector<TFalhaDPS>& falhas) {
    std::string t;
    for (const TFalhaDPS& f : falhas) t += (t.empty() ? "" : " ") + f.Codigo;
    return t;
  }

  TProvedorNacional provedor;
  std::vector<std::string> alertas;
};

// Each release at its date: the DPS of the day before is still the shape of the row before it.
TEST_F(ReleasesDPS, EachReleaseAtItsDate) {
  const struct {
    const char* nome;
    A ambiente;
    TDateTime quando;
    // Changes the base note before it is written; a null entry leaves the note as NotaComIbsCbs
    // made it.
    std::function<void(TNFSe&)> ajustar;
    // The fragments run across neighbouring tags on purpose, so they prove the place as well as
    // the value: "<tpEmit>1</tpEmit><finNFSe>" is found only where finNFSe directly follows
    // tpEmit.
    std::vector<std::string> presentes;
    std::vector<std::string> ausentes;
    // Chooses the judge of the text: the published 1.01 schema when true, the program's own check
    // when false.
    bool validaNoPacote101;
  } casos[] = {
      {"production before releases 1-3", A::taProducao, EncodeDateTime(2026, 12, 6, 23, 59, 59), nullptr,
       {"versao=\"1.01\"", "<IBSCBS><finNFSe>0</finNFSe>", "<indDest>1</indDest><dest>",
        "<xDescServ>Consultoria</xDescServ></cServ>"},
       {"<tpEmit>1</tpEmit><finNFSe>"},
       true},
      {"PR release 1", A::taHomologacao, EncodeDateTime(2026, 10, 20, 0, 0, 0), nullptr,
       {"<tpEmit>1</tpEmit><finNFSe>0</finNFSe><cLocEmi>", "<IBSCBS><indFinal>0</indFinal><cIndOp>030101</cIndOp>",
        "<indDest>1</indDest><dest>", "<valores><trib><CST>000</CST><cClassTrib>000001</cClassTrib></trib></valores>"},
       {"<IBSCBS><finNFSe>", "</toma><indDest>", "<gIBSCBS>"},
       false},
      {"production releases 1-3", A::taProducao, EncodeDateTime(2026, 12, 7, 0, 0, 0), nullptr,
       {"<tpEmit>1</tpEmit><finNFSe>0</finNFSe>", "</toma><indDest>1</indDest><dest><CNPJ>11222333000181</CNPJ>",
        "<cTribNac>010101</cTribNac><xDescServ>Consultoria</xDescServ></cServ>",
        "<IBSCBS><indFinal>0</indFinal>"},
       {"<IBSCBS><finNFSe>", "<tpEnteGov>", "</tpEnteGov><indDest>"},
       false},
      {"release 2: comExt, deductions as the base adjustment", A::taProducao, EncodeDateTime(2026, 12, 10, 9, 0, 0),
       [](TNFSe& n) {
         // From release 2 the amount in foreign currency goes out as vFatura and the nDI field
         // under the tag nDUIMP. vServMoeda is filled too, to show that it no longer reaches the
         // text.
         TComExterior& c = n.Servico.comExt;
         c.mdPrestacao = TmdPrestacao::mpTransfronteirico;
         c.tpMoeda = 220;
         c.vServMoeda = 250.5;
         c.nFatura = "F-1";
         c.vFatura = 250.5;
         c.nDI = "26BR0000000001";
         c.nContCambio = "123";
         c.mdic = 1;
         // The deduction leaves vDedRed and becomes vAjusteBCISSQN 10.00 inside vAjusteBC, next to
         // the comExt adjustment, which keeps its minus sign: -1.5 is written -1.50.
         n.Servico.Valores.ValorDeducoes = 10;
         n.Servico.Valores.vAjusteBCIBSCBSComExt = -1.5;
       },
       {"<tpMoeda>220</tpMoeda><nFatura>F-1</nFatura><vFatura>250.50</vFatura>", "<nDUIMP>26BR0000000001</nDUIMP>",
        "<mdic>1</mdic><nContCambio>123</nContCambio></comExt>",
        "<vAjusteBC><vAjusteBCISSQN>10.00</vAjusteBCISSQN><vAjusteBCIBSCBSComExt>-1.50</vAjusteBCIBSCBSComExt>"},
       {"vServMoeda", "<nDI>", "vDedRed"},
       false},
      {"release 4: the Simples Nacional", A::taProducao, EncodeDateTime(2026, 12, 24, 8, 0, 0),
       [](TNFSe& n) {
         n.OptanteSN = TOptanteSN::osnOptantePendente;
         n.RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisSN;
         n.RegimeApuracaoIBSCBSSN = 2;
         n.AtividadeSN = 7;
       },
       {"<opSimpNac>4</opSimpNac><regApTribSN>2</regApTribSN><regApIBSCBSSN>2</regApIBSCBSSN><cAtvSN>7</cAtvSN>"
        "<regEspTrib>"},
       {},
       false},
      {"before release 4 the pending option is not written", A::taProducao, EncodeDateTime(2026, 12, 23, 8, 0, 0),
       [](TNFSe& n) {
         // The pending option one day before release 4: it falls back to opSimpNac 3, and
         // regApIBSCBSSN is left out although the note has it.
         n.OptanteSN = TOptanteSN::osnOptantePendente;
         n.RegimeApuracaoIBSCBSSN = 2;
       },
       {"<opSimpNac>3</opSimpNac>"},
       {"<opSimpNac>4</opSimpNac>", "regApIBSCBSSN"},
       false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TNFSe n = NotaComIbsCbs(c.quando);
    if (c.ajustar) c.ajustar(n);
    const std::string xml = Escrever(n, c.ambiente);
    for (const std::string& p : c.presentes) EXPECT_NE(xml.find(p), std::string::npos) << p << "\n" << xml;
    for (const std::string& a : c.ausentes) EXPECT_EQ(xml.find(a), std::string::npos) << a << "\n" << xml;
    const TLinhaCalendario& linha = Linha(c.ambiente, c.quando);
    // The case's flag and the calendar must agree: release 0 goes with the 1.01 schema, a release
    // above 0 with a row that has no packages.
    if (c.validaNoPacote101) {
      EXPECT_EQ(linha.Regras.ReleaseDPS, 0);
      EXPECT_EQ(ErrosDeSchemaDPS(xml, "1.01"), "") << xml;
    } else {
      // No package of the release: the program's own check judges it, and finds nothing.
      EXPECT_GT(linha.Regras.ReleaseDPS, 0);
      EXPECT_TRUE(linha.Pacotes.empty());
      EXPECT_EQ(Codigos(VerificarDPS(xml, linha)), "") << xml;
    }
  }
}

// The layout follows the calendar, not the city table's label: a city labelled 1.00 writes 1.01
// in 2026, and 1.00 for a date before the 1.01 row.
TEST_F(ReleasesDPS, TheLayoutVersionFollowsTheCalendar) {
  // NotaMinima is dated 05/01/2026, so this first text falls under the 1.01 row, although Escrever
  // labels the writer ve100.
  TNFSe n = NotaMinima();
  EXPECT_NE(Escrever(n).find("versao=\"1.01\""), std::string::npos);
  n.DataEmissao = EncodeDateTime(2025, 6, 2, 10, 0, 0);
  n.Competencia = EncodeDate(2025, 6, 2);
  const std::string v100 = Escrever(n);
  EXPECT_NE(v100.find("versao=\"1.00\""), std::string::npos);
  EXPECT_EQ(ErrosDeSchemaDPS(v100, "1.00"), "") << v100;
}

// The national system's rules, by code, on the writer's output changed where each fault lies.
TEST_F(ReleasesDPS, OwnCheckRefusesWhatTheNationalSystemRefuses) {
  const struct {
    const char* nome;
    TDateTime quando;
    // Two ways to bring in a fault: ajustar alters the note before writing, while trocas edits the
    // finished text, for shapes the writer itself doesn't produce at that date.
    std::function<void(TNFSe&)> ajustar;
    std::vector<std::pair<std::string, std::string>> trocas;
    const char* codigos;
  } casos[] = {
      {"IBSCBS missing on 31/12/2026 is accepted", EncodeDateTime(2026, 12, 31, 23, 59, 0),
       [](TNFSe& n) { n.IBSCBS = TIBSCBSDPS{}; }, {}, ""},
      {"IBSCBS missing on 01/01/2027 is refused", EncodeDateTime(2027, 1, 1, 0, 0, 0),
       [](TNFSe& n) { n.IBSCBS = TIBSCBSDPS{}; }, {}, "E0855"},
      {"subitem 1.03 without IBSCBS in February 2027", EncodeDateTime(2027, 2, 28, 12, 0, 0),
       [](TNFSe& n) {
         // Without the group, the note's default subitem 010101 is already refused on 01/01/2027,
         // but 010301 is still accepted on 28/02/2027: the date of the obligation depends on the
         // subitem.
         n.IBSCBS = TIBSCBSDPS{};
         n.Servico.ItemListaServico = "010301";
       },
       {}, ""},
      {"subitem 16.01 without IBSCBS from 01/03/2027", EncodeDateTime(2027, 3, 1, 0, 0, 0),
       [](TNFSe& n) {
         n.IBSCBS = TIBSCBSDPS{};
         n.Servico.ItemListaServico = "160101";
       },
       {}, "E0855"},
      {"recipient without dest", EncodeDateTime(2026, 12, 10, 9, 0, 0), [](TNFSe& n) { n.IBSCBS.dest = {}; }, {},
       "E0910"},
      {"dest with indDest 0", EncodeDateTime(2026, 12, 10, 9, 0, 0),
       [](TNFSe& n) { n.IBSCBS.indDest = TindDest::idTomadorAdquirenteDestinatarioIguais; }, {}, "E0908"},
      {"the recipient left inside IBSCBS (the shape before release 2)", EncodeDateTime(2026, 12, 10, 9, 0, 0), nullptr,
       {{"<indDest>1</indDest>", ""}, {"<IBSCBS><indFinal>", "<IBSCBS><indDest>1</indDest><indFinal>"}},
       "E1235 E1235"},
      {"finNFSe still in IBSCBS", EncodeDateTime(2026, 12, 10, 9, 0, 0), nullptr,
       {{"<finNFSe>0</finNFSe>", ""}, {"<IBSCBS>", "<IBSCBS><finNFSe>0</finNFSe>"}}, "E1235 E1235"},
      {"reserved series", EncodeDateTime(2026, 12, 10, 9, 0, 0),
       [](TNFSe& n) { n.IdentificacaoRps.Serie = "90001"; }, {}, "E0010"},
      {"subitem 17.10 without the event group", EncodeDateTime(2026, 12, 10, 9, 0, 0),
       [](TNFSe& n) { n.Servico.ItemListaServico = "171001"; }, {}, "E0390"},
      {"ME/EPP without regApIBSCBSSN in release 4", EncodeDateTime(2026, 12, 28, 9, 0, 0),
       [](TNFSe& n) { n.OptanteSN = TOptanteSN::osnOptanteMEEPP; }, {}, "RN313"},
      {"non-optant with regApIBSCBSSN in release 4", EncodeDateTime(2026, 12, 28, 9, 0, 0), nullptr,
       {{"<regEspTrib>", "<regApIBSCBSSN>1</regApIBSCBSSN><regEspTrib>"}}, "RN314"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TNFSe n = NotaComIbsCbs(c.quando);
    if (c.ajustar) c.ajustar(n);
    std::string xml = Escrever(n);
    for (const auto& [de, para] : c.trocas) {
      const std::size_t p = xml.find(de);
      // A fragment that isn't found ends the test here. Otherwise replace would throw on npos, and
      // a case must not go on with a text that lacks its fault.
      ASSERT_NE(p, std::string::npos) << de;
      // Only the first occurrence is replaced, and each pair works on the result of the one
      // before: finNFSe is first cut from its new place, then put back inside IBSCBS.
      xml.replace(p, de.size(), para);
    }
    // Escrever defaults to production, so the row has to be the production one of the same date.
    const std::vector<TFalhaDPS> falhas = VerificarDPS(xml, Linha(A::taProducao, c.quando));
    EXPECT_EQ(Codigos(falhas), c.codigos) << xml;
    for (const TFalhaDPS& f : falhas) EXPECT_FALSE(f.Descricao.empty());
  }
}

// Where the national system's table has the code, the fault says its text.
TEST_F(ReleasesDPS, FaultsOfTabledCodesCarryTheNationalText) {
  TNFSe n = NotaComIbsCbs(EncodeDateTime(2026, 12, 10, 9, 0, 0));
  n.Servico.ItemListaServico = "120101";
  const std::vector<TFalhaDPS> falhas = VerificarDPS(Escrever(n), Linha(A::taProducao, n.DataEmissao));
  // Exactly one fault is needed before falhas[0] may be read.
  ASSERT_EQ(falhas.size(), 1u);
  // rfind from position 0 tests for a prefix, so the fault may add details after the national
  // text. An empty message would pass this too, which is why the next expectation pins the text
  // itself.
  EXPECT_EQ(falhas[0].Descricao.rfind(MensagemNacional("E0390"), 0), 0u) << falhas[0].Descricao;
  EXPECT_EQ(MensagemNacional("E0390"),
            "O grupo de informações de Atividade/Evento é obrigatório quando o código de tributação nacional "
            "pertencer ao item 12 da lista de serviços.");
  EXPECT_EQ(MensagemNacional("E9999x"), "");
}

// What the writer puts in the new places, the reader takes back to the same fields.
TEST_F(ReleasesDPS, TheReaderTakesTheNewPlacesBackReescrita) {
  // The date lies in release 4, since the regime and activity fields set below have no place in
  // the DPS before 24/12/2026.
  TNFSe n = NotaComIbsCbs(EncodeDateTime(2026, 12, 28, 9, 0, 0));
  n.OptanteSN = TOptanteSN::osnOptanteMEEPP;
  n.RegimeApuracaoIBSCBSSN = 1;
  n.AtividadeSN = 14;
  n.Servico.comExt.tpMoeda = 220;
  n.Servico.comExt.nFatura = "F-9";
  n.Servico.comExt.nRE = "26BR000000001";
  n.Servico.Valores.vAjusteBCIBSCBSComExt = -2.25;
  TgCobrancaCollectionItem& cob = *n.IBSCBS.condominios.gCobranca.New();
  cob.tpCobranca = "01";
  cob.vCobranca = 100;
  n.IBSCBS.condominios.dVencOrig = EncodeDate(2027, 1, 10);
  const std::string xml = Escrever(n);

  TNFSe lida;
  auto r = TNFSeRClass::Criar<TNFSeR_PadraoNacional>(provedor.get());
  TZUReIniFile cidades;
  // The section is the municipality code that NotaMinima gives the provider and the service.
  cidades.SetStrings({"[3550308]", "Nome=São Paulo", "UF=SP"});
  // The reader gets the addresses of the note and the city table, so both must outlive the reading
  // and be set before LerXml.
  r->NFSe = &lida;
  r->IniParams = &cidades;
  r->SetArquivo(xml);
  ASSERT_TRUE(r->LerXml());
  EXPECT_EQ(lida.IBSCBS.indDest, TindDest::idTomadorAdquirenteIguais);
  EXPECT_EQ(lida.IBSCBS.dest.xNome, "Destinatario Ltda");
  EXPECT_EQ(lida.IBSCBS.valores.trib.gIBSCBS.CST, TCSTIBSCBS::cst000);
  EXPECT_EQ(lida.IBSCBS.valores.trib.gIBSCBS.cClassTrib, "000001");
  EXPECT_EQ(lida.RegimeApuracaoIBSCBSSN, 1);
  EXPECT_EQ(lida.AtividadeSN, 14);
  EXPECT_EQ(lida.Servico.comExt.nFatura, "F-9");
  EXPECT_EQ(lida.Servico.comExt.nRE, "26BR000000001");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.vAjusteBCIBSCBSComExt, -2.25);
  // Checked with ASSERT because Items(0) is dereferenced next.
  ASSERT_EQ(lida.IBSCBS.condominios.gCobranca.Count(), 1);
  EXPECT_DOUBLE_EQ(lida.IBSCBS.condominios.gCobranca.Items(0)->vCobranca, 100);
  // Written again, the read DPS says the same.
  EXPECT_EQ(Escrever(lida), xml);
}

}  // namespace

}  // namespace tarvo::nfse::teste
