#pragma once

// Centi: ABRASF 2.02-shaped messages in its own namespace, each posted as the JSON object
// {"xml": …, "usuario": …, "senha": …} with the issuer's web-service user and password. It
// offers the unit generation, the query by RPS and the cancellation (which carries the note's
// verification code, its reason as DescricaoCancelamento and the note's Id). Its NFS-e give the
// RPS number as the plain text of IdentificacaoRps, and the withheld ISS is "1" while "2" (or
// "0") is the ISS not withheld.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The JSON transport of the credentials; the action, for the transmit event only, the
// operation's name and, in homologation, "Homologacao".
const TServicoWSNFSe& ServicoCenti202();

// The family's reader, with the RPS number an NFS-e carries as IdentificacaoRps's own text.
class TNFSeR_Centi202 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  bool LerXml() override;
};

class TZUReNFSeProviderCenti202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderCenti202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The namespace of the system's schema, of every message.
  static constexpr const char* NameSpace = "http://www.centi.com.br/files/nfse.xsd";

  // "S" or "1" yes, "N", "2" or empty no.
  TnfseSimNao StrToSimNao(bool& ok, const std::string& s) override;
  // Withheld "1", not withheld "2"; the system has no code for the others.
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) override;
  // "1" withheld, "2" and "0" not withheld, empty none.
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) override;

protected:
  // IdentificacaoNfse with the number, the issuer, the configured city, the verification code,
  // the reason and the note's Id; then the code.
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  // The generation's notes: each CompNfse stored into the note of its RPS; one that carries no
  // note is one error, the others still read.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // The note's Status "3" is the cancellation's confirmation; any other, or an answer without
  // one of its levels, is X204.
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The note of a CompNfse into the list (by its RPS, else its NFS-e number) and saved; false
  // when it holds no Nfse with InfNfse.
  bool GuardarCompNfse(const TZUReXmlNode* ACompNfse, TNFSeWebserviceResponse& Response);
};

}  // namespace tarvo::nfse
