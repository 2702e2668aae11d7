// ISSNet 2.04 against the municipal stand-in: every operation as recorded (the header and the
// message as markup in the national contract's operations, the queries wrapped in Pedido with
// the page), the messages the shared 2.04 schema describes valid under it and signed as xmlsec1
// verifies; the homologation cancellation on the system's test city; the link query's checks,
// request and answer; answers decoded once.

#include <gtest/gtest.h>

#include <functional>

#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/GoldenNFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSNet204.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// Drives the ISSNet 2.04 provider through its component against a scripted server and checks both
// directions: the text that leaves and the result that is read back. The fixture's helpers clear a
// response object, fill its request fields, call the provider and hand the same object back, so
// one object holds the message sent in ArquivoEnvio, the errors and the values read. A test has to
// script the server's answer before it calls an operation that reaches the server. Cases that
// expect a refusal check that nothing was sent, and the last tests work on the RPS and the
// descriptions without the server.
class TComponenteISSNet204 : public TZUReNFSeX {
public:
  // The cast is unchecked. It holds because CriarProvider below builds an ABRASF 2 provider; with
  // a provider of another family, calls through P() would be undefined behaviour.
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  // The provider is fixed by its class here, so the city code that the fixture configures does not
  // decide which provider runs.
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorAbrasf2(this, TClasseAbrasf2::TZUReNFSeProviderISSNet204);
  }
};

// The system's answer: the message right inside the operation's answer.
tarvo::teste::TScriptedAnswer RespostaISSNet204(const std::string& operacao, const std::string& mensagem) {
  // The message goes in as markup, not escaped, so a "&" inside it must already be written as an
  // entity. A message without its own xmlns inherits the default namespace declared on the
  // operation's element.
  return TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"http://nfse.abrasf.org.br\">" + mensagem + "</" +
                                    operacao + "Response>");
}

// The helpers return references to objects the component keeps. A second call of the same helper
// overwrites what the first one returned, so a test reads the first result before it calls again.
class ISSNet204 : public TTesteAbrasf2Com<TComponenteISSNet204> {
protected:
  void SetUp() override {
    // The base set-up runs first because the lines after it configure the provider it prepares.
    TTesteAbrasf2Com::SetUp();
    // CidadeDoCancelamento expects this code back in the production cancellation, so the two must
    // change together.
    P().ConfigGeral().CodIBGE = "5208707";
    // The system publishes the general 2.04 schema; the queries it wraps in Pedido are not in it.
    P().ConfigSchemas().Validar = false;
  }
  TNFSeEmiteResponse& Emitir(TmodoEnvio modo) {
    // The list belongs to the component, so without this a second call would send two notes in the
    // batch.
    Notas().Clear();
    Notas().New()->NFSe() = NotaMinimaAbrasf2();
    TNFSeEmiteResponse& r = W().Emite;
    // The clearing comes before the fields are filled; in the other order it would wipe the
    // request just written and leave the provider an empty one.
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = modo;
    P().Emite();
    return r;
  }
  TNFSeConsultaNFSeResponse& ConsultarNFSe(TtpConsulta tipo) {
    TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    // The first and the last number are the same, a range of one note. They are filled for the
    // three kinds of search, and tpConsulta decides which query is built.
    r.InfConsultaNFSe.NumeroIniNFSe = "501";
    r.InfConsultaNFSe.NumeroFinNFSe = "501";
    // Page 2 is not the first page, so the stored request shows whether the page asked for is the
    // one written.
    r.InfConsultaNFSe.Pagina = 2;
    P().ConsultaNFSe();
    return r;
  }
  TNFSeCancelaNFSeResponse& Cancelar() {
    TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "501";
    r.InfCancelamento.CodCancelamento = "2";
    P().CancelaNFSe();
    return r;
  }
  // The callback runs after the clearing and before the call. A field it leaves alone therefore
  // reaches the provider at its cleared value, which is how the tests build a query without a
  // page, a series or a type.
  TNFSeConsultaLinkNFSeResponse& ConsultarLink(const std::function<void(TInfConsultaLinkNFSe&)>& preencher) {
    TNFSeConsultaLinkNFSeResponse& r = W().ConsultaLinkNFSe;
    r.Clear();
    preencher(r.InfConsultaLinkNFSe);
    P().ConsultaLinkNFSe();
    return r;
  }
  static std::string Codigos(const TNFSeEventoCollection& l) {
    std::string s;
    // A space follows each code, so one error reads "X203 " and no error reads as the empty
    // string. Comparing the whole text checks the codes, their number and their order at once.
    for (int i = 0; i < l.Count(); ++i) s += l.Items(i)->Codigo + " ";
    return s;
  }
};

