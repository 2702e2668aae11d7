// SoftPlan against the municipal stand-in: the password grant with its secrets in a form body
// and never in the address or the saved files, the bearer token on every later call and no call
// without one, the RPS and its substitute signed (xmlsec1) and sent as signed, the escaped
// cancellation, the query by number with its nested download, the answers in XML, JSON, a page
// or Latin-1, and the xmlNfpse read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/softplan/ZUReNFSeProviderSoftPlan.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

const std::string kUsuarioSoftPlan = "usuario.softplan";
// The space, "&", "=" and "+" all have a meaning of their own in a form body, and "ç" takes two
// bytes in UTF-8, so a missing or wrong percent-encoding changes the body that the token test
// compares.
const std::string kSenhaSoftPlan = "S3nh@ & =+ç";
const std::string kClienteSoftPlan = "cliente-tarvo";
// Holds "&", "/", "?" and also "%", the escape character itself, which has to go out as "%25".
const std::string kSegredoSoftPlan = "segr&do/?%";
// Expected back in three places: numeroAEDF of the RPS, nuAedf of the cancellation and the last
// segment of the download's path.
const std::string kAedfSoftPlan = "123456";

// Adds one complete note to the list, with numero as its RPS number. The "&" and the accented
// street are there on purpose: they exercise the XML escaping and the UTF-8 text of what is signed
// and sent.
void NovaNotaSoftPlan(TNotasFiscais& notas, const std::string& numero) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.DataEmissao = EncodeDate(2026, 3, 10);
  n.OutrasInformacoes = "Pedido 7 & 8";
  n.Servico.CFPS = "9201";
  n.Servico.Valores.BaseCalculo = 100;
  n.Servico.Valores.ValorIss = 2;
  n.Servico.Valores.ValorServicos = 100;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.RazaoSocial = "Tomador & Cia";
  t.Endereco.Endereco = "Rua Bocaiúva";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CEP = "88015530";
  t.Contato.Email = "tomador@exemplo.com.br";
  TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
  // The model holds the rate as a percentage. The writer divides it by 100, so 2 is expected in
  // the document as 0.0200.
  i.Aliquota = 2;
  i.BaseCalculo = 100;
  i.CodServ = "1";
  i.Descricao = "Consultoria";
  i.CodigoCnae = "6201";
  i.Quantidade = 1;
  i.ValorTotal = 100;
  i.ValorUnitario = 100;
}

// Builds the note as the system answers it: rps goes into identificacao, numero into numeroSerie,
// and the verification code is derived from numero, so "901" gives "CV901". The text in extra
// lands just before the closing tag, which lets the cancellation test add its own elements.
std::string XmlNfpseSoftPlan(const std::string& rps, const std::string& numero, const std::string& extra = "") {
  return "<xmlNfpse><bairroTomador>Centro</bairroTomador><baseCalculo>100.00</baseCalculo>"
         "<codigoVerificacao>CV" + numero + "</codigoVerificacao><dataEmissao>2026-03-10</dataEmissao>"
         "<identificacao>" + rps + "</identificacao><numeroSerie>" + numero + "</numeroSerie>"
         "<valorISSQN>2.00</valorISSQN><valorTotalServicos>100.00</valorTotalServicos>" + extra + "</xmlNfpse>";
}

TScriptedAnswer RespostaXmlSoftPlan(const std::string& xml) { return TScriptedAnswer::Text(xml, "application/xml"); }

// xmlsec1's verdict on the signed document ("" when it verifies).
std::string VerificarAssinaturaSoftPlan(const std::string& xml) {
  TTempFolder pasta;
  // xmlsec1 reads a file, so the exact bytes of the document are written out first. Changing them
  // here, even in white space, could invalidate a good signature.
  const std::string arquivo = pasta.Write("assinado.xml", xml);
  std::string saida;
  // With --insecure the certificate's chain is not checked, so a test certificate without a
  // trusted root will do. The digest and the signature value are still verified.
  const int rc = tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure '" + arquivo + "'", &saida);
  // On failure the tool's own output is returned, so the EXPECT_EQ against "" prints the reason.
  return rc == 0 ? std::string() : saida;
}

