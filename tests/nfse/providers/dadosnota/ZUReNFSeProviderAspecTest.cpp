// Aspec against the municipal stand-in: the array of one flat object checked by jq and by the
// order of its members, the document keys, the telephone and the ids it never fills with the
// city code, the answers (a rejection array, the NFS-e object, the Message error, the test
// environment, a page) and the values of a note it cannot send.

#include <gtest/gtest.h>

#include <string>

#include "nfse/providers/dadosnota/DadosNotaTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Runs the tests with Aspec's class; SetUp comes before every test, so settings changed by one do
// not reach the next.
class AspecTest : public DadosNotaTest {
public:
  void SetUp() override { Novo(TClasseProprio::TZUReNFSeProviderAspec); }
};

// Sends one RPS and checks both sides: what is taken from the answer, and the body as jq sees it.
TEST_F(AspecTest, Emissao) {
  NovaNotaDadosNota(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  // Replaces the fixture's company by a person. The CPF goes out under cpfPessoaTomador with its
  // punctuation kept.
  n.Tomador.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  Responder({JsonDadosNota(R"({"numeroNFSe":"55","codigoVerificacao":"XY12","msg":"Nota emitida"})")});
  auto& r = Emitir();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_EQ(r.NumeroNota, "55");
  EXPECT_EQ(r.CodigoVerificacao, "XY12");
  const auto p = Pedido();
  // Aspec gets its key inside the body, as tokenRPS, and not in a header.
  EXPECT_FALSE(p.Header("Authorization").has_value());
  // The body is an array with one object. The telephone "(19) 98765-4321" is split into area code
  // 19 and the digits 987654321, and the place of the service is the taker's city, 3509502, not
  // the provider's.
  EXPECT_EQ(JqDadosNota(p.Body, "length == 1 and (.[0] | .cnpjPessoaPrestador == \"11222333000181\""
                                " and .cpfPessoaTomador == \"123.456.789-09\" and .bairroId == \"\""
                                " and .logradouroId == \"\" and .dddFixoTomador == \"19\""
                                " and .telefoneFixoTomador == \"987654321\" and .localPrestacaoServico.codIBGE == 3509502"
                                " and .paisLocalPrestacaoServico.codigoBacen == 1058 and .issRetidoPeloTomador == \"NAO\""
                                " and .rpsDataEmissaoStr == \"05/03/2024\" and .rpsSerie == \"1\" and .rpsNumero == 15"
                                " and .tokenRPS == \"chave-de-acesso\" and .nomePessoaTomador == \"Tomadora São João & Cia\")"),
            "");
  // keys_unsorted gives the members in the order they were written, where keys would sort them and
  // hide a change of order.
  EXPECT_EQ(JqSaidaDadosNota(p.Body, ".[0] | keys_unsorted | join(\",\")"),
            "cnpjPessoaPrestador,cpfPessoaTomador,nomePessoaTomador,razaoSocialPessoaTomador,nomeFantasiaTomador,"
            "bairroId,logradouroId,bairroEnderecoTomador,logradouroEnderecoTomador,numeroEnderecoTomador,"
            "complementoEnderecoTomador,inscricaoEstadualTomador,inscricaoMunicipalTomador,dddFixoTomador,"
            "telefoneFixoTomador,emailTomador,paisLocalPrestacaoServico,localPrestacaoServico,servico,aliquota,"
            "issRetidoPeloTomador,discriminacaoServico,valorTotal,valorDeducoes,descontoCondicionado,"
            "descontoIncondicionado,valorBaseCalculo,cofins,csll,inss,irrf,pisPasep,rpsDataEmissaoStr,rpsSerie,"
            "rpsNumero,tokenRPS");
}

// Answers that must end as one error and no issued note, whatever the HTTP status: two of the
// rejections arrive with status 200. The expected text is code, description and correction, parted
// by bars.
TEST_F(AspecTest, Respostas) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"rejeição em array", JsonDadosNota(R"([{"msg":"Tomador inválido"}])"), "|Tomador inválido|\n"},
      {"Message", JsonDadosNota(R"({"Message":{"Code":"ERRO-500","Message":"Falha"}})", 500), "500|Falha|\n"},
      {"ambiente de teste", JsonDadosNota(R"({"numeroNFSe":"1","msg":"EMITIDA EM AMBIENTE DE TESTE"})"),
       "X999|EMITIDA EM AMBIENTE DE TESTE|ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM "
       "PRODUÇÃO DO CNPJ DO EMISSOR\n"},
      {"objeto sem número", JsonDadosNota(R"({"msg":"Não processada"})"), "|Não processada|\n"},
      {"página HTML", PaginaHtmlProprio(), "|502 Bad Gateway|\n"},
      {"texto solto", JsonDadosNota("Serviço indisponível", 503), "|Serviço indisponível|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNotaDadosNota(Notas());
    Responder({caso.Resposta});
    auto& r = Emitir();
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_FALSE(r.Sucesso);
    // This covers the test-environment answer too: it carries the number 1, which must not be
    // reported as that of a valid note.
    EXPECT_EQ(r.NumeroNota, "");
  }
}

// Each case spoils one value that the layout sends as a number; the note has to be refused with
// X800 before sending.
TEST_F(AspecTest, ValoresQueOServicoNaoRecebe) {
  // Makes the count of requests at the end belong to this test.
  Servidor->ClearRequests();
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Mudar;
  } casos[] = {
      {"número do RPS com letras", [](TNFSe& n) { n.IdentificacaoRps.Numero = "A15"; }},
      {"município da prestação vazio", [](TNFSe& n) { n.Tomador.Endereco.CodigoMunicipio = ""; }},
      {"município da prestação com letras",
       [](TNFSe& n) {
         // Moves the place of the service to the provider, so that its city code is the one
         // converted; the case above relies on the taker's.
         n.LogradouLocalPrestacaoServico = TLogradouroLocalPrestacaoServico::llpPrestador;
         n.Prestador.Endereco.CodigoMunicipio = "SP";
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNotaDadosNota(Notas());
    caso.Mudar(Notas().Items(0)->NFSe());
    auto& r = Emitir();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
  }
  // No refused note reached the server.
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

}  // namespace
}  // namespace tarvo::nfse::teste
