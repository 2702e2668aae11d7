// eISS against the municipal stand-in: the token request written by the JSON library, the token
// taken only from a JSON token answer, the batch of two notes through base64 -d and jq, the
// bearer header, and the batch's answers.

#include <gtest/gtest.h>

#include <string>

#include "nfse/providers/dadosnota/DadosNotaTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Plays the eISS provider through its two steps: GerarToken asks for a token and keeps it, and
// Emitir sends it as the bearer header of a batch whose body is base64 over JSON. The order
// matters, since a batch sent without a token stops with X213 before reaching the server. Bodies
// are therefore decoded before jq inspects them, while errors are compared as the text Lista makes
// of them.
class eISSTest : public DadosNotaTest {
public:
  void SetUp() override { Novo(TClasseProprio::TZUReNFSeProvidereISS); }
};

// Returns an empty string when the filter holds and otherwise jq's exit code with the output, so a
// failed expectation shows the cause. The filter travels in a file because its quotes would not
// survive the shell's quoting.
std::string LoteeISS(const std::string& base64, const std::string& filtro) {
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("corpo.b64", base64);
  pasta.Write("filtro.jq", filtro);
  std::string saida;
  // With -e, jq exits with a non-zero code when the filter ends in false or null; without it a
  // false filter would still count as success. The status of the pipeline is that of jq, its last
  // command.
  const int rc = tarvo::teste::ExecutarComando(
      "base64 -d '" + arquivo + "' | jq -e -f '" + pasta.Path("filtro.jq") + "'", &saida);
  return rc == 0 ? std::string() : "jq " + std::to_string(rc) + ": " + saida;
}

TEST_F(eISSTest, TokenELote) {
  // A key with a quote and a backslash stays inside its JSON string.
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = "ch\"a\\ve";
  // This token must reappear in the batch's Authorization header further down.
  Responder({JsonDadosNota(R"({"token":"tok-123"})")});
  auto& t = GerarToken();
  EXPECT_EQ(Lista(t.Erros), "");
  EXPECT_EQ(t.Token, "tok-123");
  auto p = Pedido();
  EXPECT_EQ(p.Path, "/ws/Api/Integracao/Token");
  EXPECT_FALSE(p.Header("Authorization").has_value());
  // Compared byte for byte: the key ch"a\ve is written as ch\"a\\ve, and the document keeps its
  // punctuation, unlike the taker's in the batch.
  EXPECT_EQ(p.Body, R"({"AccessKey":"ch\"a\\ve","Documento":"11.222.333/0001-81","CodigoCidade":"9999999"})");

  NovaNotaDadosNota(Notas(), "15");
  NovaNotaDadosNota(Notas(), "16");
  // The two notes now differ in the taker's city: the second, with 3550308, is expected to have
  // ForaDoMunicipio false, and the first, left as the helper made it, true.
  Notas().Items(1)->NFSe().Tomador.Endereco.CodigoMunicipio = "3550308";
  Responder({JsonDadosNota(R"({"protocolo":"1"})")});
  auto& r = Emitir("7");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  p = Pedido();
  EXPECT_EQ(p.Path, "/ws/Api/Importacao/NotaFiscal/Prestador");
  EXPECT_EQ(p.Header("Authorization").value_or(""), "Bearer tok-123");
  EXPECT_EQ(LoteeISS(p.Body, "(.Notas | length) == 2 and .Notas[0].NotaFiscal.Correlacao == \"15\""
                             " and .Notas[1].NotaFiscal.Correlacao == \"16\""
                             " and .Notas[0].NotaFiscal.ForaDoMunicipio == true"
                             " and .Notas[1].NotaFiscal.ForaDoMunicipio == false"
                             " and .Notas[0].NotaFiscal.Observacoes == \"Observacao \\\"unica\\\"\""
                             " and .Notas[0].NotaFiscal.Tomador.Documento == {\"Tipo\":\"2\",\"Valor\":\"98765432000110\"}"
                             " and .Notas[0].NotaFiscal.Vencimento == \"05/03/2024\""
                             " and .Notas[0].NotaFiscal.MesPrestacao == 3"),
            "");
}

// A JSON string is itself a token, but the same text without quotes is not JSON and becomes an
// error without a code.
TEST_F(eISSTest, RespostasDoToken) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Token;
    const char* Erros;
  } casos[] = {
      {"texto JSON", JsonDadosNota(R"("abc.def")"), "abc.def", ""},
      {"texto solto não é token", JsonDadosNota("abc.def"), "", "|abc.def|\n"},
      {"message", JsonDadosNota(R"({"message":"Chave inválida"})", 401), "", "X999|Erro de Conexão: Chave inválida|\n"},
      {"objeto sem token", JsonDadosNota(R"({"ok":true})"), "", "X213|Não foi retornado nenhum Token.|\n"},
      {"página HTML", PaginaHtmlProprio(), "", "|502 Bad Gateway|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Responder({caso.Resposta});
    auto& t = GerarToken();
    // All cases share one provider and the first one succeeds, so the empty token expected
    // afterwards also proves that a failed request does not hand back the earlier token.
    EXPECT_EQ(t.Token, caso.Token);
    EXPECT_EQ(Lista(t.Erros), caso.Erros);
  }
}

TEST_F(eISSTest, LoteSemTokenERespostas) {
  NovaNotaDadosNota(Notas());
  // Makes the count of zero below speak of the send alone.
  Servidor->ClearRequests();
  auto& sem = Emitir();
  ASSERT_EQ(sem.Erros.Count(), 1);
  EXPECT_EQ(sem.Erros.Items(0)->Codigo, "X213");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // From here on a token is needed, or every case would end in X213 instead of its own answer. One
  // token serves all three sends.
  Responder({JsonDadosNota(R"({"token":"tok"})")});
  GerarToken();
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"message", JsonDadosNota(R"({"message":"Lote recusado"})", 400), "X999|Erro de Conexão: Lote recusado|\n"},
      {"texto que não é JSON", JsonDadosNota("OK"), "|OK|\n"},
      {"vazia", JsonDadosNota(""), "X201|WebService retornou um XML vazio.|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Responder({caso.Resposta});
    // An answer that is not JSON becomes an error carrying its text, so even "OK" does not count
    // as a received batch.
    EXPECT_EQ(Lista(Emitir().Erros), caso.Erros);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
