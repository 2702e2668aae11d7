// GeisWeb against the municipal stand-in, on a city of a fixture table (no city of the program's
// table is on it): the batch of signed RPS as it leaves (golden request, the RPS verified by
// xmlsec1 inside EnviaLoteRps), the actions in production with the city's alias and in
// homologation, the NFS-e query's filters, the lot, link and cancellation requests and their
// answers, what is refused before sending, the answers that are no answer, and the reader and
// writer of the layout.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/GoldenNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/geisweb/ZUReNFSeProviderGeisWeb.h"
#include "nfse/providers/comum/ProprioTestSupport.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRecordedRequest;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

// The fixture section below is registered under this code, and the taker city test looks the same
// code up again, as "9999901" and "9999-901".
constexpr int kCidadeGeisWeb = 9999901;
// Given to both environments in the city's section; the written RPS must declare exactly this text
// as its default namespace.
constexpr const char* kNameSpaceGeisWeb = "http://nfse.teste/geisweb/xsd/envio_lote_rps.xsd";

// The request's message, out of the text of its one string parameter.
std::string MensagemGeisWeb(const TRecordedRequest& r, const std::string& operacao) {
  // The capture stops at the first "<", which works because the parameter's text is escaped and so
  // holds no raw tag. When the operation's element is not found the result is empty, and a
  // comparison with the expected message then fails instead of throwing.
  std::smatch m;
  if (!std::regex_search(r.Body, m, std::regex("<" + operacao + " xsi:type=\"xsd:string\">([^<]*)</" + operacao + ">")))
    return {};
  std::string t = m[1];
  // One level of escaping is undone, and "&amp;" has to come last. The body holds "&amp;lt;Ltda"
  // for a taker whose name has "<Ltda": replacing in this order leaves "&lt;Ltda", still valid
  // inside the message. With "&amp;" first, the same text would turn into "&lt;" and then into a
  // raw "<", and the message would no longer be well formed.
  for (const auto& [de, para] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                 std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}})
    t = StringReplace(t, de, para);
  return t;
}

// The system's RPC answer: the document escaped as the string of "<operacao>Resposta".
TScriptedAnswer RespostaGeisWeb(const std::string& operacao, const std::string& documento,
                                const std::string& atributos = " xsi:type=\"xsd:string\"") {
  // The name "<operacao>Resposta" appears twice on purpose: once as the RPC element that carries
  // the type attributes, and once, escaped inside it, as the root of the document proper. The
  // attributes are a parameter so that a test can change their order and quotes without touching
  // the document.
  return TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:geisweb\"><" + operacao + "Resposta" +
                                    atributos + ">" + EscaparValorXml("<" + operacao + "Resposta>" + documento + "</" +
                                                                      operacao + "Resposta>") +
                                    "</" + operacao + "Resposta></ns1:" + operacao + "Response>");
}

// The values are picked so that a mix-up shows. The three dates differ (issue on the 5th, entry on
// the 6th, competence on the 1st), the five federal taxes are 1 to 5 and sum to 15, regime "5" is
// not in the system's table, and launch type "C" makes the note a cancelled one. The link's "&" is
// escaped twice, so reading the XML once still leaves "&amp;" to be decoded.
const std::string kNfseGeisWeb =
    "<Nfse><IdentificacaoNfse><NumeroNfse>321</NumeroNfse><CodigoVerificacao>AB12</CodigoVerificacao>"
    "<NumeroRps>15</NumeroRps></IdentificacaoNfse><DataEmissao>05/03/2024</DataEmissao>"
    "<DataLancamento>06/03/2024</DataLancamento><Competencia>01/03/2024</Competencia><Regime>5</Regime>"
    "<Servico><Valores><ValorServicos>150.50</ValorServicos><BaseCalculo>150.50</BaseCalculo><Aliquota>5.00</Aliquota>"
    "<IssDevido>7.53</IssDevido><IssRetido>2.00</IssRetido></Valores><CodigoServico>0107</CodigoServico>"
    "<TipoLancamento>C</TipoLancamento><Discriminacao>Primeira;Segunda</Discriminacao>"
    "<MunicipioPrestacaoServico>Cidade Teste</MunicipioPrestacaoServico></Servico>"
    "<PrestadorServico><IdentificacaoPrestador><CnpjCpf>11222333000181</CnpjCpf>"
    "<InscricaoMunicipal>123456</InscricaoMunicipal></IdentificacaoPrestador><RazaoSocial>Prestadora</RazaoSocial>"
    "<Endereco><Rua>Rua A</Rua><Numero>1</Numero><Bairro>Centro</Bairro><Cidade>Cidade Teste</Cidade>"
    "<Estado>SP</Estado><Cep>13010000</Cep></Endereco><Contato><Telefone>1933334444</Telefone>"
    "<Email>p@example.com</Email></Contato></PrestadorServico>"
    "<TomadorServico><IdentificacaoTomador><CnpjCpf>98765432000110</CnpjCpf></IdentificacaoTomador>"
    "<RazaoSocial>Tomador &amp; Filhos</RazaoSocial><Endereco><Rua>Rua B</Rua><Numero>2</Numero><Bairro>Vila</Bairro>"
    "<Cidade>3509-502</Cidade><Estado>SP</Estado><Cep>13020000</Cep></Endereco></TomadorServico>"
    "<OrgaoGerador><CodigoMunicipio>3509502</CodigoMunicipio><Uf>SP</Uf></OrgaoGerador>"
    "<OutrosImpostos><Pis>1.00</Pis><Cofins>2.00</Cofins><Csll>3.00</Csll><Irrf>4.00</Irrf><Inss>5.00</Inss>"
    "</OutrosImpostos><LinkConsulta>https://x.teste/n?a=1&amp;amp;b=2</LinkConsulta></Nfse>";

