/*
 * Reads the answer to a cancellation: its messages go to R.Erros first, then the cancellation
 * node, where there is one, fills R.RetCancelamento.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderCIGA.h"

#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

TZUReNFSeProviderCIGA::~TZUReNFSeProviderCIGA() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderCIGA::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderCIGA>(AOwner, ALinha);
}

void TZUReNFSeProviderCIGA::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  TRetCancelamento& ret = R.RetCancelamento;
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R.Erros);
    R.Sucesso = R.Erros.Count() == 0;

    const TZUReXmlNode* no = NoDoCancelamento(raiz);
    if (!no) {
      AdicionarMensagem(R.Erros, X209);
      return;
    }
    ret.DataHora = ObterDataHoraFilho(no, "DataHoraCancelamento", FpFormatoDataHora);
    // A moment of 0 means DataHoraCancelamento gave none, so DataHora is tried. Without the test,
    // the second read would replace a moment already found.
    if (ret.DataHora == 0) ret.DataHora = ObterDataHoraFilho(no, "DataHora", FpFormatoDataHora);
    LerPedidoCancelamento(no, ret);
    // Without InfConfirmacaoCancelamento this step changes nothing, and the moment read above
    // stands.
    if (const TZUReXmlNode* conf = ObterFilho(no, "InfConfirmacaoCancelamento")) {
      ret.Sucesso = ObterTextoFilho(conf, "Sucesso");
      ret.DataHora = ObterDataHoraFilho(conf, "DataHora", FpFormatoDataHora);
    }
  });
}

}  // namespace tarvo::nfse
