#pragma once

// The CT-e event reception (eventoCTe / retEventoCTe). The authority takes one event a call:
// each event of the component's list is sent in a call of its own, in list order, to the
// authority of its key (or the contingency authority), signed, validated against the event
// schema and against its own type's detail schema before anything is sent. Each call's answer
// goes to the event it sent; a registered event (134, 135, 136) gets its processed event
// (procEventoCTe), saved when the configuration says so.

#include <cstdint>
#include <string>

#include "cte/services/CTeWebService.h"
#include "cte/services/RetEventoCTe.h"
#include "dfe/transport/EnvEventoDFe.h"

namespace tarvo::cte {

class TEventoCTe;

class TCTeEnvEvento : public TEnvEventoDFe<TCTeWebService, TRetEventoCTe> {
public:
  // The list belongs to the component; the service changes in it only the events' Ids, the
  // lot number and each sent event's result.
  TCTeEnvEvento(TZUReCTe* AOwner, TEventoCTe& AEvento);
  ~TCTeEnvEvento() override;

  void Clear() override;
  // One call for each event of the list, in order. True when every event was registered; at
  // the first that is not (or whose call failed and was handled) false, and the events after
  // it are not sent. An empty list is reported through the error path.
  bool Executar() override;

  // The number of calls of the last Executar that reached the authority's answer.
  int ChamadasRespondidas() const { return FRespondidas; }

protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  void DefinirEnvelopeSoap() override;
  bool TratarResposta() override;
  // The lot number; with several events, followed by "-" and the event's position (from 1),
  // so that each call keeps its own request and answer files.
  std::string GerarPrefixoArquivo() override;

private:
  TInfEventoCollectionItem& EventoAtual() const;

  TEventoCTe& FEvento;
  int FIndice = 0;
  int FRespondidas = 0;
};

}  // namespace tarvo::cte