// Tests fill a note with NovaNota, script the answer with Responder, run one operation through its
// helper and then look at Pedido for what was sent and at the returned response for what was read.
// The helpers return references into the current component, so a reference taken before
// NovoGeisWeb is called again must not be used after it.
class GeisWebTest : public ::testing::Test {
public:
  static void SetUpTestSuite() { Servidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  // Every test starts in homologation with the alias "cidadeteste" and the namespace set. Tests
  // that need another city call NovoGeisWeb again with their own arguments.
  void SetUp() override { NovoGeisWeb(); }

  // A component on the fixture city: the service at the stand-in in both environments, the
  // messages' namespace and the alias as a city's table gives them.
  void NovoGeisWeb(TZUReTipoAmbiente ambiente = TZUReTipoAmbiente::taHomologacao, const std::string& alias = "cidadeteste",
                   bool comNameSpace = true) {
    RegistrarRecursosNFSe();
    TZUReNFSeXProviderManager::Instalar();
    // Counting starts at zero for each component, which is what lets a test assert that a refused
    // operation sent nothing.
    Servidor->ClearRequests();
    // Assigning C destroys the previous component, along with its notes and its response objects.
    C = TZUReDFe::Criar<TZUReNFSeX>();
    ConfigurarComponenteProprio(*C, Pasta);
    C->Configuracoes().WebServices().SetAmbiente(ambiente);
    // The provider is expected to put the environment's path between the host and this one, so
    // "/webservice/..." becomes "/homologacao/modelo/webservice/..." in the action.
    const std::string url = Servidor->URL("/webservice/GeisWebServiceImpl.php");
    // Both environments point to the same address, so the environment shows only in the action and
    // namespace of the request, not in where it arrives.
    std::vector<std::string> secao = {"[" + std::to_string(kCidadeGeisWeb) + "]", "Nome=Cidade Teste", "UF=SP",
                                      "Provedor=GeisWeb", "ProRecepcionar=" + url, "HomRecepcionar=" + url};
    // An empty alias leaves the whole Params line out, as for a city that has none, rather than
    // writing a key with no value.
    if (!alias.empty()) secao.push_back("Params=AliasCidade:" + alias);
    if (comNameSpace) {
      secao.push_back(std::string("ProXMLNameSpace=") + kNameSpaceGeisWeb);
      secao.push_back(std::string("HomXMLNameSpace=") + kNameSpaceGeisWeb);
    }
    // The section has to be in place before the city's code is set: the city exists only in these
    // lines, and it is their "Provedor=GeisWeb" that the check below relies on.
    C->Configuracoes().WebServices().SetParams(secao);
    C->Configuracoes().Geral().SetCodigoMunicipio(kCidadeGeisWeb);
    // A null provider, or one of another class, ends the set-up here, before Provider() is
    // dereferenced further down.
    ASSERT_NE(dynamic_cast<TZUReNFSeProviderGeisWeb*>(C->Provider()), nullptr);
    // Punctuated on purpose: the requests are expected to carry the digits alone, 11222333000181.
    C->Configuracoes().Geral().Emitente().CNPJ = "11.222.333/0001-81";
    C->Configuracoes().Geral().Emitente().InscMun = "123456";
    // The system's schemas are not published with the shared material.
    C->Provider()->ConfigSchemas().Validar = false;
  }

  // The default number matches the NumeroRps of the fixture answer, so an answer updates this
  // note. With another number, such as "16", the answer's note is added beside it.
  void NovaNota(const std::string& numero = "15") {
    TNFSe& n = C->NotasFiscais().New()->NFSe();
    n.IdentificacaoRps.Numero = numero;
    n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
    n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retSimplesNacional;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456";
    n.Prestador.Endereco.CodigoMunicipio = "3509502";
    n.Prestador.Endereco.UF = "SP";
    n.Tomador.IdentificacaoTomador.CpfCnpj = "98765432000110";
    // "&", "<" and ">" go through two levels of escaping on the way out, one for the RPS and one
    // for the string parameter that carries the message.
    n.Tomador.RazaoSocial = "Tomador & Filhos <Ltda>";
    n.Tomador.Endereco.Endereco = "Rua B";
    n.Tomador.Endereco.Numero = "2";
    n.Tomador.Endereco.Bairro = "Vila";
    n.Tomador.Endereco.CodigoMunicipio = "3509502";
    n.Tomador.Endereco.UF = "SP";
    n.Tomador.Endereco.CEP = "13020000";
    TDadosServico& s = n.Servico;
    // Leaves without the dot, as CodigoServico 0107.
    s.ItemListaServico = "01.07";
    s.TipoLancamento = TTipoLancamento::tlDevidoNoMunicPrestador;
    // The layout holds the description on one line: the line break is written as ";" and turned
    // back into a line break when read.
    s.Discriminacao = "Desenvolvimento\r\nSuporte";
    s.MunicipioPrestacaoServico = "Cidade Teste";
    s.Valores.ValorServicos = 150.5;
    s.Valores.BaseCalculo = 150.5;
    s.Valores.Aliquota = 5;
    s.Valores.ValorPis = 1;
    s.Valores.ValorInss = 5;
  }

  // The response object belongs to the component and is reused by each call, so it is cleared
  // first; otherwise the errors of an earlier call would be counted again. The same holds for the
  // other operation helpers.
  TNFSeEmiteResponse& Emitir(const std::string& lote = "7") {
    auto& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = lote;
    r.ModoEnvio = TmodoEnvio::meAutomatico;
    C->Provider()->Emite();
    return r;
  }
  TNFSeConsultaLoteRpsResponse& ConsultarLote(const std::string& lote = "7") {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.NumeroLote = lote;
    C->Provider()->ConsultaLoteRps();
    return r;
  }
  // The query type stays "by number" even when only dates are passed, because the filter is
  // expected to follow from the fields that are filled. A date of 0 stands for one not given.
  TNFSeConsultaNFSeResponse& ConsultarNotas(const std::string& inicial, const std::string& final = "",
                                            TDateTime de = 0, TDateTime ate = 0, int pagina = 1) {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
    r.InfConsultaNFSe.NumeroIniNFSe = inicial;
    r.InfConsultaNFSe.NumeroFinNFSe = final;
    r.InfConsultaNFSe.DataInicial = de;
    r.InfConsultaNFSe.DataFinal = ate;
    r.InfConsultaNFSe.Pagina = pagina;
    C->Provider()->ConsultaNFSe();
    return r;
  }
  TNFSeConsultaLinkNFSeResponse& ConsultarLink(const std::string& numero = "321", const std::string& tomador = "98765432000110") {
    auto& r = C->WebService().ConsultaLinkNFSe;
    r.Clear();
    r.InfConsultaLinkNFSe.NumeroNFSe = numero;
    // The RPS number is filled in all calls, which lets a test show that it does not stand in for
    // a missing NFS-e number.
    r.InfConsultaLinkNFSe.NumeroRps = 15;
    r.InfConsultaLinkNFSe.CnpjCpfToma = tomador;
    C->Provider()->ConsultaLinkNFSe();
    return r;
  }
  TNFSeCancelaNFSeResponse& Cancelar(const std::string& numero = "321") {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    C->Provider()->CancelaNFSe();
    return r;
  }

  void Responder(const std::vector<TScriptedAnswer>& respostas) { Servidor->SetAnswers(respostas); }
  // The last request recorded. At least one must have arrived since the last ClearRequests, as the
  // index is the count minus one.
  TRecordedRequest Pedido() const { return Servidor->Request(Servidor->RequestCount() - 1); }
  // The request with the stand-in's address (its port changes every run) made constant.
  TRecordedRequest PedidoSemEndereco() const {
    TRecordedRequest p = Pedido();
    auto sem = [&](std::string t) { return StringReplace(t, Servidor->URL(""), "{URL}"); };
    p.Body = sem(p.Body);
    for (auto& [nome, valor] : p.Headers) valor = sem(valor);
    return p;
  }
  // One "code|text" line per event and an empty string for none, so a single comparison checks the
  // number, the order and the content of the errors, and the same text explains a failed
  // assertion.
  static std::string Lista(const TNFSeEventoCollection& l) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i) s += l.Items(i)->Codigo + "|" + l.Items(i)->Descricao + "\n";
    return s;
  }

  static inline TStandInServer* Servidor = nullptr;
  TTempFolder Pasta;
  // Declared after Pasta, so it is destroyed first and the folder it was configured with is still
  // there while it shuts down.
  std::unique_ptr<TZUReNFSeX> C;
};

