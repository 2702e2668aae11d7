#pragma once

// The texts printed on the consumer and contingency print-outs: the NFC-e QR code in its
// three versions and the 36-digit contingency key. The builders take their pieces as values;
// the NF-e component picks them from a note and its settings and supplies the address.
//
// Hashes are SHA-1 over the text as Windows-1252 bytes, in upper-case hexadecimal; the CSC
// enters a hash and is never written into the text.

#include <functional>
#include <string>
#include <string_view>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo::nfe {

class TNFe;

// The pieces of a QR code that come from the note.
struct TDadosQRCodeNFCe {
  std::string Chave;  // the 44-character access key
  int cUF = 0;        // the issuer's state; 35, 41 and 50 take lower-case hexadecimal
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taHomologacao;
  TDateTime dEmi = 0;
  std::string dhEmi;  // version 1: the issue date-time with its UTC offset, 25 characters
  std::string cDest;  // version 1: the recipient's foreign id or CNPJ/CPF digits; may be empty
  Currency vNF;
  Currency vICMS;
  std::string DigestValue;
};

// The note's secret security code and its identifier; versions 1 and 2 refuse to build
// without a code.
struct TCSCNFCe {
  std::string IdCSC;
  std::string CSC;
};

// Signs a text (its SHA-1 under the certificate's key) and gives the Base64 signature.
using TAssinarQRCode = std::function<std::string(const std::string& Texto)>;

// Upper-case hexadecimal of the SHA-1 of the text's Windows-1252 bytes.
std::string HashQRCode(std::string_view Texto);

// URL + "?" (or "&" when the address has one) + the version-1 parameters + "&cHashQRCode=".
std::string MontarQRCodeV1(const std::string& URL, const TDadosQRCodeNFCe& Dados, const TCSCNFCe& CSC);
// URL + "?p=" (unless there already) + key|Versao|tpAmb|[day|vNF|digest hex|]idCSC|hash; the
// bracketed part only for an offline key (emission type 9). Versao is the digit written
// after the key (2, or 3 in the value-built form).
std::string MontarQRCodeV2(const std::string& URL, const TDadosQRCodeNFCe& Dados, const TCSCNFCe& CSC,
                           int Versao = 2);
// URL + "?p=" (unless there already) + key|3|tpAmb; an offline key adds
// |day|vNF|identification type|recipient|signature of everything before it.
std::string MontarQRCodeV3(const std::string& URL, const TDadosQRCodeNFCe& Dados, const std::string& tpIdDest,
                           const std::string& Dest, const TAssinarQRCode& Assinar);

// State (2), emission type (1), recipient (14), total (14), ICMS and ST flags (2), day (2)
// and the check digit.
std::string GerarChaveContingencia(const TNFe& NFe);
// The digit of the first 35 characters under the weights 4,3,2,9…2 (each character counts
// its code minus 48, which for digits is the digit): 11 minus the remainder of the sum by 11,
// 0 for a remainder of 0 or 1; 0 when the text is shorter than 35.
int ContingencyKeyCheckDigit(std::string_view Chave35);

}  // namespace tarvo::nfe
