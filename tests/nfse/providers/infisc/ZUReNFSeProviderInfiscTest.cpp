// Infisc's own layouts 1.0 and 1.1 against the municipal stand-in: the lot as a golden request,
// the other requests as the system takes them (checked against its published schema, and in
// 1.1 through xmlsec1), the answers escaped inside the SOAP body, each judged by its own
// situation, the NFS-e of the lot and of the queries stored, and the bad answers.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Used for both versions, so the 1.1 provider is also set up with the 1.0 name. The path of the
// xsd that PedidosDeCadaVersao validates against is written out there and does not follow this
// constant.
const std::string kSchemaInfisc = "infisc-1.0";

// An RPS of the layout for the issuer of the tests (SP), numbered as given.
void NovaNotaInfisc(TNotasFiscais& notas, const std::string& numero) {
  // The note is created inside the list and filled in place through the reference, so there is
  // nothing to add to the list afterwards.
  TNFSe& n = notas.New()->NFSe();
  n.Numero = numero;
  n.cNFSe = 7;
  n.ModeloNFSe = "01";
  n.SeriePrestacao = "a";
  // The same day and minute that NotaRespostaInfisc states in dEmi and hEmi. The issuer and the
  // customer agree with that answer too, so keep the two functions in step.
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 9, 5, 0);
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456";
  n.Prestador.RazaoSocial = "Prestadora";
  n.Prestador.Endereco.Endereco = "Rua A";
  n.Prestador.Endereco.Numero = "1";
  n.Prestador.Endereco.Bairro = "Centro";
  n.Prestador.Endereco.CodigoMunicipio = "3550308";
  n.Prestador.Endereco.xMunicipio = "São Paulo";
  n.Prestador.Endereco.UF = "SP";
  n.Prestador.Endereco.CEP = "01001000";
  n.Prestador.Endereco.CodigoPais = 1058;
  n.Prestador.Endereco.xPais = "Brasil";
  n.Prestador.Contato.Telefone = "1133334444";
  n.Servico.CodigoMunicipio = "3550308";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  n.Tomador.RazaoSocial = "Tomador";
  TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
  it.CodServ = "07";
  it.Descricao = "Obra";
  it.Quantidade = 1;
  it.ValorUnitario = 100;
  it.ValorTotal = 100;
  // The totals agree with the single item: 1 x 100 = 100, and with nothing withheld the net value
  // equals the value of the services. Changing one amount means changing the others and the golden
  // request.
  n.Servico.Valores.ValorServicos = 100;
  n.Servico.Valores.ValorLiquidoNfse = 100;
}

// The system's answer: its document escaped as the text of return, declared and indented.
TScriptedAnswer RespostaInfisc(const std::string& operacao, const std::string& documento) {
  // Escaping turns the inner document into plain text, so the outer parse sees one string inside
  // return and the provider has to unescape it and parse a second time. The XML declaration and
  // the line break after it travel inside that text, so the second parse has to accept them as
  // well.
  return tarvo::teste::TRespostaMunicipal::Soap11(
      "<" + operacao + "Response><return>" +
      EscaparValorXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + documento) + "</return></" + operacao +
      "Response>");
}

// An issued NFS-e as the answers carry it.
std::string NotaRespostaInfisc(const std::string& numero, const std::string& sit = "100",
                               const std::string& motivos = "") {
  // One number feeds three places: "15" gives the key CH15, cNFS-e 15 and nNFS-e 15, which is what
  // lets the tests look a note up by number or by key. The text of motivos is inserted as raw
  // markup between sit and infNFSe, so it has to be well formed.
  return "<NFS-e><chvAcessoNFSe>CH" + numero + "</chvAcessoNFSe><sit>" + sit + "</sit>" + motivos +
         "<infNFSe versao=\"1.00\"><Id><cNFS-e>" + numero + "</cNFS-e><mod>01</mod><serie>A</serie><nNFS-e>" + numero +
         "</nNFS-e><dEmi>2024-03-05</dEmi><hEmi>09:05</hEmi></Id><emit><CNPJ>11222333000181</CNPJ><xNome>Prestadora"
         "</xNome></emit><TomS><CPF>12345678909</CPF><xNome>Tomador</xNome></TomS></infNFSe></NFS-e>";
}

