// The DSF provider against the municipal stand-in: each request as it leaves (golden texts,
// the layout's schemas, xmlsec1 over its signature, openssl over each note's signed value), the
// input it refuses, and what it reads from the system's answers, good and bad.

#include <gtest/gtest.h>

#include <regex>

#include "dfe/base/DateTime.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderDSF200.h"
#include "nfse/providers/isscampinas/ZUReNFSeProviderISSCampinas.h"
#include "nfse/providers/siat/ZUReNFSeProviderSiat.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/comum/ZUReNFSeProviderISSDSF.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseProprio;

class ISSDSFTest : public ProvedorDSFTest {
public:
  // The cast is unchecked, so it holds only while the component's provider is
  // TZUReNFSeProviderISSDSF or a class derived from it. The ISSCampinas test relies on that
  // derivation when it asks for the signed text through this accessor.
  TZUReNFSeProviderISSDSF& DSF() const { return static_cast<TZUReNFSeProviderISSDSF&>(C->P()); }
  // Checks the XML message taken out of the captured request, not the SOAP envelope around it. An
  // empty error text means the schema accepts the message, and on failure the whole message is
  // printed.
  void ConferirSchema(const std::string& xsd) {
    const std::string msg = MensagemDaRequisicao(Pedido());
    EXPECT_EQ(ErrosDeSchema(msg, SchemaDSF(xsd)), "") << msg;
  }
};

// Accepted lot, reused by several tests. Its lot number, 7105, differs from the lot sent, which
// the message names Lote_7, so a response showing 7105 can only have read it from here. The header
// counts two processed notes, but only one key pair is listed: RPS 15 of series NF became note
// 321.
const std::string kRetornoLote =
    "<ns1:RetornoEnvioLoteRPS xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\" "
    "xmlns:tipos=\"http://localhost:8080/WsNFe2/tp\"><Cabecalho><CodCidade>6291</CodCidade><Sucesso>true</Sucesso>"
    "<NumeroLote>7105</NumeroLote><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente>"
    "<DataEnvioLote>2024-03-05T10:31:00</DataEnvioLote><QtdNotasProcessadas>2</QtdNotasProcessadas>"
    "<TempoProcessamento>1</TempoProcessamento><ValorTotalServicos>301</ValorTotalServicos>"
    "<ValorTotalDeducoes>0</ValorTotalDeducoes></Cabecalho><ChavesNFSeRPS><ChaveNFSeRPS><ChaveNFe>"
    "<InscricaoPrestador>123456</InscricaoPrestador><NumeroNFe>321</NumeroNFe>"
    "<CodigoVerificacao>AB12CD34</CodigoVerificacao></ChaveNFe><ChaveRPS><InscricaoPrestador>123456"
    "</InscricaoPrestador><SerieRPS>NF</SerieRPS><NumeroRPS>15</NumeroRPS></ChaveRPS></ChaveNFSeRPS>"
    "</ChavesNFSeRPS></ns1:RetornoEnvioLoteRPS>";

