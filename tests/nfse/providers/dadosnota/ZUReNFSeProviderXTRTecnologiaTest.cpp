// XTRTecnologia against the municipal stand-in: the snake_case note checked by jq and by the
// order of its members, the test word in homologation, the taxation codes, the key header, its
// "message"/"dados" errors, and the query and cancellation it shares with Bauhaus.

#include <gtest/gtest.h>

#include <string>

#include "nfse/providers/dadosnota/DadosNotaTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Plays the XTRTecnologia provider through one round trip per operation: a scripted answer is
// queued with Responder, the operation runs, and both the request it sent and the result it filled
// are compared. Errors are compared as the text Lista makes of them, where an empty string means
// none, and the note's JSON by jq filters, where an empty string means the filter held. Two tests
// call GerarXml directly and need no answer. The environment decides which token the note carries,
// so a test for production must change it before it generates.
class XTRTecnologiaTest : public DadosNotaTest {
public:
  // The word after TokenHomologacao is the one Emissao expects as the token; the production test
  // expects the configured access key in the same member. CorpoVazioEX201 calls this again to
  // start over with a new provider.
  void SetUp() override { Novo(TClasseProprio::TZUReNFSeProviderXTRTecnologia, {"Params=TokenHomologacao:abcdefghijk"}); }
};

// The body is checked twice because jq compares objects without regard to member order: the first
// filter proves the values, the second the sequence in which they were written.
TEST_F(XTRTecnologiaTest, Emissao) {
  NovaNotaDadosNota(Notas());
  // This kind of taxation is what the filter below expects as modalidade "2".
  Notas().Items(0)->NFSe().TipoTributacaoRPS = TTipoTributacaoRPS::ttTribforaMun;
  // Just the second item is turned off, so the filter sees both outcomes: "S" for the untouched
  // item of 100 and "N" for the one of 50.5.
  Notas().Items(0)->NFSe().Servico.ItemServico.Items(1)->Tributavel = TnfseSimNao::snNao;
  Responder({JsonDadosNota(R"({"DadosNfse":{"Numero":"77"}})")});
  auto& r = Emitir();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_EQ(r.NumeroNota, "77");
  const auto p = Pedido();
  EXPECT_EQ(p.Header("Authorization").value_or(""), "chave-autorizacao-123");
  // In homologation the test service's word goes as the token; the user stays the configured one.
  EXPECT_EQ(JqDadosNota(p.Body, ".userid == \"usuario\" and .token == \"abcdefghijk\" and .id == 0 and .ano == 2024"
                                " and .mes == 3 and .data_emissao == \"05/03/2024 10:30:00\" and .valor_nota == 150.5"
                                " and .cod_issqn == \"0107\" and .modalidade == \"2\" and .nrrps == 15"
                                " and .nrnotasub == \"\" and .motivo_canc == \"\" and .tcep == 1310100"
                                " and .nome_tomador == \"Tomadora São João & Cia\" and .local == \"São Paulo\""
                                " and .itens == [{\"item\":1,\"descricao\":\"Desenvolvimento\",\"valor_total\":100,"
                                "\"tributavel\":\"S\"},{\"item\":2,\"descricao\":\"Suporte\",\"valor_total\":50.5,"
                                "\"tributavel\":\"N\"}]"),
            "");
  // keys_unsorted keeps the order in which the members were written; plain keys would sort them
  // and hide a member that moved.
  EXPECT_EQ(JqSaidaDadosNota(p.Body, "keys_unsorted | join(\",\")"),
            "userid,token,id,nr_nota,ano,mes,data_emissao,valor_nota,obs,cod_issqn,cod_cnae,modalidade,nrrps,"
            "nrnotasub,local,nome_tomador,tinscricao,tcnpjcpf,tlogradouro,tnumero,tcomplemento,tbairro,tcidade,tuf,"
            "tcep,temail,tfone,valor_base,valor_desc,valor_desci,aliquota_iss,valor_iss,valor_outros,valor_inss,"
            "valor_ir,valor_pis,valor_cofins,valor_csll,valor_materiais,codigo_obra,nr_art,motivo_canc,itens");
}

// The layout's two discounts carry the note's conditional and unconditional discounts; the IR
// and the PIS go in their own members only.
TEST_F(XTRTecnologiaTest, DescontosEmSeusMembros) {
  // The four amounts differ from one another, so a value written to a neighbouring member, or
  // added to it, fails the filter.
  NovaNotaDadosNota(Notas());
  TValores& v = Notas().Items(0)->NFSe().Servico.Valores;
  v.ValorIr = 1.5;
  v.ValorPis = 0.98;
  v.DescontoCondicionado = 3.25;
  v.DescontoIncondicionado = 7;
  std::string json, alertas;
  C->P().GerarXml(Notas().Items(0)->NFSe(), json, alertas);
  EXPECT_EQ(JqDadosNota(json, ".valor_desc == 3.25 and .valor_desci == 7 and .valor_ir == 1.5 and .valor_pis == 0.98"),
            "");
}

