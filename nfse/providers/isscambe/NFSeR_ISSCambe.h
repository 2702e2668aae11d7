#pragma once

// ISSCambe's documents read into one note: an NFS-e as the service returns it (the first
// "ListaDadosNFSeInfo" / "DadosNFSe" / "EspelhoXML" / "NFSe" of the document); an RPS is not read.
// The rate comes as a fraction and is made a percentage once; a note whose city of incidence
// is not a number is kept, with an alert.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_ISSCambe : public TNFSeRPorTipo {
public:
  explicit TNFSeR_ISSCambe(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_ISSCambe() override;

  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  bool LerXmlRps(const TZUReXmlNode* ANode) override;

protected:
  // A text naming "DadosNFSe" is an NFS-e.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerIdentificacao(const TZUReXmlNode* ANode);
  void LerPrestador(const TZUReXmlNode* ANode);
  void LerTomador(const TZUReXmlNode* ANode);
  // The data group of an NFS-e, or of an RPS (ARps) as the writer writes it.
  void LerDemaisDados(const TZUReXmlNode* ANode, bool ARps);
};

}  // namespace tarvo::nfse
