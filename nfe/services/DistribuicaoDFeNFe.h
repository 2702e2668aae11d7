#pragma once

// The distribution of the documents of interest to a company by the national environment
// (distDFeInt / retDistDFeInt): by one NSU, by one access key or from the last NSU received.
// True for 137 (nothing new) and 138 (documents found). Each document is named and placed by
// the distribution reader; notes and their summaries are saved, events only when configured.

#include <string>

#include "dfe/transport/DistribuicaoDFeServico.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TDistribuicaoDFe : public TDistribuicaoDFeServico<TNFeWebService> {
public:
  explicit TDistribuicaoDFe(TRAVuZEv* AOwner);
  ~TDistribuicaoDFe() override;

  // The fixed values (no SOAP header), a new answer and an empty ListaArqs; the inputs stay.
  void Clear() override;

  const std::string& chNFe() const { return ChaveDFe(); }
  void SetchNFe(const std::string& v) { SetChaveDFe(v); }

  // NomeArq and ListaArqs hold the documents' full names.

protected:
  // The national environment's address, for the model of the key asked (or the configured one).
  void DefinirURL() override;
  bool TratarResposta() override;
};

}  // namespace tarvo::nfe
