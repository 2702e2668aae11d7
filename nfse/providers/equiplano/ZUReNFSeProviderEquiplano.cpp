/*
 * Connects the Equiplano web service to the NFS-e framework: it describes the operations, sets the
 * configuration, builds the requests and reads the answers. The Preparar methods check their input
 * and either add errors or fill ArquivoEnvio through Mensagem. The TratarRetorno methods go
 * through LerRespostaEquiplano, which gathers the error messages before the operation's own
 * fields. In the consultations by batch and by RPS, GuardarNfse joins the NFS-e received with the
 * note's RPS into a "compNfse" and loads it. Configuracao has to run first, since the requests use
 * the city code and root names it sets.
 */
#include "nfse/providers/equiplano/ZUReNFSeProviderEquiplano.h"

#include <functional>
#include <string>
#include <vector>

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
#include "nfse/providers/equiplano/NFSeR_Equiplano.h"
#include "nfse/providers/equiplano/NFSeW_Equiplano.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

std::string ElementoEquiplano(const std::string& nome, const std::string& valor) {
  return TElementoXml(nome).Texto(valor);
}

// A text that is no XML (an error page's words) as the one error of the layout's message list,
// under the root "a" that the answer extraction takes as it stands.
std::string ErroEquiplano(const std::string& texto) {
  // The nesting is the one LerRespostaEquiplano reads, mensagemRetorno, then listaErros, then
  // erro, so plain words from the server end up among the errors of the response. The code stays
  // empty because such a text has none.
  return TElementoXml("mensagemRetorno")
      .Xml(TElementoXml("listaErros")
               .Xml(TElementoXml("erro").Xml(TElementoXml("cdMensagem").Vazio() +
                                             ElementoEquiplano("dsMensagem", texto))));
}

// The operations share one shape: the name goes into both the SOAP action and the called element,
// and two text parameters follow, the layout version and the message. "esConsultarNfse" gives
// "urn:esConsultarNfse" and "ser:esConsultarNfse".
TOperacaoWSNFSe OperacaoEquiplano(TMetodo metodo, const std::string& nome, const std::string& resposta) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.SoapAction = "urn:" + nome;
  // The "ser" prefix used here and in the parameters is the one ServicoEquiplano declares in
  // NameSpaces; change them together.
  o.Elemento = "ser:" + nome;
  o.Parametros = {{"ser:nrVersaoXml", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, {}},
                  {"ser:xml", ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmTexto, {}}};
  o.TagsRetorno = {"return", resposta};
  return o;
}

// The children of the first element of that local name (depth first) as markup, up to the first
// child named in APararEm; empty without such an element.
const TZUReXmlNode* PrimeiroElementoEquiplano(const TZUReXmlNode* no, const std::string& nome) {
  // Tests the node itself before its children, by local name, so a prefix makes no difference. A
  // null node gives null, which covers a document without a root.
  if (!no) return nullptr;
  if (SameText(no->LocalName(), nome)) return no;
  for (const TZUReXmlNode* f : no->Childrens())
    if (const TZUReXmlNode* r = PrimeiroElementoEquiplano(f, nome)) return r;
  return nullptr;
}

// Copies the children's markup but not the element's own tag or attributes. The copy ends at the
// first child named in pararEm, and that child and everything after it are dropped: with children
// a, nrRps and b, stopping at nrRps returns just a. The result is text, so it outlives the
// document parsed here.
std::string ConteudoEquiplano(const std::string& texto, const std::string& nome,
                              const std::vector<std::string>& pararEm = {}) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(texto);
  const TZUReXmlNode* e = PrimeiroElementoEquiplano(doc.Root(), nome);
  if (!e) return {};
  std::string r;
  for (const TZUReXmlNode* f : e->Childrens()) {
    bool parar = false;
    for (const std::string& p : pararEm) parar = parar || f->LocalName() == p;
    if (parar) break;
    r += f->OuterXml();
  }
  return r;
}

}  // namespace

