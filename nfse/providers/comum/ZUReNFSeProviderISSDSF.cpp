/*
 * Speaks a city's own lot-based NFS-e layout: it sets up the provider, writes the request XML and
 * turns the answers into errors, protocol numbers and loaded notes. Each Preparar method validates
 * its input, builds a Cabecalho and usually a Lote, and lets Mensagem wrap them in the namespaced
 * root. Each TratarRetorno method goes through LerResposta, which parses the cleaned answer,
 * collects the errors and hands the answer element to a reader. The names set in Configuracao must
 * agree with those the Preparar methods read back. FEmitindo is shared state, true just while the
 * RPS of a lot are being written.
 */
#include "nfse/providers/comum/ZUReNFSeProviderISSDSF.h"

#include <functional>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/CodigosMunicipio.h"
#include "nfse/providers/comum/CamposFixos.h"
#include "nfse/providers/comum/LeituraProprio.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/NFSeR_ISSDSF.h"
#include "nfse/providers/comum/NFSeW_ISSDSF.h"

namespace tarvo::nfse {

namespace {

// The layout's namespaces and the address its schema locations name, as its schemas give them.
constexpr const char* kNameSpaceLote = "http://localhost:8080/WsNFe2/lote";
constexpr const char* kNameSpaceTipos = "http://localhost:8080/WsNFe2/tp";
constexpr const char* kEnderecoSchemas = "http://localhost:8080/WsNFe2/xsd/";

std::string Elemento(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// A text that is no XML (an error page's words, a bare message) as one error of the layout's
// form, under the root "a" that the answer extraction takes as it stands.
std::string ErroDSF(const std::string& texto) {
  // The shape matches what LerMensagensRetorno looks for: an Erros group, an Erro item, a
  // Descricao. A bare "Acesso negado" thus ends up in the response as an error with that
  // description and an empty code.
  return TElementoXml("Erros").Xml(
      TElementoXml("Erro").Xml(TElementoXml("Codigo").Vazio() + Elemento("Descricao", texto)));
}

// The answer: the document escaped inside the return element, undone once; its declaration,
// indentation, needless characters and prefixes gone; a bare "&" of a link escaped.
std::vector<TPassoRetornoNFSe> TratamentoDSF() {
  // The order matters. The inner document is still escaped when the body is extracted, so its
  // declaration can be removed only after decoding. The conversion of leftover text to an error
  // group comes last, when it is known that no step produced XML.
  return {&PaginaHtmlComoTextoNFSe,     &ExtrairBodyNFSe,
          &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
          &RemoverIdentacao,            &RemoverCaracteresDesnecessarios,
          &RemoverPrefixosDesnecessarios, &EscaparEComercialSoltoNFSe,
          &RetornoAparadoNFSe,          &TextoComoGrupoNFSe<&ErroDSF>};
}

// All operations share the "lot:" prefix, which ServicoDSF declares, and one message parameter,
// mensagemXml. What varies is the method, the name, the answer tags and the way the message is
// embedded.
TOperacaoWSNFSe Operacao(TMetodo metodo, const std::string& nome, std::vector<std::string> tags, TDadosMsgNFSe dados) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.Elemento = "lot:" + nome;
  o.TagsRetorno = std::move(tags);
  o.Parametros = {ParametroMensagemNFSe("mensagemXml", dados)};
  return o;
}

TServicoWSNFSe ServicoDSF(std::vector<TOperacaoWSNFSe> operacoes) {
  TServicoWSNFSe s;
  s.Envelope = TEnvelopeNFSe::enSoap11;
  s.MimeType = "text/xml";
  // The "lot" prefix here must stay equal to the one Operacao puts before each element name, or
  // the calls would use an undeclared prefix.
  s.NameSpaces = {"xmlns:lot=\"{NameSpace}\""};
  // The city's service namespace; where the city table gives none, the layout's own.
  s.NameSpacePadrao = kNameSpaceLote;
  s.Operacoes = std::move(operacoes);
  s.TratamentoRetorno = TratamentoDSF();
  return s;
}

// The answer element: the root when it is named so, else the root's child of that name.
const TZUReXmlNode* ElementoDeResposta(const TZUReXmlNode* raiz, const std::string& nome) {
  if (!raiz) return nullptr;
  if (raiz->LocalName() == nome) return raiz;
  return raiz->Childrens().FindAnyNs(nome);
}

}  // namespace

// The full service: its eight operations are the same eight methods that Configuracao lists in
// Oferecidas. The message travels in CDATA. The description is built once and shared by reference.
const TServicoWSNFSe& ServicoISSDSF() {
  using M = TMetodo;
  constexpr TDadosMsgNFSe c = TDadosMsgNFSe::dmCDATA;
  static const TServicoWSNFSe s = ServicoDSF({
      Operacao(M::tmRecepcionar, "enviar", {"enviarReturn", "RetornoEnvioLoteRPS"}, c),
      Operacao(M::tmRecepcionarSincrono, "enviarSincrono", {"enviarSincronoReturn", "RetornoEnvioLoteRPS"}, c),
      Operacao(M::tmTeste, "testeEnviar", {"testeEnviarReturn", "RetornoEnvioLoteRPS"}, c),
      Operacao(M::tmConsultarLote, "consultarLote", {"consultarLoteReturn"}, c),
      Operacao(M::tmConsultarNFSePorRps, "consultarNFSeRps", {"consultarNFSeRpsReturn"}, c),
      Operacao(M::tmConsultarSeqRps, "consultarSequencialRps", {"consultarSequencialRpsReturn"}, c),
      Operacao(M::tmConsultarNFSe, "consultarNota", {"consultarNotaReturn"}, c),
      Operacao(M::tmCancelarNFSe, "cancelar", {"cancelarReturn"}, c),
  });
  return s;
}

// A smaller service on the same envelope and clean-up. It has four operations, without synchronous
// sending, test sending, query by RPS or the RPS sequence, and sends the message as text instead
// of CDATA. Each operation also names the answer's own root as a second return tag.
const TServicoWSNFSe& ServicoSiat() {
  using M = TMetodo;
  constexpr TDadosMsgNFSe t = TDadosMsgNFSe::dmTexto;
  static const TServicoWSNFSe s = ServicoDSF({
      Operacao(M::tmRecepcionar, "enviar", {"enviarReturn", "RetornoEnvioLoteRPS"}, t),
      Operacao(M::tmConsultarLote, "consultarLote", {"consultarLoteReturn", "RetornoConsultaLote"}, t),
      Operacao(M::tmConsultarNFSe, "consultarNota", {"consultarNotaReturn", "RetornoConsultaNotas"}, t),
      Operacao(M::tmCancelarNFSe, "cancelar", {"cancelarReturn", "RetornoCancelamentoNFSe"}, t),
  });
  return s;
}

TZUReNFSeProviderISSDSF::TZUReNFSeProviderISSDSF(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderISSDSF::~TZUReNFSeProviderISSDSF() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSDSF::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderISSDSF>(AOwner);
}

// The inherited settings are applied first, so that the values set here replace them. Calling the
// base later would let its defaults win.
void TZUReNFSeProviderISSDSF::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "<br >";
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  g.DetalharServico = true;
  g.CancPreencherMotivo = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.EnviarLoteSincrono = d.ConsultarLote = d.ConsultarRps = d.ConsultarNfse =
      d.ConsultarSeqRps = d.CancelarNfse = d.TestarEnvio = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  // This list, the availability flags above and the operations of ServicoISSDSF name the same
  // eight services. Adding or removing one means touching all three.
  g.Oferecidas = {M::tmRecepcionar,         M::tmRecepcionarSincrono, M::tmTeste,
                  M::tmConsultarLote,       M::tmConsultarNFSePorRps, M::tmConsultarSeqRps,
                  M::tmConsultarNFSe,       M::tmCancelarNFSe};

