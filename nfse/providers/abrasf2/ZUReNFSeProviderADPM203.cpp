/*
 * Describes the service as a single call to the shared ABRASF helper, with the standard operation
 * table and an answer clean-up that also covers an empty output.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderADPM203.h"

#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoADPM203() {
  // Initialised on the first call and then reused, so the returned reference stays valid.
  static const TServicoWSNFSe s =
      ServicoAbrasf2({.Prefixo = "nfse",
                      .Sufixo = "Request",
                      .Acao = "{NameSpace}/",
                      .Resposta = "outputXML",
                      .Dados = TDadosMsgNFSe::dmTexto,
                      .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                     OperacoesAbrasf2(),
                     {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                      &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
  return s;
}

}  // namespace tarvo::nfse
