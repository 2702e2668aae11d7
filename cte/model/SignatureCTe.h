#pragma once

#include <string>

namespace tarvo::cte {

// The XML signature values of a document.
// Stands in for the foundation's signature record until it is available here.
struct TSignatureCTe {
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;

  void Assign(const TSignatureCTe& Source) { *this = Source; }
};

}  // namespace tarvo::cte
