// The cycle run as a system service, in a child process against the stand-in authority, with a
// stand-in service manager: a datagram socket named by NOTIFY_SOCKET, on which the test reads
// the readiness, the watchdog's feeding and the stop. SIGTERM in the middle of a group stops the
// service once the group is recorded: nothing lost or doubled. The service program's own
// arguments and its systemd unit are checked from outside.
#include "core/support/CicloTeste.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/startup/ServicoCiclo.h"
#include "core/support/ProcessoFilho.h"
#include "support/Comando.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using ciclo_teste::ConfigurarPrograma;
using Relogio = std::chrono::steady_clock;

// The child: the service over the database the parent made, until its SIGTERM.
TEST(ServicoFilhoTest, RunsTheServiceUntilStopped) {
  const char* pasta = std::getenv("TARVO_CICLO_PASTA");
  if (!pasta) GTEST_SKIP() << "runs only as the child of the service's tests";
  nfe::RegistrarConversoesNFe();
  ::tarvo::teste::TCaixasGravadas caixas;
  ::tarvo::teste::TBancoTeste banco(::tarvo::teste::TBancoTeste::TExistente{}, pasta);
  ASSERT_TRUE(DmConnect->dbxConexao.Aberta());
  ConfigurarPrograma(pasta);
  ::tarvo::teste::ApontarParaServicos(dmNfe->RAVuZEv(), std::string(pasta) + "/Docs", std::getenv("TARVO_CICLO_SERVICOS"),
                                      std::getenv("TARVO_CICLO_PFX"), std::getenv("TARVO_CICLO_SENHA"),
                                      std::getenv("TARVO_CICLO_CA"), 30000);
  Geral.Tempo = 1000;
  TServicoCiclo::InstalarSinais();
  TServicoCiclo servico(TOpcoesServico{});
  EXPECT_EQ(servico.Executar(), 0);
}

