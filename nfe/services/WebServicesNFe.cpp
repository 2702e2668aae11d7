#include "nfe/services/WebServicesNFe.h"

#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/RAVuZEv.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/services/AdministrarCSCNFCe.h"
#include "nfe/services/DistribuicaoDFeNFe.h"
#include "nfe/services/NFeConsultaCadastro.h"
#include "nfe/services/NFeEnvioWebService.h"
#include "nfe/services/NFeInutilizacao.h"

namespace tarvo::nfe {

TWebServices::TWebServices(TRAVuZEv* AOwner)
    : FRAVuZEv(AOwner),
      FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)),
      FInutilizacao(std::make_unique<TNFeInutilizacao>(AOwner)),
      FConsultaCadastro(std::make_unique<TNFeConsultaCadastro>(AOwner)),
      FAdministrarCSCNFCe(std::make_unique<TAdministrarCSCNFCe>(AOwner)),
      FDistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner)),
      FEnvioWebService(std::make_unique<TNFeEnvioWebService>(AOwner)) {}

// Freed in the order of creation.
TWebServices::~TWebServices() {
  FStatusServico.reset();
  FInutilizacao.reset();
  FConsultaCadastro.reset();
  FAdministrarCSCNFCe.reset();
  FDistribuicaoDFe.reset();
  FEnvioWebService.reset();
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
  if (!inu.Executar()) FRAVuZEv->GerarException(inu.Msg());
  return true;
}

}  // namespace tarvo::nfe
