#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

  fs::remove(pasta);
  fs::create_directory(pasta);
  const std::string arquivo = ArquivoLogDoDia();
  fs::create_symlink("/dev/full", arquivo);
  EXPECT_NO_THROW(GravarLog(3, "disco cheio " + segredo));

  const std::string erros = testing::internal::GetCapturedStderr();
  EXPECT_EQ(erros.find(segredo), std::string::npos) << erros;
  EXPECT_LE(Ocorrencias(erros, "log de atividades"), 1u) << erros;

  fs::remove(arquivo);
  GravarLog(1, "de volta");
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

}  // namespace
}  // namespace tarvo