// Each operation under its name, the message as markup in nfseDadosMsg; the messages of the
// general schema valid under it and the signed ones verifying as sent.
TEST_F(ISSNet204, CadaOperacaoComoOSistemaAEspera) {
  const struct {
    const char* Nome;
    // The lambdas in the table must spell out their reference return type. Without it they would
    // return a copy, and the reference given back would point to a temporary that is already gone.
    std::function<TNFSeWebserviceResponse&()> Executar;
    const char* Operacao;
    bool DoSchemaGeral;
    const char* Assinado;  // the element whose signature is the root's, or none
  } casos[] = {
      {"lote", [this]() -> TNFSeWebserviceResponse& { return Emitir(TmodoEnvio::meLoteAssincrono); },
       "RecepcionarLoteRps", true, "LoteRps"},
      {"lote síncrono", [this]() -> TNFSeWebserviceResponse& { return Emitir(TmodoEnvio::meLoteSincrono); },
       "RecepcionarLoteRpsSincrono", true, "LoteRps"},
      {"unitário", [this]() -> TNFSeWebserviceResponse& { return Emitir(TmodoEnvio::meUnitario); }, "GerarNfse", true,
       nullptr},
      {"lote consultado",
       [this]() -> TNFSeWebserviceResponse& {
         // The "&" matters: with plain auto the protocol would be set on a copy and the provider
         // would not see it.
         auto& r = W().ConsultaLoteRps;
         r.Clear();
         r.Protocolo = "P77";
         P().ConsultaLoteRps();
         return r;
       },
       "ConsultarLoteRps", true, nullptr},
      {"rps",
       [this]() -> TNFSeWebserviceResponse& {
         auto& r = W().ConsultaNFSeporRps;
         r.Clear();
         r.NumeroRps = "8";
         r.SerieRps = "U";
         r.TipoRps = "1";
         P().ConsultaNFSeporRps();
         return r;
       },
       "ConsultarNfsePorRps", false, nullptr},
      {"faixa", [this]() -> TNFSeWebserviceResponse& { return ConsultarNFSe(TtpConsulta::tcPorFaixa); },
       "ConsultarNfsePorFaixa", false, nullptr},
      {"prestados", [this]() -> TNFSeWebserviceResponse& { return ConsultarNFSe(TtpConsulta::tcServicoPrestado); },
       "ConsultarNfseServicoPrestado", false, nullptr},
      {"tomados", [this]() -> TNFSeWebserviceResponse& { return ConsultarNFSe(TtpConsulta::tcServicoTomado); },
       "ConsultarNfseServicoTomado", false, nullptr},
      {"link",
       [this]() -> TNFSeWebserviceResponse& {
         return ConsultarLink([](TInfConsultaLinkNFSe& i) {
           i.NumeroRps = 8;
           i.SerieRps = "U";
           i.TipoRps = "1";
           i.Pagina = 1;
         });
       },
       "ConsultarUrlNfse", false, nullptr},
      {"cancelamento", [this]() -> TNFSeWebserviceResponse& { return Cancelar(); }, "CancelarNfse", true,
       "InfPedidoCancelamento"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The framework has already run SetUp once for the test. Running it again per row gives a
    // fresh server record, which the count of one request and Request(0) below depend on.
    SetUp();
    // This answer carries nothing of the layout. It lets the exchange finish, and the errors it
    // may cause are left unchecked because this test is about the request.
    Servidor->SetAnswers({RespostaISSNet204(caso.Operacao, "<R/>")});
    TNFSeWebserviceResponse& r = caso.Executar();
    // This stops the test rather than noting a failure, since Request(0) does not exist when the
    // provider refused to send. The error count is printed for that case.
    ASSERT_EQ(Servidor->RequestCount(), 1u) << r.Erros.Count();
    const auto pedido = Servidor->Request(0);
    ConferirGolden(pedido, std::string("issnet204-") + caso.Operacao + ".txt", "abrasf2");
    const std::string op = caso.Operacao;
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "http://nfse.teste/ws/" + op);
    // The header and the message must stand unescaped in the body. The XML declaration is taken
    // off the message first, because a declaration is not allowed inside another document.
    EXPECT_NE(pedido.Body.find("<nfse:" + op + "><nfseCabecMsg>" + P().ConfigMsgDados().DadosCabecalho +
                               "</nfseCabecMsg><nfseDadosMsg>" + RemoverDeclaracaoXml(r.ArquivoEnvio) +
                               "</nfseDadosMsg></nfse:" + op + ">"),
              std::string::npos)
        << pedido.Body;
    if (caso.DoSchemaGeral) {
      // SetUp turns the component's own validation off, so the schema is applied here to the very
      // text that was sent.
      EXPECT_EQ(ErrosDeSchema(r.ArquivoEnvio, SchemaAbrasf204()), "");
    }
    if (caso.Assinado) {
      // The last argument is true for the two batches and false for the cancellation, where the
      // signed element sits inside Pedido instead of right under the root.
      EXPECT_EQ(VerificarAssinaturaXmlsec(r.ArquivoEnvio, caso.Assinado, op != "CancelarNfse"), "");
    }
  }
}

