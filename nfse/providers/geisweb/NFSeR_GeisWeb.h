#pragma once

// The GeisWeb documents read back: an issued note ("Nfse", or a lot query's "Rps" that names
// its NFS-e) and the RPS the writer makes. A text that mentions "Nfse" is a note; dates are
// day/month/year, the description's ";" a line break.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_GeisWeb : public TNFSeRPorTipo {
public:
  explicit TNFSeR_GeisWeb(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_GeisWeb() override;

  bool LerXmlNfse(const TZUReXmlNode* ARaiz) override;
  bool LerXmlRps(const TZUReXmlNode* ARaiz) override;

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerIdentificacaoNfse(const TZUReXmlNode* ARaiz);
  void LerIdentificacaoRps(const TZUReXmlNode* ARaiz);
  void LerServico(const TZUReXmlNode* ARaiz);
  void LerPrestador(const TZUReXmlNode* ARaiz);
  void LerTomador(const TZUReXmlNode* ARaiz);
  void LerOrgaoGerador(const TZUReXmlNode* ARaiz);
  void LerOutrosImpostos(const TZUReXmlNode* ARaiz);
  void CompletarValores();
  // A date of the layout ("dd/mm/yyyy"); 0 when absent or empty, an alert naming the element
  // when it is no such date.
  TDateTime LerData(const TZUReXmlNode* APai, const std::string& ANome);
};

}  // namespace tarvo::nfse
