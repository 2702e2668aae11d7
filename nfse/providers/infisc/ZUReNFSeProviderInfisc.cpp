/*
 * Builds the XML requests sent to the Infisc service, reads its answers back into the response
 * objects, and sets the SOAP envelope and provider options for layouts 1.0 and 1.1. A request
 * method checks its input and either adds an error or wraps its fields through Pedido. The answer
 * methods parse with LerResposta, then take situation, messages and notes from the node found. The
 * document's "sit" is the thread through all of it: it sorts messages into alerts or errors and
 * decides whether a note in a lot is kept. The 1.1 class changes configuration only, so both
 * layouts share these builders and readers.
 */
#include "nfse/providers/infisc/ZUReNFSeProviderInfisc.h"

#include <exception>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/infisc/NFSeR_Infisc.h"
#include "nfse/providers/infisc/NFSeW_Infisc.h"

namespace tarvo::nfse {

namespace {

// Describes one SOAP call. The name in resposta is the same answer element that the matching
// Tratar method hands to LerResposta, so a change to one needs the other.
TOperacaoWSNFSe OperacaoInfisc(TMetodo metodo, const std::string& elemento, const std::string& resposta) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  // The system takes an empty action.
  o.SoapAction = "";
  o.Elemento = elemento;
  o.Dados = TDadosMsgNFSe::dmXml;
  o.TagsRetorno = {resposta};
  return o;
}

// The first element of the name, the node itself or below it, in document order.
const TZUReXmlNode* ElementoInfisc(const TZUReXmlNode* no, const std::string& nome) {
  if (!no) return nullptr;
  // LocalName leaves out the prefix, so "ns:confirmaLote" is found as "confirmaLote". The node is
  // tested before its children, which lets the answer be the document's root or lie below wrapper
  // elements.
  if (no->NodeType() == TZUReXmlNodeType::ntElement && no->LocalName() == nome) return no;
  for (const TZUReXmlNode* f : no->Childrens())
    if (const TZUReXmlNode* r = ElementoInfisc(f, nome)) return r;
  return nullptr;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const TServicoWSNFSe& ServicoInfisc() {
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    // The request elements and the messages are of no prefix: they take the envelope's default
    // namespace, the system's, which no published schema gives and only the city's table names.
    r.NameSpaces = {"xmlns=\"{NameSpace}\""};
    r.ExigeNameSpace = true;
    // Each entry pairs the method with its SOAP request element and its answer element. The
    // request element is the outer wrapper: the message built by Pedido has its own root, as
    // envioLote for enviarLoteNotasRequest. These are the same five methods that Configuracao
    // lists in Oferecidas, and the two lists have to stay in step.
    r.Operacoes = {OperacaoInfisc(M::tmRecepcionar, "enviarLoteNotasRequest", "confirmaLote"),
                   OperacaoInfisc(M::tmConsultarLote, "obterCriticaLoteRequest", "resultadoLote"),
                   OperacaoInfisc(M::tmConsultarNFSePorFaixa, "obterLoteNotaFiscalRequest", "resPedidoLoteNFSe"),
                   OperacaoInfisc(M::tmConsultarNFSePorChave, "obterNotaFiscalRequest", "resPedidoNFSe"),
                   OperacaoInfisc(M::tmCancelarNFSe, "cancelarNotaFiscalRequest", "resCancelaNFSe")};
    // Infisc returns its document escaped inside the answer, declared and indented.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao};
    return r;
  }();
  return s;
}

TZUReNFSeProviderInfisc::~TZUReNFSeProviderInfisc() = default;
TZUReNFSeProviderInfisc101::~TZUReNFSeProviderInfisc101() = default;

// The provider table entry is not used, because the settings come from Configuracao. The owner is
// later reached through FAOwner and so has to outlive the provider.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderInfisc::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderInfisc>(AOwner);
}

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderInfisc101::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderInfisc101>(AOwner);
}

