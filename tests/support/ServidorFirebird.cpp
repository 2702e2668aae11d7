/*
 * Runs a private Firebird server for a test, inside one folder that serves as its root. The
 * constructor fills that folder and lets isql-fb make the security database; Iniciar then writes a
 * port into firebird.conf, launches the server and polls until it takes connections. FPid is the
 * state that Iniciar, Parar and Matar share: above 0 while there is a process to end, 0 otherwise.
 * FPorta outlives a stop, so connection strings stay good across a restart. Isql works on the
 * running server through the same address the clients use.
 */
#include "support/ServidorFirebird.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/TestFiles.h"

extern char** environ;

namespace tarvo::teste {

namespace fs = std::filesystem;

namespace {

constexpr const char* kServidor = "/usr/sbin/firebird";
constexpr const char* kRaizFirebird = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

}  // namespace

// The server may still lose it to another program before it binds, and Iniciar then draws
// another.
int TServidorFirebird::PortaLivre() {
  // Binding to port 0 makes the kernel pick a free port, which getsockname reads back into a. The
  // socket is closed before returning, so nothing reserves the number.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t n = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    ::close(s);
    throw std::runtime_error(std::string("free port: ") + std::strerror(errno));
  }
  ::close(s);
  return ntohs(a.sin_port);
}

namespace {

// Iniciar polls this to learn that the port is listening: one TCP connection, opened and closed
// with no Firebird exchange. A refused connection gives false, and the poll goes on.
bool Aceita(int porta) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(porta));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

std::string SenhaSorteada() {
  static const char letras[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device rd;
  std::string s;
  // sizeof counts the closing NUL, so 57 - 1 = 56 characters can be drawn and the NUL cannot. They
  // are letters and digits alone, so the password fits unescaped between the quotes of the CREATE
  // USER statement.
  for (int i = 0; i < 20; ++i) s += letras[rd() % (sizeof letras - 1)];
  return s;
}

// The process's environment with the server's own variables in place.
std::vector<std::string> Ambiente(const std::map<std::string, std::string>& proprias) {
  std::vector<std::string> r;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    const std::string nome = v.substr(0, v.find('='));
    // An inherited variable that the caller also sets is skipped here and added once below:
    // FIREBIRD=/a in the environment and /b in proprias leave just FIREBIRD=/b.
    if (!proprias.count(nome)) r.push_back(v);
  }
  for (const auto& [k, v] : proprias) r.push_back(k + "=" + v);
  return r;
}

// The argument and environment vectors of a new process, over the strings given, which outlive
// them.
struct TVetoresProcesso {
  std::vector<char*> Argv, Envp;
  TVetoresProcesso(const std::vector<std::string>& args, const std::vector<std::string>& ambiente) {
    for (const auto& a : args) Argv.push_back(const_cast<char*>(a.c_str()));
    Argv.push_back(nullptr);
    for (const auto& e : ambiente) Envp.push_back(const_cast<char*>(e.c_str()));
    Envp.push_back(nullptr);
  }
};

pid_t Lancar(const std::vector<std::string>& args, const std::vector<std::string>& ambiente, const std::string& entrada,
             const std::string& saida) {
  TVetoresProcesso v(args, ambiente);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, entrada.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, saida.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
  // A session of its own: a signal for the test's terminal does not reach it.
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, v.Argv[0], &acoes, &atributos, v.Argv.data(), v.Envp.data());
  posix_spawnattr_destroy(&atributos);
  posix_spawn_file_actions_destroy(&acoes);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
  return pid;
}

