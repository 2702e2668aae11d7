// The provider's operation template against the municipal stand-in: statuses, stop rules,
// signing, the schema check, the addresses, the substitution's cancellation part and the
// single RPS whose signing fails.

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/DateTime.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/framework/NFSeWClass.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/model/NFSe.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using S = TStatusZUReNFSe;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

const std::string kOk = "<ws:R xmlns:ws=\"http://nfse.teste/ws\"><outputXML>ok</outputXML></ws:R>";

class ProvedorTemplateTest : public ::testing::Test {
public:
  // Public because the case tables call it through a ProvedorTemplateTest&, and C++ refuses
  // protected members of a base reference to the derived class that TEST_F creates. It looks the
  // provider up at each call, so it stays right after SetUp replaces the component.
  TProvedorTeste& P() { return *C->Provedor(); }

protected:
  // One server is shared by the tests of the suite, so its requests and scripted answers outlive a
  // single test and SetUp has to reset them.
  static void SetUpTestSuite() { Servidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  // Also called from inside the table-driven tests to start a case afresh. It resets the server
  // and replaces the component, and with it the provider and its hooks, but it does not empty
  // Estados, so those loops clear it themselves.
  void SetUp() override {
    Servidor->ClearRequests();
    Servidor->SetAnswers({TRespostaMunicipal::Soap11(kOk)});
    Servico = ServicoTeste(TEnvelopeNFSe::enSoap11);
    C = NovoComponenteMunicipal(Pasta, Servidor->URL("/nfse"), &Servico);
    // Registered once the component is built, so the list holds the statuses set from here on, in
    // order.
    C->SetOnStatusChange([this](TZUReDFe&) { Estados.push_back(C->Status()); });
  }
  // Clear comes first so that the values filled in below survive. The result is a reference to the
  // component's one Emite response: a second call overwrites what an earlier reference shows.
  // retornoAnterior plants an old answer to see whether the run touches it.
  TNFSeEmiteResponse& Emitir(TmodoEnvio modo = TmodoEnvio::meLoteAssincrono, const std::string& retornoAnterior = "") {
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.Clear();
    r.ArquivoRetorno = retornoAnterior;
    r.NumeroLote = "15";
    r.ModoEnvio = modo;
    P().Emite();
    return r;
  }

  static TStandInServer* Servidor;
  TTempFolder Pasta;
  TServicoWSNFSe Servico;
  // Declared after Pasta and Servico, which the component was given, so it is destroyed before
  // them.
  std::unique_ptr<TComponenteTeste> C;
  std::vector<S> Estados;
};
TStandInServer* ProvedorTemplateTest::Servidor = nullptr;

TEST_F(ProvedorTemplateTest, SequenciaDeEstadosEPassosPorDesfecho) {
  // The status list tells how far a run got: stNFSeEnvioWebService appears once sending starts,
  // stNFSeAguardaProcesso once an answer has arrived, and each outcome ends in stNFSeIdle.
  const struct {
    const char* Nome;
    std::function<void(ProvedorTemplateTest&)> Preparar;
    std::vector<S> Estados;
    std::vector<std::string> Passos;
    std::size_t Requisicoes;
    bool Sucesso;
  } casos[] = {
      {"resposta lida", nullptr,
       {S::stNFSeRecepcao, S::stNFSeEnvioWebService, S::stNFSeAguardaProcesso, S::stNFSeIdle},
       {"PrepararEmitir", "TratarRetornoEmitir"}, 1, true},
      {"erro na preparação",
       [](ProvedorTemplateTest& t) {
         // An error left in the response by the preparation is enough to stop the run: no
         // exception is raised, nothing is sent and the reading step is not called.
         t.P().AoPreparar = [](TNFSeWebserviceResponse& r) { AdicionarMensagem(r.Erros, X111); };
       },
       {S::stNFSeRecepcao, S::stNFSeIdle}, {"PrepararEmitir"}, 0, false},
      {"erro na leitura da resposta",
       [](ProvedorTemplateTest& t) {
         // Here the exchange itself went well, so the statuses match the successful case; Sucesso
         // is false only because of the error added while reading.
         t.P().AoTratar = [](TNFSeWebserviceResponse& r) { AdicionarMensagem(r.Erros, X203); };
       },
       {S::stNFSeRecepcao, S::stNFSeEnvioWebService, S::stNFSeAguardaProcesso, S::stNFSeIdle},
       {"PrepararEmitir", "TratarRetornoEmitir"}, 1, false},
      {"troca falhou", [](ProvedorTemplateTest&) { Servidor->SetAnswers({TScriptedAnswer::Dropped()}); },
       {S::stNFSeRecepcao, S::stNFSeEnvioWebService, S::stNFSeIdle}, {"PrepararEmitir"}, 1, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // A fresh start keeps one case's hook or dropped connection from reaching the next. It has to
    // come before Preparar, because SetUp would undo what the case prepares.
    SetUp();
    Estados.clear();
    if (caso.Preparar) caso.Preparar(*this);
    TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteAssincrono, "anterior");
    EXPECT_EQ(Estados, caso.Estados);
    EXPECT_EQ(P().Passos, caso.Passos);
    // The dropped exchange still counts as one request: the server received it and then gave no
    // answer.
    EXPECT_EQ(Servidor->RequestCount(), caso.Requisicoes);
    EXPECT_EQ(r.Sucesso, caso.Sucesso);
    EXPECT_EQ(C->Status(), S::stNFSeIdle);
    // When the preparation fails, the fields of the exchange stay as they were: the planted answer
    // is still there and no envelope was built.
    if (caso.Requisicoes == 0) {
      EXPECT_EQ(r.ArquivoRetorno, "anterior");
      EXPECT_TRUE(r.EnvelopeEnvio.empty());
    }
  }
}

TEST_F(ProvedorTemplateTest, ConsultaDeLinkPassaPelosQuatroEstados) {
  C->WebService().ConsultaLinkNFSe.Clear();
  P().ConsultaLinkNFSe();
  EXPECT_TRUE(C->WebService().ConsultaLinkNFSe.Sucesso);
  EXPECT_EQ(Estados, (std::vector<S>{S::stNFSeConsulta, S::stNFSeEnvioWebService, S::stNFSeAguardaProcesso,
                                     S::stNFSeIdle}));
  // A missing header becomes an empty string, so the comparison fails with a readable message
  // instead of reading an empty optional.
  EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), "http://nfse.teste/acao/ConsultarLinkNfse");
}

