#pragma once

// Publica on the ABRASF 1.00 messages in its own namespace: the unit generation beside the
// batch, the note query always as a range and the cancellation, their NFS-e numbers in the
// fifteen digits of the system's schema, the cancellation's Id "CANC" and the number; every
// query signed, the signature after the issuer's Prestador as the schema places it; the
// payment instalments of the RPS written and read.

#include <memory>
#include <optional>
#include <string>

#include "nfse/providers/comum/NFSeR_ABRASFv1.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The instalments, last in the RPS.
class TNFSeW_Publica : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  ~TNFSeW_Publica() override;

  // More instalments than this are all written, with one alert.
  static constexpr int MaxParcelas = 10;

protected:
  TNoXml GerarCondicaoPagamento() override;
  TNosXml GerarParcelas() override;
};

// The family's reading and the instalments of the RPS and of the NFS-e.
class TNFSeR_Publica : public TNFSeR_ABRASFv1 {
public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
  ~TNFSeR_Publica() override;

protected:
  void LerInfNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

private:
  void LerCondicaoPagamento(const TZUReXmlNode* AInf);
};

class TZUReNFSeProviderPublica : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderPublica() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The target namespace of the system's published schema.
  static constexpr const char* NameSpace = "http://www.publica.inf.br";
  // The number's digits in the fifteen the schema takes; none for a text that is no number or
  // is longer.
  static std::optional<std::string> NumeroNfse15(const std::string& ANumero);

  void Configuracao() override;

protected:

  std::string GerarIdCancelamento(const std::string& a, const std::string& b, const std::string& c) override;
  // By number, range or period alike: ConsultarNfseFaixaEnvio with both limits in fifteen
  // digits, the final one the initial one when not given; X105 for an initial one that is no
  // number, X108 for such a final one; X001 for the other kinds.
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // X108 for a number that is none.
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  void AssinarConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void AssinarConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
};

}  // namespace tarvo::nfse
