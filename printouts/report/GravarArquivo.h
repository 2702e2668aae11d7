#pragma once

#include <string>

namespace tarvo::printouts {

// Writes a print-out's bytes in place of the file as every durable file of the program is
// written (GravarArquivoDuravel): beside it, flushed, renamed over it, its folder flushed; a
// file replaced keeps its permissions, a new one is readable by all the umask allows. On any
// failure the old file is as it was, no temporary is left, and ERelatorio says which step
// failed and why.
void GravarArquivoSubstituindo(const std::string& caminho, const std::string& bytes);

}  // namespace tarvo::printouts