  // The signed queries and the cancellation are the ones given "Lote" as inner element further
  // down. The lot query and the sequence query have an empty inner element and are not switched on
  // here.
  TConfigAssinar& a = ConfigAssinar();
  a.LoteRps = true;
  a.ConsultarNFSeRps = true;
  a.ConsultarNFSe = true;
  a.CancelarNFSe = true;

  ConfigWebServices().VersaoDados = "1.00";
  ConfigWebServices().VersaoAtrib = "1.00";

  SetXmlNameSpace(kNameSpaceLote);
  TConfigMsgDados& m = ConfigMsgDados();
  m.Prefixo = "ns1";
  m.PrefixoTS = "tipos";
  m.UsarNumLoteConsLote = true;
  // The types namespace differs from the lot's, so Mensagem declares it separately, under the
  // "tipos" prefix.
  m.XmlRps.xmlns = kNameSpaceTipos;
  m.XmlRps.DocElemento = "RPS";
  m.LoteRps.InfElemento = m.LoteRpsSincrono.InfElemento = "Lote";
  // Both sending modes must keep the same root, because PrepararEmitir reads the name from LoteRps
  // whatever the mode.
  m.LoteRps.DocElemento = m.LoteRpsSincrono.DocElemento = "ReqEnvioLoteRPS";
  // The three values are the namespace, the inner element and the document root; the Preparar
  // methods read the root back as DocElemento.
  m.ConsultarLote = {kNameSpaceLote, "", "ReqConsultaLote"};
  m.ConsultarNFSeRps = {kNameSpaceLote, "Lote", "ReqConsultaNFSeRPS"};
  m.ConsultarNFSe = {kNameSpaceLote, "Lote", "ReqConsultaNotas"};
  m.CancelarNFSe = {kNameSpaceLote, "Lote", "ReqCancelamentoNFSe"};
  m.ConsultarSeqRps = {kNameSpaceLote, "", "ConsultaSeqRps"};

