// SigISS against the municipal stand-in: the GerarNota RPS of each layout as it leaves (golden
// requests with their RPC action), the query and the cancellation of each version, what the
// provider refuses before sending, how it reads the system's RPC answers and their message
// items, good and bad, and the readers of the RPS, the issued note and the 1.03 mirror, with
// the free-form dates under several time zones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/sigiss/NFSeR_SigISS.h"
#include "nfse/providers/sigiss/ZUReNFSeProviderSigISS.h"

namespace tarvo::nfse::teste {
namespace {

using CS = TClasseProprio;
using tarvo::teste::TRespostaMunicipal;

constexpr const char* kNameSpace103 = "http://nfse.teste/sigiss/ws/v1_03";

class SigISSTest : public ProvedorDSFTest {
public:
  // The system's service asks for no client certificate.
  static void SetUpTestSuite() {
    Servidor = new TStandInServer({}, tarvo::teste::TStandInOptions::NoClientCertificate());
  }
  // Every test starts on the first layout, and those about 1.01 or 1.03 call NovoSigISS again with
  // the other class.
  void SetUp() override { NovoSigISS(CS::TZUReNFSeProviderSigISS); }

  // Builds the component anew, which also restores the credentials and starts without notes. The
  // version passed is ve100 for every class, so it is the class that selects the layout. The four
  // operations share one address, and the action and namespace are left blank so that the
  // provider's own values are what the tests see.
  void NovoSigISS(TClasseProvedorNFSe AClasse, bool ComNameSpace103 = true) {
    Novo(AClasse, 3109006, "", TVersaoNFSe::ve100);
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomRecepcionar=" + Servidor->URL("/brumadinho/ws/sigiss_ws.php") +
                "\nHomGerarNFSe=" + Servidor->URL("/brumadinho/ws/sigiss_ws.php") +
                "\nHomConsultarNFSe=" + Servidor->URL("/brumadinho/ws/sigiss_ws.php") +
                "\nHomCancelarNFSe=" + Servidor->URL("/brumadinho/ws/sigiss_ws.php") + "\nHomSoapAction=\nHomNameSpace=\n" +
                (ComNameSpace103 ? std::string("HomXMLNameSpace=") + kNameSpace103 + "\n" : std::string()));
    // Setting the text of the ini changes nothing by itself: each loader copies its own keys from
    // the section into the configuration, so all four are needed.
    C->P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
    C->P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
    C->P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    C->P().ConfigWebServices().LoadXMLNameSpaceHomologacao(ini, "9999999");
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    // The punctuation has to go: the 1.03 layout writes this user as 12345678909.
    e.WSUser = "123.456.789-09";
    // The ampersand comes after "s3cr", so a search for that beginning finds the password whether
    // it was escaped or not.
    e.WSSenha = "s3cr&ta";
  }

  // Fills a complete note whose values exercise the writer's formats: an RPS number with leading
  // zeros, a line break and an ampersand in the description, a country code of two digits and
  // amounts with decimals. The golden requests depend on them. Call it after NovoSigISS, since the
  // notes belong to the component.
  void NovaNota(TTipoRPS tipo = TTipoRPS::trRPS) {
    TNFSe& n = Notas().New()->NFSe();
    n.IdentificacaoRps.Numero = "00123";
    n.IdentificacaoRps.Serie = "1";
    n.IdentificacaoRps.Tipo = tipo;
    n.DataEmissaoRps = n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123.456";
    n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
    n.Prestador.crc = "CRC1";
    n.Prestador.crc_estado = "MG";
    n.SituacaoTrib = TSituacaoTrib::tsTributadaNoPrestador;
    n.Servico.ItemListaServico = "01.07";
    // The CR LF is written as "|" and read back as CR LF, and the ampersand must survive its
    // escaping.
    n.Servico.Discriminacao = "Primeira linha\r\nSegunda & linha";
    n.Servico.CodigoMunicipio = "3109006";
    n.Servico.CodigoPais = 76;
    n.Servico.Valores.ValorServicos = 1500.5;
    n.Servico.Valores.BaseCalculo = 1500.5;
    n.Servico.Valores.Aliquota = 2.5;
    n.Servico.Valores.ValorPis = 9.75;
    TDadosTomador& t = n.Tomador;
    // The type is set outright, and LeitoresDoLeiaute expects this same value back from the RPS.
    t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaMunicipio;
    t.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
    t.RazaoSocial = "Tomador & Filhos Ltda";
    t.NomeFantasia = "Tomador";
    t.Endereco.Endereco = "Rua das Flores";
    t.Endereco.Numero = "100";
    t.Endereco.Bairro = "Centro";
    t.Endereco.CEP = "35460-000";
    t.Endereco.CodigoMunicipio = "3109006";
    t.Contato.Email = "tomador@example.com";
  }

