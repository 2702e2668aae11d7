#pragma once

// SimplISS on the ABRASF 2.03 layout: the family's messages, the header and the message escaped
// in nfseCabecMsg and nfseDadosMsg, each action under "/INfseService/". The row holds the
// signing, the versions and the writer's settings; this class holds the RPS taken into the batch
// as signed, the system's codes of the special tax regimes (those of its 1.00 layout), and the
// cancellation read from Confirmacao's DataHoraCancelamento.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The nine operations (no synchronous batch), the answer under outputXML decoded once.
const TServicoWSNFSe& ServicoSimplISS203();

// The family's reading, and the service's OutrasInformacoes when the note has none, its "<br>"
// marks as line breaks.
class TNFSeR_SimplISS203 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  ~TNFSeR_SimplISS203() override;

protected:
  void LerServico(const TZUReXmlNode* ANode) override;
};

class TZUReNFSeProviderSimplISS203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSimplISS203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;

protected:
  // Each RPS enters ListaRps with the root it was signed under.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  // Confirmacao's DataHoraCancelamento, without the family's other spellings.
  void VerificarNfseCancelada(const TZUReXmlNode* CompNfse, TNFSeWebserviceResponse& Response) override;
};

}  // namespace tarvo::nfse
