// Prescon against the municipal stand-in: the flow token → next number → issue → GET of the
// NFS-e, each request against its golden text, the invoice checked by jq and by the order of its
// members, a taker name with "&" and "<" escaped inside setInvoice, the table of the service's
// codes, the answers that are and are not errors, and the NFS-e reader.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/prescon/ZUReNFSeProviderPrescon.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// The same text serves as the configured key, as the scripted answer to the token call and, in
// RespostasDoServico, as an answer to the wrong call. Changing it also touches the golden files,
// which hold whole requests.
const std::string kTokenPrescon = "0123456789abcdef0123456789ABCDEF";

// Appends one invoice and leaves those already in the list, so loops must clear Notas() before
// each call. The values are picked to show conversions: quotes, "<", "&", a CRLF and a dotted
// service item all have to survive or change form on the way to the JSON.
void NovaNotaPrescon(TNotasFiscais& notas, const std::string& numero = "124") {
  TNFSe& n = notas.New()->NFSe();
  n.Numero = numero;
  n.IdentificacaoRps.Numero = "15";
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  n.OutrasInformacoes = "Obs \"1\"";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
  t.IdentificacaoTomador.CpfCnpj = "12345678909";
  t.RazaoSocial = "Tomador <Filho> & Cia";
  t.Endereco.TipoLogradouro = "Rua";
  t.Endereco.Endereco = "das Flores";
  t.Endereco.xMunicipio = "Araras";
  t.Endereco.UF = "SP";
  TDadosServico& s = n.Servico;
  // Expected in the JSON as atividade "107": the dot and the leading zero are both gone.
  s.ItemListaServico = "01.07";
  s.Discriminacao = "Serviço\r\nSuporte";
  s.Valores.ValorServicos = 1234.5;
  s.Valores.Aliquota = 2.5;
  s.Valores.ValorLiquidoNfse = 1234.5;
}

// The system's RPC answer: the element of the operation holding its "retorno".
TScriptedAnswer RespostaPrescon(const std::string& elemento, const std::string& retorno) {
  // The content of retorno is escaped because it is typed as a string: JSON or markup placed in it
  // has to travel as text, not as child elements of the envelope.
  return TRespostaMunicipal::Soap11("<ns1:" + elemento + " xmlns:ns1=\"urn:prescon\"><retorno xsi:type=\"xsd:string\" "
                                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
                                    EscaparValorXml(retorno) + "</retorno></ns1:" + elemento + ">");
}

// The value of a parameter of the recorded call, unescaped.
std::string ParametroDoPedido(const std::string& corpo, const std::string& nome) {
  // The opening tag is matched together with its xsi:type attribute, so a parameter written
  // without that type also comes back as "(ausente)", a text that none of the expected values
  // equals.
  const std::size_t a = corpo.find("<" + nome + " xsi:type=\"xsd:string\">");
  const std::size_t b = corpo.find("</" + nome + ">");
  if (a == std::string::npos || b == std::string::npos) return "(ausente)";
  // Position a is the "<" of the opening tag; searching for ">" from there skips the attribute and
  // lands on the first character of the value.
  const std::size_t inicio = corpo.find('>', a) + 1;
  std::string t = corpo.substr(inicio, b - inicio);
  // "&amp;" has to be undone last. With it first, "&amp;lt;" would turn into "&lt;" and then into
  // "<", although the value sent was the literal text "&lt;".
  for (const auto& [de, para] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                 std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}})
    t = StringReplace(t, de, para);
  return t;
}

// Has no XML declaration; the flow test puts one in front when it serves the text. valorServico
// (1234.50) and valorLiquidoNota (1230.00) differ on purpose of the reader test, which can then
// tell which one was taken.
const std::string kNFSePrescon =
    "<nfe><NfeCabecario><numeroNota>124</numeroNota><dataEmissao>05/03/2024</dataEmissao>"
    "<codigoAutenticacao>AB12</codigoAutenticacao><notacancelada>0</notacancelada></NfeCabecario>"
    "<DadosPrestador><razaoSocial>Prestadora</razaoSocial><documento>11222333000181</documento><im>12345</im>"
    "<logradouro>Rua da Obra</logradouro><cidade>Araras</cidade><pais>Brasil</pais></DadosPrestador>"
    "<DadosTomador><razaoSocial>Tomador</razaoSocial><documento>12345678909</documento></DadosTomador>"
    "<DetalhesServico><codigo>0107</codigo><descricao>Serviço;Suporte</descricao><valorServico>1234.50</valorServico>"
    "<aliquota>5.00%</aliquota><inss>1.00</inss><ir>2.00</ir><issretido>0</issretido><obs>A;B</obs></DetalhesServico>"
    "<Totais><valorIss>61.73</valorIss><valorLiquidoNota>1230.00</valorLiquidoNota><deducaoMaterial>10.00"
    "</deducaoMaterial></Totais></nfe>";

