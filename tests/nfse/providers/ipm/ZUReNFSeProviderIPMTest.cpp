// IPM 1.00 and 1.01 against the municipal stand-in over https: the form of each version, the
// credentials that go to https only and never into the saved files, the address of each
// operation, the answers in XML, JSON, HTML or text, the notes the answers store (and those they
// must not), and the requests of the consultations and the cancellation, signed where the city
// asks.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dfe/base/Base64.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/ipm/IPMTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using CP = TClasseProprio;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;

// The body is written in UTF-8 in the source and goes out as Windows-1252 bytes under an
// ISO-8859-1 label. The two sets agree on the accented letters the tests use, so "inválido" must
// come back intact. A character such as the euro sign, which ISO-8859-1 lacks, would not fit the
// label.
TScriptedAnswer RespostaIPM(const std::string& xml, const std::string& declaracao =
                                                        "<?xml version='1.0' encoding='iso-8859-1'?>") {
  return TScriptedAnswer::Text(Utf8ToWin1252(declaracao + xml), "text/xml; charset=ISO-8859-1");
}

// The answer to a sending without the note's document: its data at the root.
const std::string kRespostaCurta =
    "<retorno>\r  <mensagem>\r    <codigo>00001 - Sucesso</codigo>\r  </mensagem>\r  <numero_nfse>2994</numero_nfse>"
    "<serie_nfse>1</serie_nfse><data_nfse>01/08/2019</data_nfse><hora_nfse>14:28:29</hora_nfse>"
    "<situacao_codigo_nfse>1</situacao_codigo_nfse><link_nfse>https://nfse.teste/imp.php?codauten=0182&amp;x=1"
    "</link_nfse><cod_verificador_autenticidade>0182910023252403</cod_verificador_autenticidade>"
    "<codigo_html>&lt;!DOCTYPE html&gt;&lt;html&gt;&lt;body&gt;Nota&lt;/body&gt;&lt;/html&gt;</codigo_html></retorno>";

// Takes the codes in list order, so one comparison checks how many events there are, which ones
// and in what order. An empty list gives an empty vector, which is how the cases say that nothing
// was reported.
std::vector<std::string> Codigos(const TNFSeEventoCollection& l) {
  std::vector<std::string> c;
  for (int i = 0; i < l.Count(); ++i) c.push_back(l.Items(i)->Codigo);
  return c;
}

// The server is shared by the whole suite, while the folder and the component belong to one test.
// A test that needs a fresh start halfway calls SetUp or Usar again, which replaces the component
// and empties the server's request log but keeps the folder, so saved files of earlier steps stay
// there.
class ProvedorIPMTest : public ::testing::Test {
protected:
  // The client certificate is optional at the server, so the handshake succeeds with or without
  // one. The tests then read ClientCertSubject to learn whether the component presented it; a
  // server that demanded one could not show the difference.
  static void SetUpTestSuite() {
    tarvo::teste::TStandInOptions o;
    o.ClientCertificate = "optional";
    Servidor = new TStandInServer({}, o);
  }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  void SetUp() override { Usar(CP::TZUReNFSeProviderIPM); }
  // Builds a new component for the class, parameters, version and path given. The old component is
  // destroyed here, so references to its responses or notes must be taken again afterwards.
  void Usar(TClasseProvedorNFSe classe, const std::string& parametros = "", TVersaoNFSe versao = TVersaoNFSe::ve100,
            const std::string& caminho = "/ipm") {
    // Without this, Request(0) and RequestCount() would still speak of the requests made before
    // the switch.
    Servidor->ClearRequests();
    C = NovoComponenteIPM(Pasta, Servidor->URL(caminho), classe, parametros, versao);
  }
  // Scripts the answer, runs one sending and hands back the component's own response object, not a
  // copy: a second call on the same component overwrites what the first returned. NotaIPM is added
  // only to an empty list, so a test may put its own notes in beforehand.
  TNFSeEmiteResponse& Emitir(const TScriptedAnswer& resposta) {
    Servidor->SetAnswers({resposta});
    if (C->NotasFiscais().Count() == 0) C->NotasFiscais().New()->NFSe() = NotaIPM();
    TNFSeEmiteResponse& r = C->WebService().Emite;
    // The same object carries the input of the operation and its outcome, so it is cleared first
    // and the lot number and mode are set after.
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = TmodoEnvio::meAutomatico;  // as the component sends: the provider's unit mode
    C->P().Emite();
    return r;
  }
  // Reads every regular file below "salvar", at any depth, into a map from bare file name to
  // content. Two files of the same name in different subfolders would leave only the one read
  // last, and the iterator throws if the folder does not exist.
  std::map<std::string, std::string> Salvos() const {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(Pasta.Path("salvar")))
      if (e.is_regular_file()) r[e.path().filename().string()] = tarvo::teste::ReadTestFile(e.path().string());
    return r;
  }

  inline static TStandInServer* Servidor = nullptr;
  // Declared before the component so that it is destroyed after it: the folder outlives the object
  // that writes there.
  tarvo::teste::TTempFolder Pasta;
  std::unique_ptr<TComponenteIPM> C;
};

