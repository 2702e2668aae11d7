#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

// The raw-data resources the program carries (the service-address tables of resources/
// webservices/, embedded at build time), found by name without regard to case. Other
// libraries register theirs at start-up with RegistrarRecurso; afterwards the table is only
// read.

// The content of the resource; nullopt when there is none of that name.
std::optional<std::string_view> ObterRecurso(std::string_view nome);
// The same, raising EZUReDFeException "Recurso <nome> não encontrado" when it is missing.
std::string_view LerRecurso(std::string_view nome);

// Adds (or replaces) a resource whose text lives as long as the program (a literal or a
// static table).
void RegistrarRecurso(std::string_view nome, std::string_view conteudo);

}  // namespace tarvo
