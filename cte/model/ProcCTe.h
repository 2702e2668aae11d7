#pragma once

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo::cte {

// The authorisation protocol of a CT-e family document and the inputs of its processed envelope
// (the signed document and the protocol element). Every TCTe holds one as procCTe, which the
// reader fills from a processed document and the print-out reads.
class TProcCTe {
public:
  TProcCTe() = default;
  // A copy takes the values, never what the builder owns.
  TProcCTe(const TProcCTe& Source) : TProcCTe() { Assign(Source); }
  TProcCTe& operator=(const TProcCTe& Source) {
    Assign(Source);
    return *this;
  }
  ~TProcCTe();

  // Copies every value of the source.
  void Assign(const TProcCTe& Source);

  // File form of the envelope: the signed document and an answer holding its protocol.
  std::string PathCTe;
  std::string PathRetConsReciCTe;
  std::string PathRetConsSitCTe;

  // The protocol.
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string verAplic;
  std::string chCTe;
  TDateTime dhRecbto = 0;
  std::string nProt;
  std::string digVal;
  int cStat = 0;
  std::string xMotivo;
  std::string Id;      // of the protocol's infProt
  std::string Versao;  // versao of the envelope and of the protocol ("4.00")
  int cMsg = 0;        // the authority's message to the taxpayer; 0 when none
  std::string xMsg;

  std::string XML_CTe;   // the signed document
  std::string XML_prot;  // the protCTe element, complete with its tags
};

}  // namespace tarvo::cte
