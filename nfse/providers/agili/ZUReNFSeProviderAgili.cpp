/*
 * Builds the XML requests for the Agili service and turns its XML answers into response fields and
 * notes. The request methods write their result into R.ArquivoEnvio, the queries and the
 * cancellation only after their required values and the city's unit have been checked. Every
 * answer method goes through LerRespostaAgili, which collects the messages and sets Sucesso before
 * a callback reads what is particular to that answer. Returned notes pass from LerListaNfse to
 * LerNfse, where the RPS number ties them to the owner's note list. The code tables serve both
 * directions, writing and reading.
 */
#include "nfse/providers/agili/ZUReNFSeProviderAgili.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/agili/NFSeR_Agili.h"
#include "nfse/providers/agili/NFSeW_Agili.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// Sent as the Versao element of the batch, query and cancellation requests; the single-note
// request goes without it.
constexpr const char* kVersaoAgili = "1.00";

using E = TElementoXml;

// -- The system's codes ------------------------------------------------------------------------
// The first row of each table is the value of a code the system does not know.

constexpr TCodigoNFSe<TnfseSimNao> kSimNaoAgili[] = {{TnfseSimNao::snNao, "0"}, {TnfseSimNao::snSim, "1"}};

using RE = TnfseRegimeEspecialTributacao;
// The sequence has a gap: no row carries "-3", so that code reads back as retNenhum, like any
// other the table lacks. The "-1" of the first row matters for reading only, since
// RegimeEspecialTributacaoToStr answers retNenhum before it consults the table.
constexpr TCodigoNFSe<RE> kRegimeAgili[] = {{RE::retNenhum, "-1"},
                                            {RE::retEstimativa, "-2"},
                                            {RE::retCooperativa, "-4"},
                                            {RE::retMicroempresarioIndividual, "-5"},
                                            {RE::retMicroempresarioEmpresaPP, "-6"}};

using RR = TnfseResponsavelRetencao;
constexpr TCodigoNFSe<RR> kResponsavelAgili[] = {
    {RR::rtTomador, "-1"}, {RR::rtIntermediario, "-2"}, {RR::rtPrestador, "-3"}};

using EX = TnfseExigibilidadeISS;
constexpr TCodigoNFSe<EX> kExigibilidadeAgili[] = {
    {EX::exiExigivel, "-1"},  {EX::exiNaoIncidencia, "-2"},           {EX::exiIsencao, "-3"},
    {EX::exiExportacao, "-4"}, {EX::exiImunidade, "-5"},              {EX::exiSuspensaDecisaoJudicial, "-6"},
    {EX::exiSuspensaProcessoAdministrativo, "-7"}, {EX::exiISSFixo, "-8"}};

constexpr TCodigoNFSe<TTipoRPS> kTipoRpsAgili[] = {
    {TTipoRPS::trRPS, "-2"}, {TTipoRPS::trNFConjugada, "-4"}, {TTipoRPS::trCupom, "-5"}};

TOperacaoWSNFSe OperacaoAgili(TMetodo metodo) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  return o;
}

// The xmlns of a request's root, none when the message has no namespace.
std::string NameSpaceDoEnvioAgili(const TDocElement& e) {
  // An empty namespace has to yield no attribute at all, because in XML an empty xmlns is itself a
  // declaration that the element has no namespace.
  return e.xmlns.empty() ? std::string() : AtributoXml("xmlns", e.xmlns);
}

// An answer of blanks is the empty answer it is.

// The first value of the list left empty, its message in the response; true when none is.
bool PreenchidosAgili(TNFSeWebserviceResponse& R,
                      std::initializer_list<std::pair<const std::string&, const TMensagemNFSe&>> campos) {
  // The order of the list decides which message the user gets, as the search ends at the first
  // empty value. The pairs hold references, so they serve only for the duration of the call.
  for (const auto& [valor, mensagem] : campos)
    if (valor.empty()) {
      AdicionarMensagem(R.Erros, mensagem);
      return false;
    }
  return true;
}

// The number a query or a cancellation names, as the schema's integer takes it: blanks aside.
std::string NumeroDoPedidoAgili(const std::string& numero) { return Trim(numero); }

}  // namespace