  SetNomeXSD("***");
  TConfigSchemas& s = ConfigSchemas();
  // These file names are also written as literals in the Preparar methods, where they go into
  // xsi:schemaLocation. A renamed schema has to change in both places.
  s.Recepcionar = s.RecepcionarSincrono = s.Teste = "ReqEnvioLoteRPS.xsd";
  s.ConsultarLote = "ReqConsultaLote.xsd";
  s.ConsultarNFSeRps = "ReqConsultaNFSeRPS.xsd";
  s.ConsultarNFSe = "ReqConsultaNotas.xsd";
  s.CancelarNFSe = "ReqCancelamentoNFSe.xsd";
  s.ConsultarSeqRps = "ConsultaSeqRps.xsd";
}

// -- The signed value --------------------------------------------------------------------------

std::string TZUReNFSeProviderISSDSF::TextoAssinaturaRps(const TNFSe& n) {
  // Joins fixed-width fields with no separator, so position alone tells them apart and neither
  // order nor width may change. The widths are 11, 5, 12, 8, 2, 1, 1, 15, 15, 10 and 14: 94
  // characters when both one-letter flags are present. Numeric fields are filled with zeros, the
  // series and the taxation code with spaces.
  const TValores& v = n.Servico.Valores;
  std::string situacao;
  if (n.SituacaoNfse == TStatusNFSe::snNormal) situacao = "N";
  else if (n.SituacaoNfse == TStatusNFSe::snCancelado) situacao = "C";
  std::string retido;
  // The letters answer "is the ISS withheld?": a normal situation gives "N", a withholding gives
  // "S".
  if (v.IssRetido == TnfseSituacaoTributaria::stNormal) retido = "N";
  else if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) retido = "S";
  return CampoADireita(Trim(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal), 11, '0') +
         CampoAEsquerda(n.IdentificacaoRps.Serie, 5, ' ') + CampoADireita(Trim(n.IdentificacaoRps.Numero), 12, '0') +
         FormatDateTime("yyyymmdd", n.DataEmissao) + CampoAEsquerda(TributacaoToStr(n.Servico.Tributacao), 2, ' ') +
         situacao + retido + CampoADireita(CentavosDe(v.ValorServicos), 15, '0') +
         CampoADireita(CentavosDe(v.ValorDeducoes), 15, '0') + CampoADireita(OnlyNumbers(n.Servico.CodigoCnae), 10, '0') +
         CampoADireita(OnlyNumbers(n.Tomador.IdentificacaoTomador.CpfCnpj), 14, '0');
}

// Stores the result in the note itself. PrepararEmitir passes this method as the callback of
// GerarRpsAssinados, so it runs as part of generating the lot and not as a separate step.
void TZUReNFSeProviderISSDSF::GerarAssinaturaRps(TNFSe& ANFSe) {
  // The value is defined over the text's ANSI bytes.
  ANFSe.Assinatura = Owner()->SSL().CalcHash(Utf8ToWin1252(TextoAssinaturaRps(ANFSe)), dgstSHA1, outBase64, true);
}

std::unique_ptr<TNFSeWClass> TZUReNFSeProviderISSDSF::CriarGeradorXml(TNFSe& ANFSe) {
  std::unique_ptr<TNFSeWClass> w = TZUReNFSeProviderProprio::CriarGeradorXml(ANFSe);
  // The flag is copied when the generator is created. A generator made inside the guarded block of
  // PrepararEmitir gets true; one made after that block gets false, even for the same note.
  w->Opcoes().Emissao = FEmitindo;
  return w;
}

// -- Requests ----------------------------------------------------------------------------------

