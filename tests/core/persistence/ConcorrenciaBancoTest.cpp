// The database as it is shared: another attachment (the ERP's, another workstation's) holding a
// row, the transactions' parameters the engine reports, the cycle's lock, and the messages of a
// connection that cannot be made. The connection failures need a server: the test program's own
// when it runs against one, else one started here.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSqlQuery>
#include <QVariant>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/QtTexto.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/TransacaoFirebird.h"
#include "core/persistence/TravaCiclo.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/ConexaoDoErp.h"
#include "support/Processo.h"
#include "support/ServidorFirebird.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using teste::ExecutarSQL;
using teste::TextoSQL;

class ConcorrenciaBancoTest : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<teste::TBancoTeste>("concorrencia");
    ExecutarSQL("INSERT INTO NOTA (CHNFE, ENV_REC, TPAMB, TPEMIS, MODELO, SERIE, NUMERO, CNPJ_EMITENTE) "
                "VALUES ('35000000000000000000550010000000011000000011', 'E', 2, 1, 55, 1, 1, '11222333000181')");
  }
  void TearDown() override {
    outra.reset();
    DefinirEsperaTrava(kEsperaTravaPadrao);
    banco.reset();
  }
  static TConexao& Principal() { return DmConnect->dbxConexao; }
  // A second attachment of the same database and login, as the ERP's.
  TConexao& Outra() {
    if (!outra) {
      outra = std::make_unique<TConexao>("OutraConcorrenciaTest");
      teste::TBancoAberto(Principal()).Abrir(*outra);
    }
    return *outra;
  }
  // The other attachment changes the note's row and keeps its transaction open.
  static void TravarNota(TConexao& c) {
    c.IniciarTransacao();
    TComando q(c, "UPDATE NOTA SET USULOGIN = 'ERP' WHERE NUMERO = 1");
    q.Executar();
  }
  static void AtualizarNota(const std::string& usuario) {
    TComando q(Principal(), "UPDATE NOTA SET USULOGIN = :U WHERE NUMERO = 1");
    q.Query().bindValue(":U", ParaQString(usuario));
    q.Executar();
  }

  std::unique_ptr<teste::TBancoTeste> banco;
  std::unique_ptr<TConexao> outra;
};

// The driver's own transactions (one per statement) and the explicit ones both take the
// program's parameters; the setting of Tarvo.ini reaches them.
TEST_F(ConcorrenciaBancoTest, EveryTransactionIsReadCommittedAndWaitsOnALockOnlyAsLongAsTheSettingSays) {
  banco->Fechar();
  {
    TIniFile ini(banco->Pasta + "/Tarvo.ini");
    ini.WriteInteger("CONEXAO_BANCO", "EsperaTrava", 2);
    ini.UpdateFile();
  }
  banco->Abrir();
  EXPECT_EQ(EsperaTrava(), 2);
  const auto avulsa = Principal().ParametrosTransacao();
  EXPECT_EQ(avulsa.Isolamento, TConexao::kIsolamentoPrograma);
  EXPECT_EQ(avulsa.EsperaTrava, 2);
  Principal().IniciarTransacao();
  const auto explicita = Principal().ParametrosTransacao();
  Principal().Rollback();
  EXPECT_EQ(explicita.Isolamento, TConexao::kIsolamentoPrograma);
  EXPECT_EQ(explicita.EsperaTrava, 2);
  {
    const TSemEsperaDeTrava semEspera;
    Principal().IniciarTransacao();
    EXPECT_EQ(Principal().ParametrosTransacao().EsperaTrava, 0);
    Principal().Rollback();
  }
  EXPECT_TRUE(Principal().ParametrosDoPrograma());
  EXPECT_GT(TransacoesComParametros(), 0u);
}

