// Simple against the municipal stand-in, on a city of a fixture table (the program's one Simple
// city has no addresses): the batch of Nota documents as it leaves (golden, with the foreign
// taker's tag and a long observation in pieces), the queries and the cancellation with the
// issuer's login, the answers' result texts, what is refused before sending, and the reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/GoldenNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/comum/ProprioTestSupport.h"
#include "nfse/providers/simple/ZUReNFSeProviderSimple.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRecordedRequest;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

// The same number heads the parameter section and is set as the municipality code in NovoSimple,
// so the city the component selects is the one those parameters describe.
constexpr int kCidadeSimple = 9999902;

// Builds the SOAP answer of one operation: for "ConsultaNota" the body is a ConsultaNotaResponse
// holding a ConsultaNotaResult. The result goes in as markup, not escaped, so the caller passes
// well-formed XML; an empty string gives an empty Result element, which the tests use for an
// answer without any Nota.
TScriptedAnswer RespostaSimple(const std::string& operacao, const std::string& resultado) {
  return TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"http://nfse.teste/simple\"><" + operacao +
                                    "Result>" + resultado + "</" + operacao + "Result></" + operacao + "Response>");
}

// The document number and the result text go in unescaped, and the receipt number is fixed at 15.
// Extra elements in resto land after iNota, just before the closing tag, as LeitorDaNota does with
// a taker.
std::string NotaSimple(const std::string& numero, const std::string& retorno, const std::string& resto = "") {
  return "<Nota><sRetorno>" + retorno + "</sRetorno><sContribuinte>11222333000181</sContribuinte><iRecibo>15</iRecibo>"
         "<iNota>" + numero + "</iNota>" + resto + "</Nota>";
}

// Holds one server for the suite and one component per test. A test loads notes, sets the answers
// with Responder, runs an operation through one of the helpers and then reads the request back
// with Pedido. The helpers return references to response objects that live inside C, so a
// reference obtained before NovoSimple must not be used after it.
class SimpleTest : public ::testing::Test {
public:
  // Runs once for the suite, so requests recorded by one test would still be there in the next if
  // NovoSimple did not clear them.
  static void SetUpTestSuite() {
    Servidor = new TStandInServer({}, tarvo::teste::TStandInOptions::NoClientCertificate());
  }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  void SetUp() override { NovoSimple(); }

  // Builds the component again from nothing. SetUp calls it for each test, and the table-driven
  // tests call it again per row, so that notes, responses, changed settings and recorded requests
  // of one row do not reach the next. The resources and the provider manager are installed before
  // the component is created, and the city's parameters go in before its code is selected. It
  // returns void because the ASSERT macros need that.
  void NovoSimple() {
    RegistrarRecursosNFSe();
    TZUReNFSeXProviderManager::Instalar();
    Servidor->ClearRequests();
    C = TZUReDFe::Criar<TZUReNFSeX>();
    ConfigurarComponenteProprio(*C, Pasta);
    const std::string url = Servidor->URL("/ws/simple.asmx");
    C->Configuracoes().WebServices().SetParams({"[" + std::to_string(kCidadeSimple) + "]", "Nome=Cidade Teste", "UF=SC",
                                                "Provedor=Simple", "HomRecepcionar=" + url,
                                                "HomNameSpace=http://nfse.teste/simple"});
    C->Configuracoes().Geral().SetCodigoMunicipio(kCidadeSimple);
    ASSERT_NE(dynamic_cast<TZUReNFSeProviderSimple*>(C->Provider()), nullptr);
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    // The punctuated CNPJ and the markup characters in the login are deliberate input: the
    // registration "12<34" has to leave as "12&lt;34", and the user and password have to be
    // escaped in the same way.
    e.CNPJ = "11.222.333/0001-81";
    e.InscMun = "12<34";
    e.WSUser = "usu&rio";
    e.WSSenha = "s3<cr&ta>";
  }

