#include "nfse/framework/RecursosNFSe.h"

#include <cstddef>
#include <mutex>
#include <string_view>

#include "dfe/component/ZUReRecursos.h"

namespace tarvo::nfse {

// Written at build time from resources/nfse/*.ini (nfse/framework/EmbutirRecursosNFSe.cmake).
struct TRecursoNFSe {
  const char* Nome;
  const unsigned char* Dados;
  std::size_t Tamanho;
};
extern const TRecursoNFSe RecursosNFSe[];
extern const std::size_t QuantidadeRecursosNFSe;

void RegistrarRecursosNFSe() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    for (std::size_t i = 0; i < QuantidadeRecursosNFSe; ++i)
      RegistrarRecurso(RecursosNFSe[i].Nome, std::string_view(reinterpret_cast<const char*>(RecursosNFSe[i].Dados),
                                                              RecursosNFSe[i].Tamanho));
  });
}

}  // namespace tarvo::nfse
