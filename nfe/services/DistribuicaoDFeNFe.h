#pragma once

// The distribution of the documents of interest to a company by the national environment
// (distDFeInt / retDistDFeInt): by one NSU, by one access key or from the last NSU received.
// True for 137 (nothing new) and 138 (documents found). Each document is named and placed by
// the distribution reader; notes and their summaries are saved, events only when configured.

#include <memory>
#include <string>
#include <vector>

#include "dfe/messages/DistDFeInt.h"
#include "dfe/messages/RetDistDFeInt.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TDistribuicaoDFe : public TNFeWebService, public TConsultaDistribuicaoDFe {
public:
  explicit TDistribuicaoDFe(TRAVuZEv* AOwner);
  ~TDistribuicaoDFe() override;

  // The fixed values (no SOAP header), a new answer and an empty ListaArqs; the inputs stay.
  void Clear() override;

  const std::string& chNFe() const { return FchNFe; }
  void SetchNFe(const std::string& v) { FchNFe = v; }

  // NomeArq and ListaArqs hold the documents' full names.
  TRetDistDFeInt& retDistDFeInt() const { return *FretDistDFeInt; }

protected:
  // The national environment's address, for the model of the key asked (or the configured one).
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  std::string FchNFe;
  std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace tarvo::nfe