std::string TZUReNFSeProviderISSDSF::Mensagem(const std::string& ADocElemento, const std::string& AArquivoXsd,
                                              const std::string& AConteudo) const {
  // With the values of Configuracao and the root ReqConsultaLote, the result is an element
  // ns1:ReqConsultaLote that declares xmlns:ns1, xmlns:tipos and xmlns:xsi. The namespace comes
  // from LoteRps for every request, not from the request's own settings.
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string& ns = m.LoteRps.xmlns;
  std::string prefixo;
  std::string declaracoes;
  // Without a namespace the root gets neither prefix nor declaration. With a namespace but no
  // prefix, it becomes the default one.
  if (!ns.empty()) {
    if (!m.Prefixo.empty()) {
      prefixo = m.Prefixo + ":";
      declaracoes += AtributoXml("xmlns:" + m.Prefixo, ns);
    } else {
      declaracoes += AtributoXml("xmlns", ns);
    }
  }
  // Skipped when the types share the lot's namespace, since it is already declared. If the two
  // differ, at most one of Prefixo and PrefixoTS may be empty: two default xmlns attributes on one
  // element are not well-formed XML.
  if (!m.XmlRps.xmlns.empty() && m.XmlRps.xmlns != ns)
    declaracoes += AtributoXml(m.PrefixoTS.empty() ? std::string("xmlns") : "xmlns:" + m.PrefixoTS, m.XmlRps.xmlns);
  declaracoes += AtributoXml("xmlns:xsi", kNameSpaceXsi);
  // The attribute holds a pair separated by a space: the namespace, then the address of its
  // schema. The namespace here is the layout's constant, whatever the configuration says.
  declaracoes += AtributoXml("xsi:schemaLocation", std::string(kNameSpaceLote) + " " + kEnderecoSchemas + AArquivoXsd);
  return TElementoXml(prefixo, ADocElemento).AtributosProntos(declaracoes).Xml(AConteudo);
}

// Opens most of the headers. The municipality is configured by its IBGE code but sent as a TOM
// code, hence the conversion; the caller may choose the tag that carries it.
std::string TZUReNFSeProviderISSDSF::CidadeERemetente(const std::string& ATagCidade) const {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  return Elemento(ATagCidade, CodIBGEToCodTOM(Owner()->Configuracoes().Geral().CodigoMunicipio())) +
         Elemento("CPFCNPJRemetente", OnlyNumbers(e.CNPJ));
}

bool TZUReNFSeProviderISSDSF::TransacaoDoLote() const {
  const TNotasFiscais& notas = Owner()->NotasFiscais();
  // The first note speaks for the whole lot, as the header has a single transacao. An empty list
  // counts as true, and the count is tested first so that Items(0) is not reached without a note.
  return notas.Count() == 0 || notas.Items(0)->NFSe().Transacao == TnfseSimNao::snSim;
}

void TZUReNFSeProviderISSDSF::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  const int n = notas.Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  else if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  // Tests the whole list, not just the two checks above, so an error already present in R also
  // stops the sending before any note is signed.
  if (R.Erros.Count() > 0) return;

  // The header states what its RPS state: each note's service value and deductions, with items
  // or without. Writing them is their issue.
  TLoteRpsAssinados l;
  // A guard object rather than two assignments: the destructor clears the flag on the early return
  // below and on an exception as well. Otherwise later generators would still be told that a lot
  // is being emitted.
  struct TEmitindo {
    bool& Emitindo;
    explicit TEmitindo(bool& AEmitindo) : Emitindo(AEmitindo) { Emitindo = true; }
    ~TEmitindo() { Emitindo = false; }
  };
  {
    // The inner block limits the guard to the generation of the RPS. When that fails, the method
    // returns without setting ArquivoEnvio.
    const TEmitindo emitindo(FEmitindo);
    if (!GerarRpsAssinados(R, [this](TNFSe& nfse) { GerarAssinaturaRps(nfse); }, l)) return;
  }
  std::string lote;
  for (const std::string& x : l.Rps) lote += x;
  lote = AjustarQuebraDeLinha(lote, "");

  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // Built after the RPS because the period and the totals come from l, which GerarRpsAssinados has
  // filled by now. QtdRPS is the count of the notes in the component.
  const std::string cabecalho =
      TElementoXml("Cabecalho")
          .Xml(CidadeERemetente() + Elemento("RazaoSocialRemetente", RemoverAcentosAscii(Trim(e.RazSocial))) +
               Elemento("transacao", TransacaoDoLote() ? "true" : "false") +
               Elemento("dtInicio", FormatDateTime("yyyy-mm-dd", l.Inicio)) +
               Elemento("dtFim", FormatDateTime("yyyy-mm-dd", l.Fim)) + Elemento("QtdRPS", std::to_string(n)) +
               Elemento("ValorTotalServicos", TotalDoCabecalho(l.ValorServicos)) +
               Elemento("ValorTotalDeducoes", TotalDoCabecalho(l.ValorDeducoes)) + Elemento("Versao", "1") +
               Elemento("MetodoEnvio", "WS"));
  const std::string& id = ConfigGeral().Identificador;
  TElementoXml loteXml("Lote");
  // Written only when an identifier attribute is configured. For lot number 15 its value is
  // "Lote_15".
  if (!id.empty()) loteXml.Atributo(id, "Lote_" + R.NumeroLote);
  // Cabecalho and Lote are siblings under the root, in this order.
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().LoteRps.DocElemento, "ReqEnvioLoteRPS.xsd", cabecalho + loteXml.Xml(lote));
}

