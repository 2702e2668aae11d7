#pragma once

// The REST systems whose notes are the DadosNota JSON (NFSeR_DadosNota.h): Bauhaus, Aspec, eISS
// and XTRTecnologia. None uses a certificate or signs anything; each speaks JSON over plain
// HTTP routes of the city's address and authenticates as its row says (a key header, a bearer
// token, a token inside the message).
//
// The base holds what their answers share: an empty answer is X201; an answer that is no JSON
// (an error page of a proxy or a server) is one error with its text; a JSON text that does not
// parse is X803 naming the position; then the system's messages become the errors, and the
// notes of a query are loaded and saved. Bauhaus and XTRTecnologia answer their queries and
// cancellations alike ("DadosNfse"); Aspec and eISS only issue.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TServicoWSNFSe;

// How each system is called.
const TServicoWSNFSe& ServicoBauhaus();
const TServicoWSNFSe& ServicoXTRTecnologia();
const TServicoWSNFSe& ServicoAspec();
const TServicoWSNFSe& ServicoeISS();

class TZUReNFSeProviderDadosNota : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderDadosNota(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderDadosNota() override;

  // The family's set-up, then JSON files, no certificate, no namespaces, no schema check.
  void Configuracao() override;

protected:
  // Each note's JSON goes as it is.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  // The family's batch; a value of a note that its system cannot take (an RPS number that is no
  // number) is the error X800, and nothing is sent.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // "DadosNfse"."Numero" of a success; the test environment's answer is an error.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;

  // The queries by RPS and by NFS-e number, the cancellation and the substitution of the systems
  // that answer them with "DadosNfse".
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response) override;

  // The answer read as JSON (above), then Ler with the parsed value.
  void LerRespostaJson(TNFSeWebserviceResponse& Response, const std::function<void(const nlohmann::json&)>& Ler);
  // The system's error messages of an answer into Erros. The base reads the "Message" object
  // (Code, Message, MessageDev, Detail, DetailDev, DetailError).
  virtual void LerMensagemJson(const nlohmann::json& AJson, TNFSeWebserviceResponse& Response);
  // A success whose message says the issuer is still on the test environment: no NFS-e.
  void AvisarAmbienteDeTeste(TNFSeEmiteResponse& Response, const std::string& AMensagem);

  // The packed XML of an answered NFS-e ("XmlCompactado") is unpacked and saved.
  bool FLerXmlCompactado = false;

private:
  // The note of a query answer: the response's fields, the note loaded and saved.
  void LerNotaConsultada(const nlohmann::json& AJson, TNFSeWebserviceResponse& Response);
  void SalvarXmlCompactado(const std::string& ABase64, TNFSeWebserviceResponse& Response);
  // The cancellation or substitution request.
  std::string MensagemCancelamento(const TInfCancelamento& AInf, bool ASubstituicao) const;
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& Response);
};

class TZUReNFSeProviderBauhaus : public TZUReNFSeProviderDadosNota {
public:
  explicit TZUReNFSeProviderBauhaus(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderBauhaus() override;
  void Configuracao() override;

protected:
};

class TZUReNFSeProviderXTRTecnologia : public TZUReNFSeProviderDadosNota {
public:
  explicit TZUReNFSeProviderXTRTecnologia(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderXTRTecnologia() override;
  void Configuracao() override;

  // The system's own codes of the taxation kind: "1" to "4" for the four kinds inside and out of
  // the city, taxed or exempt; nothing for the others.
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s) override;

protected:
  // Its errors are "message" (the code) and "dados" (the text).
  void LerMensagemJson(const nlohmann::json& AJson, TNFSeWebserviceResponse& Response) override;
};

class TZUReNFSeProviderAspec : public TZUReNFSeProviderDadosNota {
public:
  explicit TZUReNFSeProviderAspec(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderAspec() override;
  void Configuracao() override;

protected:
  // An array is a rejection ("msg"); an object the NFS-e ("numeroNFSe", "codigoVerificacao") or
  // the "Message" error; any other answer is an error with its text.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

class TZUReNFSeProvidereISS : public TZUReNFSeProviderDadosNota {
public:
  explicit TZUReNFSeProvidereISS(TZUReNFSeX* AOwner);
  ~TZUReNFSeProvidereISS() override;
  void Configuracao() override;

protected:
  // The notes joined by commas.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  // No batch goes without the token of a GerarToken before it.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // {"Notas":[…]} in one line, in Windows-1252, in Base64: the body of the import route.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // The batch's answer is JSON; its "message" is an error.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // {"AccessKey","Documento","CodigoCidade"} from the settings.
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  // The token of a JSON token answer; anything else (a page, a bare text, a "message") is an error.
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  void LerMensagemJson(const nlohmann::json& AJson, TNFSeWebserviceResponse& Response) override;
};

}  // namespace tarvo::nfse