class SoftPlanTest : public ProvedorDSFTest {
public:
  // Two tests also call this inside their loops, to give each case a new component, an empty note
  // list and a request count that starts again from zero.
  void SetUp() override {
    Novo(TClasseProprio::TZUReNFSeProviderSoftPlan, 4205407, "", TVersaoNFSe::ve100);
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = kUsuarioSoftPlan;
    e.WSSenha = kSenhaSoftPlan;
    e.WSChaveAcesso = kClienteSoftPlan;
    e.WSFraseSecr = kSegredoSoftPlan;
    e.WSChaveAutoriz = kAedfSoftPlan;
    // Without saving turned on, Salvos would have nothing to search for leaked secrets.
    C->Configuracoes().WebServices().SetSalvar(true);
    // Accents are kept, since the emission test looks for "Rua Bocaiúva" in the body as it was
    // written.
    C->Configuracoes().Geral().SetRetirarAcentos(false);
    CarregarEnderecos(C->P(), Servidor->URL("/softplan"));
  }
  // Scripts a single answer, then asks for a token. The Clear matters when this runs several times
  // on one component, as in RespostasDoToken: errors left from the previous case would otherwise
  // mix with the new ones.
  TNFSeGerarTokenResponse& Token(const TScriptedAnswer& resposta) {
    Responder({resposta});
    auto& r = C->WebService().GerarToken;
    r.Clear();
    C->P().GerarToken();
    return r;
  }
  // Returns void because ASSERT_EQ can only be used in a function that returns nothing. The token
  // value is the one later compared in the "Bearer tok-123.abc" headers.
  void ComToken() {
    Token(TRespostaMunicipal::Json(R"({"access_token":"tok-123.abc","token_type":"bearer","expires_in":3599})"));
    ASSERT_EQ(C->WebService().GerarToken.Token, "tok-123.abc");
  }
  // Joins the name and the content of each saved file into one string, so a secret placed in a
  // file name is caught as well. The directory order is not defined, so search the result and do
  // not compare it whole.
  std::string Salvos() const {
    std::string tudo;
    // The iterator throws on a folder that does not exist, and the folder is missing when nothing
    // was saved.
    if (!std::filesystem::exists(Pasta.Path("salvar"))) return tudo;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Pasta.Path("salvar")))
      if (e.is_regular_file()) tudo += e.path().filename().string() + "\n" + tarvo::teste::ReadTestFile(e.path().string());
    return tudo;
  }
  // The cancellation data names the note being replaced, 900. The substitute is the note already
  // in the list, so a test adds it before calling this.
  TNFSeSubstituiNFSeResponse& Substituir() {
    auto& r = C->WebService().SubstituiNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "900";
    r.InfCancelamento.MotCancelamento = "Substituição";
    r.InfCancelamento.CodVerificacao = "CV900";
    C->P().SubstituiNFSe();
    return r;
  }
};

// The password grant: the secrets in the body, percent-encoded; the address names none of them.
TEST_F(SoftPlanTest, TokenPorSenhaNoCorpoDoFormulario) {
  TNFSeGerarTokenResponse& r = Token(TRespostaMunicipal::Json(R"({"access_token":"tok-123.abc","expires_in":3599})"));
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Token, "tok-123.abc");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Method, "POST");
  EXPECT_EQ(pedido.Path, "/softplan/autenticacao/oauth/token");
  // A position of 0 means "starts with", which leaves room for a charset parameter after the type.
  EXPECT_EQ(pedido.Header("Content-Type").value_or("").find("application/x-www-form-urlencoded"), 0u);
  // The client and its secret also go in the Basic header, with the secret in Windows-1252 there
  // and in UTF-8 in the body. This secret is plain ASCII, so both encodings give the same bytes.
  EXPECT_EQ(pedido.Header("Authorization").value_or(""),
            "Basic " + EncodeBase64(kClienteSoftPlan + ":" + Utf8ToWin1252(kSegredoSoftPlan)));
  // The space is expected as %20 and not as "+", while the real "+" becomes %2B. The "ç" becomes
  // %C3%A7, its two UTF-8 bytes.
  EXPECT_EQ(pedido.Body, "grant_type=password&username=usuario.softplan&password=S3nh%40%20%26%20%3D%2B%C3%A7"
                         "&client_id=cliente-tarvo&client_secret=segr%26do%2F%3F%25");
  // The request must first be found among the saved files. Without that check, the searches for
  // secrets below would also pass when nothing had been saved.
  const std::string salvos = Salvos();
  EXPECT_NE(salvos.find("grant_type=password"), std::string::npos) << salvos;
  // Each secret is searched for both raw and percent-encoded, because the saved form body would
  // carry the encoded one. The token comes from the answer, so the saved answers are covered too.
  for (const std::string& segredo : {kSenhaSoftPlan, kSegredoSoftPlan, CodificarSegmentoURLNFSe(kSenhaSoftPlan),
                                     CodificarSegmentoURLNFSe(kSegredoSoftPlan), std::string("tok-123.abc")}) {
    SCOPED_TRACE(segredo);
    EXPECT_EQ(salvos.find(segredo), std::string::npos);
  }
}