  TNFSeConsultaNFSeResponse& ConsultarNumero(const std::string& numero = "321") {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
    r.InfConsultaNFSe.NumeroIniNFSe = numero;
    C->P().ConsultaNFSe();
    return r;
  }
  // The defaults satisfy every version, and each refusal test blanks one argument. The reason
  // "Erro <1>" contains angle brackets, so the golden requests also cover its escaping.
  TNFSeCancelaNFSeResponse& CancelarNota(const std::string& numero = "321", const std::string& motivo = "Erro <1>",
                                         const std::string& codigo = "2") {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.MotCancelamento = motivo;
    r.InfCancelamento.CodCancelamento = codigo;
    r.InfCancelamento.email = "fiscal@example.com";
    C->P().CancelaNFSe();
    return r;
  }
  // Sends in single-note mode, which accepts one note: two are refused with X003. The "7" is the
  // batch number, and an empty one is refused with X111.
  TNFSeEmiteResponse& EmitirUnitario() { return Emitir("7", TmodoEnvio::meUnitario); }
};

// The RPC answer of an operation, with the type attributes the system writes.
TScriptedAnswer RespostaSigISS(const std::string& operacao, const std::string& conteudo) {
  // The content is placed unchanged inside the prefixed response element, so callers must supply
  // any escaping. Some of them leave it out on purpose.
  return TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:sigiss_ws\">" + conteudo + "</ns1:" +
                                    operacao + "Response>");
}

// A full success answer in the system's style, with type attributes in double and in single
// quotes. Its message item has id 0 and "Sem erros", which must end up as an alert and not as an
// error.
const std::string kRetornoGerar =
    "<RetornoNota xsi:type=\"tns:tcRetornoNota\"><Resultado xsi:type=\"xsd:int\">1</Resultado>"
    "<Nota xsi:type='xsd:int'>321</Nota><autenticidade xsi:type=\"xsd:string\">AB12CD</autenticidade>"
    "<LinkImpressao xsi:type=\"xsd:string\">https://brumadinho.sigiss.com.br/nota.php?id=1&amp;c=AB12CD"
    "</LinkImpressao></RetornoNota><DescricaoErros SOAP-ENC:arrayType=\"tns:tcEstruturaDescricaoErros[1]\" "
    "xsi:type=\"SOAP-ENC:Array\"><item xsi:type=\"tns:tcEstruturaDescricaoErros\"><id xsi:type=\"xsd:int\">0</id>"
    "<DescricaoProcesso xsi:type=\"xsd:string\">Nota gerada com sucesso</DescricaoProcesso>"
    "<DescricaoErro xsi:type=\"xsd:string\">Sem erros</DescricaoErro></item></DescricaoErros>";

// The GerarNota of each layout, golden, with its action and the answer read.
TEST_F(SigISSTest, GerarNotaPorLeiaute) {
  // The second and third cases use a joint note, so the goldens cover that RPS type as well as the
  // plain one.
  const struct {
    const char* Golden;
    TClasseProvedorNFSe Classe;
    TTipoRPS Tipo;
  } casos[] = {{"SigISS100_GerarNota.txt", CS::TZUReNFSeProviderSigISS, TTipoRPS::trRPS},
               {"SigISS100_GerarNota_conjugada.txt", CS::TZUReNFSeProviderSigISS101, TTipoRPS::trNFConjugada},
               {"SigISS103_GerarNota.txt", CS::TZUReNFSeProviderSigISS103, TTipoRPS::trNFConjugada}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Golden);
    NovoSigISS(c.Classe);
    NovaNota(c.Tipo);
    Responder({RespostaSigISS("GerarNota", kRetornoGerar)});
    TNFSeEmiteResponse& r = EmitirUnitario();
    ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
    // The configured action is blank, so the provider must build it from its own urn:sigiss_ws, a
    // "#" and the operation.
    EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), "urn:sigiss_ws#GerarNota");
    // Ties down the start of the body: GerarNota stands directly in it with a default namespace,
    // and DescricaoRps opens with ccm.
    EXPECT_NE(Pedido().Body.find("<soapenv:Body><GerarNota xmlns=\"urn:sigiss_ws\"><DescricaoRps><ccm>"),
              std::string::npos);
    ConferirGolden(Pedido(), c.Golden, "sigiss");
    EXPECT_EQ(r.Situacao, "1");
    EXPECT_EQ(r.NumeroNota, "321");
    // The answer's "autenticidade" is what the response offers as its protocol.
    EXPECT_EQ(r.Protocolo, "AB12CD");
    EXPECT_EQ(r.Link, "https://brumadinho.sigiss.com.br/nota.php?id=1&c=AB12CD");
    EXPECT_EQ(Lista(r.Alertas), "0|Nota gerada com sucesso|Sem erros\n");
    // The identifier is the RPS number followed by its series, filled with zeros on the left to 15
    // characters: 00123 and 1 give 000000000001231.
    EXPECT_EQ(Notas().Items(0)->NFSe().InfID.ID, "000000000001231");
    // The RPS saved beside the documents keeps no password.
    for (const auto& f : std::filesystem::recursive_directory_iterator(Pasta.Path("salvar"))) {
      // The search goes through subfolders too, and directories cannot be read as text.
      if (!f.is_regular_file()) continue;
      const std::string texto = tarvo::teste::ReadTestFile(f.path().string());
      EXPECT_EQ(texto.find("s3cr"), std::string::npos) << f.path();
    }
  }
}

