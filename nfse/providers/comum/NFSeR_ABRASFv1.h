#pragma once

// The reader of the ABRASF 1.x documents: an NFS-e (CompNfse holding Nfse and InfNfse, with its
// cancellation and its substitution) or an RPS (Rps holding InfRps). The readers of the
// family's providers derive from it and replace single steps.
//
// Each element is the first child of its parent with that local name, in any namespace; a
// missing element reads as empty text, zero or the zero date.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_ABRASFv1 : public TNFSeRPorTipo {
public:
  explicit TNFSeR_ABRASFv1(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ABRASFv1() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;

protected:
  // The steps a provider's reader may replace.
  virtual TDateTime LerDataHoraCancelamento(const TZUReXmlNode* ANode);
  virtual TDateTime LerDataHora(const TZUReXmlNode* ANode);
  virtual TDateTime LerDataEmissao(const TZUReXmlNode* ANode);
  virtual TDateTime LerDataEmissaoRps(const TZUReXmlNode* ANode);
  virtual TDateTime LerCompetencia(const TZUReXmlNode* ANode);
  virtual void LerInfNfse(const TZUReXmlNode* ANode);
  virtual void LerConstrucaoCivil(const TZUReXmlNode* ANode);
  // The groups beside the service, for a reader that reads its note in an order of its own.
  void LerIntermediarioServico(const TZUReXmlNode* ANode);
  void LerOrgaoGerador(const TZUReXmlNode* ANode);
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

private:
  void LerNfseCancelamento(const TZUReXmlNode* ANode);
  void LerNfseSubstituicao(const TZUReXmlNode* ANode);
  void LerConfirmacao(const TZUReXmlNode* ANode);
  void LerPedido(const TZUReXmlNode* ANode);
  void LerIdentificacaoNfse(const TZUReXmlNode* ANode);
  void LerInfConfirmacaoCancelamento(const TZUReXmlNode* ANode);
  void LerIdentificacaoRps(const TZUReXmlNode* ANode);
  void LerRpsSubstituido(const TZUReXmlNode* ANode);
  void LerServico(const TZUReXmlNode* ANode);
  void LerValores(const TZUReXmlNode* ANode);
  void LerItensServico(const TZUReXmlNode* ANode);
  void LerPrestador(const TZUReXmlNode* ANode);
  void LerPrestadorServico(const TZUReXmlNode* ANode);
  void LerIdentificacaoPrestador(const TZUReXmlNode* ANode);
  void LerEnderecoPrestador(const TZUReXmlNode* ANode, const std::string& ANome);
  void LerContatoPrestador(const TZUReXmlNode* ANode);
  void LerTomadorServico(const TZUReXmlNode* ANode);
  void LerIdentificacaoTomador(const TZUReXmlNode* ANode);
  void LerEnderecoTomador(const TZUReXmlNode* ANode);
  void LerContatoTomador(const TZUReXmlNode* ANode);

  // The fields of an address element, the city's name and state from the city table.
  void LerEndereco(const TZUReXmlNode* A, TEndereco& E) const;
  std::string TextoComQuebras(const TZUReXmlNode* APai, const std::string& ANome) const;
};

}  // namespace tarvo::nfse
