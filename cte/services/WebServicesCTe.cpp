/*
 * Offers the sending of CT-e batches and the invalidation of number ranges on top of
 * TWebServicesDFe. The sending methods prepare the batch and then execute it, and their numeric
 * overloads only turn the batch number into text. Invalidation checks the CNPJ before it hands the
 * range to the base.
 */
#include "cte/services/WebServicesCTe.h"

#include "cte/services/CTeConsulta.h"
#include "cte/services/CTeConsultaCadastro.h"
#include "cte/services/CTeEnvEvento.h"
#include "cte/services/CTeInutilizacao.h"
#include "cte/services/DistribuicaoDFeCTe.h"
#include "cte/services/CTeEnvioWebService.h"
#include "cte/services/CTeRecepcao.h"
#include "cte/services/CTeRetRecepcao.h"
#include "cte/services/CTeStatusServico.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"

namespace tarvo::cte {

// AOwner is dereferenced here, so it must not be null and must already be able to give both
// collections.
TWebServices::TWebServices(TZUReCTe* AOwner)
    : TWebServicesDFe(AOwner, AOwner->Conhecimentos(), AOwner->EventoCTe()) {}

TWebServices::~TWebServices() = default;

bool TWebServices::Envia(std::int64_t ALote, bool ASincrono) { return Envia(std::to_string(ALote), ASincrono); }

bool TWebServices::Envia(const std::string& ALote, bool ASincrono) {
  // The batch is prepared before the service is configured and executed.
  PrepararEnvio(ALote);
  // Layout 4.00 makes the send synchronous even when it was not asked.
  Enviar().SetSincrono(ASincrono);
  return ExecutarEnvio(true);
}

bool TWebServices::EnviaOS(std::int64_t ALote) { return EnviaOS(std::to_string(ALote)); }

bool TWebServices::EnviaOS(const std::string& ALote) {
  PrepararEnvio(ALote);
  return ExecutarEnvio(false);
}

void TWebServices::Inutiliza(const std::string& CNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
  const std::string cnpj = OnlyNumbers(CNPJ);
  // An invalid CNPJ raises here, before the invalidation is started.
  if (!ValidarCNPJ(cnpj)) throw EZUReCTeException("CNPJ: " + cnpj + ", inválido.");
  ExecutarInutilizacao(cnpj, AJustificativa, Ano, Modelo, Serie, NumeroInicial, NumeroFinal);
}

}  // namespace tarvo::cte
