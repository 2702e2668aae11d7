#pragma once

// PublicSoft: the ABRASF 2.x messages over REST, each operation posted bare (the asynchronous
// batch behind the UTF-8 declaration) to a route of its own below the city's base address; the
// caller named by the headers codigoCidade (the issuer's WSSenha), token and, in production
// only, producao. The token is the answer of the token operation, which sends the issuer's
// access key in the token header; every other operation sends the last token obtained. The
// range query has no route and is not offered.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoPublicSoft203();

class TZUReNFSeProviderPublicSoft203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderPublicSoft203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  // The batches' LoteRps with its version alone; the unit message the family's.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // The range query has no route: refused as an operation not offered, before its message is
  // built, never sent to the route of another operation.
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  // The token operation sends nothing but its headers.
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  // The token is the answer's first Mensagem when it holds no "erro" and has the form of a
  // token; any other answer is read as the system's messages, one error at least.
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
};

}  // namespace tarvo::nfse
