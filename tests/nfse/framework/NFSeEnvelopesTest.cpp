// The bodies of the envelope variants and the fixed tables of the web-service layer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "nfse/framework/NFSeEnvelopes.h"
#include "nfse/framework/NFSeWebservice.h"

namespace tarvo::nfse::teste {
namespace {

// The flag picks the SOAP version: false gives the 1.1 namespace, true the 1.2 one. An empty
// header becomes a self-closed element, and each extra namespace declaration is appended to the
// root after a space.
TEST(NFSeEnvelopesTest, EnvelopeSoapComNamespacesECabecalho) {
  EXPECT_EQ(EnvelopeSoapNFSe(false, "<m/>", "", {"xmlns:a=\"urn:a\"", "xmlns:b=\"urn:b\""}),
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:a=\"urn:a\" "
            "xmlns:b=\"urn:b\"><soapenv:Header/><soapenv:Body><m/></soapenv:Body></soapenv:Envelope>");
  EXPECT_EQ(EnvelopeSoapNFSe(true, "<m/>", "<h/>", {}),
            "<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\"><soapenv:Header><h/>"
            "</soapenv:Header><soapenv:Body><m/></soapenv:Body></soapenv:Envelope>");
  EXPECT_EQ(MimeTypeSoap12NFSe("application/soap+xml", "urn:acao"), "application/soap+xml;action=\"urn:acao\"");
}

// Whatever the message and the credentials hold, the body is one JSON object with those three
// values: the line breaks of the message go, nothing else changes.
TEST(NFSeEnvelopesTest, CorpoRestComCredenciaisEhJsonComOsValores) {
  // In the second case the message holds a backslash followed by the letter n, then a real tab;
  // neither is a line break, so both must survive. Its password contains quotes and a comma that
  // would start another member if they were written unescaped.
  const struct {
    std::string Mensagem, Usuario, Senha, MensagemLida;
  } casos[] = {
      {"<a x=\"1\">b</a>", "u", "p", "<a x=\"1\">b</a>"},
      {"<a>\\n\t</a>", "us\"er", "s\\e\"n,\"ha\":\"x", "<a>\\n\t</a>"},
      {"<a>\r\nb\n</a>", "u", "p", "<a>b</a>"},
      {"<a>Manutenção</a>", "joão", "ç", "<a>Manutenção</a>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Mensagem);
    const auto j = nlohmann::json::parse(CorpoRestCredenciaisNFSe(c.Mensagem, c.Usuario, c.Senha));
    // Parsing alone would accept a body with an extra member, so the count is checked before the
    // values.
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j.at("xml"), c.MensagemLida);
    EXPECT_EQ(j.at("usuario"), c.Usuario);
    EXPECT_EQ(j.at("senha"), c.Senha);
  }
}

// Twenty draws feed a set that drops repeats. Requiring more than 15 distinct values tolerates a
// chance collision but fails on a constant boundary. The second variant is checked for shape only.
TEST(NFSeEnvelopesTest, LimiteDosFormulariosAleatorioPorRequisicao) {
  std::set<std::string> vistos;
  for (int i = 0; i < 20; ++i) {
    const std::string a = NovoLimiteMultipartNFSe(TEnvelopeNFSe::enMulti1);
    const std::string b = NovoLimiteMultipartNFSe(TEnvelopeNFSe::enMulti2);
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}_Synapse_boundary"))) << a;
    EXPECT_TRUE(std::regex_match(b, std::regex("----=_Part_3_[0-9A-F]{8}"))) << b;
    vistos.insert(a);
  }
  EXPECT_GT(vistos.size(), 15u);
  // A quote inside the boundary is doubled within the quoted parameter.
  EXPECT_EQ(MimeTypeMultipartNFSe("a\"b"), "multipart/form-data; boundary=\"a\"\"b\"");
}

TEST(NFSeEnvelopesTest, SufixosNomesEEnderecoBase) {
  // The last two methods show the fallback: the suffixes "request" and "response", with an empty
  // service name.
  const struct {
    TMetodo Metodo;
    const char* Envio;
    const char* Resposta;
    const char* Nome;
  } casos[] = {
      {TMetodo::tmRecepcionar, "env-lot", "rec", "Recepcionar"},
      {TMetodo::tmConsultarNFSePorRps, "con-nfse-rps", "comp-nfse", "Consultar NFSe Por RPS"},
      {TMetodo::tmObterDANFSE, "con-nfse-chv", "lista-nfse-chv", "Obter DANFSE"},
      {TMetodo::tmConsultarEvento, "con-eve", "eve", "Consultar Evento"},
      {TMetodo::tmConsultarParam, "con-param", "param", "Consultar Parâmetro"},
      {TMetodo::tmGerarLote, "request", "response", ""},
      {TMetodo::tmTodos, "request", "response", ""},
  };
  for (const auto& c : casos) {
    auto [env, resp] = SufixosArquivosNFSe(c.Metodo);
    EXPECT_EQ(env, c.Envio);
    EXPECT_EQ(resp, c.Resposta);
    EXPECT_EQ(NomeServicoNFSe(c.Metodo), c.Nome);
  }
  // The base address runs up to and including the first slash after the host; without a path the
  // input comes back unchanged.
  EXPECT_EQ(GetBaseURLNFSe("https://h.gov.br/ws/nfse.asmx"), "https://h.gov.br/");
  EXPECT_EQ(GetBaseURLNFSe("https://h.gov.br"), "https://h.gov.br");
  EXPECT_EQ(GetBaseURLNFSe(""), "");
}

TEST(NFSeEnvelopesTest, SegredosMascaradosEmXmlJsonFormularioEDigestos) {
  const std::string senha = "Pa55-municipal";
  const std::string texto =
      "<a><senha>" + senha + "</senha><x>" + senha + "</x></a>{\"password\": \"zz\\\"9\", \"outro\": \"" + senha +
      "\"}\r\nContent-Disposition: form-data; name=\"senha\"\r\n\r\nqq\r\n";
  // Only one value is configured, yet "zz" and "qq" must vanish too: they are found by their field
  // names, "password" in the JSON and "senha" in the form. The configured value is also masked
  // under unrelated names such as "x" and "outro".
  const std::string m = MascararSegredosNFSe(texto, {senha});
  EXPECT_EQ(m.find(senha), std::string::npos) << m;
  EXPECT_EQ(m.find("zz"), std::string::npos) << m;
  EXPECT_EQ(m.find("\r\nqq\r\n"), std::string::npos) << m;
  // The neighbouring key remains, so masking replaces values without swallowing the text around
  // them.
  EXPECT_NE(m.find("\"outro\""), std::string::npos);
  // A short or empty configured value masks nothing.
  EXPECT_EQ(MascararSegredosNFSe("<a>ab</a>", {"", "ab"}), "<a>ab</a>");
}

}  // namespace
}  // namespace tarvo::nfse::teste
