#pragma once

// VersaTecnologia 2.00, 2.01 and 2.02: the ABRASF messages (every RPS, the lot, the cancellation
// and the unit RPS signed), each escaped inside nfseCabecMsg/nfseDadosMsg of an ns1 request
// element; the service's namespace and actions built from the vendor's host that the city names
// ("URLProducao", "URLHomologacao"). The messages are made, signed and sent under the city's
// service namespace and validated under its layout namespace, so what was signed is what goes
// out; 2.01 and 2.02 validate against the city's own schema folder.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The service of the versions whose path is "/webservices/2.02" (2.00 and 2.02), and of 2.01
// ("/webservice").
const TServicoWSNFSe& ServicoVersaTecnologia202();
const TServicoWSNFSe& ServicoVersaTecnologia201();

// 2.01 writes the withheld ISS as the ISS value where the note gives none, without changing
// the note.
class TNFSeW_VersaTecnologia201 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_VersaTecnologia201() override;

protected:
  TNoXml GerarValores() override;
};

class TZUReNFSeProviderVersaTecnologia200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderVersaTecnologia200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // "1" the taker, "2" the provider; no code for an intermediary or none.
  std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) override;
  TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, const std::string& s) override;
  std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) override;

  // The namespaces of the city: what the messages are validated under, what they are sent under.
  const std::string& NameSpaceLeiaute() const { return FNameSpaceLeiaute; }
  const std::string& NameSpaceEnvio() const { return FNameSpaceEnvio; }

protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  // The message checked under the layout namespace; it leaves as it was signed.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;

private:
  std::string FNameSpaceLeiaute;
  std::string FNameSpaceEnvio;
};

}  // namespace tarvo::nfse
