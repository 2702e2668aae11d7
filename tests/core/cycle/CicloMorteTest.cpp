// A process running the send window's cycle against the stand-in authority is killed (SIGKILL)
// at random moments while the ERP keeps dropping notes; after each kill the program starts over
// the same database and folders. Nothing may be lost or doubled: every note dropped is stored
// once and authorised once, its history has one authorisation, its return line and archive
// copy say what the database recorded, and no entry file disappears unstored.
#include "core/support/CicloTeste.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/CicloEnvio.h"
#include "core/cycle/EnvioNotas.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/AutoridadeStandIn.h"
#include "core/support/ProcessoFilho.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using ciclo_teste::ConfigurarPrograma;
using tarvo::nfe::RegistrarConversoesNFe;

// The child: the cycle, again and again, until it is killed.
TEST(CicloMorteFilhoTest, RunsTheCycleUntilKilled) {
  const char* pasta = std::getenv("TARVO_CICLO_PASTA");
  if (!pasta) GTEST_SKIP() << "runs only as the child of the cycle's kill test";
  RegistrarConversoesNFe();
  ::tarvo::teste::TCaixasGravadas caixas;
  ::tarvo::teste::TBancoTeste banco(::tarvo::teste::TBancoTeste::TExistente{}, pasta);
  ASSERT_TRUE(DmConnect->dbxConexao.Aberta());
  ConfigurarPrograma(pasta);
  ::tarvo::teste::ApontarParaServicos(dmNfe->RAVuZEv(), std::string(pasta) + "/Docs", std::getenv("TARVO_CICLO_SERVICOS"),
                                      std::getenv("TARVO_CICLO_PFX"), std::getenv("TARVO_CICLO_SENHA"),
                                      std::getenv("TARVO_CICLO_CA"), 30000);
  // Asked to, the child issues after the end of asynchronous authorisation: each note in its
  // own synchronous request.
  if (std::getenv("TARVO_CICLO_SINCRONO")) {
    static const TCalendarioLeiautes sincrono = TCalendarioLeiautes::Ler(
        "[NFe Homologacao 2018-08-02]\nPacote = PL_010h_v1.03\nAutorizacaoAssincrona = 0\nFonte = teste\n");
    dmNfe->RAVuZEv().SetCalendario(&sincrono);
  }
  // Asked to, the child kills itself at the n-th step of a durable write whose file names the
  // text given ("text|step|n"): a kill at a chosen point of the road. With three parts more
  // ("...|text|step|m"), the steps are counted only once the other step was seen m times: a
  // point that follows another, however many commits the road took before it.
  if (const char* ponto = std::getenv("TARVO_CICLO_MORTE_EM")) {
    const std::vector<std::string> partes = Split(ponto, '|');
    ASSERT_TRUE(partes.size() == 3u || partes.size() == 6u) << ponto;
    // Asked from the thread that flushes a commit's files too.
    auto vistas = std::make_shared<std::atomic<int>>(0);
    auto antes = std::make_shared<std::atomic<int>>(0);
    const int n = std::stoi(partes[2]);
    const int m = partes.size() == 6u ? std::stoi(partes[5]) : 0;
    DefinirFalhaGravacao([partes, n, m, vistas, antes](const std::string& arquivo, const std::string& etapa) {
      if (m > 0 && etapa == partes[4] && arquivo.find(partes[3]) != std::string::npos) ++*antes;
      if (*antes >= m && etapa == partes[1] && arquivo.find(partes[0]) != std::string::npos && ++*vistas == n)
        ::raise(SIGKILL);
      return 0;
    });
  }
  TCicloEnvio ciclo;
  std::ofstream(std::string(pasta) + "/pronto") << "1";
  for (;;) {
    ciclo.Executar();
    ASSERT_EQ(ciclo.UltimoErro(), "");
    QCoreApplication::processEvents();
  }
}

class CicloMorteTest : public ciclo_teste::CicloTesteBase {};

