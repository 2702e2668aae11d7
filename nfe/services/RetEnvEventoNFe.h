#pragma once

// The reader of the authority's answer to an event batch (retEnvEvento) and of the stored forms
// of an event: the processed event procEventoNFe, a batch request envEvento, a lone evento and
// the note-and-events document NFeDFe that the note consultation saves. It fills the batch
// result, one result per retEvento and, from the first event found, one event with its detail.

#include <cstdint>
#include <string>

#include "dfe/messages/RetornoDFe.h"
#include "dfe/xml/Signature.h"
#include "nfe/services/InfEvento.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfe {

struct TRetInfEventoCollectionItem {
  TRetInfEvento RetInfEvento;
};
class TRetInfEventoCollection final : public TNFeCollection<TRetInfEventoCollectionItem> {};

class TRetEventoNFe : public TRetornoDFe {
public:
  TRetEventoNFe();
  ~TRetEventoNFe();
  TRetEventoNFe(const TRetEventoNFe&);
  TRetEventoNFe& operator=(const TRetEventoNFe&);

  std::int64_t idLote = 0;
  int cOrgao = 0;
  // The first event found in the document.
  TInfEvento InfEvento;
  // The signature of a lone evento (the one under the document's root).
  TSignature signature;
  // One result per retEvento, in document order.
  TRetInfEventoCollection retEvento;
  // Not filled by the reader; kept for the callers.
  std::string XML;
  // The document to read.
  std::string XmlRetorno;

  // Reads XmlRetorno into the fields; false when it is empty or cannot be read (the fields
  // read before the failure keep their values; nothing is cleared first, so a reader serves
  // one document). Never raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);
};

}  // namespace tarvo::nfe