// 1.00: the form of login, senha and the file f1; the NFS-e of a short answer goes into the
// note sent, whose RPS gains the NFS-e's data.
TEST_F(ProvedorIPMTest, EmissaoPeloFormulario) {
  TNFSeEmiteResponse& r = Emitir(RespostaIPM(kRespostaCurta));
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  // The answer carries code and text in one element, "00001 - Sucesso". It is split at the dash
  // into the code 00001 and the description Sucesso, and that code counts as an alert, not an
  // error.
  EXPECT_EQ(Codigos(r.Alertas), std::vector<std::string>{"00001"});
  EXPECT_EQ(r.Alertas.Items(0)->Descricao, "Sucesso");
  EXPECT_EQ(r.NumeroNota, "2994");
  EXPECT_EQ(r.Protocolo, "0182910023252403");
  // Date and time come in separate elements and are joined, with the day first: 01/08/2019 and
  // 14:28:29 give 1 August 2019, not 8 January.
  EXPECT_EQ(r.Data, EncodeDateTime(2019, 8, 1, 14, 28, 29));
  // The link arrives with &amp;amp; as XML demands and must be unescaped once, to a plain
  // ampersand before x=1.
  EXPECT_EQ(r.Link, "https://nfse.teste/imp.php?codauten=0182&x=1");
  EXPECT_NE(r.HtmlRetorno.find("<!DOCTYPE html>"), std::string::npos);
  ASSERT_EQ(r.Resumos.Count(), 1);
  const TNotaFiscal& nota = *C->NotasFiscais().Items(0);
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_EQ(nota.NFSe().Numero, "2994");
  EXPECT_EQ(nota.NFSe().CodigoVerificacao, "0182910023252403");
  // The short answer names no RPS, so the number 15 can only come from the note sent: storing the
  // NFS-e's data must not wipe the note's identification.
  EXPECT_EQ(nota.NFSe().IdentificacaoRps.Numero, "15");
  EXPECT_TRUE(fs::exists(nota.NomeArq())) << nota.NomeArq();
  EXPECT_EQ(r.Resumos.Items(0)->NomeArq, nota.NomeArq());

  // Fatal on purpose, since the request is read by index just below.
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto req = Servidor->Request(0);
  EXPECT_EQ(req.Path, "/ipm?eletron=1");
  const std::string tipo = req.Header("Content-Type").value_or("");
  EXPECT_TRUE(tipo.starts_with("multipart/form-data; boundary=\"")) << tipo;
  EXPECT_NE(tipo.find("_Synapse_boundary\""), std::string::npos) << tipo;
  // An empty subject means the component offered no certificate, although the server would have
  // taken one: without signing, login and password are the only identification.
  EXPECT_EQ(req.ClientCertSubject, "");
  const auto partes = tarvo::teste::PartesMultipart(req);
  ASSERT_EQ(partes.size(), 3u);
  // The parts are compared by position, so their order counts as well as their names: login,
  // senha, then the file.
  const char* nomes[] = {"name=\"login\"", "name=\"senha\"", "name=\"f1\"; filename=\"15-ger-nfse.xml\""};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_FALSE(partes[i].Headers.empty());
    EXPECT_NE(partes[i].Headers[0].second.find(nomes[i]), std::string::npos) << partes[i].Headers[0].second;
  }
  EXPECT_EQ(partes[0].Content, kUsuarioIPM);
  EXPECT_EQ(partes[1].Content, kSenhaIPM);
  ASSERT_EQ(partes[2].Headers.size(), 2u);
  EXPECT_EQ(partes[2].Headers[1].second, "text/xml");
  // The identifier ends in the RPS number and series of NotaIPM, 15 and A joined by a dot. The
  // check on the start of the content also shows that no XML declaration and no Id attribute
  // precede it in 1.00.
  EXPECT_TRUE(partes[2].Content.starts_with("<nfse><identificador>nfseh_15.A</identificador><nfse_teste>1</nfse_teste>"))
      << partes[2].Content;

  // The saved copies of the exchange: the form without the password.
  const auto salvos = Salvos();
  // Proves that the form was saved and still has its senha part. Without this the search below
  // would pass just as well on an empty folder.
  ASSERT_TRUE(salvos.contains("15-ger-nfse-soap.txt"));
  EXPECT_NE(salvos.at("15-ger-nfse-soap.txt").find("name=\"senha\""), std::string::npos);
  // The password holds an ampersand, so it could reach a file in two spellings: raw, or escaped as
  // S3nh@-IPM&amp;amp;9. Each saved file is searched for both.
  for (const auto& [nome, conteudo] : salvos) {
    SCOPED_TRACE(nome);
    EXPECT_EQ(conteudo.find(kSenhaIPM), std::string::npos);
    EXPECT_EQ(conteudo.find(EscaparValorXml(kSenhaIPM)), std::string::npos);
  }
}