TEST_F(CicloMorteTest, AfterEachKillEveryNoteIsStoredAndAuthorisedExactlyOnce) {
  const char* pedidas = std::getenv("TARVO_RODADAS_MORTE");
  const int rodadas = pedidas ? std::atoi(pedidas) : 50;
  const std::string raizFilho = ::tarvo::teste::NovaPasta("filho-ciclo");
  const std::string saida = raizFilho + "/saida.txt";
  const std::string pronto = banco->Pasta + "/pronto";
  const auto& certs = ::tarvo::teste::TTestCertificates::Get();
  const std::vector<std::pair<std::string, std::string>> variaveis = {
      {"TARVO_CICLO_PASTA", banco->Pasta},    {"TARVO_CICLO_SERVICOS", pasta.Path("servicos.ini")},
      {"TARVO_CICLO_PFX", certs.IcpPfx()},    {"TARVO_CICLO_SENHA", certs.PfxPassword},
      {"TARVO_CICLO_CA", certs.CA()}};

  // The kill comes at once or after the round's notes were authorised (their answer then may
  // or may not be stored), and a random while more: where it lands follows the child's
  // progress, however slow the machine.
  std::mt19937 sorte(20261215);
  std::uniform_int_distribution<int> chamadas(0, 1);
  std::uniform_int_distribution<int> espera(0, 400);
  std::vector<int> largadas;
  std::size_t autorizadasNasRodadas = 0;
  for (int r = 0; r < rodadas; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    for (int i = 0; i < 2; ++i) {
      largadas.push_back(1000 + static_cast<int>(largadas.size()));
      Largar(largadas.back());
    }
    banco->Fechar();
    fs::remove(pronto);
    const int apos = chamadas(sorte);
    const std::size_t alvo = autoridade.Servidor().RequestCount() + static_cast<std::size_t>(apos);
    {
      ::tarvo::teste::TProcessoFilho filho("CicloMorteFilhoTest.RunsTheCycleUntilKilled", variaveis, raizFilho, saida);
      ASSERT_TRUE(filho.Iniciado());
      ASSERT_TRUE(filho.EsperarArquivo(pronto)) << "the child did not start: " << ::tarvo::teste::ReadFile(saida);
      // Two new notes are always sent: the count is reached (the wide limit only keeps a child
      // that stopped calling from hanging the test).
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(180);
      while (autoridade.Servidor().RequestCount() < alvo && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // The first call of a round may be the consultation of a note the last round left: what
      // comes between it and the batch (reading, signing, storing) can take longer than the
      // pause on a busy machine, so the kill waits for the round's notes to be authorised.
      while (apos > 0 && autoridade.Autorizadas().size() < autorizadasNasRodadas + 2 &&
             std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(espera(sorte)));
      ASSERT_TRUE(filho.Matar()) << "the child ended by itself: " << ::tarvo::teste::ReadFile(saida);
    }
    fs::remove(saida);
    banco->Abrir();
    Abrir();
    ConferirDepoisDoReinicio(largadas);
    if (HasFatalFailure()) return;
    autorizadasNasRodadas = autoridade.Autorizadas().size();
  }
  // The kills met the road in its course, not only the child's start.
  EXPECT_GT(autorizadasNasRodadas, largadas.size() / 4);

  // Left alone at last, the program takes every note to its end.
  ciclo = std::make_unique<TCicloEnvio>();
  for (int i = 0; i < 5; ++i) {
    ciclo->Executar();
    ASSERT_EQ(ciclo->UltimoErro(), "");
  }
  ConferirTodasAutorizadas(largadas);
  const auto autorizadas = autoridade.Autorizadas();
  EXPECT_EQ(autorizadas.size(), largadas.size());
  for (const auto& [chave, a] : autorizadas) EXPECT_EQ(a.Envios, 1) << chave;
}

// Killed at the chosen points of a group's road: at its commit (the mark of its return lines),
// during the flushes of its return lines (after the commit, before its entry files go), and
// during the flushes of a batch return. After each, every entry file is stored once or still
// waiting, and every return line says what the database recorded.
// Not one of the random kill test's rounds: it runs beside the other tests.
class CicloMorteGrupoTest : public CicloMorteTest {
protected:
  // Runs the cycle in a child over the database until the child kills itself at the point
  // ("text|step|n"); the database is open again afterwards. mais: the child's other variables.
  void MatarNoPonto(const std::string& raizFilho, const char* ponto,
                    const std::vector<std::pair<std::string, std::string>>& mais = {}) {
    const auto& certs = ::tarvo::teste::TTestCertificates::Get();
    const std::string saida = raizFilho + "/saida.txt";
    banco->Fechar();
    {
      std::vector<std::pair<std::string, std::string>> variaveis = {{"TARVO_CICLO_PASTA", banco->Pasta},
                                                                    {"TARVO_CICLO_SERVICOS", pasta.Path("servicos.ini")},
                                                                    {"TARVO_CICLO_PFX", certs.IcpPfx()},
                                                                    {"TARVO_CICLO_SENHA", certs.PfxPassword},
                                                                    {"TARVO_CICLO_CA", certs.CA()},
                                                                    {"TARVO_CICLO_MORTE_EM", ponto}};
      variaveis.insert(variaveis.end(), mais.begin(), mais.end());
      ::tarvo::teste::TProcessoFilho filho("CicloMorteFilhoTest.RunsTheCycleUntilKilled", variaveis, raizFilho, saida);
      ASSERT_TRUE(filho.Iniciado());
      ASSERT_TRUE(filho.EsperarFim()) << "the child did not die at the point: " << ::tarvo::teste::ReadFile(saida);
    }
    fs::remove(saida);
    banco->Abrir();
    Abrir();
  }
  // Left alone at last, the program takes every note to its end.
  void LevarAteOFim(const std::vector<int>& largadas) {
    ciclo = std::make_unique<TCicloEnvio>();
    for (int i = 0; i < 5; ++i) {
      ciclo->Executar();
      ASSERT_EQ(ciclo->UltimoErro(), "");
    }
    ConferirTodasAutorizadas(largadas);
  }
  int Contar(const std::string& sql) {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, sql);
    const int n = q.next() ? q.value(0).toInt() : -1;
    q.finish();
    return n;
  }
  // Killed at the commit that stores the answers of the notes' requests with the protocols they
  // brought, once the authority authorised every note: each note stays stored and marked as
  // sent, without protocol, and no batch record holds anything of an exchange, neither the
  // request nor the receipt nor the answer. After the restart each note is consulted by its key,
  // never sent again, and settled with the authority's protocol.
  void ConferirRespostasPerdidas(const std::vector<int>& largadas) {
    EXPECT_EQ(autoridade.Autorizadas().size(), largadas.size());
    const auto guardadas = Guardadas();
    ASSERT_EQ(guardadas.size(), largadas.size());
    for (const auto& [numero, g] : guardadas) {
      SCOPED_TRACE("note " + std::to_string(numero));
      EXPECT_EQ(g.NProt, "") << g.Historia;
      EXPECT_EQ(g.Status, 10) << g.Historia;
    }
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM NOTA WHERE NREC IS NULL OR NREC = ''"), 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM LOTE WHERE ENV_LOTE IS NOT NULL OR NREC IS NOT NULL OR RET_PROTOCOLO IS NOT NULL"), 0);
    ConferirDepoisDoReinicio(largadas);
    if (HasFatalFailure()) return;

    LevarAteOFim(largadas);
    if (HasFatalFailure()) return;
    for (const auto& [chave, a] : autoridade.Autorizadas()) EXPECT_EQ(a.Envios, 1) << chave;
  }
};

