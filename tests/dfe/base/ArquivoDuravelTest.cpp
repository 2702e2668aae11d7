// The durable writer: a file is the old one whole or the new one whole, with the permissions
// asked for, and a failure names its cause and leaves no temporary behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "dfe/base/ArquivoDuravel.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

mode_t Modo(const std::string& caminho) {
  struct stat st {};
  EXPECT_EQ(::stat(caminho.c_str(), &st), 0) << caminho;
  return st.st_mode & 07777;
}

class ArquivoDuravelTest : public ::testing::Test {
protected:
  void SetUp() override {
    char modelo[] = "/tmp/tarvo-duravel-XXXXXX";
    ASSERT_NE(::mkdtemp(modelo), nullptr);
    FPasta = modelo;
  }
  void TearDown() override { fs::remove_all(FPasta); }

  std::string Caminho(const std::string& nome) const { return FPasta + "/" + nome; }
  std::set<std::string> Nomes() const {
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(FPasta)) nomes.insert(e.path().filename().string());
    return nomes;
  }

  std::string FPasta;
};

TEST_F(ArquivoDuravelTest, WritesTheWholeContentWithThePermissionsAsked) {
  const mode_t mascara = ::umask(022);
  struct TCaso {
    const char* Nome;
    TPermissaoArquivo Permissao;
    int ModoAnterior;  // -1: no file before
    mode_t Esperado;
  } const casos[] = {
      {"new, kept", TPermissaoArquivo::Mantida, -1, 0644},
      {"replaced, kept", TPermissaoArquivo::Mantida, 0640, 0640},
      {"new, private if new", TPermissaoArquivo::MantidaOuPrivada, -1, 0600},
      {"replaced, private if new", TPermissaoArquivo::MantidaOuPrivada, 0664, 0664},
      {"new, private", TPermissaoArquivo::Privada, -1, 0600},
      {"replaced, private", TPermissaoArquivo::Privada, 0644, 0600},
  };
  int i = 0;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string arquivo = Caminho("a" + std::to_string(i++) + ".xml");
    if (c.ModoAnterior >= 0) {
      std::ofstream(arquivo) << "antigo, mais comprido que o novo";
      ASSERT_EQ(::chmod(arquivo.c_str(), static_cast<mode_t>(c.ModoAnterior)), 0);
    }
    const std::string conteudo = std::string("<a>\0\r\n", 6) + "ção</a>";
    GravarArquivoDuravel(arquivo, conteudo, c.Permissao);
    EXPECT_EQ(Ler(arquivo), conteudo);
    EXPECT_EQ(Modo(arquivo), c.Esperado);
  }
  ::umask(mascara);
  EXPECT_EQ(Nomes().size(), std::size(casos));
}

// A write that stops half-way (past the process's file-size limit, as on a full disk), a
// folder that is not there, a folder standing where the file goes: each raises with the
// file and the cause, leaves what was there as it was, and leaves no temporary.
TEST_F(ArquivoDuravelTest, AFailureLeavesTheOldFileWholeAndNoTemporary) {
  const std::string documento = Caminho("nota.xml");
  const std::string antigo = "<NFe>assinada</NFe>";
  GravarArquivoDuravel(documento, antigo);
  fs::create_directory(Caminho("pasta.xml"));

  struct TCaso {
    const char* Nome;
    std::string Arquivo;
    rlim_t LimiteTamanho;  // 0: none
    const char* Etapa;
  } const casos[] = {
      {"disk full", documento, 4096, "escrita"},
      {"no folder", Caminho("falta/nota.xml"), 0, "criação"},
      {"a folder in its place", Caminho("pasta.xml"), 0, "troca"},
  };
  const std::string grande = "<NFe>" + std::string(64 * 1024, 'x') + "</NFe>";
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    if (c.LimiteTamanho) {
      rlimit pouco = antes;
      pouco.rlim_cur = c.LimiteTamanho;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &pouco), 0);
    }
    std::string erro;
    try {
      GravarArquivoDuravel(c.Arquivo, grande);
    } catch (const EGravacaoArquivo& e) {
      erro = e.what();
      EXPECT_EQ(e.Arquivo(), c.Arquivo);
      EXPECT_EQ(e.Etapa(), c.Etapa);
      EXPECT_NE(e.Erro(), 0);
    }
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_NE(erro.find(c.Arquivo), std::string::npos) << erro;
    EXPECT_EQ(Ler(documento), antigo);
    EXPECT_TRUE(fs::is_directory(Caminho("pasta.xml")));
    EXPECT_EQ(Nomes(), (std::set<std::string>{"nota.xml", "pasta.xml"}));
  }
  // Written whole, it takes the old file's place.
  GravarArquivoDuravel(documento, grande);
  EXPECT_EQ(Ler(documento), grande);
}

TEST_F(ArquivoDuravelTest, CreationKeepsTheFirstFile) {
  const std::string chave = Caminho("chave");
  EXPECT_TRUE(CriarArquivoDuravel(chave, "primeira"));
  EXPECT_FALSE(CriarArquivoDuravel(chave, "segunda"));
  EXPECT_EQ(Ler(chave), "primeira");
  EXPECT_EQ(Modo(chave), 0600u);
  EXPECT_EQ(Nomes(), (std::set<std::string>{"chave"}));
}

}  // namespace
}  // namespace tarvo
