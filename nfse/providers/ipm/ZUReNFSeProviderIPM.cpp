/*
 * Builds the layout's requests, one note at a time, and turns the answers into messages, summaries
 * and saved notes. Configuracao chooses the operations and the service table; each Preparar method
 * either fills ArquivoEnvio or adds errors and returns. NormalizarRetornoIPM, registered in that
 * table, brings JSON, HTML pages, plain text and escaped XML to one XML form. All the answers then
 * pass through LerResposta, which reads messages first and touches a note only when there are no
 * errors. Version 1.01 reuses all of this with another envelope, an authorization header and no
 * consultation by RPS.
 */
#include "nfse/providers/ipm/ZUReNFSeProviderIPM.h"

#include <nlohmann/json.hpp>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/CodigosMunicipio.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/ipm/NFSeR_IPM.h"
#include "nfse/providers/comum/NFSeW_IPM.h"

namespace tarvo::nfse {

namespace {

using EI = TElementoXml;

// The message list of the layout with one message.
std::string EmbrulharIPM(const std::string& codigo, const std::string& texto, bool comCorrecao) {
  // The element names are the ones LerMensagensRetorno looks for, so a message made here is read
  // like one sent by the system.
  return EI("retorno").Xml(EI("mensagem").Xml(EI("codigo").Texto(codigo) + EI("Mensagem").Texto(texto) +
                                            (comCorrecao ? EI("Correcao").Texto("") : std::string())));
}

// A member of a JSON object as text: a string as it is, a number in its JSON form.
std::string MembroJsonIPM(const nlohmann::json& o, const char* nome) {
  // An absent member and a null one both give empty text. A numeric code 1 comes out as "1", which
  // the caller pads to five digits.
  const auto m = o.find(nome);
  if (m == o.end() || m->is_null()) return {};
  return m->is_string() ? m->get<std::string>() : m->dump();
}

// Only the first 200 characters are lowered, and the page must begin with its mark, so the text
// has to be trimmed beforehand. XML that merely holds HTML further in is not taken for a page.
bool PaginaHtmlIPM(const std::string& texto) {
  const std::string inicio = LowerCase(texto.substr(0, 200));
  return inicio.starts_with("<!doctype html") || inicio.starts_with("<html");
}

// Written codes are "1" and "0" only; the reading table below also accepts "S" and "N". Two tables
// keep a single written code for each value.
constexpr TCodigoNFSe<TnfseSimNao> kSimNaoIPM[] = {{TnfseSimNao::snSim, "1"}, {TnfseSimNao::snNao, "0"}};
constexpr TCodigoNFSe<TnfseSimNao> kSimNaoLeituraIPM[] = {
    {TnfseSimNao::snSim, "1"}, {TnfseSimNao::snNao, "0"}, {TnfseSimNao::snSim, "S"}, {TnfseSimNao::snNao, "N"}};
// Empty text is a code of its own here and stands for "not informed", which differs from "0".
constexpr TCodigoNFSe<TnfseSimNaoOpc> kSimNaoOpcIPM[] = {
    {TnfseSimNaoOpc::snoSim, "1"}, {TnfseSimNaoOpc::snoNao, "0"}, {TnfseSimNaoOpc::snoNenhum, ""}};
constexpr TCodigoNFSe<TnfseSimNaoOpc> kSimNaoOpcLeituraIPM[] = {{TnfseSimNaoOpc::snoSim, "1"},
                                                             {TnfseSimNaoOpc::snoNao, "0"},
                                                             {TnfseSimNaoOpc::snoSim, "S"},
                                                             {TnfseSimNaoOpc::snoNao, "N"},
                                                             {TnfseSimNaoOpc::snoNenhum, ""}};
using CPI = TnfseCondicaoPagamento;
// One table serves both directions, so each condition has one code and each code one condition.
constexpr TCodigoNFSe<CPI> kCondicaoIPM[] = {{CPI::cpAVista, "1"},       {CPI::cpAPrazo, "2"},         {CPI::cpDeposito, "3"},
                                         {CPI::cpNaApresentacao, "4"}, {CPI::cpCartaoDebito, "5"}, {CPI::cpCartaoCredito, "6"},
                                         {CPI::cpCheque, "7"},       {CPI::cpPIX, "8"}};

// The operations of the layout; 1.01 has no consultation by RPS.
TServicoWSNFSe ServicoIPMDe(TEnvelopeNFSe AEnvelope, bool ComConsultaRps) {
  using M = TMetodo;
  TServicoWSNFSe s;
  s.Envelope = AEnvelope;
  for (M m : {M::tmGerar, M::tmConsultarLote, M::tmConsultarNFSePorRps, M::tmConsultarNFSe, M::tmCancelarNFSe}) {
    // An operation left out of the table here must also be left out of Oferecidas in the matching
    // Configuracao, as 1.01 does.
    if (m == M::tmConsultarNFSePorRps && !ComConsultaRps) continue;
    TOperacaoWSNFSe o;
    o.Metodo = m;
    s.Operacoes.push_back(std::move(o));
  }
  // The treatment gives the readers below a single XML form to deal with, whatever shape the
  // answer came in.
  s.TratamentoRetorno = {&NormalizarRetornoIPM};
  s.CredenciaisSomenteHttps = true;
  return s;
}

}  // namespace

// The shapes are tried from the most specific to the least: JSON, HTML page, XML with a page
// appended, text without any tag, XML. The order matters, because a later test would also accept
// an earlier shape: JSON without a "<", for instance, would pass for a plain message.
std::string NormalizarRetornoIPM(const std::string& ARetorno) {
  // Bytes that are not valid UTF-8 are taken as Windows-1252, so accented letters survive either
  // way.
  std::string t = Trim(ExcluirDeclaracaoXml(IsValidUtf8(ARetorno) ? ARetorno : Win1252ToUtf8(ARetorno)));
  // A cheap look for JSON-like text before parsing. The parser is called with exceptions off, so
  // text that only resembles JSON is discarded and goes on through the other cases.
  if (t.find("{\"") != std::string::npos && t.find("\":\"") != std::string::npos) {
    const nlohmann::json j = nlohmann::json::parse(t, nullptr, false);
    if (!j.is_discarded()) {
      const auto r = j.is_object() ? j.find("retorno") : j.end();
      // Valid JSON without a "retorno" object carries nothing the readers can use, so the result
      // is an empty answer and not a message.
      if (!j.is_object() || r == j.end() || !r->is_object()) return {};
      std::string codigo = Trim(MembroJsonIPM(*r, "code"));
      // The code is brought to five characters because LerMensagensRetorno compares it with
      // "00001": a "1" becomes "00001" and counts as an alert. An absent code becomes "00000" and
      // therefore an error.
      codigo = codigo.size() >= 5 ? codigo.substr(0, 5) : std::string(5 - codigo.size(), '0') + codigo;
      return EmbrulharIPM(codigo, DecodificarTextoXml(MembroJsonIPM(*r, "msg")), true);
    }
  }
  // The page's text replaces the page and then goes through the same tests as any other answer.
  if (PaginaHtmlIPM(t)) t = PaginaHtmlComoTextoNFSe(t);
  if (const std::size_t html = t.find("<codigo_html>"); html != std::string::npos) {
    // The printable note the system appends: kept by the transport apart (HtmlRetorno).
    t = t.substr(0, html) + "</retorno>";
  } else if (t.find('<') == std::string::npos) {
    // An answer escaped as a whole is its document, unescaped once; any other text the message.
    if (t.find("&lt;") == std::string::npos) return EmbrulharIPM("999", t, false);
    t = Trim(ExcluirDeclaracaoXml(DecodificarTextoXml(t)));
  }
  // What is still not XML becomes the text of a message without a code, which the reader counts as
  // an error.
  if (!TextoEhXml(t)) return EmbrulharIPM("", t, true);
  return Trim(EscaparEComercialSoltoNFSe(RemoverIdentacao(t)));
}

const TServicoWSNFSe& ServicoIPM() {
  // Built once, on first use, and alive until the program ends, so the pointer given to
  // SetServicoWS does not dangle.
  static const TServicoWSNFSe s = ServicoIPMDe(TEnvelopeNFSe::enMulti1, true);
  return s;
}

const TServicoWSNFSe& ServicoIPM101() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoIPMDe(TEnvelopeNFSe::enMulti2, false);
    // In 1.01 the credentials travel in a basic authentication header, resolved from its source
    // for the request instead of being a fixed text in this shared table.
    r.CabecalhosHttp = {{"Authorization", {ValorDeNFSe(TFonteValorNFSe::fvAutenticacaoBasica)}}};
    return r;
  }();
  return s;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderIPM::TZUReNFSeProviderIPM(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderIPM::~TZUReNFSeProviderIPM() = default;
TZUReNFSeProviderIPM101::~TZUReNFSeProviderIPM101() = default;

void TZUReNFSeProviderIPM::Configuracao() {
  // The base class sets its defaults first, so that the choices below override them.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  TConfigAssinar& a = ConfigAssinar();
  // Signing is decided separately for emission and cancellation, by the "Assinar" parameter of the
  // city's configuration.
  a.RpsGerarNFSe = g.Params().ParamTemValor("Assinar", "AssRpsGerarNfse");
  a.CancelarNFSe = g.Params().ParamTemValor("Assinar", "AssCancelarNfse");
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaNFSe = false;
  g.DetalharServico = true;
  g.FormatoArqEnvioSoap = TFormatoArq::tfaTxt;
  g.ImprimirOptanteSN = false;
  // A certificate is asked for only when one of the two documents is signed; the login is required
  // in either case.
  g.UseCertificateHTTP = a.RpsGerarNFSe || a.CancelarNFSe;
  g.Autenticacao.RequerCertificado = g.UseCertificateHTTP;
  g.Autenticacao.RequerLogin = true;
  TZUReNFSeXServicosDispobilizados& s = g.ServicosDisponibilizados;
  s.EnviarUnitario = true;
  s.ConsultarLote = true;
  s.ConsultarRps = true;
  s.ConsultarNfse = true;
  s.CancelarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  // This set and the flags of ServicosDisponibilizados state the same operations and have to be
  // changed together.
  g.Oferecidas = TOperacoesNFSe{M::tmGerar, M::tmConsultarLote, M::tmConsultarNFSePorRps, M::tmConsultarNFSe,
                                M::tmCancelarNFSe};
  SetXmlNameSpace("");
  TConfigMsgDados& m = ConfigMsgDados();
  m.XmlRps.InfElemento = m.XmlRps.DocElemento = "nfse";
  m.CancelarNFSe.InfElemento = m.CancelarNFSe.DocElemento = "nfse";
  // Requests go out without a schema check, so the tests in the Preparar methods are the ones made
  // here on required fields.
  ConfigSchemas().Validar = false;
  SetServicoWS(&ServicoIPM());
}

void TZUReNFSeProviderIPM101::Configuracao() {
  // Everything is set as for the older layout first; the lines below then take back what differs,
  // so they cannot come before this call.
  TZUReNFSeProviderIPM::Configuracao();
  TConfigGeral& g = ConfigGeral();
  // No certificate is used for the connection in 1.01, even when the parameters ask for signed
  // documents.
  g.UseCertificateHTTP = false;
  // 1.01 has no consultation by RPS: refused before anything is built.
  g.Oferecidas = g.Oferecidas - TOperacoesNFSe{TMetodo::tmConsultarNFSePorRps};
  g.ServicosDisponibilizados.ConsultarRps = false;
  // Replaces the table the parent has just set; both are static, so nothing is released.
  SetServicoWS(&ServicoIPM101());
}

std::string TZUReNFSeProviderIPM::AjustarEnderecoServico(TMetodo AMetodo, const std::string& AURL) const {
  const TZUReNFSeXConfigParams& p = ConfigGeral().Params();
  // An address that carries its own query (the REST service's "?pg=rest", the published
  // "…upload.php?eletron=1") is taken as it stands.
  if (AURL.find('?') != std::string::npos || p.ParamTemValor("ParametroExtra", "nenhum")) return AURL;
  // Emission and cancellation get "?eletron=1". The consultations get "?formato_saida=2", unless
  // the city's ParametroExtra holds "eletron=1", which gives all operations the same query.
  const bool consulta = AMetodo != TMetodo::tmGerar && AMetodo != TMetodo::tmCancelarNFSe;
  if (consulta && !p.ParamTemValor("ParametroExtra", "eletron=1")) return AURL + "?formato_saida=2";
  return AURL + "?eletron=1";
}

std::string TZUReNFSeProviderIPM::CidadeTOM() const {
  // The settings hold the IBGE code while the requests carry the TOM one; the reader converts the
  // other way.
  return CodIBGEToCodTOM(FAOwner->Configuracoes().Geral().CodigoMunicipio());
}

// -- Requests ---------------------------------------------------------------------------------

std::string TZUReNFSeProviderIPM::PrepararRpsParaLote(const std::string& xml) { return xml; }

// The RPS is the whole request: no lot element is put around it.
void TZUReNFSeProviderIPM::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) { R.ArquivoEnvio = P.Xml; }