void TZUReNFSeProviderISSDSF::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  // The NumeroLote element carries R.Protocolo, because the number the system assigns to a lot is
  // kept there: TratarRetornoEmitir copies it from the NumeroLote of the sending answer.
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().ConsultarLote.DocElemento, "ReqConsultaLote.xsd",
                            TElementoXml("Cabecalho")
                                .Xml(CidadeERemetente() + Elemento("Versao", "1") +
                                     Elemento("NumeroLote", R.Protocolo)));
}

void TZUReNFSeProviderISSDSF::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The checks stop at the first missing field, so a request lacking both number and series
  // reports only the number.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  if (R.SerieRps.empty()) {
    AdicionarMensagem(R.Erros, X103);
    return;
  }
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  const std::string rps = TElementoXml("RPS").Xml(Elemento("InscricaoMunicipalPrestador", OnlyNumbers(e.InscMun)) +
                                                  Elemento("NumeroRPS", R.NumeroRps) +
                                                  Elemento("SeriePrestacao", R.SerieRps));
  // A query changes nothing, and its transacao is the fixed text "false", unlike the sending,
  // where TransacaoDoLote decides. The RPS key sits two levels down, in Lote and then RPSConsulta.
  R.ArquivoEnvio = Mensagem(
      ConfigMsgDados().ConsultarNFSeRps.DocElemento, "ReqConsultaNFSeRPS.xsd",
      TElementoXml("Cabecalho").Xml(CidadeERemetente() + Elemento("transacao", "false") + Elemento("Versao", "1")) +
          TElementoXml("Lote").Xml(TElementoXml("RPSConsulta").Xml(rps)));
}

void TZUReNFSeProviderISSDSF::PrepararConsultarSeqRps(TNFSeConsultarSeqRpsResponse& R) {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // Both values identify the issuer whose sequence is asked for, so they are required here
  // although the other Preparar methods do not test them.
  if (e.InscMun.empty()) {
    AdicionarMensagem(R.Erros, X129);
    return;
  }
  if (e.CNPJ.empty()) {
    AdicionarMensagem(R.Erros, X130);
    return;
  }
  // This header is written by hand instead of through CidadeERemetente because IMPrestador stands
  // between the city and the CNPJ, and the city's tag is CodCid.
  R.ArquivoEnvio =
      Mensagem(ConfigMsgDados().ConsultarSeqRps.DocElemento, "ConsultaSeqRps.xsd",
               TElementoXml("Cabecalho")
                   .Xml(Elemento("CodCid", CodIBGEToCodTOM(Owner()->Configuracoes().Geral().CodigoMunicipio())) +
                        Elemento("IMPrestador", OnlyNumbers(e.InscMun)) + Elemento("CPFCNPJRemetente", OnlyNumbers(e.CNPJ)) +
                        Elemento("Versao", "1")));
}

