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

class TCTeConsultaCadastro : public TCTeWebService, public TConsultaCadastroDFe {
public:
  explicit TCTeConsultaCadastro(TZUReCTe* AOwner);
  ~TCTeConsultaCadastro() override;

  // The answer emptied and a new RetConsCad; UF and the identification stay. The state and
  // the identification are those of TConsultaCadastroDFe.
  void Clear() override;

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
  void DefinirDadosIntegrador() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;

private:
  bool CorpoMatoGrosso() const;

  int FcUF = 0;
  std::unique_ptr<TRetConsCad> FRetConsCad;
};

}  // namespace tarvo::cte
