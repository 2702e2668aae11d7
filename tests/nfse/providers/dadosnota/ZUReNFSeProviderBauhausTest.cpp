// Bauhaus against the municipal stand-in: the issue's DadosNota checked by jq and by the order of
// its members, the key header, the answers and error shapes of the service (a Message object,
// an HTTP error body, a page, a cut JSON, nothing), the queries by RPS and by number with the
// packed XML unpacked from gzip, zlib and zip and saved, a damaged and an oversized one, the
// cancellation and substitution messages and the checks before sending.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dfe/base/Base64.h"
#include "nfse/providers/dadosnota/DadosNotaTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Runs the tests with Bauhaus's class, and adds a look into the folder where the provider saves
// the unpacked XML.
class BauhausTest : public DadosNotaTest {
public:
  void SetUp() override { Novo(TClasseProprio::TZUReNFSeProviderBauhaus); }

  // The files saved under the settings' folder whose name ends so.
  std::string ArquivoSalvoBauhaus(const std::string& fim) const {
    namespace fs = std::filesystem;
    // The folder may not exist when nothing was saved, and the directory iterator would throw on
    // it.
    if (!fs::exists(Pasta.Path("salvar"))) return {};
    for (const auto& e : fs::recursive_directory_iterator(Pasta.Path("salvar")))
      if (e.is_regular_file() && e.path().filename().string().ends_with(fim))
        return tarvo::teste::ReadTestFile(e.path().string());
    // An empty result stands for no such file, which the tests of refused packs rely on.
    return {};
  }
};

// The XML the queries carry packed, and its pack made by an outside tool.
const std::string kComplNfseBauhaus =
    "<ComplNfse><Nfse><InfNfse><Numero>321</Numero><CodigoVerificacao>AB12</CodigoVerificacao></InfNfse></Nfse>"
    "</ComplNfse>";

// Packs with gzip or Python rather than with the project's own code, so that the unpacking is
// tested against an independent writer. Both tools must be on the machine that runs the tests.
std::string EmpacotarBauhaus(const std::string& forma, const std::string& conteudo) {
  TTempFolder pasta;
  const std::string entrada = pasta.Write("nfse.xml", conteudo);
  const std::string saida = pasta.Path("pacote.bin");
  std::string script;
  // The -n option leaves the file name and time out of the header, so equal input gives equal
  // bytes.
  if (forma == "gzip") script = "gzip -c -n '" + entrada + "' > '" + saida + "'";
  else if (forma == "zlib")
    script = "python3 -c 'import sys,zlib; open(sys.argv[2],\"wb\").write(zlib.compress(open(sys.argv[1],\"rb\").read()))' '" +
             entrada + "' '" + saida + "'";
  else
    script = "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[2],\"w\",zipfile.ZIP_DEFLATED); "
             "z.write(sys.argv[1],\"nfse.xml\"); z.close()' '" + entrada + "' '" + saida + "'";
  std::string log;
  // An ASSERT macro cannot be used here: it returns without a value, and this function returns a
  // string.
  EXPECT_EQ(tarvo::teste::ExecutarComando(script, &log), 0) << log;
  return EncodeBase64(tarvo::teste::ReadTestFile(saida));
}

// Builds the answer to a query. Both arguments go into the JSON without escaping, which holds for
// Base64 and for the short codes passed here; a text with quotes or backslashes would break it.
std::string RespostaConsultaBauhaus(const std::string& situacao, const std::string& compactado) {
  return R"({"DadosNfse":{"NumeroNfse":"321","DataEmissao":"2024-03-05T10:30:00","LinkNfse":"https://n.example/?a=1&amp;b=2",)"
         R"("CodigoValidacao":"AB12","SituacaoNfse":")" + situacao +
         R"(","Cancelamento":{"Data":"2024-03-06"},"Rps":{"Numero":"15","Serie":"1"},)"
         R"("Tomador":{"RazaoSocial":"Tomadora São João","TipoPessoa":"J","NrDocumento":"98765432000110"},)"
         R"("Valores":{"ValorServicos":150.5},"XmlCompactado":")" + compactado + R"("}})";
}

