#pragma once

// The documents of the Equiplano layout read into one note: an "rps" as TNFSeW_Equiplano writes
// it, or an NFS-e (an element holding "nfse", as the provider stores it in "compNfse").

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

struct TEndereco;

class TNFSeR_Equiplano : public TNFSeRPorTipo {
public:
  explicit TNFSeR_Equiplano(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Equiplano() override;

protected:
  // An NFS-e holds "<nfse".
  bool VerificarXmlNFSe(const std::string& AXml) const override;
  // Each reads the document's note: the root, or in a list ("listaNfs") its "nfs"; a list
  // without one raises "Arquivo xml vazio.".
  bool LerXmlNfse(const TZUReXmlNode* ARaiz) override;
  bool LerXmlRps(const TZUReXmlNode* ARaiz) override;

private:
  const TZUReXmlNode* NotaDoDocumento(const TZUReXmlNode* ARaiz) const;
  void LerNfse(const TZUReXmlNode* ANode);
  void LerRps(const TZUReXmlNode* ANode);
  void LerEndereco(const TZUReXmlNode* ANode, TEndereco& Endereco);
  void LerServicos(const TZUReXmlNode* ALista);
};

}  // namespace tarvo::nfse