// The synchronous lot of two notes: the message the schema takes, its signature, each note's
// signed value, the header's period and totals, and the answer's lot and note.
TEST_F(ISSDSFTest, LoteSincrono) {
  NovaNotaDSF(Notas(), "15", EncodeDateTime(2024, 3, 5, 10, 30, 0));
  // The second note carries the earlier date. A period taken from the first and last notes would
  // run backwards, from 2024-03-05 to 2024-03-01, so the header has to take the minimum and the
  // maximum.
  NovaNotaDSF(Notas(), "16", EncodeDateTime(2024, 3, 1, 8, 0, 0));
  // Only the second note has this deduction, so the header's 10.25 shows that the total is summed
  // over the notes and not read from the first.
  Notas().Items(1)->NFSe().Servico.Valores.ValorDeducoes = 10.25;
  Responder({RespostaDSF("enviarSincrono", kRetornoLote)});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  // The lot number the system assigns is kept as the protocol. The note number, verification code
  // and RPS come from the single key pair in the answer.
  EXPECT_EQ(r.Protocolo, "7105");
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.CodigoVerificacao, "AB12CD34");
  EXPECT_EQ(r.NumeroRps, "15");
  EXPECT_EQ(r.SerieRps, "NF");

  const auto pedido = Pedido();
  // The message travels as a CDATA section inside the argument, so its markup is not escaped.
  // Siat, tested further down, sends the same kind of message escaped instead.
  EXPECT_NE(pedido.Body.find("<lot:enviarSincrono><mensagemXml><![CDATA[<ns1:ReqEnvioLoteRPS"), std::string::npos);
  EXPECT_NE(pedido.Body.find("xmlns:lot=\"http://nfse.teste/ws\""), std::string::npos);
  ConferirGolden(pedido, "ISSDSF_enviarSincrono.txt", "comum");
  ConferirSchema("ReqEnvioLoteRPS.xsd");
  const std::string msg = MensagemDaRequisicao(pedido);
  // The verifier returns its complaint as text, so the empty string is the passing result. The
  // same convention holds for the signed values below.
  EXPECT_EQ(VerificarAssinaturaDSF(msg), "");
  // Both notes, the one without items too, and the dates whatever their order.
  for (const char* trecho :
       {"<dtInicio>2024-03-01</dtInicio><dtFim>2024-03-05</dtFim><QtdRPS>2</QtdRPS>",
        "<ValorTotalServicos>301</ValorTotalServicos><ValorTotalDeducoes>10.25</ValorTotalDeducoes>",
        "<RazaoSocialRemetente>Prestacao de Servicos Ltda</RazaoSocialRemetente><transacao>true</transacao>",
        "<Lote Id=\"Lote_7\"><RPS Id=\"Rps_15\">"})
    EXPECT_NE(msg.find(trecho), std::string::npos) << trecho << "\n" << msg;
  // Emission leaves each note's signed value in the note itself. The text is built again here from
  // the same fields and checked against that value, so sending must not alter a field that enters
  // the text. The length stays at 94 with or without a deduction, since the fields have fixed
  // widths.
  for (int i = 0; i < 2; ++i) {
    const TNFSe& n = Notas().Items(i)->NFSe();
    const std::string texto = DSF().TextoAssinaturaRps(n);
    EXPECT_EQ(texto.size(), 94u) << texto;
    EXPECT_EQ(VerificarValorAssinado(texto, n.Assinatura), "");
  }
}

// The RPS's digest is the issuer's: a note read with a digest of its own keeps it while it is
// only read and written again, and the batch that issues it carries the one of its fields.
TEST_F(ISSDSFTest, DigestLidoSoAteAEmissao) {
  NovaNotaDSF(Notas());
  // Written before any emission, so the digest found here is the one computed from the note's
  // fields. It is the reference for the rest of the test.
  const std::string escrito = Notas().Items(0)->GerarXML();
  std::smatch m;
  // The capture takes exactly 40 lowercase hexadecimal digits. The assertion stops the test if no
  // digest was written, because the replacement below would then change nothing.
  ASSERT_TRUE(std::regex_search(escrito, m, std::regex("<Assinatura>([0-9a-f]{40})</Assinatura>"))) << escrito;
  const std::string calculado = "<Assinatura>" + m[1].str() + "</Assinatura>";
  const std::string lido = "<Assinatura>0123456789abcdef0123456789abcdef01234567</Assinatura>";
  // The list is emptied first so that the note loaded from the altered XML is the only one, and
  // Items(0) below is certain to be it.
  Notas().Clear();
  ASSERT_TRUE(Notas().LoadFromString(StringReplace(escrito, calculado, lido)));
  // Reading and writing again must bring back the foreign digest untouched, which shows that
  // GerarXML does not recompute a digest it has read.
  EXPECT_NE(Notas().Items(0)->GerarXML().find(lido), std::string::npos) << Notas().Items(0)->XmlRps();

  Responder({RespostaDSF("enviarSincrono", kRetornoLote)});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  const std::string msg = MensagemDaRequisicao(Pedido());
  // Emission must arrive at the very digest computed at the start. That also requires every field
  // entering the digest to survive the trip through XML and back.
  EXPECT_NE(msg.find(calculado), std::string::npos) << msg;
  EXPECT_EQ(msg.find(lido), std::string::npos) << msg;
  ConferirSchema("ReqEnvioLoteRPS.xsd");
}