const TServicoWSNFSe& ServicoAgili() {
  // Built once, on the first call, and shared by later ones; the reference returned stays valid
  // for the rest of the program.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enNoSoap;
    r.MimeType = "application/xml";
    // The same seven methods appear in Oferecidas and, as flags, in ServicosDisponibilizados, both
    // in Configuracao. A method added or dropped here has to change there too.
    r.Operacoes = {OperacaoAgili(TMetodo::tmRecepcionar),         OperacaoAgili(TMetodo::tmGerar),
                   OperacaoAgili(TMetodo::tmConsultarLote),       OperacaoAgili(TMetodo::tmConsultarNFSePorRps),
                   OperacaoAgili(TMetodo::tmConsultarNFSePorFaixa), OperacaoAgili(TMetodo::tmCancelarNFSe),
                   OperacaoAgili(TMetodo::tmSubstituirNFSe)};
    // Every request carries the issuer's key in its body: never to an address that is not
    // encrypted.
    r.CredenciaisSomenteHttps = true;
    // The answer is the document itself. A proxy's or a server's page, or a bare text, is read
    // as one message with its words, never as an answer without errors.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe,
                           &RetornoAparadoNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderAgili::~TZUReNFSeProviderAgili() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAgili::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderAgili>(AOwner);
}

void TZUReNFSeProviderAgili::Configuracao() {
  // The base settings go in first so that the values assigned below are the ones that remain.
  TZUReNFSeProviderProprio::Configuracao();
  // Every message of the list (else of the root) an error with its Codigo, Mensagem and Correcao.
  CamposMensagem = {.Codigo = "Codigo", .Descricao = "Mensagem", .Correcao = "Correcao"};
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.DetalharServico = true;
  g.NumMinRpsEnviar = 2;
  g.Autenticacao.RequerCertificado = false;
  // The key required here is the WSChaveAcesso that IdentificacaoPrestador writes as ChaveDigital;
  // it identifies the issuer in place of a certificate.
  g.Autenticacao.RequerChaveAcesso = true;
  // Returns the flags to their defaults, so nothing the base class switched on survives beside the
  // seven set below.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& s = g.ServicosDisponibilizados;
  s.EnviarLoteAssincrono = s.EnviarUnitario = s.ConsultarLote = s.ConsultarRps = s.ConsultarFaixaNfse =
      s.CancelarNfse = s.SubstituirNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionar,          M::tmGerar,        M::tmConsultarLote,    M::tmConsultarNFSePorRps,
                  M::tmConsultarNFSePorFaixa, M::tmCancelarNFSe, M::tmSubstituirNFSe};
  g.ConsultaSitLote = false;
  g.ConsultaLote = true;
  g.ConsultaNFSe = true;
  // The query that follows a cancellation goes by number range (the cancelled number at both
  // ends): the system has no query by number, and the component would ask for that one.
  g.ConsultaPorFaixa = true;
  SetXmlNameSpace(NameSpaceAgili);
  SetNomeXSD("nfse_v_1.00.xsd");
}

// -- Codes ---------------------------------------------------------------------------------------

std::string TZUReNFSeProviderAgili::SimNaoToStr(TnfseSimNao t) {
  // Unlike the other tables, this one has no negative codes: snSim is "1" and snNao is "0".
  return CodigoDaTabelaNFSe<TnfseSimNao>(t, kSimNaoAgili);
}
TnfseSimNao TZUReNFSeProviderAgili::StrToSimNao(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TnfseSimNao>(ok, s, kSimNaoAgili);
}

std::string TZUReNFSeProviderAgili::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  // No regime is written as an empty text, not as "-1", so the caller can tell that there is
  // nothing to inform. The two directions are therefore not symmetric: "-1" still reads as
  // retNenhum. A real regime takes its table code, as retCooperativa gives "-4".
  return t == RE::retNenhum ? std::string() : CodigoDaTabelaNFSe<RE>(t, kRegimeAgili);
}
TnfseRegimeEspecialTributacao TZUReNFSeProviderAgili::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<RE>(ok, s, kRegimeAgili);
}
std::string TZUReNFSeProviderAgili::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  // The number in each text is the table's code without its minus sign: retCooperativa is "-4" in
  // the XML and "4 - Cooperativa" here. A regime with no row among these cases, retNenhum
  // included, has an empty description.
  switch (t) {
    case RE::retEstimativa: return "2 - Estimativa";
    case RE::retCooperativa: return "4 - Cooperativa";
    case RE::retMicroempresarioIndividual: return "5 - Microempresário Individual (MEI)";
    case RE::retMicroempresarioEmpresaPP: return "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)";
    default: return {};
  }
}

