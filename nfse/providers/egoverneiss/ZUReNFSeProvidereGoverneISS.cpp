/*
 * Turns notes, queries and cancellations into the request markup of this service and its answers
 * back into response fields. ServicoeGoverneISS describes the envelope, operations and clean-up;
 * Configuracao switches on the same five operations. Each call then has two halves:
 * GerarMsgDadosEmitir or a Preparar method fills ArquivoEnvio, and the matching TratarRetorno
 * method parses ArquivoRetorno through LerRespostaEGov, reading messages before results.
 * FPCodigoLote is the state carried between calls: a send sets it, the batch query uses it and
 * clears it.
 */
#include "nfse/providers/egoverneiss/ZUReNFSeProvidereGoverneISS.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/egoverneiss/NFSeR_eGoverneISS.h"
#include "nfse/providers/egoverneiss/NFSeW_eGoverneISS.h"

namespace tarvo::nfse {

namespace {

// The message element of the answer's clean-up for a text that is no XML (an error page's words).
constexpr const char* kResultadoTextoEGov = "Resultado";

// The prefixes of the data contracts, each the name of its namespace in the city's table.
const char* const kPrefixosEGov[] = {"eis", "eis1", "eis2"};

// A text that is no XML as one failed result with that text, under the root "a" that the
// answer extraction takes as it stands.
std::string ErroEGov(const std::string& texto) {
  // "Erro" is "true" so that LerMensagensRetorno reports the text through its ordinary error
  // branch, with no special case for pages that are no XML.
  return TElementoXml(kResultadoTextoEGov).Xml(TElementoXml("Erro").Texto("true") +
                                                TElementoXml("MensagemErro").Texto(texto));
}

// The one name serves both the SOAPAction and the body element. The answer handlers look for that
// same name followed by "Result", so "Emitir" here pairs with "EmitirResult" in
// TratarRetornoEmitir.
TOperacaoWSNFSe OperacaoEGov(TMetodo metodo, const std::string& nome) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  // The service namespace ends with "/".
  o.SoapAction = "{NameSpace}INotaFiscalEletronicaServico/" + nome;
  o.Elemento = "tem:" + nome;
  o.Parametros = {{"tem:request", ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmXml, ""}};
  return o;
}

// Ler runs only when the answer has a root; otherwise the response stays as it was, Sucesso
// included. The document is local to this call, so Ler must copy what it needs and keep no node
// pointer.
template <class F>
void LerRespostaEGov(const TNFSeWebserviceResponse& R, const F& Ler) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  if (const TZUReXmlNode* raiz = doc.Root()) Ler(raiz);
}

// The result element of the answer: the root's child of that name (the clean-up's own document
// names it otherwise).
const TZUReXmlNode* ResultadoEGov(const TZUReXmlNode* raiz, const std::string& nome) {
  // The answer is either the clean-up's own "a", the result element itself, or an element that has
  // the result as a child. The last search may find nothing, which is why the callers test for
  // null.
  if (raiz->Name() == "a") return raiz->Childrens().FindAnyNs(kResultadoTextoEGov);
  if (raiz->LocalName() == nome) return raiz;
  return raiz->Childrens().FindAnyNs(nome);
}

// Undoes an ampersand still escaped after the XML has been parsed: "x?a=1&amp;b=2" becomes
// "x?a=1&b=2".
std::string LinkEGov(const std::string& link) { return StringReplace(link, "&amp;", "&"); }

}  // namespace

// Gives one pair for each entry of kPrefixosEGov, in that order.
std::vector<std::pair<std::string, std::string>> NameSpacesDadoseGoverneISS(const TZUReNFSeXProvider& AProvedor) {
  const TConfigWebServices& w = AProvedor.ConfigWebServices();
  // Environment code 2 takes the homologation table and any other code the production one, the
  // same test PrepararCancelarNFSe uses for its flag.
  const TWebserviceInfo& info =
      AProvedor.Owner()->Configuracoes().WebServices().AmbienteCodigo() == 2 ? w.Homologacao() : w.Producao();
  std::vector<std::pair<std::string, std::string>> r;
  for (const char* prefixo : kPrefixosEGov) {
    const auto i = info.NameSpacesNomeados.find(prefixo);
    // A prefix the table lacks keeps its place with an empty namespace, so a caller sees which one
    // is missing instead of a shorter list.
    r.emplace_back(prefixo, i == info.NameSpacesNomeados.end() ? std::string() : i->second);
  }
  return r;
}

