// The durable writer: a file is the old one whole or the new one whole, with the permissions
// asked for; a failure names its cause and leaves no temporary behind, and a kill leaves none
// that outlives the next write.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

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

mode_t ModoDoArquivo(const std::string& caminho) {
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
    EXPECT_EQ(ModoDoArquivo(arquivo), c.Esperado);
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
  EXPECT_EQ(ModoDoArquivo(chave), 0600u);
  EXPECT_EQ(Nomes(), (std::set<std::string>{"chave"}));
}

// The files of a group reach their places together, at its Concluir: before it the old ones
// stand whole, a file that fails is answered by its position while the others are placed, a
// group inside another places only its own, and a group given up leaves no trace.
TEST_F(ArquivoDuravelTest, AGroupPutsItsFilesInPlaceTogetherAtItsEnd) {
  const std::string a = Caminho("a.RET"), b = Caminho("b.RET"), c = Caminho("sub/c.xml");
  fs::create_directory(Caminho("sub"));
  GravarArquivoDuravel(a, "a antigo");
  {
    TGravacoesJuntas grupo;
    GravarArquivoDuravel(a, "a novo");
    GravarArquivoDuravel(b, "b novo");
    {
      TGravacoesJuntas dentro;
      GravarArquivoDuravel(c, "c novo");
      EXPECT_EQ(dentro.Quantidade(), 1u);
      EXPECT_EQ(dentro.Concluir(), std::vector<std::string>(1));
    }
    EXPECT_EQ(Ler(c), "c novo");
    EXPECT_EQ(grupo.Quantidade(), 2u);
    EXPECT_EQ(Ler(a), "a antigo");
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(grupo.Concluir(), std::vector<std::string>(2));
    EXPECT_EQ(grupo.Quantidade(), 0u);
  }
  EXPECT_EQ(Ler(a), "a novo");
  EXPECT_EQ(Ler(b), "b novo");

  // One file fails its rename: it alone keeps its old content.
  DefinirFalhaGravacao([&](const std::string& arquivo, const std::string& etapa) {
    return arquivo == b && etapa == "troca" ? EIO : 0;
  });
  std::vector<std::string> falhas;
  {
    TGravacoesJuntas grupo;
    GravarArquivoDuravel(a, "a terceiro");
    GravarArquivoDuravel(b, "b terceiro");
    falhas = grupo.Concluir();
  }
  DefinirFalhaGravacao({});
  ASSERT_EQ(falhas.size(), 2u);
  EXPECT_EQ(falhas[0], "");
  EXPECT_NE(falhas[1].find(b), std::string::npos) << falhas[1];
  EXPECT_NE(falhas[1].find("troca"), std::string::npos) << falhas[1];
  EXPECT_EQ(Ler(a), "a terceiro");
  EXPECT_EQ(Ler(b), "b novo");

  // Given up: nothing placed, nothing left beside.
  {
    TGravacoesJuntas grupo;
    GravarArquivoDuravel(a, "a perdido");
    GravarArquivoDuravel(Caminho("d.RET"), "d perdido");
  }
  EXPECT_EQ(Ler(a), "a terceiro");
  EXPECT_EQ(Nomes(), (std::set<std::string>{"a.RET", "b.RET", "sub"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(Caminho("sub")), fs::directory_iterator()), 1);
  // Outside a group a write is in place when it returns, as ever.
  GravarArquivoDuravel(b, "b fora");
  EXPECT_EQ(Ler(b), "b fora");
}

// A group let go takes no more writes: those after it go to the group it was made inside, or
// straight to the disk, and what it took is flushed and put in place from another thread. Only
// the innermost group can be let go.
TEST_F(ArquivoDuravelTest, AGroupLetGoIsConcludedOnAnotherThread) {
  const std::string a = Caminho("a.RET"), b = Caminho("b.RET"), c = Caminho("c.RET"), d = Caminho("d.RET");
  std::vector<std::string> falhas;
  {
    TGravacoesJuntas fora;
    auto solto = std::make_unique<TGravacoesJuntas>();
    {
      TGravacoesJuntas dentro;
      EXPECT_THROW(solto->Soltar(), EZUReException);
    }
    GravarArquivoDuravel(a, "a");
    solto->Soltar();
    solto->Soltar();  // once is enough
    GravarArquivoDuravel(b, "b");
    EXPECT_EQ(solto->Quantidade(), 1u);
    EXPECT_EQ(fora.Quantidade(), 1u);
    std::thread([&] {
      falhas = solto->Concluir();
      solto.reset();
    }).join();
    EXPECT_EQ(Ler(a), "a");
    EXPECT_FALSE(fs::exists(b));
    // The thread's writes still go to the outer group, and a new group nests in it.
    {
      TGravacoesJuntas outro;
      GravarArquivoDuravel(c, "c");
      EXPECT_EQ(outro.Quantidade(), 1u);
    }
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(fora.Concluir(), std::vector<std::string>(1));
  }
  EXPECT_EQ(falhas, std::vector<std::string>(1));
  EXPECT_EQ(Ler(b), "b");
  // With no group left, a write is in place when it returns.
  GravarArquivoDuravel(d, "d");
  EXPECT_EQ(Ler(d), "d");
  EXPECT_EQ(Nomes(), (std::set<std::string>{"a.RET", "b.RET", "d.RET"}));
}

// The files of a group are flushed side by side: a flush that fails is answered at its own
// position, its file keeps its old content (or stays absent) and leaves no temporary, and
// every other file of the group, in either folder, is in place. The test's failure function
// is asked from the thread that called Concluir alone.
TEST_F(ArquivoDuravelTest, AFlushThatFailsInAGroupLeavesOnlyItsOwnFileAsItWas) {
  fs::create_directory(Caminho("sub"));
  const std::size_t total = 40;
  auto arquivo = [&](std::size_t i) { return Caminho((i % 2 ? "sub/" : "") + std::to_string(i) + ".RET"); };
  for (std::size_t i = 0; i < total; i += 3) GravarArquivoDuravel(arquivo(i), "antigo " + std::to_string(i));
  const std::set<std::size_t> falham = {0, 7, 23, 39};
  const std::thread::id chamador = std::this_thread::get_id();
  bool deOutroFluxo = false;
  DefinirFalhaGravacao([&](const std::string& a, const std::string& etapa) {
    if (std::this_thread::get_id() != chamador) deOutroFluxo = true;
    if (etapa != "descarga") return 0;
    for (std::size_t i : falham)
      if (a == arquivo(i)) return EIO;
    return 0;
  });
  std::vector<std::string> falhas;
  {
    TGravacoesJuntas grupo;
    for (std::size_t i = 0; i < total; ++i) GravarArquivoDuravel(arquivo(i), "novo " + std::to_string(i));
    falhas = grupo.Concluir();
  }
  DefinirFalhaGravacao({});
  EXPECT_FALSE(deOutroFluxo);
  ASSERT_EQ(falhas.size(), total);
  for (std::size_t i = 0; i < total; ++i) {
    SCOPED_TRACE(arquivo(i));
    if (falham.count(i)) {
      EXPECT_NE(falhas[i].find(arquivo(i) + " (escrita)"), std::string::npos) << falhas[i];
      if (i % 3 == 0)
        EXPECT_EQ(Ler(arquivo(i)), "antigo " + std::to_string(i));
      else
        EXPECT_FALSE(fs::exists(arquivo(i)));
    } else {
      EXPECT_EQ(falhas[i], "");
      EXPECT_EQ(Ler(arquivo(i)), "novo " + std::to_string(i));
    }
  }
  std::size_t nomes = 0;
  for (const auto& e : fs::recursive_directory_iterator(FPasta)) {
    EXPECT_EQ(e.path().string().find(".tarvo-tmp-"), std::string::npos) << e.path();
    nomes += e.is_regular_file();
  }
  EXPECT_EQ(nomes, total - 2);  // 7 and 23 had no file before
}

// What a killed writer left is known by its name and goes; what another living writer has
// under way, or a file of a name not ours, stays.
TEST_F(ArquivoDuravelTest, StaleTemporariesAreRemovedAndNothingElse) {
  const pid_t morto = [] {
    const pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    ::waitpid(p, nullptr, 0);
    return p;
  }();
  char maquina[256] = {};
  ::gethostname(maquina, sizeof maquina - 1);
  std::string host;
  for (const char* c = maquina; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-') host += *c;
  if (host.empty()) host = "local";
  const std::string meu = std::to_string(::getpid());
  struct TCaso {
    std::string Nome;
    bool Removido;
  } const casos[] = {
      {"Tarvo.ini.tarvo-tmp-" + host + "-" + std::to_string(morto) + "-1", true},
      {"nota.RET.tarvo-tmp-" + host + "-" + std::to_string(morto) + "-7", true},
      {"nota.xml.tarvo-tmp-" + host + "-" + meu + "-3", false},      // this process's own, under way
      {"nota.xml.tarvo-tmp-outra-maquina-" + meu + "-3", false},   // another machine's, recent
      {"nota.xml.tarvo-tmp-", false},                               // not a name of ours
      {"nota.xml.tmp", false},
      {"nota.xml", false},
  };
  for (const TCaso& c : casos) std::ofstream(Caminho(c.Nome)) << "x";
  EXPECT_EQ(RemoverTemporariosAbandonados(FPasta), 2);
  for (const TCaso& c : casos) EXPECT_EQ(fs::exists(Caminho(c.Nome)), !c.Removido) << c.Nome;
  // Another machine's that is over an hour old is stale too.
  const std::string velho = Caminho("nota.xml.tarvo-tmp-outra-maquina-" + meu + "-3");
  fs::last_write_time(velho, fs::last_write_time(velho) - std::chrono::hours(2));
  EXPECT_EQ(RemoverTemporariosAbandonados(FPasta), 1);
  EXPECT_FALSE(fs::exists(velho));
}

// A writer killed at any point leaves the old file whole or the new one whole; what it had
// half-written is removed by the next writer into that folder or by the start-up clean.
TEST_F(ArquivoDuravelTest, AKillAtAnyPointLeavesAWholeFileAndNoLitter) {
  const std::string alvo = Caminho("Tarvo.ini");
  const std::string a = "[A]\n" + std::string(96 * 1024, 'a') + "\n[fim]\n";
  const std::string b = "[B]\n" + std::string(160 * 1024, 'b') + "\n[fim]\n";
  std::ofstream(alvo, std::ios::binary) << a;
  std::mt19937 aleatorio(20240601);
  std::uniform_int_distribution<int> espera(0, 4000);
  auto temporarios = [&] {
    int n = 0;
    for (const auto& nome : Nomes()) n += nome != "Tarvo.ini";
    return n;
  };
  for (int rodada = 0; rodada < 100; ++rodada) {
    SCOPED_TRACE(rodada);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      // A fresh process: its first write cleans what the previous one left.
      for (unsigned i = 0;; ++i) GravarArquivoDuravel(alvo, i % 2 ? a : b);
    }
    ::usleep(static_cast<useconds_t>(espera(aleatorio)));
    ::kill(filho, SIGKILL);
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(estado));
    const std::string lido = Ler(alvo);
    ASSERT_TRUE(lido == a || lido == b) << lido.size() << " bytes";
    ASSERT_LE(temporarios(), 1);
  }
  RemoverTemporariosAbandonados(FPasta);
  EXPECT_EQ(Nomes(), (std::set<std::string>{"Tarvo.ini"}));
}

}  // namespace
}  // namespace tarvo
