/*
 * Turns XML text into the digest of one named element: parse, canonicalise, hash, encode, with a
 * failure at each step answered by an empty string.
 */
#include "dfe/xml/DigestElemento.h"

#include <openssl/evp.h>

#include <exception>

#include "dfe/base/Base64.h"
#include "dfe/xml/FormaCanonica.h"
#include "dfe/xml/LeituraXml.h"

namespace tarvo {

std::string DigestSHA1DoElemento(std::string_view AXml, const std::string& AElemento) {
  InicializarLibXml2Processo();
  TErroLibXml2 erro;
  TDocXml doc = LerDocumentoXml(AXml, erro);
  if (!doc) return {};
  std::string canonico;
  // CanonicalizarElemento can report by exception; callers here test only for an empty result.
  try {
    canonico = CanonicalizarElemento(doc.get(), AElemento);
  } catch (const std::exception&) {
    return {};
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(canonico.data(), canonico.size(), md, &tamanho, EVP_sha1(), nullptr) != 1) return {};
  // SHA-1 fills 20 bytes of md, so the text has 28 characters.
  return EncodeBase64(std::string_view(reinterpret_cast<const char*>(md), tamanho));
}

}  // namespace tarvo
