/*
 * Looks up named data and returns views on it, without copying. The run-time registry is searched
 * before the embedded array, so a registered entry hides an embedded one of the same name.
 */
#include "dfe/component/ZUReRecursos.h"

#include <cstddef>
#include <mutex>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/component/RecursoEmbutido.h"
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo {

// Written at build time from resources/webservices/*.ini (dfe/component/EmbutirRecursos.cmake).
extern const TRecursoEmbutido RecursosEmbutidos[];
extern const std::size_t QuantidadeRecursosEmbutidos;

namespace {

struct TRecursoRegistrado {
  std::string Nome;
  // Only a view: the registered text must outlive the entry.
  std::string_view Conteudo;
};

std::mutex& TravaRegistro() {
  // Created on first use, so registration works even from static initialisers of other sources.
  static std::mutex m;
  return m;
}

std::vector<TRecursoRegistrado>& Registrados() {
  static std::vector<TRecursoRegistrado> r;
  return r;
}

}  // namespace

std::optional<std::string_view> ObterRecurso(std::string_view nome) {
  {
    // The lock covers the registry alone; the embedded array is constant.
    std::lock_guard<std::mutex> trava(TravaRegistro());
    for (const auto& r : Registrados())
      if (SameText(r.Nome, nome)) return r.Conteudo;
  }
  for (std::size_t i = 0; i < QuantidadeRecursosEmbutidos; ++i)
    if (SameText(RecursosEmbutidos[i].Nome, nome))
      return std::string_view(reinterpret_cast<const char*>(RecursosEmbutidos[i].Dados),
                              RecursosEmbutidos[i].Tamanho);
  return std::nullopt;
}

std::string_view LerRecurso(std::string_view nome) {
  auto r = ObterRecurso(nome);
  if (!r) throw EZUReDFeException("Recurso " + std::string(nome) + " não encontrado");
  return *r;
}

void RegistrarRecurso(std::string_view nome, std::string_view conteudo) {
  std::lock_guard<std::mutex> trava(TravaRegistro());
  for (auto& r : Registrados())
    if (SameText(r.Nome, nome)) {
      // Views handed out earlier still point to the former text.
      r.Conteudo = conteudo;
      return;
    }
  Registrados().push_back({std::string(nome), conteudo});
}

}  // namespace tarvo
