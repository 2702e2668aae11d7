#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

#include <array>
#include <cctype>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf1/NFSeW_ABRASFv1.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderBetha.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderDSF.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderSimplISS.h"
#include "nfse/providers/abrasf2/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

namespace {

// Where the city's table gives no service namespace: the family's, the layout's own.
constexpr const char* kNameSpaceServicoAbrasf1 = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
// The short ABRASF namespace, as BHISS's published schema declares it: the namespace of the
// messages of BHISS, CIGA and ISSIntel, and BHISS's service namespace and actions' root.
constexpr const char* kNameSpaceAbrasfCurto = "http://www.abrasf.org.br/nfse.xsd";
// The namespace of WebISS's published 1.00 schemas: that of its messages and their header.
constexpr const char* kNameSpaceWebISS = "http://www.abrasf.org.br/nfse";
// The ABRASF web-service namespace, which SilTecnologia binds its operations' prefix to in both
// its layouts.
constexpr const char* kNameSpaceServicoAbrasf2 = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

// The service with the namespace that stands where the city's table gives none.
TServicoWSNFSe ServicoComNameSpaceAbrasf1(TServicoWSNFSe s, const char* nameSpace) {
  s.NameSpacePadrao = nameSpace;
  return s;
}

}  // namespace

// The city's table gives the address and the SOAP action root; the namespace too, else the family's.
const TServicoWSNFSe& ServicoAbrasf1() {
  static const TServicoWSNFSe servico = ServicoComNameSpaceAbrasf1(
      ServicoSoapCabecDados("ws", {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
                                   {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps"},
                                   {TMetodo::tmConsultarLote, "ConsultarLoteRps"},
                                   {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
                                   {TMetodo::tmConsultarNFSe, "ConsultarNfse"},
                                   {TMetodo::tmCancelarNFSe, "CancelarNfse"}}),
      kNameSpaceServicoAbrasf1);
  return servico;
}

// The element of each operation declares the service's namespace on itself, the cancellation's
// on the envelope instead; the answer is the text of return, read once by the parser.
const TServicoWSNFSe& ServicoGinfes() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    TServicoWSNFSe s = ServicoSoapArg0Arg1("ns1", {{M::tmRecepcionar, "RecepcionarLoteRpsV3", "EnviarLoteRpsResposta"},
                                                  {M::tmConsultarLote, "ConsultarLoteRpsV3", "ConsultarLoteRpsResposta"},
                                                  {M::tmConsultarSituacao, "ConsultarSituacaoLoteRpsV3",
                                                   "ConsultarSituacaoLoteRpsResposta"},
                                                  {M::tmConsultarNFSePorRps, "ConsultarNfsePorRpsV3",
                                                   "ConsultarNfseRpsResposta"},
                                                  {M::tmConsultarNFSe, "ConsultarNfseV3", "ConsultarNfseResposta"},
                                                  {M::tmCancelarNFSe, "CancelarNfseV3", "CancelarNfseResposta"}});
    const std::string declaracao = s.NameSpaces.front();
    s.NameSpaces.clear();
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    s.UseOuterXml = false;
    for (TOperacaoWSNFSe& o : s.Operacoes) {
      if (o.Metodo == M::tmCancelarNFSe)
        o.NameSpaces = {declaracao};
      else
        o.Elemento += " " + declaracao;
      o.TagsRetorno = {"return"};
    }
    return s;
  }();
  return servico;
}

// The v03 operations with the header in Cabecalho and the message in an element of its root's
// name, both escaped; the cancellation without the header. The answer is the escaped text of an
// element of the answer's root name.
const TServicoWSNFSe& ServicoISSFortaleza() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Operacao;
      const char* Mensagem;
      const char* Resposta;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRpsV3", "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRpsV3", "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRpsV3", "ConsultarSituacaoLoteRpsEnvio",
         "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRpsV3", "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfseV3", "ConsultarNfseEnvio", "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseEnvio", "CancelarNfseResposta"},
    };
    TServicoWSNFSe s;
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    s.UseOuterXml = false;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("ns1:") + o.Operacao + " xmlns:ns1=\"{NameSpace}\"";
      if (o.Metodo != M::tmCancelarNFSe)
        op.Parametros.push_back({"Cabecalho", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, {}});
      op.Parametros.push_back(ParametroMensagemNFSe(o.Mensagem));
      op.TagsRetorno = {o.Resposta};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

