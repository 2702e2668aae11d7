#pragma once

// NFSeBrasil: an RPC/encoded SOAP 1.1 service (tm_lote_rps_service) whose every call carries,
// after its own parameter, the city, the issuer's CNPJ and the issuer's access key in lower case
// as the validation hash; no client certificate, nothing signed, no schema check. The batch is an
// ABRASF-like EnviarLoteRpsEnvio without namespace (the test batch under xs, with the city's
// schema location); the queries and the cancellation send a bare value. The answers are
// RespostaLoteRps documents: status, protocolo, erros/erro, avisos/aviso and the notes, each
// inside the xml element of a nota. Its RPS has no namespace and a flat taker; its NFS-e writes
// amounts with a decimal comma, the RPS as NumeroRps and the competence as year and month.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv1.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The RPC/encoded operations, the validation trio after each own parameter.
const TServicoWSNFSe& ServicoNFSeBrasil();

class TNFSeW_NFSeBrasil : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  // The Rps in no namespace, the service items never folded into the description.
  bool GerarXml() override;

protected:
  void Configuracao() override;
  // The RPS number as it stands.
  void DefinirIDRps() override;
  TNoXml GerarServico() override;
  // Written only for a taker with a document, a name, a street, a telephone or an e-mail; the
  // identification (not for a foreign taker), the name, the address, then Email and Telefone.
  TNoXml GerarTomador() override;
  // The address's city and state of up to 7 and 2 characters, no country.
  std::array<TNoXml, 3> GerarCodigoMunicipioTomador() override;
};

class TNFSeR_NFSeBrasil : public TNFSeR_ABRASFv1 {
public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

  // An amount as the system writes it: "1.500,25" (points between groups of three, the comma
  // before the decimals) or "1500.25"; 0 when empty; anything else raises EConvertError naming
  // the element.
  double ValorDoTexto(const std::string& ATexto, const std::string& AElemento) const;

protected:
  void LerInfNfse(const TZUReXmlNode* ANode) override;
  // "DD/MM/YYYY", with or without the time.
  TDateTime LerDataEmissao(const TZUReXmlNode* ANode) override;
  TDateTime LerDataEmissaoRps(const TZUReXmlNode* ANode) override;
  // "YYYYMM" (a date whose first six digits are those also reads): the first day of the month;
  // any other text raises EConvertError naming Competencia.
  TDateTime LerCompetencia(const TZUReXmlNode* ANode) override;

private:
  void LerServico(const TZUReXmlNode* AInf);
  void LerValores(const TZUReXmlNode* AServico);
  void LerPrestadorServico(const TZUReXmlNode* AInf);
  void LerTomadorServico(const TZUReXmlNode* AInf);
  double Valor(const TZUReXmlNode* APai, const std::string& ANome) const;
};

class TZUReNFSeProviderNFSeBrasil : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderNFSeBrasil() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The family's, then the city's schema location as the namespace of every message.
  void Configuracao() override;

protected:

  // The family's checks and RPS; a schema location that holds a quote, which would write
  // attributes of its own into the message, is refused.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // The batch: LoteRps with the city code, the version and the number as its Id; the test
  // batch: the RPS list under xs:EnviarLoteRpsEnvio, which declares xs and xsi.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;

  // The bare value of each query and of the cancellation, which must be given.
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The texts of erros/erro (and, into the response's alerts, of avisos/aviso).
  void LerMensagensRetorno(const TZUReXmlNode* ARaiz, TNFSeEventoCollection& ALista,
                           const std::string& AListName = "erros", const std::string& AItemName = "erro") override;

private:
  // The errors and alerts of the node.
  void LerErrosEAvisos(const TZUReXmlNode* ANo, TNFSeWebserviceResponse& Response);
  // The answer of a query, a text message put as the one error of a RespostaLoteRps.
  static std::string FormatarRetornoConsulta(const std::string& ARetorno);
  // The notas of a RespostaLoteRps into the list, each saved (X202 without notas, X203 without
  // a nota or at the first without xml); a note that cannot be read is one error naming what,
  // the others stored. The notes stored.
  int LerNotas(const TZUReXmlNode* AResposta, TNFSeWebserviceResponse& Response, bool AResumo);
};

}  // namespace tarvo::nfse
