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

TWebServices::TWebServices(TZUReCTe* AOwner)
    : FZUReCTe(AOwner),
      FStatusServico(std::make_unique<TCTeStatusServico>(AOwner)),
      FEnviar(std::make_unique<TCTeRecepcao>(AOwner, AOwner->Conhecimentos())),
      FRetorno(std::make_unique<TCTeRetRecepcao>(AOwner, AOwner->Conhecimentos())),
      FRecibo(std::make_unique<TCTeRecibo>(AOwner, AOwner->Conhecimentos())),
      FConsulta(std::make_unique<TCTeConsulta>(AOwner, AOwner->Conhecimentos())),
      FInutilizacao(std::make_unique<TCTeInutilizacao>(AOwner)),
      FConsultaCadastro(std::make_unique<TCTeConsultaCadastro>(AOwner)),
      FEnvEvento(std::make_unique<TCTeEnvEvento>(AOwner, AOwner->EventoCTe())),
      FDistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner)),
      FEnvioWebService(std::make_unique<TCTeEnvioWebService>(AOwner)) {}

// Freed in the order of creation.
TWebServices::~TWebServices() {
  FStatusServico.reset();
  FEnviar.reset();
  FRetorno.reset();
  FRecibo.reset();
  FConsulta.reset();
  FInutilizacao.reset();
  FConsultaCadastro.reset();
  FEnvEvento.reset();
  FDistribuicaoDFe.reset();
  FEnvioWebService.reset();
}

bool TWebServices::Envia(std::int64_t ALote, bool ASincrono) { return Envia(std::to_string(ALote), ASincrono); }

bool TWebServices::Envia(const std::string& ALote, bool ASincrono) {
  FEnviar->Clear();
  FRetorno->Clear();
  FEnviar->SetLote(ALote);
  FEnviar->SetSincrono(ASincrono);

  // A failure the log handler takes is still no success: nothing further is asked.
  if (!FEnviar->Executar()) {
    FZUReCTe->GerarException(FEnviar->Msg());
    return false;
  }
  // Layout 4.00 makes the send synchronous even when it was not asked.
  if (FEnviar->Sincrono() && (FEnviar->Recibo().empty() || FEnviar->cStat() != 103)) return true;

  FRetorno->SetRecibo(FEnviar->Recibo());
  if (!FRetorno->Executar()) {
    FZUReCTe->GerarException(FRetorno->Msg());
    return false;
  }
  return true;
}

bool TWebServices::EnviaOS(std::int64_t ALote) { return EnviaOS(std::to_string(ALote)); }

bool TWebServices::EnviaOS(const std::string& ALote) {
  FEnviar->Clear();
  FRetorno->Clear();
  FEnviar->SetLote(ALote);
  if (!FEnviar->Executar()) {
    FZUReCTe->GerarException(FEnviar->Msg());
    return false;
  }
  return true;
}

void TWebServices::Inutiliza(const std::string& CNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
  const std::string cnpj = OnlyNumbers(CNPJ);
  if (!ValidarCNPJ(cnpj)) throw EZUReCTeException("CNPJ: " + cnpj + ", inválido.");
  TCTeInutilizacao& inu = *FInutilizacao;
  inu.SetCNPJ(cnpj);
  inu.SetModelo(Modelo);
  inu.SetSerie(Serie);
  inu.SetAno(Ano);
  inu.SetNumeroInicial(NumeroInicial);
  inu.SetNumeroFinal(NumeroFinal);
  inu.SetJustificativa(AJustificativa);
  if (!inu.Executar()) FZUReCTe->GerarException(inu.Msg());
}

}  // namespace tarvo::cte
