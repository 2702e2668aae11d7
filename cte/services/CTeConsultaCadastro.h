#pragma once

// The taxpayer-registry query of the CT-e component. The states publish one registry service
// for NF-e, so the request is the common ConsCad in the NF-e namespace, in an envelope of its
// own, and the answer the common TRetConsCad. True when the taxpayer was found (111, 112).

#include <memory>
#include <string>

#include "cte/services/CTeWebService.h"
#include "dfe/base/DateTime.h"
#include "dfe/messages/ConsCad.h"

namespace tarvo::cte {

class TCTeConsultaCadastro : public TCTeWebService {
public:
  explicit TCTeConsultaCadastro(TZUReCTe* AOwner);
  ~TCTeConsultaCadastro() override;

  // The answer emptied and a new RetConsCad; UF and the identification stay.
  void Clear() override;

  // The registry's state; the configured one when empty.
  const std::string& UF() const { return FUF; }
  void SetUF(const std::string& v) { FUF = v; }
  // One identification is held: a non-empty value clears the other two.
  const std::string& IE() const { return FIE; }
  void SetIE(const std::string& v);
  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v);
  const std::string& CPF() const { return FCPF; }
  void SetCPF(const std::string& v);

  const std::string& versao() const { return FRetConsCad->versao; }
  const std::string& verAplic() const { return FRetConsCad->verAplic; }
  int cStat() const { return FRetConsCad->cStat; }
  const std::string& xMotivo() const { return FRetConsCad->xMotivo; }
  int cUF() const { return FcUF; }
  TDateTime DhCons() const { return FRetConsCad->dhCons; }
  TRetConsCad& RetConsCad() const { return *FRetConsCad; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void DefinirEnvelopeSoap() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;

private:
  bool CorpoMatoGrosso() const;

  std::string FUF;
  std::string FIE;
  std::string FCNPJ;
  std::string FCPF;
  int FcUF = 0;
  std::unique_ptr<TRetConsCad> FRetConsCad;
};

}  // namespace tarvo::cte
