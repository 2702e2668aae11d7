#pragma once

// ISSCambe: a SOAP 1.1 document service of two operations, the issue of one NFS-e from one RPS
// ("GeracaoNFSeRequest") and the query by number range or period ("ConsultarNFSeRequest"), both
// in the provider's schema namespace and under the SOAP header "auth:authentication" (user,
// password and the issuer's CNPJ). Answers carry an ABRASF-style message list and the NFS-e in
// "ListaDadosNFSeInfo" / "DadosNFSe" / "EspelhoXML" / "NFSe"; nothing is signed.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TServicoWSNFSe;

// ISSCambe's service: its two operations, in the city's schema namespace, with the security
// header in its named namespace "auth".
const TServicoWSNFSe& ServicoISSCambe();

class TZUReNFSeProviderISSCambe : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderISSCambe(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderISSCambe() override;

  void Configuracao() override;

  // The provider's person types ("1" company of the city … "5" company abroad) and tax
  // situations ("1" … "6"; exemption "5"; immunity has no code of its own and none is sent).
  std::string TipoPessoaToStr(TTipoPessoa t) override;
  TTipoPessoa StrToTipoPessoa(bool& ok, const std::string& s) override;
  std::string SituacaoTribToStr(TSituacaoTrib t) override;
  TSituacaoTrib StrToSituacaoTrib(bool& ok, const std::string& s) override;

protected:

  // The RPS goes as it was written: it is the request.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;

private:
  // The messages, then every NFS-e of the answer into its note (found by its number, else new),
  // stored and saved; an answer without errors and without an NFS-e is X203.
  void TratarRetornoNFSe(TNFSeWebserviceResponse& Response);
  std::string DadosPrestador() const;
};

}  // namespace tarvo::nfse