const TServicoWSNFSe& ServicoEquiplano() {
  using M = TMetodo;
  // Built on the first call and shared by reference from then on, so nothing that belongs to one
  // city or one request may go into it. The namespace is therefore left as a placeholder.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:ser=\"{NameSpace}\""};
    // The city's service namespace; where the table gives none, the layout's.
    r.NameSpacePadrao = TZUReNFSeProviderEquiplano::NameSpaceEquiplano;
    r.Operacoes = {
        OperacaoEquiplano(M::tmRecepcionar, "esRecepcionarLoteRps", "esEnviarLoteRpsResposta"),
        OperacaoEquiplano(M::tmConsultarSituacao, "esConsultarSituacaoLoteRps", "esConsultarSituacaoLoteRpsResposta"),
        OperacaoEquiplano(M::tmConsultarLote, "esConsultarLoteRps", "esConsultarLoteRpsResposta"),
        OperacaoEquiplano(M::tmConsultarNFSePorRps, "esConsultarNfsePorRps", "esConsultarNfsePorRpsResposta"),
        OperacaoEquiplano(M::tmConsultarNFSe, "esConsultarNfse", "esConsultarNfseResposta"),
        OperacaoEquiplano(M::tmCancelarNFSe, "esCancelarNfse", "esCancelarNfseResposta"),
    };
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,        &ExtrairBodyNFSe,
                           &RemoverCaracteresDesnecessarios, &DecodificarRetornoEscapadoNFSe,
                           &EscaparEComercialSoltoNFSe,     &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao,               &RemoverPrefixosDesnecessarios,
                           &TextoComoGrupoNFSe<&ErroEquiplano>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderEquiplano::~TZUReNFSeProviderEquiplano() = default;

// The provider's table entry is not used here; the city's code is read later, in Configuracao.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderEquiplano::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderEquiplano>(AOwner);
}

void TZUReNFSeProviderEquiplano::Configuracao() {
  // The base goes first so that the values set below replace its own.
  TZUReNFSeProviderProprio::Configuracao();
  // The "erro" items of "listaErros" (or of the node), each an error even without a text.
  CamposMensagem = {.Codigo = "cdMensagem", .Descricao = "dsMensagem"};
  // Kept for the requests, where Prestador and GerarMsgDadosEmitir send it as idEntidade.
  FpCodigoCidade = ConfigGeral().Params().ValorParametro("CodigoCidade");
  TConfigGeral& g = ConfigGeral();
  // Sending a batch brings back a protocol and a date, not the NFS-e; those come from the later
  // consultations.
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.DetalharServico = true;
  // Emptied first, so a service the base switched on does not stay on unless it is named below.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.ConsultarSituacao = d.ConsultarLote = d.ConsultarRps = d.ConsultarNfse =
      d.CancelarNfse = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  // These are the same six methods that have an entry in ServicoEquiplano. One added here needs
  // its operation there too.
  g.Oferecidas = {M::tmRecepcionar,         M::tmConsultarSituacao, M::tmConsultarLote,
                  M::tmConsultarNFSePorRps, M::tmConsultarNFSe,     M::tmCancelarNFSe};

  TConfigAssinar& a = ConfigAssinar();
  // Marks each of the six requests for signing.
  a.LoteRps = a.ConsultarSituacao = a.ConsultarLote = a.ConsultarNFSeRps = a.ConsultarNFSe = a.CancelarNFSe = true;

  SetXmlNameSpace(NameSpaceEquiplano);
  TConfigMsgDados& m = ConfigMsgDados();
  m.Prefixo = "es";
  m.UsarNumLoteConsLote = true;
  m.DadosCabecalho = "1";
  // DocElemento is the root name the requests pass to Mensagem, given without a prefix because
  // Mensagem adds "es:". InfElemento names the first child under that root: "lote" in a batch,
  // "rps" in the consultation by RPS and "prestador" in the others.
  m.LoteRps.InfElemento = "lote";
  m.LoteRps.DocElemento = "enviarLoteRpsEnvio";
  m.ConsultarSituacao.InfElemento = "prestador";
  m.ConsultarSituacao.DocElemento = "esConsultarSituacaoLoteRpsEnvio";
  m.ConsultarLote.InfElemento = "prestador";
  m.ConsultarLote.DocElemento = "esConsultarLoteRpsEnvio";
  m.ConsultarNFSeRps.InfElemento = "rps";
  m.ConsultarNFSeRps.DocElemento = "esConsultarNfsePorRpsEnvio";
  m.ConsultarNFSe.InfElemento = "prestador";
  m.ConsultarNFSe.DocElemento = "esConsultarNfseEnvio";
  m.CancelarNFSe.InfElemento = "prestador";
  m.CancelarNFSe.DocElemento = "esCancelarNfseEnvio";

  SetNomeXSD("***");
  TConfigSchemas& s = ConfigSchemas();
  // A schema's name cannot be worked out from the root's: the batch has the root
  // enviarLoteRpsEnvio but the schema esRecepcionarLoteRpsEnvio.
  s.Recepcionar = "esRecepcionarLoteRpsEnvio_v01.xsd";
  s.ConsultarSituacao = "esConsultarSituacaoLoteRpsEnvio_v01.xsd";
  s.ConsultarLote = "esConsultarLoteRpsEnvio_v01.xsd";
  s.ConsultarNFSeRps = "esConsultarNfsePorRpsEnvio_v01.xsd";
  s.ConsultarNFSe = "esConsultarNfseEnvio_v01.xsd";
  s.CancelarNFSe = "esCancelarNfseEnvio_v01.xsd";
  s.Validar = true;
}