// Covers the asynchronous and test modes: both send the same lot message, valid under the same
// schema, and differ in the operation that wraps it. The synchronous mode has its own test above.
TEST_F(ISSDSFTest, ModosDeEnvio) {
  const struct {
    TmodoEnvio Modo;
    const char* Operacao;
  } casos[] = {{TmodoEnvio::meLoteAssincrono, "enviar"}, {TmodoEnvio::meTeste, "testeEnviar"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Operacao);
    // Both passes share one component, so without this the second lot would carry two notes.
    Notas().Clear();
    NovaNotaDSF(Notas());
    // Here the flag is set on the note, and the lot header must show it as false. The ISSCampinas
    // test sets it on the note list instead.
    Notas().Items(0)->NFSe().Transacao = TnfseSimNao::snNao;
    Responder({RespostaDSF(c.Operacao, kRetornoLote)});
    TNFSeEmiteResponse& r = Emitir("8", c.Modo);
    EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
    EXPECT_NE(Pedido().Body.find(std::string("<lot:") + c.Operacao + "><mensagemXml>"), std::string::npos);
    EXPECT_NE(MensagemDaRequisicao(Pedido()).find("<transacao>false</transacao>"), std::string::npos);
    ConferirSchema("ReqEnvioLoteRPS.xsd");
  }
}

// Every other request: as it leaves, as its schema takes it, signed where the system asks.
TEST_F(ISSDSFTest, DemaisPedidos) {
  // One row per operation: its name, which also picks the golden file, the schema of its message,
  // whether it must be signed, and the call that triggers it. The lot and sequence queries go
  // unsigned; the RPS query, the note query and the cancellation are signed.
  const struct {
    const char* Operacao;
    const char* Xsd;
    bool Assinado;
    std::function<TNFSeWebserviceResponse&(ISSDSFTest&)> Executar;
  } casos[] = {
      {"consultarLote", "ReqConsultaLote.xsd", false,
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLote(); }},
      {"consultarNFSeRps", "ReqConsultaNFSeRPS.xsd", true,
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps(); }},
      {"consultarSequencialRps", "ConsultaSeqRps.xsd", false,
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarSeqRps(); }},
      {"consultarNota", "ReqConsultaNotas.xsd", true,
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarNotas(); }},
      {"cancelar", "ReqCancelamentoNFSe.xsd", true,
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar(); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Operacao);
    // A bare acceptance is enough for every operation because only the outgoing request is
    // examined. The response that Executar returns is ignored, whatever it made of this answer.
    Responder({RespostaDSF(c.Operacao, "<Retorno><Cabecalho><Sucesso>true</Sucesso></Cabecalho></Retorno>")});
    c.Executar(*this);
    // Guards the checks below, which need a captured request to read.
    ASSERT_GT(Servidor->RequestCount(), 0u);
    ConferirGolden(Pedido(), std::string("ISSDSF_") + c.Operacao + ".txt", "comum");
    ConferirSchema(c.Xsd);
    const std::string msg = MensagemDaRequisicao(Pedido());
    // Compares presence with expectation in both directions, so a signature on an unsigned query
    // fails just as a missing one does on a signed request.
    EXPECT_EQ(msg.find("<Signature") != std::string::npos, c.Assinado) << msg;
    if (c.Assinado) {
      EXPECT_EQ(VerificarAssinaturaDSF(msg), "");
    }
    // Emptied after each pass so that the count check above speaks of the current operation and is
    // not satisfied by an earlier one.
    Servidor->ClearRequests();
  }
}

