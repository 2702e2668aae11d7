/*
 * Normalises the arguments of a batch send or a number-range invalidation and hands them to the
 * shared steps of TWebServicesDFe, which do the service calls.
 */
#include "nfe/services/WebServicesNFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/services/AdministrarCSCNFCe.h"
#include "nfe/services/DistribuicaoDFeNFe.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NFeConsultaCadastro.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NFeEnvioWebService.h"
#include "nfe/services/NFeInutilizacao.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

// AOwner is dereferenced while the base is being built, so it must not be null and its note and
// event collections must already exist.
TWebServices::TWebServices(TRAVuZEv* AOwner)
    : TWebServicesDFe(AOwner, AOwner->NotasFiscais(), AOwner->EventoNFe()),
      FAdministrarCSCNFCe(std::make_unique<TAdministrarCSCNFCe>(AOwner)) {}

// Defined here because the header only forward-declares TAdministrarCSCNFCe, and the unique_ptr
// needs the complete type to delete it.
TWebServices::~TWebServices() = default;

bool TWebServices::Envia(std::int64_t ALote, bool ASincrono, bool AZipado) {
  return Envia(std::to_string(ALote), ASincrono, AZipado);
}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado) {
  PrepararEnvio(ALote);
  // An NFC-e configuration makes the send synchronous even when it was not asked.
  Enviar().SetSincrono(ASincrono);
  // Both flags are written on every call, so no choice is left over from an earlier send.
  Enviar().SetZipado(AZipado);
  return ExecutarEnvio(true);
}

bool TWebServices::Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
  // The CNPJ in force may carry letters in its first twelve characters.
  const std::string numero = UpperCase(OnlyAlphaNum(ACNPJ));
  // Raised before the base is called, so a bad number starts no invalidation. The message shows
  // the stripped number: "12.345.678/0001-95" appears as "12345678000195".
  if (!ValidarCNPJouCPF(numero)) throw ERAVuZEvException("CNPJ: " + numero + ", inválido.");

  return ExecutarInutilizacao(numero, AJustificativa, Ano, Modelo, Serie, NumeroInicial, NumeroFinal);
}

}  // namespace tarvo::nfe