void TZUReNFSeProviderIPM::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  // The protocol of this layout is the note's authenticity code, which LerDadosNFSe stored in
  // Protocolo from the answer to the sending.
  R.ArquivoEnvio = EI("nfse").Xml(EI("pesquisa").Xml(EI("codigo_autenticidade").Texto(R.Protocolo)));
}

void TZUReNFSeProviderIPM::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The tests are chained, so only the first missing field is reported, and the request is not
  // built.
  if (R.NumeroRps.empty()) AdicionarMensagem(R.Erros, X102);
  else if (R.SerieRps.empty()) AdicionarMensagem(R.Erros, X103);
  if (R.Erros.Count() > 0) return;
  // Series and number are reduced to their digits: a series "A1" is asked for as "1".
  R.ArquivoEnvio = EI("consulta_rps").Xml(EI("cidade").Texto(CidadeTOM()) + EI("serie_rps").Texto(OnlyNumbers(R.SerieRps)) +
                                         EI("numero_rps").Texto(OnlyNumbers(R.NumeroRps)));
}

void TZUReNFSeProviderIPM::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  // The method is set before ExigirOferecida is given it, since the same entry point serves
  // several kinds of query.
  R.Metodo = TMetodo::tmConsultarNFSe;
  ExigirOferecida(R, R.Metodo);
  switch (i.tpConsulta) {
    case TtpConsulta::tcPorNumero: {
      if (i.NumeroIniNFSe.empty()) AdicionarMensagem(R.Erros, X108);
      else if (i.SerieNFSe.empty()) AdicionarMensagem(R.Erros, X112);
      else if (i.CadEconomico.empty()) AdicionarMensagem(R.Erros, X121);
      // The count covers every error already in the response, not only those of the three tests
      // above.
      if (R.Erros.Count() > 0) return;
      // The two versions name the series differently; the other elements are the same.
      const char* serie = ConfigGeral().Versao == TVersaoNFSe::ve101 ? "serie_nfse" : "serie";
      R.ArquivoEnvio = EI("nfse").Xml(EI("pesquisa").Xml(EI("numero").Texto(OnlyNumbers(i.NumeroIniNFSe)) +
                                                       EI(serie).Texto(OnlyNumbers(i.SerieNFSe)) +
                                                       EI("cadastro").Texto(OnlyNumbers(i.CadEconomico))));
      return;
    }
    case TtpConsulta::tcPorCodigoVerificacao:
      if (i.CodVerificacao.empty()) {
        AdicionarMensagem(R.Erros, X117);
        return;
      }
      R.ArquivoEnvio = EI("nfse").Xml(EI("pesquisa").Xml(EI("codigo_autenticidade").Texto(i.CodVerificacao)));
      return;
    default:
      // A kind the system does not serve: nothing goes out, not even an empty file.
      AdicionarMensagem(R.Erros, X001);
      return;
  }
}

