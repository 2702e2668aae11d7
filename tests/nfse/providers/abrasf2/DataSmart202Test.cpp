// DataSmart 2.02 against the municipal stand-in: the operation that refers to its parameters
// (href="#1" and id="1"), the login escaped beside the message, the city's database in
// production only; its four answer readers, none of which takes a missing level for a success.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Each test drives the provider through the fixture it inherits: Usar picks the provider,
// Responder or ResponderDocumento scripts the server's answer, an operation such as Emitir or
// Cancelar runs, and then the captured request or the response object is checked. The answer has
// to be scripted before the operation that consumes it. Cases sit in local tables, and each pass
// calls Usar again, because the checks on request counts and stored notes expect nothing left from
// the case before. An empty expected error in a table means that the case must succeed.
const std::string kNsDataSmart = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

class DataSmart202 : public TTesteCredenciais {
protected:
  // The SemCertificado check that opens the first test depends on this call, since it runs before
  // that test's own Usar.
  void SetUp() override { Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202); }
  // The answer's document inside return and outputXML, escaped.
  void ResponderDocumento(const std::string& operacao, const std::string& documento) {
    // For GerarNfse this gives a dat:GerarNfseResponse element with unprefixed children. Escaping
    // makes the document the text of outputXML instead of child elements. The namespace gets a
    // trailing slash here that the request's own xmlns:dat does not have, so the readers are
    // exercised with the two differing.
    Responder("<dat:" + operacao + "Response xmlns:dat=\"" + kNsDataSmart + "/\"><return><outputXML>" +
              EscaparValorXml(documento) + "</outputXML></return></dat:" + operacao + "Response>");
  }
};

// The password is escaped the same way as in the request, because the expected body is compared as
// plain text and a raw markup character would break the match.
const std::string kLogin = std::string("<Username>") + kUsuarioTeste + "</Username><Password>" +
                           EscaparValorXml(kSenhaTeste) + "</Password>";

TEST_F(DataSmart202, OperacaoReferenciaSeusParametros) {
  EXPECT_TRUE(SemCertificado);
  const struct {
    const char* Nome;
    // Returns ArquivoEnvio, the message before the envelope goes around it, so that the loop can
    // rebuild the expected body from it.
    std::function<std::string(TTesteCredenciais&)> Executar;
    const char* Operacao;
    const char* Pedido;
  } casos[] = {
      {"geração", [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meAutomatico).ArquivoEnvio; }, "GerarNfse",
       "GerarNfseEnvio"},
      {"faixa", [](TTesteCredenciais& t) { return t.ConsultarNFSe(TtpConsulta::tcPorFaixa).ArquivoEnvio; },
       "ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio"},
      {"consulta por RPS", [](TTesteCredenciais& t) { return t.ConsultarRps().ArquivoEnvio; }, "ConsultarNfsePorRps",
       "ConsultarNfsePorRpsEnvio"},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; }, "CancelarNfse",
       "CancelarNfseEnvio"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202);
    Validar("abrasf-2.02", "nfse_v2_02.xsd");
    // A placeholder answer: this test looks at the request alone, so whatever errors the reader
    // reports for it are not checked.
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    EXPECT_EQ(ErrosDeSchema(envio, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.02/nfse_v2_02.xsd")), "");
    const auto pedido = Pedido();
    const std::string op = caso.Operacao;
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsDataSmart + "/" + op);
    // For GerarNfse this is an empty dat:GerarNfse pointing at #1, followed by its sibling
    // nfse:GerarNfseEnvio with id 1. Header and message travel as escaped text, while the login
    // and Prefeitura are real elements next to them.
    const std::string corpo = "<dat:" + op + "><parameters href=\"#1\"/></dat:" + op + "><nfse:" + caso.Pedido +
                              " id=\"1\"><nfseCabecMsg>" + EscaparValorXml(P().ConfigMsgDados().DadosCabecalho) +
                              "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml(envio) + "</nfseDadosMsg>" + kLogin +
                              "<Prefeitura>BANCO_DEMONSTRACAO</Prefeitura></nfse:" + caso.Pedido + ">";
    // Searching with both Body tags attached also proves that nothing else stands before or after
    // the two elements.
    EXPECT_NE(pedido.Body.find("<soapenv:Body>" + corpo + "</soapenv:Body>"), std::string::npos) << pedido.Body;
    EXPECT_NE(pedido.Body.find("xmlns:dat=\"" + kNsDataSmart + "\""), std::string::npos);
    EXPECT_NE(pedido.Body.find("xmlns:nfse=\"" + std::string(kNamespaceAbrasf2) + "\""), std::string::npos);
    EXPECT_EQ(ErrosDeForma(pedido.Body), "");
    // Taking the text back out of the body must give the very message, which shows it was escaped
    // exactly once.
    EXPECT_EQ(Dentro(pedido.Body, "nfseDadosMsg"), envio);
    // The list has to stay empty although the request just checked carries the login.
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
  // The RPS carries its Id; the declaration none.
  Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202);
  Notas().New()->NFSe() = NotaMinimaAbrasf2();
  const std::string rps = Notas().Items(0)->GerarXML();
  // Both tags are searched as one string, so an Id on the declaration would break the match just
  // as a missing one on the Rps would.
  EXPECT_NE(rps.find("<InfDeclaracaoPrestacaoServico><Rps Id=\"Rps_1U\">"), std::string::npos) << rps;
}

