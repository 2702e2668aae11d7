/*
 * Describes the web service of this system for the ABRASF 1 layout and reads the one error form
 * that the family's reader does not cover. A fixed table of operations goes through
 * ServicoDBSellerDe, and ServicoDBSeller completes the result with the namespace, the environment
 * names and the clean-up steps. On the way back, LerMensagensRetorno decides whether
 * LerErroWebServiceResposta or the inherited reader fills the error list.
 */
#include "nfse/providers/comum/ZUReNFSeProviderDBSeller.h"

#include <utility>

#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/ServicoAbrasf2.h"

namespace tarvo::nfse {

TServicoWSNFSe ServicoDBSellerDe(std::span<const TOperacaoServicoAbrasf2> AOperacoes, TDadosMsgNFSe ADados) {
  TServicoWSNFSe s;
  s.MimeType = "text/xml";
  for (const TOperacaoServicoAbrasf2& o : AOperacoes) {
    TOperacaoWSNFSe op;
    op.Metodo = o.Metodo;
    op.Elemento = "e:" + std::string(o.Nome);
    op.Parametros = {ParametroMensagemNFSe("xml", ADados)};
    // The answer root where the system names it, else whatever return holds.
    op.TagsRetorno = {"return", std::string(o.Raiz)};
    s.Operacoes.push_back(std::move(op));
  }
  return s;
}

const TServicoWSNFSe& ServicoDBSeller() {
  // Built on the first call and shared from then on, so the returned reference stays valid and
  // callers must not expect a fresh copy.
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    static const TOperacaoServicoAbrasf2 operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    };
    // A "]]>" of the message is split across two sections, so the section never ends early.
    TServicoWSNFSe s = ServicoDBSellerDe(operacoes, TDadosMsgNFSe::dmCDATA);
    s.NameSpaces = {"xmlns:e=\"{BaseURL}/webservice/index/{AmbienteDBSeller}\""};
    // Fills the placeholder left in the namespace above: in production the address ends in
    // "/webservice/index/producao", in the test environment in "/webservice/index/homologacao".
    s.NomesPorAmbiente = {{"{AmbienteDBSeller}", "producao", "homologacao"}};
    // Decoded once, where the answer comes escaped; the prefixes of the returned notes stay.
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    return s;
  }();
  return servico;
}

bool LerErroWebServiceResposta(const TZUReXmlNode* ANo, TNFSeEventoCollection& AErros) {
  if (!ANo) return false;
  const TZUReXmlNode* erro = ANo->LocalName() == "ErroWebServiceResposta" ? ANo : ObterFilho(ANo, "ErroWebServiceResposta");
  if (!erro) return false;
  // The message alone decides whether an error is recorded. A CodigoErro without MensagemErro adds
  // nothing, yet the function still returns true, because the element was found.
  const std::string mensagem = ObterTextoFilho(erro, "MensagemErro");
  if (!mensagem.empty()) {
    TNFSeEventoCollectionItem* e = AErros.New();
    e->Codigo = ObterTextoFilho(erro, "CodigoErro");
    e->Descricao = mensagem;
  }
  return true;
}

TZUReNFSeProviderDBSeller::~TZUReNFSeProviderDBSeller() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderDBSeller::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderDBSeller>(AOwner, ALinha);
}

void TZUReNFSeProviderDBSeller::LerMensagensRetorno(const TZUReXmlNode* ARaiz, TNFSeEventoCollection& ALista,
                                                    const std::string& AListName, const std::string& AItemName) {
  // The order matters: an answer holding the requested list goes straight to the family's reader,
  // even if it also has an ErroWebServiceResposta. A true result ends the reading here, so the
  // inherited reader adds no second entry for the same answer.
  if (!ObterFilho(ARaiz, AListName) && LerErroWebServiceResposta(ARaiz, ALista)) return;
  TZUReNFSeProviderABRASFv1::LerMensagensRetorno(ARaiz, ALista, AListName, AItemName);
}

}  // namespace tarvo::nfse