// xmlsec1's verdict on the signature of the whole document (a reference without an element).
std::string VerificarAssinaturaInfisc(const std::string& xml) {
  // The folder object stays in scope until the command has run, because xmlsec1 reads the file
  // from disk. Exit code 0 gives an empty string and a failure gives the tool's output, so a
  // failed EXPECT_EQ against "" shows the reason. With --insecure the certificate itself is not
  // verified, only the signature and its digests.
  TTempFolder pasta;
  const std::string arq = pasta.Write("assinado.xml", xml);
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure '" + arq + "'", &saida);
  return rc == 0 ? std::string() : saida;
}

// Fixture whose helpers fill a request, run it through the provider and return the response object
// held by the component. What they return is a reference to that shared object, so a second query
// of the same kind clears what the first one left. The members are public because the case tables
// call them from lambdas through an InfiscTest reference, which protected access would not allow.
class InfiscTest : public ProvedorDSFTest {
public:
  // Tests also call this in the middle of their body to start again with an empty note list and no
  // recorded requests, so one case cannot leak into the next.
  void SetUp() override { NovoInfisc(TVersaoNFSe::ve100); }
  void NovoInfisc(TVersaoNFSe versao) {
    // The version picks the provider class and is also passed on by itself, so the two have to
    // agree. A value other than ve101 gets the 1.0 class.
    Novo(versao == TVersaoNFSe::ve101 ? TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderInfisc101)
                                      : TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderInfisc),
         3550308, kSchemaInfisc, versao);
  }
  TNFSeConsultaNFSeResponse& ConsultarFaixaInfisc(const std::string& ini, const std::string& fim, TDateTime di = 0,
                                                  TDateTime df = 0, const std::string& serie = "") {
    // A date of 0 means "not given". In 1.0 the two numbers win when both are present: "10" to
    // "12" with an initial date sends only the numbers, while "10" without a final number falls
    // back to the period. In 1.1 the numbers are sent even when empty, plus whichever date was
    // given.
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
    r.InfConsultaNFSe.NumeroIniNFSe = ini;
    r.InfConsultaNFSe.NumeroFinNFSe = fim;
    r.InfConsultaNFSe.DataInicial = di;
    r.InfConsultaNFSe.DataFinal = df;
    r.InfConsultaNFSe.SerieNFSe = serie;
    C->P().ConsultaNFSe();
    return r;
  }
  TNFSeConsultaNFSeResponse& ConsultarChaveInfisc(const std::string& chave) {
    // This is the same response object that ConsultarFaixaInfisc uses. Clear comes before the
    // fields are set, since the object outlives the call and would otherwise keep the criteria and
    // errors of the previous query.
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorChave;
    r.InfConsultaNFSe.ChaveNFSe = chave;
    C->P().ConsultaNFSe();
    return r;
  }
  TNFSeCancelaNFSeResponse& CancelarInfisc(const std::string& chave, const std::string& codigo) {
    // Both fields are required: an empty key ends in X118 and an empty code in X109, without a
    // request being sent.
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.ChaveNFSe = chave;
    r.InfCancelamento.CodCancelamento = codigo;
    C->P().CancelaNFSe();
    return r;
  }
  TNFSeConsultaLoteRpsResponse& ConsultarLoteInfisc(const std::string& lote) {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    // The number is the cLote the system gave back, not the number of an RPS: RPS 15 may be in lot
    // 77, and 77 is what is asked for here.
    r.NumeroLote = lote;
    C->P().ConsultaLoteRps();
    return r;
  }
};