TEST_F(DataSmart202, BancoDaCidadeEmProducao) {
  const struct {
    const char* Params;
    const char* Banco;  // empty: refused
  } casos[] = {{"AliasCidade:NONOAI", "NONOAI"}, {"", ""}};
  // With "AliasCidade:NONOAI" the request must carry NONOAI in Prefeitura, where the previous
  // test, outside production, expects BANCO_DEMONSTRACAO. With no parameter the operation must
  // fail without falling back to that demonstration name.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Params);
    Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202);
    UsarProducao();
    P().ConfigGeral().Params().SetAsString(caso.Params);
    Responder("<r/>");
    const TNFSeCancelaNFSeResponse& r = Cancelar();
    // An empty string starts with its terminator, so this is false for the refused case.
    if (*caso.Banco) {
      EXPECT_NE(Pedido().Body.find(std::string("<Prefeitura>") + caso.Banco + "</Prefeitura>"), std::string::npos);
      continue;
    }
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    // The description has to name the parameter, since that tells the user what to configure.
    EXPECT_NE(r.Erros.Items(0)->Descricao.find("AliasCidade"), std::string::npos) << r.Erros.Items(0)->Descricao;
    // An answer was scripted, yet no request may arrive: the refusal comes before anything is
    // sent.
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
  // Without the user or the password nothing is sent.
  for (auto campo : {&TEmitenteConfNFSe::WSUser, &TEmitenteConfNFSe::WSSenha}) {
    Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202);
    // The pointer to member blanks one credential and leaves the other filled, so the code
    // returned shows which one was missed: X119 for the user, X120 for the password.
    C->Configuracoes().Geral().Emitente().*campo = "";
    const TNFSeCancelaNFSeResponse& r = Cancelar();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, campo == &TEmitenteConfNFSe::WSUser ? "X119" : "X120");
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// The issue date carries a time of day on purpose of the checks below, which expect the readers to
// drop it.
const std::string kCompDataSmart =
    "<CompNfse><Nfse><InfNfse><Numero>77</Numero><CodigoVerificacao>CV</CodigoVerificacao><DataEmissao>"
    "2026-03-04T15:16:17</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps>"
    "<IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps>"
    "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
// The cancellation test uses this same text, so its reader must also find errors under
// gerarNfseResponse and not just under its own wrapper.
const std::string kErroDataSmart =
    "<gerarNfseResponse><GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>"
    "Recusado</Mensagem></MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta></gerarNfseResponse>";

