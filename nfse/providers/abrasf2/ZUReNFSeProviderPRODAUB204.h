#pragma once

// PRODAUB: the family's 2.04 messages with identifiers of its own: the declaration
// "ID_<RPS number digits><series><type code>", the cancellation "ID_PEDIDO_CANCELAMENTO_<NFS-e
// number>", and every signature "ID_ASSINATURA_" followed by what the signed element's Id holds
// after its first "_".

#include <memory>
#include <string>

#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TNFSeW_PRODAUB204 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

protected:
  void DefinirIDDeclaracao() override;
};

class TZUReNFSeProviderPRODAUB204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderPRODAUB204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  static constexpr const char* PrefixoIdAssinatura = "ID_ASSINATURA_";

  void Configuracao() override;

protected:
  std::string GerarIdCancelamento(const std::string& Cnpj, const std::string& InscMun,
                                  const std::string& NumeroNfse) override;
  std::string GetIdSignatureValue(const std::string& xml, const std::string& elemento,
                                  const std::string& idAttr) override;
};

}  // namespace tarvo::nfse