// The ERP never lets go of the row: the statement gives up after the lock wait, as a conflict,
// and the bounded retries end too; the program's connection is still usable afterwards.
TEST_F(ConcorrenciaBancoTest, ALockHeldForEverEndsAsAConflictAfterTheWaitAndTheRetriesGiveUp) {
  DefinirEsperaTrava(1);
  TravarNota(Outra());
  const auto inicio = std::chrono::steady_clock::now();
  int tentativas = 0;
  try {
    RepetirEmConflito("teste", [&] {
      ++tentativas;
      TTransacaoLocal t(Principal());
      AtualizarNota("PROGRAMA");
      t.Confirmar();
    });
    ADD_FAILURE() << "the update went through a row held by another transaction";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Conflito()) << e.what();
  }
  const auto duracao = std::chrono::steady_clock::now() - inicio;
  EXPECT_EQ(tentativas, kTentativasConflito);
  // Each attempt waits a second on the lock; the pauses come between them.
  EXPECT_GE(duracao, 500ms * kTentativasConflito);
  EXPECT_LT(duracao, 1s * kTentativasConflito + PausaConflito(kTentativasConflito) * kTentativasConflito + 5s);
  Outra().Rollback();
  EXPECT_FALSE(Principal().EmTransacao());
  AtualizarNota("PROGRAMA");
  EXPECT_EQ(TextoSQL("SELECT USULOGIN FROM NOTA WHERE NUMERO = 1"), "PROGRAMA");
}

// The ERP commits while the program waits on its row: the conflict is retried and the program's
// change goes in after the ERP's, once, inside a transaction that sees what the ERP committed.
TEST_F(ConcorrenciaBancoTest, AConflictWithATransactionThatCommitsIsRetriedAndTheWorkIsDoneOnce) {
  DefinirEsperaTrava(10);
  // A Qt connection belongs to the thread that made it: the ERP's is made, used and closed in
  // its own.
  std::promise<void> travada;
  std::string erroErp;
  std::thread erp([&, banco = teste::TBancoAberto(Principal())] {
    try {
      TConexao c("ErpConcorrenciaTest");
      banco.Abrir(c);
      TravarNota(c);
      travada.set_value();
      std::this_thread::sleep_for(700ms);
      c.Commit();
    } catch (const std::exception& e) {
      erroErp = e.what();
      travada.set_value();
    }
  });
  travada.get_future().wait();
  int tentativas = 0;
  EXPECT_NO_THROW(RepetirEmConflito("teste", [&] {
    ++tentativas;
    TTransacaoLocal t(Principal());
    TComando q(Principal(), "UPDATE NOTA SET USULOGIN = USULOGIN || '+PROGRAMA' WHERE NUMERO = 1");
    q.Executar();
    t.Confirmar();
  }));
  erp.join();
  ASSERT_EQ(erroErp, "");
  EXPECT_GE(tentativas, 1);
  EXPECT_LE(tentativas, 2);
  EXPECT_EQ(TextoSQL("SELECT USULOGIN FROM NOTA WHERE NUMERO = 1"), "ERP+PROGRAMA");
}

// Two stations on one database: the second is told at once that the first holds the road, and
// by whom, and takes it when the first lets go or ends. (A holder killed outright leaves no lock
// either: the kill tests of the cycle run again through the server, where the lock is taken.)
TEST_F(ConcorrenciaBancoTest, TheCycleLockIsHeldByOneStationAtATimeAndNamesItsHolder) {
  const std::string chave = ChaveCicloEnvio(2, "");
  auto primeira = std::make_unique<TTravaCiclo>();
  TTravaCiclo segunda;
  ASSERT_TRUE(primeira->Tomar(Principal(), chave, "estacao-1"));
  primeira->Soltar();
  ASSERT_TRUE(primeira->Tomar(Principal(), chave, "estacao-1"));
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_FALSE(segunda.Tomar(Principal(), chave, "estacao-2"));
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s);
  EXPECT_TRUE(segunda.Ocupante().starts_with("estacao-1, ")) << segunda.Ocupante();
  EXPECT_EQ(segunda.Ocupante().size(), std::string("estacao-1, dd/mm/yyyy hh:nn:ss").size()) << segunda.Ocupante();
  // Another road is free.
  TTravaCiclo outraEstrada;
  EXPECT_TRUE(outraEstrada.Tomar(Principal(), ChaveCicloEnvio(2, "maria"), "estacao-2"));
  primeira->Soltar();
  EXPECT_TRUE(segunda.Tomar(Principal(), chave, "estacao-2"));
  EXPECT_FALSE(primeira->Tomar(Principal(), chave, "estacao-1"));
  EXPECT_TRUE(primeira->Ocupante().starts_with("estacao-2, ")) << primeira->Ocupante();
  segunda.Soltar();
  ASSERT_TRUE(primeira->Tomar(Principal(), chave, "estacao-1"));
  primeira.reset();
  EXPECT_TRUE(segunda.Tomar(Principal(), chave, "estacao-2"));
  segunda.Soltar();
  outraEstrada.Soltar();
  // Each road's row and the row that names its holder.
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM CICLOENVIO"), "4");
}

