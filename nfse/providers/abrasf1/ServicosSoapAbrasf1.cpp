/*
 * Builds the constant service tables that tell the SOAP layer how to call several ABRASF 1.x
 * systems and how to read what they answer. A table starts as rows pairing a method with the
 * system's names for it; a loop turns them into operations, and ServicoDasOperacoes adds the
 * settings they share and the chain of answer steps. Each public function keeps its table in a
 * function-local static, built on the first call and then handed out by reference, so all callers
 * share one unchanging instance. Text in braces, such as "{NameSpace}", stays in the table as a
 * placeholder, because the city and environment are not known when it is built.
 */
#include "nfse/providers/abrasf1/ServicosSoapAbrasf1.h"

#include <string>
#include <utility>
#include <vector>

#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderTinus.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// One operation: the name its element takes, the element holding the message, the SOAP
// action and the path of the answer below the answer element.
struct TOperacaoSoapAbrasf1 {
  M Metodo;
  // May carry an attribute after the name, as in Thema and Lexsom, where the row declares the
  // default namespace on the element itself instead of binding a prefix.
  std::string Elemento;
  // Kept in sending order; an empty parameter name puts the content straight into the enclosing
  // element, with no element of its own.
  std::vector<TParametroWSNFSe> Parametros;
  std::string SoapAction;
  // Outermost element first: {"return", "ConsultarNfseResposta"} looks for the layout's root
  // inside return.
  std::vector<std::string> TagsRetorno;
  // An extra element between the operation element and its parameters. The default lets rows
  // without one stop at TagsRetorno.
  std::string ElementoInterno = {};
};

// The layout's six operations by their WSDL names, with the root of each answer.
struct TOperacaoLeiaute {
  M Metodo;
  const char* Operacao;
  // A column of its own because it can't be derived from the operation: RecepcionarLoteRps is
  // answered by EnviarLoteRpsResposta, and ConsultarNfsePorRps by ConsultarNfseRpsResposta.
  const char* Resposta;
};
constexpr TOperacaoLeiaute kOperacoesLeiaute[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
};

// Takes its arguments by value and moves them into the result, so a caller hands over its rows and
// must not use them afterwards. A setting placed here reaches all the tables of this file; one for
// a single system belongs on the returned value, as Tinus does.
TServicoWSNFSe ServicoDasOperacoes(std::vector<TOperacaoSoapAbrasf1> operacoes, std::vector<std::string> nameSpaces,
                                   std::vector<TPassoRetornoNFSe> tratamento) {
  TServicoWSNFSe s;
  s.MimeType = "text/xml";
  s.NameSpaces = std::move(nameSpaces);
  // The value "{NameSpace}" falls back to when the city brings none. Tinus doesn't rely on it for
  // its prefix, having a placeholder of its own.
  s.NameSpacePadrao = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
  // An HTML page in place of the answer is one message with the page's text.
  s.TratamentoRetorno = std::move(tratamento);
  // Goes in front of the caller's steps because these begin by extracting a SOAP body, which an
  // HTML page doesn't have. Callers therefore pass their own steps without it.
  s.TratamentoRetorno.insert(s.TratamentoRetorno.begin(), &PaginaHtmlComoMensagemAbrasf1);
  for (TOperacaoSoapAbrasf1& o : operacoes) {
    TOperacaoWSNFSe op;
    op.Metodo = o.Metodo;
    op.Elemento = std::move(o.Elemento);
    op.Parametros = std::move(o.Parametros);
    op.SoapAction = std::move(o.SoapAction);
    op.TagsRetorno = std::move(o.TagsRetorno);
    op.ElementoInterno = std::move(o.ElementoInterno);
    s.Operacoes.push_back(std::move(op));
  }
  return s;
}

// An answer escaped in its element, undone once; then its declaration, indentation and
// prefixes gone. A function, not a table: the family's rows take the services while the
// program's statics are still being made.
std::vector<TPassoRetornoNFSe> RetornoEscapado() {
  // The order matters: the body must be out before its text can be unescaped, and the declaration,
  // indentation and prefixes of the inner document are markup only after that.
  return {&ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao,
          &RemoverPrefixosDesnecessarios};
}

