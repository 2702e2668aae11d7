// Siappa against the municipal stand-in: the golden request of every procedure in homologation
// ("T") and in production ("D"); a batch sent as one request per note, each answer in its note;
// the token's answers (its element missing is X213); the service's status "N", text, JSON and
// ISO-8859-1 answers; the query's records and the cancellation; the writer's rules; the reader
// over a returned Reg_NFS_E.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"
#include "nfse/providers/siappa/ZUReNFSeProviderSiappa.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// Fills one complete, valid note that the cases then alter. The RPS number is the one value that
// varies by argument, and the recorded golden emission is built from these values, so changing one
// here changes what that golden must hold. The documents carry punctuation on purpose:
// 11.222.333/0001-81 must leave as 11222333000181.
void NovaNotaSiappa(TNotasFiscais& notas, const std::string& rps = "15") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = rps;
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.Prestador.Endereco.CodigoMunicipio = "3500105";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  // The ampersand and angle brackets make the name a test of escaping: EscritaDoRps looks for it
  // escaped in the request body, and LeitorDoRegNFSE expects it back unescaped.
  t.RazaoSocial = "Tomador & Filhos <ME>";
  t.Endereco.TipoLogradouro = "R";
  t.Endereco.Endereco = "das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Complemento = "Sala 2";
  t.Endereco.Bairro = "Centro";
  t.Endereco.xMunicipio = "Adamantina";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "17800000";
  t.Endereco.CodigoMunicipio = "3500105";
  t.Contato.Email = "tomador@example.com";
  TDadosServico& s = n.Servico;
  s.ItemListaServico = "0107";
  // The same city as the provider's and the taker's addresses, so the unaltered note is written
  // with local retention "S" and without its rate. EscritaDoRps changes this code to get the other
  // branch.
  s.CodigoMunicipio = "3500105";
  s.Discriminacao = "Suporte";
  s.Valores.ValorServicos = 1234.5;
  s.Valores.Aliquota = 2.5;
}

// Names the root after the procedure, so "ws_gera_token" gives ws_gera_token.ExecuteResponse. The
// content goes in as it is, so callers must pass text that is already escaped.
std::string ExecuteResponseSiappa(const std::string& procedimento, const std::string& conteudo) {
  return "<" + procedimento + ".ExecuteResponse xmlns=\"issqnwebev3v2\">" + conteudo + "</" + procedimento +
         ".ExecuteResponse>";
}

// Derives the code and the link from the number, so an answer stored in the wrong note shows up:
// "101" gives V101 and a link with x=101. The link's ampersand is escaped once and must be read
// back as a plain one. An empty number still yields the code "V", a link and a date, which suits
// the refused answers.
TScriptedAnswer EmissaoSiappa(const std::string& numero, const std::string& status = "S",
                              const std::string& mensagem = "NFS-e gerada", const std::string& codigo = "0") {
  return TRespostaMunicipal::Soap11(ExecuteResponseSiappa(
      "ws_gera_nfse_token",
      "<Sdt_ws_001_out_gera_nfse_token><ws_001_out_msg_retorno>" + mensagem + "</ws_001_out_msg_retorno>"
      "<ws_001_out_status_retorno>" + status + "</ws_001_out_status_retorno><ws_001_out_codigo_retorno>" + codigo +
      "</ws_001_out_codigo_retorno><ws_001_out_nfse_numero>" + numero + "</ws_001_out_nfse_numero>"
      "<ws_001_out_nfse_data_hora>05/03/2024 10:31:02</ws_001_out_nfse_data_hora><ws_001_out_nfse_cod_validacao>V" +
      numero + "</ws_001_out_nfse_cod_validacao><ws_001_out_nfse_url_emissao>https://nfse.example/n?x=" + numero +
      "&amp;y=1</ws_001_out_nfse_url_emissao></Sdt_ws_001_out_gera_nfse_token>"));
}