// 1.01: the file alone, the issuer's Basic authorisation, no client certificate.
TEST_F(ProvedorIPMTest, Emissao101ComAutenticacaoBasica) {
  Usar(CP::TZUReNFSeProviderIPM101, "", TVersaoNFSe::ve101);
  TNFSeEmiteResponse& r = Emitir(RespostaIPM(kRespostaCurta));
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  const auto req = Servidor->Request(0);
  // The expected header encodes the password in Windows-1252 before the Base64 step. With the
  // ASCII password used here the conversion changes no byte; it would matter for one with accents.
  EXPECT_EQ(req.Header("Authorization").value_or(""),
            "Basic " + EncodeBase64(std::string(kUsuarioIPM) + ":" + Utf8ToWin1252(kSenhaIPM)));
  EXPECT_EQ(req.ClientCertSubject, "");
  const auto partes = tarvo::teste::PartesMultipart(req);
  ASSERT_EQ(partes.size(), 1u);
  // Here the root carries an Id with the RPS number, unlike the bare nfse root of the 1.00 form.
  EXPECT_NE(partes[0].Content.find("<nfse Id=\"15\">"), std::string::npos) << partes[0].Content;
  EXPECT_EQ(req.Body.find(kSenhaIPM), std::string::npos);
  // 1.01 has no consultation by RPS.
  try {
    // An operation the version lacks is reported by an exception, not by an entry in the
    // response's error list. ADD_FAILURE does not throw, so it marks the test as failed without
    // falling into the catch.
    C->WebService().ConsultaNFSeporRps.NumeroRps = "15";
    C->P().ConsultaNFSeporRps();
    ADD_FAILURE() << "nada foi levantado";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Serviço Consultar NFSe Por RPS não implementado para este provedor.");
  }
}

// The login and the password never go to an address that is not https; without them nothing
// is built either.
TEST_F(ProvedorIPMTest, CredenciaisSoPorHttps) {
  // This server has a good answer ready, so a request that slipped through would be served and
  // counted, and the sending would not end in the expected error.
  TStandInServer http({RespostaIPM(kRespostaCurta)}, tarvo::teste::TStandInOptions::Plain());
  for (TClasseProvedorNFSe classe : {TClasseProvedorNFSe(CP::TZUReNFSeProviderIPM), TClasseProvedorNFSe(CP::TZUReNFSeProviderIPM101)}) {
    SCOPED_TRACE(classe.Nome());
    // Usar is not called here because it takes its address from the https server. For the same
    // reason the answer that Emitir scripts goes to a server this component does not know.
    C = NovoComponenteIPM(Pasta, http.URL("/ipm"), classe);
    TNFSeEmiteResponse& r = Emitir(RespostaIPM(kRespostaCurta));
    EXPECT_EQ(Codigos(r.Erros), std::vector<std::string>{"X999"});
    EXPECT_NE(r.Erros.Items(0)->Descricao.find("deve ser https"), std::string::npos) << r.Erros.Items(0)->Descricao;
    // The error alone could also arise after a connection; the zero shows that the refusal came
    // before anything left.
    EXPECT_EQ(http.RequestCount(), 0u);
  }
  // Puts the component back on the https address, so that the empty password is the only thing
  // wrong in the next sending and X120 can be laid to it.
  SetUp();
  C->Configuracoes().Geral().Emitente().WSSenha = "";
  TNFSeEmiteResponse& r = Emitir(RespostaIPM(kRespostaCurta));
  EXPECT_EQ(Codigos(r.Erros), std::vector<std::string>{"X120"});
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(ProvedorIPMTest, EnderecoDeCadaOperacao) {
  // With no parameter and no query in the address, each kind of operation gets its own: eletron=1
  // to send, formato_saida=2 to consult. ParametroExtra replaces both with one value, "nenhum"
  // adds nothing, and an address that already has a query is used as it stands, for instance
  // /ws?pg=rest for both.
  const struct {
    const char* Parametros;
    const char* Caminho;
    const char* Envio;
    const char* Consulta;
  } casos[] = {
      {"", "/ipm", "/ipm?eletron=1", "/ipm?formato_saida=2"},
      {"ParametroExtra:eletron=1", "/ipm", "/ipm?eletron=1", "/ipm?eletron=1"},
      {"ParametroExtra:nenhum", "/ipm", "/ipm", "/ipm"},
      {"", "/ws?pg=rest", "/ws?pg=rest", "/ws?pg=rest"},
      {"", "/nfw_import_upload.php?eletron=1", "/nfw_import_upload.php?eletron=1", "/nfw_import_upload.php?eletron=1"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.Parametros) + " " + caso.Caminho);
    Usar(CP::TZUReNFSeProviderIPM, caso.Parametros, TVersaoNFSe::ve100, caso.Caminho);
    Emitir(RespostaIPM(kRespostaCurta));
    // The consultation follows the sending on the same component, so its request is the second in
    // the log. Its outcome is not looked at, only the address.
    TNFSeConsultaLoteRpsResponse& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.Protocolo = "0182910023252403";
    C->P().ConsultaLoteRps();
    ASSERT_EQ(Servidor->RequestCount(), 2u);
    EXPECT_EQ(Servidor->Request(0).Path, caso.Envio);
    EXPECT_EQ(Servidor->Request(1).Path, caso.Consulta);
  }
}