// What each preparation refuses: one error, the first that applies, and nothing sent.
TEST_F(ISSDSFTest, EntradasRecusadas) {
  // The rows follow the order in which the preparations check their input. The cancellations show
  // it: with the number, code and reason all empty the error is X108; with a number but no code it
  // is X117, though the reason is empty too; with both present it is X110.
  const struct {
    const char* Nome;
    std::function<TNFSeWebserviceResponse&(ISSDSFTest&)> Executar;
    const char* Erro;
  } casos[] = {
      {"lote sem notas", [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.Emitir(); }, "X002"},
      {"lote acima do máximo",
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& {
         // Builds 51 notes with RPS numbers 1 to 51, distinct from one another, so that the size
         // of the lot is what gets refused.
         for (int i = 0; i < 51; ++i) NovaNotaDSF(t.Notas(), std::to_string(i + 1));
         return t.Emitir();
       },
       "X003"},
      {"consulta de lote sem lote",
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& {
         // Clears the response and calls the provider directly, without the fixture's
         // ConsultarLote, so the query runs with no lot identification at all.
         auto& r = t.C->WebService().ConsultaLoteRps;
         r.Clear();
         t.C->P().ConsultaLoteRps();
         return r;
       },
       "X111"},
      {"RPS sem número", [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps(""); }, "X102"},
      {"RPS sem série", [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps("15", ""); }, "X103"},
      {"sequência sem inscrição",
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& {
         // Alters the configuration of the shared component. The loop below writes the
         // registration back before each row, so the change does not reach the next one.
         t.C->Configuracoes().Geral().Emitente().InscMun.clear();
         return t.ConsultarSeqRps();
       },
       "X129"},
      {"sequência sem CNPJ",
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& {
         t.C->Configuracoes().Geral().Emitente().CNPJ.clear();
         return t.ConsultarSeqRps();
       },
       "X130"},
      {"notas sem data inicial",
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarNotas(0, EncodeDate(2024, 3, 1)); }, "X115"},
      {"notas sem data final",
       [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarNotas(EncodeDate(2024, 3, 1), 0); }, "X116"},
      {"cancelamento sem número", [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("", ""); },
       "X108"},
      {"cancelamento sem código", [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("1", "", ""); },
       "X117"},
      {"cancelamento sem motivo", [](ISSDSFTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("1", "A", ""); },
       "X110"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Notes, issuer data and captured requests outlive a row, so each pass restores them.
    // Otherwise the 51 notes and the blanked registration or CNPJ would carry over and later rows
    // could fail for the wrong reason.
    Notas().Clear();
    C->Configuracoes().Geral().Emitente().CNPJ = "11.222.333/0001-81";
    C->Configuracoes().Geral().Emitente().InscMun = "123.456";
    Servidor->ClearRequests();
    TNFSeWebserviceResponse& r = c.Executar(*this);
    // Exactly one error must be present before the next line reads it. As an assertion, a failure
    // here ends the whole test and the remaining rows do not run.
    ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, c.Erro);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// A certificate that cannot sign the note's value stops the lot as the operation's error.
TEST_F(ISSDSFTest, FalhaDoCertificadoNoValorAssinado) {
  // Points the certificate at a file name inside the test's own folder that nothing here creates,
  // so loading it fails at the moment the note's value has to be signed.
  C->Configuracoes().Certificados().SetArquivoPFX(Pasta.Path("nao-existe.pfx"));
  NovaNotaDSF(Notas());
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  // The failure comes back in the response's error list and does not escape as an exception, so
  // the caller finds it where the refusals of input are found.
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X801");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// Builds one error of an answer; the RPS key is added only when a number is given. The description
// goes in without escaping, so "Aliquota & base" puts a bare ampersand in the message, and the
// provider must still read it as text.
std::string Erro(const std::string& codigo, const std::string& descricao, const std::string& rps = "") {
  return "<Erro><Codigo>" + codigo + "</Codigo><Descricao>" + descricao + "</Descricao>" +
         (rps.empty() ? "" : "<ChaveRPS><InscricaoPrestador>123456</InscricaoPrestador><SerieRPS>NF</SerieRPS>"
                             "<NumeroRPS>" + rps + "</NumeroRPS></ChaveRPS>") +
         "</Erro>";
}

// Builds a lot answer whose header holds nothing but Sucesso. The second argument is placed after
// the header, as its sibling, which is where the error and alert lists belong.
std::string RetornoEnvio(const std::string& sucesso, const std::string& depois) {
  return "<ns1:RetornoEnvioLoteRPS xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\"><Cabecalho><Sucesso>" + sucesso +
         "</Sucesso></Cabecalho>" + depois + "</ns1:RetornoEnvioLoteRPS>";
}

// What the system answers to a lot instead of its acceptance.
TEST_F(ISSDSFTest, RespostasDoLote) {
  // Expected texts list one entry per line as code, description and a third part, separated by
  // bars. An entry without a code starts with a bar, and the third part names the RPS when the
  // error carries its key, as in "RPS 15". The HTML page must be reduced to its words, giving "502
  // Bad Gateway". The ISO-8859-1 row holds single-byte accents that must come out matching the
  // UTF-8 literal, and it fails on its error alone, having no Sucesso.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    bool Sucesso;
    const char* Erros;
    const char* Alertas;
  } casos[] = {
      {"dois erros, um com o RPS",
       RespostaDSF("enviarSincrono", RetornoEnvio("false", "<Erros>" + Erro("1206", "Data inválida") +
                                                               Erro("1301", "Aliquota & base", "15") + "</Erros>")),
       false, "1206|Data inválida|\n1301|Aliquota & base|RPS 15\n", ""},
      {"só alertas",
       RespostaDSF("enviarSincrono",
                   RetornoEnvio("true", "<Alertas><Alerta><Codigo>203</Codigo><Descricao>Atenção</Descricao></Alerta>"
                                        "</Alertas>")),
       true, "", "203|Atenção|\n"},
      {"Sucesso false sem erro", RespostaDSF("enviarSincrono", RetornoEnvio("false", "")), false,
       "|O sistema respondeu Sucesso \"false\" sem informar o erro.|\n", ""},
      {"erro só com texto",
       RespostaDSF("enviarSincrono", RetornoEnvio("false", "<Erros><Erro>Lote duplicado</Erro></Erros>")), false,
       "|Lote duplicado|\n", ""},
      {"página HTML",
       TScriptedAnswer::Text("<html><head><title>502</title></head><body><h1>Bad Gateway</h1></body></html>",
                             "text/html", 200),
       false, "|502 Bad Gateway|\n", ""},
      {"resposta vazia", RespostaNoElemento("enviarSincrono", "enviarSincronoReturn", ""), false,
       "X201|WebService retornou um XML vazio.|\n", ""},
      {"na página de código",
       TScriptedAnswer::Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soapenv:Envelope xmlns:soapenv="
                             "\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                             "<ns1:enviarSincronoResponse xmlns:ns1=\"http://nfse.teste/ws\"><enviarSincronoReturn>"
                             "&lt;RetornoEnvioLoteRPS&gt;&lt;Erros&gt;&lt;Erro&gt;&lt;Codigo&gt;12&lt;/Codigo&gt;"
                             "&lt;Descricao&gt;Inscri\xE7\xE3o inv\xE1lida&lt;/Descricao&gt;&lt;/Erro&gt;&lt;/Erros&gt;"
                             "&lt;/RetornoEnvioLoteRPS&gt;</enviarSincronoReturn></ns1:enviarSincronoResponse>"
                             "</soapenv:Body></soapenv:Envelope>",
                             "text/xml; charset=ISO-8859-1"),
       false, "12|Inscrição inválida|\n", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Each row issues a fresh lot of one note, so nothing an earlier answer left in the list
    // affects the next.
    Notas().Clear();
    NovaNotaDSF(Notas());
    Responder({c.Resposta});
    TNFSeEmiteResponse& r = Emitir();
    // Success, errors and alerts are checked separately because they vary independently: the
    // alerts-only row succeeds with a filled alert list, and each failing row must leave that list
    // empty.
    EXPECT_EQ(r.Sucesso, c.Sucesso);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_EQ(Lista(r.Alertas), c.Alertas);
  }
}

// Derives every identifier from the one number, so a summary that mixed up fields of different
// notes would show. For "2" the code is CV2 and the link ends in a=2&b=1 once its entity is
// decoded.
std::string ConsultaNFSe(const std::string& n) {
  return "<ConsultaNFSe><InscricaoPrestador>123456</InscricaoPrestador><NumeroNFe>" + n +
         "</NumeroNFe><CodigoVerificacao>CV" + n + "</CodigoVerificacao><SerieRPS>NF</SerieRPS><NumeroRPS>" + n +
         "</NumeroRPS><URLNotaFiscal>https://nfse.example/n?a=" + n + "&amp;b=1</URLNotaFiscal></ConsultaNFSe>";
}

TEST_F(ISSDSFTest, ConsultaDeLote) {
  Responder({RespostaDSF("consultarLote", "<ns1:RetornoConsultaLote xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\">"
                                          "<Cabecalho><Sucesso>true</Sucesso><NumeroLote>7105</NumeroLote>"
                                          "<DataEnvioLote>2024-03-05T10:31:00</DataEnvioLote></Cabecalho><ListaNFSe>" +
                                              ConsultaNFSe("1") + ConsultaNFSe("2") + ConsultaNFSe("3") +
                                              "</ListaNFSe></ns1:RetornoConsultaLote>")});
  TNFSeConsultaLoteRpsResponse& r = ConsultarLote();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "7105");
  EXPECT_EQ(r.Data, EncodeDateTime(2024, 3, 5, 10, 31, 0));
  // All three notes must be kept as summaries. The count is asserted first because the lines below
  // index into the list.
  ASSERT_EQ(r.Resumos.Count(), 3);
  EXPECT_EQ(r.Resumos.Items(1)->NumeroNota, "2");
  EXPECT_EQ(r.Resumos.Items(1)->Link, "https://nfse.example/n?a=2&b=1");
  // With several notes in the answer, the response's own number and code are those of the last
  // one, here 3 and CV3. Whoever needs them all must go through the summaries.
  EXPECT_EQ(r.NumeroNota, "3");
  EXPECT_EQ(r.CodigoVerificacao, "CV3");
}

