/*
 * Describes the SmarAPD webservice as data and moves each call between the note model and XML.
 * ServicoSmarAPD gives the operations, their parameters and the cleaning steps of an answer, while
 * Configuracao says which services are on, what is signed and how the elements are named. Each
 * Preparar or Gerar method fills ArquivoEnvio, or adds an error and leaves it as it was when a
 * required value is missing. Each Tratar method goes through LerRespostaSmarAPD, which parses the
 * cleaned answer and collects its messages before the method's own reader runs. The receipt an
 * issue stores in Protocolo is what the batch query later sends.
 */
#include "nfse/providers/smarapd/ZUReNFSeProviderSmarAPD.h"

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/smarapd/NFSeR_SmarAPD.h"
#include "nfse/providers/smarapd/NFSeW_SmarAPD.h"

namespace tarvo::nfse {

namespace {

// The value goes in as text through Texto; markup that is already built goes through Xml instead,
// as the batch query and the cancellation do with their outer element.
std::string ElementoSmarAPD(const std::string& nome, const std::string& valor) {
  return TElementoXml(nome).Texto(valor);
}

// A text that is no XML (an error page's words) as the one error of an answer, under the root
// "a" that the answer extraction takes as it stands.
std::string ErroSmarAPD(const std::string& texto) {
  // The "Erro:" written here is the mark LerMensagensRetorno searches for, so a plain-text answer
  // ends up in R.Erros like an error of the system's own. Changing one without the other would
  // lose the message.
  return ElementoSmarAPD("return", "Erro: " + texto);
}

// The system's validation errors name an element as "tag &lt;name&gt;" in a text that is not
// escaped again: undone with the rest of the answer, that name would become an unclosed
// element. It is written "tag [name]", and only the "&gt;" closing that name changes.
std::string TagEscapadaComoColchetesSmarAPD(const std::string& ARetorno) {
  static constexpr std::string_view kTag = "tag &lt;";
  static constexpr std::string_view kFim = "&gt;";
  std::string r = ARetorno;
  // For example "tag &lt;cpf&gt;" becomes "tag [cpf]".
  for (std::size_t p = r.find(kTag); p != std::string::npos; p = r.find(kTag, p)) {
    r.replace(p, kTag.size(), "tag [");
    // Steps over the five characters of "tag [", so the search for the closing mark, and the next
    // round of the loop, start at the name itself.
    p += 5;
    const std::size_t f = r.find(kFim, p);
    // Only a name closes it: a "&gt;" past the next markup or blank belongs to something else.
    if (f == std::string::npos || r.find_first_of("<& \t", p) < f) continue;
    r.replace(f, kFim.size(), "]");
  }
  return r;
}

// The answer's message comes escaped inside "return": that layer is undone once, so what the
// message itself escapes (a "<" or a numeric reference in a description) stays text.
std::vector<TPassoRetornoNFSe> TratamentoSmarAPD() {
  // The order matters: the tag names must be bracketed before the escaped layer is undone, since
  // afterwards "&lt;" would no longer be there to find. The step that wraps a plain text as an
  // error stands last, when the other steps have already had the text.
  return {&PaginaHtmlComoTextoNFSe,       &ExtrairBodyNFSe,
          &RemoverCaracteresDesnecessarios, &TagEscapadaComoColchetesSmarAPD, &DecodificarRetornoEscapadoNFSe,
          &ExcluirDeclaracaoRetornoNFSe,  &RemoverIdentacao,
          &EscaparEComercialSoltoNFSe,    &TextoComoGrupoNFSe<&ErroSmarAPD>};
}

// Every parameter is sent as text (dmTexto); only its element name and the source of its value
// differ.
TParametroWSNFSe ParametroSmarAPD(const std::string& elemento, TFonteValorNFSe fonte) {
  return {elemento, ValorDeNFSe(fonte), TDadosMsgNFSe::dmTexto, {}};
}

TOperacaoWSNFSe OperacaoSmarAPD(TMetodo metodo, const std::string& nome, std::vector<TParametroWSNFSe> parametros) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  // The element declares the system's namespace itself; the envelope declares nothing more.
  o.Elemento = "sil:" + nome + " xmlns:sil=\"{XMLNameSpace}\"";
  o.Parametros = std::move(parametros);
  return o;
}

}  // namespace

