// ISSDigital 2.00 and ISSe 2.01 against the municipal stand-in: the message escaped inside xml of
// the ws operation; ISSDigital's password and pass phrase, escaped, in every RPS and in the
// consultations that identify the issuer, nothing signed and no action; ISSe's namespace and
// action from the city's action base, the batch and the cancellation signed.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Checks how the two providers put credentials, signatures and namespaces into their messages.
// Each table pairs an operation, held as a lambda over the shared fixture, with what its message
// must contain; the loop selects the provider afresh, runs the lambda and compares ArquivoEnvio
// with the recorded request. This constant is the credential fragment as it must appear inside the
// ISSDigital message, already escaped once. The ISSe test also loads its own action bases, after
// Usar and before the operation.
const std::string kSenhaFraseISSDigital =
    "<Senha>" + EscaparValorXml(kSenhaTeste) + "</Senha><FraseSecreta>" + EscaparValorXml(kFraseSecretaTeste) +
    "</FraseSecreta>";

using ISSDigital200 = TTesteCredenciais;

TEST_F(ISSDigital200, SenhaEFraseSecretaNasConsultas) {
  const struct {
    const char* Nome;
    std::function<std::string(TTesteCredenciais&)> Executar;
    const char* Operacao;
    // False for the services taken and for the cancellation, whose messages must not contain the
    // password at all.
    bool ComSenha;
  } casos[] = {
      {"consulta de lote", [](TTesteCredenciais& t) { return t.ConsultarLote().ArquivoEnvio; }, "ConsultarLoteRps", true},
      {"consulta por RPS", [](TTesteCredenciais& t) { return t.ConsultarRps().ArquivoEnvio; }, "ConsultarNfsePorRps",
       true},
      {"faixa", [](TTesteCredenciais& t) { return t.ConsultarNFSe(TtpConsulta::tcPorFaixa).ArquivoEnvio; },
       "ConsultarNfseFaixa", true},
      {"serviços prestados",
       [](TTesteCredenciais& t) { return t.ConsultarNFSe(TtpConsulta::tcServicoPrestado).ArquivoEnvio; },
       "ConsultarNfseServicoPrestado", true},
      {"serviços tomados",
       [](TTesteCredenciais& t) { return t.ConsultarNFSe(TtpConsulta::tcServicoTomado).ArquivoEnvio; },
       "ConsultarNfseServicoTomado", false},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "CancelarNfse", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Selecting the provider on each pass also gives Pedido a single request to return, the one
    // made by this case.
    Usar(TClasseAbrasf2::TZUReNFSeProviderISSDigital200);
    EXPECT_TRUE(SemCertificado);
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    EXPECT_EQ(envio.find("<Senha>") != std::string::npos, caso.ComSenha) << envio;
    if (caso.ComSenha) {
      // Fixes the order as well as the presence: password and phrase come straight after the
      // municipal registration and close the Prestador group.
      EXPECT_NE(envio.find("<InscricaoMunicipal>12345</InscricaoMunicipal>" + kSenhaFraseISSDigital + "</Prestador>"),
                std::string::npos)
          << envio;
    }
    // The search text has no closing bracket or space, so a signature with or without attributes
    // is caught.
    EXPECT_EQ(envio.find("<Signature"), std::string::npos);
    EXPECT_EQ(ErrosDeForma(envio), "");
    const auto pedido = Pedido();
    // The header must be present and empty; a missing one would yield the fallback text and fail.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), "");
    const std::string op = caso.Operacao;
    // The message is escaped as a whole inside xml, so the credentials, already escaped in the
    // message, are escaped twice in the request.
    EXPECT_NE(pedido.Body.find("<ws:" + op + "><xml>" + EscaparValorXml(envio) + "</xml></ws:" + op + ">"),
              std::string::npos)
        << pedido.Body;
    EXPECT_EQ(ErrosDeForma(pedido.Body), "");
    EXPECT_EQ(pedido.Body.find("cabecalho"), std::string::npos);
    // The credentials are part of this message, so files saved from it must have had them taken
    // out.
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
}

TEST_F(ISSDigital200, RpsComSenhaEFraseSecreta) {
  Usar(TClasseAbrasf2::TZUReNFSeProviderISSDigital200);
  Responder("<r/>");
  const std::string envio = Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio;
  // The writer escapes the text as XML does: the double quote stays.
  EXPECT_NE(envio.find("<Senha>Se&lt;nh&amp;a\"42</Senha><FraseSecreta>Fr&lt;ase &amp;secreta\"</FraseSecreta>"
                       "</Prestador>"),
            std::string::npos)
      << envio;
  EXPECT_NE(envio.find("<ItemListaServico>101</ItemListaServico>"), std::string::npos) << envio;
  EXPECT_NE(envio.find("<Rps Id=\"Rps_1U\">"), std::string::npos) << envio;
  EXPECT_NE(envio.find("<Producao>"), std::string::npos) << envio;
  EXPECT_EQ(ErrosDeForma(Pedido().Body), "");
  // The RPS file keeps none of them, the message sent all.
  EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  // Dentro returns the content of xml with the escaping undone, so the tag can be searched for in
  // its plain form.
  EXPECT_NE(Dentro(Pedido().Body, "xml").find("<FraseSecreta>"), std::string::npos);
  // Without the password nothing is sent; the user is not asked for.
  Usar(TClasseAbrasf2::TZUReNFSeProviderISSDigital200);
  // Cleared after Usar, because selecting the provider sets the test credentials up again.
  Emitente().WSUser = "";
  Emitente().WSSenha = "";
  const TNFSeConsultaLoteRpsResponse& r = ConsultarLote();
  // User and password are both blank, yet a single error is expected; a demand for the user as
  // well would add a second.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X120");
}

using ISSe201 = TTesteCredenciais;

TEST_F(ISSe201, NameSpaceEAcaoDaCidade) {
  const struct {
    const char* Nome;
    std::function<std::string(TTesteCredenciais&)> Executar;
    const char* Operacao;
    const char* Assinado;  // whose signature the message holds
  } casos[] = {
      {"lote", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono).ArquivoEnvio; },
       "EnviarLoteRps", "LoteRps"},
      {"geração", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meUnitario).ArquivoEnvio; }, "GerarNfse",
       "InfDeclaracaoPrestacaoServico"},
      {"faixa", [](TTesteCredenciais& t) { return t.ConsultarNFSe(TtpConsulta::tcPorFaixa).ArquivoEnvio; },
       "ConsultarNfseFaixa", nullptr},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "CancelarNfse",
       "InfPedidoCancelamento"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(TClasseAbrasf2::TZUReNFSeProviderISSe201);
    TZUReIniFile ini;
    // The two bases differ on purpose. The checks below expect the homologation one, so picking
    // the production base by mistake would show.
    ini.SetText("[9999999]\nProSoapAction=http://isse.example/producao\nHomSoapAction=http://isse.example/ws\n");
    P().ConfigWebServices().LoadSoapActionProducao(ini, "9999999");
    P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
    Validar("abrasf-2.01", "nfse_v2_01.xsd");
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    EXPECT_EQ(ErrosDeSchema(envio, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.01/nfse_v2_01.xsd")), "");
    if (caso.Assinado) {
      // As the pointers hold text, one side is made a std::string to compare contents; the flag is
      // true for the batch alone.
      EXPECT_EQ(VerificarAssinaturaXmlsec(envio, caso.Assinado, caso.Assinado == std::string("LoteRps")), "");
    }
    if (std::string(caso.Nome) == "lote") {
      // The batch is signed, its RPS not.
      EXPECT_EQ(envio.find("<Signature "), envio.rfind("<Signature ")) << envio;
      EXPECT_NE(envio.find("</LoteRps><Signature "), std::string::npos) << envio;
    }
    if (std::string(caso.Nome) == "faixa") {
      EXPECT_NE(envio.find("<NumeroNfseFinal>9</NumeroNfseFinal>"), std::string::npos);
    }
    const auto pedido = Pedido();
    const std::string op = caso.Operacao;
    // The base serves twice: with a hash and the operation it is the action, and on its own it is
    // the namespace bound to ws.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "http://isse.example/ws#" + op);
    EXPECT_NE(pedido.Body.find("xmlns:ws=\"http://isse.example/ws\""), std::string::npos) << pedido.Body;
    EXPECT_NE(pedido.Body.find("<ws:" + op + "><xml>" + EscaparValorXml(envio) + "</xml></ws:" + op + ">"),
              std::string::npos)
        << pedido.Body;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
