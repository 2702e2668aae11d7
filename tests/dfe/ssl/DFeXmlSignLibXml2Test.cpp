/*
 * Signs documents through the facade with the libxml2, MSXML and CAPICOM signers and judges the
 * results twice, by the external xmlsec1 program and by the facade's own check. A typical test
 * calls Configurar, signs, verifies, then alters the text and expects refusal. Documents signed by
 * xmlsec1 go the other way, to show that signatures from another program are accepted. The tests
 * at the end call the text routines for templates and clean-up directly and need no certificate.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "SSLTestSupport.h"
#include "XmlSignTestSupport.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;
using namespace tarvo::teste;
namespace fs = std::filesystem;

namespace {

// A facade with the test company's certificate and the chosen signer.
class Assinador : public ::testing::Test {
protected:
  void SetUp() override { pasta = MakeTempDir("tarvo-ssl-"); }
  void TearDown() override { fs::remove_all(pasta); }

  // Prepares the facade completely and may be called again in a loop to switch signers. The
  // CAPICOM signer works only over the CAPICOM back-end, so the back-end follows the signer asked
  // for; the others run over OpenSSL.
  void Configurar(TSSLXmlSignLib lib, TSSLDgst dgst = dgstSHA1, const std::string& pfx = "empresa.pfx") {
    ssl.SetSSLCryptLib(lib == xsMsXmlCapicom ? cryCapicom : cryOpenSSL);
    ssl.SetArquivoPFX(Certificado(pfx));
    ssl.SetSenha("senha123");
    ssl.SetSSLDgst(dgst);
    AtivarSSLXmlSignLib(ssl, lib);
  }

  // xmlsec1's verdict on the document; elemento names the element whose Id attribute
  // identifies ("" for a reference to the whole document).
  bool XmlsecVerifica(const std::string& xml, const std::string& elemento, std::string* saida = nullptr,
                      const std::string& ca = Certificado("ca.crt")) {
    // One file name serves all calls, so each verification overwrites the document of the previous
    // one.
    const std::string arq = pasta + "/verificar.xml";
    GravarArquivo(arq, xml);
    std::string cmd = "xmlsec1 --verify --trusted-pem '" + ca + "'";
    // Without a DTD nothing tells xmlsec1 that Id is an identifier, and a reference such as "#D1"
    // would not resolve. The option names the element whose Id counts, as "name" or
    // "namespace:name".
    if (!elemento.empty()) cmd += " --id-attr:Id " + elemento;
    return Executar(cmd + " '" + arq + "'", saida) == 0;
  }

  // A document signed by xmlsec1 from the template already in it.
  std::string XmlsecAssina(const std::string& modelo, const std::string& elemento, const std::string& chave,
                           const std::string& cert) {
    // The model must already hold a signature template; xmlsec1 only fills in its digest,
    // signature value and certificate.
    const std::string arq = pasta + "/modelo.xml", saida = pasta + "/assinado.xml";
    GravarArquivo(arq, modelo);
    std::string log;
    // The certificate follows the key after a comma so that xmlsec1 can write it into the
    // template's X509Data.
    std::string cmd = "xmlsec1 --sign --privkey-pem '" + chave + "," + cert + "' --output '" + saida + "'";
    if (!elemento.empty()) cmd += " --id-attr:Id " + elemento;
    // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_EQ(Executar(cmd + " '" + arq + "'", &log), 0) << log;
    return ReadFile(saida);
  }

  TDFeSSL ssl;
  std::string pasta;
};

// No Id anywhere, so the reference covers the whole document. The line breaks between elements are
// there to be dropped by the signer.
const char* const kSemId =
    "<consulta xmlns=\"http://exemplo.test/consulta\" versao=\"1.00\">\n"
    "  <tpAmb>2</tpAmb>\n  <xServ>CONSULTAR MARCA</xServ>\n</consulta>";

// Namespaces declared on an ancestor reach the signed element's canonical form.
const char* const kPrefixado =
    "<a:Lote xmlns:a=\"http://exemplo.test/a\" xmlns:b=\"http://exemplo.test/b\" xml:lang=\"pt\">"
    "<a:Doc><a:Inf Id=\"D1\"><b:x b:tipo=\"1\">MARCA</b:x><a:y/></a:Inf></a:Doc></a:Lote>";

// One signing case. Xml is a function, so a document is built when its case runs and not while the
// table is initialised. De and Para have the same length and must occur inside the signed content,
// otherwise the alteration would prove nothing.
struct CasoAssinatura {
  const char* Nome;
  std::function<std::string()> Xml;
  const char* DocElement;
  const char* InfElement;
  const char* XmlsecNo;  // for --id-attr:Id
  TSSLDgst Dgst;
  TSSLXmlSignLib Lib;
  const char* De;  // one byte of signed content changed
  const char* Para;
};

const CasoAssinatura kCasos[] = {
    {"NF-e de 10 itens", NFeDezItens, "NFe", "infNFe", "infNFe", dgstSHA1, xsLibXml2, "<nNF>26<", "<nNF>27<"},
    {"NF-e SHA-256", NFeDezItens, "NFe", "infNFe", "infNFe", dgstSHA256, xsLibXml2, "<nNF>26<", "<nNF>27<"},
    {"NF-e SHA-512", NFeDezItens, "NFe", "infNFe", "infNFe", dgstSHA512, xsLibXml2, "<nNF>26<", "<nNF>27<"},
    {"NF-e MSXML com CAPICOM", NFeDezItens, "NFe", "infNFe", "infNFe", dgstSHA1, xsMsXmlCapicom, "<nNF>26<",
     "<nNF>27<"},
    // Already signed: its signature is filled in place, with its own algorithms.
    {"evento assinado, MSXML", EventoCancelamento, "evento", "infEvento", "infEvento", dgstSHA1, xsMsXml,
     "<tpAmb>2<", "<tpAmb>1<"},
    {"evento libxml2", EventoCancelamento, "evento", "infEvento", "infEvento", dgstSHA1, xsLibXml2, "<tpAmb>2<",
     "<tpAmb>1<"},
    {"documento sem Id", [] { return std::string(kSemId); }, "consulta", "", "", dgstSHA1, xsLibXml2, "MARCA",
     "MARCB"},
    {"namespaces do ancestral", [] { return std::string(kPrefixado); }, "a:Doc", "a:Inf",
     "http://exemplo.test/a:Inf", dgstSHA1, xsLibXml2, "MARCA", "MARCB"},
    {"namespaces do ancestral MSXML", [] { return std::string(kPrefixado); }, "a:Doc", "a:Inf",
     "http://exemplo.test/a:Inf", dgstSHA256, xsMsXml, "MARCA", "MARCB"},
};

TEST_F(Assinador, AssinaturaVerificaComXmlsecEFalhaAposAlterarUmByte) {
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.Nome);
    Configurar(c.Lib, c.Dgst);
    std::string assinado = ssl.Assinar(c.Xml(), c.DocElement, c.InfElement);

    // The signed text is a single line. Breaks removed after digesting would invalidate the
    // signature, so the verification below also shows that they went before it.
    EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Contar(assinado, "<Signature "), 1u);
    EXPECT_EQ(Contar(assinado, "<X509Certificate>"), 1u);
    // The Base64 values must be filled and hold no blanks.
    for (const char* e : {"DigestValue", "SignatureValue", "X509Certificate"}) {
      std::string v = ConteudoDe(assinado, e);
      EXPECT_FALSE(v.empty()) << e;
      EXPECT_EQ(v.find_first_of(" \t"), std::string::npos) << e;
    }
    // The closing quote is part of the text searched for, so the whole algorithm name has to
    // match. The event filled in place by the MSXML signer is listed with SHA-1, the method its
    // own signature carries.
    const char* metodo = c.Dgst == dgstSHA256   ? "xmldsig-more#rsa-sha256\""
                         : c.Dgst == dgstSHA512 ? "xmldsig-more#rsa-sha512\""
                                                : "xmldsig#rsa-sha1\"";
    EXPECT_NE(assinado.find(metodo), std::string::npos);

    std::string saida;
    EXPECT_TRUE(XmlsecVerifica(assinado, c.XmlsecNo, &saida)) << saida << "\n" << assinado;
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, c.InfElement)) << msg;
    EXPECT_EQ(msg, "");

    // Replaces the first occurrence only, for example "<nNF>26<" by "<nNF>27<". The signature
    // block stays as it was, so what fails is the comparison of the content's digest.
    std::size_t p = assinado.find(c.De);
    ASSERT_NE(p, std::string::npos);
    std::string alterado = assinado;
    alterado.replace(p, std::strlen(c.De), c.Para);
    EXPECT_FALSE(XmlsecVerifica(alterado, c.XmlsecNo));
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, c.InfElement));
    // The message blames the content's digest, not the signature value, and so tells the user that
    // the content was changed.
    EXPECT_NE(msg.find("DigestValue não confere. Conteúdo de \""), std::string::npos) << msg;
  }
}

TEST_F(Assinador, AssinaturaDeOutroProgramaVerifica) {
  // A template written by the signers' own routine, signed by xmlsec1.
  TDFeSSL modelo;
  const std::string nfe = NFeDezItens();
  // Cutting at the signature also cuts the closing tag after it, which is put back so that the
  // text is well-formed again.
  std::string xml = nfe.substr(0, nfe.find("<Signature")) + "</NFe>";
  // The facade used here has no certificate, as writing a template needs only the digest setting.
  // The true argument adds the empty X509Data that xmlsec1 fills.
  xml = AdicionarSignatureElement(modelo, xml, true, "NFe");
  std::string assinado =
      XmlsecAssina(xml, "infNFe", Certificado("empresa.key"), Certificado("empresa.crt"));
  for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXml}) {
    SCOPED_TRACE(NomeEnumerado(lib));
    Configurar(lib);
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
    // xmlsec1 breaks its Base64 into lines; the check reads through them.
    std::string alterado = StringReplace(assinado, "<nNF>26<", "<nNF>27<");
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "infNFe"));
    EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infNFe\" foi alterado");
  }
}

TEST_F(Assinador, ReassinarSubstituiAAssinatura) {
  for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXmlCapicom}) {
    SCOPED_TRACE(NomeEnumerado(lib));
    Configurar(lib);
    std::string uma = ssl.Assinar(NFeDezItens(), "NFe", "infNFe");
    // The input already carries a signature, now stale because the number changed. The signer must
    // replace it, not add a second one.
    std::string outra = ssl.Assinar(StringReplace(uma, "<nNF>26<", "<nNF>27<"), "NFe", "infNFe");
    EXPECT_EQ(Contar(outra, "<Signature "), 1u);
    EXPECT_NE(ConteudoDe(uma, "DigestValue"), ConteudoDe(outra, "DigestValue"));
    // A single signature with a new digest could still be wrong; this shows that its value was
    // computed again too.
    EXPECT_TRUE(XmlsecVerifica(outra, "infNFe"));
    // RSA PKCS#1 v1.5 is deterministic: the same content gives the same text.
    EXPECT_EQ(ssl.Assinar(uma, "NFe", "infNFe"), uma);
  }
}

TEST_F(Assinador, MsXmlPreencheAAssinaturaExistente) {
  Configurar(xsMsXml);
  // A template of the caller's, with its own algorithms and identifiers, placed by it.
  std::string xml = EventoCancelamento();
  xml = xml.substr(0, xml.find("<Signature")) + "</evento>";
  // Serves only to write a SHA-256 template. The signing facade stays at SHA-1, so finding
  // rsa-sha256 in the result proves that the template's algorithm was used.
  TDFeSSL sha256;
  sha256.SetSSLDgst(dgstSHA256);
  std::string modelo = AdicionarSignatureElement(sha256, xml, false, "evento", " Id=\"Ass1\"", "", " Id=\"Val1\"");
  std::string assinado = ssl.Assinar(modelo, "evento", "infEvento");
  EXPECT_NE(assinado.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Ass1\">"),
            std::string::npos);
  EXPECT_NE(assinado.find("<SignatureValue Id=\"Val1\">"), std::string::npos);
  EXPECT_NE(assinado.find("xmldsig-more#rsa-sha256"), std::string::npos);  // the template's, not SSLDgst
  EXPECT_EQ(Contar(assinado, "<Signature "), 1u);
  // With SHA-256 from the template and SHA-1 in the facade, a signer that mixed the two would fail
  // here.
  EXPECT_TRUE(XmlsecVerifica(assinado, "infEvento"));

  // With a SignatureNode of its own the caller gets a new template beside the old one.
  std::string dois = ssl.Assinar(assinado, "evento", "infEvento", ".//ds:Signature[@Id='Ass1']");
  EXPECT_EQ(Contar(dois, "<Signature "), 2u);
}

TEST_F(Assinador, DeclaracaoDoDocumento) {
  Configurar(xsLibXml2);
  const std::string corpo = kSemId;
  struct {
    const char* Declaracao;
    bool Mantida;
  } casos[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", false},
      {"", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Declaracao);
    // Text with accents, given as UTF-8 whatever the declaration says.
    std::string xml = std::string(c.Declaracao) + StringReplace(corpo, "CONSULTAR", "CONSULTA ÇÃO");
    std::string assinado = ssl.Assinar(xml, "consulta", "");
    // A UTF-8 declaration is kept as written; any other is dropped. The signed text is UTF-8, so
    // an ISO-8859-1 declaration would make readers misread the accents, while XML without a
    // declaration is read as UTF-8.
    EXPECT_EQ(assinado.compare(0, 5, "<?xml") == 0, c.Mantida) << assinado;
    if (c.Mantida) {
      EXPECT_EQ(assinado.compare(0, std::strlen(c.Declaracao), c.Declaracao), 0);
    }
    EXPECT_NE(assinado.find("CONSULTA ÇÃO"), std::string::npos);
    EXPECT_TRUE(XmlsecVerifica(assinado, ""));
  }
}

TEST_F(Assinador, QuebraDeLinhaNoConteudoNaoInvalidaAAssinatura) {
  Configurar(xsLibXml2);
  // A line break given as a character reference is content, not layout.
  std::string xml = "<r xmlns=\"urn:t\"><i Id=\"A1\"><t>um&#10;dois</t><u v=\"x&#10;y\"/></i></r>";
  std::string assinado = ssl.Assinar(xml, "r", "i");
  // The breaks inside the content must come out as character references. Written raw, they would
  // be lost with the layout breaks, and a raw break in an attribute is read back as a space, which
  // changes the digest.
  EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
  EXPECT_TRUE(XmlsecVerifica(assinado, "urn:t:i"));
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "i")) << msg;
}

TEST_F(Assinador, LeiautesDoTextoAssinado) {
  // The signed text is the text given, without its line breaks: breaks inside markup, in
  // attribute values, comments and CDATA must not leave a text that differs from what was
  // digested.
  struct {
    // Each case is signed by both signers. DocElement receives the signature, while XmlsecNo names
    // the element whose Id the reference points to.
    const char* Nome;
    std::string Xml;
    const char* DocElement;
    const char* XmlsecNo;
    const char* InfElement = "i";  // for our check; empty: xmlsec1 only
  } casos[] = {
      {"quebras entre atributos",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r\r\n xmlns=\"urn:t\">\r\n <i\r\n Id=\"A1\"\r\n v=\"a\r\nb\"\n"
       "   w='c\nd'>x\n</i>\r\n</r>\r\n",
       "r", "urn:t:i"},
      {"comentário, CDATA e instrução",
       "<r xmlns=\"urn:t\"><!-- um\ndois --><i Id=\"A1\"><![CDATA[a\n<b>\n]]><?pi x\ny?><e/>t&#10;u&amp;</i></r>", "r",
       "urn:t:i"},
      {"DOCTYPE sem entidades", "<!DOCTYPE r>\n<r xmlns=\"urn:t\"><i Id=\"A1\">x</i></r>", "r", "urn:t:i"},
      {"texto em Windows-1252", "<r xmlns=\"urn:t\">\n<i Id=\"A1\">a\xE7\xE3o</i>\n</r>", "r", "urn:t:i"},
      {"marca de ordem UTF-8", "\xEF\xBB\xBF<r xmlns=\"urn:t\"><i Id=\"A1\">x</i></r>", "r", "urn:t:i"},
      {"lote: a assinatura vai para o primeiro",
       "<enviNFe xmlns=\"urn:t\"><NFe><infNFe Id=\"N1\">1</infNFe></NFe>\n<NFe><infNFe Id=\"N2\">2</infNFe></NFe></enviNFe>",
       "NFe", "urn:t:infNFe", "infNFe"},
      {"elemento que recebe vazio", "<r xmlns=\"urn:t\"><i Id=\"A1\">x</i><s/></r>", "s", "urn:t:i", ""},
  };
  for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXml}) {
    // Once per signer is enough, since the cases differ only in their text.
    Configurar(lib);
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.Nome) + " " + NomeEnumerado(lib));
      std::string assinado;
      // Captures the message of an exception and is empty when signing succeeds, so an expected
      // failure and an unexpected one can both be compared as text.
      std::string erro = Mensagem([&] { assinado = ssl.Assinar(c.Xml, c.DocElement, "i"); });
      // The element is written as "<s/>" and has no end tag. The MSXML signer looks for "</s>" to
      // insert its template and raises, while the libxml2 signer works on the tree and can fill
      // the empty element.
      if (lib == xsMsXml && std::string(c.DocElement) == "s") {
        EXPECT_EQ(erro, "Não encontrei final do elemento: </s>");  // the template goes in as text
        continue;
      }
      ASSERT_EQ(erro, "");
      EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
      std::string saida;
      EXPECT_TRUE(XmlsecVerifica(assinado, c.XmlsecNo, &saida)) << saida << "\n" << assinado;
      std::string msg;
      // The MSXML-style template goes before the lot's last NFe end tag: a signature that stands
      // apart from the element it covers is refused, as the readers take infNFe beside it.
      if (lib == xsMsXml && std::string(c.Nome).starts_with("lote")) {
        EXPECT_FALSE(ssl.VerificarAssinatura(assinado, msg, c.InfElement));
        EXPECT_EQ(msg, "O elemento \"infNFe\" não está em seu lugar no documento");
      } else if (*c.InfElement) {
        EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, c.InfElement)) << msg;
      }
    }
  }
}

TEST_F(Assinador, VerificacaoRecusaAssinaturasForjadas) {
  Configurar(xsLibXml2);
  const std::string assinado = ssl.Assinar(NFeDezItens(), "NFe", "infNFe");
  std::string msg;

  // Only SignatureValue changed: false, and no message.
  std::string valor = ConteudoDe(assinado, "SignatureValue");
  std::string trocado = valor;
  // Swaps one Base64 character for a different one, with 'A' becoming 'B' and anything else 'A'.
  // Length and alphabet stay valid, so the value still decodes and only the RSA check can refuse
  // it.
  trocado[10] = trocado[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(ssl.VerificarAssinatura(StringReplace(assinado, valor, trocado), msg, "infNFe"));
  EXPECT_EQ(msg, "");

  // A signature of another element says nothing of infNFe.
  EXPECT_FALSE(ssl.VerificarAssinatura(assinado, msg, "infEvento"));
  EXPECT_EQ(msg, "A assinatura não se refere ao elemento \"infEvento\"");

  // A second element with the signed Id (the signed one moved aside, a forged one first).
  std::string id = "NFe43180906929383000163550010000000261000010301";
  // The extra element goes in as the first child, ahead of the signed one, so a lookup that
  // stopped at the first match would find the wrong element.
  std::string duplicado = StringReplace(assinado, "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
                                        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><x Id=\"" + id + "\"/>");
  // No element name is asked for, which leaves the repeated identifier as the reason for refusal.
  EXPECT_FALSE(ssl.VerificarAssinatura(duplicado, msg, ""));
  EXPECT_EQ(msg, "Erro: mais de um elemento com o identificador \"" + id + "\"");

  // No certificate in KeyInfo.
  std::string semCert = StringReplace(assinado, ConteudoDe(assinado, "KeyInfo"), "");
  EXPECT_FALSE(ssl.VerificarAssinatura(semCert, msg, "infNFe"));
  EXPECT_EQ(msg, "Erro ao ler <X509Data> da Assinatura");

  // A signature method outside the three RSA ones.
  std::string md5 = StringReplace(assinado, "xmldsig#rsa-sha1", "xmldsig#rsa-md5");
  EXPECT_FALSE(ssl.VerificarAssinatura(md5, msg, "infNFe"));
  EXPECT_EQ(msg, "Digest Algorithm, \"rsa-md5\" não suportado");
}

TEST_F(Assinador, MensagensDaVerificacao) {
  // Not used by the cases below, which are small texts made to fail before any cryptography.
  const std::string nfe = NFeDezItens();
  struct {
    TSSLXmlSignLib Lib;
    std::string Xml;
    const char* Inicio;
  } casos[] = {
      {xsLibXml2, "<NFe><infNFe>", "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "},
      {xsLibXml2, "<NFe xmlns=\"urn:x\"><infNFe Id=\"a\"/></NFe>", "Erro: Falha ao localizar o nó de Assinatura"},
      // Without namespace an element named Signature is not a signature.
      {xsLibXml2, "<NFe><infNFe Id=\"a\"/><Signature/></NFe>", "Erro: Falha ao localizar o nó de Assinatura"},
      {xsMsXml, "<NFe><infNFe>", "Não foi possível carregar o arquivo."},
      {xsMsXml, "<NFe><infNFe Id=\"a\"/></NFe>", "Não foi possível ler o nó de Assinatura (.//ds:Signature)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Xml);
    Configurar(c.Lib);
    std::string msg;
    // Bad input is answered with false and a message, not an exception. The two signers word the
    // same failure differently, so each message is tied to its signer.
    EXPECT_FALSE(ssl.VerificarAssinatura(c.Xml, msg, "infNFe"));
    EXPECT_EQ(msg.compare(0, std::strlen(c.Inicio), c.Inicio), 0) << msg;
  }
}

TEST_F(Assinador, VerificacaoMantemOCertificadoDaFachada) {
  // A document of another company, signed by xmlsec1 with that company's key.
  TDFeSSL modelo;
  const std::string nfe = NFeDezItens();
  std::string xml = AdicionarSignatureElement(modelo, nfe.substr(0, nfe.find("<Signature")) + "</NFe>", true, "NFe");
  // Signed with a key and certificate other than the facade's, so the check has to take the public
  // key from the document.
  const std::string deOutra = XmlsecAssina(xml, "infNFe", Certificado("outra.key"), Certificado("outra.crt"));

  for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXml, xsMsXmlCapicom}) {
    SCOPED_TRACE(NomeEnumerado(lib));
    // The PKCS#12 file is a copy the test removes once loaded: a check that dropped the
    // loaded certificate would make the next signing fail to read it again.
    const std::string pfx = pasta + "/empresa-copia.pfx";
    fs::copy_file(Certificado("empresa.pfx"), pfx, fs::copy_options::overwrite_existing);
    Configurar(lib, dgstSHA1, "empresa.pfx");
    // Replaces the path Configurar has just set, so that the certificate is loaded from the copy.
    ssl.SetArquivoPFX(pfx);
    // Signing loads the certificate. It has to happen before the copy is removed, and the state
    // read below is what the checks must not disturb.
    const std::string assinado = ssl.Assinar(NFeDezItens(), "NFe", "infNFe");
    const std::string serie = ssl.DadosCertificado().NumeroSerie();
    ASSERT_TRUE(ssl.CertificadoLido());
    fs::remove(pfx);

    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(deOutra, msg, "infNFe")) << msg;
    // The certificate of the last document checked is kept apart from the facade's own. They
    // differ for the other company's document and are equal for the one signed here.
    EXPECT_NE(ssl.CertificadoVerificado(), ssl.DadosCertificado().DERBase64());
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
    EXPECT_EQ(ssl.CertificadoVerificado(), ssl.DadosCertificado().DERBase64());
    std::string alterado = StringReplace(deOutra, "<nNF>26<", "<nNF>27<");
    // A refused document must leave the facade's certificate alone just as an accepted one does.
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "infNFe"));

    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.DadosCertificado().NumeroSerie(), serie);
    // Needs the private key while its file is gone, so it passes only if the key stayed in memory.
    // The equal text follows from the deterministic signature.
    EXPECT_EQ(ssl.Assinar(assinado, "NFe", "infNFe"), assinado);
  }
}

TEST_F(Assinador, CadeiaDoCertificado) {
  const std::string nfe = NFeDezItens();
  std::string xml = nfe.substr(0, nfe.find("<Signature")) + "</NFe>";
  TDFeSSL modelo;
  // Correctly signed, but with a certificate that the bundle used below does not vouch for. It
  // separates a valid signature from a trusted signer.
  const std::string estranho =
      XmlsecAssina(AdicionarSignatureElement(modelo, xml, true, "NFe"), "infNFe", Certificado("estranho.key"),
                   Certificado("estranho.crt"));
  for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXml}) {
    SCOPED_TRACE(NomeEnumerado(lib));
    // Activating a signer again must also drop the authorities' bundle set in the previous round,
    // as the next check expects a signer without one.
    Configurar(lib);
    std::string daEmpresa = ssl.Assinar(nfe, "NFe", "infNFe");
    // The bundle setting belongs to the libxml2 class, not to the facade. The cast also holds for
    // the MSXML signer, which derives from that class; on an unrelated signer the reference cast
    // would throw.
    auto& assinador = dynamic_cast<TDFeSSLXmlSignLibXml2&>(ssl.SSLXmlSignClass());
    std::string msg;
    // Without a bundle only the signature counts.
    EXPECT_TRUE(ssl.VerificarAssinatura(estranho, msg, "infNFe")) << msg;

    assinador.SetArquivoCA(Certificado("ca.crt"));
    EXPECT_TRUE(ssl.VerificarAssinatura(daEmpresa, msg, "infNFe")) << msg;
    // Same document and same signature as accepted above; only the bundle has changed the answer.
    EXPECT_FALSE(ssl.VerificarAssinatura(estranho, msg, "infNFe"));
    const std::string inicio = "Certificado da assinatura não confiável: ";
    EXPECT_EQ(msg.compare(0, inicio.size(), inicio), 0) << msg;

    // A bundle that does not load: the check answers, it does not raise.
    assinador.SetArquivoCA(pasta + "/nao-existe.pem");
    // Two checks in one: the inner one wants false, and the empty message outside shows that no
    // exception escaped.
    EXPECT_EQ(Mensagem([&] { EXPECT_FALSE(ssl.VerificarAssinatura(daEmpresa, msg, "infNFe")); }), "");
    EXPECT_NE(msg.find("Erro ao ler as autoridades certificadoras de "), std::string::npos) << msg;
  }
}

TEST_F(Assinador, ErrosAoAssinar) {
  // Signing reports failure by exception, unlike the verification, which returns false with a
  // message. The document with an entity declaration is well-formed and still refused.
  struct {
    const char* Nome;
    TSSLXmlSignLib Lib;
    std::string Xml;
    const char* DocElement;
    const char* Esperado;  // start of the message
  } casos[] = {
      {"texto que não é XML", xsLibXml2, "<NFe><infNFe Id=\"1\">", "NFe",
       "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "},
      {"entidades declaradas", xsLibXml2,
       "<!DOCTYPE NFe [<!ENTITY a \"aaaa\">]><NFe><infNFe Id=\"1\">&a;</infNFe></NFe>", "NFe",
       "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> 111 - Documento XML com declaração de entidade"},
      {"sem o elemento que recebe", xsLibXml2, "<NFe><infNFe Id=\"1\"/></NFe>", "evento",
       "Nenhum elemento encontrado"},
      {"sem o final do elemento", xsMsXml, "<NFe><infNFe Id=\"1\"/></NFe>", "evento",
       "Não encontrei final do elemento: </evento>"},
      {"MSXML, texto que não é XML", xsMsXml, "<NFe><infNFe Id=\"1\"></NFe>", "NFe",
       "Não foi possível carregar XML\r\n<NFe><infNFe Id=\"1\">"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Configurar(c.Lib);
    // The signed text is discarded; an empty message here would mean that signing wrongly
    // succeeded.
    std::string msg = Mensagem([&] { ssl.Assinar(c.Xml, c.DocElement, "infNFe"); });
    EXPECT_EQ(msg.compare(0, std::strlen(c.Esperado), c.Esperado), 0) << msg;
  }
  // The signed element is the one the Reference names (an Id elsewhere signs that element).
  Configurar(xsLibXml2);
  // The element asked for has no Id, so the reference takes the "1" found on <x>, and xmlsec1 is
  // told to resolve the Id there.
  std::string outro = ssl.Assinar("<NFe xmlns=\"urn:n\"><infNFe/><x Id=\"1\"/></NFe>", "NFe", "infNFe");
  EXPECT_TRUE(XmlsecVerifica(outro, "urn:n:x"));
}

TEST_F(Assinador, ConfiguracaoDosAssinadores) {
  // The CAPICOM signer needs the CAPICOM back-end.
  Configurar(xsMsXmlCapicom);
  // Changing the back-end after the signer was activated raises nothing by itself. The mismatch is
  // reported when signing.
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetArquivoPFX(Certificado("empresa.pfx"));
  EXPECT_EQ(Mensagem([&] { ssl.Assinar(NFeDezItens(), "NFe", "infNFe"); }),
            "Erro de configuração. SSLCryptClass não é TDFeCapicom");
  // Without a private key.
  Configurar(xsMsXml, dgstSHA1, "semchave.pfx");
  // The wording is left open: it matters only that signing without a private key raises and does
  // not return an unsigned text.
  EXPECT_NE(Mensagem([&] { ssl.Assinar(NFeDezItens(), "NFe", "infNFe"); }), "");

  struct {
    TSSLXmlSignLib Lib;
    const char* Classe;
  } classes[] = {{xsLibXml2, "TDFeSSLXmlSignLibXml2"},
                 {xsMsXml, "TDFeSSLXmlSignMsXml"},
                 {xsMsXmlCapicom, "TDFeSSLXmlSignMsXmlCapicom"}};
  for (const auto& c : classes) {
    AtivarSSLXmlSignLib(ssl, c.Lib);
    EXPECT_EQ(ssl.SSLXmlSignLib(), c.Lib);
    EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), c.Classe);
  }
  // xsXmlSec stays refused and leaves the signer in place.
  EXPECT_THROW(AtivarSSLXmlSignLib(ssl, xsXmlSec), EZUReDFeException);
  EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignMsXmlCapicom");
}

// Final clean-up of a signed text. Line breaks go, and a declaration stays only if it says UTF-8.
// With a certificate given, X509Data ends up holding just that one; without it, the last
// certificate in the text is kept. Text without a SignatureValue keeps its blanks and gets no
// certificate.
TEST(RotinasDosAssinadores, AjustarXMLAssinado) {
  // The blank inside the value must go: "AB CD" becomes "ABCD" in each case that uses it.
  const std::string sv = "<SignatureValue>AB CD</SignatureValue>";
  struct {
    const char* Nome;
    std::string Entrada;
    std::string Cert;
    std::string Esperado;
  } casos[] = {
      {"declaração não UTF-8 e quebras", "<?xml version=\"1.0\"?>\r\n<a>\n<b/></a>", "", "<a><b/></a>"},
      {"declaração UTF-8 fica", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>", "",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
      {"X509Data recebe o certificado",
       "<S>" + sv + "<KeyInfo><X509Data><X509Certificate>A</X509Certificate><X509Certificate>B</X509Certificate></X509Data></KeyInfo></S>",
       "CERT", "<S><SignatureValue>ABCD</SignatureValue><KeyInfo><X509Data><X509Certificate>CERT</X509Certificate></X509Data></KeyInfo></S>"},
      {"KeyInfo sem X509Data", "<S>" + sv + "<KeyInfo></KeyInfo></S>", "CERT",
       "<S><SignatureValue>ABCD</SignatureValue><KeyInfo><X509Data><X509Certificate>CERT</X509Certificate></X509Data></KeyInfo></S>"},
      {"fica o último certificado",
       "<S>" + sv + "<KeyInfo><X509Data><X509Certificate>A A</X509Certificate><X509Certificate>B B</X509Certificate></X509Data></KeyInfo></S>",
       "", "<S><SignatureValue>ABCD</SignatureValue><KeyInfo><X509Data><X509Certificate>BB</X509Certificate></X509Data></KeyInfo></S>"},
      {"brancos de tags ficam", "<S><SignatureValue Id=\"v\">A B</SignatureValue><KeyInfo Id=\"k\"></KeyInfo></S>",
       "", "<S><SignatureValue Id=\"v\">AB</SignatureValue><KeyInfo Id=\"k\"></KeyInfo></S>"},
      {"sem SignatureValue", "<a> b </a>", "CERT", "<a> b </a>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // With certificates "A A" and "B B" and none passed in, the result holds only "BB": the first
    // is dropped and the blank removed.
    EXPECT_EQ(AjustarXMLAssinado(c.Entrada, c.Cert), c.Esperado);
  }
}

TEST(RotinasDosAssinadores, ObterDigestAlgorithm) {
  for (TSSLDgst d : {dgstSHA1, dgstSHA256, dgstSHA512}) {
    SCOPED_TRACE(NomeEnumerado(d));
    // A round trip: the template writer and the reader of its algorithm must agree for each digest
    // supported.
    EXPECT_EQ(ObterDigestAlgorithm(SignatureElement("a", true, "", "", d)), d);
  }
  EXPECT_EQ(Mensagem([] { ObterDigestAlgorithm("<a/>"); }),
            "Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  // The name is taken after the '#' and lower-cased, so "RSA-MD5" is reported as "rsa-md5". An
  // unknown algorithm raises and is not replaced by a default.
  EXPECT_EQ(Mensagem([] {
              ObterDigestAlgorithm("<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#RSA-MD5\"/>");
            }),
            "Digest Algorithm, \"rsa-md5\" não suportado");
}

TEST(RotinasDosAssinadores, AdicionarSignatureElement) {
  TDFeSSL ssl;
  std::string xml = "<NFe><infNFe Id=\"NFe1\"/></NFe>";
  // The identifier is read from the document, so Id "NFe1" becomes the reference "#NFe1". The
  // template lands directly before the closing tag of the element named.
  EXPECT_EQ(AdicionarSignatureElement(ssl, xml, false, "NFe"),
            "<NFe><infNFe Id=\"NFe1\"/>" + SignatureElement("NFe1", false) + "</NFe>");
  // Insertion works on the text and needs the literal end tag; when it is absent the routine
  // raises instead of returning the document unsigned.
  EXPECT_EQ(Mensagem([&] { AdicionarSignatureElement(ssl, xml, false, "evento"); }),
            "Não encontrei final do elemento: </evento>");
}

TEST(TextosTest, ModeloDeAssinatura) {
  std::string sha1 = SignatureElement("NFe123", true);
  // Compared character by character, because SignedInfo is itself signed: a blank or a reordered
  // attribute value here changes the signed bytes. DigestValue, SignatureValue and X509Certificate
  // are left empty for the signer.
  EXPECT_EQ(sha1,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#NFe123\">"
            "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue></DigestValue>"
            "</Reference></SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate>"
            "</X509Certificate></X509Data></KeyInfo></Signature>");
  EXPECT_EQ(Xmllint(sha1), 0);

  // Without an identifier the reference is URI="", which means the whole document. The two extra
  // texts are inserted as given, so each needs its own leading blank.
  std::string sha256 = SignatureElement("", false, " Id=\"Ass1\"", " Id=\"Val1\"", dgstSHA256);
  EXPECT_NE(sha256.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Ass1\"><SignedInfo>"),
            std::string::npos);
  EXPECT_NE(sha256.find("xmldsig-more#rsa-sha256"), std::string::npos);
  // The digest and signature methods come from different namespaces for SHA-256, xmlenc and
  // xmldsig-more, so both are checked.
  EXPECT_NE(sha256.find("xmlenc#sha256"), std::string::npos);
  EXPECT_NE(sha256.find("<Reference URI=\"\">"), std::string::npos);
  // The false argument leaves KeyInfo empty, in contrast to the X509Data skeleton of the first
  // template.
  EXPECT_NE(sha256.find("<SignatureValue Id=\"Val1\"></SignatureValue><KeyInfo></KeyInfo>"), std::string::npos);
  EXPECT_NE(SignatureElement("x", false, "", "", dgstSHA512).find("xmlenc#sha512"), std::string::npos);
  // A digest without a signature method of its own, here MD5, falls back to RSA with SHA-1.
  EXPECT_NE(SignatureElement("x", false, "", "", dgstMD5).find("xmldsig#rsa-sha1"), std::string::npos);
}

}  // namespace
