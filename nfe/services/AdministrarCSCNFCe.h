#pragma once

// The administration of the NFC-e security codes (CSC) at the state's authorizer: consult
// the active codes, ask for a new one, revoke one. True for the answers 150 to 153. The codes
// are secrets: in the saved request and answer files every code is masked.

#include <memory>
#include <string>
#include <vector>

#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/AdmCSCNFCe.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TAdministrarCSCNFCe : public TNFeWebService {
public:
  explicit TAdministrarCSCNFCe(TRAVuZEv* AOwner);
  ~TAdministrarCSCNFCe() override;

  // The fixed values and a new answer; the inputs stay.
  void Clear() override;

  const std::string& RaizCNPJ() const { return FRaizCNPJ; }
  void SetRaizCNPJ(const std::string& v) { FRaizCNPJ = v; }
  TdfeIndOperacao indOP() const { return FindOP; }
  void SetindOP(TdfeIndOperacao v) { FindOP = v; }
  int idCsc() const { return FidCsc; }
  void SetidCsc(int v) { FidCsc = v; }
  // The code to revoke.
  const std::string& codigoCsc() const { return FcodigoCsc; }
  void SetcodigoCsc(const std::string& v) { FcodigoCsc = v; }

  TRetAdmCSCNFCe& retAdmCSCNFCe() const { return *FretAdmCSCNFCe; }

protected:
  // This operation keeps its SOAP header also in layout 4.00.
  void InicializarServico() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;
  // The base's secrets and every code this call knows of: the one to revoke, the answer's and
  // the configured one, masked in every form they take in the saved files.
  std::vector<std::string> Segredos() const override;
  // The raw answer the error carries (and the log takes) has its codes masked as well.
  void VerificarSemResposta() override;

private:
  std::string FRaizCNPJ;
  TdfeIndOperacao FindOP = TdfeIndOperacao::ioConsultaCSC;
  int FidCsc = 0;
  std::string FcodigoCsc;
  std::unique_ptr<TRetAdmCSCNFCe> FretAdmCSCNFCe;
};

}  // namespace tarvo::nfe
