#pragma once

// ISSMap: plain HTTP without SOAP. Each operation is a method and a route after the city's
// base address, the city named by its ISSMap number (the city's parameter "CodigoCidade"); the
// bodies are XML whose values travel AES-encrypted under the issuer's authorization key
// (TNFSeW_ISSMap); every answer's "codigo" is one of the system's answer codes.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoISSMap();

class TZUReNFSeProviderISSMap : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderISSMap(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderISSMap() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The text of an answer code; "Código de erro não catalogado" for any code outside the table.
  static std::string DescricaoCodigo(int ACodigo);

protected:
  // The client for the operation's address followed by the route its preparation chose.
  std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo) override;
  std::string PrepararRpsParaLote(const std::string& xml) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The answer's "codigo": 100 adds nothing, any other code (or none) one error.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  std::string CodigoCidade() const;
  // The route's segments, each percent-encoded.
  static std::string Segmentos(std::initializer_list<std::string> ASegmentos);
  void TratarRetornoISSMap(TNFSeWebserviceResponse& Response);

  std::string FpPath;
};

}  // namespace tarvo::nfse
