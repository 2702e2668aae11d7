#pragma once

// The documents of the DSF layout read into one note: an RPS as TNFSeW_ISSDSF writes it, or a
// "Nota" as the service returns it in its answers. City codes are TOM codes, kept in the note as
// IBGE codes. ISSCampinas and Siat read with it as it is.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_ISSDSF : public TNFSeRPorTipo {
public:
  explicit TNFSeR_ISSDSF(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ISSDSF() override;

protected:
  // An NFS-e holds "NumeroNota" or "NumeroNFe"; anything else is an RPS.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  // The taker's registration, document, name and address, and the city from its TOM code.
  void LerTomador(const TZUReXmlNode* ANode);
  // The five federal values and their rates.
  void LerRetencoesFederais(const TZUReXmlNode* ANode, TValores& Valores) const;
  void LerDeducoes(const TZUReXmlNode* ANode);
  void LerItens(const TZUReXmlNode* ANode);
  // The IBGE code of a TOM code; empty for an unknown one.
  static std::string CodigoIBGE(const std::string& CodigoTOM);
};

}  // namespace tarvo::nfse
