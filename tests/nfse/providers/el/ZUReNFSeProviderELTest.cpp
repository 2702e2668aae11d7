// EL 1.00 against the municipal stand-in: the emission as a session (login, batch, logout, in
// that order, the hash inside the batch, no password nor hash in the saved files), what stops
// it, the answers it reads and the notes it stores from them, and the requests of the
// consultations and the cancellation.

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/providers/el/ELTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;

// Binds the prefix ns2, which is used on the response element alone; return and its children stay
// without a namespace.
const std::string kNsResposta = "xmlns:ns2=\"http://www.el.com.br/nfse/xsd/el-nfse.xsd\"";

// An answer of the operation: its response element around return's markup (or text).
TScriptedAnswer RespostaEL(const std::string& operacao, const std::string& retorno) {
  // The content goes in as it is, neither escaped nor wrapped in return. The caller can therefore
  // send markup, escaped text or CDATA, or leave return out altogether.
  return TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response " + kNsResposta + ">" + retorno + "</ns2:" + operacao +
                                    "Response>");
}
// The default hash is the one the tests then look for in the later requests and must not find in
// the saved files.
TScriptedAnswer Login(const std::string& hash = kHashEL) {
  return RespostaEL("autenticarContribuinte", "<return>" + hash + "</return>");
}
// An accepted batch: the protocol PROT-881 and the number 15 are what the emission must report.
TScriptedAnswer Lote() {
  return RespostaEL("EnviarLoteRpsEnvio",
                    "<return><dataRecebimento>2026-03-10T14:06:00</dataRecebimento><numeroLote>15</numeroLote>"
                    "<numeroProtocolo>PROT-881</numeroProtocolo></return>");
}
TScriptedAnswer Logout() { return RespostaEL("finalizarSessao", "<return>true</return>"); }

// The error codes in the order they were added, so that one comparison covers which errors there
// are, how many and in what order. An error without a code gives an empty text.
std::vector<std::string> Codigos(const TNFSeWebserviceResponse& r) {
  std::vector<std::string> c;
  for (int i = 0; i < r.Erros.Count(); ++i) c.push_back(r.Erros.Items(i)->Codigo);
  return c;
}

