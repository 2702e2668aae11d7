#pragma once

// DBSeller on the ABRASF 1.00 layout (its 2.04 class is in abrasf2), and Contass, which speaks
// it unchanged. Each operation of the service's e namespace (the address's scheme and host, then
// "/webservice/index/" and the environment) carries the message in CDATA inside xml, with no
// SOAP action; the answer comes under return. An answer that is not a message list but the
// system's ErroWebServiceResposta is one error of the response.

#include <memory>
#include <span>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

struct TOperacaoServicoAbrasf2;

// The operations e:<Nome> with the message in xml (Dados), no SOAP action, the answer under return
// and its root; the namespace and the clean-up are each version's.
TServicoWSNFSe ServicoDBSellerDe(std::span<const TOperacaoServicoAbrasf2> AOperacoes, TDadosMsgNFSe ADados);
const TServicoWSNFSe& ServicoDBSeller();

// The system's own error answer (the node itself, or its child ErroWebServiceResposta) as one
// error: CodigoErro and MensagemErro, none when the message is empty. False without one.
bool LerErroWebServiceResposta(const TZUReXmlNode* ANo, TNFSeEventoCollection& AErros);

class TZUReNFSeProviderDBSeller : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderDBSeller() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

protected:
  // The family's list when the answer has it; else the system's own error; else whatever other
  // list the family reads.
  void LerMensagensRetorno(const TZUReXmlNode* ARaiz, TNFSeEventoCollection& ALista,
                           const std::string& AListName = "ListaMensagemRetorno",
                           const std::string& AItemName = "MensagemRetorno") override;
};

}  // namespace tarvo::nfse