namespace {

// One operation of a service whose SOAP actions are its namespace, "/" and a name: the name
// of the request element ("<name>Request") and that of the action.
struct TOperacaoAcaoAbrasf1 {
  TMetodo Metodo;
  std::string Elemento;
  std::string Acao;
};

// The layout's operations under the prefix with the header and the message in CDATA, each SOAP
// action the service namespace, "/" and the action's name; the namespace where the city's
// table gives none; the answer's clean-up.
TServicoWSNFSe ServicoAcoesNoNameSpaceAbrasf1(const std::string& prefixo, std::span<const TOperacaoAcaoAbrasf1> operacoes,
                                              const char* nameSpace, std::vector<TPassoRetornoNFSe> tratamento) {
  std::vector<std::pair<TMetodo, std::string>> elementos;
  for (const TOperacaoAcaoAbrasf1& o : operacoes) elementos.emplace_back(o.Metodo, o.Elemento);
  TServicoWSNFSe s = ServicoComNameSpaceAbrasf1(ServicoSoapCabecDados(prefixo, elementos), nameSpace);
  for (std::size_t i = 0; i < s.Operacoes.size(); ++i) s.Operacoes[i].SoapAction = "{NameSpace}/" + operacoes[i].Acao;
  s.TratamentoRetorno = std::move(tratamento);
  return s;
}

// The text of markup: its tags left out, its blanks collapsed, its escapes undone once.
std::string TextoDaMarcacaoAbrasf1(const std::string& marcacao) {
  std::string texto;
  bool naMarca = false;
  for (char c : marcacao) {
    if (c == '<') naMarca = true;
    if (!naMarca) texto += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    if (c == '>') {
      naMarca = false;
      texto += ' ';
    }
  }
  std::string r;
  for (char c : texto)
    if (c != ' ' || (!r.empty() && r.back() != ' ')) r += c;
  return DecodificarTextoXml(Trim(r));
}

bool EhPaginaHtmlAbrasf1(const std::string& texto) {
  const std::string inicio = LowerCase(Trim(texto.substr(0, 200)));
  return inicio.starts_with("<!doctype html") || inicio.starts_with("<html");
}

}  // namespace

std::string PaginaHtmlComoMensagemAbrasf1(const std::string& texto) {
  if (!EhPaginaHtmlAbrasf1(texto)) return texto;
  std::string mensagem = TextoDaMarcacaoAbrasf1(ExtrairTextoEntre(texto, "<div class=\"error\">", "</div>"));
  for (const char* elemento : {"h1", "title", "body"})
    if (mensagem.empty()) mensagem = TextoDaMarcacaoAbrasf1(ExtrairConteudoTag(texto, elemento, false, true, true));
  if (mensagem.empty()) mensagem = TextoDaMarcacaoAbrasf1(texto);
  if (mensagem.empty()) mensagem = "O servidor respondeu com uma página HTML sem texto.";
  using E = TElementoXml;
  return E("a").Xml(E("ListaMensagemRetorno")
                        .Xml(E("MensagemRetorno")
                                 .Xml(E("Codigo").Texto("") + E("Mensagem").Texto(mensagem) + E("Correcao").Texto(""))));
}

