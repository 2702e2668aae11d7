#pragma once

// NFEletronica: the family's batch and RPS (with writer changes) over an own SOAP 1.1 service
// whose operations take plain parameters under ws, each followed by the issuer's two
// credentials (token_nick, the access key; token_pass, the authorisation key); no client
// certificate, nothing signed, no schema check. Each answer is one result element whose text is
// a value (the NFS-e number, a link), a document (the NFS-e in the system's own NFSE layout) or a
// plain message, which is read as the one error of the answer.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv1.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoNFEletronica();

class TNFSeW_NFEletronica : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

protected:
  void Configuracao() override;
  // The RPS number's digits and the series.
  void DefinirIDRps() override;
  TNoXml GerarServico() override;
  // Every value always, with two decimals; the withheld ISS's amount in IssRetido.
  TNoXml GerarValores() override;
  // The family's taker with the payment condition last.
  TNoXml GerarTomador() override;
  // The document always in Cnpj (a CPF too), the two registrations always.
  TNoXml GerarIdentificacaoTomador() override;
  // Logradouro, Numero, Bairro, CodigoMunicipio, Uf and Cep, all written; no Complemento.
  TNoXml GerarEndereco() override;
};

class TNFSeR_NFEletronica : public TNFSeR_ABRASFv1 {
public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
protected:
  // An NFSE document (it closes "</NFSE>") in the system's layout; anything else as the
  // family's RPS.
  TtpXML TipoDoDocumento(const TZUReXmlNode* ARaiz) const override;
  bool LerXmlNfse(const TZUReXmlNode* ARaiz) override;
};

class TZUReNFSeProviderNFEletronica : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderNFEletronica() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // Whether the text of a link answer is the note's address rather than a message.
  static bool TextoEhEndereco(const std::string& ATexto);

protected:
  // The NFS-e number the batch is answered with; a plain text, one error.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // X108 without the NFS-e number, X102 without the RPS number.
  void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void GerarMsgDadosConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  // A document without errors confirms it; a plain text is the error, and so is an empty result,
  // which confirms nothing.
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

private:
  // The text of the answer's result element, its messages read (a plain text that
  // EhMensagem says is one as the one error); false, with X201, without the element.
  bool LerResultado(TNFSeWebserviceResponse& Response, const std::string& AResultado,
                    const std::function<bool(const std::string&)>& EhMensagem, std::string& ATexto,
                    const std::string& AAntes = {});
};

}  // namespace tarvo::nfse