// Built on the first call and shared by all later ones, so nothing that depends on a city or an
// environment may be stored here; such values stay as placeholders in braces.
const TServicoWSNFSe& ServicoeGoverneISS() {
  using M = TMetodo;
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:tem=\"{NameSpace}\""};
    // No published schema or table gives the service's or the data contracts' namespaces: the
    // city's table must, or nothing is sent.
    r.ExigeNameSpace = true;
    // For "eis1" this declares xmlns:eis1="{NameSpace.eis1}" and lists "eis1" among the required
    // names. Both come from the same array, so a prefix cannot be declared without also being
    // required.
    for (const char* prefixo : kPrefixosEGov) {
      r.NameSpaces.push_back(std::string("xmlns:") + prefixo + "=\"{NameSpace." + prefixo + "}\"");
      r.NameSpacesNomeadosExigidos.emplace_back(prefixo);
    }
    // The methods listed must match Oferecidas in Configuracao, which announces the same five.
    r.Operacoes = {
        OperacaoEGov(M::tmRecepcionar, "EmitirEmLote"), OperacaoEGov(M::tmGerar, "Emitir"),
        OperacaoEGov(M::tmConsultarLote, "ConsultarLote"), OperacaoEGov(M::tmConsultarNFSePorRps, "Consultar"),
        OperacaoEGov(M::tmCancelarNFSe, "Cancelar"),
    };
    // ErroEGov is plugged in here so that an answer which is plain text reaches the handlers in
    // the shape of a failed result, under the root "a" they test for.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverPrefixosDesnecessarios,
                           &RetornoAparadoNFSe, &TextoComoGrupoNFSe<&ErroEGov>};
    return r;
  }();
  return s;
}

TZUReNFSeProvidereGoverneISS::TZUReNFSeProvidereGoverneISS(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProvidereGoverneISS::~TZUReNFSeProvidereGoverneISS() = default;

// The base settings are applied first, so that the values below replace them.
void TZUReNFSeProvidereGoverneISS::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  g.Identificador.clear();
  // The batch is the default way of sending; GerarMsgDadosEmitir and TratarRetornoEmitir both
  // branch on this mode.
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaNFSe = false;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerChaveAcesso = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.EnviarUnitario = d.ConsultarLote = d.ConsultarRps = d.CancelarNfse = true;
  using M = TMetodo;
  // Kept in step with the flags above and with the operations of ServicoeGoverneISS: a new
  // operation needs an entry in all three places.
  g.Oferecidas = {M::tmRecepcionar, M::tmGerar, M::tmConsultarLote, M::tmConsultarNFSePorRps, M::tmCancelarNFSe};
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  SetXmlNameSpace("");
  TConfigMsgDados& m = ConfigMsgDados();
  m.Prefixo = "eis";
  m.UsarNumLoteConsLote = true;
  ConfigSchemas().Validar = false;
  // Configuring again forgets the last batch, so a query made afterwards depends on the NumeroLote
  // its caller gives.
  FPCodigoLote.clear();
}

// Opens the two queries and the cancellation. The batch cannot use it, because there the key
// belongs to the "eis1" contract.
std::string TZUReNFSeProvidereGoverneISS::Chave() const {
  return TElementoXml("eis:ChaveAutenticacao").Texto(Owner()->Configuracoes().Geral().Emitente().WSChaveAcesso);
}

// The local name "NotaFiscal" given here is what GerarMsgDadosEmitir looks for when it collects
// the notes of a batch; the two must change together.
std::string TZUReNFSeProvidereGoverneISS::PrepararRpsParaLote(const std::string& xml) {
  return ComRaizSemAtributos(xml, "eis:NotaFiscal");
}