TEST_F(CicloMorteGrupoTest, AKillAtEachPointOfAGroupLosesAndDoublesNothing) {
  struct TCaso {
    const char* Nome;
    const char* Ponto;
    bool NadaGuardado;  // the kill leaves nothing of the files dropped in the database
  } const casos[] = {
      {"at the commit", "retornos-pendentes/|criação|1", true},
      {"during the flushes of the group's return lines", "/retorno/|troca|2", false},
      {"during the flushes of the batch return", "/nfe_saida/|troca|2", false},
  };
  const std::string raizFilho = ::tarvo::teste::NovaPasta("filho-ciclo-grupo");
  std::vector<int> largadas;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    for (int i = 0; i < 3; ++i) {
      largadas.push_back(2000 + static_cast<int>(largadas.size()));
      Largar(largadas.back());
    }
    MatarNoPonto(raizFilho, c.Ponto);
    if (HasFatalFailure()) return;
    if (c.NadaGuardado) {
      EXPECT_EQ(Guardadas().size(), 0u);
    }
    ConferirDepoisDoReinicio(largadas);
    if (HasFatalFailure()) return;
  }
  LevarAteOFim(largadas);
}

// Killed at the commit that stores a batch's exchange with the protocols it brought (the mark
// of that commit's return lines; one note, so that its storing took one commit and one mark
// before it), once the authority authorised the batch: the note stays stored and marked as sent
// in the batch, and nothing of the exchange is stored, neither the request nor the receipt nor
// the answer, so the note holds no protocol. After the restart it is consulted by its key,
// never sent again, and settled with the authority's protocol.
TEST_F(CicloMorteGrupoTest, AKillAtTheCommitOfABatchsAnswerLeavesItsNotesToBeConsultedNotSentAgain) {
  const std::vector<int> largadas = {3000};
  Largar(largadas.front());
  MatarNoPonto(::tarvo::teste::NovaPasta("filho-ciclo-resposta"), "retornos-pendentes/|criação|2");
  if (HasFatalFailure()) return;
  ConferirRespostasPerdidas(largadas);
}

