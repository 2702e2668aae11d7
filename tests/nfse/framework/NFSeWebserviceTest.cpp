// The web-service call against the municipal stand-in: what goes over the wire per envelope
// variant (against golden files), the faults and empty answers, the saved files and their
// secrets, the transmit-error handler's repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "support/FormasSegredo.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

const std::string kRespostaOk =
    "<ws:RecepcionarLoteRpsResponse xmlns:ws=\"http://nfse.teste/ws\"><outputXML>"
    "&lt;EnviarLoteRpsResposta&gt;&lt;Protocolo&gt;77&lt;/Protocolo&gt;&lt;/EnviarLoteRpsResposta&gt;"
    "</outputXML></ws:RecepcionarLoteRpsResponse>";

class NFSeWebserviceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Servidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  void SetUp() override { Servidor->ClearRequests(); }

  // A component of the variant with the answers given, ready to send.
  TComponenteTeste& Componente(TEnvelopeNFSe envelope, std::vector<TScriptedAnswer> respostas,
                               const std::string& caminho = "/nfse") {
    Servidor->SetAnswers(respostas);
    Servico = ServicoTeste(envelope);
    C = NovoComponenteMunicipal(Pasta, Servidor->URL(caminho), &Servico);
    return *C;
  }
  // One sending of the batch "Lote 15/2024".
  TNFSeEmiteResponse& Enviar() {
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = "Lote 15/2024";
    r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
    C->Provedor()->Emite();
    return r;
  }
  std::vector<std::string> Salvos() const {
    std::vector<std::string> nomes;
    if (fs::exists(Pasta.Path("salvar")))
      for (const auto& e : fs::directory_iterator(Pasta.Path("salvar"))) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }

  static TStandInServer* Servidor;
  TTempFolder Pasta;
  TServicoWSNFSe Servico;
  std::unique_ptr<TComponenteTeste> C;
};
TStandInServer* NFSeWebserviceTest::Servidor = nullptr;

// What a golden file holds of a request: the line, the headers that tell the variants apart
// and the body, with the random boundary and the time stamp of the file name made constant.
std::string DescricaoRequisicao(const tarvo::teste::TRecordedRequest& r) {
  std::string d = r.Method + " " + r.Path + "\n";
  for (const char* h : {"Content-Type", "SOAPAction", "Authorization", "Accept-Charset"}) {
    auto v = r.Header(h);
    d += std::string(h) + (v ? ": " + *v : std::string(" (ausente)")) + "\n";
  }
  std::string corpo = r.Body;
  corpo = std::regex_replace(corpo, std::regex("[0-9A-F]{8}_Synapse_boundary"), "{LIMITE}");
  corpo = std::regex_replace(corpo, std::regex("----=_Part_3_[0-9A-F]{8}"), "{LIMITE}");
  corpo = std::regex_replace(corpo, std::regex("[0-9]{14}-env-lot"), "{CARIMBO}-env-lot");
  d = std::regex_replace(d, std::regex("[0-9A-F]{8}_Synapse_boundary"), "{LIMITE}");
  d = std::regex_replace(d, std::regex("----=_Part_3_[0-9A-F]{8}"), "{LIMITE}");
  return d + "\n" + corpo;
}

std::string Golden(const std::string& nome) {
  return tarvo::teste::SourceDir() + "/tests/nfse/framework/golden/" + nome;
}

