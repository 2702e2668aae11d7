// ISSCambe against the municipal stand-in: the unit issue and the range and period queries with
// their golden requests and the authentication header captured, the RPS document, the answers
// (every NFS-e of a range stored, a missing level an error, the messages), and the NFS-e reader.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/isscambe/ZUReNFSeProviderISSCambe.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"
#include "nfse/NFSeTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// Runs the ISSCambe provider against a scripted SOAP 1.1 server and checks what it sends, what it
// stores and what it reports. An issue or query test queues its answer with Responder, makes the
// call, and then reads the captured request through Pedido, the response object and the shared
// note list. The order matters, because the answer must be waiting before the call that consumes
// it. The note built here and the NFS-e in the scripted answers describe nearly the same service,
// so the written and read forms of a value can be compared. The writer, reader and code tests call
// the provider directly and need no answer.
constexpr const char* kNsCambe = "http://cambe.teste/nfse";

// Adds one filled note to the list and returns nothing, so callers reach it by position, usually
// Items(0) after a Clear. Several values are picked because their form changes on the wire: the
// dotted service item, the line break, the markup characters in the name. Changing one of them
// also means changing the fragments expected by the writer test and the golden request.
void NovaNotaCambe(TNotasFiscais& notas, const std::string& numero = "15") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  n.OptanteSimplesNacional = TnfseSimNao::snNao;
  n.SituacaoTrib = TSituacaoTrib::tsTributadaNoPrestador;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
  t.IdentificacaoTomador.CpfCnpj = "12345678909";
  // The brackets and the ampersand prove the escaping: the writer must give "Tomador &lt;Filho&gt;
  // &amp; Cia", and reading it back must give this raw text again.
  t.RazaoSocial = "Tomador <Filho> & Cia";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CEP = "86183-000";
  t.Endereco.CodigoMunicipio = "4103701";
  t.Endereco.UF = "PR";
  TDadosServico& s = n.Servico;
  s.ItemListaServico = "01.05";
  // A line break travels as a semicolon, so this text is written as "A;B", and the reader turns
  // "A;B" back into the two lines.
  s.Discriminacao = "A\r\nB";
  // The note holds the rate as a percentage, while the scripted NFS-e carries the fraction 0.05.
  // On 1234.50 that gives 61.725, stated as 61.73 in the answer's valorISS.
  s.Valores.Aliquota = 5;
  s.Valores.ValorServicos = 1234.5;
  s.Valores.BaseCalculo = 1234.5;
}

// One NFS-e of the answer's list.
std::string DadosNFSeCambe(const std::string& numero, const std::string& demais) {
  // The number is used twice, as the NFS-e number and as the link's last parameter, so a stored
  // link shows which NFS-e it came from. The ampersand of the link is already escaped because this
  // is XML text; the reader must return it as a plain "&". The other argument is inserted as it
  // is, so it has to be well-formed XML.
  return "<DadosNFSe><EspelhoXML><NFSe><identificacaoNFSe><numero>" + numero +
         "</numero><codigoVerificacao>AB12</codigoVerificacao><linkImpressao>https://cambe.teste/n?a=1&amp;b=" +
         numero + "</linkImpressao><dataEmissao>2024-03-05T10:30:00</dataEmissao><anoCompetencia>2024</anoCompetencia>"
                  "<mesCompetencia>3</mesCompetencia><statusNFSe>NORMAL</statusNFSe></identificacaoNFSe><dadosNFSe>"
                  "<dadosPrestador><prestadorCMC>12345</prestadorCMC><prestadorMunicipio>4103701</prestadorMunicipio>"
                  "</dadosPrestador><dadosTomador><tipoTomador>3</tipoTomador><tomadorCPFCNPJ>12345678909</tomadorCPFCNPJ>"
                  "<tomadorMunicipio>4103701</tomadorMunicipio><tomadorPais>1058</tomadorPais></dadosTomador></dadosNFSe>"
                  "<demaisDados>" +
         demais + "</demaisDados></NFSe></EspelhoXML></DadosNFSe>";
}

