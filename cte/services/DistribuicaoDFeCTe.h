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
#include "dfe/messages/RetDistDFeInt.h"

namespace tarvo::cte {

class TDistribuicaoDFe : public TCTeWebService {
public:
  explicit TDistribuicaoDFe(TZUReCTe* AOwner);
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
  const std::string& chCTe() const { return FchCTe; }
  void SetchCTe(const std::string& v) { FchCTe = v; }

  // The file name (without folder) of the last document of the answer that got one.
  const std::string& NomeArq() const { return FNomeArq; }
  // The file names (without folder) of the documents of the answer, in answer order.
  const std::vector<std::string>& ListaArqs() const { return FListaArqs; }
  TRetDistDFeInt& retDistDFeInt() const { return *FretDistDFeInt; }

protected:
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
  std::string FchCTe;
  std::string FNomeArq;
  std::vector<std::string> FListaArqs;
  std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace tarvo::cte