TEST_F(DataSmart202, RespostasDaGeracaoEDaConsulta) {
  const struct {
    const char* Nome;
    std::string Corpo;
    const char* Erro;  // empty: none
    // Whether the note in the list must end up holding the XML of the answer.
    bool Guardada;
  } casos[] = {
      {"nota", kCompDataSmart, "", true},
      {"erros, mesmo com nota", kErroDataSmart + kCompDataSmart, "E160", false},
      {"embrulho de erro vazio", "<gerarNfseResponse/>", "X203", false},
      {"sem CompNfse", "<Outro/>", "X203", false},
      {"CompNfse sem Nfse", "<CompNfse/>", "X203", false},
  };
  // In the second case the error list and a complete note arrive side by side: the error must win,
  // leaving Sucesso false and the note without XML. In the last three, each missing level must
  // give the single error X203.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202);
    ResponderDocumento("GerarNfse", caso.Corpo);
    const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meUnitario);
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      EXPECT_FALSE(r.Sucesso);
    } else {
      EXPECT_EQ(r.Erros.Count(), 0);
      EXPECT_TRUE(r.Sucesso);
      EXPECT_EQ(r.NumeroNota, "77");
      // The issue date alone.
      EXPECT_EQ(r.Data, EncodeDate(2026, 3, 4));
    }
    // Checked for failures too, so a rejected answer cannot leave XML behind in the note.
    EXPECT_EQ(!Notas().Items(0)->XmlNfse().empty(), caso.Guardada);
  }
  // The consultation by RPS of a cancelled note.
  Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202);
  // The closing Nfse tag occurs once in the text, so the cancellation lands beside Nfse, still
  // inside CompNfse.
  const std::string cancelada = StringReplace(
      kCompDataSmart, "</Nfse>",
      "</Nfse><NfseCancelamento><Confirmacao><DataHora>2026-03-05T09:00:00</DataHora></Confirmacao></NfseCancelamento>");
  ResponderDocumento("ConsultarNfsePorRps", cancelada);
  const TNFSeConsultaNFSeporRpsResponse& c = ConsultarRps();
  EXPECT_EQ(c.Erros.Count(), 0);
  EXPECT_EQ(c.DescSituacao, "Nota Cancelada");
  // The cancellation keeps its time of day, unlike the issue date checked next.
  EXPECT_EQ(c.DataCanc, EncodeDateTime(2026, 3, 5, 9, 0, 0, 0));
  EXPECT_EQ(c.Data, EncodeDate(2026, 3, 4));
}

TEST_F(DataSmart202, RespostaDoCancelamento) {
  const std::string pedido =
      "<Pedido><InfPedidoCancelamento><IdentificacaoNfse><Numero>10</Numero><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"
      "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>4312906</CodigoMunicipio></IdentificacaoNfse>"
      "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>";
  // The error code tells how deep the reader got: X209 without cancelarNfseResponse, X210 without
  // RetCancelamento, X204 without Confirmacao.
  const struct {
    const char* Nome;
    std::string Corpo;
    const char* Erro;
  } casos[] = {
      {"confirmado",
       "<cancelarNfseResponse><CancelarNfseResposta><RetCancelamento><NfseCancelamento><Confirmacao>" + pedido +
           "<DataHora>2026-03-05T09:00:00</DataHora></Confirmacao></NfseCancelamento></RetCancelamento>"
           "</CancelarNfseResposta></cancelarNfseResponse>",
       ""},
      {"erros", kErroDataSmart, "E160"},
      {"sem resposta", "<Outro/>", "X209"},
      {"sem RetCancelamento", "<cancelarNfseResponse><CancelarNfseResposta/></cancelarNfseResponse>", "X210"},
      {"sem Confirmacao",
       "<cancelarNfseResponse><CancelarNfseResposta><RetCancelamento><NfseCancelamento/></RetCancelamento>"
       "</CancelarNfseResposta></cancelarNfseResponse>",
       "X204"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(TClasseAbrasf2::TZUReNFSeProviderDataSmart202);
    ResponderDocumento("CancelarNfse", caso.Corpo);
    const TNFSeCancelaNFSeResponse& r = Cancelar();
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      continue;
    }
    EXPECT_EQ(r.Erros.Count(), 0);
    EXPECT_EQ(r.RetCancelamento.DataHora, EncodeDateTime(2026, 3, 5, 9, 0, 0, 0));
    EXPECT_EQ(r.RetCancelamento.Pedido.CodigoCancelamento, "1");
    EXPECT_EQ(r.RetCancelamento.Pedido.IdentificacaoNfse.Numero, "10");
    // The answer identifies the provider by a CPF, and the reader puts it in the same field that
    // holds a CNPJ.
    EXPECT_EQ(r.RetCancelamento.Pedido.IdentificacaoNfse.Cnpj, "12345678909");
    EXPECT_EQ(r.RetCancelamento.Pedido.IdentificacaoNfse.CodigoMunicipio, "4312906");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
