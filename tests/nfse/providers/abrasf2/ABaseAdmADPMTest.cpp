// ABase 2.01, Adm 2.01 and ADPM 2.03 against the municipal stand-in: ABase's four operations in
// its prefixed parameters and its reading of the consultation by RPS; Adm's credentials inside
// the messages before they are signed, so that every signature holds; ADPM's authorisation key
// in the HTTP header.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using CP = TClasseAbrasf2;
// The service namespace comes from the provider class rather than from a literal. The ABase and
// ADPM tests share it for the expected SOAP action and the operation's namespace, so a change to
// that constant moves both expectations with it.
const std::string kNsServicoABase = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
// Joined directly to CredenciaisAdm() in the expected fragments, which fixes the credentials right
// after InscricaoMunicipal with nothing between.
const std::string kPrestadorAdm =
    "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>";

std::string Escapado(const std::string& s) { return EscaparValorXml(s); }

using ABase201 = TTesteCredenciais;

// Each row runs one operation through a fresh Usar and compares the message kept in ArquivoEnvio
// with the body the server recorded. The answer "<r/>" is no real reply: only what was sent is
// examined, so errors from reading it are ignored.
TEST_F(ABase201, QuatroOperacoesNosParametrosPrefixados) {
  const struct {
    const char* Nome;
    // Takes the fixture by reference so that one table can drive different operations, and returns
    // the message as a copy of its own.
    std::function<std::string(TTesteCredenciais&)> Executar;
    // The service's operation name, which does not follow the message's: ConsultaLoteRps carries a
    // ConsultarLoteRpsEnvio, and CancelaNfse a CancelarNfseEnvio.
    const char* Operacao;
    const char* Inicio;
  } casos[] = {
      {"lote", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meAutomatico).ArquivoEnvio; }, "RecepcionarLoteRps",
       "<EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps Id=\"Lote_15\" versao=\"2.01\">"},
      {"consulta de lote", [](TTesteCredenciais& t) { return t.ConsultarLote().ArquivoEnvio; }, "ConsultaLoteRps",
       "<ConsultarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador>"},
      {"consulta por RPS", [](TTesteCredenciais& t) { return t.ConsultarRps().ArquivoEnvio; }, "ConsultaNfseRps",
       "<ConsultarNfseRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><IdentificacaoRps>"},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "CancelaNfse",
       "<CancelarNfseEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Pedido><InfPedidoCancelamento Id="},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderABase201);
    EXPECT_TRUE(SemCertificado);
    Validar("abrasf-2.01", "nfse_v2_01.xsd");
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    // Pins root, namespace and first child together; for the lot that includes the Id built from
    // lot number 15, "Lote_15", and versao 2.01.
    EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
    EXPECT_EQ(ErrosDeSchema(envio, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.01/nfse_v2_01.xsd")), "");
    const auto pedido = Pedido();
    const std::string op = caso.Operacao;
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoABase + "/" + op);
    // One unbroken string is searched for, so nothing may stand between the two parameters. Header
    // and message must both travel as escaped text; the same message sent as markup would fail
    // here.
    EXPECT_NE(pedido.Body.find("<nfs:" + op + " xmlns:nfs=\"" + kNsServicoABase + "\"><nfs:nfseCabecMsg>" +
                               Escapado(P().ConfigMsgDados().DadosCabecalho) + "</nfs:nfseCabecMsg><nfs:nfseDadosMsg>" +
                               Escapado(envio) + "</nfs:nfseDadosMsg></nfs:" + op + ">"),
              std::string::npos)
        << pedido.Body;
  }
  // The lot and its RPS signed.
  Usar(CP::TZUReNFSeProviderABase201);
  Responder("<r/>");
  const std::string lote = Emitir(TmodoEnvio::meLoteAssincrono).ArquivoEnvio;
  // The true is passed for the lot only, whose signature is a child of the root; the signature of
  // the RPS declaration is looked for with the default.
  EXPECT_EQ(VerificarAssinaturaXmlsec(lote, "LoteRps", true), "");
  EXPECT_EQ(VerificarAssinaturaXmlsec(lote, "InfDeclaracaoPrestacaoServico"), "");
  // The loop compares the header sent with this same configured value, so only this literal would
  // notice a wrong header text.
  EXPECT_EQ(P().ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"2.01\" xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><versaoDados>2.01</versaoDados>"
            "</cabecalho>");
}

