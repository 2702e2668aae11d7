#include "nfse/framework/ZUReNFSeX.h"

#include <chrono>
#include <thread>

namespace tarvo::nfse {

TZUReNFSeX::TZUReNFSeX() = default;

TZUReNFSeX::~TZUReNFSeX() { FProvider.reset(); }

std::unique_ptr<TConfiguracoes> TZUReNFSeX::CreateConfiguracoes() { return TConfiguracoes::Criar<TConfiguracoesNFSe>(this); }

std::string TZUReNFSeX::GetNomeModeloDFe() const { return "NFSe"; }

void TZUReNFSeX::SetStatus(TStatusZUReNFSe AStatus) {
  if (AStatus == FStatus) return;
  FStatus = AStatus;
  if (FOnStatusChange) FOnStatusChange(*this);
}

void TZUReNFSeX::Aguardar(unsigned Milissegundos) const {
  if (FAguardar)
    FAguardar(Milissegundos);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(Milissegundos));
}

void TZUReNFSeX::LerCidades() { LerParamsIni(true); }

void TZUReNFSeX::LiberarProvider() { FProvider.reset(); }

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeX::CriarProvider() { return nullptr; }

void TZUReNFSeX::SetProvider() {
  FProvider.reset();
  FProvider = CriarProvider();
  if (!FProvider) return;
  TConfigGeral& cg = FProvider->ConfigGeral();
  TGeralConfNFSe& geral = Configuracoes().Geral();
  cg.TabServicosExt = Configuracoes().Arquivos().TabServicosExt();
  geral.Autenticacao() = cg.Autenticacao;
  geral.Particularidades() = cg.Particularidades;
  // The settings list every service but the download of the print-out.
  geral.ServicosDisponibilizados() = static_cast<const TServicosDispobilizados&>(cg.ServicosDisponibilizados);
}

}  // namespace tarvo::nfse