// -- Situations -------------------------------------------------------------------------------

std::string TZUReNFSeProviderEquiplano::SituacaoLoteRpsToStr(TSituacaoLoteRps t) {
  // StrToSituacaoLoteRps compares against these same codes. A new state needs a case here and a
  // place in that method's list, or it will be written but not recognised. A state without a code
  // gives an empty text.
  switch (t) {
    case TSituacaoLoteRps::sLoteNaoProcessado: return "1";
    case TSituacaoLoteRps::sLoteProcessadoErro: return "2";
    case TSituacaoLoteRps::sLoteProcessadoAviso: return "3";
    case TSituacaoLoteRps::sLoteProcessadoSucesso: return "4";
    default: return {};
  }
}

TSituacaoLoteRps TZUReNFSeProviderEquiplano::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  using S = TSituacaoLoteRps;
  // Searches the writing table backwards, so the two directions cannot disagree: " 2 " is trimmed,
  // equals the code of sLoteProcessadoErro and returns that state. An empty or unknown code sets
  // ok to false and returns sLoteNaoRecibo.
  for (S v : {S::sLoteNaoProcessado, S::sLoteProcessadoErro, S::sLoteProcessadoAviso, S::sLoteProcessadoSucesso})
    if (SituacaoLoteRpsToStr(v) == Trim(s)) {
      ok = true;
      return v;
    }
  ok = false;
  return S::sLoteNaoRecibo;
}

std::string TZUReNFSeProviderEquiplano::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  switch (t) {
    case TSituacaoLoteRps::sLoteNaoProcessado: return "Lote Não Processado";
    case TSituacaoLoteRps::sLoteProcessadoErro: return "Lote Processado com Erro";
    case TSituacaoLoteRps::sLoteProcessadoAviso: return "Lote Processado com Aviso";
    case TSituacaoLoteRps::sLoteProcessadoSucesso: return "Lote Processado com Sucesso";
    default: return {};
  }
}

// -- Requests ---------------------------------------------------------------------------------

std::string TZUReNFSeProviderEquiplano::Prestador() const {
  // For the consultations and the cancellation. The batch has a provider block of its own, with
  // nrCnpj instead of cnpj and a different order of fields, so the two cannot be swapped.
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  return TElementoXml("prestador").Xml(ElementoEquiplano("nrInscricaoMunicipal", OnlyNumbers(e.InscMun)) +
                                       ElementoEquiplano("cnpj", OnlyNumbers(e.CNPJ)) +
                                       ElementoEquiplano("idEntidade", FpCodigoCidade));
}

// The namespace is the one configured for LoteRps, whichever operation calls. AConteudo goes in as
// finished markup, and of the elements built here the root alone carries the "es" prefix.
std::string TZUReNFSeProviderEquiplano::Mensagem(const std::string& AElemento, const std::string& AConteudo) const {
  return TElementoXml("es:", AElemento).Atributo("xmlns:es", ConfigMsgDados().LoteRps.xmlns).Xml(AConteudo);
}

// Puts the children of the written "rps" into a bare tag, which leaves behind the prefix and
// attributes of the original. A text without an "rps" element gives an empty one.
std::string TZUReNFSeProviderEquiplano::PrepararRpsParaLote(const std::string& xml) {
  return "<rps>" + ConteudoEquiplano(xml, "rps") + "</rps>";
}