// Homologation cancels on the system's test city, production on the configured one.
TEST_F(ISSNet204, CidadeDoCancelamento) {
  Servidor->SetAnswers({RespostaISSNet204("CancelarNfse", "<R/>")});
  EXPECT_NE(Cancelar().ArquivoEnvio.find("<CodigoMunicipio>5002704</CodigoMunicipio>"), std::string::npos);
  // The fixture starts in homologation, so the change comes after the first cancellation has been
  // checked.
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  // No production address: built, then refused before anything goes.
  auto& r = Cancelar();
  EXPECT_NE(r.ArquivoEnvio.find("<CodigoMunicipio>5208707</CodigoMunicipio>"), std::string::npos) << r.ArquivoEnvio;
  EXPECT_EQ(Codigos(r.Erros), "X999 ");
}

// The rows also fix which filter wins when several are filled: the note's number over the RPS, and
// the emission date over the competence.
TEST_F(ISSNet204, PedidoDoLink) {
  // For a competence in the current month the period ends today, not on the last day of the month,
  // so the expected text is built from the current date.
  const TDateTime hoje = Today();
  const std::string mesAtual = FormatDateTime("yyyy-mm-", hoje);
  const struct {
    const char* Nome;
    std::function<void(TInfConsultaLinkNFSe&)> Preencher;
    std::string Erro;    // the code of the refusal, nothing sent
    std::string Filtro;  // what the Pedido holds between the issuer and the page
  } casos[] = {
      {"só a competência do mês", [&](TInfConsultaLinkNFSe& i) { i.Competencia = hoje; i.Pagina = 1; }, "",
       "<PeriodoCompetencia><DataInicial>" + mesAtual + "01</DataInicial><DataFinal>" +
           FormatDateTime("yyyy-mm-dd", hoje) + "</DataFinal></PeriodoCompetencia>"},
      {"competência passada",
       [](TInfConsultaLinkNFSe& i) {
         // A past month is taken whole, from its first to its last day. February 2024 has 29 days,
         // so a month length fixed at 28 would fail this row.
         i.Competencia = EncodeDate(2024, 2, 10);
         i.Pagina = 1;
       },
       "", "<PeriodoCompetencia><DataInicial>2024-02-01</DataInicial><DataFinal>2024-02-29</DataFinal></PeriodoCompetencia>"},
      {"emissão",
       [](TInfConsultaLinkNFSe& i) {
         // The two dates lie in different months, so the filter shows which one was used: the
         // emission date, as a period of one day.
         i.DtEmissao = EncodeDate(2026, 3, 9);
         i.Competencia = EncodeDate(2026, 2, 1);
         i.Pagina = 1;
       },
       "", "<PeriodoEmissao><DataInicial>2026-03-09</DataInicial><DataFinal>2026-03-09</DataFinal></PeriodoEmissao>"},
      {"nota e rps: só a nota",
       [](TInfConsultaLinkNFSe& i) {
         // Both identifications are complete, so leaving the RPS out is a matter of precedence and
         // not of a missing field.
         i.NumeroNFSe = "77";
         i.NumeroRps = 8;
         i.SerieRps = "U";
         i.TipoRps = "1";
         i.Pagina = 3;
       },
       "", "<NumeroNfse>77</NumeroNfse>"},
      {"página zero", [](TInfConsultaLinkNFSe& i) { i.NumeroNFSe = "77"; }, "X132", ""},
      {"nada a consultar", [](TInfConsultaLinkNFSe& i) { i.Pagina = 1; }, "X108", ""},
      {"rps sem série",
       [](TInfConsultaLinkNFSe& i) {
         i.NumeroRps = 8;
         i.TipoRps = "1";
         i.Pagina = 1;
       },
       "X103", ""},
      {"rps sem tipo",
       [](TInfConsultaLinkNFSe& i) {
         i.NumeroRps = 8;
         i.SerieRps = "U";
         i.Pagina = 1;
       },
       "X104", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // This loop keeps one component and does not call SetUp again, so the requests of the previous
    // row must go before a refused row can expect a count of zero.
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaISSNet204("ConsultarUrlNfse", "<ConsultarUrlNfseResposta/>")});
    auto& r = ConsultarLink(caso.Preencher);
    if (!caso.Erro.empty()) {
      EXPECT_EQ(Codigos(r.Erros), caso.Erro + " ");
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      // A refused query has no message to compare, so the rest of the pass is skipped.
      continue;
    }
    const std::string prestador =
        "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
        "</Prestador>";
    // The filter must stand directly between the issuer and the page. In the row with note 77 and
    // RPS 8, any trace of the RPS would break this match.
    EXPECT_NE(r.ArquivoEnvio.find("<Pedido>" + prestador + caso.Filtro + "<Pagina>"), std::string::npos)
        << r.ArquivoEnvio;
  }
  // The issuer's data first.
  for (const auto& [cnpj, im, erro] : {std::tuple{"", "12345", "X130 "}, std::tuple{kCnpjEmitente, "", "X129 "}}) {
    // Both fields are set on each pass, so one alone is missing at a time: first the CNPJ (X130),
    // then, with the CNPJ back, the municipal registration (X129). The query itself is complete,
    // so no other code may appear.
    C->Configuracoes().Geral().Emitente().CNPJ = cnpj;
    C->Configuracoes().Geral().Emitente().InscMun = im;
    EXPECT_EQ(Codigos(ConsultarLink([](TInfConsultaLinkNFSe& i) {
                        i.NumeroNFSe = "1";
                        i.Pagina = 1;
                      }).Erros),
              erro);
  }
}

