#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cte/model/CTe.h"
#include "cte/model/CTeTestSupport.h"
#include "cte/model/CTeTextosLidos.h"
#include "cte/model/CTeXmlReader.h"
#include "cte/model/CTeXmlWriter.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/base/Exceptions.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/DigestElemento.h"
#include "dfe/xml/XmlTestSupport.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;
using namespace tarvo::cte;
using tarvo::cte::teste::Assinar;
using tarvo::cte::teste::Contem;
using tarvo::cte::teste::Escrever;
using tarvo::cte::teste::Verifica;
using tarvo::teste::Elemento;
using tarvo::teste::FixtureCTe;
using tarvo::teste::LerCTe;
using tarvo::teste::Mensagem;
using tarvo::teste::ReadFile;
using tarvo::teste::SchemaCTe;
using tarvo::teste::SchemaCTeSimplesNacional;
using tarvo::teste::SharedPath;
using tarvo::teste::Trocar;
using tarvo::teste::Xmllint;

namespace {

constexpr const char* kHomologacao = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

const TZUReXmlNode* ProcurarInfCte(const TZUReXmlNode* no) {
  if (!no) return nullptr;
  if (no->LocalName() == "infCte") return no;
  for (int i = 0; i < no->Childrens().Count(); ++i)
    if (const TZUReXmlNode* r = ProcurarInfCte(no->Childrens().Items(i))) return r;
  return nullptr;
}

// The elements of the infCte of a text as "path=text" lines, so that a difference names the
// field and both values.
std::vector<std::string> Folhas(const std::string& xml) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(xml);
  std::vector<std::string> r;
  if (const TZUReXmlNode* inf = ProcurarInfCte(doc.Root()))
    for (const auto& [caminho, texto] : TextosDoInfCte(*inf)) r.push_back(caminho + "=" + texto);
  return r;
}

// What one side has and the other lacks, "- " read and "+ " written.
std::vector<std::string> Diferencas(const std::string& lido, const std::string& escrito) {
  const std::vector<std::string> a = Folhas(lido), b = Folhas(escrito);
  std::vector<std::string> r;
  for (const auto& f : a)
    if (std::find(b.begin(), b.end(), f) == b.end()) r.push_back("- " + f);
  for (const auto& f : b)
    if (std::find(a.begin(), a.end(), f) == a.end()) r.push_back("+ " + f);
  return r;
}

std::string ReescreverComAcentos(const std::string& xml, std::string* alertas = nullptr) {
  TCTe c = LerCTe(xml);
  const auto escrito = Escrever(c, [](TCTeXmlWriter& w) { w.Opcoes().RetirarAcentos = false; });
  if (alertas) *alertas = escrito.Alertas;
  return escrito.Xml;
}

// The document element with its infCte and signature alone, as the authority's schema of the
// bare document takes it.
std::string SemEnvelope(const std::string& xml, const std::string& raiz) {
  return Elemento(xml, raiz);
}

}  // namespace

