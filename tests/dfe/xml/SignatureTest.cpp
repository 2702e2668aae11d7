/*
 * Checks the XML that TSignature::GerarXML leaves in its generator. Values set on the public
 * fields come out in Gerador().ArquivoFormatoXML, which is compared as a whole string with a
 * template built here, so element order, namespaces and algorithm URIs all count. The remaining
 * tests cover escaping, the alert for a long certificate, the indented form, and what copying and
 * clearing do to the fields and to the generator.
 */
#include <gtest/gtest.h>

#include "dfe/xml/Gerador.h"
#include "dfe/xml/Signature.h"
#include "dfe/xml/XmlTestSupport.h"

using namespace tarvo;

namespace {

// The arguments go in verbatim, so a test that expects escaping must pass text that is already
// escaped. An empty argument leaves an opening and a closing tag, not a self-closing one.
std::string Modelo(const std::string& uri, const std::string& digest, const std::string& valor,
                   const std::string& certificado) {
  return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
         "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
         "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
         "<Reference URI=\"" + uri + "\"><Transforms>"
         "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
         "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
         "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
         "<DigestValue>" + digest + "</DigestValue></Reference></SignedInfo>"
         "<SignatureValue>" + valor + "</SignatureValue>"
         "<KeyInfo><X509Data><X509Certificate>" + certificado + "</X509Certificate></X509Data></KeyInfo>"
         "</Signature>";
}

}  // namespace

TEST(SignatureTest, ModeloVazio) {
  TSignature s;
  EXPECT_TRUE(s.GerarXML());
  EXPECT_EQ(s.Gerador().ArquivoFormatoXML, Modelo("", "", "", ""));
  // Equality alone would pass if the template and the output were malformed in the same way, so
  // xmllint judges the text on its own.
  EXPECT_EQ(tarvo::teste::Xmllint(s.Gerador().ArquivoFormatoXML), 0) << s.Gerador().ArquivoFormatoXML;
}

TEST(SignatureTest, ComValores) {
  TSignature s;
  s.URI = "#NFe35240111222333000181550010000001231000001234";
  s.DigestValue = "q4Zt3qz6+bG7rZtYlF1mM0yk0k4=";
  s.SignatureValue = "AbCd/eF+gh==";
  s.X509Certificate = "MIIBszCCAR2gAwIBAgIJAK";
  EXPECT_TRUE(s.GerarXML());
  EXPECT_EQ(s.Gerador().ArquivoFormatoXML,
            Modelo(s.URI, s.DigestValue, s.SignatureValue, s.X509Certificate));
  // A second run starts from an empty text.
  EXPECT_TRUE(s.GerarXML());
  EXPECT_EQ(s.Gerador().ArquivoFormatoXML,
            Modelo(s.URI, s.DigestValue, s.SignatureValue, s.X509Certificate));
}

TEST(SignatureTest, ValoresComMarcacaoSaoEscapados) {
  TSignature s;
  s.URI = "#a\"&b";
  s.DigestValue = "<x>";
  EXPECT_TRUE(s.GerarXML());
  // Each special character is escaped exactly once: the quote becomes &quot; and the ampersand
  // &amp;. A second pass would turn the first into &amp;quot; and fail here.
  EXPECT_EQ(s.Gerador().ArquivoFormatoXML, Modelo("#a&quot;&amp;b", "&lt;x&gt;", "", ""));
  EXPECT_EQ(tarvo::teste::Xmllint(s.Gerador().ArquivoFormatoXML), 0) << s.Gerador().ArquivoFormatoXML;
}

TEST(SignatureTest, CertificadoLongoGeraAlertaEEscritoInteiro) {
  TSignature s;
  s.X509Certificate = std::string(1200, 'A');
  // A value over the limit is reported but not cut: GerarXML returns false and records one alert
  // that quotes the start of the value, while the XML still carries all 1200 characters.
  EXPECT_FALSE(s.GerarXML());
  // A fatal assertion, because the next check indexes the first alert, which an empty list does
  // not have.
  ASSERT_EQ(s.Gerador().ListaDeAlertas.size(), 1u);
  EXPECT_NE(s.Gerador().ListaDeAlertas[0].find(
                " ID:XS21/X509Certificate(X509 Certificate) - Tamanho maior que o máximo permitido [AAA"),
            std::string::npos);
  EXPECT_EQ(s.Gerador().ArquivoFormatoXML, Modelo("", "", "", s.X509Certificate));
  // The alert list is not cleared between runs.
  s.X509Certificate = "curto";
  // The short value raises no alert of its own, but the one left by the first run is enough to
  // make the result false. A caller that reuses the object can't read the result as a verdict on
  // the latest run alone.
  EXPECT_FALSE(s.GerarXML());
}

TEST(SignatureTest, Identado) {
  TSignature s;
  s.URI = "#ID1";
  s.Gerador().Opcoes().IdentarXML = true;
  EXPECT_TRUE(s.GerarXML());
  // Spelled out in full because Modelo has no white space. Every line ends in CRLF, the last one
  // included.
  EXPECT_EQ(s.Gerador().ArquivoFormatoXML,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\r\n"
            "   <SignedInfo>\r\n"
            "      <CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>\r\n"
            "      <SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>\r\n"
            "      <Reference URI=\"#ID1\">\r\n"
            "         <Transforms>\r\n"
            "            <Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>\r\n"
            "            <Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>\r\n"
            "         </Transforms>\r\n"
            "         <DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>\r\n"
            "            <DigestValue></DigestValue>\r\n"
            "      </Reference>\r\n"
            "   </SignedInfo>\r\n"
            "   <SignatureValue></SignatureValue>\r\n"
            "   <KeyInfo>\r\n"
            "      <X509Data>\r\n"
            "         <X509Certificate></X509Certificate>\r\n"
            "      </X509Data>\r\n"
            "   </KeyInfo>\r\n"
            "</Signature>\r\n");
  EXPECT_EQ(tarvo::teste::Xmllint(s.Gerador().ArquivoFormatoXML), 0) << s.Gerador().ArquivoFormatoXML;
}

TEST(SignatureTest, AssignEClear) {
  TSignature a, b;
  a.URI = "#1";
  a.DigestValue = "d";
  a.SignatureValue = "s";
  a.X509Certificate = "c";
  // The address is kept to show that Assign copies the four values and leaves the target with the
  // generator it already had.
  TGerador* proprio = &b.Gerador();
  b.Assign(a);
  EXPECT_EQ(b.URI, "#1");
  EXPECT_EQ(b.DigestValue, "d");
  EXPECT_EQ(b.SignatureValue, "s");
  EXPECT_EQ(b.X509Certificate, "c");
  EXPECT_EQ(&b.Gerador(), proprio);
  TSignature c(a);
  // A copy must have its own generator; with a shared one, generating either signature would
  // overwrite the text of the other.
  EXPECT_NE(&c.Gerador(), &a.Gerador());
  EXPECT_EQ(c.X509Certificate, "c");
  b.Clear();
  EXPECT_EQ(b.URI + b.DigestValue + b.SignatureValue + b.X509Certificate, "");
}
