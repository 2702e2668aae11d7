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

// An unmistakable text, so that searching the saved files for it cannot match by chance.
const std::string kChaveGiap = "CHAVE-GIAP-SECRETA-77";

// Adds an unsent RPS of series "A". Its formatted values show what the writer does with them: the
// service item 1.01 leaves as 101, the rate 2.5 as 2.50 and the CPF as digits alone.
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
  // Copied only once the service address is complete, so the taker gets the same address, city and
  // country included.
  t.Endereco = s;
  t.Contato.Email = "t@example.com";
  n.Servico.ItemListaServico = "1.01";
  n.Servico.Discriminacao = "Linha 1\r\nLinha 2";
  n.Servico.Valores.ValorServicos = 100;
  n.Servico.Valores.Aliquota = 2.5;
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
}

// Every field of the note follows from its number: 901 gives the code "CV901" and a link ending in
// "a=901&b=1", so a test can tell which note a value came from. Refused notes pass an empty
// number. The messages go inside the notaFiscal, as attributes or as child elements.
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
  // The class is the only thing that differs between Giap and Intertec, so both run with the same
  // city, key and settings.
  void NovoGiap(TClasseProvedorNFSe classe) {
    Novo(classe, 3510609, "", TVersaoNFSe::ve100);
    // The stand-in asks every client for a certificate, which the system never presents.
    EXPECT_FALSE(C->P().ConfigGeral().UseCertificateHTTP);
    C->P().ConfigGeral().UseCertificateHTTP = true;
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = kChaveGiap;
    // Saving is switched on so that there are files in which to look for the key.
    C->Configuracoes().WebServices().SetSalvar(true);
  }
};

TEST_F(GiapTest, LoteComOsDoisCabecalhosECadaNotaPeloSeuStatus) {
  NovaNotaGiap(Notas(), "15");
  NovaNotaGiap(Notas(), "16");
  // One accepted note and one refused in the same answer, with the refusal's reason given as
  // attributes.
  Responder({RespostaGiap(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeResposta>\n  " + NotaFiscalGiap("15", "200", "901") +
      NotaFiscalGiap("16", "500", "", "<messages code=\"E12\" message=\"Tomador inválido\"/>") + "</nfeResposta>")});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto pedido = Pedido();
  // The registration keeps its dot in the header, "123.456-" before the key, while the query's
  // body carries it as 123456.
  EXPECT_EQ(pedido.Header("Authorization").value_or("(ausente)"), "123.456-" + kChaveGiap);
  EXPECT_EQ(pedido.Header("postman-token").value_or("(ausente)"), kChaveGiap);
  EXPECT_EQ(pedido.Header("Content-Type").value_or("").find("application/xml"), 0u);
  // Found at position 0: the body starts with the batch itself, with no envelope or XML
  // declaration before it. The lot number is repeated inside the note's provider data.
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
  // One refused note is enough for the whole operation to count as failed, even though the other
  // was issued and stored.
  EXPECT_FALSE(r.Sucesso);
  // Only the accepted note gets a summary.
  ASSERT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "901");
  EXPECT_EQ(r.Link, "https://giap.example/n?a=901&b=1");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
  EXPECT_NE(Notas().Items(0)->XmlNfse().find("<numeroNota>901</numeroNota>"), std::string::npos);
  // The refused note keeps its place in the list with no number and no NFS-e document, so it can
  // still be told apart from the issued one.
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "");
  EXPECT_EQ(Notas().Items(1)->XmlNfse(), "");
  // The key goes out in two headers, and neither may reach the saved files.
  EXPECT_EQ(ArquivosSalvosNaPasta(Pasta.Path("salvar")).find(kChaveGiap), std::string::npos);
}

TEST_F(GiapTest, RespostasRuins) {
  // Expected errors read "code|text|correction". Plain text and an HTML page have no code of their
  // own, so their lines start with "|". The last row gives the reason as child elements instead of
  // attributes, and both forms must be read.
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
    // Rebuilds the component so that the notes and errors of the previous row do not count in this
    // one.
    SetUp();
    NovaNotaGiap(Notas(), "15");
    Responder({RespostaGiap(caso.Corpo)});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Notas().Items(0)->XmlNfse(), "");
    // A text that is no XML is read as the system's refusal of one note, with an empty correction.
    if (std::string(caso.Nome) == "texto") {
      EXPECT_EQ(r.ArquivoRetorno,
                "<nfeReposta><notaFiscal><messages><code/><message>Chave de autorização inválida</message>"
                "<Correcao/></messages></notaFiscal></nfeReposta>");
    }
  }
}