// Deliberately empty override: the query is sent as it was built, without a signature.
void TZUReNFSeProviderIPM::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse&) {}

void TZUReNFSeProviderIPM::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& i = R.InfCancelamento;
  // All three fields are required in both forms and versions, although the direct form before 1.01
  // does not send the series.
  if (i.NumeroNFSe.empty()) AdicionarMensagem(R.Erros, X108);
  else if (i.SerieNFSe.empty()) AdicionarMensagem(R.Erros, X112);
  else if (i.MotCancelamento.empty()) AdicionarMensagem(R.Erros, X110);
  if (R.Erros.Count() > 0) return;
  const std::string cnpj = OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().CNPJ);
  const std::string prestador = EI("prestador").Xml(EI("cpfcnpj").Texto(cnpj) + EI("cidade").Texto(CidadeTOM()));
  // Where the city works by request, the document asks for a cancellation and may name the
  // substitute note. Otherwise the note itself is sent again with situation "C", a form that has
  // no place for a substitute.
  if (ConfigGeral().Params().TemParametro("SolicitarCancelamento")) {
    const std::string substituta =
        i.NumeroNFSeSubst.empty()
            ? std::string()
            : EI("substituta").Xml(EI("numero").Texto(i.NumeroNFSeSubst) + EI("serie").Texto(i.SerieNFSeSubst));
    R.ArquivoEnvio = EI("solicitacao_cancelamento")
                         .Xml(prestador + EI("documentos").Xml(EI("nfse").Xml(EI("numero").Texto(i.NumeroNFSe) +
                                                                            EI("serie").Texto(i.SerieNFSe) +
                                                                            EI("observacao").Texto(i.MotCancelamento) +
                                                                            substituta)));
    return;
  }
  const std::string serie =
      ConfigGeral().Versao == TVersaoNFSe::ve101 ? EI("serie_nfse").Texto(i.SerieNFSe) : std::string();
  EI raiz("nfse");
  // The Id is written only for a document that will be signed; an unsigned one goes without the
  // attribute.
  if (ConfigAssinar().CancelarNFSe) raiz.Atributo("Id", "nota");
  R.ArquivoEnvio = raiz.Xml(EI("nf").Xml(EI("numero").Texto(i.NumeroNFSe) + serie + EI("situacao").Texto("C") +
                                        EI("observacao").Texto(i.MotCancelamento)) +
                            prestador);
}

