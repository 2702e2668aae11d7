#include "nfse/framework/ZUReNFSeX.h"

namespace tarvo::nfse {

TZUReNFSeX::TZUReNFSeX() = default;

TZUReNFSeX::~TZUReNFSeX() { FProvider.reset(); }

std::unique_ptr<TConfiguracoes> TZUReNFSeX::CreateConfiguracoes() { return TConfiguracoes::Criar<TConfiguracoesNFSe>(this); }

std::string TZUReNFSeX::GetNomeModeloDFe() const { return "NFSe"; }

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
