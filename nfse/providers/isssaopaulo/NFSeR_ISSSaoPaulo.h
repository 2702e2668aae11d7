#pragma once

// São Paulo's documents read into one note: an NFS-e ("NFe", as the service returns it) or an
// RPS as TNFSeW_ISSSaoPaulo writes it, told apart by the root element. Rates are fractions in
// both (0.05 is 5 %); a flag the document leaves out is not set (not withheld, not cancelled).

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
};

}  // namespace tarvo::nfse
