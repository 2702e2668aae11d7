// SigISSWeb against the municipal stand-in: the login's JSON read back by jq and the token
// taken only from an answer of its documented form; the body decoded from ISO-8859-1 by
// xmllint back to the note's text, with the token header; the query and cancellation routes
// with every segment encoded; the answers that come as XML, JSON, plain text or a page; the
// reader over a returned NFS-e, with each tax base kept apart; the cities of the reference list.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/providers/ReferenciaCidadesTestSupport.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"
#include "nfse/providers/sigissweb/ZUReNFSeProviderSigISSWeb.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// The value carries its scheme word, because the stored token is compared whole with the
// Authorization header. Its characters run through the punctuation a bearer token may hold,
// including the closing equals signs, so a reader that accepts only letters and digits fails the
// login test.
const std::string kTokenSigISSWeb = "Bearer eyJhbGciOi.J9-abc_1~x/y+z==";

// Adds one RPS whose figures agree with each other: 1234.50 less 34.50 of deductions gives a base
// of 1200, 2% of which is 24 of ISS and 0.65% is 7.80 of PIS. The default number 15 with series A
// is the RPS named in kNFSeSigISSWeb, which is how an answer finds its note.
void NovaNotaSigISSWeb(TNotasFiscais& notas, const std::string& rps = "15") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = rps;
  n.IdentificacaoRps.Serie = "A";
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.verAplic = "Tarvo";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
  t.IdentificacaoTomador.CpfCnpj = "98765432000110";
  t.IdentificacaoTomador.InscricaoEstadual = "ISENTO";
  t.IdentificacaoTomador.InscricaoMunicipal = "4321";
  // Accent, ampersand and angle brackets in one name: the body needs both XML escaping and the
  // change of encoding to bring it back intact.
  t.RazaoSocial = "José & Cia <Ltda>";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Complemento = "Sala 2";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CEP = "13600000";
  t.Endereco.xMunicipio = "Araras";
  t.Endereco.UF = "SP";
  t.Endereco.xPais = "Brasil";
  t.Contato.Email = "tomador@example.com";
  TDadosServico& s = n.Servico;
  s.xFormaPagamento = "À vista";
  // The line break travels as a vertical bar, and the dash has no position in ISO-8859-1, so it
  // has to go out as a character reference.
  s.Discriminacao = "Serviço prestado\r\nRevisão – março";
  // Given without the dot; the body is expected to carry 01.07.
  s.ItemListaServico = "0107";
  s.CodigoNBS = "115021000";
  s.CodigoPais = 1058;
  s.xPais = "Brasil";
  s.MunicipioPrestacaoServico = "Araras";
  s.UFPrestacao = "SP";
  s.Valores.ValorServicos = 1234.5;
  s.Valores.ValorDeducoes = 34.5;
  s.Valores.ValorLiquidoNfse = 1200;
  s.Valores.BaseCalculo = 1200;
  s.Valores.Aliquota = 2;
  s.Valores.ValorIss = 24;
  s.Valores.AliquotaPis = 0.65;
  s.Valores.ValorPis = 7.8;
}