void TZUReNFSeProviderISSDSF::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  // A date of zero means that it was not given. Both ends of the period are required, and the
  // start is tested first.
  if (i.DataInicial == 0) {
    AdicionarMensagem(R.Erros, X115);
    return;
  }
  if (i.DataFinal == 0) {
    AdicionarMensagem(R.Erros, X116);
    return;
  }
  // Set only once the period is accepted; a rejected request leaves the method as it was.
  R.Metodo = TMetodo::tmConsultarNFSe;
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  R.ArquivoEnvio = Mensagem(ConfigMsgDados().ConsultarNFSe.DocElemento, "ReqConsultaNotas.xsd",
                            TElementoXml("Cabecalho")
                                .Xml(CidadeERemetente() +
                                     Elemento("InscricaoMunicipalPrestador", OnlyNumbers(e.InscMun)) +
                                     Elemento("dtInicio", FormatDateTime("yyyy-mm-dd", i.DataInicial)) +
                                     Elemento("dtFim", FormatDateTime("yyyy-mm-dd", i.DataFinal)) +
                                     Elemento("Versao", "1")));
}

void TZUReNFSeProviderISSDSF::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  // Number, verification code and reason are all required, and the first one missing is the only
  // one reported.
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.CodVerificacao.empty()) {
    AdicionarMensagem(R.Erros, X117);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // The note is identified by the issuer's registration together with its number and verification
  // code; the reason goes in as given.
  const std::string nota = TElementoXml("Nota").Xml(Elemento("InscricaoMunicipalPrestador", OnlyNumbers(e.InscMun)) +
                                                    Elemento("NumeroNota", c.NumeroNFSe) +
                                                    Elemento("CodigoVerificacao", c.CodVerificacao) +
                                                    Elemento("MotivoCancelamento", c.MotCancelamento));
  R.ArquivoEnvio = Mensagem(
      ConfigMsgDados().CancelarNFSe.DocElemento, "ReqCancelamentoNFSe.xsd",
      TElementoXml("Cabecalho").Xml(CidadeERemetente() + Elemento("transacao", "false") + Elemento("Versao", "1")) +
          TElementoXml("Lote").Xml(nota));
}

// -- Answers -----------------------------------------------------------------------------------

void TZUReNFSeProviderISSDSF::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  // One routine reads both lists, errors and alerts, into separate collections of the response. It
  // accepts a null node and then leaves R unchanged, which LerResposta relies on when the document
  // has no root.
  if (!ANode) return;
  auto ler = [&](const std::string& lista, const std::string& item, TNFSeEventoCollection& destino, bool erros) {
    const TZUReXmlNode* pai = ANode->Childrens().FindAnyNs(lista);
    // Without the list element, the items are looked for directly under the node. An Erro placed
    // straight under Cabecalho is therefore found too.
    if (!pai) pai = ANode;
    for (const TZUReXmlNode* m : pai->Childrens()) {
      if (m->LocalName() != item) continue;
      const std::string codigo = ObterTextoFilho(m, "Codigo");
      std::string descricao = ObterTextoFilho(m, "Descricao");
      // Applies to errors only: an Erro with neither code nor description is dropped unless
      // ErroSemCodigoNemDescricao allows it. When allowed, or for an alert, the next line can
      // still take the item's bare text as its description.
      if (erros && codigo.empty() && descricao.empty() && !ErroSemCodigoNemDescricao()) continue;
      if (descricao.empty()) descricao = Trim(m->Content());
      // Reached with both empty only when the item has no text either; such an item would be a
      // message that says nothing.
      if (codigo.empty() && descricao.empty()) continue;
      TNFSeEventoCollectionItem& e = *destino.New();
      e.Codigo = codigo;
      e.Descricao = descricao;
      // A lot can hold many RPS, so the correction field tells which one is meant: NumeroRPS 15
      // gives "RPS 15".
      if (const TZUReXmlNode* chave = m->Childrens().FindAnyNs("ChaveRPS"))
        e.Correcao = "RPS " + ObterTextoFilho(chave, "NumeroRPS");
    }
  };
  ler(AListTag, AMessageTag, R.Erros, true);
  ler("Alertas", "Alerta", R.Alertas, false);
}

namespace {

// A Cabecalho that says Sucesso "false" and names no error is still a refusal.
void ConferirSucesso(const TZUReXmlNode* cabecalho, TNFSeWebserviceResponse& R) {
  // Must run after the errors of both the answer and its header have been read. Otherwise this
  // generic text would be added next to the real reason. An answer without a header is not judged
  // here.
  if (!cabecalho || R.Erros.Count() > 0) return;
  if (SameText(Trim(ObterTextoFilho(cabecalho, "Sucesso")), "false")) {
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Descricao = "O sistema respondeu Sucesso \"false\" sem informar o erro.";
  }
}

}  // namespace

