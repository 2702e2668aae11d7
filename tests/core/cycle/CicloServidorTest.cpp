// The cycle on the database as it is shared: the ERP's transactions beside it (a lock it never
// lets go of, and the stand-in ERP program working for the whole run), a server that goes away
// in the middle of a pass, and a second instance of the program on the same database and
// folders. Nothing may be lost or doubled: every note dropped is stored once and authorised
// once, its history and its return line say what the database recorded, and no entry file goes
// without its note committed. All but the first need a server, and run in the tests' run
// against one (TARVO_TESTE_BANCO=servidor).
#include "core/support/CicloTeste.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "core/persistence/Conexao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/TransacaoFirebird.h"
#include "core/persistence/TravaCiclo.h"
#include "core/support/ConexaoDoErp.h"
#include "core/support/ProcessoFilho.h"
#include "support/Processo.h"
#include "support/ServidorFirebird.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using ciclo_teste::ConfigurarPrograma;
namespace fs = std::filesystem;

#define EXIGIR_SERVIDOR()                                                                                       \
  if (!::tarvo::teste::ServidorDosTestes()) {                                                                   \
    GTEST_SKIP() << "needs a Firebird server: ./test runs it again through one (TARVO_TESTE_BANCO=servidor)"; \
  }                                                                                                             \
  static_assert(true)

int Numero(const char* variavel, int padrao) {
  const char* v = std::getenv(variavel);
  return v && *v ? std::atoi(v) : padrao;
}

class CicloServidorTest : public ciclo_teste::CicloTesteBase {
protected:
  void TearDown() override {
    DefinirEsperaTrava(kEsperaTravaPadrao);
    // A test that failed with the server away does not leave it so for the next.
    if (teste::TServidorFirebird* s = teste::ServidorDosTestes(); s && !s->Ativo()) s->Iniciar();
    CicloTesteBase::TearDown();
  }
  std::vector<std::string> Entrada() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(Emitente.HomologacaoEntrada))
      if (e.is_regular_file()) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }
  // Cycles until every note dropped is authorised and the folder is empty (or the limit).
  void AteOFim(const std::vector<int>& largadas, int ciclos = 20) {
    if (!ciclo) ciclo = std::make_unique<TCicloEnvio>();
    for (int i = 0; i < ciclos; ++i) {
      ciclo->Executar();
      ASSERT_EQ(ciclo->UltimoErro(), "");
      if (!Entrada().empty()) continue;
      const auto g = Guardadas();
      if (g.size() == largadas.size() &&
          std::all_of(g.begin(), g.end(), [](const auto& n) { return n.second.Status == 25; }))
        return;
    }
  }
  // Every note once, authorised once and sent once, its history whole, its return line its last
  // status, and nothing left in the folder.
  void ConferirFinal(const std::vector<int>& largadas) {
    ConferirTodasAutorizadas(largadas);
    const auto guardadas = Guardadas();
    for (const auto& [numero, g] : guardadas) {
      SCOPED_TRACE("note " + std::to_string(numero));
      EXPECT_TRUE(g.Historia.starts_with("10")) << g.Historia;
      EXPECT_TRUE(g.Historia.ends_with("25")) << g.Historia;
    }
    const auto autorizadas = autoridade.Autorizadas();
    EXPECT_EQ(autorizadas.size(), largadas.size());
    for (const auto& [chave, a] : autorizadas) EXPECT_EQ(a.Envios, 1) << chave;
    EXPECT_EQ(autoridade.Duplicadas(), 0);
    // The long runs by hand report from this line.
    std::size_t perdidas = 0, dobradas = 0, reenviadas = 0;
    for (int numero : largadas) {
      const auto g = guardadas.find(numero);
      perdidas += g == guardadas.end() || g->second.Status != 25;
      dobradas += g != guardadas.end() && g->second.Linhas > 1;
    }
    for (const auto& [chave, a] : autorizadas) reenviadas += a.Envios > 1;
    std::cout << "notes dropped " << largadas.size() << ": authorised " << autorizadas.size() << ", lost " << perdidas
              << ", stored twice " << dobradas << ", sent twice " << reenviadas << ", authorised twice "
              << autoridade.Duplicadas() << ", left in the entry folder " << Entrada().size() << "\n";
  }
};

