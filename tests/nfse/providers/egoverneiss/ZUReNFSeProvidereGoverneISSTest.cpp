// eGoverneISS against the municipal stand-in: the batch and the single note inside an envelope
// that declares the service's and the three data contracts' namespaces, the batch's code from the
// send's first message to the next query (kept through a failed one), the queries and the
// cancellation with their checks, the answers' messages and results, the note document and its
// reader, and the reference city's row.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/egoverneiss/NFSeW_eGoverneISS.h"
#include "nfse/providers/egoverneiss/ZUReNFSeProvidereGoverneISS.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// Checks how eGoverneISS notes, queries and cancellations are written into a SOAP envelope and how
// the answers are read back. Most tests queue a scripted answer, run an operation, and compare the
// request with a golden file or a fragment and the result with expected text. The provider itself
// carries state between calls: the batch code found in a send's message is what a later batch
// query uses when given no number. The entries are indexed by position in the test that leaves one
// out, so their order matters.
const std::vector<std::string> kNameSpacesEGov = {"HomNameSpace.eis=http://eis.teste/mensagens",
                                                  "HomNameSpace.eis1=http://eis.teste/emissor",
                                                  "HomNameSpace.eis2=http://eis.teste/contribuinte"};

// The values are chosen to show what the writer changes: markup characters in the name, a mask on
// the phone and the postal code, and amounts with fewer decimals than the layout writes. The
// golden files and the literal fragments depend on them, so a change here reaches several tests.
void NovaNotaEGov(TNotasFiscais& notas, const std::string& numero = "15") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.DataEmissaoRps = EncodeDate(2024, 3, 5);
  n.Producao = TnfseSimNao::snNao;
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.OutrasInformacoes = "Pedido 77";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "98765432000110";
  t.IdentificacaoTomador.InscricaoMunicipal = "4455";
  t.RazaoSocial = "Tomador <Filhos> & Cia";
  t.Contato.Email = "tomador@example.com";
  // Eleven digits once the mask is gone, 11987654321. The last eight become the phone and whatever
  // precedes them the DDD, so the note shows 119 and 87654321.
  t.Contato.Telefone = "(11) 98765-4321";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.xMunicipio = "Osasco";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "06010-000";
  t.Endereco.xPais = "BRASIL";
  TValores& v = n.Servico.Valores;
  n.Servico.ItemListaServico = "0107";
  // Written with four decimals, 2.5000, while the amounts below get two, such as 1234.50.
  v.Aliquota = 2.5;
  v.ValorServicos = 1234.5;
  v.ValorPis = 1.5;
}

// The whole answer of an operation: its response element around its result element.
TScriptedAnswer RespostaEGov(const std::string& operacao, const std::string& resultado) {
  // The result is pasted in as raw XML, so a caller must escape it beforehand, as the links do
  // with &amp;. For "Emitir" the elements are EmitirResponse around EmitirResult.
  return TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"http://tempuri.teste/\"><" + operacao +
                                    "Result>" + resultado + "</" + operacao + "Result></" + operacao + "Response>");
}


