#pragma once

// The taxpayer-registry query of a state (ConsCad / retConsCad) by state registration, CNPJ
// or CPF: true when the registry answered with registrations (111 one, 112 several).

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/messages/ConsCad.h"
#include "nfe/services/NFeWebService.h"

namespace tarvo::nfe {

class TNFeConsultaCadastro : public TNFeWebService, public TConsultaCadastroDFe {
public:
  explicit TNFeConsultaCadastro(TRAVuZEv* AOwner);
  ~TNFeConsultaCadastro() override;

  // The answer emptied and a new RetConsCad; the inputs stay.
  void Clear() override;

  const std::string& versao() const { return FRetorno.versao; }
  const std::string& verAplic() const { return FRetorno.verAplic; }
  int cStat() const { return FRetorno.cStat; }
  const std::string& xMotivo() const { return FRetorno.xMotivo; }
  TDateTime DhCons() const { return FDhCons; }
  int cUF() const { return FRetorno.cUF; }

  // The whole answer, with the registrations.
  TRetConsCad& RetConsCad() const { return *FRetConsCad; }

protected:
  // Mato Grosso's 4.00 operation takes its message in a body element of its own name.
  void InicializarServico() override;
  void FinalizarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  // The code of the state queried, which may differ from the configured one.
  std::string GerarUFSoap() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;

private:
  bool CorpoMatoGrosso() const;

  // The answer's common fields, as last read (the environment and state of the settings before).
  TRetornoDFe FRetorno;
  TDateTime FDhCons = 0;
  std::unique_ptr<TRetConsCad> FRetConsCad;
  std::string FOldBodyElement;
};

}  // namespace tarvo::nfe