// The ERP holds a stored note's row and never lets go: the cycle is not held by it. The file of
// that note meets the lock on each attempt and stays; the batch that would carry the note waits
// too, whole; the cycle ends by itself, and once the ERP is gone the next cycle takes both notes
// to their end.
TEST_F(CicloServidorTest, AnERPLockHeldForEverDoesNotHoldTheCycle) {
  DefinirEsperaTrava(1);
  Largar(3001);
  bool mais = false;
  LoadTxtDir(mais, false);
  ASSERT_EQ(Guardadas().count(3001), 1u);

  teste::TErpSegurandoNota erp(DmConnect->dbxConexao, "ErpTravaParaSempre", 3001);
  ASSERT_EQ(erp.AguardarTravada(), "");
  Largar(3001);
  Largar(3002);
  ciclo = std::make_unique<TCicloEnvio>();
  const auto inicio = std::chrono::steady_clock::now();
  ciclo->Executar();
  const auto duracao = std::chrono::steady_clock::now() - inicio;
  EXPECT_EQ(ciclo->UltimoErro(), "");
  // Three attempts of one second at the file, three at the batch, and their pauses.
  EXPECT_LT(duracao, 60s);
  EXPECT_EQ(Entrada(), std::vector<std::string>{"nota3001.xml"});
  {
    const auto g = Guardadas();
    ASSERT_EQ(g.count(3002), 1u);
    EXPECT_EQ(g.at(3002).Historia, "10");
    EXPECT_EQ(g.at(3001).Historia, "10");
    EXPECT_TRUE(autoridade.Autorizadas().empty());
  }
  erp.Soltar();
  AteOFim({3001, 3002});
  ConferirFinal({3001, 3002});
}