  // Adds a note whose figures agree with one another: three items of 2 x 50 = 100 make 300, ISS at
  // 2% is 2 per item and 6 in total, and income tax at 1.5% of 300 is 4.5. Changing a value here
  // changes the golden request files too.
  void NovaNota(const std::string& observacao = "") {
    TNFSe& n = C->NotasFiscais().New()->NFSe();
    n.IdentificacaoRps.Numero = "15";
    n.IdentificacaoRps.Serie = "A";
    n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
    n.StatusRps = TStatusRPS::srNormal;
    n.TipoTributacaoRPS = TTipoTributacaoRPS::ttSimplesNacional;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
    // A foreign taker without a document: the request then opens tTomador directly with the name,
    // and the flag below becomes taker type "E".
    n.Tomador.IdentificacaoTomador.CpfCnpj = "";
    n.Tomador.RazaoSocial = "Cliente & Co";
    n.Tomador.Endereco.xMunicipio = "Buenos Aires";
    n.Tomador.TomadorExterior = TnfseSimNao::snSim;
    n.OutrasInformacoes = observacao;
    TValores& v = n.Servico.Valores;
    v.ValorServicos = 300;
    v.ValorIss = 6;
    v.BaseCalculo = 300;
    v.AliquotaIr = 1.5;
    v.ValorIr = 4.5;
    for (int i = 0; i < 3; ++i) {
      TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
      it.ItemListaServico = "01.07";
      it.CodigoCnae = "6201501";
      it.Descricao = "Item " + std::to_string(i + 1);
      it.Quantidade = 2;
      it.ValorUnitario = 50;
      it.Aliquota = 2;
      it.ValorISS = 2;
      it.ValorTotal = 100;
    }
  }

  // Clears the response first, because the same object inside C serves each issue and would
  // otherwise carry the errors of the previous one. The result stays readable until the next
  // Emitir or NovoSimple.
  TNFSeEmiteResponse& Emitir() {
    auto& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = "7";
    r.ModoEnvio = TmodoEnvio::meAutomatico;
    C->Provider()->Emite();
    return r;
  }
  // The defaults form a complete request, so a refusal case empties one argument and leaves the
  // rest valid. The default reason contains "<de>" and accented letters, which puts escaping and
  // encoding into the golden request.
  TNFSeCancelaNFSeResponse& Cancelar(const std::string& numero = "321", const std::string& serie = "A",
                                     const std::string& motivo = "Erro <de> digitação") {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.SerieNFSe = serie;
    r.InfCancelamento.MotCancelamento = motivo;
    C->Provider()->CancelaNFSe();
    return r;
  }
  // A date of 0 means that no date was given; the refusal test passes it and expects X136.
  TNFSeConsultaNFSeporRpsResponse& ConsultarRps(const std::string& rps = "15", TDateTime recibo = EncodeDate(2024, 3, 5)) {
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.InfConsultaNFSe.NumeroRps = rps;
    r.InfConsultaNFSe.DataRecibo = recibo;
    C->Provider()->ConsultaNFSeporRps();
    return r;
  }
  // Serves two queries, chosen by tipo: by number it needs numero, by period it needs both dates.
  // Arguments that a query does not use stay empty or 0, the same values that count as missing
  // when the query does need them.
  TNFSeConsultaNFSeResponse& ConsultarNotas(TtpConsulta tipo, const std::string& numero, TDateTime de = 0,
                                            TDateTime ate = 0) {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    r.InfConsultaNFSe.NumeroIniNFSe = numero;
    r.InfConsultaNFSe.DataInicial = de;
    r.InfConsultaNFSe.DataFinal = ate;
    C->Provider()->ConsultaNFSe();
    return r;
  }

  void Responder(const std::vector<TScriptedAnswer>& respostas) { Servidor->SetAnswers(respostas); }
  // Returns a copy of the latest request. At least one must have been recorded, since the index is
  // the count minus one.
  TRecordedRequest Pedido() const { return Servidor->Request(Servidor->RequestCount() - 1); }
  // Renders events as "code|description" lines, so one string comparison checks their number,
  // order and content. A message without a code starts with "|", and no events give an empty
  // string.
  static std::string Lista(const TNFSeEventoCollection& l) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i) s += l.Items(i)->Codigo + "|" + l.Items(i)->Descricao + "\n";
    return s;
  }

  static inline TStandInServer* Servidor = nullptr;
  // Declared before C and therefore destroyed after it: the component that was configured with
  // this folder is gone before the folder object is.
  TTempFolder Pasta;
  std::unique_ptr<TZUReNFSeX> C;
};

