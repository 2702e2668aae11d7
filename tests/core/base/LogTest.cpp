#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/DateTime.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

static_assert(noexcept(GravarLog(1, std::string())), "a log that fails must not raise");

// The temporary folder (where the log lives) moved to a folder of the test, and the log on,
// for the test's length.
class LogTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    FTmpDir = tmp ? tmp : "";
    FPasta = teste::NovaPasta("log");
    ::setenv("TMPDIR", FPasta.c_str(), 1);
    FAccountLog = Geral.AccountLog;
    Geral.AccountLog = -1;
  }
  void TearDown() override {
    Geral.AccountLog = FAccountLog;
    Geral.PastaLog.clear();
    Geral.DiasLog = 30;
    ::setenv("TMPDIR", FTmpDir.c_str(), 1);
  }
  std::string FTmpDir, FPasta;
  int FAccountLog = 0;
};

std::size_t Ocorrencias(const std::string& texto, const std::string& parte) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Both ways a log fails that root cannot step around either: the log's folder cannot be made
// (a file stands in its place), and the day's file takes no more bytes (it leads to /dev/full).
// The work goes on, the line's text reaches no one, and once the folder is sound again the log
// writes as before.
TEST_F(LogTest, LogQueNaoPodeSerGravadoNaoInterrompeOTrabalho) {
  const std::string pasta = FPasta + "/Tarvo_Log";
  const std::string segredo = "senha=s3gr3d0";
  testing::internal::CaptureStderr();

  std::ofstream(pasta) << "no lugar da pasta";
  EXPECT_NO_THROW(GravarLog(1, "pasta impedida " + segredo));
  EXPECT_NO_THROW(GravarLog(2, "de novo " + segredo));
  DescarregarLog();

  fs::remove(pasta);
  fs::create_directory(pasta);
  const std::string arquivo = ArquivoLogDoDia();
  fs::create_symlink("/dev/full", arquivo);
  EXPECT_NO_THROW(GravarLog(3, "disco cheio " + segredo));
  DescarregarLog();

  const std::string erros = testing::internal::GetCapturedStderr();
  EXPECT_EQ(erros.find(segredo), std::string::npos) << erros;
  EXPECT_LE(Ocorrencias(erros, "log de atividades"), 1u) << erros;

  fs::remove(arquivo);
  GravarLog(1, "de volta");
  DescarregarLog();
  std::ifstream in(arquivo, std::ios::binary);
  const std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(texto.find(";I;de volta\r\n"), std::string::npos) << texto;
}

// The folder the settings name holds the log, made with its parents; a new day's file takes
// away the files of the days beyond DiasLog, and nothing else of the folder.
TEST_F(LogTest, PastaDasConfiguracoesGuardaOsDiasPedidos) {
  Geral.PastaLog = FPasta + "/dados/log/";
  Geral.DiasLog = 10;
  const std::string pasta = FPasta + "/dados/log";
  fs::create_directories(pasta);
  const std::string antigo = pasta + "/Tarvo_" + FormatDateTime("yyyymmdd", Now() - 11) + ".log";
  const std::string recente = pasta + "/Tarvo_" + FormatDateTime("yyyymmdd", Now() - 9) + ".log";
  for (const std::string& f : {antigo, recente, pasta + "/Tarvo_2000.log", pasta + "/outro.txt"}) std::ofstream(f) << "x";

  GravarLog(2, "Chamando LoadTxtDir");
  EXPECT_EQ(ArquivoLogDoDia(), pasta + "/Tarvo_" + FormatDateTime("yyyymmdd", Now()) + ".log");
  EXPECT_TRUE(fs::is_regular_file(ArquivoLogDoDia()));
  EXPECT_FALSE(fs::exists(antigo));
  EXPECT_TRUE(fs::exists(recente));
  EXPECT_TRUE(fs::exists(pasta + "/Tarvo_2000.log"));
  EXPECT_TRUE(fs::exists(pasta + "/outro.txt"));

  // With 0 days every file stays.
  Geral.DiasLog = 0;
  fs::remove(ArquivoLogDoDia());
  std::ofstream(antigo) << "x";
  GravarLog(2, "de novo");
  DescarregarLog();
  EXPECT_TRUE(fs::exists(antigo));
}

// The lines' clock: a fixed day, its seconds moved on by the test.
int SegundosDoRelogio = 0;
TDateTime RelogioDoLog() { return IncSecond(EncodeDateTime(2026, 3, 10, 12, 0, 0), SegundosDoRelogio); }

