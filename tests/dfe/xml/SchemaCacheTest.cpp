/*
 * Validates XML against XSD schemas, first through TDFeSSL and then directly on TSchemaCache. The
 * fixture gives a test its own TDFeSSL, set to the libxml2 signer, and a temporary folder for
 * schemas and documents written on the spot. Validar returns the verdict and fills a message, and
 * the tests check both, some against xmllint or a second TDFeSSL as reference. The cache tests
 * follow the pointers Obter returns to see when a schema is reused and when it is compiled again,
 * and the last one validates from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "dfe/ssl/SSLTestSupport.h"
#include "dfe/ssl/XmlSignTestSupport.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/xml/SchemaCache.h"

using namespace tarvo;
using namespace tarvo::teste;
namespace fs = std::filesystem;

namespace {

// Asks the external xmllint for a second opinion, with network access turned off. Exit status 0 is
// the one result taken as valid.
bool XmllintValida(const std::string& arquivo, const std::string& schema) {
  return Executar("xmllint --noout --nonet --schema '" + schema + "' '" + arquivo + "'") == 0;
}

// The constructed ssl has no certificate: tests that sign must set the crypto library, PFX file
// and password themselves. Tests may also switch the signer library, since gtest builds a new
// fixture object for each test.
class Validacao : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = MakeTempDir("tarvo-ssl-");
    AtivarSSLXmlSignLib(ssl, xsLibXml2);
  }
  void TearDown() override { fs::remove_all(pasta); }

  TDFeSSL ssl;
  std::string pasta;
};

TEST_F(Validacao, AmostrasValidasValidam) {
  struct {
    const char* Arquivo;
    const char* Schema;
  } amostras[] = {
      {"exemplo_xml_envia_lote_modelo_55.xml", "nfe_v4.00.xsd"},
      {"exemplo_xml_envia_lote_modelo_65.xml", "nfe_v4.00.xsd"},
      {"nfce_com_qrcode.xml", "nfe_v4.00.xsd"},
      {"nfce_sem_qrcode.xml", "nfe_v4.00.xsd"},
      {"nfe_layout4.xml", "nfe_v4.00.xsd"},
      {"nfe_layout4_com_prot.xml", "procNFe_v4.00.xsd"},
  };
  // The samples run under both signer libraries, because the library chosen decides which
  // validation code answers.
  for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXmlCapicom}) {
    AtivarSSLXmlSignLib(ssl, lib);
    for (const auto& a : amostras) {
      SCOPED_TRACE(std::string(a.Arquivo) + " " + NomeEnumerado(lib));
      const std::string arquivo = ArquivoNFe(a.Arquivo), schema = ArquivoSchemaNFe(a.Schema);
      // xmllint goes first and stops the test if it disagrees, so a bad sample or schema is not
      // mistaken for a failure of Validar.
      ASSERT_TRUE(XmllintValida(arquivo, schema));
      // The message starts out non-empty to show that a successful validation clears it.
      std::string msg = "antes";
      EXPECT_TRUE(ssl.Validar(ReadFile(arquivo), schema, msg)) << msg;
      EXPECT_EQ(msg, "");
    }
  }
}

// Each case breaks a valid note in one place, and the message must name the element at fault. With
// natOp removed, the schema complains about mod, the element that follows it, and lists natOp as
// the one expected.
TEST_F(Validacao, DocumentoInvalidoDaOErroDoSchema) {
  const std::string schema = ArquivoSchemaNFe("nfe_v4.00.xsd");
  const std::string nfe = ReadFile(ArquivoNFe("nfe_layout4.xml"));
  struct {
    const char* Nome;
    std::string Xml;
    const char* Trecho;  // of libxml2's message
  } casos[] = {
      {"valor fora do padrão", StringReplace(nfe, "<cUF>43</cUF>", "<cUF>4X</cUF>"),
       "Element '{http://www.portalfiscal.inf.br/nfe}cUF'"},
      {"elemento ausente", StringReplace(nfe, "<natOp>Venda de producao do estabelecimento</natOp>", ""),
       "Element '{http://www.portalfiscal.inf.br/nfe}mod': This element is not expected. Expected is ( "
       "{http://www.portalfiscal.inf.br/nfe}natOp )."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // xmllint reads a file while Validar takes the text itself, so the altered note is also
    // written to disk.
    const std::string arq = pasta + "/invalido.xml";
    GravarArquivo(arq, c.Xml);
    EXPECT_FALSE(XmllintValida(arq, schema));
    std::string msg;
    EXPECT_FALSE(ssl.Validar(c.Xml, schema, msg));
    EXPECT_NE(msg.find(c.Trecho), std::string::npos) << msg;
  }
}

TEST_F(Validacao, MensagensDeFalha) {
  const std::string schema = ArquivoSchemaNFe("nfe_v4.00.xsd");
  // This schema is well-formed XML but not a valid schema, as its element has neither name nor
  // ref. The next file is not XML at all. The two fail at different stages and still share the
  // same message prefix.
  const std::string quebrado = pasta + "/quebrado.xsd";
  GravarArquivo(quebrado, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/></xs:schema>");
  const std::string naoXml = pasta + "/texto.xsd";
  GravarArquivo(naoXml, "isto não é um schema");
  struct {
    const char* Nome;
    TSSLXmlSignLib Lib;
    std::string Xml;
    std::string Schema;
    const char* Inicio;
  } casos[] = {
      {"texto que não é XML", xsLibXml2, "<NFe>", schema, "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "},
      {"texto que não é XML, MSXML", xsMsXml, "<NFe>\n<a>", schema,
       "Não foi possível carregar o arquivo.\r\nErr: 77, Lin: 2, Pos: "},
      {"schema inválido", xsLibXml2, "<NFe/>", quebrado, "Erro: Schema inválido --> "},
      {"schema que não é XML", xsLibXml2, "<NFe/>", naoXml, "Erro: Schema inválido --> 4 - Start tag expected"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    AtivarSSLXmlSignLib(ssl, c.Lib);
    std::string msg;
    EXPECT_FALSE(ssl.Validar(c.Xml, c.Schema, msg));
    EXPECT_EQ(msg.compare(0, std::strlen(c.Inicio), c.Inicio), 0) << msg;
  }
  std::string msg;
  // A schema file that does not exist raises, even with the libxml2 signer, which returned false
  // with a message for the schemas that exist but do not compile.
  EXPECT_THROW(ssl.Validar("<NFe/>", pasta + "/nao-existe.xsd", msg), EZUReDFeException);
  // The MSXML-style signers raise for a schema file that does not compile.
  AtivarSSLXmlSignLib(ssl, xsMsXmlCapicom);
  EXPECT_THROW(ssl.Validar("<NFe/>", quebrado, msg), EZUReDFeException);
}

// Signing works with either digest; the difference shows up in validation, where the SHA-1 note
// passes and the SHA-256 one is rejected by the schema.
TEST_F(Validacao, NotaAssinadaValida) {
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetArquivoPFX(Certificado("empresa.pfx"));
  ssl.SetSenha("senha123");
  const std::string schema = ArquivoSchemaNFe("nfe_v4.00.xsd");
  for (TSSLDgst d : {dgstSHA1, dgstSHA256}) {
    SCOPED_TRACE(NomeEnumerado(d));
    ssl.SetSSLDgst(d);
    std::string assinado = ssl.Assinar(NFeDezItens(), "NFe", "infNFe");
    std::string msg;
    // The layout's signature schema admits only RSA-SHA1.
    EXPECT_EQ(ssl.Validar(assinado, schema, msg), d == dgstSHA1) << msg;
  }
}

// The signer keeps the tree of the document it signed for the validation of that very text:
// the answer must be the one a fresh parse of the text gives, and any other text is parsed.
TEST_F(Validacao, TextoAssinadoValidaComoSeFosseLido) {
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetArquivoPFX(Certificado("empresa.pfx"));
  ssl.SetSenha("senha123");
  // This second object signs nothing, so it has no tree to reuse and must parse the text. Its
  // verdict and message are the reference for ssl.
  TDFeSSL outro;
  AtivarSSLXmlSignLib(outro, xsLibXml2);
  const std::string schema = ArquivoSchemaNFe("nfe_v4.00.xsd");
  std::string nfe = NFeDezItens();
  // Cuts out the signature the sample already has. The 12 added to the length covers the closing
  // tag </Signature>, which find leaves at its first character.
  const std::size_t a = nfe.find("<Signature"), b = nfe.find("</Signature>");
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos);
  nfe.erase(a, b + 12 - a);  // a first signature, as when a note is issued
  // Two of the notes break the schema on purpose. They are signed all the same, so the comparison
  // covers error messages as well as the valid answer.
  const struct {
    const char* Nome;
    std::string Xml;
    bool Valida;
  } casos[] = {
      {"válida", nfe, true},
      {"CFOP fora do padrão", StringReplace(nfe, "<CFOP>6101</CFOP>", "<CFOP>61</CFOP>", false), false},
      {"elemento ausente", StringReplace(nfe, "<natOp>Venda de producao do estabelecimento</natOp>", ""), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string assinado = ssl.Assinar(c.Xml, "NFe", "infNFe");
    std::string lido, guardado, deNovo;
    const bool esperado = outro.Validar(assinado, schema, lido);
    EXPECT_EQ(esperado, c.Valida) << lido;
    // Validated right after signing, when the kept tree may be used, and then once more with the
    // same text. Both answers must match the parsed one, so the first validation must not alter
    // what the second one sees.
    EXPECT_EQ(ssl.Validar(assinado, schema, guardado), esperado);
    EXPECT_EQ(guardado, lido);
    EXPECT_EQ(ssl.Validar(assinado, schema, deNovo), esperado);
    EXPECT_EQ(deNovo, lido);
    // A text changed after signing is read as it is, not taken for the one signed.
    ssl.Assinar(c.Xml, "NFe", "infNFe");
    // The note is signed again first, so that the altered text arrives straight after a signing.
    // The signed text has a good cUF, so an error naming cUF proves that the altered text was the
    // one read.
    const std::string mudado = StringReplace(assinado, "<cUF>43</cUF>", "<cUF>4X</cUF>");
    std::string msg;
    EXPECT_FALSE(ssl.Validar(mudado, schema, msg));
    EXPECT_NE(msg.find("cUF"), std::string::npos) << msg;
  }
}

// A pattern written "^…$" in a file the schema includes is read anchored, as any XSD pattern
// is: without the two characters, and the file on disk stays as it was.
TEST_F(Validacao, PadraoComCircunflexoECifraoValeSemEles) {
  const std::string xs = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
  // TSerie has the two anchors to be dropped. TCod has a circumflex inside brackets, where it
  // means negation, and that one must keep its meaning.
  const std::string tipos = xs +
                            "<xs:simpleType name=\"TSerie\"><xs:restriction base=\"xs:string\">"
                            "<xs:pattern value=\"^0{0,4}\\d{1,5}$\"/></xs:restriction></xs:simpleType>"
                            "<xs:simpleType name=\"TCod\"><xs:restriction base=\"xs:string\">"
                            "<xs:pattern value=\"[^a]{2}\"/></xs:restriction></xs:simpleType></xs:schema>";
  GravarArquivo(pasta + "/tipos.xsd", tipos);
  GravarArquivo(pasta + "/doc.xsd", xs +
                                        "<xs:include schemaLocation=\"tipos.xsd\"/>"
                                        "<xs:element name=\"d\"><xs:complexType><xs:sequence>"
                                        "<xs:element name=\"serie\" type=\"TSerie\"/>"
                                        "<xs:element name=\"cod\" type=\"TCod\"/>"
                                        "</xs:sequence></xs:complexType></xs:element></xs:schema>");
  // TSerie allows up to four zeros and then one to five digits: 00001 fits, 123456 has no leading
  // zero and one digit too many, and empty text lacks the required digit. ^1$ is refused because
  // the anchors are not literal characters. TCod wants exactly two characters other than a, so ab
  // and bcd fail.
  struct {
    const char* Serie;
    const char* Cod;
    bool Valido;
  } casos[] = {
      {"1", "bc", true},       {"00001", "12", true}, {"99999", "zz", true}, {"^1$", "bc", false},
      {"123456", "bc", false}, {"", "bc", false},     {"1", "ab", false},    {"1", "bcd", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Serie) + " " + c.Cod);
    const std::string xml = std::string("<d><serie>") + c.Serie + "</serie><cod>" + c.Cod + "</cod></d>";
    std::string msg;
    EXPECT_EQ(ssl.Validar(xml, pasta + "/doc.xsd", msg), c.Valido) << msg;
  }
  EXPECT_EQ(ReadFile(pasta + "/tipos.xsd"), tipos);
}

TEST(SchemaCache, CompilaCadaArquivoUmaVez) {
  TSchemaCache cache;
  const std::string schema = ArquivoSchemaNFe("nfe_v4.00.xsd");
  std::string erro;
  auto a = cache.Obter(schema, erro);
  ASSERT_TRUE(a) << erro;
  // The same file by another path is the same schema.
  auto b = cache.Obter(ArquivoSchemaNFe("../PL_010_V1.30/nfe_v4.00.xsd"), erro);
  EXPECT_EQ(a.get(), b.get());
  // Two spellings of the path leave a single entry, so the cache does not key on the path text as
  // given.
  EXPECT_EQ(cache.Quantidade(), 1u);

  // A file that changed is compiled again; the old schema lives while held.
  const std::string pasta = MakeTempDir("tarvo-ssl-");
  const std::string arq = pasta + "/s.xsd";
  const std::string xs = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
  GravarArquivo(arq, xs + "<xs:element name=\"a\"/></xs:schema>");
  auto v1 = cache.Obter(arq, erro);
  ASSERT_TRUE(v1) << erro;
  // An unchanged file returns the very same object, not an equal copy.
  EXPECT_EQ(cache.Obter(arq, erro).get(), v1.get());
  GravarArquivo(arq, xs + "<xs:element name=\"a\"/><xs:element name=\"b\"/></xs:schema>");
  auto v2 = cache.Obter(arq, erro);
  ASSERT_TRUE(v2) << erro;
  // Comparing addresses is sound here because v1 is still held: its memory cannot have been reused
  // for v2.
  EXPECT_NE(v1.get(), v2.get());
  // A broken file is not kept: once mended it compiles.
  GravarArquivo(arq, "quebrado");
  // On failure Obter returns a null pointer and puts the reason in erro, with the same prefix that
  // Validar reports.
  EXPECT_FALSE(cache.Obter(arq, erro));
  const std::string inicio = "Erro: Schema inválido --> ";
  EXPECT_EQ(erro.compare(0, inicio.size(), inicio), 0) << erro;
  GravarArquivo(arq, xs + "<xs:element name=\"c\"/></xs:schema>");
  auto v3 = cache.Obter(arq, erro);
  EXPECT_TRUE(v3) << erro;
  // A path whose link now reaches another file gives that file's schema, and a file put in
  // place of the compiled one (same size and time) is compiled again.
  const std::string outro = pasta + "/t.xsd", link = pasta + "/link.xsd";
  GravarArquivo(outro, xs + "<xs:element name=\"d\"/></xs:schema>");
  // The link and its target share one compiled schema, so the pointer equals v3.
  fs::create_symlink(arq, link);
  auto pelaLigacao = cache.Obter(link, erro);
  EXPECT_EQ(pelaLigacao.get(), v3.get()) << erro;
  fs::remove(link);
  // The link keeps its path but now leads to t.xsd. Obter must follow it again instead of
  // answering from what that path gave before, and asking for t.xsd directly then yields the same
  // object.
  fs::create_symlink(outro, link);
  auto daOutra = cache.Obter(link, erro);
  ASSERT_TRUE(daOutra) << erro;
  EXPECT_NE(daOutra.get(), v3.get());
  EXPECT_EQ(cache.Obter(outro, erro).get(), daOutra.get());
  const std::string copia = pasta + "/copia.xsd";
  GravarArquivo(copia, xs + "<xs:element name=\"e\"/></xs:schema>");
  // The elements e and c have names of equal length, so the sizes match, and the time is copied
  // after the write, which would otherwise reset it. Once renamed over s.xsd, the file differs
  // from the compiled one in neither size nor time, yet it must be compiled again.
  fs::last_write_time(copia, fs::last_write_time(arq));
  ASSERT_EQ(fs::file_size(copia), fs::file_size(arq));
  fs::rename(copia, arq);
  auto trocado = cache.Obter(arq, erro);
  ASSERT_TRUE(trocado) << erro;
  EXPECT_NE(trocado.get(), v3.get());
  cache.Limpar();
  EXPECT_EQ(cache.Quantidade(), 0u);
  fs::remove_all(pasta);
}

// Four threads make ten validations each against one schema file, each thread with its own
// TDFeSSL.
TEST(SchemaCache, ThreadsValidamComOMesmoSchema) {
  const std::string schema = ArquivoSchemaNFe("nfe_v4.00.xsd");
  const std::string valido = ReadFile(ArquivoNFe("nfe_layout4.xml"));
  const std::string invalido = StringReplace(valido, "<cUF>43</cUF>", "<cUF>4X</cUF>");
  std::atomic<int> erros{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while threads run. The rest is captured
    // by reference and stays alive until the joins below.
    threads.emplace_back([&, t] {
      TDFeSSL ssl;
      AtivarSSLXmlSignLib(ssl, xsLibXml2);
      for (int i = 0; i < 10; ++i) {
        std::string msg;
        // Valid and invalid notes alternate by i + t, so at the same step neighbouring threads
        // work on different ones: at i = 0, thread 0 takes the valid note and thread 1 the invalid
        // one.
        bool par = (i + t) % 2 == 0;
        if (ssl.Validar(par ? valido : invalido, schema, msg) != par) ++erros;
        // An invalid note must also report its own cUF error, which would be missing if threads
        // mixed up their messages. Failures are counted in an atomic and asserted once after the
        // joins.
        if (!par && msg.find("cUF") == std::string::npos) ++erros;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(erros.load(), 0);
}

}  // namespace