// xmlsec1's verdict on the signature of a document (no Id: the signature covers it whole).
std::string VerificarAssinaturaGeisWeb(const std::string& xml) {
  TTempFolder pasta;
  const std::string arq = pasta.Write("rps.xml", xml);
  std::string saida;
  // "--insecure" leaves the certificate chain out of the verdict, so the signature and digest are
  // what is judged. Standard error is folded into the output so that the tool's messages end up in
  // saida.
  const int rc = tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure '" + arq + "' 2>&1", &saida);
  // An empty result means the signature verified. Otherwise the tool's own output comes back, and
  // the caller's comparison with "" prints it.
  return rc == 0 ? std::string() : saida;
}

TEST_F(GeisWebTest, EnviaOLoteAssinadoEGuardaANota) {
  NovaNota();
  // The answer is a full note whose NumeroRps is 15, the number of the note just added.
  Responder({RespostaGeisWeb("EnviaLoteRps", kNfseGeisWeb)});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  const TRecordedRequest p = Pedido();
  EXPECT_EQ(p.Header("SOAPAction").value_or(""),
            "urn:" + Servidor->URL("") + "/homologacao/modelo/webservice/GeisWebServiceImpl.php#EnviaLoteRps");
  ConferirGolden(PedidoSemEndereco(), "GeisWeb_EnviaLoteRps.txt", "geisweb");
  // The value's "&" reaches the service as the "&amp;" the message holds.
  EXPECT_NE(p.Body.find("Tomador &amp;amp; Filhos &amp;lt;Ltda&amp;gt;"), std::string::npos) << p.Body;

  const std::string mensagem = MensagemGeisWeb(p, "EnviaLoteRps");
  const std::size_t ini = mensagem.find("<Rps xmlns=");
  const std::size_t fim = mensagem.rfind("</Rps>");
  ASSERT_NE(ini, std::string::npos) << mensagem;
  ASSERT_NE(fim, std::string::npos);
  // The 6 is the length of "</Rps>", which keeps the closing tag. The batch has a single RPS, so
  // the stretch from the first opening to the last closing tag is that RPS, and as it declares its
  // own namespace it can be verified as a document by itself.
  const std::string rps = mensagem.substr(ini, fim + 6 - ini);
  EXPECT_EQ(VerificarAssinaturaGeisWeb(rps), "");
  EXPECT_NE(rps.find("<DataEmissao>05/03/2024</DataEmissao>"), std::string::npos) << rps;
  EXPECT_NE(rps.find("<Discriminacao>Desenvolvimento;Suporte</Discriminacao>"), std::string::npos) << rps;

  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.CodigoVerificacao, "AB12");
  // Both levels of escaping in the fixture's link must be gone.
  EXPECT_EQ(r.Link, "https://x.teste/n?a=1&b=2");
  // The response's date is the answer's DataLancamento, the 6th, not its DataEmissao, the 5th.
  EXPECT_EQ(r.Data, EncodeDate(2024, 3, 6));
  // Still one note: the answer was matched to RPS 15 and stored on it.
  ASSERT_EQ(C->NotasFiscais().Count(), 1);
  const TNFSe& n = C->NotasFiscais().Items(0)->NFSe();
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "AB12");
  // Comes from the answer's TipoLancamento "C"; the request itself succeeded.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
}

