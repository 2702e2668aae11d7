#include "core/base/Log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/RotinasComuns.h"
#include "core/base/UserControl.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"

namespace tarvo {

namespace {

std::string PastaLog() {
  if (Geral.PastaLog.empty()) return PastaTemp() + "Tarvo_Log";
  std::string pasta = CaminhoLocal(Geral.PastaLog);
  while (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
  return pasta;
}

// A day's file is the log's rotation: when a new one starts, the files of the days beyond
// [Geral] DiasLog go. Only names of the log's own form are touched, whatever else the folder
// holds; a file that cannot go stays for the next day's try.
void ApagarLogsAntigos(const std::string& pasta, TDateTime agora, int dias) {
  if (dias <= 0) return;
  const std::string limite = "Tarvo_" + FormatDateTime("yyyymmdd", agora - dias) + ".log";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
    const std::string nome = e.path().filename().string();
    if (nome.size() != limite.size() || nome.rfind("Tarvo_", 0) != 0 || nome.substr(nome.size() - 4) != ".log") continue;
    if (nome.find_first_not_of("0123456789", 6) != nome.size() - 4) continue;
    if (nome < limite) std::filesystem::remove(e.path(), ec);
  }
}

// Creates the folder and its missing parents; the log's own folder is private.
void CriarPastaLog(const std::string& pasta) {
  std::error_code ec;
  if (std::filesystem::is_directory(pasta, ec)) return;
  std::filesystem::create_directories(std::filesystem::path(pasta).parent_path(), ec);
  if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
    throw EZUReException("Erro ao criar o diretório: " + pasta + " --> Msg: " + std::strerror(errno));
}

std::string LetraNivel(int nivel) {
  switch (nivel) {
    case 1: return "I";
    case 2: return "P";
    case 3: return "F";
    default: return "Acao Indefinida no Sistema -> Informe o suporte tecnico";
  }
}

// What names the log's folder besides the setting: the variables the system's temporary folder
// is taken from.
std::string OrigemDaPastaLog() {
  std::string origem = Geral.PastaLog;
  for (const char* nome : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    origem += '\0';
    if (const char* valor = std::getenv(nome)) origem += valor;
  }
  return origem;
}

// Where a line goes, as the settings and the variables that name the log's folder were when the
// line was given (a later change of either takes the lines given after it).
struct TDestinoLog {
  std::string Origem;  // what named the folder: OrigemDaPastaLog()
  std::string Pasta;
  int DiasLog = 0;
};

// The day's file stays open between lines: whether the file's name is still this file (not
// removed, renamed or replaced by someone) is looked at once in each second of the lines' clock,
// on the first line of that second, and whenever the day or the folder changed; a file removed
// or rotated by hand takes the lines of the second it went in, and the next second's go to the
// file of its name. While the file is open the folder is not looked up again.
struct TArquivoLogAberto {
  std::mutex Trava;
  std::string Arquivo;
  std::string Dia;
  std::string Origem;
  std::string SegundoVisto;  // "hhnnss" of the last look at the file's name
  int Fd = -1;
  dev_t Dispositivo = 0;
  ino_t Inode = 0;

  void Fechar() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    Arquivo.clear();
    Dia.clear();
    Origem.clear();
    SegundoVisto.clear();
  }
  ~TArquivoLogAberto() { Fechar(); }

  bool AindaOMesmo() const {
    struct stat st {};
    return Fd >= 0 && ::stat(Arquivo.c_str(), &st) == 0 && st.st_dev == Dispositivo && st.st_ino == Inode;
  }

  // The descriptor of the day's file (dia: "yyyymmdd", segundo: "hhnnss") in the destination's
  // folder, opened (the folder made, the old days' files cleared when the day's file is new)
  // unless the one open still is that file.
  int Abrir(const TDestinoLog& destino, const std::string& dia, const std::string& segundo, TDateTime agora) {
    if (Fd >= 0 && dia == Dia && destino.Origem == Origem) {
      if (segundo == SegundoVisto) return Fd;
      if (AindaOMesmo()) {
        SegundoVisto = segundo;
        return Fd;
      }
    }
    const std::string arquivo = destino.Pasta + "/Tarvo_" + dia + ".log";
    if (Fd >= 0 && arquivo == Arquivo && AindaOMesmo()) {
      Dia = dia;
      Origem = destino.Origem;
      SegundoVisto = segundo;
      return Fd;
    }
    Fechar();
    CriarPastaLog(destino.Pasta);
    std::error_code ec;
    if (!std::filesystem::exists(arquivo, ec)) ApagarLogsAntigos(destino.Pasta, agora, destino.DiasLog);
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw EZUReException("Erro ao criar o arquivo: " + arquivo + " --> Msg: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const std::string motivo = std::strerror(errno);
      ::close(fd);
      throw EZUReException("Erro ao criar o arquivo: " + arquivo + " --> Msg: " + motivo);
    }
    Fd = fd;
    Arquivo = arquivo;
    Dia = dia;
    Origem = destino.Origem;
    SegundoVisto = segundo;
    Dispositivo = st.st_dev;
    Inode = st.st_ino;
    return Fd;
  }