// The table is built on the first call and kept for the rest of the program, so the reference
// returned stays valid and later calls give the same object.
const TServicoWSNFSe& ServicoSmarAPD() {
  using M = TMetodo;
  using F = TFonteValorNFSe;
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    // No source gives the system's namespace: a city whose table leaves it empty is refused
    // before anything is built.
    r.ExigeXMLNameSpace = true;
    // User and password digest are declared once and copied into the three operations that
    // identify the user, always as the first two parameters.
    const TParametroWSNFSe usuario = ParametroSmarAPD("cpfUsuario", F::fvWSUser);
    const TParametroWSNFSe senha = ParametroSmarAPD("hashSenha", F::fvWSSenhaHashSHA1);
    r.Operacoes = {
        OperacaoSmarAPD(M::tmRecepcionar, "nfdEntrada", {usuario, senha, ParametroSmarAPD("nfd", F::fvMensagem)}),
        OperacaoSmarAPD(M::tmConsultarLote, "nfdSaida",
                        {usuario, senha, ParametroSmarAPD("inscricaoMunicipal", F::fvInscMun),
                         ParametroSmarAPD("recibo", F::fvMensagem)}),
        // The link query carries its four elements as they are, and no user.
        OperacaoSmarAPD(M::tmConsultarLinkNFSe, "urlNfd", {}),
        OperacaoSmarAPD(M::tmCancelarNFSe, "nfdEntradaCancelar",
                        {usuario, senha, ParametroSmarAPD("nfd", F::fvMensagem)}),
    };
    r.TratamentoRetorno = TratamentoSmarAPD();
    return r;
  }();
  return s;
}

TZUReNFSeProviderSmarAPD::~TZUReNFSeProviderSmarAPD() = default;

// The provider table's row is not used here. The caller owns the provider returned, which gets
// AOwner as a plain pointer and reaches the configuration and the notes through Owner().
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSmarAPD::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSmarAPD>(AOwner);
}

// The base configuration runs first, so that what is set here overrides it. An operation is
// declared in three places that must agree: the flags of ServicosDisponibilizados, the list
// Oferecidas and the operations of ServicoSmarAPD.
void TZUReNFSeProviderSmarAPD::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.Identificador = "id";
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaNFSe = false;
  g.DetalharServico = true;
  g.Autenticacao.RequerLogin = true;
  // Emptied before the four flags are switched on, so no service enabled by the base configuration
  // stays on.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.ConsultarLote = d.ConsultarLinkNfse = d.CancelarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionar, M::tmConsultarLote, M::tmConsultarLinkNFSe, M::tmCancelarNFSe};

  TConfigAssinar& a = ConfigAssinar();
  a.LoteRps = true;
  a.CancelarNFSe = true;
  a.IncluirURI = false;

  TConfigMsgDados& m = ConfigMsgDados();
  // These names must match the XML really built: PrepararRpsParaLote writes the "nfd" element and
  // GerarMsgDadosEmitir puts the "tbnfd" around it.
  m.LoteRps.InfElemento = "nfd";
  m.LoteRps.DocElemento = "tbnfd";
  // The cancellation is the one "nfd" the request carries, and the signature covers it whole.
  m.CancelarNFSe = {"", "nfd", "nfd"};

  SetNomeXSD("***");
  TConfigSchemas& s = ConfigSchemas();
  s.Recepcionar = "WSEntradaNfd.xsd";
  s.ConsultarLote = "WSSaidaNfd.xsd";
  s.CancelarNFSe = "WSEntradaCancelar.xsd";
  s.ConsultarLinkNFSe = "WSUtil.xsd";
  s.Validar = false;
}