// The operations' actions and namespace by environment: production under the city's alias,
// homologation under the model whatever the alias; production without an alias sends nothing.
TEST_F(GeisWebTest, AcaoPorAmbienteEAlias) {
  // Both rows use the alias "campinas", so the homologation row proves that the alias is ignored
  // there and "modelo" is used.
  const struct {
    const char* Nome;
    TZUReTipoAmbiente Ambiente;
    const char* Alias;
    const char* Caminho;
  } casos[] = {{"produção", TZUReTipoAmbiente::taProducao, "campinas", "/producao/campinas"},
               {"homologação", TZUReTipoAmbiente::taHomologacao, "campinas", "/homologacao/modelo"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    NovoGeisWeb(c.Ambiente, c.Alias);
    Responder({RespostaGeisWeb("CancelaNfse", kNfseGeisWeb)});
    EXPECT_TRUE(Cancelar().Sucesso) << Lista(C->WebService().CancelaNFSe.Erros);
    // Serves as the namespace of the "geis" prefix and, with "#" and the operation added, as the
    // SOAPAction. The two must be built from the same text.
    const std::string servico = "urn:" + Servidor->URL("") + c.Caminho + "/webservice/GeisWebServiceImpl.php";
    EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), servico + "#CancelaNfse");
    EXPECT_NE(Pedido().Body.find("xmlns:geis=\"" + servico + "\""), std::string::npos) << Pedido().Body;
    EXPECT_NE(Pedido().Body.find("<geis:CancelaNfse soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                                 "<CancelaNfse xsi:type=\"xsd:string\">&lt;CancelaNfse&gt;"),
              std::string::npos)
        << Pedido().Body;
  }
  NovoGeisWeb(TZUReTipoAmbiente::taProducao, "");
  TNFSeCancelaNFSeResponse& r = Cancelar();
  EXPECT_FALSE(r.Sucesso);
  EXPECT_NE(Lista(r.Erros).find("AliasCidade"), std::string::npos) << Lista(r.Erros);
  // Holds because NovoGeisWeb has just cleared the requests of the loop above.
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The NFS-e query's filter from the numbers and dates given; anything else is refused unsent.
TEST_F(GeisWebTest, FiltrosDaConsultaDeNFSe) {
  const TDateTime de = EncodeDate(2024, 3, 1);
  const TDateTime ate = EncodeDate(2024, 3, 31);
  // The emitter's CNPJ goes twice, once as the one who asks and once as the provider searched for,
  // both without punctuation.
  const std::string inicio = "<ConsultaNfse><CnpjCpf>11222333000181</CnpjCpf><Consulta><CnpjCpfPrestador>"
                             "11222333000181</CnpjCpfPrestador>";
  // Equal first and last numbers collapse to a single number (10 and 10 give NumeroNfse 10), while
  // 10 and 20 give a range. Filters are exclusive and must be complete: a number with a period, a
  // start date without an end, or a last number whose start is just "-" are refused. Elements not
  // used by the filter are still written, empty, and dates go as year-month-day.
  const struct {
    const char* Nome;
    const char* Inicial;
    const char* Final;
    TDateTime De, Ate;
    int Pagina;
    const char* Filtro;  // "" : refused
  } casos[] = {
      {"número", "10", "", 0, 0, 1, "<NumeroNfse>10</NumeroNfse><DtInicial/><DtFinal/><NumeroInicial/><NumeroFinal/>"},
      {"número repetido no final", "10", "10", 0, 0, 1,
       "<NumeroNfse>10</NumeroNfse><DtInicial/><DtFinal/><NumeroInicial/><NumeroFinal/>"},
      {"faixa", "10", "20", 0, 0, 0,
       "<NumeroNfse/><DtInicial/><DtFinal/><NumeroInicial>10</NumeroInicial><NumeroFinal>20</NumeroFinal>"},
      {"período", "", "", de, ate, 2,
       "<NumeroNfse/><DtInicial>2024-03-01</DtInicial><DtFinal>2024-03-31</DtFinal><NumeroInicial/><NumeroFinal/>"},
      {"número e período", "10", "", de, ate, 1, ""},
      {"só a data inicial", "", "", de, 0, 1, ""},
      {"só o número final", "-", "20", 0, 0, 1, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The component is kept from row to row, so without this the requests of earlier rows would
    // break the zero count checked for refused ones.
    Servidor->ClearRequests();
    Responder({RespostaGeisWeb("ConsultaNfse", kNfseGeisWeb)});
    TNFSeConsultaNFSeResponse& r = ConsultarNotas(c.Inicial, c.Final, c.De, c.Ate, c.Pagina);
    if (!*c.Filtro) {
      EXPECT_FALSE(r.Sucesso);
      ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
      EXPECT_NE(r.Erros.Items(0)->Descricao.find("não foi enviada"), std::string::npos);
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
    // The whole message is compared, so an element too many or out of order fails too. The page is
    // written as given, 0 included.
    EXPECT_EQ(MensagemGeisWeb(Pedido(), "ConsultaNfse"),
              inicio + c.Filtro + "<Pagina>" + std::to_string(c.Pagina) + "</Pagina></Consulta></ConsultaNfse>");
    EXPECT_NE(Pedido().Header("SOAPAction").value_or("").find("#ConsultaNfse"), std::string::npos);
  }
  // Nothing to filter by: the number is missing.
  TNFSeConsultaNFSeResponse& r = ConsultarNotas("");
  ASSERT_GT(r.Erros.Count(), 0);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X108");
  // The component's range and period queries are the same query.
  Responder({RespostaGeisWeb("ConsultaNfse", kNfseGeisWeb)});
  // This call enters through the component instead of filling the response and calling the
  // provider, and must end in the same message.
  C->ConsultarNFSePorPeriodo(de, ate, 3);
  EXPECT_TRUE(C->WebService().ConsultaNFSe.Sucesso) << Lista(C->WebService().ConsultaNFSe.Erros);
  EXPECT_NE(MensagemGeisWeb(Pedido(), "ConsultaNfse").find("<DtInicial>2024-03-01</DtInicial>"), std::string::npos);
}

// The lot, link and cancellation requests, golden, and what their answers give.
TEST_F(GeisWebTest, LoteLinkECancelamento) {
  NovaNota();
  // A lot query answers with "Rps" elements, so the fixture is retagged. Only the complete tags
  // "<Nfse>" and "</Nfse>" match; names such as NumeroNfse and IdentificacaoNfse stay as they are.
  Responder({RespostaGeisWeb("ConsultaLoteRps", StringReplace(StringReplace(kNfseGeisWeb, "<Nfse>", "<Rps>"), "</Nfse>", "</Rps>"))});
  TNFSeConsultaLoteRpsResponse& lote = ConsultarLote();
  EXPECT_TRUE(lote.Sucesso) << Lista(lote.Erros);
  ConferirGolden(PedidoSemEndereco(), "GeisWeb_ConsultaLoteRps.txt", "geisweb");
  // The returned RPS 15 updates the note already in the list and adds none.
  ASSERT_EQ(C->NotasFiscais().Count(), 1);
  EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().Numero, "321");

  // The link query is the service's GeraPDFNFSe operation, whose answer has the number and link
  // directly under the root, with no note around them.
  Responder({RespostaGeisWeb("GeraPDFNFSe", "<NumeroNfse>321</NumeroNfse><Link>https://x.teste/pdf/321</Link>")});
  TNFSeConsultaLinkNFSeResponse& link = ConsultarLink();
  EXPECT_TRUE(link.Sucesso) << Lista(link.Erros);
  ConferirGolden(PedidoSemEndereco(), "GeisWeb_GeraPDFNFSe.txt", "geisweb");
  EXPECT_EQ(link.NumeroNota, "321");
  EXPECT_EQ(link.Link, "https://x.teste/pdf/321");

  // The lot number stands beside the note, not inside it, and must still be picked up.
  Responder({RespostaGeisWeb("CancelaNfse", "<NumeroLote>9</NumeroLote>" + kNfseGeisWeb)});
  TNFSeCancelaNFSeResponse& canc = Cancelar();
  EXPECT_TRUE(canc.Sucesso) << Lista(canc.Erros);
  ConferirGolden(PedidoSemEndereco(), "GeisWeb_CancelaNfse.txt", "geisweb");
  EXPECT_EQ(canc.NumeroLote, "9");
  EXPECT_EQ(C->NotasFiscais().Count(), 1);
  EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().SituacaoNfse, TStatusNFSe::snCancelado);
}