// The token's fields stand directly in the ExecuteResponse, with no Sdt record around them as in
// the other procedures' answers.
TScriptedAnswer TokenSiappa(const std::string& conteudo) {
  return TRespostaMunicipal::Soap11(ExecuteResponseSiappa("ws_gera_token", conteudo));
}

// Builds one query record, and callers join several for an answer with many notes. The day is "0"
// plus the number's first digit, so "77" is dated 07/03/2024 and "88" 08/03/2024; a number
// starting with 0 would give no valid day. The link's ampersand is escaped twice, so undoing the
// XML escape alone leaves "&amp;c=1", while the test expects "&c=1".
std::string RegistroConsultaSiappa(const std::string& numero, const std::string& mensagem) {
  return "<Sdt_ws_003_out_cons_nfse_token><ws_003_out_msg_retorno>" + mensagem +
         "</ws_003_out_msg_retorno><ws_003_out_status_retorno>S</ws_003_out_status_retorno>"
         "<ws_003_out_nfse_numero>" + numero + "</ws_003_out_nfse_numero><ws_003_out_nfse_data_hora>0" + numero.substr(0, 1) +
         "/03/2024 09:00:00</ws_003_out_nfse_data_hora><ws_003_out_nfse_url_emissao>https://nfse.example/v?n=" + numero +
         "&amp;amp;c=1</ws_003_out_nfse_url_emissao><ws_003_out_nfse_cod_validacao>C" + numero +
         "</ws_003_out_nfse_cod_validacao></Sdt_ws_003_out_cons_nfse_token>";
}

// A Reg_NFS_E of the service, its texts with ";" for their line breaks.
const std::string kNFSeSiappa =
    "<NFS_E_XML><cabecalho><Cab_CNPJ>11222333000181</Cab_CNPJ></cabecalho><Detalhes_NFS_e><Reg_NFS_E>"
    "<NFS_E_DATA_HORA_CAD>05/03/2024 10:31:02</NFS_E_DATA_HORA_CAD><NFS_E_NRO>77</NFS_E_NRO>"
    "<NFS_E_SERIE>U</NFS_E_SERIE><NFS_E_COD_VALIDACAO>ABC123</NFS_E_COD_VALIDACAO><NFS_E_STATUS>C</NFS_E_STATUS>"
    "<NFS_E_TOM_CPF_CNPJ>12345678909</NFS_E_TOM_CPF_CNPJ><NFS_E_TOM_NOME_RSO>João &amp; Filhos</NFS_E_TOM_NOME_RSO>"
    "<NFS_E_TOM_END_TLG>R</NFS_E_TOM_END_TLG><NFS_E_TOM_END_LOG>das Flores</NFS_E_TOM_END_LOG>"
    "<NFS_E_TOM_END_NRO>100</NFS_E_TOM_END_NRO><NFS_E_TOM_END_COM>Sala 2</NFS_E_TOM_END_COM>"
    "<NFS_E_TOM_END_BAI>Centro</NFS_E_TOM_END_BAI><NFS_E_TOM_END_CEP>17800000</NFS_E_TOM_END_CEP>"
    "<NFS_E_TOM_END_CID>Adamantina</NFS_E_TOM_END_CID><NFS_E_TOM_END_UF>SP</NFS_E_TOM_END_UF>"
    "<NFS_E_TOM_PAIS_NOM>Brasil</NFS_E_TOM_PAIS_NOM><NFS_E_DES_DET>Suporte;Manutenção</NFS_E_DES_DET>"
    "<NFS_E_VLR_BRUTO>1234.50</NFS_E_VLR_BRUTO><NFS_E_VLR_ISSQN>30.86</NFS_E_VLR_ISSQN>"
    "<NFS_E_VLR_BASE_CALC>1234.50</NFS_E_VLR_BASE_CALC><NFS_E_ALQ_APL>2.50</NFS_E_ALQ_APL>"
    "<NFS_E_DES_RES>Linha A;Linha B</NFS_E_DES_RES></Reg_NFS_E></Detalhes_NFS_e></NFS_E_XML>";