// Every form the system answers in is one message list: JSON, an HTML page, a line of text,
// XML; code 00001 an alert. A sending that issued nothing leaves its note unconfirmed.
TEST_F(ProvedorIPMTest, RespostasDoEnvio) {
  // Numeric codes are brought to five digits, so 1 becomes 00001 and 123 becomes 00123. HTML and
  // plain text have no code and get 999, with the page's title and body text joined by a space.
  // X201 and X203 come from the component itself: an answer without a usable return, and a success
  // message without a note.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    std::vector<std::string> Erros;
    std::vector<std::string> Alertas;
    const char* Descricao;  // of the first error, else of the first alert
  } casos[] = {
      {"JSON de sucesso sem nota", TScriptedAnswer::Text("{\"retorno\":{\"code\":1,\"msg\":\"Nota recebida\"}}", "application/json"),
       {"X203"}, {"00001"}, "Não foi retornado nenhuma NFSe."},
      {"JSON de erro", TScriptedAnswer::Text("{\"retorno\":{\"code\":\"123\",\"msg\":\"Cadastro &amp; senha\"}}", "application/json"),
       {"00123"}, {}, "Cadastro & senha"},
      {"JSON sem retorno", TScriptedAnswer::Text("{\"erro\":\"x\",\"b\":\"y\"}", "application/json"), {"X201"}, {},
       "WebService retornou um XML vazio."},
      {"página HTML", TScriptedAnswer::Text("<html><head><title>Erro</title></head><body><h1>Acesso negado</h1></body></html>",
                                            "text/html"),
       {"999"}, {}, "Erro Acesso negado"},
      {"texto simples", TScriptedAnswer::Text("Usuario ou senha invalidos", "text/plain"), {"999"}, {},
       "Usuario ou senha invalidos"},
      {"mensagem de erro com texto escapado",
       RespostaIPM("<retorno><mensagem><codigo>00045 - Valor &lt;0&gt; inválido &amp; recusado</codigo></mensagem></retorno>"),
       {"00045"}, {}, "Valor <0> inválido & recusado"},
      {"mensagem com seu texto", RespostaIPM("<retorno><mensagem><codigo>00046</codigo><Mensagem>Sem RPS</Mensagem></mensagem>"
                                             "</retorno>"),
       {"00046"}, {}, "Sem RPS"},
      {"documento sem nf",
       RespostaIPM("<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem><nfse><rps><nro_recibo_provisorio>15"
                   "</nro_recibo_provisorio></rps></nfse></retorno>"),
       {"X203"}, {"00001"}, "Não foi retornado nenhuma NFSe."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // A fresh component for each case, so that the list is empty again and the unconfirmed note at
    // the end is the one this case sent.
    SetUp();
    TNFSeEmiteResponse& r = Emitir(caso.Resposta);
    // False even where the service said 00001: the alert is kept, but the X203 beside it makes the
    // sending a failure.
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Codigos(r.Erros), caso.Erros);
    EXPECT_EQ(Codigos(r.Alertas), caso.Alertas);
    // The component's error comes first when there is one, so for a success without a note the
    // text compared is that of X203, not "Nota recebida".
    const TNFSeEventoCollection& l = r.Erros.Count() ? r.Erros : r.Alertas;
    if (l.Count()) {
      EXPECT_EQ(l.Items(0)->Descricao, caso.Descricao);
    }
    EXPECT_FALSE(C->NotasFiscais().Items(0)->Confirmada());
  }
}

