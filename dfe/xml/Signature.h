#pragma once

#include <memory>
#include <string>

namespace tarvo {

class TGerador;

// The XML signature identifiers of an enveloped RSA-SHA1 signature over C14N 1.0.
inline constexpr const char* NAMESPACE_DSIG = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* DSIG_C14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr const char* DSIG_RSA_SHA1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr const char* DSIG_ENVELOPED = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline constexpr const char* DSIG_SHA1 = "http://www.w3.org/2000/09/xmldsig#sha1";

// One XML-DSig signature: filled by the readers, turned into markup by the writers (as text
// here, as a document element by the typed writer). Before signing it is the template that
// the signer completes.
class TSignature {
public:
  TSignature();
  virtual ~TSignature();
  // A copy takes the four values and keeps a generator of its own.
  TSignature(const TSignature& outra);
  TSignature& operator=(const TSignature& outra);

  std::string URI;             // "#" + the signed element's Id
  std::string DigestValue;     // base64
  std::string SignatureValue;  // base64
  std::string X509Certificate; // base64

  TGerador& Gerador() { return *FGerador; }
  const TGerador& Gerador() const { return *FGerador; }

  void Clear();
  void Assign(const TSignature& origem);

  // Writes the signature element into Gerador().ArquivoFormatoXML (cleared first); true when
  // the generator holds no alert, earlier ones included.
  bool GerarXML();

private:
  std::unique_ptr<TGerador> FGerador;
};

}  // namespace tarvo
