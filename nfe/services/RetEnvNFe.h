#pragma once

// The answer of an asynchronous batch send (retEnviNFe) as callers read it from a saved
// answer: status, receipt number and average processing time.

#include <string>

#include "dfe/messages/RetEnvDFe.h"
#include "dfe/xml/Leitor.h"

namespace tarvo::nfe {

class TretEnvNFe : public TRetornoDFe {
public:
  TretEnvNFe();
  ~TretEnvNFe();
  TretEnvNFe(const TretEnvNFe&) = delete;
  TretEnvNFe& operator=(const TretEnvNFe&) = delete;

  // Its Arquivo holds the text to read, set by the caller.
  TLeitor& Leitor() { return FLeitor; }

  TInfRec& infRec() { return FinfRec; }
  const TInfRec& infRec() const { return FinfRec; }

  // True when a retEnviNFe element was found and read.
  bool LerXml();

private:
  TLeitor FLeitor;
  TInfRec FinfRec;
};

}  // namespace tarvo::nfe