// Each helper clears a response object, runs the matching provider action and returns a reference
// to that same object, not a copy. A second call of the same helper therefore overwrites what an
// earlier reference shows. An answer has to be queued with Responder before any call that is
// expected to reach the server.
class PresconTest : public ProvedorProprioSoapTest {
public:
  void SetUp() override {
    NovoNaCidade(TClasseProprio::TZUReNFSeProviderPrescon);
    auto& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = "usuario";
    e.WSSenha = "senha";
    e.InscMun = "12345";
    // Equal to the token that the scripted answers return, so a check of strToken holds whichever
    // of the two the provider sends.
    e.WSChaveAutoriz = kTokenPrescon;
  }
  TNFSeGerarTokenResponse& GerarToken() {
    auto& r = C->WebService().GerarToken;
    r.Clear();
    C->P().GerarToken();
    return r;
  }
  // The next number is asked for through the NFS-e query by range, and the answer arrives in
  // NumeroNota. The query type is set after Clear so that clearing cannot discard it.
  TNFSeConsultaNFSeResponse& ProximoNumero() {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
    C->P().ConsultaNFSe();
    return r;
  }
  // The lookup goes through the query by RPS, yet the request expected in the flow test carries
  // just the verification code; the RPS number 15 does not appear in its path.
  TNFSeConsultaNFSeporRpsResponse& ConsultarPorCodigo(const std::string& codigo) {
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = "15";
    r.CodigoVerificacao = codigo;
    C->P().ConsultaNFSeporRps();
    return r;
  }
};