TEST_F(SimpleTest, EnviaALoteDeNotas) {
  std::string observacao;
  // Ten characters plus one digit, 25 times, make 275 characters. In bytes the text is longer,
  // since "ç" and "ã" take two each in UTF-8, so cutting by bytes would give other pieces than the
  // ones expected below. The running digit makes a shifted cut visible.
  for (int i = 0; i < 25; ++i) observacao += "Observação" + std::string(1, static_cast<char>('0' + i % 10));
  ASSERT_EQ(Utf8Length(observacao), 275u);
  // Cut to 250 so that the last piece is a partial one: 100 + 100 + 50.
  observacao = Utf8Substr(observacao, 0, 250);
  NovaNota(observacao);
  Responder({RespostaSimple("LeRPSeGravaNota", NotaSimple("321", "Atualizado OK"))});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ConferirGolden(Pedido(), "Simple_LeRPSeGravaNota.txt", "simple");
  // Pedido returns a temporary; binding a reference to its member keeps the whole temporary alive
  // until the end of the test.
  const std::string& corpo = Pedido().Body;
  // The blank inside the sTipoTomador tags is part of the expected text, in the opening and in the
  // closing tag. The line count is written with two digits, "03" for the three items.
  EXPECT_NE(corpo.find("<tTomador><sNomeTomador>Cliente &amp; Co</sNomeTomador><sCidadeTomador>Buenos Aires"
                       "</sCidadeTomador><sTipoTomador >E</sTipoTomador ></tTomador><iLinhas>03</iLinhas>"),
            std::string::npos)
      << corpo;
  // The observation in pieces of 100 characters, the last one holding the rest.
  for (const auto& [n, inicio, tamanho] :
       {std::tuple{1, 0u, 100u}, std::tuple{2, 100u, 100u}, std::tuple{3, 200u, 50u}}) {
    const std::string tag = "sObservacao" + std::to_string(n);
    EXPECT_NE(corpo.find("<" + tag + ">" + Utf8Substr(observacao, inicio, tamanho) + "</" + tag + ">"), std::string::npos)
        << tag;
  }
  // The 250 characters end inside the third piece, so no empty fourth element may follow.
  EXPECT_EQ(corpo.find("sObservacao4"), std::string::npos);
  // The files saved beside the documents keep no password, in any form it was sent.
  for (const auto& f : std::filesystem::recursive_directory_iterator(Pasta.Path())) {
    if (!f.is_regular_file()) continue;
    const std::string texto = tarvo::teste::ReadTestFile(f.path().string());
    // The searched prefix stops before the password's "&", so it matches whichever way that
    // character was written.
    EXPECT_EQ(texto.find("s3&lt;cr"), std::string::npos) << f.path();
    EXPECT_EQ(texto.find("s3<cr"), std::string::npos) << f.path();
  }
  // The login after the message, its values escaped.
  EXPECT_NE(corpo.find("</tNota><iCMC>12&lt;34</iCMC><sLogin>usu&amp;rio</sLogin><sSenha>s3&lt;cr&amp;ta&gt;</sSenha>"
                       "</tem:LeRPSeGravaNota>"),
            std::string::npos)
      << corpo;
}

// The result texts of an issue answer, and the answers that are no answer.
TEST_F(SimpleTest, RespostasDoEnvio) {
  // Erros also decides the expected outcome: an empty string means success. Of these rows only the
  // text "Atualizado OK" succeeds; another text becomes an error without a code, and an empty one
  // gets a message of its own. The HTML page comes with status 200, so it has to be recognised by
  // its content, and its heading becomes the error.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"atualizado", RespostaSimple("LeRPSeGravaNota", NotaSimple("321", "Atualizado OK")), ""},
      {"recusado", RespostaSimple("LeRPSeGravaNota", NotaSimple("0", "Contribuinte não cadastrado")),
       "|Contribuinte não cadastrado\n"},
      {"sem texto", RespostaSimple("LeRPSeGravaNota", NotaSimple("0", "")),
       "|O sistema não informou o resultado do documento (sRetorno vazio).\n"},
      {"sem nota", RespostaSimple("LeRPSeGravaNota", ""), "X203|Não foi retornado nenhuma NFSe.\n"},
      {"vazia", TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.\n"},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>503 Service Unavailable</h1></body></html>", "text/html", 200),
       "|503 Service Unavailable\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Without a new component, the note of the previous row would go out again together with this
    // row's.
    NovoSimple();
    NovaNota();
    Responder({c.Resposta});
    TNFSeEmiteResponse& r = Emitir();
    // The first character of an empty C string is the terminator, so this expects success exactly
    // when no error is listed.
    EXPECT_EQ(r.Sucesso, !*c.Erros);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
  }
}

