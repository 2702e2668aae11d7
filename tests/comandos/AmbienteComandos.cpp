#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/TestFiles.h"

namespace {

// The programs these tests run (the command line, the demonstration and its service) keep
// their activity log and their other temporary files in the system's temporary folder: for the
// test program's length it is a folder of its own, removed at its end, so that no run leaves
// anything in the machine's.
class TAmbienteComandos : public ::testing::Environment {
public:
  void SetUp() override {
    if (const char* tmp = std::getenv("TMPDIR")) FAnterior = tmp;
    FPasta = tarvo::teste::MakeTempDir("tarvo-comandos-");
    ::setenv("TMPDIR", FPasta.c_str(), 1);
  }
  void TearDown() override {
    if (FAnterior) ::setenv("TMPDIR", FAnterior->c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ec;
    std::filesystem::remove_all(FPasta, ec);
  }

private:
  std::optional<std::string> FAnterior;
  std::string FPasta;
};

const auto* const kAmbiente = ::testing::AddGlobalTestEnvironment(new TAmbienteComandos);

}  // namespace
