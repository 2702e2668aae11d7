#pragma once

// The event batch call (envEvento / retEnvEvento). The batch goes to the authority of its first
// event's type (the key's state, the national environment AN, the virtual authority SVRS or a
// contingency authority); the events are copied into a fresh writer with the fields each type
// uses, every evento is signed on its own, the message is validated against the batch schema
// and each event's detail against its own type's schema, all before anything is sent. Each
// answer is matched to its event by key, type and sequence; a registered event gets its
// processed event (procEventoNFe), saved when the configuration says so.

#include <cstdint>
#include <string>
#include <vector>

#include "dfe/transport/EnvEventoDFe.h"
#include "nfe/services/NFeWebService.h"
#include "nfe/services/RetEnvEventoNFe.h"

namespace tarvo::nfe {

class TEventoNFe;

class TNFeEnvEvento : public TEnvEventoDFe<TNFeWebService, TRetEventoNFe> {
public:
  // The batch belongs to the component; the service changes in it only the events' Ids, the
  // batch number and each event's result.
  TNFeEnvEvento(TRAVuZEv* AOwner, TEventoNFe& AEvento);
  ~TNFeEnvEvento() override;

  void Clear() override;

protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  void DefinirDadosIntegrador() override;
  bool TratarResposta() override;
  std::string GerarPrefixoArquivo() override;

private:
  TEventoNFe& FEvento;
  std::string FCNPJ;
  std::string FIE;
  // Each event's evento element as signed and sent, by position in the batch.
  std::vector<std::string> FEventosAssinados;
};

}  // namespace tarvo::nfe
