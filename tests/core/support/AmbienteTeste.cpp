/*
 * Prepares the process the core tests run in and gives them databases, settings and SQL shortcuts.
 * A global gtest environment makes the root folder, the QApplication and, on request, a Firebird
 * server before the first test; the free functions read its state, so they need its SetUp to have
 * run. A TBancoTeste copies the model database, writes the Tarvo.ini that names it and then
 * creates the data modules. The SQL helpers work on the main connection of those modules and need
 * them to exist.
 */
#include "core/support/AmbienteTeste.h"
#include "core/support/ModulosDeDados.h"
#include "core/support/BancoModelo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QSqlQuery>
#include <QVariant>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/Configuracao.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/base/IniFile.h"
#include "support/ServidorFirebird.h"

namespace tarvo::teste {

namespace fs = std::filesystem;

namespace {

// One QApplication for the whole test program (offscreen), and one private folder that also
// holds the embedded engine's lock files.
class TAmbiente : public ::testing::Environment {
public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A child the tests start (and may kill) works in a folder its parent gives and removes.
    const char* dada = std::getenv("TARVO_TESTE_RAIZ");
    // An empty TARVO_TESTE_RAIZ counts as unset: the process then makes its own folder and removes
    // it at the end.
    Propria = !(dada && *dada);
    char modelo[] = "/tmp/tarvo-core-tests-XXXXXX";
    Raiz = Propria ? ::mkdtemp(modelo) : dada;
    // A child shares its parent's lock files: the engine then sees the database's last user
    // (killed or not) and takes over from it.
    if (Propria) {
      fs::create_directories(Raiz + "/lock");
      DefinirPastaDeTravas(Raiz + "/lock");
    }
    fs::create_directories(Raiz + "/tmp");
    ::setenv("TMPDIR", (Raiz + "/tmp").c_str(), 1);
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // rather than locals of SetUp.
    static int argc = 1;
    static char nome[] = "tarvo_core_tests";
    static char* argv[] = {nome, nullptr};
    // The window tests link these helpers beside their own environment, which may have made it.
    if (!QCoreApplication::instance()) App = std::make_unique<QApplication>(argc, argv);
    const char* banco = std::getenv("TARVO_TESTE_BANCO");
    // A process that was given its root starts no server, so ServidorDosTestes() is nullptr there
    // even with TARVO_TESTE_BANCO=servidor.
    if (banco && std::string(banco) == "servidor" && Propria) {
      const std::string motivo = TServidorFirebird::Indisponivel();
      if (!motivo.empty()) GTEST_SKIP() << "no Firebird server: " << motivo;
      try {
        Servidor = std::make_unique<TServidorFirebird>(Raiz + "/servidor");
        Servidor->Iniciar();
      } catch (const std::exception& e) {
        // Iniciar can throw after the object was made; dropping it keeps ServidorDosTestes() from
        // handing out a server that never started.
        Servidor.reset();
        GTEST_SKIP() << "the Firebird server cannot start on this machine: " << e.what();
      }
    }
  }
  void TearDown() override {
    // The server goes first because its folder lies under Raiz, which is removed below.
    Servidor.reset();
    App.reset();
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    if (Propria) fs::remove_all(Raiz, ec);
  }
  std::string Raiz;
  bool Propria = true;
  std::unique_ptr<QApplication> App;
  std::unique_ptr<TServidorFirebird> Servidor;
};

// Registered during static initialisation, before the tests run. gtest owns and deletes the
// object; this pointer only reads it.
TAmbiente* Ambiente = static_cast<TAmbiente*>(::testing::AddGlobalTestEnvironment(new TAmbiente));

}  // namespace

std::string PastaTesteRaiz() { return Ambiente->Raiz; }

TServidorFirebird* ServidorDosTestes() { return Ambiente->Servidor.get(); }

std::string NovaPasta(const std::string& nome) {
  // One counter serves every name: asking for "a", "b" and "a" gives a_1, b_2 and a_3, so a
  // repeated name still gets a new folder within the process.
  static int contador = 0;
  std::string p = Ambiente->Raiz + "/" + nome + "_" + std::to_string(++contador);
  fs::create_directories(p);
  return p;
}

