// SigCorp 2.03 and 2.04 against the municipal stand-in: the date orders of "FormatoData", 2.03's
// fixed operations and its own cancellation answer (registered as the family's is), 2.04's
// namespace and action of the city in its two envelope forms, and the refusal of a city that
// gives no namespace.

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/DateTime.h"
#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderSigCorp203.h"

namespace tarvo::nfse::teste {
namespace {

using CP = TClasseAbrasf2;

// Expected namespace of the 2.03 requests and base of their SOAPAction; RespostaSigCorp also
// declares it in the answers it builds, for 2.03 and 2.04 alike.
const std::string kNsServicoSigCorp = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
// Differs from kNsServicoSigCorp, so the 2.04 assertions can tell a namespace taken from the
// city's settings from the family's fixed one.
const std::string kNsCidadeSigCorp = "http://nfse.sigcorp.teste/ws";

// The tests check the stored messages against this schema themselves, apart from whatever
// validation the provider was configured to do.
std::string SchemaSigCorp203() { return tarvo::teste::SharedPath("schemas/nfse/sigiss-2.03/nfse_v2-03.xsd"); }

// The answer escaped inside the element the operation answers in.
tarvo::teste::TScriptedAnswer RespostaSigCorp(const std::string& operacao, const std::string& elemento,
                                       const std::string& xml) {
  // The payload becomes text inside an unprefixed element of the prefixed response: "CancelaNota"
  // with "CancelaNotaResult" gives ns2:CancelaNotaResponse holding CancelaNotaResult, and in it
  // the escaped XML. The provider has to unescape that text before it can read any tag of the
  // answer.
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsServicoSigCorp + "\"><" +
                                                  elemento + ">" + EscaparValorXml(xml) + "</" + elemento +
                                                  "></ns2:" + operacao + "Response>");
}

// Calls OrdemDataSigCorp directly, with no provider or server. The cases fix these rules: names
// match without regard to case; a value counts only for the group it starts with, so RpsMMDDAAAA
// leaves NFSe at YYYY/MM/DD; and when both orders are given for one group, month first wins
// whichever is listed first.
TEST(SigCorp, OrdemDasDatasPorFormatoData) {
  const struct {
    const char* Params;
    const char* Grupo;
    const char* Ordem;
  } casos[] = {
      {"", "NFSe", "YYYY/MM/DD"},
      {"FormatoData:NFSeDDMMAAAA", "NFSe", "DD/MM/YYYY"},
      {"FormatoData:nfseddmmaaaa", "NFSe", "DD/MM/YYYY"},
      {"FormatoData:NFSeDDMMAAAA,NFSeMMDDAAAA", "NFSe", "MM/DD/YYYY"},
      {"FormatoData:NFSeMMDDAAAA,NFSeDDMMAAAA", "NFSe", "MM/DD/YYYY"},
      {"FormatoData:RpsMMDDAAAA", "Rps", "MM/DD/YYYY"},
      {"FormatoData:RpsMMDDAAAA", "NFSe", "YYYY/MM/DD"},
      {"FormatoData:CancDDMMAAAA,NFSeMMDDAAAA", "Canc", "DD/MM/YYYY"},
      // A value the system does not list: the family's order.
      {"FormatoData:NFSeAAAAMMDD", "NFSe", "YYYY/MM/DD"},
      {"Outro:NFSeDDMMAAAA", "NFSe", "YYYY/MM/DD"},
  };
  for (const auto& caso : casos) {
    // The group is part of the trace because the same parameters appear twice, with Rps and with
    // NFSe, and expect different orders.
    SCOPED_TRACE(std::string(caso.Params) + " " + caso.Grupo);
    // A new object for each case, so that no parameter of the case before can decide the order.
    TZUReNFSeXConfigParams p;
    p.SetAsString(caso.Params);
    EXPECT_EQ(OrdemDataSigCorp(p, caso.Grupo), caso.Ordem);
  }
}

// Fixture for version 2.03. Each test starts with the provider chosen in SetUp; a test that needs
// a clean start for several cases calls Usar again itself.
class SigCorp203 : public TTesteCredenciais {
protected:
  void SetUp() override { Usar(CP::TZUReNFSeProviderSigCorp203); }
  const std::string kNs = kNamespaceAbrasf2;
};

// Its fixed operations in the tem prefix, the messages signed where the system signs and valid
// against its published schema, every federal tax written even when zero.
TEST_F(SigCorp203, OperacoesFixasEMensagensAssinadas) {
  EXPECT_TRUE(SemCertificado);
  Validar("sigiss-2.03", "nfse_v2-03.xsd");
  // Answers are used in the order given: the first for the lot, the second for the cancellation.
  // They are empty roots because only the requests are examined here, which is why neither
  // response is checked for errors.
  Servidor->SetAnswers({RespostaSigCorp("RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincronoResult",
                                 "<EnviarLoteRpsResposta/>"),
                        RespostaSigCorp("CancelaNota", "CancelaNotaResult", "<CancelarNfseResposta/>")});
  // The copy of the sent message is kept, since it is compared below with the body that reached
  // the server after the cancellation has also run.
  const std::string lote = Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio;
  EXPECT_NE(lote.find("<ValorPis>0.00</ValorPis>"), std::string::npos) << lote;
  EXPECT_EQ(ErrosDeSchema(lote, SchemaSigCorp203()), "");
  // The number of signatures is checked as well as the error text, so a lot signed more or fewer
  // times than expected fails even if what is there verifies.
  int assinaturas = 0;
  EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
  EXPECT_EQ(assinaturas, 1);
  const std::string cancelamento = Cancelar().ArquivoEnvio;
  EXPECT_EQ(ErrosDeSchema(cancelamento, SchemaSigCorp203()), "");
  EXPECT_EQ(VerificarAssinaturaXmlsec(cancelamento, "InfPedidoCancelamento"), "");
  // Stops the test if a request is missing, because the lines below read requests 0 and 1 by
  // index.
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const auto envio = Servidor->Request(0);
  EXPECT_EQ(envio.Header("SOAPAction").value_or(""), kNsServicoSigCorp + "/RecepcionarLoteRpsSincrono");
  EXPECT_NE(envio.Body.find("xmlns:tem=\"" + kNsServicoSigCorp + "\""), std::string::npos);
  // Header and message are both escaped, each in its own tem element. Using the stored lot as the
  // expected text also proves that what was saved is what was sent, signature included.
  EXPECT_NE(envio.Body.find("<tem:RecepcionarLoteRpsSincrono><tem:nfseCabecMsg>" + EscaparValorXml(P().GetCabecalho()) +
                            "</tem:nfseCabecMsg><tem:nfseDadosMsg>" + EscaparValorXml(lote) + "</tem:nfseDadosMsg>"),
            std::string::npos)
      << envio.Body;
  EXPECT_NE(P().GetCabecalho().find("versao=\"2.03\""), std::string::npos);
  // The cancellation is the second request, and its action ends in CancelaNota, not in the
  // CancelarNfse used by the message elements.
  EXPECT_EQ(Servidor->Request(1).Header("SOAPAction").value_or(""), kNsServicoSigCorp + "/CancelaNota");
}

// The lot's reception date month first whatever the city says; the NFS-e's and its RPS's dates
// in the orders the city names.
TEST_F(SigCorp203, DatasDasRespostas) {
  // After the configuration, which loads the city's own parameters from the table.
  P().Configuracao();
  // Day first for the NFS-e and the cancellation, month first for the RPS. The lot's reception
  // date belongs to none of the three groups, so the first half of the test shows that these
  // settings do not touch it.
  P().ConfigGeral().Params().SetAsString("FormatoData:NFSeDDMMAAAA,RpsMMDDAAAA,CancDDMMAAAA");
  P().ConfigGeral().UseCertificateHTTP = true;
  // Only the reading of the answers matters here, so the messages issued need not pass a schema.
  P().ConfigSchemas().Validar = false;
  CarregarEnderecos(P(), Servidor->URL("/nfse"));
  Servidor->SetAnswers({RespostaSigCorp("RecepcionarLoteRps", "RecepcionarLoteRpsResult",
                                 "<EnviarLoteRpsResposta xmlns=\"" + kNs +
                                     "\"><NumeroLote>15</NumeroLote><DataRecebimento>12/01/2024</DataRecebimento>"
                                     "<Protocolo>P1</Protocolo></EnviarLoteRpsResposta>")});
  const TNFSeEmiteResponse& a = Emitir(TmodoEnvio::meLoteAssincrono);
  EXPECT_EQ(a.Protocolo, "P1");
  // "12/01/2024" is read as 1 December. Day first, the order set for the NFS-e, would have made it
  // 12 January.
  EXPECT_EQ(a.Data, EncodeDate(2024, 12, 1));

  // Replaces the scripted answer before the synchronous lot. The dates use days up to 12, so that
  // a wrong order yields another valid date and not a reading failure.
  Servidor->SetAnswers({RespostaSigCorp(
      "RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincronoResult",
      "<EnviarLoteRpsResposta xmlns=\"" + kNs +
          "\"><ListaNfse><CompNfse><Nfse><InfNfse><Numero>77</Numero><CodigoVerificacao>CV</CodigoVerificacao>"
          "<DataEmissao>03/02/2024 10:20:30</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
          "<Rps><IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps>"
          "<DataEmissao>02/03/2024</DataEmissao><Status>1</Status></Rps></InfDeclaracaoPrestacaoServico>"
          "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse></ListaNfse></EnviarLoteRpsResposta>")});
  const TNFSeEmiteResponse& s = Emitir(TmodoEnvio::meLoteSincrono);
  // The first error is read for the failure text only when there is one; an empty collection has
  // no item 0.
  EXPECT_EQ(s.Erros.Count(), 0) << (s.Erros.Count() ? s.Erros.Items(0)->Descricao : "");
  ASSERT_GE(Notas().Count(), 1);
  // The note is looked up by the number in the answer, so neither its position nor other notes in
  // the collection affect the test.
  const TNFSe* nota = nullptr;
  for (int i = 0; i < Notas().Count(); ++i)
    if (Notas().Items(i)->NFSe().Numero == "77") nota = &Notas().Items(i)->NFSe();
  ASSERT_NE(nota, nullptr);
  // "03/02/2024" with the day first is 3 February. The RPS's "02/03/2024" with the month first is
  // the same day, so exchanging the two orders would turn both into 2 March and fail both checks.
  EXPECT_EQ(nota->DataEmissao, EncodeDateTime(2024, 2, 3, 10, 20, 30));
  EXPECT_EQ(nota->DataEmissaoRps, EncodeDate(2024, 2, 3));
}

// Its own shape of the cancellation answer: the date in the city's order, the request's
// identification, and a confirmed cancellation registered with its proof file; the family's
// errors where a level is missing.
TEST_F(SigCorp203, RespostaDoCancelamento) {
  // Puts the given content inside RetCancelamento. An empty string therefore leaves that level
  // present but without NfseCancelamento, which is the X210 case; the X209 case is written by hand
  // because it lacks RetCancelamento itself.
  auto resposta = [&](const std::string& nfseCancelamento) {
    return "<CancelarNfseResposta xmlns=\"" + kNs + "\"><RetCancelamento>" + nfseCancelamento +
           "</RetCancelamento></CancelarNfseResposta>";
  };
  // One confirmation serves three cases: whole, with its date text removed, and placed directly
  // under NfseCancelamento without the Cancelamento level.
  const std::string confirmacao =
      "<Confirmacao><Pedido><InfPedidoCancelamento Id=\"Canc_9\"><IdentificacaoNfse><Numero>10</Numero>"
      "<Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>3550308"
      "</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento>"
      "</Pedido><DataHoraCancelamento>05/06/2024 08:09:10</DataHoraCancelamento></Confirmacao>";
  // An empty Erro means the answer must be accepted. Data 0 then stands for an answer without a
  // date, which is read without error but does not count as a cancellation.
  const struct {
    const char* Nome;
    std::string Resposta;
    const char* Erro;     // empty: none
    TDateTime Data;
  } casos[] = {
      {"confirmada", resposta("<NfseCancelamento><Cancelamento>" + confirmacao + "</Cancelamento></NfseCancelamento>"),
       "", EncodeDateTime(2024, 6, 5, 8, 9, 10)},
      {"sem data",
       resposta("<NfseCancelamento><Cancelamento>" +
                StringReplace(confirmacao, "05/06/2024 08:09:10", "") + "</Cancelamento></NfseCancelamento>"),
       "", 0},
      {"sem o nível Cancelamento", resposta("<NfseCancelamento>" + confirmacao + "</NfseCancelamento>"), "X204", 0},
      {"sem NfseCancelamento", resposta(""), "X210", 0},
      {"sem RetCancelamento", "<CancelarNfseResposta xmlns=\"" + kNs + "\"/>", "X209", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Starts each case again from a new choice of provider, so that an error or a cancellation
    // from the case before cannot satisfy the checks.
    Usar(CP::TZUReNFSeProviderSigCorp203);
    // Only the cancellation group is given. With it "05/06/2024 08:09:10" is 5 June; month first
    // it would be 6 May.
    P().ConfigGeral().Params().SetAsString("FormatoData:CancDDMMAAAA");
    Servidor->SetAnswers({RespostaSigCorp("CancelaNota", "CancelaNotaResult", caso.Resposta)});
    const TNFSeCancelaNFSeResponse& r = Cancelar();
    // True when the text is not empty, as its first character is then not the terminator. These
    // cases end here because a refused answer has no cancellation data to check.
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      continue;
    }
    EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
    const TRetCancelamento& rc = r.RetCancelamento;
    EXPECT_EQ(rc.DataHora, caso.Data);
    // The identification is expected with or without a date, so it is checked before the two
    // outcomes part.
    EXPECT_EQ(rc.Pedido.InfID.ID, "Canc_9");
    EXPECT_EQ(rc.Pedido.IdentificacaoNfse.Cnpj, "11222333000181");
    EXPECT_EQ(rc.Pedido.IdentificacaoNfse.CodigoMunicipio, "3550308");
    // The date decides the outcome: with one, the cancellation is marked as successful and its
    // proof file must exist on disk; without one, Sucesso stays empty and no path is given, though
    // there is no error either.
    if (caso.Data > 0) {
      EXPECT_EQ(rc.Sucesso, "Sim");
      EXPECT_EQ(rc.Situacao, "Cancelado");
      ASSERT_FALSE(r.PathNome.empty());
      EXPECT_TRUE(std::filesystem::exists(r.PathNome)) << r.PathNome;
      EXPECT_NE(r.PathNome.find("-procCancNFSe"), std::string::npos);
    } else {
      EXPECT_EQ(rc.Sucesso, "");
      EXPECT_TRUE(r.PathNome.empty());
    }
  }
}

// Fixture for version 2.04. SetUp only chooses the provider; a test must call Cidade after it, and
// again after each Usar, because this version takes namespace and action from the city and refuses
// to send without the namespace.
class SigCorp204 : public TTesteCredenciais {
protected:
  void SetUp() override { Usar(CP::TZUReNFSeProviderSigCorp204); }
  // The city's namespace and action base for the current environment.
  void Cidade(const std::string& acao, const std::string& params = "") {
    // The city's section of the table, from which the configuration loads its parameters.
    C->Configuracoes().WebServices().SetParams(
        {"[" + std::to_string(C->Configuracoes().Geral().CodigoMunicipio()) + "]", "Params=" + params});
    // Must follow SetParams, since this call loads the parameters from the section written just
    // above.
    P().Configuracao();
    P().ConfigGeral().UseCertificateHTTP = true;
    P().ConfigSchemas().Validar = false;
    CarregarEnderecos(P(), Servidor->URL("/nfse"));
    TZUReIniFile ini;
    // The section's code is arbitrary: it only has to equal the one given to the two loads below.
    // An empty action is written as an empty key, which is how the case without an action is
    // produced.
    ini.SetText("[9999999]\nHomNameSpace=" + kNsCidadeSigCorp + "\nHomSoapAction=" + acao + "\n");
    P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
  }
};

// The envelope declares ws for the city's namespace; the action is its base, "#" and the
// operation; "SubVersao:1" sends the header and the message escaped in the Request element,
// any other the message alone in CDATA.
TEST_F(SigCorp204, FormasDoEnvelopeEAcaoDaCidade) {
  // AcaoEsperada shows the fallback: base "ws" gives "ws#RecepcionarLoteRps", while an empty base
  // puts the city's namespace before the "#".
  const struct {
    const char* Nome;
    const char* Acao;
    const char* Params;
    std::string AcaoEsperada;
    bool Request;
  } casos[] = {
      {"ação ws, CDATA", "ws", "", "ws#RecepcionarLoteRps", false},
      {"sem ação, CDATA", "", "SubVersao:x", kNsCidadeSigCorp + "#RecepcionarLoteRps", false},
      {"ação ws, Request", "ws", "SubVersao:1", "ws#RecepcionarLoteRps", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(CP::TZUReNFSeProviderSigCorp204);
    Cidade(caso.Acao, caso.Params);
    const std::string resposta = "<EnviarLoteRpsResposta><Protocolo>P4</Protocolo></EnviarLoteRpsResposta>";
    // The answer takes the form that goes with the request: the Request form answers in outputXML,
    // the CDATA form in RecepcionarLoteRpsResult. Reading protocol P4 below proves that the right
    // element was opened.
    Servidor->SetAnswers({caso.Request ? tarvo::teste::TRespostaMunicipal::Soap11(
                                             "<ns:RecepcionarLoteRpsResponse xmlns:ns=\"" + kNsCidadeSigCorp + "\"><outputXML>" +
                                             EscaparValorXml(resposta) + "</outputXML></ns:RecepcionarLoteRpsResponse>")
                                       : RespostaSigCorp("RecepcionarLoteRps", "RecepcionarLoteRpsResult", resposta)});
    // Fills in the customer and the rate for the note that Emitir sends. The country code is set
    // on purpose, so that its absence from the message shows that the provider left it out.
    AjustarNota = [](TNFSe& n) {
      n.Tomador.RazaoSocial = "Tomador";
      n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
      n.Tomador.Endereco.Endereco = "Rua A";
      n.Tomador.Endereco.Numero = "1";
      n.Tomador.Endereco.Bairro = "Centro";
      n.Tomador.Endereco.CodigoMunicipio = "3550308";
      n.Tomador.Endereco.UF = "SP";
      n.Tomador.Endereco.CodigoPais = 1058;
      n.Tomador.Endereco.CEP = "01001-000";
      n.Servico.Valores.Aliquota = 2.5;
    };
    const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteAssincrono);
    // The adjustment is a member of the fixture and would otherwise stay in force for later
    // issues.
    AjustarNota = nullptr;
    EXPECT_EQ(r.Protocolo, "P4");
    const std::string& lote = r.ArquivoEnvio;
    EXPECT_NE(lote.find("<TomadorServico>"), std::string::npos);
    EXPECT_EQ(lote.find("CodigoPais"), std::string::npos);
    EXPECT_NE(lote.find("<Aliquota>2.50</Aliquota>"), std::string::npos);
    EXPECT_EQ(ErrosDeSchema(lote, SchemaAbrasf204()), "");
    int assinaturas = 0;
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(lote, &assinaturas), "");
    // Two signatures here, against the single one expected in the 2.03 lot.
    EXPECT_EQ(assinaturas, 2);
    const auto pedido = Pedido();
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), caso.AcaoEsperada);
    EXPECT_NE(pedido.Body.find("xmlns:ws=\"" + kNsCidadeSigCorp + "\""), std::string::npos);
    if (caso.Request) {
      // The inner elements have no prefix, unlike the tem ones of 2.03; only the Request element
      // is in the city's namespace.
      EXPECT_NE(pedido.Body.find("<ws:RecepcionarLoteRpsRequest><nfseCabecMsg>" + EscaparValorXml(P().GetCabecalho()) +
                                 "</nfseCabecMsg><nfseDadosMsg>" + EscaparValorXml(lote) + "</nfseDadosMsg>"),
                std::string::npos)
          << pedido.Body;
    } else {
      // Inside CDATA the message goes as it is, so the comparison uses the lot without escaping.
      EXPECT_NE(pedido.Body.find("<ws:RecepcionarLoteRps><xml><![CDATA[" + lote + "]]></xml></ws:RecepcionarLoteRps>"),
                std::string::npos)
          << pedido.Body;
      EXPECT_EQ(pedido.Body.find("cabecalho"), std::string::npos);
    }
  }
}