TEST_F(InfiscTest, LoteDeTresRpsEmEnvioLote) {
  for (const char* numero : {"15", "16", "17"}) NovaNotaInfisc(Notas(), numero);
  Responder({RespostaInfisc("enviarLoteNotas",
                            "<confirmaLote>\n  <cLote>77</cLote>\n  <dhRecbto>2024-03-05T10:20:30</dhRecbto>\n"
                            "  <sit>200</sit>\n</confirmaLote>")});
  TNFSeEmiteResponse& r = Emitir("15");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  // Taken from cLote in the answer, not from the "15" passed to Emitir. It is the code that the
  // status query needs later.
  EXPECT_EQ(r.NumeroLote, "77");
  EXPECT_EQ(r.Situacao, "200");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2024-03-05 10:20:30");
  // The three notes travel in one request, and the fixture's Emitir stops after the send.
  // C->Emitir, used in the next test, goes on to ask for the lot's status.
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  tarvo::teste::TRecordedRequest pedido = Pedido();
  // The moment of the sending, with a blank between the date and the time.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pedido.Body, m, std::regex("<dhTrans>([^<]*)</dhTrans>")));
  EXPECT_TRUE(std::regex_match(m[1].str(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << m[1];
  // The moment changes on each run, so it is replaced by a fixed mark before the comparison with
  // the golden file. This has to come after m is read: the match holds iterators into pedido.Body,
  // which this assignment invalidates.
  pedido.Body = std::regex_replace(pedido.Body, std::regex("<dhTrans>[^<]*</dhTrans>"), "<dhTrans>{AGORA}</dhTrans>");
  ConferirGolden(pedido, "Infisc_envioLote.txt", "infisc");
  // Every note keeps its access key of 39 characters.
  for (int i = 0; i < Notas().Count(); ++i) EXPECT_EQ(Notas().Items(i)->NFSe().refNF.size(), 39u);
  // The lot's answer carries no NFS-e: none is confirmed before the lot's status says so.
  EXPECT_TRUE(Notas().Items(0)->XmlNfse().empty());
}

// The component's emission: the lot, then its status asked by the code the system gave it, the
// NFS-e it returns stored into its note.
TEST_F(InfiscTest, EmissaoConsultaOLotePeloCodigoDado) {
  NovaNotaInfisc(Notas(), "15");
  // The answers are scripted in the order of the requests, first the send and then the status. The
  // second has no sit of its own at lot level; the note's own 100 is enough to confirm it.
  Responder({RespostaInfisc("enviarLoteNotas", "<confirmaLote><cLote>77</cLote><sit>200</sit></confirmaLote>"),
             RespostaInfisc("obterCriticaLote", "<resultadoLote><cLote>77</cLote>" + NotaRespostaInfisc("15") +
                                                    "</resultadoLote>")});
  C->Emitir("15");
  ASSERT_EQ(Servidor->RequestCount(), 2u);
  EXPECT_NE(Servidor->Request(1).Body.find("<obterCriticaLoteRequest><pedidoStatusLote versao=\"1.0\"><CNPJ>"
                                           "11222333000181</CNPJ><cLote>77</cLote></pedidoStatusLote>"),
            std::string::npos)
      << Servidor->Request(1).Body;
  const TNFSeConsultaLoteRpsResponse& r = C->WebService().ConsultaLoteRps;
  EXPECT_EQ(Lista(r.Erros), "");
  // Still one note: the returned NFS-e 15 was joined to the RPS already in the list instead of
  // being added as a second entry.
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_TRUE(Notas().Items(0)->Confirmada());
  EXPECT_NE(Notas().Items(0)->XmlNfse().find("<chvAcessoNFSe>CH15</chvAcessoNFSe>"), std::string::npos);
}

TEST_F(InfiscTest, PedidosDeCadaVersao) {
  const std::string cnpj = "<CNPJ>11222333000181</CNPJ>";
  // A key of 39 characters that lines up with the values of NovaNotaInfisc: 35, the CNPJ
  // 11222333000181, 01, the series as 00A, the number 15 in nine digits and the code 7 in nine
  // digits (2 + 14 + 2 + 3 + 9 + 9 = 39).
  const std::string chave = "351122233300018101" "00A000000015000000007";
  const struct {
    const char* Nome;
    TVersaoNFSe Versao;
    std::function<void(InfiscTest&)> Executar;
    std::string Operacao;  // the request element
    std::string Mensagem;  // the message as sent, before any signature
    bool Schema;           // checked against the published schema
  } casos[] = {
      {"1.0 status do lote", TVersaoNFSe::ve100, [](InfiscTest& t) { t.ConsultarLoteInfisc("77"); },
       "obterCriticaLoteRequest", "<pedidoStatusLote versao=\"1.0\">" + cnpj + "<cLote>77</cLote></pedidoStatusLote>",
       true},
      {"1.0 faixa por números", TVersaoNFSe::ve100, [](InfiscTest& t) { t.ConsultarFaixaInfisc("10", "12", EncodeDate(2024, 3, 1), 0, "A"); },
       "obterLoteNotaFiscalRequest",
       "<pedidoLoteNFSe versao=\"1.0\">" + cnpj + "<notaInicial>10</notaInicial><notaFinal>12</notaFinal>"
       "<serieNotaFiscal>A</serieNotaFiscal></pedidoLoteNFSe>",
       true},
      {"1.0 faixa por datas", TVersaoNFSe::ve100,
       [](InfiscTest& t) { t.ConsultarFaixaInfisc("10", "", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), "A"); },
       "obterLoteNotaFiscalRequest",
       "<pedidoLoteNFSe versao=\"1.0\">" + cnpj + "<emissaoInicial>2024-03-01</emissaoInicial>"
       "<emissaoFinal>2024-03-31</emissaoFinal><serieNotaFiscal>A</serieNotaFiscal></pedidoLoteNFSe>",
       true},
      {"1.0 chave", TVersaoNFSe::ve100, [chave](InfiscTest& t) { t.ConsultarChaveInfisc(chave); }, "obterNotaFiscalRequest",
       "<pedidoNFSe versao=\"1.0\">" + cnpj + "<chvAcessoNFS-e>" + chave + "</chvAcessoNFS-e></pedidoNFSe>", true},
      // The published schema has no cancellation of one NFS-e.
      {"1.0 cancelamento", TVersaoNFSe::ve100, [chave](InfiscTest& t) { t.CancelarInfisc(chave, "2"); },
       "cancelarNotaFiscalRequest",
       "<pedCancelaNFSe versao=\"1.0\">" + cnpj + "<chvAcessoNFS-e>" + chave +
           "</chvAcessoNFS-e><motivo>2</motivo></pedCancelaNFSe>",
       false},
      // 1.1 always names the numbers, each date only when given.
      {"1.1 faixa", TVersaoNFSe::ve101, [](InfiscTest& t) { t.ConsultarFaixaInfisc("", "", 0, EncodeDate(2024, 3, 31)); },
       "obterLoteNotaFiscalRequest",
       "<pedidoLoteNFSe versao=\"1.0\">" + cnpj + "<notaInicial></notaInicial><notaFinal></notaFinal>"
       "<emissaoFinal>2024-03-31</emissaoFinal>",
       false},
      {"1.1 status do lote", TVersaoNFSe::ve101, [](InfiscTest& t) { t.ConsultarLoteInfisc("77"); },
       "obterCriticaLoteRequest", "<pedidoStatusLote versao=\"1.0\">" + cnpj + "<cLote>77</cLote>", false},
      {"1.1 chave", TVersaoNFSe::ve101, [chave](InfiscTest& t) { t.ConsultarChaveInfisc(chave); }, "obterNotaFiscalRequest",
       "<pedidoNFSe versao=\"1.0\">" + cnpj + "<chvAcessoNFS-e>" + chave + "</chvAcessoNFS-e>", false},
      {"1.1 cancelamento", TVersaoNFSe::ve101, [chave](InfiscTest& t) { t.CancelarInfisc(chave, "2"); },
       "cancelarNotaFiscalRequest",
       "<pedCancelaNFSe versao=\"1.0\">" + cnpj + "<chvAcessoNFS-e>" + chave + "</chvAcessoNFS-e><motivo>2</motivo>",
       false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoInfisc(caso.Versao);
    // The answer only lets the call finish. Its content and the errors it leads to are not checked
    // here, since this test looks at the request alone.
    Responder({RespostaInfisc("x", "<resultado/>")});
    caso.Executar(*this);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const tarvo::teste::TRecordedRequest pedido = Pedido();
    // The header has to be present and empty. The fallback "ausente" makes a missing header fail
    // instead of passing as an empty one.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), "");
    const std::size_t a = pedido.Body.find("<" + caso.Operacao + ">");
    const std::size_t b = pedido.Body.find("</" + caso.Operacao + ">");
    ASSERT_NE(a, std::string::npos) << pedido.Body;
    ASSERT_NE(b, std::string::npos) << pedido.Body;
    // Cuts out what lies between the two tags. The opening tag is the name plus two characters:
    // for obterNotaFiscalRequest (22 characters) with a = 100 and b = 400, the message starts at
    // 124 and has 400 - 100 - 22 - 2 = 276 characters.
    const std::string mensagem = pedido.Body.substr(a + caso.Operacao.size() + 2, b - a - caso.Operacao.size() - 2);
    // Only the start is compared, because in 1.1 the signature follows inside the root element;
    // that is why the 1.1 rows stop before the closing tag. The 1.0 rows are compared in full
    // further down, which also proves they carry no signature.
    EXPECT_TRUE(mensagem.starts_with(caso.Mensagem)) << mensagem;
    // The envelope declares the system's namespace as the default one the messages take.
    EXPECT_NE(pedido.Body.find("xmlns=\"http://nfse.teste/ws\""), std::string::npos) << pedido.Body;
    if (caso.Versao == TVersaoNFSe::ve101) {
      EXPECT_NE(mensagem.find("<Signature "), std::string::npos) << mensagem;
      EXPECT_NE(mensagem.find("URI=\"\""), std::string::npos) << mensagem;
      // The message is verified as cut out of the envelope, without the default namespace it would
      // inherit there. The signature therefore has to be computed over the message standing alone,
      // and an empty URI makes it cover the whole of that document.
      EXPECT_EQ(VerificarAssinaturaInfisc(mensagem), "");
    } else {
      EXPECT_EQ(mensagem, caso.Mensagem);
    }
    if (caso.Schema) {
      EXPECT_EQ(ErrosDeSchema(mensagem, tarvo::teste::SharedPath("schemas/nfse/infisc-1.0/NFSe-Infisc-v1.xsd")), "");
    }
  }
}

TEST_F(InfiscTest, LoteDaVersao11Assinado) {
  NovoInfisc(TVersaoNFSe::ve101);
  NovaNotaInfisc(Notas(), "15");
  Responder({RespostaInfisc("enviarLoteNotas", "<confirmaLote><cLote>78</cLote><sit>200</sit></confirmaLote>")});
  TNFSeEmiteResponse& r = Emitir("15");
  EXPECT_EQ(Lista(r.Erros), "");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const std::string& envio = r.ArquivoEnvio;
  // The lot states 1.0, its documents 1.1.
  EXPECT_TRUE(envio.starts_with("<envioLote versao=\"1.0\"><CNPJ>11222333000181</CNPJ><dhTrans>")) << envio;
  EXPECT_NE(envio.find("<NFS-e><infNFSe versao=\"1.1\">"), std::string::npos) << envio;
  // The signature is a sibling of the notes, placed after the last NFS-e and still inside
  // envioLote.
  EXPECT_NE(envio.find("</NFS-e><Signature "), std::string::npos) << envio;
  EXPECT_EQ(VerificarAssinaturaInfisc(envio), "");
  // The signed text has to reach the body unchanged. Writing the document out again with other
  // spacing after signing would break the digest.
  EXPECT_NE(Pedido().Body.find("<enviarLoteNotasRequest>" + envio + "</enviarLoteNotasRequest>"), std::string::npos);
}

TEST_F(InfiscTest, FaltaDeDadosNadaEnvia) {
  const struct {
    const char* Nome;
    std::function<std::string(InfiscTest&)> Executar;
    // Each error is one line with its code first and then its text. Messages that come from the
    // system have no code, so in the other tests their lines begin with the bar.
    std::string Erros;
  } casos[] = {
      {"cancelamento sem chave", [](InfiscTest& t) { return Lista(t.CancelarInfisc("", "2").Erros); },
       "X118|Chave da NFSe não informada.|\n"},
      {"cancelamento sem código", [](InfiscTest& t) { return Lista(t.CancelarInfisc("CH1", "").Erros); },
       "X109|Código de Cancelamento não informado.|\n"},
      {"chave vazia", [](InfiscTest& t) { return Lista(t.ConsultarChaveInfisc("").Erros); },
       "X118|Chave da NFSe não informada.|\n"},
      {"lote sem número", [](InfiscTest& t) { return Lista(t.ConsultarLoteInfisc("").Erros); },
       "X111|Número do Lote não informado.|\n"},
      // Without both numbers, 1.0 asks for the period, which needs both dates.
      {"faixa 1.0 sem datas", [](InfiscTest& t) { return Lista(t.ConsultarFaixaInfisc("10", "", 0, 0).Erros); },
       "X115|Data Inicial não informada.|\nX116|Data Final não informada.|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    // No answer is scripted: the missing field has to be noticed before the provider reaches the
    // server.
    EXPECT_EQ(caso.Executar(*this), caso.Erros);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
  // A city whose table names no namespace of the system is never called.
  TZUReIniFile ini;
  ini.SetText("[9999999]\nHomNameSpace=\n");
  C->P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
  // The lot number is given this time, so the error cannot be X111. The count of requests still
  // belongs to the last case of the loop, which sent none.
  EXPECT_EQ(ConsultarLoteInfisc("77").Erros.Count(), 1);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(InfiscTest, CadaRespostaPelaSuaPropriaSituacao) {
  // The lot's status: the issued NFS-e is stored into its note, the refused one gives its
  // messages as errors and stores nothing.
  NovaNotaInfisc(Notas(), "15");
  NovaNotaInfisc(Notas(), "16");
  // The second message sits in a mot nested inside another mot. Both levels are read, giving two
  // separate errors in document order.
  const std::string motivos = "<motivos><mot>Tomador inválido</mot><mot><mot>CEP inválido</mot></mot></motivos>";
  Responder({RespostaInfisc("obterCriticaLote", "<resultadoLote><cLote>77</cLote><sit>200</sit>" +
                                                    NotaRespostaInfisc("15") + NotaRespostaInfisc("16", "300", motivos) +
                                                    "</resultadoLote>")});
  TNFSeConsultaLoteRpsResponse& lote = ConsultarLoteInfisc("77");
  EXPECT_EQ(Lista(lote.Erros), "|Tomador inválido|\n|CEP inválido|\n");
  // There is one summary for each NFS-e returned, the refused one included, in the order of the
  // answer.
  ASSERT_EQ(lote.Resumos.Count(), 2);
  EXPECT_EQ(lote.Resumos.Items(0)->ChaveDFe, "CH15");
  EXPECT_EQ(lote.Resumos.Items(0)->Situacao, "100");
  EXPECT_EQ(lote.Resumos.Items(1)->Situacao, "300");
  ASSERT_EQ(Notas().Count(), 2);
  const TNotaFiscal* emitida = Notas().FindByNFSe("15");
  ASSERT_NE(emitida, nullptr);
  EXPECT_NE(emitida->XmlNfse().find("<nNFS-e>15</nNFS-e>"), std::string::npos);
  EXPECT_TRUE(emitida->Confirmada());
  EXPECT_TRUE(Notas().FindByNFSe("16")->XmlNfse().empty());

  // The cancellation that follows is judged by its own "100", not by the lot's last "300".
  const struct {
    const char* Sit;
    std::string Erros;
    std::string Alertas;
    std::string Descricao;
  } casos[] = {
      {"100", "", "|Cancelada fora do prazo|\n", "NFS-e Cancelada"},
      {"300", "|Cancelada fora do prazo|\n", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Sit);
    // SetUp is not called here, because the component has to keep what the lot's answer left
    // behind for this check to mean something. Only the recorded requests are dropped.
    Servidor->ClearRequests();
    Responder({RespostaInfisc("cancelarNotaFiscal", std::string("<resCancelaNFSe><sit>") + caso.Sit +
                                                        "</sit><nProt>P9</nProt><dhRecbto>2024-03-06T08:00:00"
                                                        "</dhRecbto><motivos><mot>Cancelada fora do prazo</mot>"
                                                        "</motivos></resCancelaNFSe>")});
    TNFSeCancelaNFSeResponse& c = CancelarInfisc("CH15", "2");
    // The same words change lists with the situation: under 100 they are an alert beside a
    // successful cancellation, under 300 they are the error. The protocol and the date are read in
    // both cases.
    EXPECT_EQ(Lista(c.Erros), caso.Erros);
    EXPECT_EQ(Lista(c.Alertas), caso.Alertas);
    EXPECT_EQ(c.DescSituacao, caso.Descricao);
    EXPECT_EQ(c.Protocolo, "P9");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", c.DataCanc), "2024-03-06 08:00");
  }
}

TEST_F(InfiscTest, MensagensDoLoteSoNasSuasNFSe) {
  // The status of a lot carries its messages in each NFS-e; words under the answer itself are not
  // the system's and are not read, neither when an NFS-e follows nor when none does.
  const std::string raiz = "<motivos><mot>Lote processado</mot></motivos>";
  const struct {
    const char* Nome;
    std::string Notas;
    std::string Erros;
  } casos[] = {
      {"com NFS-e", NotaRespostaInfisc("16", "300", "<motivos><mot>CEP inválido</mot></motivos>"), "|CEP inválido|\n"},
      {"sem NFS-e", "", "X203|Não foi retornado nenhuma NFSe.|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    Responder({RespostaInfisc("obterCriticaLote",
                              "<resultadoLote><cLote>77</cLote><sit>300</sit>" + raiz + caso.Notas + "</resultadoLote>")});
    TNFSeConsultaLoteRpsResponse& lote = ConsultarLoteInfisc("77");
    EXPECT_EQ(Lista(lote.Erros), caso.Erros);
    // The words under the root must not turn up as alerts either; they are dropped, not moved to
    // another list.
    EXPECT_EQ(Lista(lote.Alertas), "");
  }
  // The send's answer has no NFS-e: its own messages are read.
  SetUp();
  NovaNotaInfisc(Notas(), "15");
  Responder({RespostaInfisc("enviarLoteNotas", "<confirmaLote><cLote>77</cLote><sit>300</sit><motivos><mot>"
                                               "CNPJ inválido</mot></motivos></confirmaLote>")});
  C->Emitir("15");
  EXPECT_EQ(Lista(C->WebService().Emite.Erros), "|CNPJ inválido|\n");
}

TEST_F(InfiscTest, FaixaComUmaNotaRuimGuardaAsOutras) {
  // The middle note has a key but no infNFSe. It has to cost one error that names CH502, without
  // stopping the reading of the note after it.
  Responder({RespostaInfisc("obterLoteNotaFiscal", "<resPedidoLoteNFSe>" + NotaRespostaInfisc("501") +
                                                       "<NFS-e><chvAcessoNFSe>CH502</chvAcessoNFSe></NFS-e>" +
                                                       NotaRespostaInfisc("503") + "</resPedidoLoteNFSe>")});
  TNFSeConsultaNFSeResponse& r = ConsultarFaixaInfisc("501", "503");
  EXPECT_EQ(Lista(r.Erros), "|NFS-e CH502 retornada sem infNFSe/Id: não foi lida.|\n");
  // The list was empty before the query, so both notes were added by the answer itself. This
  // differs from the lot's status, where the returned NFS-e joins the RPS that was sent.
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_NE(Notas().FindByNFSe("501"), nullptr);
  EXPECT_NE(Notas().FindByNFSe("503"), nullptr);
  EXPECT_EQ(Notas().FindByNFSe("503")->NFSe().Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
}

TEST_F(InfiscTest, RespostasRuins) {
  const struct {
    const char* Nome;
    // Complete answers are held here because some of these are not escaped documents at all. Plain
    // text or an HTML page becomes the error's own words. In the refused case the motivos under
    // the root are read and take the place of X203, unlike in the status of a lot.
    TScriptedAnswer Resposta;
    std::string Erros;
  } casos[] = {
      {"vazia", tarvo::teste::TRespostaMunicipal::Soap11("<obterNotaFiscalResponse><return></return></obterNotaFiscalResponse>"),
       "X201|WebService retornou um XML vazio.|\n"},
      {"texto", RespostaInfisc("obterNotaFiscal", "Serviço em manutenção"), "|Serviço em manutenção|\n"},
      {"página", PaginaHtmlProprio(), "|502 Bad Gateway|\n"},
      {"sem NFS-e", RespostaInfisc("obterNotaFiscal", "<resPedidoNFSe><sit>200</sit></resPedidoNFSe>"),
       "X203|Não foi retornado nenhuma NFSe.|\n"},
      {"recusada", RespostaInfisc("obterNotaFiscal", "<resPedidoNFSe><motivos><mot>Chave inexistente</mot></motivos>"
                                                     "</resPedidoNFSe>"),
       "|Chave inexistente|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    Responder({caso.Resposta});
    TNFSeConsultaNFSeResponse& r = ConsultarChaveInfisc("CH1");
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Notas().Count(), 0);
  }
  // The same document answered as markup, not escaped, reads the same.
  SetUp();
  // Here return holds child elements instead of text, so the provider has to accept both forms.
  // The new SetUp makes the final count of 1 belong to this answer alone.
  Responder({tarvo::teste::TRespostaMunicipal::Soap11("<obterNotaFiscalResponse><return><resPedidoNFSe>" +
                                                      NotaRespostaInfisc("9") +
                                                      "</resPedidoNFSe></return></obterNotaFiscalResponse>")});
  TNFSeConsultaNFSeResponse& r = ConsultarChaveInfisc("CH9");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(Notas().Count(), 1);
}

}  // namespace
}  // namespace tarvo::nfse::teste