void TZUReNFSeProviderEquiplano::PrepararEmitir(TNFSeEmiteResponse& R) {
  // A code that names no item and sub-item is that RPS's error, found before anything is built.
  const TNotasFiscais& notas = Owner()->NotasFiscais();
  // Goes through the whole batch before stopping, so each bad code is reported at once, with its
  // RPS number. The codes are the ones the writer will send: "01.05" passes, "5" adds an error.
  for (int i = 0; i < notas.Count(); ++i) {
    const TNFSe& n = notas.Items(i)->NFSe();
    for (const std::string& codigo : TNFSeW_Equiplano::CodigosDeServico(n)) {
      int item = 0;
      int subItem = 0;
      if (TNFSeW_Equiplano::DividirCodigoServico(codigo, item, subItem)) continue;
      TNFSeEventoCollectionItem& e = *R.Erros.New();
      e.Descricao = "RPS " + n.IdentificacaoRps.Numero + ": o código de serviço \"" + codigo +
                    "\" não tem item e subitem.";
      e.Correcao = "Informe o item da lista de serviços com item e subitem (por exemplo 01.05).";
    }
  }
  // One bad RPS holds back the whole batch: the base method, which carries on with the sending, is
  // not reached.
  if (R.Erros.Count() > 0) return;
  TZUReNFSeProviderProprio::PrepararEmitir(R);
}

void TZUReNFSeProviderEquiplano::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  const TNotasFiscais& notas = Owner()->NotasFiscais();
  // The batch has a single Simples Nacional flag, taken from its first note, so notes sent
  // together should agree on it. Without notes it is "no".
  const TnfseSimNao simples =
      notas.Count() > 0 ? notas.Items(0)->NFSe().OptanteSimplesNacional : TnfseSimNao::snNao;
  const std::string prestador =
      TElementoXml("prestador")
          .Xml(ElementoEquiplano("nrCnpj", OnlyNumbers(e.CNPJ)) +
               ElementoEquiplano("nrInscricaoMunicipal", OnlyNumbers(e.InscMun)) +
               ElementoEquiplano("isOptanteSimplesNacional", SimNaoToStr(simples)) +
               ElementoEquiplano("idEntidade", FpCodigoCidade));
  // qtRps counts the loaded notes while listaRps takes the RPS markup from Params.Xml, so both
  // must cover the same notes.
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().LoteRps.DocElemento,
                            TElementoXml("lote").Xml(ElementoEquiplano("nrLote", R.NumeroLote) +
                                                     ElementoEquiplano("qtRps", std::to_string(notas.Count())) +
                                                     ElementoEquiplano("nrVersaoXml", "1") + prestador +
                                                     TElementoXml("listaRps").Xml(Params.Xml)));
}

void TZUReNFSeProviderEquiplano::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  // One of the two is enough to identify the batch. Only when both are missing does the request
  // stop, with an error for each.
  if (R.Protocolo.empty() && R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X101);
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  // The protocol wins when both are given; nrLoteRps goes only without one.
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().ConsultarSituacao.DocElemento,
                            Prestador() + (R.Protocolo.empty() ? ElementoEquiplano("nrLoteRps", R.NumeroLote)
                                                               : ElementoEquiplano("nrProtocolo", R.Protocolo)));
}

// Follows the same rule as PrepararConsultarSituacao, with the protocol ahead of the batch number
// and two errors when neither is given; what differs is the root element.
void TZUReNFSeProviderEquiplano::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty() && R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X101);
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().ConsultarLote.DocElemento,
                            Prestador() + (R.Protocolo.empty() ? ElementoEquiplano("nrLoteRps", R.NumeroLote)
                                                               : ElementoEquiplano("nrProtocolo", R.Protocolo)));
}

void TZUReNFSeProviderEquiplano::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  // Here "rps" comes before the provider's block, the reverse of the other consultations, in line
  // with the InfElemento set for this request. The issuer number goes as the constant "1".
  R.ArquivoEnvio =
      Mensagem(ConfigMsgDados().ConsultarNFSeRps.DocElemento,
               TElementoXml("rps").Xml(ElementoEquiplano("nrRps", R.NumeroRps) + ElementoEquiplano("nrEmissorRps", "1")) +
                   Prestador());
}

void TZUReNFSeProviderEquiplano::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // One number is sent, as nrNfse, so the first of the interval is the one that counts.
  if (R.InfConsultaNFSe.NumeroIniNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Selects the method that ServicoEquiplano maps to esConsultarNfse.
  R.Metodo = TMetodo::tmConsultarNFSe;
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().ConsultarNFSe.DocElemento,
                            Prestador() + ElementoEquiplano("nrNfse", R.InfConsultaNFSe.NumeroIniNFSe));
}

