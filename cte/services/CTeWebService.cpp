#include "cte/services/CTeWebService.h"

#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/DFeSSL.h"

namespace tarvo::cte {

TCTeWebService::TCTeWebService(TZUReCTe* AOwner) : TDFeWebService(AOwner), FPZUReCTe(AOwner) {
  FPLayout = TLayOutCTe::LayCTeStatusServico;
  FPHeaderElement = "cteCabecMsg";
  FPBodyElement = "cteDadosMsg";
}

TCTeWebService::~TCTeWebService() = default;

TZUReCTe& TCTeWebService::ZUReCTe() const {
  if (!FPZUReCTe) Configuracoes();  // raises the base's "component not given" error
  return *FPZUReCTe;
}

TConfiguracoesCTe& TCTeWebService::ConfiguracoesCTe() const { return ZUReCTe().Configuracoes(); }

void TCTeWebService::Clear() {
  TDFeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeIdle;
  if (FPZUReCTe) FPZUReCTe->SSL().SetUseCertificateHTTP(true);
}

void TCTeWebService::InicializarServico() {
  TDFeWebService::InicializarServico();
  ZUReCTe().SetStatus(FPStatus);
}

void TCTeWebService::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  double versao = 0;
  ZUReCTe().LerServicoDeParams(FPLayout, versao, FPURL);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

std::string TCTeWebService::GerarVersaoDadosSoap() {
  if (FPVersaoServico.empty()) FPVersaoServico = ZUReCTe().LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

void TCTeWebService::FinalizarServico() {
  TDFeWebService::FinalizarServico();
  if (FPZUReCTe) FPZUReCTe->SetStatus(TStatusZUReCTe::stCTeIdle);
}

}  // namespace tarvo::cte
