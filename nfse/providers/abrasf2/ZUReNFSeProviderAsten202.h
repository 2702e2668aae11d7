#pragma once

// Asten 2.02: the ABRASF 2.02 messages with the issuer's authorisation key as a Token element in
// every identification of the issuer (the RPS's, the batch's, the consultations' and the
// cancellation's), over SOAP 1.1 with the escaped header and message inside a parameters element
// of each operation. No client certificate.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How Asten is called: the ten ABRASF operations, each declaring the service namespace for its
// prefix, the answer under return and outputXML.
const TServicoWSNFSe& ServicoAsten202();

class TZUReNFSeProviderAsten202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderAsten202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                        TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                 TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                               TNFSeParamsResponse& Params) override;
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;

private:
  // The issuer's CpfCnpj and InscricaoMunicipal in the types prefix.
  std::string Identificacao(const TNFSeParamsResponse& P) const;
  // The Token element, the authorisation key escaped.
  std::string Token(const TNFSeParamsResponse& P) const;
  // A search: the root, Prestador with the token, the filters and the page.
  std::string Busca(const std::string& Raiz, const TNFSeConsultaNFSeResponse& Response,
                    const TNFSeParamsResponse& P) const;
};

}  // namespace tarvo::nfse