// What each operation refuses before anything is sent.
TEST_F(GeisWebTest, EntradasRecusadas) {
  const struct {
    const char* Nome;
    // Returning the base response lets operations with different response types share one table.
    // The lambdas must spell out the reference return type: a deduced one would drop the reference
    // and yield a copy.
    std::function<TNFSeWebserviceResponse&(GeisWebTest&)> Executar;
    const char* Codigo;
  } casos[] = {
      {"lote sem número", [](GeisWebTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLote(""); }, "X111"},
      {"link sem NFS-e, com RPS", [](GeisWebTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLink(""); }, "X108"},
      {"link sem tomador", [](GeisWebTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLink("321", ""); }, "X127"},
      {"link sem CNPJ do emitente",
       [](GeisWebTest& t) -> TNFSeWebserviceResponse& {
         // Both the emitter's CNPJ and the NFS-e number are missing in this row. X130 is expected
         // first, so the emitter is checked before the number.
         t.C->Configuracoes().Geral().Emitente().CNPJ = "";
         return t.ConsultarLink("");
       },
       "X130"},
      {"cancelamento sem número", [](GeisWebTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar(""); }, "X108"},
      {"envio sem lote",
       [](GeisWebTest& t) -> TNFSeWebserviceResponse& {
         // A note is added so that the lot number is the only thing lacking.
         t.NovaNota();
         return t.Emitir("");
       },
       "X111"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Each row needs a fresh component, since one of them wipes the emitter's CNPJ and another
    // adds a note.
    NovoGeisWeb();
    TNFSeWebserviceResponse& r = c.Executar(*this);
    EXPECT_FALSE(r.Sucesso);
    ASSERT_GT(r.Erros.Count(), 0);
    // Only the first error is compared, which ties the table to the order of the checks.
    EXPECT_EQ(r.Erros.Items(0)->Codigo, c.Codigo) << Lista(r.Erros);
  }
  // A city whose table names no namespace for the messages sends nothing.
  NovoGeisWeb(TZUReTipoAmbiente::taHomologacao, "cidadeteste", false);
  NovaNota();
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_FALSE(r.Sucesso);
  EXPECT_NE(Lista(r.Erros).find("XMLNameSpace"), std::string::npos) << Lista(r.Erros);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The answers: every Msg an error (the note still kept), and the answers that are no answer.
TEST_F(GeisWebTest, Respostas) {
  const std::string msg = "<Msg><Erro>E12</Erro><Status>CNPJ do tomador inválido</Status></Msg>";
  // Notas is how many notes the answer adds. In the first row the Msg makes the operation fail and
  // the note is still kept, so the list ends with two. The HTML page comes with status 200, so it
  // must be recognised by its content: its heading becomes an error with an empty code, hence the
  // text starting with "|".
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;  // codes and texts
    int Notas;
  } casos[] = {
      {"Msg e Nfse", RespostaGeisWeb("EnviaLoteRps", msg + kNfseGeisWeb), "E12|CNPJ do tomador inválido\n", 1},
      {"atributos RPC em outra ordem e aspas",
       RespostaGeisWeb("EnviaLoteRps", kNfseGeisWeb, " xmlns:xsd='http://www.w3.org/2001/XMLSchema' xsi:type='xsd:string'"),
       "", 1},
      {"sem Nfse", RespostaGeisWeb("EnviaLoteRps", ""), "X203|Não foi retornado nenhuma NFSe.\n", 0},
      {"só a Msg", RespostaGeisWeb("EnviaLoteRps", msg), "E12|CNPJ do tomador inválido\n", 0},
      {"vazia", TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.\n", 0},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html", 200),
       "|502 Bad Gateway\n", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    NovoGeisWeb();
    // RPS 16 deliberately does not match the fixture's RPS 15, so a note kept from the answer
    // shows in the count.
    NovaNota("16");
    Responder({c.Resposta});
    TNFSeEmiteResponse& r = Emitir();
    // Success is expected exactly when no error text is.
    EXPECT_EQ(r.Sucesso, !*c.Erros);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    // The note of RPS 16 stays; the answer's, of RPS 15, is a note of its own.
    EXPECT_EQ(C->NotasFiscais().Count(), 1 + c.Notas);
  }
  // A lot query answer without any RPS.
  NovoGeisWeb();
  Responder({RespostaGeisWeb("ConsultaLoteRps", "")});
  EXPECT_EQ(Lista(ConsultarLote().Erros), "X208|Não foi retornado nenhum Rps.\n");
}

// The reader over a returned note, and the writer's fields that the layout's tables fix.
TEST_F(GeisWebTest, LeitorEEscritor) {
  TNFSe n;
  // Starts as the other type, so the check below proves that the reader sets it. The RPS read
  // further down then has to switch it back.
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado, alertas;
  ASSERT_TRUE(C->Provider()->LerXML(kNfseGeisWeb, n, tipo, tratado, alertas));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "AB12");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.dhRecebimento, EncodeDate(2024, 3, 6));
  EXPECT_EQ(n.Competencia, EncodeDate(2024, 3, 1));
  // "5" is no regime of the system.
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retSimplesNacional);
  EXPECT_EQ(n.Servico.Discriminacao, "Primeira\r\nSegunda");
  EXPECT_EQ(n.Servico.ItemListaServico, "0107");
  EXPECT_EQ(n.Servico.CodigoTributacaoMunicipio, "0107");
  EXPECT_EQ(n.Servico.TipoLancamento, TTipoLancamento::tlCancelado);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador & Filhos");
  // The city's text is kept as it came, hyphen included.
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "3509-502");
  EXPECT_EQ(n.Prestador.Contato.Email, "p@example.com");
  EXPECT_EQ(n.OrgaoGerador.CodigoMunicipio, "3509502");
  // 1 + 2 + 3 + 4 + 5, the five federal taxes of the fixture.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 15);
  // The net value takes off only the INSS (5) and the ISS withheld (2), giving 143.50. Taking off
  // all the federal taxes would give 133.50 instead.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 150.5 - 5 - 2);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 7.53);
  EXPECT_EQ(n.Link, "https://x.teste/n?a=1&b=2");

  // Written and read back: the RPS keeps its date and values.
  NovaNota();
  TNFSe& nota = C->NotasFiscais().Items(0)->NFSe();
  // Changed from Simples Nacional because that is also what an unknown code reads as; only another
  // regime proves that the code itself made the round trip.
  nota.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresarioIndividual;
  std::string xml;
  ASSERT_TRUE(C->Provider()->GerarXml(nota, xml, alertas));
  EXPECT_NE(xml.find("<Rps xmlns=\"" + std::string(kNameSpaceGeisWeb) + "\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Regime>2</Regime>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<CodigoServico>0107</CodigoServico><TipoLancamento>N</TipoLancamento>"), std::string::npos) << xml;
  TNFSe lido;
  ASSERT_TRUE(C->Provider()->LerXML(xml, lido, tipo, tratado, alertas));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  // The note was issued at 10:30, but the layout carries only the day, so the time does not come
  // back.
  EXPECT_EQ(lido.DataEmissao, EncodeDate(2024, 3, 5));
  EXPECT_EQ(lido.IdentificacaoRps.Numero, "15");
  EXPECT_DOUBLE_EQ(lido.Servico.Valores.ValorServicos, 150.5);
  EXPECT_DOUBLE_EQ(lido.Servico.Valores.ValorInss, 5);
  EXPECT_EQ(lido.Tomador.RazaoSocial, "Tomador & Filhos <Ltda>");
  EXPECT_EQ(lido.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retMicroempresarioIndividual);
  EXPECT_EQ(lido.Servico.Discriminacao, "Desenvolvimento\r\nSuporte");

  // A regime the system has no code for: an empty element and its alert.
  nota.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retEstimativa;
  // Emptied so that the text found below can only come from this writing.
  alertas.clear();
  // The missing code is reported through the alerts alone; the writing still succeeds.
  ASSERT_TRUE(C->Provider()->GerarXml(nota, xml, alertas));
  EXPECT_NE(xml.find("<Regime></Regime>"), std::string::npos) << xml;
  EXPECT_NE(alertas.find("Nenhum valor informado"), std::string::npos) << alertas;
}