// Checks the whole path of an issue: method, address, headers, the values and order of the body,
// and the number taken from the answer.
TEST_F(BauhausTest, EmissaoComAChaveNoCabecalho) {
  NovaNotaDadosNota(Notas());
  Responder({JsonDadosNota(R"({"DadosNfse":{"Numero":"321","Mensagem":"Nota gerada"}})")});
  auto& r = Emitir();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(r.NumeroNota, "321");
  const auto p = Pedido();
  EXPECT_EQ(p.Method, "POST");
  EXPECT_EQ(p.Path, "/ws");
  // The key is the whole header value, with no scheme word such as Bearer before it.
  EXPECT_EQ(p.Header("Authorization").value_or(""), "chave-autorizacao-123");
  EXPECT_NE(p.Header("Content-Type").value_or("").find("application/json"), std::string::npos);
  // jq tells 15 from "15", so these comparisons also fix which members are numbers. The Cep
  // "01310-100" goes out as 1310100, without its leading zero, and the registration "123.456" as
  // the string "123456". The net value 146.75 is sent under two names.
  EXPECT_EQ(JqDadosNota(p.Body,
                        ".DadosNota | .MunicipioPrestacao == 3550308 and .NaturezaOperacao == 1 and .IssRetido == \"N\""
                        " and .Observacoes == \"Observação \\\"única\\\"\" and .Atividade.Codigo == 107"
                        " and .Atividade.CodigoLc116 == \"01.07\" and .Prestador.InscricaoMunicipal == \"123456\""
                        " and .Tomador.TipoPessoa == \"J\" and .Tomador.RazaoSocial == \"Tomadora São João & Cia\""
                        " and .Tomador.Endereco.Cep == 1310100 and .Tomador.Endereco.Municipio == 3509502"
                        " and .Rps == {\"Numero\":15,\"Serie\":1,\"Tipo\":1,\"DataEmissao\":\"2024-03-05\"}"
                        " and (.Servicos | length) == 2 and .Servicos[1].ValorUnitario == 50.5"
                        " and .Valores.ValorTotalNota == 146.75 and .Valores.ValorLiquidoNota == 146.75"
                        " and .Valores.ValorOutrasDeducoes == 0"),
            "");
  // Equality of objects in jq ignores the order of members, so the order is checked apart.
  EXPECT_EQ(JqSaidaDadosNota(p.Body, ".DadosNota | keys_unsorted | join(\",\")"),
            "MunicipioPrestacao,NaturezaOperacao,IssRetido,Observacoes,Atividade,Prestador,Tomador,Rps,Servicos,Valores");
  EXPECT_EQ(JqSaidaDadosNota(p.Body, ".DadosNota.Valores | keys_unsorted | join(\",\")"),
            "ValorServicos,ValorDeducoes,ValorOutrasDeducoes,ValorPis,ValorCofins,ValorInss,ValorIr,ValorCsll,"
            "OutrasRetencoes,DescontoIncondicionado,DescontoCondicionado,BaseCalculo,Aliquota,ValorIss,"
            "ValorLiquidoNota,ValorTotalTributos,ValorCredito,ValorTotalNota");
  EXPECT_EQ(JqSaidaDadosNota(p.Body, ".DadosNota.Tomador | keys_unsorted | join(\",\")"),
            "TipoPessoa,NrDocumento,RazaoSocial,Endereco,Contato");
}