TEST_F(GiapTest, ConsultaPorCodigoDeVerificacao) {
  auto& r = C->WebService().ConsultaNFSeporRps;
  r.Clear();
  // With no verification code the query is refused before sending, as the request count below
  // confirms.
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(Lista(r.Erros), "X117|Código de Verificação/Validação não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  Responder({RespostaGiap("<consultaResposta><codVerificacao>CV9</codVerificacao><notaExiste>Cancelada</notaExiste>"
                          "<dataCancelamento>20/03/2024</dataCancelamento><numeroNota>901</numeroNota>"
                          "<wsLink>https://giap.example/n</wsLink><dataEmissao>05/03/2024</dataEmissao>"
                          "</consultaResposta>")});
  // Drops the X117 of the refused call, which would otherwise still be in the list checked below.
  r.Clear();
  r.CodigoVerificacao = "CV9";
  C->P().ConsultaNFSeporRps();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  // The body is only the emitter's registration and the code; no RPS number takes part in this
  // query.
  EXPECT_EQ(Pedido().Body,
            "<consulta><inscricaoMunicipal>123456</inscricaoMunicipal><codigoVerificacao>CV9</codigoVerificacao>"
            "</consulta>");
  EXPECT_EQ(Lista(r.Erros), "");
  // The situation is worded from notaExiste: "Cancelada" gives this text, and "Sim" gives "Nota
  // Autorizada" in the next test.
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(r.Cancelamento.DataHora, EncodeDate(2024, 3, 20));
  EXPECT_EQ(r.NumeroNota, "901");
  EXPECT_EQ(r.Data, EncodeDate(2024, 3, 5));
}

// An emission date that does not read as a day-first date ends the reading with X999; the code,
// situation, number and link read before it stay.
TEST_F(GiapTest, ConsultaComDataIlegivel) {
  // A day that February does not have, a day beyond 31, and a text that is no date at all.
  for (const char* data : {"31/02/2024", "32/01/2024", "amanhã"}) {
    SCOPED_TRACE(data);
    SetUp();
    Responder({RespostaGiap(std::string("<consultaResposta><codVerificacao>CV9</codVerificacao>"
                                        "<notaExiste>Sim</notaExiste><numeroNota>901</numeroNota>"
                                        "<wsLink>https://giap.example/n</wsLink><dataEmissao>") +
                            data + "</dataEmissao></consultaResposta>")});
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.CodigoVerificacao = "CV9";
    C->P().ConsultaNFSeporRps();
    ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    // Position 0 means the description begins with this prefix; what follows it is left open, as
    // it depends on the date that failed.
    EXPECT_EQ(r.Erros.Items(0)->Descricao.rfind("Erro de Conexão: ", 0), 0u) << r.Erros.Items(0)->Descricao;
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.CodigoVerificacao, "CV9");
    EXPECT_EQ(r.DescSituacao, "Nota Autorizada");
    EXPECT_EQ(r.NumeroNota, "901");
    EXPECT_EQ(r.Link, "https://giap.example/n");
    // Zero is a date never set: the unreadable one must not leave a partial value.
    EXPECT_EQ(r.Data, 0);
  }
}

// A note is judged by its own statusEmissao: 200 gives no error even beside messages, a missing
// status is not 200. Two accepted notes give two summaries and update both notes; the response
// keeps the last one's numbers.
TEST_F(GiapTest, StatusDaNotaEDuasNotasAceitas) {
  // An empty Erros marks the accepted row and decides the expected success and number as well.
  // Both answers carry the number 901, but the refused one must not pass it on to the note.
  const struct {
    const char* Nome;
    std::string Nota;
    std::string Erros;
  } casos[] = {
      {"200 com mensagens", NotaFiscalGiap("15", "200", "901", "<messages code=\"A1\" message=\"Aviso\"/>"), ""},
      {"sem status", "<notaFiscal><numeroNota>901</numeroNota><numeroRps>15</numeroRps>"
                     "<messages code=\"E7\" message=\"Recusada\"/></notaFiscal>",
       "E7|Recusada|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    SetUp();
    NovaNotaGiap(Notas(), "15");
    Responder({RespostaGiap("<nfeResposta>" + c.Nota + "</nfeResposta>")});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_EQ(r.Sucesso, c.Erros.empty());
    EXPECT_EQ(Notas().Items(0)->NFSe().Numero, c.Erros.empty() ? "901" : "");
  }

  // A new component, so that the list holds just the two notes added next.
  SetUp();
  NovaNotaGiap(Notas(), "15");
  NovaNotaGiap(Notas(), "16");
  Responder({RespostaGiap("<nfeResposta>" + NotaFiscalGiap("15", "200", "901") + NotaFiscalGiap("16", "200", "902") +
                          "</nfeResposta>")});
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "901");
  EXPECT_EQ(r.Resumos.Items(0)->NumeroRps, "15");
  EXPECT_EQ(r.Resumos.Items(0)->Link, "https://giap.example/n?a=901&b=1");
  EXPECT_EQ(r.Resumos.Items(1)->NumeroNota, "902");
  EXPECT_EQ(r.Resumos.Items(1)->CodigoVerificacao, "CV902");
  // The summary's situation is the note's own statusEmissao.
  EXPECT_EQ(r.Resumos.Items(1)->Situacao, "200");
  EXPECT_EQ(r.NumeroNota, "902");
  EXPECT_EQ(r.NumeroRps, "16");
  EXPECT_EQ(r.CodigoVerificacao, "CV902");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "902");
  EXPECT_NE(Notas().Items(1)->XmlNfse().find("<numeroNota>902</numeroNota>"), std::string::npos);
}