void TZUReNFSeProviderEquiplano::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  // The checks stop at the first gap: with both fields empty, the missing number alone is
  // reported, and the reason is asked for once a number is there.
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().CancelarNFSe.DocElemento,
                            Prestador() + ElementoEquiplano("nrNfse", c.NumeroNFSe) +
                                ElementoEquiplano("dsMotivoCancelamento", c.MotCancelamento));
}

// -- Answers ----------------------------------------------------------------------------------

std::string TZUReNFSeProviderEquiplano::MontarCompNfse(const std::string& ARps, const std::string& ANfse) {
  // Builds one "nfse" with the fields of the NFS-e followed by those of the RPS, the form LerNfse
  // expects. Copying the NFS-e stops at nrEmissorRps or nrRps, so these fields come once, from the
  // RPS. ANfse may be a whole answer or a single element, since the first "nfse" in it is used.
  const std::string rps = ConteudoEquiplano(ARps, "rps");
  const std::string nfse = ConteudoEquiplano(ANfse, "nfse", {"nrEmissorRps", "nrRps"});
  return TElementoXml("compNfse").Atributo("xmlns", NameSpaceEquiplano).Xml(TElementoXml("nfse").Xml(nfse + rps));
}

void TZUReNFSeProviderEquiplano::GuardarNfse(TNotaFiscal& ANota, const std::string& ANfse,
                                             TNFSeWebserviceResponse& R) {
  // The RPS text is preferred; the note's NFS-e text takes its place when there is none.
  const std::string rps = ANota.XmlRps().empty() ? ANota.XmlNfse() : ANota.XmlRps();
  // Saved only if the joined document loaded; without a note returned, nothing is written.
  if (TNotaFiscal* n = CarregarXmlNfse(&ANota, MontarCompNfse(rps, ANfse), R)) SalvarXmlNfse(*n);
}

void TZUReNFSeProviderEquiplano::LerRespostaEquiplano(TNFSeWebserviceResponse& R,
                                                      const std::function<void(const TZUReXmlNode*)>& Ler) {
  // Ler runs even when the answer brought errors, after they are recorded, so each handler has to
  // cope with an answer that lacks its elements.
  LerRaizRetorno(R, [&](const TZUReXmlNode* raiz) {
    if (const TZUReXmlNode* m = ObterFilho(raiz, "mensagemRetorno")) LerMensagensRetorno(m, R, "listaErros", "erro");
    Ler(raiz);
  });
}

void TZUReNFSeProviderEquiplano::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaEquiplano(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* p = ObterFilho(raiz, "protocolo");
    // Without a "protocolo" the date and protocol stay as they were, and what remains to be read
    // are the messages already gathered.
    if (!p) return;
    R.Data = DataOuDataHoraFilho(p, "dtRecebimento");
    R.Protocolo = ObterTextoFilho(p, "nrProtocolo");
  });
}

void TZUReNFSeProviderEquiplano::TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  LerRespostaEquiplano(R, [&](const TZUReXmlNode* raiz) {
    R.NumeroLote = ObterTextoFilho(raiz, "nrLoteRps");
    // The code is kept as received, even an unknown one, while the description needs a known
    // state: "4" gives "Lote Processado com Sucesso" and "9" an empty text.
    R.Situacao = ObterTextoFilho(raiz, "stLote");
    bool ok = false;
    const TSituacaoLoteRps s = StrToSituacaoLoteRps(ok, R.Situacao);
    R.DescSituacao = ok ? SituacaoLoteRpsToDescr(s) : std::string();
  });
}