// Builds a returned note with the RPS series fixed at NF. The RPS number decides whether it can
// match a note already held.
std::string NotaDevolvida(const std::string& nfse, const std::string& rps) {
  return "<Nota><NumeroNota>" + nfse + "</NumeroNota><CodigoVerificacao>CV" + nfse +
         "</CodigoVerificacao><NumeroRPS>" + rps + "</NumeroRPS><SerieRPS>NF</SerieRPS>"
         "<RazaoSocialTomador>Tomador</RazaoSocialTomador></Nota>";
}

// The notes of the RPS query, of the note query and of the cancellation reach the component's
// notes, a note it does not hold as a new one.
TEST_F(ISSDSFTest, NotasDevolvidas) {
  // The list starts with RPS 15 alone. The answer brings note 321 for RPS 15 and note 322 for RPS
  // 99, so the first fills the note already held and the second is appended, giving two.
  NovaNotaDSF(Notas(), "15");
  Responder({RespostaDSF("consultarNFSeRps", "<RetornoConsultaNFSeRPS><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
                                             "<NotasConsultadas>" +
                                                 NotaDevolvida("321", "15") + NotaDevolvida("322", "99") +
                                                 "</NotasConsultadas></RetornoConsultaNFSeRPS>")});
  TNFSeConsultaNFSeporRpsResponse& r = ConsultarRps();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "321");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "322");

  // A successful header with an empty note list is still reported as an error, X203, so finding
  // nothing cannot be taken for a result.
  Responder({RespostaDSF("consultarNota", "<RetornoConsultaNotas><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
                                          "<Notas></Notas></RetornoConsultaNotas>")});
  TNFSeConsultaNFSeResponse& n = ConsultarNotas();
  EXPECT_EQ(Lista(n.Erros), "X203|Não foi retornado nenhuma NFSe.|\n");

  // The first cancelled note is identified by its number. The second has only the provider's
  // registration, so it cannot be tied to any note and must be reported.
  Responder({RespostaDSF("cancelar", "<RetornoCancelamentoNFSe><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
                                     "<NotasCanceladas><Nota><InscricaoMunicipalPrestador>123456"
                                     "</InscricaoMunicipalPrestador><NumeroNota>321</NumeroNota>"
                                     "<CodigoVerificacao>CV321</CodigoVerificacao></Nota><Nota>"
                                     "<InscricaoMunicipalPrestador>123456</InscricaoMunicipalPrestador></Nota>"
                                     "</NotasCanceladas></RetornoCancelamentoNFSe>")});
  TNFSeCancelaNFSeResponse& c = Cancelar("321");
  EXPECT_EQ(Lista(c.Erros),
            "|O sistema informou uma nota cancelada sem o número da NFS-e nem o do RPS.|\n");
  // Note 321 is already in the list from the RPS query and the unidentified one must not be added,
  // so the count stays at two.
  EXPECT_EQ(Notas().Count(), 2);
}