// -- Answers ----------------------------------------------------------------------------------

void TZUReNFSeProviderIPM::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                               const std::string& AListTag, const std::string& AMessageTag) {
  if (!ANode) return;
  // Without a list name, or when the list is absent, the messages are looked for directly under
  // the node.
  const TZUReXmlNode* lista = AListTag.empty() ? nullptr : ObterFilho(ANode, AListTag);
  if (!lista) lista = ANode;
  for (const TZUReXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    std::string texto = Trim(ObterTextoFilho(item, "Mensagem"));
    std::string codigo = Trim(ObterTextoFilho(item, "codigo"));
    // Answers differ in the case of this element's name, and the lookup for the first spelling may
    // come back empty.
    if (codigo.empty()) codigo = Trim(ObterTextoFilho(item, "Codigo"));
    if (texto.empty()) {
      // The line holds a five-digit code, " - " and the message.
      texto = codigo;
      if (codigo.size() > 5) {
        // In "00001 - Nota emitida" the code takes positions 0 to 4 and the separator 5 to 7, so
        // the message starts at 8. A line of 6 to 8 characters has no message left, while one of
        // up to 5 serves as code and text alike.
        texto = codigo.size() > 8 ? Trim(codigo.substr(8)) : std::string();
        codigo = codigo.substr(0, 5);
      }
    }
    // "00001" is the success code, so it only alerts. Any other code, an empty one included, is an
    // error and makes the operation fail in LerResposta.
    TNFSeEventoCollectionItem& e = *(codigo == "00001" ? R.Alertas.New() : R.Erros.New());
    e.Codigo = codigo;
    e.Descricao = texto;
    e.Correcao = Trim(ObterTextoFilho(item, "Correcao"));
  }
}