// The range query always carries its final number and reads its answer under the CDATA form's
// result; a city without a namespace is refused before anything is sent.
TEST_F(SigCorp204, FaixaESemNameSpaceDaCidade) {
  // No parameters are given, which selects the CDATA form.
  Cidade("nfs");
  Servidor->SetAnswers({RespostaSigCorp("ConsultarNfseFaixa", "ConsultarNfseFaixaResult",
                                 "<ConsultarNfseFaixaResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E3</Codigo>"
                                 "<Mensagem>Nada</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                                 "</ConsultarNfseFaixaResposta>")});
  TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
  r.Clear();
  r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
  // Both ends are 7, the case in which a final number could be taken as superfluous; the message
  // must still carry it.
  r.InfConsultaNFSe.NumeroIniNFSe = "7";
  r.InfConsultaNFSe.NumeroFinNFSe = "7";
  r.InfConsultaNFSe.Pagina = 1;
  P().ConsultaNFSe();
  ASSERT_EQ(r.Erros.Count(), 1);
  // E3 comes from inside the result element, so finding it shows that the answer was reached and
  // read.
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E3");
  EXPECT_NE(r.ArquivoEnvio.find("<NumeroNfseFinal>7</NumeroNfseFinal>"), std::string::npos);
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), "nfs#ConsultarNfseFaixa");

  // Chosen again without calling Cidade, so no namespace is configured for the city. The count of
  // zero requests at the end refers to this new start, not to the query sent above.
  Usar(CP::TZUReNFSeProviderSigCorp204);
  const TNFSeEmiteResponse& e = Emitir(TmodoEnvio::meLoteAssincrono);
  ASSERT_EQ(e.Erros.Count(), 1);
  EXPECT_EQ(e.Erros.Items(0)->Codigo, "X999");
  EXPECT_NE(e.Erros.Items(0)->Descricao.find("NameSpace de Homologação"), std::string::npos)
      << e.Erros.Items(0)->Descricao;
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
