#pragma once

// SoftPlan: a REST service of the system's own XML documents. Every call but the token's
// carries the OAuth2 bearer token of the component's last GerarToken, which the issuer obtains
// first by a password grant: the user and password (WSUser, WSSenha) and the client's id and
// secret (WSChaveAcesso, WSFraseSecr) go, percent-encoded, in the form body of the token
// request and never in its address, with the client's Basic authorisation. A call without a
// token is refused before anything is built or sent, and an answer that says the token expired
// asks for a new one. The RPS (one per sending), its substitute and the cancellation are signed;
// the answers are the note's "xmlNfpse" or a JSON error. The query by number answers in JSON
// with the system's id of the note, whose XML a nested ConsultarDFe then downloads.

#include <memory>
#include <string>
#include <string_view>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;

const TServicoWSNFSe& ServicoSoftPlan();

// The body of the password grant: every value percent-encoded.
std::string CorpoTokenSoftPlan(const std::string& AUsuario, const std::string& ASenha, const std::string& AClienteId,
                               const std::string& AClienteSegredo);

// One call: the headers are the client's Basic authorisation for the token, the bearer token
// for every other operation.
class TZUReNFSeXWebserviceSoftPlan : public TZUReNFSeXWebservice {
public:
  using TZUReNFSeXWebservice::TZUReNFSeXWebservice;
  ~TZUReNFSeXWebserviceSoftPlan() override;

protected:
  void SetHeaders(THttpHeader& AHeaderReq) override;
};

class TZUReNFSeProviderSoftPlan : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the system's note and its processing's record.
  static constexpr std::string_view kElementosLidos[] = {"xmlNfpse", "xmlProcessamentoNfpse"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderSoftPlan() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  // The operation's address followed by the route its preparation set, with the HTTP method
  // and content type of that operation.
  std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // The cancellation of a substitution is no message of its own: nothing to sign.
  void AssinarCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  void PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response) override;
  void TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  // The root's child AMessageTag as one error.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

private:
  // False, with X213 asking for a token, when the component holds none.
  bool ExigirToken(TNFSeWebserviceResponse& Response) const;
  // The answer of a sending, a cancellation or a substitution: the note's xmlNfpse, or a JSON
  // error; the NFS-e number from ATagNumero. The note goes into the note of its RPS, else into
  // a new note of the list.
  void LerRespostaNfpse(TNFSeWebserviceResponse& Response, const std::string& ATagNumero);
  // A JSON error object as one error; an expired token asks for a new one.
  void LerErroJson(const std::string& AJson, TNFSeWebserviceResponse& Response, bool ACodigoX999) const;
  // The note's RPS (or its substitute), brought to UTF-8 without line breaks and signed over
  // the root AElemento, left in the note's XmlRps, saved and returned; empty, with the error
  // in the response, when it fails.
  std::string RpsAssinado(TNotaFiscal& ANota, TNFSeWebserviceResponse& Response, const std::string& AElemento);
  void Rota(const std::string& APath, const std::string& AMethod, const std::string& AMimeType = "application/xml");

  std::string FpPath;
  std::string FpMethod = "POST";
  std::string FpMimeType = "application/xml";
  // The substitution writes the substitute document.
  bool FpSubstituta = false;
};

}  // namespace tarvo::nfse