// Prepares the provider for the homologation environment, and adds queries that clear the previous
// response before they run.
class EGoverneISSTest : public ProvedorProprioSoapTest {
public:
  void SetUp() override { NovoEGov(); }
  // The list is a parameter so that a test can build the provider again with a namespace missing.
  // The key set here is the one expected in the note and in the queries.
  void NovoEGov(const std::vector<std::string>& namespaces = kNameSpacesEGov) {
    NovoNaCidade(TClasseProprio::TZUReNFSeProvidereGoverneISS, namespaces, TVersaoNFSe::ve100, "http://tempuri.teste/");
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = "CHAVE-EGOV";
    C->Configuracoes().Geral().Emitente().DadosEmitente.Email = "fiscal@example.com";
  }
  // The cast is not checked at run time; it holds because NovoEGov always creates this class. It
  // gives the tests access to CodigoLote.
  TZUReNFSeProvidereGoverneISS& EGov() const { return static_cast<TZUReNFSeProvidereGoverneISS&>(C->P()); }
  // Gives the XML of a single fresh note. The adjustment has to run before GerarXML, since the
  // text returned is what that call produced.
  std::string RpsDe(const std::function<void(TNFSe&)>& ajustar) {
    Notas().Clear();
    NovaNotaEGov(Notas());
    ajustar(Notas().Items(0)->NFSe());
    Notas().Items(0)->GerarXML();
    return Notas().Items(0)->XmlRps();
  }
  // The reference returned belongs to the component and the next query clears it, so its values
  // must be read before querying again.
  TNFSeConsultaNFSeporRpsResponse& ConsultarRpsEGov(const std::string& numero) {
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = numero;
    C->P().ConsultaNFSeporRps();
    return r;
  }
  // An empty number is a valid request here: the provider then falls back on the code kept from
  // the last send. As above, the response is reused by the next call.
  TNFSeConsultaLoteRpsResponse& ConsultarLoteEGov(const std::string& lote) {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.NumeroLote = lote;
    C->P().ConsultaLoteRps();
    return r;
  }
};