// The lock's transaction holds back the engine's clean-up of every version written while it
// lives, so the holder renews it: the road stays held (another station is refused after it as
// before) and the database's oldest active transaction moves past the one the lock began with.
// A lock whose connection is gone (a DBA's cut, a dropped network) is lost at its next renewal,
// and the road is free for the next station.
TEST_F(ConcorrenciaBancoTest, ARenewedCycleLockKeepsTheRoadAndLetsTheOldestTransactionMoveOn) {
  const std::string chave = ChaveCicloEnvio(2, "");
  // As another attachment reads it.
  auto maisAntiga = [&] { return teste::LerEmTransacaoPropria(Outra(), "SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE"); };
  TTravaCiclo primeira, segunda;
  EXPECT_FALSE(primeira.Renovar());
  ASSERT_TRUE(primeira.Tomar(Principal(), chave, "estacao-1"));
  const long long comATrava = maisAntiga();
  for (int i = 0; i < 3; ++i) ExecutarSQL("UPDATE NOTA SET USULOGIN = 'U" + std::to_string(i) + "' WHERE NUMERO = 1");
  EXPECT_EQ(maisAntiga(), comATrava);
  ASSERT_TRUE(primeira.Renovar());
  EXPECT_TRUE(primeira.Tomada());
  EXPECT_GT(maisAntiga(), comATrava);
  EXPECT_FALSE(segunda.Tomar(Principal(), chave, "estacao-2"));
  EXPECT_TRUE(segunda.Ocupante().starts_with("estacao-1, ")) << segunda.Ocupante();

  // The oldest transaction of the attachments but this one is the lock's.
  ExecutarSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = (SELECT FIRST 1 T.MON$ATTACHMENT_ID FROM "
              "MON$TRANSACTIONS T WHERE T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION ORDER BY T.MON$TRANSACTION_ID)");
  EXPECT_FALSE(primeira.Renovar());
  EXPECT_FALSE(primeira.Tomada());
  EXPECT_TRUE(segunda.Tomar(Principal(), chave, "estacao-2"));
  segunda.Soltar();
  EXPECT_TRUE(primeira.Tomar(Principal(), chave, "estacao-1"));
  primeira.Soltar();
}

TEST(ConcorrenciaBancoVersaoTest, OnlyAFirebird3ServerIsAccepted) {
  const struct {
    const char* Versao;
    bool Aceita;
  } casos[] = {{"3.0.11", true}, {"3.0.0", true}, {"4.0.2", false}, {"2.5.9", false}, {"5.0.1", false}, {"", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Versao);
    const std::string recusa = VersaoServidorRecusada("servidor:/dados/TARVO.FDB", c.Versao);
    EXPECT_EQ(recusa.empty(), c.Aceita) << recusa;
    if (!c.Aceita) {
      EXPECT_NE(recusa.find("o Tarvo usa o Firebird 3"), std::string::npos) << recusa;
    }
  }
}

// The engine's words, as the client library gives them, taken for what failed. A server killed
// in the middle of the handshake rejects the connection: it is away, not of another version,
// and the cycle tries it again in its next pass.
TEST(ConcorrenciaBancoVersaoTest, TheEngineWordsNameWhatFailed) {
  const struct {
    const char* Texto;
    TFalhaConexao Falha;
  } casos[] = {
      {"Unable to complete network request to host \"127.0.0.1\".\n-Failed to establish a connection.",
       TFalhaConexao::fcServidor},
      {"connection rejected by remote interface", TFalhaConexao::fcServidor},
      {"Error reading data from the connection.", TFalhaConexao::fcPerdida},
      {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
       TFalhaConexao::fcLogin},
      {"I/O error during \"lock\" operation for file \"/dados/TARVO.FDB\"\n-Database already opened with engine "
       "instance, incompatible with current",
       TFalhaConexao::fcEmUso},
      {"I/O error during \"open\" operation for file \"/dados/TARVO.FDB\"\n-Error while trying to open file",
       TFalhaConexao::fcArquivo},
      {"unsupported on-disk structure for file /dados/TARVO.FDB; found 32779.0, support 12.0", TFalhaConexao::fcVersao},
      {"arithmetic exception, numeric overflow, or string truncation", TFalhaConexao::fcOutra},
  };
  for (const auto& c : casos) EXPECT_EQ(FalhaDeConexao(c.Texto), c.Falha) << c.Texto;
}

