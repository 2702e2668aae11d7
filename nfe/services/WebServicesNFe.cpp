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

TWebServices::TWebServices(TRAVuZEv* AOwner)
    : FRAVuZEv(AOwner),
      FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)),
      FEnviar(std::make_unique<TNFeRecepcao>(AOwner, AOwner->NotasFiscais())),
      FRetorno(std::make_unique<TNFeRetRecepcao>(AOwner, AOwner->NotasFiscais())),
      FRecibo(std::make_unique<TNFeRecibo>(AOwner, AOwner->NotasFiscais())),
      FConsulta(std::make_unique<TNFeConsulta>(AOwner, AOwner->NotasFiscais())),
      FInutilizacao(std::make_unique<TNFeInutilizacao>(AOwner)),
      FConsultaCadastro(std::make_unique<TNFeConsultaCadastro>(AOwner)),
      FEnvEvento(std::make_unique<TNFeEnvEvento>(AOwner, AOwner->EventoNFe())),
      FAdministrarCSCNFCe(std::make_unique<TAdministrarCSCNFCe>(AOwner)),
      FDistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner)),
      FEnvioWebService(std::make_unique<TNFeEnvioWebService>(AOwner)) {}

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
  FAdministrarCSCNFCe.reset();
  FDistribuicaoDFe.reset();
  FEnvioWebService.reset();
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

  // A failure the log handler takes is still no success: nothing further is asked.
  if (!FEnviar->Executar()) {
    FRAVuZEv->GerarException(FEnviar->Msg());
    return false;
  }
  // An NFC-e configuration makes the send synchronous even when it was not asked.
  if (FEnviar->Sincrono() && (FEnviar->Recibo().empty() || FEnviar->cStat() != 103)) return true;

  FRetorno->SetRecibo(FEnviar->Recibo());
  if (!FRetorno->Executar()) {
    FRAVuZEv->GerarException(FRetorno->Msg());
    return false;
  }
  return true;
}

bool TWebServices::Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
  // The CNPJ in force may carry letters in its first twelve characters.
  const std::string numero = UpperCase(OnlyAlphaNum(ACNPJ));
  if (!ValidarCNPJouCPF(numero)) throw ERAVuZEvException("CNPJ: " + numero + ", inválido.");

  TNFeInutilizacao& inu = *FInutilizacao;
  inu.SetCNPJ(numero);
  inu.SetModelo(Modelo);
  inu.SetSerie(Serie);
  inu.SetAno(Ano);
  inu.SetNumeroInicial(NumeroInicial);
  inu.SetNumeroFinal(NumeroFinal);
  inu.SetJustificativa(AJustificativa);
  if (!inu.Executar()) {
    FRAVuZEv->GerarException(inu.Msg());
    return false;
  }
  return true;
}

}  // namespace tarvo::nfe