// An answer with the notes' documents stores each in the note of its RPS; one of no note of the
// list becomes a note of its own, the others untouched.
TEST_F(ProvedorIPMTest, NotasDasRespostasCompletas) {
  // Builds one complete document from an RPS number and an NFS-e number. The verification code is
  // derived from the latter, so 3001 gives CV3001, and the amount uses a decimal comma as the
  // service does.
  auto documento = [](const std::string& rps, const std::string& numero) {
    return "<nfse><nf><numero_nfse>" + numero + "</numero_nfse><serie_nfse>1</serie_nfse><data_nfse>02/03/2026"
           "</data_nfse><hora_nfse>09:00:00</hora_nfse><cod_verificador_autenticidade>CV" + numero +
           "</cod_verificador_autenticidade><valor_total>1234,50</valor_total></nf><rps><nro_recibo_provisorio>" + rps +
           "</nro_recibo_provisorio><serie_recibo_provisorio>A</serie_recibo_provisorio></rps><prestador><cpfcnpj>"
           "11222333000181</cpfcnpj><cidade>8055</cidade></prestador></nfse>";
  };
  TNFSeEmiteResponse& r = Emitir(RespostaIPM("<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem>" +
                                             documento("15", "3001") + "</retorno>"));
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  // Still one note: the document's RPS 15 was matched to the note sent instead of being added
  // beside it.
  EXPECT_EQ(C->NotasFiscais().Count(), 1);
  EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().Numero, "3001");
  EXPECT_TRUE(C->NotasFiscais().Items(0)->Confirmada());

  // The consultation of an RPS the list does not hold.
  SetUp();
  C->NotasFiscais().New()->NFSe() = NotaIPM("15");
  // This answer is the bare nfse document, without the retorno root of the others, so the reading
  // must accept both shapes.
  Servidor->SetAnswers({RespostaIPM(documento("99", "3002"))});
  TNFSeConsultaNFSeporRpsResponse& c = C->WebService().ConsultaNFSeporRps;
  c.Clear();
  c.NumeroRps = "99";
  c.SerieRps = "1";
  C->P().ConsultaNFSeporRps();
  ASSERT_TRUE(c.Sucesso) << (c.Erros.Count() ? c.Erros.Items(0)->Descricao : "");
  ASSERT_EQ(C->NotasFiscais().Count(), 2);
  EXPECT_FALSE(C->NotasFiscais().Items(0)->Confirmada());
  // The note of RPS 15 was a bystander: it must neither be confirmed nor take the number 3002 of
  // the foreign document.
  EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().Numero, "");
  EXPECT_EQ(C->NotasFiscais().Items(1)->NFSe().Numero, "3002");
  EXPECT_EQ(C->NotasFiscais().Items(1)->NFSe().IdentificacaoRps.Numero, "99");
  EXPECT_EQ(Servidor->Request(0).Path, "/ipm?formato_saida=2");
  const auto partes = tarvo::teste::PartesMultipart(Servidor->Request(0));
  ASSERT_EQ(partes.size(), 3u);
  // The city goes out as 8055, the TOM code, although the component was configured with the code
  // 4202909.
  EXPECT_EQ(partes[2].Content,
            "<consulta_rps><cidade>8055</cidade><serie_rps>1</serie_rps><numero_rps>99</numero_rps></consulta_rps>");

  // A short answer of a number no note holds changes no note and says so.
  Servidor->SetAnswers({RespostaIPM(kRespostaCurta)});
  // The list now holds a note without a number and the note 3002, so 2994 matches neither. The
  // result is an alert, X802, placed after the service's own 00001, and the consultation still
  // counts as successful.
  TNFSeConsultaLoteRpsResponse& l = C->WebService().ConsultaLoteRps;
  l.Clear();
  l.Protocolo = "0182910023252403";
  C->P().ConsultaLoteRps();
  EXPECT_TRUE(l.Sucesso);
  EXPECT_EQ(Codigos(l.Alertas), (std::vector<std::string>{"00001", "X802"}));
  EXPECT_FALSE(C->NotasFiscais().Items(0)->Confirmada());
}

