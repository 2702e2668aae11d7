#pragma once

// Runs a command line of the test's own making (through the shell, standard error joined to
// standard output) for the outside verifiers the tests call: openssl, xmllint, xmlsec1.

#include <cstdio>
#include <string>

namespace tarvo::teste {

// The command's exit status (-1 when it could not start); its output goes to saida when given.
inline int ExecutarComando(const std::string& comando, std::string* saida = nullptr) {
  FILE* p = popen((comando + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (saida) *saida = out;
  return rc;
}

}  // namespace tarvo::teste
