#pragma once

// The WebFisco family (WebFisco, Facundo, FGMaiss, PriMax, Sam): an RPC-style SOAP 1.1 service
// of flat parameters typed xsd:string. One RPS per call ("EnvNfe"), the NFS-e by its number or
// its RPS ("ConsultaNfe", "tipo" 1 or 2) and the cancellation ("CancelaNfe"); every answer's
// "okk" says "OK" when the call succeeded. The SOAP actions are the city's action base followed
// by the operation's path; the five systems differ in nothing else, so they are rows of one class.

#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoWebFisco();

class TZUReNFSeProviderWebFisco : public TZUReNFSeProviderProprio {
public:
  // What the reader takes, for the whole family: the parameters of EnvNfe (the RPS) and the
  // note of a query's item.
  static constexpr std::string_view kElementosLidos[] = {"EnvNfe", "nfenumero"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderWebFisco() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;
  // The RPS is the operation's element itself: it goes as it was written.
  std::string PrepararRpsParaLote(const std::string& xml) override { return xml; }

protected:

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The credentials and the city hall's CNPJ the queries and the cancellation need: the first
  // one missing is the error.
  bool ConferirCredenciais(TNFSeWebserviceResponse& Response);
  // The parameters every query and cancellation opens with.
  std::string ParametrosIniciais() const;
  // An answer's "okk" into Situacao, and its errors when it is not "OK"; false when the answer
  // did not succeed.
  bool LerSituacao(const TZUReXmlNode* ARaiz, TNFSeWebserviceResponse& Response);
  void LerConsulta(TNFSeWebserviceResponse& Response);
};

}  // namespace tarvo::nfse
