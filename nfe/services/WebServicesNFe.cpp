#include "nfe/services/WebServicesNFe.h"

#include "nfe/services/EventoNFe.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TWebServices::TWebServices(TRAVuZEv* AOwner)
    : FRAVuZEv(AOwner),
      FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)),
      FEnviar(std::make_unique<TNFeRecepcao>(AOwner, AOwner->NotasFiscais())),
      FRetorno(std::make_unique<TNFeRetRecepcao>(AOwner, AOwner->NotasFiscais())),
      FRecibo(std::make_unique<TNFeRecibo>(AOwner, AOwner->NotasFiscais())),
      FConsulta(std::make_unique<TNFeConsulta>(AOwner, AOwner->NotasFiscais())) {
  FEnvEvento = std::make_unique<TNFeEnvEvento>(AOwner, AOwner->EventoNFe());
}

// Freed in the order of creation.
TWebServices::~TWebServices() {
  FStatusServico.reset();
  FEnviar.reset();
  FRetorno.reset();
  FRecibo.reset();
  FConsulta.reset();
  FEnvEvento.reset();
}

bool TWebServices::Envia(std::int64_t ALote, bool ASincrono, bool AZipado) {
  return Envia(std::to_string(ALote), ASincrono, AZipado);
}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado) {
  FEnviar->Clear();
  FRetorno->Clear();
  FEnviar->SetLote(ALote);
  FEnviar->SetSincrono(ASincrono);
  FEnviar->SetZipado(AZipado);

  if (!FEnviar->Executar()) FRAVuZEv->GerarException(FEnviar->Msg());
  // An NFC-e configuration makes the send synchronous even when it was not asked.
  if (FEnviar->Sincrono() && (FEnviar->Recibo().empty() || FEnviar->cStat() != 103)) return true;

  FRetorno->SetRecibo(FEnviar->Recibo());
  if (!FRetorno->Executar()) FRAVuZEv->GerarException(FRetorno->Msg());
  return true;
}

}  // namespace tarvo::nfe