  // The bytes appended whole; a failure closes the file, to be opened again by the next line.
  void Escrever(const std::string& bytes) {
    std::size_t feito = 0;
    while (feito < bytes.size()) {
      const ssize_t n = ::write(Fd, bytes.data() + feito, bytes.size() - feito);
      if (n < 0) {
        if (errno == EINTR) continue;
        const std::string motivo = std::strerror(errno);
        const std::string arquivo = Arquivo;
        Fechar();
        throw EZUReException("Erro ao gravar o arquivo: " + arquivo + " --> Msg: " + motivo);
      }
      feito += static_cast<std::size_t>(n);
    }
  }
};

void AvisarFalhaDoLog(const char* motivo) noexcept;

// A line given, whole (its end included, in the log's encoding), with its moment.
struct TLinhaDada {
  std::shared_ptr<const TDestinoLog> Destino;
  TDateTime Agora = 0;
  std::string Instante;  // "yyyymmdd;hhnnss"
  std::string Texto;
};

// The lines are handed to a thread of the log's own, which appends the lines given since its last
// write in one write each second and file: a line costs whoever logs it its clock, its text and a
// place in the queue, not a call to the system. Having nothing to do, the writer sleeps until the
// next line; else it lets kJuntarLinhas pass between writes, for the lines to gather. Lines keep
// the order they were given in, from every thread. Descarregar() waits until every line given
// before it is in its file; so does the process's normal end (after it, lines are written by
// whoever gives them); a fatal signal appends what is still waiting before the process dies.
class TEscritorLog {
public:
  void Dar(TLinhaDada linha) {
    std::unique_lock<std::mutex> trava(FTrava);
    // A file that takes its writes slowly (a folder of the network that hangs) holds whoever logs
    // once the queue is full, as each line's own write did: the queue never grows without end.
    if (!FNoFilho && !FTerminou && FFila.size() >= kFilaMaxima)
      FGravou.wait(trava, [&] { return FFila.size() < kFilaMaxima || FTerminou; });
    bool escreverJa = FNoFilho || FTerminou || (FEncerrando && !FThread.joinable());
    if (!escreverJa && !FThread.joinable()) {
      try {
        Iniciar();
      } catch (const std::exception&) {
        escreverJa = true;  // no thread to be had: the line is written as it comes
      }
    }
    if (escreverJa) {
      trava.unlock();
      std::vector<TLinhaDada> uma;
      uma.push_back(std::move(linha));
      Gravar(uma);
      return;
    }
    FFila.push_back(std::move(linha));
    ++FDadas;
    const bool acordar = std::exchange(FOcioso, false);
    trava.unlock();
    if (acordar) FHaLinhas.notify_one();
  }

  void Descarregar() {
    std::unique_lock<std::mutex> trava(FTrava);
    const std::uint64_t alvo = FDadas;
    if (FNoFilho || FGravadas >= alvo) return;
    ++FAguardando;
    FHaLinhas.notify_one();
    FGravou.wait(trava, [&] { return FGravadas >= alvo; });
    --FAguardando;
  }

  void Encerrar() {
    {
      std::lock_guard<std::mutex> trava(FTrava);
      FEncerrando = true;
      // A child made by fork has no writer: its lines were written as they came.
      if (FNoFilho) return;
    }
    FHaLinhas.notify_one();
    if (FThread.joinable()) FThread.join();
  }