// Each expected line reads code, description, correction. An HTML page gives the text of its
// heading as the correction, a JSON error gives its two fields, and an access_token containing
// markup is rejected as no token at all.
TEST_F(SoftPlanTest, RespostasDoToken) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    std::string Erros;
  } casos[] = {
      {"vazio", TRespostaMunicipal::Json("{}"), ""},
      {"página", TScriptedAnswer::Text("<html><body><h1>503 Indisponível</h1></body></html>", "text/html", 503),
       "X212|Não foi retornado nenhum JSON.|503 Indisponível\n"},
      {"credenciais", TRespostaMunicipal::Json(R"({"error":"invalid_grant","error_description":"Bad credentials"})", 400),
       "X999|invalid_grant|Bad credentials\n"},
      {"não é um token", TRespostaMunicipal::Json(R"({"access_token":"<b>erro</b> x"})"),
       "X213|Não foi retornado nenhum Token.|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFSeGerarTokenResponse& r = Token(c.Resposta);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    // Success follows from the absence of errors and not from having a token: "{}" counts as a
    // success although the token stays empty.
    EXPECT_EQ(r.Sucesso, c.Erros.empty());
    EXPECT_EQ(r.Token, "");
  }
}

// No token: nothing is built nor sent, whatever the operation.
TEST_F(SoftPlanTest, SemTokenNadaSai) {
  // With a valid note in the list, the emission has something to send, so the missing token is
  // what stops it.
  NovaNotaSoftPlan(Notas(), "15");
  const std::string erro =
      "X213|Não foi retornado nenhum Token.|Obtenha um token (GerarToken) antes de chamar o serviço: sem ele nada é "
      "enviado.\n";
  EXPECT_EQ(Lista(Emitir().Erros), erro);
  EXPECT_EQ(Lista(Cancelar("901", "CV901", "Erro").Erros), erro);
  auto& q = C->WebService().ConsultaNFSe;
  q.Clear();
  q.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
  q.InfConsultaNFSe.NumeroIniNFSe = "901";
  C->P().ConsultaNFSe();
  EXPECT_EQ(Lista(q.Erros), erro);
  // Zero also shows that the component does not fetch a token by itself: the caller has to run
  // GerarToken.
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(SoftPlanTest, EmissaoAssinadaComOTokenEnviadaComoAssinada) {
  ComToken();
  NovaNotaSoftPlan(Notas(), "15");
  // A note that names an NFS-e it replaces is still issued as an ordinary RPS.
  Notas().Items(0)->NFSe().NfseSubstituida = "900";
  Responder({RespostaXmlSoftPlan(XmlNfpseSoftPlan("15", "901"))});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  // One request for the token and one for the emission.
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Path, "/softplan/processamento/notas/processa");
  EXPECT_EQ(pedido.Header("Authorization").value_or(""), "Bearer tok-123.abc");
  EXPECT_EQ(pedido.Header("Connection").value_or(""), "keep-alive");
  EXPECT_EQ(pedido.Header("Accept").value_or(""), "*/*");
  EXPECT_EQ(pedido.Header("Content-Type").value_or("").find("application/xml"), 0u);
  const TNotaFiscal& nota = *Notas().Items(0);
  // The bytes sent are the ones signed, and the signature holds.
  EXPECT_EQ(pedido.Body, nota.XmlRps());
  EXPECT_EQ(VerificarAssinaturaSoftPlan(pedido.Body), "");
  // Pins the declaration, the root and the order of the first elements, with nothing between them.
  EXPECT_TRUE(pedido.Body.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmlProcessamentoNfpse>"
                                      "<bairroTomador>Centro</bairroTomador><baseCalculo>100.00</baseCalculo>"
                                      "<cfps>9201</cfps>"))
      << pedido.Body;
  EXPECT_NE(pedido.Body.find("<itemServico><aliquota>0.0200</aliquota>"), std::string::npos);
  EXPECT_NE(pedido.Body.find("<numeroAEDF>123456</numeroAEDF>"), std::string::npos);
  EXPECT_NE(pedido.Body.find("Rua Bocaiúva"), std::string::npos);
  // This element belongs to the substitution. The 900 set in NfseSubstituida must not bring it
  // into an ordinary RPS.
  EXPECT_EQ(pedido.Body.find("nuNotaFiscal"), std::string::npos);

  EXPECT_EQ(r.NumeroNota, "901");
  EXPECT_EQ(r.CodigoVerificacao, "CV901");
  EXPECT_EQ(r.Data, EncodeDate(2026, 3, 10));
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_EQ(nota.NFSe().Numero, "901");
  // The returned note was read into the one that was issued, as its Numero of 901 shows, and was
  // not added to the list as a second.
  EXPECT_EQ(Notas().Count(), 1);
}