// The header page's on-disk structure version, as a Firebird of another major version wrote it.
void MudarVersaoDoArquivo(const std::string& arquivo, std::uint16_t ods) {
  std::fstream f(arquivo, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(18);
  const char bytes[2] = {static_cast<char>(ods & 0xFF), static_cast<char>(ods >> 8)};
  f.write(bytes, 2);
}

// Each wrong setting gives one message that names what failed and where to mend it, with the
// engine's words kept after it; the program can connect again once it is mended.
TEST(ConcorrenciaBancoConexaoTest, AConnectionThatCannotBeMadeNamesWhatFailed) {
  std::unique_ptr<teste::TServidorFirebird> proprio;
  teste::TServidorFirebird* servidor = teste::ServidorDosTestes();
  if (!servidor) {
    const std::string motivo = teste::TServidorFirebird::Indisponivel();
    if (!motivo.empty()) GTEST_SKIP() << "no Firebird server: " << motivo;
    proprio = std::make_unique<teste::TServidorFirebird>(teste::NovaPasta("servidor-conexao"));
    proprio->Iniciar();
    servidor = proprio.get();
  }
  const std::string pasta = teste::NovaPasta("conexao-errada");
  const std::string arquivo = pasta + "/TARVO.FDB";
  teste::CriarBancoTeste(arquivo);
  const std::string antigo = pasta + "/ANTIGO.FDB";
  teste::CriarBancoTeste(antigo);
  MudarVersaoDoArquivo(antigo, 0x8000 | 11);
  const int portaFechada = teste::TServidorFirebird::PortaLivre();
  const struct {
    const char* Nome;
    std::string DataBase, Usuario, Senha;
    const char* Texto;  // what the message says
  } casos[] = {
      {"a closed port", "127.0.0.1/" + std::to_string(portaFechada) + ":" + arquivo, servidor->Usuario(), servidor->Senha(),
       "O servidor do banco de dados não respondeu em 127.0.0.1/"},
      // The server's port on another address of this machine, where no server listens.
      {"a wrong host", "127.0.0.2/" + std::to_string(servidor->Porta()) + ":" + arquivo, servidor->Usuario(),
       servidor->Senha(), "O servidor do banco de dados não respondeu em 127.0.0.2/"},
      {"a wrong password", servidor->CaminhoServidor(arquivo), servidor->Usuario(), servidor->Senha() + "x",
       "O servidor do banco de dados recusou o usuário SYSDBA"},
      {"an unknown user", servidor->CaminhoServidor(arquivo), "NINGUEM", "senha", "O servidor do banco de dados recusou o usuário NINGUEM"},
      {"a file the server cannot open", servidor->CaminhoServidor(pasta + "/NAOEXISTE.FDB"), servidor->Usuario(),
       servidor->Senha(), "não pôde ser aberto: verifique o caminho do arquivo como o servidor o vê"},
      {"a file of another version", servidor->CaminhoServidor(antigo), servidor->Usuario(), servidor->Senha(),
       "é de outra versão do Firebird: o Tarvo usa o Firebird 3"},
      {"a file of another version, embedded", antigo, "SYSDBA", "", "é de outra versão do Firebird: o Tarvo usa o Firebird 3"},
  };
  TConexao c("ConexaoErradaTest");
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    c.DataBase = caso.DataBase;
    c.UserName = caso.Usuario;
    c.Password = caso.Senha;
    try {
      c.Abrir();
      ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(caso.Texto), std::string::npos) << m;
      // The engine's words follow, in parentheses.
      EXPECT_NE(m.find(" ("), std::string::npos) << m;
    }
    EXPECT_FALSE(c.Aberta());
  }
  // At the start, the box says it over the start's own words, and nothing is left open.
  {
    const std::string pastaIni = teste::NovaPasta("inicio-senha-errada");
    teste::EscreverIni(pastaIni, "[CONEXAO_BANCO]\nHostName=" + servidor->HostName() + "\nDataBase=" + arquivo + "\n");
    {
      TIniFile ini(pastaIni + "/Tarvo.ini");
      GravarSenhaBancoDeDados(ini, servidor->Senha() + "x");
      ini.UpdateFile();
    }
    teste::TCaixasGravadas caixas;
    TDmConnect modulo;
    EXPECT_THROW(modulo.DataModuleCreate(), EEncerrarPrograma);
    ASSERT_EQ(caixas.Textos.size(), 1u);
    EXPECT_TRUE(caixas.Textos[0].starts_with("ERRO AO INICIAR BANCO DE DADOS!\r\rMENSAGEM: \rO servidor do banco de dados "
                                             "recusou o usuário SYSDBA: verifique o usuário ([CONEXAO_BANCO] Usuario) e a "
                                             "senha ([Geral] SenhaBD) (Your user name and password are not defined"))
        << caixas.Textos[0];
    EXPECT_FALSE(modulo.dbxConexao.Aberta());
  }
  c.DataBase = servidor->CaminhoServidor(arquivo);
  c.UserName = servidor->Usuario();
  c.Password = servidor->Senha();
  ASSERT_NO_THROW(c.Abrir());
  QSqlQuery q(c.Banco());
  ExecutarOuErro(q, "SELECT COUNT(*) FROM STATUS");
  ASSERT_TRUE(q.next());
  EXPECT_GT(q.value(0).toInt(), 0);
}