TEST_F(PresconTest, TokenProximoNumeroEmissaoEConsulta) {
  Responder({RespostaPrescon("getTokenResponse", kTokenPrescon)});
  auto& token = GerarToken();
  EXPECT_EQ(Lista(token.Erros), "");
  EXPECT_EQ(token.Token, kTokenPrescon);
  ConferirGolden(Pedido(), "token.txt", "prescon");

  Responder({RespostaPrescon("getNextInvoiceResponse", "124")});
  auto& proximo = ProximoNumero();
  EXPECT_EQ(Lista(proximo.Erros), "");
  EXPECT_EQ(proximo.NumeroNota, "124");
  ConferirGolden(Pedido(), "proximo-numero.txt", "prescon");

  // The number comes from the previous answer instead of the default argument, which ties the two
  // steps together. An invoice without a number would stop at the X108 check before being sent.
  NovaNotaPrescon(Notas(), proximo.NumeroNota);
  // Number and code are cut out of the sentence by their labels: "124" after "Nota:" and "AB12"
  // after "cod.Autenticação:", without the trailing "gravada". A success text lacking these labels
  // is listed as an error, as RespostasDoServico shows.
  Responder({RespostaPrescon("setInvoiceResponse", "Sucesso - Nota: 124 cod.Autenticação: AB12 gravada")});
  auto& emissao = Emitir("7");
  EXPECT_EQ(Lista(emissao.Erros), "");
  EXPECT_TRUE(emissao.Sucesso);
  EXPECT_EQ(emissao.NumeroNota, "124");
  EXPECT_EQ(emissao.CodigoVerificacao, "AB12");
  EXPECT_EQ(emissao.NumeroLote, "");
  ConferirGolden(Pedido(), "emissao.txt", "prescon");
  const std::string corpo = Pedido().Body;
  // The taker's name is escaped inside the parameter, never markup of the request.
  EXPECT_NE(corpo.find("Tomador &lt;Filho&gt; &amp; Cia"), std::string::npos) << corpo;
  const std::string json = ParametroDoPedido(corpo, "strJsonInvoice");
  EXPECT_EQ(ParametroDoPedido(corpo, "strToken"), kTokenPrescon);
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("nota.json", json);
  std::string saida;
  // With -e, jq exits with 1 when the result is false or null, so exit code 0 means that all the
  // conditions held. The filter sits in single quotes for the shell, and the doubled backslashes
  // leave \" and \r\n for jq to interpret inside its own strings.
  EXPECT_EQ(tarvo::teste::ExecutarComando(
                "jq -e 'length == 1 and (.[0] | length == 46) and .[0].NomeTomador == \"Tomador <Filho> & Cia\" and "
                ".[0].tipoDocTomador == \"F\" and .[0].logradouroTomador == \"Rua das Flores\" and .[0].valor == 1234.5 "
                "and .[0].atividade == \"107\" and .[0].DataEmissao == \"2024-03-05\" and .[0].observacao == \"Obs \\\"1\\\"\" "
                "and .[0].descricao == \"Serviço\\r\\nSuporte\" and .[0].hashMd5 == \"\"' '" + arquivo + "'",
                &saida),
            0)
      << saida << json;
  // The members in the layout's order.
  EXPECT_EQ(tarvo::teste::ExecutarComando("jq -r '.[0] | keys_unsorted | join(\",\")' '" + arquivo + "'", &saida), 0);
  // keys_unsorted keeps the order of the file, where keys would sort the names and hide a wrong
  // order. Trim removes the line break jq prints at the end.
  EXPECT_EQ(Trim(saida),
            "im,NumeroNota,DataEmissao,NomeTomador,tipoDocTomador,documentoTomador,InscricaoEstadualTomador,"
            "logradouroTomador,numeroTomador,complementoTomador,bairroTomador,cidadeTomador,ufTomador,PAISTomador,"
            "emailTomador,logradouroServico,CEPTomador,numeroServico,complementoServico,bairroServico,cidadeServico,"
            "ufServico,issRetido,devidoNoLocal,observacao,INSS,IRPJ,CSLL,COFINS,PISPASEP,CEPServico,PAISServico,"
            "descricao,atividade,valor,aliquota,deducaoMaterial,descontoCondicional,descontoIncondicional,valorDeducao,"
            "baseCalculo,valorIss,valorTotalNota,tipoEnquadramento,tipoIss,hashMd5");

  // Built by hand because this answer is the bare NFS-e document, without a SOAP envelope around
  // it.
  TScriptedAnswer nfse;
  nfse.Body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kNFSePrescon;
  nfse.Headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  Responder({nfse});
  auto& consulta = ConsultarPorCodigo("AB12");
  EXPECT_EQ(Lista(consulta.Erros), "");
  EXPECT_EQ(Pedido().Method, "GET");
  EXPECT_EQ(Pedido().Path, "/ws?codigo=AB12&nome=xml");
  EXPECT_EQ(Pedido().Body, "");
  // The list already held the issued invoice 124, so a count of 1 shows that the query did not
  // leave a second entry for the same number.
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().CodigoVerificacao, "AB12");
}