// The answer to the consultation by RPS: the cancellation read beside the note, the note matched
// by the RPS under InfNfse, and every missing level an error.
TEST_F(ABase201, RespostaDaConsultaPorRps) {
  // The RPS 5 of series A sits directly under InfNfse; its number is the one given to the
  // component's note below, which is how the answer finds that note.
  const std::string inf =
      "<InfNfse><Numero>501</Numero><CodigoVerificacao>CV9</CodigoVerificacao><DataEmissao>2026-01-02T10:20:30"
      "</DataEmissao><IdentificacaoRps><Numero>5</Numero><Serie>A</Serie></IdentificacaoRps></InfNfse>";
  // The rows accept CompNfse both inside ListaNfse and directly under the answer root. A
  // NfseCancelamento without Confirmacao gives X204 and stores nothing, even though the note
  // beside it is complete.
  const struct {
    const char* Nome;
    std::string Corpo;
    const char* Erro;  // empty: none
    bool Cancelada;
    // Whether the component's note holds the XML of the answer afterwards.
    bool Guardada;
  } casos[] = {
      {"nota", "<ListaNfse><CompNfse><Nfse>" + inf + "</Nfse></CompNfse></ListaNfse>", "", false, true},
      {"cancelada", "<CompNfse><Nfse>" + inf + "</Nfse><NfseCancelamento><Confirmacao><DataHora>2026-02-03T08:00:00"
                    "</DataHora></Confirmacao></NfseCancelamento></CompNfse>",
       "", true, true},
      {"cancelamento sem confirmação", "<CompNfse><Nfse>" + inf + "</Nfse><NfseCancelamento/></CompNfse>", "X204",
       false, false},
      {"sem CompNfse", "<ListaNfse/>", "X203", false, false},
      {"sem Nfse", "<CompNfse/>", "X203", false, false},
      {"sem InfNfse", "<CompNfse><Nfse/></CompNfse>", "X203", false, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderABase201);
    TNotaFiscal* nota = Notas().New();
    nota->NFSe() = NotaMinimaAbrasf2();
    nota->NFSe().IdentificacaoRps.Numero = "5";
    // The answer is escaped inside the result element, so the provider has to unwrap and unescape
    // it before it can look for CompNfse.
    Responder("<ConsultaNfseRpsResponse xmlns=\"" + kNsServicoABase + "\"><ConsultaNfseRpsResult>" +
              Escapado("<ConsultarNfseRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + caso.Corpo +
                       "</ConsultarNfseRpsResposta>") +
              "</ConsultaNfseRpsResult></ConsultaNfseRpsResponse>");
    const TNFSeConsultaNFSeporRpsResponse& r = ConsultarRps();
    // Tests the first character: an empty string starts with its terminator, so "" takes the
    // success branch.
    if (*caso.Erro) {
      // ASSERT stops the test before Items(0) is read from an empty list; the rows after a failure
      // here are not run.
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      EXPECT_FALSE(r.Sucesso);
    } else {
      EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
      EXPECT_TRUE(r.Sucesso);
      EXPECT_EQ(r.NumeroNota, "501");
      EXPECT_EQ(r.CodigoVerificacao, "CV9");
    }
    EXPECT_EQ(r.DescSituacao, caso.Cancelada ? "Nota Cancelada" : "");
    // The moment of cancellation stays zero unless a confirmation was read.
    EXPECT_EQ(r.DataCanc > 0, caso.Cancelada);
    // The count stays at one in every row: the answer's note goes into the existing one instead of
    // being added as a second.
    EXPECT_EQ(Notas().Count(), 1);
    EXPECT_EQ(!Notas().Items(0)->XmlNfse().empty(), caso.Guardada);
  }
}

using Adm201 = TTesteCredenciais;

// The two keys are escaped as they must appear in the message, while the user is inserted as it
// is, so the test user must hold no markup characters.
std::string CredenciaisAdm() {
  return "<Key>" + Escapado(kChaveAcessoTeste) + "</Key><Auth>" + Escapado(kChaveAutorizTeste) + "</Auth><RequestId>" +
         kUsuarioTeste + "</RequestId>";
}