// The three queries: the login before the message; every Nota kept, in the note of its number
// or a new one.
TEST_F(SimpleTest, Consultas) {
  // The three queries get the same two notes: 321 matches the loaded note and 322 matches none.
  const std::string duas = NotaSimple("321", "Atualizado OK") + NotaSimple("322", "Atualizado OK");
  const struct {
    const char* Nome;
    const char* Golden;
    const char* Operacao;
    // The lambdas below name their return type because a deduced one would drop the reference and
    // copy the response, leaving the caller with a reference to a temporary.
    std::function<TNFSeWebserviceResponse&(SimpleTest&)> Executar;
  } casos[] = {
      {"por RPS", "Simple_ConsultaNotaporRPS.txt", "ConsultaNotaporRPS",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps(); }},
      {"por número", "Simple_ConsultaNota.txt", "ConsultaNota",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarNotas(TtpConsulta::tcPorNumero, "321"); }},
      {"por período", "Simple_ListarNotas.txt", "ListarNotas",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNotas(TtpConsulta::tcPorPeriodo, "", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    NovoSimple();
    NovaNota();
    // Gives the loaded note the number of the first returned one, so that one is filled in place
    // and only 322 is added. Without it the count of 2 below would not show that matching by
    // number works.
    C->NotasFiscais().Items(0)->NFSe().Numero = "321";
    Responder({RespostaSimple(c.Operacao, duas)});
    TNFSeWebserviceResponse& r = c.Executar(*this);
    EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
    ConferirGolden(Pedido(), c.Golden, "simple");
    // An ASSERT, because the next two lines index both notes.
    ASSERT_EQ(C->NotasFiscais().Count(), 2);
    EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().Numero, "321");
    EXPECT_EQ(C->NotasFiscais().Items(1)->NFSe().Numero, "322");
  }
  // Runs on the component of the last row. The helper clears the response, so the X203 comes from
  // this empty result alone.
  Responder({RespostaSimple("ConsultaNota", "")});
  EXPECT_EQ(Lista(ConsultarNotas(TtpConsulta::tcPorNumero, "9").Erros), "X203|Não foi retornado nenhuma NFSe.\n");
}