// Fills the fields of the response and appends a summary with the same data. With several notes
// the response keeps the last one's, while the summaries keep them all. The reference returned
// lets the caller add the file name once the note is saved.
TNFSeResumoCollectionItem& TZUReNFSeProviderIPM::LerDadosNFSe(const TZUReXmlNode* ANo, TNFSeWebserviceResponse& R) {
  // The second name is tried only when the first gives blank text.
  auto texto = [&](const char* nome, const char* outro = nullptr) {
    std::string t = ObterTextoFilho(ANo, nome);
    if (Trim(t).empty() && outro) t = ObterTextoFilho(ANo, outro);
    return Trim(t);
  };
  R.NumeroNota = texto("numero_nfse", "numero_nfe");
  R.SerieNota = texto("serie_nfse", "serie_nfe");
  const std::string data = texto("data_nfse");
  std::string hora = texto("hora_nfse");
  // The zone offset is dropped as in the reader: "10:20:30-03:00" is read as "10:20:30".
  if (const std::size_t traco = hora.find('-'); traco != std::string::npos) hora = Trim(hora.substr(0, traco));
  R.Data = data.empty() ? 0 : LerDataHora(hora.empty() ? data : data + " " + hora, "DD/MM/YYYY");
  // The conversion moment stands in only when the note's own date is missing or yields no date.
  if (R.Data == 0 && !texto("data_hora_conversao").empty()) R.Data = LerDataHora(texto("data_hora_conversao"), "DD/MM/YYYY");
  R.Link = StringReplace(texto("link_nfse"), "&amp;", "&");
  // The authenticity code serves as protocol too, and a later lot query sends it back as such.
  R.Protocolo = texto("cod_verificador_autenticidade", "codigo_autenticidade");
  R.CodigoVerificacao = R.Protocolo;
  R.Situacao = texto("situacao_codigo_nfse");
  R.DescSituacao = texto("situacao_descricao_nfse", "situacao");
  TNFSeResumoCollectionItem& s = *R.Resumos.New();
  s.NumeroNota = R.NumeroNota;
  s.SerieNota = R.SerieNota;
  s.Data = R.Data;
  s.Link = R.Link;
  s.Protocolo = R.Protocolo;
  s.CodigoVerificacao = R.CodigoVerificacao;
  s.Situacao = R.Situacao;
  s.DescSituacao = R.DescSituacao;
  return s;
}