// A city whose action base is its service's address (as the public configuration gives
// Barretos's) sends that action, while the envelope's prefix keeps the service's namespace.
TEST_F(SigISSTest, AcaoDaCidadeNoEnderecoDoServico) {
  const std::string endereco = Servidor->URL("/barretos/ws/sigiss_ws.php");
  TZUReIniFile ini;
  // Holds two keys only. The service addresses loaded by SetUp stay in force because just the
  // matching two loaders are called again.
  ini.SetText("[9999999]\nHomSoapAction=" + endereco + "\nHomNameSpace=urn:sigiss_ws\n");
  C->P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
  C->P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
  NovaNota();
  Responder({RespostaSigISS("GerarNota", kRetornoGerar)});
  TNFSeEmiteResponse& r = EmitirUnitario();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), endereco + "#GerarNota");
  // The action's base and the envelope's namespace are separate settings. The prefix must keep
  // urn:sigiss_ws even though the action now starts with an address.
  EXPECT_NE(Pedido().Body.find("xmlns:urn=\"urn:sigiss_ws\""), std::string::npos) << Pedido().Body;
  EXPECT_EQ(Pedido().Body.find("xmlns:urn=\"http"), std::string::npos) << Pedido().Body;
}

// What each layout writes of a note, as the layout's tables say.
TEST_F(SigISSTest, CamposDoLeiaute) {
  NovaNota();
  TNFSe& n = Notas().Items(0)->NFSe();
  std::string xml, alertas;
  C->P().GerarXml(n, xml, alertas);
  // This layout writes amounts of zero, with a decimal comma and four places, where 1.03 leaves
  // the zero retention out.
  EXPECT_EQ(TextoDe(xml, "retencao_iss"), "0,0000");
  EXPECT_EQ(TextoDe(xml, "irrf"), "0,0000");
  EXPECT_EQ(TextoDe(xml, "valor"), "1500,5000");
  // The line break has become "|", and the ampersand is still in its escaped form because the text
  // is compared as written.
  EXPECT_EQ(TextoDe(xml, "descricaoNF"), "Primeira linha|Segunda &amp; linha");
  EXPECT_EQ(TextoDe(xml, "rps_num"), "00123");
  EXPECT_NE(xml.find("<rps_substituido></rps_substituido>"), std::string::npos) << xml;
  // A replaced RPS that was not given leaves an empty element and also an alert that names the
  // field.
  EXPECT_NE(alertas.find("Numero do RPS Substituido"), std::string::npos) << alertas;

  NovoSigISS(CS::TZUReNFSeProviderSigISS103);
  NovaNota();
  // NovoSigISS has built another component, so index 0 is the note just added and the reference n
  // above must no longer be used.
  TNFSe& m = Notas().Items(0)->NFSe();
  C->P().GerarXml(m, xml, alertas);
  EXPECT_EQ(TextoDe(xml, "retencao_iss"), "(ausente)");
  EXPECT_EQ(TextoDe(xml, "pis"), "9,7500");
  // In 1.03 a rate has two decimals while an amount such as the PIS has four: 2.5 becomes 2,50 and
  // 9.75 becomes 9,7500.
  EXPECT_EQ(TextoDe(xml, "aliquota"), "2,50");
  // The country code 76 is filled with zeros to four digits.
  EXPECT_EQ(TextoDe(xml, "cod_pais_prestacao_servico"), "0076");
  EXPECT_EQ(TextoDe(xml, "cod_municipio_incidencia"), "(ausente)");
  EXPECT_EQ(TextoDe(xml, "cpf"), "12345678909");
}