TEST_F(SimpleTest, Cancelamento) {
  // The rows share one component, since a cancellation here uses no loaded note. A header with
  // Sucesso "N" is a failure even without a message and then gets a generated text; with "S" the
  // outcome still comes with the sRetornoCanc that follows.
  const struct {
    const char* Nome;
    const char* Resultado;
    const char* Erros;
  } casos[] = {
      {"cancelada", "<CancelamentoNota><sRetornoCanc>Nota Cancelada</sRetornoCanc></CancelamentoNota>", ""},
      {"recusada", "<CancelamentoNota><sRetornoCanc>Nota já cancelada</sRetornoCanc></CancelamentoNota>",
       "|Nota já cancelada\n"},
      {"cabeçalho N sem mensagem", "<Cabecalho><Sucesso>N</Sucesso></Cabecalho>",
       "|O sistema respondeu Sucesso \"N\" ao cancelamento sem informar o motivo.\n"},
      {"cabeçalho S", "<Cabecalho><Sucesso>S</Sucesso></Cabecalho>"
                      "<CancelamentoNota><sRetornoCanc>Nota Cancelada</sRetornoCanc></CancelamentoNota>", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Responder({RespostaSimple("CancelarNota", c.Resultado)});
    TNFSeCancelaNFSeResponse& r = Cancelar();
    EXPECT_EQ(r.Sucesso, !*c.Erros);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
  }
  // The request, with today's date made constant.
  TRecordedRequest p = Pedido();
  // Works on the copy p, so the request kept by the server still has the real date for the check
  // below. The pattern takes exactly ten digits or hyphens, as in 2024-03-05; a date in another
  // form would stay in the text and fail the golden comparison.
  p.Body = std::regex_replace(p.Body, std::regex("<dDataCancelamento>[0-9-]{10}</dDataCancelamento>"),
                              "<dDataCancelamento>{HOJE}</dDataCancelamento>");
  ConferirGolden(p, "Simple_CancelarNota.txt", "simple");
  EXPECT_NE(Pedido().Body.find("<dDataCancelamento>" + FormatDateTime("yyyy-mm-dd", Now()) + "</dDataCancelamento>"),
            std::string::npos);
}

// What each operation refuses before anything is sent.
TEST_F(SimpleTest, EntradasRecusadas) {
  // Each row leaves out one required input and names the code of the first error. No answer is
  // prepared, as nothing may reach the server; NovoSimple clears the requests, so the count of 0
  // belongs to the row at hand.
  const struct {
    const char* Nome;
    std::function<TNFSeWebserviceResponse&(SimpleTest&)> Executar;
    const char* Codigo;
  } casos[] = {
      {"RPS sem número", [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps(""); }, "X102"},
      {"RPS sem data", [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps("15", 0); }, "X136"},
      {"número vazio",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarNotas(TtpConsulta::tcPorNumero, ""); }, "X108"},
      {"período sem início",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNotas(TtpConsulta::tcPorPeriodo, "", 0, EncodeDate(2024, 3, 31));
       },
       "X115"},
      {"período sem fim",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNotas(TtpConsulta::tcPorPeriodo, "", EncodeDate(2024, 3, 1));
       },
       "X116"},
      {"cancelamento sem número", [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar(""); }, "X108"},
      {"cancelamento sem série", [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("321", ""); }, "X112"},
      {"cancelamento sem motivo",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("321", "A", ""); }, "X110"},
      {"sem senha",
       [](SimpleTest& t) -> TNFSeWebserviceResponse& {
         // Changed inside the lambda because it has to happen after NovoSimple has filled in the
         // login and before the operation reads it.
         t.C->Configuracoes().Geral().Emitente().WSSenha = "";
         return t.Cancelar();
       },
       "X120"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    NovoSimple();
    TNFSeWebserviceResponse& r = c.Executar(*this);
    EXPECT_FALSE(r.Sucesso);
    ASSERT_GT(r.Erros.Count(), 0);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, c.Codigo) << Lista(r.Erros);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