// The consultation by RPS in its short form: the data under rps, with the names of the older
// answers, go into the note of that RPS, whose RPS gains them; a cancellation answer's document
// without its data stores nothing.
TEST_F(ProvedorIPMTest, RespostasCurtasDaConsultaPorRpsEDoCancelamento) {
  TNotaFiscal* nota = C->NotasFiscais().New();
  nota->NFSe() = NotaIPM("15");
  // Gives the note its RPS XML before the consultation, so that there is a text for the answer's
  // data to be added to; XmlNfse is checked for it below.
  nota->GerarXML();
  // A second note, of RPS 16, shows that the data go by RPS number and do not spread to the rest
  // of the list.
  C->NotasFiscais().New()->NFSe() = NotaIPM("16");
  Servidor->SetAnswers({RespostaIPM("<retorno><rps><nro_recibo_provisorio>15</nro_recibo_provisorio><numero_nfe>77"
                                    "</numero_nfe><serie_nfe>2</serie_nfe><data_hora_conversao>05/03/2026 08:09:10"
                                    "</data_hora_conversao><codigo_autenticidade>AUT77</codigo_autenticidade>"
                                    "<situacao>Emitida</situacao></rps></retorno>")});
  TNFSeConsultaNFSeporRpsResponse& r = C->WebService().ConsultaNFSeporRps;
  r.Clear();
  r.NumeroRps = "15";
  r.SerieRps = "A";
  C->P().ConsultaNFSeporRps();
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  EXPECT_EQ(r.NumeroNota, "77");
  EXPECT_EQ(r.SerieNota, "2");
  EXPECT_EQ(r.Protocolo, "AUT77");
  EXPECT_EQ(r.DescSituacao, "Emitida");
  // One element holds both date and time here, again with the day first: 05/03/2026 08:09:10 is 5
  // March.
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 3, 5, 8, 9, 10));
  const TNotaFiscal& guardada = *C->NotasFiscais().Items(0);
  EXPECT_TRUE(guardada.Confirmada());
  EXPECT_EQ(guardada.NFSe().Numero, "77");
  EXPECT_EQ(guardada.NFSe().CodigoVerificacao, "AUT77");
  // The answer said numero_nfe, yet the stored XML has numero_nfse: the older names are turned
  // into the current ones on the way in.
  EXPECT_NE(guardada.XmlNfse().find("<numero_nfse>77</numero_nfse>"), std::string::npos);
  EXPECT_FALSE(C->NotasFiscais().Items(1)->Confirmada());

  // The message sits inside documentos/nfse instead of directly under the root. It must still be
  // found, and the document around it, which has no number, must not be taken for a note.
  Servidor->SetAnswers({RespostaIPM("<retorno><documentos><nfse><mensagem><codigo>00001 - Cancelada</codigo></mensagem>"
                                    "</nfse></documentos></retorno>")});
  TNFSeCancelaNFSeResponse& c = C->WebService().CancelaNFSe;
  c.Clear();
  c.InfCancelamento.NumeroNFSe = "77";
  c.InfCancelamento.SerieNFSe = "2";
  c.InfCancelamento.MotCancelamento = "Erro";
  C->P().CancelaNFSe();
  EXPECT_TRUE(c.Sucesso) << (c.Erros.Count() ? c.Erros.Items(0)->Descricao : "");
  EXPECT_EQ(Codigos(c.Alertas), std::vector<std::string>{"00001"});
}