// The message items of an answer: error, alert or nothing, as their texts say.
TEST_F(SigISSTest, ClassificaAsMensagens) {
  // In the expected text, the description is DescricaoProcesso and the correction is
  // DescricaoErro; if the process text is empty, the error text moves into the description, as in
  // "12|CNPJ inválido|". An id starting with "A" or the text "Sem erros" makes an alert, another
  // error text makes an error, and an item with both texts empty is dropped.
  const struct {
    const char* Nome;
    const char* Itens;
    const char* Erros;
    const char* Alertas;
  } casos[] = {
      {"id A com textos de erro: alerta", "<item><id>A12</id><DescricaoErro>Aviso</DescricaoErro>"
                                          "<DescricaoProcesso>Processado com ressalva</DescricaoProcesso></item>",
       "", "A12|Processado com ressalva|Aviso\n"},
      {"erro sem processo: erro", "<item><id>12</id><DescricaoErro>CNPJ inválido</DescricaoErro>"
                                  "<DescricaoProcesso/></item>",
       "12|CNPJ inválido|\n", ""},
      {"erro e processo: erro", "<item><id>13</id><DescricaoErro>Senha incorreta</DescricaoErro>"
                                "<DescricaoProcesso>Falha na autenticação</DescricaoProcesso></item>",
       "13|Falha na autenticação|Senha incorreta\n", ""},
      {"sem erros: alerta do processo", "<item><id>0</id><DescricaoErro>Sem erros</DescricaoErro>"
                                        "<DescricaoProcesso>Cancelada com sucesso</DescricaoProcesso></item>",
       "", "0|Cancelada com sucesso|Sem erros\n"},
      {"vazio: nada", "<item><id>0</id><DescricaoErro/><DescricaoProcesso/></item>", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Each item is tried in both list elements and then standing alone, since the classification
    // must not depend on what surrounds it.
    for (const char* lista : {"DescricaoErros", "Mensagens", ""}) {
      SCOPED_TRACE(lista);
      // The empty name selects the bare form, as wrapping the item in it would produce invalid
      // tags.
      const std::string itens = *lista ? std::string("<") + lista + ">" + c.Itens + "</" + lista + ">" : c.Itens;
      // Resultado is 1 throughout, so any error found comes from the message item and not from the
      // result code.
      Responder({RespostaSigISS("CancelarNota", "<RetornoNota><Resultado>1</Resultado></RetornoNota>" + itens)});
      TNFSeCancelaNFSeResponse& r = CancelarNota();
      EXPECT_EQ(Lista(r.Erros), c.Erros);
      EXPECT_EQ(Lista(r.Alertas), c.Alertas);
    }
  }
}

// The query and the cancellation of each version, golden, with their answers.
TEST_F(SigISSTest, ConsultaECancelamentoPorVersao) {
  const struct {
    const char* Golden;
    TClasseProvedorNFSe Classe;
    bool Consulta;
    // Serves twice: it names the element of the scripted answer and the operation expected in the
    // SOAPAction header. The query's operation has another name in 1.03, while the cancellation
    // keeps the same one.
    const char* Acao;
  } casos[] = {
      {"SigISS100_ConsultarNotaPrestador.txt", CS::TZUReNFSeProviderSigISS, true, "ConsultarNotaPrestador"},
      {"SigISS103_ConsultarNfseServicoPrestado.txt", CS::TZUReNFSeProviderSigISS103, true,
       "ConsultarNfseServicoPrestado"},
      {"SigISS100_CancelarNota.txt", CS::TZUReNFSeProviderSigISS, false, "CancelarNota"},
      {"SigISS101_CancelarNota.txt", CS::TZUReNFSeProviderSigISS101, false, "CancelarNota"},
      {"SigISS103_CancelarNota.txt", CS::TZUReNFSeProviderSigISS103, false, "CancelarNota"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Golden);
    NovoSigISS(c.Classe);
    Responder({RespostaSigISS(c.Acao, "<RetornoNota><Resultado>1</Resultado><Nota>321</Nota></RetornoNota>")});
    // The two helpers return different response types, so one branch is cast to their common base
    // to give the expression a single type. The number "32<1" puts a character that needs escaping
    // into the query's golden.
    TNFSeWebserviceResponse& r = c.Consulta ? static_cast<TNFSeWebserviceResponse&>(ConsultarNumero("32<1"))
                                            : CancelarNota();
    EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
    EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), std::string("urn:sigiss_ws#") + c.Acao);
    ConferirGolden(Pedido(), c.Golden, "sigiss");
  }
}

