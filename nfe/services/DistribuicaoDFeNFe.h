#pragma once

// The distribution of the documents of interest to a company by the national environment
// (distDFeInt / retDistDFeInt): by one NSU, by one access key or from the last NSU received.
// True for 137 (nothing new) and 138 (documents found). Each document is named and placed by
// the distribution reader; notes and their summaries are saved, events only when configured.

#include <memory>
#include <string>
#include <vector>

#include "dfe/messages/RetDistDFeInt.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TDistribuicaoDFe : public TNFeWebService {
public:
  explicit TDistribuicaoDFe(TRAVuZEv* AOwner);
  ~TDistribuicaoDFe() override;

  // The fixed values (no SOAP header), a new answer and an empty ListaArqs; the inputs stay.
  void Clear() override;

  int cUFAutor() const { return FcUFAutor; }
  void SetcUFAutor(int v) { FcUFAutor = v; }
  const std::string& CNPJCPF() const { return FCNPJCPF; }
  void SetCNPJCPF(const std::string& v) { FCNPJCPF = v; }
  const std::string& ultNSU() const { return FultNSU; }
  void SetultNSU(const std::string& v) { FultNSU = v; }
  const std::string& NSU() const { return FNSU; }
  void SetNSU(const std::string& v) { FNSU = v; }
  const std::string& chNFe() const { return FchNFe; }
  void SetchNFe(const std::string& v) { FchNFe = v; }

  // The full name of the last document handled.
  const std::string& NomeArq() const { return FNomeArq; }
  // The full names of the documents of the last answer, in answer order.
  const std::vector<std::string>& ListaArqs() const { return FListaArqs; }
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
  int FcUFAutor = 0;
  std::string FCNPJCPF;
  std::string FultNSU;
  std::string FNSU;
  std::string FchNFe;
  std::string FNomeArq;
  std::vector<std::string> FListaArqs;
  std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace tarvo::nfe
