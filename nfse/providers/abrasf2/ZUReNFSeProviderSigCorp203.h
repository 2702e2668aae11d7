#pragma once

// SigCorp 2.03 and 2.04. 2.03: the ABRASF messages (the RPS and the cancellation signed) escaped
// inside tem operations of fixed names, the dates of the answers in the order the city's
// "FormatoData" names (NFSe…, Rps…, Canc… with DDMMAAAA or MMDDAAAA; month first wins; any other
// value, the family's year first), the lot's reception date month first, and a cancellation
// answer of its own shape. 2.04: the city's namespace and action base, the header and message
// escaped in a "Request" element when the city's "SubVersao" is 1, else the message alone in a
// CDATA section; a city without its namespace is refused before anything is sent.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoSigCorp203();
// The two forms of 2.04.
const TServicoWSNFSe& ServicoSigCorp204Request();
const TServicoWSNFSe& ServicoSigCorp204CDATA();

// The date order of "FormatoData" for a group of dates ("NFSe", "Rps", "Canc"): "DD/MM/YYYY" when
// it holds the group's DDMMAAAA, "MM/DD/YYYY" when it holds its MMDDAAAA (which wins), else
// "YYYY/MM/DD"; the values match by containment, letter case aside.
std::string OrdemDataSigCorp(const TZUReNFSeXConfigParams& AParams, const std::string& AGrupo);

class TNFSeR_SigCorp203 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  ~TNFSeR_SigCorp203() override;

protected:
  // DataHoraCancelamento, DataEmissao of InfNfse and of the declaration's Rps, each in its
  // group's order.
  TDateTime LerDataHoraCancelamento(const TZUReXmlNode* ANode) override;
  TDateTime LerDataEmissao(const TZUReXmlNode* ANode) override;
  TDateTime LerDataEmissaoRps(const TZUReXmlNode* ANode) override;
};

class TZUReNFSeProviderSigCorp203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSigCorp203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  // RetCancelamento / NfseCancelamento / Cancelamento / Confirmacao with DataHoraCancelamento
  // in the city's order, the request's Pedido and the issuer's Cnpj right under
  // IdentificacaoNfse; with a date, the cancellation registered as the family does.
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

class TZUReNFSeProviderSigCorp204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSigCorp204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  // Raises, before anything is sent, when the city gives no namespace for the environment: an
  // envelope declaring "ws" for nothing reaches no operation of the system.
  std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