void TZUReNFSeProviderInfisc::Configuracao() {
  // The inherited settings come first, so that the assignments below override them.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.QuebradeLinha = ";";
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaLote = true;
  g.ConsultaSitLote = false;
  g.ConsultaPorFaixa = true;
  g.DetalharServico = true;
  // Clears whatever was switched on before, so that only the five services named next remain.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& s = g.ServicosDisponibilizados;
  s.EnviarLoteAssincrono = s.ConsultarLote = s.ConsultarFaixaNfse = s.ConsultarNfseChave = s.CancelarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionar, M::tmConsultarLote, M::tmConsultarNFSePorFaixa, M::tmConsultarNFSePorChave,
                  M::tmCancelarNFSe};
  TConfigWebServices& w = ConfigWebServices();
  w.VersaoDados = "1.00";
  w.VersaoAtrib = "1.0";
  // AtributoVersao joins this name and VersaoAtrib into the attribute of every request root, here
  // versao="1.0".
  w.AtribVerLote = "versao";
  // The status query goes by the lot's number, which is why PrepararConsultarLoteRps refuses to
  // run without one.
  ConfigMsgDados().UsarNumLoteConsLote = true;
  // The published schema declares no namespace, while the messages travel under the system's:
  // the requests are checked by the tests, not before each call.
  ConfigSchemas().Validar = false;
}

void TZUReNFSeProviderInfisc101::Configuracao() {
  // Everything set for 1.0 holds for 1.1 too, unless it is changed below; this call must stay
  // first or it would undo those changes.
  TZUReNFSeProviderInfisc::Configuracao();
  TConfigAssinar& a = ConfigAssinar();
  a.LoteRps = a.ConsultarLote = a.ConsultarNFSePorFaixa = a.ConsultarNFSePorChave = a.CancelarNFSe = true;
  // The signature covers the whole request: its reference names no element.
  a.IncluirURI = false;
  ConfigWebServices().VersaoDados = "1.1";
  TConfigMsgDados& m = ConfigMsgDados();
  // Gives the document and its inner element one name, since these requests have no separate inner
  // element. The names repeat the roots passed to Pedido and must match them.
  auto nomear = [](TDocElement& e, const char* nome) { e.InfElemento = e.DocElemento = nome; };
  nomear(m.LoteRps, "envioLote");
  nomear(m.ConsultarLote, "pedidoStatusLote");
  nomear(m.ConsultarNFSePorFaixa, "pedidoLoteNFSe");
  nomear(m.ConsultarNFSePorChave, "pedidoNFSe");
  nomear(m.CancelarNFSe, "pedCancelaNFSe");
}

// Any value other than snSim is written as "N".
std::string TZUReNFSeProviderInfisc::SimNaoToStr(TnfseSimNao t) { return t == TnfseSimNao::snSim ? "S" : "N"; }

TnfseSimNao TZUReNFSeProviderInfisc::StrToSimNao(bool& ok, const std::string& s) {
  const std::string u = UpperCase(s);
  // Case is ignored: "s" gives snSim with ok true. An empty or unknown text such as "X" gives
  // snNao with ok false, so the caller must look at ok to tell it from a real "N".
  ok = u == "S" || u == "N";
  return u == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
}

std::string TZUReNFSeProviderInfisc::PrepararRpsParaLote(const std::string& xml) {
  return ComRaizSemAtributos(xml, "NFS-e");
}

std::string TZUReNFSeProviderInfisc::AtributoVersao() const {
  const TConfigWebServices& w = ConfigWebServices();
  // The leading blank lets the result follow the element's name directly, as in <envioLote
  // versao="1.0">.
  return " " + w.AtribVerLote + "=\"" + EscaparValorXml(w.VersaoAtrib) + "\"";
}

std::string TZUReNFSeProviderInfisc::Pedido(const std::string& ARaiz, const std::string& AConteudo) const {
  // The CNPJ is the configured issuer's, not one taken from a note, and is reduced to digits:
  // "12.345.678/0001-95" becomes 12345678000195. AConteudo is inserted as it stands, so callers
  // must pass finished XML.
  const std::string cnpj = OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().CNPJ);
  return "<" + ARaiz + AtributoVersao() + ">" + TElementoXml("CNPJ").Texto(cnpj) + AConteudo + "</" + ARaiz + ">";
}

// -- The batch --------------------------------------------------------------------------------