// The credentials go where the system reads them, before the messages are signed: the lot's and
// the cancellation's signatures hold, and the message validated is the one sent.
TEST_F(Adm201, CredenciaisAntesDaAssinatura) {
  const struct {
    const char* Nome;
    std::function<std::string(TTesteCredenciais&)> Executar;
    const char* Pedido;
    // Fixes where the credentials stand as well as their content: in the lot they come after the
    // provider's registration and before QuantidadeRps, followed by Resposta.
    std::string Trecho;
    const char* Assinado;  // the element whose signature holds; the lot's is the root's child
  } casos[] = {
      {"lote", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meAutomatico).ArquivoEnvio; },
       "RecepcionarLoteRpsRequest",
       "<NumeroLote>15</NumeroLote>" + kPrestadorAdm + CredenciaisAdm() +
           "<QuantidadeRps>1</QuantidadeRps><Resposta>1</Resposta><ListaRps>",
       "LoteRps"},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "CancelarNfseRequest",
       "<Numero>10</Numero>" + kPrestadorAdm + CredenciaisAdm() + "<CodigoMunicipio>3550308</CodigoMunicipio>",
       "InfPedidoCancelamento"},
      {"consulta de lote", [](TTesteCredenciais& t) { return t.ConsultarLote().ArquivoEnvio; },
       "ConsultarLoteRpsRequest", "<Prestador>" + kPrestadorAdm + CredenciaisAdm() + "</Prestador><Protocolo>P1",
       nullptr},
      {"consulta por RPS", [](TTesteCredenciais& t) { return t.ConsultarRps().ArquivoEnvio; },
       "ConsultarNfseRpsRequest", "<Prestador>" + kPrestadorAdm + CredenciaisAdm() + "</Prestador>", nullptr},
      {"geração unitária", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meUnitario).ArquivoEnvio; },
       "GerarNfseRequest", "<GerarNfseEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Rps>", nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderAdm201);
    // The request namespace is the city's for the environment; the SOAP action stays empty.
    TZUReIniFile ini;
    // With HomSoapAction loaded, the empty SOAPAction expected below shows that a configured
    // action is not used; without it the check could pass merely because none was set.
    ini.SetText("[9999999]\nHomNameSpace=http://adm.example/nfse\nHomSoapAction=http://adm.example/acao/\n");
    P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
    // The requests must go out without a password, as only the user and the two keys are written
    // into the messages.
    C->Configuracoes().Geral().Emitente().WSSenha = "";
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    EXPECT_NE(envio.find(caso.Trecho), std::string::npos) << envio;
    // Compared as std::string because Nome is a char pointer, and == on two pointers would compare
    // addresses.
    if (std::string(caso.Nome) == "geração unitária") {
      EXPECT_EQ(envio.find("<Key>"), std::string::npos) << envio;
    }
    EXPECT_EQ(ErrosDeForma(envio), "");
    // The guard is needed: the comparison with "LoteRps" below must not receive a null pointer.
    if (caso.Assinado) {
      EXPECT_EQ(VerificarAssinaturaXmlsec(envio, caso.Assinado, caso.Assinado == std::string("LoteRps")), "");
    }
    const auto pedido = Pedido();
    // The fallback "ausente" tells a missing header from an empty one: the header must be present
    // with an empty value.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), "");
    const std::string elemento = "<nfse:" + std::string(caso.Pedido) + " xmlns:nfse=\"http://adm.example/nfse\">";
    EXPECT_NE(pedido.Body.find(elemento + "<nfseCabecMsg>"), std::string::npos) << pedido.Body;
    // The content of nfseDadosMsg equals the message character for character, so it travels as
    // markup and not escaped, and the signed text is not altered on the way.
    EXPECT_EQ(Dentro(pedido.Body, "nfseDadosMsg"), envio);
    EXPECT_EQ(ErrosDeForma(pedido.Body), "");
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
}