// The taker's city is written by its code: read back, its name is the city table's (the test's
// holds its own city alone), none for a code the table does not know, never the code's digits;
// a text without digits is the name itself.
TEST_F(GeisWebTest, NomeDaCidadeDoTomadorPelaTabela) {
  const struct {
    const char* Cidade;
    const char* Nome;
  } casos[] = {{"9999901", "Cidade Teste"}, {"9999-901", "Cidade Teste"}, {"3509502", ""}, {"Campinas", "Campinas"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Cidade);
    TNFSe n;
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado, alertas;
    // Only the taker's city holds "3509-502", so the replacement leaves the provider's address
    // untouched.
    ASSERT_TRUE(C->Provider()->LerXML(
        StringReplace(kNfseGeisWeb, "<Cidade>3509-502</Cidade>", std::string("<Cidade>") + c.Cidade + "</Cidade>"), n,
        tipo, tratado, alertas));
    EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, c.Cidade);
    EXPECT_EQ(n.Tomador.Endereco.xMunicipio, c.Nome);
  }
}

TEST_F(GeisWebTest, RegimesEspeciais) {
  using R = TnfseRegimeEspecialTributacao;
  const struct {
    R Valor;
    const char* Codigo;
    const char* Descricao;
  } casos[] = {{R::retSimplesNacional, "1", "1 - Simples Nacional"},
               {R::retMicroempresarioIndividual, "2", "2 - Microempresário Individual (MEI)"},
               {R::retImune, "4", "4 - Imune"},
               {R::retOutros, "6", "6 - Outros/Sem Vinculo"},
               {R::retEstimativa, "", ""}};
  TZUReNFSeXProvider& p = *C->Provider();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    EXPECT_EQ(p.RegimeEspecialTributacaoToStr(c.Valor), c.Codigo);
    EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(c.Valor), c.Descricao);
    // A regime without a code has nothing to read back.
    if (!*c.Codigo) continue;
    bool ok = false;
    EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, c.Codigo), c.Valor);
    EXPECT_TRUE(ok);
  }
  // Starts true, so the false checked below must have been set by the call. An unknown code still
  // returns a usable regime, and the flag is the only sign that it was not recognised.
  bool ok = true;
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "5"), R::retSimplesNacional);
  EXPECT_FALSE(ok);
  // What the settings show: the batch it sends is the synchronous one.
  const auto& d = p.ConfigGeral().ServicosDisponibilizados;
  EXPECT_TRUE(d.EnviarLoteSincrono);
  EXPECT_FALSE(d.EnviarLoteAssincrono);
}

}  // namespace
}  // namespace tarvo::nfse::teste
