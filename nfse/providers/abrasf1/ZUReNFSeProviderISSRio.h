#pragma once

// ISSRecife and ISSRio: the layout's batch, queries and cancellation, and a generation of one
// RPS whose message moves into the city's own schema namespace before it is checked and sent
// (GerarNfseEnvio holding the RPS, no batch). The RPS stay the layout's: ISSRecife keeps the
// layout's namespace under the prefix ns2 beside the city's default one, ISSRio gives each
// InfRps the layout's namespace again. ISSRecife answers a generation with its notes in
// ListaNfse, as the family reads them; ISSRio with its one CompNfse right under the root.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The generation moved into the city's namespace: the message as the family writes it, put in
// the city's form (MensagemDaGeracao) and then checked against the operation's schema, so what
// is checked is what leaves.
class TZUReNFSeProviderGeracaoNaCidade : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderGeracaoNaCidade() override;

protected:
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The family's generation message in the city's form.
  virtual std::string MensagemDaGeracao(const std::string& AMensagem) const = 0;
};

class TZUReNFSeProviderISSRecife : public TZUReNFSeProviderGeracaoNaCidade {
public:
  using TZUReNFSeProviderGeracaoNaCidade::TZUReNFSeProviderGeracaoNaCidade;
  ~TZUReNFSeProviderISSRecife() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The namespace of the city's generation schema (nfse_recife_v01.xsd).
  static constexpr const char* NameSpaceGeracao = "http://nfse.recife.pe.gov.br/WSNacional/XSD/1/nfse_recife_v01.xsd";

protected:
  // The layout's default namespace becomes ns2, the city's the default.
  std::string MensagemDaGeracao(const std::string& AMensagem) const override;
};

class TZUReNFSeProviderISSRio : public TZUReNFSeProviderGeracaoNaCidade {
public:
  using TZUReNFSeProviderGeracaoNaCidade::TZUReNFSeProviderGeracaoNaCidade;
  ~TZUReNFSeProviderISSRio() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The target namespace of the city's published generation schema (nfse_pcrj_v01.xsd).
  static constexpr const char* NameSpaceGeracao = "http://notacarioca.rio.gov.br/WSNacional/XSD/1/nfse_pcrj_v01.xsd";

protected:
  // The city's namespace the default one, each InfRps back in the layout's.
  std::string MensagemDaGeracao(const std::string& AMensagem) const override;
  // A generation's note: the CompNfse under the root; an answer without a whole note (no
  // CompNfse, or one without Nfse and InfNfse) is X203.
  void LerNotasDoEnvio(const TZUReXmlNode* ARaiz, TNFSeEmiteResponse& Response) override;
};

}  // namespace tarvo::nfse
