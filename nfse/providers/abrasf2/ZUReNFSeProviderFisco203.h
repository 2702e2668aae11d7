#pragma once

// Fisco: the family's 2.03 messages over SOAP 1.2, sent without the ABRASF namespace, whose
// answers and notes write every date day/month/year.

#include <memory>
#include <string>

#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// Every date of a note read day/month/year; one that does not read so is an alert of the note
// naming its element, and the note keeps no date there.
class TNFSeR_Fisco203 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

protected:
  TDateTime LerDataHoraConfirmacao(const TZUReXmlNode* ANode) override;
  TDateTime LerDataEmissao(const TZUReXmlNode* ANode) override;
  TDateTime LerDataEmissaoRps(const TZUReXmlNode* ANode) override;
  TDateTime LerCompetencia(const TZUReXmlNode* ANode) override;

private:
  TDateTime LerDataDiaMesAno(const TZUReXmlNode* APai, const std::string& ANome);
};

class TZUReNFSeProviderFisco203 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderFisco203() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
};

}  // namespace tarvo::nfse
