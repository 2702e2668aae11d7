#include "core/base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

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
void ApagarLogsAntigos(const std::string& pasta, TDateTime agora) {
  if (Geral.DiasLog <= 0) return;
  const std::string limite = "Tarvo_" + FormatDateTime("yyyymmdd", agora - Geral.DiasLog) + ".log";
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

}  // namespace

std::string ArquivoLogDoDia() { return PastaLog() + "/Tarvo_" + FormatDateTime("yyyymmdd", Now()) + ".log"; }

namespace {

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

// The day's file stays open between lines, and a line costs its write alone: whether the file's
// name is still this file (not removed, renamed or replaced by someone) is looked at once in each
// second of the lines' clock, on the first line of that second, and whenever the day, the
// setting or the variables that name the folder changed; a file removed or rotated by hand takes
// the lines of the second it went in, and the next second's go to the file of its name. While
// the file is open the folder is not looked up again (the temporary folder's lookup is a call to
// the system of its own). Appended whole lines from any thread, under the lock.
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

  // The descriptor of the day's file (dia: "yyyymmdd", segundo: "hhnnss"), opened (the folder
  // made, the old days' files cleared when the day's file is new) unless the one open still is
  // that file.
  int Abrir(const std::string& dia, const std::string& segundo, TDateTime agora) {
    std::string origem = OrigemDaPastaLog();
    if (Fd >= 0 && dia == Dia && origem == Origem) {
      if (segundo == SegundoVisto) return Fd;
      if (AindaOMesmo()) {
        SegundoVisto = segundo;
        return Fd;
      }
    }
    const std::string pasta = PastaLog();
    const std::string arquivo = pasta + "/Tarvo_" + dia + ".log";
    if (Fd >= 0 && arquivo == Arquivo && AindaOMesmo()) {
      Dia = dia;
      Origem = std::move(origem);
      SegundoVisto = segundo;
      return Fd;
    }
    Fechar();
    CriarPastaLog(pasta);
    std::error_code ec;
    if (!std::filesystem::exists(arquivo, ec)) ApagarLogsAntigos(pasta, agora);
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
    Origem = std::move(origem);
    SegundoVisto = segundo;
    Dispositivo = st.st_dev;
    Inode = st.st_ino;
    return Fd;
  }
};

TArquivoLogAberto& ArquivoLogAberto() {
  static TArquivoLogAberto aberto;
  return aberto;
}

void GravarLinhaDeLog(int nivel, const std::string& texto) {
  if (Geral.AccountLog == 0) return;
  const TDateTime agora = Now();
  const std::string instante = FormatDateTime("yyyymmdd;hhnnss", agora);  // the date read from the clock once
  const std::string dia = instante.substr(0, 8);
  const std::string segundo = instante.substr(9);
  const std::string linha =
      Utf8ToWin1252(instante + ";" + LoginUsuarioAtivo() + ";" + LetraNivel(nivel) + ";" + texto) + "\r\n";
  TArquivoLogAberto& aberto = ArquivoLogAberto();
  std::lock_guard<std::mutex> trava(aberto.Trava);
  const int fd = aberto.Abrir(dia, segundo, agora);
  std::size_t feito = 0;
  while (feito < linha.size()) {
    ssize_t n = ::write(fd, linha.data() + feito, linha.size() - feito);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string motivo = std::strerror(errno);
      const std::string arquivo = aberto.Arquivo;
      aberto.Fechar();
      throw EZUReException("Erro ao gravar o arquivo: " + arquivo + " --> Msg: " + motivo);
    }
    feito += static_cast<std::size_t>(n);
  }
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
