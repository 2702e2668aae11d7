#pragma once

#include <cstddef>

namespace tarvo {

// One file of a table that EmbutirRecursos.cmake writes at build time: its name without the
// extension and its bytes (Tamanho of them, followed by a zero byte).
struct TRecursoEmbutido {
  const char* Nome;
  const unsigned char* Dados;
  std::size_t Tamanho;
};

}  // namespace tarvo
