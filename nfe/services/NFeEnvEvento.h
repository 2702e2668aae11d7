#pragma once

// The event batch call (envEvento / retEnvEvento). The batch goes to the authority of its first
// event's type (the key's state, the national environment AN, the virtual authority SVRS or a
// contingency authority); the events are copied into a fresh writer with the fields each type
// uses, every evento is signed on its own, the message is validated against the batch schema
// and each event's detail against its own type's schema, all before anything is sent. Each
// answer is matched to its event by key, type and sequence; a registered event gets its
// processed event (procEventoNFe), saved when the configuration says so.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nfe/services/NFeWebService.h"
#include "nfe/services/RetEnvEventoNFe.h"

namespace tarvo::nfe {

class TEventoNFe;

class TNFeEnvEvento : public TNFeWebService {
public:
  // The batch belongs to the component; the service changes in it only the events' Ids, the
  // batch number and each event's result.
  TNFeEnvEvento(TRAVuZEv* AOwner, TEventoNFe& AEvento);
  ~TNFeEnvEvento() override;

  void Clear() override;

  std::int64_t idLote() const { return FidLote; }
  void SetidLote(std::int64_t AValue) { FidLote = AValue; }
  int cStat() const { return FcStat; }
  const std::string& xMotivo() const { return FxMotivo; }
  TZUReTipoAmbiente TpAmb() const { return FTpAmb; }
  // The answer of the last call.
  TRetEventoNFe& EventoRetorno() const { return *FEventoRetorno; }

protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  void DefinirDadosIntegrador() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  // The processed event of the event at a position and the result matched to it.
  std::string MontarProcEvento(std::size_t AIndice, const TRetInfEvento& AResultado);

  TEventoNFe& FEvento;
  std::int64_t FidLote = 0;
  int FcStat = 0;
  std::string FxMotivo;
  TZUReTipoAmbiente FTpAmb = TZUReTipoAmbiente::taProducao;
  std::unique_ptr<TRetEventoNFe> FEventoRetorno;
  std::string FCNPJ;
  std::string FIE;
  // Each event's evento element as signed and sent, by position in the batch.
  std::vector<std::string> FEventosAssinados;
};

}  // namespace tarvo::nfe
