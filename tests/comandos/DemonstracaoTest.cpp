// The demonstration of ./run --demonstracao from a fresh folder, with the cycle run as the service
// runs it (scripts/demonstracao --servico): its own test authority, certificate, settings and
// database made, the stand-in started, and the sample NF-e, CT-e and DPS it drops coming back
// authorised, each with its return line or its print-out's PDF.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/Processo.h"
#include "support/TestFiles.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

// The files below the folder whose name ends so.
int Contar(const std::string& pasta, const std::string& fim) {
  int n = 0;
  std::error_code ec;
  if (!fs::exists(pasta, ec)) return 0;
  for (const auto& e : fs::recursive_directory_iterator(pasta, ec)) {
    const std::string nome = e.path().filename().string();
    if (e.is_regular_file(ec) && nome.size() >= fim.size() && nome.compare(nome.size() - fim.size(), fim.size(), fim) == 0)
      ++n;
  }
  return n;
}

// The status (two digits at 118) of every return line of the folder, in file name order.
std::string Estados(const std::string& pasta) {
  std::vector<std::string> nomes;
  std::error_code ec;
  if (fs::exists(pasta, ec))
    for (const auto& e : fs::directory_iterator(pasta, ec)) nomes.push_back(e.path().string());
  std::sort(nomes.begin(), nomes.end());
  std::string r;
  for (const std::string& n : nomes) {
    const std::string linha = ReadFile(n);
    r += (r.empty() ? "" : " ") + (linha.size() >= 120 ? linha.substr(118, 2) : "?");
  }
  return r;
}

TEST(DemonstracaoTest, FromAFreshFolderTheSampleNoteCTeAndDpsComeBackAuthorised) {
  TTempFolder pasta;
  const std::string demo = pasta.Path("demonstracao");
  const std::string log = pasta.Path("demonstracao.log");
  // The program's copy and the service of this build; the Firebird client's threads make the
  // leak scan crash at exit, as in every test that opens a database.
  const pid_t pid = IniciarProcesso({"env", "TARVO_DEMO_DIR=" + demo, "ASAN_OPTIONS=detect_leaks=0",
                                     "QT_QPA_PLATFORM=offscreen", SourceDir() + "/scripts/demonstracao", BinaryDir(),
                                     SharedPath(""), "--servico"},
                                    log);
  const std::string dados = demo + "/dados";
  const std::string arquivos = dados + "/arquivos/arqs_homologacao/nfe_saida";
  bool pronto = false;
  for (int i = 0; i < 1200 && !pronto; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    pronto = Contar(arquivos + "/danfe", "-nfe.pdf") >= 1 && Contar(arquivos + "/dancte", "-cte.pdf") >= 1 &&
             Contar(dados + "/nfse/arquivos", "-nfse.pdf") >= 1;
  }
  EncerrarProcesso(pid);
  ASSERT_TRUE(pronto) << ReadFile(log) << ReadFile(demo + "/autoridade/autoridade.log");
  // The note's and the CT-e's return lines (series 1 and 2) say 25.
  const std::string estados = Estados(dados + "/nfe/homologacao/retorno");
  EXPECT_EQ(estados, "25 25") << ReadFile(log);
  EXPECT_EQ(Contar(dados + "/nfe/homologacao/entrada/ERROS", ".cte"), 0) << ReadFile(log);
  EXPECT_EQ(Contar(dados + "/nfe/homologacao/entrada/ERROS", ".xml"), 0) << ReadFile(log);
  // What the stand-in authorised: the CT-e by the synchronous CT-e service.
  const std::string estado = ReadFile(demo + "/autoridade/autoridade.json");
  EXPECT_NE(estado.find("\"cte\""), std::string::npos) << estado;
}

}  // namespace
}  // namespace tarvo::teste