// Serves both Thema tables, which differ in the name of the batch operation alone. The synchronous
// and the ordinary batch methods share one operation here, so both rows must change together.
TServicoWSNFSe Thema(bool limitado) {
  const TOperacaoLeiaute operacoes[] = {
      {M::tmRecepcionar, "recepcionarLoteRps", "EnviarLoteRpsResposta"},
      {M::tmRecepcionarSincrono, "recepcionarLoteRps", "EnviarLoteRpsResposta"},
      {M::tmConsultarLote, "consultarLoteRps", "ConsultarLoteRpsResposta"},
      {M::tmConsultarSituacao, "consultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
      {M::tmConsultarNFSePorRps, "consultarNfsePorRps", "ConsultarNfseRpsResposta"},
      {M::tmConsultarNFSe, "consultarNfse", "ConsultarNfseResposta"},
      {M::tmCancelarNFSe, "cancelarNfse", "CancelarNfseResposta"},
  };
  std::vector<TOperacaoSoapAbrasf1> ops;
  for (const auto& o : operacoes) {
    std::string nome = o.Operacao;
    // Done before the name is used, so element and action stay in step: with limitado set,
    // recepcionarLoteRps gives the element recepcionarLoteRpsLimitado and the action
    // "urn:recepcionarLoteRpsLimitado". The answer's root stays EnviarLoteRpsResposta, and the
    // queries and the cancellation keep their names.
    if (limitado && (o.Metodo == M::tmRecepcionar || o.Metodo == M::tmRecepcionarSincrono)) nome += "Limitado";
    ops.push_back({o.Metodo, nome + " xmlns=\"{NameSpace}\"", {ParametroMensagemNFSe("xml")}, "urn:" + nome,
                   {"return", o.Resposta}});
  }
  return ServicoDasOperacoes(std::move(ops), {}, RetornoEscapado());
}

// The two namespaces are used differently: the production one is written into the actions now,
// while the prefix keeps a placeholder settled by environment. ConsultarNfse becomes the element
// tin:ConsultarNfse, with an action ending in "/WSNFSE.ConsultarNfse.ConsultarNfse" and the answer
// in ConsultarNfseResult.
TServicoWSNFSe Tinus(const std::string& nameSpaceProducao, const std::string& nameSpaceHomologacao) {
  std::vector<TOperacaoSoapAbrasf1> ops;
  for (const auto& o : kOperacoesLeiaute) {
    const std::string nome = o.Operacao;
    // The action names the system's production namespace in either environment.
    ops.push_back({o.Metodo, "tin:" + nome, {ParametroMensagemNFSe("", TDadosMsgNFSe::dmXml)},
                   nameSpaceProducao + "/WSNFSE." + nome + "." + nome, {nome + "Result"}});
  }
  // No unescaping step, as message and answer both travel as markup. The table's Resposta column
  // is unused here, since the answer path ends at the result element.
  TServicoWSNFSe s = ServicoDasOperacoes(std::move(ops), {"xmlns:tin=\"{NameSpaceTinus}\""}, {&ExtrairBodyNFSe});
  // Placeholder, production value, homologation value, in that order; swapping the last two would
  // bind tin to the wrong environment's namespace.
  s.NomesPorAmbiente = {{"{NameSpaceTinus}", nameSpaceProducao, nameSpaceHomologacao}};
  return s;
}

}  // namespace