void EscreverIni(const std::string& pasta, const std::string& conteudo) {
  // The temporary stream closes at the end of this statement, so the whole text is in the file
  // before the folder becomes the program's.
  std::ofstream(pasta + "/Tarvo.ini", std::ios::binary) << conteudo;
  DefinirPastaPrograma(pasta);
}

std::string HistoriaNota(const std::string& chave) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.prepare("SELECT L.STSCOD, L.COMPLEMENTO FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID WHERE N.CHNFE = :CHAVE "
            "ORDER BY L.SEQ");
  q.bindValue(":CHAVE", QString::fromStdString(chave));
  q.exec();
  std::string h;
  while (q.next()) {
    h += (h.empty() ? "" : " ") + q.value(0).toString().toStdString();
    const std::string c = q.value(1).toString().toStdString();
    // A NULL or empty COMPLEMENTO leaves the status code bare, without parentheses.
    if (!c.empty()) h += "(" + c + ")";
  }
  return h;
}

QVariant ValorSQL(const std::string& sql) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, sql);
  return q.next() ? q.value(0) : QVariant();
}

// No row, a NULL and an empty text all come back as ""; use ValorSQL to tell them apart.
std::string TextoSQL(const std::string& sql) { return ValorSQL(sql).toString().toStdString(); }

void ExecutarSQL(const std::string& sql) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  ExecutarOuErro(q, sql);
}

TCaixasGravadas::TCaixasGravadas() {
  // The handler captures this, so it must not outlive the object; the handler it replaces is kept
  // for the destructor to put back, which lets recorders nest if destroyed in reverse order.
  FAnterior = DefinirTratadorMensagem([this](const std::string& texto, const std::string& titulo, TIconeMensagem,
                                             TBotoesMensagem) {
    Textos.push_back(texto);
    Titulos.push_back(titulo);
    return TRespostaMensagem::rmOK;
  });
}

TCaixasGravadas::~TCaixasGravadas() { DefinirTratadorMensagem(std::move(FAnterior)); }

TBancoTeste::TBancoTeste(const std::string& nome, const std::string& iniExtra, TGravacoes gravacoes) {
  Pasta = NovaPasta(nome);
  Arquivo = Pasta + "/dados/TARVO.FDB";
  CriarBancoTeste(Arquivo, gravacoes);
  // iniExtra follows the DataBase line directly, so it can add keys to CONEXAO_BANCO before
  // opening sections of its own.
  EscreverIni(Pasta, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + Arquivo + "\n" + iniExtra);
  // The file above has an empty HostName; the server's address and login are written over it
  // before Abrir creates the modules.
  if (TServidorFirebird* servidor = ServidorDosTestes()) {
    TIniFile ini(Pasta + "/Tarvo.ini");
    ini.WriteString("CONEXAO_BANCO", "HostName", servidor->HostName());
    ini.WriteString("CONEXAO_BANCO", "Usuario", servidor->Usuario());
    GravarSenhaBancoDeDados(ini, servidor->Senha());
    ini.UpdateFile();
  }
  Abrir();
  // Without this check, a connection that bypassed the server would let the tests pass on the
  // wrong engine.
  if (TServidorFirebird* servidor = ServidorDosTestes(); servidor && !DmConnect->dbxConexao.DataBase.starts_with(servidor->HostName()))
    throw std::runtime_error("the test database is not opened through the tests' server: " + DmConnect->dbxConexao.DataBase);
}

TBancoTeste::TBancoTeste(TExistente, const std::string& pasta) : Pasta(pasta), Arquivo(pasta + "/dados/TARVO.FDB") {
  DefinirPastaPrograma(Pasta);
  Abrir();
}

void TBancoTeste::Abrir() { CriarModulosDeDados(); }

// After a test's own Fechar this releases the modules a second time.
TBancoTeste::~TBancoTeste() { Fechar(); }

void TBancoTeste::Fechar() { LiberarModulosDeDados(); }

}  // namespace tarvo::teste