// The links of the list, the first also in the response; a list without links, and an answer
// with neither links nor messages, is X203; the system's messages are errors.
TEST_F(ISSNet204, RespostaDoLink) {
  // The list has three entries, and the last has an address but no note number. Two summaries are
  // expected, so that entry is dropped without an error.
  const std::string links =
      "<ConsultarUrlNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaLinks>"
      "<Links><IdentificacaoNfse><Numero>77</Numero></IdentificacaoNfse><IdentificacaoRps><Numero>8</Numero><Serie>U"
      "</Serie></IdentificacaoRps><UrlVisualizacaoNfse>https://nfse.exemplo/77?a=1&amp;b=2</UrlVisualizacaoNfse></Links>"
      "<Links><IdentificacaoNfse><Numero>78</Numero></IdentificacaoNfse><UrlVisualizacaoNfse>https://nfse.exemplo/78"
      "</UrlVisualizacaoNfse></Links><Links><UrlVisualizacaoNfse>sem nota</UrlVisualizacaoNfse></Links>"
      "</ListaLinks></ConsultarUrlNfseResposta>";
  Servidor->SetAnswers({RespostaISSNet204("ConsultarUrlNfse", links)});
  auto& r = ConsultarLink([](TInfConsultaLinkNFSe& i) {
    i.NumeroNFSe = "77";
    i.Pagina = 1;
  });
  EXPECT_TRUE(r.Sucesso) << Codigos(r.Erros);
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(1)->NumeroNota, "78");
  // These fields come from the first entry of the list (note 77, RPS 8 / U), not from the last one
  // read.
  EXPECT_EQ(r.NumeroNota, "77");
  EXPECT_EQ(r.NumeroRps, "8");
  EXPECT_EQ(r.SerieRps, "U");
  // The "&" was an entity in the answer and must come out decoded exactly once.
  EXPECT_EQ(r.Link, "https://nfse.exemplo/77?a=1&b=2");
  const struct {
    const char* Nome;
    std::string Resposta;
    std::string Erros;
  } casos[] = {
      {"lista vazia", "<ConsultarUrlNfseResposta><ListaLinks/></ConsultarUrlNfseResposta>", "X203 "},
      {"nada", "<ConsultarUrlNfseResposta/>", "X203 "},
      {"mensagens",
       "<ConsultarUrlNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo><Mensagem>Nota inexistente"
       "</Mensagem></MensagemRetorno></ListaMensagemRetorno></ConsultarUrlNfseResposta>",
       "E10 "},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Servidor->SetAnswers({RespostaISSNet204("ConsultarUrlNfse", caso.Resposta)});
    auto& e = ConsultarLink([](TInfConsultaLinkNFSe& i) {
      i.NumeroNFSe = "77";
      i.Pagina = 1;
    });
    EXPECT_FALSE(e.Sucesso);
    // The exact text matters in the row with messages: "E10 " alone means that X203 is not added
    // when the system has explained itself.
    EXPECT_EQ(Codigos(e.Erros), caso.Erros);
  }
}