// The server, which must not outlive the test program however it ends (killed by a time-out
// included): its parent's death kills it.
pid_t LancarServidor(const std::vector<std::string>& args, const std::vector<std::string>& ambiente,
                     const std::string& saida) {
  // Built before the fork: in a program with several threads the child should make only
  // async-signal-safe calls, and filling vectors allocates memory.
  TVetoresProcesso v(args, ambiente);
  const pid_t pai = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl took effect sends no signal, so the child compares its
    // parent with the pid taken before the fork and leaves when they differ. _exit skips the exit
    // handlers and stream buffers copied from the test program.
    if (::getppid() != pai) ::_exit(127);
    ::setsid();
    const int entrada = ::open("/dev/null", O_RDONLY);
    const int log = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (entrada < 0 || log < 0) ::_exit(127);
    ::dup2(entrada, STDIN_FILENO);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::execve(v.Argv[0], v.Argv.data(), v.Envp.data());
    ::_exit(127);
  }
  return pid;
}

int Esperar(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string TServidorFirebird::Indisponivel() {
  if (::access(kServidor, X_OK) != 0)
    return std::string(kServidor) + " is not installed (Debian's firebird3.0-server, which scripts/install-deps installs)";
  if (!fs::exists(fs::path(kRaizFirebird) / "plugins" / "libEngine12.so"))
    return std::string("the Firebird 3 engine is not in ") + kRaizFirebird;
  return {};
}

// The order matters: isql-fb runs last because FIREBIRD points it at this folder, where it needs
// the links and firebird.conf in place. It is waited for, so the security database is complete
// when the constructor returns.
TServidorFirebird::TServidorFirebird(const std::string& pasta) : FPasta(pasta), FSenha(SenhaSorteada()) {
  const std::string motivo = Indisponivel();
  if (!motivo.empty()) throw std::runtime_error(motivo);
  fs::create_directories(FPasta + "/lock");
  fs::create_directories(FPasta + "/tmp");
  fs::permissions(FPasta, fs::perms::owner_all, fs::perm_options::replace);
  // The server finds its messages, character sets and plugins below its root, and its
  // configuration in it: the root is this folder, the rest links to the package's.
  for (const char* nome : {"plugins", "intl", "firebird.msg", "UDF", "plugins.conf"}) {
    const fs::path alvo = fs::canonical(fs::path(kRaizFirebird) / nome);
    // The error code is dropped so that a link left by an earlier use of the folder does not stop
    // the constructor; a name absent from the package still throws, in canonical above.
    std::error_code ec;
    fs::create_symlink(alvo, fs::path(FPasta) / nome, ec);
  }
  std::ofstream(FPasta + "/databases.conf");
  // The security database is made by the embedded engine, under this configuration, before
  // the server first starts.
  {
    std::ofstream conf(FPasta + "/firebird.conf");
    conf << "SecurityDatabase = " << FPasta << "/security3.fdb\n"
         << "ServerMode = Super\n"
         << "AuthServer = Srp\nAuthClient = Srp\nUserManager = Srp\n"
         << "WireCrypt = Enabled\n"
         << "RemoteBindAddress = 127.0.0.1\n"
         << "UdfAccess = None\n";
  }
  const std::string script = FPasta + "/seguranca.sql";
  std::ofstream(script) << "CREATE DATABASE '" << FPasta << "/security3.fdb';\n"
                        << "CREATE USER " << FUsuario << " PASSWORD '" << FSenha << "' USING PLUGIN Srp;\n"
                        << "COMMIT;\n";
  const std::string saida = FPasta + "/seguranca.out";
  // -b makes isql-fb stop at the first failing statement with an error status, which the check
  // below relies on.
  const pid_t pid = Lancar({"isql-fb", "-q", "-b", "-user", FUsuario, "-i", script},
                           Ambiente({{"FIREBIRD", FPasta}, {"FIREBIRD_LOCK", FPasta + "/lock"}, {"FIREBIRD_TMP", FPasta + "/tmp"}}),
                           "/dev/null", saida);
  if (Esperar(pid) != 0) throw std::runtime_error("the security database was not made: " + ReadFile(saida));
  fs::remove(script);
}

TServidorFirebird::~TServidorFirebird() { Parar(); }

std::string TServidorFirebird::HostName() const { return "127.0.0.1/" + std::to_string(FPorta); }

void TServidorFirebird::Iniciar() {
  if (FPid > 0) return;
  std::string saidas;
  for (int tentativa = 0; tentativa < 5; ++tentativa) {
    // A first start draws a port, a restart keeps the one already handed out, and a retry after a
    // failure draws another.
    if (FPorta == 0 || tentativa > 0) FPorta = PortaLivre();
    {
      std::ifstream anterior(FPasta + "/firebird.conf");
      std::string conf, linha;
      // The whole file is read into conf before the ofstream truncates it. Leaving out the old
      // RemoteServicePort line keeps a single one in the file, however many starts there are.
      while (std::getline(anterior, linha))
        if (linha.rfind("RemoteServicePort", 0) != 0) conf += linha + "\n";
      std::ofstream(FPasta + "/firebird.conf") << conf << "RemoteServicePort = " << FPorta << "\n";
    }
    const std::string saida = FPasta + "/servidor.out";
    std::error_code ec;
    // LancarServidor appends to this file, so removing it keeps what is added to saidas to this
    // attempt's own output.
    fs::remove(saida, ec);
    FPid = LancarServidor({kServidor}, Ambiente({{"FIREBIRD", FPasta}, {"FIREBIRD_LOCK", FPasta + "/lock"}, {"FIREBIRD_TMP", FPasta + "/tmp"}}),
                          saida);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limite) {
      int status = 0;
      // The server ended by itself and this call reaped it. FPid goes to 0 so that Parar does not
      // signal a number the system may reuse, and the next attempt begins at once.
      if (::waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = 0;
        break;
      }
      if (Aceita(FPorta)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still positive here only when the 20 seconds ran out with the server alive.
    if (FPid > 0) Parar();
    saidas += ReadFile(saida);
  }
  throw std::runtime_error("the Firebird server did not start on 127.0.0.1: " + saidas);
}

void TServidorFirebird::Parar() {
  if (FPid <= 0) return;
  ::kill(FPid, SIGTERM);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(FPid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limite) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // FPorta is kept, so a later Iniciar first tries the same port.
  FPid = 0;
}

void TServidorFirebird::Matar() {
  if (FPid <= 0) return;
  ::kill(FPid, SIGKILL);
  Esperar(FPid);
  FPid = 0;
}

// Without usuario the script runs as FUsuario with FSenha, and senha is ignored. The server must
// be running, since the connection string goes through its port.
std::string TServidorFirebird::Isql(const std::string& arquivo, const std::string& script, const std::string& usuario,
                                    const std::string& senha) const {
  static int contador = 0;
  // The pid tells apart programs that share the folder, the counter the calls within one of them.
  const std::string n = std::to_string(::getpid()) + "-" + std::to_string(++contador);
  const std::string entrada = FPasta + "/tmp/isql-" + n + ".sql";
  const std::string saida = FPasta + "/tmp/isql-" + n + ".out";
  WriteTestFile(entrada, script);
  // The password goes by the environment, never on a command line others can read.
  const pid_t pid = Lancar({"isql-fb", "-q", "-b", "-ch", "UTF8", "-i", entrada, CaminhoServidor(arquivo)},
                           Ambiente({{"ISC_USER", usuario.empty() ? FUsuario : usuario},
                                     {"ISC_PASSWORD", usuario.empty() ? FSenha : senha}}),
                           "/dev/null", saida);
  const int rc = Esperar(pid);
  std::string texto = ReadFile(saida);
  std::error_code ec;
  // Both files go before the status is judged, so a failing script leaves none behind; its output
  // lives on in texto.
  fs::remove(entrada, ec);
  fs::remove(saida, ec);
  if (rc != 0) throw std::runtime_error("isql-fb failed on " + arquivo + ": " + texto);
  return texto;
}

}  // namespace tarvo::teste
