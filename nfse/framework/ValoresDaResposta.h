#pragma once

// The numbers and identifiers an NFS-e answer gives (a note's number, an NSU, a lot's number, an
// access key, a note's Id) are read by one rule, in every family: digits only and within the
// layout's size, else refused with an error that names the field and the value. Nothing is cut
// down to its digits: "12/../3" is refused, not read as 123, so that no value from outside
// reaches a file's name except as the whole of what its pattern allows.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo::nfse {

// The layouts' sizes: the ABRASF note and lot numbers (tsNumeroNfse, tsNumeroLote), the
// national note number (TSNNFSe), the NSU as the responses hold it (an int), the national
// access key.
inline constexpr std::size_t kDigitosNumeroAbrasf = 15;
inline constexpr std::size_t kDigitosNumeroNacional = 13;
inline constexpr std::size_t kDigitosNSU = 9;
inline constexpr std::size_t kDigitosChaveNacional = 50;

// AValor with its surrounding blanks gone when it is 1 to AMaximo digits; the empty text when
// it is empty (the answer did not give it). Anything else raises EZUReNFSeException:
// "<ACampo> inválido na resposta: "<valor>" (somente dígitos, até <AMaximo>)".
std::string NumeroDaResposta(std::string_view AValor, std::size_t AMaximo, std::string_view ACampo);
// The same as an int (0 for an empty text), for the NSUs; AMaximo at most kDigitosNSU.
int InteiroDaResposta(std::string_view AValor, std::size_t AMaximo, std::string_view ACampo);
// The digits of an identifier made of APrefixo and exactly ADigitos digits ("NFS" and 50): the
// empty text for an empty one; anything else raises as NumeroDaResposta does.
std::string IdentificadorDaResposta(std::string_view AValor, std::string_view APrefixo, std::size_t ADigitos,
                                    std::string_view ACampo);

}  // namespace tarvo::nfse