TEST_F(EGoverneISSTest, NotaDeclaraSeusPrefixosEEscreveOTomador) {
  const std::string xml = RpsDe([](TNFSe&) {});
  // The note saved on its own is a well-formed namespaced document.
  TTempFolder pasta;
  std::string saida;
  // xmllint fails on a document that is not well formed, and the message it printed is shown along
  // with the note.
  EXPECT_EQ(tarvo::teste::ExecutarComando("xmllint --noout '" + pasta.Write("nota.xml", xml) + "'", &saida), 0)
      << saida << xml;
  // On its own the note has no envelope around it, so its root must declare all three prefixes
  // itself.
  EXPECT_NE(xml.find("<eis:NotaFiscal xmlns:eis=\"http://eis.teste/mensagens\" xmlns:eis1=\"http://eis.teste/emissor\" "
                     "xmlns:eis2=\"http://eis.teste/contribuinte\"><eis1:Aliquota>2.5000</eis1:Aliquota>"
                     "<eis1:Atividade>0107</eis1:Atividade>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<eis1:ChaveAutenticacao>CHAVE-EGOV</eis1:ChaveAutenticacao>"), std::string::npos);
  EXPECT_NE(xml.find("<eis1:DataRecibo>2024-03-05</eis1:DataRecibo>"), std::string::npos) << xml;
  // The inverse of the note's Producao, which the helper sets to no.
  EXPECT_NE(xml.find("<eis1:Homologacao>true</eis1:Homologacao>"), std::string::npos);
  EXPECT_NE(xml.find("<eis1:Tomador><eis2:CNPJ>98765432000110</eis2:CNPJ><eis2:DDD>119</eis2:DDD>"), std::string::npos)
      << xml;
  // The name is escaped once, and a deduction that was never set is still written, as 0.00.
  EXPECT_NE(xml.find("<eis2:Nome>Tomador &lt;Filhos&gt; &amp; Cia</eis2:Nome><eis2:Telefone>87654321</eis2:Telefone>"
                     "</eis1:Tomador><eis1:TomadorEstrangeiro>false</eis1:TomadorEstrangeiro>"
                     "<eis1:Valor>1234.50</eis1:Valor><eis1:ValorDeducao>0.00</eis1:ValorDeducao>"
                     "<eis1:ValorPisPasep>1.50</eis1:ValorPisPasep></eis:NotaFiscal>"),
            std::string::npos)
      << xml;

  // Every case changes one field of the standard note. Tem is a fragment that must appear and
  // NaoTem one that must not; an empty string skips that check. "Tomador>" matches the taker's own
  // tags but not TomadorEstrangeiro, which stays in the note.
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    const char* Tem;
    const char* NaoTem;
  } casos[] = {
      {"sem documento, sem tomador", [](TNFSe& n) { n.Tomador.IdentificacaoTomador.CpfCnpj.clear(); }, "",
       "Tomador>"},
      {"telefone de 10 dígitos: DDD de dois", [](TNFSe& n) { n.Tomador.Contato.Telefone = "1133334444"; },
       "<eis2:DDD>11</eis2:DDD>", ""},
      {"telefone de 9 dígitos: sem DDD", [](TNFSe& n) { n.Tomador.Contato.Telefone = "987654321"; },
       "<eis2:Telefone>87654321</eis2:Telefone>", "DDD"},
      {"CPF", [](TNFSe& n) { n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909"; },
       "<eis2:CPF>12345678909</eis2:CPF>", "CNPJ"},
      {"país estrangeiro", [](TNFSe& n) { n.Tomador.Endereco.xPais = "ARGENTINA"; },
       "<eis1:SemIncidenciaISS>true</eis1:SemIncidenciaISS>", "<eis1:TomadorEstrangeiro>false"},
      {"Brasil em outra caixa é o Brasil", [](TNFSe& n) { n.Tomador.Endereco.xPais = "Brasil"; },
       "<eis1:SemIncidenciaISS>false</eis1:SemIncidenciaISS>", ""},
      {"país em branco", [](TNFSe& n) { n.Tomador.Endereco.xPais = "  "; },
       "<eis1:TomadorEstrangeiro>false</eis1:TomadorEstrangeiro>", ""},
      {"produção", [](TNFSe& n) { n.Producao = TnfseSimNao::snSim; }, "<eis1:Homologacao>false</eis1:Homologacao>",
       ""},
      {"sem RPS, sem data do recibo", [](TNFSe& n) { n.IdentificacaoRps.Numero.clear(); }, "", "DataRecibo"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    const std::string x = RpsDe(caso.Ajustar);
    if (*caso.Tem) {
      EXPECT_NE(x.find(caso.Tem), std::string::npos) << x;
    }
    // The guard is required: searching for an empty string finds it at position 0, so the
    // expectation would fail for every case without a forbidden fragment.
    if (*caso.NaoTem) {
      EXPECT_EQ(x.find(caso.NaoTem), std::string::npos) << x;
    }
  }
}

// The same provider sends a batch and then a single note, which shows both layouts and what the
// second send does to the code kept from the first.
TEST_F(EGoverneISSTest, LoteEUnitarioContraOGolden) {
  NovaNotaEGov(Notas(), "15");
  NovaNotaEGov(Notas(), "16");
  // The code exists only inside the message's text; no element of the answer carries it.
  Responder({RespostaEGov("EmitirEmLote",
                          "<Erro>false</Erro><Mensagem>Lote recebido. Código do lote: 000123</Mensagem>")});
  auto& r = Emitir("7", TmodoEnvio::meLoteAssincrono);
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ConferirGolden(Pedido(), "lote.txt", "egoverneiss");
  const std::string corpo = Pedido().Body;
  // In a request the prefixes are declared once, on the envelope.
  EXPECT_NE(corpo.find("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:tem=\"http://tempuri.teste/\" xmlns:eis=\"http://eis.teste/mensagens\" "
                       "xmlns:eis1=\"http://eis.teste/emissor\" xmlns:eis2=\"http://eis.teste/contribuinte\">"),
            std::string::npos)
      << corpo;
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""),
            "http://tempuri.teste/INotaFiscalEletronicaServico/EmitirEmLote");
  std::size_t notas = 0;
  // The search resumes one character after each hit, so it moves on and ends at npos after the
  // second note.
  for (std::size_t p = corpo.find("<eis1:NotaFiscalLoteDTO>"); p != std::string::npos;
       p = corpo.find("<eis1:NotaFiscalLoteDTO>", p + 1))
    ++notas;
  EXPECT_EQ(notas, 2u);
  // Inside a batch the notes are renamed to NotaFiscalLoteDTO under eis1; none may keep the root
  // it has when saved alone.
  EXPECT_EQ(corpo.find("eis:NotaFiscal"), std::string::npos);
  // The envelope as sent is a well-formed namespaced document.
  TTempFolder pasta;
  std::string saida;
  EXPECT_EQ(tarvo::teste::ExecutarComando("xmllint --noout '" + pasta.Write("envelope.xml", corpo) + "'", &saida), 0)
      << saida;
  EXPECT_EQ(r.NumeroLote, "000123");
  // The code is held twice: in the response for the caller, and in the provider for the next
  // query.
  EXPECT_EQ(EGov().CodigoLote(), "000123");
  // The message that carried the code is still reported, as an alert, since Erro was false.
  ASSERT_EQ(r.Alertas.Count(), 1);

  // Leaves one note for the single send, instead of adding a third to the batch's two.
  Notas().Clear();
  NovaNotaEGov(Notas(), "17");
  Responder({RespostaEGov("Emitir", "<Erro>false</Erro><NotaFiscalGerada><Numero>321</Numero>"
                                    "<Autenticador>AB-12</Autenticador><Link>https://nfse.teste/n?a=1&amp;b=2</Link>"
                                    "</NotaFiscalGerada>")});
  auto& u = Emitir("8", TmodoEnvio::meUnitario);
  EXPECT_EQ(Lista(u.Erros), "");
  ConferirGolden(Pedido(), "unitario.txt", "egoverneiss");
  // The single note keeps its own root name but loses the declarations, because the envelope
  // already makes them.
  EXPECT_NE(Pedido().Body.find("<tem:Emitir><tem:request><eis:NotaFiscal><eis1:Aliquota>"), std::string::npos);
  EXPECT_EQ(u.NumeroNota, "321");
  EXPECT_EQ(u.CodigoVerificacao, "AB-12");
  EXPECT_EQ(u.Link, "https://nfse.teste/n?a=1&b=2");
  ASSERT_EQ(u.Resumos.Count(), 1);
  // A send without a batch code leaves none.
  EXPECT_EQ(EGov().CodigoLote(), "");
}

