#pragma once

// A copy of the test program started as a child that runs one test (a program the parent then
// kills), with the parent's environment plus the variables given, its output appended to a
// file. The child works in the private folder raiz (TARVO_TESTE_RAIZ) and shares the parent's
// Firebird lock files, so that the engine takes the database over from a killed user.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace tarvo::teste {

class TProcessoFilho {
public:
  TProcessoFilho(const std::string& filtro, const std::vector<std::pair<std::string, std::string>>& variaveis,
                 const std::string& raiz, const std::string& saida) {
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      // The child runs its one test whole: the parent's share of a sharded run is not its own.
      bool substituida = v.rfind("TARVO_TESTE_RAIZ=", 0) == 0 || v.rfind("GTEST_", 0) == 0;
      for (const auto& [nome, valor] : variaveis) substituida |= v.rfind(nome + "=", 0) == 0;
      if (!substituida) ambiente.push_back(v);
    }
    ambiente.push_back("TARVO_TESTE_RAIZ=" + raiz);
    for (const auto& [nome, valor] : variaveis) ambiente.push_back(nome + "=" + valor);
    std::vector<char*> envp;
    for (std::string& v : ambiente) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string argumento = "--gtest_filter=" + filtro;
    char* argv[] = {programa.data(), argumento.data(), nullptr};
    posix_spawn_file_actions_t saidas;
    ::posix_spawn_file_actions_init(&saidas);
    ::posix_spawn_file_actions_addopen(&saidas, 1, saida.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::posix_spawn_file_actions_adddup2(&saidas, 1, 2);
    const int gerado = ::posix_spawn(&FPid, programa.c_str(), &saidas, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&saidas);
    if (gerado != 0) FPid = 0;
  }
  // Whatever failed meanwhile, the child does not outlive its parent's round.
  ~TProcessoFilho() {
    if (FPid > 0 && ::kill(FPid, SIGKILL) == 0) ::waitpid(FPid, nullptr, 0);
  }
  TProcessoFilho(const TProcessoFilho&) = delete;
  TProcessoFilho& operator=(const TProcessoFilho&) = delete;

  bool Iniciado() const { return FPid > 0; }
  // Waits for the file the child writes when it is ready; false when it ended first (or the
  // wide limit passed, which only keeps a broken child from hanging the test).
  bool EsperarArquivo(const std::string& arquivo) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!std::filesystem::exists(arquivo)) {
      if (std::chrono::steady_clock::now() > limite || Terminou()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // SIGKILL; true when the child was still running and died of it.
  bool Matar() {
    if (FPid <= 0) return false;
    ::kill(FPid, SIGKILL);
    int estado = 0;
    const bool esperou = ::waitpid(FPid, &estado, 0) == FPid;
    FPid = 0;
    return esperou && WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
  }

  // Waits for the child to end by itself (the wide limit kills it); true when it died of a
  // SIGKILL.
  bool EsperarFim() {
    if (FPid <= 0) return false;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    int estado = 0;
    while (::waitpid(FPid, &estado, WNOHANG) != FPid) {
      if (std::chrono::steady_clock::now() > limite) {
        Matar();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FPid = 0;
    return WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
  }

  // Sends the signal; false when there is no child to get it.
  bool Sinalizar(int sinal) { return FPid > 0 && ::kill(FPid, sinal) == 0; }
  // Waits for the child to end by itself (the wide limit kills it): its exit code, or -1 when a
  // signal ended it.
  int EsperarCodigo() {
    if (FPid <= 0) return -1;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    int estado = 0;
    while (::waitpid(FPid, &estado, WNOHANG) != FPid) {
      if (std::chrono::steady_clock::now() > limite) {
        Matar();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FPid = 0;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  }

private:
  bool Terminou() {
    int estado = 0;
    if (::waitpid(FPid, &estado, WNOHANG) != FPid) return false;
    FPid = 0;
    return true;
  }
  pid_t FPid = 0;
};

}  // namespace tarvo::teste
