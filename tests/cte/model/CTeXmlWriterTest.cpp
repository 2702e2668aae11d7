/*
 * Checks the document as a whole as the CT-e writer makes it: access key, root and envelope, time
 * offsets, QR code, signature, technical responsible, and documents that are read and written
 * back. Escrever also changes the model it is given: the writer fills in data such as infCTe.Id,
 * cDV and signature.URI, so a test reads these after the call, and a second call works on the
 * changed model. The expected check digit and hash are computed by separate means, the hash
 * through openssl in a shell, and the samples are checked against the schemas through Xmllint.
 */
#include "cte/model/CTeXmlWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/XmlTestSupport.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::cte::teste;
using tarvo::teste::Elemento;
using tarvo::teste::LerCTe;

namespace {

// The access-key check digit, computed here on its own: weights 2 to 9 from the right over each
// character's code minus 48; a remainder of 0 or 1 gives 0.
int DigitoModulo11(const std::string& chave43) {
  // The last character weighs 2, the eighth from the right 9, and the ninth starts again at 2.
  int soma = 0, peso = 2;
  for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  // A sum of 97 leaves 9 and gives 2; a sum of 100 leaves 1 and gives 0, since 11 - 1 would need
  // two digits.
  int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

// Runs a shell command and returns its standard output, trimmed. The exit status is not reported,
// and a failed popen gives an empty string, so the caller has to check the length or form of the
// result.
std::string Comando(const std::string& cmd) {
  std::string saida;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::array<char, 256> buf;
  while (std::fgets(buf.data(), buf.size(), p)) saida += buf.data();
  pclose(p);
  return Trim(saida);
}

std::string NomeRaiz(const std::string& xml) {
  TZUReXmlDocument d;
  d.LoadFromXml(xml);
  return d.Root() ? d.Root()->Name() : std::string();
}

}  // namespace

// --- Key, roots and envelopes ----------------------------------------------------------------

struct CasoRaiz {
  const char* nome;
  TModeloCTe modelo;
  // The model number as it stands in the key; CTe and CTeSimp share 57, so the key does not tell
  // them apart.
  int mod;
  const char* raiz;
  // True when the root element carries versao itself; the envelope and infCte carry it for all
  // four models.
  bool versaoNaRaiz;
  const char* envelope;
};

constexpr CasoRaiz kRaizes[] = {
    {"CTe", TModeloCTe::moCTe, 57, "CTe", false, "cteProc"},
    {"CTeOS", TModeloCTe::moCTeOS, 67, "CTeOS", true, "cteOSProc"},
    {"GTVe", TModeloCTe::moGTVe, 64, "GTVe", true, "GTVeProc"},
    {"CTeSimp", TModeloCTe::moCTeSimp, 57, "CTeSimp", false, "cteSimpProc"},
};

TEST(CTeXmlWriterTest, DrawnCodeGivesAValidKeyThatStaysInTheModel) {
  for (const CasoRaiz& caso : kRaizes) {
    SCOPED_TRACE(caso.nome);
    TCTe c = Documento(caso.modelo);
    c.ide.cCT = 0;
    TEscrito primeiro = Escrever(c);
    ASSERT_TRUE(primeiro.Resultado);
    const std::string& id = c.infCTe.Id;
    ASSERT_EQ(id.size(), 47u);
    ASSERT_EQ(id.substr(0, 3), "CTe");
    const std::string chave = id.substr(3);
    // The fixed part is 35 characters: state and year-month (6), CNPJ (14), model (2), series and
    // number (12) and emission type (1). The drawn code follows at positions 35 to 42 and the
    // check digit at 43.
    EXPECT_EQ(chave.substr(0, 35), "352403" + std::string(kCNPJEmitente) + std::to_string(caso.mod) +
                                       "001000001234" + "1");
    EXPECT_EQ(DigitoModulo11(chave.substr(0, 43)), chave[43] - '0');
    EXPECT_EQ(c.ide.cDV, chave[43] - '0');
    // stoi drops leading zeros, so 00012345 in the key equals 12345 in the model; the XML check
    // below needs all eight digits.
    EXPECT_EQ(c.ide.cCT, std::stoi(chave.substr(35, 8)));
    EXPECT_NE(c.ide.cCT, 0);
    EXPECT_TRUE(Contem(primeiro.Xml, "<infCte Id=\"" + id + "\" versao=\"4.00\">"));
    EXPECT_TRUE(Contem(primeiro.Xml, "<cCT>" + chave.substr(35, 8) + "</cCT>"));
    // The drawn code is kept: the second run writes the same bytes.
    EXPECT_EQ(Escrever(c).Xml, primeiro.Xml);
  }
}

TEST(CTeXmlWriterTest, RootAndEnvelopeOfEachModel) {
  for (const CasoRaiz& caso : kRaizes) {
    SCOPED_TRACE(caso.nome);
    TCTe c = Documento(caso.modelo);
    std::string bare = Escrever(c).Xml;
    // Runs up to the start of infCte, so an extra or missing versao on the root fails. The rfind
    // with position 0 below is a starts-with test.
    const std::string abre = std::string("<") + caso.raiz + " xmlns=\"http://www.portalfiscal.inf.br/cte\"" +
                             (caso.versaoNaRaiz ? " versao=\"4.00\"" : "") + "><infCte ";
    EXPECT_EQ(bare.rfind(abre, 0), 0u) << bare.substr(0, 120);
    EXPECT_FALSE(Contem(bare, "protCTe"));

    // The protocol is added after the first writing because chCTe is cut from the Id as that
    // writing left it.
    c.procCTe.tpAmb = TZUReTipoAmbiente::taProducao;
    c.procCTe.verAplic = "SP-CTe-1";
    c.procCTe.chCTe = c.infCTe.Id.substr(3);
    c.procCTe.dhRecbto = EncodeDateTime(2024, 3, 5, 10, 21, 0);
    c.procCTe.nProt = "135240000000001";
    c.procCTe.digVal = "ZGlnZXN0";
    c.procCTe.cStat = 100;
    c.procCTe.xMotivo = "Autorizado o uso do CT-e";
    std::string proc = Escrever(c).Xml;
    EXPECT_EQ(NomeRaiz(proc), caso.envelope);
    // Inside the envelope the root must open just as it did alone, with its own xmlns.
    EXPECT_EQ(proc.rfind(std::string("<") + caso.envelope +
                             " xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">" + abre,
                         0),
              0u)
        << proc.substr(0, 160);
    EXPECT_TRUE(Contem(proc, std::string("</") + caso.raiz + "><protCTe versao=\"4.00\"><infProt><tpAmb>1</tpAmb>"
                                 "<verAplic>SP-CTe-1</verAplic><chCTe>" + c.procCTe.chCTe +
                                 "</chCTe><dhRecbto>2024-03-05T10:21:00-03:00</dhRecbto><nProt>135240000000001"
                                 "</nProt><digVal>ZGlnZXN0</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do "
                                 "CT-e</xMotivo></infProt></protCTe></" + caso.envelope + ">"));
  }
}

TEST(CTeXmlWriterTest, SimplifiedTypeDecidesOverTheModelNumber) {
  TCTe c = Documento(TModeloCTe::moCTeOS);
  c.ide.tpCTe = TcteTipoCTe::tcCTeSimp;
  EXPECT_EQ(NomeRaiz(Escrever(c).Xml), "CTeSimp");
}

TEST(CTeXmlWriterTest, UnknownVersionIsRefused) {
  TCTe c = Documento();
  c.infCTe.versao = 3.5;
  // A refusal gives a false result, no XML at all and this single alert, which shows the version
  // with two decimals.
  TEscrito r = Escrever(c);
  EXPECT_FALSE(r.Resultado);
  EXPECT_EQ(r.Xml, "");
  EXPECT_EQ(r.Alertas, "TAG: ID:/versao(Versão do leiaute) - Versão de leiaute não suportada [3.50].\n");
}

TEST(CTeXmlWriterTest, SameBytesWhateverTheMachineZone) {
  std::string referencia;
  for (const char* tz : {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    // Lives for one pass of the loop, so the model is built and written while it is in place.
    FusoDaMaquina fuso(tz);
    TCTe c = Documento();
    // Contingency and protocol are filled so that their dates also enter the comparison, not just
    // dhEmi.
    c.ide.tpEmis = TZUReTipoEmissao::teFSDA;
    c.ide.dhCont = EncodeDateTime(2024, 1, 15, 8, 0, 0);
    c.ide.xJust = "FALHA NA COMUNICACAO COM A SEFAZ";
    c.procCTe.nProt = "135240000000001";
    c.procCTe.dhRecbto = EncodeDateTime(2024, 3, 5, 10, 21, 0);
    std::string xml = Escrever(c).Xml;
    EXPECT_TRUE(Contem(xml, "<dhEmi>2024-03-05T10:20:30-03:00</dhEmi>"));
    EXPECT_TRUE(Contem(xml, "<dhCont>2024-01-15T08:00:00-03:00</dhCont>"));
    if (referencia.empty()) referencia = xml;
    EXPECT_EQ(xml, referencia);
  }
}

TEST(CTeXmlWriterTest, OffsetIsTheIssuerStates) {
  TCTe c = Documento();
  c.ide.cUF = 13;  // Amazonas
  // Only the offset changes: the clock time 10:20:30 is written as given, not converted.
  EXPECT_TRUE(Contem(Escrever(c).Xml, "<dhEmi>2024-03-05T10:20:30-04:00</dhEmi>"));
  // The settings are shared with the other tests, so a copy is kept and put back before the check.
  // In manual mode the fixed -02:00 wins over the -04:00 of the state.
  TTimeZoneConf antes = TimeZoneConf();
  TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  TimeZoneConf().SetTimeZoneStr("-02:00");
  std::string manual = Escrever(c).Xml;
  TimeZoneConf() = antes;
  EXPECT_TRUE(Contem(manual, "<dhEmi>2024-03-05T10:20:30-02:00</dhEmi>"));
}

// --- Supplement, signature, authorised readers, technical responsible ------------------------

TEST(CTeXmlWriterTest, QrCodeInACDataSectionCountingItsMarkers) {
  TCTe c = Documento();
  EXPECT_FALSE(Contem(Escrever(c).Xml, "infCTeSupl"));

  struct Caso {
    std::size_t tamanho;
    bool alerta;
  };
  // The CDATA markers take 12 characters, 9 before the text and 3 after it. 37 + 12 = 49 gives the
  // alert for a short text and 38 + 12 = 50 does not.
  for (Caso caso : {Caso{37, true}, Caso{38, false}}) {
    SCOPED_TRACE(caso.tamanho);
    // The fixed start has 21 characters, so a size in the table must not be below 21. Its & must
    // come out as it is, not as an entity.
    c.infCTeSupl.qrCodCTe = "https://q.br/?a=1&b=2" + std::string(caso.tamanho - 21, 'x');
    TEscrito r = Escrever(c);
    EXPECT_TRUE(Contem(r.Xml, "</infCte><infCTeSupl><qrCodCTe><![CDATA[" + c.infCTeSupl.qrCodCTe +
                                  "]]></qrCodCTe></infCTeSupl>"));
    EXPECT_EQ(Contem(r.Alertas, "qrCodCTe(Texto com o QR-Code impresso no DACTE) - Tamanho menor"), caso.alerta)
        << r.Alertas;
  }
}

TEST(CTeXmlWriterTest, SignatureByTheOption) {
  struct Caso {
    TZUReTagAssinatura opcao;
    bool completa;
    bool escreve;
  };
  using enum TZUReTagAssinatura;
  // With completa false the digest and the signature value are there but not the certificate. Such
  // a half-signed model is not signed enough for taSomenteSeAssinada, nor unsigned enough for
  // taSomenteParaNaoAssinada, so neither writes it; taSempre does.
  const Caso casos[] = {
      {taSomenteSeAssinada, true, true},       {taSomenteSeAssinada, false, false},
      {taSempre, false, true},                 {taNunca, true, false},
      {taSomenteParaNaoAssinada, false, false}, {taSomenteParaNaoAssinada, true, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.opcao) * 10 + caso.completa);
    TCTe c = Documento();
    c.signature.DigestValue = "ZGlnZXN0";
    c.signature.SignatureValue = "c2lnbmF0dXJl";
    if (caso.completa) c.signature.X509Certificate = "Y2VydA==";
    TEscrito r = Escrever(c, [&](TCTeXmlWriter& w) { w.Opcoes().GerarTagAssinatura = caso.opcao; });
    EXPECT_EQ(Contem(r.Xml, "</infCte><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), caso.escreve);
    if (caso.escreve) {
      EXPECT_TRUE(Contem(r.Xml, "<Reference URI=\"#" + c.infCTe.Id + "\">"));
      EXPECT_EQ(c.signature.URI, "#" + c.infCTe.Id);
      EXPECT_TRUE(Contem(r.Xml, "</Signature></CTe>"));
    }
  }
  // Not signed at all: only "for the unsigned" writes the template.
  TCTe c = Documento();
  TEscrito r = Escrever(c, [](TCTeXmlWriter& w) { w.Opcoes().GerarTagAssinatura = taSomenteParaNaoAssinada; });
  EXPECT_TRUE(Contem(r.Xml, "<Signature "));
}

TEST(CTeXmlWriterTest, AutXMLAboveItsLimitIsWrittenWholeWithOneAlert) {
  TCTe c = Documento();
  // Even positions get a CNPJ and odd ones a CPF through the same field, and the tag must follow
  // the number given. Eleven is one above the limit of 10.
  for (int i = 0; i < 11; ++i) c.autXML.New()->CNPJCPF = i % 2 ? kCPF : kCNPJTerceiro;
  TEscrito r = Escrever(c);
  std::size_t n = 0;
  for (std::size_t p = r.Xml.find("<autXML>"); p != std::string::npos; p = r.Xml.find("<autXML>", p + 1)) ++n;
  EXPECT_EQ(n, 11u);
  EXPECT_TRUE(Contem(r.Xml, "<autXML><CNPJ>34028316000103</CNPJ></autXML><autXML><CPF>11144477735</CPF></autXML>"));
  EXPECT_EQ(r.Alertas,
            "TAG: ID:F01/autXML() - Número de ocorrências maior que o máximo permitido - Máximo 10.\n");
}

TEST(CTeXmlWriterTest, TechnicalResponsibleWithTheHashOfTheToken) {
  TCTe c = Documento();
  c.infRespTec.CNPJ = kCNPJTerceiro;
  c.infRespTec.xContato = "FULANO";
  c.infRespTec.email = "fulano@empresa.com.br";
  c.infRespTec.fone = "1133334444";
  const std::string semCSRT = "<infRespTec><CNPJ>34028316000103</CNPJ><xContato>FULANO</xContato>"
                              "<email>fulano@empresa.com.br</email><fone>1133334444</fone></infRespTec>";
  EXPECT_EQ(Grupo(c, "infRespTec"), semCSRT);

  const std::string token = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  TEscrito r = Escrever(c, [&](TCTeXmlWriter& w) {
    w.IdCSRT = 1;
    w.CSRT = token;
  });
  // Taken after Escrever, when the Id is filled. The hash is SHA-1 over the token followed by the
  // key, with the raw bytes in base64; 20 bytes give 28 characters, and the length assertion
  // notices a failed command.
  const std::string chave = c.infCTe.Id.substr(3);
  const std::string esperado =
      Comando("printf '%s' '" + token + chave + "' | openssl dgst -sha1 -binary | base64");
  ASSERT_EQ(esperado.size(), 28u);
  EXPECT_TRUE(Contem(r.Xml, "<fone>1133334444</fone><idCSRT>001</idCSRT><hashCSRT>" + esperado +
                                "</hashCSRT></infRespTec></infCte>"));

  // A document read back with its hash and written without a token keeps the hash.
  c.infRespTec.idCSRT = 1;
  c.infRespTec.hashCSRT = esperado;
  EXPECT_TRUE(Contem(Grupo(c, "infRespTec"), "<idCSRT>001</idCSRT><hashCSRT>" + esperado + "</hashCSRT>"));

  TCTe v2 = Documento(TModeloCTe::moCTe, 2.00);
  // The group is full, hash included, so it is layout 2.00 that leaves it out.
  v2.infRespTec = c.infRespTec;
  EXPECT_EQ(Grupo(v2, "infRespTec"), "");
}

TEST(CTeXmlWriterTest, FileNameIsTheKey) {
  TCTe c = Documento();
  TCTeXmlWriter w(c);
  // The expected name is cut from the Id as it stands after this call.
  w.GerarXml();
  EXPECT_EQ(w.ObterNomeArquivo(), c.infCTe.Id.substr(3) + "-cte.xml");
}

// --- Documents of other programs, read and written back ---------------------------------------

TEST(CTeXmlWriterTest, OutsideDocumentsKeepTheirHeadPartiesAndValues) {
  struct Caso {
    const char* arquivo;
    std::vector<const char*> grupos;
  };
  // Only the groups listed are compared, each as exact text; the rest of an outside document is
  // not required to match.
  const Caso casos[] = {
      {"cte200-procCTe.xml", {"ide", "compl", "emit", "rem", "dest", "vPrest", "imp", "infProt"}},
      // Its zero federal taxes and zero vTotTrib are not written for a taker with a CPF.
      {"cteos300-procCTe.xml", {"ide", "compl", "emit", "toma", "vPrest", "ICMS"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.arquivo);
    const std::string original = tarvo::teste::ReadFile(tarvo::teste::SharedPath(std::string("fixtures/outside/") +
                                                                                      caso.arquivo));
    ASSERT_FALSE(original.empty());
    TCTe c = LerCTe(original);
    const std::string id = c.infCTe.Id;
    TEscrito r = Escrever(c);
    EXPECT_EQ(c.infCTe.Id, id);
    for (const char* g : caso.grupos) {
      SCOPED_TRACE(g);
      EXPECT_EQ(Elemento(r.Xml, g), Elemento(original, g));
    }
  }
}


// A processed document read whose protocol has no number is written without its envelope,
// and the protocol left out is told; with its number it comes back whole.
TEST(CTeXmlWriterTest, ReadProtocolWithoutItsNumberIsLeftOutWithAnAlert) {
  const std::string original = tarvo::teste::ReadTestFile(tarvo::teste::SharedPath("fixtures/outside/cte200-procCTe.xml"));
  const std::string nProt = "<nProt>141150000010055</nProt>";
  // Guards the cases below: if the sample lacked this number, Trocar would have nothing to
  // replace.
  ASSERT_NE(original.find(nProt), std::string::npos);
  const struct {
    const char* nome;
    std::string xml;
    bool envelope;
  } casos[] = {
      {"with its number", original, true},
      {"blank number", tarvo::teste::Trocar(original, nProt, "<nProt>\t\r\n</nProt>"), false},
      {"no number", tarvo::teste::Trocar(original, nProt, ""), false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TCTe c = LerCTe(caso.xml);
    // The rest of the protocol is read even where its number is missing, so it is the writer that
    // leaves the envelope out.
    ASSERT_EQ(c.procCTe.chCTe, "41150302618946000141570010000000521000000497");
    const TEscrito r = Escrever(c);
    ASSERT_TRUE(r.Resultado);
    EXPECT_EQ(NomeRaiz(r.Xml), caso.envelope ? "cteProc" : "CTe");
    EXPECT_EQ(Contem(r.Alertas, "protCTe"), !caso.envelope) << r.Alertas;
    TCTe relido = LerCTe(r.Xml);
    // Without the envelope the protocol does not survive: the second reading finds no chCTe, while
    // the Id of the document is unchanged.
    EXPECT_EQ(relido.procCTe.chCTe, caso.envelope ? c.procCTe.chCTe : "");
    EXPECT_EQ(relido.infCTe.Id, c.infCTe.Id);
  }
}

// What the samples hold survives a read and a new write as a document the layout accepts: the
// government-purchase group keeps its operation type, and an earlier carrier without a state
// registration writes neither registration nor state.
TEST(CTeXmlWriterTest, SamplesReadAndWrittenAgainFollowTheSchemas) {
  const struct {
    const char* Arquivo;
    const char* Schema;
  } casos[] = {{"cte_v400.xml", "cte_v4.00.xsd"},
               {"cteos_v400.xml", "cteOS_v4.00.xsd"},
               {"gtve_v400.xml", "GTVe_v4.00.xsd"},
               {"ctesimp_v400.xml", "cteSimp_v4.00.xsd"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    TCTe cte = LerCTe(tarvo::teste::FixtureCTe(c.Arquivo));
    // taSempre writes the signature element even for an incomplete signature; Assinar then gets
    // the text, and its result is what goes to the schema check.
    TEscrito r = Escrever(cte, [](TCTeXmlWriter& w) { w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre; });
    const std::string assinada = Assinar(r.Xml);
    ASSERT_FALSE(assinada.empty());
    EXPECT_EQ(tarvo::teste::Xmllint(assinada, tarvo::teste::SchemaCTe(c.Schema)), 0) << assinada;
  }
  TCTe cte = LerCTe(tarvo::teste::FixtureCTe("cte_v400.xml"));
  EXPECT_EQ(cte.ide.gCompraGov.tpOperGov, TtpOperGov::togFornecimento);
  const std::string docAnt = Elemento(Escrever(cte).Xml, "docAnt");
  // An earlier carrier that has a registration keeps it, followed at once by its state.
  EXPECT_NE(docAnt.find("<IE>333444555</IE><UF>MG</UF>"), std::string::npos) << docAnt;
  EXPECT_EQ(docAnt.find("<UF/>"), std::string::npos) << docAnt;
}
