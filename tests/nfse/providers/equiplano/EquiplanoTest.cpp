// Equiplano against the municipal stand-in: its six messages as they leave (the layout's
// schemas, xmlsec1 over their signatures, the city's entity), the code split of the RPS, the
// situations of a batch, the NFS-e stored from the answers as compNfse, and the bad answers;
// the reference list's Equiplano, SmarAPD and Conam cities reach their classes.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/providers/ReferenciaCidadesTestSupport.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/conam/ZUReNFSeProviderConam.h"
#include "nfse/providers/equiplano/NFSeW_Equiplano.h"
#include "nfse/providers/equiplano/ZUReNFSeProviderEquiplano.h"
#include "nfse/providers/smarapd/SmarAPDTestSupport.h"
#include "nfse/providers/smarapd/ZUReNFSeProviderSmarAPD.h"

namespace tarvo::nfse::teste {
namespace {

// Appends one note with a single service whose figures agree: 2% of 150 gives the ISS of 3. It
// leaves ItemServico empty, so the writer falls back on the note's own totals unless a test adds
// items. The code parameter lets a test send a service code that cannot be split.
void NovaNotaEquiplano(TNotasFiscais& notas, const std::string& rps, const std::string& codigo = "1.05") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = rps;
  n.IdentificacaoRps.Serie = "1";
  n.DataEmissao = n.DataEmissaoRps = EncodeDateTime(2024, 5, 7, 10, 30, 0);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.OptanteSimplesNacional = TnfseSimNao::snNao;
  n.Tomador.RazaoSocial = "Tomador SA";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
  n.Tomador.Endereco.Endereco = "Rua A";
  n.Tomador.Endereco.CodigoMunicipio = "4101606";
  n.Tomador.Endereco.UF = "PR";
  n.Tomador.Endereco.xPais = "Brasil";
  n.Servico.ItemListaServico = codigo;
  // The semicolon matters in both directions: the batch message is expected to carry it unchanged,
  // while the RPS reader turns a semicolon into a line break.
  n.Servico.Discriminacao = "Consultoria;em duas linhas";
  TValores& v = n.Servico.Valores;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  // Service value, tax base and net value are all 150 because the note has no deductions or
  // withholdings. A test that changes one of them has to keep the expected XML fragments in step.
  v.ValorServicos = v.BaseCalculo = v.ValorLiquidoNfse = 150;
  v.Aliquota = 2;
  v.ValorIss = 3;
}

class EquiplanoTest : public ProvedorDSFTest {
public:
  // Novo has to come first, since ComCodigoCidade builds its section name from the municipality
  // already configured, here [4101606]. Entity 77 is the value the expected prestador fragments
  // look for.
  void SetUp() override {
    Novo(TClasseProprio::TZUReNFSeProviderEquiplano, 4101606, "equiplano-1.0");
    ComCodigoCidade("77");
  }
  // The city's entity as its parameters give it, the provider set up again.
  void ComCodigoCidade(const std::string& codigo) {
    // The city's section of the table, from which the configuration loads its parameters.
    C->Configuracoes().WebServices().SetParams(
        {"[" + std::to_string(C->Configuracoes().Geral().CodigoMunicipio()) + "]", "Params=CodigoCidade:" + codigo});
    // The new parameter only counts once the configuration is loaded again, so this follows
    // SetParams.
    C->P().Configuracao();
    // Set after the configuration, so that the addresses of the local test server are the last
    // ones written and the requests reach it.
    CarregarEnderecos(C->P(), Servidor->URL("/enfsws/services/Enfs"));
  }
  // The message escaped in ser:xml.
  std::string Mensagem() const { return MensagemEscapada(Pedido(), "ser:xml"); }
  // The folder matches the layout name given to Novo in SetUp; a change of layout has to be made
  // in both places.
  std::string Schema(const std::string& xsd) const {
    return tarvo::teste::SharedPath("schemas/nfse/equiplano-1.0/" + xsd);
  }
  // xmlsec1's verdict on the message's one signature, which covers it whole.
  static std::string Assinatura(const std::string& xml) {
    // The folder object has to outlive the command below, because xmlsec1 reads the message from a
    // file inside it.
    tarvo::teste::TTempFolder pasta;
    const std::string arq = pasta.Write("assinado.xml", xml);
    std::string saida;
    // An exit code of zero gives an empty string; otherwise the tool's own output is returned, so
    // a comparison with "" prints the cause when it fails. With --insecure xmlsec1 does not check
    // the certificate chain: the digest and the signature value are tested, not who issued the
    // certificate.
    return tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure '" + arq + "'", &saida) == 0 ? std::string()
                                                                                                   : saida;
  }
};

// Wraps a provider answer as the content of the operation's return element, which is where the
// tests expect the provider to look for it.
TScriptedAnswer RespostaEquiplano(const std::string& operacao, const std::string& resposta) {
  return RespostaNoElemento(operacao, "return", resposta);
}

TEST(EquiplanoCodigos, ItemESubitem) {
  // The dot is optional and leading zeros do not count: "1.05", "01.05" and "105" all give item 1,
  // subitem 5. In "14015" the first four digits decide, giving 14 and 1, and the fifth has no
  // effect. An empty code or the lone digit "1" cannot be split.
  const struct {
    const char* Codigo;
    bool Ok;
    int Item;
    int SubItem;
  } casos[] = {{"1.05", true, 1, 5},  {"7.02", true, 7, 2},  {"14.01", true, 14, 1}, {"105", true, 1, 5},
               {"01.05", true, 1, 5}, {"14015", true, 14, 1}, {"", false, 0, 0},     {"1", false, 0, 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    // Both start at -1, a value no case expects, so the rows that fail also prove that the
    // function writes 0 to both outputs instead of leaving them untouched.
    int item = -1;
    int subItem = -1;
    EXPECT_EQ(TNFSeW_Equiplano::DividirCodigoServico(c.Codigo, item, subItem), c.Ok);
    EXPECT_EQ(item, c.Item);
    EXPECT_EQ(subItem, c.SubItem);
  }
}

// The six messages: each valid against its schema, signed as xmlsec1 verifies, with the city's
// entity in its prestador.
TEST_F(EquiplanoTest, SeisMensagens) {
  ComCodigoCidade("77");
  NovaNotaEquiplano(Notas(), "15");
  NovaNotaEquiplano(Notas(), "16");
  // A discount, which the schema's rps has no element for: left out, with the writer's alert.
  Notas().Items(0)->NFSe().Servico.Valores.DescontoIncondicionado = 5;
  // The second note gets two items of 75, which add up to its total of 150. The first note stays
  // without items, so one batch covers both ways of writing listaServicos.
  TItemServicoCollection& itens = Notas().Items(1)->NFSe().Servico.ItemServico;
  // The empty code is the edge case: that item has to be written with the note's own 1.05, as item
  // 1 and subitem 5.
  for (const char* codigo : {"7.02", ""}) {
    TItemServicoCollectionItem& i = *itens.New();
    i.CodServ = codigo;
    i.Descricao = "Item";
    i.ValorUnitario = 75;
    i.Aliquota = 2;
  }
  // Each row pairs an operation with its schema, a call that sends it and a fragment the message
  // must contain. The calls return the response by reference, so the loop can read its errors
  // whatever the concrete response type. The fragments also fix the element order, which differs
  // between messages: the batch writes nrCnpj before the municipal registration, the situation
  // query writes the registration first and then cnpj.
  const struct {
    const char* Operacao;
    const char* Xsd;
    std::function<TNFSeWebserviceResponse&(EquiplanoTest&)> Executar;
    const char* Trecho;
  } casos[] = {
      {"esRecepcionarLoteRps", "esRecepcionarLoteRpsEnvio_v01.xsd",
       [](EquiplanoTest& t) -> TNFSeWebserviceResponse& { return t.Emitir("7"); },
       "<lote><nrLote>7</nrLote><qtRps>2</qtRps><nrVersaoXml>1</nrVersaoXml><prestador><nrCnpj>11222333000181</nrCnpj>"
       "<nrInscricaoMunicipal>123456</nrInscricaoMunicipal><isOptanteSimplesNacional>2</isOptanteSimplesNacional>"
       "<idEntidade>77</idEntidade></prestador><listaRps><rps><nrRps>15</nrRps>"},
      {"esConsultarSituacaoLoteRps", "esConsultarSituacaoLoteRpsEnvio_v01.xsd",
       [](EquiplanoTest& t) -> TNFSeWebserviceResponse& {
         auto& r = t.C->WebService().ConsultaSituacao;
         // Clearing first removes what an earlier query left. Only the batch number is then given,
         // and the message has to carry it as nrLoteRps without a protocol.
         r.Clear();
         r.NumeroLote = "7";
         t.C->P().ConsultaSituacao();
         return r;
       },
       "<prestador><nrInscricaoMunicipal>123456</nrInscricaoMunicipal><cnpj>11222333000181</cnpj>"
       "<idEntidade>77</idEntidade></prestador><nrLoteRps>7</nrLoteRps>"},
      {"esConsultarLoteRps", "esConsultarLoteRpsEnvio_v01.xsd",
       [](EquiplanoTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLote("7105"); },
       "</prestador><nrProtocolo>7105</nrProtocolo>"},
      {"esConsultarNfsePorRps", "esConsultarNfsePorRpsEnvio_v01.xsd",
       [](EquiplanoTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps("15"); },
       "<rps><nrRps>15</nrRps><nrEmissorRps>1</nrEmissorRps></rps><prestador>"},
      {"esConsultarNfse", "esConsultarNfseEnvio_v01.xsd",
       [](EquiplanoTest& t) -> TNFSeWebserviceResponse& {
         auto& r = t.C->WebService().ConsultaNFSe;
         r.Clear();
         // The query by number takes its value from NumeroIniNFSe, which must appear as nrNfse in
         // the message.
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
         r.InfConsultaNFSe.NumeroIniNFSe = "321";
         t.C->P().ConsultaNFSe();
         return r;
       },
       "</prestador><nrNfse>321</nrNfse>"},
      {"esCancelarNfse", "esCancelarNfseEnvio_v01.xsd",
       [](EquiplanoTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("321", "", "Erro de digitação"); },
       "</prestador><nrNfse>321</nrNfse><dsMotivoCancelamento>Erro de digitação</dsMotivoCancelamento>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Operacao);
    // The answer has to be queued before the call that consumes it. An empty resposta element is
    // enough here: it holds neither data nor errors, and the call must still end with an empty
    // error list.
    Responder({RespostaEquiplano(c.Operacao, "<resposta/>")});
    TNFSeWebserviceResponse& r = c.Executar(*this);
    EXPECT_EQ(Lista(r.Erros), "");
    const auto pedido = Pedido();
    // The action header is the operation name after "urn:", with no service address in it.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), std::string("urn:") + c.Operacao);
    // The envelope carries the layout version beside the message, and the message itself as
    // escaped text, which is why the search looks for "&lt;es:" and not for a child element.
    EXPECT_NE(pedido.Body.find(std::string("<ser:") + c.Operacao + "><ser:nrVersaoXml>1</ser:nrVersaoXml><ser:xml>&lt;es:"),
              std::string::npos)
        << pedido.Body.substr(0, 600);
    const std::string msg = Mensagem();
    // Schema and signature are both checked on the text recovered from the request, so a change
    // made while escaping or wrapping the message would show up here.
    EXPECT_EQ(ErrosDeSchema(msg, Schema(c.Xsd)), "") << msg;
    EXPECT_EQ(Assinatura(msg), "");
    EXPECT_NE(msg.find(c.Trecho), std::string::npos) << msg;
    EXPECT_NE(msg.find("xmlns:es=\"http://www.equiplano.com.br/esnfs\""), std::string::npos);
  }
  // The batch is sent once more because the last request recorded by the loop is the cancellation,
  // and Mensagem reads the latest one.
  const std::string lote = [&] {
    Responder({RespostaEquiplano("esRecepcionarLoteRps", "<resposta/>")});
    Emitir("7");
    return Mensagem();
  }();
  // One item: the note's totals; two: one servico each, an empty code taking the note's.
  for (const char* trecho :
       {"<listaServicos><servico><nrServicoItem>1</nrServicoItem><nrServicoSubItem>5</nrServicoSubItem>"
        "<vlServico>150.00</vlServico><vlAliquota>2.00</vlAliquota><vlBaseCalculo>150.00</vlBaseCalculo>"
        "<vlIssServico>3.00</vlIssServico><dsDiscriminacaoServico>Consultoria;em duas linhas",
        "<nrServicoItem>7</nrServicoItem><nrServicoSubItem>2</nrServicoSubItem><vlServico>75.00</vlServico>",
        "</servico><servico><nrServicoItem>1</nrServicoItem><nrServicoSubItem>5</nrServicoSubItem>"})
    EXPECT_NE(lote.find(trecho), std::string::npos) << trecho << "\n" << lote;
  // The alert is kept on the note itself and not among the response's errors: the discount is
  // dropped, yet the batch is still sent.
  EXPECT_NE(Notas().Items(0)->Alertas().find("o desconto incondicionado: o valor não foi gerado"), std::string::npos)
      << Notas().Items(0)->Alertas();
}

TEST_F(EquiplanoTest, CodigoSemItemEErroDoRps) {
  NovaNotaEquiplano(Notas(), "15", "1");
  // The count taken beforehand is compared at the end to prove that the bad code stops the batch
  // before any request leaves.
  const int antes = Servidor->RequestCount();
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_FALSE(r.Sucesso);
  // Lista prints each error as code, description and correction separated by bars, one error per
  // line. This error has no code, hence the leading bar, and it names the RPS so the user can find
  // the note within a batch.
  EXPECT_EQ(Lista(r.Erros),
            "|RPS 15: o código de serviço \"1\" não tem item e subitem.|Informe o item da lista de serviços com item e "
            "subitem (por exemplo 01.05).\n");
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

TEST_F(EquiplanoTest, Situacoes) {
  // The last row is a code without a known meaning: the situation is still returned as received,
  // and only its description stays empty.
  const struct {
    const char* Codigo;
    const char* Descricao;
  } casos[] = {{"1", "Lote Não Processado"},
               {"2", "Lote Processado com Erro"},
               {"3", "Lote Processado com Aviso"},
               {"4", "Lote Processado com Sucesso"},
               {"9", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    Responder({RespostaEquiplano("esConsultarSituacaoLoteRps",
                                 std::string("<esConsultarSituacaoLoteRpsResposta><nrLoteRps>7</nrLoteRps><stLote>") +
                                     c.Codigo + "</stLote></esConsultarSituacaoLoteRpsResposta>")});
    auto& r = C->WebService().ConsultaSituacao;
    r.Clear();
    // The query goes by protocol alone after the Clear, so the batch number 7 checked below can
    // only come from the answer's nrLoteRps.
    r.Protocolo = "7105";
    C->P().ConsultaSituacao();
    EXPECT_EQ(Lista(r.Erros), "");
    EXPECT_EQ(r.Situacao, c.Codigo);
    EXPECT_EQ(r.DescSituacao, c.Descricao);
    EXPECT_EQ(r.NumeroLote, "7");
  }
  bool ok = false;
  // Codes 3 and 4 must stay apart as processed with a warning and processed successfully, matching
  // the descriptions in the table above.
  EXPECT_EQ(C->P().StrToSituacaoLoteRps(ok, "3"), TSituacaoLoteRps::sLoteProcessadoAviso);
  EXPECT_EQ(C->P().StrToSituacaoLoteRps(ok, "4"), TSituacaoLoteRps::sLoteProcessadoSucesso);
}

// Builds one NFS-e whose authentication code derives from its number, so 321 gives AUT321. The
// total of 999.00 disagrees on purpose with the 150 of the notes sent, which shows which of the
// two values a test ends up with.
std::string NfseEquiplano(const std::string& numero, const std::string& rps) {
  return "<nfse><nrNfse>" + numero + "</nrNfse><cdAutenticacao>AUT" + numero +
         "</cdAutenticacao><dtEmissaoNfs>2024-05-07T10:31:00</dtEmissaoNfs><nrRps>" + rps +
         "</nrRps><nrEmissorRps>1</nrEmissorRps><vlTotalRps>999.00</vlTotalRps></nfse>";
}

// The answer holds one NFS-e more than the notes in memory. Number 323 belongs to RPS 99, which no
// note has: it has to appear among the summaries without creating a third note.
TEST_F(EquiplanoTest, LoteComTresNfse) {
  for (const char* rps : {"15", "16"}) NovaNotaEquiplano(Notas(), rps);
  Responder({RespostaEquiplano("esRecepcionarLoteRps", "<resposta/>")});
  // The notes have to be sent before the query, because the stored NFS-e is completed with the RPS
  // as it went out.
  ASSERT_TRUE(Emitir().Sucesso);
  Responder({RespostaEquiplano("esConsultarLoteRps", "<esConsultarLoteRpsResposta><listaNfse>" +
                                                         NfseEquiplano("321", "15") + NfseEquiplano("322", "16") +
                                                         NfseEquiplano("323", "99") +
                                                         "</listaNfse></esConsultarLoteRpsResposta>")});
  TNFSeConsultaLoteRpsResponse& r = ConsultarLote();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ASSERT_EQ(r.Resumos.Count(), 3);
  EXPECT_EQ(r.Resumos.Items(2)->NumeroNota, "323");
  // The summary's date is the NFS-e's 10:31 issue time, not the 10:30 of the RPS.
  EXPECT_EQ(r.Resumos.Items(0)->Data, EncodeDateTime(2024, 5, 7, 10, 31, 0));
  ASSERT_EQ(Notas().Count(), 2);
  const TNFSe& n = Notas().Items(1)->NFSe();
  EXPECT_EQ(n.Numero, "322");
  EXPECT_EQ(n.CodigoVerificacao, "AUT322");
  // What follows the RPS number in the answer is the RPS as it was sent.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 150);
  const std::string xml = Notas().Items(1)->XmlNfse();
  // The stored document is a compNfse root in the provider's namespace around the nfse, although
  // the answer itself has no such wrapper.
  EXPECT_NE(xml.find("<compNfse xmlns=\"http://www.equiplano.com.br/esnfs\"><nfse><nrNfse>322</nrNfse>"),
            std::string::npos)
      << xml;
  // The answer has no dtEmissaoRps, so finding it right after nrEmissorRps proves that the tail of
  // the stored document was taken from the sent RPS.
  EXPECT_NE(xml.find("</dtEmissaoNfs><nrRps>16</nrRps><nrEmissorRps>1</nrEmissorRps><dtEmissaoRps>"),
            std::string::npos)
      << xml;
}

// A single NFS-e goes to the note of its RPS, not to the last note.
TEST_F(EquiplanoTest, NfseUnicaVaiParaONotaDoSeuRps) {
  for (const char* rps : {"15", "16"}) NovaNotaEquiplano(Notas(), rps);
  Responder({RespostaEquiplano("esRecepcionarLoteRps", "<resposta/>")});
  ASSERT_TRUE(Emitir().Sucesso);
  // Here the nfse stands directly under the response element, without the listaNfse of the batch
  // case, and it belongs to the first of the two notes.
  Responder({RespostaEquiplano("esConsultarLoteRps", "<esConsultarLoteRpsResposta>" + NfseEquiplano("321", "15").substr(0) +
                                                         "</esConsultarLoteRpsResposta>")});
  TNFSeConsultaLoteRpsResponse& r = ConsultarLote();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  // With a single NFS-e the response itself also receives the number, besides the note that
  // matches it.
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "321");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "");
}

TEST_F(EquiplanoTest, RespostasRuins) {
  // The expected text has one line per error. An empty erro element still counts as an error and
  // gives "||", an empty body becomes X201, and an HTML page is reduced to its visible text. The
  // numeric references &#60; and &#62; must come out as the characters they stand for.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"listaErros",
       RespostaEquiplano("esEnviarLoteRpsResposta",
                         "<esEnviarLoteRpsResposta><mensagemRetorno><listaErros><erro><cdMensagem>E1</cdMensagem>"
                         "<dsMensagem>Falha &amp; aviso</dsMensagem></erro><erro/></listaErros></mensagemRetorno>"
                         "</esEnviarLoteRpsResposta>"),
       "E1|Falha & aviso|\n||\n"},
      {"vazia", tarvo::teste::TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.|\n"},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>Servidor fora do ar</h1></body></html>", "text/html"),
       "|Servidor fora do ar|\n"},
      {"referência numérica",
       RespostaEquiplano("esEnviarLoteRpsResposta",
                         "<esEnviarLoteRpsResposta><mensagemRetorno><listaErros><erro><cdMensagem>E2</cdMensagem>"
                         "<dsMensagem>valor &#60;b&#62;</dsMensagem></erro></listaErros></mensagemRetorno>"
                         "</esEnviarLoteRpsResposta>"),
       "E2|valor <b>|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The notes are emptied for each case, so each batch holds exactly one fresh note and nothing
    // from the previous answer carries over.
    Notas().Clear();
    NovaNotaEquiplano(Notas(), "15");
    Responder({c.Resposta});
    EXPECT_EQ(Lista(Emitir().Erros), c.Erros);
  }
  // After the failures, a good answer on the same component has to give a clean result: success,
  // with the protocol and the receipt time read from the protocolo element.
  Responder({RespostaEquiplano("esEnviarLoteRpsResposta",
                               "<esEnviarLoteRpsResposta><protocolo><nrProtocolo>7105</nrProtocolo><dtRecebimento>"
                               "2024-05-07T10:31:00</dtRecebimento></protocolo></esEnviarLoteRpsResposta>")});
  Notas().Clear();
  NovaNotaEquiplano(Notas(), "15");
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "7105");
  EXPECT_EQ(r.Data, EncodeDateTime(2024, 5, 7, 10, 31, 0));
}

