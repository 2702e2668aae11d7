#pragma once

// SigISSWeb: REST routes after the city's address. The login posts the user's digits and the
// password as JSON and answers the whole "Bearer …" text that every later call sends as its
// Authorization header (the token of the component's last GerarToken; nothing is renewed
// here). One RPS per issue, posted as a "notafiscal" document declared ISO-8859-1; the RPS
// query and the cancellation are GETs whose route carries their values, each segment
// percent-encoded. Answers come in XML, JSON or plain text; the last two are read as one error
// with their words.

#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoSigISSWeb();

class TZUReNFSeProviderSigISSWeb : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the "notafiscal" of the RPS sent and of the note returned.
  static constexpr std::string_view kElementosLidos[] = {"notafiscal"};
  explicit TZUReNFSeProviderSigISSWeb(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderSigISSWeb() override;

  void Configuracao() override;

  // Whether a login answer's text is a token as the service documents it: "Bearer", one blank
  // and the token's characters (letters, digits and "-._~+/", "=" at its end), nothing else.
  static bool TokenDoLogin(const std::string& ATexto);

  std::string TributacaoToStr(TTributacao t) override;
  TTributacao StrToTributacao(bool& ok, const std::string& s) override;
  std::string TributacaoDescricao(TTributacao t) override;

protected:
  // The operation's address, one "/" and the route its preparation chose.
  std::string AjustarEnderecoServico(TMetodo AMetodo, const std::string& AURL) const override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The "erro" items of the list (the root's child AListTag, else the root): each an error
  // with its code and text, save the service's words for success. A message that the token
  // has expired asks for a new one.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // The answer of an issue or of the RPS query: the numbers it names into the response and,
  // without errors, the document into the note of its RPS, saved.
  void TratarRetornoNota(TNFSeWebserviceResponse& Response);

  std::string FpPath;
};

}  // namespace tarvo::nfse