// A single note goes out as prepared. For a batch, the notes in Params.Xml are regrouped under
// "eis:Notas", after the company's key and contact e-mail.
void TZUReNFSeProvidereGoverneISS::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  if (R.ModoEnvio != TmodoEnvio::meLoteAssincrono) {
    R.ArquivoEnvio = Params.Xml;
    return;
  }
  // Each note of the batch is renamed in its tree, its content left as written. The notes come
  // without their declarations, which the envelope makes: the wrapper declares the prefixes only
  // so that they parse, and no declaration of it is written out.
  std::string notas;
  TZUReXmlDocument doc;
  doc.LoadFromXml("<lote xmlns:eis=\"urn:lote:eis\" xmlns:eis1=\"urn:lote:eis1\" xmlns:eis2=\"urn:lote:eis2\">" +
                  Params.Xml + "</lote>");
  // A note <eis:NotaFiscal>X</eis:NotaFiscal> becomes
  // <eis1:NotaFiscalLoteDTO>X</eis1:NotaFiscalLoteDTO>; children of any other local name are left
  // out of the batch.
  for (const TZUReXmlNode* nota : doc.Root()->Childrens())
    if (nota->LocalName() == "NotaFiscal") notas += "<eis1:NotaFiscalLoteDTO>" + nota->InnerXml() + "</eis1:NotaFiscalLoteDTO>";
  const auto& e = Owner()->Configuracoes().Geral().Emitente();
  // "eis1:Notas" inside "eis:Notas" is intended nesting: the outer element is the request's
  // member, the inner one the list of notes.
  R.ArquivoEnvio = TElementoXml("eis:Notas")
                       .Xml(TElementoXml("eis1:ChaveAutenticacao").Texto(e.WSChaveAcesso) +
                            TElementoXml("eis1:EmailContato").Texto(e.DadosEmitente.Email) +
                            TElementoXml("eis1:Notas").Xml(notas));
}

void TZUReNFSeProvidereGoverneISS::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                       const std::string& AListTag, const std::string& AMessageTag) {
  if (!ANode) return;
  // The calls in this class pass an empty list tag, so the messages are sought directly among the
  // children of ANode.
  const TZUReXmlNode* lista = AListTag.empty() ? nullptr : ANode->Childrens().FindAnyNs(AListTag);
  if (!lista) lista = ANode;
  // Under the clean-up's root "a" the element is called "Resultado" whatever the operation, so the
  // caller's tag is replaced.
  const std::string tag = ANode->Name() == "a" ? std::string(kResultadoTextoEGov) : AMessageTag;
  for (const TZUReXmlNode* m : lista->Childrens()) {
    if (m->LocalName() != tag) continue;
    const std::string mensagem = ObterTextoFilho(m, "Mensagem");
    // Only the exact text "false" counts as success; an empty "Erro" is treated as an error, so an
    // incomplete result is not taken for a good one.
    if (ObterTextoFilho(m, "Erro") != "false") {
      std::string texto = ObterTextoFilho(m, "MensagemErro");
      if (texto.empty()) texto = mensagem;
      if (texto.empty()) texto = "Ocorreu um erro, sem retorno do provedor";
      R.Erros.New()->Descricao = texto;
    } else if (!mensagem.empty()) {
      // For a batch this alert is more than information: TratarRetornoEmitir takes the batch's
      // code from the first one.
      R.Alertas.New()->Descricao = mensagem;
    }
  }
}

void TZUReNFSeProvidereGoverneISS::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  // Cleared before the answer is read, so that a failed send does not leave the code of an earlier
  // batch for the next query.
  FPCodigoLote.clear();
  LerRetorno(R, [&] {
    LerRespostaEGov(R, [&](const TZUReXmlNode* raiz) {
      const std::string tag = R.ModoEnvio == TmodoEnvio::meLoteAssincrono ? "EmitirEmLoteResult" : "EmitirResult";
      LerMensagensRetorno(raiz, R, "", tag);
      // Decided once the messages are in, since an error among them is what makes the send fail.
      R.Sucesso = R.Erros.Count() == 0;
      if (R.Alertas.Count() > 0) {
        // The system names the batch's code at the end of its first message.
        const std::string& texto = R.Alertas.Items(0)->Descricao;
        // Only digits in the last 20 characters count, which keeps out numbers earlier in the
        // sentence: "Lote 7 recebido. Codigo: 12345" is cut to "ebido. Codigo: 12345" and gives
        // 12345. A shorter message is searched whole.
        const std::string codigo = OnlyNumbers(texto.size() > 20 ? texto.substr(texto.size() - 20) : texto);
        R.NumeroLote = codigo;
        FPCodigoLote = codigo;
      }
      const TZUReXmlNode* resultado = ResultadoEGov(raiz, tag);
      if (!resultado) return;
      // Each generated note gets its own summary, while the response's single fields are
      // overwritten and end up with the last note.
      for (const TZUReXmlNode* nota : resultado->Childrens()) {
        if (nota->LocalName() != "NotaFiscalGerada") continue;
        R.NumeroNota = ObterTextoFilho(nota, "Numero");
        R.CodigoVerificacao = ObterTextoFilho(nota, "Autenticador");
        R.Link = LinkEGov(ObterTextoFilho(nota, "Link"));
        TNFSeResumoCollectionItem& s = *R.Resumos.New();
        s.NumeroNota = R.NumeroNota;
        s.CodigoVerificacao = R.CodigoVerificacao;
        s.Link = R.Link;
      }
    });
  });
}

