/*
 * Turns two plain numbers into the component's emission types: a state code into its virtual
 * contingency authority, by two fixed lists, and a form of emission into contingency or normal. No
 * state is kept between calls.
 */
#include "core/base/TipoEmissaoNFE.h"

#include <algorithm>
#include <array>

#include "dfe/base/Exceptions.h"

namespace tarvo {

iTipoEmissaoNFE::~iTipoEmissaoNFE() = default;
TTipoEmissaoNFE::~TTipoEmissaoNFE() = default;

std::shared_ptr<iTipoEmissaoNFE> TTipoEmissaoNFE::New() { return std::make_shared<TTipoEmissaoNFE>(); }

TZUReTipoEmissao TTipoEmissaoNFE::GetFormaEmissao(int codigoUF) {
  // AM, MA, PE, BA, PR, MS, MT, GO use the virtual authority of RS; the others that of AN.
  static constexpr std::array<int, 8> svcrs{13, 21, 26, 29, 41, 50, 51, 52};
  // No code may stand in both lists, or the first search would win; 35 is found only here and
  // gives teSVCAN, while 99 is in neither and raises.
  static constexpr std::array<int, 19> svcan{11, 12, 14, 15, 16, 17, 22, 23, 24, 25,
                                             27, 28, 31, 32, 33, 35, 42, 43, 53};
  if (std::find(svcrs.begin(), svcrs.end(), codigoUF) != svcrs.end()) return TZUReTipoEmissao::teSVCRS;
  if (std::find(svcan.begin(), svcan.end(), codigoUF) != svcan.end()) return TZUReTipoEmissao::teSVCAN;
  throw EZUReException("Código <" + std::to_string(codigoUF) + "> da UF inválido" +
                       "\r\r\n..: GetFormaEmissao-001 :..");
}

TZUReTipoEmissao TTipoEmissaoNFE::GetTipoEmissao(int formaEmissao) {
  return formaEmissao == 1 ? TZUReTipoEmissao::teContingencia : TZUReTipoEmissao::teNormal;
}

}  // namespace tarvo
