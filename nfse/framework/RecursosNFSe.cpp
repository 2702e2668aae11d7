#include "nfse/framework/RecursosNFSe.h"

#include <cstddef>
#include <mutex>
#include <string_view>

#include "dfe/component/RecursoEmbutido.h"
#include "dfe/component/ZUReRecursos.h"

namespace tarvo {

// Written at build time from resources/nfse/*.ini (dfe/component/EmbutirRecursos.cmake), in the
// form of the foundation's own embedded tables.
extern const TRecursoEmbutido RecursosNFSe[];
extern const std::size_t QuantidadeRecursosNFSe;

}  // namespace tarvo

namespace tarvo::nfse {

void RegistrarRecursosNFSe() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    for (std::size_t i = 0; i < QuantidadeRecursosNFSe; ++i)
      RegistrarRecurso(RecursosNFSe[i].Nome, std::string_view(reinterpret_cast<const char*>(RecursosNFSe[i].Dados),
                                                              RecursosNFSe[i].Tamanho));
  });
}

}  // namespace tarvo::nfse