// Runs the operations through the component and hands back the response objects it keeps. The
// helpers return references to them, so a later call of the same operation overwrites what an
// earlier reference shows.
class SiappaTest : public ProvedorProprioSoapTest {
public:
  void SetUp() override {
    NovoNaCidade(TClasseProprio::TZUReNFSeProviderSiappa, {"ProRecepcionar=" + Servidor->URL("/ws")});
    auto& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = "4711";
    // Holds characters that XML must escape. The emission test checks the escaped form in the
    // body, and the saved files are searched for both the escaped and the raw form.
    e.WSSenha = "se<n>ha&1";
    e.WSChaveAutoriz = "TOKEN-123";
  }
  // Nothing in this fixture switches back to homologation, so a test that needs both environments
  // must run homologation first.
  void Producao() { C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao); }
  TNFSeGerarTokenResponse& GerarToken() {
    C->P().GerarToken();
    return C->WebService().GerarToken;
  }
  // The defaults form a complete query. The validation test passes zero or empty values to blank
  // them, and the code "A&B<1>" puts characters that need escaping into the golden request.
  TNFSeConsultaNFSeResponse& ConsultarNumero(TDateTime inicio = EncodeDate(2024, 3, 1), const std::string& numero = "77",
                                             const std::string& servico = "0107", const std::string& codigo = "A&B<1>") {
    auto& r = C->WebService().ConsultaNFSe;
    // The query's parameters and its answer live in the same object, so it is cleared first and
    // filled afterwards.
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
    r.InfConsultaNFSe.DataInicial = inicio;
    r.InfConsultaNFSe.NumeroIniNFSe = numero;
    r.InfConsultaNFSe.CodServ = servico;
    r.InfConsultaNFSe.CodVerificacao = codigo;
    C->P().ConsultaNFSe();
    return r;
  }
  // Takes just the issue date as an argument, because that is the value whose absence is tested: 0
  // stands for a date not given and must be refused with X122.
  TNFSeCancelaNFSeResponse& CancelarSiappa(TDateTime emissao = EncodeDate(2024, 3, 5)) {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.DataEmissaoNFSe = emissao;
    r.InfCancelamento.NumeroNFSe = "77";
    r.InfCancelamento.CodServ = "0107";
    r.InfCancelamento.CodVerificacao = "A&B<1>";
    C->P().CancelaNFSe();
    return r;
  }
};

