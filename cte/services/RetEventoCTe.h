#pragma once

// The reader of the authority's answer to a CT-e event (retEventoCTe), of a processed event
// (procEventoCTe: the signed event and the answer) and of a bare event (eventoCTe, or evento).
// It never raises: a document it cannot read answers false, with what was read before the
// failure kept. A read adds to what the object holds: one object serves one document.

#include <cstdint>
#include <string>

#include "cte/services/InfEvento.h"
#include "dfe/xml/Signature.h"

namespace tarvo::cte {

struct TRetInfeventoCollectionItem {
  TRetInfEvento RetInfEvento;
};
class TRetInfEventoCollection final : public TCTeCollection<TRetInfeventoCollectionItem> {};

class TRetEventoCTe {
public:
  // The document to read.
  std::string XmlRetorno;
  // The versao attribute of a procEventoCTe root.
  std::string versao;
  // From the last result read.
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  int cStat = 0;
  std::string xMotivo;
  // The results, in document order.
  TRetInfEventoCollection retEvento;
  // The event of a processed or bare event, with its signature.
  TInfEvento InfEvento;
  TSignature signature;
  // Kept for the callers; the reader does not fill them.
  std::int64_t idLote = 0;
  std::string verAplic;
  int cOrgao = 0;
  std::string XML;

  bool LerXml();
};

}  // namespace tarvo::cte