TNotaFiscal* TZUReNFSeProviderIPM::NotaDaResposta(const std::string& ARps, const std::string& ANumero,
                                                  TOperacaoIPM AOperacao) const {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  // The number is tried only when the answer names no RPS: a named RPS that matches nothing is not
  // looked up by number. Both misses still reach the single-note rule below.
  if (!ARps.empty()) {
    if (TNotaFiscal* n = notas.FindByRps(ARps)) return n;
  } else if (!ANumero.empty()) {
    if (TNotaFiscal* n = notas.FindByNFSe(ANumero)) return n;
  }
  // A sending carries one RPS: its answer, when it names none, is that note's.
  if (AOperacao == TOperacaoIPM::Envio && notas.Count() == 1) return notas.Items(0);
  return nullptr;
}

std::string TZUReNFSeProviderIPM::InserirDadosNFSe(const std::string& AXml, const TNFSeWebserviceResponse& R) const {
  if (AXml.empty()) return {};
  TZUReXmlDocument doc;
  doc.LoadFromXml(AXml);
  TZUReXmlNode* nf = doc.Root() ? doc.Root()->Childrens().FindAnyNs("nf") : nullptr;
  // Without an "nf" group there is nowhere to put the data; the caller takes the empty result as
  // "leave the note alone".
  if (!nf) return {};
  // With the number and the verification code added, VerificarXmlNFSe of the reader recognises the
  // document as an NFS-e and no longer as an RPS.
  const std::pair<const char*, std::string> dados[] = {
      {"cod_verificador_autenticidade", R.Protocolo},
      {"link_nfse", R.Link},
      {"numero_nfse", R.NumeroNota},
      {"serie_nfse", R.SerieNota},
      {"data_nfse", R.Data > 0 ? FormatDateTime("dd/mm/yyyy", R.Data) : std::string()},
      {"hora_nfse", R.Data > 0 ? FormatDateTime("hh:nn:ss", R.Data) : std::string()},
  };
  // Every earlier element of the name is removed before the new one is added, so a second answer
  // for the same note replaces the data and does not duplicate it.
  for (const auto& [nome, valor] : dados) {
    while (TZUReXmlNode* antigo = nf->Childrens().FindAnyNs(nome)) nf->Childrens().Remove(antigo);
    nf->AddChild(nome)->SetContent(valor);
  }
  return doc.Xml();
}

