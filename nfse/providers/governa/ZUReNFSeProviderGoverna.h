#pragma once

// Governa's own layout: three document-style SOAP 1.1 operations (a batch, the query of one RPS
// and the cancellation), each taking its request escaped in "pArquivoXML" and answering the
// same way. Every request opens with the company's registration, the file layout's version and
// the access key ("tsCodCadBic", "tsVrsArq", "tsChvAcs"); nothing is signed.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TServicoWSNFSe;

// Governa's service: its three operations, in the city's namespace.
const TServicoWSNFSe& ServicoGoverna();

class TZUReNFSeProviderGoverna : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderGoverna(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderGoverna() override;


  void Configuracao() override;

  // The file layout's version every request states (the city parameter "VersaoArquivo").
  const std::string& VersaoArquivo() const { return FpVersaoArquivo; }

protected:

  // The RPS's content inside a bare "tcRps": the batch declares no namespace of its RPS.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Every validation message of the node named AMessageTag not flagged "V" as an error with the
  // flag as its code and "tsDesOco" (else the message's whole text) as its description.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // The three elements every request opens with.
  std::string Cabecalho() const;

  std::string FpVersaoArquivo;
};

}  // namespace tarvo::nfse
