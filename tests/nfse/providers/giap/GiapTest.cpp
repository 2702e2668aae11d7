// Giap and Intertec against the municipal stand-in: the batch posted bare with the two headers
// that name the caller, each notaFiscal of an answer judged by its own status, the query by
// verification code, the cancellation, the answers that are no XML, the key kept out of the
// files saved, and the notaFiscal written and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/comum/DSFTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

const std::string kChaveGiap = "CHAVE-GIAP-SECRETA-77";

void NovaNotaGiap(TNotasFiscais& notas, const std::string& numero) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.IdentificacaoRps.Serie = "A";
  n.DataEmissaoRps = EncodeDate(2024, 3, 5);
  n.DataEmissao = EncodeDate(2024, 3, 5);
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  n.OutrasInformacoes = "Obs";
  TEndereco& s = n.Servico.Endereco;
  s.Endereco = "Rua A";
  s.Numero = "1";
  s.Bairro = "Centro";
  s.CEP = "06300-000";
  s.xMunicipio = "Carapicuiba";
  s.UF = "SP";
  s.xPais = "Brasil";
  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = "Tomador & Cia";
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.Endereco = s;
  t.Contato.Email = "t@example.com";
  n.Servico.ItemListaServico = "1.01";
  n.Servico.Discriminacao = "Linha 1\r\nLinha 2";
  n.Servico.Valores.ValorServicos = 100;
  n.Servico.Valores.Aliquota = 2.5;
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
}

std::string NotaFiscalGiap(const std::string& rps, const std::string& status, const std::string& numero,
                           const std::string& mensagens = "") {
  return "<notaFiscal><numeroNota>" + numero + "</numeroNota><codigoVerificacao>CV" + numero +
         "</codigoVerificacao><statusEmissao>" + status + "</statusEmissao><link>https://giap.example/n?a=" + numero +
         "&amp;b=1</link><numeroRps>" + rps + "</numeroRps>" + mensagens + "</notaFiscal>";
}

TScriptedAnswer RespostaGiap(const std::string& corpo) { return TScriptedAnswer::Text(corpo, "application/xml"); }

class GiapTest : public ProvedorDSFTest {
public:
  void SetUp() override { NovoGiap(TClasseProprio::TZUReNFSeProviderGiap); }
  void NovoGiap(TClasseProvedorNFSe classe) {
    Novo(classe, 3510609, "", TVersaoNFSe::ve100);
    // The stand-in asks every client for a certificate, which the system never presents.
    EXPECT_FALSE(C->P().ConfigGeral().UseCertificateHTTP);
    C->P().ConfigGeral().UseCertificateHTTP = true;
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = kChaveGiap;
    C->Configuracoes().WebServices().SetSalvar(true);
  }
};

TEST_F(GiapTest, LoteComOsDoisCabecalhosECadaNotaPeloSeuStatus) {
  NovaNotaGiap(Notas(), "15");
  NovaNotaGiap(Notas(), "16");
  Responder({RespostaGiap(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeResposta>\n  " + NotaFiscalGiap("15", "200", "901") +
      NotaFiscalGiap("16", "500", "", "<messages code=\"E12\" message=\"Tomador inválido\"/>") + "</nfeResposta>")});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Header("Authorization").value_or("(ausente)"), "123.456-" + kChaveGiap);
  EXPECT_EQ(pedido.Header("postman-token").value_or("(ausente)"), kChaveGiap);
  EXPECT_EQ(pedido.Header("Content-Type").value_or("").find("application/xml"), 0u);
  EXPECT_EQ(pedido.Body.find("<nfe><notaFiscal><dadosPrestador><dataEmissao>05/03/2024</dataEmissao><im>12345</im>"
                             "<numeroRps>15</numeroRps><loteRps>7</loteRps></dadosPrestador>"),
            0u)
      << pedido.Body;
  // The batch travels without line feeds: the description's line break is left as its
  // escaped carriage return.
  EXPECT_NE(pedido.Body.find("<item><aliquota>2.50</aliquota><codigo>101</codigo><descricao>Linha 1&#13;Linha 2"
                             "</descricao><valor>100.00</valor></item><obs>Obs</obs><pisPasep>0.00</pisPasep>"
                             "</detalheServico></notaFiscal><notaFiscal>"),
            std::string::npos)
      << pedido.Body;
  // The second note was refused: its reason, and no NFS-e for it; the first is stored.
  EXPECT_EQ(Lista(r.Erros), "E12|Tomador inválido|\n");
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "901");
  EXPECT_EQ(r.Link, "https://giap.example/n?a=901&b=1");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
  EXPECT_NE(Notas().Items(0)->XmlNfse().find("<numeroNota>901</numeroNota>"), std::string::npos);
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "");
  EXPECT_EQ(Notas().Items(1)->XmlNfse(), "");
  EXPECT_EQ(ArquivosSalvosNaPasta(Pasta.Path("salvar")).find(kChaveGiap), std::string::npos);
}