TEST_F(PresconTest, ChecagensAntesDoEnvio) {
  // Zero and text that is not a number are refused just like an empty number.
  for (const char* numero : {"", "0", "abc"}) {
    SCOPED_TRACE(numero);
    Notas().Clear();
    NovaNotaPrescon(Notas(), numero);
    auto& r = Emitir("7");
    EXPECT_EQ(Lista(r.Erros), "X108|Número da NFSe não informado. Utilize o ConsultarNFSePorFaixa para receber o "
                              "próximo número do provedor.|\n");
  }
  EXPECT_EQ(Lista(ConsultarPorCodigo("").Erros), "X117|Código de Verificação/Validação não informado.|\n");
  // Number and reason are both empty here, but only the number is reported: the checks stop at the
  // first failure.
  EXPECT_EQ(Lista(Cancelar("", "", "").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("124", "", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
  C->Configuracoes().Geral().Emitente().WSSenha.clear();
  EXPECT_NE(Lista(GerarToken().Erros), "");
  // Has to stay at the end, since it covers all the calls above: each must be refused without a
  // request reaching the server.
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(PresconTest, Cancelamento) {
  Responder({RespostaPrescon("setCancelNfeOnlyResponse", "Notas canceladas com sucesso")});
  auto& r = Cancelar("124", "", "Erro de <digitação> & \"valor\"");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_EQ(r.RetCancelamento.MsgCanc, "Notas canceladas com sucesso");
  ConferirGolden(Pedido(), "cancelamento.txt", "prescon");
  // The reason is escaped twice, first for JSON and then for XML. ParametroDoPedido undoes only
  // the XML layer, so the quotes still carry their JSON backslashes while "<" and "&" are plain
  // again.
  EXPECT_EQ(ParametroDoPedido(Pedido().Body, "strJsonCancelInvoice"),
            "[{\"im\":\"12345\",\"numeroNota\":\"124\",\"motivoCancelamento\":\"Erro de <digitação> & \\\"valor\\\"\"}]");
}

// The code is recognised at the start of the text, so "S001-NumeroNota" is described as S001. For
// DT and NF the digits that follow go into the message: "DT15" gives 15 and "NF7-x" gives 7. Codes
// outside the table, such as S024, give an empty description. The comparison is exact, double
// space included.
TEST_F(PresconTest, DescricaoRetorno) {
  const struct {
    const char* Texto;
    const char* Descricao;
  } casos[] = {
      {"S001-NumeroNota", "Campo NumeroNota não encontrado no arquivo JSON"},
      {"S003", "Campo DataEmissao não encontrado no arquivo JSON"},
      {"S023", "Campo issRetido não encontrado no arquivo JSON"},
      {"S025", "Campo observação não encontrado no arquivo JSON"},
      {"S035", "Campo valor não encontrado no arquivo JSON"},
      {"S037", "Campo deducaoMaterial não encontrado no arquivo JSON"},
      {"S024", ""},
      {"DT15", "Erro na sequência das Data onde 15 é o número da NF. Verificar com o responsável pela geração do "
               "arquivo JSON se data de emissão está de forma sequencial."},
      {"NF7-x", "Erro na sequência das Notas Fiscais onde 7 é o número da NF. Verificar com o responsável pela geração "
                "do  arquivo JSON se a numeração das notas fiscais estão de forma sequencial."},
      {"erro", "Ocorreu um erro no provedor, sem retorno do motivo. Entre em contato com o provedor."},
      {"ZZZ", ""},
      {"L001", "Usuário ou senha inválidos. Verificar com o responsável do uso do sistema se os dados de usuário e "
               "senha estão corretos"},
  };
  for (const auto& c : casos) EXPECT_EQ(TZUReNFSeProviderPrescon::DescricaoRetorno(c.Texto), c.Descricao) << c.Texto;
}

// In the expected lists each error is a line with its code, its description and a last field,
// parted by bars. The code field keeps the whole text of the answer, "S001-NumeroNota ausente",
// while the description comes from the table; a text without a known description leaves that field
// empty.
TEST_F(PresconTest, RespostasDoServico) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"código com texto", RespostaPrescon("setInvoiceResponse", "S001-NumeroNota ausente"),
       "S001-NumeroNota ausente|Campo NumeroNota não encontrado no arquivo JSON|\n"},
      {"um token não é resposta da emissão", RespostaPrescon("setInvoiceResponse", kTokenPrescon),
       "0123456789abcdef0123456789ABCDEF||\n"},
      {"JSON nunca é erro", RespostaPrescon("setInvoiceResponse", "[{\"nota\":124}]"), ""},
      {"sucesso sem os rótulos: um erro com o texto", RespostaPrescon("setInvoiceResponse", "Sucesso na gravação"),
       "|Sucesso na gravação|\n"},
      {"outro elemento", RespostaPrescon("outroResponse", "x"), "X202|Lista de NFSe não encontrada! (ListaNfse)|\n"},
      {"resposta vazia", TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.|\n"},
      {"página HTML", PaginaHtmlProprio(), "|502 Bad Gateway|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNotaPrescon(Notas());
    Responder({caso.Resposta});
    EXPECT_EQ(Lista(Emitir("7").Erros), caso.Erros);
  }
  // The next number and the token have codes of their own for an answer that lacks them.
  Responder({RespostaPrescon("setInvoiceResponse", "1")});
  // The "1" would do as a number, but it stands in the element of another operation, so it is not
  // taken.
  EXPECT_EQ(Lista(ProximoNumero().Erros), "X215|Não foi retornado o próximo número da NFSe.|\n");
  Responder({RespostaPrescon("getNextInvoiceResponse", "S9999")});
  // Here the element is the right one, and the content is still reported as an error code instead
  // of being stored as the next number.
  EXPECT_EQ(ProximoNumero().Erros.Items(0)->Codigo, "S9999");
  Responder({RespostaPrescon("setInvoiceResponse", kTokenPrescon)});
  auto& token = GerarToken();
  EXPECT_EQ(Lista(token.Erros), "X213|Não foi retornado nenhum Token.|\n");
  EXPECT_EQ(token.Token, "");
}

// The invoice the writer writes is read back as the RPS: written again from what was read, the
// JSON is the same, member for member; an object of another form is refused.
TEST_F(PresconTest, LeOProprioRps) {
  NovaNotaPrescon(Notas());
  TNFSe& escrita = Notas().Items(0)->NFSe();
  // PIS and e-mail are left unset by NovaNotaPrescon; filling them makes the round trip cover
  // these members with real values too.
  escrita.Servico.Valores.ValorPis = 1.5;
  escrita.Tomador.Contato.Email = "tomador@exemplo.com.br";
  std::string json, alertas;
  ASSERT_TRUE(C->P().GerarXml(escrita, json, alertas));
  TNFSe lida;
  // Starts with the opposite kind, so that the later check proves LerXML set it.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(json, lida, tipo, tratado)) << json;
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador <Filho> & Cia");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 2.5);
  std::string outra;
  ASSERT_TRUE(C->P().GerarXml(lida, outra, alertas));
  // Parsed objects compare by value whatever the order of their members; the order itself is
  // checked in the flow test.
  EXPECT_EQ(nlohmann::json::parse(outra), nlohmann::json::parse(json)) << outra << "\n" << json;

  TNFSe outroLeiaute;
  try {
    // Valid JSON, but without documentoTomador, the member the error message names. Returning
    // normally counts as a failure, and an exception of another type would escape the catch and
    // fail the test as well.
    C->P().LerXML(R"({"DadosNota":{}})", outroLeiaute, tipo, tratado);
    ADD_FAILURE() << "lido sem erro";
  } catch (const EZUReNFSeException& e) {
    EXPECT_NE(std::string(e.what()).find("recebido um objeto JSON sem \"documentoTomador\""), std::string::npos)
        << e.what();
  }
}

TEST_F(PresconTest, LeitorDaNFSe) {
  TNFSe n;
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(kNFSePrescon, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "124");
  // The date is read day first: 05/03/2024 is 5 March, not 3 May.
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.CodigoVerificacao, "AB12");
  EXPECT_EQ(n.Prestador.RazaoSocial, "Prestadora");
  // The street of the DadosPrestador group ends up in the address of the construction work.
  EXPECT_EQ(n.ConstrucaoCivil.Endereco.Endereco, "Rua da Obra");
  // A semicolon in the service's text stands for a line break and is read as CRLF; the same holds
  // for obs below.
  EXPECT_EQ(n.Servico.Discriminacao, "Serviço\r\nSuporte");
  EXPECT_EQ(n.OutrasInformacoes, "A\r\nB");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 5);
  // Matches valorLiquidoNota (1230.00), not valorServico (1234.50).
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1230);
  // Sum of the federal withholdings in the document: inss 1.00 + ir 2.00 = 3.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 3);
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  // deducaoMaterial is a single amount in Totais, yet it is read as one item of the deduction
  // list.
  ASSERT_EQ(n.Servico.Deducao.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.Deducao.Items(0)->ValorDeduzir, 10);

  // An nfe root without any of the known groups is accepted and leaves the number empty, unlike
  // the JSON reader, which throws on an unknown form.
  TNFSe vazia;
  ASSERT_TRUE(C->P().LerXML("<nfe><Outro/></nfe>", vazia, tipo, tratado));
  EXPECT_EQ(vazia.Numero, "");
}

}  // namespace
}  // namespace tarvo::nfse::teste
