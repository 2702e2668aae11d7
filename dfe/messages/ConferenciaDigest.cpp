#include "dfe/messages/ConferenciaDigest.h"

#include "dfe/base/StrUtils.h"

namespace tarvo {

bool DigestDoProtocoloConfere(std::string_view ADoDocumento, std::string_view ADoProtocolo) {
  const std::string doDocumento = Trim(ADoDocumento);
  const std::string doProtocolo = Trim(ADoProtocolo);
  return doDocumento.empty() || doProtocolo.empty() || doDocumento == doProtocolo;
}

std::string TextoDigestNaoConfere(const std::string& AChave) {
  return "DigestValue do documento " + AChave + " não confere.";
}

}  // namespace tarvo