TEST_F(EquiplanoTest, PedidosRecusados) {
  auto& s = C->WebService().ConsultaSituacao;
  s.Clear();
  C->P().ConsultaSituacao();
  // Both errors appear only when protocol and batch number are both missing; other tests here
  // query the situation with just one of them and get no error.
  EXPECT_EQ(Lista(s.Erros), "X101|Número do Protocolo não informado.|\nX111|Número do Lote não informado.|\n");
  EXPECT_EQ(Lista(ConsultarRps("").Erros), "X102|Número do RPS não informado.|\n");
  // The cancellation needs a reason even when the note's number is given.
  EXPECT_EQ(Lista(Cancelar("321", "", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
}

// The reference list's cities of these providers reach their classes through the city table.
TEST(CidadesEquiplanoSmarAPDConam, ChegamAClasse) {
  // The keys are written as in the reference list's provider column, and the values are runtime
  // type names to compare with the class the component really creates.
  const std::map<std::string, std::string> esperadas = {
      {"proEquiplano", typeid(TZUReNFSeProviderEquiplano).name()},
      {"proSmarAPD", typeid(TZUReNFSeProviderSmarAPD).name()},
      {"proConam", typeid(TZUReNFSeProviderConam).name()},
  };
  // The resources and the provider manager are put in place before the component exists, so both
  // are available when the first city is set.
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // The municipal system itself, also where a national emitter's notes go to the national API.
  c->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
  const std::vector<TLinhaDaReferencia> referencia = CidadesDaReferencia();
  ASSERT_FALSE(referencia.empty());
  std::map<std::string, int> vistos;
  for (const TLinhaDaReferencia& registro : referencia) {
    const std::string& linha = registro.Linha;
    const std::vector<std::string>& campos = registro.Campos;
    // The fields used are the first, the municipality code, and the fourth, the provider; shorter
    // rows are skipped.
    if (campos.size() < 5) continue;
    const auto esperada = esperadas.find(Trim(campos[3]));
    if (esperada == esperadas.end()) continue;
    SCOPED_TRACE(linha);
    // Counted before the row can be skipped below, so the totals at the end cover the list's rows
    // for these providers, including cities that the table sends to another system.
    ++vistos[esperada->first];
    TGeralConfNFSe& g = c->Configuracoes().Geral();
    // Setting the municipality changes the route, so the provider has to be asked for again for
    // each row; a pointer from an earlier city must not be kept.
    g.SetCodigoMunicipio(std::stoi(Trim(campos[0])));
    // The project's decisions may give the city another system: that one answers for it.
    if ("pro" + g.RotaMunicipal().Provedor != esperada->first) continue;
    const auto* provedor = c->Provider();
    // SmarAPD's classes go by the version the table gives: its own layout at 1.00, the ABRASF
    // rows at 2.03 and 2.04, none at a version it does not have.
    const std::string versao = g.RotaMunicipal().Versao;
    if (esperada->first == "proSmarAPD" && versao != "1.00") {
      if (versao == "2.03" || versao == "2.04") {
        // The null check has to abort the test here, since typeid on a dereferenced null pointer
        // throws. The class only has to differ from the provider's own, because these versions use
        // the ABRASF layout.
        ASSERT_NE(provedor, nullptr) << versao;
        EXPECT_NE(typeid(*provedor).name(), esperada->second);
      } else {
        EXPECT_EQ(provedor, nullptr) << versao;
      }
      continue;
    }
    ASSERT_NE(provedor, nullptr);
    EXPECT_EQ(typeid(*provedor).name(), esperada->second);
  }
  // These totals pin the reference list itself: adding or removing a row of one of these providers
  // means updating its number here. A provider that never appeared would read as 0 and fail.
  EXPECT_EQ(vistos["proEquiplano"], 57);
  EXPECT_EQ(vistos["proSmarAPD"], 10);
  EXPECT_EQ(vistos["proConam"], 13);
}

}  // namespace
}  // namespace tarvo::nfse::teste

namespace tarvo::nfse::teste {
namespace {

using EquiplanoLeitorTest = EquiplanoTest;

TEST_F(EquiplanoLeitorTest, Rps) {
  // The input contradicts itself in chosen places: the total says 999.00 while the services add up
  // to 100 + 50, the net value is 0.00, and the state is empty although the city code is given.
  // The second service has zero for item and subitem and carries its code in nrServico instead.
  const std::string rps =
      "<rps><nrRps>15</nrRps><nrEmissorRps>1</nrEmissorRps><dtEmissaoRps>2024-05-07T10:30:00</dtEmissaoRps>"
      "<tpTributacao>1</tpTributacao><isIssRetido>1</isIssRetido><tomador><documento><nrDocumento>98765432000110"
      "</nrDocumento></documento><nmTomador>Tomador SA</nmTomador><nrCidadeIbge>4101606</nrCidadeIbge><nmUf></nmUf>"
      "</tomador><listaServicos><servico><nrServicoItem>1</nrServicoItem><nrServicoSubItem>5</nrServicoSubItem>"
      "<vlServico>100.00</vlServico><vlAliquota>2.00</vlAliquota><vlBaseCalculo>100.00</vlBaseCalculo>"
      "<vlIssServico>2.00</vlIssServico><dsDiscriminacaoServico>Primeiro</dsDiscriminacaoServico></servico>"
      "<servico><nrServicoItem>0</nrServicoItem><nrServicoSubItem>0</nrServicoSubItem><nrServico>105</nrServico>"
      "<vlServico>50.00</vlServico><vlAliquota>2.00</vlAliquota><vlBaseCalculo>50.00</vlBaseCalculo>"
      "<vlIssServico>1.00</vlIssServico><dsDiscriminacaoServico>Segundo;linha</dsDiscriminacaoServico></servico>"
      "</listaServicos><vlTotalRps>999.00</vlTotalRps><vlLiquidoRps>0.00</vlLiquidoRps><retencoes><vlPis>1.50</vlPis>"
      "<vlIss>2.00</vlIss></retencoes></rps>";
  Notas().New()->LerXML(rps);
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.DataEmissaoRps, EncodeDateTime(2024, 5, 7, 10, 30, 0));
  // The value 1 of isIssRetido means withheld.
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "98765432000110");
  // City name and state are not in the text read: they are found from the IBGE code 4101606, which
  // fills the empty nmUf.
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Arapoti");
  EXPECT_EQ(n.Tomador.Endereco.UF, "PR");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(n.Servico.ItemServico.Items(0)->ItemListaServico, "01.05");
  // With item and subitem at zero, the code comes from nrServico, 105 padded to five digits and
  // without a dot. The first item, 1 and 5, takes the dotted form 01.05.
  EXPECT_EQ(n.Servico.ItemServico.Items(1)->ItemListaServico, "00105");
  // The note as a whole takes the code of its first item.
  EXPECT_EQ(n.Servico.ItemListaServico, "01.05");
  // The items' sum replaces the total; the items' texts one per line.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 150);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 3);
  // The semicolon inside the second text also becomes a line break, so two items give three lines.
  EXPECT_EQ(n.Servico.Discriminacao, "Primeiro\r\nSegundo\r\nlinha");
  // The net value of 0.00 is replaced by a calculated one: 150 less the PIS of 1.50 and the
  // withheld ISS of 2.00 leaves 146.50. The ISS subtracted is the one from retencoes, not the 3.00
  // summed from the items.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 150 - 1.5 - 2);
}

}  // namespace
}  // namespace tarvo::nfse::teste
