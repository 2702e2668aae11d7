#include "dfe/base/ArquivoDuravel.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "dfe/base/MedidaEtapas.h"

namespace tarvo {

EGravacaoArquivo::EGravacaoArquivo(const std::string& arquivo, const std::string& etapa, int erro)
    : EZUReException("Erro ao gravar o arquivo " + arquivo + " (" + etapa + "): " + std::strerror(erro)),
      FArquivo(arquivo),
      FEtapa(etapa),
      FErro(erro) {}

EGravacaoArquivo::~EGravacaoArquivo() = default;

namespace {

TFalhaGravacao gFalha;

void Simular(const std::string& caminho, const char* etapa) {
  if (!gFalha) return;
  if (const int erro = gFalha(caminho, etapa)) throw EGravacaoArquivo(caminho, etapa, erro);
}

std::string PastaDe(const std::string& caminho) {
  const auto barra = caminho.find_last_of('/');
  if (barra == std::string::npos) return ".";
  return barra == 0 ? "/" : caminho.substr(0, barra);
}

// A descriptor closed on every way out; close() is never retried, as after EINTR the
// number may already belong to another file.
class TDescritor {
public:
  explicit TDescritor(int fd) : FFd(fd) {}
  ~TDescritor() {
    if (FFd >= 0) ::close(FFd);
  }
  TDescritor(const TDescritor&) = delete;
  TDescritor& operator=(const TDescritor&) = delete;
  int get() const { return FFd; }
  int Fechar() {
    const int r = ::close(FFd);
    FFd = -1;
    return r;
  }
  // Another owner closes it.
  void Soltar() { FFd = -1; }

private:
  int FFd;
};

// The temporary under construction; removed unless it was put in place.
class TTemporario {
public:
  explicit TTemporario(std::string nome) : FNome(std::move(nome)) {}
  ~TTemporario() {
    if (!FNome.empty()) ::unlink(FNome.c_str());
  }
  TTemporario(const TTemporario&) = delete;
  TTemporario& operator=(const TTemporario&) = delete;
  const std::string& Nome() const { return FNome; }
  void Colocado() { FNome.clear(); }

private:
  std::string FNome;
};

constexpr std::string_view kMarca = ".tarvo-tmp-";

// The machine's name as it goes into a temporary's name: letters, digits and "-" alone, so
// that the name splits back into its parts.
const std::string& Maquina() {
  static const std::string nome = [] {
    char buf[256] = {};
    std::string r;
    if (::gethostname(buf, sizeof buf - 1) == 0)
      for (const char* c = buf; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-') r += *c;
    return r.empty() ? std::string("local") : r;
  }();
  return nome;
}

// The writer of a temporary, from its name "<file>.tarvo-tmp-<host>-<pid>-<n>": false when the
// name is not one of ours.
bool Escritor(std::string_view nome, std::string& maquina, long& pid) {
  const auto m = nome.rfind(kMarca);
  if (m == std::string_view::npos || m == 0) return false;
  std::string_view resto = nome.substr(m + kMarca.size());
  const auto ultimo = resto.rfind('-');
  if (ultimo == std::string_view::npos) return false;
  const auto penultimo = resto.rfind('-', ultimo - 1);
  if (penultimo == std::string_view::npos || ultimo == 0 || penultimo == 0) return false;
  auto numero = [](std::string_view t, long& v) {
    if (t.empty() || t.size() > 10) return false;
    v = 0;
    for (char c : t) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return true;
  };
  long n = 0;
  if (!numero(resto.substr(penultimo + 1, ultimo - penultimo - 1), pid) || !numero(resto.substr(ultimo + 1), n))
    return false;
  maquina = std::string(resto.substr(0, penultimo));
  return !maquina.empty();
}

// A writer on this machine is gone when no process holds its number; any other is judged by
// the age of what it left, as no durable write takes an hour.
bool Abandonado(const std::string& caminho, const std::string& maquina, long pid) {
  struct stat st {};
  if (::lstat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (maquina == Maquina()) {
    if (pid == ::getpid()) return false;
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) return true;
  }
  return std::time(nullptr) - st.st_mtime > 3600;
}

// The folders this process already cleaned before its first write into them.
bool PrimeiraVez(const std::string& pasta) {
  static std::mutex trava;
  static std::set<std::string> vistas;
  std::lock_guard<std::mutex> guarda(trava);
  return vistas.insert(pasta).second;
}

// A name beside the file that no one else holds: O_EXCL refuses one that exists (another
// writer's), and the counter moves on. Made by open() with the mode, the new file gets the
// umask without the process-wide umask() dance.
int CriarTemporario(const std::string& caminho, mode_t modo, std::string& nome) {
  static std::atomic<unsigned> contador{0};
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    nome = caminho + std::string(kMarca) + Maquina() + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(++contador);
    const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, modo);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The rename (or, where nothing may be replaced, the link) is only durable once the folder
// that holds the name is on the disk too.
void SincronizarPasta(const std::string& caminho) {
  TDescritor pasta(::open(PastaDe(caminho).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (pasta.get() < 0 || ::fsync(pasta.get()) != 0) throw EGravacaoArquivo(caminho, "pasta", errno);
}

// The most threads that flush the files of one group: enough for the file system to take
// several flushes in one commit of its journal and to overlap the disk's waits of the rest,
// few enough to cost little to start.
constexpr std::size_t kDuravelFluxos = 8;

// Runs tarefa(i) for every i below n on up to kDuravelFluxos threads, the caller's among them,
// and returns when every one has ended: no thread outlives the call. Where the system refuses
// a thread, those that run (the caller's at least) do the rest. tarefa must not throw.
void DuravelLadoALado(std::size_t n, const std::function<void(std::size_t)>& tarefa) {
  std::atomic<std::size_t> proxima{0};
  auto trabalhar = [&] {
    for (std::size_t i = proxima.fetch_add(1); i < n; i = proxima.fetch_add(1)) tarefa(i);
  };
  if (n <= 1) {
    trabalhar();
    return;
  }
  std::vector<std::jthread> ajudantes;
  ajudantes.reserve(std::min(n, kDuravelFluxos) - 1);
  for (std::size_t k = 1; k < std::min(n, kDuravelFluxos); ++k) {
    try {
      ajudantes.emplace_back(trabalhar);
    } catch (const std::system_error&) {
      break;
    }
  }
  trabalhar();
}

}  // namespace

// A write of a group: its temporary, written and still open, and its place.
struct TGravacoesJuntas::TEstado {
  struct TPendente {
    std::string Caminho, Temporario;
    int Fd = -1;
  };
  std::vector<TPendente> Pendentes;
  TEstado* Anterior = nullptr;
  bool Solto = false;

  // Closes and removes what was not put in place.
  void Descartar(std::size_t de) {
    for (std::size_t i = de; i < Pendentes.size(); ++i) {
      if (Pendentes[i].Fd >= 0) ::close(Pendentes[i].Fd);
      if (!Pendentes[i].Temporario.empty()) ::unlink(Pendentes[i].Temporario.c_str());
    }
    Pendentes.resize(de);
  }
};

namespace {

thread_local TGravacoesJuntas::TEstado* gGrupo = nullptr;

// Inside a group the temporary, written, waits there for the group's flush: the group takes
// the descriptor and the name.
bool GuardarNoGrupo(const std::string& caminho, TDescritor& fd, TTemporario& temporario) {
  if (!gGrupo) return false;
  gGrupo->Pendentes.push_back({caminho, temporario.Nome(), fd.get()});
  temporario.Colocado();
  fd.Soltar();
  return true;
}

bool Gravar(const std::string& caminho, std::string_view conteudo, TPermissaoArquivo permissao, bool substituir) {
  TMedirEtapa medida(TEtapaMedida::emArquivos);
  if (caminho.empty()) throw EGravacaoArquivo(caminho, "nome", ENOENT);
  Simular(caminho, "criação");
  if (PrimeiraVez(PastaDe(caminho))) RemoverTemporariosAbandonados(PastaDe(caminho));
  std::string nome;
  const bool novoPublico = permissao == TPermissaoArquivo::Mantida;
  TDescritor fd(CriarTemporario(caminho, novoPublico ? 0666 : 0600, nome));
  if (fd.get() < 0) throw EGravacaoArquivo(caminho, "criação", errno);
  TTemporario temporario(nome);
  struct stat st {};
  if (permissao == TPermissaoArquivo::Privada) {
    if (::fchmod(fd.get(), 0600) != 0) throw EGravacaoArquivo(caminho, "permissões", errno);
  } else if (::stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (::fchmod(fd.get(), st.st_mode & 07777) != 0) throw EGravacaoArquivo(caminho, "permissões", errno);
  }
  Simular(caminho, "escrita");
  std::size_t feito = 0;
  while (feito < conteudo.size()) {
    const ssize_t n = ::write(fd.get(), conteudo.data() + feito, conteudo.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EGravacaoArquivo(caminho, "escrita", n < 0 ? errno : ENOSPC);
    feito += static_cast<std::size_t>(n);
  }
  if (substituir && GuardarNoGrupo(caminho, fd, temporario)) return true;
  // A full disk may show itself only here (delayed allocation), or at close on a network folder.
  if (::fsync(fd.get()) != 0) throw EGravacaoArquivo(caminho, "escrita", errno);
  if (fd.Fechar() != 0) throw EGravacaoArquivo(caminho, "fechamento", errno);
  Simular(caminho, "troca");
  if (substituir) {
    if (::rename(nome.c_str(), caminho.c_str()) != 0) throw EGravacaoArquivo(caminho, "troca", errno);
    temporario.Colocado();
  } else {
    // link() never replaces: the second of two creators fails with EEXIST and keeps the first's.
    if (::link(nome.c_str(), caminho.c_str()) != 0) {
      if (errno == EEXIST) return false;
      throw EGravacaoArquivo(caminho, "criação", errno);
    }
  }
  SincronizarPasta(caminho);
  return true;
}

}  // namespace

TGravacoesJuntas::TGravacoesJuntas() : FEstado(std::make_unique<TEstado>()) {
  FEstado->Anterior = gGrupo;
  gGrupo = FEstado.get();
}

TGravacoesJuntas::~TGravacoesJuntas() {
  FEstado->Descartar(0);
  if (!FEstado->Solto) gGrupo = FEstado->Anterior;
}

void TGravacoesJuntas::Soltar() {
  if (FEstado->Solto) return;
  if (gGrupo != FEstado.get()) throw EZUReException("Só o grupo de gravações mais interno da thread pode ser solto");
  gGrupo = FEstado->Anterior;
  FEstado->Solto = true;
}

std::size_t TGravacoesJuntas::Quantidade() const { return FEstado->Pendentes.size(); }

std::vector<std::string> TGravacoesJuntas::Concluir() {
  TMedirEtapa medida(TEtapaMedida::emArquivos);
  std::vector<TEstado::TPendente>& pendentes = FEstado->Pendentes;
  std::vector<std::string> falhas(pendentes.size());
  auto falhou = [&](std::size_t i, const char* etapa, int erro) {
    falhas[i] = EGravacaoArquivo(pendentes[i].Caminho, etapa, erro).what();
  };
  // The disk is given every file's content at once; then the files are flushed side by side,
  // so that the file system takes their flushes together rather than one round each.
  for (const TEstado::TPendente& p : pendentes) ::sync_file_range(p.Fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  std::vector<int> erros(pendentes.size(), 0);
  for (std::size_t i = 0; i < pendentes.size(); ++i) {
    try {
      Simular(pendentes[i].Caminho, "descarga");
    } catch (const EGravacaoArquivo& e) {
      erros[i] = e.Erro();
    }
  }
  DuravelLadoALado(pendentes.size(), [&](std::size_t i) {
    if (erros[i] == 0 && ::fsync(pendentes[i].Fd) != 0) erros[i] = errno;
  });
  for (std::size_t i = 0; i < pendentes.size(); ++i) {
    TEstado::TPendente& p = pendentes[i];
    if (erros[i] != 0) falhou(i, "escrita", erros[i]);
    const int fechado = ::close(p.Fd);
    p.Fd = -1;
    if (fechado != 0 && falhas[i].empty()) falhou(i, "fechamento", errno);
  }
  // Every file is on the disk (or failed) before the first takes its place.
  std::map<std::string, std::vector<std::size_t>> porPasta;
  for (std::size_t i = 0; i < pendentes.size(); ++i) {
    TEstado::TPendente& p = pendentes[i];
    if (!falhas[i].empty()) continue;
    try {
      Simular(p.Caminho, "troca");
    } catch (const EGravacaoArquivo& e) {
      falhas[i] = e.what();
      continue;
    }
    if (::rename(p.Temporario.c_str(), p.Caminho.c_str()) != 0) {
      falhou(i, "troca", errno);
      continue;
    }
    p.Temporario.clear();
    porPasta[PastaDe(p.Caminho)].push_back(i);
  }
  // Each folder once, side by side as the files.
  std::vector<const std::pair<const std::string, std::vector<std::size_t>>*> pastas;
  for (const auto& pasta : porPasta) pastas.push_back(&pasta);
  std::vector<int> errosPasta(pastas.size(), 0);
  DuravelLadoALado(pastas.size(), [&](std::size_t k) {
    try {
      SincronizarPasta(pendentes[pastas[k]->second.front()].Caminho);
    } catch (const EGravacaoArquivo& e) {
      errosPasta[k] = e.Erro();
    }
  });
  for (std::size_t k = 0; k < pastas.size(); ++k)
    if (errosPasta[k] != 0)
      for (std::size_t i : pastas[k]->second) falhou(i, "pasta", errosPasta[k]);
  FEstado->Descartar(0);
  return falhas;
}

int RemoverTemporariosAbandonados(const std::string& pasta) {
  DIR* d = ::opendir(pasta.empty() ? "." : pasta.c_str());
  if (!d) return 0;
  std::vector<std::string> nomes;
  while (const dirent* e = ::readdir(d)) {
    std::string_view nome(e->d_name);
    if (nome.find(kMarca) != std::string_view::npos) nomes.emplace_back(nome);
  }
  ::closedir(d);
  int removidos = 0;
  for (const auto& nome : nomes) {
    std::string maquina;
    long pid = 0;
    if (!Escritor(nome, maquina, pid)) continue;
    const std::string caminho = (pasta.empty() ? std::string(".") : pasta) + "/" + nome;
    // Another cleaner may have taken it first: what counts is that it is gone.
    if (Abandonado(caminho, maquina, pid) && (::unlink(caminho.c_str()) == 0 || errno == ENOENT)) ++removidos;
  }
  return removidos;
}

void DefinirFalhaGravacao(TFalhaGravacao falha) { gFalha = std::move(falha); }

void GravarArquivoDuravel(const std::string& caminho, std::string_view conteudo, TPermissaoArquivo permissao) {
  Gravar(caminho, conteudo, permissao, true);
}

bool CriarArquivoDuravel(const std::string& caminho, std::string_view conteudo, TPermissaoArquivo permissao) {
  return Gravar(caminho, conteudo, permissao, false);
}

}  // namespace tarvo