// The service's XML answer, declared ISO-8859-1 and sent in that encoding.
TScriptedAnswer RespostaSigISSWeb(const std::string& corpo, int status = 200) {
  TScriptedAnswer r;
  r.Status = status;
  // Windows-1252 and ISO-8859-1 agree on the accented letters used in these answers. They differ
  // from 0x80 to 0x9F, so a text with a typographic dash or quote would no longer match the
  // declaration.
  r.Body = Utf8ToWin1252("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + corpo);
  r.Headers = {{"Content-Type", "text/xml; charset=ISO-8859-1"}};
  return r;
}

// The text goes out byte for byte, without conversion. A caller that names another charset in the
// type must convert the text itself, as the ISO-8859-1 case of RespostasDeErro does.
TScriptedAnswer TextoSigISSWeb(const std::string& texto, const std::string& tipo = "text/plain", int status = 200) {
  TScriptedAnswer r;
  r.Status = status;
  r.Body = texto;
  r.Headers = {{"Content-Type", tipo}};
  return r;
}

// Both arguments are joined in unescaped, so markup characters must arrive already escaped. The
// code may be empty: a successful login answers in this same shape, with the token in the
// description.
std::string ErrosSigISSWeb(const std::string& codigo, const std::string& descricao) {
  return "<erros><erro><codigo>" + codigo + "</codigo><descricao>" + descricao + "</descricao><correcao/></erro></erros>";
}

// A returned NFS-e: the RPS's elements with the provider's data, the note's numbers and its
// code. Each tax has its own base.
const std::string kNFSeSigISSWeb =
    "<notafiscal><cnpj_cpf_prestador>11222333000181</cnpj_cpf_prestador><pessoa_prestador>J</pessoa_prestador>"
    "<im_prestador>1234</im_prestador><razao_social_prestador>Prestadora São João</razao_social_prestador>"
    "<cidade_prestador>Araras</cidade_prestador><uf_prestador>SP</uf_prestador>"
    "<exterior_dest>1</exterior_dest><cnpj_cpf_destinatario>AB-998877</cnpj_cpf_destinatario>"
    "<razao_social_destinatario>Foreign &amp; Co</razao_social_destinatario>"
    "<email_destinatario>x@example.com</email_destinatario>"
    "<valor_nf>1234,50</valor_nf><deducao>34,50</deducao><valor_servico>1200,00</valor_servico>"
    "<data_emissao>05/03/2024</data_emissao><descricao>Linha 1|Linha 2</descricao>"
    "<id_codigo_servico>01.07</id_codigo_servico><cancelada>S</cancelada><iss_retido>S</iss_retido>"
    "<aliq_iss>2,00</aliq_iss><valor_iss>24,00</valor_iss>"
    "<bc_pis>1200,00</bc_pis><aliq_pis>0,65</aliq_pis><valor_pis>7,80</valor_pis>"
    "<bc_cofins>1200,00</bc_cofins><aliq_cofins>3,00</aliq_cofins><valor_cofins>36,00</valor_cofins>"
    "<bc_csll>1200,00</bc_csll><aliq_csll>1,00</aliq_csll><valor_csll>12,00</valor_csll>"
    "<bc_irrf>1200,00</bc_irrf><aliq_irrf>1,50</aliq_irrf><valor_irrf>18,00</valor_irrf>"
    "<bc_inss>800,00</bc_inss><aliq_inss>11,00</aliq_inss><valor_inss>88,00</valor_inss>"
    "<regime>S</regime><sistema_gerador>Tarvo</sistema_gerador><serie_rps>A</serie_rps><rps>15</rps>"
    "<codigo_nbs>115021000</codigo_nbs><numero_nf>321</numero_nf><serie>1</serie><codigo>AB12CD</codigo>"
    "<cidade_local_prest>Araras</cidade_local_prest><uf_local_prest>SP</uf_local_prest>"
    "<erros><erro><codigo>0</codigo><descricao>Operação concluída com sucesso</descricao></erro></erros>"
    "</notafiscal>";

// Runs the provider through the component C: a test queues answers with Responder, calls an
// operation, then looks at the recorded request from Pedido and at the operation's response
// object.
class SigISSWebTest : public ProvedorProprioSoapTest {
public:
  void SetUp() override {
    NovoNaCidade(TClasseProprio::TZUReNFSeProviderSigISSWeb);
    auto& e = C->Configuracoes().Geral().Emitente();
    // Punctuated on purpose: the login is expected to send only the eleven digits.
    e.WSUser = "123.456.789-09";
    e.WSSenha = "s\"e/nha\\1";
    // A token is in place from the start, so emission, query and cancellation can be tested
    // without a login first. Tests of the login itself clear it or replace it when the old value
    // would hide a failure.
    C->WebService().GerarToken.Token = kTokenSigISSWeb;
    // The accents stay: the body's encoding is what is looked at.
    C->Configuracoes().Geral().SetRetirarAcentos(false);
  }
  // Returns the component's own response object, not a copy. A reference kept from one call
  // therefore shows the result of the next one.
  TNFSeGerarTokenResponse& GerarToken() {
    C->P().GerarToken();
    return C->WebService().GerarToken;
  }
  // The text of the element in the recorded body, read by xmllint by the body's own declaration.
  static std::string XPathSigISSWeb(const std::string& corpo, const std::string& caminho) {
    // The folder is local to the call, so the file has to be read before the function returns.
    TTempFolder pasta;
    const std::string arquivo = pasta.Write("corpo.xml", corpo);
    std::string saida;
    // The path sits inside single quotes in the shell command and so can't contain one. A failed
    // run comes back as marked text, which keeps it from passing for an empty element; string()
    // itself gives an empty result for an element that is absent.
    if (tarvo::teste::ExecutarComando("xmllint --xpath 'string(" + caminho + ")' '" + arquivo + "'", &saida) != 0)
      return "(falhou) " + saida;
    return Trim(saida);
  }
};

// The token comes in the description of an error entry with an empty code, so this entry must
// count as success and leave the error list empty.
TEST_F(SigISSWebTest, LoginEmJsonETokenDaResposta) {
  Responder({RespostaSigISSWeb(ErrosSigISSWeb("", kTokenSigISSWeb))});
  auto& r = GerarToken();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(r.Token, kTokenSigISSWeb);
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Method, "POST");
  EXPECT_EQ(pedido.Path, "/ws/rest/login");
  // Searching backwards from position 0 is a prefix test: a charset parameter after the media type
  // is accepted.
  EXPECT_EQ(pedido.Header("Content-Type").value_or("").rfind("application/json", 0), 0u);
  // SetUp has already stored a token, yet the login must not send it.
  EXPECT_FALSE(pedido.Header("Authorization").has_value());
  // The password's quote, slash and backslash arrive as JSON escapes, the login as its digits.
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("login.json", pedido.Body);
  std::string saida;
  // With -e, jq exits with a non-zero status when the expression is false or null, so the exit
  // code is the verdict. keys_unsorted keeps the order of the document, which fixes both the set
  // of keys and their order.
  EXPECT_EQ(tarvo::teste::ExecutarComando("jq -e '(keys_unsorted == [\"login\",\"senha\"]) and .login == "
                                          "\"12345678909\" and .senha == \"s\\\"e/nha\\\\1\"' '" + arquivo + "'",
                                          &saida),
            0)
      << saida << pedido.Body;
}