TEST_F(SigISSTest, ConsultaLeDadosNotaEGuardaANota) {
  // This note has RPS number 00123, the same as num_rps in the answer, so the answer must update
  // it and leave a single note.
  NovaNota();
  // The link's ampersand is bare here, which is not well-formed XML, and the answer must be read
  // all the same. The mirror's test has it properly escaped.
  Responder({RespostaSigISS(
      "ConsultarNotaPrestador",
      "<DadosNota xsi:type=\"tns:tcDadosNota\"><nota>321</nota><num_rps>00123</num_rps><StatusNFe>Cancelada</StatusNFe>"
      "<autenticidade>AB12CD</autenticidade><LinkImpressao>https://x.teste/n?a=1&b=2</LinkImpressao>"
      "<dt_conversao>10 May 2023 14:00</dt_conversao><valor>1500,50</valor><ISSRetido>NAO</ISSRetido>"
      "<servico>0107</servico></DadosNota>")});
  TNFSeConsultaNFSeResponse& r = ConsultarNumero();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.Protocolo, "AB12CD");
  EXPECT_EQ(r.Situacao, "Cancelada");
  EXPECT_EQ(r.Link, "https://x.teste/n?a=1&b=2");
  ASSERT_EQ(Notas().Count(), 1);
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.Numero, "321");
  // The status comes as a word here, and "Cancelada" marks the note as cancelled.
  // LeitoresDoLeiaute covers the numeric form, where 1 is a normal note.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1500.5);
  EXPECT_EQ(n.Servico.ItemListaServico, "0107");
  EXPECT_EQ(n.DataEmissao, EncodeDate(2023, 5, 10));  // the date only: its first 11 characters

  // Without DadosNota, the answer is still kept, as a new note.
  Responder({RespostaSigISS("ConsultarNotaPrestador", "<RetornoNota><Resultado>1</Resultado></RetornoNota>")});
  EXPECT_TRUE(ConsultarNumero().Sucesso);
  // The answer names neither a number nor an RPS that could match the first note, so a second one
  // is added.
  EXPECT_EQ(Notas().Count(), 2);
}

TEST_F(SigISSTest, ConsultaDe103GuardaOEspelho) {
  NovoSigISS(CS::TZUReNFSeProviderSigISS103);
  NovaNota();
  // The 1.03 answer nests the note in EspelhoNfse, with its identification apart from its data.
  // The RPS number 00123 links it to the note already in the collection, and the amount uses a
  // decimal point where the 1.00 answer has a comma.
  Responder({RespostaSigISS(
      "ConsultarNfseServicoPrestado",
      "<RetornoNota><EspelhoNfse><Nfse><IdentificacaoNfse><Numero>321</Numero><CodigoVerificacao>AB12</CodigoVerificacao>"
      "<DataEmissao>2024-03-05</DataEmissao><LinkImpressao>https://x.teste/n?a=1&amp;b=2</LinkImpressao>"
      "</IdentificacaoNfse><DadosNfse><RpsNumero>00123</RpsNumero><ValorServicos>1500.5</ValorServicos>"
      "<TomadorRazaoSocial>Tomador</TomadorRazaoSocial><Observacoes>a|b</Observacoes>"
      "<OptanteSimplesNacional>true</OptanteSimplesNacional></DadosNfse></Nfse></EspelhoNfse></RetornoNota>")});
  TNFSeConsultaNFSeResponse& r = ConsultarNumero();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.NumeroRps, "00123");
  EXPECT_EQ(r.Link, "https://x.teste/n?a=1&b=2");
  ASSERT_EQ(Notas().Count(), 1);
  const TNFSe& n = Notas().Items(0)->NFSe();
  // The note records that it was read from a mirror and not from an issued note or an RPS.
  EXPECT_EQ(n.tpXML, TtpXML::txmlEspelho);
  EXPECT_EQ(n.Numero, "321");
  // No StatusNfse: not cancelled.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 3, 5));
  // The same "|" convention as in the description: it becomes CR LF on reading.
  EXPECT_EQ(n.OutrasInformacoes, "a\r\nb");
  EXPECT_EQ(n.Tomador.NomeFantasia, "Tomador");
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
}