// Without an address for the operation nothing is created or sent; "*" marks a service the
// city's system does not offer.
TEST_F(ProvedorTemplateTest, EnderecoAusenteOuNaoOferecido) {
  const struct {
    const char* Url;
    std::string Descricao;
  } casos[] = {
      {"", "Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou Provedor."},
      {"*", "Erro de Conexão: Serviço Recepcionar não implementado para este provedor."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Url);
    // Only the addresses change between the two cases. The component is kept, and Emitir clears
    // the response, so the count of one error below belongs to the current case.
    CarregarEnderecos(P(), caso.Url);
    TNFSeEmiteResponse& r = Emitir();
    ASSERT_EQ(r.Erros.Count(), 1);
    // Both refusals carry the same code; the text alone tells a missing address from a service
    // that is not offered.
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    EXPECT_EQ(r.Erros.Items(0)->Descricao, caso.Descricao);
    EXPECT_TRUE(r.EnvelopeEnvio.empty());
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

TEST_F(ProvedorTemplateTest, ChecagemDoSchema) {
  fs::create_directories(Pasta.Path("schemas"));
  // The smallest schema that can tell the messages apart: "1" is a positive integer and passes,
  // "zero" is not and fails.
  tarvo::teste::WriteTestFile(Pasta.Path("schemas/lote.xsd"),
                              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                              "<xs:element name=\"Lote\"><xs:complexType><xs:sequence>"
                              "<xs:element name=\"Numero\" type=\"xs:positiveInteger\"/>"
                              "</xs:sequence></xs:complexType></xs:element></xs:schema>");
  // Keeps the component from composing a deeper schema folder, as lote.xsd is written directly
  // under schemas.
  C->Configuracoes().Geral().SetMontarPathSchema(false);
  // The first two rows differ only in Validar: "***" refuses the operation with X001 while
  // checking is on, and is ignored when it is off. The last two differ only in the content of
  // Numero.
  const struct {
    const char* Schema;
    bool Validar;
    std::string Mensagem;
    std::string Codigo;  // empty: sent
  } casos[] = {
      {"***", true, "<Lote><Numero>1</Numero></Lote>", "X001"},
      {"***", false, "<Lote><Numero>1</Numero></Lote>", ""},
      {"lote.xsd", true, "<Lote><Numero>1</Numero></Lote>", ""},
      {"lote.xsd", true, "<Lote><Numero>zero</Numero></Lote>", "X800"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Mensagem + caso.Schema);
    // The loop does not call SetUp, so the server's count has to be reset here; otherwise the
    // request of a case that was sent would be counted in the next.
    Servidor->ClearRequests();
    P().ConfigSchemas().Recepcionar = caso.Schema;
    P().ConfigSchemas().Validar = caso.Validar;
    P().Mensagem = caso.Mensagem;
    TNFSeEmiteResponse& r = Emitir();
    if (caso.Codigo.empty()) {
      EXPECT_EQ(r.Erros.Count(), 0);
      EXPECT_EQ(Servidor->RequestCount(), 1u);
      continue;
    }
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    if (caso.Codigo == "X800") {
      EXPECT_TRUE(r.Erros.Items(0)->Descricao.starts_with("Erro de Validação: "));
      // The text after the prefix comes from the validator and may vary, so the test asks only
      // that there is some.
      EXPECT_GT(r.Erros.Items(0)->Descricao.size(), std::string("Erro de Validação: ").size());
    }
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// The batch is signed by the base under its switch, the unit sending under its own even when
// the provider lists the mode as unavailable, and a signing failure stops the run as X801.
TEST_F(ProvedorTemplateTest, AssinaturaDaMensagem) {
  TConfigMsgDados& m = P().ConfigMsgDados();
  // Each entry holds the namespace, the element to be signed and the root of the message around
  // it; the names must match those in the messages below.
  m.LoteRps = {"http://nfse.teste/ws", "LoteRps", "EnviarLoteRpsEnvio"};
  m.GerarNFSe = {"http://nfse.teste/ws", "Rps", "GerarNfseEnvio"};
  // With this on, the signature refers to the signed element by its Id, which is why the
  // verification below has to be told about that attribute.
  P().ConfigAssinar().IncluirURI = true;
  P().ConfigAssinar().LoteRps = true;
  P().ConfigAssinar().LoteGerarNFSe = true;
  P().ConfigGeral().ServicosDisponibilizados.EnviarUnitario = false;

  P().Mensagem = "<EnviarLoteRpsEnvio><LoteRps Id=\"Lote_15\"><Numero>15</Numero></LoteRps></EnviarLoteRpsEnvio>";
  TNFSeEmiteResponse& r = Emitir();
  // The streamed text is evaluated only when the assertion fails, so Items(0) is not read from an
  // empty list on success.
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  TTempFolder t;
  const std::string arq = t.Write("lote.xml", r.ArquivoEnvio);
  std::string saida;
  // The file has no DTD, so --id-attr tells xmlsec1 that Id on LoteRps is an identifier; without
  // it the reference could not be resolved. --insecure leaves the certificate chain unchecked, so
  // the result speaks of the signature alone.
  EXPECT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id LoteRps '" + arq + "'", &saida), 0)
      << saida;
  // The file verified above is the response's copy; this looks at what the server really received.
  EXPECT_NE(Servidor->Request(0).Body.find("<SignatureValue>"), std::string::npos);

  P().Mensagem = "<GerarNfseEnvio><Rps Id=\"R1\"><Numero>1</Numero></Rps></GerarNfseEnvio>";
  // The reference u names the same response object as r, now refilled by the unit sending.
  TNFSeEmiteResponse& u = Emitir(TmodoEnvio::meUnitario);
  ASSERT_EQ(u.Erros.Count(), 0) << u.Erros.Items(0)->Descricao;
  EXPECT_NE(u.ArquivoEnvio.find("<SignatureValue>"), std::string::npos);

  // The two sends above left requests and statuses behind, which would hide whether the broken
  // message was stopped.
  Servidor->ClearRequests();
  Estados.clear();
  P().Mensagem = "<EnviarLoteRpsEnvio><LoteRps Id=\"Lote_15\">";  // not well formed
  TNFSeEmiteResponse& f = Emitir();
  ASSERT_EQ(f.Erros.Count(), 1);
  EXPECT_EQ(f.Erros.Items(0)->Codigo, "X801");
  EXPECT_TRUE(f.Erros.Items(0)->Descricao.starts_with("Erro ao Assinar: "));
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // Straight from reception to idle: signing comes before sending, so a failure there never
  // reaches the sending status.
  EXPECT_EQ(Estados, (std::vector<S>{S::stNFSeRecepcao, S::stNFSeIdle}));
}

// The second of three RPS does not sign: the operation ends with its error, back at idle,
// nothing sent, and the file written for the first RPS is gone.
TEST_F(ProvedorTemplateTest, FalhaAoAssinarUmRpsRemoveOsArquivosDosAnteriores) {
  P().ConfigMsgDados().XmlRps = {"http://nfse.teste/ws", "InfRps", "Rps"};
  std::vector<std::string> escritos;
  // The hook runs inside the preparation step, so the signing error lands in the response of the
  // operation under way and stops it as any preparation error does.
  P().AoPreparar = [&](TNFSeWebserviceResponse& r) {
    // The second text lacks its closing tags, so it cannot be parsed for signing. The third is
    // well formed, which shows that the run stops at the failure and does not skip over it.
    std::vector<std::string> rps = {"<Rps><InfRps Id=\"r1\"><N>1</N></InfRps></Rps>", "<Rps><InfRps Id=\"r2\">",
                                    "<Rps><InfRps Id=\"r3\"><N>3</N></InfRps></Rps>"};
    // The callback gets the zero-based index and the signed XML, writes the file and returns its
    // path. That path is how AssinarRpsDoEnvio knows what to remove when a later RPS fails.
    P().AssinarRpsDoEnvio(r, rps, true, [&](std::size_t i, const std::string& xml) {
      const std::string nome = Pasta.Path("rps" + std::to_string(i + 1) + "-rps.xml");
      tarvo::teste::WriteTestFile(nome, xml);
      escritos.push_back(nome);
      return nome;
    });
  };
  TNFSeEmiteResponse& r = Emitir();
  // One call means r1 was written, r2 failed before being written and r3 was not reached. The
  // assertion also protects the index below.
  ASSERT_EQ(escritos.size(), 1u);
  EXPECT_FALSE(fs::exists(escritos[0]));
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X801");
  EXPECT_FALSE(r.Sucesso);
  EXPECT_EQ(C->Status(), S::stNFSeIdle);
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // All three signed: every file stays and verifies.
  escritos.clear();
  P().AoPreparar = [&](TNFSeWebserviceResponse& resp) {
    std::vector<std::string> rps = {"<Rps><InfRps Id=\"r1\"><N>1</N></InfRps></Rps>",
                                    "<Rps><InfRps Id=\"r2\"><N>2</N></InfRps></Rps>"};
    // True is returned when each RPS in the list was signed and written; the operation then goes
    // on to send.
    EXPECT_TRUE(P().AssinarRpsDoEnvio(resp, rps, true, [&](std::size_t i, const std::string& xml) {
      const std::string nome = Pasta.Path("ok" + std::to_string(i + 1) + "-rps.xml");
      tarvo::teste::WriteTestFile(nome, xml);
      escritos.push_back(nome);
      return nome;
    }));
  };
  EXPECT_TRUE(Emitir().Sucesso);
  ASSERT_EQ(escritos.size(), 2u);
  for (const auto& e : escritos) {
    std::string saida;
    EXPECT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id InfRps '" + e + "'", &saida), 0)
        << saida;
  }
}

TEST_F(ProvedorTemplateTest, SubstituicaoLevaOPedidoDeCancelamento) {
  TNFSeSubstituiNFSeResponse& r = C->WebService().SubstituiNFSe;
  r.Clear();
  // The number travels through the whole chain: the cancellation step turns 321 into
  // <Pedido>321</Pedido>, which is kept in PedCanc and then placed inside the substitution
  // message.
  r.InfCancelamento.NumeroNFSe = "321";
  P().SubstituiNFSe();
  ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0)->Descricao;
  EXPECT_EQ(r.PedCanc, "<Pedido>321</Pedido>");
  // The cancellation is prepared but not sent by itself: its reading step is absent, and the one
  // message carries both parts.
  EXPECT_EQ(P().Passos,
            (std::vector<std::string>{"PrepararCancelarNFSe", "PrepararSubstituirNFSe", "TratarRetornoSubstituirNFSe"}));
  EXPECT_NE(Servidor->Request(0).Body.find("<SubstituirNfseEnvio><Pedido>321</Pedido></SubstituirNfseEnvio>"),
            std::string::npos);
  EXPECT_EQ(Estados, (std::vector<S>{S::stNFSeSubstituicao, S::stNFSeEnvioWebService, S::stNFSeAguardaProcesso,
                                     S::stNFSeIdle}));

  // The cancellation part fails: its codes and texts, no corrections, nothing sent.
  Servidor->ClearRequests();
  P().AoPreparar = [](TNFSeWebserviceResponse& resp) {
    // AdicionarMensagem returns the message it added, so the correction can be set in place. It is
    // there to show that the substitution's response takes over the code and the description but
    // not this field.
    AdicionarMensagem(resp.Erros, X110)->Correcao = "informe o motivo";
  };
  P().SubstituiNFSe();
  // The reference r is the substitution's response, so the error raised while preparing the
  // cancellation has been carried over to it, and just once.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X110");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, X110.Descricao);
  EXPECT_TRUE(r.Erros.Items(0)->Correcao.empty());
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  EXPECT_EQ(C->Status(), S::stNFSeIdle);
}

// The provider's column of offered operations: what it leaves out is refused before any step
// of the operation runs, with the component idle, by the name of the operation's method; an
// operation the column keeps but no family step supplies is refused the same way.
TEST_F(ProvedorTemplateTest, OperacaoForaDaColunaRecusadaAntesDosPassos) {
  using M = TMetodo;
  using T = ProvedorTemplateTest;
  // Two rows run the substitution and differ in what is taken away. Without tmCancelarNFSe it is
  // refused as "Cancelar" with no step run, since its cancellation part comes first. Without
  // tmSubstituirNFSe that part has already been prepared when the refusal comes, hence the one
  // step in its list.
  const struct {
    const char* Nome;
    TOperacoesNFSe Fora;
    std::function<void(T&)> Executar;
    // The lambdas spell out the reference as return type: a plain auto return would copy the
    // response, and the checks would look at a temporary instead of the component's object.
    std::function<TNFSeWebserviceResponse&(T&)> Resposta;
    const char* Servico;
    std::vector<std::string> Passos;
  } casos[] = {
      {"situação", {M::tmConsultarSituacao}, [](T& t) { t.P().ConsultaSituacao(); },
       [](T& t) -> TNFSeWebserviceResponse& { return t.P().ConsultaSituacaoResponse(); }, "Consultar Situação", {}},
      {"link", {M::tmConsultarLinkNFSe}, [](T& t) { t.P().ConsultaLinkNFSe(); },
       [](T& t) -> TNFSeWebserviceResponse& { return t.P().ConsultaLinkNFSeResponse(); }, "Consultar Link NFSe", {}},
      {"cancelamento", {M::tmCancelarNFSe}, [](T& t) { t.P().CancelaNFSe(); },
       [](T& t) -> TNFSeWebserviceResponse& { return t.P().CancelaNFSeResponse(); }, "Cancelar", {}},
      {"substituição sem cancelamento", {M::tmCancelarNFSe}, [](T& t) { t.P().SubstituiNFSe(); },
       [](T& t) -> TNFSeWebserviceResponse& { return t.P().SubstituiNFSeResponse(); }, "Cancelar", {}},
      {"substituição", {M::tmSubstituirNFSe}, [](T& t) { t.P().SubstituiNFSe(); },
       [](T& t) -> TNFSeWebserviceResponse& { return t.P().SubstituiNFSeResponse(); }, "Substituir NFSe",
       {"PrepararCancelarNFSe"}},
      {"oferecida sem passo da família", {}, [](T& t) { t.P().GerarToken(); },
       [](T& t) -> TNFSeWebserviceResponse& { return t.P().GerarTokenResponse(); }, "Gerar Token", {}},
  };
  // Each case runs twice to show that the exception does not depend on X001; the setting just adds
  // an error to the response.
  for (const bool comX001 : {false, true}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(caso.Nome) + (comX001 ? ", com X001" : ""));
      SetUp();
      Estados.clear();
      TConfigGeral& g = P().ConfigGeral();
      // The refused operations are subtracted from the full set. For the token case nothing is
      // subtracted, so its refusal can come only from the step that the family does not supply.
      g.Oferecidas = TOperacoesNFSe::Todas() - caso.Fora;
      // Where the column asks for it, the refusal also leaves X001 in the operation's response.
      if (comX001) g.RecusadasComX001 = TOperacoesNFSe::Todas();
      // Fetched after SetUp, because the response belongs to the component that SetUp has just
      // replaced.
      TNFSeWebserviceResponse& r = caso.Resposta(*this);
      r.Clear();
      // Written as try and catch because the text of the exception is checked too. An exception of
      // another type is not caught here and fails the test.
      try {
        caso.Executar(*this);
        ADD_FAILURE() << "nada foi levantado";
      } catch (const EZUReNFSeException& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Serviço ") + caso.Servico + " não implementado para este provedor.");
      }
      EXPECT_EQ(P().Passos, caso.Passos);
      ASSERT_EQ(r.Erros.Count(), comX001 ? 1 : 0);
      if (comX001) {
        EXPECT_EQ(r.Erros.Items(0)->Codigo, "X001");
      }
      EXPECT_FALSE(r.Sucesso);
      EXPECT_EQ(C->Status(), S::stNFSeIdle);
      // Only the final status is compared, as the statuses before it depend on the operation. The
      // assertion keeps back() from being called on an empty list.
      ASSERT_FALSE(Estados.empty());
      EXPECT_EQ(Estados.back(), S::stNFSeIdle);
      EXPECT_EQ(Servidor->RequestCount(), 0u);
    }
  }
}

// A period query runs as a range query, its files named by the two dates.
TEST_F(ProvedorTemplateTest, ConsultaPorPeriodoViraFaixa) {
  TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
  r.Clear();
  r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorPeriodo;
  r.InfConsultaNFSe.DataInicial = EncodeDate(2024, 1, 1);
  r.InfConsultaNFSe.DataFinal = EncodeDate(2024, 1, 31);
  // Starts at a value that is neither the period nor the range, so the check below fails if the
  // hook is not called.
  TtpConsulta visto = TtpConsulta::tcPorNumero;
  // Reads the type while the answer is being treated: the period has already been turned into a
  // range in the response itself, before the reading step.
  P().AoTratar = [&](TNFSeWebserviceResponse&) { visto = r.InfConsultaNFSe.tpConsulta; };
  P().ConsultaNFSe();
  ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0)->Descricao;
  EXPECT_EQ(visto, TtpConsulta::tcPorFaixa);
  EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), "http://nfse.teste/acao/ConsultarNfseFaixa");
  // The name begins with the two dates joined as year, month and day: 20240101 and 20240131.
  EXPECT_TRUE(fs::exists(Pasta.Path("salvar/2024010120240131-con-nfse-fai.xml")));
  EXPECT_TRUE(fs::exists(Pasta.Path("salvar/2024010120240131-lista-nfse-fai.xml")));
}

