/*
 * Reads the four dates of a note through one helper: each override passes only the name of its
 * child element, and a text that does not convert costs an alert instead of the rest of the
 * reading.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderFisco203.h"

#include "dfe/base/Exceptions.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfse {

using No = const TZUReXmlNode*;

TDateTime TNFSeR_Fisco203::LerDataDiaMesAno(No p, const std::string& nome) {
  try {
    return ObterDataHoraFilho(p, nome, TZUReTipoCampo::tcDatVcto);
  } catch (const EConvertError&) {
    ListaDeAlertas.push_back(p->LocalName() + "/" + nome + ": data \"" + ObterTextoFilho(p, nome) +
                             "\" inválida (esperada dia/mês/ano), a nota fica sem ela");
    // Only EConvertError ends here, with 0 as the date; other exceptions pass on to the caller.
    return 0;
  }
}

TDateTime TNFSeR_Fisco203::LerDataHoraConfirmacao(No n) { return LerDataDiaMesAno(n, "DataHora"); }
TDateTime TNFSeR_Fisco203::LerDataEmissao(No n) { return LerDataDiaMesAno(n, "DataEmissao"); }
TDateTime TNFSeR_Fisco203::LerDataEmissaoRps(No n) { return LerDataDiaMesAno(n, "DataEmissao"); }
TDateTime TNFSeR_Fisco203::LerCompetencia(No n) { return LerDataDiaMesAno(n, "Competencia"); }

TZUReNFSeProviderFisco203::~TZUReNFSeProviderFisco203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderFisco203::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderFisco203>(AOwner, Linha);
}

}  // namespace tarvo::nfse