// One server serves the whole suite, while each test gets its own folder and component. What the
// server recorded would pass from test to test, so SetUp clears it, and each test scripts its own
// answers.
class ProvedorELTest : public ::testing::Test {
protected:
  // Asks for no client certificate, as EL works with the issuer's password instead.
  static void SetUpTestSuite() { Servidor = new TStandInServer({}, tarvo::teste::TStandInOptions::NoClientCertificate()); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  // Tests with a table also call this for each row. That renews the component, and with it the
  // list of notes: Emitir adds to that list, and the notes of earlier rows would otherwise end up
  // in the same batch.
  void SetUp() override {
    Servidor->ClearRequests();
    C = NovoComponenteEL(Pasta, Servidor->URL("/el"));
  }

  // Loads the notes, numbered from 12 on, and runs the emission as batch 15. The result belongs to
  // the component, so the reference is good only until SetUp replaces that component.
  TNFSeEmiteResponse& Emitir(int notas = 1) {
    for (int i = 0; i < notas; ++i) C->NotasFiscais().New()->NFSe() = NotaEL(std::to_string(12 + i));
    TNFSeEmiteResponse& r = C->WebService().Emite;
    // Has to come before the number is set, since clearing afterwards would wipe it.
    r.Clear();
    r.NumeroLote = "15";
    C->P().Emite();
    return r;
  }
  // Every file the exchanges saved, by name.
  std::map<std::string, std::string> Salvos() const {
    std::map<std::string, std::string> r;
    // No folder means nothing was saved; iterating over a path that does not exist would throw.
    if (!fs::exists(Pasta.Path("salvar"))) return r;
    for (const auto& e : fs::recursive_directory_iterator(Pasta.Path("salvar")))
      if (e.is_regular_file()) r[e.path().filename().string()] = tarvo::teste::ReadTestFile(e.path().string());
    return r;
  }

  inline static TStandInServer* Servidor = nullptr;
  tarvo::teste::TTempFolder Pasta;
  std::unique_ptr<TComponenteEL> C;
};

// Follows one emission from the result through the three requests to the files left on disk. The
// answers are scripted in the order of the session, so a request out of order would get the wrong
// one.
TEST_F(ProvedorELTest, EmissaoEmUmaSessao) {
  Servidor->SetAnswers({Login(), Lote(), Logout()});
  std::vector<TStatusZUReNFSe> estados;
  // Collects each status the component passes through; the first must be the opening of the
  // session and the last the idle one.
  C->SetOnStatusChange([&](TZUReDFe&) { estados.push_back(C->Status()); });
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  EXPECT_EQ(r.Protocolo, "PROT-881");
  EXPECT_EQ(r.NumeroLote, "15");
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 3, 10, 14, 6, 0));
  // The hash lasts as long as the session: after the logout the provider holds none.
  EXPECT_EQ(C->P().Hash(), "");
  EXPECT_EQ(estados.front(), TStatusZUReNFSe::stNFSeAbrirSessao);
  EXPECT_EQ(estados.back(), TStatusZUReNFSe::stNFSeIdle);

  // Stops the test here if the count is wrong, because the requests are then read by index.
  ASSERT_EQ(Servidor->RequestCount(), 3u);
  const std::string ns = "xmlns:el=\"" + std::string(TZUReNFSeProviderEL::NameSpaceLeiaute) + "\"";
  const char* operacoes[] = {"<el:autenticarContribuinte ", "<el:EnviarLoteRpsEnvio ", "<el:finalizarSessao "};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto req = Servidor->Request(i);
    SCOPED_TRACE(operacoes[i]);
    // The operation's element is the one that carries the prefix and declares the namespace; the
    // elements inside it are expected without a prefix.
    EXPECT_NE(req.Body.find(operacoes[i] + ns + ">"), std::string::npos) << req.Body;
    // The header must be present and empty. The fallback text tells that apart from a header that
    // was not sent.
    EXPECT_EQ(req.Header("SOAPAction").value_or("(ausente)"), "");
    EXPECT_EQ(req.ClientCertSubject, "");
    // Tests for the beginning only, so that a charset may follow the type.
    EXPECT_EQ(req.Header("Content-Type").value_or("").rfind("text/xml", 0), 0u);
  }
  const std::string login = Servidor->Request(0).Body;
  // The password is escaped in the element, and the CNPJ configured with its mask goes out as
  // digits.
  EXPECT_NE(login.find("<identificacaoPrestador>11222333000181</identificacaoPrestador><senha>S3nh@-EL&lt;9</senha>"),
            std::string::npos)
      << login;
  const std::string lote = Servidor->Request(1).Body;
  // The hash is the one the login's answer gave, and the batch travels as text inside CDATA rather
  // than as child elements.
  EXPECT_NE(lote.find("<identificacaoPrestador>11222333000181</identificacaoPrestador><hashIdentificador>" +
                      std::string(kHashEL) + "</hashIdentificador><arquivo><![CDATA[<LoteRps "),
            std::string::npos)
      << lote;
  EXPECT_NE(Servidor->Request(2).Body.find("<hashIdentificador>" + std::string(kHashEL) + "</hashIdentificador>"),
            std::string::npos);

  // The batch is the layout's document.
  const std::string documento = ExtrairTextoEntre(lote, "<![CDATA[", "]]>");
  // The function returns the errors it found as text, so an empty result means the document fits
  // the schema.
  EXPECT_EQ(ErrosDeSchema(documento, SchemaEL()), "");
  // The batch's Id is its number filled with zeros, with no series after it. QuantidadeRps counts
  // the notes, and the registration configured as 12.345-6 goes out as 123456.
  EXPECT_NE(documento.find("<Id>0000000000015</Id><NumeroLote>15</NumeroLote><QuantidadeRps>1</QuantidadeRps>"
                           "<IdentificacaoPrestador><CpfCnpj>11222333000181</CpfCnpj><IndicacaoCpfCnpj>2"
                           "</IndicacaoCpfCnpj><InscricaoMunicipal>123456</InscricaoMunicipal>"),
            std::string::npos)
      << documento;

  // The files of the session, none with the password or the hash.
  const auto salvos = Salvos();
  // The names begin with the batch number. Login, batch and logout must each have left files, or
  // the search for the password and hash below would pass with nothing to look at.
  for (const char* nome : {"15-abr-ses.xml", "15-abr-ses-soap.xml", "15-ret-abr.xml", "15-ret-abr-soap.xml",
                           "15-env-lot.xml", "15-env-lot-soap.xml", "15-fec-ses.xml", "15-ret-fec-soap.xml"})
    EXPECT_TRUE(salvos.contains(nome)) << nome;
  for (const auto& [nome, conteudo] : salvos) {
    SCOPED_TRACE(nome);
    // Looks for the part before the < alone, so the password would be found whether it had been
    // saved raw or escaped.
    EXPECT_EQ(conteudo.find("S3nh@"), std::string::npos) << conteudo;
    EXPECT_EQ(conteudo.find(kHashEL), std::string::npos) << conteudo;
  }
}

