#pragma once

// The NFS-e of RLZ's own layout: a flat document whose root holds the number, the date, the
// verification code, the situation, the link, the service items in "servicos" and the two
// parties, each with its city as an IBGE code. There is no RPS form of it.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

struct TEndereco;

class TNFSeR_RLZ : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_RLZ() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  // The layout has one document: whatever the text is, it is read as the note.
  bool LerXmlRps(const TZUReXmlNode* ANode) override { return LerXmlNfse(ANode); }

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;
  void LerServicos(const TZUReXmlNode* ANode);
  void LerPrestador(const TZUReXmlNode* ANode);
  void LerTomador(const TZUReXmlNode* ANode);

private:
  // The address of a party and its city's name (and state, when the party gives none) from
  // the city's code.
  void LerEnderecoRLZ(const TZUReXmlNode* AParte, TEndereco& AEndereco);
  // The RPS's own fields (a document without the system's "prestador").
  void LerRps(const TZUReXmlNode* ANode);
};

}  // namespace tarvo::nfse
