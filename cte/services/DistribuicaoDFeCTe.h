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
#include "dfe/messages/DistDFeInt.h"
#include "dfe/messages/RetDistDFeInt.h"

namespace tarvo::cte {

class TDistribuicaoDFe : public TCTeWebService, public TConsultaDistribuicaoDFe {
public:
  explicit TDistribuicaoDFe(TZUReCTe* AOwner);
  ~TDistribuicaoDFe() override;

  // The fixed values (no SOAP header), a new answer and an empty ListaArqs; the inputs stay.
  void Clear() override;

  const std::string& chCTe() const { return FchCTe; }
  void SetchCTe(const std::string& v) { FchCTe = v; }

  // NomeArq and ListaArqs hold the documents' file names, without folder.
  TRetDistDFeInt& retDistDFeInt() const { return *FretDistDFeInt; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  std::string FchCTe;
  std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace tarvo::cte