TEST_F(ProvedorTemplateTest, GeraLoteGravaSemEnviarEEmiteAplicaOsLimites) {
  // Saving is switched off to show that GeraLote writes its file regardless, the file being its
  // result.
  C->Configuracoes().Geral().SetSalvar(false);
  P().ConfigGeral().NumMaxRpsEnviar = 50;
  // Set to 1 so that a mix-up shows: the checks below expect 50, the sending limit, for GeraLote
  // as well.
  P().ConfigGeral().NumMaxRpsGerar = 1;
  P().ConfigGeral().NumMinRpsEnviar = 2;
  TNFSeEmiteResponse& g = C->WebService().Gerar;
  g.Clear();
  g.NumeroLote = "88";
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  // Limits of the caller's own. GeraLote replaces the 7 by the configured 50 but keeps the 9,
  // whereas Emite below takes both of its limits from the settings.
  g.MaxRps = 7;
  g.MinRps = 9;
  P().GeraLote();
  EXPECT_TRUE(g.Sucesso);
  EXPECT_EQ(g.MaxRps, 50);
  EXPECT_EQ(g.MinRps, 9);
  EXPECT_EQ(g.NomeArq, Pasta.Path("salvar/88-env-lot.xml"));
  // The file is the prepared message with an XML declaration in front.
  EXPECT_EQ(tarvo::teste::ReadTestFile(g.NomeArq), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + P().Mensagem);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // The operation enters reception and goes back to idle, with no sending status, as nothing
  // leaves the component.
  EXPECT_EQ(Estados, (std::vector<S>{S::stNFSeRecepcao, S::stNFSeIdle}));

  // Emite: the configured limits, and the automatic mode of the settings sends one note.
  TNFSeEmiteResponse& e = C->WebService().Emite;
  e.Clear();
  e.ModoEnvio = TmodoEnvio::meAutomatico;
  e.MaxRps = 7;
  P().Emite();
  EXPECT_TRUE(e.Sucesso);
  EXPECT_EQ(e.MaxRps, 50);  // the automatic mode is no unit sending
  EXPECT_EQ(e.MinRps, 2);
  EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), "http://nfse.teste/acao/GerarNfse");
}