// Authorised documents of other programs and the project's samples, read and written back,
// say what they said: every element and text of infCte as read (numbers with their decimals,
// date-times with their offsets, texts with their blanks and accents, the zeros they wrote),
// and the signed ones come back canonically equal, so that their signatures still verify.
TEST(CTeReescritaTest, DocumentosLidosVoltamComoForamLidos) {
  // The project's samples carry no signature and stand in homologation: written back they are
  // issued again, and take the homologation names.
  const std::vector<std::string> nomes = {
      "- rem/xNome=REMETENTE INDUSTRIA SA", "- exped/xNome=EXPEDIDOR PESSOA FISICA",
      "- receb/xNome=RECEBEDOR ARMAZENS LTDA", "- dest/xNome=DESTINATARIO COMERCIO LTDA",
      "+ rem/xNome=" + std::string(kHomologacao), "+ exped/xNome=" + std::string(kHomologacao),
      "+ receb/xNome=" + std::string(kHomologacao), "+ dest/xNome=" + std::string(kHomologacao)};
  const struct {
    const char* Arquivo;
    bool DeFora;
    const char* Raiz;
    const char* Schema;  // of a layout 4.00 document
    std::vector<std::string> Proprias;  // what changes by a rule of the writer, each told below
  } casos[] = {
      {"fixtures/outside/cte200-procCTe.xml", true, "CTe", nullptr, {}},
      {"fixtures/outside/cteos300-procCTe.xml", true, "CTeOS", nullptr, {}},
      // The sample holds a contingency entry and a substituted CT-e a normal CT-e of normal
      // issue does not carry (both told by alerts); the tax-reform writer writes the rate
      // reduction of a situation that has one, with zeros when the model holds none.
      {"cte_v400.xml",
       false,
       "CTe",
       "cte_v4.00.xsd",
       {"- ide/dhCont=2024-03-05T09:00:00-03:00", "- ide/xJust=FALHA DE COMUNICACAO COM A AUTORIZADORA",
        "- infCTeNorm/infCteSub=", "- infCTeNorm/infCteSub/chCte=35240211222333000181570010000009001123456705",
        "- infCTeNorm/infCteSub/indAlteraToma=1", "+ imp/IBSCBS/gIBSCBS/gIBSMun/gRed=",
        "+ imp/IBSCBS/gIBSCBS/gIBSMun/gRed/pAliqEfet=0.0000", "+ imp/IBSCBS/gIBSCBS/gIBSMun/gRed/pRedAliq=0.0000"}},
      {"cteos_v400.xml", false, "CTeOS", "cteOS_v4.00.xsd", {}},
      {"ctesimp_v400.xml",
       false,
       "CTeSimp",
       "cteSimp_v4.00.xsd",
       {"- infCteSub=", "- infCteSub/chCte=35240211222333000181570010000009001123456705",
        "- toma/xNome=REMETENTE INDUSTRIA SA", "+ toma/xNome=" + std::string(kHomologacao)}},
      {"gtve_v400.xml",
       false,
       "GTVe",
       "GTVe_v4.00.xsd",
       {"- dest/xNome=AGENCIA DESTINO", "- rem/xNome=BANCO REMETENTE SA", "+ dest/xNome=" + std::string(kHomologacao),
        "+ rem/xNome=" + std::string(kHomologacao)}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    const std::string original = c.DeFora ? ReadFile(SharedPath(c.Arquivo)) : FixtureCTe(c.Arquivo);
    std::string alertas;
    const std::string escrito = ReescreverComAcentos(original, &alertas);
    std::vector<std::string> inexplicadas;
    for (const std::string& d : Diferencas(original, escrito))
      if (std::find(c.Proprias.begin(), c.Proprias.end(), d) == c.Proprias.end() &&
          (c.DeFora || std::find(nomes.begin(), nomes.end(), d) == nomes.end()))
        inexplicadas.push_back(d);
    EXPECT_EQ(inexplicadas, std::vector<std::string>{});
    if (!c.Proprias.empty() && c.Proprias.front().find("dhCont") != std::string::npos) {
      EXPECT_TRUE(Contem(alertas, "Contingência informada não gerada")) << alertas;
      EXPECT_TRUE(Contem(alertas, "Grupo infCteSub preenchido não gerado")) << alertas;
    }
    if (c.Schema) {
      // The samples carry an empty signature: the one the schema asks for is made here.
      TCTe paraAssinar = LerCTe(original);
      const auto molde = Escrever(paraAssinar, [](TCTeXmlWriter& w) {
        w.Opcoes().RetirarAcentos = false;
        w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre;
      });
      const std::string assinado = Assinar(molde.Xml);
      EXPECT_EQ(Xmllint(SemEnvelope(assinado, c.Raiz), SchemaCTe(c.Schema)), 0) << assinado;
    }
    if (c.DeFora) {
      EXPECT_TRUE(Verifica(original)) << "the fixture's own signature";
      EXPECT_EQ(DigestSHA1DoElemento(escrito, "infCte"), DigestSHA1DoElemento(original, "infCte"));
      EXPECT_TRUE(Verifica(escrito)) << escrito;
    }
  }
}

// The groups of the package in production (net values, fine and interest, advance payment,
// the ICMS expected at a future supply, the Simples Nacional, the payment linkage, the
// simplified CT-e's items with their IBS and CBS and its totals): each kind written from its
// sample is valid against that package, signed it verifies, and read and written back it is
// the document it was, element by element and to the signature.
TEST(CTeReescritaTest, GruposDoLeiauteEmProducaoVoltamComoForamLidos) {
  const struct {
    const char* Arquivo;
    const char* Raiz;
    const char* Schema;
    std::vector<const char*> Grupos;  // what the written document must carry
  } casos[] = {
      {"cte_v400_sn.xml", "CTe", "cte_v4.00.xsd",
       {"<tpPagAnt>1</tpPagAnt>", "<ISUFEmit>123456789</ISUFEmit>", "<vTPrestLiq>1320.22</vTPrestLiq>",
        "<gICMSPrevistoPagtoAntecip><vICMSPrevisto>180.03</vICMSPrevisto></gICMSPrevistoPagtoAntecip>",
        "<gTribSN><gIBSSN><pIBSSN>0.0500</pIBSSN><vIBSSN>0.75</vIBSSN></gIBSSN>",
        "<pgto nPag=\"2\" idTransacao=\"BOLETO-2026-0042\"><tpMeioPgto>15</tpMeioPgto>",
        "<tpOperGov>3</tpOperGov><refDFeAnt>35261111222333000181570010000011111123456783</refDFeAnt>"
        "<refDFeAnt>35261111222333000181570010000011121123456789</refDFeAnt></gCompraGov>"}},
      {"cteos_v400_sn.xml", "CTeOS", "cteOS_v4.00.xsd",
       {"<gMultaJuros><chCTeRef>", "<tpRegimeIBSCBS>3</tpRegimeIBSCBS>",
        "</gIBSCBS><gTribSN><gCBSSN><pCBSSN>0.6500</pCBSSN><vCBSSN>20.80</vCBSSN></gCBSSN></gTribSN>",
        "</imp><pgtoVinc>"}},
      {"ctesimp_v400_sn.xml", "CTeSimp", "cteSimp_v4.00.xsd",
       {"<tpPagAnt>3</tpPagAnt><gPagAntecipado><chDFePagAnt>", "<vPrestLiq>251.55</vPrestLiq>",
        "</Comp><IBSCBS><CST>000</CST>", "<vTPrestLiq>419.25</vTPrestLiq><vTRec>480.00</vTRec><IBSCBSTot>",
        "<gTribSN><vIBSSN>0.00</vIBSSN><vCBSSN>3.25</vCBSSN></gTribSN></IBSCBSTot><vTotDFe>500.00</vTotDFe>"}},
      {"gtve_v400.xml", "GTVe", "GTVe_v4.00.xsd", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    TCTe lido = LerCTe(FixtureCTe(c.Arquivo));
    lido.signature = TSignature();
    const auto molde = Escrever(lido, [](TCTeXmlWriter& w) {
      w.Opcoes().RetirarAcentos = false;
      w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre;
    });
    for (const char* g : c.Grupos) EXPECT_TRUE(Contem(molde.Xml, g)) << g << "\n" << molde.Xml;
    // The samples stand in homologation: issued again, their parties take its name.
    std::vector<std::string> inexplicadas;
    for (const std::string& d : Diferencas(FixtureCTe(c.Arquivo), molde.Xml))
      if (!Contem(d, "/xNome=")) inexplicadas.push_back(d);
    EXPECT_EQ(inexplicadas, std::vector<std::string>{});
    const std::string assinado = Assinar(molde.Xml);
    ASSERT_FALSE(assinado.empty()) << molde.Xml;
    EXPECT_TRUE(Verifica(assinado));
    EXPECT_EQ(Xmllint(SemEnvelope(assinado, c.Raiz), SchemaCTeSimplesNacional(c.Schema)), 0) << assinado;

    TCTe relido = LerCTe(assinado);
    const auto escrito = Escrever(relido);
    EXPECT_EQ(Diferencas(assinado, escrito.Xml), std::vector<std::string>{});
    EXPECT_EQ(DigestSHA1DoElemento(escrito.Xml, "infCte"), DigestSHA1DoElemento(assinado, "infCte"));
    EXPECT_TRUE(Verifica(escrito.Xml)) << escrito.Xml;
  }
  // The earlier package has none of these groups: what was written for production is refused
  // by the package it replaced.
  TCTe cte = LerCTe(FixtureCTe("cte_v400_sn.xml"));
  const auto escrito = Escrever(cte, [](TCTeXmlWriter& w) { w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre; });
  EXPECT_NE(Xmllint(SemEnvelope(Assinar(escrito.Xml), "CTe"), SchemaCTe("cte_v4.00.xsd")), 0);
}

// A document this program signed, read and written back with the settings of an issue
// (accents removed, homologation), is the document it signed.
TEST(CTeReescritaTest, DocumentoAssinadoAquiContinuaVerificando) {
  std::string modelo = FixtureCTe("cte_v400.xml");
  modelo = Trocar(modelo, "<xMun>SAO PAULO</xMun>", "<xMun>São Paulo</xMun>");
  modelo = Trocar(modelo, "<xLgr>RUA DA FABRICA</xLgr>", "<xLgr>RUA  DA   FABRICA </xLgr>");
  // The writer's own template, signed by xmlsec1 with the test certificate.
  TCTe lido = LerCTe(modelo);
  lido.signature = TSignature();
  const auto molde = Escrever(lido, [](TCTeXmlWriter& w) {
    w.Opcoes().RetirarAcentos = false;
    w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre;
  });
  const std::string assinado = Assinar(molde.Xml);
  ASSERT_FALSE(assinado.empty()) << molde.Xml;
  ASSERT_TRUE(Verifica(assinado));

  TCTe relido = LerCTe(assinado);
  ASSERT_EQ(relido.ide.toma4.enderToma.xMun, "São Paulo");
  ASSERT_EQ(relido.ide.tpAmb, TZUReTipoAmbiente::taHomologacao);
  const auto escrito = Escrever(relido);  // accent removal on, as by default
  EXPECT_EQ(DigestSHA1DoElemento(escrito.Xml, "infCte"), DigestSHA1DoElemento(assinado, "infCte"));
  EXPECT_TRUE(Verifica(escrito.Xml)) << escrito.Xml;
  EXPECT_EQ(Diferencas(assinado, escrito.Xml), std::vector<std::string>{});
}

// The rules of an issue stay the program's for what it issues: an unsigned document in
// homologation that is issued takes the homologation names and loses its accents by the setting, but keeps
// the blanks, decimals and zeros it was read with; a signed one keeps its names and texts.
TEST(CTeReescritaTest, RegrasDaEmissaoSoParaOQueOProgramaEmite) {
  std::string cte = ReadFile(SharedPath("fixtures/outside/cte200-procCTe.xml"));
  cte = Trocar(cte, "<xNome>CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>",
               "<xNome>Remetente  São João </xNome>");
  cte = Trocar(cte, "<xBairro>CIC</xBairro>", "<xBairro>CIC </xBairro>");

  TCTe assinado = LerCTe(cte);
  const auto a = Escrever(assinado);
  EXPECT_TRUE(Contem(a.Xml, "<xNome>Remetente  São João </xNome>")) << a.Xml;
  EXPECT_TRUE(Contem(a.Xml, "<xBairro>CIC </xBairro>"));
  EXPECT_TRUE(Contem(a.Xml, "<infCte Id=\"CTe41150302618946000141570010000000521000000497\""));

  TCTe semAssinatura = LerCTe(cte);
  semAssinatura.signature = TSignature();
  const auto s = Escrever(semAssinatura);
  EXPECT_EQ(Elemento(Elemento(s.Xml, "rem"), "xNome"),
            "<xNome>CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>");
  EXPECT_TRUE(Contem(s.Xml, "<xBairro>CIC </xBairro>"));
  EXPECT_TRUE(Contem(s.Xml, "<qCarga>2500.0000</qCarga>"));
  // Written back without being issued (as the document list writes one it read), it keeps its
  // names.
  TCTe lido = LerCTe(cte);
  lido.signature = TSignature();
  const auto l = Escrever(lido, [](TCTeXmlWriter& w) { w.Opcoes().Emissao = false; });
  EXPECT_EQ(Elemento(Elemento(l.Xml, "rem"), "xNome"), "<xNome>Remetente  Sao Joao </xNome>") << l.Xml;

  // Zeros the document wrote are written back; accents go only by the setting, the blanks stay.
  std::string os = ReadFile(SharedPath("fixtures/outside/cteos300-procCTe.xml"));
  os = Trocar(os, "<xMun>Francisco Beltrao</xMun>", "<xMun>Francisco  Beltrão</xMun>");
  TCTe zeros = LerCTe(os);
  zeros.signature = TSignature();
  const auto z = Escrever(zeros);
  EXPECT_TRUE(Contem(z.Xml, "<vTotTrib>0.00</vTotTrib>")) << z.Xml;
  EXPECT_TRUE(Contem(z.Xml, "<infTribFed><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"));
  EXPECT_TRUE(Contem(z.Xml, "<vDoc>0.00</vDoc>"));
  EXPECT_TRUE(Contem(z.Xml, "<xMun>Francisco  Beltrao</xMun>"));
  EXPECT_TRUE(Contem(Escrever(zeros, [](TCTeXmlWriter& w) { w.Opcoes().RetirarAcentos = false; }).Xml,
                     "<xMun>Francisco  Beltrão</xMun>"));
}

// A number keeps the decimals it was read with while the model holds its value; a value the
// model changed is written in the writer's form, and a document the program makes writes the
// layout's decimals and leaves its optional zeros out.
TEST(CTeReescritaTest, NumerosComAsCasasLidas) {
  std::string xml = FixtureCTe("cte_v400.xml");
  const std::string icms = Elemento(xml, "pICMS");
  ASSERT_FALSE(icms.empty());
  xml = Trocar(xml, icms, "<pICMS>12</pICMS>");
  const std::string qCarga = Elemento(xml, "qCarga");
  ASSERT_FALSE(qCarga.empty());
  xml = Trocar(xml, qCarga, "<qCarga>18145</qCarga>");

  TCTe c = LerCTe(xml);
  EXPECT_EQ(c.imp.ICMS.ICMS00.pICMS, tarvo::teste::M("12"));
  const auto lido = Escrever(c);
  EXPECT_TRUE(Contem(lido.Xml, "<pICMS>12</pICMS>")) << lido.Xml;
  EXPECT_TRUE(Contem(lido.Xml, "<qCarga>18145</qCarga>"));

  c.imp.ICMS.ICMS00.pICMS = tarvo::teste::M("7");
  const auto mudado = Escrever(c);
  EXPECT_TRUE(Contem(mudado.Xml, "<pICMS>7.00</pICMS>")) << mudado.Xml;
  EXPECT_TRUE(Contem(mudado.Xml, "<qCarga>18145</qCarga>"));

  TCTe novo = tarvo::cte::teste::Documento(TModeloCTe::moCTeOS);
  const auto n = Escrever(novo);
  EXPECT_TRUE(Contem(n.Xml, "<pICMS>12.00</pICMS>")) << n.Xml;
  EXPECT_FALSE(Contem(n.Xml, "<vTotTrib>"));
  EXPECT_FALSE(Contem(n.Xml, "<vPIS>"));
}

// The date-times of a document read keep their offsets and so their instants, whatever the
// machine's zone (CTest runs this under several TZ); a new document's take its state's.
TEST(CTeReescritaTest, FusoDasDatasLidas) {
  const TTimeZoneConf guardado = TimeZoneConf();
  TimeZoneConf() = TTimeZoneConf();
  const std::string original = FixtureCTe("cte_v400.xml");
  const std::string dhEmi = Elemento(original, "dhEmi");
  ASSERT_FALSE(dhEmi.empty());
  for (const char* texto : {"2024-03-05T12:00:00+01:00", "2024-03-05T15:00:00Z", "2024-03-05T10:20:30-05:00"}) {
    SCOPED_TRACE(texto);
    TCTe c = LerCTe(Trocar(original, dhEmi, std::string("<dhEmi>") + texto + "</dhEmi>"));
    const auto escrito = Escrever(c);
    EXPECT_TRUE(Contem(escrito.Xml, std::string("<dhEmi>") + texto + "</dhEmi>")) << Elemento(escrito.Xml, "dhEmi");
  }
  TCTe novo = tarvo::cte::teste::Documento();
  EXPECT_TRUE(Contem(Escrever(novo).Xml, "<dhEmi>2024-03-05T10:20:30-03:00</dhEmi>"));
  TimeZoneConf() = guardado;
}

// The writer writes what the model holds or says why not: a modal group the modal code does
// not name, a telephone with letters, a Brazilian address under a foreign country code.
TEST(CTeReescritaTest, OQueOEscritorNaoEscreveComoOModeloTemEleAlerta) {
  TCTe os = tarvo::cte::teste::Documento(TModeloCTe::moCTeOS);
  os.ide.modal = TModal::mdAereo;
  os.infCTeNorm.rodoOS.infFretamento.tpFretamento = TtpFretamento::tfEventual;
  const auto a = Escrever(os);
  EXPECT_FALSE(Contem(a.Xml, "<rodoOS>"));
  EXPECT_TRUE(Contem(a.Alertas, "Grupo rodoOS preenchido não gerado: o modal do documento é " + ModalToStr(TModal::mdAereo))) << a.Alertas;

  TCTe cte = tarvo::cte::teste::Documento();
  cte.ide.modal = TModal::mdAquaviario;
  const auto b = Escrever(cte);
  EXPECT_TRUE(Contem(b.Alertas, "Grupo rodo preenchido não gerado: o modal do documento é " + ModalToStr(TModal::mdAquaviario))) << b.Alertas;

  TCTe toma = tarvo::cte::teste::Documento(TModeloCTe::moCTeOS);
  toma.toma.fone = "4635272q26";
  toma.toma.enderToma.cPais = 2116;
  toma.toma.enderToma.xPais = "JAPAO";
  const auto c = Escrever(toma);
  EXPECT_TRUE(Contem(c.Alertas, "Telefone com letras, gerado só com os dígitos [4635272q26]")) << c.Alertas;
  EXPECT_TRUE(Contem(c.Alertas, "País estrangeiro em endereço de UF brasileira [2116 / SP]")) << c.Alertas;
  const std::string ender = Elemento(c.Xml, "enderToma");
  EXPECT_TRUE(Contem(ender, "<cMun>3550308</cMun><xMun>SAO PAULO</xMun>")) << ender;
  EXPECT_TRUE(Contem(ender, "<UF>SP</UF><cPais>2116</cPais>")) << ender;
  EXPECT_TRUE(Contem(Elemento(c.Xml, "toma"), "<CNPJ>34028316000103</CNPJ>"));

  // Abroad stays abroad, without an alert.
  TCTe fora = tarvo::cte::teste::Documento(TModeloCTe::moCTeOS);
  fora.toma.enderToma.cPais = 2116;
  fora.toma.enderToma.UF = "EX";
  const auto d = Escrever(fora);
  EXPECT_TRUE(Contem(Elemento(d.Xml, "enderToma"), "<xMun>EXTERIOR</xMun>"));
  EXPECT_FALSE(Contem(d.Alertas, "País estrangeiro"));
}

// The numbers of the reader: the layout's form or an error naming the element and the text;
// an empty required number is an error, an empty optional one a value not informed.
TEST(CTeReescritaTest, NumerosLidosComoOLeiauteOsEscreve) {
  const std::string base = FixtureCTe("cteos_v400.xml");
  const std::string vTPrest = Elemento(base, "vTPrest");
  ASSERT_FALSE(vTPrest.empty());
  const struct {
    const char* Texto;
    const char* Valor;  // nullptr: an error
  } casos[] = {
      {"100", "100"},          {"100.5", "100.5"},   {"0100.50", "100.5"}, {"0", "0"},
      {"1.23", "1.23"},        {"1.234", nullptr},   {"1.2345", nullptr},  {"1.12345678901", nullptr},
      {"1,00", nullptr},       {"1.0.0", nullptr},
      {"abc", nullptr},        {"NaN", nullptr},     {"--1", nullptr},    {"-1", nullptr},
      {"1.", nullptr},         {".5", nullptr},      {"1e3", nullptr},    {"1 000", nullptr},
      {"", nullptr},
      // Thirteen integer digits, the most the layout has, read exactly: a double in between
      // gave 9999999999999.9904.
      {"9999999999999.99", "9999999999999.99"}, {"1111111111111.11", "1111111111111.11"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string("vTPrest \"") + k.Texto + "\"");
    const std::string xml = Trocar(base, vTPrest, std::string("<vTPrest>") + k.Texto + "</vTPrest>");
    if (k.Valor) {
      EXPECT_EQ(LerCTe(xml).vPrest.vTPrest, tarvo::teste::M(k.Valor));
    } else {
      const std::string m = Mensagem<EConvertError>([&] { LerCTe(xml); });
      EXPECT_TRUE(Contem(m, "vTPrest") && Contem(m, k.Texto)) << m;
    }
  }
  // In the words every reader of the house uses, the NF-e's among them.
  EXPECT_EQ(Mensagem<EConvertError>([&] { LerCTe(Trocar(base, vTPrest, "<vTPrest>1.234</vTPrest>")); }),
            "Valor inválido para vTPrest (número decimal com até 2 casas): 1.234");
  EXPECT_EQ(Mensagem<EConvertError>([&] { LerCTe(Trocar(base, vTPrest, "<vTPrest> </vTPrest>")); }),
            "Nenhum valor informado para vTPrest");
  // Optional: empty is not informed, and is not written back as a zero.
  const std::string vTotTrib = Elemento(base, "vTotTrib");
  ASSERT_FALSE(vTotTrib.empty());
  TCTe opcional = LerCTe(Trocar(base, vTotTrib, "<vTotTrib></vTotTrib>"));
  EXPECT_EQ(opcional.imp.vTotTrib, Currency());
  EXPECT_FALSE(Contem(Escrever(opcional).Xml, "<vTotTrib>"));
  EXPECT_THROW(LerCTe(Trocar(base, vTotTrib, "<vTotTrib>1,5</vTotTrib>")), EConvertError);
  EXPECT_THROW(LerCTe(Trocar(base, vTotTrib, "<vTotTrib>0.007</vTotTrib>")), EConvertError);
}

// The comparison of numbers by value, whatever their decimals.
TEST(CTeReescritaTest, MesmoNumeroPeloValor) {
  EXPECT_TRUE(MesmoNumero("12", "12.00"));
  EXPECT_TRUE(MesmoNumero("0.00", "0"));
  EXPECT_TRUE(MesmoNumero("18145.0000", "18145"));
  EXPECT_TRUE(MesmoNumero("007.10", "7.1"));
  EXPECT_FALSE(MesmoNumero("12", "12.01"));
  EXPECT_FALSE(MesmoNumero("12", "-12"));
  EXPECT_FALSE(MesmoNumero("", ""));
  EXPECT_FALSE(MesmoNumero("1,00", "1.00"));
  EXPECT_FALSE(MesmoNumero("12a", "12a"));
}

// An ICMS group whose CST the layout does not allow (the Simples Nacional group takes only 90)
// is read as it came with an alert, and written back as it was read with an alert: neither the
// code nor the group is exchanged for another on the way.
TEST(CTeReescritaTest, CSTQueOGrupoNaoPermiteELidoEEscritoComAlerta) {
  const std::string base = FixtureCTe("cte_v400.xml");
  const std::string icms = Elemento(base, "ICMS");
  const struct {
    const char* Grupo;
    const char* Cst;
    bool Alerta;
  } casos[] = {
      {"<ICMSSN><CST>80</CST><indSN>1</indSN></ICMSSN>", "80", true},
      {"<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", "90", false},
      {"<ICMS00><CST>20</CST><vBC>1.00</vBC><pICMS>1.00</pICMS><vICMS>0.01</vICMS></ICMS00>", "20", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Grupo);
    const std::string grupo = std::string(caso.Grupo);
    const std::string nome = grupo.substr(1, grupo.find('>') - 1);
    const std::string xml = Trocar(base, icms, "<ICMS>" + grupo + "</ICMS>");
    TCTe c;
    TCTeXmlReader leitor(&c);
    leitor.SetArquivo(xml);
    ASSERT_NO_THROW(leitor.LerXml());
    const std::string alerta = "infCte/imp/ICMS/" + nome + "/CST: CST " + caso.Cst + " não permitido no grupo " + nome;
    bool alertou = false;
    for (const auto& a : leitor.ListaDeAlertas) alertou |= Contem(a, alerta);
    EXPECT_EQ(alertou, caso.Alerta) << ::testing::PrintToString(leitor.ListaDeAlertas);

    const auto escrito = Escrever(c);
    EXPECT_EQ(Elemento(escrito.Xml, nome), grupo);
    EXPECT_EQ(Contem(escrito.Alertas, "CST " + std::string(caso.Cst) + " não permitido no grupo " + nome), caso.Alerta)
        << escrito.Alertas;
    const TCTe relido = LerCTe(escrito.Xml);
    EXPECT_TRUE(relido.imp.ICMS == c.imp.ICMS);
  }
}