// What each operation refuses before anything is sent.
TEST_F(SigISSTest, EntradasRecusadas) {
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    // Receives the fixture as a parameter so that a case can change settings or add notes before
    // it runs the operation. The returned reference points into the current component.
    std::function<TNFSeWebserviceResponse&(SigISSTest&)> Executar;
    const char* Codigo;
  } casos[] = {
      {"consulta sem número", CS::TZUReNFSeProviderSigISS,
       [](SigISSTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarNumero(""); }, "X108"},
      {"cancelamento sem motivo", CS::TZUReNFSeProviderSigISS101,
       [](SigISSTest& t) -> TNFSeWebserviceResponse& { return t.CancelarNota("321", ""); }, "X110"},
      {"1.03 sem código de cancelamento", CS::TZUReNFSeProviderSigISS103,
       [](SigISSTest& t) -> TNFSeWebserviceResponse& { return t.CancelarNota("321", "Motivo", ""); }, "X109"},
      {"1.03 sem usuário", CS::TZUReNFSeProviderSigISS103,
       [](SigISSTest& t) -> TNFSeWebserviceResponse& {
         t.C->Configuracoes().Geral().Emitente().WSUser = "";
         return t.ConsultarNumero();
       },
       "X119"},
      {"sem senha", CS::TZUReNFSeProviderSigISS,
       [](SigISSTest& t) -> TNFSeWebserviceResponse& {
         t.C->Configuracoes().Geral().Emitente().WSSenha = "";
         return t.ConsultarNumero();
       },
       "X120"},
      {"dois RPS", CS::TZUReNFSeProviderSigISS,
       [](SigISSTest& t) -> TNFSeWebserviceResponse& {
         t.NovaNota();
         t.NovaNota();
         return t.EmitirUnitario();
       },
       "X003"},
      {"sem lote", CS::TZUReNFSeProviderSigISS,
       [](SigISSTest& t) -> TNFSeWebserviceResponse& {
         t.NovaNota();
         return t.Emitir("", TmodoEnvio::meUnitario);
       },
       "X111"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Building the component again undoes what the previous case did, such as an emptied user or
    // password or the extra notes.
    NovoSigISS(c.Classe);
    TNFSeWebserviceResponse& r = c.Executar(*this);
    EXPECT_FALSE(r.Sucesso);
    // Stops here if there is no error at all, because the next check reads the first one. Only
    // that first code is compared.
    ASSERT_GT(r.Erros.Count(), 0);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, c.Codigo) << Lista(r.Erros);
    // A refusal counts only if the server saw nothing: an error raised after sending would fail
    // here.
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
  // A 1.03 city whose table names no namespace of its service sends nothing.
  NovoSigISS(CS::TZUReNFSeProviderSigISS103, false);
  TNFSeCancelaNFSeResponse& r = CancelarNota();
  EXPECT_FALSE(r.Sucesso);
  // Looks for the name of the missing setting in the message, so the person configuring the city
  // can tell what to fill in.
  EXPECT_NE(Lista(r.Erros).find("XMLNameSpace"), std::string::npos) << Lista(r.Erros);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The answers that are no answer: each one error.
TEST_F(SigISSTest, RespostasRuins) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    // An empty code means that the case has a single error whose code is not compared, as with the
    // HTML page.
    const char* Codigo;
  } casos[] = {
      {"vazia", TRespostaMunicipal::Soap11(""), "X201"},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>503 Service Unavailable</h1></body></html>", "text/html", 200),
       ""},
      {"resultado sem mensagem", RespostaSigISS("GerarNota", "<RetornoNota><Resultado>2</Resultado></RetornoNota>"), "2"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The notes must be cleared on each pass: a second one would be refused with X003 in
    // single-note mode before the scripted answer was ever used.
    Notas().Clear();
    NovaNota();
    Responder({c.Resposta});
    TNFSeEmiteResponse& r = EmitirUnitario();
    EXPECT_FALSE(r.Sucesso);
    // Exactly one error is required. For the page, which arrives with status 200, the content
    // alone shows that it is no answer; for a result of 2 without a message, the result itself
    // becomes the code.
    ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
    if (*c.Codigo) {
      EXPECT_EQ(r.Erros.Items(0)->Codigo, c.Codigo) << Lista(r.Erros);
    }
  }
}