// The test provider supplies no step for this query, so the call throws instead of leaving an
// error in the response, and it does so before any request.
TEST_F(ProvedorTemplateTest, PassoNaoFornecidoEErroDeProgramacao) {
  C->WebService().ConsultaLoteRps.Clear();
  EXPECT_THROW(P().ConsultaLoteRps(), EZUReNFSeException);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(ProvedorTemplateTest, IdsDoLoteEDoCancelamentoERpsParaLote) {
  // The result begins with a space so that it can be put directly after an element's name.
  EXPECT_EQ(P().GerarIdLote("15"), " Id=\"Lote_15\"");
  // The three parts are joined without separators: 111, 22 and 3 become 111223.
  EXPECT_EQ(P().GerarIdCancelamento("111", "22", "3"), " Id=\"Canc_111223\"");
  // Without an identifier name both methods return an empty string, leading space included, so the
  // element is written with no attribute at all.
  P().ConfigGeral().Identificador.clear();
  EXPECT_EQ(P().GerarIdLote("15"), "");
  EXPECT_EQ(P().GerarIdCancelamento("1", "2", "3"), "");
  P().ConfigMsgDados().PrefixoTS = "tc";
  // The opening tag is replaced whole, so its namespace and attributes are dropped, and the outer
  // Rps gets the prefix at both ends. The inner InfRps is left as it was.
  EXPECT_EQ(P().PrepararRpsParaLote("<Rps xmlns=\"urn:x\" a=\"1\"><InfRps/></Rps>"), "<tc:Rps><InfRps/></Rps>");
  EXPECT_EQ(P().PrepararRpsParaLote("sem marcas"), "<tc:Rps>sem marcas");
}

}  // namespace
}  // namespace tarvo::nfse::teste

