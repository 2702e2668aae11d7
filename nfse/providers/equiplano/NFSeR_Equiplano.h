#pragma once

// The documents of the Equiplano layout read into one note: an "rps" as TNFSeW_Equiplano writes
// it, or an NFS-e (an element holding "nfse", as the provider stores it in "compNfse").

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

struct TEndereco;

class TNFSeR_Equiplano : public TNFSeRClass {
public:
  explicit TNFSeR_Equiplano(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Equiplano() override;

  // Raises "Arquivo xml não carregado." for an empty text and "Arquivo xml vazio." without an
  // element to read.
  bool LerXml() override;

protected:
  // An NFS-e holds "<nfse".
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerXmlNfse(const TZUReXmlNode* ANode);
  void LerXmlRps(const TZUReXmlNode* ANode);
  void LerEndereco(const TZUReXmlNode* ANode, TEndereco& Endereco);
  void LerServicos(const TZUReXmlNode* ALista);
  std::string ComQuebras(const std::string& Texto) const;
};

}  // namespace tarvo::nfse