void TZUReNFSeProviderIPM::AtualizarXmlNota(const TZUReXmlNode* ANo, TNFSeWebserviceResponse& R,
                                            TNFSeResumoCollectionItem& Resumo, TOperacaoIPM AOperacao) {
  // Only an answer that issued a note changes one: a refusal confirms nothing.
  if (R.Erros.Count() > 0) return;
  // An answer without errors but also without a number issued nothing, so it is turned into an
  // error and the operation does not count as successful.
  if (R.NumeroNota.empty()) {
    AdicionarMensagem(R.Erros, X203);
    return;
  }
  const std::string rps = Trim(ObterTextoFilho(ObterFilho(ANo, "rps"), "nro_recibo_provisorio"));
  TNotaFiscal* nota = NotaDaResposta(rps, R.NumeroNota, AOperacao);
  // Only an alert: the operation succeeded at the system, there is just no local note to update.
  if (!nota) {
    AdicionarMensagem(R.Alertas, X802, "a NFS-e " + R.NumeroNota + " não pertence a nenhuma nota do componente.");
    return;
  }
  // The RPS is preferred as the base for the data; the stored NFS-e serves when the note has none.
  const std::string xml = InserirDadosNFSe(nota->XmlRps().empty() ? nota->XmlNfse() : nota->XmlRps(), R);
  if (xml.empty()) return;
  CarregarXmlNfse(nota, xml, R);
  SalvarXmlNfse(*nota);
  // The name is read after the saving, when the note has been loaded and written.
  Resumo.NomeArq = nota->NomeArq();
}

void TZUReNFSeProviderIPM::LerResposta(TNFSeWebserviceResponse& R, TOperacaoIPM Op) {
  // A return inside this block leaves only the block, so Sucesso is still set at the end on every
  // such path.
  LerRetorno(R, [&] {
    // The name must be followed by ">" or a blank, so "<nfse_teste>" does not pass for a whole
    // document.
    const bool completa = R.ArquivoRetorno.find("<nfse>") != std::string::npos ||
                          R.ArquivoRetorno.find("<nfse ") != std::string::npos;
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    const TZUReXmlNode* leitura = raiz;
    // A cancellation may hold its result one level down, in "documentos"; messages and notes are
    // then both looked for there.
    if (Op == TOperacaoIPM::Cancelamento)
      if (const TZUReXmlNode* documentos = raiz->Childrens().Find("documentos")) leitura = documentos;
    LerMensagensRetorno(leitura, R, "", "mensagem");
    // The lot query may also answer with a message list under these other names, so both forms are
    // read.
    if (Op == TOperacaoIPM::Lote) LerMensagensRetorno(leitura, R, "ListaMensagemRetorno", "MensagemRetorno");

    // The short answer has only the issued data, not the note. They are inserted into the XML the
    // component already holds, whereas a whole document replaces it.
    if (!completa) {
      const TZUReXmlNode* e = leitura;
      if (Op == TOperacaoIPM::Rps)
        if (const TZUReXmlNode* rps = ObterFilho(raiz, "rps")) e = rps;
      // The summary is made even for a refusal; AtualizarXmlNota is what stops when there are
      // errors.
      TNFSeResumoCollectionItem& resumo = LerDadosNFSe(e, R);
      AtualizarXmlNota(leitura, R, resumo, Op);
      return;
    }
    // The answer's NFS-e documents: the root itself, or the nfse elements it holds.
    TZUReXmlNodeArray nfses;
    // The array takes non-const pointers, hence the cast; the nodes are only read below.
    if (raiz->LocalName() == "nfse")
      nfses.push_back(const_cast<TZUReXmlNode*>(raiz));
    else
      nfses = leitura->Childrens().FindAllAnyNs("nfse");
    if (nfses.empty()) {
      // When the system has already explained itself, its own error is enough.
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (std::size_t i = 0; i < nfses.size(); ++i) {
      const TZUReXmlNode* x = nfses[i];
      // The messages of a cancellation may sit inside the document itself; they are read before
      // the test below, so that a refusal stores nothing.
      if (Op == TOperacaoIPM::Cancelamento && i == 0) LerMensagensRetorno(x, R, "", "mensagem");
      // Tested for each document, so an error added by one of them also stops those after it;
      // notes saved before it stay saved.
      if (R.Erros.Count() > 0) return;
      const TZUReXmlNode* nf = ObterFilho(x, "nf");
      if (!nf) {
        // A document without its note's data issues nothing: the note stays unconfirmed. (A
        // cancellation's document may come without it: nothing to store then.)
        if (Op != TOperacaoIPM::Cancelamento) AdicionarMensagem(R.Erros, X203);
        continue;
      }
      LerDadosNFSe(nf, R);
      const std::string rps = Trim(ObterTextoFilho(ObterFilho(x, "rps"), "nro_recibo_provisorio"));
      TNotaFiscal* nota = NotaDaResposta(rps, R.NumeroNota, Op);
      // A note of no note of the list is kept as a note of its own.
      TNotaFiscal* guardada = CarregarXmlNfse(nota, x->OuterXml(), R);
      SalvarXmlNfse(*guardada);
      // LerDadosNFSe appended this note's summary in the same pass, so it is the last one.
      R.Resumos.Items(R.Resumos.Count() - 1)->NomeArq = guardada->NomeArq();
    }
  });
  // Alerts do not count: an answer with "00001" alone is a success.
  R.Sucesso = R.Erros.Count() == 0;
}

// The five operations differ only in the value passed, which decides where messages and data are
// looked for and whether the single-note rule applies.
void TZUReNFSeProviderIPM::TratarRetornoEmitir(TNFSeEmiteResponse& R) { LerResposta(R, TOperacaoIPM::Envio); }
void TZUReNFSeProviderIPM::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerResposta(R, TOperacaoIPM::Lote);
}
void TZUReNFSeProviderIPM::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerResposta(R, TOperacaoIPM::Rps);
}
void TZUReNFSeProviderIPM::TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  LerResposta(R, TOperacaoIPM::NFSe);
}
void TZUReNFSeProviderIPM::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerResposta(R, TOperacaoIPM::Cancelamento);
}