TEST_F(SigISSWebTest, ArquivosSalvosSemSenhaNemToken) {
  C->Configuracoes().WebServices().SetSalvar(true);
  // Without this the token set in SetUp could satisfy the next check even if the answer were never
  // read.
  C->WebService().GerarToken.Token.clear();
  Responder({RespostaSigISSWeb(ErrosSigISSWeb("", kTokenSigISSWeb))});
  EXPECT_EQ(GerarToken().Token, kTokenSigISSWeb);
  Responder({RespostaSigISSWeb(kNFSeSigISSWeb)});
  // The query follows the login so that a request bearing the token in its header is among the
  // exchanges that may be saved.
  EXPECT_EQ(Lista(ConsultarRps("15", "A").Erros), "");
  const auto arquivos = ArquivosSalvos();
  for (const auto& [caminho, conteudo] : arquivos) {
    SCOPED_TRACE(caminho);
    // The password is searched for in its JSON-escaped form and in its raw form, the token by its
    // opening characters, so a partly masked copy that keeps these is found too.
    for (const char* segredo : {"s\\\"e/nha", "s\"e/nha", "eyJhbGciOi"})
      EXPECT_EQ(conteudo.find(segredo), std::string::npos) << segredo << "\n" << conteudo;
  }
  // The loop above proves nothing on an empty list; this lower bound makes sure files were really
  // written.
  EXPECT_GE(arquivos.size(), 4u);
}

// A text is a token only when the whole of it has the form: the scheme word in the middle of a
// sentence, or a space inside the value, turns the text into an error message. The HTTP status
// alone doesn't decide, since several of the failing cases answer 200.
TEST_F(SigISSWebTest, SoUmaRespostaDaFormaDocumentadaDaOToken) {
  // Erros is the text made by Lista: code, description and correction parted by bars, one line for
  // each error. An empty string means that no error is expected.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Token;
    const char* Erros;
  } casos[] = {
      {"texto com o token", TextoSigISSWeb("Bearer abc.DEF-123"), "Bearer abc.DEF-123", ""},
      {"texto que cita Bearer", TextoSigISSWeb("Cabeçalho Bearer ausente"), "", "|Cabeçalho Bearer ausente|\n"},
      {"token com espaço", TextoSigISSWeb("Bearer abc def"), "", "|Bearer abc def|\n"},
      {"texto sem token", TextoSigISSWeb("Usuário ou senha inválidos", "text/plain", 401), "",
       "|Usuário ou senha inválidos|\n"},
      {"JSON de erro", TextoSigISSWeb("{\"error\":\"invalid_grant\",\"error_description\":\"Senha incorreta\"}",
                                      "application/json", 400),
       "", "invalid_grant|Senha incorreta|\n"},
      {"JSON sem descrição", TextoSigISSWeb("{\"error\":\"invalid_client\"}", "application/json", 401), "",
       "invalid_client|invalid_client|\n"},
      {"lista de erros", RespostaSigISSWeb(ErrosSigISSWeb("10", "Login não encontrado")), "",
       "10|Login não encontrado|\n"},
      {"XML sem erro nem token", RespostaSigISSWeb("<retorno><ok>1</ok></retorno>"), "",
       "X213|Não foi retornado nenhum Token.|\n"},
      {"página de erro", PaginaHtmlProprio(), "", "|502 Bad Gateway|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // An earlier token is put in place for each case. A failed login must leave the field empty,
    // so that later requests can't go on with the old value.
    C->WebService().GerarToken.Token = "Bearer antigo";
    Responder({c.Resposta});
    auto& r = GerarToken();
    EXPECT_EQ(r.Token, c.Token);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_EQ(r.Sucesso, std::string(c.Erros).empty());
  }
}

