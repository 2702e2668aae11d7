#pragma once

// ISSNet on the ABRASF 2.04 layout: the national service contract with the header and the
// message as markup inside nfseCabecMsg and nfseDadosMsg; the queries by RPS, range and services
// wrapped in Pedido with the page; the cancellation of the homologation environment on the
// system's test city; and the query of a note's link (ConsultarUrlNfseEnvio), which the family
// does not offer.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// The eleven operations, each action the service namespace, "/" and the operation; each answer
// decoded once where it comes escaped.
const TServicoWSNFSe& ServicoISSNet204();

// The service's country for a taker abroad whose ISS is due or exported; the rate and the ISS
// value of the Simples Nacional where the city asks for them.
class TNFSeW_ISSNet204 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_ISSNet204() override;

  bool GerarXml() override;
};

class TZUReNFSeProviderISSNet204 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderISSNet204() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The city the system's homologation environment takes every cancellation for.
  static constexpr const char* CodigoMunicipioHomologacao = "5002704";

  void Configuracao() override;
  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) override;

protected:

  void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                 TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                               TNFSeParamsResponse& Params) override;
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;

  // The link query: X130 without the issuer's CNPJ, X129 without its registration, X108 without
  // a note, an RPS or a period, X103 and X104 for an RPS without its series or type, X132
  // without a page.
  void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void GerarMsgDadosConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  // The links of ListaLinks into the summaries, the first also into the response; without the
  // list, the system's messages, and X203 when it sent none.
  void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;

private:
  // The request root around Pedido: the issuer, then the rest.
  std::string MensagemComPedido(const std::string& ARaiz, const std::string& AEmitente, const std::string& AConteudo,
                                const TNFSeParamsResponse& P) const;
};

}  // namespace tarvo::nfse
