/*
 * Reads the answer to the batch query of ISSJoinville: messages first, then the situation, then
 * the notes, each matched to a local note, loaded and saved. R.Situacao is written at up to three
 * points, so the order of the steps decides its final value.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSJoinville204.h"

#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

TZUReNFSeProviderISSJoinville204::~TZUReNFSeProviderISSJoinville204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSJoinville204::New(TZUReNFSeX* AOwner,
                                                                          const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderISSJoinville204>(AOwner, Linha);
}

void TZUReNFSeProviderISSJoinville204::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRetorno(R, [&] {
    // Stands if loading the answer throws, since the answer's own Situacao is read further down.
    R.Situacao = "3";
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R, "ListaMensagemRetornoLote", "MensagemRetornoLote");
    R.Situacao = ObterTextoFilho(raiz, "Situacao");
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse");
    if (!lista) {
      AdicionarMensagem(R.Erros, X202);
      return;
    }
    LerMensagensRetorno(lista, R);
    const TZUReXmlNodeArray comps = lista->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (const TZUReXmlNode* comp : comps) {
      const TZUReXmlNode* inf = ObterFilho(ObterFilho(comp, "Nfse"), "InfNfse");
      if (!inf) throw EZUReNFSeException("CompNfse sem Nfse/InfNfse no retorno.");
      // NumeroRps is looked up directly under InfNfse, with no IdentificacaoRps level as in
      // ISSGoiania.
      TNotaFiscal* nota = FAOwner->NotasFiscais().FindByRps(ObterTextoFilho(inf, "NumeroRps"));
      nota = CarregarXmlNfse(nota, comp->OuterXml(), R);
      SalvarXmlNfse(*nota);
      // Set after saving, so one stored note is enough to replace the situation the answer gave.
      R.Situacao = "4";
    }
  });
}

}  // namespace tarvo::nfse