TEST_F(SoftPlanTest, SubstituicaoEnviaASubstitutaAssinada) {
  ComToken();
  NovaNotaSoftPlan(Notas(), "16");
  Responder({RespostaXmlSoftPlan(XmlNfpseSoftPlan("16", "902"))});
  TNFSeSubstituiNFSeResponse& r = Substituir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Path, "/softplan/processamento/notas/processa-substituta");
  EXPECT_EQ(pedido.Header("Authorization").value_or(""), "Bearer tok-123.abc");
  EXPECT_EQ(pedido.Body, Notas().Items(0)->XmlRps());
  EXPECT_EQ(VerificarAssinaturaSoftPlan(pedido.Body), "");
  // The substitute has its own root element, so the system can tell it from an ordinary RPS, and
  // it names the replaced note in nuNotaFiscal.
  EXPECT_NE(pedido.Body.find("<xmlProcessamentoNfpseSubstituta><bairroTomador>"), std::string::npos) << pedido.Body;
  EXPECT_NE(pedido.Body.find("<nuNotaFiscal>900</nuNotaFiscal>"), std::string::npos);
  EXPECT_NE(pedido.Body.find("<itemServico><descricaoServico>Consultoria</descricaoServico></itemServico>"),
            std::string::npos);
  // In a substitution an item carries just its description. The rate of 2 set in the model appears
  // nowhere in the body.
  EXPECT_EQ(pedido.Body.find("aliquota"), std::string::npos);
  EXPECT_EQ(r.NumeroNota, "902");

  // Two notes: refused before anything is sent.
  NovaNotaSoftPlan(Notas(), "17");
  EXPECT_EQ(Lista(Substituir().Erros),
            "X003|Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2|\n");
  // Still the token and the first substitution: the refused call sent nothing.
  EXPECT_EQ(Servidor->RequestCount(), 2u);
}

