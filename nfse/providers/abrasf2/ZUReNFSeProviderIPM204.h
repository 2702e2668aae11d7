#pragma once

// IPM 2.04: the ABRASF 2.04 messages over SOAP 1.1, each message's content inside net:<its root>
// (the sendings preceded, in homologation, by EnvioTeste 1), the action the service namespace,
// "#" and the root, with the issuer's Basic authorisation, to an https address only. Its row
// (ProvedoresAbrasf2.cpp) holds the settings; this class writes the IBS/CBS group after the
// declaration and reads an NFS-e that the answer wraps in item.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoIPM204();

// Steps of IPM 2.04's answer clean-up: a JSON answer, and a retorno › msg one, as the family's
// message list (under the root "a" the answer extraction takes as it stands), any other answer
// unchanged; each CompNfse's item wrapper taken away.
std::string RetornoJsonIPM204(const std::string& ARetorno);
std::string RetornoMsgIPM204(const std::string& ARetorno);
std::string SemItemNaCompNfseIPM204(const std::string& ARetorno);

class TZUReNFSeProviderIPM204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderIPM204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

// The family's RPS with the IBS/CBS group as the last child of Rps, when the note has one.
class TNFSeW_IPM204 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_IPM204() override;
  bool GerarXml() override;
};

// The family's reader, the NFS-e also under item, a line break written "&amp;#13;" as CR LF.
class TNFSeR_IPM204 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  ~TNFSeR_IPM204() override;
  bool LerXml() override;
};

}  // namespace tarvo::nfse
