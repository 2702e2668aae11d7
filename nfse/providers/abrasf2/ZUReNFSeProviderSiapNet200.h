#pragma once

// SiapNet: the family's messages and steps, every RPS and the batch signed, with a reader whose
// service and address parts take the municipality codes of the answers to their seven digits
// (the check digit computed again) and read each element by its one name, without the family's
// fallbacks. A code that names no municipality is kept empty and reported as an alert of the
// note, never stored as the text the completion gives for it.

#include <memory>
#include <string>

#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TNFSeR_SiapNet200 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

protected:
  void LerEnderecoPrestador(const TZUReXmlNode* ANode, const std::string& ANome) override;
  void LerServico(const TZUReXmlNode* ANode) override;
  void LerEnderecoTomador(const TZUReXmlNode* ANode) override;

private:
  // The child's municipality code completed; empty for none, and empty with an alert naming
  // AGrupo/ANome and the text for one that names no municipality.
  std::string CodigoMunicipioCompleto(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome);
  // "Name/UF" of the code from the city table; empty when it finds none.
  std::string MunicipioUF(const std::string& ACodigo) const;
  // The address's fields, the completed city code and its name and state from the table.
  void LerEndereco(const TZUReXmlNode* AEndereco, const std::string& AGrupo, TEndereco& AEnd);
};

class TZUReNFSeProviderSiapNet200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderSiapNet200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

}  // namespace tarvo::nfse
