#pragma once

// CTAConsult: one note per call and its cancellation through the one operation "executar",
// whose arg0 carries the header (version and environment) and arg1 the request, both escaped;
// the issuer is known by the token of its settings (WSChaveAutoriz), cities by their TOM codes.
// The service's namespace and that of its documents are the city table's (NameSpace and
// XMLNameSpace): a city whose table lacks either sends nothing.

#include <functional>
#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoCTAConsult();

class TZUReNFSeProviderCTAConsult : public TZUReNFSeProviderProprio {
public:
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderCTAConsult() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // The system's taxation codes 1 to 9.
  std::string TributacaoToStr(TTributacao t) override;
  TTributacao StrToTributacao(bool& ok, const std::string& s) override;
  std::string TributacaoDescricao(TTributacao t) override;

protected:

  // An item of a fractional quantity cannot be said in the layout's whole units: refused
  // before the note is written.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // The content of the note's "nfse" element, which the request holds without it.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The answer step's frame: X201 for an empty answer; the protocol and the state, what Ler
  // takes, then the errors; X803 for whatever fails.
  void LerRespostaCTAConsult(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
  // The header of the operation's root element, with the environment of the moment.
  void DefinirCabecalho(const std::string& ARaiz);
  std::string Autenticacao() const;
  std::string CidadeTOM() const;
};

}  // namespace tarvo::nfse