// A login that fails or is refused stops the emission with its error: no batch, no logout.
TEST_F(ProvedorELTest, LoginQueNaoAbreSessao) {
  // Each way of not getting a hash has its own error. A return without content gives X213, a
  // missing return X201, and a SOAP fault X999 under either HTTP status. A plain text gives an
  // error with no code, and a missing or blank password X120.
  const struct {
    const char* Nome;
    std::vector<TScriptedAnswer> Respostas;
    const char* Senha;
    std::vector<std::string> Erros;
    // One request means that the login was the last thing sent; zero means that the emission
    // stopped before reaching the server.
    std::size_t Pedidos;
  } casos[] = {
      {"recusado com mensagem",
       {RespostaEL("autenticarContribuinte", "<return><mensagens>E10 - Senha inválida - Verifique a senha</mensagens></return>")},
       kSenhaEL, {"E10"}, 1},
      {"sem hash", {RespostaEL("autenticarContribuinte", "<return></return>")}, kSenhaEL, {"X213"}, 1},
      {"sem return", {RespostaEL("autenticarContribuinte", "")}, kSenhaEL, {"X201"}, 1},
      {"falha SOAP sob HTTP 500", {TRespostaMunicipal::FaultSoap11("soap:Server", "indisponível")}, kSenhaEL, {"X999"}, 1},
      {"falha SOAP sob HTTP 200", {TRespostaMunicipal::FaultSoap11("soap:Server", "sessão recusada", 200)}, kSenhaEL,
       {"X999"}, 1},
      {"texto simples", {TScriptedAnswer::Text("Servico fora do ar", "text/plain", 200)}, kSenhaEL, {""}, 1},
      {"sem senha", {Login()}, "", {"X120"}, 0},
      {"senha em branco", {Login()}, "  ", {"X120"}, 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    // Set after SetUp, which builds a new component with the usual password.
    C->Configuracoes().Geral().Emitente().WSSenha = caso.Senha;
    Servidor->SetAnswers(caso.Respostas);
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Codigos(r), caso.Erros);
    EXPECT_EQ(Servidor->RequestCount(), caso.Pedidos);
    EXPECT_TRUE(r.Protocolo.empty());
    // A session that did not open must leave no hash behind, and the next check wants the status
    // back at idle.
    EXPECT_EQ(C->P().Hash(), "");
    EXPECT_EQ(C->Status(), TStatusZUReNFSe::stNFSeIdle);
  }
  // The refused login's message, split into its three parts.
  SetUp();
  // Uses the table's first row by its position, so that row has to stay first.
  Servidor->SetAnswers(casos[0].Respostas);
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Senha inválida");
  EXPECT_EQ(r.Erros.Items(0)->Correcao, "Verifique a senha");
}

