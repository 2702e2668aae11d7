#pragma once

// One document of Infisc's own layout, an RPS or an issued NFS-e of version 1.0 or 1.1, read
// into the note: the elements of both versions are looked for and what is found is taken. The
// groups are read from the "infNFSe" of the document, found under its root "NFS-e", as the root
// itself, or one level deeper, under a wrapper around "NFS-e" (the form some answers keep).

#include "nfse/framework/NFSeRClass.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfse {

struct TEndereco;

class TNFSeR_Infisc : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_Infisc() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

protected:
  // A document of this layout names "NFS-e" (its root, or "cNFS-e" of its identification).
  bool VerificarXmlNFSe(const std::string& AXml) const override;

  void LerId(const TZUReXmlNode* ANode);
  void LerPrestador(const TZUReXmlNode* ANode);
  void LerTomador(const TZUReXmlNode* ANode);
  void LerObra(const TZUReXmlNode* ANode);
  void LerDetalhes(const TZUReXmlNode* ANode);
  void LerTotal(const TZUReXmlNode* ANode);
  void LerDespesas(const TZUReXmlNode* ANode);
  void LerTransportadora(const TZUReXmlNode* ANode);
  void LerFaturas(const TZUReXmlNode* ANode);
  void LerInformacoesAdicionais(const TZUReXmlNode* ANode);

private:
  void LerEnderecoInfisc(const TZUReXmlNode* AEndereco, TEndereco& AModelo);
  // The text of Observacoes, the additional information of layout 1.0.
  std::string FObservacoes;
};

}  // namespace tarvo::nfse