TEST_F(SoftPlanTest, CancelamentoAssinadoComOsValoresEscapados) {
  ComToken();
  Responder({RespostaXmlSoftPlan(XmlNfpseSoftPlan("15", "901", "<dataCancelamento>2026-03-11</dataCancelamento>"
                                                              "<motivoCancelamento>Erro</motivoCancelamento>"))});
  // The reason holds a closing tag of its own element and the code holds angle brackets. Written
  // unescaped, they would end motivoCancelamento early and open an element that does not belong
  // there.
  TNFSeCancelaNFSeResponse& r = Cancelar("901", "CV<901>", "Erro & </motivoCancelamento><x>");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Path, "/softplan/cancelamento/notas/cancela");
  EXPECT_EQ(VerificarAssinaturaSoftPlan(pedido.Body), "");
  // The body is parsed and not searched as text, so the comparisons below see the unescaped
  // values: they match only if the escaping was right and the structure survived it.
  TZUReXmlDocument doc;
  doc.LoadFromXml(pedido.Body);
  ASSERT_NE(doc.Root(), nullptr);
  EXPECT_EQ(doc.Root()->Name(), "xmlCancelamentoNfpse");
  EXPECT_EQ(ObterTextoFilho(doc.Root(), "motivoCancelamento"), "Erro & </motivoCancelamento><x>");
  EXPECT_EQ(ObterTextoFilho(doc.Root(), "nuAedf"), kAedfSoftPlan);
  EXPECT_EQ(ObterTextoFilho(doc.Root(), "nuNotaFiscal"), "901");
  EXPECT_EQ(ObterTextoFilho(doc.Root(), "codigoVerificacao"), "CV<901>");
  // Unlike the emission, the cancellation goes out without an XML declaration.
  EXPECT_TRUE(pedido.Body.starts_with("<xmlCancelamentoNfpse><motivoCancelamento>")) << pedido.Body;
  // The cancellation's number is the answer's identificacao, not its numeroSerie (which an
  // emission's answer gives as the number).
  EXPECT_EQ(r.NumeroNota, "15");
  EXPECT_EQ(r.DataCanc, EncodeDate(2026, 3, 11));
  EXPECT_EQ(r.DescSituacao, "Erro");

  // The checks in order, only the first failure reported.
  const struct {
    const char* Numero;
    const char* Codigo;
    const char* Motivo;
    const char* Erros;
  } casos[] = {
      {"", "", "", "X110|Motivo do Cancelamento não informado.|\n"},
      {"", "CV", "Erro", "X108|Número da NFSe não informado.|\n"},
      {"901", "", "Erro", "X117|Código de Verificação/Validação não informado.|\n"},
  };
  // The first case leaves all three values empty and gets X110 alone, so the reason is checked
  // before the number and the code. Each of the other two leaves one value empty.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Erros);
    EXPECT_EQ(Lista(Cancelar(c.Numero, c.Codigo, c.Motivo).Erros), c.Erros);
  }
  // With the three values filled in, the missing setting is what gets reported. This change stays
  // in the component, so a cancellation added after it would fail the same way.
  C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "";
  EXPECT_EQ(Lista(Cancelar("901", "CV", "Erro").Erros), "X125|Emitente.WSChaveAutoriz não informada.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 2u);
}