// The batch's answer and the logout's errors are the emission's: the logout runs whatever the
// batch's fate, and Sucesso is decided after it.
TEST_F(ProvedorELTest, RespostasDoLoteEDoLogout) {
  // A refused logout fails the emission but does not erase what the batch obtained: the protocol
  // stays PROT-881 while Sucesso is false. In the row without return the protocol sits outside
  // that element and must be ignored, so Protocolo is empty and the error is X201.
  const struct {
    const char* Nome;
    TScriptedAnswer Lote;
    TScriptedAnswer Logout;
    std::vector<std::string> Erros;
    const char* Protocolo;
  } casos[] = {
      {"logout recusado", Lote(), RespostaEL("finalizarSessao", "<return><mensagens>S1 - Sessão inexistente</mensagens></return>"),
       {"S1"}, "PROT-881"},
      {"logout com falha sob HTTP 200", Lote(), TRespostaMunicipal::FaultSoap11("soap:Server", "erro", 200), {"X999"},
       "PROT-881"},
      {"logout vazio", Lote(), TRespostaMunicipal::Soap11(""), {"X201"}, "PROT-881"},
      {"lote com falha sob HTTP 200", TRespostaMunicipal::FaultSoap11("soap:Client", "lote inválido", 200), Logout(),
       {"X999"}, ""},
      {"lote sem return", RespostaEL("EnviarLoteRpsEnvio", "<numeroProtocolo>9</numeroProtocolo>"), Logout(), {"X201"},
       ""},
      {"lote vazio", TRespostaMunicipal::Soap11(""), Logout(), {"X201"}, ""},
      {"lote recusado",
       RespostaEL("EnviarLoteRpsEnvio",
                  "<return><mensagens><mensagens>L1 - CNPJ inválido - Corrija - Veja o manual</mensagens></mensagens>"
                  "<mensagens>L2 - Sem RPS</mensagens><mensagens>Texto solto</mensagens></return>"),
       Logout(), {"L1", "L2", ""}, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    // The login always works here; the row decides what the batch and the logout answer.
    Servidor->SetAnswers({Login(), caso.Lote, caso.Logout});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Codigos(r), caso.Erros);
    EXPECT_EQ(r.Protocolo, caso.Protocolo);
    // Three requests in each row show that the logout was sent even when the batch failed.
    EXPECT_EQ(Servidor->RequestCount(), 3u);
    EXPECT_EQ(C->P().Hash(), "");
  }
  // Four parts keep the first two; a text without " - " is the description.
  SetUp();
  // Takes the refused batch by its index in the table; a row added before it would shift that
  // index.
  Servidor->SetAnswers({Login(), casos[6].Lote, Logout()});
  TNFSeEmiteResponse& r = Emitir();
  // The first message is wrapped in a second mensagens element and still counts once, so the
  // answer gives three errors.
  ASSERT_EQ(r.Erros.Count(), 3);
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "CNPJ inválido");
  // The third part, Corrija, is not used as the correction when a fourth part follows it.
  EXPECT_EQ(r.Erros.Items(0)->Correcao, "");
  EXPECT_EQ(r.Erros.Items(1)->Descricao, "Sem RPS");
  EXPECT_EQ(r.Erros.Items(2)->Descricao, "Texto solto");
}

// Six notes are more than a batch takes: refused before the batch is sent, the session opened
// and closed around it.
TEST_F(ProvedorELTest, LoteDeSeisNotas) {
  // Only the login and the logout are scripted, because no batch request may be sent.
  Servidor->SetAnswers({Login(), Logout()});
  TNFSeEmiteResponse& r = Emitir(6);
  EXPECT_EQ(Codigos(r), std::vector<std::string>{"X003"});
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  // The second request is already the logout: the session is closed even though the batch was
  // never sent.
  EXPECT_NE(Servidor->Request(1).Body.find("finalizarSessao"), std::string::npos);
}

// Only return's text is taken as the message: escaped or as markup, the words of a message
// keep the characters they escape.
TEST_F(ProvedorELTest, SoOConteudoDeReturnViraDocumento) {
  // The message holds escaped characters of its own. In the escaped row they are escaped twice,
  // &lt; becoming &amp;lt;, so the text of return has to be decoded once to become a document and
  // the message once more when it is read. All three forms must end as the same words.
  const std::string mensagem = "<mensagens>E1 - Valor &lt;b&gt; &amp; c - Corrija</mensagens>";
  const struct {
    const char* Nome;
    std::string Retorno;
  } casos[] = {
      {"marcação", "<return>" + mensagem + "</return>"},
      {"escapado", "<return>" + EscaparValorXml(mensagem) + "</return>"},
      {"em CDATA", "<return><![CDATA[" + mensagem + "]]></return>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The component is kept from row to row here, as a consultation adds no notes; clearing the
    // response below is enough.
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaEL("ConsultarSituacaoLoteRpsEnvio", caso.Retorno)});
    TNFSeConsultaSituacaoResponse& r = C->WebService().ConsultaSituacao;
    r.Clear();
    r.Protocolo = "PROT-881";
    C->P().ConsultaSituacao();
    ASSERT_EQ(r.Erros.Count(), 1) << r.ArquivoRetorno << "\n" << r.EnvelopeRetorno;
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "E1");
    // The characters arrive decoded, and the third part of the message, Corrija, is not in the
    // description.
    EXPECT_EQ(r.Erros.Items(0)->Descricao, "Valor <b> & c");
  }
}

