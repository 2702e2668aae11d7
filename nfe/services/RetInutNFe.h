#pragma once

// The authorizer's answer to a number-range invalidation (retInutNFe), read on its own or out
// of a processed invalidation (ProcInutNFe), whose answer group it takes.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfe {

class TRetInutNFe : public TRetornoDFe {
public:
  TRetInutNFe();
  virtual ~TRetInutNFe();

  std::string Id;
  std::string xJust;
  int ano = 0;
  std::string CNPJ;  // the CNPJ, else the CPF of the answer
  int Modelo = 0;
  int Serie = 0;
  int nNFIni = 0;
  int nNFFin = 0;
  std::string nProt;

  std::string XmlRetorno;  // the text to read, set by the caller

  // True when the text was parsed; false for an empty text or one that does not parse. Never
  // raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);
};

}  // namespace tarvo::nfe