std::string TZUReNFSeProviderAgili::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) {
  return CodigoDaTabelaNFSe<RR>(t, kResponsavelAgili);
}
TnfseResponsavelRetencao TZUReNFSeProviderAgili::StrToResponsavelRetencao(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<RR>(ok, s, kResponsavelAgili);
}

std::string TZUReNFSeProviderAgili::ExigibilidadeISSToStr(TnfseExigibilidadeISS t) {
  return CodigoDaTabelaNFSe<EX>(t, kExigibilidadeAgili);
}
TnfseExigibilidadeISS TZUReNFSeProviderAgili::StrToExigibilidadeISS(bool& ok, const std::string& s) {
  // For example, "-3" reads as exiIsencao, while "-9", which has no row, falls back to
  // exiExigivel.
  return ValorDaTabelaNFSe<EX>(ok, s, kExigibilidadeAgili);
}

std::string TZUReNFSeProviderAgili::TipoRPSToStr(TTipoRPS t) {
  return CodigoDaTabelaNFSe<TTipoRPS>(t, kTipoRpsAgili);
}
TTipoRPS TZUReNFSeProviderAgili::StrToTipoRPS(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TTipoRPS>(ok, s, kTipoRpsAgili);
}

// -- Requests ------------------------------------------------------------------------------------

bool TZUReNFSeProviderAgili::ConferirUnidadeGestora(TNFSeWebserviceResponse& R) const {
  // Callers test this after their own required fields and return when it is false, so a request is
  // not built without its unit and the user sees one missing value at a time.
  if (!UnidadeGestora().empty()) return true;
  AdicionarMensagem(R.Erros, X133);
  return false;
}

std::string TZUReNFSeProviderAgili::UnidadeGestora() const {
  // The unit is the city hall's CNPJ from the configuration without its punctuation:
  // 12.345.678/0001-00 becomes 12345678000100. Letters are kept. A setting of punctuation alone
  // ends up empty and is refused by ConferirUnidadeGestora.
  return OnlyAlphaNum(Owner()->Configuracoes().Geral().CNPJPrefeitura());
}

std::string TZUReNFSeProviderAgili::IdentificacaoPrestador() const {
  // Read from the configuration at each call, so a change of issuer shows in the next request
  // built.
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  return E("IdentificacaoPrestador")
      .Xml(E("ChaveDigital").Texto(e.WSChaveAcesso) + E("CpfCnpj").Xml(GetCpfCnpj(e.CNPJ)) +
           E("InscricaoMunicipal").Texto(e.InscMun));
}

std::string TZUReNFSeProviderAgili::PrepararRpsParaLote(const std::string& xml) {
  // The element by its local name, whatever its prefix and letter case.
  const std::string minusculas = LowerCase(xml);
  // Written in lower case because it is compared with the lowered copy. Offsets found in xml are
  // used on that copy as well, which holds only while LowerCase keeps the length in bytes.
  const std::string nome = "infdeclaracaoprestacaoservico";
  auto nomeEm = [&](std::size_t p) {
    // The offset p may equal the length of the text but not pass it, since compare throws beyond
    // the end. Both loops respect this, as p comes just after characters already found.
    if (minusculas.compare(p, nome.size(), nome) != 0) return false;
    const char depois = p + nome.size() < xml.size() ? xml[p + nome.size()] : '\0';
    // The name must end here; otherwise a longer element name that merely begins with the same
    // letters would be accepted.
    return depois == '>' || depois == '/' || depois == ' ' || depois == '\t' || depois == '\r' || depois == '\n';
  };
  std::size_t conteudo = std::string::npos;
  for (std::size_t lt = xml.find('<'); lt != std::string::npos; lt = xml.find('<', lt + 1)) {
    std::size_t p = lt + 1;
    // Closing tags are left to the backward search below.
    if (p < xml.size() && xml[p] == '/') continue;
    const std::size_t fimNome = xml.find_first_of(" \t\r\n/>", p);
    const std::size_t dois = xml.find(':', p);
    // A colon is a prefix separator only when it comes before the end of the name; one found later
    // belongs to an attribute or to the content. With the tag at offset 0 and the prefix ns2, p
    // starts at 1, the colon is at 4 and p moves to 5.
    if (dois != std::string::npos && dois < fimNome) p = dois + 1;
    if (!nomeEm(p)) continue;
    const std::size_t gt = xml.find('>', p);
    // A self-closed element has no content, so conteudo stays npos and the result is an empty
    // wrapper. The search ends at the first match either way.
    if (gt != std::string::npos && xml[gt - 1] != '/') conteudo = gt + 1;
    break;
  }
  std::size_t fim = std::string::npos;
  // Runs backwards so that the last matching closing tag is the one taken, and does not run at all
  // when no content was found. The test for zero keeps lt - 1 from wrapping around.
  for (std::size_t lt = xml.rfind("</"); lt != std::string::npos && conteudo != std::string::npos;
       lt = lt == 0 ? std::string::npos : xml.rfind("</", lt - 1)) {
    std::size_t p = lt + 2;
    const std::size_t fimNome = xml.find_first_of(" \t\r\n>", p);
    const std::size_t dois = xml.find(':', p);
    if (dois != std::string::npos && dois < fimNome) p = dois + 1;
    // A closing tag before the start of the content cannot close it, and the ones still to come
    // lie even earlier.
    if (lt < conteudo) break;
    if (nomeEm(p)) {
      fim = lt;
      break;
    }
  }
  // The text between the tags is copied as it stands, without being parsed. If an opening tag with
  // no prefix or attributes begins at offset 5, its 31 characters make conteudo 36; a closing tag
  // at 50 then yields the 14 bytes from 36 on.
  const std::string dentro = conteudo == std::string::npos || fim == std::string::npos
                                 ? std::string()
                                 : xml.substr(conteudo, fim - conteudo);
  // The old element's tag, with its prefix and attributes, is dropped and the content gets this
  // new parent. When either tag was not found the wrapper is still returned, empty, and no error
  // is raised here.
  return E("DeclaracaoPrestacaoServico").Xml(dentro);
}