TEST_F(SigISSWebTest, EmissaoEmISO88591ComOTokenELeituraDaResposta) {
  // The note is RPS 15, series A, the same as in the answer; otherwise the checks at the end on
  // the note itself would have nothing to match.
  NovaNotaSigISSWeb(Notas());
  Responder({RespostaSigISSWeb(kNFSeSigISSWeb)});
  auto& r = Emitir("");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  // These four fields come from numero_nf, codigo, rps and data_emissao of the returned note.
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.CodigoVerificacao, "AB12CD");
  EXPECT_EQ(r.NumeroRps, "15");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", r.Data), "05/03/2024");

  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Method, "POST");
  EXPECT_EQ(pedido.Path, "/ws/rest/nfes");
  EXPECT_EQ(pedido.Header("Content-Type").value_or("").rfind("text/xml", 0), 0u);
  EXPECT_EQ(pedido.Header("Authorization").value_or("(ausente)"), kTokenSigISSWeb);
  // The bytes are ISO-8859-1 (not UTF-8), the dash outside that code page a reference: read by
  // their declaration they give back the note's words.
  EXPECT_EQ(pedido.Body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><notafiscal>", 0), 0u) << pedido.Body;
  // In ISO-8859-1 an accented letter is a single byte. The cedilla is 0xE7, which in UTF-8 would
  // open a three-byte sequence, but a plain letter follows it, so the body can't be valid UTF-8.
  EXPECT_FALSE(IsValidUtf8(pedido.Body));
  // 8211 is the decimal code point of the en dash, U+2013.
  EXPECT_NE(pedido.Body.find("&#8211;"), std::string::npos);
  EXPECT_EQ(XPathSigISSWeb(pedido.Body, "/notafiscal/descricao"), "Serviço prestado|Revisão – março");
  EXPECT_EQ(XPathSigISSWeb(pedido.Body, "/notafiscal/razao_social_destinatario"), "José & Cia <Ltda>");
  EXPECT_EQ(XPathSigISSWeb(pedido.Body, "/notafiscal/forma_de_pagamento"), "À vista");
  // Amounts use a decimal comma and two places with no thousands separator: 1234.5 becomes
  // 1234,50. The full value goes in valor_nf, while valor_servico carries 1200,00, what is left
  // after the 34,50 deduction. The INSS base is also 1200,00, though the note sets no INSS field.
  const struct {
    const char* Elemento;
    const char* Valor;
  } campos[] = {
      {"valor_nf", "1234,50"},  {"deducao", "34,50"},     {"valor_servico", "1200,00"}, {"data_emissao", "05/03/2024"},
      {"exterior_dest", "0"},   {"pessoa_destinatario", "J"}, {"iss_retido", "N"},     {"cancelada", "N"},
      {"bc_inss", "1200,00"},   {"aliq_pis", "0,65"},     {"id_codigo_servico", "01.07"}, {"exterior_prestacao_servico", "0"},
  };
  for (const auto& c : campos) EXPECT_EQ(XPathSigISSWeb(pedido.Body, std::string("/notafiscal/") + c.Elemento), c.Valor) << c.Elemento;
  // Looked up in the raw body because the XPath helper can't tell an absent element from an empty
  // one. The note has neither a construction site nor an intermediary, so neither group may
  // appear.
  EXPECT_EQ(pedido.Body.find("cep_obra"), std::string::npos);
  EXPECT_EQ(pedido.Body.find("intermediario"), std::string::npos);

  // The answer's NFS-e reached the note of its RPS.
  ASSERT_EQ(Notas().Count(), 1);
  // The count checked just before is still 1, so the answer was merged into the existing note and
  // not added as a second one.
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "AB12CD");
  EXPECT_EQ(n.Prestador.RazaoSocial, "Prestadora São João");
}

