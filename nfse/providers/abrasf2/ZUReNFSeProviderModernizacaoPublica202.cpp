/*
 * Reads errors given as Erro elements in addition to the ABRASF message lists. The reading lives
 * in the list-error provider; the ModernizacaoPublica provider derives from it and inherits that
 * reading unchanged.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderModernizacaoPublica202.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfse {

TZUReNFSeProviderListaErroAbrasf2::~TZUReNFSeProviderListaErroAbrasf2() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderListaErroAbrasf2::New(TZUReNFSeX* AOwner,
                                                                           const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderListaErroAbrasf2>(AOwner, Linha);
}

void TZUReNFSeProviderListaErroAbrasf2::LerMensagensRetorno(const TZUReXmlNode* RootNode,
                                                            TNFSeWebserviceResponse& Response,
                                                            const std::string& ListTag,
                                                            const std::string& MessageTag) {
  if (!RootNode) return;
  const TZUReXmlNode* lista = ObterFilho(RootNode, ListTag);
  // Without the list element, Erro elements directly under the node are read; those nested deeper
  // are not searched for.
  if (!lista) lista = RootNode;
  // The choice is made field by field, so one Erro may mix both forms: an empty Codigo, an ErroID
  // of 7 and a filled Mensagem give code 7 with that Mensagem.
  auto texto = [](const TZUReXmlNode* erro, const char* nome, const char* outroNome) {
    const std::string t = ObterTextoFilho(erro, nome);
    return t.empty() ? ObterTextoFilho(erro, outroNome) : t;
  };
  for (const TZUReXmlNode* n : lista->Childrens()) {
    if (n->LocalName() != "Erro") continue;
    TNFSeEventoCollectionItem* i = Response.Erros.New();
    i->Codigo = texto(n, "Codigo", "ErroID");
    i->Descricao = texto(n, "Mensagem", "ErroMensagem");
    i->Correcao = texto(n, "Correcao", "ErroSolucao");
  }
  // The base gets the original node and tags, not lista, because it looks for its own list. Its
  // messages join the errors already added above.
  TZUReNFSeProviderAbrasf2Linha::LerMensagensRetorno(RootNode, Response, ListTag, MessageTag);
}

TZUReNFSeProviderModernizacaoPublica202::~TZUReNFSeProviderModernizacaoPublica202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderModernizacaoPublica202::New(TZUReNFSeX* AOwner,
                                                                                 const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderModernizacaoPublica202>(AOwner, Linha);
}

}  // namespace tarvo::nfse