void TZUReNFSeProviderAgili::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  if (!ConferirUnidadeGestora(R)) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string ug = E("UnidadeGestora").Texto(UnidadeGestora());
  if (R.ModoEnvio == TmodoEnvio::meUnitario) {
    // A single note goes straight after the unit, with no batch number, count or separate issuer
    // block around it.
    R.ArquivoEnvio = E("GerarNfseEnvio").AtributosProntos(NameSpaceDoEnvioAgili(m.GerarNFSe)).Xml(ug + Params.Xml);
    return;
  }
  // The count comes from the owner's note list while the notes come from Params.Xml, so both must
  // describe the same set when this runs.
  const std::string lote = E("LoteRps").Xml(E("NumeroLote").Texto(R.NumeroLote) + IdentificacaoPrestador() +
                                            E("QuantidadeRps").Texto(std::to_string(Owner()->NotasFiscais().Count())) +
                                            E("ListaRps").Xml(Params.Xml));
  R.ArquivoEnvio = E("EnviarLoteRpsEnvio")
                       .AtributosProntos(NameSpaceDoEnvioAgili(m.LoteRps))
                       .Xml(ug + lote + E("Versao").Texto(kVersaoAgili));
}

void TZUReNFSeProviderAgili::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // The checks run from left to right and stop at the first failure; its message is then in
  // R.Erros and ArquivoEnvio is left untouched. The other queries and the cancellation follow the
  // same pattern.
  if (!PreenchidosAgili(R, {{R.Protocolo, X101}}) || !ConferirUnidadeGestora(R)) return;
  R.ArquivoEnvio = E("ConsultarLoteRpsEnvio")
                       .AtributosProntos(NameSpaceDoEnvioAgili(ConfigMsgDados().ConsultarLote))
                       .Xml(E("UnidadeGestora").Texto(UnidadeGestora()) + IdentificacaoPrestador() +
                            E("Protocolo").Texto(R.Protocolo) + E("Versao").Texto(kVersaoAgili));
}

void TZUReNFSeProviderAgili::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (!PreenchidosAgili(R, {{R.NumeroRps, X102}, {R.SerieRps, X103}, {R.TipoRps, X104}}) ||
      !ConferirUnidadeGestora(R))
    return;
  // The type is sent as it arrives, with no conversion through kTipoRpsAgili at this point, so
  // R.TipoRps must already hold the system's code, such as "-2" for a plain RPS.
  const std::string rps = E("IdentificacaoRps").Xml(E("Numero").Texto(R.NumeroRps) + E("Serie").Texto(R.SerieRps) +
                                                    E("Tipo").Texto(R.TipoRps));
  R.ArquivoEnvio = E("ConsultarNfseRpsEnvio")
                       .AtributosProntos(NameSpaceDoEnvioAgili(ConfigMsgDados().ConsultarNFSeRps))
                       .Xml(E("UnidadeGestora").Texto(UnidadeGestora()) + rps + IdentificacaoPrestador() +
                            E("Versao").Texto(kVersaoAgili));
}