// Each refusal here is decided locally, which the request count of zero at the end confirms.
TEST_F(SigISSWebTest, ChecagensAntesDoEnvio) {
  NovaNotaSigISSWeb(Notas(), "15");
  NovaNotaSigISSWeb(Notas(), "16");
  EXPECT_EQ(Lista(Emitir("").Erros),
            "X003|Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2|\n");
  // Emptying the list leads to the opposite limit: two notes are too many and none is too few.
  Notas().Clear();
  EXPECT_EQ(Lista(Emitir("").Erros), "X002|Nenhum RPS adicionado ao componente.|\n");
  EXPECT_EQ(Lista(ConsultarRps("", "A").Erros), "X102|Número do RPS não informado.|\n");
  EXPECT_EQ(Lista(ConsultarRps("15", "").Erros), "X103|Série do Rps não informada.|\n");
  // Clears the shared response first, so errors and fields of the previous call don't leak into
  // the next, then returns only the error list.
  auto cancelar = [&](const std::string& numero, const std::string& serie, const std::string& motivo) {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.SerieNFSe = serie;
    r.InfCancelamento.MotCancelamento = motivo;
    C->P().CancelaNFSe();
    return Lista(r.Erros);
  };
  EXPECT_EQ(cancelar("", "1", "x"), "X108|Número da NFSe não informado.|\n");
  // The series is looked at before the reason.
  EXPECT_EQ(cancelar("321", "", ""), "X112|Série da NFSe não informada.|\n");
  EXPECT_EQ(cancelar("321", "1", ""), "X110|Motivo do Cancelamento não informado.|\n");
  // Only the password is missing here, as the user is still set. Once the user is cleared too,
  // just X119 is expected: the user is checked first and the check stops at the first failure.
  C->Configuracoes().Geral().Emitente().WSSenha.clear();
  EXPECT_EQ(Lista(GerarToken().Erros), "X120|Emitente.WSSenha não informada.|\n");
  C->Configuracoes().Geral().Emitente().WSUser.clear();
  EXPECT_EQ(Lista(GerarToken().Erros), "X119|Emitente.WSUser não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(SigISSWebTest, RotasComCadaSegmentoCodificado) {
  Responder({RespostaSigISSWeb(kNFSeSigISSWeb)});
  auto& consulta = ConsultarRps("15/2", "A 1");
  EXPECT_EQ(Lista(consulta.Erros), "");
  EXPECT_EQ(Pedido().Method, "GET");
  // The slash inside the number becomes %2F, so it doesn't add a path segment, and the space in
  // the series becomes %20 and not a plus sign.
  EXPECT_EQ(Pedido().Path, "/ws/rest/nfes/pegaxml/15%2F2/serierps/A%201");
  EXPECT_EQ(Pedido().Body, "");
  EXPECT_EQ(Pedido().Header("Authorization").value_or("(ausente)"), kTokenSigISSWeb);
  // No note was added beforehand, so the query itself must have put the returned one in the list.
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "321");

  // The reason is the last path segment. Its accents are encoded from UTF-8, so the cedilla
  // becomes %C3%A7, although XML bodies use ISO-8859-1. The percent sign, question mark and hash
  // must be encoded as well, or the rest would be read as an escape, a query or a fragment.
  const struct {
    const char* Motivo;
    const char* Rota;
  } casos[] = {
      {"Erro de digitação", "/ws/rest/nfes/cancela/321/serie/1/motivo/Erro%20de%20digita%C3%A7%C3%A3o"},
      {"valor / 2? 100% errado", "/ws/rest/nfes/cancela/321/serie/1/motivo/valor%20%2F%202%3F%20100%25%20errado"},
      {"a#b&c=d", "/ws/rest/nfes/cancela/321/serie/1/motivo/a%23b%26c%3Dd"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Motivo);
    // An entry with code 0 reports success and must not reach the error list.
    Responder({RespostaSigISSWeb("<retorno><protocolo>998</protocolo><codigoStatus>100</codigoStatus>" +
                                 ErrosSigISSWeb("0", "Operação concluída com sucesso") + "</retorno>")});
    auto& r = C->WebService().CancelaNFSe;
    // The same response object serves every pass, so the protocol and status of the previous case
    // must go before the new call.
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "321";
    r.InfCancelamento.SerieNFSe = "1";
    r.InfCancelamento.MotCancelamento = c.Motivo;
    C->P().CancelaNFSe();
    EXPECT_EQ(Lista(r.Erros), "");
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(r.Protocolo, "998");
    EXPECT_EQ(r.Situacao, "100");
    EXPECT_EQ(Pedido().Method, "GET");
    EXPECT_EQ(Pedido().Path, c.Rota);
    EXPECT_EQ(Pedido().Body, "");
  }
}

