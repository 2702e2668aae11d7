#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/MascaraSegredos.h"
#include "support/FormasSegredo.h"

namespace tarvo::teste {
namespace {

const std::string kSegredo = "Pa55<é>&\"w0rd";

// Every form of a configured secret, wherever it stands, becomes "****" and nothing around it
// changes.
TEST(MascaraSegredosTest, CadaFormaDoSegredoConfigurado) {
  for (const TFormaSegredoTeste& f : FormasDeSegredo(kSegredo)) {
    SCOPED_TRACE(f.Nome);
    for (const auto& [antes, depois] : {std::pair<std::string, std::string>{"<a><b>fica</b><c>", "</c></a>"},
                                        {"{\"outro\": \"", "\", \"n\": 1}"},
                                        {"<d><![CDATA[", "]]></d>"},
                                        {"Authorization: Basic x ", "\r\n"}}) {
      const std::string r = MascararSegredos(antes + f.Texto + depois, {kSegredo});
      EXPECT_EQ(r.find(f.Texto), std::string::npos) << r;
      if (f.Nome.rfind("Basic ", 0) == 0) {  // the user's part around it is no secret
        EXPECT_EQ(r.substr(0, antes.size()), antes) << r;
        EXPECT_NE(r.find("****"), std::string::npos) << r;
      } else {
        EXPECT_EQ(r, antes + "****" + depois);
      }
    }
  }
  // Hexadecimal in any letter case; the escapes mixed within one occurrence.
  const std::string mistura = "P&#97;55%3C\\u00e9&amp;gt;&&quot;w0rd";
  EXPECT_EQ(MascararSegredos("[" + mistura + "]", {kSegredo}), "[****]");
  // Too short to be looked for; and a value that only resembles it stays.
  EXPECT_EQ(MascararSegredos("<a>ab Pa55<é>&w0rd</a>", {"ab", " ", kSegredo}), "<a>ab Pa55<é>&w0rd</a>");
}

// What the names say is secret, at any depth of escaping, in XML, JSON and forms: exactly
// the values go, byte for byte the rest stays.
TEST(MascaraSegredosTest, ValoresDosNomesSecretos) {
  const std::string chaveNFe = "35251211222333000181550010000000011000000013";
  const std::string idNFSe = "NFS33045572211222333000181000000000000126010000000001";
  const struct {
    const char* Nome;
    std::string Texto;
    std::string Esperado;
  } casos[] = {
      {"elementos", "<a><SenhaCertificado>x1</SenhaCertificado><FraseSecreta>uma frase</FraseSecreta><ns:Token "
                    "xmlns:ns=\"urn:n\">t0k</ns:Token><b>fica</b></a>",
       "<a><SenhaCertificado>****</SenhaCertificado><FraseSecreta>****</FraseSecreta><ns:Token "
       "xmlns:ns=\"urn:n\">****</ns:Token><b>fica</b></a>"},
      {"chave de credencial e chave de documento",
       "<ChaveAcesso>cred-77</ChaveAcesso><ChaveAcesso>" + chaveNFe + "</ChaveAcesso><chaveAcesso>" + idNFSe +
           "</chaveAcesso><ChaveAutorizacao>a9</ChaveAutorizacao><ChaveRPS><Numero>5</Numero></ChaveRPS>",
       "<ChaveAcesso>****</ChaveAcesso><ChaveAcesso>" + chaveNFe + "</ChaveAcesso><chaveAcesso>" + idNFSe +
           "</chaveAcesso><ChaveAutorizacao>****</ChaveAutorizacao><ChaveRPS><Numero>5</Numero></ChaveRPS>"},
      {"grupo com nome de segredo",
       "<wsse:UsernameToken><wsse:Username>ana &amp; bia</wsse:Username><wsse:Password>p1</wsse:Password>"
       "</wsse:UsernameToken><pwd><b/></pwd>",
       "<wsse:UsernameToken><wsse:Username>ana &amp; bia</wsse:Username><wsse:Password>****</wsse:Password>"
       "</wsse:UsernameToken><pwd><b/></pwd>"},
      {"escapado uma e duas vezes",
       "<d>&lt;senha&gt;s1&lt;/senha&gt;&amp;lt;Senha&amp;gt;s2&amp;lt;/Senha&amp;gt;&#60;token&#62;s3&#60;/token&#62;"
       "</d>",
       "<d>&lt;senha&gt;****&lt;/senha&gt;&amp;lt;Senha&amp;gt;****&amp;lt;/Senha&amp;gt;&#60;token&#62;****&#60;/"
       "token&#62;</d>"},
      {"atributos", "<a senha=\"x>y\" id='1'/>&lt;b Password=&quot;p2&quot; n=&quot;2&quot;/&gt;<c senha=\"\"/>",
       "<a senha=\"****\" id='1'/>&lt;b Password=&quot;****&quot; n=&quot;2&quot;/&gt;<c senha=\"\"/>"},
      {"CDATA e comentário", "<senha><![CDATA[c1]]></senha><senha>a<!-- n -->b</senha>",
       "<senha>****</senha><senha>****</senha>"},
      {"membros JSON",
       "{\"password\":\"zz\\\"9\",\"pin_senha\": 1234,\"token\": null,\"apiKey\":\"k-1\",\"hash\":\"h\","
       "\"UsernameToken\":{\"user\":\"ana\"},\"n\":1}",
       "{\"password\":\"****\",\"pin_senha\": ****,\"token\": null,\"apiKey\":\"****\",\"hash\":\"****\","
       "\"UsernameToken\":{\"user\":\"ana\"},\"n\":1}"},
      {"JSON dentro de texto JSON", "{\"dados\":\"{\\\"senha\\\":\\\"a\\\\\\\"b\\\",\\\"n\\\":1}\"}",
       "{\"dados\":\"{\\\"senha\\\":\\\"****\\\",\\\"n\\\":1}\"}"},
      {"XML dentro de texto JSON",
       "{\"xml\":\"<senha>s4<\\/senha>\",\"u\":\"\\u003ctoken\\u003es5\\u003c/token\\u003e\"}",
       "{\"xml\":\"<senha>****<\\/senha>\",\"u\":\"\\u003ctoken\\u003e****\\u003c/token\\u003e\"}"},
      {"JSON escapado em XML", "<r>{&quot;senha&quot;: &quot;s6&quot;}</r>", "<r>{&quot;senha&quot;: &quot;****&quot;}</r>"},
      {"formulário multipart",
       "--b\r\nContent-Disposition: form-data; name=\"senha\"\r\n\r\nqq 1\r\n--b\r\nContent-Disposition: form-data; "
       "name=\"xml\"\r\n\r\n<a/>\r\n--b--",
       "--b\r\nContent-Disposition: form-data; name=\"senha\"\r\n\r\n****\r\n--b\r\nContent-Disposition: form-data; "
       "name=\"xml\"\r\n\r\n<a/>\r\n--b--"},
      {"formulário codificado e consulta",
       "usuario=ana&senha=S%26x&x=1 <a href=\"https://h/ws?token=abc&amp;pwd=z9&amp;p=2\"/>",
       "usuario=ana&senha=****&x=1 <a href=\"https://h/ws?token=****&amp;pwd=****&amp;p=2\"/>"},
      {"sem fim: até o fim do texto", "<a><senha>s7<b>", "<a><senha>****"},
      {"texto escapado que termina", "<d>&lt;senha&gt;s8</d><e>fica</e>", "<d>&lt;senha&gt;****</d><e>fica</e>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(MascararSegredos(c.Texto), c.Esperado);
  }
}

// A signed document with nothing secret comes back byte for byte, whatever its names hold
// ("KeyInfo", "urlChave", "xPass", "idCsc", "hashCSRT", a Base64 with "pwd" and "Senha" in it).
TEST(MascaraSegredosTest, DocumentoSemSegredoFicaComoEra) {
  const std::string doc =
      "<?xml version='1.0' encoding=\"UTF-8\"?>\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
      "<infNFe Id=\"NFe35251211222333000181550010000000011000000013\"><pass><xPass>Curitiba</xPass></pass>"
      "<idCsc>000001</idCsc><hashCSRT>aGFzaA==</hashCSRT><obs xCampo=\"token\">a &amp; b &lt;c&gt;</obs></infNFe>"
      "<infNFeSupl><urlChave>https://nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl>"
      "<Signature><KeyInfo><X509Data><X509Certificate>MIIcscPASS/pwdTOKEN+secret\nSenha==</X509Certificate>"
      "</X509Data></KeyInfo></Signature></NFe>\r\n";
  EXPECT_EQ(MascararSegredos(doc, {"nada-disso"}), doc);
}

// The forms that overflowed the stack of a recursive matcher, and others that would cost a
// search over the rest of the text at each step, far longer than those: each in one pass.
TEST(MascaraSegredosTest, TextosHostisLongosNumaPassada) {
  const std::size_t n = 200000;
  const std::string letras(n, 'a');
  EXPECT_EQ(MascararSegredos("\"" + letras), "\"" + letras);
  EXPECT_EQ(MascararSegredos("{\"senha\": \"" + letras + "\"}"), "{\"senha\": \"****\"}");
  EXPECT_EQ(MascararSegredos("{\"senha\": \"" + letras), "{\"senha\": \"****");
  std::string valores;
  for (int i = 0; i < 10; ++i) valores += "{\"token\": \"" + std::string(20000, 'b') + "\"}";
  std::string esperado;
  for (int i = 0; i < 10; ++i) esperado += "{\"token\": \"****\"}";
  EXPECT_EQ(MascararSegredos(valores), esperado);

  std::string aninhados, fechados;
  for (int i = 0; i < 30000; ++i) aninhados += "<pwd>";
  for (int i = 0; i < 30000; ++i) fechados += "</pwd>";
  EXPECT_EQ(MascararSegredos(aninhados + fechados), aninhados + fechados);
  // Each value ends at the next quote of its form: the one that opens the following value.
  std::string repetidos, emPares;
  for (int i = 0; i < 20000; ++i) repetidos += " senha=&amp;quot;ccc";
  for (int i = 0; i < 10000; ++i) emPares += " senha=&amp;quot;****&amp;quot;ccc";
  EXPECT_EQ(MascararSegredos(repetidos), emPares);
  std::string campos;
  for (int i = 0; i < 20000; ++i) campos += "name=\"senha\" ";
  EXPECT_EQ(MascararSegredos(campos), campos);
  std::string vinte;
  for (int i = 0; i < 20; ++i) vinte += "amp;";
  EXPECT_EQ(MascararSegredos("&" + vinte + "lt;senha&" + vinte + "gt;x"), "&" + vinte + "lt;senha&" + vinte + "gt;****");
  std::string escapes = "&";
  for (int i = 0; i < 50000; ++i) escapes += "amp;";
  EXPECT_EQ(MascararSegredos(escapes + "lt;senha&gt;x"), escapes + "lt;senha&gt;x");
  // The configured secret's search over a text made of its first letters.
  const std::string quase(n, 'P');
  EXPECT_EQ(MascararSegredos(quase, {"PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPx"}), quase);
}

}  // namespace
}  // namespace tarvo::teste
