#pragma once

// iiBrasil: the ABRASF 2.04 messages, one NFS-e per request, nothing signed and no client
// certificate: the unit generation, the query by RPS, the cancellation and the substitution are
// proved instead by Integridade, the SHA-512 of the message's content (its printable ASCII
// characters) and the issuer's access key, as the message's last element. Its RPS carries the
// hotel rooms (Quartos). The generation and the RPS query are answered with InformacoesNfse (the
// number, series, verification code and the link in Base64), which go into the note of the RPS.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The ABRASF request wrapper under nfse, the header and the message escaped; a text answered is
// one message with its words.
const TServicoWSNFSe& ServicoiiBrasil204();

class TNFSeW_iiBrasil204 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  // More rooms are written, with an alert.
  static constexpr int MaxQuartos = 999;

protected:
  TNoXml GerarQuartos() override;
  TNosXml GerarQuarto() override;
};

class TZUReNFSeProvideriiBrasil204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProvideriiBrasil204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The message with Integridade as the last child of its root (the code of the root's content);
  // the message unchanged when it has no such root.
  std::string IncluirIntegridade(const std::string& AMensagem, const std::string& ARaiz) const;

protected:
  // The integrity code into the generation, the RPS query, the cancellation and the
  // substitution, then the family's check.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The unit generation's answer (InformacoesNfse); the batches' the family's.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;

private:
  // X201 for an empty answer; the messages; InformacoesNfse (X202 without it) into the
  // response and into the note, which is saved with the element as its NFS-e file.
  void LerInformacoesNfse(TNFSeWebserviceResponse& Response, TNotaFiscal* ANota);
};

}  // namespace tarvo::nfse
