// The component's event operations: the batch checks and completions of EnviarEvento, the
// correction letters, the cancellation of the loaded notes, the batch as a stream and by e-mail.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/EventoNFeTestSupport.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/WebServicesNFe.h"
#include "nfe/services/ZUReDFeDANFeReport.h"
#include "support/MailTeste.h"

using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using namespace tarvo::teste;
using enum TZUReTipoEvento;

namespace {

// One server serves the whole suite: the static is built on first use and lives until the program
// ends. Requests recorded by one test would still be there in the next, so SetUp clears them and
// each test can count from Request(0).
TStandInServer& ServidorEventos() {
  static TStandInServer ws;
  return ws;
}

// Protocol carried by the scripted consultation reply. It differs from the protocols the tests
// give to notes and to registered events (135240000000020, 135240000000101 and so on), so an
// assertion on nProt shows which source the value came from.
const char* kProtocoloNota = "135240000000777";

// The key goes in twice, in the outer chNFe and in the infProt of the protocol, so the reply is
// consistent for whichever note is consulted. The last test of the file checks this text against
// its schema.
std::string RetConsSitNFe(const std::string& chave) {
  return "<retConsSitNFe xmlns=\"" + std::string(NAMESPACE_NFE) + "\" versao=\"4.00\"><tpAmb>2</tpAmb>"
         "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
         "<cUF>35</cUF><dhRecbto>2024-05-31T10:00:00-03:00</dhRecbto><chNFe>" + chave + "</chNFe>"
         "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + chave +
         "</chNFe><dhRecbto>2024-05-10T10:00:00-03:00</dhRecbto><nProt>" + kProtocoloNota + "</nProt>"
         "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retConsSitNFe>";
}

// Answers are scripted in the order the component asks: when a note has no protocol, this one has
// to stand before the RespostaEvento of the same call.
TScriptedAnswer RespostaConsulta(const std::string& chave) {
  return TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeConsultaProtocolo4", RetConsSitNFe(chave)));
}
TScriptedAnswer RespostaEvento(const std::string& ret) {
  return TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeRecepcaoEvento4", ret));
}

// Creates no PDF: it just records a path, which is enough for the e-mail test to see that the
// print-out's file was added to the attachments.
class TDANFEEventoTeste : public TZUReDFeDANFeReport {
public:
  void ImprimirEVENTOPDF(const TNFe*) override { SetArquivoPDF("/tmp/evento-teste.pdf"); }
};

class RAVuZEvEventosTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorEventos().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorEventos());
    // The signing class is exchanged only when the component did not already come with the libxml2
    // one, so events are signed the same way whatever the default is.
    if (c->SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
      c->SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c->SSL()));
  }

  // A loaded note of the certificate's company, written so that it has its key.
  NotaFiscal& Nota(int numero, const std::string& protocolo = "") {
    NotaFiscal& n = *c->NotasFiscais().Add();
    PreencherNota(n.NFe());
    // The issuer has to be the certificate's company, because the cancellation test expects this
    // CNPJ to reach an event that was left without an author.
    n.NFe().Emit.CNPJCPF = TTestCertificates::IcpCnpj;
    n.NFe().Ide.nNF = numero;
    n.NFe().procNFe.nProt = protocolo;
    // Has to come after the fields above are set: the tests read NumID() right after this, and the
    // number is what sets the keys of notes 20 and 21 apart.
    n.GerarXML();
    return n;
  }

  TInfEvento& Evento(TZUReTipoEvento tipo, const std::string& chave) {
    // The event belongs to the component's batch and the caller gets a reference into it, so a
    // test can blank or change fields after PreencherEvento and the change is what gets sent.
    TInfEvento& ev = c->EventoNFe().Evento.New()->InfEvento;
    PreencherEvento(ev, tipo, chave);
    return ev;
  }

  // Turns an exception into its text so that it can be compared in one line. When nothing is
  // thrown the result is a text that matches none of the expected messages, so a missing error
  // fails the comparison too.
  std::string Erro(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(nenhum erro)";
  }

  // Declared before the component, hence destroyed after it: the folder is still there while the
  // component is being torn down.
  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
};