// Holds the service part of the scripted NFS-e. It has no ISSRetido element, and the reader test
// depends on that absence. The range test deletes the municipioIncidencia element by its exact
// text, so rewriting that element here would leave nothing removed there and the expected alert
// would not appear.
const std::string kDemaisCambe =
    "<optanteSimplesNacional>true</optanteSimplesNacional><servicoISS>0105</servicoISS>"
    "<servicoDiscriminacao>A;B</servicoDiscriminacao><servicoValor>1234.50</servicoValor>"
    "<valorBaseCalculo>1234.50</valorBaseCalculo><aliquota>0.05</aliquota><valorISS>61.73</valorISS>"
    "<valorPIS>1.50</valorPIS><municipioPrestacao>4103701</municipioPrestacao>"
    "<municipioIncidencia>4103701</municipioIncidencia><ISSDevido>5</ISSDevido>";

// Puts the content under a root that declares the service's namespace. The content goes in as real
// XML elements, not as escaped text, so an empty list or a wrong level can be scripted simply by
// passing other markup.
TScriptedAnswer RespostaCambe(const std::string& raiz, const std::string& conteudo) {
  return TRespostaMunicipal::Soap11("<" + raiz + " xmlns=\"" + kNsCambe + "\">" + conteudo + "</" + raiz + ">");
}

// Sets up a new provider for each test and adds a query helper. The component, the note list and
// the scripted server come from the base fixture, so what one call stores is still there for the
// next call in the same test.
class ISSCambeTest : public ProvedorProprioSoapTest {
public:
  void SetUp() override {
    // The extra parameter supplies the namespace that the authentication header declares for its
    // "auth" prefix. The issue test looks for the same address in the captured body, so the two
    // must change together.
    NovoNaCidade(TClasseProprio::TZUReNFSeProviderISSCambe, {"HomNameSpace.auth=http://cambe.teste/seguranca"},
                 TVersaoNFSe::ve100, kNsCambe);
    auto& e = C->Configuracoes().Geral().Emitente();
    // Both credentials contain markup characters, so a header written without escaping would not
    // match the text expected in the issue test.
    e.WSUser = "usuario<1>";
    e.WSSenha = "senha&2";
  }
  // Fills the component's own query object, runs the query and returns a reference to that same
  // object. The next call clears it, so a result has to be checked before another query is made.
  // Dates left at 0 count as not given.
  TNFSeConsultaNFSeResponse& ConsultarCambe(TtpConsulta tipo, const std::string& ini, const std::string& fim,
                                            TDateTime di = 0, TDateTime df = 0) {
    auto& r = C->WebService().ConsultaNFSe;
    // Without this, the errors of an earlier query would stay in the list: the second range check
    // expects X106 alone, not X105 followed by X106.
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    r.InfConsultaNFSe.NumeroIniNFSe = ini;
    r.InfConsultaNFSe.NumeroFinNFSe = fim;
    r.InfConsultaNFSe.DataInicial = di;
    r.InfConsultaNFSe.DataFinal = df;
    C->P().ConsultaNFSe();
    return r;
  }
};

TEST_F(ISSCambeTest, EmissaoContraOGoldenComOCabecalhoDeAutenticacao) {
  NovaNotaCambe(Notas());
  // The returned number 321 differs from the RPS number 15, so the checks below can tell the
  // answer's NFS-e from the note that was sent.
  Responder({RespostaCambe("GeracaoNFSeResponse", "<ListaDadosNFSeInfo>" + DadosNFSeCambe("321", kDemaisCambe) +
                                                      "</ListaDadosNFSeInfo>")});
  auto& r = Emitir("7");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ConferirGolden(Pedido(), "emissao.txt", "isscambe");
  const std::string corpo = Pedido().Body;
  // The header as captured: the credentials escaped, the CNPJ's digits.
  EXPECT_NE(corpo.find("<soapenv:Header><auth:authentication xmlns:auth=\"http://cambe.teste/seguranca\">"
                       "<auth:username>usuario&lt;1&gt;</auth:username><auth:password>senha&amp;2</auth:password>"
                       "<auth:CNPJ>11222333000181</auth:CNPJ></auth:authentication></soapenv:Header>"),
            std::string::npos)
      << corpo;
  // The RPS group comes first inside the declaration because the note has an RPS number; the
  // writer test covers the note without one.
  EXPECT_NE(corpo.find("<GeracaoNFSeRequest xmlns=\"http://cambe.teste/nfse\"><declaracaoPrestacaoServico><RPS>"),
            std::string::npos);
  // Number and link are lifted from the answer's NFS-e into the response, the link with its
  // "&amp;" already decoded.
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.Link, "https://cambe.teste/n?a=1&b=321");
  // No note of the list has that number: the NFS-e is added.
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "321");
}

