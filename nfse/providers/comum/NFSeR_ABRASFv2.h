#pragma once

// The reader of the ABRASF 2.x documents: an NFS-e as a city returns it (CompNfse with Nfse and
// InfNfse, its values, the declaration it was issued from, a cancellation and a substitution) or
// an RPS as the family's writer writes it (Rps with InfDeclaracaoPrestacaoServico). It takes
// more than the writer produces: the element names and places the cities of the family use.
//
// Each element is the first child of its parent with that local name, in any namespace; an
// absent group leaves the note as it was, an absent field of a present group reads as empty.
// The declaration is read after the NFS-e's own fields, so its values win where both carry one.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_ABRASFv2 : public TNFSeRPorTipo {
public:
  explicit TNFSeR_ABRASFv2(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ABRASFv2() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

protected:
  void Configuracao() override;

  // The steps a provider's reader may replace.
  virtual TDateTime LerDataHoraCancelamento(const TZUReXmlNode* ANode);
  virtual TDateTime LerDataHoraConfirmacao(const TZUReXmlNode* ANode);
  virtual TDateTime LerDataEmissao(const TZUReXmlNode* ANode);
  virtual TDateTime LerDataEmissaoRps(const TZUReXmlNode* ANode);
  virtual TDateTime LerCompetencia(const TZUReXmlNode* ANode);
  virtual int LerCodigoPaisServico(const TZUReXmlNode* ANode);
  virtual int LerCodigoPaisTomador(const TZUReXmlNode* ANode);
  virtual void LerPrestadorServico(const TZUReXmlNode* ANode);
  virtual void LerEnderecoPrestador(const TZUReXmlNode* ANode, const std::string& ANome);
  virtual void LerListaServicos(const TZUReXmlNode* ANode);
  virtual void LerServicos(const TZUReXmlNode* ANode);
  virtual void LerServico(const TZUReXmlNode* ANode);
  virtual void LerEnderecoTomador(const TZUReXmlNode* ANode);
  // The Valores group of the service (or of the declaration) into Servico.Valores.
  void LerValores(const TZUReXmlNode* ANode);
  // The provider's Contato (its phone and e-mail) into Prestador.Contato.
  void LerContatoPrestador(const TZUReXmlNode* ANode);

private:
  void LerInfNfse(const TZUReXmlNode* ANode);
  void LerValoresNfse(const TZUReXmlNode* ANode);
  void LerNfseCancelamento(const TZUReXmlNode* ANode);
  void LerConfirmacao(const TZUReXmlNode* ANode);
  void LerPedido(const TZUReXmlNode* ANode);
  void LerInfPedidoCancelamento(const TZUReXmlNode* ANode);
  void LerIdentificacaoNfse(const TZUReXmlNode* ANode);
  void LerInfConfirmacaoCancelamento(const TZUReXmlNode* ANode);
  void LerNfseSubstituicao(const TZUReXmlNode* ANode);
  void LerSubstituicaoNfse(const TZUReXmlNode* ANode);
  void LerDeclaracaoPrestacaoServico(const TZUReXmlNode* ANode);
  void LerInfDeclaracaoPrestacaoServico(const TZUReXmlNode* ANode);
  void LerRps(const TZUReXmlNode* ANode);
  void LerIdentificacaoRps(const TZUReXmlNode* ANode);
  void LerRpsSubstituido(const TZUReXmlNode* ANode);
  void LerPrestador(const TZUReXmlNode* ANode);
  void LerIdentificacaoPrestador(const TZUReXmlNode* ANode);
  void LerTomador(const TZUReXmlNode* ANode);
  void LerIdentificacaoTomador(const TZUReXmlNode* ANode);
  void LerContatoTomador(const TZUReXmlNode* ANode);
  void LerIntermediario(const TZUReXmlNode* ANode);
  void LerIdentificacaoIntermediario(const TZUReXmlNode* ANode);
  void LerConstrucaoCivil(const TZUReXmlNode* ANode);
  // Every Deducao group of the declaration into DeducaoDeclaracao, each branch of its choices as
  // it came.
  void LerDeducoes(const TZUReXmlNode* ANode);
  void LerOrgaoGerador(const TZUReXmlNode* ANode);

  // The free text with the city's line breaks as CR LF.
  std::string TextoComQuebras(const TZUReXmlNode* APai, const std::string& ANome) const;
  // "Name/UF" of the IBGE code from the city table; empty when unknown or 0.
  std::string MunicipioUF(int Codigo) const;
  // The derived values of Servico.Valores; the tourism tax joins the note's total or not.
  void CalcularValores(bool ComTaxaTurismo);
};

}  // namespace tarvo::nfse
