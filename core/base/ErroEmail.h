#pragma once

#include <string>

namespace tarvo {

// Appends one five-line block to the e-mail error file <Pasta_Erros>EMAIL_<DDMMYYYY>.TXT
// (Windows-1252, CR LF), created when missing. Raises when the file cannot be written.
void GravarErroEmail(const std::string& mensagem);

// Appends the line (CR LF) to the file when its folder exists; never raises.
void AcrescentarLinhaArquivo(const std::string& linha, const std::string& arquivo);

}  // namespace tarvo
