#pragma once

// The authority's result for one event (the infEvento of retEvento) and the exception of the
// event classes, shared by the NF-e and CT-e event code.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {
class TZUReXmlNode;

// The exception of the event classes (the event models, writers and readers of every family).
class EEventoDFe : public EZUReException {
public:
  using EZUReException::EZUReException;
  ~EEventoDFe() override;
};

// The result's fields but its key, whose element is named by the family (chNFe, chCTe) and
// which each holder keeps under that name, with the family's own fields beside it.
struct TRetInfEventoDFe {
  std::string Id;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string verAplic;
  int cOrgao = 0;
  int cStat = 0;
  std::string xMotivo;
  TZUReTipoEvento tpEvento = TZUReTipoEvento::teNaoMapeado;
  std::string xEvento;
  int nSeqEvento = 0;
  // CNPJ or CPF of the recipient.
  std::string CNPJDest;
  std::string emailDest;
  TDateTime dhRegEvento = 0;
  // The event's protocol.
  std::string nProt;
  // The result element as read, or the processed event once the event service has put it
  // together for a registered event.
  std::string XML;
  // The full name of the file saved for the processed event.
  std::string NomeArquivo;

  // Reads the result element: XML, the Id attribute and the children of the fields above (a
  // missing child reads as empty, CPFDest when there is no CNPJDest); tpEvento by the codes
  // the family knows (feNFe, feCTe), an unknown code as teNaoMapeado. Raises on a number or a
  // time that does not convert; the fields read before stay.
  void LerRetInfEvento(const TZUReXmlNode* AInfEvento, unsigned AFamilia);
};

}  // namespace tarvo