// Every variant's request, byte for byte, under each time zone the tests run in: no envelope
// carries a time, and the REST variants and forms send the message in Windows-1252.
TEST_F(NFSeWebserviceTest, EnvelopesDasVariantesConferemComOsGoldenFuso) {
  const struct {
    TEnvelopeNFSe Envelope;
    const char* Arquivo;
  } casos[] = {
      {TEnvelopeNFSe::enSoap11, "soap11.txt"}, {TEnvelopeNFSe::enSoap12, "soap12.txt"},
      {TEnvelopeNFSe::enNoSoap, "nosoap.txt"}, {TEnvelopeNFSe::enRest, "rest.txt"},
      {TEnvelopeNFSe::enRest2, "rest2.txt"},   {TEnvelopeNFSe::enMulti1, "multi1.txt"},
      {TEnvelopeNFSe::enMulti2, "multi2.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Arquivo);
    Servidor->ClearRequests();
    Componente(caso.Envelope, {TRespostaMunicipal::Soap11(kRespostaOk)});
    C->Configuracoes().Geral().Emitente().WSUser = "usuario1";
    C->Configuracoes().Geral().Emitente().WSSenha = "senha\"1";
    C->Provedor()->Mensagem = "<Lote><Servico>Manutenção</Servico></Lote>";
    TNFSeEmiteResponse& r = Enviar();
    ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const std::string obtido = DescricaoRequisicao(Servidor->Request(0));
    if (std::getenv("TARVO_REGRAVAR_GOLDEN")) tarvo::teste::WriteTestFile(Golden(caso.Arquivo), obtido);
    EXPECT_EQ(obtido, tarvo::teste::ReadTestFile(Golden(caso.Arquivo)));
    // What the template keeps is what went out.
    EXPECT_EQ(r.EnvelopeEnvio, EnvelopeEmWin1252(caso.Envelope) ? Win1252ToUtf8(Servidor->Request(0).Body)
                                                                 : Servidor->Request(0).Body);
  }
}

TEST_F(NFSeWebserviceTest, ResultadoExtraidoPelasTagsDaOperacao) {
  Componente(TEnvelopeNFSe::enSoap11, {TRespostaMunicipal::Soap11(kRespostaOk)});
  TNFSeEmiteResponse& r = Enviar();
  ASSERT_TRUE(r.Sucesso);
  EXPECT_EQ(r.ArquivoRetorno,
            "<outputXML>&lt;EnviarLoteRpsResposta&gt;&lt;Protocolo&gt;77&lt;/Protocolo&gt;&lt;/EnviarLoteRpsResposta&gt;"
            "</outputXML>");
  EXPECT_NE(r.EnvelopeRetorno.find("<soap:Envelope"), std::string::npos);
  EXPECT_EQ(C->Provedor()->Passos, (std::vector<std::string>{"PrepararEmitir", "TratarRetornoEmitir"}));
}

// The faults and empty answers become one X999 entry with the text of the fault.
TEST_F(NFSeWebserviceTest, FalhasDaRespostaViramX999) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    std::vector<std::string> Trechos;  // in the description, in order
  } casos[] = {
      {"fault no Body, HTTP 500 UTF-8", TRespostaMunicipal::FaultSoap11("soap:Server", "Lote inválido"),
       {"Erro de Conexão: soap:Server - Lote inválido"}},
      {"fault no Body, HTTP 500 ISO-8859-1", TRespostaMunicipal::FaultSoap11("E1", "Falha", 500, "ISO-8859-1"),
       {"Erro de Conexão: E1 - Falha"}},
      {"fault no Body sem código", TRespostaMunicipal::FaultSoap11("", "Sem codigo", 200),
       {"Erro de Conexão: 999 - Sem codigo"}},
      {"fault na raiz, HTTP 500", TRespostaMunicipal::FaultNaRaiz("F9", "Servidor fora"),
       {"Erro de Conexão: Erro Interno: ", "Erro HTTP: 500", "URL: ", "F9 - Servidor fora"}},
      {"corpo vazio", TScriptedAnswer::Text("", "text/xml", 200),
       {"Erro de Conexão: Erro Interno: ", "Erro HTTP: 200", "WebService retornou um XML vazio."}},
      {"HTTP 500 sem fault, declarado UTF-8",
       TScriptedAnswer::Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><erro>x</erro>", "text/xml", 500),
       {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Componente(TEnvelopeNFSe::enSoap11, {caso.Resposta});
    TNFSeEmiteResponse& r = Enviar();
    if (caso.Trechos.empty()) {
      // Not a fault: read like any answer, and the answer tags fall back to the root.
      EXPECT_TRUE(r.Sucesso);
      EXPECT_EQ(r.ArquivoRetorno, "<erro>x</erro>");
      continue;
    }
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    const std::string& d = r.Erros.Items(0)->Descricao;
    std::size_t p = 0;
    for (const std::string& t : caso.Trechos) {
      p = d.find(t, p);
      EXPECT_NE(p, std::string::npos) << t << " in " << d;
      if (p == std::string::npos) break;
    }
    EXPECT_EQ(C->Provedor()->Passos, std::vector<std::string>{"PrepararEmitir"});
    EXPECT_FALSE(r.EnvelopeEnvio.empty());
  }
}

// One call saves its four files under the batch's prefix: the two request files before the
// send, the two answer files after it.
TEST_F(NFSeWebserviceTest, ArquivosSalvosDeUmaChamadaNomesEOrdem) {
  Componente(TEnvelopeNFSe::enSoap11, {TRespostaMunicipal::Soap11(kRespostaOk)});
  std::vector<std::string> antesDoEnvio;
  C->SetOnTransmit([&](const std::string& dados, const std::string& url, const std::string&, const std::string& mime,
                       std::string& resposta, int& http, int&) {
    antesDoEnvio = Salvos();
    // Sent by hand, so the answer goes through the same steps.
    C->SSL().SSLHttpClass().Clear();
    C->SSL().SSLHttpClass().DataReq() = dados;
    C->SSL().SSLHttpClass().SetMimeType(mime);
    C->SSL().SSLHttpClass().HTTPMethod("POST", url);
    resposta = C->SSL().SSLHttpClass().DataResp();
    http = C->SSL().SSLHttpClass().HTTPResultCode();
  });
  TNFSeEmiteResponse& r = Enviar();
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  EXPECT_EQ(antesDoEnvio, (std::vector<std::string>{"Lote152024-env-lot-soap.xml", "Lote152024-env-lot.xml"}));
  EXPECT_EQ(Salvos(), (std::vector<std::string>{"Lote152024-env-lot-soap.xml", "Lote152024-env-lot.xml",
                                                "Lote152024-rec-soap.xml", "Lote152024-rec.xml"}));
  const std::string salvar = Pasta.Path("salvar") + "/";
  EXPECT_EQ(tarvo::teste::ReadTestFile(salvar + "Lote152024-env-lot.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + C->Provedor()->Mensagem);
  EXPECT_NE(tarvo::teste::ReadTestFile(salvar + "Lote152024-rec.xml").find("<outputXML>"), std::string::npos);
}

TEST_F(NFSeWebserviceTest, SemPrefixoTodosOsArquivosTemOMesmoCarimbo) {
  Componente(TEnvelopeNFSe::enSoap11, {TRespostaMunicipal::Soap11(kRespostaOk)});
  TNFSeConsultaSituacaoResponse& r = C->WebService().ConsultaSituacao;
  r.Clear();  // no protocol: the files take the time stamp of the first save
  C->Provedor()->ConsultaSituacao();
  ASSERT_TRUE(r.Sucesso);
  const auto nomes = Salvos();
  ASSERT_EQ(nomes.size(), 4u);
  const std::string carimbo = nomes[0].substr(0, 14);
  EXPECT_TRUE(std::regex_match(carimbo, std::regex("[0-9]{14}")));
  for (const auto& n : nomes) EXPECT_EQ(n.substr(0, 15), carimbo + "-") << n;
}

// The credentials reach the server but no saved file: not the password, its digests, the
// token, the access keys nor the authorisation header; nor any other form of them, in the
// message (in CDATA) or in the answer.
TEST_F(NFSeWebserviceTest, ArquivosSalvosNaoGuardamSegredos) {
  const std::string senha = "S3nh@-Municipal";
  const std::string autorizacao = "Bearer tok-98127361";
  const std::string chave = "CHV-ACESSO-5521";
  const std::string frase = "frase secreta 77";
  const std::string sha1 = "1b6c6f4a8b1f1b9f4df8cb6b5cd1c0b0a4d6f1aa";  // not the password's: a decoy
  std::vector<tarvo::teste::TFormaSegredoTeste> formas;
  std::string cdata, json;
  for (const std::string& segredo : {senha, frase, chave, autorizacao})
    for (const auto& f : tarvo::teste::FormasDeSegredo(segredo)) {
      formas.push_back(f);
      cdata += "<Obs><![CDATA[" + f.Texto + "]]></Obs>";
      json += ", \"obs\": \"" + f.Texto + "\"";
    }
  for (TEnvelopeNFSe envelope : {TEnvelopeNFSe::enSoap11, TEnvelopeNFSe::enRest2, TEnvelopeNFSe::enMulti1}) {
    SCOPED_TRACE(static_cast<int>(envelope));
    Servidor->ClearRequests();
    TTempFolder pasta;
    Servidor->SetAnswers({TRespostaMunicipal::Json("{\"token\": \"" + autorizacao + "\", \"senha\": \"" + senha +
                                                   "\", \"outputXML\": \"ok\"" + json + "}")});
    Servico = ServicoTeste(envelope);
    C = NovoComponenteMunicipal(pasta, Servidor->URL("/nfse"), &Servico);
    auto& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = "usuario";
    e.WSSenha = senha;
    e.WSChaveAutoriz = autorizacao;
    e.WSChaveAcesso = chave;
    e.WSFraseSecr = frase;
    C->Provedor()->ConfigGeral().UseAuthorizationHeader = true;
    // A layout that sends the password, its SHA-1 and the access key inside the message.
    std::string hash;
    {
      TDFeSSL& ssl = C->SSL();
      hash = ssl.CalcHash(senha, dgstSHA1, outHexa);
    }
    C->Provedor()->Mensagem = "<Lote><Login><Senha>" + senha + "</Senha><Hash>" + hash + "</Hash><Chave>" + chave +
                              "</Chave><Decoy>" + sha1 + "</Decoy>" + cdata + "</Login></Lote>";
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = "9";
    r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
    C->Provedor()->Emite();
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Header("Authorization").value_or(""), autorizacao);
    EXPECT_NE(req.Body.find(senha), std::string::npos);

    std::size_t arquivos = 0;
    for (const auto& f : fs::recursive_directory_iterator(pasta.Path("salvar"))) {
      if (!f.is_regular_file()) continue;
      ++arquivos;
      const std::string conteudo = tarvo::teste::ReadTestFile(f.path().string());
      for (const std::string& segredo : {senha, autorizacao, std::string("tok-98127361"), chave, frase, hash}) {
        EXPECT_EQ(conteudo.find(segredo), std::string::npos) << f.path() << " holds " << segredo;
      }
      if (f.path().filename().string().find("-env-") != std::string::npos) {
        EXPECT_NE(conteudo.find(sha1), std::string::npos) << "a value that is no secret stays: " << f.path();
      }
    }
    EXPECT_EQ(arquivos, 4u);
    EXPECT_EQ(tarvo::teste::FormasNosArquivos(pasta.Path("salvar"), formas), std::vector<std::string>{});
  }
}

// An address's query string may carry a token: no error text shows it.
TEST_F(NFSeWebserviceTest, TextoDeErroNaoMostraAConsultaDoEndereco) {
  Componente(TEnvelopeNFSe::enSoap11, {TScriptedAnswer::Dropped()}, "/nfse?token=abc123segredo");
  TNFSeEmiteResponse& r = Enviar();
  ASSERT_EQ(r.Erros.Count(), 1);
  const std::string& d = r.Erros.Items(0)->Descricao;
  EXPECT_NE(d.find("URL: " + Servidor->URL("/nfse")), std::string::npos) << d;
  EXPECT_EQ(d.find("abc123segredo"), std::string::npos) << d;
  EXPECT_EQ(d.find('?'), std::string::npos) << d;
}

// A handler that always asks to send again gets the configured number of repeats, each after
// the configured pause; then the failure stands.
TEST_F(NFSeWebserviceTest, RepeticaoPedidaPeloTratadorELimitada) {
  Componente(TEnvelopeNFSe::enSoap11, {TScriptedAnswer::Dropped()});
  C->Configuracoes().WebServices().SetTentativas(2);
  C->Configuracoes().WebServices().SetIntervaloTentativas(1500);
  std::vector<unsigned> pausas;
  C->SetAguardar([&](unsigned ms) { pausas.push_back(ms); });
  int chamadas = 0;
  C->SetOnTransmitError([&](int, int, const std::string& url, const std::string&, const std::string&, bool& retentar,
                            bool&) {
    ++chamadas;
    EXPECT_EQ(url.find('?'), std::string::npos);
    retentar = true;
  });
  TNFSeEmiteResponse& r = Enviar();
  EXPECT_EQ(Servidor->RequestCount(), 3u);
  EXPECT_EQ(chamadas, 3);
  EXPECT_EQ(pausas, (std::vector<unsigned>{1500, 1500}));
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");

  // Handled without a repeat: the call goes on with no answer.
  Servidor->ClearRequests();
  C->SetOnTransmitError([](int, int, const std::string&, const std::string&, const std::string&, bool&,
                           bool& tratado) { tratado = true; });
  TNFSeEmiteResponse& r2 = Enviar();
  EXPECT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_TRUE(r2.Sucesso);
  EXPECT_TRUE(r2.ArquivoRetorno.empty());
}

TEST_F(NFSeWebserviceTest, MetodoEmQualquerCaixaEPostLevaCorpo) {
  for (const char* metodo : {"post", "Post", "GET"}) {
    SCOPED_TRACE(metodo);
    Servidor->ClearRequests();
    Componente(TEnvelopeNFSe::enRest, {TRespostaMunicipal::Json("{\"ok\": true}")});
    Servico.MetodoHttp = metodo;
    TNFSeEmiteResponse& r = Enviar();
    ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0)->Descricao;
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Method, UpperCase(metodo));
    EXPECT_EQ(req.Body.empty(), std::string(metodo) == "GET");
    EXPECT_EQ(r.ArquivoRetorno, "{\"ok\": true}");  // not XML: returned whole
  }
}