// Runs the four procedures in turn and compares each request with a golden file named after the
// procedure and the environment, such as token-T.txt or emissao-D.txt. The cast first confirms
// that the component really created this provider's class.
TEST_F(SiappaTest, PedidosDeCadaOperacaoPorAmbiente) {
  ASSERT_NE(dynamic_cast<TZUReNFSeProviderSiappa*>(C->Provider()), nullptr);
  for (const char* opcao : {"T", "D"}) {
    SCOPED_TRACE(opcao);
    // Must happen in the second pass, after the homologation requests have been compared, since
    // the environment stays changed from here on.
    if (std::string(opcao) == "D") Producao();
    const std::string sufixo = std::string("-") + opcao + ".txt";

    Responder({TokenSiappa("<Ws_000_out_token>NOVO-TOKEN</Ws_000_out_token><Ws_000_out_data_expiracao>31/12/2024 "
                           "23:59</Ws_000_out_data_expiracao><Ws_000_out_status_retorno>S</Ws_000_out_status_retorno>")});
    auto& token = GerarToken();
    EXPECT_EQ(Lista(token.Erros), "");
    EXPECT_EQ(token.Token, "NOVO-TOKEN");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", token.DataExpiracao), "31/12/2024 23:59");
    ConferirGolden(Pedido(), "token" + sufixo, "siappa");
    // An empty SOAPAction differs from a missing one: the header must be sent with no value, and
    // "(ausente)" would appear if it were left out.
    EXPECT_EQ(Pedido().Header("SOAPAction").value_or("(ausente)"), "");

    // The first pass leaves its notes in the collection. Without clearing them the second pass
    // would send them too, and both the golden and the request count would be off.
    Notas().Clear();
    NovaNotaSiappa(Notas());
    Responder({EmissaoSiappa("77")});
    auto& emissao = Emitir("7");
    EXPECT_EQ(Lista(emissao.Erros), "");
    EXPECT_TRUE(emissao.Sucesso);
    EXPECT_EQ(emissao.NumeroNota, "77");
    EXPECT_EQ(emissao.CodigoVerificacao, "V77");
    EXPECT_EQ(emissao.Link, "https://nfse.example/n?x=77&y=1");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", emissao.Data), "05/03/2024 10:31:02");
    ConferirGolden(Pedido(), "emissao" + sufixo, "siappa");

    Responder({TRespostaMunicipal::Soap11(
        ExecuteResponseSiappa("ws_consulta_nfse_token", RegistroConsultaSiappa("77", "NFS-e localizada")))});
    EXPECT_EQ(Lista(ConsultarNumero().Erros), "");
    ConferirGolden(Pedido(), "consulta" + sufixo, "siappa");

    Responder({TRespostaMunicipal::Soap11(ExecuteResponseSiappa(
        "ws_cancela_nfse_token", "<Sdt_ws_002_out_canc_nfse_token><ws_002_out_status_retorno>S"
                                 "</ws_002_out_status_retorno><ws_002_out_msg_retorno>NFS-e cancelada"
                                 "</ws_002_out_msg_retorno></Sdt_ws_002_out_canc_nfse_token>"))});
    auto& cancelamento = CancelarSiappa();
    EXPECT_EQ(Lista(cancelamento.Erros), "");
    EXPECT_EQ(cancelamento.RetCancelamento.MsgCanc, "NFS-e cancelada");
    // The answer gives no date for the cancellation, so the expected value is the current day
    // without a time.
    EXPECT_EQ(cancelamento.RetCancelamento.DataHora, Today());
    ConferirGolden(Pedido(), "cancelamento" + sufixo, "siappa");
    // The server's count runs on across the passes: four requests after "T" and eight after "D".
    EXPECT_EQ(Servidor->RequestCount(), std::string(opcao) == "T" ? 4u : 8u);
  }
}

// The refusal stands in the middle so that the test shows the batch going on after it: the third
// note is still sent and numbered. One refused note is enough to make the whole result
// unsuccessful.
TEST_F(SiappaTest, UmPedidoPorNotaECadaRespostaNaSuaNota) {
  NovaNotaSiappa(Notas(), "15");
  NovaNotaSiappa(Notas(), "16");
  NovaNotaSiappa(Notas(), "17");
  // Marks the second note with a name of its own, so that its request can be told from the other
  // two.
  Notas().Items(1)->NFSe().Tomador.RazaoSocial = "Segundo tomador";
  Responder({EmissaoSiappa("101"), EmissaoSiappa("", "N", "Atividade não permitida", "E45"), EmissaoSiappa("103")});
  auto& r = Emitir("7");
  // Lista writes each message as code|description|correction and a line break. In this batch of
  // several notes the description is prefixed with the RPS it belongs to; the single emissions in
  // RespostasDeErroDaEmissao have no such prefix.
  EXPECT_EQ(Lista(r.Erros), "E45|RPS 16: Atividade não permitida|\n");
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(Servidor->RequestCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Requests are indexed in the order they arrived, which must be the order of the notes. The 31
    // below is the length of the opening tag being removed, angle brackets included, so it must
    // change if the tag does.
    const std::string corpo = Servidor->Request(i).Body;
    // One RPS per request, the note's own.
    EXPECT_EQ(StringReplace(corpo, "<Sdt_ws_001_in_gera_nfse_token>", "").size() + 31, corpo.size()) << corpo;
    EXPECT_EQ(corpo.find("Segundo tomador") != std::string::npos, i == 1) << corpo;
  }
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "101");
  EXPECT_EQ(Notas().Items(0)->NFSe().CodigoVerificacao, "V101");
  // The refused answer still carried the code "V" and a link, yet the note must stay without a
  // number.
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "");
  EXPECT_EQ(Notas().Items(2)->NFSe().Numero, "103");
  EXPECT_EQ(Notas().Items(2)->NFSe().Link, "https://nfse.example/n?x=103&y=1");
}

