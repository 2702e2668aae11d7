#pragma once

// Giap: plain XML documents of its own layout posted without an envelope nor a client
// certificate, the caller named by two headers made of the municipal registration and the
// authorisation key. A batch of "notaFiscal" RPS inside "nfe", the query of an NFS-e by its
// verification code and the cancellation; each "notaFiscal" of an answer carries its own
// "statusEmissao" (200: done) and, when refused, its "messages". Intertec is the same system
// under another name.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/SistemaGiap.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;

class TZUReNFSeProviderGiap : public TZUReNFSeProviderProprio {
public:
  // What the reader takes, Giap's and Intertec's: the "notaFiscal".
  static constexpr std::string_view kElementosLidos[] = {"notaFiscal"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderGiap() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

  // "1" withheld, "0" not.
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) override;
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) override;

protected:

  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // The node's "messages" (code and message, as attributes or children) when its
  // "statusEmissao" is not 200.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;
};

class TZUReNFSeProviderIntertec : public TZUReNFSeProviderGiap {
public:
  using TZUReNFSeProviderGiap::TZUReNFSeProviderGiap;
  ~TZUReNFSeProviderIntertec() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

}  // namespace tarvo::nfse