TEST_F(ISSCambeTest, EscritorDoRps) {
  // Each row changes a fresh note, then names a fragment the XML must contain and one it must not.
  // Fragments that span two tags also prove that nothing stands between them, as in the first row,
  // where the provider's data directly follows the opening of the declaration.
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    const char* Tem;
    const char* NaoTem;
  } casos[] = {
      {"sem número, sem grupo RPS", [](TNFSe& n) { n.IdentificacaoRps.Numero.clear(); },
       "<declaracaoPrestacaoServico><dadosPrestador>", "<RPS>"},
      {"opcionais vazios ficam de fora, obrigatórios vazios são escritos",
       [](TNFSe& n) {
         // Both fields are mandatory, so their elements stay in the XML with no content. The
         // e-mail is optional and never filled by the builder, so its element must be missing
         // altogether.
         n.Prestador.IdentificacaoPrestador.InscricaoMunicipal.clear();
         n.Servico.ItemListaServico.clear();
       },
       "<prestadorCMC></prestadorCMC>", "tomadorEmail"},
      {"código de serviço sem ponto", [](TNFSe&) {}, "<servicoISS>0105</servicoISS>", "tomadorComplemento"},
      {"discriminação em linhas", [](TNFSe&) {}, "<servicoDiscriminacao>A;B</servicoDiscriminacao>", ""},
      {"tomador pessoa física", [](TNFSe&) {}, "<tipoTomador>3</tipoTomador>", ""},
      {"nome escapado", [](TNFSe&) {}, "<tomadorRazaoSocial>Tomador &lt;Filho&gt; &amp; Cia</tomadorRazaoSocial>", ""},
      {"valores com ponto", [](TNFSe&) {}, "<servicoValor>1234.50</servicoValor>", ""},
      {"isenta", [](TNFSe& n) { n.SituacaoTrib = TSituacaoTrib::tsIsenta; }, "<ISSDevido>5</ISSDevido>", ""},
      {"imune não vai como isenta", [](TNFSe& n) { n.SituacaoTrib = TSituacaoTrib::tsImune; },
       "<ISSDevido></ISSDevido>", "<ISSDevido>5"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Starting from an empty list makes Items(0) the new note; otherwise the changes of the
    // previous row would still be in it.
    Notas().Clear();
    NovaNotaCambe(Notas());
    caso.Ajustar(Notas().Items(0)->NFSe());
    std::string xml, alertas;
    ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
    if (*caso.Tem) {
      EXPECT_NE(xml.find(caso.Tem), std::string::npos) << xml;
    }
    // An empty fragment means there is nothing to check. The guard is needed because searching for
    // an empty string succeeds at position 0, which would fail this expectation.
    if (*caso.NaoTem) {
      EXPECT_EQ(xml.find(caso.NaoTem), std::string::npos) << xml;
    }
    // An immune note has no code at this provider. The XML is still produced, with ISSDevido
    // empty, and the gap is reported only as an alert, so the caller has to look at the alerts to
    // notice it.
    if (Notas().Items(0)->NFSe().SituacaoTrib == TSituacaoTrib::tsImune) {
      EXPECT_NE(alertas.find("Situação tributária sem código no provedor."), std::string::npos) << alertas;
    }
  }
}