// Serves both queries, whose answers differ only in the names passed in: the result element, the
// item, and the item's code and link.
void TZUReNFSeProvidereGoverneISS::LerNotasGeradas(TNFSeWebserviceResponse& R, const std::string& AResultado,
                                                   const std::string& AItem, const std::string& ACodigo,
                                                   const std::string& ALink) {
  LerRetorno(R, [&] {
    LerRespostaEGov(R, [&](const TZUReXmlNode* raiz) {
      LerMensagensRetorno(raiz, R, "", AResultado);
      R.Sucesso = R.Erros.Count() == 0;
      const TZUReXmlNode* resultado = ResultadoEGov(raiz, AResultado);
      const TZUReXmlNode* notas = resultado ? resultado->Childrens().FindAnyNs("NotasGeradas") : nullptr;
      // An answer without "NotasGeradas" ends here with its messages already recorded.
      if (!notas) return;
      for (const TZUReXmlNode* nota : notas->Childrens()) {
        if (nota->LocalName() != AItem) continue;
        // An item's error does not skip the item: its number, code and link are still read and
        // summarised, so the summaries match the items one for one.
        const std::string erro = ObterTextoFilho(nota, "MensagemErro");
        if (!erro.empty()) R.Erros.New()->Descricao = erro;
        R.NumeroNota = ObterTextoFilho(nota, "Numero");
        R.CodigoVerificacao = ObterTextoFilho(nota, ACodigo);
        R.Link = LinkEGov(ObterTextoFilho(nota, ALink));
        TNFSeResumoCollectionItem& s = *R.Resumos.New();
        s.NumeroNota = R.NumeroNota;
        s.CodigoVerificacao = R.CodigoVerificacao;
        s.Link = R.Link;
      }
    });
  });
}

void TZUReNFSeProvidereGoverneISS::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // The code remembered from the last send wins over the caller's NumeroLote, which counts only
  // when none is remembered. With neither, an error is added and no request is built.
  const std::string codigo = FPCodigoLote.empty() ? R.NumeroLote : FPCodigoLote;
  if (codigo.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  R.ArquivoEnvio = Chave() + TElementoXml("eis:CodigoLote").Texto(codigo);
}

void TZUReNFSeProvidereGoverneISS::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // Errors of single notes also land in R.Erros, so a batch with one refused note keeps its code
  // and can be queried again.
  LerNotasGeradas(R, "ConsultarLoteResult", "NotaFiscalLoteGeradaDTO", "Autenticador", "Link");
  // The code serves until a consultation of the batch has been answered without errors.
  if (R.Erros.Count() == 0) FPCodigoLote.clear();
}

void TZUReNFSeProvidereGoverneISS::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  // The RPS number is sent as the receipt number; the series takes no part in this query.
  R.ArquivoEnvio = Chave() + TElementoXml("eis:NumeroReciboUnico").Texto(R.NumeroRps);
}

void TZUReNFSeProvidereGoverneISS::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The same data as in the batch query, but here the code is called "CodigoAutenticidade" and the
  // link "LinkNFE".
  LerNotasGeradas(R, "ConsultarResult", "NotaFiscalConsultaDTO", "CodigoAutenticidade", "LinkNFE");
}

void TZUReNFSeProvidereGoverneISS::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  if (R.InfCancelamento.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // The environment also travels inside the request, as "true" for homologation, and must agree
  // with the table chosen in NameSpacesDadoseGoverneISS.
  const bool homologacao = Owner()->Configuracoes().WebServices().AmbienteCodigo() == 2;
  R.ArquivoEnvio = Chave() + TElementoXml("eis:Homologacao").Texto(homologacao ? "true" : "false") +
                   TElementoXml("eis:NumeroNota").Texto(R.InfCancelamento.NumeroNFSe);
}

// A cancellation's answer is read for its messages alone; success means that none of them was an
// error.
void TZUReNFSeProvidereGoverneISS::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    LerRespostaEGov(R, [&](const TZUReXmlNode* raiz) {
      LerMensagensRetorno(raiz, R, "", "CancelarResult");
      R.Sucesso = R.Erros.Count() == 0;
    });
  });
}

}  // namespace tarvo::nfse
