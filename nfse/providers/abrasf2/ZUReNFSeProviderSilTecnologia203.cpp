#include "nfse/providers/abrasf2/ZUReNFSeProviderSilTecnologia203.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse {

namespace {

// The text of the answer's return element (the answer itself, or its root's child) when it
// holds text and no element; empty for any other answer.
std::string TextoDoReturn(const std::string& ARetorno) {
  if (Trim(ARetorno).empty()) return {};
  TZUReXmlDocument doc;
  try {
    doc.LoadFromXml(ARetorno);
  } catch (const std::exception&) {
    return {};
  }
  const TZUReXmlNode* no = doc.Root();
  if (no && !SameText(no->LocalName(), "return")) no = no->Childrens().FindAnyNs("return");
  if (!no) return {};
  for (const TZUReXmlNode* filho : no->Childrens())
    if (filho->NodeType() == TZUReXmlNodeType::ntElement) return {};
  return Trim(no->Content());
}

}  // namespace

TZUReNFSeProviderSilTecnologia203::~TZUReNFSeProviderSilTecnologia203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSilTecnologia203::New(TZUReNFSeX* AOwner,
                                                                          const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSilTecnologia203>(AOwner, Linha);
}

void TZUReNFSeProviderSilTecnologia203::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  // A refusal the system words as the text of return has no message list the family could read:
  // reading it as an answer would report a missing list, and never the system's own words.
  if (const std::string texto = TextoDoReturn(R.ArquivoRetorno); !texto.empty()) {
    TNFSeEventoCollectionItem* erro = R.Erros.New();
    erro->Codigo.clear();
    erro->Descricao = texto;
    return;
  }
  TZUReNFSeProviderAbrasf2Linha::TratarRetornoEmitir(R);
}

}  // namespace tarvo::nfse