void TZUReNFSeProviderAgili::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& c = R.InfConsultaNFSe;
  if (!PreenchidosAgili(R, {{c.NumeroIniNFSe, X105}, {c.NumeroFinNFSe, X106}}) || !ConferirUnidadeGestora(R)) return;
  // Set only once the checks have passed, so a refused query keeps the method it came with.
  R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  R.ArquivoEnvio = E("ConsultarNfseFaixaEnvio")
                       .AtributosProntos(NameSpaceDoEnvioAgili(ConfigMsgDados().ConsultarNFSe))
                       .Xml(E("UnidadeGestora").Texto(UnidadeGestora()) + IdentificacaoPrestador() +
                            E("NumeroNfseInicial").Texto(NumeroDoPedidoAgili(c.NumeroIniNFSe)) +
                            E("NumeroNfseFinal").Texto(NumeroDoPedidoAgili(c.NumeroFinNFSe)) +
                            E("Versao").Texto(kVersaoAgili));
}

void TZUReNFSeProviderAgili::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (!PreenchidosAgili(R, {{c.NumeroNFSe, X108}, {c.CodCancelamento, X109}, {c.MotCancelamento, X110}}) ||
      !ConferirUnidadeGestora(R))
    return;
  // The issuer goes inside IdentificacaoNfse, next to the note's number, and Versao closes
  // PedidoCancelamento instead of the root as it does in the queries.
  const std::string pedido =
      E("PedidoCancelamento")
          .Xml(E("IdentificacaoNfse").Xml(E("Numero").Texto(NumeroDoPedidoAgili(c.NumeroNFSe)) + IdentificacaoPrestador()) +
               E("CodigoCancelamento").Texto(c.CodCancelamento) +
               E("JustificativaCancelamento").Texto(c.MotCancelamento) + E("Versao").Texto(kVersaoAgili));
  R.ArquivoEnvio = E("CancelarNfseEnvio")
                       .AtributosProntos(NameSpaceDoEnvioAgili(ConfigMsgDados().CancelarNFSe))
                       .Xml(E("UnidadeGestora").Texto(UnidadeGestora()) + pedido);
}

void TZUReNFSeProviderAgili::GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& Params) {
  // The cancellation request without its own root begins with UnidadeGestora.
  R.ArquivoEnvio = E("SubstituirNfseEnvio")
                       .AtributosProntos(NameSpaceDoEnvioAgili(ConfigMsgDados().SubstituirNFSe))
                       .Xml(R.PedCanc + Params.Xml);
}

// -- Answers -------------------------------------------------------------------------------------

void TZUReNFSeProviderAgili::LerRespostaAgili(TNFSeWebserviceResponse& R,
                                              const std::function<void(const TZUReXmlNode*)>& Ler) {
  // Ler runs even when the answer brought error messages, so whatever is passed in must cope with
  // a root that lacks the usual elements.
  LerRaizRetorno(R, [&](const TZUReXmlNode* raiz) {
    LerMensagensRetorno(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    // Counts the errors known up to this point. Those that Ler adds afterwards, such as X203 or
    // X803, are not weighed in this assignment.
    R.Sucesso = R.Erros.Count() == 0;
    Ler(raiz);
  });
}

void TZUReNFSeProviderAgili::LerNfse(const TZUReXmlNode* nfse, TNFSeWebserviceResponse& R, bool ANumeroRpsNaResposta) {
  const TZUReXmlNode* declaracao = ObterFilho(nfse, "DeclaracaoPrestacaoServico");
  if (!declaracao) {
    // A note the system sent without what it declares cannot be told apart nor read; the
    // others of the answer still are.
    const std::string numero = ObterTextoFilho(nfse, "Numero");
    AdicionarMensagem(R.Erros, X208,
                      " A NFSe " + (numero.empty() ? std::string("sem número") : numero) +
                          " retornada não traz a DeclaracaoPrestacaoServico.");
    return;
  }
  // A note issued without an RPS (the schema lets the declaration go without one) is a note of
  // its own, never matched to the list's note of no number.
  const TZUReXmlNode* identificacao = ObterFilho(ObterFilho(declaracao, "Rps"), "IdentificacaoRps");
  // The chained lookups rely on a null parent simply giving nothing, so a declaration without an
  // Rps ends here as an empty number.
  const std::string numeroRps = ObterTextoFilho(identificacao, "Numero");
  // Assigned for each note read, so with several in one answer the number of the last one stays in
  // the response.
  if (ANumeroRpsNaResposta) R.NumeroRps = numeroRps;
  TNotasFiscais& notas = Owner()->NotasFiscais();
  // A null nota, from an empty number or from one the list does not hold, is handed on to
  // CarregarXmlNfse, which is told in this way that there is no match.
  TNotaFiscal* nota = numeroRps.empty() ? nullptr : notas.FindByRps(numeroRps);
  // Guards each note separately: a failure to load or save one becomes an X803 message and the
  // loop in LerListaNfse goes on to the next. A null result from the loading skips the saving.
  try {
    if (TNotaFiscal* carregada = CarregarXmlNfse(nota, nfse->OuterXml(), R)) SalvarXmlNfse(*carregada);
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X803, e.what());
  }
}