  // The destination of the lines given now: the one of the line before, unless what names the
  // folder changed.
  std::shared_ptr<const TDestinoLog> Destino() {
    std::string origem = OrigemDaPastaLog();
    std::lock_guard<std::mutex> trava(FTravaDestino);
    if (!FDestino || FDestino->Origem != origem || FDestino->DiasLog != Geral.DiasLog)
      FDestino = std::make_shared<const TDestinoLog>(TDestinoLog{std::move(origem), PastaLog(), Geral.DiasLog});
    return FDestino;
  }

  // Around a fork: no lock of the log is held in the child, where the writer does not run.
  void AntesDoFork() {
    FArquivo.Trava.lock();
    FTrava.lock();
  }
  void DepoisDoFork(bool filho) {
    if (filho) FNoFilho = true;
    FTrava.unlock();
    FArquivo.Trava.unlock();
  }

  // From a fatal signal's handler: the lines of the writer's batch whose write had not ended
  // (one the write had taken may then be twice in the file: none is lost), then those still in
  // the queue when the queue is not held (the thread that died may have held it), go to the file
  // open. Nothing is allocated or freed: the signal may have come from inside the allocator.
  void GravarNoFimAbrupto() noexcept {
    if (::getpid() != FProcesso) return;
    auto escrever = [this](const TLinhaDada& l) {
      const int fd = FArquivo.Fd;
      for (std::size_t feito = 0; fd >= 0 && feito < l.Texto.size();) {
        const ssize_t n = ::write(fd, l.Texto.data() + feito, l.Texto.size() - feito);
        if (n <= 0) break;
        feito += static_cast<std::size_t>(n);
      }
    };
    if (const std::vector<TLinhaDada>* lote = FLoteEmGravacao.load())
      for (std::size_t i = FEscritasDoLote.load(); i < lote->size(); ++i) escrever((*lote)[i]);
    if (!FTrava.try_lock()) return;
    for (const TLinhaDada& l : FFila) escrever(l);
    FTrava.unlock();
  }

private:
  static constexpr auto kJuntarLinhas = std::chrono::milliseconds(2);
  // Some megabytes of lines: seconds of the busiest cycle's.
  static constexpr std::size_t kFilaMaxima = 1 << 16;

  void Iniciar();

  void Trabalhar() {
    std::unique_lock<std::mutex> trava(FTrava);
    for (;;) {
      while (FFila.empty() && !FEncerrando) {
        FOcioso = true;
        FHaLinhas.wait(trava);
      }
      FOcioso = false;
      if (FFila.empty()) {
        FTerminou = true;
        FGravou.notify_all();
        return;
      }
      std::vector<TLinhaDada> lote;
      lote.swap(FFila);
      const std::uint64_t ate = FDadas;
      if (lote.size() >= kFilaMaxima) FGravou.notify_all();  // the queue has room again
      trava.unlock();
      FEscritasDoLote = 0;
      FLoteEmGravacao = &lote;
      Gravar(lote, true);
      FLoteEmGravacao = nullptr;
      lote.clear();
      trava.lock();
      FGravadas = ate;
      FGravou.notify_all();
      FHaLinhas.wait_for(trava, kJuntarLinhas, [&] { return FEncerrando || FAguardando > 0; });
    }
  }

  // The lines of each second and file in one write; a line that cannot be written is reported
  // (the first failure of the process only) and the next ones tried. The writer's own batch
  // tells a fatal signal how far its writes went.
  void Gravar(const std::vector<TLinhaDada>& linhas, bool doEscritor = false) {
    std::lock_guard<std::mutex> trava(FArquivo.Trava);
    std::string bloco;
    const TLinhaDada* primeira = nullptr;  // of the block
    std::size_t i = 0;
    auto escrever = [&] {
      if (!bloco.empty()) FArquivo.Escrever(bloco);
      bloco.clear();
      if (doEscritor) FEscritasDoLote = i;
    };
    for (; i < linhas.size(); ++i) {
      const TLinhaDada& l = linhas[i];
      try {
        if (!primeira || l.Destino != primeira->Destino || l.Instante != primeira->Instante) {
          escrever();
          FArquivo.Abrir(*l.Destino, l.Instante.substr(0, 8), l.Instante.substr(9), l.Agora);
          primeira = &l;
        }
        bloco += l.Texto;
      } catch (const std::exception& e) {
        bloco.clear();
        primeira = nullptr;
        AvisarFalhaDoLog(e.what());
      }
    }
    try {
      escrever();
    } catch (const std::exception& e) {
      AvisarFalhaDoLog(e.what());
    }
  }