// The layout's operations with the header and the message in CDATA; each SOAP action the
// service namespace, "/" and the operation; the range query is its ConsultarNfse.
const TServicoWSNFSe& ServicoBHISS() {
  using M = TMetodo;
  static const TOperacaoAcaoAbrasf1 operacoes[] = {
      {M::tmRecepcionar, "RecepcionarLoteRps", "RecepcionarLoteRps"},
      {M::tmGerar, "GerarNfse", "GerarNfse"},
      {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRps"},
      {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRps"},
      {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfsePorRps"},
      {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfse"},
      {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfse"}};
  static const TServicoWSNFSe servico =
      ServicoAcoesNoNameSpaceAbrasf1("ws", operacoes, kNameSpaceAbrasfCurto, {&ExtrairBodyNFSe});
  return servico;
}

// The layout's operations under nfse, the query by RPS as ConsultarNfseRpsRequest; the
// service namespace the family's where the city gives none.
const TServicoWSNFSe& ServicoCIGA() {
  using M = TMetodo;
  static const TOperacaoAcaoAbrasf1 operacoes[] = {
      {M::tmRecepcionar, "RecepcionarLoteRps", "RecepcionarLoteRps"},
      {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRps"},
      {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRps"},
      {M::tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfsePorRps"},
      {M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfse"},
      {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfse"}};
  static const TServicoWSNFSe servico = ServicoAcoesNoNameSpaceAbrasf1(
      "nfse", operacoes, kNameSpaceServicoAbrasf1, {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe});
  return servico;
}

// Each operation element holds the message as it is; the answer is its root, taken whole.
const TServicoWSNFSe& ServicoISSIntel() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const TOperacaoArgumentosNFSe operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"}};
    TServicoWSNFSe s;
    s.NameSpaces = {"xmlns:urn=\"{NameSpace}\""};
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe};
    for (const TOperacaoArgumentosNFSe& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = "{SoapAction}" + o.Nome;
      op.Elemento = "urn:" + o.Nome;
      op.Dados = TDadosMsgNFSe::dmXml;
      op.TagsRetorno = {o.RaizRetorno};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

namespace {

// The layout's six operations as its WSDL names them, and the root of each one's answer.
struct TOperacaoRespostaAbrasf1 {
  TMetodo Metodo;
  const char* Operacao;
  const char* Resposta;
};
constexpr TOperacaoRespostaAbrasf1 kOperacoesRespostaAbrasf1[] = {
    {TMetodo::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
    {TMetodo::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {TMetodo::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
    {TMetodo::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
};

}  // namespace

// The action of each operation is the service namespace, "INfseServices/" and the operation;
// the answer, escaped under the result element, is undone once and freed of its declaration,
// indentation and needless characters before it is followed.
const TServicoWSNFSe& ServicoWebISS() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    s.TratamentoRetorno = {&ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao, &RemoverCaracteresDesnecessarios};
    for (const auto& o : kOperacoesRespostaAbrasf1) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}/INfseServices/") + o.Operacao;
      op.Elemento = std::string(o.Operacao) + " xmlns=\"{NameSpace}\"";
      op.Parametros = {{"cabec", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, {}},
                       ParametroMensagemNFSe("msg")};
      op.TagsRetorno = {std::string(o.Operacao) + "Result", o.Resposta};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

const TServicoWSNFSe& ServicoTiplan() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    // The action base is the city's, else the family's service namespace, ending in "/".
    s.SoapActionPadrao = kNameSpaceServicoAbrasf1;
    s.SoapActionComBarraFinal = true;
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe};
    for (const auto& o : kOperacoesRespostaAbrasf1) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}") + o.Operacao;
      op.Elemento = std::string(o.Operacao) + "Request xmlns=\"{NameSpace}\"";
      op.Parametros = {ParametroMensagemNFSe("inputXML")};
      op.TagsRetorno = {"outputXML", o.Resposta};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

const TServicoWSNFSe& ServicoSilTecnologia() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Operacao;
      const char* Resposta;
    } operacoes[] = {
        {M::tmRecepcionar, "recepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmConsultarSituacao, "consultarSituacaoLoteRPS", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarLote, "consultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "consultarNFSePorRPS", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "consultarNfse", "ConsultarNfseResposta"},
        // Read down to the answer root, as every other answer: return alone would hide the
        // cancellation's messages from the reader. An answer without that root stops at return.
        {M::tmCancelarNFSe, "cancelarNfse", "CancelarNfseResposta"},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:ns2=\"{NameSpace}\""};
    s.NameSpacePadrao = kNameSpaceServicoAbrasf2;
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("ns2:") + o.Operacao;
      op.Parametros = {ParametroMensagemNFSe("xml", TDadosMsgNFSe::dmCDATA)};
      op.TagsRetorno = {"return", o.Resposta};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

const TServicoWSNFSe& ServicoDSF() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const TOperacaoArgumentosNFSe operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRpsV3", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRpsV3", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRpsV3", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRpsV3", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfseV3", "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelarNfseV3", "CancelarNfseResposta"}};
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:nfse=\"{NameSpace}\""};
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExcluirDeclaracaoRetornoNFSe, &ExtrairBodyNFSe,
                           &DecodificarRetornoEscapadoNFSe};
    for (const TOperacaoArgumentosNFSe& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = "nfse:" + o.Nome;
      op.Parametros = {{"arg0", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmCDATA, {}},
                       ParametroMensagemNFSe("arg1", TDadosMsgNFSe::dmCDATA)};
      op.TagsRetorno = {"return", o.RaizRetorno};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

namespace {

// The tables of two rows that share their first entries.
template <class T, std::size_t N, std::size_t M, std::size_t... I, std::size_t... J>
constexpr std::array<T, N + M> JuntarTabelas(const T (&AComuns)[N], const T (&AProprias)[M], std::index_sequence<I...>,
                                             std::index_sequence<J...>) {
  return {{AComuns[I]..., AProprias[J]...}};
}
template <class T, std::size_t N, std::size_t M>
constexpr std::array<T, N + M> JuntarTabelas(const T (&AComuns)[N], const T (&AProprias)[M]) {
  return JuntarTabelas(AComuns, AProprias, std::make_index_sequence<N>(), std::make_index_sequence<M>());
}

using A = TAssinarNFSe;
using LA1 = TLeiauteAbrasf1;
using D = TConfigMsgDados;
using S = TConfigSchemas;

// The v03 set: one schema, and so one namespace, per message.
constexpr TNameSpaceMensagemNFSe kNameSpacesV03[] = {
    {&D::XmlRps, "tipos_v03.xsd"},
    {&D::LoteRps, "servico_enviar_lote_rps_envio_v03.xsd"},
    {&D::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
    {&D::ConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
    {&D::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
    {&D::ConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"},
};
constexpr TSchemaMensagemNFSe kSchemasV03[] = {
    {&S::Recepcionar, "servico_enviar_lote_rps_envio_v03.xsd"},
    {&S::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
    {&S::ConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
    {&S::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
    {&S::ConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"},
};
// Every element of the RPS in the types' prefix, the withheld values always.
constexpr TAjusteAbrasf1 kAjustesV03[] = {
    {&LA1::NrOcorrValorPis, 1},  {&LA1::NrOcorrValorCofins, 1}, {&LA1::NrOcorrValorInss, 1},
    {&LA1::NrOcorrValorIr, 1},   {&LA1::NrOcorrValorCsll, 1},   {&LA1::NrOcorrValorIss, 1},
    {&TZUReXmlWriter::PrefixoPadrao, "ns4"},
};

// Ginfes: the range query is the plain note query; the cancellation of the set. An empty
// Tomador rather than none, the rate as a fraction unless the city says otherwise.
constexpr auto kNameSpacesGinfes =
    JuntarTabelas(kNameSpacesV03, {TNameSpaceMensagemNFSe{&D::ConsultarNFSePorFaixa, "servico_consultar_nfse_envio_v03.xsd"},
                                   TNameSpaceMensagemNFSe{&D::CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"}});
constexpr auto kSchemasGinfes =
    JuntarTabelas(kSchemasV03, {TSchemaMensagemNFSe{&S::ConsultarNFSePorFaixa, "servico_consultar_nfse_envio_v03.xsd"},
                                TSchemaMensagemNFSe{&S::CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"}});
constexpr auto kAjustesGinfes = JuntarTabelas(kAjustesV03, {TAjusteAbrasf1{&LA1::GerarTagTomadorMesmoVazia, true},
                                                           TAjusteAbrasf1{&LA1::DividirAliquotaSalvoNaoDividir100, true},
                                                           TAjusteAbrasf1{&LA1::AliquotaSempreNoSimples, true}});

// ISSFortaleza: the older cancellation, whose namespace has no version; the rate always, as a
// fraction whatever the city says.
constexpr auto kNameSpacesISSFortaleza =
    JuntarTabelas(kNameSpacesV03, {TNameSpaceMensagemNFSe{&D::CancelarNFSe, "servico_cancelar_nfse_envio"}});
constexpr auto kSchemasISSFortaleza =
    JuntarTabelas(kSchemasV03, {TSchemaMensagemNFSe{&S::CancelarNFSe, "servico_cancelar_nfse_envio_v02.xsd"}});
// BHISS: no country of the taker; the service item with its dot, without a leading zero; the
// rate as a fraction unless the city says otherwise.
constexpr TAjusteAbrasf1 kAjustesBHISS[] = {
    {&LA1::NrOcorrCodigoPaisTomador, -1},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
};

// CIGA: no country of the taker.
constexpr TAjusteAbrasf1 kAjustesCIGA[] = {{&LA1::NrOcorrCodigoPaisTomador, -1}};
// ISSIntel: the rate as a fraction unless the city says otherwise, always written for an
// issuer in the Simples Nacional; the service item with its dot, without a leading zero.
constexpr TAjusteAbrasf1 kAjustesISSIntel[] = {
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
    {&LA1::AliquotaSempreNoSimples, true},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
};

constexpr auto kAjustesISSFortaleza = JuntarTabelas(
    kAjustesV03, {TAjusteAbrasf1{&LA1::NrOcorrAliquota, 1}, TAjusteAbrasf1{&TNFSeWClass::DivAliq100, true}});

// A system of the v03 set: its messages under ns3, their types under ns4, every namespace the
// set's base and a schema's name, the version-3 header under ns2; the schema of no message but those the row names.
TProvedorNFSeInfo LinhaV03(TProvedorNFSeInfo l) {
  l.Prefixo = "ns3";
  l.PrefixoTS = "ns4";
  l.NameSpaceBase = "http://www.ginfes.com.br/";
  l.Cabecalho = TCabecalhoNFSe::Abrasf;
  l.NameSpaceCabecalho = "cabecalho_v03.xsd";
  l.PrefixoCabecalho = "ns2";
  l.VersaoCabecalho = "3";
  l.NomeXSD = "***";
  return l;
}

// Betha: one schema per message in the form of the prefixed root (the class names the one file
// of the other form); the service item as digits, the withheld ISS after the net value, the
// rate always in the Simples Nacional.
constexpr TSchemaMensagemNFSe kSchemasBetha[] = {
    {&S::Recepcionar, "servico_enviar_lote_rps_envio_v01.xsd"},
    {&S::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v01.xsd"},
    {&S::ConsultarLote, "servico_consultar_lote_rps_envio_v01.xsd"},
    {&S::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v01.xsd"},
    {&S::ConsultarNFSe, "servico_consultar_nfse_envio_v01.xsd"},
    {&S::CancelarNFSe, "servico_cancelar_nfse_envio_v01.xsd"},
};
constexpr TAjusteAbrasf1 kAjustesBetha[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&LA1::NrOcorrOutrasInformacoes, 0},
    {&LA1::NrOcorrValorISSRetido_1, -1},
    {&LA1::NrOcorrValorISSRetido_2, 0},
    {&LA1::NrOcorrInscEstTomador, 0},
    {&LA1::AliquotaSempreNoSimples, true},
};

// WebISS 1.00: one schema per message, named after it; the service item as digits, the rate
// always, as a fraction unless the city says otherwise.
constexpr TSchemaMensagemNFSe kSchemasWebISS[] = {
    {&S::Recepcionar, "servico_enviar_lote_rps_envio.xsd"},
    {&S::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio.xsd"},
    {&S::ConsultarLote, "servico_consultar_lote_rps_envio.xsd"},
    {&S::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio.xsd"},
    {&S::ConsultarNFSe, "servico_consultar_nfse_envio.xsd"},
    {&S::CancelarNFSe, "servico_cancelar_nfse_envio.xsd"},
    {&S::GerarNFSe, "servico_gerar_nfse_envio.xsd"},
};
constexpr TAjusteAbrasf1 kAjustesWebISS[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&LA1::NrOcorrAliquota, 1},
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
};

// SimplISS 1.00: every element of the RPS under nfse, the service item with its dot and without
// its leading zero, the taker's state registration and the other information when given.
constexpr TAjusteAbrasf1 kAjustesSimplISS[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
    {&LA1::NrOcorrOutrasInformacoes, 0},
    {&LA1::NrOcorrInscEstTomador, 0},
    {&TZUReXmlWriter::PrefixoPadrao, "nfse"},
};
// Tiplan 1.00: the service item as digits.
constexpr TAjusteAbrasf1 kAjustesTiplan[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
};
// DSF 1.00: the rate and the withheld values of every RPS, zero included.
constexpr TAjusteAbrasf1 kAjustesDSF[] = {
    {&LA1::NrOcorrAliquota, 1},  {&LA1::NrOcorrValorPis, 1}, {&LA1::NrOcorrValorCofins, 1}, {&LA1::NrOcorrValorInss, 1},
    {&LA1::NrOcorrValorIr, 1},   {&LA1::NrOcorrValorCsll, 1}, {&LA1::NrOcorrValorIss, 1},
};

const TProvedorNFSeInfo kProvedoresAbrasf1[] = {
    // A system of the plain layout, for the tests: every message of the general schema, signed RPS
    // and batch (that schema has no place for a signature in the cancellation's Pedido).
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderTesteABRASFv1,
     .Teste = true,
     .Assinar = A::Rps | A::LoteRps,
     .Identificador = "id"},
    // The batch and every message signed whole, the RPS not one by one; no schema check before
    // sending.
    LinhaV03({.Classe = TClasseAbrasf1::TZUReNFSeProviderGinfes,
              .Servico = &ServicoGinfes(),
              .Assinar = A::LoteRps | A::Consultas | A::CancelarNFSe,
              .NameSpaces = kNameSpacesGinfes,
              .Schemas = kSchemasGinfes,
              .Validar = false,
              .QuebradeLinha = "\\n",
              .Cancelamento = TCancelamentoNFSe::Separado,
              .Ajustes = std::span<const TAjusteAbrasf1>(kAjustesGinfes)}),
    // The v03 set checked before sending, the v02 cancellation signed over its Prestador.
    LinhaV03({.Classe = TClasseAbrasf1::TZUReNFSeProviderISSFortaleza,
              .Servico = &ServicoISSFortaleza(),
              .Assinar = A::LoteRps | A::ConsultarSituacao | A::ConsultarLote | A::ConsultarNFSeRps | A::ConsultarNFSe |
                         A::CancelarNFSe,
              .NameSpaces = kNameSpacesISSFortaleza,
              .Schemas = kSchemasISSFortaleza,
              .Cancelamento = TCancelamentoNFSe::PrestadorENumero,
              .Ajustes = std::span<const TAjusteAbrasf1>(kAjustesISSFortaleza)}),
    // Up to three RPS in a signed LoteRps of a generation; notes queried by range only.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderBHISS,
     .Servico = &ServicoBHISS(),
     .Oferecidas = {TMetodo::tmGerar, TMetodo::tmConsultarNFSePorFaixa},
     .NaoOferecidas = {TMetodo::tmConsultarNFSe},
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe | A::LoteGerarNFSe,
     .NameSpace = kNameSpaceAbrasfCurto,
     .NumMaxRpsGerar = 3,
     .QuebradeLinha = "|",
     .AtribVerLote = "versao",
     .LoteNaGeracao = true,
     .ConsultaNumeroPorFaixa = true,
     .Ajustes = kAjustesBHISS},
    // The short namespace, the batch's version attribute; nothing signed but what the family signs.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderCIGA,
     .Servico = &ServicoCIGA(),
     .NameSpace = kNameSpaceAbrasfCurto,
     .AtribVerLote = "versao",
     .Ajustes = kAjustesCIGA},
    // The short namespace, the batch's version attribute; the batch and the cancellation signed.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSIntel,
     .Servico = &ServicoISSIntel(),
     .Assinar = A::LoteRps | A::CancelarNFSe,
     .NameSpace = kNameSpaceAbrasfCurto,
     .AtribVerLote = "versao",
     .Ajustes = kAjustesISSIntel},
    // Betha 1.00: the RPS, the batch and the cancellation signed; the form of each message is the
    // class's, by the city's SubVersao.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderBetha,
     .Fabrica = &TZUReNFSeProviderBetha::New,
     .Servico = &ServicoBetha(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .NameSpace = TZUReNFSeProviderBetha::NameSpace,
     .NomeXSD = "***",
     .Schemas = kSchemasBetha,
     .Ajustes = kAjustesBetha},
    // WebISS 1.00: the batch and the generation's RPS signed, up to three RPS in a generation;
    // every message in the namespace of the system's published schemas.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderWebISS,
     .Servico = &ServicoWebISS(),
     .Assinar = A::LoteRps | A::RpsGerarNFSe,
     .NameSpace = kNameSpaceWebISS,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .NomeXSD = "***",
     .Schemas = kSchemasWebISS,
     .NumMaxRpsGerar = 3,
     .Ajustes = kAjustesWebISS},
    // SimplISS 1.00: its own schema and namespace under the prefix nfse, nothing signed, the
    // issuer's login in every call and no client certificate.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderSimplISS,
     .Fabrica = &TZUReNFSeProviderSimplISS::New,
     .Servico = &ServicoSimplISS(),
     .Identificador = "id",
     .Prefixo = "nfse",
     .PrefixoTS = "nfse",
     .NameSpace = TZUReNFSeProviderSimplISS::NameSpace,
     .NomeXSD = "nfse_3.xsd",
     .Validar = true,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerLogin = true},
     .Ajustes = kAjustesSimplISS},
    // Tiplan 1.00: the batch signed; the Ids named as the layout's schema names them.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderTiplan,
     .Servico = &ServicoTiplan(),
     .Assinar = A::LoteRps,
     .IncluirURI = false,
     .Identificador = "id",
     .Ajustes = kAjustesTiplan},
    // SilTecnologia 1.00: the batch signed, no client certificate; the Ids named as the layout's
    // schema names them.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderSilTecnologia,
     .Servico = &ServicoSilTecnologia(),
     .Assinar = A::LoteRps,
     .IncluirURI = false,
     .Identificador = "id",
     .UseCertificateHTTP = false},
    // DSF 1.00: the batch and the cancellation signed, every message and the version-3 header in
    // the namespace as the system spells it; the Ids named as the layout's schema names them.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderDSF,
     .Fabrica = &TZUReNFSeProviderDSF::New,
     .Servico = &ServicoDSF(),
     .Assinar = A::LoteRps | A::CancelarNFSe,
     .Identificador = "id",
     .NameSpace = TZUReNFSeProviderDSF::NameSpace,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .PrefixoCabecalho = "ns2",
     .VersaoCabecalho = "3",
     .AtribVerLote = "versao",
     .Ajustes = kAjustesDSF},
};

}  // namespace

std::span<const TProvedorNFSeInfo> ProvedoresAbrasf1() { return kProvedoresAbrasf1; }

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse) {
  const TProvedorNFSeInfo* l = LinhaDaClasse(kProvedoresAbrasf1, AClasse);
  return l ? CriarProvedorAbrasf1(AOwner, *l) : nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return CriarProvedorDaLinha(AOwner, ALinha, &NovoAbrasf1<TZUReNFSeProviderABRASFv1>);
}

}  // namespace tarvo::nfse
