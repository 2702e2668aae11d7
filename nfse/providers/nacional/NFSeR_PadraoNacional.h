#pragma once

// The reader of the national NFS-e layout: an NFS-e as the national system issues it (root
// NFSe, group infNFSe, with the DPS it came from inside) or a DPS on its own (root DPS, group
// infDPS). A text holding "NFSe " (the name followed by a blank, as an NFS-e's root tag has it)
// is taken for an NFS-e. Every group is found by its local name in any namespace, absent
// groups leave the model as it was, absent fields of a present group read as empty, and codes
// outside their tables give the table's first value; the version and the namespace are not
// checked.
//
// An NFS-e's issuer (emit) fills the provider first; the DPS's prest group then only completes
// what is still empty. After an NFS-e its base, federal withholdings, net and total values are
// worked out from the groups read; a DPS read on its own gets none of them.
//
// The text is parsed as it comes: line breaks and tabs stay, between tags and inside texts.
// What the DPS said beyond the model's fields (its environment, the elements it wrote) goes
// into NFSe.DPSLida, from which the writer writes the same DPS again. An IBS/CBS CST of three
// digits the table lacks is kept as its text and reported in ListaDeAlertas by the element's
// path.

#include <string>
#include <vector>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_PadraoNacional : public TNFSeRPorTipo {
public:
  explicit TNFSeR_PadraoNacional(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_PadraoNacional() override;

  // LerXml raises "Arquivo xml não carregado." for an empty text, the parser's error with its
  // line and column ("<error> (linha L, coluna C)") for a text that is not well-formed XML (an
  // unescaped "&" among them: the national system's documents are XML as they stand, and one is
  // never mended into another), "Arquivo xml vazio." without a root, and "Valor string inválido para
  // TcMotivoEmisTI: <text>" for an issuing reason outside its table (the groups read before it
  // stay in the model). A root of another shape reads nothing, and the answer is true.
  //
  // Its reports in ListaDeAlertas: "<path>: código <code> fora da tabela de códigos, lido e
  // mantido como está".

  bool LerXml() override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;
  // The text as UTF-8 (else Windows-1252), and nothing else changed.
  std::string NormatizarXml(const std::string& AXml) const override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  void LerInfNFSe(const TZUReXmlNode* ANode);
  void LerEmit(const TZUReXmlNode* ANode);
  void LerEnderNacEmit(const TZUReXmlNode* ANode);
  void LerValoresNFSe(const TZUReXmlNode* ANode);
  // The DPS element: its infDPS, whether it is signed, and the codes outside the table reported
  // under the path of its infDPS.
  void LerDPS(const TZUReXmlNode* ANode, const std::string& CaminhoInfDPS);
  void LerInfDPS(const TZUReXmlNode* ANode);
  void LerSubst(const TZUReXmlNode* ANode);

  void LerPrest(const TZUReXmlNode* ANode);
  void LerRegTrib(const TZUReXmlNode* ANode);
  void LerToma(const TZUReXmlNode* ANode);
  void LerInterm(const TZUReXmlNode* ANode);
  void LerFornec(const TZUReXmlNode* ANode, TInfoPessoa& Fornecedor);
  void LerEndPrest(const TZUReXmlNode* ANode);
  void LerEndToma(const TZUReXmlNode* ANode);
  void LerEndInterm(const TZUReXmlNode* ANode);
  void LerEndFornec(const TZUReXmlNode* ANode, TEndereco& Endereco);
  void LerEndObra(const TZUReXmlNode* ANode);
  void LerEndAtvEvento(const TZUReXmlNode* ANode);

  void LerServ(const TZUReXmlNode* ANode);
  void LerLocPrest(const TZUReXmlNode* ANode);
  void LerCServ(const TZUReXmlNode* ANode);
  void LerComExt(const TZUReXmlNode* ANode);
  void LerLsadppu(const TZUReXmlNode* ANode);
  void LerObra(const TZUReXmlNode* ANode);
  void LerAtvEvento(const TZUReXmlNode* ANode);
  void LerExplRod(const TZUReXmlNode* ANode);
  void LerInfoCompl(const TZUReXmlNode* ANode);

  void LerValoresDPS(const TZUReXmlNode* ANode);
  void LerVServPrest(const TZUReXmlNode* ANode);
  void LerVDescCondIncond(const TZUReXmlNode* ANode);
  void LerVDedRed(const TZUReXmlNode* ANode);
  void LerDocumentos(const TZUReXmlNode* ANode);
  void LerTrib(const TZUReXmlNode* ANode);
  void LerTribMun(const TZUReXmlNode* ANode);
  void LerTribFed(const TZUReXmlNode* ANode);
  void LerTotTrib(const TZUReXmlNode* ANode);

private:
  // How a party's address is read: the provider's only fills what is empty; the supplier's
  // takes no city name from the table.
  struct TRegraEndereco {
    bool SomenteSeVazio;
    bool ComNomeCidade;
  };
  void LerEndereco(const TZUReXmlNode* AEnd, TEndereco& Endereco, TRegraEndereco Regra);
  // The work's and the event's address: CEP or the foreign part without a country.
  void LerEnderecoSimples(const TZUReXmlNode* AEnd, TEndereco& Endereco);
  void LerPessoa(const TZUReXmlNode* ANode, TIdentificacao& Identificacao, std::string& RazaoSocial,
                 TContato& Contato);
  void LerIdentidade(const TZUReXmlNode* ANode, TIdentificacao& Identificacao);
  void LerDPSLida(const TZUReXmlNode* AInfDPS);
  void AlertarCodigosForaDaTabela(const std::string& CaminhoInfDPS);
};

}  // namespace tarvo::nfse