// -- Codes ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderIPM::SimNaoToStr(TnfseSimNao t) { return CodigoDaTabelaNFSe<TnfseSimNao>(t, kSimNaoIPM); }
TnfseSimNao TZUReNFSeProviderIPM::StrToSimNao(bool& ok, const std::string& s) {
  const TnfseSimNao v = ValorDaTabelaNFSe<TnfseSimNao>(ok, s, kSimNaoLeituraIPM);
  // Unknown text is read as "no", with ok left false for a caller that needs to tell the
  // difference.
  return ok ? v : TnfseSimNao::snNao;
}
std::string TZUReNFSeProviderIPM::SimNaoOpcToStr(TnfseSimNaoOpc t) {
  return CodigoDaTabelaNFSe<TnfseSimNaoOpc>(t, kSimNaoOpcIPM);
}
TnfseSimNaoOpc TZUReNFSeProviderIPM::StrToSimNaoOpc(bool& ok, const std::string& s) {
  const TnfseSimNaoOpc v = ValorDaTabelaNFSe<TnfseSimNaoOpc>(ok, s, kSimNaoOpcLeituraIPM);
  // Empty text is in the table and gives snoNenhum; only text outside the table falls back to
  // "no".
  return ok ? v : TnfseSimNaoOpc::snoNao;
}
std::string TZUReNFSeProviderIPM::CondicaoPagToStr(TnfseCondicaoPagamento t) { return CodigoDaTabelaNFSe<CPI>(t, kCondicaoIPM); }
TnfseCondicaoPagamento TZUReNFSeProviderIPM::StrToCondicaoPag(bool& ok, const std::string& s) {
  // Unlike the two readers above, no default is chosen here for an unknown code; ok reports it.
  return ValorDaTabelaNFSe<CPI>(ok, s, kCondicaoIPM);
}

}  // namespace tarvo::nfse
