#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

#include <array>
#include <cctype>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/abrasf1/ServicosSoapAbrasf1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderAbaco.h"
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderCIGA.h"
#include "nfse/providers/comum/ZUReNFSeProviderDBSeller.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderDSF.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderGiap101.h"
#include "nfse/providers/comum/SistemaGiap.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderFISSLex.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderHorus.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSNet.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSRio.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSSJP.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderISSSalvador.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderNFEletronica.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderNFSeBrasil.h"
#include "nfse/providers/comum/ZUReNFSeProviderPronim.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderPublica.h"
#include "nfse/providers/comum/ZUReNFSeProviderSimplISS.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderThema.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderTinus.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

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

}  // namespace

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

}  // namespace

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
    // An answer escaped once in its element is undone; its indentation, prefixes and needless
    // characters go, and an "&" that starts no reference stands for itself.
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1,   &ExtrairBodyNFSe,
                           &DecodificarRetornoEscapadoNFSe,   &RemoverIdentacao,
                           &RemoverPrefixosDesnecessarios,    &RemoverCaracteresDesnecessarios,
                           &EscaparEComercialSoltoNFSe};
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

namespace {

// One operation of the services below: its method, its name (of the request element and of the
// SOAP action) and the root of its answer.
struct TOperacaoNomeAbrasf1 {
  TMetodo Metodo;
  const char* Nome;
  const char* Raiz;
};

// The layout's six operations under the names of the layout's WSDL.
constexpr TOperacaoNomeAbrasf1 kOperacoesNomeAbrasf1[] = {
    {TMetodo::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {TMetodo::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
    {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {TMetodo::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
    {TMetodo::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
};

// A SOAP 1.1 service whose answers come escaped as the text of one element (outputXML), read
// once by the parser; an HTML page answered is one message with its text.
TServicoWSNFSe ServicoTextoEscapadoAbrasf1() {
  TServicoWSNFSe s;
  s.MimeType = "text/xml";
  s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
  s.UseOuterXml = false;
  s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe};
  return s;
}

}  // namespace

// Each request element declares ns1 for the service's namespace and holds the message escaped
// in inputXML; the action is that namespace, "#" and the operation, the batch's spelt "RPS".
const TServicoWSNFSe& ServicogeNFe() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s = ServicoTextoEscapadoAbrasf1();
    for (const TOperacaoNomeAbrasf1& o : kOperacoesNomeAbrasf1) {
      std::string nome = o.Nome;
      if (o.Metodo == TMetodo::tmRecepcionar) nome = "RecepcionarLoteRPS";
      if (o.Metodo == TMetodo::tmConsultarNFSePorRps) nome = "ConsultarNfseRps";
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = "{NameSpace}#" + nome;
      op.Elemento = "ns1:" + nome + "Request xmlns:ns1=\"{NameSpace}\"";
      op.Parametros = {ParametroMensagemNFSe("inputXML")};
      op.TagsRetorno = {"outputXML"};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// The operations of two interfaces under tem, the message escaped in tem:xmlEnvio; each action
// the service namespace, "/", the interface and the operation.
const TServicoWSNFSe& ServicoGovBr() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s = ServicoTextoEscapadoAbrasf1();
    s.NameSpaces = {"xmlns:tem=\"{NameSpace}\""};
    for (const TOperacaoNomeAbrasf1& o : kOperacoesNomeAbrasf1) {
      const bool geracao = o.Metodo == TMetodo::tmRecepcionar || o.Metodo == TMetodo::tmCancelarNFSe;
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}/") + (geracao ? "INFSEGeracao/" : "INFSEConsultas/") + o.Nome;
      op.Elemento = std::string("tem:") + o.Nome;
      op.Parametros = {ParametroMensagemNFSe("tem:xmlEnvio")};
      op.TagsRetorno = {"outputXML"};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// SOAP 1.2: each operation element in the service's namespace holds the message as markup; the
// action, in the content type, is that namespace, "/" and the operation; the answer is the
// answer root inside the operation's result element.
const TServicoWSNFSe& ServicoISSCuritiba() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enSoap12;
    s.MimeType = "application/soap+xml";
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe};
    for (const TOperacaoNomeAbrasf1& o : kOperacoesNomeAbrasf1) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}/") + o.Nome;
      op.Elemento = std::string(o.Nome) + " xmlns=\"{NameSpace}\"";
      op.Dados = TDadosMsgNFSe::dmXml;
      op.TagsRetorno = {std::string(o.Nome) + "Result", o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// The layout's request elements under wsn with the header and the message escaped, no SOAP
// action; the answer escaped in outputXML.
const TServicoWSNFSe& ServicoISSNatal() {
  static const TServicoWSNFSe servico = [] {
    std::vector<std::pair<TMetodo, std::string>> nomes;
    for (const TOperacaoNomeAbrasf1& o : kOperacoesNomeAbrasf1) nomes.emplace_back(o.Metodo, o.Nome);
    TServicoWSNFSe s = ServicoSoapCabecDados("wsn", nomes);
    const TServicoWSNFSe forma = ServicoTextoEscapadoAbrasf1();
    s.MimeType = forma.MimeType;
    s.NameSpacePadrao = forma.NameSpacePadrao;
    s.TratamentoRetorno = forma.TratamentoRetorno;
    for (TOperacaoWSNFSe& op : s.Operacoes) {
      op.SoapAction.clear();
      op.Dados = TDadosMsgNFSe::dmTexto;
    }
    return s;
  }();
  return servico;
}

// The issuer's access key in Chave beside the content of the message's root, inside a wsn
// element named like that root (the situation query puts the key last); the NFS-e query and
// the cancellation go in the layout's request wrapper, escaped. No SOAP action; wsn declared
// on every envelope, the two wrappers' included.
const TServicoWSNFSe& ServicoKalana() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const TParametroWSNFSe chave = {"Chave", ValorDeNFSe(TFonteValorNFSe::fvWSChaveAcesso), TDadosMsgNFSe::dmTexto, {}};
    const TParametroWSNFSe conteudo = {"", ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmConteudo, {}};
    const struct {
      M Metodo;
      const char* Elemento;
      const char* Raiz;
      bool ChaveNoFim;
    } proprias[] = {
        {M::tmRecepcionar, "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta", false},
        {M::tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta", false},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRpsEnvio", "ConsultarSituacaoLoteRpsResposta", true},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRpsEnvio", "ConsultarNfsePorRpsResposta", false},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:wsn=\"{NameSpace}\""};
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    // The first answers come as markup, the wrappers' escaped: the escaped ones put back as markup.
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &MarcacaoEscapadaDesfeitaAbrasf1};
    for (const auto& o : proprias) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("wsn:") + o.Elemento;
      op.Parametros = o.ChaveNoFim ? std::vector<TParametroWSNFSe>{conteudo, chave} : std::vector<TParametroWSNFSe>{chave, conteudo};
      op.TagsRetorno = {o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    for (const auto& [metodo, nome, raiz] : {std::tuple{M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
                                             std::tuple{M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"}}) {
      TOperacaoWSNFSe op;
      op.Metodo = metodo;
      op.Elemento = std::string("wsn:") + nome + "Request";
      op.ElementoCabecalho = "nfseCabecMsg";
      op.ElementoDados = "nfseDadosMsg";
      op.Dados = TDadosMsgNFSe::dmTexto;
      op.TagsRetorno = {"outputXML", raiz};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// ISSRecife and ISSRio: each request element declares the service's namespace as its default
// and holds the message escaped in inputXML; the header is not sent. Each action is that
// namespace, "/" and the operation.
const TServicoWSNFSe& ServicoInputXmlAbrasf1() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s = ServicoTextoEscapadoAbrasf1();
    std::vector<TOperacaoNomeAbrasf1> operacoes(std::begin(kOperacoesNomeAbrasf1), std::end(kOperacoesNomeAbrasf1));
    operacoes.insert(operacoes.begin() + 1, {TMetodo::tmGerar, "GerarNfse", "GerarNfseResposta"});
    for (const TOperacaoNomeAbrasf1& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}/") + o.Nome;
      op.Elemento = std::string(o.Nome) + "Request xmlns=\"{NameSpace}\"";
      op.Parametros = {ParametroMensagemNFSe("inputXML")};
      op.TagsRetorno = {"outputXML"};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// Each operation an Execute method of its own object under fiss, its one argument element in
// lower case: the batch and the cancellation escaped, the queries (their roots' content) as
// markup. Each action the namespace directly followed by the method's; the answer root found
// below the wrapper of the batch and the cancellation, the queries' answers taken whole.
const TServicoWSNFSe& ServicoFISSLex() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Objeto;
      const char* Argumento;
      TDadosMsgNFSe Dados;
      const char* Acao;
      std::vector<std::string> Tags;
    } operacoes[] = {
        {M::tmRecepcionar, "WS_RecepcionarLoteRps", "Enviarloterpsenvio", TDadosMsgNFSe::dmTexto,
         "AWS_RECEPCIONARLOTERPS", {"Enviarloterpsresposta", "EnviarLoteRpsResposta"}},
        {M::tmConsultarLote, "WS_ConsultaLoteRps", "Consultarloterpsenvio", TDadosMsgNFSe::dmXml, "AWS_CONSULTALOTERPS", {}},
        {M::tmConsultarSituacao, "WS_ConsultarSituacaoLoteRps", "Consultarsituacaoloterpsenvio", TDadosMsgNFSe::dmXml,
         "AWS_CONSULTARSITUACAOLOTERPS", {"Consultarsituacaoloterpsresposta"}},
        {M::tmConsultarNFSePorRps, "WS_ConsultaNfsePorRps", "Consultarnfserpsenvio", TDadosMsgNFSe::dmXml,
         "AWS_CONSULTANFSEPORRPS", {}},
        {M::tmConsultarNFSe, "WS_ConsultaNfse", "Consultarnfseenvio", TDadosMsgNFSe::dmXml, "AWS_CONSULTANFSE", {}},
        {M::tmCancelarNFSe, "WS_CancelarNfse", "Cancelarnfseenvio", TDadosMsgNFSe::dmTexto, "AWS_CANCELARNFSE",
         {"Cancelarnfseresposta", "CancelarNfseResposta"}},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:fiss=\"{NameSpace}\""};
    s.NameSpacePadrao = kNameSpaceServicoAbrasf1;
    // An escaped answer put back as markup, once; the markup's indentation dropped.
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &MarcacaoEscapadaDesfeitaAbrasf1,
                           &RemoverIdentacao};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}action/") + o.Acao + ".Execute";
      op.Elemento = std::string("fiss:") + o.Objeto + ".Execute";
      op.Parametros = {ParametroMensagemNFSe(std::string("fiss:") + o.Argumento, o.Dados)};
      op.TagsRetorno = o.Tags;
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// Horus: each operation element named after the message's root, under ser, holds the message
// escaped in xml; ser and the actions name the city's service address (set per call by the
// provider); the answer escaped in return.
const TServicoWSNFSe& ServicoHorus() {
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s = ServicoTextoEscapadoAbrasf1();
    s.NameSpaces = {"xmlns:ser=\"{EnderecoHorus}\""};
    const std::pair<TMetodo, const char*> raizes[] = {
        {TMetodo::tmRecepcionar, "EnviarLoteRpsEnvio"},
        {TMetodo::tmConsultarLote, "ConsultarLoteRpsEnvio"},
        {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRpsEnvio"},
        {TMetodo::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio"},
        {TMetodo::tmConsultarNFSe, "ConsultarNfseEnvio"},
        {TMetodo::tmCancelarNFSe, "CancelarNfseEnvio"},
    };
    for (const auto& [metodo, raiz] : raizes) {
      TOperacaoWSNFSe op;
      op.Metodo = metodo;
      op.SoapAction = std::string("{EnderecoHorus}#") + raiz;
      op.Elemento = std::string("ser:") + raiz;
      op.Parametros = {ParametroMensagemNFSe("xml")};
      op.TagsRetorno = {"return"};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// ISSSJP: the v03 operations as nfse_<operation> under nfse with the header and the message as
// arg0 and arg1, the batch's and the NFS-e query's in CDATA, the others escaped; each action the
// operation's name; the answer escaped in return.
const TServicoWSNFSe& ServicoISSSJP() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const struct {
      M Metodo;
      const char* Nome;
      TDadosMsgNFSe Dados;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRpsV3", TDadosMsgNFSe::dmCDATA},
        {M::tmConsultarLote, "ConsultarLoteRpsV3", TDadosMsgNFSe::dmTexto},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRpsV3", TDadosMsgNFSe::dmTexto},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRpsV3", TDadosMsgNFSe::dmTexto},
        {M::tmConsultarNFSe, "ConsultarNfseV3", TDadosMsgNFSe::dmCDATA},
        {M::tmCancelarNFSe, "CancelarNfseV3", TDadosMsgNFSe::dmTexto},
    };
    TServicoWSNFSe s = ServicoTextoEscapadoAbrasf1();
    s.NameSpaces = {"xmlns:nfse=\"{NameSpace}\""};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = o.Nome;
      op.Elemento = std::string("nfse:nfse_") + o.Nome;
      op.Parametros = {{"arg0", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), o.Dados, {}},
                       ParametroMensagemNFSe("arg1", o.Dados)};
      op.TagsRetorno = {"return"};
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
// Every element of the RPS in the types' prefix, the withheld values always; the civil
// construction group as tipos_v03.xsd spells it.
constexpr TAjusteAbrasf1 kAjustesV03[] = {
    {&LA1::NrOcorrValorPis, 1},  {&LA1::NrOcorrValorCofins, 1}, {&LA1::NrOcorrValorInss, 1},
    {&LA1::NrOcorrValorIr, 1},   {&LA1::NrOcorrValorCsll, 1},   {&LA1::NrOcorrValorIss, 1},
    {&TZUReXmlWriter::PrefixoPadrao, "ns4"}, {&LA1::TagConstrucaoCivil, "ConstrucaoCivil"},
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
// rate as a fraction unless the city says otherwise; the intermediary and the civil
// construction group as the system's nfse.xsd has them.
constexpr TAjusteAbrasf1 kAjustesBHISS[] = {
    {&LA1::NrOcorrCodigoPaisTomador, -1},
    {&LA1::IntermediarioIdentificado, true},
    {&LA1::TagConstrucaoCivil, "ConstrucaoCivil"},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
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

// CIGA: no country of the taker.
constexpr TAjusteAbrasf1 kAjustesCIGA[] = {{&LA1::NrOcorrCodigoPaisTomador, -1}};
// ISSIntel: the rate as a fraction unless the city says otherwise, always written for an
// issuer in the Simples Nacional and for operation nature 4; the service item with its dot,
// without a leading zero.
constexpr TAjusteAbrasf1 kAjustesISSIntel[] = {
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
    {&LA1::AliquotaSempreNoSimples, true},
    {&LA1::AliquotaSempreNaNatureza4, true},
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
    // As TiposNFe_v01.xsd has them: the conditional discount first, the group spelt
    // ConstrucaoCivil, and the taker's group in every RPS (empty for a taker not identified).
    {&LA1::DescontoCondicionadoPrimeiro, true},
    {&LA1::TagConstrucaoCivil, "ConstrucaoCivil"},
    {&LA1::GerarTagTomadorMesmoVazia, true},
};

// WebISS 1.00: one schema per message, named after it; the service item as digits, the rate
// always, as a fraction unless the city says otherwise; the civil construction group as its
// tipos_complexos.xsd spells it.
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
    {&LA1::TagConstrucaoCivil, "ConstrucaoCivil"},
};

// ISSRecife: the service item as digits, the rate as a fraction, the withheld values and the
// total received always. Its generation is checked against the city's schema.
constexpr TAjusteAbrasf1 kAjustesISSRecife[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&TNFSeWClass::DivAliq100, true},
    {&LA1::NrOcorrValorPis, 1},
    {&LA1::NrOcorrValorCofins, 1},
    {&LA1::NrOcorrValorInss, 1},
    {&LA1::NrOcorrValorIr, 1},
    {&LA1::NrOcorrValorCsll, 1},
    {&LA1::NrOcorrValorIss, 1},
    {&LA1::NrOcorrValorTotalRecebido, 1},
};
constexpr TSchemaMensagemNFSe kSchemasISSRecife[] = {{&S::GerarNFSe, "nfse_recife_v01.xsd"}};
// ISSRio: the service item as digits, the rate as a fraction; the civil construction group as
// the city's published types spell it. The layout's messages are checked against those types,
// the generation against the city's own schema.
constexpr TAjusteAbrasf1 kAjustesISSRio[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&TNFSeWClass::DivAliq100, true},
    {&LA1::TagConstrucaoCivil, "ConstrucaoCivil"},
};
constexpr TSchemaMensagemNFSe kSchemasISSRio[] = {{&S::GerarNFSe, "nfse_pcrj_v01.xsd"}};
// FISSLex: the note's other information when it has some.
constexpr TAjusteAbrasf1 kAjustesFISSLex[] = {{&LA1::NrOcorrOutrasInformacoes, 0}};
// GovBr: the rate always; the withheld ISS only after the net value, when it has one.
constexpr TAjusteAbrasf1 kAjustesGovBr[] = {
    {&LA1::NrOcorrAliquota, 1},
    {&LA1::NrOcorrValorISSRetido_1, -1},
    {&LA1::NrOcorrValorISSRetido_2, 0},
};
// ISSCuritiba: the service item as digits, the rate as a fraction.
constexpr TAjusteAbrasf1 kAjustesISSCuritiba[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&TNFSeWClass::DivAliq100, true},
};
// ISSNatal: the calculation base always, the rate as a fraction.
constexpr TAjusteAbrasf1 kAjustesISSNatal[] = {{&LA1::NrOcorrBaseCalc, 1}, {&TNFSeWClass::DivAliq100, true}};
// ISSSJP: every element of the RPS in the types' prefix, the rate as a fraction; the civil
// construction group as the set's tipos_v03.xsd spells it.
constexpr TAjusteAbrasf1 kAjustesISSSJP[] = {
    {&TNFSeWClass::DivAliq100, true},
    {&TZUReXmlWriter::PrefixoPadrao, "tipos"},
    {&LA1::TagConstrucaoCivil, "ConstrucaoCivil"},
};
// ISSSJP: the v03 set's namespaces and schemas, the range query's and the cancellation's too.
constexpr auto kNameSpacesISSSJP = kNameSpacesGinfes;
constexpr auto kSchemasISSSJP =
    JuntarTabelas(kSchemasV03, {TSchemaMensagemNFSe{&S::CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"}});
// Kalana: the service item as digits.
constexpr TAjusteAbrasf1 kAjustesKalana[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao}};
// ISSSalvador: the service item as digits, the rate as a fraction, every value of the note
// written, zero or not.
constexpr TAjusteAbrasf1 kAjustesISSSalvador[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacao},
    {&TNFSeWClass::DivAliq100, true},
    {&LA1::NrOcorrValorDeducoes, 1},
    {&LA1::NrOcorrValorPis, 1},
    {&LA1::NrOcorrValorCofins, 1},
    {&LA1::NrOcorrValorIr, 1},
    {&LA1::NrOcorrValorCsll, 1},
    {&LA1::NrOcorrValorISSRetido_1, 1},
    {&LA1::NrOcorrOutrasRet, 1},
    {&LA1::NrOcorrDescIncond, 1},
    {&LA1::NrOcorrDescCond, 1},
};
// Lexsom: the service item with its dot, without a leading zero.
constexpr TAjusteAbrasf1 kAjustesLexsom[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda}};
// MetropolisWeb: the rate always, as a fraction unless the city says otherwise.
constexpr TAjusteAbrasf1 kAjustesMetropolisWeb[] = {{&LA1::DividirAliquotaSalvoNaoDividir100, true},
                                                    {&LA1::NrOcorrAliquota, 1}};
// Thema: the rate and the withheld values always, the rate as a fraction unless the city says
// otherwise.
constexpr TAjusteAbrasf1 kAjustesThema[] = {
    {&LA1::NrOcorrAliquota, 1},  {&LA1::NrOcorrValorPis, 1}, {&LA1::NrOcorrValorCofins, 1},
    {&LA1::NrOcorrValorInss, 1}, {&LA1::NrOcorrValorIr, 1},  {&LA1::NrOcorrValorCsll, 1},
    {&LA1::NrOcorrValorIss, 1},  {&LA1::DividirAliquotaSalvoNaoDividir100, true},
};
constexpr TDescricaoNaturezaNFSe kNaturezasThema[] = {
    {TnfseNaturezaOperacao::no50, "5.0 - Prestação de Serviços no Município"},
    {TnfseNaturezaOperacao::no51, "5.1 - Imposto Devido no municipio, com obrigação de retenção na fonte"},
    {TnfseNaturezaOperacao::no52, "5.2 - Imposto devido no municipio, sem obrigação de retenção na fonte"},
    {TnfseNaturezaOperacao::no53, "5.3 - Imposto recolhido pelo Regime Único de Arrecadação (Simples Nacional)"},
    {TnfseNaturezaOperacao::no54, "5.4 - Imposto devido ao municipio, com obrigação de retenção na fonte, tributado de "
                                  "acordo com o Regime único Arrec."},
    {TnfseNaturezaOperacao::no55, "5.5 - Isento"},
    {TnfseNaturezaOperacao::no56, "5.6 - Isento"},
    {TnfseNaturezaOperacao::no57, "5.7 - Exigibilidade suspensa por decisão judicial"},
    {TnfseNaturezaOperacao::no58, "5.8 - Imposto recolhido com valor fixo"},
    {TnfseNaturezaOperacao::no59, "5.9 - "},
    {TnfseNaturezaOperacao::no60, "6.0 - Prestação de Serviços para outros municípios da federação"},
    {TnfseNaturezaOperacao::no61, "6.1 - Imposto devido no municipio, com obrigação de retenção na fonte"},
    {TnfseNaturezaOperacao::no62, "6.2 - Imposto devido no municipio, sem obrigação de retenção na fonte"},
    {TnfseNaturezaOperacao::no63, "6.3 - Imposto recolhido pelo Regime Único de Arrecadação (Simples Nacional)"},
    {TnfseNaturezaOperacao::no64, "6.4 - Imposto devido fora do municipio com obrigação de retenção"},
    {TnfseNaturezaOperacao::no65, "6.5 - Isento"},
    {TnfseNaturezaOperacao::no66, "6.6 - Imune"},
    {TnfseNaturezaOperacao::no67, "6.7 - Exigibilidade suspensa por decisão judicial"},
    {TnfseNaturezaOperacao::no68, "6.8 - Imposto recolhido com valor fixo"},
    {TnfseNaturezaOperacao::no69, "6.9 - Imposto devido fora do municipio sem obrigação de retenção"},
    {TnfseNaturezaOperacao::no70, "7.0 - Prestação de Serviços para o Exterior"},
    {TnfseNaturezaOperacao::no71, "7.1 - Imposto devido ao municipio"},
    {TnfseNaturezaOperacao::no72, "7.2 - Não tributável"},
    {TnfseNaturezaOperacao::no78, "7.8 - "},
    {TnfseNaturezaOperacao::no79, "7.9 - "},
};
// Publica: no CNAE, municipal tax code or special regime, which its schema lacks; the
// complementary information when there is some; the rate as a fraction unless the city says
// otherwise.
constexpr TAjusteAbrasf1 kAjustesPublica[] = {
    {&LA1::DividirAliquotaSalvoNaoDividir100, true}, {&LA1::NrOcorrCodigoCnae, -1},
    {&LA1::NrOcorrCodTribMun, -1},                   {&LA1::NrOcorrInformacoesComplemetares, 0},
    {&LA1::NrOcorrRegimeEspecialTributacao, -1},
    // The system's schema_nfse_v03.xsd has no civil construction group in its RPS (the
    // instalments follow the intermediary): a work the note states is not sent, with an alert.
    {&LA1::TagConstrucaoCivil, ""},
};
constexpr TDescricaoNaturezaNFSe kNaturezasPublica[] = {
    {TnfseNaturezaOperacao::no511, "511 - ISS devido para outro município (Simples Nacional)"}};
// Tinus: ValorIss always, but never for an issuer in the Simples Nacional, who always states the
// rate; the rate as a fraction unless the city says otherwise.
constexpr TAjusteAbrasf1 kAjustesTinus[] = {
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
    {&LA1::NrOcorrValorIss, 1},
    {&LA1::AliquotaSempreNoSimples, true},
    {&LA1::ValorIssNuncaNoSimples, true},
};
// SpeedGov: one schema per message; every element of the RPS in the types' prefix.
constexpr TSchemaMensagemNFSe kSchemasSpeedGov[] = {
    {&S::Recepcionar, "enviar_lote_rps_envio_v1.xsd"},
    {&S::ConsultarSituacao, "consultar_situacao_lote_rps_envio_v1.xsd"},
    {&S::ConsultarLote, "consultar_lote_rps_envio_v1.xsd"},
    {&S::ConsultarNFSeRps, "consultar_nfse_rps_envio_v1.xsd"},
    {&S::ConsultarNFSe, "consultar_nfse_envio_v1.xsd"},
    {&S::CancelarNFSe, "cancelar_nfse_envio_v1.xsd"},
};
constexpr TAjusteAbrasf1 kAjustesSpeedGov[] = {{&TZUReXmlWriter::PrefixoPadrao, "p1"}};

// ISSNet 1.00: one schema per message, each its own namespace under the system's base; the
// service item as digits without a leading zero (as the note holds it where the city says so),
// the rate as a fraction unless the city says otherwise, the withheld values always, every
// element of the RPS in the types' prefix.
constexpr TNameSpaceMensagemNFSe kNameSpacesISSNet[] = {
    {&D::XmlRps, "tipos_complexos.xsd"},
    {&D::LoteRps, "servico_enviar_lote_rps_envio.xsd"},
    {&D::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio.xsd"},
    {&D::ConsultarLote, "servico_consultar_lote_rps_envio.xsd"},
    {&D::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio.xsd"},
    {&D::ConsultarNFSe, "servico_consultar_nfse_envio.xsd"},
    {&D::CancelarNFSe, "servico_cancelar_nfse_envio.xsd"},
    {&D::ConsultarLinkNFSe, "servico_consultar_url_visualizacao_nfse_serie_envio.xsd"},
};
constexpr TSchemaMensagemNFSe kSchemasISSNet[] = {
    {&S::Recepcionar, "servico_enviar_lote_rps_envio.xsd"},
    {&S::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio.xsd"},
    {&S::ConsultarLote, "servico_consultar_lote_rps_envio.xsd"},
    {&S::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio.xsd"},
    {&S::ConsultarNFSe, "servico_consultar_nfse_envio.xsd"},
    {&S::CancelarNFSe, "servico_cancelar_nfse_envio.xsd"},
    {&S::ConsultarLinkNFSe, "servico_consultar_url_visualizacao_nfse_serie_envio.xsd"},
};
constexpr TAjusteAbrasf1 kAjustesISSNet[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda},
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsNaoSeAplica, "NaoFormatarItemServico"},
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
    {&LA1::NrOcorrValorPis, 1},
    {&LA1::NrOcorrValorCofins, 1},
    {&LA1::NrOcorrValorInss, 1},
    {&LA1::NrOcorrValorIr, 1},
    {&LA1::NrOcorrValorCsll, 1},
    {&LA1::NrOcorrValorIss, 1},
    {&LA1::NrOcorrAliquota, 1},
    {&TZUReXmlWriter::PrefixoPadrao, "tc"},
    // Both editions of the system's tipos_complexos.xsd require the taker's group in the RPS:
    // empty for a taker not identified.
    {&LA1::GerarTagTomadorMesmoVazia, true},
};

// Pronim 1.00: the withheld values, the ISS and the base always, the rate when given, the
// withheld ISS after the net value.
constexpr TAjusteAbrasf1 kAjustesPronim[] = {
    {&LA1::NrOcorrOutrasRet, 1},         {&LA1::NrOcorrValorPis, 1}, {&LA1::NrOcorrValorCofins, 1},
    {&LA1::NrOcorrValorInss, 1},         {&LA1::NrOcorrValorIr, 1},  {&LA1::NrOcorrValorCsll, 1},
    {&LA1::NrOcorrValorIss, 1},          {&LA1::NrOcorrBaseCalc, 1}, {&LA1::NrOcorrAliquota, 0},
    {&LA1::NrOcorrValorISSRetido_1, -1}, {&LA1::NrOcorrValorISSRetido_2, 0},
};

// DBSeller 1.00, and Contass, which speaks it unchanged: the batch signed over the whole
// message (no Id attributes), no special tax regime in the RPS.
constexpr TAjusteAbrasf1 kAjustesDBSeller[] = {{&LA1::NrOcorrRegimeEspecialTributacao, -1}};
TProvedorNFSeInfo LinhaDBSeller(TClasseAbrasf1 AClasse) {
  return {.Classe = AClasse,
          .Fabrica = &NovoAbrasf1<TZUReNFSeProviderDBSeller>,
          .Servico = &ServicoDBSeller(),
          .Assinar = A::LoteRps,
          .IncluirURI = false,
          .Identificador = "",
          .Ajustes = kAjustesDBSeller};
}

// Abaco 1.00 and 1.01: the service item as digits without a leading zero, the rate as a
// fraction unless the city says otherwise, no country of the taker.
constexpr TAjusteAbrasf1 kAjustesAbaco[] = {
    {&TNFSeWClass::FormatoItemListaServico, TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda},
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
    {&LA1::NrOcorrCodigoPaisTomador, -1},
};
// The batch signed over the whole message, its id "L" and its number; the system's own version
// texts; one schema for every message. 1.01 sends its messages without a namespace.
TProvedorNFSeInfo LinhaAbaco(TClasseAbrasf1 AClasse, std::optional<std::string_view> ANameSpace) {
  return {.Classe = AClasse,
          .Fabrica = &TZUReNFSeProviderAbaco::New, .Escritor = &EscritorAbrasf1<TNFSeW_Abaco>,
          .Servico = &ServicoAbaco100(),
          .Assinar = A::LoteRps,
          .IncluirURI = false,
          .Identificador = "id",
          .PrefixoIdLote = "L",
          .NameSpace = ANameSpace,
          .Cabecalho = TCabecalhoNFSe::Abrasf,
          .NomeXSD = "nfse_v2010.xsd",
          .VersaoDados = "V2010",
          .VersaoAtrib = "201001",
          .Ajustes = kAjustesAbaco};
}

// NFEletronica: one schema, of the messages it offers.
// The family's RPS and NFS-e, and the system's own NFSE of its queries' answers.
constexpr std::string_view kElementosNFEletronica[] = {"InfRps", "InfNfse", "NFSE"};
constexpr TSchemaMensagemNFSe kSchemasNFEletronica[] = {
    {&S::Recepcionar, "nfse.xsd"},   {&S::ConsultarNFSeRps, "nfse.xsd"}, {&S::ConsultarNFSe, "nfse.xsd"},
    {&S::ConsultarLinkNFSe, "nfse.xsd"}, {&S::CancelarNFSe, "nfse.xsd"},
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
    // Giap101: the v03 batch signed and posted bare to Giap's system, which answers it, the
    // query by verification code and the cancellation in its own shapes. Its schema is
    // Ginfes' batch, not checked before sending.
    LinhaV03({.Classe = TClasseAbrasf1::TZUReNFSeProviderGiap101,
              .Fabrica = &TZUReNFSeProviderGiap101::New, .Escritor = &EscritorAbrasf1<TNFSeW_Giap101>,
              .Servico = &ServicoGiap(),
              .Assinar = A::LoteRps,
              .NameSpaces = kNameSpacesV03,
              .Validar = false,
              .QuebradeLinha = "\\n",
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
     .Fabrica = &TZUReNFSeProviderCIGA::New,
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
     .Fabrica = &TZUReNFSeProviderBetha::New, .Leitor = &LeitorNFSe<TNFSeR_Betha>,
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
     .Fabrica = &TZUReNFSeProviderSimplISS::New, .Escritor = &EscritorAbrasf1<TNFSeW_SimplISS>,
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
    // ISSRecife: the layout's operations and a generation of one RPS in the city's namespace;
    // nothing signed.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSRecife,
     .Fabrica = &TZUReNFSeProviderISSRecife::New,
     .Servico = &ServicoInputXmlAbrasf1(),
     .Oferecidas = {TMetodo::tmGerar},
     .Schemas = kSchemasISSRecife,
     .QuebradeLinha = "&#xD;&#xA;",
     .Ajustes = kAjustesISSRecife},
    // ISSRio: the same with the cancellation signed; its published types check the layout's
    // messages.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSRio,
     .Fabrica = &TZUReNFSeProviderISSRio::New,
     .Servico = &ServicoInputXmlAbrasf1(),
     .Oferecidas = {TMetodo::tmGerar},
     .Assinar = A::CancelarNFSe,
     .NomeXSD = "tipos_nfse_v01.xsd",
     .Schemas = kSchemasISSRio,
     .QuebradeLinha = "\r\n",
     .Ajustes = kAjustesISSRio},
    // FISSLex: the batch signed, the Ids named id.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderFISSLex,
     .Fabrica = &TZUReNFSeProviderFISSLex::New,
     .Servico = &ServicoFISSLex(),
     .Assinar = A::LoteRps,
     .Identificador = "id",
     .Ajustes = kAjustesFISSLex},
    // geNFe: the batch, the queries by protocol and by RPS and the cancellation signed; no client
    // certificate.
    {.Classe = TClasseAbrasf1::TZUReNFSeProvidergeNFe,
     .Servico = &ServicogeNFe(),
     .Assinar = A::LoteRps | A::ConsultarSituacao | A::ConsultarLote | A::ConsultarNFSeRps | A::CancelarNFSe,
     .Identificador = "id",
     .UseCertificateHTTP = false},
    // GovBr: each RPS and the cancellation signed; no client certificate.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderGovBr,
     .Servico = &ServicoGovBr(),
     .Assinar = A::Rps | A::CancelarNFSe,
     .Identificador = "id",
     .UseCertificateHTTP = false,
     .Ajustes = kAjustesGovBr},
    // Horus: the short namespace, the batch's version attribute; nothing signed.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderHorus,
     .Fabrica = &TZUReNFSeProviderHorus::New,
     .Servico = &ServicoHorus(),
     .NameSpace = kNameSpaceAbrasfCurto,
     .AtribVerLote = "versao"},
    // ISSCuritiba: SOAP 1.2, the batch signed.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSCuritiba,
     .Servico = &ServicoISSCuritiba(),
     .Assinar = A::LoteRps,
     .Identificador = "id",
     .Ajustes = kAjustesISSCuritiba},
    // ISSNatal: the RPS, the batch and the cancellation signed; version 1 in the header.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSNatal,
     .Servico = &ServicoISSNatal(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .VersaoDados = "1",
     .VersaoAtrib = "1",
     .Ajustes = kAjustesISSNatal},
    // ISSSJP: the v03 set in each message's default namespace, its types under tipos, the
    // version-3 header; the batch and every query signed and checked; the set's cancellation,
    // the only form its schema takes.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSSJP,
     .Fabrica = &TZUReNFSeProviderISSSJP::New,
     .Servico = &ServicoISSSJP(),
     .Assinar = A::LoteRps | A::Consultas,
     .PrefixoTS = "tipos",
     .NameSpaceBase = "http://www.ginfes.com.br/",
     .NameSpaces = kNameSpacesISSSJP,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .NameSpaceCabecalho = "cabecalho_v03.xsd",
     .PrefixoCabecalho = "ns2",
     .VersaoCabecalho = "3",
     .NomeXSD = "***",
     .Schemas = kSchemasISSSJP,
     .Cancelamento = TCancelamentoNFSe::Separado,
     .Ajustes = kAjustesISSSJP},
    // Kalana: the issuer's access key in place of a certificate; nothing signed.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderKalana,
     .Servico = &ServicoKalana(),
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAcesso = true},
     .Ajustes = kAjustesKalana},
    // NFSeBrasil: its own RPC/encoded service with the issuer's access key, the test batch among
    // the operations; nothing signed and no schema check.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderNFSeBrasil,
     .Fabrica = &TZUReNFSeProviderNFSeBrasil::New,
     .Escritor = &EscritorAbrasf1<TNFSeW_NFSeBrasil>, .Leitor = &LeitorNFSe<TNFSeR_NFSeBrasil>,
     .Servico = &ServicoNFSeBrasil(),
     .Oferecidas = {TMetodo::tmTeste},
     .NaoOferecidas = {TMetodo::tmConsultarSituacao},
     .Prefixo = "xs",
     .NomeXSD = "rps.xsd",
     .Validar = false,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAcesso = true},
     .ConsultaSitLote = false},
    // NFEletronica: its own operations with the issuer's two keys in place of a certificate;
    // nothing signed and no schema check.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderNFEletronica,
     .Fabrica = &TZUReNFSeProviderNFEletronica::New,
     .Escritor = &EscritorAbrasf1<TNFSeW_NFEletronica>, .Leitor = &LeitorNFSe<TNFSeR_NFEletronica>,
     .Servico = &ServicoNFEletronica(),
     .Oferecidas = {TMetodo::tmConsultarLinkNFSe},
     .NaoOferecidas = {TMetodo::tmConsultarSituacao, TMetodo::tmConsultarLote},
     .PrefixoIdLote = "",
     .NomeXSD = "***",
     .Schemas = kSchemasNFEletronica,
     .Validar = false,
     .UseCertificateHTTP = false,
     .Autenticacao = TZUReNFSeXAutenticacao{.RequerChaveAcesso = true, .RequerChaveAutorizacao = true},
     .ConsultaSitLote = false,
     .ConsultaLote = false,
     .ElementosLidos = kElementosNFEletronica},
    // ISSSalvador: the RPS, the batch and the generation's RPS signed; no cancellation.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSSalvador,
     .Fabrica = &TZUReNFSeProviderISSSalvador::New, .Escritor = &EscritorAbrasf1<TNFSeW_ISSSalvador>,
     .Servico = &ServicoISSSalvador(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe | A::RpsGerarNFSe,
     .Identificador = "id",
     .Ajustes = kAjustesISSSalvador},
    // Lexsom: the batch and the cancellation signed; no client certificate.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderLexsom,
     .Servico = &ServicoLexsom(),
     .Assinar = A::LoteRps | A::CancelarNFSe,
     .Identificador = "id",
     .UseCertificateHTTP = false,
     .Ajustes = kAjustesLexsom},
    // MetropolisWeb: the RPS, the batch and the cancellation signed; no client certificate; a
    // line break of the texts as the system's marker, the text "&#xd;".
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderMetropolisWeb,
     .Servico = &ServicoMetropolisWeb(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .Identificador = "id",
     .QuebradeLinha = "&#xd;",
     .UseCertificateHTTP = false,
     .Ajustes = kAjustesMetropolisWeb},
    // Thema: the synchronous batch beside the asynchronous one, both signed with their RPS, and
    // the cancellation signed; its own words for the operation natures.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderThema,
     .Fabrica = &TZUReNFSeProviderThema::New,
     .Servico = &ServicoThema(),
     .Oferecidas = {TMetodo::tmRecepcionarSincrono},
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .Identificador = "id",
     .Ajustes = kAjustesThema,
     .DescricoesNatureza = kNaturezasThema},
    // Publica: the unit generation beside the batch; every message signed, the RPS of a
    // generation one by one; the batch's version attribute; a reason for every cancellation.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderPublica,
     .Fabrica = &TZUReNFSeProviderPublica::New,
     .Escritor = &EscritorAbrasf1<TNFSeW_Publica>, .Leitor = &LeitorNFSe<TNFSeR_Publica>,
     .Servico = &ServicoPublica(),
     .Oferecidas = {TMetodo::tmGerar},
     .Assinar = A::LoteRps | A::Consultas | A::CancelarNFSe | A::RpsGerarNFSe,
     .Identificador = "id",
     .NameSpace = TZUReNFSeProviderPublica::NameSpace,
     .UseCertificateHTTP = false,
     .CancPreencherMotivo = true,
     .AtribVerLote = "versao",
     .Ajustes = kAjustesPublica,
     .DescricoesNatureza = kNaturezasPublica},
    // Tinus 1.00 and 1.01: its own namespace and schema; the RPS, the batch and the cancellation
    // signed.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderTinus,
     .Fabrica = &TZUReNFSeProviderTinus::New,
     .Servico = &ServicoTinus(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .Identificador = "id",
     .NameSpace = TZUReNFSeProviderTinus::NameSpace,
     .NomeXSD = "nfsetinus.xsd",
     .Ajustes = kAjustesTinus},
    // Tinus 1.02: the same on the ABRASF 2.x namespace and the general schema's name.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderTinus102,
     .Fabrica = &TZUReNFSeProviderTinus::New,
     .Servico = &ServicoTinus102(),
     .Assinar = A::Rps | A::LoteRps | A::CancelarNFSe,
     .Identificador = "Id",
     .NameSpace = TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2,
     .NomeXSD = "nfse.xsd",
     .Ajustes = kAjustesTinus},
    // SpeedGov: its messages under p and their types under p1, the version-1 header under p;
    // nothing signed, no client certificate.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderSpeedGov,
     .Servico = &ServicoSpeedGov(),
     .Prefixo = "p",
     .PrefixoTS = "p1",
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .PrefixoCabecalho = "p",
     .VersaoCabecalho = "1",
     .NomeXSD = "***",
     .Schemas = kSchemasSpeedGov,
     .UseCertificateHTTP = false,
     .Ajustes = kAjustesSpeedGov},
    // ISSNet 1.00: the batch and the cancellation signed, no Id attributes; the issuer in CpfCnpj.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderISSNet,
     .Fabrica = &TZUReNFSeProviderISSNet::New, .Escritor = &EscritorAbrasf1<TNFSeW_ISSNet>,
     .Servico = &ServicoISSNet(),
     .Assinar = A::LoteRps | A::CancelarNFSe,
     .Identificador = "",
     .PrefixoTS = "tc",
     .NameSpaceBase = TZUReNFSeProviderISSNet::NameSpaceBase,
     .NameSpaces = kNameSpacesISSNet,
     .NomeXSD = "***",
     .Schemas = kSchemasISSNet,
     .CpfCnpjEmitente = true,
     .Ajustes = kAjustesISSNet},
    // Pronim 1.00: the batch signed under its id; every message without a namespace; no client
    // certificate.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderPronim,
     .Fabrica = &TZUReNFSeProviderPronim::New,
     .Servico = &ServicoPronim100(),
     .Assinar = A::LoteRps,
     .Identificador = "id",
     .NameSpace = "",
     .UseCertificateHTTP = false,
     .Ajustes = kAjustesPronim},
    LinhaDBSeller(TClasseAbrasf1::TZUReNFSeProviderDBSeller),
    LinhaDBSeller(TClasseAbrasf1::TZUReNFSeProviderContass),
    LinhaAbaco(TClasseAbrasf1::TZUReNFSeProviderAbaco, std::nullopt),
    LinhaAbaco(TClasseAbrasf1::TZUReNFSeProviderAbaco101, ""),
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
