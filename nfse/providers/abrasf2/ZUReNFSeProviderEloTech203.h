#pragma once

// EloTech 2.03: an ABRASF 2.03 dialect in the namespace of its own schema. Every request carries
// the requester block (the issuer's CNPJ and municipal registration, the web-service password
// and the environment flag) in place of, or beside, the issuer's Prestador; a batch carries the
// issuer's CpfCnpj and InscricaoMunicipal directly; each service of the RPS is a list of items
// with their deductions; the lot is consulted by its number; the cancellation is answered in
// tcRetCancelamento. The messages go as the SOAP body itself, with no action and no client
// certificate.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How EloTech is called: the message as the body, its schema's namespace as "nfse" on the
// envelope, the whole body content as the answer after EloTech's clean-up.
const TServicoWSNFSe& ServicoEloTech203();

class TZUReNFSeProviderEloTech203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderEloTech203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  // The schema's namespace.
  static constexpr const char* NameSpace = "http://shad.elotech.com.br/schemas/iss/nfse_v2_03.xsd";

  void Configuracao() override;

  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;
  std::string TipoDeducaoToStr(TTipoDeducao t) override;
  TTipoDeducao StrToTipoDeducao(bool& ok, const std::string& s) override;

protected:

  // The lot is consulted by its number (X111 without one); the protocol is not sent.
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                        TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                 TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                               TNFSeParamsResponse& Params) override;
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The requester block: the issuer's CNPJ and registration, the password and whether the call
  // is a homologation one, each value escaped.
  std::string GetIdentificacaoRequerente() const;
  std::string Busca(const std::string& Raiz, const TNFSeConsultaNFSeResponse& Response,
                    const TNFSeParamsResponse& P) const;
};

// The RPS writer: the family's with EloTech's settings, each service as a list of items with
// their deductions.
class TNFSeW_Elotech203 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_Elotech203() override;

protected:
  void Configuracao() override;
  TNoXml GerarListaItensServico() override;
  TNosXml GerarItemServico() override;
  virtual TNoXml GerarDadosDeducao(int Indice);
};

// The reader: the family's, with the item lists and their deductions, and the taker's state
// registration written beside its identification.
class TNFSeR_EloTech203 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  ~TNFSeR_EloTech203() override;

protected:
  void LerListaServicos(const TZUReXmlNode* ANode) override;
  void LerEnderecoTomador(const TZUReXmlNode* ANode) override;
  virtual void LerItensServico(const TZUReXmlNode* ANode);
  virtual void LerDadosDeducao(const TZUReXmlNode* ANode, int Indice);
};

}  // namespace tarvo::nfse