TEST_F(NFSeWebserviceTest, CredenciaisAusentesParamAntesDeEnviar) {
  for (TEnvelopeNFSe envelope : {TEnvelopeNFSe::enRest2, TEnvelopeNFSe::enMulti1}) {
    Servidor->ClearRequests();
    Componente(envelope, {TRespostaMunicipal::Json("{}")});
    C->Configuracoes().Geral().Emitente().WSUser = "u";
    TNFSeEmiteResponse& r = Enviar();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(
                  "necessita que a propriedade: Configuracoes.Geral.Emitente.WSSenha seja informada."),
              std::string::npos);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
    EXPECT_TRUE(Salvos().empty());
  }
}

TEST_F(NFSeWebserviceTest, AcaoSoapVaziaAindaVaiNoCabecalho) {
  Componente(TEnvelopeNFSe::enSoap11, {TRespostaMunicipal::Soap11(kRespostaOk)});
  for (auto& o : Servico.Operacoes) o.SoapAction.clear();
  ASSERT_TRUE(Enviar().Sucesso);
  const auto req = Servidor->Request(0);
  EXPECT_EQ(req.HeaderCount("SOAPAction"), 1u);
  EXPECT_EQ(req.Header("SOAPAction").value_or("ausente"), "");
}

// A namespace the city's table gives wins over the row's own; without one the row's stands in
// the envelope and the action.
TEST_F(NFSeWebserviceTest, NameSpaceDaCidadeSenaoODaLinha) {
  const struct {
    const char* DaCidade;
    const char* Esperado;
  } casos[] = {
      {"http://cidade.exemplo/ws", "http://cidade.exemplo/ws"},
      {"", "http://linha.exemplo/ws"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.DaCidade);
    Servidor->ClearRequests();
    Componente(TEnvelopeNFSe::enSoap11, {TRespostaMunicipal::Soap11(kRespostaOk)});
    Servico.NameSpacePadrao = "http://linha.exemplo/ws";
    for (auto& o : Servico.Operacoes)
      if (o.Metodo == TMetodo::tmRecepcionar) o.SoapAction = "{NameSpace}/RecepcionarLoteRps";
    TZUReIniFile ini;
    ini.SetText(std::string("[9999999]\nHomNameSpace=") + caso.DaCidade + "\n");
    C->Provedor()->ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    ASSERT_TRUE(Enviar().Sucesso);
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Header("SOAPAction").value_or(""), std::string(caso.Esperado) + "/RecepcionarLoteRps");
    EXPECT_NE(req.Body.find("xmlns:ws=\"" + std::string(caso.Esperado) + "\""), std::string::npos) << req.Body;
  }
}

TEST_F(NFSeWebserviceTest, HtmlDoRetornoCopiadoNaConsulta) {
  Componente(TEnvelopeNFSe::enSoap11,
             {TRespostaMunicipal::Soap11("<ws:ConsultarNfseResponse xmlns:ws=\"http://nfse.teste/ws\"><outputXML>"
                                         "<r><codigo_html>&lt;b&gt;&quot;x&quot;&lt;/b&gt;</codigo_html></r>"
                                         "</outputXML></ws:ConsultarNfseResponse>")});
  TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
  r.Clear();
  C->Provedor()->ConsultaNFSe();
  ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0)->Descricao;
  EXPECT_EQ(r.HtmlRetorno, "<codigo_html><b>\"x\"</b></codigo_html>");
}

}  // namespace
}  // namespace tarvo::nfse::teste
