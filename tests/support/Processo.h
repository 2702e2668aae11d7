#pragma once

// Child processes of the stand-in servers.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarvo::teste {

// Runs args[0] (searched in PATH) with standard output and error going to logPath; the pid.
// Throws std::runtime_error when it cannot start.
pid_t IniciarProcesso(const std::vector<std::string>& args, const std::string& logPath);
// Waits for the process; its exit status, -1 when it did not exit normally.
int EsperarProcesso(pid_t pid);
// SIGTERM, then SIGKILL when it has not ended after five seconds.
void EncerrarProcesso(pid_t pid);

// The folder of the support scripts.
std::string PastaSuporte();

// The interpreter of the stand-in servers: Debian's, which scripts/install-deps installs, rather
// than whatever "python3" the PATH finds first (a version manager's shim starts dozens of
// processes before the interpreter).
std::string Python();

}  // namespace tarvo::teste