  std::mutex FTrava;
  std::condition_variable FHaLinhas, FGravou;
  std::vector<TLinhaDada> FFila;
  std::uint64_t FDadas = 0, FGravadas = 0;
  int FAguardando = 0;
  bool FOcioso = false, FEncerrando = false, FTerminou = false, FNoFilho = false;
  pid_t FProcesso = 0;
  std::mutex FTravaDestino;
  std::shared_ptr<const TDestinoLog> FDestino;
  std::thread FThread;
  std::atomic<const std::vector<TLinhaDada>*> FLoteEmGravacao{nullptr};
  std::atomic<std::size_t> FEscritasDoLote{0};
  TArquivoLogAberto FArquivo;
};

// Never destroyed: lines may be given until the process's very end; its normal end stops the
// thread once the lines are written.
TEscritorLog& EscritorLog() {
  static TEscritorLog* const escritor = new TEscritorLog;
  return *escritor;
}

// The signals that end the process without its normal end: the handler that stood before is
// called after the queue is written.
constexpr int kSinaisFatais[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction gAcoesAnteriores[std::size(kSinaisFatais)];

void NoSinalFatal(int sinal, siginfo_t* info, void* contexto) {
  for (std::size_t i = 0; i < std::size(kSinaisFatais); ++i) {
    if (kSinaisFatais[i] != sinal) continue;
    // Restored first: a fault while the lines are written goes where it went before.
    const struct sigaction& anterior = gAcoesAnteriores[i];
    ::sigaction(sinal, &anterior, nullptr);
    EscritorLog().GravarNoFimAbrupto();
    if ((anterior.sa_flags & SA_SIGINFO) && anterior.sa_sigaction) {
      anterior.sa_sigaction(sinal, info, contexto);
    } else if (anterior.sa_handler != SIG_DFL && anterior.sa_handler != SIG_IGN) {
      anterior.sa_handler(sinal);
    } else {
      // The default action, once the handler returns: the signal of a fault comes again from the
      // same instruction; one raised is raised again.
      if (info && info->si_code <= 0) ::raise(sinal);
    }
    return;
  }
}

void TEscritorLog::Iniciar() {
  FProcesso = ::getpid();
  FThread = std::thread([this] { Trabalhar(); });
  std::atexit([] { EscritorLog().Encerrar(); });
  ::pthread_atfork([] { EscritorLog().AntesDoFork(); }, [] { EscritorLog().DepoisDoFork(false); },
                   [] { EscritorLog().DepoisDoFork(true); });
  struct sigaction acao {};
  acao.sa_sigaction = &NoSinalFatal;
  acao.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&acao.sa_mask);
  for (std::size_t i = 0; i < std::size(kSinaisFatais); ++i) ::sigaction(kSinaisFatais[i], &acao, &gAcoesAnteriores[i]);
}

void GravarLinhaDeLog(int nivel, const std::string& texto) {
  if (Geral.AccountLog == 0) return;
  TLinhaDada linha;
  linha.Agora = Now();
  linha.Instante = FormatDateTime("yyyymmdd;hhnnss", linha.Agora);  // the date read from the clock once
  linha.Texto = Utf8ToWin1252(linha.Instante + ";" + LoginUsuarioAtivo() + ";" + LetraNivel(nivel) + ";" + texto) + "\r\n";
  linha.Destino = EscritorLog().Destino();
  EscritorLog().Dar(std::move(linha));
}

// The first failure only: a folder that cannot be written fails every line of the run the same
// way. The reason names the file and the system's error, never the line, which may carry what
// a message or a document held.
void AvisarFalhaDoLog(const char* motivo) noexcept {
  static std::atomic<bool> avisado{false};
  if (avisado.exchange(true)) return;
  std::fprintf(stderr, "Tarvo: o log de atividades não foi gravado: %s\n", motivo);
}

}  // namespace

std::string ArquivoLogDoDia() {
  DescarregarLog();
  return PastaLog() + "/Tarvo_" + FormatDateTime("yyyymmdd", Now()) + ".log";
}

void DescarregarLog() noexcept { EscritorLog().Descarregar(); }

void GravarLog(int nivel, const std::string& texto) noexcept {
  try {
    GravarLinhaDeLog(nivel, texto);
  } catch (const std::exception& e) {
    AvisarFalhaDoLog(e.what());
  } catch (...) {
    AvisarFalhaDoLog("erro desconhecido");
  }
}

}  // namespace tarvo