// Cuts out what lies between the start tag of "nfd" and the last closing tag, and puts a bare
// "nfd" around it. A prefix and all attributes of the start tag go, not just the namespace; the
// content is kept as it is, prefixes included. Positions are found in a lower-case copy but used
// on the original, which holds only while LowerCase keeps the length of the text. If no complete
// element is found, the text comes back unchanged.
std::string TZUReNFSeProviderSmarAPD::PrepararRpsParaLote(const std::string& xml) {
  const std::string minusculas = LowerCase(xml);
  // The start tag: "<nfd" followed by ">" or a blank, else "<prefix:nfd".
  std::size_t inicio = std::string::npos;
  for (std::size_t p = minusculas.find('<'); p != std::string::npos; p = minusculas.find('<', p + 1)) {
    std::size_t nome = p + 1;
    const std::size_t fimNome = minusculas.find_first_of(" \t\r\n/>", nome);
    if (fimNome == std::string::npos) break;
    // A colon counts as a prefix only inside the tag's name: in "ns2:nfd" the name starts after
    // it, while the colon of a later "xmlns:ns2" lies past fimNome and is ignored.
    const std::size_t dp = minusculas.find(':', nome);
    if (dp != std::string::npos && dp < fimNome) nome = dp + 1;
    if (minusculas.compare(nome, fimNome - nome, "nfd") == 0 && minusculas[p + 1] != '/') {
      inicio = p;
      break;
    }
  }
  if (inicio == std::string::npos) return xml;
  const std::size_t abre = xml.find('>', inicio);
  // The last closing tag of the text is taken as that of "nfd", so nothing may close after it. An
  // empty self-closed "nfd" has no closing tag and is returned as it came.
  std::size_t fecha = minusculas.rfind("</");
  if (abre == std::string::npos || fecha == std::string::npos || fecha < abre) return xml;
  return "<nfd>" + xml.substr(abre + 1, fecha - abre - 1) + "</nfd>";
}

void TZUReNFSeProviderSmarAPD::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  R.ArquivoEnvio = "<tbnfd>" + Params.Xml + "</tbnfd>";
}

// The two tag names are ignored, because the layout has a single place for messages. A "return"
// that carries data has neither the "Erro:" text nor the pair of code and description, and so adds
// nothing. A null node adds nothing either.
void TZUReNFSeProviderSmarAPD::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                   const std::string&, const std::string&) {
  if (!ANode) return;
  for (const TZUReXmlNode* r : ANode->Childrens().FindAllAnyNs("return")) {
    const std::string texto = r->Content();
    if (texto.find("Erro:") != std::string::npos) {
      TNFSeEventoCollectionItem& e = *R.Erros.New();
      e.Descricao = Trim(texto);
      // The text is already the whole error, so the same "return" is not searched for a code as
      // well.
      continue;
    }
    const std::string codigo = ObterTextoFilho(r, "Codigo");
    const std::string descricao = ObterTextoFilho(r, "Descricao");
    if (codigo.empty() || descricao.empty()) continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Codigo = codigo;
    e.Descricao = descricao;
  }
}

// The messages are read before Ler, so they come first in R.Erros, and Ler runs even when they
// held errors. Ler is skipped for a missing root and need not test for it. The document lives only
// inside this step: Ler must copy what it needs and keep no node.
void TZUReNFSeProviderSmarAPD::LerRespostaSmarAPD(TNFSeWebserviceResponse& R,
                                                  const std::function<void(const TZUReXmlNode*)>& Ler) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, R, "return", "");
    if (raiz) Ler(raiz);
  });
}

// The receipt is looked for under "return", "nfd" and "recibo". If any level is missing, as in an
// answer with only an error, Protocolo and Data stay as they were and only the messages tell the
// result.
void TZUReNFSeProviderSmarAPD::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaSmarAPD(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("return");
    const TZUReXmlNode* nfd = retorno ? retorno->Childrens().FindAnyNs("nfd") : nullptr;
    const TZUReXmlNode* recibo = nfd ? nfd->Childrens().FindAnyNs("recibo") : nullptr;
    if (!recibo) return;
    R.Protocolo = ObterTextoFilho(recibo, "codrecibo");
    R.Data = ObterDataHoraFilho(recibo, "datahora", TZUReTipoCampo::tcDatVcto);
  });
}

// Needs the receipt number that TratarRetornoEmitir stored or the caller supplied; without it
// error X101 is added and no request is built.
void TZUReNFSeProviderSmarAPD::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  R.ArquivoEnvio = TElementoXml("recibo").Xml(ElementoSmarAPD("codrecibo", R.Protocolo));
}