// The query by number answers the note's id, whose XML a second call downloads.
TEST_F(SoftPlanTest, ConsultaPorNumeroBaixaOXml) {
  // The system gives the note's fields either inside the "notas" array or, when that array is
  // empty, on the root object. Both shapes must lead to the same result. The dates differ too, one
  // with an offset and one without.
  const struct {
    const char* Nome;
    std::string Json;
  } casos[] = {
      {"em notas", R"({"notas":[{"id":77,"cdVerificacao":"CV901","dataEmissao":"2026-03-10T09:30:00-03:00",)"
                   R"("motivoCancelamento":"","numero":"901"}]})"},
      {"notas vazio", R"({"notas":[],"id":77,"cdVerificacao":"CV901","dataEmissao":"2026-03-10T09:30:00",)"
                      R"("numero":"901"})"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // A new component for each case: the count of 3 and the single note expected below would not
    // hold if the previous case's were still there.
    SetUp();
    ComToken();
    const std::string xml = XmlNfpseSoftPlan("15", "901");
    // The answers are used in order: the JSON for the query, then the XML for the download that
    // ConsultaNFSe makes within the same call.
    Responder({TRespostaMunicipal::Json(c.Json), RespostaXmlSoftPlan(xml)});
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
    r.InfConsultaNFSe.NumeroIniNFSe = "901";
    C->P().ConsultaNFSe();
    ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
    ASSERT_EQ(Servidor->RequestCount(), 3u);
    // Request 0 was the token, so the query is 1 and its download 2.
    const auto consulta = Servidor->Request(1);
    EXPECT_EQ(consulta.Method, "GET");
    EXPECT_EQ(consulta.Path, "/softplan/consultas/notas/numero/901");
    EXPECT_EQ(consulta.Header("Authorization").value_or(""), "Bearer tok-123.abc");
    const auto download = Servidor->Request(2);
    EXPECT_EQ(download.Method, "GET");
    // The path joins the id from the JSON, 77, with the issuer's AEDF, 123456. The note's number
    // is not part of it.
    EXPECT_EQ(download.Path, "/softplan/consultas/notas/xml/77/123456");
    EXPECT_EQ(download.Header("Authorization").value_or(""), "Bearer tok-123.abc");
    EXPECT_EQ(r.CodigoVerificacao, "CV901");
    EXPECT_EQ(r.NumeroNota, "901");
    // Both cases expect 09:30, so the "-03:00" offset is dropped and not applied to the hour.
    EXPECT_EQ(r.Data, EncodeDateTime(2026, 3, 10, 9, 30, 0));
    // The XML of the download, not the JSON of the query, is what remains as the returned file.
    EXPECT_EQ(r.ArquivoRetorno, xml);
    ASSERT_EQ(Notas().Count(), 1);
    EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
  }
  // A query by access key reaches the download without its sequence number.
  auto& d = C->WebService().ConsultarDFe;
  d.Clear();
  // The token of the last case is still in place, so the refusal comes from the missing NSU alone.
  C->P().ConsultarDFe();
  EXPECT_EQ(Lista(d.Erros), "X128|NSU não informado.|\n");
}

// Bad answers to an emission, each expected as code, description and correction. White space alone
// counts as an empty answer. JSON without the known fields, or that is not an object, still adds
// an error with its three parts empty, so the emission cannot pass for a success. A "message"
// element inside xmlNfpse is an error too, and its Latin-1 text comes out in UTF-8.
TEST_F(SoftPlanTest, RespostasRuins) {
  // Expected as the correction for invalid_token, where the advice is to get a new token. The
  // bad_request case, with the same JSON shape, leaves the correction empty.
  const std::string expirado =
      "O token de acesso expirou ou não é mais aceito: obtenha um novo token (GerarToken) e repita a operação.";
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    std::string Erros;
  } casos[] = {
      {"em branco", RespostaXmlSoftPlan("  \r\n "), "X201|WebService retornou um XML vazio.|\n"},
      {"json vazio", TRespostaMunicipal::Json("{}", 400), "||\n"},
      {"json", TRespostaMunicipal::Json(R"({"error":"bad_request","error_description":"CFPS inválido"})", 400),
       "bad_request|CFPS inválido|\n"},
      {"token expirado",
       TRespostaMunicipal::Json(R"({"error":"invalid_token","error_description":"Access token expired: tok"})", 401),
       "invalid_token|Access token expired: tok|" + expirado + "\n"},
      {"página", TScriptedAnswer::Text("<html><body><p>Bad Gateway</p></body></html>", "text/html", 502),
       "|Bad Gateway|\n"},
      // Not JSON: the reading fails, X999 with the parser's words, the answer's as the correction.
      {"texto", TScriptedAnswer::Text("Serviço em manutenção", "text/plain; charset=UTF-8", 503),
       "X999|Erro de Conexão: [json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
       "parsing value - invalid literal; last read: 'S'|Serviço em manutenção\n"},
      {"json que não é objeto", TRespostaMunicipal::Json("[1]", 400), "||\n"},
      {"latin-1", TScriptedAnswer::Text(Utf8ToWin1252("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                                      "<xmlNfpse><message>Inscrição inválida</message></xmlNfpse>"),
                                        "application/xml; charset=ISO-8859-1"),
       "|Inscrição inválida|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    SetUp();
    ComToken();
    NovaNotaSoftPlan(Notas(), "15");
    Responder({c.Resposta});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_FALSE(r.Sucesso);
    // An answer that failed must not be kept as the note's XML, or the note would look issued.
    EXPECT_EQ(Notas().Items(0)->XmlNfse(), "");
  }
}

// The system's note read into the model: its numbers, values and items as the note holds them.
TEST_F(SoftPlanTest, LeitorDoXmlNfpse) {
  // The bytes match the declared ISO-8859-1, so reading "Prestação" correctly depends on the
  // reader converting the text to UTF-8. No token is needed here, since LerXML works on the string
  // it is given.
  const std::string xml = Utf8ToWin1252(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><xmlNfpse><numeroSerie>901</numeroSerie>"
      "<codigoVerificacao>CV901</codigoVerificacao><dataEmissao>2026-03-10</dataEmissao>"
      "<cnpjPrestador>11222333000181</cnpjPrestador><razaoSocialPrestador>Prestação Ltda</razaoSocialPrestador>"
      "<statusNFPSe>1</statusNFPSe><homologacao>True</homologacao><identificacao>15</identificacao>"
      "<razaoSocialTomador>Tomador &amp; Cia</razaoSocialTomador><paisTomador>1058</paisTomador>"
      "<baseCalculo>100.00</baseCalculo><valorISSQN>12.50</valorISSQN><valorTotalServicos>250.00</valorTotalServicos>"
      "<dadosAdicionais>Linha 1;Linha 2</dadosAdicionais><itensServico><itemServico><aliquota>0.0200</aliquota>"
      "<codigoCNAE>6201</codigoCNAE><descricaoCNAE>Software</descricaoCNAE><cst>1</cst>"
      "<descricaoServico>Consultoria;mensal</descricaoServico><quantidade>2.00</quantidade>"
      "<valorTotal>250.0000</valorTotal><valorUnitario>125.0000</valorUnitario></itemServico></itensServico>"
      "</xmlNfpse>");
  TNFSe n;
  TtpXML tipo{};
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.DataEmissao, EncodeDate(2026, 3, 10));
  EXPECT_EQ(n.Prestador.RazaoSocial, "Prestação Ltda");
  EXPECT_EQ(n.Situacao, 1);
  // "True" is not the system's "true": production.
  EXPECT_EQ(n.Producao, TnfseSimNao::snSim);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador & Cia");
  EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 1058);
  // The system separates lines with ";", which the reader turns into CR LF.
  EXPECT_EQ(n.OutrasInformacoes, "Linha 1\r\nLinha 2");
  const TValores& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.ValorIss, 12.5);
  // Nothing in the document says the ISS is withheld: it is not.
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 0);
  // The document has no net value: it is taken from valorTotalServicos, 250.00, and the ISS of
  // 12.50 is not deducted because it is not withheld.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 250);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 250);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  const TItemServicoCollectionItem& i = *n.Servico.ItemServico.Items(0);
  // The rate as the document gives it: no turning back into a percentage.
  EXPECT_DOUBLE_EQ(i.Aliquota, 0.02);
  EXPECT_EQ(i.CodigoCnae, "6201");
  EXPECT_DOUBLE_EQ(i.Quantidade, 2);
  EXPECT_DOUBLE_EQ(i.ValorUnitario, 125);
  // The description is composed: codigoCNAE and descricaoCNAE in brackets on a first line, then
  // descricaoServico with its ";" turned into a line break.
  EXPECT_EQ(i.Descricao, "(6201 - Software)\r\nConsultoria\r\nmensal");

  // Written and read back: the rate as the document holds it, the CNAE before the description once.
  std::string rps, alertas;
  n.Producao = TnfseSimNao::snSim;
  // The rate just read is the fraction 0.02, while the writer expects a percentage and divides by
  // 100. It is set back to 2 so that the document again holds 0.0200.
  n.Servico.ItemServico.Items(0)->Aliquota = 2;
  ASSERT_TRUE(C->P().GerarXml(n, rps, alertas));
  EXPECT_NE(rps.find("<aliquota>0.0200</aliquota>"), std::string::npos) << rps;
  // A new note, so the values checked below can come from the written text and not from the first
  // reading.
  TNFSe lida;
  ASSERT_TRUE(C->P().LerXML(rps, lida, tipo, tratado));
  // The same reader tells the two documents apart: the system's xmlNfpse was reported as an NFS-e,
  // the text written here as an RPS.
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  // A rate of 2 is written 0.0200 and read back as 0.02.
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico.Items(0)->Aliquota, 0.02);
  // The description already began with the CNAE line when it was written. A second "(6201 -
  // Software)" here would mean that the round trip adds it again.
  EXPECT_EQ(lida.Servico.ItemServico.Items(0)->Descricao, "(6201 - Software)\r\nConsultoria\r\nmensal");
}

}  // namespace
}  // namespace tarvo::nfse::teste
