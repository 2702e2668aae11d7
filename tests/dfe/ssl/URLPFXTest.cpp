#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>

#include "SSLTestSupport.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/DFeSSL.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::teste;
namespace fs = std::filesystem;

namespace {

// The stand-in HTTPS server, started for one test and stopped with it.
class Servidor {
public:
  Servidor(const std::string& pasta, const std::string& cert, const std::string& chave)
      : FRegistro(pasta + "/pedidos.log") {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(fds[1], 1);
      int nulo = ::open("/dev/null", O_WRONLY);
      if (nulo >= 0) ::dup2(nulo, 2);
      ::close(fds[0]);
      std::string script = tarvo::teste::SourceDir() + "/tests/dfe/ssl/servidor-pfx.py";
      // The system's interpreter first: a version-manager shim on PATH costs a second per start.
      for (const char* py : {"/usr/bin/python3", "python3"})
        ::execlp(py, py, script.c_str(), pasta.c_str(), cert.c_str(), chave.c_str(), FRegistro.c_str(),
                 static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {0};
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    FPorta = n > 0 ? std::atoi(buf) : 0;
  }
  ~Servidor() {
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      ::waitpid(FPid, nullptr, 0);
    }
  }
  std::string URL(const std::string& caminho) const {
    return "https://127.0.0.1:" + std::to_string(FPorta) + "/" + caminho;
  }
  int Pedidos() const {
    std::string r = ReadFile(FRegistro);
    return static_cast<int>(std::count(r.begin(), r.end(), '\n'));
  }
  int Porta() const { return FPorta; }

private:
  std::string FRegistro;
  pid_t FPid = -1;
  int FPorta = 0;
};

class URLPFXTest : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = MakeTempDir("tarvo-ssl-");
    fs::create_directories(pasta + "/www");
    for (const char* f : {"empresa.pfx", "outra.pfx", "texto.pfx"})
      fs::copy_file(Certificado(f), pasta + "/www/" + f);
    GravarArquivo(pasta + "/www/vazio.pfx", "");
    servidor = std::make_unique<Servidor>(pasta + "/www", Certificado("servidor.crt"), Certificado("servidor.key"));
    ASSERT_GT(servidor->Porta(), 0);
    copia = pasta + "/local/sub/certificado.pfx";
    ssl.SetSSLCryptLib(cryWinCrypt);
    ssl.SetArquivoCA(Certificado("ca.crt"));
    ssl.SetSenha("senha123");
  }
  void TearDown() override {
    servidor.reset();
    fs::remove_all(pasta);
  }
  void Configurar(const std::string& arquivo) {
    ssl.SetURLPFX(servidor->URL(arquivo));
    ssl.SetArquivoPFX(copia);
  }
  void CopiaLocal(const std::string& cert, bool ontem) {
    fs::create_directories(fs::path(copia).parent_path());
    fs::copy_file(Certificado(cert), copia, fs::copy_options::overwrite_existing);
    if (ontem) {
      struct utimbuf t {};
      t.actime = t.modtime = ::time(nullptr) - 2 * 86400;
      ::utime(copia.c_str(), &t);
    }
  }

  TDFeSSL ssl;
  std::string pasta, copia;
  std::unique_ptr<Servidor> servidor;
};

TEST_F(URLPFXTest, DownloadedOverVerifiedHttpsAndKeptAsAPrivateLocalCopy) {
  Configurar("empresa.pfx");
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
  EXPECT_EQ(servidor->Pedidos(), 1);
  ASSERT_TRUE(fs::exists(copia));
  struct stat st {};
  ::stat(copia.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(copia), ReadFile(Certificado("empresa.pfx")));
  // The facade is left holding the bytes only.
  EXPECT_EQ(ssl.DadosPFX(), ReadFile(copia));
  EXPECT_EQ(ssl.URLPFX(), "");
  EXPECT_EQ(ssl.ArquivoPFX(), "");
}

