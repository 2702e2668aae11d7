#pragma once

// Betha on the ABRASF 1.00 layout. Its messages come in two forms, chosen by the city's
// parameter "SubVersao": with 1, each message root declares the system's namespace as the
// default one; with any other value (or none), the root is prefixed ns3 and declares that
// prefix, the children staying in no namespace. Whatever the value, a message is prepared in
// the form it is signed, checked and sent in, its root included: each RPS is signed under the
// declaration the batch's root makes, and the cancellation's Pedido inside its
// CancelarNfseEnvio, so every signature holds over the text that leaves. The messages are the
// SOAP body itself. The RPS carries its payment condition and instalments.

#include <functional>
#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv1.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The messages as the body, no SOAP action, the answer under return (when the system wraps it
// there) and the answer root; the escaped answer decoded once, so an escaped "&" stays "&".
const TServicoWSNFSe& ServicoBetha();

// The payment condition and its instalments after the civil construction group.
class TNFSeW_Betha : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  ~TNFSeW_Betha() override;

  // More instalments than this are all written, with one alert.
  static constexpr int MaxParcelas = 10;

  // The Rps declares the ns3 prefix of the batch it goes in, so it is signed as it is sent.
  bool DeclararPrefixoLote = false;

  bool GerarXml() override;
  // The family's INI form and the payment condition's sections: "CondicaoPagamento" (Condicao
  // by its member's name, QtdParcela) and one "Parcelas001", "Parcelas002", … per instalment
  // (Parcela, DataVencimento, Valor).
  std::string GerarIni() override;

protected:
  TNoXml GerarCondicaoPagamento() override;
  TNosXml GerarParcelas() override;
};

// The family's reading and the payment condition of the RPS.
class TNFSeR_Betha : public TNFSeR_ABRASFv1 {
public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
  ~TNFSeR_Betha() override;

  // The family's INI form and the payment condition's sections GerarIni of the writer adds;
  // the instalments are appended.
  bool LerIni() override;

protected:
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
};

class TZUReNFSeProviderBetha : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderBetha() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The namespace of the system's published schemas, of both its layouts.
  static constexpr const char* NameSpace = "http://www.betha.com.br/e-nota-contribuinte-ws";

  void Configuracao() override;
  // The city's "SubVersao" as a number; 0 when absent or not a number.
  int SubVersao() const;

  // "A_VISTA", "NA_APRESENTACAO", "A_PRAZO", "CARTAO_DEBITO", "CARTAO_CREDITO"; empty for the rest.
  std::string CondicaoPagToStr(TnfseCondicaoPagamento t) override;
  // Letter case aside; cpAVista for a text of no condition.
  TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, const std::string& s) override;

protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // Against the schemas of the city's form as it stands when the message is checked.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;

private:
  void AplicarSchemas();
  // Whether the city speaks the form of the default namespace (SubVersao 1).
  bool FormaNameSpacePadrao() const { return SubVersao() == 1; }
  // The family's preparation, without a prefix, and its message, whose root ARaiz declares the
  // system's namespace, put in the city's form: with SubVersao 1 under ARaizPadrao, else under
  // ns3:ARaiz and signed under that prefix.
  void PrepararNaForma(TNFSeWebserviceResponse& Response, const std::string& ARaiz, const std::string& ARaizPadrao,
                       const std::function<void()>& APrepararDaFamilia);
};

}  // namespace tarvo::nfse
