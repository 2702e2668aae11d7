#pragma once

// The answer to a batch submission: the service's status and, for a batch accepted for
// asynchronous processing, the receipt whose number later fetches the batch's result.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TZUReXmlNode;

class TInfRec {
public:
  std::string nRec;  // receipt number
  TDateTime dhRecbto = 0;
  int tMed = 0;  // mean processing time the service reports, in seconds
};

class TretEnvDFe : public TRetornoDFe {
public:
  TretEnvDFe();
  virtual ~TretEnvDFe();

  std::string XmlRetorno;  // the answer to read, set by the caller

  TInfRec& infRec() { return FinfRec; }
  const TInfRec& infRec() const { return FinfRec; }

  // True also without infRec (a synchronous answer). False for an empty or unreadable answer
  // and for a tpAmb other than "1" or "2", keeping what was read; never raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);

private:
  TInfRec FinfRec;
};

}  // namespace tarvo