void TZUReNFSeProviderAgili::LerListaNfse(const TZUReXmlNode* ALista, TNFSeWebserviceResponse& R,
                                          bool ANumeroRpsNaResposta) {
  // An absent list is passed over in silence, whereas a list that is present but holds no Nfse is
  // reported below.
  if (!ALista) return;
  const TZUReXmlNodeArray lista = ALista->Childrens().FindAllAnyNs("Nfse");
  if (lista.empty()) {
    // The X203 message is added only when nothing else explains the lack of notes; after a
    // rejection it would just hide the system's own reason.
    if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
    return;
  }
  for (const TZUReXmlNode* nfse : lista) LerNfse(nfse, R, ANumeroRpsNaResposta);
}

void TZUReNFSeProviderAgili::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaAgili(R, [&](const TZUReXmlNode* raiz) {
    R.Data = DataOuDataHoraFilho(raiz, "DataRecebimento");
    R.Protocolo = ObterTextoFilho(raiz, "Protocolo");
    // A batch is answered with its protocol only; its notes come with the batch query.
    if (R.ModoEnvio != TmodoEnvio::meUnitario) return;
    // The notes are looked for directly under the root here, not in a ListaNfse. As the root is
    // never an absent list, an answer with neither notes nor errors ends in X203.
    LerListaNfse(raiz, R, false);
  });
}

void TZUReNFSeProviderAgili::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRespostaAgili(R, [&](const TZUReXmlNode* raiz) {
    R.Situacao = ObterTextoFilho(raiz, "Situacao");
    // An answer without ListaNfse, which may still carry a Situacao, passes null and so adds no
    // X203.
    LerListaNfse(ObterFilho(raiz, "ListaNfse"), R, false);
  });
}

void TZUReNFSeProviderAgili::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The notes are again direct children of the root. The true makes the RPS number found in the
  // returned note replace the one in the response.
  LerRespostaAgili(R, [&](const TZUReXmlNode* raiz) { LerListaNfse(raiz, R, true); });
}

void TZUReNFSeProviderAgili::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  LerRespostaAgili(R, [&](const TZUReXmlNode* raiz) { LerListaNfse(ObterFilho(raiz, "ListaNfse"), R, false); });
}

void TZUReNFSeProviderAgili::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRespostaAgili(R, [&](const TZUReXmlNode* raiz) {
    // Beyond the messages, only the date and the protocol are taken from this answer; no note is
    // loaded or changed.
    R.Data = DataOuDataHoraFilho(raiz, "DataHora");
    R.Protocolo = ObterTextoFilho(raiz, "ProtocoloRequerimentoCancelamento");
  });
}

void TZUReNFSeProviderAgili::TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  LerRespostaAgili(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* ret = ObterFilho(raiz, "RetSubstituicao");
    // Without this element there is nothing more to read, and the messages already collected are
    // the whole result.
    if (!ret) return;
    // The two halves of the answer go to different places: the replaced note gives only the
    // cancellation's date, while the replacing one is loaded and saved like any other returned
    // note.
    R.RetCancelamento.DataHora = DataOuDataHoraFilho(ObterFilho(ret, "NfseSubstituida"), "DataHora");
    LerListaNfse(ObterFilho(ret, "NfseSubstituidora"), R, false);
  });
}

}  // namespace tarvo::nfse