// The common path of the answers. AElemento names the expected element, or is empty to take the
// root as it is. AX203 asks for X203 when that element is missing and no error was read instead.
// Ler receives a node that is never null.
void TZUReNFSeProviderISSDSF::LerResposta(TNFSeWebserviceResponse& R, const std::string& AElemento, bool AX203,
                                          const std::function<void(const TZUReXmlNode*)>& Ler) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = AElemento.empty() ? doc.Root() : ElementoDeResposta(doc.Root(), AElemento);
    if (!raiz) {
      // No answer element: what the answer says instead (an error page's words) is the error.
      LerMensagensRetorno(doc.Root(), R, "Erros", "Erro");
      // The count is tested so that X203 does not join an error that already explains the missing
      // element.
      if (AX203 && R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    LerMensagensRetorno(raiz, R, "Erros", "Erro");
    const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho");
    // Errors may come beside the header or inside it, so both places are read. They are different
    // parents, and no item is read twice.
    if (cab) LerMensagensRetorno(cab, R, "Erros", "Erro");
    ConferirSucesso(cab, R);
    // Called even when errors were found, so a reader still picks up whatever else the answer
    // brings, such as a lot number.
    Ler(raiz);
  });
}

void TZUReNFSeProviderISSDSF::CarregarNotasDaLista(const TZUReXmlNode* ALista, TNFSeWebserviceResponse& R,
                                                   bool AComAlternativas) {
  // ALista must not be null; both callers test it. The same list reading serves the query by RPS
  // and the query by period, which differ in AComAlternativas.
  TNotasFiscais& notas = Owner()->NotasFiscais();
  bool alguma = false;
  for (const TZUReXmlNode* nota : ALista->Childrens()) {
    if (nota->LocalName() != "Nota") continue;
    // Marked before loading, so X203 at the end means that the list had no Nota element, not that
    // a note failed to load.
    alguma = true;
    const TZUReXmlNode* chaveRps = nota->Childrens().FindAnyNs("ChaveRPS");
    const TZUReXmlNode* chaveNfe = nota->Childrens().FindAnyNs("ChaveNFe");
    std::string numeroRps = chaveRps ? ObterTextoFilho(chaveRps, "NumeroRPS") : std::string();
    std::string numeroNfse = chaveNfe ? ObterTextoFilho(chaveNfe, "NumeroNFe") : std::string();
    // The alternatives are tags directly under Nota, consulted only for a number that its key
    // group did not provide.
    if (AComAlternativas) {
      if (numeroRps.empty()) numeroRps = ObterTextoFilho(nota, "NumeroRPS");
      if (numeroNfse.empty()) numeroNfse = ObterTextoFilho(nota, "NumeroNota");
    }
    // The RPS number has priority, as it is known before the note gets its own number. The note's
    // number is tried only when the RPS number is absent or matches nothing. If both fail, alvo
    // stays null.
    TNotaFiscal* alvo = numeroRps.empty() ? nullptr : notas.FindByRps(numeroRps);
    if (!alvo && !numeroNfse.empty()) alvo = notas.FindByNFSe(numeroNfse);
    if (TNotaFiscal* carregada = CarregarXmlNfse(alvo, nota->OuterXml(), R)) SalvarXmlNfse(*carregada);
  }
  if (!alguma) AdicionarMensagem(R.Erros, X203);
}

void TZUReNFSeProviderISSDSF::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  // The empty name accepts the root whatever it is called, so the replies of the different sending
  // operations share this reader.
  LerResposta(R, "", false, [&](const TZUReXmlNode* raiz) {
    if (const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho"))
      R.Protocolo = ObterTextoFilho(cab, "NumeroLote");
    // A refused lot may have no keys; the missing group then passes null instead of being
    // dereferenced.
    const TZUReXmlNode* chaves = raiz->Childrens().FindAnyNs("ChavesNFSeRPS");
    LerChavesNFeRPS(chaves ? chaves->Childrens().FindAnyNs("ChaveNFSeRPS") : nullptr, R);
  });
}