void TZUReNFSeProviderSmarAPD::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRespostaSmarAPD(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("return");
    const TZUReXmlNodeArray lista = retorno ? retorno->Childrens().FindAllAnyNs("tbnfd") : TZUReXmlNodeArray{};
    // An answer without a "tbnfd" gets X203 in addition to any message already read from it.
    if (lista.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    TNotasFiscais& notas = Owner()->NotasFiscais();
    for (const TZUReXmlNode* tbnfd : lista) {
      // Each step down is taken only if the one before was found. A "tbnfd" without its
      // NOTA_FISCAL is passed over without an error, and the other notes are still read.
      const TZUReXmlNode* nf = tbnfd->Childrens().FindAnyNs("nfdok");
      if (nf) nf = nf->Childrens().FindAnyNs("NewDataSet");
      if (nf) nf = nf->Childrens().FindAnyNs("NOTA_FISCAL");
      if (!nf) continue;
      // Overwritten by each note, so after a batch of several it holds the number of the last one
      // read.
      R.NumeroNota = ObterTextoFilho(nf, "NumeroNota");
      TNotaFiscal* alvo = notas.FindByRps(ObterTextoFilho(nf, "NumeroRps"));
      // The note is loaded from its whole "tbnfd" element, not just from NOTA_FISCAL, and saved
      // only when the loading gives a note back.
      if (TNotaFiscal* carregada = CarregarXmlNfse(alvo, tbnfd->OuterXml(), R)) SalvarXmlNfse(*carregada);
    }
  });
}

void TZUReNFSeProviderSmarAPD::PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  const TInfConsultaLinkNFSe& i = R.InfConsultaLinkNFSe;
  if (i.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (i.SerieNFSe.empty()) {
    AdicionarMensagem(R.Erros, X112);
    return;
  }
  const TConfiguracoesNFSe& c = Owner()->Configuracoes();
  // The four elements stand side by side with no root of their own, since the "urlNfd" operation
  // has no parameters and takes them directly as its content.
  R.ArquivoEnvio = ElementoSmarAPD("codigoMunicipio", std::to_string(c.Geral().CodigoMunicipio())) +
                   ElementoSmarAPD("numeroNfd", i.NumeroNFSe) + ElementoSmarAPD("serieNfd", i.SerieNFSe) +
                   ElementoSmarAPD("inscricaoMunicipal", OnlyNumbers(c.Geral().Emitente().InscMun));
}

void TZUReNFSeProviderSmarAPD::TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  LerRespostaSmarAPD(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("return");
    const TZUReXmlNode* util = retorno ? retorno->Childrens().FindAnyNs("util") : nullptr;
    if (!util) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    R.Link = ObterTextoFilho(util, "urlAutenticidade");
    // Cleared first, so that a link without a key does not leave an earlier protocol behind.
    R.Protocolo.clear();
    static constexpr std::string_view kChave = "&CHAVE=";
    // The key's name is searched in upper case, so "&chave=" matches too, and up to 12 characters
    // after it are taken from the link in its original case. A link ending in
    // "&chave=AB12CD34EF56&x=1" gives AB12CD34EF56; a shorter rest is taken whole.
    const std::size_t p = UpperCase(R.Link).find(kChave);
    if (p != std::string::npos) R.Protocolo = Trim(R.Link.substr(p + kChave.size(), 12));
  });
}

// Number and reason are both required: a missing number adds X108, a missing reason X110, and in
// either case no request is built.
void TZUReNFSeProviderSmarAPD::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // The cancellation date is the current day, as in 05/03/2024, not a date given by the caller.
  R.ArquivoEnvio =
      TElementoXml("nfd").Xml(ElementoSmarAPD("inscricaomunicipalemissor", OnlyNumbers(e.InscMun)) +
                              ElementoSmarAPD("numeronf", c.NumeroNFSe) +
                              ElementoSmarAPD("motivocancelamento", c.MotCancelamento) +
                              ElementoSmarAPD("datacancelamento", FormatDateTime("dd/mm/yyyy", DateOf(Now()))));
}

void TZUReNFSeProviderSmarAPD::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // The reader is empty because nothing but the messages is taken from this answer.
  LerRespostaSmarAPD(R, [](const TZUReXmlNode*) {});
}

}  // namespace tarvo::nfse