namespace tarvo::nfse::teste {
namespace {

// A writer and a reader of the tests' own layout: what the provider hands them is what they
// write and read.
class TEscritorTeste : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  // Writes one line made of the settings the provider handed over, so the test can read them from
  // the resulting text, and leaves two alerts to be collected.
  bool GerarXml() override {
    LinhasTxt().push_back("usuario=" + Usuario + ";amb=" + std::to_string(static_cast<int>(Ambiente)) +
                          ";mun=" + std::to_string(CodMunEmit) + ";quebra=" + Opcoes().QuebraLinha +
                          ";nota=" + NFSe->Numero);
    ListaDeAlertas = {"alerta 1", "alerta 2"};
    return true;
  }
};

class TLeitorTeste : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
  // Stores the raw text it was given as the note's number, which lets the test see exactly what
  // arrived. The type and the treated text set here are what LerXML passes back through its last
  // two parameters.
  bool LerXml() override {
    NFSe->Numero = Arquivo();
    tpXML = TtpXML::txmlNFSe;
    SetArquivo("<tratado/>");
    return true;
  }
};

class TProvedorComLayout : public TProvedorTeste {
public:
  using TProvedorTeste::TProvedorTeste;

protected:
  // The note parameter is unused in both methods; the writer and the reader still reach the note
  // through NFSe, so it is attached outside them.
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe&) override { return TNFSeWClass::Criar<TEscritorTeste>(this); }
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe&) override { return TNFSeRClass::Criar<TLeitorTeste>(this); }
};

