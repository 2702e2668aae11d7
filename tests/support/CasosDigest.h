#pragma once

// The cases of a protocol's digest against the signed document it is meant for, shared by the
// rule's own test and by each family's consultation, so that both families answer them alike.
// Each case builds the document's and the protocol's digest from the document's real one.

#include <cctype>
#include <string>
#include <vector>

namespace tarvo::teste {

struct TCasoDigest {
  const char* Nome;
  bool Validar;                                    // Geral.ValidarDigest
  std::string (*DoDocumento)(const std::string&);  // from the signed document's digest
  std::string (*DoProtocolo)(const std::string&);  // from the signed document's digest
  bool Aceito;                                     // the protocol goes into the document
};

namespace casos_digest_detalhe {

inline std::string Mesmo(const std::string& d) { return d; }
inline std::string Ausente(const std::string&) { return ""; }
inline std::string ComBrancos(const std::string& d) { return "\n  " + d + " \t"; }
inline std::string Outro(const std::string&) { return "AAAAAAAAAAAAAAAAAAAAAAAAAAA="; }
// The first letter turned to the other case: the same letters to a case-blind eye.
inline std::string OutraCaixa(const std::string& d) {
  std::string r = d;
  for (char& c : r)
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                      : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
  return r;
}

}  // namespace casos_digest_detalhe

inline const std::vector<TCasoDigest>& CasosDigest() {
  using namespace casos_digest_detalhe;
  static const std::vector<TCasoDigest> casos = {
      {"the same digest", true, Mesmo, Mesmo, true},
      {"the same digest with blanks around it", true, Mesmo, ComBrancos, true},
      {"another digest", true, Mesmo, Outro, false},
      {"the same letters in another case", true, Mesmo, OutraCaixa, false},
      {"no digest in the protocol", true, Mesmo, Ausente, true},
      {"no digest in the document", true, Ausente, Mesmo, false},
      {"no digest in either", true, Ausente, Ausente, true},
      {"another digest, the check turned off", false, Mesmo, Outro, true},
  };
  return casos;
}

}  // namespace tarvo::teste