// The answer has no Sucesso element, and the query must still count as successful. The last RPS
// number is read as an integer, while city and registration stay text.
TEST_F(ISSDSFTest, SequenciaDeRps) {
  Responder({RespostaDSF("consultarSequencialRps",
                         "<RetornoConsultaSeqRps><Cabecalho><CodCid>6291</CodCid><IMPrestador>123456</IMPrestador>"
                         "<CPFCNPJRemetente>11222333000181</CPFCNPJRemetente><NroUltimoRps>42</NroUltimoRps>"
                         "</Cabecalho></RetornoConsultaSeqRps>")});
  TNFSeConsultarSeqRpsResponse& r = ConsultarSeqRps();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.NroUltimoRps, 42);
  EXPECT_EQ(r.CodCid, "6291");
  EXPECT_EQ(r.IMPrestador, "123456");
}

// ISSCampinas: the signed text of 95 characters, the lot's flag from the note list and an
// error element that names nothing skipped.
TEST_F(ISSDSFTest, ISSCampinas) {
  Novo(C1::TZUReNFSeProviderISSCampinas);
  NovaNotaDSF(Notas());
  NovaNotaDSF(Notas(), "16");
  // The punctuated CPF must enter the signed text as digits only, filled with zeros on the left to
  // 14 places: 00012345678909. The digit before it is 1 here and 2 for the first note's 14-digit
  // taker.
  Notas().Items(1)->NFSe().Tomador.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  Notas().Items(1)->NFSe().TipoTributacaoRPS = TTipoTributacaoRPS::ttTribforaMun;
  // The flag is set on the list, not on a note, and the header must follow it.
  Notas().Transacao = false;
  // The empty Erro element comes with Sucesso true. Were it counted as an error, the lot would be
  // taken as refused.
  Responder({RespostaDSF("enviarSincrono",
                         RetornoEnvio("true", "<Erros><Erro></Erro></Erros>" + std::string("<ChavesNFSeRPS/>")))});
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
  const std::string msg = MensagemDaRequisicao(Pedido());
  EXPECT_NE(msg.find("<transacao>false</transacao>"), std::string::npos);
  EXPECT_EQ(ErrosDeSchema(msg, SchemaDSF("ReqEnvioLoteRPS.xsd")), "");
  // The first text reads 00000123456 for the registration, NF padded with spaces to five, the RPS
  // number in twelve places and the date as 20240305. The second differs in the RPS number, in F
  // instead of T for the taxation type changed above, and in the taker at the end.
  const struct {
    const char* Texto;
  } esperados[] = {
      {"00000123456NF   00000000001520240305T NN0000000000150500000000000000000006201501298765432000110"},
      {"00000123456NF   00000000001620240305F NN0000000000150500000000000000000006201501100012345678909"},
  };
  for (int i = 0; i < 2; ++i) {
    const TNFSe& n = Notas().Items(i)->NFSe();
    const std::string texto = DSF().TextoAssinaturaRps(n);
    EXPECT_EQ(texto, esperados[i].Texto);
    EXPECT_EQ(VerificarValorAssinado(texto, n.Assinatura), "");
  }
}