// The same on the synchronous road (two notes, each in its own synchronous request and its own
// batch record), killed at the commit that stores the answers of the pass's requests with their
// settling (the mark of its return lines, the first after the return lines of both notes'
// storing were put in place, whether their storing took one commit or two): the answers and
// their settling are committed together or not at all, and each note is marked with its own
// batch, whose record holds nothing of the exchange.
TEST_F(CicloMorteGrupoTest, AKillAtTheCommitOfTheSynchronousAnswersLeavesTheirNotesToBeConsultedNotSentAgain) {
  const std::vector<int> largadas = {3100, 3101};
  for (int numero : largadas) Largar(numero);
  MatarNoPonto(::tarvo::teste::NovaPasta("filho-ciclo-sincrono"), "retornos-pendentes/|criação|1|/retorno/|troca|2",
               {{"TARVO_CICLO_SINCRONO", "1"}});
  if (HasFatalFailure()) return;
  EXPECT_EQ(Contar("SELECT COUNT(DISTINCT NREC) FROM NOTA"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LOTE L WHERE EXISTS (SELECT 1 FROM NOTA N WHERE N.NREC = "
                   "CAST(L.ALOTE AS VARCHAR(20)))"),
            2);
  ConferirRespostasPerdidas(largadas);
}

// Killed while the return line of the group that stored the note is flushed, right after the
// group's commit (one note, so that its group is the pass's last): the commit that stored the
// note also set the batch it goes in, so the note holds its batch number and that batch's record
// is there, whether its request went before the kill or not. After the restart the note is
// consulted by its key before it goes again, and authorised once.
TEST_F(CicloMorteGrupoTest, AKillRightAfterTheGroupsCommitFindsTheStoredNoteMarkedWithItsBatch) {
  const std::vector<int> largadas = {4000};
  Largar(largadas.front());
  MatarNoPonto(::tarvo::teste::NovaPasta("filho-ciclo-lote"), "/retorno/|troca|1");
  if (HasFatalFailure()) return;
  ASSERT_EQ(Guardadas().size(), largadas.size());
  {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, "SELECT N.NREC, (SELECT COUNT(*) FROM LOTE L WHERE CAST(L.ALOTE AS VARCHAR(20)) = N.NREC) FROM NOTA N");
    ASSERT_TRUE(q.next());
    EXPECT_NE(Trim(DeQString(q.value(0).toString())), "");
    EXPECT_EQ(q.value(1).toInt(), 1);
  }
  ConferirDepoisDoReinicio(largadas);
  if (HasFatalFailure()) return;

  LevarAteOFim(largadas);
  if (HasFatalFailure()) return;
  for (const auto& [chave, a] : autoridade.Autorizadas()) EXPECT_EQ(a.Envios, 1) << chave;
}

}  // namespace
}  // namespace tarvo