TEST_F(SimpleTest, LeitorDaNota) {
  const std::string nota =
      "<Nota><sRetorno>Atualizado OK</sRetorno><sContribuinte>11222333000181</sContribuinte><iRecibo>15</iRecibo>"
      "<dDataRecibo>2024-03-05</dDataRecibo><iNota>321</iNota><sSerie>A</sSerie><dDataEmissao>2024-03-06</dDataEmissao>"
      "<sCodigoVerificador>XYZ9</sCodigoVerificador><sSituacao>C</sSituacao><sSt>N</sSt><sTributacao>S</sTributacao>"
      "<nValorTotal>300.00</nValorTotal><nValorIss>6.00</nValorIss><nValorBaseCalculo>300.00</nValorBaseCalculo>"
      "<tTomador><sCPFTomador>12345678909</sCPFTomador><sNomeTomador>Cliente</sNomeTomador>"
      "<sTipoTomador >E</sTipoTomador ></tTomador><iLinhas>02</iLinhas><nIrAliquota>1.50</nIrAliquota>"
      "<nIrValor>4.50</nIrValor><nPisPasep>1.00</nPisPasep><nCofins>2.00</nCofins><nInss>3.00</nInss><nCsll>4.00</nCsll>"
      "<tItens><Itens><iSequencia>1</iSequencia><iServico>107</iServico><sCNAE>6201501</sCNAE>"
      "<nValorServico>50.00</nValorServico><sDescricao>Análise;Projeto</sDescricao><nAliquota>2.00</nAliquota>"
      "<nValorIss>2.00</nValorIss><nValorTotal>150.00</nValorTotal></Itens>"
      "<Itens><iSequencia>2</iSequencia><iServico>107</iServico><sCNAE>6202300</sCNAE>"
      "<nValorServico>0.00</nValorServico><sDescricao>Brinde</sDescricao><nAliquota>0.00</nAliquota>"
      "<nValorIss>0.00</nValorIss><nValorTotal>0.00</nValorTotal></Itens></tItens>"
      "<sObservacao1>Primeira parte;</sObservacao1><sObservacao3>terceira</sObservacao3></Nota>";
  TNFSe n;
  // Starts as the opposite of the expected kind, so the check passes only if LerXML sets it.
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado, alertas;
  ASSERT_TRUE(C->Provider()->LerXML(nota, n, tipo, tratado, alertas));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.SeriePrestacao, "A");
  EXPECT_EQ(n.CodigoVerificacao, "XYZ9");
  // The receipt and issue dates differ by a day to show which element feeds which field; the issue
  // date also supplies Competencia.
  EXPECT_EQ(n.dhRecebimento, EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 3, 6));
  EXPECT_EQ(n.Competencia, EncodeDate(2024, 3, 6));
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.TipoTributacaoRPS, TTipoTributacaoRPS::ttSimplesNacional);
  EXPECT_EQ(n.Tomador.TomadorExterior, TnfseSimNao::snSim);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  // The sum of the five federal amounts: 4.50 + 1 + 2 + 3 + 4 = 14.50. The net value expected next
  // is still 300, so the reader does not subtract them.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 14.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 300);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const TItemServicoCollectionItem& a = *n.Servico.ItemServico.Items(0);
  // The document carries the service code as the number 107; the reader restores the leading zero
  // and the dot.
  EXPECT_EQ(a.ItemListaServico, "01.07");
  EXPECT_EQ(a.Descricao, "Análise\r\nProjeto");
  // The layout has no quantity, so it is derived as total over unit value: 150 / 50 = 3.
  EXPECT_DOUBLE_EQ(a.Quantidade, 3);
  // A unit value of zero: the quantity is not made up.
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(1)->Quantidade, 0);
  // The items have different CNAE codes, and the service as a whole ends up with that of the last
  // one.
  EXPECT_EQ(n.Servico.CodigoCnae, "6202300");
  // Piece 2 is missing, yet piece 3 is still read. The pieces are joined first, and the ";" then
  // becomes a line break.
  EXPECT_EQ(n.OutrasInformacoes, "Primeira parte\r\nterceira");

  // Without the taker's type, a taker in the country.
  TNFSe m;
  ASSERT_TRUE(C->Provider()->LerXML(NotaSimple("5", "Atualizado OK", "<tTomador><sTipoTomador>X</sTipoTomador></tTomador>"),
                                    m, tipo, tratado, alertas));
  EXPECT_EQ(m.Tomador.TomadorExterior, TnfseSimNao::snNao);
  EXPECT_EQ(m.SituacaoNfse, TStatusNFSe::snNormal);
}