// The RPS the writer writes is read back whole: written again from what was read, it says the
// same (the rate as written, no withholding and no city of incidence an RPS does not state).
TEST_F(ISSCambeTest, LeOProprioRps) {
  NovaNotaCambe(Notas());
  TNFSe& escrita = Notas().Items(0)->NFSe();
  // These fields are empty in the builder's note and are filled here so that the round trip covers
  // the optional elements too.
  escrita.Tomador.Contato.Email = "tomador@exemplo.com.br";
  escrita.Tomador.Endereco.Complemento = "Sala 2";
  escrita.ConstrucaoCivil.CodigoObra = "OBRA-1";
  escrita.Servico.Valores.ValorPis = 1.5;
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(escrita, xml, alertas));
  TNFSe lida;
  // Starts at the opposite kind, so the check below passes only if the reader sets it itself.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado, alertasLidos;
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado, alertasLidos));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(alertasLidos, "");
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador <Filho> & Cia");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1234.5);
  // An RPS that says nothing about withholding is read as not withheld. The NFS-e reader takes the
  // same silence the other way, as the last test shows.
  EXPECT_EQ(lida.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(lida.ConstrucaoCivil.CodigoObra, "OBRA-1");
  std::string outra;
  ASSERT_TRUE(C->P().GerarXml(lida, outra, alertas));
  // If the element were missing, its canonical form would be empty, and two empty forms would
  // compare as equal. This check keeps the comparison below from passing on nothing.
  ASSERT_NE(FormaCanonica(xml, "declaracaoPrestacaoServico"), "");
  EXPECT_EQ(FormaCanonica(outra, "declaracaoPrestacaoServico"), FormaCanonica(xml, "declaracaoPrestacaoServico"));
}

TEST_F(ISSCambeTest, CodigosDoProvedor) {
  bool ok = false;
  EXPECT_EQ(C->P().StrToSituacaoTrib(ok, "5"), TSituacaoTrib::tsIsenta);
  EXPECT_TRUE(ok);
  // An unknown code still returns a usable value, the one for tax due at the provider's city. Only
  // the flag tells it from a real match, so callers must test the flag and not the value.
  EXPECT_EQ(C->P().StrToSituacaoTrib(ok, "9"), TSituacaoTrib::tsTributadaNoPrestador);
  EXPECT_FALSE(ok);
  // The empty result is what leaves ISSDevido without content in the writer test.
  EXPECT_EQ(C->P().SituacaoTribToStr(TSituacaoTrib::tsImune), "");
  EXPECT_EQ(C->P().TipoPessoaToStr(TTipoPessoa::tpPJforaPais), "5");
  EXPECT_EQ(C->P().StrToTipoPessoa(ok, "4"), TTipoPessoa::tpPFNaoIdentificada);
}

TEST_F(ISSCambeTest, ConsultasPorFaixaEPeriodo) {
  // Missing numbers are caught before anything is sent, and the start is checked first: with both
  // empty only X105 is reported. The request count below confirms that the server was never
  // reached.
  EXPECT_EQ(Lista(ConsultarCambe(TtpConsulta::tcPorFaixa, "", "").Erros), "X105|Número Inicial da NFSe não informado.|\n");
  EXPECT_EQ(Lista(ConsultarCambe(TtpConsulta::tcPorFaixa, "10", "").Erros), "X106|Número Final da NFSe não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // Every NFS-e of the range is stored, the one without its city of incidence with an alert.
  std::string semIncidencia = kDemaisCambe;
  // Only the second NFS-e gets this shortened version, so the alert can be tied to number 11.
  semIncidencia = StringReplace(semIncidencia, "<municipioIncidencia>4103701</municipioIncidencia>", "");
  Responder({RespostaCambe("ConsultarNFSeResponse", "<ListaDadosNFSeInfo>" + DadosNFSeCambe("10", kDemaisCambe) +
                                                        DadosNFSeCambe("11", semIncidencia) + "</ListaDadosNFSeInfo>")});
  auto& r = ConsultarCambe(TtpConsulta::tcPorFaixa, "10", "11");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ConferirGolden(Pedido(), "consulta-faixa.txt", "isscambe");
  // No note was added beforehand, so both entries come from the answer, in the order it lists
  // them.
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "10");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "11");
  EXPECT_EQ(Notas().Items(0)->NFSe().Servico.MunicipioIncidencia, 4103701);
  // A missing city becomes 0 and one alert. It is not an error: the query still succeeds and the
  // NFS-e is stored.
  EXPECT_EQ(Notas().Items(1)->NFSe().Servico.MunicipioIncidencia, 0);
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_NE(r.Alertas.Items(0)->Descricao.find("Município de incidência"), std::string::npos);

  // This answer only lets the call finish; the request is what gets checked here.
  Responder({RespostaCambe("ConsultarNFSeResponse", "<ListaDadosNFSeInfo/>")});
  ConsultarCambe(TtpConsulta::tcPorPeriodo, "", "", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
  ConferirGolden(Pedido(), "consulta-periodo.txt", "isscambe");
  // With only the start date the period is left out.
  Responder({RespostaCambe("ConsultarNFSeResponse", "<ListaDadosNFSeInfo/>")});
  ConsultarCambe(TtpConsulta::tcPorPeriodo, "", "", EncodeDate(2024, 3, 1));
  // The provider's data must follow servicosTomados directly, which leaves no room for a period.
  // The municipal registration 123456 does not come from the stored notes, whose value is 12345.
  EXPECT_NE(Pedido().Body.find("<servicosTomados>2</servicosTomados><dadosPrestador><prestadorCMC>123456</prestadorCMC>"),
            std::string::npos)
      << Pedido().Body;
  EXPECT_EQ(Pedido().Body.find("faixaData"), std::string::npos);
}