TEST_F(URLPFXTest, LocalCopyIsUsedWhileMoreThan15DaysRemainOrWhenWrittenToday) {
  CopiaLocal("empresa16.pfx", true);
  Configurar("empresa.pfx");
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertNumeroSerie(), "0A1B0016");
  EXPECT_EQ(servidor->Pedidos(), 0);

  CopiaLocal("empresa15.pfx", false);
  Configurar("empresa.pfx");
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertNumeroSerie(), "0A1B0015");
  EXPECT_EQ(servidor->Pedidos(), 0);

  CopiaLocal("empresa15.pfx", true);  // 15 days left and written on an earlier day
  Configurar("empresa.pfx");
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertNumeroSerie(), "0A1B2C3D");
  EXPECT_EQ(servidor->Pedidos(), 1);
  EXPECT_EQ(ReadFile(copia), ReadFile(Certificado("empresa.pfx")));
}

TEST_F(URLPFXTest, AnotherCompanysCertificateIsRefusedAndTheLocalCopyKept) {
  CopiaLocal("empresa15.pfx", true);
  Configurar("outra.pfx");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "CNPJ do Certificado obtido de " + servidor->URL("outra.pfx") + " é diferente do CNPJ atual");
  EXPECT_FALSE(ssl.CertificadoLido());
  EXPECT_EQ(ReadFile(copia), ReadFile(Certificado("empresa15.pfx")));
  // The refused bytes are not kept for the next load: it asks the address again.
  EXPECT_EQ(ssl.DadosPFX(), "");
  EXPECT_EQ(ssl.URLPFX(), servidor->URL("outra.pfx"));
  EXPECT_EQ(ssl.ArquivoPFX(), copia);
  EXPECT_THROW(ssl.CarregarCertificado(), std::exception);
  EXPECT_EQ(servidor->Pedidos(), 2);
}

TEST_F(URLPFXTest, FailedDownloadsGiveTheirText) {
  const std::string url404 = servidor->URL("nao-existe.pfx");
  struct Caso { std::string url; std::string inicio; };
  const Caso cases[] = {
      {url404, "Http erro 404, baixando Certificado de " + url404},
      {servidor->URL("status/500"), "Http erro 500, baixando Certificado de " + servidor->URL("status/500")},
      {servidor->URL("vazio.pfx"), "Certificado obtido de " + servidor->URL("vazio.pfx") + " é inválido"},
      {servidor->URL("texto.pfx"),
       "Certificado obtido de " + servidor->URL("texto.pfx") +
           " é inválido\r\nO arquivo do certificado não é um PKCS#12 válido"},
      // Plain http is never used for a certificate.
      {"http://127.0.0.1:" + std::to_string(servidor->Porta()) + "/empresa.pfx",
       "Http erro 0, baixando Certificado de http://127.0.0.1:" + std::to_string(servidor->Porta()) +
           "/empresa.pfx\r\nO certificado só é baixado por https"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ssl.SetURLPFX(c.url);
    std::string m = Mensagem([&] { ssl.CarregarCertificado(); });
    EXPECT_TRUE(StartsStr(c.inicio, m)) << m;
    EXPECT_FALSE(ssl.CertificadoLido());
  }
  EXPECT_EQ(servidor->Pedidos(), 4);
}

TEST_F(URLPFXTest, AnUnverifiedServerIsRefusedAndCredentialsStayOutOfMessages) {
  Servidor estranho(pasta + "/www", Certificado("estranho.crt"), Certificado("estranho.key"));
  ssl.SetURLPFX(estranho.URL("empresa.pfx"));
  std::string m = Mensagem([&] { ssl.CarregarCertificado(); });
  EXPECT_TRUE(StartsStr("Http erro 0, baixando Certificado de " + estranho.URL("empresa.pfx") + "\r\n", m)) << m;
  EXPECT_EQ(estranho.Pedidos(), 0);

  std::string comSenha = "https://fiscal:SegredoDoProxy@127.0.0.1:" + std::to_string(servidor->Porta()) + "/nada.pfx";
  ssl.SetURLPFX(comSenha);
  m = Mensagem([&] { ssl.CarregarCertificado(); });
  EXPECT_EQ(m.find("SegredoDoProxy"), std::string::npos) << m;
  EXPECT_TRUE(StartsStr("Http erro 404, baixando Certificado de https://127.0.0.1:", m)) << m;
}

}  // namespace