// Whatever shape a failure takes, the query must report one readable error and add no note. A code
// 0 entry beside a real error is dropped, a lone ampersand that breaks the XML is still read, and
// an expired token also gets a correction telling the user to generate a new one.
TEST_F(SigISSWebTest, RespostasDeErro) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"só brancos", TextoSigISSWeb(" \r\n "), "X201|WebService retornou um XML vazio.|\n"},
      {"só a declaração", RespostaSigISSWeb(""), "X201|WebService retornou um XML vazio.|\n"},
      {"texto", TextoSigISSWeb("Serviço indisponível", "text/plain", 503), "|Serviço indisponível|\n"},
      {"texto em ISO-8859-1", TextoSigISSWeb(Utf8ToWin1252("Nota não encontrada"), "text/plain; charset=ISO-8859-1", 404),
       "|Nota não encontrada|\n"},
      {"página", PaginaHtmlProprio(), "|502 Bad Gateway|\n"},
      {"token expirado", TextoSigISSWeb("{\"error\":\"invalid_token\",\"error_description\":\"Token expirado\"}",
                                        "application/json", 401),
       "invalid_token|Token expirado|Gere um novo token (GerarToken) e repita a operação.\n"},
      {"lista com sucesso e erro",
       RespostaSigISSWeb("<retorno><erros><erro><codigo>0</codigo><descricao>Operação concluída com sucesso</descricao>"
                         "</erro><erro><codigo>E12</codigo><descricao>RPS A &amp; B não encontrado</descricao></erro>"
                         "</erros></retorno>"),
       "E12|RPS A & B não encontrado|\n"},
      {"e comercial solto", RespostaSigISSWeb("<retorno><erros><erro><codigo>7</codigo><descricao>A & B</descricao>"
                                              "</erro></erros></retorno>"),
       "7|A & B|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Starts each case from an empty list, so the final count speaks only of this answer.
    Notas().Clear();
    Responder({c.Resposta});
    auto& r = ConsultarRps("15", "A");
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Notas().Count(), 0);
  }
}

