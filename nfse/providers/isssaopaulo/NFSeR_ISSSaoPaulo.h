#pragma once

// São Paulo's documents read into one note: an NFS-e ("NFe", as the service returns it) or an
// RPS as TNFSeW_ISSSaoPaulo writes it, told apart by the root element. Rates are fractions in
// both (0.05 is 5 %); a flag the document leaves out is not set (not withheld, not cancelled).
// Version 2's elements (TiposNFe_v02.xsd: the amounts charged, the IBS/CBS deduction, the IPI,
// the suspended collection, the onerousness, the instalment paid ahead, the NCM and NBS codes,
// the note referred to and the tax reform's group) are read from either document.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_ISSSaoPaulo : public TNFSeRPorTipo {
public:
  explicit TNFSeR_ISSSaoPaulo(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ISSSaoPaulo() override;

protected:
  // An NFS-e is a document whose root is "NFe"; an RPS's root is "RPS".
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  void LerChaveNFe(const TZUReXmlNode* ANode);
  void LerChaveRPS(const TZUReXmlNode* ANode);
  void LerEndereco(const TZUReXmlNode* ANode, TEndereco& Endereco);
  // The tax burden and the work's registrations, of either document.
  void LerCargaEObra(const TZUReXmlNode* ANode);
  void LerVersao2(const TZUReXmlNode* ANode);
  // The tax reform's group as the layout has it (tpIBSCBS); a group of the national layout's
  // form, as an earlier edition of the writer made it, as that layout's.
  void LerGrupoIBSCBS(const TZUReXmlNode* ANode);
  void LerPessoa(const TZUReXmlNode* ANode, TDadosdaPessoa& Pessoa);
};

}  // namespace tarvo::nfse