// Siat: the lot in automatic mode goes asynchronous, the message escaped once; it offers only
// what its service has.
TEST_F(ISSDSFTest, Siat) {
  Novo(C1::TZUReNFSeProviderSiat);
  NovaNotaDSF(Notas());
  Responder({RespostaDSF("enviar", kRetornoLote)});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  const auto pedido = Pedido();
  // The opening bracket arrives as an entity, so the message is plain escaped text. A CDATA
  // section as well would make the receiver see the entities literally, hence the check that none
  // is present.
  EXPECT_NE(pedido.Body.find("<lot:enviar><mensagemXml>&lt;ns1:ReqEnvioLoteRPS"), std::string::npos);
  EXPECT_EQ(pedido.Body.find("CDATA"), std::string::npos);
  // The taker's "&" escaped once in the message, and once more as the argument's text.
  EXPECT_NE(pedido.Body.find("Tomador &amp;amp; Filhos"), std::string::npos);
  ConferirSchema("ReqEnvioLoteRPS.xsd");
  EXPECT_EQ(VerificarAssinaturaDSF(MensagemDaRequisicao(pedido)), "");

  // A service the provider does not offer raises an exception and does not fill the error list,
  // unlike refused input. ADD_FAILURE is reached only if nothing was raised.
  try {
    ConsultarRps();
    ADD_FAILURE() << "nada foi levantado";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "Serviço Consultar NFSe Por RPS não implementado para este provedor.");
  }
  // The flags must agree with the behaviour just seen: ConsultarRps is off and its call was
  // refused, while the asynchronous lot and the cancellation, exercised here, are on.
  const TZUReNFSeXServicosDispobilizados& d = C->P().ConfigGeral().ServicosDisponibilizados;
  EXPECT_TRUE(d.EnviarLoteAssincrono && d.ConsultarLote && d.ConsultarNfse && d.CancelarNfse);
  EXPECT_FALSE(d.EnviarLoteSincrono || d.ConsultarRps || d.ConsultarSeqRps || d.TestarEnvio);

  Responder({RespostaDSF("cancelar", "<RetornoCancelamentoNFSe><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
                                     "<NotasCanceladas><Nota><NumeroNota>321</NumeroNota></Nota></NotasCanceladas>"
                                     "</RetornoCancelamentoNFSe>")});
  // The cancellation has to run before the next line, which reads the request it sent and checks
  // that it is escaped like the lot.
  EXPECT_TRUE(Cancelar().Sucesso);
  EXPECT_NE(Pedido().Body.find("<lot:cancelar><mensagemXml>&lt;ns1:ReqCancelamentoNFSe"), std::string::npos);
}