// The day's file stays open between lines, yet a line of a later second never goes to a file
// that is no longer the log: the day's file removed, moved away or replaced by another under the
// running log, the next second's line is in the file of the day's name, and the old one (moved
// away, or the one that replaced it before) keeps what it had.
TEST_F(LogTest, TheLineAfterTheDaysFileWasRemovedMovedOrReplacedGoesToTheFileOfTheDaysName) {
  SegundosDoRelogio = 0;
  const TRelogio anterior = DefinirRelogio(&RelogioDoLog);
  auto ler = [](const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  struct TCaso {
    const char* Nome;
    void (*Mexer)(const std::string& arquivo, const std::string& outro);
  };
  const TCaso casos[] = {
      {"removed", [](const std::string& arquivo, const std::string&) { fs::remove(arquivo); }},
      {"moved away", [](const std::string& arquivo, const std::string& outro) { fs::rename(arquivo, outro); }},
      {"replaced", [](const std::string& arquivo, const std::string& outro) {
         std::ofstream(outro, std::ios::binary) << "outro\r\n";
         fs::rename(outro, arquivo);
       }},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    GravarLog(2, std::string("antes: ") + caso.Nome);
    const std::string arquivo = ArquivoLogDoDia();
    const std::string outro = FPasta + "/outro.log";
    ASSERT_NE(ler(arquivo).find(std::string(";P;antes: ") + caso.Nome), std::string::npos);
    caso.Mexer(arquivo, outro);
    ++SegundosDoRelogio;
    GravarLog(2, std::string("depois: ") + caso.Nome);
    DescarregarLog();
    const std::string texto = ler(arquivo);
    EXPECT_NE(texto.find(std::string(";P;depois: ") + caso.Nome + "\r\n"), std::string::npos) << texto;
    // the line's date and time, from its clock (seconds below ten)
    EXPECT_NE(texto.find("20260310;12000" + std::to_string(SegundosDoRelogio) + ";"), std::string::npos) << texto;
    EXPECT_EQ(texto.find(std::string(";P;antes: ") + caso.Nome), std::string::npos) << texto;
    if (fs::exists(outro)) {
      EXPECT_EQ(ler(outro).find(std::string("depois: ") + caso.Nome), std::string::npos);
      fs::remove(outro);
    }
    ++SegundosDoRelogio;
  }
  DefinirRelogio(anterior);
}

// While the day's file stays open the folder is not looked up at each line, yet a line after the
// folder changed goes to the new folder's file: the settings naming another folder, or the
// temporary folder (where the log lives by default) moved by its variable; the old file keeps
// only what it had.
TEST_F(LogTest, TheLineAfterTheFolderChangedGoesToTheNewFoldersFile) {
  auto ler = [](const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  struct TCaso {
    const char* Nome;
    void (*Mudar)(const std::string& outraPasta);
    const char* Pasta;  // the log's folder within the new one
  };
  const TCaso casos[] = {
      {"settings", [](const std::string& outra) { Geral.PastaLog = outra + "/log"; }, "/log"},
      {"TMPDIR", [](const std::string& outra) { ::setenv("TMPDIR", outra.c_str(), 1); }, "/Tarvo_Log"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Geral.PastaLog.clear();
    ::setenv("TMPDIR", FPasta.c_str(), 1);
    GravarLog(2, std::string("antes: ") + caso.Nome);
    const std::string antigo = ArquivoLogDoDia();
    ASSERT_NE(ler(antigo).find(std::string(";P;antes: ") + caso.Nome), std::string::npos);
    const std::string outra = teste::NovaPasta("log-outra");
    caso.Mudar(outra);
    GravarLog(2, std::string("depois: ") + caso.Nome);
    const std::string novo = ArquivoLogDoDia();
    EXPECT_EQ(novo, outra + caso.Pasta + "/Tarvo_" + FormatDateTime("yyyymmdd", Now()) + ".log");
    EXPECT_NE(ler(novo).find(std::string(";P;depois: ") + caso.Nome + "\r\n"), std::string::npos);
    EXPECT_EQ(ler(antigo).find(std::string("depois: ") + caso.Nome), std::string::npos);
  }
}

// Lines given at once by many threads all reach the file, whole and each thread's in the order it
// gave them, once the log is flushed.
TEST_F(LogTest, LinesOfManyThreadsReachTheFileWholeAndInTheirOrder) {
  constexpr int kThreads = 8, kLinhas = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLinhas; ++i) GravarLog(2, "t" + std::to_string(t) + " n" + std::to_string(i) + " fim");
    });
  for (std::thread& t : threads) t.join();
  const std::string texto = teste::ReadFile(ArquivoLogDoDia());
  std::vector<int> proxima(kThreads, 0);
  std::istringstream linhas(texto);
  for (std::string linha; std::getline(linhas, linha);) {
    int t = -1, n = -1;
    const std::size_t p = linha.find(";P;t");
    ASSERT_NE(p, std::string::npos) << linha;
    ASSERT_EQ(std::sscanf(linha.c_str() + p, ";P;t%d n%d fim\r", &t, &n), 2) << linha;
    ASSERT_TRUE(t >= 0 && t < kThreads) << linha;
    EXPECT_EQ(n, proxima[t]) << linha;
    proxima[t] = n + 1;
  }
  EXPECT_EQ(proxima, std::vector<int>(kThreads, kLinhas));
}

