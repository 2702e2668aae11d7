#pragma once

// The systems whose answers list their errors as Erro elements (ErroID, ErroMensagem,
// ErroSolucao, or Codigo, Mensagem and Correcao) rather than as ABRASF messages: Sudoeste and
// ModernizacaoPublica. Both read those lists and the ABRASF lists beside them, so that an error
// the system gives in either form is never lost; ModernizacaoPublica also writes an Id of its
// own on the RPS.

#include <memory>
#include <string>

#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TZUReNFSeProviderListaErroAbrasf2 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderListaErroAbrasf2() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // Every Erro of the list (the child named ListTag, else the node itself) is an error, the
  // first of each pair of names that has a text taken, an Erro without any text included: the
  // system said there was one. Then the family's lists.
  void LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                           const std::string& ListTag = "ListaMensagemRetorno",
                           const std::string& MessageTag = "MensagemRetorno") override;
};

// The RPS Id "rps" + the RPS number's digits + the series + the type's code, without separators.
class TNFSeW_ModernizacaoPublica202 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

protected:
};

class TZUReNFSeProviderModernizacaoPublica202 : public TZUReNFSeProviderListaErroAbrasf2 {
public:
  using TZUReNFSeProviderListaErroAbrasf2::TZUReNFSeProviderListaErroAbrasf2;
  ~TZUReNFSeProviderModernizacaoPublica202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

}  // namespace tarvo::nfse