// First checks the writer alone, without sending, through small changes to the standard note. Then
// it emits one note and checks the raw body, since escaping and the exact closing of the elements
// are lost once the XML is parsed.
TEST_F(SiappaTest, EscritaDoRps) {
  const struct {
    const char* Nome;
    // Runs on a freshly filled note, so a case states just what differs from NovaNotaSiappa. The
    // empty one in the first case tests that note as it is.
    std::function<void(TNFSe&)> Ajuste;
    std::vector<std::pair<std::string, std::string>> Esperados;  // element, text; "(ausente)" for none
  } casos[] = {
      {"CPF, mesmo município, com e-mail", [](TNFSe&) {},
       {{"ws_001_in_tom_nat", "F"},
        {"ws_001_in_nfse_local_retencao", "S"},
        {"ws_001_in_nfse_aliquota_aplicada", "(ausente)"},
        {"ws_001_in_nfse_desc_resumida", "VIDE DESCRICAO DETALHADA"},
        {"ws_001_in_tom_e_mail", "tomador@example.com"},
        {"ws_001_in_nfse_opcao_envio_e_mail", "S"},
        {"ws_001_in_nfse_valor_bruto", "1234.50"},
        {"ws_001_in_prest_cnpj", "11222333000181"}}},
      {"CNPJ, outro município, sem e-mail",
       [](TNFSe& n) {
         // A CNPJ instead of a CPF turns the taker's nature from "F" to "J".
         n.Tomador.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
         // A service city other than the note's usual 3500105 gives local retention "N", and the
         // rate, absent in the first case, is then written as 2.50.
         n.Servico.CodigoMunicipio = "3550308";
         // Without an address the e-mail element is left out altogether, and the sending option
         // becomes "N" instead of "S".
         n.Tomador.Contato.Email.clear();
         // This text becomes the short description. When it is empty, as in the first case, the
         // writer puts "VIDE DESCRICAO DETALHADA" there.
         n.OutrasInformacoes = "Resumo";
       },
       {{"ws_001_in_tom_nat", "J"},
        {"ws_001_in_nfse_local_retencao", "N"},
        {"ws_001_in_nfse_aliquota_aplicada", "2.50"},
        {"ws_001_in_nfse_desc_resumida", "Resumo"},
        {"ws_001_in_tom_e_mail", "(ausente)"},
        {"ws_001_in_nfse_opcao_envio_e_mail", "N"}}},
      // Without a 7-character service city the taker's city is compared.
      {"cidade do serviço incompleta",
       [](TNFSe& n) {
         // The provider's address keeps 3500105, so the "S" expected here does not come from
         // either "35" being equal to it.
         n.Servico.CodigoMunicipio = "35";
         n.Tomador.Endereco.CodigoMunicipio = "35";
       },
       {{"ws_001_in_nfse_local_retencao", "S"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Notas().Clear();
    NovaNotaSiappa(Notas());
    c.Ajuste(Notas().Items(0)->NFSe());
    std::string xml, alertas;
    ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
    for (const auto& [elemento, texto] : c.Esperados) EXPECT_EQ(TextoDe(xml, elemento), texto) << elemento << "\n" << xml;
  }

  // The description's line breaks reach the service as its ";", and nothing stands beside the
  // RPS in the procedure's element; the taker's name and the password are escaped.
  Notas().Clear();
  NovaNotaSiappa(Notas());
  // Mixes the two kinds of line break: CR LF must give one ";" and not two, and a lone LF must
  // give one as well.
  Notas().Items(0)->NFSe().Servico.Discriminacao = "Linha 1\r\nLinha 2\nLinha 3";
  Responder({EmissaoSiappa("77")});
  EXPECT_EQ(Lista(Emitir("7").Erros), "");
  const std::string corpo = Pedido().Body;
  EXPECT_NE(corpo.find("<ws_001_in_nfse_desc_detalhada>Linha 1;Linha 2;Linha 3</ws_001_in_nfse_desc_detalhada>"),
            std::string::npos)
      << corpo;
  // The two closing tags must touch, which proves that no element follows the RPS inside the
  // procedure's element.
  EXPECT_NE(corpo.find("</Sdt_ws_001_in_gera_nfse_token></ws_gera_nfse_token.Execute>"), std::string::npos);
  EXPECT_NE(corpo.find("<ws_001_in_tom_nome_rso>Tomador &amp; Filhos &lt;ME&gt;</ws_001_in_tom_nome_rso>"),
            std::string::npos);
  EXPECT_NE(corpo.find("<ws_001_in_prest_ws_senha>se&lt;n&gt;ha&amp;1</ws_001_in_prest_ws_senha>"), std::string::npos);
}

// The token call and the emission both run with saving on, because between them they handle the
// password, the token in use and a newly issued one. None of these may appear in a saved file.
TEST_F(SiappaTest, ArquivosSalvosSemSenhaNemToken) {
  C->Configuracoes().WebServices().SetSalvar(true);
  Responder({TokenSiappa("<Ws_000_out_token>TOKEN-NOVO-9</Ws_000_out_token><Ws_000_out_status_retorno>S"
                         "</Ws_000_out_status_retorno>")});
  EXPECT_EQ(GerarToken().Token, "TOKEN-NOVO-9");
  NovaNotaSiappa(Notas());
  Responder({EmissaoSiappa("77")});
  EXPECT_EQ(Lista(Emitir("7").Erros), "");
  const auto arquivos = ArquivosSalvos();
  for (const auto& [caminho, conteudo] : arquivos) {
    SCOPED_TRACE(caminho);
    // The password is searched for in both forms, as it is escaped inside XML but could be written
    // raw elsewhere. TOKEN-123 comes from the settings and TOKEN-NOVO-9 from the service's answer.
    for (const char* segredo : {"se&lt;n&gt;ha&amp;1", "se<n>ha&1", "TOKEN-123", "TOKEN-NOVO-9"})
      EXPECT_EQ(conteudo.find(segredo), std::string::npos) << segredo << "\n" << conteudo;
  }
  // The requests and answers of both calls, and the RPS.
  EXPECT_GE(arquivos.size(), 5u);
}

// In each case the call must fail with an empty token and exactly one error. An empty token is a
// failure even where the answer has no status, and then the service's own code and message are
// reported. Plain text and the HTML page give an error without a code, while the JSON's "error"
// becomes the code.
TEST_F(SiappaTest, RespostasDoToken) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Token;
    const char* Erros;
  } casos[] = {
      {"token vazio sem status",
       TokenSiappa("<Ws_000_out_token></Ws_000_out_token><Ws_000_out_msg_retorno>Senha inválida</Ws_000_out_msg_retorno>"
                   "<Ws_000_out_codigo_retorno>101</Ws_000_out_codigo_retorno>"),
       "", "101|Senha inválida|\n"},
      {"status N", TokenSiappa("<Ws_000_out_status_retorno>N</Ws_000_out_status_retorno><Ws_000_out_codigo_retorno>7"
                               "</Ws_000_out_codigo_retorno><Ws_000_out_msg_retorno>Inscrição não encontrada"
                               "</Ws_000_out_msg_retorno>"),
       "", "7|Inscrição não encontrada|\n"},
      // Without its element the answer gave no token: the token's message, not the NFS-e's.
      {"sem o elemento", TRespostaMunicipal::Soap11("<outra.ExecuteResponse><x>1</x></outra.ExecuteResponse>"), "",
       "X213|Não foi retornado nenhum Token.|\n"},
      {"texto", TScriptedAnswer::Text("Servidor em manutenção", "text/plain", 503), "", "|Servidor em manutenção|\n"},
      {"JSON", TScriptedAnswer::Text("{\"error\":\"unauthorized\",\"error_description\":\"Acesso negado\"}",
                                     "application/json", 401),
       "", "unauthorized|Acesso negado|\n"},
      {"página", PaginaHtmlProprio(), "", "|502 Bad Gateway|\n"},
      {"vazio", TRespostaMunicipal::Soap11(""), "", "X201|WebService retornou um XML vazio.|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Responder({c.Resposta});
    auto& r = GerarToken();
    EXPECT_EQ(r.Token, c.Token);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_FALSE(r.Sucesso);
  }
  // Comes last because it alters the settings that the cases above need. No answer is scripted,
  // since the expected X120 is about a missing setting and not about a reply.
  C->Configuracoes().Geral().Emitente().WSSenha.clear();
  EXPECT_EQ(Lista(GerarToken().Erros), "X120|Emitente.WSSenha não informada.|\n");
}

TEST_F(SiappaTest, RespostasDeErroDaEmissao) {
  TScriptedAnswer latin1;
  latin1.Headers = {{"Content-Type", "text/xml; charset=ISO-8859-1"}};
  // The header and the XML declaration both state ISO-8859-1. The accented letters used here have
  // the same bytes in Windows-1252, so this conversion yields a valid body, and the text comes out
  // right only if the reader honours the declared encoding.
  latin1.Body = Utf8ToWin1252(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
      "envelope/\"><soap:Body>" +
      ExecuteResponseSiappa("ws_gera_nfse_token",
                            "<Sdt_ws_001_out_gera_nfse_token><ws_001_out_msg_retorno>Código de atividade inválido"
                            "</ws_001_out_msg_retorno><ws_001_out_status_retorno>N</ws_001_out_status_retorno>"
                            "<ws_001_out_codigo_retorno>E12</ws_001_out_codigo_retorno>"
                            "</Sdt_ws_001_out_gera_nfse_token>") +
      "</soap:Body></soap:Envelope>");
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    // Expected as code|description|correction. The expired token is the case with a correction: it
    // tells the user to generate a new token and where to put it before repeating the operation.
    const char* Erros;
  } casos[] = {
      {"status N em ISO-8859-1", latin1, "E12|Código de atividade inválido|\n"},
      {"token expirado", EmissaoSiappa("", "N", "Token expirado em 01/03/2024", "T01"),
       "T01|Token expirado em 01/03/2024|Gere um novo token (GerarToken) e informe-o em Emitente.WSChaveAutoriz antes "
       "de repetir a operação.\n"},
      {"sem o registro", TRespostaMunicipal::Soap11(ExecuteResponseSiappa("ws_gera_nfse_token", "<x>1</x>")),
       "X203|Não foi retornado nenhuma NFSe.|\n"},
      {"texto", TScriptedAnswer::Text("Erro interno", "text/plain", 500), "|Erro interno|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Notas().Clear();
    NovaNotaSiappa(Notas());
    Responder({c.Resposta});
    auto& r = Emitir("7");
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_FALSE(r.Sucesso);
    // Whatever the kind of failure, the note must not receive a number.
    EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "");
  }
}

TEST_F(SiappaTest, ConsultaPorNumero) {
  // Only the first missing value is reported.
  EXPECT_EQ(Lista(ConsultarNumero(0, "", "", "").Erros), "X115|Data Inicial não informada.|\n");
  // Each of these calls supplies one more value than the one before, which fixes the order of the
  // checks: start date, number, service code, verification code.
  EXPECT_EQ(Lista(ConsultarNumero(EncodeDate(2024, 3, 1), "", "", "").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Lista(ConsultarNumero(EncodeDate(2024, 3, 1), "77", "", "").Erros),
            "X123|Código do Serviço não informado.|\n");
  EXPECT_EQ(Lista(ConsultarNumero(EncodeDate(2024, 3, 1), "77", "0107", "").Erros),
            "X117|Código de Verificação/Validação não informado.|\n");
  EXPECT_EQ(Lista(CancelarSiappa(0).Erros), "X122|Data Emissão da NFSe não informada.|\n");
  // Confirms that the five refusals above happened before anything was sent.
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // Gives the collection a note that already has number 77, so the first record must update it
  // while the record for 88 adds a new one. That is why two notes are expected and not three.
  NovaNotaSiappa(Notas());
  Notas().Items(0)->NFSe().Numero = "77";
  Responder({TRespostaMunicipal::Soap11(ExecuteResponseSiappa(
      "ws_consulta_nfse_token", RegistroConsultaSiappa("77", "A NFS-e de teste está cancelada") +
                                    RegistroConsultaSiappa("88", "NFS-e localizada")))});
  auto& r = ConsultarNumero();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ASSERT_EQ(Notas().Count(), 2);
  const TNFSe& primeira = Notas().Items(0)->NFSe();
  // Both records have status "S", so the cancellation is recognised from the message: "está
  // cancelada" against "localizada" for the second note.
  EXPECT_EQ(primeira.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(primeira.StatusRps, TStatusRPS::srCancelado);
  EXPECT_EQ(primeira.CodigoVerificacao, "C77");
  const TNFSe& segunda = Notas().Items(1)->NFSe();
  EXPECT_EQ(segunda.Numero, "88");
  EXPECT_EQ(segunda.SituacaoNfse, TStatusNFSe::snNormal);
  // The response keeps the last record's.
  EXPECT_EQ(r.NumeroNota, "88");
  EXPECT_EQ(r.Link, "https://nfse.example/v?n=88&c=1");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", r.Data), "08/03/2024");

  // A well-formed answer without any record must be an error and not an empty success.
  Responder({TRespostaMunicipal::Soap11(ExecuteResponseSiappa("ws_consulta_nfse_token", "<x/>"))});
  EXPECT_EQ(Lista(ConsultarNumero().Erros), "X803|Resposta Inválida: Webservice não retornou informações|\n");
}

TEST_F(SiappaTest, LeitorDoRegNFSE) {
  TNFSe n;
  // Starts with the opposite type, so the check below proves that the reader recognised the
  // document and set it.
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(kNFSeSiappa, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Numero, "77");
  EXPECT_EQ(n.SeriePrestacao, "U");
  EXPECT_EQ(n.CodigoVerificacao, "ABC123");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", n.DataEmissao), "05/03/2024 10:31:02");
  // The document has no period of its own, so the issue date is used, time included.
  EXPECT_EQ(n.Competencia, n.DataEmissao);
  EXPECT_EQ(n.Tomador.RazaoSocial, "João & Filhos");
  EXPECT_EQ(n.Tomador.Endereco.TipoLogradouro, "R");
  EXPECT_EQ(n.Tomador.Endereco.xPais, "Brasil");
  // The service's ";" is turned back into CR LF, the reverse of what the writer does with the
  // description.
  EXPECT_EQ(n.Servico.Discriminacao, "Suporte\r\nManutenção");
  EXPECT_EQ(n.OutrasInformacoes, "Linha A\r\nLinha B");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 30.86);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 2.5);
  // The document states no net value. The gross 1234.50 is expected, without taking off the ISS of
  // 30.86.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 1234.5);

  // The RPS the program wrote is read for the note it states, not for the login beside it.
  NovaNotaSiappa(Notas());
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
  // A second, empty note, so that nothing checked below can be left over from the first reading.
  // The type still says NFS-e at this point and must change to RPS.
  TNFSe rps;
  ASSERT_TRUE(C->P().LerXML(xml, rps, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(rps.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(rps.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(rps.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_EQ(rps.Tomador.RazaoSocial, "Tomador & Filhos <ME>");
  EXPECT_EQ(rps.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(rps.Tomador.Endereco.CEP, "17800000");
  EXPECT_EQ(rps.Tomador.Contato.Email, "tomador@example.com");
  EXPECT_EQ(rps.Servico.ItemListaServico, "0107");
  EXPECT_EQ(rps.Servico.Discriminacao, "Suporte");
  EXPECT_DOUBLE_EQ(rps.Servico.Valores.ValorServicos, 1234.5);
}

}  // namespace
}  // namespace tarvo::nfse::teste
