/*
 * Describes the Saatri service by taking the ABRASF family's generic description and changing what
 * differs: the names of the request elements, the treatment of the answers, the root of the range
 * query and the SOAP header. The description is built once and shared by the providers that ask
 * for it. The note writer here adds only the Id of the declaration, and the provider adds only its
 * factory.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSaatri201.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/CabecalhosAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoSaatri201() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const TServicoWSNFSe s = [] {
    // No service namespace of its own is published: the city's, else the family's.
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "Request",
                                       .Acao = "{NameSpace}/Infse/",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto,
                                       .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                                      OperacoesAbrasf2(),
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios,
                                       &DecodificarRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
    // Saatri answers the range under the name of its operation.
    for (TOperacaoWSNFSe& o : r.Operacoes)
      if (o.Metodo == TMetodo::tmConsultarNFSePorFaixa) o.TagsRetorno.back() = "ConsultarNfsePorFaixaResposta";
    // The description is shared, so it holds the function that makes the header and not a header
    // with one issuer's credentials in it.
    r.GeradorCabecalhoSoap = &CabecalhoSegurancaSaatri;
    return r;
  }();
  return s;
}

TNFSeW_Saatri201::~TNFSeW_Saatri201() = default;

// An issuer document of 12.345.678/0001-95 gives "Declaracao_12345678000195".
void TNFSeW_Saatri201::DefinirIDDeclaracao() {
  NFSe->InfID.ID = "Declaracao_" + OnlyNumbers(NFSe->Prestador.IdentificacaoPrestador.CpfCnpj);
}

TZUReNFSeProviderSaatri201::~TZUReNFSeProviderSaatri201() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSaatri201::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSaatri201>(AOwner, Linha);
}

}  // namespace tarvo::nfse