const TServicoWSNFSe& ServicoISSSalvador() {
  static const TServicoWSNFSe servico = [] {
    // A local row type, since this system varies the parameter name and the contract as well as
    // the operation: sending and the batch queries use loteXML, the two NFS-e queries consultaxml.
    const struct {
      M Metodo;
      const char* Operacao;
      const char* Parametro;
      const char* Contrato;
      const char* Resposta;
    } operacoes[] = {
        {M::tmRecepcionar, "EnviarLoteRPS", "loteXML", "IEnvioLoteRPS", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRPS", "loteXML", "IConsultaLoteRPS", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRPS", "loteXML", "IConsultaSituacaoLoteRPS",
         "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfseRPS", "consultaxml", "IConsultaNfseRPS", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfse", "consultaxml", "IConsultaNfse", "ConsultarNfseResposta"},
    };
    std::vector<TOperacaoSoapAbrasf1> ops;
    for (const auto& o : operacoes) {
      const std::string nome = o.Operacao;
      // EnviarLoteRPS gets the action "{NameSpace}IEnvioLoteRPS/EnviarLoteRPS". Nothing is put
      // between namespace and contract, so a slash there has to come from the namespace itself.
      ops.push_back({o.Metodo, "tem:" + nome,
                     {ParametroMensagemNFSe(std::string("tem:") + o.Parametro, TDadosMsgNFSe::dmCDATA)},
                     "{NameSpace}" + std::string(o.Contrato) + "/" + nome, {nome + "Result", o.Resposta}});
    }
    return ServicoDasOperacoes(std::move(ops), {"xmlns:tem=\"{NameSpace}\""},
                               {&ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe});
  }();
  return servico;
}

const TServicoWSNFSe& ServicoLexsom() {
  static const TServicoWSNFSe servico = [] {
    // The names follow no single pattern (RecebeLoteRPS, ConsultaNFSE, CancelamentoNFSE), so they
    // are spelled out rather than derived from the layout's operations.
    const TOperacaoLeiaute operacoes[] = {
        {M::tmRecepcionar, "RecebeLoteRPS", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRPS", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRPS", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNFSEPorRPS", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultaNFSE", "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelamentoNFSE", "CancelarNfseResposta"},
    };
    std::vector<TOperacaoSoapAbrasf1> ops;
    for (const auto& o : operacoes) {
      const std::string nome = o.Operacao;
      // One name feeds three places: RecebeLoteRPS is the element, the end of the action
      // "{NameSpace}RecebeLoteRPS" and the start of RecebeLoteRPSResult, under which
      // EnviarLoteRpsResposta is read.
      ops.push_back({o.Metodo, nome + " xmlns=\"{NameSpace}\"", {ParametroMensagemNFSe("xml", TDadosMsgNFSe::dmXml)},
                     "{NameSpace}" + nome, {nome + "Result", o.Resposta}});
    }
    return ServicoDasOperacoes(std::move(ops), {}, {&ExtrairBodyNFSe});
  }();
  return servico;
}

const TServicoWSNFSe& ServicoMetropolisWeb() {
  static const TServicoWSNFSe servico = [] {
    std::vector<TOperacaoSoapAbrasf1> ops;
    for (const auto& o : kOperacoesLeiaute) {
      const std::string nome = o.Operacao;
      // The last value fills ElementoInterno: end:ConsultarNfse holds ConsultarNfseRequest, which
      // in turn holds the header and then the message.
      ops.push_back({o.Metodo,
                     "end:" + nome,
                     {{"nfseCabecMsg", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, {}},
                      ParametroMensagemNFSe("nfseDadosMsg")},
                     "",
                     {"outputXML", o.Resposta},
                     nome + "Request"});
    }
    return ServicoDasOperacoes(std::move(ops), {"xmlns:end=\"{NameSpace}\""},
                               {&ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe});
  }();
  return servico;
}

const TServicoWSNFSe& ServicoSpeedGov() {
  static const TServicoWSNFSe servico = [] {
    std::vector<TOperacaoSoapAbrasf1> ops;
    for (const auto& o : kOperacoesLeiaute)
      ops.push_back({o.Metodo,
                     std::string("nfse:") + o.Operacao,
                     {{"header", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, {}},
                      ParametroMensagemNFSe("parameters")},
                     "",
                     // The batch's answer is named after the operation.
                     {"return", o.Metodo == M::tmRecepcionar ? "RecepcionarLoteRpsResposta" : o.Resposta}});
    // The prefix is bound to the family's namespace as fixed text, with no placeholder, so a
    // city's own namespace doesn't change this declaration.
    TServicoWSNFSe s =
        ServicoDasOperacoes(std::move(ops),
                            {std::string("xmlns:nfse=\"") + TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1 + "\""},
                            {&ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                             &RemoverPrefixosDesnecessarios});
    return s;
  }();
  return servico;
}

const TServicoWSNFSe& ServicoThema() {
  static const TServicoWSNFSe servico = Thema(false);
  return servico;
}

const TServicoWSNFSe& ServicoThemaLimitado() {
  static const TServicoWSNFSe servico = Thema(true);
  return servico;
}

const TServicoWSNFSe& ServicoPublica() {
  static const TServicoWSNFSe servico = [] {
    // Differs from the layout's table in three ways: it adds GerarNfse, sends the NFS-e query to
    // ConsultarNfseFaixa, and reads the query by RPS under ConsultarNfseResposta instead of
    // ConsultarNfseRpsResposta.
    const TOperacaoLeiaute operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseResposta"},
        {M::tmConsultarNFSe, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    };
    std::vector<TOperacaoSoapAbrasf1> ops;
    for (const auto& o : operacoes) {
      // Fresh for each operation, as the list is moved into the row at the end of the pass.
      std::vector<TParametroWSNFSe> parametros;
      // The cancellation is read with its declaration: two CDATA sections, one text.
      if (o.Metodo == M::tmCancelarNFSe)
        parametros.push_back(
            {"", ValorTextoNFSe("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), TDadosMsgNFSe::dmCDATA, {}});
      // Added after the declaration, which must be the very first text of an XML document. Both
      // parameters are unnamed, so they sit side by side inside the XML element.
      parametros.push_back(ParametroMensagemNFSe("", TDadosMsgNFSe::dmCDATA));
      ops.push_back({o.Metodo, std::string("ns2:") + o.Operacao, std::move(parametros), "", {"return", o.Resposta},
                     "XML"});
    }
    return ServicoDasOperacoes(std::move(ops), {"xmlns:ns2=\"{NameSpace}\""},
                               // The needless characters go once the answer is undone: before, they
                               // would take an escaped "<" of a text with them.
                               {&ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe, &RemoverCaracteresDesnecessarios,
                                &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &RemoverPrefixosDesnecessarios});
  }();
  return servico;
}

const TServicoWSNFSe& ServicoTinus() {
  static const TServicoWSNFSe servico =
      Tinus(TZUReNFSeProviderTinus::NameSpace, TZUReNFSeProviderTinus::NameSpaceHomologacao);
  return servico;
}

// Passes one namespace for both environments, so tin and the actions come out the same in
// production and homologation.
const TServicoWSNFSe& ServicoTinus102() {
  static const TServicoWSNFSe servico =
      Tinus(TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2, TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2);
  return servico;
}

}  // namespace tarvo::nfse