void TZUReNFSeProviderEquiplano::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRespostaEquiplano(R, [&](const TZUReXmlNode* raiz) {
    TNotasFiscais& notas = Owner()->NotasFiscais();
    // The answer has two forms. One NFS-e directly under the root fills the response itself and
    // ends the reading; a "listaNfse" fills one summary per NFS-e.
    if (const TZUReXmlNode* nfse = ObterFilho(raiz, "nfse")) {
      R.NumeroNota = ObterTextoFilho(nfse, "nrNfse");
      R.CodigoVerificacao = ObterTextoFilho(nfse, "cdAutenticacao");
      R.Data = DataOuDataHoraFilho(nfse, "dtEmissaoNfs");
      R.NumeroRps = ObterTextoFilho(nfse, "nrRps");
      // The note of its RPS, wherever it stands in the list.
      if (TNotaFiscal* nota = notas.FindByRps(R.NumeroRps)) GuardarNfse(*nota, R.ArquivoRetorno, R);
      return;
    }
    const TZUReXmlNode* lista = ObterFilho(raiz, "listaNfse");
    // A missing list adds no error; X203 is for a list that is there but holds no NFS-e.
    if (!lista) return;
    const TZUReXmlNodeArray nfses = lista->Childrens().FindAllAnyNs("nfse");
    if (nfses.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (const TZUReXmlNode* nfse : nfses) {
      TNFSeResumoCollectionItem& r = *R.Resumos.New();
      r.NumeroRps = ObterTextoFilho(nfse, "nrRps");
      r.CodigoVerificacao = ObterTextoFilho(nfse, "cdAutenticacao");
      r.NumeroNota = ObterTextoFilho(nfse, "nrNfse");
      r.Data = DataOuDataHoraFilho(nfse, "dtEmissaoNfs");
      // Passes this element's own markup, not the whole answer as above: MontarCompNfse takes the
      // first "nfse" it finds, so each note would otherwise receive the first NFS-e of the list.
      if (TNotaFiscal* nota = notas.FindByRps(r.NumeroRps)) GuardarNfse(*nota, nfse->OuterXml(), R);
    }
  });
}

void TZUReNFSeProviderEquiplano::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRespostaEquiplano(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* nfse = ObterFilho(raiz, "nfse");
    if (!nfse) return;
    R.NumeroNota = ObterTextoFilho(nfse, "nrNfse");
    R.CodigoVerificacao = ObterTextoFilho(nfse, "cdAutenticacao");
    R.Data = DataOuDataHoraFilho(nfse, "dtEmissaoNfs");
    R.NumeroRps = ObterTextoFilho(nfse, "nrRps");
    if (const TZUReXmlNode* c = ObterFilho(nfse, "cancelamento")) {
      R.Cancelamento.DataHora = DataOuDataHoraFilho(c, "dtCancelamento");
      R.Cancelamento.Motivo = ObterTextoFilho(c, "dsCancelamento");
    }
    // The response is filled whether or not the RPS is among the loaded notes; the NFS-e is stored
    // only when it is.
    if (TNotaFiscal* nota = Owner()->NotasFiscais().FindByRps(R.NumeroRps)) GuardarNfse(*nota, R.ArquivoRetorno, R);
  });
}

void TZUReNFSeProviderEquiplano::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerRespostaEquiplano(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* lista = ObterFilho(raiz, "listaNfse");
    // "listaNfse" must be present in either form, even when the NFS-e stand beside it.
    if (!lista) return;
    // The answers seen carry the NFS-e in the list, or beside it under the root; an element
    // holds its RPS number itself or in an "nfse" inside it.
    TZUReXmlNodeArray nfses = lista->Childrens().FindAllAnyNs("nfse");
    if (nfses.empty()) nfses = raiz->Childrens().FindAllAnyNs("nfse");
    if (nfses.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    TNotasFiscais& notas = Owner()->NotasFiscais();
    for (const TZUReXmlNode* nfse : nfses) {
      std::string rps = ObterTextoFilho(nfse, "nrRps");
      if (rps.empty()) rps = ObterTextoFilho(ObterFilho(nfse, "nfse"), "nrRps");
      // Without an RPS number the NFS-e cannot be matched to a loaded note, so it is passed over
      // and the rest are still read.
      if (rps.empty()) continue;
      // Unlike GuardarNfse, this loads the element as it came, without joining it to the RPS.
      if (TNotaFiscal* n = CarregarXmlNfse(notas.FindByRps(rps), nfse->OuterXml(), R)) SalvarXmlNfse(*n);
    }
  });
}

void TZUReNFSeProviderEquiplano::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRespostaEquiplano(R, [&](const TZUReXmlNode* raiz) {
    // The text of "sucesso" is kept as received and not interpreted here; a caller has to judge it
    // together with the errors gathered before.
    R.RetCancelamento.Situacao = ObterTextoFilho(raiz, "sucesso");
    R.RetCancelamento.DataHora = DataOuDataHoraFilho(raiz, "dtCancelamento");
  });
}

}  // namespace tarvo::nfse