// The rate goes with two decimals, or four when the city's parameters ask for them.
TEST_F(GiapTest, Aliquota4Casas) {
  // The parameter works by its presence: the key is followed by a colon and no value.
  const struct {
    const char* Params;
    const char* Aliquota;
  } casos[] = {{"", "<aliquota>2.50</aliquota>"}, {"Aliquota4Casas:", "<aliquota>2.5000</aliquota>"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Params);
    SetUp();
    // Set after SetUp, which builds a new component and with it new settings.
    C->P().ConfigGeral().Params().SetAsString(c.Params);
    NovaNotaGiap(Notas(), "15");
    // Writing the note is enough to see the rate, so nothing is sent.
    const std::string xml = Notas().Items(0)->GerarXML();
    EXPECT_NE(xml.find(c.Aliquota), std::string::npos) << xml;
  }
}

TEST_F(GiapTest, Cancelamento) {
  // The number is given and the reason is not, so the error is about the reason.
  auto& r = Cancelar("321", "");
  EXPECT_EQ(Lista(r.Erros), "X109|Código de Cancelamento não informado.|\n");
  auto& r2 = C->WebService().CancelaNFSe;
  r2.Clear();
  // The opposite case: a reason and no number.
  r2.InfCancelamento.CodCancelamento = "2";
  C->P().CancelaNFSe();
  EXPECT_EQ(Lista(r2.Erros), "X108|Número da NFSe não informado.|\n");
  // Covers both refused calls above.
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  Responder({RespostaGiap("<nfeResposta><NumeroLote>77</NumeroLote>" + NotaFiscalGiap("15", "200", "321") +
                          "</nfeResposta>")});
  r2.Clear();
  r2.InfCancelamento.CodCancelamento = "2";
  r2.InfCancelamento.NumeroNFSe = "321";
  C->P().CancelaNFSe();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  // Cancelling uses the same "nfe" root as the batch, with the reason before the number.
  EXPECT_EQ(Pedido().Body,
            "<nfe><cancelaNota><codigoMotivo>2</codigoMotivo><numeroNota>321</numeroNota></cancelaNota></nfe>");
  EXPECT_EQ(Lista(r2.Erros), "");
  EXPECT_TRUE(r2.Sucesso);
  // Read from the root of the answer, outside the notaFiscal.
  EXPECT_EQ(r2.NumeroLote, "77");
}

// Intertec is Giap under another name: the same request, headers and answers.
TEST_F(GiapTest, IntertecEOMesmoSistema) {
  // Replaces the Giap component that SetUp had already built.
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
  // Changed from the helper's stNormal, so the "1" in the XML and the value read back both come
  // from this setting.
  nota.NFSe().Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
  const std::string xml = nota.GerarXML();
  EXPECT_NE(xml.find("<documento>12345678909</documento>"), std::string::npos) << xml;
  // The 11 digits of the CPF make the taker an individual, "F".
  EXPECT_NE(xml.find("<tipoDoc>F</tipoDoc>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<issRetido>1</issRetido>"), std::string::npos) << xml;
  // Number and series joined, 15 and A; checked after GerarXML on the note that was written.
  EXPECT_EQ(nota.NFSe().InfID.ID, "15A");
  // Read into a second note, so nothing can be left over from the one that was written.
  TNotaFiscal& lida = *Notas().New();
  ASSERT_TRUE(lida.LerXML(xml));
  const TNFSe& n = lida.NFSe();
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador & Cia");
  // Both characters of the line break come back here, from the note as written by itself; it is
  // the batch sent that travels without the line feed.
  EXPECT_EQ(n.Servico.Discriminacao, "Linha 1\r\nLinha 2");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 100);
  // The ISS is 2.5% of 100.00.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 2.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorPis, 1.5);
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
}

}  // namespace
}  // namespace tarvo::nfse::teste