TEST_F(ISSCambeTest, RespostasRuins) {
  // The expected text has one line for each error, as code, message and correction. In the first
  // row E11 has an empty message and is left out, so only E10 remains. In the second the NFS-e
  // sits directly under DadosNFSe without the EspelhoXML level, and it counts as not returned. The
  // HTML page gives an error without a code.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"mensagens, uma sem texto",
       RespostaCambe("GeracaoNFSeResponse",
                     "<ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo><Mensagem>RPS já informado</Mensagem>"
                     "<Correcao>Verifique</Correcao></MensagemRetorno><MensagemRetorno><Codigo>E11</Codigo><Mensagem/>"
                     "</MensagemRetorno></ListaMensagemRetorno>"),
       "E10|RPS já informado|Verifique\n"},
      {"um nível a menos", RespostaCambe("GeracaoNFSeResponse", "<ListaDadosNFSeInfo><DadosNFSe><NFSe/></DadosNFSe>"
                                                                "</ListaDadosNFSeInfo>"),
       "X203|Não foi retornado nenhuma NFSe.|\n"},
      {"sem lista", RespostaCambe("GeracaoNFSeResponse", "<Outro/>"), "X203|Não foi retornado nenhuma NFSe.|\n"},
      {"resposta vazia", TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.|\n"},
      {"página HTML", PaginaHtmlProprio(), "|502 Bad Gateway|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNotaCambe(Notas());
    Responder({caso.Resposta});
    auto& r = Emitir("7");
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_FALSE(r.Sucesso);
    // A failed answer neither adds a note nor removes the one that was sent.
    EXPECT_EQ(Notas().Count(), 1);
  }
}

TEST_F(ISSCambeTest, LeitorDaNFSe) {
  // The document goes to the reader without its SOAP envelope, but with the answer's root and list
  // still around the NFS-e, so the reader has to find the NFS-e inside them.
  const std::string xml = "<ConsultarNFSeResponse><ListaDadosNFSeInfo>" +
                          DadosNFSeCambe("321", kDemaisCambe + "<outrasInformacoes>X;Y</outrasInformacoes>") +
                          "</ListaDadosNFSeInfo></ConsultarNFSeResponse>";
  TNFSe n;
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "AB12");
  EXPECT_EQ(n.Link, "https://cambe.teste/n?a=1&b=321");
  // The answer gives the year 2024 and the month 3 separately; the first day of the month
  // completes the date.
  EXPECT_EQ(n.Competencia, EncodeDate(2024, 3, 1));
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 1058);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  // The dot dropped in the wire form "0105" is put back, giving the same item the builder uses.
  EXPECT_EQ(n.Servico.ItemListaServico, "01.05");
  EXPECT_EQ(n.Servico.Discriminacao, "A\r\nB");
  EXPECT_EQ(n.OutrasInformacoes, "X\r\nY");
  // The fraction made a percentage once, in both places.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(n.ValoresNfse.Aliquota, 5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1234.5);
  // PIS is the only federal amount in the answer, so the total equals its 1.50.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 1.5);
  // Without "ISSRetido" the ISS is taken as withheld.
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 4103701);
  // This comes from the code 5 in ISSDevido, the same code the writer gives an exempt note.
  EXPECT_EQ(n.SituacaoTrib, TSituacaoTrib::tsIsenta);
}

}  // namespace
}  // namespace tarvo::nfse::teste
