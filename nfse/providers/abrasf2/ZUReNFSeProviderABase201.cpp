/*
 * Describes how four operations are called and reads the answer to the consultation by RPS. The
 * service description is built by the shared ABRASF helper and then adjusted operation by
 * operation, because the prefix is declared on the operation element instead of the envelope. The
 * reader goes down from the answer root to the note, filling the response as it goes, and stops
 * with an error at the first level it can't find. A note that is found is loaded into the
 * component's list and saved.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderABase201.h"

#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoABase201() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    const TOperacaoServicoAbrasf2 operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultaLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultaNfseRps", "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CancelaNfse", "CancelarNfseResposta"},
    };
    // No service namespace of its own is published: the city's, else the family's.
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfs",
                                       .Acao = "{NameSpace}/",
                                       .Dados = TDadosMsgNFSe::dmTexto,
                                       .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                                      operacoes,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe});
    // The operation element declares its own prefix, and its two children carry it.
    r.NameSpaces.clear();
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      // Drops the four characters of "nfs:", so "nfs:CancelaNfse" gives "CancelaNfse" and the
      // answer tag "CancelaNfseResult". It has to be taken before the namespace declaration is
      // appended to Elemento.
      const std::string nome = o.Elemento.substr(4);
      o.Elemento += " xmlns:nfs=\"{NameSpace}\"";
      o.ElementoCabecalho = "nfs:nfseCabecMsg";
      o.ElementoDados = "nfs:nfseDadosMsg";
      o.TagsRetorno = {nome + "Result", o.TagsRetorno.back()};
    }
    return r;
  }();
  return s;
}

TZUReNFSeProviderABase201::~TZUReNFSeProviderABase201() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderABase201::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderABase201>(AOwner, Linha);
}

void TZUReNFSeProviderABase201::Configuracao() {
  // The base goes first, so the two settings below stand over its own.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigGeral().ConsultaNFSe = false;
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
}

void TZUReNFSeProviderABase201::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // Reading messages doesn't end the method: an answer with messages but no CompNfse gets X203
    // as well.
    LerMensagensRetorno(raiz, R);
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse");
    const TZUReXmlNode* comp = ObterFilho(lista ? lista : raiz, "CompNfse");
    if (!comp) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    if (const TZUReXmlNode* canc = ObterFilho(comp, "NfseCancelamento")) {
      const TZUReXmlNode* conf = ObterFilho(canc, "Confirmacao");
      // Two names are accepted for the confirmation; the second is tried when the first is absent.
      if (!conf) conf = ObterFilho(canc, "ConfirmacaoCancelamento");
      if (!conf) {
        AdicionarMensagem(R.Erros, X204);
        return;
      }
      R.DataCanc = ObterDataHoraFilho(conf, "DataHora", FpFormatoDataHora);
      // Cleared first, so a date that isn't above zero leaves no description behind.
      R.DescSituacao.clear();
      if (R.DataCanc > 0) R.DescSituacao = "Nota Cancelada";
    }
    const TZUReXmlNode* nfse = ObterFilho(comp, "Nfse");
    const TZUReXmlNode* inf = ObterFilho(nfse, "InfNfse");
    if (!inf) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    R.NumeroNota = ObterTextoFilho(inf, "Numero");
    R.CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
    R.Data = ObterDataHoraFilho(inf, "DataEmissao", FpFormatoDataEmissao);
    TNotasFiscais& notas = FAOwner->NotasFiscais();
    TNotaFiscal* nota = notas.FindByNFSe(R.NumeroNota);
    // The RPS number is tried when the NFS-e number finds nothing; with no match, nota stays null.
    if (!nota)
      if (const TZUReXmlNode* id = ObterFilho(inf, "IdentificacaoRps")) nota = notas.FindByRps(ObterTextoFilho(id, "Numero"));
    // The whole CompNfse is passed, so a cancellation travels with its note. The result replaces
    // nota, which may have been null, before it is dereferenced.
    nota = CarregarXmlNfse(nota, comp->OuterXml());
    SalvarXmlNfse(*nota);
  });
}

}  // namespace tarvo::nfse