void TZUReNFSeProviderInfisc::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  P.Versao = AtributoVersao();
  // A blank, not "T", between the date and the time: the system's form.
  R.ArquivoEnvio =
      Pedido("envioLote", TElementoXml("dhTrans").Texto(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now())) + P.Xml);
}

// The node returned belongs to Documento, which the caller therefore declares and keeps alive
// while reading. On null the reason is already in R.Erros, so callers just stop or pass the null
// on.
const TZUReXmlNode* TZUReNFSeProviderInfisc::LerResposta(TZUReXmlDocument& Documento, TNFSeWebserviceResponse& R,
                                                         const std::string& AElemento) {
  if (!TextoEhXml(R.ArquivoRetorno)) {
    // A page or a line of text instead of an answer: its words are the error.
    R.Erros.New()->Descricao = Trim(R.ArquivoRetorno);
    return nullptr;
  }
  Documento.LoadFromXml(R.ArquivoRetorno);
  const TZUReXmlNode* raiz = Documento.Root();
  if (!raiz) {
    AdicionarMensagem(R.Erros, X201);
    return nullptr;
  }
  if (const TZUReXmlNode* resposta = ElementoInfisc(raiz, AElemento)) return resposta;
  // No answer element: the service sent nothing, or only its words.
  const std::string texto = Trim(raiz->Content());
  // Text found under the root is reported in the service's own words; the general message is used
  // only when there is none.
  if (texto.empty())
    AdicionarMensagem(R.Erros, X201);
  else
    R.Erros.New()->Descricao = texto;
  return nullptr;
}

void TZUReNFSeProviderInfisc::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    // A null answer needs no test here, because LerLote and LerMensagensRetorno both return at
    // once on null.
    const TZUReXmlNode* resposta = LerResposta(doc, R, "confirmaLote");
    LerLote(resposta, R);
    LerMensagensRetorno(resposta, R, "motivos", "mot");
  });
}

void TZUReNFSeProviderInfisc::LerLote(const TZUReXmlNode* AResposta, TNFSeWebserviceResponse& R) {
  if (!AResposta) return;
  // The code the system gave the lot replaces the number sent: the status query asks by it.
  const std::string lote = ObterTextoFilho(AResposta, "cLote");
  // An answer without cLote leaves the number that was sent in place.
  if (!lote.empty()) R.NumeroLote = lote;
  R.Data = ObterDataHoraFilho(AResposta, "dhRecbto");
  R.Situacao = ObterTextoFilho(AResposta, "sit");
}

// -- Messages ---------------------------------------------------------------------------------

void TZUReNFSeProviderInfisc::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  if (!ANode) return;
  // Each answer, and each NFS-e in it, is judged by its own situation, never by an earlier one.
  const bool alerta = ObterTextoFilho(ANode, "sit") == SituacaoSucesso;
  const TZUReXmlNode* lista = ObterFilho(ANode, AListTag);
  // Without the list element the messages are looked for directly under the node.
  if (!lista) lista = ANode;
  for (const TZUReXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    // The text may sit in a further element of the same name inside the item, or be the item's own
    // content. The inner one is tried first, and an item blank in both adds no message.
    std::string texto = Trim(ObterTextoFilho(item, AMessageTag));
    if (texto.empty()) texto = Trim(item->Content());
    if (texto.empty()) continue;
    (alerta ? R.Alertas : R.Erros).New()->Descricao = texto;
  }
}

// -- The lot's status -------------------------------------------------------------------------

void TZUReNFSeProviderInfisc::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // With no number there is nothing to ask by: the error is added and no request is built.
  if (R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  R.ArquivoEnvio = Pedido("pedidoStatusLote", TElementoXml("cLote").Texto(R.NumeroLote));
}

// The pointers belong to the parsed document and are valid only as long as it is. AResposta must
// not be null; callers return before this when it is.
std::vector<const TZUReXmlNode*> TZUReNFSeProviderInfisc::NotasDaResposta(const TZUReXmlNode* AResposta) {
  std::vector<const TZUReXmlNode*> r;
  for (const char* nome : {"NFS-e", "NFSe"}) {
    for (const TZUReXmlNode* n : AResposta->Childrens().FindAllAnyNs(nome)) r.push_back(n);
    // The second spelling is tried only when the first found nothing, so the two are never mixed
    // in one result.
    if (!r.empty()) break;
  }
  return r;
}