// Both limits are checked before anything is transmitted, which is why no answer is scripted and
// the request count stays at 0.
TEST_F(RAVuZEvEventosTest, LimitesDoLote) {
  EXPECT_EQ(Erro([&] { c->EnviarEvento(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
  // i runs from 0 to 20, giving 21 events with different keys, one more than the 20 the message
  // allows.
  for (int i = 0; i < 21; ++i) Evento(teCCe, ChaveTeste(i + 1));
  EXPECT_EQ(Erro([&] { c->EnviarEvento(1); }),
            "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21");
  EXPECT_EQ(ServidorEventos().RequestCount(), 0u);
}

// Without notes the event goes as it is, with sequence 1 for 0 and the configured environment.
TEST_F(RAVuZEvEventosTest, SemNotasOEventoVaiComoEsta) {
  TInfEvento& ev = Evento(teCCe, ChaveTeste(41));
  ev.nSeqEvento = 0;
  ev.tpAmb = TZUReTipoAmbiente::taProducao;
  // The reply has the batch status 128 and no result for the event; EnviarEvento still returns
  // true.
  ServidorEventos().SetAnswers({RespostaEvento(RetEnvEvento(128, "Lote de Evento Processado"))});
  ASSERT_TRUE(c->EnviarEvento(12));
  const std::string lote = EnvEventoDoPedido(ServidorEventos().Request(0));
  EXPECT_EQ(ValorDe(lote, "nSeqEvento"), "1");
  EXPECT_EQ(ValorDe(lote, "tpAmb"), "2");
  EXPECT_EQ(ValorDe(lote, "idLote"), "12");
  // Read through the reference taken before sending: the completion writes into the component's
  // own event, and its id ends with the sequence in two digits, 01 for the 0 that became 1.
  EXPECT_EQ(ev.id.substr(ev.id.size() - 2), "01");
}

// The counterpart of the test above: with a note loaded, an event whose key matches none of the
// loaded notes is refused before any request, instead of going as it is.
TEST_F(RAVuZEvEventosTest, EventoSemNotaCarregada) {
  Nota(10);
  Evento(teCCe, ChaveTeste(999));
  const std::string chave = ChaveTeste(999);
  EXPECT_EQ(Erro([&] { c->EnviarEvento(1); }), "Não existe NFe com a chave [" + chave + "] carregada");
  EXPECT_EQ(ServidorEventos().RequestCount(), 0u);
}

// With notes loaded a cancellation without author, key or protocol takes them from its note:
// the protocol the note holds, or the consulted one when it holds none.
TEST_F(RAVuZEvEventosTest, CancelamentoCompletadoPelaNota) {
  NotaFiscal& comProtocolo = Nota(20, "135240000000020");
  NotaFiscal& semProtocolo = Nota(21);
  // Both references are read after the second Add, so this relies on the list keeping its notes in
  // place as it grows.
  const std::string k20 = comProtocolo.NumID(), k21 = semProtocolo.NumID();

  // This event lacks key, author and protocol and has to end up with those of note 20; the one
  // below keeps its key and lacks just the protocol.
  TInfEvento& a = Evento(teCancelamento, "");
  a.CNPJ.clear();
  a.detEvento.nProt.clear();
  TInfEvento& b = Evento(teCancelamento, k21);
  b.detEvento.nProt.clear();

  // One consultation for two cancellations: note 20 already holds its protocol, so note 21 alone
  // is consulted. The consultation comes first because its protocol has to be in the batch, hence
  // two requests, with the batch as Request(1).
  ServidorEventos().SetAnswers({RespostaConsulta(k21),
                         RespostaEvento(RetEnvEvento(128, "Lote de Evento Processado",
                                                     {{k20, teCancelamento, 1, 135, "135240000000101"},
                                                      {k21, teCancelamento, 1, 135, "135240000000102"}}))});
  ASSERT_TRUE(c->EnviarEvento(3));
  ASSERT_EQ(ServidorEventos().RequestCount(), 2u);
  EXPECT_EQ(ServidorEventos().Request(0).Path, "/ws/NfeConsultaProtocolo.asmx");
  const auto eventos = EventosDe(EnvEventoDoPedido(ServidorEventos().Request(1)));
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(ValorDe(eventos[0], "chNFe"), k20);
  EXPECT_EQ(ValorDe(eventos[0], "CNPJ"), TTestCertificates::IcpCnpj);
  EXPECT_EQ(ValorDe(eventos[0], "nProt"), "135240000000020");
  EXPECT_EQ(ValorDe(eventos[1], "nProt"), kProtocoloNota);
  // The protocol of the event's registration, matched to the second event; it is separate from the
  // note's protocol that was sent in detEvento.
  EXPECT_EQ(c->EventoNFe().Evento.Items(1)->RetInfEvento.nProt, "135240000000102");
}

// Letters are kept in a collection of their own. Sending them rebuilds the EventoNFe batch from
// that collection, so results are read from EventoNFe and not from the letter filled here.
TEST_F(RAVuZEvEventosTest, CartaDeCorrecaoCopiadaParaOLote) {
  const std::string chave = ChaveTeste(50);
  TInfEvento& cce = c->CartaCorrecao().CCe().Evento.New()->InfEvento;
  PreencherEvento(cce, teCancelamento, chave);  // the type is the letter's anyway
  cce.detEvento.xCorrecao = "Correcao da quantidade de volumes transportados";
  cce.nSeqEvento = 2;
  Evento(teManifDestCiencia, ChaveTeste(51));  // an earlier batch, replaced

  ServidorEventos().SetAnswers(
      {RespostaEvento(RetEnvEvento(128, "Lote de Evento Processado", {{chave, teCCe, 2, 135, "135240000000050"}}))});
  ASSERT_TRUE(c->EnviarCartaCorrecao(8));
  // One item, not two: the ciência event added above is gone from the batch.
  ASSERT_EQ(c->EventoNFe().Evento.Count(), 1);
  const TInfEventoCollectionItem& item = *c->EventoNFe().Evento.Items(0);
  EXPECT_EQ(item.InfEvento.tpEvento, teCCe);
  EXPECT_EQ(item.RetInfEvento.cStat, 135);
  const std::string lote = EnvEventoDoPedido(ServidorEventos().Request(0));
  EXPECT_EQ(ValorDe(lote, "tpEvento"), "110110");
  EXPECT_EQ(ValorDe(lote, "nSeqEvento"), "2");
  EXPECT_EQ(ValorDe(lote, "xCorrecao"), "Correcao da quantidade de volumes transportados");
  // The test sets no xCondUso itself, yet the conditions of use have to travel with the letter.
  EXPECT_EQ(ValorDe(lote, "xCondUso"), kCondicoesUsoCCe);
}

TEST_F(RAVuZEvEventosTest, CancelamentoDasNotasCarregadas) {
  // With no note loaded there is nothing to build events from, so the call fails before it needs
  // the server.
  EXPECT_EQ(Erro([&] { c->Cancelamento("Cancelamento por erro de digitacao", 4); }),
            "ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");

  const std::string chave = Nota(30).NumID();
  // The note was loaded without a protocol, so its consultation is answered first and the batch
  // second, as in the test above.
  ServidorEventos().SetAnswers({RespostaConsulta(chave),
                         RespostaEvento(RetEnvEvento(128, "Lote de Evento Processado",
                                                     {{chave, teCancelamento, 1, 135, "135240000000301"}}))});
  ASSERT_TRUE(c->Cancelamento("Cancelamento por erro de digitacao", 4));
  // Request(0) is the consultation. With at(0) a batch without events fails the test by an
  // exception instead of reading past the end.
  const std::string evento = EventosDe(EnvEventoDoPedido(ServidorEventos().Request(1))).at(0);
  EXPECT_EQ(ValorDe(evento, "cOrgao"), "35");
  EXPECT_EQ(ValorDe(evento, "chNFe"), chave);
  EXPECT_EQ(ValorDe(evento, "nProt"), kProtocoloNota);
  EXPECT_EQ(ValorDe(evento, "xJust"), "Cancelamento por erro de digitacao");
  EXPECT_EQ(c->EventoNFe().Evento.Items(0)->RetInfEvento.nProt, "135240000000301");

  // A refused batch reports the authority's reason.
  ServidorEventos().ClearRequests();
  ServidorEventos().SetAnswers({RespostaConsulta(chave), RespostaEvento(RetEnvEvento(215, "Rejeicao: Falha no schema XML"))});
  // rfind with position 0 gives 0 only when the message begins with the reason, so further text
  // may follow it. Had nothing been thrown, the text from Erro would not match either.
  EXPECT_EQ(Erro([&] { c->Cancelamento("Cancelamento por erro de digitacao", 5); }).rfind(
                "Rejeicao: Falha no schema XML", 0),
            0u);
}

TEST_F(RAVuZEvEventosTest, LoteComoStreamEPorEmail) {
  Evento(teCCe, ChaveTeste(60));
  c->EventoNFe().Versao = "1.00";
  // Old content that has to be replaced, not appended to: the stream is compared whole with
  // XmlEnvio below.
  std::string stream = "antigo";
  ASSERT_TRUE(c->GravarStream(stream));
  EXPECT_EQ(stream, c->EventoNFe().XmlEnvio());
  EXPECT_EQ(stream.rfind("<envEvento", 0), 0u) << stream;

  // Shared with the component, so the test can still read what was recorded after handing it over.
  auto mail = std::make_shared<TMailGravado>();
  c->SetMAIL(mail);
  // The missing print-out is noticed before the message is sent, so Envios stays at 0.
  EXPECT_EQ(Erro([&] { c->EnviarEmailEvento("a@b.com", "Evento"); }), "Componente DANFE não associado.");
  EXPECT_EQ(mail->Envios, 0);

  TDANFEEventoTeste danfe;
  c->SetDANFE(&danfe);
  c->EnviarEmailEvento("a@b.com", "Evento", {"Segue"}, {}, {"/tmp/outro.txt"});
  EXPECT_EQ(mail->Envios, 1);
  ASSERT_EQ(mail->Anexos.size(), 1u);
  const std::string id = c->EventoNFe().Evento.Items(0)->InfEvento.id;
  // The attachment is named after the event's id without its first two characters.
  EXPECT_EQ(mail->Anexos[0].first, id.substr(2) + "-procEventoNFe.xml");
  // The event has no processed XML yet, so the batch itself is attached, the same text
  // GravarStream gave.
  EXPECT_EQ(mail->Anexos[0].second, stream);
  // The caller's files come first, then the PDF whose path the print-out recorded.
  EXPECT_EQ(mail->Arquivos, (std::vector<std::string>{"/tmp/outro.txt", "/tmp/evento-teste.pdf"}));

  // Once registered, the processed event travels.
  c->EventoNFe().Evento.Items(0)->RetInfEvento.XML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe/>";
  c->EnviarEmailEvento("a@b.com", "Evento");
  // Index 0 now holds the processed event, so the attachments of the first message were cleared
  // before the second.
  EXPECT_EQ(mail->Anexos.at(0).second, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe/>");
  // danfe is local and ends before the fixture's component, so the link is dropped while both
  // exist.
  c->SetDANFE(nullptr);
}

// Needs neither server nor component: it checks the canned reply itself with xmllint, so the tests
// that consult a note rest on a message the layout admits. The tool's output is shown on failure.
TEST(RAVuZEvEventosRespostas, ConsultaNoLeiauteOficial) {
  TTempFolder pasta;
  std::string saida;
  EXPECT_EQ(ValidarComXmllint(pasta, RetConsSitNFe(ChaveTeste()), "retConsSitNFe_v4.00.xsd", &saida), 0) << saida;
}

}  // namespace
