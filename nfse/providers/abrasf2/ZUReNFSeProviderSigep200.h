#pragma once

// Sigep 2.00: the ABRASF messages with the issuer's credentials (credenciais: user, password and
// private key) at the start of each, the cancellation's reason named DescricaoCancelamento and
// its city code left out, the series left out of the query by RPS, the RPS type and status in
// the system's own codes; each message escaped inside an element named after its root, in a
// lower-case ws operation, with no SOAP action. The sent form is made before signing, so the
// lot's and the cancellation's signatures cover what goes out.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoSigep200();

class TZUReNFSeProviderSigep200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSigep200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // R1, R2, R3 for the RPS types, CO and CA for the statuses.
  std::string TipoRPSToStr(TTipoRPS t) override;
  TTipoRPS StrToTipoRPS(bool& ok, const std::string& s) override;
  std::string StatusRPSToStr(TStatusRPS t) override;
  TStatusRPS StrToStatusRPS(bool& ok, const std::string& s) override;

protected:
  // The credentials after the root's start tag, the query by RPS without its series, the
  // cancellation's reason renamed and its city code cut. A message whose root is not the one the
  // family writes is refused (X999), never sent as the credentials alone.
  void AjustarMensagemEnvio(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