TEST_F(SigISSWebTest, LeitorDaNFSeMantemCadaBaseSeparada) {
  TNFSe n;
  // Starts with the opposite kind, so the check after reading shows that LerXML set it. The second
  // reading gets the same variable, by then holding txmlNFSe, and must turn it back.
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(kNFSeSigISSWeb, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.SeriePrestacao, "1");
  EXPECT_EQ(n.CodigoVerificacao, "AB12CD");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", n.DataEmissao), "05/03/2024");
  // Follows from exterior_dest being 1; the document of this customer isn't a CNPJ either.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJforaPais);
  EXPECT_EQ(n.Tomador.RazaoSocial, "Foreign & Co");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.Tipo, TTipoPessoa::tpPJdoMunicipio);
  // The reverse of the writing side: the bar becomes a line break again.
  EXPECT_EQ(n.Servico.Discriminacao, "Linha 1\r\nLinha 2");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  const TValores& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 34.5);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  // With iss_retido at S, the 24,00 of valor_iss counts as withheld.
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 24);
  // The INSS base (800) is no base of the ISS.
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 1200);
  EXPECT_DOUBLE_EQ(v.tribFed.vBCPisCofins, 1200);
  EXPECT_DOUBLE_EQ(v.AliquotaInss, 11);
  EXPECT_DOUBLE_EQ(v.ValorInss, 88);
  // PIS, COFINS, CSLL, IRRF and INSS add up to 161.80.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 7.8 + 36 + 12 + 18 + 88);
  // 1234.50 less 161.80 and the 24 of withheld ISS leaves 1048.70. The 34.50 of deductions lowers
  // the tax base but not this net value.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 1234.5 - (7.8 + 36 + 12 + 18 + 88) - 24);

  // The RPS the program wrote reads back as such, with its construction site.
  NovaNotaSigISSWeb(Notas());
  TNFSe& nota = Notas().Items(0)->NFSe();
  nota.ConstrucaoCivil.Endereco.Endereco = "Av. da Obra";
  nota.ConstrucaoCivil.Endereco.CEP = "13600-000";
  // 1058 is the code the note also uses with Brasil, so the site counts as domestic: exterior_obra
  // is 0 and the two elements for a foreign city and region are written empty.
  nota.ConstrucaoCivil.Endereco.CodigoPais = 1058;
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(nota, xml, alertas));
  // The closing tag is part of the searched text, so these three elements must also be the last
  // ones of the note.
  EXPECT_NE(xml.find("<exterior_obra>0</exterior_obra><cidade_exterior_obra></cidade_exterior_obra>"
                      "<estado_regiao_exterior_obra></estado_regiao_exterior_obra></notafiscal>"),
            std::string::npos)
      << xml;
  TNFSe lida;
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.Tomador.RazaoSocial, "José & Cia <Ltda>");
  EXPECT_EQ(lida.Servico.Discriminacao, "Serviço prestado\r\nRevisão – março");
  EXPECT_EQ(lida.ConstrucaoCivil.Endereco.Endereco, "Av. da Obra");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.BaseCalculo, 1200);
}

// Each code is checked in both directions, so a value written to a note can be read back as the
// same value.
TEST_F(SigISSWebTest, CodigosDeTributacao) {
  const struct {
    TTributacao Valor;
    const char* Codigo;
    const char* Descricao;
  } casos[] = {
      {TTributacao::ttIsentaISS, "1", "1 - Isenta de ISS"},
      {TTributacao::ttExigibilidadeSusp, "3", "3 - Exigibilidade Susp.Dec.J/Proc.A"},
      {TTributacao::ttTributavel, "4", "4 - Tributável"},
      {TTributacao::ttMEI, "9", "9 - Micro Empreendedor Individual(MEI)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    EXPECT_EQ(C->P().TributacaoToStr(c.Valor), c.Codigo);
    EXPECT_EQ(C->P().TributacaoDescricao(c.Valor), c.Descricao);
    bool ok = false;
    EXPECT_EQ(C->P().StrToTributacao(ok, c.Codigo), c.Valor);
    EXPECT_TRUE(ok);
  }
  // Starts as true, so the false below has to come from the call for an unknown code.
  bool ok = true;
  C->P().StrToTributacao(ok, "T");
  EXPECT_FALSE(ok);
}

// Runs outside the fixture, so it registers the resources and installs the provider manager itself
// before creating the component.
TEST(SigISSWebCidades, MunicipiosDaReferenciaChegamAClasse) {
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // The municipal system itself, also where a national emitter's notes go to the national API.
  c->Configuracoes().Geral().SetRotaNacionalParaEmissores(false);
  const std::vector<TLinhaDaReferencia> referencia = CidadesDaReferencia();
  ASSERT_FALSE(referencia.empty());
  int vistos = 0;
  for (const TLinhaDaReferencia& registro : referencia) {
    const std::string& linha = registro.Linha;
    const std::vector<std::string>& campos = registro.Campos;
    // The size is tested first because shorter records would make the access to field 3 invalid.
    // Field 0 holds the city code and field 3 the provider's name.
    if (campos.size() < 5 || Trim(campos[3]) != "proSigISSWeb") continue;
    SCOPED_TRACE(linha);
    ++vistos;
    c->Configuracoes().Geral().SetCodigoMunicipio(std::stoi(Trim(campos[0])));
    // The cast gives null both for another class and for no provider at all, so either fails here
    // with the record shown in the trace.
    EXPECT_NE(dynamic_cast<const TZUReNFSeProviderSigISSWeb*>(c->Provider()), nullptr);
  }
  // Guards against a loop that matched nothing, and fixes how many cities the list gives this
  // provider; adding one to the list means changing this number.
  EXPECT_EQ(vistos, 2);
}

}  // namespace
}  // namespace tarvo::nfse::teste
