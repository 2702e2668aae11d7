/*
 * Checks values taken from a response before they are used. Each reader strips the surrounding
 * blanks, lets an empty value through as empty or 0, and sends any other mismatch to Recusar,
 * which throws.
 */
#include "nfse/framework/ValoresDaResposta.h"

#include <algorithm>

#include "dfe/base/Encoding.h"
#include "nfse/framework/ZUReNFSeException.h"

namespace tarvo::nfse {

namespace {

// True for an empty text as well, so callers test emptiness or length themselves.
bool SoDigitos(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

[[noreturn]] void Recusar(std::string_view AValor, std::string_view ACampo, const std::string& AForma) {
  throw EZUReNFSeException(std::string(ACampo) + " inválido na resposta: \"" + std::string(CortarUtf8(AValor, 64)) +
                           "\" (" + AForma + ")");
}

std::string_view SemBrancos(std::string_view s) {
  const std::size_t i = s.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

}  // namespace

std::string NumeroDaResposta(std::string_view AValor, std::size_t AMaximo, std::string_view ACampo) {
  const std::string_view v = SemBrancos(AValor);
  if (v.empty()) return {};
  // The length is measured after the blanks are gone, while the error quotes the value as it came.
  if (v.size() > AMaximo || !SoDigitos(v)) Recusar(AValor, ACampo, "somente dígitos, até " + std::to_string(AMaximo));
  return std::string(v);
}

int InteiroDaResposta(std::string_view AValor, std::size_t AMaximo, std::string_view ACampo) {
  // The cap of nine digits keeps std::stoi in range: 999999999 fits a 32-bit int, whatever larger
  // AMaximo is passed.
  const std::string v = NumeroDaResposta(AValor, std::min(AMaximo, kDigitosNSU), ACampo);
  return v.empty() ? 0 : std::stoi(v);
}

std::string IdentificadorDaResposta(std::string_view AValor, std::string_view APrefixo, std::size_t ADigitos,
                                    std::string_view ACampo) {
  const std::string_view v = SemBrancos(AValor);
  if (v.empty()) return {};
  // The min keeps substr from throwing when the value is shorter than the prefix; starts_with then
  // refuses it.
  const std::string_view digitos = v.substr(std::min(v.size(), APrefixo.size()));
  if (!v.starts_with(APrefixo) || digitos.size() != ADigitos || !SoDigitos(digitos))
    Recusar(AValor, ACampo, std::string(APrefixo) + " e " + std::to_string(ADigitos) + " dígitos");
  return std::string(digitos);
}

}  // namespace tarvo::nfse