// The substitution goes as the family writes it, its cancellation part signed and unchanged.
TEST_F(Adm201, SubstituicaoSemCredenciais) {
  Usar(CP::TZUReNFSeProviderAdm201);
  Responder("<r/>");
  Notas().New()->NFSe() = NotaMinimaAbrasf2();
  TNFSeSubstituiNFSeResponse& r = W().SubstituiNFSe;
  // Clear comes before the fields are set, since the same object carries the request's input and
  // then its ArquivoEnvio.
  r.Clear();
  r.InfCancelamento.NumeroNFSe = "10";
  r.InfCancelamento.CodCancelamento = "1";
  P().SubstituiNFSe();
  const std::string& envio = r.ArquivoEnvio;
  EXPECT_TRUE(envio.starts_with("<SubstituirNfseEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><SubstituicaoNfse"))
      << envio;
  EXPECT_EQ(envio.find("<Key>"), std::string::npos) << envio;
  EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "InfPedidoCancelamento"), "");
  EXPECT_NE(Pedido().Body.find("<nfse:SubstituirNfseRequest xmlns:nfse="), std::string::npos);
}

// The rows fill the credentials one by one, and exactly one error comes back each time: all empty
// gives only X119, a user alone X124, user and access key X125. The last row's key is a single
// space, so a blank counts as missing.
TEST_F(Adm201, CredencialAusente) {
  const struct {
    const char* Nome;
    const char* Usuario;
    const char* Chave;
    const char* Autoriz;
    const char* Erro;
  } casos[] = {
      {"tudo vazio", "", "", "", "X119"},
      {"sem chave de acesso", kUsuarioTeste, "", "", "X124"},
      {"sem chave de autorização", kUsuarioTeste, kChaveAcessoTeste, " ", "X125"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderAdm201);
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = caso.Usuario;
    e.WSChaveAcesso = caso.Chave;
    e.WSChaveAutoriz = caso.Autoriz;
    const TNFSeCancelaNFSeResponse& r = Cancelar();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
    // The refusal comes before anything is sent.
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

using ADPM203 = TTesteCredenciais;

TEST_F(ADPM203, ChaveDeAutorizacaoNoCabecalhoHttp) {
  Usar(CP::TZUReNFSeProviderADPM203);
  Validar("abrasf-2.03", "nfse_v203.xsd");
  Responder("<r/>");
  const std::string envio = Emitir(TmodoEnvio::meAutomatico).ArquivoEnvio;
  // The automatic mode is resolved to the synchronous batch and written back to the response
  // object.
  EXPECT_EQ(W().Emite.ModoEnvio, TmodoEnvio::meLoteSincrono);
  EXPECT_TRUE(envio.starts_with("<EnviarLoteRpsSincronoEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps "
                                "Id=\"Lote_15\" versao=\"2.03\">"))
      << envio;
  EXPECT_EQ(ErrosDeSchema(envio, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.03/nfse_v203.xsd")), "");
  EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "InfDeclaracaoPrestacaoServico"), "");
  const auto pedido = Pedido();
  // The header holds the bare key, with no scheme word before it.
  EXPECT_EQ(pedido.Header("Authorization").value_or(""), kChaveAutorizTeste);
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsServicoABase + "/RecepcionarLoteRpsSincrono");
  EXPECT_NE(pedido.Body.find("xmlns:nfse=\"" + kNsServicoABase + "\""), std::string::npos);
  // The element ends in Request while the action above does not. The ">" right after its name also
  // means the nfse prefix is declared on an outer element, which is why the declaration is
  // searched for separately.
  EXPECT_NE(pedido.Body.find("<nfse:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg>"), std::string::npos);

  // The rate with two decimals.
  Usar(CP::TZUReNFSeProviderADPM203);
  Notas().New()->NFSe() = NotaMinimaAbrasf2();
  // A rate of 5 is written as the percentage "5.00", not as the fraction 0.05.
  Notas().Items(0)->NFSe().Servico.Valores.Aliquota = 5;
  const std::string rps = Notas().Items(0)->GerarXML();
  EXPECT_NE(rps.find("<Aliquota>5.00</Aliquota>"), std::string::npos) << rps;

  // Without the key nothing is sent.
  Usar(CP::TZUReNFSeProviderADPM203);
  C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "";
  const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteSincrono);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X125");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
