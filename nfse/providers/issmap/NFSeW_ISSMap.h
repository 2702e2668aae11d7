#pragma once

// The RPS of ISSMap: an element "rps" whose every value but the issuer's access key ("Key")
// travels encrypted, AES in ECB mode under the issuer's authorization key, in Base64. The
// cancellation request of the provider encrypts its values the same way (CifrarValor).

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_ISSMap : public TNFSeWClass {
public:
  explicit TNFSeW_ISSMap(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ISSMap() override;

  // Raises EZUReNFSeException without an authorization key: no value is ever encrypted under
  // a key of zeros.
  bool GerarXml() override;

  // The value's Windows-1252 bytes encrypted with AES-ECB under the key's bytes (16 or fewer
  // give AES-128, up to 24 AES-192, up to 32 AES-256, each filled with zero bytes; a longer
  // key keeps its first 32), the last block filled as PKCS #7 fills it, in Base64. An empty
  // value stays empty.
  static std::string CifrarValor(const std::string& AValor, const std::string& AChave);
  // The plain text of a value so encrypted; raises EZUReNFSeException for one that does not
  // decrypt under the key.
  static std::string DecifrarValor(const std::string& ACifrado, const std::string& AChave);
  // An amount as the system reads it: two decimals after a point, whatever the locale, without
  // the zero before the point of an amount below one (".50").
  static std::string ValorISSMap(double AValor);

private:
  // "normal" for an issued note; an rps read keeps the status it stated.
  std::string TextoDoStatusLido() const;
};

}  // namespace tarvo::nfse