// The RPS is a "Nota" too, as the writer sends it (number 0, no code): read as an RPS, into the
// RPS's fields, never as a note of number 0; a returned note has its number or its code.
TEST_F(SimpleTest, LeitorDoRps) {
  const std::string rps =
      "<Nota><sRetorno></sRetorno><sContribuinte>11222333000181</sContribuinte><iRecibo>15</iRecibo>"
      "<dDataRecibo>2024-03-06</dDataRecibo><iNota>0</iNota><sSerie>A</sSerie><dDataEmissao>2024-03-06</dDataEmissao>"
      "<sCodigoVerificador></sCodigoVerificador><sSituacao>C</sSituacao><sSt>N</sSt><sTributacao>S</sTributacao>"
      "<nValorTotal>300.00</nValorTotal><nValorIss>6.00</nValorIss><nValorBaseCalculo>300.00</nValorBaseCalculo>"
      "<tTomador><sCPFTomador>12345678909</sCPFTomador><sNomeTomador>Cliente</sNomeTomador></tTomador>"
      "<iLinhas>01</iLinhas><nIrAliquota>1.50</nIrAliquota><nIrValor>4.50</nIrValor><nPisPasep>1.00</nPisPasep>"
      "<nCofins>2.00</nCofins><nInss>3.00</nInss><nCsll>4.00</nCsll><tItens><Itens><iSequencia>1</iSequencia>"
      "<iServico>107</iServico><sCNAE>6201501</sCNAE><nValorServico>300.00</nValorServico><sDescricao>Análise"
      "</sDescricao><nAliquota>2.00</nAliquota><nValorIss>6.00</nValorIss><nValorTotal>300.00</nValorTotal></Itens>"
      "</tItens><sObservacao1>Pedido 7</sObservacao1></Nota>";
  TNFSe n;
  // Again the opposite of the expected kind, to prove that the reader sets it.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado, alertas;
  ASSERT_TRUE(C->Provider()->LerXML(rps, n, tipo, tratado, alertas));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
  // The 0 of an unnumbered document becomes an empty number, and its series goes to the RPS
  // identification instead of SeriePrestacao.
  EXPECT_EQ(n.Numero, "");
  EXPECT_EQ(n.SeriePrestacao, "");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "A");
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 3, 6));
  // The same "C" that marks a returned note as cancelled sets the status of the RPS here; the
  // status of the note must keep the default of a new TNFSe.
  EXPECT_EQ(n.StatusRps, TStatusRPS::srCancelado);
  EXPECT_EQ(n.SituacaoNfse, TNFSe().SituacaoNfse);
  EXPECT_EQ(n.TipoTributacaoRPS, TTipoTributacaoRPS::ttSimplesNacional);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Tomador.RazaoSocial, "Cliente");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 300);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 14.5);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(n.Servico.ItemServico.Items(0)->Descricao, "Análise");
  EXPECT_EQ(n.OutrasInformacoes, "Pedido 7");

  // Written again, the same RPS.
  std::string xml;
  ASSERT_TRUE(C->Provider()->GerarXml(n, xml, alertas));
  EXPECT_NE(xml.find("<iRecibo>15</iRecibo><dDataRecibo>2024-03-06</dDataRecibo><iNota>0</iNota><sSerie>A</sSerie>"
                     "<dDataEmissao>2024-03-06</dDataEmissao><sCodigoVerificador></sCodigoVerificador>"
                     "<sSituacao>C</sSituacao>"),
            std::string::npos)
      << xml;

  // A note of the service: its number, or its code alone.
  for (const std::string& nota : {StringReplace(rps, "<iNota>0</iNota>", "<iNota>321</iNota>"),
                                  StringReplace(rps, "<sCodigoVerificador></sCodigoVerificador>",
                                                "<sCodigoVerificador>XYZ9</sCodigoVerificador>")}) {
    // Both variants change a single element of the RPS above: the first has number 321 and an
    // empty code, the second number 0 and a code. Either is enough to be read as a note, and the
    // "C" then goes to the status of the note.
    TNFSe m;
    ASSERT_TRUE(C->Provider()->LerXML(nota, m, tipo, tratado, alertas));
    EXPECT_EQ(tipo, TtpXML::txmlNFSe) << nota;
    EXPECT_EQ(m.SituacaoNfse, TStatusNFSe::snCancelado);
  }
}

TEST_F(SimpleTest, CodigosDeTributacao) {
  using T = TTipoTributacaoRPS;
  const std::pair<T, const char*> casos[] = {{T::ttTribnoMun, "N"},       {T::ttSimplesNacional, "S"},
                                             {T::ttTribnoMunIsento, "I"}, {T::ttRetidonoMun, "R"},
                                             {T::ttTribforaMun, "P"},     {T::ttExpServicos, "T"}};
  TZUReNFSeXProvider& p = *C->Provider();
  for (const auto& [valor, codigo] : casos) {
    EXPECT_EQ(p.TipoTributacaoRPSToStr(valor), codigo);
    bool ok = false;
    // Lower case on purpose: reading accepts either case, while writing gives upper case. The flag
    // starts false, so the reader has to set it.
    EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, LowerCase(codigo)), valor);
    EXPECT_TRUE(ok);
  }
  EXPECT_EQ(p.TipoTributacaoRPSToStr(T::ttTribforaMunImune), "");
  bool ok = true;
  // An unknown letter gives the same value as "N"; the flag alone tells them apart, so callers
  // must look at it. It starts true here to show that it is cleared.
  EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, "Z"), T::ttTribnoMun);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace tarvo::nfse::teste