// A taker abroad whose ISS is exported gets the service's country; elsewhere none is written.
TEST_F(ISSNet204, PaisDoServicoParaTomadorNoExterior) {
  // Both passes export the ISS and set the country 1058, and differ only in the taker's state and
  // city. The country's presence thus depends on the address alone.
  for (bool exterior : {true, false}) {
    SCOPED_TRACE(exterior);
    TNFSe n = NotaMinimaAbrasf2();
    n.Tomador.RazaoSocial = "Taker";
    n.Tomador.Endereco.Endereco = "Street";
    n.Tomador.Endereco.UF = exterior ? "EX" : "SP";
    n.Tomador.Endereco.CodigoMunicipio = exterior ? "9999999" : "3550308";
    n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiExportacao;
    n.Servico.CodigoPais = 1058;
    Notas().Clear();
    TNotaFiscal* nota = Notas().New();
    nota->NFSe() = n;
    const std::string xml = nota->GerarXML();
    // Comparing the search result with the flag covers both directions: the element must be there
    // for the taker abroad and absent for the one in SP.
    EXPECT_EQ(xml.find("<CodigoPais>") != std::string::npos, exterior) << xml;
    EXPECT_NE(xml.find("<TomadorServico>"), std::string::npos);
  }
}

// The description is the whole text shown, number and dash included, so a change in either breaks
// the comparison.
TEST_F(ISSNet204, DescricaoDaNatureza) {
  EXPECT_EQ(P().NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no2), "2 - Não Incidência");
  EXPECT_EQ(P().NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no7),
            "7 - Exigibilidade Suspensa por Processo Administrativo");
}

}  // namespace
}  // namespace tarvo::nfse::teste