// Opened without a server, the file belongs to the one program that opened it: a second one is
// told so, and what to do.
TEST(ConcorrenciaBancoConexaoTest, AFileAnotherProgramHoldsWithoutAServerSaysSo) {
  const std::string pasta = teste::NovaPasta("embutido-em-uso");
  const std::string arquivo = pasta + "/TARVO.FDB";
  teste::CriarBancoTeste(arquivo);
  // The other program, here isql-fb, holds the file while its input stays open.
  const std::string entrada = pasta + "/entrada";
  ASSERT_EQ(::mkfifo(entrada.c_str(), 0600), 0);
  const pid_t outro = teste::IniciarProcesso(
      {"sh", "-c", "exec isql-fb -q -user SYSDBA \"$1\" < \"$2\"", "sh", arquivo, entrada}, pasta + "/isql.out");
  struct TOutroPrograma {
    pid_t Pid;
    int Entrada = -1;
    ~TOutroPrograma() {
      if (Entrada >= 0) ::close(Entrada);
      ::kill(Pid, SIGKILL);
      teste::EsperarProcesso(Pid);
    }
  } fim{outro};
  fim.Entrada = ::open(entrada.c_str(), O_WRONLY);
  ASSERT_GE(fim.Entrada, 0);
  const std::string consulta = "SELECT 1 FROM RDB$DATABASE;\n";
  ASSERT_EQ(::write(fim.Entrada, consulta.data(), consulta.size()), static_cast<ssize_t>(consulta.size()));
  // Its answer says it has the file.
  const auto limite = std::chrono::steady_clock::now() + 20s;
  while (teste::ReadFile(pasta + "/isql.out").find("CONSTANT") == std::string::npos &&
         std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(20ms);
  ASSERT_NE(teste::ReadFile(pasta + "/isql.out").find("CONSTANT"), std::string::npos) << teste::ReadFile(pasta + "/isql.out");
  TConexao c("EmbutidoEmUsoTest");
  c.DataBase = arquivo;
  try {
    c.Abrir();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    const std::string mensagem = e.what();
    EXPECT_TRUE(mensagem.starts_with("O banco de dados " + arquivo + " está aberto por outro programa")) << mensagem;
    EXPECT_NE(mensagem.find("[CONEXAO_BANCO] HostName"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find(" (I/O error during"), std::string::npos) << mensagem;
  }
  EXPECT_FALSE(c.Aberta());
}

}  // namespace
}  // namespace tarvo
