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
  const TZUReNFSeXServicosDispobilizados& s = cg.ServicosDisponibilizados;
  TServicosDispobilizados& d = geral.ServicosDisponibilizados();
  d.EnviarLoteAssincrono = s.EnviarLoteAssincrono;
  d.EnviarLoteSincrono = s.EnviarLoteSincrono;
  d.EnviarUnitario = s.EnviarUnitario;
  d.ConsultarSituacao = s.ConsultarSituacao;
  d.ConsultarLote = s.ConsultarLote;
  d.ConsultarRps = s.ConsultarRps;
  d.ConsultarNfse = s.ConsultarNfse;
  d.ConsultarFaixaNfse = s.ConsultarFaixaNfse;
  d.ConsultarServicoPrestado = s.ConsultarServicoPrestado;
  d.ConsultarServicoTomado = s.ConsultarServicoTomado;
  d.CancelarNfse = s.CancelarNfse;
  d.SubstituirNfse = s.SubstituirNfse;
  d.GerarToken = s.GerarToken;
  d.EnviarEvento = s.EnviarEvento;
  d.ConsultarEvento = s.ConsultarEvento;
  d.ConsultarDFe = s.ConsultarDFe;
  d.ConsultarParam = s.ConsultarParam;
  d.ConsultarSeqRps = s.ConsultarSeqRps;
  d.ConsultarLinkNfse = s.ConsultarLinkNfse;
  d.ConsultarNfseChave = s.ConsultarNfseChave;
  d.TestarEnvio = s.TestarEnvio;
}

}  // namespace tarvo::nfse