// The service code is cut out of a longer one: "ERRO-123X" gives 123 and "HTTP-400" gives 400,
// while "E1" is too short and leaves the code empty. The developer texts follow their public ones
// after a carriage return, and the DetailError entries come out last to first.
TEST_F(BauhausTest, RespostasDeErro) {
  TScriptedAnswer pagina = PaginaHtmlProprio();
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"Message", JsonDadosNota(R"({"Message":{"Code":"ERRO-123X","Message":"Nota recusada","MessageDev":"dev",)"
                                R"("Detail":"Detalhe","DetailDev":"dd","DetailError":["A","B"]}})"),
       "123|Nota recusada\rdev|Detalhe\rdd\rB\rA\n"},
      {"código curto", JsonDadosNota(R"({"Message":{"Code":"E1","Message":"M"}})"), "|M|\n"},
      {"HTTP 400 com o corpo do serviço", JsonDadosNota(R"({"Message":{"Code":"HTTP-400","Message":"Inválido"}})", 400),
       "400|Inválido|\n"},
      {"página HTML", pagina, "|502 Bad Gateway|\n"},
      {"HTTP 500 com outro corpo", JsonDadosNota(R"({"error":"Internal"})", 500), "|{\"error\":\"Internal\"}|\n"},
      {"JSON cortado", JsonDadosNota(R"({"DadosNfse":{"Numero":)"), "X803|Resposta Inválida: Arquivo Json inválido"},
      {"resposta vazia", JsonDadosNota(""), "X201|WebService retornou um XML vazio.|\n"},
      {"ambiente de teste", JsonDadosNota(R"({"DadosNfse":{"Numero":"9","Mensagem":"NOTA EM AMBIENTE DE TESTE"}})"),
       "X999|NOTA EM AMBIENTE DE TESTE|ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM "
       "PRODUÇÃO DO CNPJ DO EMISSOR\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Notas().Clear();
    NovaNotaDadosNota(Notas());
    Responder({caso.Resposta});
    auto& r = Emitir();
    // Compares just the beginning, because the error for the cut JSON goes on with details that
    // the table does not fix. The other entries end with the line feed that closes an error.
    EXPECT_EQ(Lista(r.Erros).substr(0, std::string(caso.Erros).size()), caso.Erros);
    EXPECT_EQ(r.Erros.Count(), 1);
    EXPECT_FALSE(r.Sucesso);
    // The test-environment answer names the note 9, and this number must not be passed on as
    // issued.
    EXPECT_EQ(r.NumeroNota, "");
  }
}