// A process that dies of a signal right after giving its lines (before the log's own thread
// wrote them) leaves them in the file all the same: an abort, and a fault (which the address
// checker of a test build takes over, to end the process its own way, slowly enough for the log's
// thread to write meanwhile). The dying process is the test program run anew, so that its log's
// thread is a thread of its own.
TEST_F(LogTest, LinesGivenRightBeforeAFatalSignalAreInTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The folder of the test that started, in the process run anew as in this one; that process
  // also works in it, which this one removes: a folder of its own would be left when it dies.
  ::setenv("TARVO_TESTE_LOG_FATAL", FPasta.c_str(), 0);
  const bool raizDada = std::getenv("TARVO_TESTE_RAIZ") != nullptr;
  if (!raizDada) ::setenv("TARVO_TESTE_RAIZ", FPasta.c_str(), 1);
  const std::string raiz = std::getenv("TARVO_TESTE_LOG_FATAL");
  constexpr int kLinhas = 3000;
  const struct {
    const char* Nome;
    int Sinal;
  } casos[] = {{"abort", SIGABRT}, {"fault", SIGSEGV}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Geral.PastaLog = raiz + "/" + caso.Nome;
    EXPECT_EXIT(
        {
          GravarLog(1, "primeira");
          DescarregarLog();
          for (int i = 0; i < kLinhas; ++i) GravarLog(2, "antes do fim " + std::to_string(i) + ";");
          if (caso.Sinal == SIGABRT) std::abort();
          std::raise(caso.Sinal);
          std::_Exit(0);
        },
        [](int estado) { return WIFSIGNALED(estado) || (WIFEXITED(estado) && WEXITSTATUS(estado) != 0); }, "");
    const std::string texto = teste::ReadFile(ArquivoLogDoDia());
    int faltam = 0;
    for (int i = 0; i < kLinhas; ++i)
      if (texto.find(";P;antes do fim " + std::to_string(i) + ";\r\n") == std::string::npos) ++faltam;
    EXPECT_EQ(faltam, 0);
  }
  ::unsetenv("TARVO_TESTE_LOG_FATAL");
  if (!raizDada) ::unsetenv("TARVO_TESTE_RAIZ");
}

// A file that takes no write (a folder of the network that hangs: here a pipe no one reads yet)
// holds whoever logs once the log's queue is full, instead of the queue growing without end; once
// the file takes writes again every line comes, in its order.
TEST_F(LogTest, AFileThatTakesNoWritesHoldsWhoeverLogsOnceTheQueueIsFullAndLosesNoLine) {
  Geral.PastaLog = FPasta + "/parado";
  fs::create_directories(Geral.PastaLog);
  const std::string arquivo = Geral.PastaLog + "/Tarvo_" + FormatDateTime("yyyymmdd", Now()) + ".log";
  ASSERT_EQ(::mkfifo(arquivo.c_str(), 0600), 0);
  // The log's thread waits on the file with the first line.
  GravarLog(2, "linha 0;");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  constexpr int kLinhas = 100000;  // well past what the queue holds
  std::atomic<int> dadas{1};
  std::thread quem([&] {
    for (int i = 1; i < kLinhas; ++i) {
      GravarLog(2, "linha " + std::to_string(i) + ";");
      ++dadas;
    }
  });
  // Until the lines given stand still: at the queue's size, or (a queue without end) at the last.
  for (int antes = -1, passos = 0; antes != dadas.load() && passos < 100; ++passos) {
    antes = dadas.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_LT(dadas.load(), kLinhas);
  // The pipe read to the last line.
  const int fd = ::open(arquivo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string lido;
  const std::string ultima = ";P;linha " + std::to_string(kLinhas - 1) + ";\r\n";
  char bloco[65536];
  while (lido.size() < ultima.size() || lido.compare(lido.size() - ultima.size(), ultima.size(), ultima) != 0) {
    const ssize_t n = ::read(fd, bloco, sizeof bloco);
    ASSERT_GT(n, 0);
    lido.append(bloco, static_cast<std::size_t>(n));
  }
  quem.join();
  DescarregarLog();
  ::close(fd);
  // The next line goes to a file of its own, not to the pipe no one reads.
  Geral.PastaLog = FPasta + "/depois";
  GravarLog(2, "depois");
  DescarregarLog();
  std::istringstream linhas(lido);
  int esperada = 0;
  for (std::string linha; std::getline(linhas, linha); ++esperada)
    ASSERT_NE(linha.find(";P;linha " + std::to_string(esperada) + ";"), std::string::npos) << linha;
  EXPECT_EQ(esperada, kLinhas);
}

}  // namespace
}  // namespace tarvo