bool TZUReNFSeProviderInfisc::GuardarNota(const TZUReXmlNode* ANota, TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* inf = ObterFilho(ANota, "infNFSe");
  const TZUReXmlNode* id = inf ? ObterFilho(inf, "Id") : nullptr;
  // The key only serves to name the note in the error texts. Its blank is added with it, so a
  // missing key leaves no double space.
  const std::string chave = ObterTextoFilho(ANota, "chvAcessoNFSe");
  const std::string nome = chave.empty() ? std::string() : " " + chave;
  // The note's number is read from Id to find its counterpart in the list, so a note without Id
  // cannot be matched.
  if (!id) {
    R.Erros.New()->Descricao = "NFS-e" + nome + " retornada sem infNFSe/Id: não foi lida.";
    return false;
  }
  // The exception is caught for each note, which lets the caller's loop go on to the next one.
  try {
    TNotasFiscais& notas = FAOwner->NotasFiscais();
    // The search by number offers the note already in the list, if there is one, as the target for
    // the returned XML. Saving happens only when loading gives a note back.
    if (TNotaFiscal* n = CarregarXmlNfse(notas.FindByNFSe(ObterTextoFilho(id, "nNFS-e")), ANota->OuterXml(), R))
      SalvarXmlNfse(*n);
  } catch (const std::exception& e) {
    R.Erros.New()->Descricao = "NFS-e" + nome + " retornada não pôde ser lida: " + e.what();
    return false;
  }
  return true;
}

void TZUReNFSeProviderInfisc::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* resposta = LerResposta(doc, R, "resultadoLote");
    if (!resposta) return;
    // resultadoLote (SchemaCaxias-NFSe.xsd) has no messages of its own: each NFS-e carries its
    // motivos, and only those are read.
    LerLote(resposta, R);
    const std::vector<const TZUReXmlNode*> notas = NotasDaResposta(resposta);
    if (notas.empty()) {
      // The "nothing found" message is added only if no other error explains the empty answer.
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (const TZUReXmlNode* nota : notas) {
      R.idNota = ObterTextoFilho(nota, "chvAcessoNFSe");
      // This replaces the lot's situation read by LerLote. After the loop R.idNota and R.Situacao
      // hold those of the last note, so the result of each note has to be taken from R.Resumos.
      R.Situacao = ObterTextoFilho(nota, "sit");
      TNFSeResumoCollectionItem& resumo = *R.Resumos.New();
      resumo.ChaveDFe = R.idNota;
      resumo.Situacao = R.Situacao;
      LerMensagensRetorno(nota, R, "motivos", "mot");
      // Only an NFS-e the system issued is kept: the emission of its note is then confirmed.
      if (R.Situacao == SituacaoSucesso && ObterFilho(nota, "infNFSe")) GuardarNota(nota, R);
    }
  });
}

// -- The queries ------------------------------------------------------------------------------

void TZUReNFSeProviderInfisc::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  using E = TElementoXml;
  auto data = [](const char* tag, TDateTime d) { return E(tag).Texto(FormatDateTime("yyyy-mm-dd", d)); };
  const std::string numeros = E("notaInicial").Texto(i.NumeroIniNFSe) + E("notaFinal").Texto(i.NumeroFinNFSe);
  std::string filtro;
  // In 1.1 both number elements go in whatever they hold, and each date is added only if given. In
  // 1.0 it is one or the other: numbers 100 and 150 make the filter and the dates are ignored,
  // while 100 alone is dropped and the period becomes required.
  if (ConfigGeral().Versao == TVersaoNFSe::ve101) {
    filtro = numeros;
    if (i.DataInicial != 0) filtro += data("emissaoInicial", i.DataInicial);
    if (i.DataFinal != 0) filtro += data("emissaoFinal", i.DataFinal);
  } else if (!i.NumeroIniNFSe.empty() && !i.NumeroFinNFSe.empty()) {
    filtro = numeros;
  } else {
    // Without both numbers the period is the query: a date not given would ask for 1899.
    if (i.DataInicial == 0) AdicionarMensagem(R.Erros, X115);
    if (i.DataFinal == 0) AdicionarMensagem(R.Erros, X116);
    // Both dates are tested before leaving, so a query missing both reports both at once.
    if (R.Erros.Count() > 0) return;
    filtro = data("emissaoInicial", i.DataInicial) + data("emissaoFinal", i.DataFinal);
  }
  // The series narrows either kind of filter and comes after it.
  if (!i.SerieNFSe.empty()) filtro += E("serieNotaFiscal").Texto(i.SerieNFSe);
  // The same response type serves the queries by range and by key, so the method is stated here;
  // it is set only once the input has passed.
  R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  R.ArquivoEnvio = Pedido("pedidoLoteNFSe", filtro);
}

