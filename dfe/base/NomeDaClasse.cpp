/*
 * Demangles the type's name, falling back to the raw one on failure, and keeps what follows the
 * last "::": "tarvo::TNFSeWClass" gives "TNFSeWClass".
 */
#include "dfe/base/NomeDaClasse.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tarvo {

std::string NomeDaClasse(const std::type_info& Tipo) {
  const char* bruto = Tipo.name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(bruto, nullptr, nullptr, &status), std::free);
  std::string s = status == 0 && nome ? nome.get() : bruto;
  std::size_t p = s.rfind("::");
  return p == std::string::npos ? s : s.substr(p + 2);
}

}  // namespace tarvo
