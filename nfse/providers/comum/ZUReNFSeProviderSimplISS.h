#pragma once

// SimplISS on its ABRASF 1.00 dialect (schema "nfse_3.xsd"): every element of the messages and
// of the RPS under the prefix "nfse", the service items of a note as repeated ItensServico
// groups, and a service contract of its own: each operation element holds the message as
// markup, its root renamed into the service's prefix, followed by the issuer's login in
// sis:pParam. The special tax regimes have codes of their own, shared with its 2.03 layout.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The operations "sis:<name>" with the message and sis:pParam (P1 the login, P2 the password,
// both escaped as every value), each SOAP action the service namespace, "/INfseService/" and
// the name; the answer under "<name>Result".
const TServicoWSNFSe& ServicoSimplISS();

// The system's codes of the special tax regimes, in both its layouts: "1" to "12", "7" to "12"
// naming other regimes than the ABRASF ones.
std::string RegimeEspecialTributacaoSimplISSToStr(TnfseRegimeEspecialTributacao t);
TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacaoSimplISS(bool& ok, const std::string& s);
std::string RegimeEspecialTributacaoSimplISSDescricao(TnfseRegimeEspecialTributacao t);

// The family's RPS with the service items as ItensServico groups.
class TNFSeW_SimplISS : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  ~TNFSeW_SimplISS() override;

  // More items than this are all written, with one alert.
  static constexpr int MaxItensServico = 999;

protected:
  TNosXml GerarItensServico() override;
};

class TZUReNFSeProviderSimplISS : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderSimplISS() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The namespace of the system's schema, of its messages and their types.
  static constexpr const char* NameSpace = "http://www.sistema.com.br/Nfse/arquivos/nfse_3.xsd";

  void Configuracao() override;

  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;

protected:
  // The family's check against the schema, then the message's root in the service's prefix: the
  // service takes "sis:<root>" declaring nothing, its content unchanged. A message whose root is
  // not the operation's, in the form it was built, is refused (X800) and never sent.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
