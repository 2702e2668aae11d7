#pragma once

// Tinus on the ABRASF 1.00 messages in its own namespace. In homologation its messages are in
// the namespace of its homologation host (the production one with www2 for www), and so signed;
// the schema, published for the production namespace, checks them as they would read there. In
// layout 1.00 the message's root is named "Arg" once it has been checked. Layout 1.02 speaks the
// ABRASF 2.x namespace in both environments.

#include <memory>

#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TZUReNFSeProviderTinus : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderTinus() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The target namespace of the system's published schema, and that of its homologation host.
  static constexpr const char* NameSpace = "http://www.tinus.com.br";
  static constexpr const char* NameSpaceHomologacao = "http://www2.tinus.com.br";

protected:
  // An RPS written outside a sending is in the namespace of the environment too.
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;

private:
  // Whether the row keeps the system's own namespace (that of 1.00 and 1.01).
  bool NameSpaceProprio() const;
  bool Homologacao() const;
  // Every message, and the RPS, in the namespace of the current environment.
  void AplicarNameSpaceDoAmbiente();
};

}  // namespace tarvo::nfse