// The code returned is kept as it came and a description is added to it. An unknown code, 9 here,
// takes the description of code 1 and is still a successful consultation.
TEST_F(ProvedorELTest, SituacaoDoLote) {
  const struct {
    const char* Situacao;
    const char* Descricao;
  } casos[] = {{"1", "Lote Não Processado"},
               {"2", "Lote Processado com Erro"},
               {"3", "Lote Processado com Aviso"},
               {"4", "Lote Processado com Sucesso"},
               {"9", "Lote Não Processado"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Situacao);
    Servidor->SetAnswers({RespostaEL("ConsultarSituacaoLoteRpsEnvio",
                                     std::string("<return><numeroLote>15</numeroLote><situacaoLoteRps>") +
                                         caso.Situacao + "</situacaoLoteRps></return>")});
    TNFSeConsultaSituacaoResponse& r = C->WebService().ConsultaSituacao;
    r.Clear();
    r.Protocolo = "PROT-881";
    C->P().ConsultaSituacao();
    EXPECT_TRUE(r.Sucesso);
    // The request was made with the protocol alone, so this number can only come from the answer.
    EXPECT_EQ(r.NumeroLote, "15");
    EXPECT_EQ(r.Situacao, caso.Situacao);
    EXPECT_EQ(r.DescSituacao, caso.Descricao);
  }
}