// The city table's DSF 1.00 cities reach the DSF layout with their address; ISSCampinas' two
// versions their two classes, any other none; Siat its class whatever the version.
TEST(ProvedoresDSF, CidadesEVersoes) {
  // The creator of providers is set outside any component, so the one in force is kept here and
  // put back at the end for the tests that run after this one.
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // For each city the code is set first and SetProvider then resolves it to a provider, with no
  // provider or version named by the caller.
  for (int cidade : {3509502, 1501402, 5002704}) {
    SCOPED_TRACE(cidade);
    c->Configuracoes().Geral().SetCodigoMunicipio(cidade);
    c->SetProvider();
    // A dynamic_cast of a null pointer yields null, so a city without a provider fails here too.
    // The assertion after it then stops the test before the provider is dereferenced.
    EXPECT_NE(dynamic_cast<TZUReNFSeProviderISSDSF*>(c->Provider()), nullptr);
    ASSERT_NE(c->Provider(), nullptr);
    EXPECT_NE(c->Provider()->ConfigWebServices().Producao().Recepcionar.find("/WsNFe2/LoteRps"), std::string::npos);
  }
  c->SetProvedor(TnfseProvedor::proISSCampinas, TVersaoNFSe::ve100);
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderISSCampinas*>(c->Provider()), nullptr);
  // The same provider name with version 2.03 must give a different class, and its settings are
  // checked as well: substitution is signed and the lot's message has no namespace.
  c->SetProvedor(TnfseProvedor::proISSCampinas, TVersaoNFSe::ve203);
  ASSERT_NE(dynamic_cast<TZUReNFSeProviderDSF203*>(c->Provider()), nullptr);
  EXPECT_TRUE(c->Provider()->ConfigAssinar().SubstituirNFSe);
  EXPECT_EQ(c->Provider()->ConfigMsgDados().LoteRps.xmlns, "");
  // A version ISSCampinas has no class for must leave the component with a null provider, not with
  // the one from the previous call. Siat accepts this same version just below.
  c->SetProvedor(TnfseProvedor::proISSCampinas, TVersaoNFSe::ve201);
  EXPECT_EQ(c->Provider(), nullptr);
  c->SetProvedor(TnfseProvedor::proSiat, TVersaoNFSe::ve201);
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderSiat*>(c->Provider()), nullptr);
  DefinirCriadorDeProvedores(anterior);
}

}  // namespace
}  // namespace tarvo::nfse::teste