// The stand-in service manager: the datagrams the service sends to NOTIFY_SOCKET, read as they
// come, as the real manager reads them. The socket's queue holds few datagrams (ten by default):
// one read only when the test asks would leave it full while the test waits on something else,
// and the service's next notification (a watchdog's feeding, the stop's) would wait for room.
class TGerenteStandIn {
public:
  explicit TGerenteStandIn(const std::string& caminho) : Caminho(caminho) {
    FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    caminho.copy(endereco.sun_path, sizeof endereco.sun_path - 1);
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0)
      throw std::runtime_error("the stand-in NOTIFY_SOCKET could not be bound: " + caminho);
    timeval espera{0, 50000};
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    FLeitor = std::thread([this] {
      char buf[4096];
      while (!FFim) {
        const ssize_t n = ::recv(FSocket, buf, sizeof buf, 0);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> trava(FTrava);
        FMensagens.emplace_back(buf, static_cast<std::size_t>(n));
      }
    });
  }
  ~TGerenteStandIn() {
    FFim = true;
    FLeitor.join();
    ::close(FSocket);
    fs::remove(Caminho);
  }
  // Every message received so far, one per datagram, in their order.
  std::vector<std::string> Mensagens() {
    std::lock_guard<std::mutex> trava(FTrava);
    return FMensagens;
  }
  // How many messages hold the assignment ("READY=1").
  int Contar(const std::string& atribuicao) {
    int n = 0;
    for (const std::string& m : Mensagens())
      for (const std::string& linha : Split(m, '\n')) n += linha == atribuicao;
    return n;
  }
  bool Esperar(const std::string& atribuicao, int vezes = 1) {
    const auto limite = Relogio::now() + std::chrono::seconds(180);
    while (Contar(atribuicao) < vezes) {
      if (Relogio::now() > limite) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  const std::string Caminho;

private:
  int FSocket = -1;
  std::atomic<bool> FFim{false};
  std::mutex FTrava;
  std::vector<std::string> FMensagens;
  std::thread FLeitor;
};

class ServicoCicloTest : public ciclo_teste::CicloTesteBase {
protected:
  std::vector<std::pair<std::string, std::string>> Variaveis(const TGerenteStandIn& gerente) {
    const auto& certs = ::tarvo::teste::TTestCertificates::Get();
    return {{"TARVO_CICLO_PASTA", banco->Pasta},
            {"TARVO_CICLO_SERVICOS", pasta.Path("servicos.ini")},
            {"TARVO_CICLO_PFX", certs.IcpPfx()},
            {"TARVO_CICLO_SENHA", certs.PfxPassword},
            {"TARVO_CICLO_CA", certs.CA()},
            {"NOTIFY_SOCKET", gerente.Caminho},
            // The watchdog is fed every 200 ms.
            {"WATCHDOG_USEC", "400000"}};
  }
};

TEST_F(ServicoCicloTest, StopsAfterTheGroupBeingRecordedAndSpeaksTheManagersProtocol) {
  const std::string raizFilho = ::tarvo::teste::NovaPasta("filho-servico");
  const std::string saida = raizFilho + "/saida.txt";
  std::vector<int> largadas = LargarSeguidas(3000, 6);
  banco->Fechar();
  {
    // SIGTERM comes as the first group goes to the authority.
    TGerenteStandIn gerente(pasta.Path("notify-1"));
    const std::size_t chamadasAntes = autoridade.Servidor().RequestCount();
    ::tarvo::teste::TProcessoFilho filho("ServicoFilhoTest.RunsTheServiceUntilStopped", Variaveis(gerente), raizFilho,
                                         saida);
    ASSERT_TRUE(filho.Iniciado());
    ASSERT_TRUE(gerente.Esperar("READY=1")) << ::tarvo::teste::ReadFile(saida);
    const auto limite = Relogio::now() + std::chrono::seconds(180);
    while (autoridade.Servidor().RequestCount() == chamadasAntes && Relogio::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(filho.Sinalizar(SIGTERM));
    const auto pedido = Relogio::now();
    EXPECT_EQ(filho.EsperarCodigo(), 0) << ::tarvo::teste::ReadFile(saida);
    // Within seconds: the wide bound only tells a stop from a service that ran to its next cycle.
    EXPECT_LT(Relogio::now() - pedido, std::chrono::seconds(60));
    const std::vector<std::string> mensagens = gerente.Mensagens();
    ASSERT_FALSE(mensagens.empty());
    EXPECT_NE(mensagens.front().find("READY=1"), std::string::npos) << mensagens.front();
    EXPECT_NE(mensagens.back().find("STOPPING=1"), std::string::npos) << mensagens.back();
    EXPECT_EQ(gerente.Contar("STOPPING=1"), 1);
    const std::string diario = ::tarvo::teste::ReadFile(saida);
    EXPECT_NE(diario.find("<6>Serviço iniciado: 1 pasta(s) de entrada"), std::string::npos) << diario;
    EXPECT_NE(diario.find("<6>Parada pedida"), std::string::npos) << diario;
  }
  banco->Abrir();
  Abrir();
  ConferirDepoisDoReinicio(largadas);
  if (HasFatalFailure()) return;
  // The notes the ERP drops while the service waits, written while the parent holds the
  // database and kept aside until then.
  const std::string aParte = pasta.Path("a-parte");
  fs::create_directories(aParte);
  std::vector<std::string> depois;
  for (int i = 0; i < 2; ++i) {
    largadas.push_back(3100 + i);
    Largar(largadas.back());
    depois.push_back("nota" + std::to_string(largadas.back()) + ".xml");
    fs::rename(Emitente.HomologacaoEntrada + depois.back(), aParte + "/" + depois.back());
  }
  banco->Fechar();
  fs::remove(saida);
  {
    // Started again, the service takes what the stop left and what the ERP drops while it
    // waits, feeds the watchdog meanwhile, and stops at once from its wait.
    TGerenteStandIn gerente(pasta.Path("notify-2"));
    ::tarvo::teste::TProcessoFilho filho("ServicoFilhoTest.RunsTheServiceUntilStopped", Variaveis(gerente), raizFilho,
                                         saida);
    ASSERT_TRUE(filho.Iniciado());
    ASSERT_TRUE(gerente.Esperar("READY=1")) << ::tarvo::teste::ReadFile(saida);
    ASSERT_TRUE(gerente.Esperar("STATUS=Aguardando o próximo ciclo")) << ::tarvo::teste::ReadFile(saida);
    for (const std::string& nome : depois) fs::rename(aParte + "/" + nome, Emitente.HomologacaoEntrada + nome);
    const auto limite = Relogio::now() + std::chrono::seconds(180);
    while (autoridade.Autorizadas().size() < largadas.size() && Relogio::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(autoridade.Autorizadas().size(), largadas.size()) << ::tarvo::teste::ReadFile(saida);
    ASSERT_TRUE(gerente.Esperar("STATUS=Aguardando o próximo ciclo", 2));
    EXPECT_TRUE(gerente.Esperar("WATCHDOG=1", 3));
    ASSERT_TRUE(filho.Sinalizar(SIGTERM));
    EXPECT_EQ(filho.EsperarCodigo(), 0) << ::tarvo::teste::ReadFile(saida);
  }
  banco->Abrir();
  Abrir();
  ConferirTodasAutorizadas(largadas);
  for (const auto& [chave, a] : autoridade.Autorizadas()) EXPECT_EQ(a.Envios, 1) << chave;
}

// With sending per user, the service works the entry subfolder of each login it was given, one
// cycle each a round: every note is sent once, recorded under its folder's login, and its return
// file goes to that login's return subfolder.
TEST_F(ServicoCicloTest, WorksTheEntrySubfolderOfEachLogin) {
  Geral.Envio_por_usuario = true;
  struct TVolta {
    ~TVolta() { Geral.Envio_por_usuario = false; }
  } volta;
  const std::string entrada = Emitente.HomologacaoEntrada;
  const std::vector<std::string> logins = {"ANA", "JOAO"};
  std::map<int, std::string> donos;
  for (std::size_t i = 0; i < logins.size(); ++i) {
    fs::create_directories(entrada + logins[i]);
    for (int j = 0; j < 2; ++j) {
      const int numero = 3200 + static_cast<int>(i) * 10 + j;
      Largar(numero);
      fs::rename(entrada + "nota" + std::to_string(numero) + ".xml",
                 entrada + logins[i] + "/nota" + std::to_string(numero) + ".xml");
      donos[numero] = logins[i];
    }
  }
  TServicoCiclo servico(TOpcoesServico{logins, std::chrono::seconds(1800)});
  Geral.Tempo = 1000;
  // Stopped once the stand-in authorised every note, or after a bound that only tells a hang.
  std::thread vigia([this, &donos] {
    const auto limite = Relogio::now() + std::chrono::seconds(180);
    while (autoridade.Autorizadas().size() < donos.size() && Relogio::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // One more round records the last answers.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    TServicoCiclo::PedirParada();
  });
  EXPECT_EQ(servico.Executar(), 0);
  vigia.join();
  EXPECT_EQ(autoridade.Autorizadas().size(), donos.size());
  for (const auto& [chave, a] : autoridade.Autorizadas()) EXPECT_EQ(a.Envios, 1) << chave;
  for (const auto& [numero, login] : donos) {
    SCOPED_TRACE("note " + std::to_string(numero));
    EXPECT_FALSE(fs::exists(entrada + login + "/nota" + std::to_string(numero) + ".xml"));
    const std::string retorno = ::tarvo::teste::ReadFile(Emitente.HomologacaoRetorno + login + "/2_" + Emitente.CNPJCPF +
                                                         "_1_" + std::to_string(numero) + ".RET");
    ASSERT_EQ(retorno.size(), 122u);
    EXPECT_EQ(retorno.substr(118, 2), "25");
    EXPECT_EQ(::tarvo::teste::ValorSQL("SELECT USULOGIN FROM NOTA WHERE NUMERO = " + std::to_string(numero)).toString().toStdString(),
              login);
  }
}

// The service program refuses what it cannot run with exit code 2, its message on stderr; its
// unit passes systemd's own check.
TEST(ServicoProgramaTest, RefusesBadArgumentsAndItsUnitPassesSystemdsCheck) {
  const std::string programa = ::tarvo::teste::BinaryDir() + "/servico/tarvo-servico";
  ::tarvo::teste::TTempFolder vazia;
  struct TCaso {
    std::vector<std::string> Argumentos;
    int Codigo;
    const char* Mensagem;
  } const casos[] = {
      {{"--help"}, 0, ""},
      {{"--pasta", vazia.Path("")}, 2, "as configurações não existem"},
      {{"--desconhecida"}, 2, "desconhecida"},
      {{"--limite-ciclo", "zero"}, 2, "--limite-ciclo"},
      {{"sobra"}, 2, "argumento inesperado"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Argumentos.front());
    std::string comando = "'" + programa + "'";
    for (const std::string& a : c.Argumentos) comando += " '" + a + "'";
    std::string saida;
    const int estado = ::tarvo::teste::ExecutarComando(comando, &saida);
    ASSERT_TRUE(WIFEXITED(estado)) << saida;
    EXPECT_EQ(WEXITSTATUS(estado), c.Codigo) << saida;
    EXPECT_NE(saida.find(c.Mensagem), std::string::npos) << saida;
  }
  // The unit as installed, its program where the build put it: systemd-analyze says nothing of it.
  std::string unidade = ::tarvo::teste::ReadFile(::tarvo::teste::SourceDir() + "/servico/tarvo-servico.service");
  const std::string instalado = "/usr/local/bin/tarvo-servico";
  ASSERT_NE(unidade.find(instalado), std::string::npos);
  unidade.replace(unidade.find(instalado), instalado.size(), programa);
  const std::string arquivo = vazia.Write("tarvo-servico.service", unidade);
  std::string relato;
  EXPECT_EQ(::tarvo::teste::ExecutarComando("systemd-analyze verify '" + arquivo + "'", &relato), 0) << relato;
  // A key it does not know is only warned of: the check is that it says nothing at all.
  EXPECT_EQ(relato, "");
  EXPECT_NE(unidade.find("Type=notify"), std::string::npos);
  EXPECT_NE(unidade.find("WatchdogSec="), std::string::npos);
}

}  // namespace
}  // namespace tarvo
