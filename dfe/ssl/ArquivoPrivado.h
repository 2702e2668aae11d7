#pragma once

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// Writes the file durably (see GravarArquivoDuravel), readable by its owner only (mode 0600).
// Missing folders are created with mode 0700. Throws EZUReDFeException.
void GravarArquivoPrivado(const std::string& caminho, const std::string& conteudo);

// Creates the folder (and missing parents) with mode 0700; an existing folder is left as it is.
void CriarPastaPrivada(const std::string& pasta);

// Last modification, local time; 0 when the file cannot be read.
TDateTime DataModificacaoArquivo(const std::string& caminho);

// Whole content of a file; false when it cannot be read.
bool LerArquivo(const std::string& caminho, std::string& conteudo);

}  // namespace tarvo