// The consultations' messages, what each needs, and the kinds IPM does not serve refused
// before anything is sent.
TEST_F(ProvedorIPMTest, PedidosDasConsultas) {
  using TConsulta = std::function<void(TInfConsultaNFSe&)>;
  // Each case fills only the fields its kind of consultation uses, and gives either the exact
  // message expected or the error code of the refusal.
  const struct {
    const char* Nome;
    TVersaoNFSe Versao;
    TConsulta Preencher;
    const char* Mensagem;  // empty: refused with Erro
    const char* Erro;
  } casos[] = {
      {"por número 1.00", TVersaoNFSe::ve100,
       [](TInfConsultaNFSe& i) {
         i.tpConsulta = TtpConsulta::tcPorNumero;
         i.NumeroIniNFSe = "2994";
         i.SerieNFSe = "1";
         // Given with a dot to show that the message keeps the digits alone: 12.345 goes out as
         // 12345.
         i.CadEconomico = "12.345";
       },
       "<nfse><pesquisa><numero>2994</numero><serie>1</serie><cadastro>12345</cadastro></pesquisa></nfse>", ""},
      {"por número 1.01", TVersaoNFSe::ve101,
       [](TInfConsultaNFSe& i) {
         // Same data as the 1.00 case; what differs is the element of the series, serie_nfse here
         // and serie there.
         i.tpConsulta = TtpConsulta::tcPorNumero;
         i.NumeroIniNFSe = "2994";
         i.SerieNFSe = "1";
         i.CadEconomico = "12345";
       },
       "<nfse><pesquisa><numero>2994</numero><serie_nfse>1</serie_nfse><cadastro>12345</cadastro></pesquisa></nfse>", ""},
      {"por código de verificação", TVersaoNFSe::ve100,
       [](TInfConsultaNFSe& i) {
         i.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
         i.CodVerificacao = "01&82";
       },
       "<nfse><pesquisa><codigo_autenticidade>01&amp;82</codigo_autenticidade></pesquisa></nfse>", ""},
      {"por número sem cadastro", TVersaoNFSe::ve100,
       [](TInfConsultaNFSe& i) {
         // Number and series are there but the economic registration is not, which alone is enough
         // for X121.
         i.tpConsulta = TtpConsulta::tcPorNumero;
         i.NumeroIniNFSe = "2994";
         i.SerieNFSe = "1";
       },
       "", "X121"},
      {"por código sem código", TVersaoNFSe::ve100,
       [](TInfConsultaNFSe& i) { i.tpConsulta = TtpConsulta::tcPorCodigoVerificacao; }, "", "X117"},
      {"por faixa", TVersaoNFSe::ve100,
       [](TInfConsultaNFSe& i) {
         // Both ends of the range are filled, so X001 is due to the kind of consultation and not
         // to missing data.
         i.tpConsulta = TtpConsulta::tcPorFaixa;
         i.NumeroIniNFSe = "1";
         i.NumeroFinNFSe = "9";
       },
       "", "X001"},
      {"de serviço tomado", TVersaoNFSe::ve100, [](TInfConsultaNFSe& i) { i.tpConsulta = TtpConsulta::tcServicoTomado; },
       "", "X001"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Class and version must change together, since the component takes them as separate settings.
    Usar(caso.Versao == TVersaoNFSe::ve101 ? CP::TZUReNFSeProviderIPM101 : CP::TZUReNFSeProviderIPM, "", caso.Versao);
    Servidor->SetAnswers({RespostaIPM(kRespostaCurta)});
    TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
    r.Clear();
    caso.Preencher(r.InfConsultaNFSe);
    C->P().ConsultaNFSe();
    // Tests the first character: an empty string means that the consultation is expected to go
    // out, and any code that it must be refused.
    if (*caso.Erro) {
      EXPECT_EQ(Codigos(r.Erros), std::vector<std::string>{caso.Erro});
      // An answer was scripted for the refused cases too, so the zero count shows that no request
      // was made, not that the server stayed silent.
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    EXPECT_EQ(r.ArquivoEnvio, caso.Mensagem);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    EXPECT_EQ(Servidor->Request(0).Path, "/ipm?formato_saida=2");
    EXPECT_EQ(r.NumeroNota, "2994");
  }
}

// The cancellation or its request, every value escaped; signed in its root's Id "nota" when the
// city asks, as is the RPS of the sending.
TEST_F(ProvedorIPMTest, CancelamentoEAssinaturas) {
  // Holds an ampersand and both angle brackets, which would break the message if written
  // unescaped.
  const std::string motivo = "Erro & <duplicado>";
  // Without parameters the message is an nfse with situacao C, to which 1.01 adds the series.
  // SolicitarCancelamento, present with no value, turns it into a request with another root, the
  // issuer placed first and, where a substitute number is given, a substituta group.
  const struct {
    const char* Nome;
    const char* Parametros;
    TVersaoNFSe Versao;
    const char* Substituta;
    std::string Mensagem;
  } casos[] = {
      {"cancelamento 1.00", "", TVersaoNFSe::ve100, "",
       "<nfse><nf><numero>2994</numero><situacao>C</situacao><observacao>Erro &amp; &lt;duplicado&gt;</observacao></nf>"
       "<prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8055</cidade></prestador></nfse>"},
      {"cancelamento 1.01", "", TVersaoNFSe::ve101, "",
       "<nfse><nf><numero>2994</numero><serie_nfse>1</serie_nfse><situacao>C</situacao><observacao>Erro &amp; "
       "&lt;duplicado&gt;</observacao></nf><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8055</cidade>"
       "</prestador></nfse>"},
      {"pedido com substituta", "SolicitarCancelamento:", TVersaoNFSe::ve100, "3001",
       "<solicitacao_cancelamento><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8055</cidade></prestador>"
       "<documentos><nfse><numero>2994</numero><serie>1</serie><observacao>Erro &amp; &lt;duplicado&gt;</observacao>"
       "<substituta><numero>3001</numero><serie>1</serie></substituta></nfse></documentos></solicitacao_cancelamento>"},
      {"pedido sem substituta", "SolicitarCancelamento:", TVersaoNFSe::ve100, "",
       "<solicitacao_cancelamento><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8055</cidade></prestador>"
       "<documentos><nfse><numero>2994</numero><serie>1</serie><observacao>Erro &amp; &lt;duplicado&gt;</observacao>"
       "</nfse></documentos></solicitacao_cancelamento>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(caso.Versao == TVersaoNFSe::ve101 ? CP::TZUReNFSeProviderIPM101 : CP::TZUReNFSeProviderIPM, caso.Parametros,
         caso.Versao);
    Servidor->SetAnswers({RespostaIPM("<retorno><mensagem><codigo>00001 - Cancelada</codigo></mensagem></retorno>")});
    TNFSeCancelaNFSeResponse& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "2994";
    r.InfCancelamento.SerieNFSe = "1";
    r.InfCancelamento.MotCancelamento = motivo;
    r.InfCancelamento.NumeroNFSeSubst = caso.Substituta;
    // Set in every case, also where there is no substitute number: the group depends on the
    // number, and a series alone must not produce it.
    r.InfCancelamento.SerieNFSeSubst = "1";
    C->P().CancelaNFSe();
    EXPECT_EQ(r.ArquivoEnvio, caso.Mensagem);
    EXPECT_EQ(Servidor->Request(0).Path, "/ipm?eletron=1");
    EXPECT_EQ(Codigos(r.Alertas), std::vector<std::string>{"00001"});
  }
  // Without the reason, nothing goes.
  SetUp();
  // Number and series are filled, so the missing reason is the only cause left for X110.
  TNFSeCancelaNFSeResponse& r = C->WebService().CancelaNFSe;
  r.Clear();
  r.InfCancelamento.NumeroNFSe = "2994";
  r.InfCancelamento.SerieNFSe = "1";
  C->P().CancelaNFSe();
  EXPECT_EQ(Codigos(r.Erros), std::vector<std::string>{"X110"});
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // Signed where the city asks: the RPS and the cancellation, each verifying.
  Usar(CP::TZUReNFSeProviderIPM, "Assinar:AssRpsGerarNfse,AssCancelarNfse");
  // Asking for signatures also turns on the certificate for the connection, which the unsigned
  // 1.00 sending goes without.
  EXPECT_TRUE(C->P().ConfigGeral().UseCertificateHTTP);
  TNFSeEmiteResponse& e = Emitir(RespostaIPM(kRespostaCurta));
  ASSERT_TRUE(e.Sucesso) << (e.Erros.Count() ? e.Erros.Items(0)->Descricao : "");
  EXPECT_NE(e.ArquivoEnvio.find("<Signature"), std::string::npos);
  // The verifier returns the text of what went wrong, so an empty string means that the signature
  // holds. It is checked on the message as sent, since a change made after signing would break it.
  EXPECT_EQ(VerificarAssinaturaXmlsec(e.ArquivoEnvio, "nfse", true), "");
  EXPECT_NE(Servidor->Request(0).ClientCertSubject, "");
  Servidor->SetAnswers({RespostaIPM("<retorno><mensagem><codigo>00001 - Cancelada</codigo></mensagem></retorno>")});
  // The same component goes on, so the signing parameter given above applies to the cancellation
  // as well.
  TNFSeCancelaNFSeResponse& assinado = C->WebService().CancelaNFSe;
  assinado.Clear();
  assinado.InfCancelamento.NumeroNFSe = "2994";
  assinado.InfCancelamento.SerieNFSe = "1";
  assinado.InfCancelamento.MotCancelamento = motivo;
  C->P().CancelaNFSe();
  // The root carries an Id only now that it is signed, because the signature needs it to refer to;
  // the unsigned messages above have a bare nfse root.
  EXPECT_TRUE(assinado.ArquivoEnvio.starts_with("<nfse Id=\"nota\"><nf>")) << assinado.ArquivoEnvio;
  EXPECT_EQ(VerificarAssinaturaXmlsec(assinado.ArquivoEnvio, "nfse", true), "");
}

}  // namespace
}  // namespace tarvo::nfse::teste
