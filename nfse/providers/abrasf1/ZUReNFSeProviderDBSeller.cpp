/*
 * Describes DBSeller's SOAP service as a table of operations and reads the service's own error
 * element as a message. ServicoDBSeller holds the operations, the namespace and the chain of steps
 * that turns a raw answer into a message. LerMensagensRetorno works on the parsed root and turns
 * to LerErroWebServiceResposta when the usual list is absent.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderDBSeller.h"

#include <utility>

#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/abrasf2/RetornoAbrasf2.h"

namespace tarvo::nfse {

// Built once, on the first call, and shared from then on. The reference is const, so a caller that
// needs a variant has to change a copy.
const TServicoWSNFSe& ServicoDBSeller() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Operacao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:e=\"{BaseURL}/webservice/index/{AmbienteDBSeller}\""};
    // Fills the placeholder of the namespace above by environment: in production it ends in
    // index/producao, in homologation in index/homologacao.
    s.NomesPorAmbiente = {{"{AmbienteDBSeller}", "producao", "homologacao"}};
    // Decoded once, where the answer comes escaped; the prefixes of the returned notes stay.
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      // The prefix has to be the one that NameSpaces binds as xmlns:e.
      op.Elemento = std::string("e:") + o.Operacao;
      // A "]]>" of the message is split across two sections, so the section never ends early.
      op.Parametros = {ParametroMensagemNFSe("xml", TDadosMsgNFSe::dmCDATA)};
      op.TagsRetorno = {"return", o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// The result says whether the element was found, not whether an event was added: an empty
// MensagemErro adds nothing and still gives true. ANo may be the element itself or its parent;
// null gives false.
bool LerErroWebServiceResposta(const TZUReXmlNode* ANo, TNFSeEventoCollection& AErros) {
  if (!ANo) return false;
  const TZUReXmlNode* erro = ANo->LocalName() == "ErroWebServiceResposta" ? ANo : ObterFilho(ANo, "ErroWebServiceResposta");
  if (!erro) return false;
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
  // The usual list wins when both are present. Once the service's own error is found, the family's
  // reading is skipped.
  if (!ObterFilho(ARaiz, AListName) && LerErroWebServiceResposta(ARaiz, ALista)) return;
  TZUReNFSeProviderABRASFv1::LerMensagensRetorno(ARaiz, ALista, AListName, AItemName);
}

}  // namespace tarvo::nfse
