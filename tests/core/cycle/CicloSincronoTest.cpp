// After the end of asynchronous authorisation the cycle sends each note in its own synchronous
// request, several at once, and loses nothing when one of them fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/cycle/ResumoCiclo.h"
#include "core/support/CicloTeste.h"
#include "core/support/ConexaoDoErp.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/TransacaoFirebird.h"
#include "dfe/component/CalendarioLeiautes.h"

namespace tarvo {
namespace {

class CicloSincronoTest : public ciclo_teste::CicloTesteBase {
protected:
  void SetUp() override {
    CicloTesteBase::SetUp();
    dmNfe->RAVuZEv().SetCalendario(&Calendario());
    simultaneasAntes = WebService.RequisicoesSimultaneas;
    WebService.RequisicoesSimultaneas = 3;
  }
  void TearDown() override {
    WebService.RequisicoesSimultaneas = simultaneasAntes;
    dmNfe->RAVuZEv().SetCalendario(nullptr);
    CicloTesteBase::TearDown();
  }
  static const TCalendarioLeiautes& Calendario() {
    static const TCalendarioLeiautes c = TCalendarioLeiautes::Ler(
        "[NFe Homologacao 2018-08-02]\nPacote = PL_010h_v1.03\nAutorizacaoAssincrona = 0\nFonte = teste\n");
    return c;
  }
  // The authorisation requests the stand-in received: each one's notes' keys.
  std::vector<std::vector<std::string>> PedidosDeAutorizacao() {
    std::vector<std::vector<std::string>> pedidos;
    for (const auto& r : autoridade.Servidor().Requests()) {
      if (r.Path.find("NfeAutorizacao") == std::string::npos) continue;
      EXPECT_NE(r.Body.find("<indSinc>1</indSinc>"), std::string::npos);
      std::vector<std::string> chaves;
      static const std::regex id("Id=\"NFe(\\d{44})\"");
      for (auto m = std::sregex_iterator(r.Body.begin(), r.Body.end(), id); m != std::sregex_iterator(); ++m)
        chaves.push_back((*m)[1]);
      pedidos.push_back(chaves);
    }
    return pedidos;
  }
  int simultaneasAntes = 0;
};

// Seven notes of one pass: seven synchronous requests of one note each, sent three at once over
// three kept-alive connections, every note authorised once and stored with its protocol.
TEST_F(CicloSincronoTest, CadaNotaNoSeuPedidoSincrono) {
  std::vector<int> largadas = LargarSeguidas(5001, 7);
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  const auto pedidos = PedidosDeAutorizacao();
  ASSERT_EQ(pedidos.size(), 7u);
  std::set<std::string> chaves;
  for (const auto& p : pedidos) {
    ASSERT_EQ(p.size(), 1u);
    chaves.insert(p[0]);
  }
  EXPECT_EQ(chaves.size(), 7u);
  EXPECT_LE(autoridade.ConexoesDeAutorizacao(), 3u);
  ConferirTodasAutorizadas(largadas);
  // The cycle's summary counts every note the authority answered.
  EXPECT_EQ(ResumoDoCiclo().Enviadas, 7);
  EXPECT_EQ(ResumoDoCiclo().Autorizadas, 7);
  // Each request carried its note byte for byte as the pass signed and stored it: the processed
  // note stored holds the very NFe element sent.
  std::map<std::string, std::string> processadas;
  for (const auto& [numero, g] : Guardadas()) processadas[g.Chave] = g.FileXml;
  for (const auto& r : autoridade.Servidor().Requests()) {
    if (r.Path.find("NfeAutorizacao") == std::string::npos) continue;
    const std::size_t inicio = r.Body.find("<NFe ");
    const std::size_t fim = r.Body.find("</NFe>");
    ASSERT_TRUE(inicio != std::string::npos && fim != std::string::npos) << r.Body;
    const std::string nfe = r.Body.substr(inicio, fim + 6 - inicio);
    const std::size_t id = nfe.find("Id=\"NFe");
    ASSERT_NE(id, std::string::npos);
    const std::string chave = nfe.substr(id + 7, 44);
    ASSERT_EQ(processadas.count(chave), 1u) << chave;
    EXPECT_NE(processadas[chave].find(nfe), std::string::npos) << chave;
  }
}

// The fourth request of the pass fails: the other notes are authorised and stored, the failed
// one keeps its batch and is consulted at the next pass, then sent again and authorised; no
// note is sent twice after its authorisation.
TEST_F(CicloSincronoTest, OPedidoQueFalhaNaoPerdeNada) {
  autoridade.FalharAutorizacao(4);
  std::vector<int> largadas = LargarSeguidas(6001, 6);
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  EXPECT_EQ(PedidosDeAutorizacao().size(), 6u) << ::tarvo::teste::ReadFile(Emitente.HomologacaoEntrada + "ERROS/ListaDeErros.txt");
  EXPECT_EQ(autoridade.Autorizadas().size(), 5u);
  // The failed request is no note sent.
  EXPECT_EQ(ResumoDoCiclo().Enviadas, 5);
  {
    const auto guardadas = Guardadas();
    ASSERT_EQ(guardadas.size(), 6u);
    int comProtocolo = 0;
    for (const auto& [numero, g] : guardadas) comProtocolo += !g.NProt.empty();
    EXPECT_EQ(comProtocolo, 5);
  }
  for (int i = 0; i < 3; ++i) {
    ciclo->Executar();
    ASSERT_EQ(ciclo->UltimoErro(), "");
  }
  ConferirTodasAutorizadas(largadas);
  EXPECT_EQ(autoridade.Duplicadas(), 0);
}

// Two passes (fifty notes, then three): the first pass's requests are still the cycle's own when
// the second pass looks for notes whose answer was lost, and are not taken for such (no note
// consulted, none sent twice); the second pass's answers are stored and settled as the cycle's
// passes end, so that one cycle leaves every note authorised.
TEST_F(CicloSincronoTest, TheRequestsOfOnePassGoOnWhileTheNextRunsAndTheCycleEndsWithEveryAnswerStored) {
  std::vector<int> largadas = LargarSeguidas(7001, 53);
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  EXPECT_EQ(PedidosDeAutorizacao().size(), 53u);
  int consultas = 0;
  for (const auto& r : autoridade.Servidor().Requests()) consultas += r.Path.find("NfeConsultaProtocolo") != std::string::npos;
  EXPECT_EQ(consultas, 0);
  EXPECT_EQ(autoridade.Duplicadas(), 0);
  ConferirTodasAutorizadas(largadas);
}

// The requests of two passes on their way at once share one pool of senders: never more
// connections, nor requests at once, than the settings allow (three); and once the settings
// allow two, the next cycle's requests keep to two.
TEST_F(CicloSincronoTest, ThePassesOnTheirWayShareOnePoolOfSendersBoundedByTheSettings) {
  // Each answer held back, so that the requests of a pass are still on their way when the next
  // pass sends its own.
  autoridade.Esperar(40);
  std::vector<int> largadas = LargarSeguidas(8001, 56);
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  EXPECT_EQ(PedidosDeAutorizacao().size(), 56u);
  EXPECT_LE(autoridade.ConexoesDeAutorizacao(), 3u);
  const std::vector<int> primeiro = autoridade.AutorizacoesSimultaneas();
  ASSERT_EQ(primeiro.size(), 56u);
  EXPECT_EQ(*std::max_element(primeiro.begin(), primeiro.end()), 3);

  WebService.RequisicoesSimultaneas = 2;
  for (int i = 0; i < 8; ++i) {
    largadas.push_back(8101 + i);
    Largar(largadas.back());
  }
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  const std::vector<int> segundo = autoridade.AutorizacoesSimultaneas();
  ASSERT_EQ(segundo.size(), 64u);
  EXPECT_EQ(*std::max_element(segundo.begin() + 56, segundo.end()), 2);
  EXPECT_EQ(autoridade.Duplicadas(), 0);
  ConferirTodasAutorizadas(largadas);
}

// The ERP holds one note's row while the synchronous answers come: the other note is settled as
// its answer is stored, the held one's answer is stored all the same and its batch left open, and
// once the ERP lets go the next cycle settles it from that stored answer: no consultation, no
// second request, one authorisation each.
TEST_F(CicloSincronoTest, ANoteHeldByTheErpAsItsAnswerComesIsSettledFromTheStoredAnswerOnceLetGo) {
  struct TEsperaPadrao {
    ~TEsperaPadrao() { DefinirEsperaTrava(kEsperaTravaPadrao); }
  } esperaPadrao;
  DefinirEsperaTrava(1);
  autoridade.Esperar(1500);
  Largar(9001);
  Largar(9002);
  // Once the note's batch is reserved (its request on its way), the ERP takes its row.
  teste::TErpSegurandoNota erp(DmConnect->dbxConexao, "ErpTravaNaResposta", 9001, [](TConexao& c) {
    for (const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);;) {
      c.IniciarTransacao();
      TComando q(c, "SELECT NREC FROM NOTA WHERE NUMERO = 9001 AND NREC IS NOT NULL AND NREC <> ''");
      q.Executar();
      const bool reservada = q.Query().next();
      q.Query().finish();
      c.Commit();
      if (reservada) return;
      if (std::chrono::steady_clock::now() > limite) throw std::runtime_error("the note was never reserved");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  ASSERT_EQ(erp.AguardarTravada(), "");
  {
    const auto g = Guardadas();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FALSE(g.at(9002).NProt.empty()) << g.at(9002).Historia;
    EXPECT_TRUE(g.at(9001).NProt.empty()) << g.at(9001).Historia;
    EXPECT_EQ(g.at(9001).Historia, "10");
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, "SELECT L.TARVO_DH, L.RET_PROTOCOLO FROM LOTE L JOIN NOTA N ON L.ALOTE = CAST(N.NREC AS INTEGER) "
                      "WHERE N.NUMERO = 9001");
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_NE(q.value(1).toString().indexOf("<protNFe"), -1);
    q.finish();
  }
  erp.Soltar();
  autoridade.Esperar(0);
  ciclo->Executar();
  ASSERT_EQ(ciclo->UltimoErro(), "");
  EXPECT_EQ(PedidosDeAutorizacao().size(), 2u);
  int consultas = 0;
  for (const auto& r : autoridade.Servidor().Requests()) consultas += r.Path.find("NfeConsultaProtocolo") != std::string::npos;
  EXPECT_EQ(consultas, 0);
  ConferirTodasAutorizadas({9001, 9002});
}

}  // namespace
}  // namespace tarvo
