#pragma once

// Giap101: Giap's system taking its batch as an ABRASF 1.x EnviarLoteRpsEnvio of the Ginfes v03
// set, signed, posted bare with Giap's two headers; the query by verification code, the
// cancellation and every answer keep Giap's own shapes. An issued note is rebuilt as the
// CompNfse of the layout, which the family's reader reads back.

#include <memory>
#include <string>

#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The family's RPS writer; a note already issued (tpXML NFS-e) as its CompNfse.
class TNFSeW_Giap101 : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  ~TNFSeW_Giap101() override;

  bool GerarXml() override;

private:
  TNoXml GerarPrestadorServico();
  TNoXml GerarOrgaoGerador();
};

class TZUReNFSeProviderGiap101 : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderGiap101() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  void Configuracao() override;

protected:

  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // A refused notaFiscal (or the root): one error of its status and the first message's text
  // when that text is a message of its own, else each message's code and text.
  void LerMensagensGiap101(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response);
};

}  // namespace tarvo::nfse
