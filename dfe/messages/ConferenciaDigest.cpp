#include "dfe/messages/ConferenciaDigest.h"

#include "dfe/base/StrUtils.h"

namespace tarvo {

bool DigestDoProtocoloConfere(std::string_view ADoDocumento, std::string_view ADoProtocolo) {
  const std::string doDocumento = Trim(ADoDocumento);
  const std::string doProtocolo = Trim(ADoProtocolo);
  // A protocol that names no digest says nothing against the document; one that names a digest
  // belongs to a signed document with that digest, never to an unsigned one.
  return doProtocolo.empty() || doDocumento == doProtocolo;
}

std::string TextoDigestNaoConfere(const std::string& AChave) {
  return "DigestValue do documento " + AChave + " não confere.";
}

}  // namespace tarvo