// The server's process is killed at a random moment of a cycle, again and again: the cycle ends
// with its log line and the status text, keeps its timer, says clearly while the server is away
// that it does not answer, and once it is back the next cycle connects again and goes on. No
// file goes whose transaction did not commit, and no note is lost or doubled.
TEST_F(CicloServidorTest, ALostConnectionEndsThePassAndTheNextOneReconnectsAndGoesOn) {
  EXIGIR_SERVIDOR();
  teste::TServidorFirebird& servidor = *teste::ServidorDosTestes();
  const int rodadas = Numero("TARVO_RODADAS_CONEXAO", 3);
  std::mt19937 sorte(20261216);
  std::vector<int> largadas;
  std::vector<std::string> avisos;
  int concluidos = 0, interrompidos = 0;
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->OnAviso = [&](const std::string& t) { avisos.push_back(t); };
  ciclo->OnConcluido = [&] { ++concluidos; };
  long ultimoCiclo = 500;
  for (int r = 0; r < rodadas; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    for (int i = 0; i < 4; ++i) {
      largadas.push_back(4000 + static_cast<int>(largadas.size()));
      Largar(largadas.back());
    }
    // The kill comes from a thread of its own, at any instant of the cycle, whatever it is
    // doing: in the even rounds a random while after its start, within as long as the last
    // cycle took; in the odd ones once the cycle has reached the authority (its notes stored,
    // their batch on the way) and a random few milliseconds more, so that some rounds always
    // lose the server in the middle of a pass, however fast the machine.
    const bool naAutoridade = r % 2 == 1;
    const auto espera =
        std::chrono::milliseconds(std::uniform_int_distribution<long>(0, naAutoridade ? 20 : ultimoCiclo)(sorte));
    const std::size_t pedidosAntes = autoridade.Servidor().RequestCount();
    std::atomic<bool> fimDoCiclo{false};
    std::thread matador([&] {
      const auto limite = std::chrono::steady_clock::now() + 120s;
      while (naAutoridade && !fimDoCiclo && autoridade.Servidor().RequestCount() == pedidosAntes &&
             std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(1ms);
      const auto momento = std::chrono::steady_clock::now() + espera;
      while (!fimDoCiclo && std::chrono::steady_clock::now() < momento) std::this_thread::sleep_for(1ms);
      if (!fimDoCiclo) servidor.Matar();
    });
    avisos.clear();
    const int concluidosAntes = concluidos;
    const auto inicio = std::chrono::steady_clock::now();
    ciclo->Executar();
    fimDoCiclo = true;
    matador.join();
    if (servidor.Ativo()) {
      // The cycle was over before its moment came.
      ultimoCiclo = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
      servidor.Matar();
    }
    ASSERT_FALSE(servidor.Ativo());
    if (!ciclo->UltimoErro().empty()) {
      ++interrompidos;
      EXPECT_NE(ciclo->UltimoErro().find("banco de dados"), std::string::npos) << ciclo->UltimoErro();
      ASSERT_FALSE(avisos.empty());
      EXPECT_EQ(avisos.back(), "ERRO: " + UmaLinha(ciclo->UltimoErro()));
      EXPECT_EQ(concluidos, concluidosAntes + 1) << "the timer stopped after " << ciclo->UltimoErro();
    }
    // Away: the cycle says so, and its timer goes on.
    ciclo->Executar();
    EXPECT_NE(ciclo->UltimoErro().find("O servidor do banco de dados não respondeu"), std::string::npos)
        << ciclo->UltimoErro();
    EXPECT_EQ(concluidos, concluidosAntes + 2);
    servidor.Iniciar();
    ciclo->Executar();
    EXPECT_EQ(ciclo->UltimoErro(), "");
    ConferirDepoisDoReinicio(largadas);
    if (HasFatalFailure()) return;
  }
  std::cout << "the server was lost inside " << interrompidos << " of " << rodadas << " cycles\n";
  if (rodadas >= 2) {
    EXPECT_GT(interrompidos, 0);
  }
  AteOFim(largadas);
  ConferirFinal(largadas);
}

// The other instance: the cycle beside the parent's, until told to stop; it marks that it met
// the parent's lock.
TEST(CicloServidorFilhoTest, RunsTheCycleBesideAnother) {
  const char* pasta = std::getenv("TARVO_CICLO_PASTA");
  if (!pasta) GTEST_SKIP() << "runs only as the child of the two-instance test";
  nfe::RegistrarConversoesNFe();
  teste::TCaixasGravadas caixas;
  teste::TBancoTeste banco(teste::TBancoTeste::TExistente{}, pasta);
  ConfigurarPrograma(pasta);
  teste::ApontarParaServicos(dmNfe->RAVuZEv(), std::string(pasta) + "/Docs", std::getenv("TARVO_CICLO_SERVICOS"),
                             std::getenv("TARVO_CICLO_PFX"), std::getenv("TARVO_CICLO_SENHA"),
                             std::getenv("TARVO_CICLO_CA"), 30000);
  TCicloEnvio ciclo;
  std::ofstream(std::string(pasta) + "/pronto") << "1";
  while (!fs::exists(std::string(pasta) + "/parar")) {
    ciclo.Executar();
    EXPECT_EQ(ciclo.UltimoErro(), "");
    if (!ciclo.Ocupado().empty()) {
      // Put in place whole: the parent reads the file as soon as it is there, and it is written
      // again at every cycle.
      const std::string ocupado = std::string(pasta) + "/ocupado";
      std::ofstream(ocupado + ".tmp") << ciclo.Ocupado();
      fs::rename(ocupado + ".tmp", ocupado);
    }
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(20ms);
  }
}

// Two instances of the program on one database and one entry folder: while one holds the
// folder the other says so and leaves it alone; side by side, they never store, send or return
// a note twice.
TEST_F(CicloServidorTest, TwoInstancesOnOneDatabaseNeverWorkANoteTwice) {
  EXIGIR_SERVIDOR();
  std::vector<int> largadas = LargarSeguidas(5000, 10);
  TTravaCiclo trava;
  ASSERT_TRUE(trava.Tomar(DmConnect->dbxConexao, ChaveCicloEnvio(2, ""), "estação do teste"));
  const auto& certs = teste::TTestCertificates::Get();
  const std::string raizFilho = teste::NovaPasta("filho-duas-instancias");
  const std::string saida = raizFilho + "/saida.txt";
  teste::TProcessoFilho filho("CicloServidorFilhoTest.RunsTheCycleBesideAnother",
                              {{"TARVO_CICLO_PASTA", banco->Pasta},
                               {"TARVO_CICLO_SERVICOS", pasta.Path("servicos.ini")},
                               {"TARVO_CICLO_PFX", certs.IcpPfx()},
                               {"TARVO_CICLO_SENHA", certs.PfxPassword},
                               {"TARVO_CICLO_CA", certs.CA()}},
                              raizFilho, saida);
  ASSERT_TRUE(filho.Iniciado());
  ASSERT_TRUE(filho.EsperarArquivo(banco->Pasta + "/ocupado")) << teste::ReadFile(saida);
  EXPECT_TRUE(teste::ReadFile(banco->Pasta + "/ocupado").starts_with("O ciclo de envio está em execução em outra estação (estação do teste, "))
      << teste::ReadFile(banco->Pasta + "/ocupado");
  EXPECT_TRUE(teste::ReadFile(banco->Pasta + "/ocupado").ends_with("): esta estação não processa a pasta de entrada enquanto isso"))
      << teste::ReadFile(banco->Pasta + "/ocupado");
  EXPECT_EQ(Entrada().size(), largadas.size());
  EXPECT_TRUE(Guardadas().empty());
  trava.Soltar();

  // Side by side now, with more notes dropped meanwhile.
  ciclo = std::make_unique<TCicloEnvio>();
  int ocupados = 0;
  for (int i = 0; i < 40; ++i) {
    if (i == 5) {
      for (int j = 0; j < 10; ++j) {
        largadas.push_back(5100 + j);
        Largar(largadas.back());
      }
    }
    ciclo->Executar();
    ASSERT_EQ(ciclo->UltimoErro(), "");
    ocupados += !ciclo->Ocupado().empty();
    std::this_thread::sleep_for(30ms);
    if (i > 5 && Entrada().empty() && autoridade.Autorizadas().size() == largadas.size()) break;
  }
  std::ofstream(banco->Pasta + "/parar") << "1";
  filho.EsperarFim();
  EXPECT_NE(teste::ReadFile(saida).find("[  PASSED  ] 1 test."), std::string::npos) << teste::ReadFile(saida);
  SCOPED_TRACE("cycles of the parent that met the child's lock: " + std::to_string(ocupados));
  AteOFim(largadas);
  ConferirFinal(largadas);
}

// The stand-in ERP works beside the cycle for the whole run, with a login of its own holding
// only the rights the README names, while the notes keep coming: every note is stored once,
// returned once, authorised once, with its whole history. TARVO_SOAK_NOTAS sets how many (the
// run of ./test takes a short one; the soak proper is 2,000).
TEST_F(CicloServidorTest, TheStandInERPWorksBesideTheCycleAndEveryNoteGoesOnce) {
  EXIGIR_SERVIDOR();
  teste::TServidorFirebird& servidor = *teste::ServidorDosTestes();
  const int notas = Numero("TARVO_SOAK_NOTAS", 60);
  const std::string senhaErp = "erp-" + std::to_string(::getpid());
  // The ERP's own login, with the least rights it needs (README, "The ERP's database user").
  servidor.Isql(banco->Arquivo,
                "CREATE OR ALTER USER TARVO_ERP PASSWORD '" + senhaErp + "' USING PLUGIN Srp;\n"
                "GRANT SELECT ON NOTA TO TARVO_ERP;\nGRANT SELECT ON NOTALOG TO TARVO_ERP;\n"
                "GRANT SELECT ON LOTE TO TARVO_ERP;\nGRANT SELECT ON STATUS TO TARVO_ERP;\n"
                "GRANT UPDATE (USULOGIN) ON NOTA TO TARVO_ERP;\n"
                "GRANT SELECT, INSERT, UPDATE, DELETE ON FILAPROCESSAMENTO TO TARVO_ERP;\n"
                "GRANT SELECT, INSERT, UPDATE, DELETE ON CADEMAIL TO TARVO_ERP;\n"
                "GRANT USAGE ON SEQUENCE GEN_FILAPROCESSAMENTO_ID TO TARVO_ERP;\nCOMMIT;\n");
  const std::string estatisticas = pasta.Path("erp.txt");
  // Told to stop by a file (the client library takes SIGTERM for itself and drops the
  // connection); killed by its pid if it does not, the test failing or not.
  struct TErp {
    pid_t Pid = 0;
    std::string Parar;
    int Terminar() {
      if (Pid <= 0) return -1;
      std::ofstream(Parar) << "1";
      const int r = teste::EsperarProcesso(Pid);
      Pid = 0;
      return r;
    }
    ~TErp() {
      if (Pid > 0) teste::EncerrarProcesso(Pid);
    }
  } erp;
  erp.Parar = estatisticas + ".parar";
  ::setenv("TARVO_ERP_SENHA", senhaErp.c_str(), 1);
  erp.Pid = teste::IniciarProcesso({teste::BinaryDir() + "/tests/tarvo_erp_standin", servidor.CaminhoServidor(banco->Arquivo),
                                    "TARVO_ERP", "3600", estatisticas, "200"},
                                   pasta.Path("erp.out"));
  ::unsetenv("TARVO_ERP_SENHA");
  std::vector<int> largadas;
  ciclo = std::make_unique<TCicloEnvio>();
  const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(std::max(10, notas / 20));
  int tentativas = 0;
  while (std::chrono::steady_clock::now() < limite) {
    for (int i = 0; i < 25 && static_cast<int>(largadas.size()) < notas; ++i) {
      largadas.push_back(10000 + static_cast<int>(largadas.size()));
      Largar(largadas.back());
    }
    ciclo->Executar();
    ASSERT_EQ(ciclo->UltimoErro(), "");
    if (static_cast<int>(largadas.size()) == notas && Entrada().empty() &&
        autoridade.Autorizadas().size() == largadas.size() && ++tentativas > 1)
      break;
  }
  EXPECT_EQ(erp.Terminar(), 0);
  std::cout << "the stand-in ERP beside " << notas << " notes: " << StringReplace(teste::ReadFile(estatisticas), "\n", " ") << "\n";
  const std::string feito = teste::ReadFile(estatisticas);
  SCOPED_TRACE(feito + teste::ReadFile(pasta.Path("erp.out")));
  EXPECT_NE(feito.find("insercoes="), std::string::npos);
  EXPECT_EQ(feito.find("insercoes=0\n"), std::string::npos);
  EXPECT_EQ(feito.find("leituras=0\n"), std::string::npos);
  EXPECT_EQ(feito.find("travas=0\n"), std::string::npos);
  EXPECT_NE(feito.find("erros=0\n"), std::string::npos);
  AteOFim(largadas);
  ConferirFinal(largadas);
}

}  // namespace
}  // namespace tarvo
