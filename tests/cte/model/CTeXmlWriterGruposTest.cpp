/*
 * Checks that the CT-e writer emits the right optional groups for a given document type, layout
 * version and filled fields. A test starts from the model built by Documento, changes some fields,
 * and passes it to Escrever, which returns the XML text and the alerts, or to Grupo, which returns
 * the text of one element. Expected fragments often include the neighbouring tags, so they pin the
 * position of a group as well as its content. The round-trip test also runs xmlsec1 and xmllint as
 * outside programs, and needs both to be installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cte/model/CTeXmlWriter.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::cte::teste;
using tarvo::teste::LerCTe;
using tarvo::teste::SchemaCTe;
using tarvo::teste::ReadFile;
using tarvo::teste::SharedPath;
using tarvo::teste::TTempFolder;
using tarvo::teste::Xmllint;

namespace {

// Shared by Assinar and Verifica, which append their next argument directly, so the trailing space
// is needed. The --id-attr option tells xmlsec1 that Id of infCte is an identifier; without a DTD
// it could not otherwise resolve the signature's reference to that element. The single quotes keep
// the path one shell argument.
const std::string kCertificado = "--pkcs12 '" + SharedPath("fixtures/certs/cnpj-06157250000116.pfx") +
                                 "' --pwd minhasenha --id-attr:Id infCte ";

// The signature template the writer puts in, filled by xmlsec1 with the test certificate.
std::string Assinar(const std::string& xml) {
  // The folder has to outlive the command, and the signed text is read into the returned string
  // before this local is destroyed.
  TTempFolder pasta;
  const std::string modelo = pasta.Write("modelo.xml", xml);
  const std::string assinada = pasta.Path("assinada.xml");
  // Any non-zero status, also the shell's when xmlsec1 is not installed, becomes an empty result
  // that the caller has to test. The program's own messages are discarded, so the test log does
  // not show the reason for a failure.
  if (std::system(("xmlsec1 --sign " + kCertificado + "--output '" + assinada + "' '" + modelo + "' >/dev/null 2>&1")
                      .c_str()) != 0)
    return {};
  return ReadFile(assinada);
}

// With --insecure xmlsec1 does not check the certificate chain, so a test certificate without a
// known root can pass. The digest and the signature value are still checked, and a changed byte in
// the signed content makes this return false.
bool Verifica(const std::string& xml) {
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  return std::system(("xmlsec1 --verify --insecure " + kCertificado + "'" + arquivo + "' >/dev/null 2>&1").c_str()) ==
         0;
}

// The data covers both shapes of the repeated groups: national cash without a currency name and
// foreign coin with one, then a vehicle with every field and another with only its plate.
// GTVeDetailGolden spells out the resulting text, so a change here must be made there too.
TCTe GTVeCompleta() {
  TCTe c = Documento(TModeloCTe::moGTVe);
  c.ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  c.ide.indIEToma = TindIEDest::inNaoContribuinte;
  c.Compl.xObs = "TRANSPORTE DE VALORES";
  auto* especie = c.detGTV.infEspecie.New();
  especie->tpEspecie = TEspecie::teNumerario;
  especie->vEspecie = 150000;
  especie->tpNumerario = TtpNumerario::tnNacional;
  // The pointer now refers to a second item; the first stays in the list with the values set
  // above.
  especie = c.detGTV.infEspecie.New();
  especie->tpEspecie = TEspecie::teMoeda;
  especie->vEspecie = 2500.5;
  especie->tpNumerario = TtpNumerario::tnEstrangeiro;
  especie->xMoedaEstr = "DOLAR AMERICANO";
  c.detGTV.qCarga = 3;
  auto* veiculo = c.detGTV.infVeiculo.New();
  veiculo->placa = "ABC1D23";
  veiculo->UF = "SP";
  veiculo->RNTRC = "12345678";
  c.detGTV.infVeiculo.New()->placa = "XYZ9876";
  c.autXML.New()->CNPJCPF = kCPF;
  c.infRespTec.CNPJ = kCNPJTerceiro;
  c.infRespTec.xContato = "FULANO DE TAL";
  c.infRespTec.email = "fulano@empresa.com.br";
  c.infRespTec.fone = "1133334444";
  return c;
}

}  // namespace

// A GTV-e is complete with the groups written so far: written, signed, read back, written again
// with its protocol, it validates and its signature still holds.
TEST(CTeXmlWriterGruposTest, GTVeSignedValidatesAndSurvivesTheRoundTrip) {
  TCTe c = GTVeCompleta();
  TEscrito r = Escrever(c, [](TCTeXmlWriter& w) {
    // The signature template must be in the output, because xmlsec1 --sign fills an existing
    // template and does not create one.
    w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre;
    w.IdCSRT = 1;
    w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  });
  EXPECT_EQ(r.Alertas, "");
  const std::string assinada = Assinar(r.Xml);
  // Stops the test here when signing failed, since the later steps all work on the signed text.
  ASSERT_FALSE(assinada.empty()) << r.Xml;
  EXPECT_TRUE(Verifica(assinada));
  // The same text must validate against both schema sets, the one chosen with reforma false and
  // the one chosen with true.
  for (bool reforma : {false, true}) {
    SCOPED_TRACE(reforma);
    EXPECT_EQ(Xmllint(assinada, SchemaCTe("GTVe_v4.00.xsd", reforma)), 0) << assinada;
  }

  TCTe lida = LerCTe(assinada);
  lida.procCTe.tpAmb = TZUReTipoAmbiente::taHomologacao;
  lida.procCTe.verAplic = "SP-GTVe-1";
  // Dropping the first three characters of the Id, the prefix CTe, leaves the bare access key that
  // the protocol carries.
  lida.procCTe.chCTe = lida.infCTe.Id.substr(3);
  lida.procCTe.dhRecbto = EncodeDateTime(2024, 3, 5, 10, 21, 0);
  lida.procCTe.nProt = "135240000000001";
  lida.procCTe.digVal = lida.signature.DigestValue;
  lida.procCTe.cStat = 100;
  lida.procCTe.xMotivo = "Autorizado o uso da GTV-e";
  // Written from the model that was read, with no options set. The signature holds only if the
  // signed element comes out with the same canonical content as before, so a reordered field or
  // another number format would be caught here.
  TEscrito processada = Escrever(lida);
  EXPECT_TRUE(Verifica(processada.Xml)) << processada.Xml;
  for (bool reforma : {false, true}) {
    SCOPED_TRACE(reforma);
    EXPECT_EQ(Xmllint(processada.Xml, SchemaCTe("procGTVe_v4.00.xsd", reforma)), 0) << processada.Xml;
  }
}

TEST(CTeXmlWriterGruposTest, GTVeDetailGolden) {
  TCTe c = GTVeCompleta();
  // Index 1 is the second vehicle. With UF and RNTRC empty the expected text has neither element
  // for it. The text also pins the decimals: 2500.5 becomes 2500.50 and a quantity of 3 becomes
  // 3.0000.
  c.detGTV.infVeiculo.Items(1)->UF.clear();
  EXPECT_EQ(Grupo(c, "detGTV"),
            "<detGTV><infEspecie><tpEspecie>1</tpEspecie><vEspecie>150000.00</vEspecie><tpNumerario>1</tpNumerario>"
            "</infEspecie><infEspecie><tpEspecie>3</tpEspecie><vEspecie>2500.50</vEspecie><tpNumerario>2"
            "</tpNumerario><xMoedaEstr>DOLAR AMERICANO</xMoedaEstr></infEspecie><qCarga>3.0000</qCarga><infVeiculo>"
            "<placa>ABC1D23</placa><UF>SP</UF><RNTRC>12345678</RNTRC></infVeiculo><infVeiculo><placa>XYZ9876</placa>"
            "</infVeiculo></detGTV>");
}

TEST(CTeXmlWriterGruposTest, ComplementedAndAnnulledCTe) {
  const std::string chave = "35240311222333000181570010000012341123456789";
  TCTe c = Documento();
  // Both the single group and the list are filled while the type is not yet a complement. Nothing
  // may be written, which shows that tpCTe opens the group and not the presence of data.
  c.infCteComp.chave = chave;
  for (int i = 0; i < 11; ++i) c.infCteComp10.New()->chCTe = chave;
  EXPECT_FALSE(Contem(Escrever(c).Xml, "infCteComp"));

  c.ide.tpCTe = TcteTipoCTe::tcComplemento;
  TEscrito r = Escrever(c);
  std::size_t n = 0;
  // Counts the groups by searching again from p + 1, so that the same tag is not found twice. All
  // eleven items must be present: the one above the limit of ten is reported in the alerts but not
  // cut off.
  for (std::size_t p = r.Xml.find("<infCteComp><chCTe>" + chave); p != std::string::npos;
       p = r.Xml.find("<infCteComp>", p + 1))
    ++n;
  EXPECT_EQ(n, 11u);
  EXPECT_TRUE(Contem(r.Alertas, "ID:#382/infCteComp() - Número de ocorrências maior que o máximo permitido - "
                                "Máximo 10."));

  struct Caso {
    double versao;
    const char* esperado;
  };
  // These layouts take the single infCteComp instead of the list, and the tag of the key changes:
  // chCTe in 3.00, chave in 2.00.
  for (Caso caso : {Caso{3.00, "<infCteComp><chCTe>"}, Caso{2.00, "<infCteComp><chave>"}}) {
    SCOPED_TRACE(caso.versao);
    TCTe v = Documento(TModeloCTe::moCTe, caso.versao);
    v.ide.tpCTe = TcteTipoCTe::tcComplemento;
    v.infCteComp.chave = chave;
    EXPECT_TRUE(Contem(Escrever(v).Xml, caso.esperado + chave));
  }

  TCTe anulacao = Documento(TModeloCTe::moCTe, 3.00);
  anulacao.ide.tpCTe = TcteTipoCTe::tcAnulacao;
  anulacao.infCteAnu.chCTe = chave;
  anulacao.infCteAnu.dEmi = EncodeDate(2024, 3, 6);
  EXPECT_TRUE(Contem(Escrever(anulacao).Xml,
                     "</imp><infCteAnu><chCte>" + chave + "</chCte><dEmi>2024-03-06</dEmi></infCteAnu>"));
  // Only the version changes on the same model, so the layout alone makes the annulment group
  // disappear.
  anulacao.infCTe.versao = 4.00;
  EXPECT_FALSE(Contem(Escrever(anulacao).Xml, "infCteAnu"));
}

TEST(CTeXmlWriterGruposTest, BillingOnlyWithAnInvoiceOrInstalments) {
  TCTe c = Documento(TModeloCTe::moCTeSimp);
  // A negative discount on its own does not count as an invoice.
  c.cobr.fat.vDesc = Currency(-1);
  EXPECT_FALSE(Contem(Escrever(c).Xml, "<cobr>"));
  auto* dup = c.cobr.dup.New();
  dup->nDup = "001";
  dup->dVenc = EncodeDate(2024, 4, 5);
  dup->vDup = Currency(100);
  // This instalment has only a number; its missing date and value are left out rather than written
  // as empty elements.
  c.cobr.dup.New()->nDup = "002";
  EXPECT_TRUE(Contem(Escrever(c).Xml, "</infCarga><cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>100.00</vDup>"
                                      "</dup><dup><nDup>002</nDup></dup></cobr><imp>"));
  // Resets the discount to zero, so the invoice below is expected with just its number and net
  // value.
  c.cobr.fat.vDesc = Currency();
  c.cobr.fat.nFat = "F-1";
  c.cobr.fat.vLiq = Currency(100);
  EXPECT_TRUE(Contem(Escrever(c).Xml, "<cobr><fat><nFat>F-1</nFat><vLiq>100.00</vLiq></fat><dup>"));
}

TEST(CTeXmlWriterGruposTest, SubstitutionByLayout) {
  const std::string chave = "35240311222333000181570010000012341123456789";
  const std::string nfe = "35240311222333000181550010000012341123456780";
  TCTe c = Documento(TModeloCTe::moCTeSimp);
  c.infCteSub.chCte = chave;
  c.infCteSub.indAlteraToma = TIndicador::tiSim;
  EXPECT_FALSE(Contem(Escrever(c).Xml, "infCteSub"));

  c.ide.tpCTe = TcteTipoCTe::tcSubstCTeSimpl;
  EXPECT_TRUE(Contem(Escrever(c).Xml, "<infCteSub><chCte>" + chave + "</chCte><indAlteraToma>1</indAlteraToma>"
                                      "</infCteSub><imp>"));
  // The indicator is written only for yes; for no the element is absent, not 0.
  c.infCteSub.indAlteraToma = TIndicador::tiNao;
  EXPECT_TRUE(Contem(Escrever(c).Xml, "<infCteSub><chCte>" + chave + "</chCte></infCteSub>"));

  // One row per way of naming the document that replaces the original. The text in esperado must
  // follow directly after chCte, because the loop joins it to ref. An empty alerta means that the
  // alerts are not looked at, not that there must be none.
  struct Caso {
    const char* nome;
    double versao;
    std::function<void(TInfCteSub&)> preencher;
    const char* esperado;
    const char* alerta;
  };
  const std::string ref = "<infCteSub><chCte>" + chave + "</chCte>";
  const Caso casos[] = {
      {"3.00, annulment", 3.00, [&](TInfCteSub& s) { s.refCteAnu = chave; }, "<refCteAnu>", ""},
      {"3.00, NF-e", 3.00, [&](TInfCteSub& s) { s.tomaICMS.refNFe = nfe; }, "<tomaICMS><refNFe>", ""},
      {"3.00, nothing", 3.00, [](TInfCteSub&) {}, "<tomaICMS><refCte></refCte></tomaICMS>",
       "ID:#407/refCte(Chave do DFe) - Nenhum valor informado."},
      {"2.00, not ICMS", 2.00, [&](TInfCteSub& s) { s.tomaNaoICMS.refCteAnu = chave; },
       "<tomaNaoICMS><refCteAnu>", ""},
      {"2.00, paper note", 2.00,
       [](TInfCteSub& s) {
         // The values fill the fields in declaration order. The fourth, 0, has no element in the
         // expected text, while the others appear from CNPJ to dEmi.
         s.tomaICMS.refNF = {kCNPJTerceiro, "01", 1, 0, 123, Currency(50), EncodeDate(2024, 3, 1)};
       },
       "<tomaICMS><refNF><CNPJ>34028316000103</CNPJ><mod>01</mod><serie>1</serie><nro>123</nro><valor>50.00</valor>"
       "<dEmi>2024-03-01</dEmi></refNF></tomaICMS></infCteSub>",
       ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TCTe v = Documento(TModeloCTe::moCTeSimp, caso.versao);
    v.ide.tpCTe = TcteTipoCTe::tcSubstCTeSimpl;
    v.infCteSub.chCte = chave;
    caso.preencher(v.infCteSub);
    TEscrito r = Escrever(v);
    EXPECT_TRUE(Contem(r.Xml, ref + caso.esperado)) << tarvo::teste::Elemento(r.Xml, "infCteSub");
    if (*caso.alerta) {
      EXPECT_TRUE(Contem(r.Alertas, caso.alerta)) << r.Alertas;
    }
  }
}
