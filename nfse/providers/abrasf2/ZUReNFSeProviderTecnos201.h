#pragma once

// Tecnos 2.01: the ABRASF messages in the data version "20.01", each escaped alone in the
// remessa element of a .NET-style operation; the RPS's declaration inside a
// tcDeclaracaoPrestacaoServico (the RPS, the unit RPS and the cancellation signed), its service
// data in tcDadosServico; numeric Ids of its own for the lot, the declaration and the
// cancellation; the issuer's company name in the lot and RPS queries; the synchronous lot's
// NFS-e each in a tcCompNfse; its own codes of special regime and withholding party, and the issuer's Simples Nacional flag of a returned NFS-e inverted.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoTecnos201();

class TNFSeW_Tecnos201 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_Tecnos201() override;

protected:
  // "1" + the issuer's CNPJ or CPF digits + the RPS number's digits zero-filled to 16.
  void DefinirIDDeclaracao() override;
  // The family's declaration inside tcDeclaracaoPrestacaoServico.
  TNoXml GerarInfDeclaracaoPrestacaoServico() override;
  // tcDadosServico: the family's Valores and the service's fields.
  TNoXml GerarValores() override;
};

class TNFSeR_Tecnos201 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  ~TNFSeR_Tecnos201() override;

  // A returned NFS-e states the Simples Nacional option the other way round.
  bool LerXml() override;
};

class TZUReNFSeProviderTecnos201 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderTecnos201() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;
  std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) override;
  TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, const std::string& s) override;
  std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) override;

protected:
  // "1" + this year + the issuer's CNPJ digits + the lot number zero-filled to 16.
  std::string GerarIdLote(const std::string& NumeroLote) override;
  // The issuer's CNPJ digits + the NFS-e number zero-filled to 9.
  std::string GerarIdCancelamento(const std::string& Cnpj, const std::string& InscMun,
                                  const std::string& Numero) override;
  // The issuer's company name, its accents gone, in the queries' Prestador after its CpfCnpj.
  void AssinarConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void AssinarConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;

private:
  // The request with the company name in its Prestador.
  std::string ComRazaoSocial(const std::string& AEnvio) const;
};

}  // namespace tarvo::nfse