// A zero-byte body is an empty answer (X201) for every operation, whatever its HTTP status.
TEST_F(XTRTecnologiaTest, CorpoVazioEX201) {
  // Lista writes an error as code, description and a closing bar with a line break, so this text
  // also proves that no second error was added.
  const std::string x201 = "X201|WebService retornou um XML vazio.|\n";
  for (int status : {200, 500}) {
    SCOPED_TRACE(status);
    // A new provider for this status, so that nothing left by the pass with 200 can influence the
    // one with 500.
    SetUp();
    NovaNotaDadosNota(Notas());
    Responder({JsonDadosNota("", status)});
    EXPECT_EQ(Lista(Emitir().Erros), x201);
    // An answer is queued before every operation: sending, querying and cancelling make one call
    // apiece.
    Responder({JsonDadosNota("", status)});
    EXPECT_EQ(Lista(ConsultarRps("15").Erros), x201);
    Responder({JsonDadosNota("", status)});
    EXPECT_EQ(Lista(Cancelar("77", "", "Duplicada").Erros), x201);
  }
}

// Covers the codes that Emissao leaves out, in both directions: from the kind of taxation to
// modalidade, and from a code back to the kind.
TEST_F(XTRTecnologiaTest, TokenEmProducaoEModalidade) {
  // Must come before GerarXml: in production the token is the configured key, not the word given
  // in Params.
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  // A kind without a code in this layout, such as ttExpServicos, is still written, as an empty
  // modalidade.
  const struct {
    TTipoTributacaoRPS Tipo;
    const char* Modalidade;
  } casos[] = {{TTipoTributacaoRPS::ttTribnoMun, "1"},
               {TTipoTributacaoRPS::ttTribforaMunIsento, "4"},
               {TTipoTributacaoRPS::ttExpServicos, ""}};
  for (const auto& caso : casos) {
    TNFSe n;
    TNotasFiscais& notas = Notas();
    // Without this the notes would pile up and Items(0) would remain the note of the first case.
    notas.Clear();
    NovaNotaDadosNota(notas);
    notas.Items(0)->NFSe().TipoTributacaoRPS = caso.Tipo;
    std::string json, alertas;
    C->P().GerarXml(notas.Items(0)->NFSe(), json, alertas);
    EXPECT_EQ(JqDadosNota(json, ".token == \"chave-de-acesso\" and .modalidade == \"" + std::string(caso.Modalidade) + "\""),
              "");
  }
  bool ok = true;
  EXPECT_EQ(C->P().StrToTipoTributacaoRPS(ok, "3"), TTipoTributacaoRPS::ttTribnoMunIsento);
  EXPECT_TRUE(ok);
  // An unknown code still returns a kind, ttTribnoMun, the same one that is written as "1". A
  // caller can tell the fallback from a real value by ok alone.
  EXPECT_EQ(C->P().StrToTipoTributacaoRPS(ok, "9"), TTipoTributacaoRPS::ttTribnoMun);
  EXPECT_FALSE(ok);
}

TEST_F(XTRTecnologiaTest, RespostasConsultaECancelamento) {
  NovaNotaDadosNota(Notas());
  // The blanks around both values are there to be trimmed: "message" supplies the error's code and
  // "dados" its description. The status 401 adds no error of its own.
  Responder({JsonDadosNota(R"({"message":" E042 ","dados":" Token inválido "})", 401)});
  EXPECT_EQ(Lista(Emitir().Erros), "E042|Token inválido|\n");

  Responder({JsonDadosNota(R"({"DadosNfse":{"NumeroNfse":"77","SituacaoNfse":"1","Rps":{"Numero":"15","Serie":"1"}}})")});
  auto& q = ConsultarRps("15");
  EXPECT_EQ(Lista(q.Erros), "");
  EXPECT_EQ(Pedido().Path, "/ws?NumeroRps=15");
  EXPECT_EQ(q.NumeroNota, "77");
  // The text is derived from SituacaoNfse, here "1".
  EXPECT_EQ(q.DescSituacao, "Normal");
  // The query also completes the loaded note, the one with RPS 15 added at the start of the test,
  // and not just the response.
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "77");

  Responder({JsonDadosNota(R"({"DadosNfse":{"Numero":"77","DataCancelamento":"2024-03-07"}})")});
  auto& c = Cancelar("77", "", "Duplicada");
  EXPECT_EQ(Lista(c.Erros), "");
  EXPECT_EQ(c.DataCanc, EncodeDate(2024, 3, 7));
  // The number is passed as text but must leave as a JSON number, as must the municipal
  // registration. The empty second argument leaves no member behind.
  EXPECT_EQ(Pedido().Body,
            R"({"DadosNota":{"Numero":77,"Cancelamento":{"Motivo":"Duplicada"},"Prestador":{"InscricaoMunicipal":123456}}})");
}

}  // namespace
}  // namespace tarvo::nfse::teste