TEST(ProvedorNotaTest, EscritorELeitorRecebemOsAjustesDoComponente) {
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  c->Configuracoes().Geral().Emitente().WSUser = "joana";
  TProvedorComLayout p(c.get());
  TNFSe nota;
  nota.Numero = "77";
  std::string xml, alertas;
  EXPECT_TRUE(p.GerarXml(nota, xml, alertas));
  // Homologation shows as 1, the enumerator's integer value, and the city as 0 because this
  // component was given none. The line comes back ended by CR LF, as does each alert below.
  EXPECT_EQ(xml, "usuario=joana;amb=1;mun=0;quebra=" + c->Configuracoes().WebServices().QuebradeLinha() +
                     ";nota=77\r\n");
  EXPECT_EQ(alertas, "alerta 1\r\nalerta 2\r\n");

  // Starts as the other type so that the change made by the reader can be seen.
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  TNFSe lida;
  EXPECT_TRUE(p.LerXML("<n>1</n>", lida, tipo, tratado));
  EXPECT_EQ(lida.Numero, "<n>1</n>");
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(tratado, "<tratado/>");
  // The reader does not fill this field, so the default name is supplied by the provider around
  // it.
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador Não Identificado");

  // The INI form goes through the same writer and reader: what one writes the other reads back.
  nota.Prestador.RazaoSocial = "PRESTADORA DE SERVIÇOS LTDA";
  const std::string ini = p.GerarIni(nota);
  // A new note, so the values checked below can have come only from the INI text.
  TNFSe daIni;
  EXPECT_TRUE(p.LerIni(ini, daIni));
  EXPECT_EQ(daIni.Numero, "77");
  EXPECT_EQ(daIni.Prestador.RazaoSocial, "PRESTADORA DE SERVIÇOS LTDA");

  // A provider without a layout of its own: a programming error.
  TProvedorTeste semLayout(c.get());
  EXPECT_THROW(semLayout.GerarXml(nota, xml, alertas), EZUReNFSeException);
  EXPECT_THROW(semLayout.GerarIni(nota), EZUReNFSeException);
}

}  // namespace
}  // namespace tarvo::nfse::teste
