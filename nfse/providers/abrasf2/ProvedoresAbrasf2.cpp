#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/NFSeR_ABRASFv2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoWsdlAbrasf2() {
  static const TServicoWSNFSe servico =
      ServicoSoapCabecDados("nfse", {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
                                     {TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"},
                                     {TMetodo::tmGerar, "GerarNfse"},
                                     {TMetodo::tmTeste, "RecepcionarLoteRps"},
                                     {TMetodo::tmConsultarLote, "ConsultarLoteRps"},
                                     {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
                                     {TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"},
                                     {TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"},
                                     {TMetodo::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado"},
                                     {TMetodo::tmCancelarNFSe, "CancelarNfse"},
                                     {TMetodo::tmSubstituirNFSe, "SubstituirNfse"}});
  return servico;
}

namespace {

// What a city on the general 2.04 schema changes in the family's writer.
std::span<const TAjusteAbrasf2> AjustesSchema204() {
  using L = TLeiauteAbrasf2;
  static constexpr TAjusteAbrasf2 ajustes[] = {
      {&L::TagTomador, "TomadorServico"}, {&L::NrOcorrCodigoNBS, 0},      {&L::NrOcorrDiscriminacao_1, -1},
      {&L::NrOcorrDiscriminacao_2, 1},    {&L::NrOcorrCodigoMunic_1, -1}, {&L::NrOcorrCodigoMunic_2, 1},
  };
  return ajustes;
}

const TProvedorAbrasf2Info kProvedoresAbrasf2[] = {
    // Nome, NameSpace, Versao, Assina, Opcoes, Servico, Ajustes, Fabrica, NaoOferecidas
    {"TZUReNFSeProviderAbrasf2Teste", "", "2.04", aRps | aCancelarNFSe | aRpsSubstituirNFSe, oPrestadorLoteRps,
     &ServicoWsdlAbrasf2, &AjustesSchema204, &TZUReNFSeProviderAbrasf2Linha::New},
};

}  // namespace

TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha(TZUReNFSeX* AOwner, const TProvedorAbrasf2Info& Linha)
    : TZUReNFSeProviderABRASFv2(AOwner), FLinha(Linha) {}

TZUReNFSeProviderAbrasf2Linha::~TZUReNFSeProviderAbrasf2Linha() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAbrasf2Linha::New(TZUReNFSeX* AOwner,
                                                                      const TProvedorAbrasf2Info& Linha) {
  return std::make_unique<TZUReNFSeProviderAbrasf2Linha>(AOwner, Linha);
}

void TZUReNFSeProviderAbrasf2Linha::Configuracao() {
  TZUReNFSeProviderABRASFv2::Configuracao();
  const TProvedorAbrasf2Info& l = FLinha;
  if (!l.NameSpace.empty()) SetXmlNameSpace(std::string(l.NameSpace));
  if (!l.Versao.empty()) {
    ConfigWebServices().VersaoDados = std::string(l.Versao);
    ConfigWebServices().VersaoAtrib = std::string(l.Versao);
  }
  TConfigAssinar& a = ConfigAssinar();
  a.Rps = (l.Assina & aRps) != 0;
  a.LoteRps = (l.Assina & aLoteRps) != 0;
  a.RpsGerarNFSe = (l.Assina & aRpsGerarNFSe) != 0;
  a.LoteGerarNFSe = (l.Assina & aLoteGerarNFSe) != 0;
  a.CancelarNFSe = (l.Assina & aCancelarNFSe) != 0;
  a.RpsSubstituirNFSe = (l.Assina & aRpsSubstituirNFSe) != 0;
  a.SubstituirNFSe = (l.Assina & aSubstituirNFSe) != 0;
  TConfigMsgDados& m = ConfigMsgDados();
  m.GerarPrestadorLoteRps = (l.Opcoes & oPrestadorLoteRps) != 0;
  m.GerarNSLoteRps = (l.Opcoes & oNameSpaceLoteRps) != 0;
  m.UsarNumLoteConsLote = (l.Opcoes & oNumeroLoteConsLote) != 0;
  ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal = (l.Opcoes & oNumeroNfseFinal) != 0;
  ConfigGeral().Oferecidas = ConfigGeral().Oferecidas - l.NaoOferecidas;
  m.DadosCabecalho = GetCabecalho();
  if (l.Servico) SetServicoWS(&l.Servico());
}

std::unique_ptr<TNFSeWClass> TZUReNFSeProviderAbrasf2Linha::CriarGeradorXml(TNFSe&) {
  return TNFSeW_ABRASFv2::CriarComAjustes(this, FLinha.Ajustes ? FLinha.Ajustes() : std::span<const TAjusteAbrasf2>());
}

std::unique_ptr<TNFSeRClass> TZUReNFSeProviderAbrasf2Linha::CriarLeitorXml(TNFSe&) {
  return TNFSeRClass::Criar<TNFSeR_ABRASFv2>(this);
}

std::span<const TProvedorAbrasf2Info> ProvedoresAbrasf2() { return kProvedoresAbrasf2; }

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, std::string_view AClasse) {
  for (const TProvedorAbrasf2Info& l : kProvedoresAbrasf2)
    if (l.Nome == AClasse) return CriarProvedorAbrasf2(AOwner, l);
  return nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf2(TZUReNFSeX* AOwner, const TProvedorAbrasf2Info& ALinha) {
  // C++ runs no override from a constructor: the set-up runs here, once.
  std::unique_ptr<TZUReNFSeXProvider> p = ALinha.Fabrica(AOwner, ALinha);
  p->Configuracao();
  return p;
}

}  // namespace tarvo::nfse