// The system knows the issuer by its CNPJ and web-service password: every operation asks for the
// password before anything is sent, none for a user name.
TEST_F(ProvedorELTest, CredenciaisDoEmissor) {
  // An empty user name is accepted and the request goes out. A password that is empty or just a
  // blank is refused, even when a user name is given.
  const struct {
    const char* Nome;
    const char* Usuario;
    const char* Senha;
    std::vector<std::string> Erros;
    std::size_t Pedidos;
  } casos[] = {
      {"sem usuário", "", kSenhaEL, {}, 1},
      {"sem senha", "ipm.usuario", "", {"X120"}, 0},
      {"senha em branco", "", " ", {"X120"}, 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    C->Configuracoes().Geral().Emitente().WSUser = caso.Usuario;
    C->Configuracoes().Geral().Emitente().WSSenha = caso.Senha;
    Servidor->SetAnswers({RespostaEL("ConsultarSituacaoLoteRpsEnvio",
                                     "<return><numeroLote>15</numeroLote><situacaoLoteRps>4</situacaoLoteRps></return>")});
    TNFSeConsultaSituacaoResponse& r = C->WebService().ConsultaSituacao;
    r.Clear();
    r.Protocolo = "PROT-881";
    C->P().ConsultaSituacao();
    EXPECT_EQ(Codigos(r), caso.Erros);
    // Success is expected exactly where the row lists no error.
    EXPECT_EQ(r.Sucesso, caso.Erros.empty());
    EXPECT_EQ(Servidor->RequestCount(), caso.Pedidos);
  }
}

// An answer in Windows-1252 is read in that code page.
TEST_F(ProvedorELTest, RespostaEmWindows1252) {
  // Written out in full instead of with the helpers, because the code page has to be in the XML
  // declaration. The response element is called R, no operation's name, and its return is still
  // read.
  const std::string corpo = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><soap:Envelope xmlns:soap=\""
                            "http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ns2:R " + kNsResposta +
                            "><return><mensagens>E2 - Não há lote</mensagens></return></ns2:R></soap:Body></soap:Envelope>";
  // Turns the text into real Windows-1252 bytes, where each accented letter is a single byte, and
  // names the code page in the header as well. Read as UTF-8, those bytes would not give the
  // accented words expected below.
  Servidor->SetAnswers({TScriptedAnswer::Text(Utf8ToWin1252(corpo), "text/xml; charset=windows-1252")});
  TNFSeConsultaSituacaoResponse& r = C->WebService().ConsultaSituacao;
  r.Clear();
  r.Protocolo = "PROT-881";
  C->P().ConsultaSituacao();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Não há lote");
}

// The batch's consultation stores each returned note in the note of its RPS, as the NFS-e
// composed from that RPS, and summarises all of them.
TEST_F(ProvedorELTest, ConsultaDoLoteGuardaAsNotas) {
  // Three notes, 12 to 14, with their XML already generated: the NFS-e is composed from the RPS,
  // so that has to exist before the consultation.
  for (int i = 0; i < 3; ++i) {
    TNotaFiscal* n = C->NotasFiscais().New();
    n->NFSe() = NotaEL(std::to_string(12 + i));
    n->GerarXML();
  }
  std::string itens;
  // The answer lists the notes in reverse, RPS 14 first. A match by position would give note 12
  // the number 902, so the test passes only if the notes are matched by rpsNumero.
  for (int i = 2; i >= 0; --i)
    itens += "<nfeRpsNotaFiscal><idNota>ID-NOTA-000000" + std::to_string(i) + "</idNota><idRps>R" + std::to_string(i) +
             "</idRps><numero>90" + std::to_string(i) + "</numero><dataProcessamento>2026-03-10T15:00:00"
             "</dataProcessamento><situacao>1</situacao><rpsNumero>" + std::to_string(12 + i) + "</rpsNumero>"
             "</nfeRpsNotaFiscal>";
  Servidor->SetAnswers({RespostaEL("ConsultarLoteRpsEnvio", "<return><notasFiscais>" + itens + "</notasFiscais></return>")});
  TNFSeConsultaLoteRpsResponse& r = C->WebService().ConsultaLoteRps;
  r.Clear();
  r.Protocolo = "PROT-881";
  C->P().ConsultaLoteRps();
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  ASSERT_EQ(r.Resumos.Count(), 3);
  // The summaries keep the order of the answer, so the first one is NFS-e 902 of RPS 14, which is
  // the last note in the component.
  EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "902");
  EXPECT_EQ(r.Resumos.Items(0)->NumeroRps, "14");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TNotaFiscal& n = *C->NotasFiscais().Items(i);
    EXPECT_TRUE(n.Confirmada());
    // In the component's order the numbers are 900, 901 and 902, each on the note whose RPS it
    // answers.
    EXPECT_EQ(n.NFSe().Numero, "90" + std::to_string(i));
    EXPECT_EQ(n.NFSe().CodigoVerificacao, "ID-NOTA-000000" + std::to_string(i));
    // The answer says nothing of the provider, so this name shows that the RPS's groups went into
    // the stored NFS-e.
    EXPECT_EQ(n.NFSe().Prestador.RazaoSocial, "Prestadora & Filhos Ltda");
    EXPECT_TRUE(fs::exists(n.NomeArq())) << n.NomeArq();
  }
  // Both the CNPJ and the protocol go without a prefix inside the prefixed operation, the CNPJ as
  // digits only.
  const std::string pedido = Servidor->Request(0).Body;
  EXPECT_NE(pedido.find("<el:ConsultarLoteRpsEnvio xmlns:el=\"" + std::string(TZUReNFSeProviderEL::NameSpaceLeiaute) +
                        "\"><identificacaoPrestador>11222333000181</identificacaoPrestador><numeroProtocolo>PROT-881"
                        "</numeroProtocolo></el:ConsultarLoteRpsEnvio>"),
            std::string::npos)
      << pedido;

  // Without items, the note of the returned number; without a number either, no NFS-e.
  Servidor->SetAnswers({RespostaEL("ConsultarLoteRpsEnvio", "<return><situacao>1</situacao></return>")});
  // The response object is used again, so it has to be cleared of the summaries and the success of
  // the first consultation.
  r.Clear();
  r.Protocolo = "PROT-881";
  C->P().ConsultaLoteRps();
  EXPECT_EQ(Codigos(r), std::vector<std::string>{"X203"});
}