// The free-form dates under zones west and east of Greenwich and at it.
TEST(SigISSDatas, IndependentesDoFusoQuandoSemZona) {
  const char* antigo = std::getenv("TZ");
  // The value is copied before the first setenv, which may invalidate the text that getenv
  // returned. Afterwards the pointer only tells whether the variable existed.
  const std::string salvo = antigo ? antigo : "";
  for (const char* tz : {"America/Sao_Paulo", "UTC", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    // Makes the C library take up the new zone. It has to run before the expected values below are
    // computed.
    tzset();
    // Turns a UTC clock time into the local time of the zone in force. 17:00 UTC is 14:00 in São
    // Paulo and 02:00 of the next day in Tokyo.
    const auto utc = [](int a, int m, int d, int h, int mi) {
      return UnixToDateTimeLocal(DateTimeToUnixUTC(EncodeDateTime(a, m, d, h, mi, 0)));
    };
    // Built inside the loop because the values made with utc depend on the zone just set, while
    // dates without a zone must be the same in all three. "14:00 EST DST" is four hours behind
    // UTC, hence 18:00, and JST is nine ahead, hence 05:00.
    const struct {
      const char* Texto;
      std::optional<TDateTime> Esperada;
    } casos[] = {
        {"10 May 2023", EncodeDate(2023, 5, 10)},
        {"10 May 2023 14:00", EncodeDateTime(2023, 5, 10, 14, 0, 0)},
        {"2023-05-10", EncodeDate(2023, 5, 10)},
        {"2023-05-10T14:00:00-03:00", utc(2023, 5, 10, 17, 0)},
        {"10/05/2023 08:15:30", EncodeDateTime(2023, 5, 10, 8, 15, 30)},
        {"Wed, 10 May 2023 14:00:00 GMT", utc(2023, 5, 10, 14, 0)},
        {"10 May 2023 14:00 JST", utc(2023, 5, 10, 5, 0)},
        {"10 May 2023 14:00 EST DST", utc(2023, 5, 10, 18, 0)},
        {"10 mai 2023 14:00 -0300", utc(2023, 5, 10, 17, 0)},
        {"10 fév 2023", EncodeDate(2023, 2, 10)},
        // The free form completes what it lacks: the month's last day, 1980, the first month.
        {"31 Feb 2023", EncodeDate(2023, 2, 28)},
        {"10 May", EncodeDate(1980, 5, 10)},
        {"May 2023", EncodeDate(2023, 5, 1)},
        {"2023-05", EncodeDate(2023, 1, 5)},  // a month given as a number is none
        {"31/02/2023", std::nullopt},         // a numeric form names its day or none
        {"ontem", std::nullopt},
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(c.Texto);
      const std::optional<TDateTime> d = LerDataSigISS(c.Texto);
      ASSERT_EQ(d.has_value(), c.Esperada.has_value());
      if (d) {
        // Dates are counted in days, so the tolerance of 1e-8 is a little under a millisecond:
        // enough for rounding and too small to hide a wrong second.
        EXPECT_NEAR(*d, *c.Esperada, 1e-8);
      }
    }
  }
  // An unset variable and an empty one are different states, so a variable that did not exist is
  // removed and not set to an empty text.
  if (antigo) setenv("TZ", salvo.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// The issued note's dates are read from their first 11 characters: the date, never a time or a
// zone after it; a free-form date lacking its year is of 1980.
TEST_F(SigISSTest, DatasDaNotaPelosOnzePrimeirosCaracteres) {
  // Eleven characters hold "10 May 2023" exactly, and "2023-05-10T" keeps the date without the
  // time or zone that could shift it. From "Wed, 10 May 2023" they leave "Wed, 10 May", which has
  // lost its year and is therefore read as 1980.
  const struct {
    const char* Texto;
    TDateTime Esperada;
  } casos[] = {
      {"10 May 2023 14:00", EncodeDate(2023, 5, 10)},
      {"2023-05-10T14:00:00-03:00", EncodeDate(2023, 5, 10)},
      {"2023-05-10 23:30:00", EncodeDate(2023, 5, 10)},
      {"10/05/2023 08:15:30", EncodeDate(2023, 5, 10)},
      {"31 Feb 2023 10:00", EncodeDate(2023, 2, 28)},
      {"Wed, 10 May 2023 14:00:00 GMT", EncodeDate(1980, 5, 10)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    // The same text goes into both date elements, since the cut applies to the issue date and to
    // the RPS date alike.
    const std::string nota = std::string("<ConsultarNotaPrestadorResponse><DadosNota><nota>9</nota><dt_conversao>") +
                             c.Texto + "</dt_conversao><emissao_rps>" + c.Texto +
                             "</emissao_rps></DadosNota></ConsultarNotaPrestadorResponse>";
    TNFSe n;
    TtpXML tipo{};
    std::string tratado;
    std::string alertas;
    ASSERT_TRUE(C->P().LerXML(nota, n, tipo, tratado, alertas));
    // No alert may appear, not even for 31 Feb or for the date that lost its year: both count as
    // read.
    EXPECT_EQ(alertas, "");
    EXPECT_EQ(n.DataEmissao, c.Esperada);
    EXPECT_EQ(n.DataEmissaoRps, c.Esperada);
  }
}

// The readers: an RPS reads back with what the writer wrote; a date in no known form is named
// and the rest of the note read.
TEST_F(SigISSTest, LeitoresDoLeiaute) {
  NovaNota();
  TNFSe& n = Notas().Items(0)->NFSe();
  // The taxes all have different values, so two fields swapped between writer and reader would be
  // noticed.
  n.Servico.Valores.ValorInss = 3.25;
  n.Servico.Valores.ValorIr = 4.5;
  n.Servico.Valores.ValorCsll = 1;
  n.Servico.ItemListaServico = "0107";
  std::string xml, alertas;
  C->P().GerarXml(n, xml, alertas);
  TNFSe lido;
  // Starts as the other type, so the check after the reading proves that the document was
  // recognised as an RPS.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, lido, tipo, tratado, alertas));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_DOUBLE_EQ(lido.Servico.Valores.ValorInss, 3.25);
  EXPECT_DOUBLE_EQ(lido.Servico.Valores.ValorIr, 4.5);
  EXPECT_DOUBLE_EQ(lido.Servico.Valores.ValorPis, 9.75);
  EXPECT_DOUBLE_EQ(lido.Servico.Valores.ValorCsll, 1);
  EXPECT_DOUBLE_EQ(lido.Servico.Valores.ValorServicos, 1500.5);
  EXPECT_EQ(lido.Servico.ItemListaServico, "0107");
  EXPECT_EQ(lido.Servico.Discriminacao, "Primeira linha\r\nSegunda & linha");
  EXPECT_EQ(lido.IdentificacaoRps.Numero, "00123");
  // The note was issued at 10:30, but the RPS gives back the date alone.
  EXPECT_EQ(lido.DataEmissaoRps, EncodeDate(2024, 3, 5));
  EXPECT_EQ(lido.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJforaMunicipio);

  const std::string nota =
      "<ConsultarNotaPrestadorResponse><DadosNota><nota>9</nota><dt_conversao>ontem</dt_conversao>"
      "<ISSRetido>12,50</ISSRetido><razao_tomador>Tomador</razao_tomador><StatusNFe>1</StatusNFe></DadosNota>"
      "</ConsultarNotaPrestadorResponse>";
  TNFSe emitida;
  // Emptied first, so that the name found below can come only from this reading.
  alertas.clear();
  ASSERT_TRUE(C->P().LerXML(nota, emitida, tipo, tratado, alertas));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(emitida.Numero, "9");
  // The unreadable "ontem" leaves the date at zero and adds an alert with the element's name,
  // while the fields after it are still read.
  EXPECT_EQ(emitida.DataEmissao, 0);
  EXPECT_NE(alertas.find("dt_conversao"), std::string::npos) << alertas;
  // ISSRetido may hold an amount instead of a yes or no: "12,50" both marks the tax as withheld
  // and gives the value withheld.
  EXPECT_EQ(emitida.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(emitida.Servico.Valores.ValorIssRetido, 12.5);
  EXPECT_EQ(emitida.Tomador.RazaoSocial, "Tomador");
  EXPECT_EQ(emitida.SituacaoNfse, TStatusNFSe::snNormal);
}

// The Simples rate read, in the older form's DadosPrestador or in DescricaoRps, is written back as
// the document stated it, and the older form's rate is not lost to a DescricaoRps without one.
TEST_F(SigISSTest, AliquotaSimplesLidaVoltaComoEstava) {
  struct TCaso {
    const char* Nome;
    std::string Prestador;
    std::string Descricao;
    // The exact text expected in the new RPS. The comma of "2,5" and the point of "3.25" must both
    // come back, which a conversion to a number and a fixed format would not preserve.
    const char* Escrita;
  };
  // The fields common to both cases, with no Simples rate among them. In the first case this is
  // the whole DescricaoRps, so reading it must not erase the rate already taken from
  // DadosPrestador.
  const std::string resto =
      "<ccm>123456</ccm><cnpj>11222333000181</cnpj><servico>0107</servico><situacao>tp</situacao><valor>1500,5000"
      "</valor><base>1500,5000</base><descricaoNF>Serviço</descricaoNF>";
  const TCaso casos[] = {
      {"older form's DadosPrestador", "<DadosPrestador><cnpj>11222333000181</cnpj><aliquota_simples>2,5"
                                      "</aliquota_simples></DadosPrestador>", resto, "2,5"},
      {"DescricaoRps", "", "<aliquota_simples>3.25</aliquota_simples>" + resto, "3.25"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string xml =
        "<GerarNota xmlns=\"urn:sigiss_ws\">" + c.Prestador + "<DescricaoRps>" + c.Descricao + "</DescricaoRps></GerarNota>";
    TNFSe lido;
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado, alertas, escrito;
    ASSERT_TRUE(C->P().LerXML(xml, lido, tipo, tratado, alertas)) << alertas;
    // Writes the note just read without touching it, so the rate found below has come through the
    // note itself.
    C->P().GerarXml(lido, escrito, alertas);
    EXPECT_EQ(TextoDe(escrito, "aliquota_simples"), c.Escrita) << escrito;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
