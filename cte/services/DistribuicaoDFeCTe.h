#pragma once

// The distribution of the CT-e documents and events in which a company takes part, by the
// national environment (distDFeInt / retDistDFeInt): by one NSU, by one access key or from the
// last NSU received. True for 137 (nothing found) and 138 (documents found). The processed
// documents and events of the lot are named by the distribution reader (only after their key
// passes its check) and saved in the download folders.

#include <memory>
#include <string>
#include <vector>

#include "cte/services/CTeWebService.h"
#include "dfe/transport/DistribuicaoDFeServico.h"

namespace tarvo::cte {

class TDistribuicaoDFe : public TDistribuicaoDFeServico<TCTeWebService> {
public:
  explicit TDistribuicaoDFe(TZUReCTe* AOwner);
  ~TDistribuicaoDFe() override;

  // The fixed values (no SOAP header), a new answer and an empty ListaArqs; the inputs stay.
  void Clear() override;

  const std::string& chCTe() const { return ChaveDFe(); }
  void SetchCTe(const std::string& v) { SetChaveDFe(v); }

  // NomeArq and ListaArqs hold the documents' file names, without folder.

protected:
  void DefinirURL() override;
  bool TratarResposta() override;
};

}  // namespace tarvo::cte