// What each consultation and the cancellation send, and the value each needs.
TEST_F(ProvedorELTest, PedidosDasConsultasEDoCancelamento) {
  const std::string ns = "xmlns:el=\"" + std::string(TZUReNFSeProviderEL::NameSpaceLeiaute) + "\"";
  const std::string prestador = "<identificacaoPrestador>11222333000181</identificacaoPrestador>";
  const struct {
    const char* Nome;
    // Fills the response object and runs the operation. With true it gives the value the operation
    // needs, with false it leaves that value empty; the response is returned as its base type so
    // that one loop can check them all.
    std::function<TNFSeWebserviceResponse&(TComponenteEL&, bool)> Executar;
    std::string Pedido;
    // The error expected when the needed value is empty: X102 for the RPS number, X108 for the
    // NFS-e number and X101 for the protocol.
    const char* Falta;
  } casos[] = {
      {"RPS",
       [](TComponenteEL& c, bool com) -> TNFSeWebserviceResponse& {
         auto& r = c.WebService().ConsultaNFSeporRps;
         r.Clear();
         r.NumeroRps = com ? "12" : "";
         c.P().ConsultaNFSeporRps();
         return r;
       },
       "<el:ConsultarNfseRpsEnvio " + ns + "><identificacaoRps>12</identificacaoRps>" + prestador +
           "</el:ConsultarNfseRpsEnvio>",
       "X102"},
      {"NFS-e por número",
       [](TComponenteEL& c, bool com) -> TNFSeWebserviceResponse& {
         auto& r = c.WebService().ConsultaNFSe;
         r.Clear();
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
         r.InfConsultaNFSe.NumeroIniNFSe = com ? "901" : "";
         c.P().ConsultaNFSe();
         return r;
       },
       "<el:ConsultarNfseEnvio " + ns + ">" + prestador + "<numeroNfse>901</numeroNfse></el:ConsultarNfseEnvio>", "X108"},
      {"cancelamento",
       [](TComponenteEL& c, bool com) -> TNFSeWebserviceResponse& {
         auto& r = c.WebService().CancelaNFSe;
         r.Clear();
         r.InfCancelamento.NumeroNFSe = com ? "901" : "";
         // The reason has no place in the expected request, which carries just the issuer and the
         // number of the note.
         r.InfCancelamento.MotCancelamento = "Erro & omissão";
         c.P().CancelaNFSe();
         return r;
       },
       "<el:CancelarNfseEnvio " + ns + ">" + prestador + "<numeroNfse>901</numeroNfse></el:CancelarNfseEnvio>", "X108"},
      {"situação",
       [](TComponenteEL& c, bool com) -> TNFSeWebserviceResponse& {
         auto& r = c.WebService().ConsultaSituacao;
         r.Clear();
         // The & shows that the value is escaped on its way into the request, as P&amp;1.
         r.Protocolo = com ? "P&1" : "";
         c.P().ConsultaSituacao();
         return r;
       },
       "<el:ConsultarSituacaoLoteRpsEnvio " + ns + ">" + prestador +
           "<numeroProtocolo>P&amp;1</numeroProtocolo></el:ConsultarSituacaoLoteRpsEnvio>",
       "X101"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Servidor->ClearRequests();
    // One answer does for the four operations, since the response element's name is not looked at.
    // It speaks of RPS 99, and the component holds no note at all, yet the operations must
    // succeed.
    Servidor->SetAnswers({RespostaEL("R", "<return><numero>901</numero><rpsNumero>99</rpsNumero></return>")});
    TNFSeWebserviceResponse& r = caso.Executar(*C, true);
    EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
    EXPECT_EQ(r.ArquivoEnvio, caso.Pedido);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    // The request must be the whole content of the envelope's Body, with nothing before or after
    // it.
    EXPECT_NE(Servidor->Request(0).Body.find("<soapenv:Body>" + caso.Pedido + "</soapenv:Body>"), std::string::npos);
    // This is the same response object as r, cleared and filled again, so everything about the
    // first run has to be checked before this line.
    TNFSeWebserviceResponse& sem = caso.Executar(*C, false);
    EXPECT_EQ(Codigos(sem), std::vector<std::string>{caso.Falta});
    // The count is still one: the second run was refused before anything was sent.
    EXPECT_EQ(Servidor->RequestCount(), 1u);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
