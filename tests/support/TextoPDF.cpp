/*
 * Reduces runs of blanks for comparison and reads, or first renews, the golden text.
 */
#include "support/TextoPDF.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarvo::teste {

std::string PalavrasPorLinha(const std::string& texto) {
  std::string r;
  bool branco = false;
  for (char c : texto) {
    if (c == ' ') {
      branco = true;
      continue;
    }
    // A pending blank is written only between words of one line: "a  b \n c" becomes "a b\nc".
    if (branco && c != '\n' && !r.empty() && r.back() != '\n' && r.back() != '\f') r += ' ';
    branco = false;
    r += c;
  }
  return r;
}

std::string TextoGolden(const std::string& caminho, const std::string& texto) {
  // The temporary stream closes at the semicolon, before the file is read.
  if (std::getenv("TARVO_GRAVAR_TEXTOS")) std::ofstream(caminho, std::ios::binary) << texto;
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream r;
  r << f.rdbuf();
  return r.str();
}

}  // namespace tarvo::teste
