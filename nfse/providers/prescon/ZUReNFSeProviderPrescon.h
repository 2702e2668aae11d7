#pragma once

// Prescon: SOAP 1.1 RPC-encoded operations with string parameters. The invoice travels as a JSON
// text; every call but the token request carries the token configured in WSChaveAutoriz (the
// application stores there what GerarToken returns); the NFS-e number is asked for beforehand
// (the range query answers the next one) and placed in the note; an issued NFS-e is fetched as
// XML by a plain GET with its verification code.

#include <memory>
#include <string>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TMensagemNFSe;
struct TServicoWSNFSe;

// Prescon's service: getToken, getNextInvoice, setInvoice, setCancelNfeOnly and the GET of an
// issued NFS-e.
const TServicoWSNFSe& ServicoPrescon();

class TZUReNFSeProviderPrescon : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderPrescon(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderPrescon() override;


  void Configuracao() override;

  // The description of one of the service's answer codes ("S001", "DT15", "L001"…; the text
  // before its first "-"); empty for a code the table does not hold.
  static std::string DescricaoRetorno(const std::string& ATexto);

  // Each line break of the batch a line feed: the notes' JSON texts stand one a line.
  std::string AjustarQuebraDeLinha(const std::string& Texto, const std::string& Substituto) override;

protected:

  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;

  // The "retorno" of each answer element named AMessageTag: an error unless it is a success
  // text, a JSON text, a token (getToken only) or a number (getNextInvoice only).
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

private:
  // The answer's element of that name, its messages read; none (and X-code AFalta added)
  // when the answer holds no such element. Ler gets it.
  template <class F>
  void LerResposta(TNFSeWebserviceResponse& Response, const std::string& AElemento, const TMensagemNFSe& AFalta,
                   const F& Ler);
};

}  // namespace tarvo::nfse