void TZUReNFSeProviderISSDSF::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerResposta(R, "RetornoConsultaLote", true, [&](const TZUReXmlNode* raiz) {
    if (const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho")) {
      R.Protocolo = ObterTextoFilho(cab, "NumeroLote");
      R.Data = ObterDataHoraFilho(cab, "DataEnvioLote");
    }
    const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("ListaNFSe");
    // A missing list is accepted in silence, while a list that is present but has no ConsultaNFSe
    // gives X203 below.
    if (!lista) return;
    bool alguma = false;
    for (const TZUReXmlNode* c : lista->Childrens()) {
      if (c->LocalName() != "ConsultaNFSe") continue;
      alguma = true;
      TNFSeResumoCollectionItem& r = *R.Resumos.New();
      r.NumeroNota = ObterTextoFilho(c, "NumeroNFe");
      r.CodigoVerificacao = ObterTextoFilho(c, "CodigoVerificacao");
      r.NumeroRps = ObterTextoFilho(c, "NumeroRPS");
      r.SerieRps = ObterTextoFilho(c, "SerieRPS");
      // Undoes an ampersand still escaped after parsing: "a=1&amp;b=2" becomes "a=1&b=2", a link
      // that can be opened.
      r.Link = StringReplace(ObterTextoFilho(c, "URLNotaFiscal"), "&amp;", "&");
      // Resumos keeps an entry for each note, but these single fields are overwritten on every
      // turn. With notes 10 and 11, there are two summaries and R.NumeroNota ends as 11.
      R.NumeroNota = r.NumeroNota;
      R.CodigoVerificacao = r.CodigoVerificacao;
      R.NumeroRps = r.NumeroRps;
      R.SerieRps = r.SerieRps;
    }
    if (!alguma) AdicionarMensagem(R.Erros, X203);
  });
}

void TZUReNFSeProviderISSDSF::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerResposta(R, "RetornoConsultaNFSeRPS", true, [&](const TZUReXmlNode* raiz) {
    // The value true lets the numbers come from tags directly under Nota when the key groups do
    // not give them.
    if (const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("NotasConsultadas")) CarregarNotasDaLista(lista, R, true);
  });
}

void TZUReNFSeProviderISSDSF::TratarRetornoConsultarSeqRps(TNFSeConsultarSeqRpsResponse& R) {
  // No X203 is requested: this answer holds a number and no notes. Without a Cabecalho the fields
  // of R keep their earlier values.
  LerResposta(R, "RetornoConsultaSeqRps", false, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("Cabecalho");
    if (!cab) return;
    R.CodCid = ObterTextoFilho(cab, "CodCid");
    R.CPFCNPJRemetente = ObterTextoFilho(cab, "CPFCNPJRemetente");
    R.IMPrestador = ObterTextoFilho(cab, "IMPrestador");
    R.NroUltimoRps = ObterInteiroFilho(cab, "NroUltimoRps");
  });
}

void TZUReNFSeProviderISSDSF::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerResposta(R, "RetornoConsultaNotas", true, [&](const TZUReXmlNode* raiz) {
    // Here the list is called Notas, and the note is matched by its key groups alone.
    if (const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("Notas")) CarregarNotasDaLista(lista, R, false);
  });
}

void TZUReNFSeProviderISSDSF::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerResposta(R, "RetornoCancelamentoNFSe", false, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* lista = raiz->Childrens().FindAnyNs("NotasCanceladas");
    // A refused cancellation has no such list; the errors read by LerResposta already tell the
    // reason.
    if (!lista) return;
    TNotasFiscais& notas = Owner()->NotasFiscais();
    bool alguma = false;
    for (const TZUReXmlNode* nota : lista->Childrens()) {
      if (nota->LocalName() != "Nota") continue;
      // Marked before the test for missing numbers, so a note that names neither gets its own
      // message and not X203 as well.
      alguma = true;
      const TZUReXmlNode* numeroNota = nota->Childrens().FindAnyNs("NumeroNota");
      const TZUReXmlNode* numeroRps = nota->Childrens().FindAnyNs("NumeroRPS");
      // A cancelled note that names neither its number nor its RPS cannot be told apart from
      // any other: it is reported, never loaded as a new note.
      if (!numeroNota && !numeroRps) {
        TNFSeEventoCollectionItem& e = *R.Erros.New();
        e.Descricao = "O sistema informou uma nota cancelada sem o número da NFS-e nem o do RPS.";
        continue;
      }
      // The opposite priority of CarregarNotasDaLista: the note's number comes first, as a
      // cancelled note already has one. The presence of the element decides, so the RPS number is
      // not tried when NumeroNota exists but matches no loaded note.
      TNotaFiscal* alvo = numeroNota ? notas.FindByNFSe(Trim(numeroNota->Content()))
                                     : notas.FindByRps(Trim(numeroRps->Content()));
      if (TNotaFiscal* carregada = CarregarXmlNfse(alvo, nota->OuterXml(), R)) SalvarXmlNfse(*carregada);
    }
    if (!alguma) AdicionarMensagem(R.Erros, X203);
  });
}

}  // namespace tarvo::nfse