// Shared by the queries by range and by key, which differ only in the answer element. Unlike the
// lot's status, messages are read from the answer as a whole and every note is handed to
// GuardarNota, whatever its situation.
void TZUReNFSeProviderInfisc::LerNotasConsultadas(TNFSeConsultaNFSeResponse& R, const std::string& AElemento) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* resposta = LerResposta(doc, R, AElemento);
    if (!resposta) return;
    LerMensagensRetorno(resposta, R, "motivos", "mot");
    const std::vector<const TZUReXmlNode*> notas = NotasDaResposta(resposta);
    if (notas.empty()) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    // One NFS-e that cannot be read is its own error: the others are stored all the same.
    for (const TZUReXmlNode* nota : notas) GuardarNota(nota, R);
  });
}

void TZUReNFSeProviderInfisc::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  LerNotasConsultadas(R, "resPedidoLoteNFSe");
}

void TZUReNFSeProviderInfisc::PrepararConsultarNFSeporChave(TNFSeConsultaNFSeResponse& R) {
  const std::string& chave = R.InfConsultaNFSe.ChaveNFSe;
  if (chave.empty()) {
    AdicionarMensagem(R.Erros, X118);
    return;
  }
  R.Metodo = TMetodo::tmConsultarNFSePorChave;
  // The request spells the key's element with a hyphen, chvAcessoNFS-e, while the answers are read
  // by chvAcessoNFSe.
  R.ArquivoEnvio = Pedido("pedidoNFSe", TElementoXml("chvAcessoNFS-e").Texto(chave));
}

void TZUReNFSeProviderInfisc::TratarRetornoConsultarNFSeporChave(TNFSeConsultaNFSeResponse& R) {
  LerNotasConsultadas(R, "resPedidoNFSe");
}

// -- The cancellation -------------------------------------------------------------------------

void TZUReNFSeProviderInfisc::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& i = R.InfCancelamento;
  // The key is tested before the code, and the first one missing ends the method, so a single
  // error is added at a time.
  if (i.ChaveNFSe.empty()) {
    AdicionarMensagem(R.Erros, X118);
    return;
  }
  if (i.CodCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X109);
    return;
  }
  // The system's motivo is the cancellation's code, not its reason's text.
  using E = TElementoXml;
  R.ArquivoEnvio = Pedido("pedCancelaNFSe", E("chvAcessoNFS-e").Texto(i.ChaveNFSe) + E("motivo").Texto(i.CodCancelamento));
}

void TZUReNFSeProviderInfisc::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* resposta = LerResposta(doc, R, "resCancelaNFSe");
    if (!resposta) return;
    LerMensagensRetorno(resposta, R, "motivos", "mot");
    // The time the system received the request is taken as the cancellation's date. It is filled
    // in for a refused request too, so the situation, not the date, tells whether the note was
    // cancelled.
    R.DataCanc = ObterDataHoraFilho(resposta, "dhRecbto");
    R.Protocolo = ObterTextoFilho(resposta, "nProt");
    R.Situacao = ObterTextoFilho(resposta, "sit");
    // RetCancelamento repeats the date and situation just read, so these copies have to come after
    // them.
    R.RetCancelamento.DataHora = R.DataCanc;
    R.RetCancelamento.Situacao = R.Situacao;
    if (R.Situacao == SituacaoSucesso) R.DescSituacao = "NFS-e Cancelada";
  });
}

}  // namespace tarvo::nfse
