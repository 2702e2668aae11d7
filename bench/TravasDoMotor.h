#pragma once

// The embedded engine's lock folder of a benchmark's process.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tarvo::bench {

// The engine reads its lock folder (FIREBIRD_LOCK) once a process: a folder of the process's
// own, shared by every database the process opens and by no other program, and removed when
// the process ends.
inline void PastaDeTravasDoProcesso() {
  static const bool feita = [] {
    static const std::string pasta = "/tmp/tarvo-bench-lock-" + std::to_string(::getpid());
    std::filesystem::create_directories(pasta);
    ::setenv("FIREBIRD_LOCK", pasta.c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(pasta, ec);
    });
    return true;
  }();
  (void)feita;
}

}  // namespace tarvo::bench
