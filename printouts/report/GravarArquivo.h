#pragma once

#include <string>

namespace tarvo::printouts {

// Writes the bytes to a temporary file beside `caminho`, flushes it to disk and renames it
// into place, so that the final name never holds a partial file. On any failure the temporary
// file is removed and ERelatorio says which step failed and why.
void GravarArquivoSubstituindo(const std::string& caminho, const std::string& bytes);

}  // namespace tarvo::printouts