TEST_F(EGoverneISSTest, CodigoDoLoteChegaAConsultaESobreviveAUmaFalha) {
  NovaNotaEGov(Notas());
  // The message holds two numbers; the code is 000123, after the word código, and not the 9 that
  // follows Lote.
  Responder({RespostaEGov("EmitirEmLote", "<Erro>false</Erro><Mensagem>Lote 9 recebido com o código 000123</Mensagem>")});
  Emitir("7", TmodoEnvio::meLoteAssincrono);
  ASSERT_EQ(EGov().CodigoLote(), "000123");

  // A consultation that fails keeps the code for the next one.
  Responder({PaginaHtmlProprio()});
  // No number is given, so the request relies on the kept code, and an HTML page as the answer
  // must not use it up.
  auto& falha = ConsultarLoteEGov("");
  EXPECT_EQ(Lista(falha.Erros), "|502 Bad Gateway|\n");
  EXPECT_EQ(EGov().CodigoLote(), "000123");

  // One note was generated and the other refused, so the answer succeeds as a whole (Erro is
  // false) yet contains an error.
  Responder({RespostaEGov("ConsultarLote",
                          "<Erro>false</Erro><NotasGeradas><NotaFiscalLoteGeradaDTO><MensagemErro/><Numero>321</Numero>"
                          "<Autenticador>AB-12</Autenticador><Link>https://nfse.teste/n?a=1&amp;b=2</Link>"
                          "</NotaFiscalLoteGeradaDTO><NotaFiscalLoteGeradaDTO><MensagemErro>CNPJ inválido</MensagemErro>"
                          "<Numero/><Autenticador/><Link/></NotaFiscalLoteGeradaDTO></NotasGeradas>")});
  auto& r = ConsultarLoteEGov("");
  ConferirGolden(Pedido(), "consulta-lote.txt", "egoverneiss");
  // The argument was empty, so this code came from the send, with its leading zeros intact.
  EXPECT_NE(Pedido().Body.find("<tem:request><eis:ChaveAutenticacao>CHAVE-EGOV</eis:ChaveAutenticacao>"
                               "<eis:CodigoLote>000123</eis:CodigoLote></tem:request>"),
            std::string::npos);
  // The empty MensagemErro of the first note adds nothing; only the refused note gives an error.
  EXPECT_EQ(Lista(r.Erros), "|CNPJ inválido|\n");
  // Both notes get a summary, the refused one included.
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "321");
  EXPECT_EQ(r.Resumos.Items(0)->Link, "https://nfse.teste/n?a=1&b=2");
  // Answered with an error of its own: the code stays until a clean answer.
  EXPECT_EQ(EGov().CodigoLote(), "000123");

  Responder({RespostaEGov("ConsultarLote", "<Erro>false</Erro><NotasGeradas/>")});
  // An answer without errors releases the code, which the next query then shows: with no number
  // given and none kept, it stops at X111.
  EXPECT_EQ(Lista(ConsultarLoteEGov("").Erros), "");
  EXPECT_EQ(EGov().CodigoLote(), "");
  EXPECT_EQ(Lista(ConsultarLoteEGov("").Erros), "X111|Número do Lote não informado.|\n");
}

