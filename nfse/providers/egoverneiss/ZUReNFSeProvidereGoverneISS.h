#pragma once

// eGoverneISS: a SOAP 1.1 service contract of five operations (a batch, one note, the batch
// query, the query by receipt and the cancellation), each taking its request as markup of the
// service's data contracts in "tem:request" and answering its result element, which carries
// both the messages and the results. The company is known by its authentication key; nothing is
// signed. The batch's code, returned in the send's first message, links it to the next query.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TServicoWSNFSe;

// eGoverneISS's service: its five operations, in the city's service namespace.
const TServicoWSNFSe& ServicoeGoverneISS();
// The prefixes of the data contracts and their namespaces in the current environment, as the
// city's table names them ("HomNameSpace.eis", "ProNameSpace.eis1"…; empty where it gives none).
std::vector<std::pair<std::string, std::string>> NameSpacesDadoseGoverneISS(const TZUReNFSeXProvider& AProvedor);

class TZUReNFSeProvidereGoverneISS : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProvidereGoverneISS(TZUReNFSeX* AOwner);
  ~TZUReNFSeProvidereGoverneISS() override;


  void Configuracao() override;

  // The code of the last batch sent, kept for the next batch query.
  const std::string& CodigoLote() const { return FPCodigoLote; }

protected:

  // The note's content inside a bare "eis:NotaFiscal", the envelope declaring its prefixes.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each child of the node named AMessageTag: an error when its "Erro" is not "false" (its
  // "MensagemErro", else its "Mensagem", else the system's silence), else its "Mensagem" as an
  // alert.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // The authentication key as the requests open with it.
  std::string Chave() const;
  // The results of a query: "NotasGeradas" / AItem of the result element, each its error and
  // its number, code and link into the response and a summary.
  void LerNotasGeradas(TNFSeWebserviceResponse& Response, const std::string& AResultado, const std::string& AItem,
                       const std::string& ACodigo, const std::string& ALink);

  std::string FPCodigoLote;
};

}  // namespace tarvo::nfse