// Calls that lack a needed value must end in an error of their own without a request, and an
// answer without the note must not count as a cancellation.
TEST_F(BauhausTest, ChecagensAntesDoEnvio) {
  // A series or RPS number that is no number would reach the service as 0: refused.
  for (const auto& [numero, serie] : {std::pair{"15", "A"}, std::pair{"15", ""}, std::pair{"1x", "1"}}) {
    // The cases are a series with a letter, an empty series and an RPS number with a letter.
    SCOPED_TRACE(std::string(numero) + "/" + serie);
    Notas().Clear();
    NovaNotaDadosNota(Notas(), numero, serie);
    auto& r = Emitir();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
  }
  EXPECT_EQ(Lista(ConsultarRps("").Erros), "X102|Número do RPS não informado.|\n");
  EXPECT_EQ(Lista(ConsultarNumero("").Erros), "X108|Número da NFSe não informado.|\n");
  // The reason is given here, so the missing number is what gets reported; the next call turns
  // this round.
  EXPECT_EQ(Lista(Cancelar("", "", "x").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("321", "", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
  EXPECT_EQ(Lista(Substituir("", "322", "Motivo").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Lista(Substituir("321", "", "Motivo").Erros), "X135|Número da NFSe Substituta não informado.|\n");
  EXPECT_EQ(Lista(Substituir("321", "322", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
  // Has to stand before the cancellation below, which does reach the server.
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // A cancellation answered without its note is not confirmed.
  Responder({JsonDadosNota("{}")});
  // The answer is well-formed JSON with status 200 and still counts as an error; its text "{}" is
  // passed on in the third field.
  EXPECT_EQ(Lista(Cancelar("321", "", "x").Erros), "X209|Retorno do Cancelamento não encontrado.|{}\n");
}

// The same query is run over three packings of one XML, and the format is not named in the answer,
// so the provider has to tell them apart from the bytes.
TEST_F(BauhausTest, ConsultaPorRpsGuardaANotaEOXmlCompactado) {
  const struct {
    const char* Forma;
  } formas[] = {{"gzip"}, {"zlib"}, {"zip"}};
  for (const auto& f : formas) {
    SCOPED_TRACE(f.Forma);
    // Drops the requests of the previous round, so the checks on the request concern the current
    // one.
    Servidor->ClearRequests();
    Notas().Clear();
    NovaNotaDadosNota(Notas(), "15");
    Responder({JsonDadosNota(RespostaConsultaBauhaus("2", EmpacotarBauhaus(f.Forma, kComplNfseBauhaus)))});
    auto& r = ConsultarRps("000123");
    EXPECT_EQ(Lista(r.Erros), "");
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(Pedido().Method, "GET");
    // The RPS number goes into the address as it was given, with its leading zeros.
    EXPECT_EQ(Pedido().Path, "/ws?NumeroRps=000123");
    EXPECT_EQ(Pedido().Body, "");
    EXPECT_EQ(r.NumeroNota, "321");
    EXPECT_EQ(r.SerieNota, "1");
    EXPECT_EQ(r.Link, "https://n.example/?a=1&b=2");
    EXPECT_EQ(r.Protocolo, "AB12");
    // The code "2" is described as cancelled in the response, although the note reader does not
    // set the cancelled status for it.
    EXPECT_EQ(r.DescSituacao, "Cancelada");
    EXPECT_EQ(r.DataCanc, EncodeDate(2024, 3, 6));
    EXPECT_EQ(r.Data, EncodeDateTime(2024, 3, 5, 10, 30, 0));
    // The answer speaks of RPS 15, which is already in the list, so that note is filled in and no
    // second one is added.
    ASSERT_EQ(Notas().Count(), 1);
    EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "321");
    EXPECT_EQ(Notas().Items(0)->NFSe().Tomador.RazaoSocial, "Tomadora São João");
    // The file name is the note number 321 followed by the series 1. The packed XML has no
    // declaration, and one is put before it on saving.
    EXPECT_EQ(ArquivoSalvoBauhaus("3211-nfse.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kComplNfseBauhaus);
  }
}

// Four ways in which the packed XML can be unusable. The query then reports one error and saves
// nothing, but what was read from the JSON around it stays in the response.
TEST_F(BauhausTest, XmlCompactadoDanificadoOuGrandeDemais) {
  C->Configuracoes().Arquivos().DownloadDFe().SetLimiteDocumentoMB(1);
  // Three megabytes of one letter shrink to a tiny pack, so it is the unpacked size that exceeds
  // the limit of 1 MB set above.
  const std::string grande = "<ComplNfse>" + std::string(3 * 1024 * 1024, 'a') + "</ComplNfse>";
  std::string gzip = DecodeBase64(EmpacotarBauhaus("gzip", kComplNfseBauhaus));
  // Changes one byte in the middle and leaves the length and the header alone, so the damage is
  // met during unpacking or at the checksum.
  gzip[gzip.size() / 2] ^= 0x55;
  const struct {
    const char* Nome;
    std::string Base64;
    const char* Erro;
  } casos[] = {
      {"grande demais", EmpacotarBauhaus("gzip", grande), "não pôde ser descompactado"},
      {"danificado", EncodeBase64(gzip), "não pôde ser descompactado"},
      {"não é Base64", "@@@", "não é Base64"},
      {"sem ComplNfse", EmpacotarBauhaus("zlib", "<Outra/>"), "Não foi retornado nenhuma NFSe."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Responder({JsonDadosNota(RespostaConsultaBauhaus("1", caso.Base64))});
    auto& r = ConsultarNumero("321");
    EXPECT_EQ(Pedido().Path, "/ws?NumeroNfse=321");
    // The assertion stops the test before Items(0) is read from an empty list.
    ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Erro), std::string::npos) << Lista(r.Erros);
    // The code "1" was read before the pack was opened, and its description survives the error.
    EXPECT_EQ(r.DescSituacao, "Normal");
    EXPECT_EQ(ArquivoSalvoBauhaus("3211-nfse.xml"), "");
  }
  // A query that asks for the PDF does not read the answer.
  Responder({JsonDadosNota(RespostaConsultaBauhaus("1", "@@@"))});
  auto& pdf = ConsultarNumero("321", TtpRetorno::trPDF);
  // The "@@@" that gave an error in the loop above goes unnoticed here, and the note number stays
  // empty for the same reason.
  EXPECT_EQ(Lista(pdf.Erros), "");
  EXPECT_EQ(pdf.NumeroNota, "");
}

// The file name is built from values of the answer, so characters other than letters and digits
// matter here.
TEST_F(BauhausTest, NomeDoArquivoSoComLetrasEDigitos) {
  const std::string pacote = EmpacotarBauhaus("gzip", kComplNfseBauhaus);
  Responder({JsonDadosNota(R"({"DadosNfse":{"NumeroNfse":"321","Rps":{"Numero":"15","Serie":"A-1"},"XmlCompactado":")" +
                           pacote + R"("}})")});
  EXPECT_EQ(Lista(ConsultarRps("15").Erros), "");
  // The hyphen of the series "A-1" is dropped: 321 and A1 make the name.
  EXPECT_NE(ArquivoSalvoBauhaus("321A1-nfse.xml"), "");
  // A number that climbs out of the folder is refused whole: one error, nothing written outside.
  Responder({JsonDadosNota(R"({"DadosNfse":{"NumeroNfse":"../../x","Rps":{"Numero":"16","Serie":"/1"},"XmlCompactado":")" +
                           pacote + R"("}})")});
  auto& r = ConsultarRps("16");
  EXPECT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  EXPECT_FALSE(r.Sucesso);
  // Looks for the name with the series cleaned to 1, and below for the name without it, in the
  // test's folder that lies above "salvar".
  EXPECT_FALSE(std::filesystem::exists(Pasta.Path("x1-nfse.xml")));
  EXPECT_FALSE(std::filesystem::exists(Pasta.Path("x-nfse.xml")));
}

// Compares the two bodies as whole strings, which fixes the order of the members, the escaping and
// the absence of further fields.
TEST_F(BauhausTest, CancelamentoESubstituicao) {
  Responder({JsonDadosNota(R"({"DadosNfse":{"Numero":"321","DataCancelamento":"2024-03-06"}})")});
  auto& c = Cancelar("321", "", "Erro de \"digitação\"");
  EXPECT_EQ(Lista(c.Erros), "");
  EXPECT_EQ(c.NumeroNota, "321");
  EXPECT_EQ(c.DataCanc, EncodeDate(2024, 3, 6));
  EXPECT_EQ(Pedido().Method, "POST");
  // The number and the registration are sent as JSON numbers, although the registration is a
  // string in the issue's body. The quotes in the reason are escaped, and the accents stay as
  // UTF-8.
  EXPECT_EQ(Pedido().Body,
            R"({"DadosNota":{"Numero":321,"Cancelamento":{"Motivo":"Erro de \"digitação\""},"Prestador":{"InscricaoMunicipal":123456}}})");

  Responder({JsonDadosNota(R"({"DadosNfse":{"Numero":"321"}})")});
  // The answer carries no cancellation date, unlike the one above, and this is no error for a
  // substitution.
  auto& s = Substituir("321", "322", "Substituída");
  EXPECT_EQ(Lista(s.Erros), "");
  // The replacing note, 322, goes in Substituta right after the number of the note it replaces.
  EXPECT_EQ(Pedido().Body,
            R"({"DadosNota":{"Numero":321,"Substituta":322,"Cancelamento":{"Motivo":"Substituída"},"Prestador":{"InscricaoMunicipal":123456}}})");
}

}  // namespace
}  // namespace tarvo::nfse::teste