// Erro decides whether the text becomes an error or an alert, and an answer without that element
// counts as an error. When Erro is true but both messages are empty, a standard text takes their
// place, so a failure never passes in silence.
TEST_F(EGoverneISSTest, MensagensDaResposta) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
    const char* Alertas;
  } casos[] = {
      {"erro sem texto", RespostaEGov("Emitir", "<Erro>true</Erro><MensagemErro/><Mensagem/>"),
       "|Ocorreu um erro, sem retorno do provedor|\n", ""},
      {"erro pela mensagem", RespostaEGov("Emitir", "<Erro>true</Erro><Mensagem>Chave inválida</Mensagem>"),
       "|Chave inválida|\n", ""},
      {"sem Erro: erro", RespostaEGov("Emitir", "<MensagemErro>Falha</MensagemErro>"), "|Falha|\n", ""},
      {"mensagem sem erro: alerta", RespostaEGov("Emitir", "<Erro>false</Erro><Mensagem>Recebido</Mensagem>"), "",
       "|Recebido|\n"},
      {"resposta vazia", TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.|\n", ""},
      {"página HTML", PaginaHtmlProprio(), "|502 Bad Gateway|\n", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Keeps the notes at one for every case, as the single send is used throughout.
    Notas().Clear();
    NovaNotaEGov(Notas());
    Responder({caso.Resposta});
    auto& r = Emitir("7", TmodoEnvio::meUnitario);
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_EQ(Lista(r.Alertas), caso.Alertas);
  }
}

TEST_F(EGoverneISSTest, ConsultaPorRpsECancelamento) {
  // The checks run before any network call, as the request count of zero confirms for both
  // operations.
  EXPECT_EQ(Lista(ConsultarRpsEGov("").Erros), "X102|Número do RPS não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("", "", "").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // This query names its elements differently from the batch's: CodigoAutenticidade and LinkNFE
  // here, Autenticador and Link there. The results land in the same kinds of fields.
  Responder({RespostaEGov("Consultar", "<Erro>false</Erro><NotasGeradas><NotaFiscalConsultaDTO><MensagemErro/>"
                                       "<Numero>321</Numero><CodigoAutenticidade>AB-12</CodigoAutenticidade>"
                                       "<LinkNFE>https://nfse.teste/n</LinkNFE></NotaFiscalConsultaDTO></NotasGeradas>")});
  auto& c = ConsultarRpsEGov("15");
  EXPECT_EQ(Lista(c.Erros), "");
  ConferirGolden(Pedido(), "consulta-rps.txt", "egoverneiss");
  EXPECT_EQ(c.NumeroNota, "321");
  EXPECT_EQ(c.CodigoVerificacao, "AB-12");
  EXPECT_EQ(c.Link, "https://nfse.teste/n");

  Responder({RespostaEGov("Cancelar", "<Erro>false</Erro><Mensagem>Nota cancelada</Mensagem>")});
  // The note's number is enough: with the other two arguments empty the request is still sent.
  auto& x = Cancelar("321", "", "");
  EXPECT_EQ(Lista(x.Erros), "");
  EXPECT_TRUE(x.Sucesso);
  ConferirGolden(Pedido(), "cancelamento.txt", "egoverneiss");
  EXPECT_NE(Pedido().Body.find("<eis:Homologacao>true</eis:Homologacao><eis:NumeroNota>321</eis:NumeroNota>"),
            std::string::npos);
}

// The prefixes in the note need all three addresses, so a missing one is reported before anything
// is sent.
TEST_F(EGoverneISSTest, CidadeSemOsNameSpacesDosContratosNaoChamaOSistema) {
  // Leaves out the last entry, eis2, the namespace of the taker's data.
  NovoEGov({kNameSpacesEGov[0], kNameSpacesEGov[1]});
  NovaNotaEGov(Notas());
  auto& r = Emitir("7", TmodoEnvio::meUnitario);
  ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("NameSpace.eis2 de Homologação"), std::string::npos);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// Writes a note and reads it back. Some values return in another place or form than they left: the
// service item 0107 comes back as CodigoTributacaoMunicipio, the PIS of 1.5 as RetencoesFederais,
// and the postal code without its hyphen.
TEST_F(EGoverneISSTest, LeitorDaNota) {
  const std::string xml = RpsDe([](TNFSe& n) { n.Tomador.Endereco.Complemento = "Sala 2"; });
  TNFSe lida;
  // Starts with the opposite of what is expected, so the check below proves that the reader sets
  // it.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.Producao, TnfseSimNao::snNao);
  EXPECT_EQ(lida.OutrasInformacoes, "Pedido 77");
  EXPECT_EQ(lida.Servico.CodigoTributacaoMunicipio, "0107");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.RetencoesFederais, 1.5);
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador <Filhos> & Cia");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "98765432000110");
  // The two parts, 119 and 87654321, are joined again into the original eleven digits.
  EXPECT_EQ(lida.Tomador.Contato.Telefone, "11987654321");
  EXPECT_EQ(lida.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(lida.Tomador.Endereco.CEP, "06010000");
  EXPECT_EQ(lida.Tomador.Endereco.xPais, "BRASIL");

  // A text without the note's root is an NFS-e, of which only the link is completed.
  TNFSe nfse;
  // tipo still says RPS from the first reading, so the expected NFS-e must come from this call.
  ASSERT_TRUE(C->P().LerXML("<NotaFiscalGerada><Numero>321</Numero></NotaFiscalGerada>", nfse, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  // The text does contain 321, but the reader takes no number from an NFS-e.
  EXPECT_EQ(nfse.Numero, "");
}

// Runs without the fixture, so the resources and the provider manager must be registered by hand
// before the component is created.
TEST(EGoverneISSCidades, MunicipioDaReferenciaChegaASuaClasseSemEndereco) {
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // Without an address its notes go to the national API; the city's own system is the class.
  c->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
  // Choosing the city is what selects the provider, and the national route is turned off
  // beforehand. A cast of a null provider also gives null, so the check covers both a missing
  // provider and one of another class.
  c->Configuracoes().Geral().SetCodigoMunicipio(3534401);  // Osasco
  ASSERT_NE(dynamic_cast<const TZUReNFSeProvidereGoverneISS*>(c->Provider()), nullptr);
}

}  // namespace
}  // namespace tarvo::nfse::teste