TEST_F(GiapTest, RespostasRuins) {
  const struct {
    const char* Nome;
    std::string Corpo;
    std::string Erros;
  } casos[] = {
      {"em branco", "  \r\n ", "X201|WebService retornou um XML vazio.|\n"},
      {"texto", "Chave de autorização inválida", "|Chave de autorização inválida|\n"},
      {"página", "<html><body><h1>502 Bad Gateway</h1></body></html>", "|502 Bad Gateway|\n"},
      {"sem notaFiscal", "<nfeResposta/>", "X203|Não foi retornado nenhuma NFSe.|\n"},
      {"mensagem em elementos", "<nfeResposta>" +
                                    NotaFiscalGiap("15", "400", "", "<messages><code>E1</code><message>Sem IM"
                                                                    "</message></messages>") +
                                    "</nfeResposta>",
       "E1|Sem IM|\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    NovaNotaGiap(Notas(), "15");
    Responder({RespostaGiap(caso.Corpo)});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Notas().Items(0)->XmlNfse(), "");
  }
}

TEST_F(GiapTest, ConsultaPorCodigoDeVerificacao) {
  auto& r = C->WebService().ConsultaNFSeporRps;
  r.Clear();
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(Lista(r.Erros), "X117|Código de Verificação/Validação não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  Responder({RespostaGiap("<consultaResposta><codVerificacao>CV9</codVerificacao><notaExiste>Cancelada</notaExiste>"
                          "<dataCancelamento>20/03/2024</dataCancelamento><numeroNota>901</numeroNota>"
                          "<wsLink>https://giap.example/n</wsLink><dataEmissao>05/03/2024</dataEmissao>"
                          "</consultaResposta>")});
  r.Clear();
  r.CodigoVerificacao = "CV9";
  C->P().ConsultaNFSeporRps();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_EQ(Pedido().Body,
            "<consulta><inscricaoMunicipal>123456</inscricaoMunicipal><codigoVerificacao>CV9</codigoVerificacao>"
            "</consulta>");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(r.Cancelamento.DataHora, EncodeDate(2024, 3, 20));
  EXPECT_EQ(r.NumeroNota, "901");
  EXPECT_EQ(r.Data, EncodeDate(2024, 3, 5));
}

TEST_F(GiapTest, Cancelamento) {
  auto& r = Cancelar("321", "");
  EXPECT_EQ(Lista(r.Erros), "X109|Código de Cancelamento não informado.|\n");
  auto& r2 = C->WebService().CancelaNFSe;
  r2.Clear();
  r2.InfCancelamento.CodCancelamento = "2";
  C->P().CancelaNFSe();
  EXPECT_EQ(Lista(r2.Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  Responder({RespostaGiap("<nfeResposta><NumeroLote>77</NumeroLote>" + NotaFiscalGiap("15", "200", "321") +
                          "</nfeResposta>")});
  r2.Clear();
  r2.InfCancelamento.CodCancelamento = "2";
  r2.InfCancelamento.NumeroNFSe = "321";
  C->P().CancelaNFSe();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_EQ(Pedido().Body,
            "<nfe><cancelaNota><codigoMotivo>2</codigoMotivo><numeroNota>321</numeroNota></cancelaNota></nfe>");
  EXPECT_EQ(Lista(r2.Erros), "");
  EXPECT_TRUE(r2.Sucesso);
  EXPECT_EQ(r2.NumeroLote, "77");
}

// Intertec is Giap under another name: the same request, headers and answers.
TEST_F(GiapTest, IntertecEOMesmoSistema) {
  NovoGiap(TClasseProprio::TZUReNFSeProviderIntertec);
  NovaNotaGiap(Notas(), "15");
  Responder({RespostaGiap("<nfeResposta>" + NotaFiscalGiap("15", "200", "901") + "</nfeResposta>")});
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_EQ(Pedido().Header("postman-token").value_or("(ausente)"), kChaveGiap);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
}

TEST_F(GiapTest, NotaEscritaELida) {
  NovaNotaGiap(Notas(), "15");
  TNotaFiscal& nota = *Notas().Items(0);
  nota.NFSe().Servico.Valores.ValorPis = 1.5;
  nota.NFSe().Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
  const std::string xml = nota.GerarXML();
  EXPECT_NE(xml.find("<documento>12345678909</documento>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<tipoDoc>F</tipoDoc>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<issRetido>1</issRetido>"), std::string::npos) << xml;
  EXPECT_EQ(nota.NFSe().InfID.ID, "15A");
  TNotaFiscal& lida = *Notas().New();
  ASSERT_TRUE(lida.LerXML(xml));
  const TNFSe& n = lida.NFSe();
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador & Cia");
  EXPECT_EQ(n.Servico.Discriminacao, "Linha 1\r\nLinha 2");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 100);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 2.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorPis, 1.5);
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
}

}  // namespace
}  // namespace tarvo::nfse::teste
