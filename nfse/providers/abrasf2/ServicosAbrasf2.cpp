#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

#include <cctype>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/abrasf2/CabecalhosAbrasf2.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// Where a row's system gives no namespace of its own and the city's table none either: the
// ABRASF service namespace of the family.
constexpr std::string_view kNameSpaceServicoPadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;


// The ABRASF request wrapper in the nfse prefix, the header and the message escaped, the
// action the namespace and the operation's name.
constexpr TFormaServicoAbrasf2 kFormaNfseRequest = {.Prefixo = "nfse",
                                                    .Sufixo = "Request",
                                                    .Acao = "{NameSpace}/",
                                                    .Resposta = "outputXML",
                                                    .Dados = TDadosMsgNFSe::dmTexto,
                                                    .NameSpacePadrao = kNameSpaceServicoPadrao};


constexpr TOperacaoServicoAbrasf2 kOperacoesSystemPro201[] = {
    {M::tmRecepcionarSincrono, "EnviarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta", TDadosMsgNFSe::dmCDATA},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta", TDadosMsgNFSe::dmCDATA},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta", TDadosMsgNFSe::dmCDATA},
};

constexpr TOperacaoServicoAbrasf2 kOperacoesAbrasf2[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

// Virtual's actions: the operation's name in capitals, the range one without "Por"; its range
// answer keeps "Por".
constexpr TOperacaoServicoAbrasf2 kOperacoesVirtual202[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta", {}, "RECEPCIONARLOTERPS"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta", {},
     "RECEPCIONARLOTERPSSINCRONO"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta", {}, "GERARNFSE"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta", {}, "CONSULTARLOTERPS"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta", {}, "CONSULTARNFSEFAIXA"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta", {}, "CONSULTARNFSEPORRPS"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta", {},
     "CONSULTARNFSESERVICOPRESTADO"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta", {},
     "CONSULTARNFSESERVICOTOMADO"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta", {}, "CANCELARNFSE"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta", {}, "SUBSTITUIRNFSE"},
};

// Sintese: each request element named after the ABRASF message root, its action after the
// operation (the query by RPS without "Por").
constexpr TOperacaoServicoAbrasf2 kOperacoesSintese204[] = {
    {M::tmRecepcionar, "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta", {}, "RecepcionarLoteRps"},
    {M::tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta", {},
     "RecepcionarLoteRpsSincrono"},
    {M::tmGerar, "GerarNfseEnvio", "GerarNfseResposta", {}, "GerarNfse"},
    {M::tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta", {}, "ConsultarLoteRps"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio", "ConsultarNfseFaixaResposta", {}, "ConsultarNfseFaixa"},
    {M::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta", {}, "ConsultarNfseRps"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseServicoPrestadoResposta", {},
     "ConsultarNfseServicoPrestado"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoTomadoResposta", {},
     "ConsultarNfseServicoTomado"},
    {M::tmCancelarNFSe, "CancelarNfseEnvio", "CancelarNfseResposta", {}, "CancelarNfse"},
    {M::tmSubstituirNFSe, "SubstituirNfseEnvio", "SubstituirNfseResposta", {}, "SubstituirNfse"},
};

}  // namespace

std::span<const TOperacaoServicoAbrasf2> OperacoesAbrasf2() { return kOperacoesAbrasf2; }

TServicoWSNFSe ServicoSoap11Abrasf2(const std::string& prefixo, const std::string& nameSpacePadrao) {
  TServicoWSNFSe r;
  r.Envelope = TEnvelopeNFSe::enSoap11;
  r.MimeType = "text/xml";
  r.UseOuterXml = true;
  if (!prefixo.empty()) r.NameSpaces = {"xmlns:" + prefixo + "=\"{NameSpace}\""};
  r.NameSpacePadrao = nameSpacePadrao;
  return r;
}

namespace {

// The service with the answer of one operation under a root of the system's own.
TServicoWSNFSe ComRaiz(TServicoWSNFSe AServico, TMetodo AMetodo, const std::string& ARaiz) {
  for (TOperacaoWSNFSe& o : AServico.Operacoes)
    if (o.Metodo == AMetodo) o.TagsRetorno.back() = ARaiz;
  return AServico;
}

}  // namespace

const TServicoWSNFSe& ServicoProdata201() {
  // The message escaped once inside outputXML, decoded once.
  // Prodata answers the range under a root of its own.
  static const TServicoWSNFSe s =
      ComRaiz(ServicoAbrasf2({.Prefixo = "ser",
                              .Sufixo = "Request",
                              .Acao = "{NameSpace}/",
                              .Resposta = "outputXML",
                              .Dados = TDadosMsgNFSe::dmTexto,
                              .NameSpacePadrao = kNameSpaceServicoPadrao},
                             kOperacoesAbrasf2,
                             {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &RemoverIdentacao,
                              &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe}),
              TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixaResposta");
  return s;
}

const TServicoWSNFSe& ServicoSystemPro201() {
  // No SOAP action (the header goes, empty); the answer under return.
  static const TServicoWSNFSe s = ServicoAbrasf2(
      {.Prefixo = "ns2",
       .Sufixo = "",
       .Acao = std::nullopt,
       .Resposta = "return",
       .Dados = TDadosMsgNFSe::dmTexto,
       .NameSpacePadrao = kNameSpaceServicoPadrao}, kOperacoesSystemPro201,
      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios, &DecodificarRetornoNFSe,
       &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoGovDigital200() {
  static const TServicoWSNFSe s = ServicoAbrasf2(
      kFormaNfseRequest, kOperacoesAbrasf2,
      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &RemoverCaracteresDesnecessarios,
       &RemoverPrefixosDesnecessarios, &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
       &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoGestaoISS202() {
  static const TServicoWSNFSe s = ServicoAbrasf2(
      kFormaNfseRequest, kOperacoesAbrasf2,
      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &ExcluirDeclaracaoRetornoNFSe,
       &RemoverIdentacao, &RemoverCaracteresDesnecessarios, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoISSCamacari201() {
  // The answer may come wrapped in CDATA once decoded.
  static const TServicoWSNFSe s =
      ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                     {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &RemoverCDATA,
                      &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
  return s;
}

namespace {

// The ABRASF request wrapper, the answer decoded and its declaration dropped.
TServicoWSNFSe ServicoDecodificadoSemDeclaracao() {
  return ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                        {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                         &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
}

}  // namespace

const TServicoWSNFSe& ServicoISSLegal203() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoDecodificadoSemDeclaracao();
    // The issuer's authorisation key goes in every call.
    r.CabecalhosHttp = {{"Authorization", {ValorDeNFSe(TFonteValorNFSe::fvWSChaveAutoriz)}}};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoISSPortoVelho200() {
  static const TServicoWSNFSe s = ServicoDecodificadoSemDeclaracao();
  return s;
}

const TServicoWSNFSe& ServicoPRODAUB204() {
  static const TServicoWSNFSe s =
      ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                     {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                      &ExcluirDeclaracaoRetornoNFSe, &RemoverPrefixosDesnecessarios, &SaidaVaziaComoRetornoVazioNFSe,
                      &TextoComoMensagemNFSe});
  return s;
}

// WebISS 2.02: the ABRASF operations, the header and the message of the three sending ones in
// CDATA, of the others escaped.
constexpr TOperacaoServicoAbrasf2 kOperacoesWebISS202[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta", TDadosMsgNFSe::dmCDATA},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta", TDadosMsgNFSe::dmCDATA},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta", TDadosMsgNFSe::dmCDATA},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

const TServicoWSNFSe& ServicoWebISS202() {
  static const TServicoWSNFSe s =
      ServicoAbrasf2(kFormaNfseRequest, kOperacoesWebISS202,
                     {&ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                      &RemoverIdentacao, &RemoverCaracteresDesnecessarios});
  return s;
}

const TServicoWSNFSe& ServicoVirtual202() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "Request",
                                       .Acao = "{NameSpace}action/awsnfsebarradogarcas.",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto,
                                       .NameSpacePadrao = kNameSpaceServicoPadrao},
                                      kOperacoesVirtual202,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                       &TextoComoMensagemNFSe});
    // The answer comes inside return, then outputXML.
    for (TOperacaoWSNFSe& o : r.Operacoes) o.TagsRetorno.insert(o.TagsRetorno.begin(), "return");
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSintese204() {
  static const TServicoWSNFSe s = [] {
    // The answer decoded once and nothing of it dropped but the declarations: no character of
    // the message passes through a narrower code page.
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "",
                                       .Acao = "{SoapAction}",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto,
                                       .NameSpacePadrao = kNameSpaceServicoPadrao},
                                      kOperacoesSintese204,
                                      {&PaginaHtmlComoTextoNFSe, &ExcluirDeclaracaoRetornoNFSe, &ExtrairBodyNFSe,
                                       &DecodificarRetornoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                                       &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
    // The city's action base, else the family's service namespace, always ending in "/".
    r.SoapActionPadrao = kNameSpaceServicoPadrao;
    r.SoapActionComBarraFinal = true;
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSysISS202() {
  static const TServicoWSNFSe s = [] {
    // One procedure per operation, the message alone escaped in its input element ("ws.GERARNFSE":
    // "Gerarnfsein"), the answer escaped in its output element ("Gerarnfseout").
    const struct {
      TMetodo Metodo;
      const char* Procedimento;
      const char* Raiz;
    } procedimentos[] = {
        {M::tmRecepcionar, "ENVIARLOTERPS", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "ENVIARLOTERPSSINCRONO", "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GERARNFSE", "GerarNfseResposta"},
        {M::tmConsultarLote, "CONSULTARLOTERPS", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "CONSULTARNFSEFAIXA", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "CONSULTARNFSERPS", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "CONSULTARNFSESERVICOPRESTADO", "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "CONSULTARNFSESERVICOTOMADO", "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CANCELARNFSE", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SUBSTITUIRNFSE", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:ws=\"ws\""};
    r.UseOuterXml = true;
    for (const auto& p : procedimentos) {
      const std::string nome = p.Procedimento;
      std::string parametro = nome.substr(0, 1);
      for (char c : nome.substr(1)) parametro += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      TOperacaoWSNFSe op;
      op.Metodo = p.Metodo;
      op.SoapAction = "wsaction/AWS." + nome;
      op.Elemento = "ws:ws." + nome;
      op.Parametros = {ParametroMensagemNFSe("ws:" + parametro + "in")};
      op.TagsRetorno = {parametro + "out", p.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    // Decoded once: an "&" the answer still holds is the escape of a text, and stays one.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe,  &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &RemoverCaracteresDesnecessarios,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSiapNet200() {
  // SiapNet answers the asynchronous batch under the operation's own name.
  static const TServicoWSNFSe s =
      ComRaiz(ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                             {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                              &ExcluirDeclaracaoRetornoNFSe, &RemoverCaracteresDesnecessarios, &RemoverIdentacao,
                              &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe}),
              TMetodo::tmRecepcionar, "RecepcionarLoteRpsResposta");
  return s;
}

const TServicoWSNFSe& ServicoSisPMJP202() {
  // The answer decoded once, the prefixes of its elements dropped.
  static const TServicoWSNFSe s =
      ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                     {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &RemoverPrefixosDesnecessarios,
                      &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoTiplan203() {
  // The ABRASF request wrapper in the service namespace written with its trailing slash; the
  // actions follow the city's action base, else that namespace, always after a "/".
  static const TServicoWSNFSe s = [] {
    constexpr const char* kNameSpaceComBarra = "http://nfse.abrasf.org.br/";
    TServicoWSNFSe r =
        ServicoAbrasf2({.Prefixo = "nfse",
                        .Sufixo = "Request",
                        .Acao = "{SoapAction}",
                        .Resposta = "outputXML",
                        .Dados = TDadosMsgNFSe::dmTexto,
                        .NameSpacePadrao = kNameSpaceComBarra},
                       kOperacoesAbrasf2,
                       {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios,
                        &DecodificarRetornoEscapadoNFSe, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
    r.SoapActionPadrao = kNameSpaceComBarra;
    r.SoapActionComBarraFinal = true;
    return r;
  }();
  return s;
}

namespace {

// SilTecnologia's operations, in lower case; both searches answered under ConsultarNfseResposta.
constexpr TOperacaoServicoAbrasf2 kOperacoesSilTecnologia203[] = {
    {M::tmRecepcionar, "recepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "recepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "gerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "consultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "consultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "consultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "consultarNfseServicoPrestado", "ConsultarNfseResposta"},
    {M::tmConsultarNFSeServicoTomado, "consultarNfseServicoTomado", "ConsultarNfseResposta"},
    {M::tmCancelarNFSe, "cancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "substituirNfse", "SubstituirNfseResposta"},
};

// DSF 2.00 and 2.03: the ABRASF operations named after the operation, the message as markup.
constexpr TOperacaoServicoAbrasf2 kOperacoesDSF200[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

// The message alone in the operation element: no header, nor an element of its own.
TServicoWSNFSe SoMensagem(TServicoWSNFSe s, TDadosMsgNFSe ADados) {
  for (TOperacaoWSNFSe& o : s.Operacoes) {
    o.ElementoCabecalho.clear();
    o.ElementoDados.clear();
    o.Dados = ADados;
  }
  return s;
}

// DSF's answer: decoded once, a bare "&" escaped, its indentation and needless characters gone.
std::vector<TPassoRetornoNFSe> TratamentoDSF200() {
  return {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe,  &DecodificarRetornoEscapadoNFSe, &EscaparEComercialSoltoNFSe,
          &RemoverIdentacao,        &RemoverCaracteresDesnecessarios, &TextoComoMensagemNFSe};
}

constexpr TFormaServicoAbrasf2 kFormaDSF200 = {.Prefixo = "nfse",
                                               .Sufixo = "",
                                               .Acao = std::nullopt,
                                               .Resposta = {},
                                               .Dados = TDadosMsgNFSe::dmXml,
                                               .NameSpacePadrao = kNameSpaceServicoPadrao};

// The answer root right under the body.
TServicoWSNFSe SemElementoDeResposta(TServicoWSNFSe s) {
  for (TOperacaoWSNFSe& o : s.Operacoes) o.TagsRetorno.erase(o.TagsRetorno.begin());
  return s;
}

}  // namespace

const TServicoWSNFSe& ServicoSilTecnologia203() {
  // The message in a CDATA section of xml, no header, no SOAP action; the answer under return.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = SoMensagem(ServicoAbrasf2({.Prefixo = "nfse",
                                                  .Sufixo = "",
                                                  .Acao = std::nullopt,
                                                  .Resposta = "return",
                                                  .Dados = TDadosMsgNFSe::dmCDATA,
                                                  .NameSpacePadrao = kNameSpaceServicoPadrao},
                                                 kOperacoesSilTecnologia203,
                                                 {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe,
                                                  &RemoverCaracteresDesnecessarios, &DecodificarRetornoEscapadoNFSe,
                                                  &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao,
                                                  &TextoComoMensagemNFSe}),
                                  TDadosMsgNFSe::dmCDATA);
    for (TOperacaoWSNFSe& o : r.Operacoes) o.ElementoDados = "xml";
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSmarAPD204CDATA() {
  static const TServicoWSNFSe s =
      ComRaiz(ComRaiz(ServicoSilTecnologia203(), M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoResposta"),
              M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoResposta");
  return s;
}

const TServicoWSNFSe& ServicoSmarAPD204Requisicao() {
  // The header and the message escaped; the answer decoded once, as in the CDATA form.
  static const TServicoWSNFSe s =
      ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                     {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios,
                      &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao,
                      &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoDSF200() {
  static const TServicoWSNFSe s =
      SemElementoDeResposta(SoMensagem(ServicoAbrasf2(kFormaDSF200, kOperacoesDSF200, TratamentoDSF200()),
                                       TDadosMsgNFSe::dmXml));
  return s;
}

const TServicoWSNFSe& ServicoDSF203() {
  // The 2.00 answer's clean-up after its declaration is gone.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoDSF200();
    r.TratamentoRetorno.insert(r.TratamentoRetorno.begin() + 1, &ExcluirDeclaracaoRetornoNFSe);
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoCoplan201() {
  static const TServicoWSNFSe s = [] {
    // Each operation a procedure of the system's web service ("nfse_web_service.GERARNFSE")
    // holding its own request element, the header and the message in CDATA; the procedures'
    // namespace differs between the environments.
    const struct {
      TMetodo Metodo;
      const char* Procedimento;
      const char* Pedido;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RECEPCIONARLOTERPS", "Recepcionarloterps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RECEPCIONARLOTERPSSINCRONO", "Recepcionarloterpssincrono",
         "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GERARNFSE", "Gerarnfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "CONSULTARLOTERPS", "Consultarloterps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "CONSULTARNFSEFAIXA", "Consultarnfseporfaixa", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "CONSULTARNFSEPORRPS", "Consultarnfseporrps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "CONSULTARNFSESERVICOPRESTADO", "Consultarnfseservicoprestado",
         "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "CONSULTARNFSESERVICOTOMADO", "Consultarnfseservicotomado",
         "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CANCELARNFSE", "Cancelarnfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SUBSTITUIRNFSE", "Substituirnfse", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:trib=\"Tributario\"", "xmlns:trib1=\"{Coplan}\""};
    r.NomesPorAmbiente = {{"{Coplan}", "Tributario_PRODUCAO_FULL", "TributarioGx16New"}};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("Tributarioaction/ANFSE_WEB_SERVICE.") + o.Procedimento;
      op.Elemento = std::string("trib:nfse_web_service.") + o.Procedimento;
      op.ElementoInterno = std::string("trib:") + o.Pedido + "request";
      op.ElementoCabecalho = "trib1:nfseCabecMsg";
      op.ElementoDados = "trib1:nfseDadosMsg";
      op.Dados = TDadosMsgNFSe::dmCDATA;
      op.TagsRetorno = {std::string(o.Pedido) + "response", "outputXML", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,         &ExtrairBodyNFSe,
                           &ExcluirDeclaracaoRetornoNFSe,    &RemoverCDATAOuDecodificarNFSe,
                           &ExcluirDeclaracaoRetornoNFSe,    &RemoverCaracteresDesnecessarios,
                           &SaidaVaziaComoRetornoVazioNFSe,  &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoDeISS203() {
  static const TServicoWSNFSe s = [] {
    // The city's namespace and action base, which no default replaces.
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "tns",
                                       .Sufixo = "Request",
                                       .Acao = "{SoapAction}",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto},
                                      kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExcluirDeclaracaoRetornoNFSe, &ExtrairBodyNFSe,
                                       &DecodificarRetornoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                                       &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
    r.ExigeNameSpace = true;
    r.ExigeSoapAction = true;
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoDigifred200() {
  static const TServicoWSNFSe s = ServicoAbrasf2(
      {.Prefixo = "ns2",
       .Sufixo = "Request",
       .Acao = "{NameSpace}/",
       .Resposta = "outputXML",
       .Dados = TDadosMsgNFSe::dmTexto,
       .NameSpacePadrao = kNameSpaceServicoPadrao},
      kOperacoesAbrasf2,
      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &ExcluirDeclaracaoRetornoNFSe,
       &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoActcon200() {
  static const TServicoWSNFSe s = [] {
    // Every city its own namespace, declared on the request element, its own action base and its
    // own messages' namespace, per environment: none has a default.
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "Request xmlns:nfse=\"{NameSpace}\"",
                                       .Acao = "{SoapAction}",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto},
                                      kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                       &TextoComoMensagemNFSe});
    r.NameSpaces.clear();
    r.ExigeNameSpace = true;
    r.ExigeXMLNameSpace = true;
    r.ExigeSoapAction = true;
    return r;
  }();
  return s;
}

namespace {

// The operation element under "def", named after the operation, its header and message escaped
// in Nfsecabecmsg and Nfsedadosmsg, no action, each answer inside the operation's "…Return".
TServicoWSNFSe ServicoDef(std::vector<TPassoRetornoNFSe> ATratamento) {
  TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "def",
                                     .Sufixo = "",
                                     .Acao = std::nullopt,
                                     .Resposta = "",
                                     .Dados = TDadosMsgNFSe::dmTexto,
                                     .NameSpacePadrao = kNameSpaceServicoPadrao},
                                    kOperacoesAbrasf2, std::move(ATratamento));
  for (TOperacaoWSNFSe& o : r.Operacoes) {
    o.ElementoCabecalho = "Nfsecabecmsg";
    o.ElementoDados = "Nfsedadosmsg";
    o.TagsRetorno.front() = o.Elemento.substr(o.Elemento.find(':') + 1) + "Return";
  }
  return r;
}

}  // namespace

const TServicoWSNFSe& ServicoModernizacaoPublica202() {
  static const TServicoWSNFSe s =
      ServicoDef({&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                  &RemoverIdentacao, &RemoverCaracteresDesnecessarios, &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoSudoeste202() {
  static const TServicoWSNFSe s =
      ServicoDef({&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &SemMarcasRetornoNFSe, &DecodificarRetornoNFSe,
                  &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &RemoverPrefixosDesnecessarios,
                  &TextoComoMensagemNFSe});
  return s;
}

const TServicoWSNFSe& ServicoCitta203() {
  static const TServicoWSNFSe s = [] {
    // The message itself is the body; the answer the whole of the body.
    TServicoWSNFSe r = ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      o.Elemento.clear();
      o.ElementoCabecalho.clear();
      o.ElementoDados.clear();
      o.TagsRetorno.clear();
    }
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoDesenvolve203() {
  static const TServicoWSNFSe s = [] {
    // The message alone, escaped in xml, inside the operation's element; no action.
    const struct {
      TMetodo Metodo;
      const char* Elemento;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "enviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "enviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "gerarNfseEnvio", "GerarNfseResposta"},
        {M::tmConsultarLote, "consultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "consultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "cancelarNfseEnvio", "CancelarNfseResposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:tns=\"{NameSpace}\""};
    r.NameSpacePadrao = kNameSpaceServicoPadrao;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("tns:") + o.Elemento;
      op.Parametros = {ParametroMensagemNFSe("xml")};
      op.TagsRetorno = {"return", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,        &ExtrairBodyNFSe,      &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe,   &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

namespace {

// Libre answers an error of a batch under a root of its own.
std::string ErroWebServiceComoRespostaLoteNFSe(const std::string& ARetorno) {
  return StringReplace(ARetorno, "ErroWebServiceResposta", "EnviarLoteRpsResposta");
}

}  // namespace

const TServicoWSNFSe& ServicoLibre204() {
  static const TServicoWSNFSe s = [] {
    // The message alone, escaped in xml, inside the operation's element in the city's namespace;
    // no action.
    const struct {
      TMetodo Metodo;
      const char* Elemento;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
        // The system's own spelling.
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstutuirNfseResposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:nfse=\"{NameSpace}\""};
    r.ExigeNameSpace = true;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("nfse:") + o.Elemento;
      op.Parametros = {ParametroMensagemNFSe("xml")};
      op.TagsRetorno = {"return", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &ErroWebServiceComoRespostaLoteNFSe,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoNotaInteligente200() {
  static const TServicoWSNFSe s = [] {
    // The operation's element in the city's namespace, declared the envelope's default, with the
    // message escaped in Body; the action the operation's name; the answer the whole body.
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns=\"{NameSpace}\""};
    r.ExigeNameSpace = true;
    for (const auto& [metodo, nome] : std::initializer_list<std::pair<TMetodo, const char*>>{
             {M::tmRecepcionar, "RecepcionarLoteRps"},
             {M::tmGerar, "GerarNfse"},
             {M::tmConsultarLote, "ConsultarLoteRps"},
             {M::tmCancelarNFSe, "CancelarNfse"},
             {M::tmSubstituirNFSe, "SubstituirNfse"}}) {
      TOperacaoWSNFSe op;
      op.Metodo = metodo;
      op.SoapAction = nome;
      op.Elemento = nome;
      op.Parametros = {ParametroMensagemNFSe("Body")};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverIdentacao,
                           &RemoverCaracteresDesnecessarios, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoMitra200() {
  static const TServicoWSNFSe s = [] {
    // The ABRASF request wrapper under ns2, no action; the answer inside return, then outputXML,
    // the range's under its own root.
    TServicoWSNFSe r = ComRaiz(ServicoAbrasf2({.Prefixo = "ns2",
                                               .Sufixo = "Request",
                                               .Acao = std::nullopt,
                                               .Resposta = "outputXML",
                                               .Dados = TDadosMsgNFSe::dmTexto,
                                               .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2},
                                              kOperacoesAbrasf2,
                                              {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                               &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                               &TextoComoMensagemNFSe}),
                               TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixaResposta");
    for (TOperacaoWSNFSe& o : r.Operacoes) o.TagsRetorno.insert(o.TagsRetorno.begin(), "return");
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoLink3200() {
  static const TServicoWSNFSe s = [] {
    // The message alone, escaped, right inside the operation's element; the action the element's
    // name; the answer inside return, then outputXML.
    TServicoWSNFSe r = ComRaiz(ServicoAbrasf2({.Prefixo = "tns",
                                               .Sufixo = "",
                                               .Acao = "",
                                               .Resposta = "outputXML",
                                               .Dados = TDadosMsgNFSe::dmTexto,
                                               .NameSpacePadrao = kNameSpaceServicoPadrao},
                                              kOperacoesAbrasf2,
                                              {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                               &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                               &TextoComoMensagemNFSe}),
                               TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixaResposta");
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      std::string nome = o.Elemento.substr(o.Elemento.find(':') + 1);
      nome[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(nome[0])));
      o.Elemento = "tns:" + nome;
      o.SoapAction = nome;
      o.Parametros = {ParametroMensagemNFSe("")};
      o.TagsRetorno.insert(o.TagsRetorno.begin(), "return");
    }
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoNEAInformatica200() {
  static const TServicoWSNFSe s = [] {
    // The message in CDATA inside an element named like an ABRASF request root, inside the
    // operation's element; no action. The answer is looked for in the outputXML of the
    // operation's Response, down to the ABRASF root; without them, from the answer's root.
    const struct {
      TMetodo Metodo;
      const char* Operacao;
      const char* Interno;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio",
         "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseEnvio", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaEnvio",
         "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio",
         "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio",
         "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseEnvio", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseEnvio", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:nfse=\"{NameSpace}\""};
    r.NameSpacePadrao = kNameSpaceServicoPadrao;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("nfse:") + o.Operacao;
      op.Parametros = {ParametroMensagemNFSe(o.Interno, TDadosMsgNFSe::dmCDATA)};
      op.TagsRetorno = {"outputXML", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,         &ExtrairBodyNFSe,
                           &RemoverCDATAOuDecodificarNFSe,   &ExcluirDeclaracaoRetornoNFSe,
                           &SaidaVaziaComoRetornoVazioNFSe,  &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoFisco203() {
  static const TServicoWSNFSe s = [] {
    // SOAP 1.2: the message in CDATA inside xml, inside the operation's element in the city's
    // service address of the environment, which with a "/" and the operation is the action too.
    const struct {
      TMetodo Metodo;
      const char* Operacao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "recepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "recepcionarLoteRpsSincrono", "EnviarLoteRpsResposta"},
        {M::tmGerar, "gerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "consultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "consultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "consultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSeServicoPrestado, "consultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "consultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "cancelarNfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "substituirNfse", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap12;
    r.MimeType = "application/soap+xml";
    r.NameSpaces = {"xmlns:nfse=\"{NameSpace}\""};
    r.ExigeNameSpace = true;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}/") + o.Operacao;
      op.Elemento = std::string("nfse:") + o.Operacao;
      op.Parametros = {ParametroMensagemNFSe("nfse:xml", TDadosMsgNFSe::dmCDATA)};
      op.TagsRetorno = {std::string(o.Operacao) + "Result", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoeReceita202() {
  static const TServicoWSNFSe s = [] {
    // The ABRASF request wrapper under nfs, its children prefixed too, in the city's namespace
    // and on its action base of the environment.
    constexpr TOperacaoServicoAbrasf2 operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfs",
                                       .Sufixo = "Request",
                                       .Acao = "{SoapAction}",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmTexto},
                                      operacoes,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &ExcluirDeclaracaoRetornoNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                       &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      o.ElementoCabecalho = "nfs:nfseCabecMsg";
      o.ElementoDados = "nfs:nfseDadosMsg";
    }
    r.ExigeNameSpace = true;
    r.ExigeSoapAction = true;
    return r;
  }();
  return s;
}

namespace {

// Etherium 2.03 answers a synchronous batch under the batch's root inside its own result: the
// root takes the name the answer's path looks for. Another answer holding the name keeps it.
std::string RespostaSincronaEtheriumNFSe(const std::string& ARetorno) {
  if (ARetorno.find("RecepcionarLoteRpsSincronoResult") == std::string::npos) return ARetorno;
  return StringReplace(ARetorno, "EnviarLoteRpsResposta", "RecepcionarLoteRpsSincrono");
}

}  // namespace

const TServicoWSNFSe& ServicoEtherium203() {
  static const TServicoWSNFSe s = [] {
    // The ABRASF header and message escaped inside the operation's element, which has no prefix:
    // the service's namespace is the envelope's default.
    const struct {
      TMetodo Metodo;
      const char* Operacao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincrono"},
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixa"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns=\"{NameSpace}\""};
    r.NameSpacePadrao = kNameSpaceServicoPadrao;
    r.SoapActionPadrao = kNameSpaceServicoPadrao;
    r.SoapActionComBarraFinal = true;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}") + o.Operacao;
      op.Elemento = o.Operacao;
      op.ElementoCabecalho = "nfseCabecMsg";
      op.ElementoDados = "nfseDadosMsg";
      op.Dados = TDadosMsgNFSe::dmTexto;
      op.TagsRetorno = {std::string(o.Operacao) + "Result", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe,             &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RespostaSincronaEtheriumNFSe, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoEtherium204() {
  static const TServicoWSNFSe s = [] {
    // The message alone, escaped in xml, inside the operation's element in the city's namespace
    // of the environment, which with "#" and the operation is the action.
    constexpr TOperacaoServicoAbrasf2 operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
        {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
    };
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "ws", .Sufixo = "", .Acao = "{NameSpace}#"}, operacoes,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &ExcluirDeclaracaoRetornoNFSe, &RemoverCaracteresDesnecessarios,
                                       &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      const std::string nome = o.Elemento.substr(o.Elemento.find(':') + 1);
      o.Parametros = {ParametroMensagemNFSe("xml")};
      o.TagsRetorno.front() = nome + "Result";
    }
    r.ExigeNameSpace = true;
    return r;
  }();
  return s;
}

const TServicoWSNFSe& Servico4R200() {
  static const TServicoWSNFSe s = [] {
    // One procedure per operation, named apart in homologation ("hConsultarLoteRps.Execute",
    // "AH…" in its action), declaring its namespace as the default, the message alone escaped in
    // Entrada; the answer inside Resposta.
    const struct {
      TMetodo Metodo;
      const char* Procedimento;
      const char* NameSpace;
      const char* Acao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "Abrasf2",
         "Abrasf2action/{A}RECEPCIONARLOTERPSSINCRONO.Execute", "EnviarLoteRpsSincronoResposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "AbrasfNFSe", "AbrasfNFSeaction{A}CONSULTARLOTERPS.Execute",
         "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "Abrasf2", "Abrasf2action/{A}CONSULTARNFSEPORRPS.Execute",
         "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "Abrasf2", "Abrasf2action/{A}CANCELARNFSE.Execute", "CancelarNfseResposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NomesPorAmbiente = {{"{h}", "", "h"}, {"{A}", "A", "AH"}};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = o.Acao;
      op.Elemento = std::string("{h}") + o.Procedimento + ".Execute xmlns=\"" + o.NameSpace + "\"";
      op.Parametros = {ParametroMensagemNFSe("Entrada")};
      op.TagsRetorno = {"Resposta", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    // Decoded once, then a bare "&" the decoding leaves escaped once: an entity of the message's
    // texts stays the character it stands for.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,     &ExtrairBodyNFSe,   &RemoverCaracteresDesnecessarios,
                           &DecodificarRetornoNFSe,      &EscaparEComercialSoltoNFSe, &RemoverIdentacao,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSiapSistemas203() {
  static const TServicoWSNFSe s = [] {
    // One procedure per operation in the city's namespace, its alias and "RPS", holding the
    // header and the message as markup; the actions on the alias and "RPSaction/".
    const struct {
      TMetodo Metodo;
      const char* Procedimento;
      const char* Acao;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps", "ARECEPCIONARLOTERPS", "Enviarloterpsresposta"},
        {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "ARECEPCIONARLOTERPSSINCRONO",
         "Enviarloterpssincronoresposta"},
        {M::tmGerar, "GerarNfse", "AGERARNFSE", "Gerarnfseresposta"},
        {M::tmConsultarLote, "ConsultarLoteRps", "ACONSULTARLOTERPS", "Consultarloterpsresposta"},
        {M::tmCancelarNFSe, "CancelarNfse", "ACANCELARNFSE", "Cancelarnfseresposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:nfse=\"{Param:AliasCidade}RPS\""};
    r.ParametrosExigidos = {"AliasCidade"};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{Param:AliasCidade}RPSaction/") + o.Acao + ".Execute";
      op.Elemento = std::string("nfse:") + o.Procedimento + ".Execute";
      op.Parametros = {{"", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmXml, {}},
                       {"", ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmXml, {}}};
      op.TagsRetorno = {o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoIsaneto203() {
  static const TServicoWSNFSe s = [] {
    // The ABRASF request element takes the place of the message's root: what the root holds goes
    // inside it as markup, in the ABRASF namespace the envelope (or, for the batch, the element)
    // declares; no header, no action, the answer the whole body. The signatures' prefix is the
    // program's declaration, never part of a namespace setting.
    const std::string layout = TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2;
    const std::string assinatura = "http://www.w3.org/2000/09/xmldsig#";
    // Its answer, the whole body, decoded where it comes escaped; its accents kept.
    TServicoWSNFSe r = ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios,
                                       &DecodificarRetornoEscapadoNFSe, &EscaparEComercialSoltoNFSe, &RemoverIdentacao,
                                       &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      o.SoapAction.clear();
      o.Parametros = {{"", ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmConteudo, {}}};
      o.TagsRetorno.clear();
      if (o.Metodo == M::tmRecepcionar) {
        o.Elemento += " xmlns=\"" + layout + "\" xmlns:ns2=\"" + assinatura + "\"";
        o.NameSpaces = {"xmlns:nfse1=\"" + layout + "\"", "xmlns:xd=\"" + assinatura + "\""};
      } else {
        o.NameSpaces = {"xmlns=\"" + layout + "\""};
      }
    }
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoISSJoinville204() {
  static const TServicoWSNFSe s = [] {
    // The message itself is the body, in the city's namespace of the environment declared the
    // envelope's default; the action the city's base, a "/" and the message's root.
    const struct {
      TMetodo Metodo;
      const char* Raiz;
      const char* Resposta;
    } operacoes[] = {
        {M::tmRecepcionar, "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CancelarNfseEnvio", "CancelarNfseResposta"},
    };
    TServicoWSNFSe r;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns=\"{NameSpace}\""};
    r.SoapActionComBarraFinal = true;
    r.ExigeNameSpace = true;
    r.ExigeXMLNameSpace = true;
    r.ExigeSoapAction = true;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}") + o.Raiz;
      op.TagsRetorno = {o.Resposta};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverPrefixosDesnecessarios,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

namespace {

// fintelISS's answers may carry nil markers, which say nothing the readers need.
std::string SemXsiNilNFSe(const std::string& ARetorno) { return StringReplace(ARetorno, " xsi:nil=\"true\"", ""); }

// fintelISS's operations: the range query without "Por"; the 2.04 batch answered under the
// operation's own name.
constexpr TOperacaoServicoAbrasf2 kOperacoesfintelISS[] = {
    {M::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "GerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
};

// A function, not a table: the providers' rows take the services while the program's statics are
// being made, in no order between files.
std::vector<TPassoRetornoNFSe> RetornofintelISS() {
  return {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
          &ExcluirDeclaracaoRetornoNFSe, &SemXsiNilNFSe,   &TextoComoMensagemNFSe};
}

// 2.00 and 2.02: the operation's element under "web" holding the header in cabecalho and the
// message in xml, both escaped; the answer inside the operation's Result.
TServicoWSNFSe ServicoWebfintelISS() {
  TServicoWSNFSe r = ServicoAbrasf2(kFormaNfseRequest, kOperacoesfintelISS, RetornofintelISS());
  r.NameSpaces = {"xmlns:web=\"{NameSpace}\""};
  for (TOperacaoWSNFSe& o : r.Operacoes) {
    const std::string nome = o.Elemento.substr(o.Elemento.find(':') + 1, o.Elemento.size() - o.Elemento.find(':') - 8);
    o.Elemento = "web:" + nome;
    o.ElementoCabecalho = "web:cabecalho";
    o.ElementoDados = "web:xml";
    o.TagsRetorno.front() = nome + "Result";
  }
  return r;
}

}  // namespace

const TServicoWSNFSe& ServicofintelISS200() {
  static const TServicoWSNFSe s = ServicoWebfintelISS();
  return s;
}

const TServicoWSNFSe& ServicofintelISS202() {
  // Its messages go in the city's namespace, which the city must give.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoWebfintelISS();
    r.ExigeXMLNameSpace = true;
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicofintelISS204() {
  // The ABRASF operation elements without "Request", the header and message in nfseCabecMsg and
  // nfseDadosMsg.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ComRaiz(ServicoAbrasf2({.Prefixo = "nfse",
                                               .Sufixo = "",
                                               .Acao = "{NameSpace}/",
                                               .Resposta = "outputXML",
                                               .Dados = TDadosMsgNFSe::dmTexto,
                                               .NameSpacePadrao = kNameSpaceServicoPadrao},
                                              kOperacoesfintelISS, RetornofintelISS()),
                               TMetodo::tmRecepcionar, "RecepcionarLoteRpsResposta");
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSSInformatica203() {
  // The caller's UsernameToken made for every call; the answer decoded once, its prefixes gone;
  // the unit generation's answer one level deeper, inside nfseDadosMsg.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &RemoverPrefixosDesnecessarios, &SaidaVaziaComoRetornoVazioNFSe,
                                       &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : r.Operacoes)
      if (o.Metodo == M::tmGerar) o.TagsRetorno.insert(o.TagsRetorno.begin() + 1, "nfseDadosMsg");
    r.GeradorCabecalhoSoap = &CabecalhoSegurancaSSInformatica;
    return r;
  }();
  return s;
}

namespace {

std::string ExcluirDeclaracoesRetornoNFSe(const std::string& ARetorno) { return ExcluirDeclaracaoXml(ARetorno, true); }

// The operations of a system of its own names: the method, the operation's name and the root
// of its answer.
struct TOperacaoPropria {
  TMetodo Metodo;
  const char* Nome;
  const char* Raiz;
};

}  // namespace

const TServicoWSNFSe& ServicoSH3200() {
  // The answer under the element the city names ("ResponseTag": outputXML or nfseDadosMsg), read
  // at each call; without one the tag walk ends at the answer's root.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoAbrasf2(kFormaNfseRequest, kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverIdentacao, &RemoverCDATA,
                                       &ExcluirDeclaracoesRetornoNFSe, &RemoverCaracteresDesnecessarios,
                                       &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : r.Operacoes) o.TagsRetorno.front() = "{Param:ResponseTag}";
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSiam200() {
  // Its three operations in the tem prefix, the message alone escaped in tem:param, the action
  // under "INfse/"; the answer inside return and outputXML.
  static const TServicoWSNFSe s = [] {
    const TOperacaoPropria operacoes[] = {
        {M::tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta"},
        {M::tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
        {M::tmCancelarNFSe, "CancelarNfseEnvio", "CancelarNfseResposta"},
    };
    TServicoWSNFSe r = ServicoSoap11Abrasf2("tem", TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2);
    r.SoapActionPadrao = "{NameSpace}";
    r.SoapActionComBarraFinal = true;
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{SoapAction}INfse/") + o.Nome;
      op.Elemento = std::string("tem:") + o.Nome;
      op.Parametros = {ParametroMensagemNFSe("tem:param")};
      op.TagsRetorno = {"return", "outputXML", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoTcheInfo204() {
  // One procedure-style endpoint: "nfse:NfseWebService.<OPERATION>" with the cabecalho and the
  // message escaped in Nfsecabecmsg and Nfsedadosmsg; the action the namespace followed at once
  // by "action/ANFSEWEBSERVICE.<OPERATION>".
  static const TServicoWSNFSe s = [] {
    const TOperacaoPropria operacoes[] = {
        {M::tmGerar, "GERARNFSE", "GerarNfseResposta"},
        {M::tmConsultarNFSePorRps, "CONSULTARNFSERPS", "ConsultarNfseRpsResposta"},
        {M::tmCancelarNFSe, "CANCELARNFSE", "CancelarNfseResposta"},
    };
    // No namespace of its own is published: the city's, else the ABRASF layout's.
    TServicoWSNFSe r = ServicoSoap11Abrasf2("nfse", TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2);
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}action/ANFSEWEBSERVICE.") + o.Nome;
      op.Elemento = std::string("nfse:NfseWebService.") + o.Nome;
      op.ElementoCabecalho = "nfse:Nfsecabecmsg";
      op.ElementoDados = "nfse:Nfsedadosmsg";
      op.Dados = TDadosMsgNFSe::dmTexto;
      op.TagsRetorno = {"Outputxml", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &RemoverCaracteresDesnecessarios, &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoTributus204() {
  // The header and the message in CDATA under the api request elements; the authorisation key
  // in the query string of every call; the consultations, the cancellation and the
  // substitution declare the XML-DSig namespace too.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "api",
                                       .Sufixo = "Request",
                                       .Acao = "{SoapAction}",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmCDATA,
                                       .NameSpacePadrao = kNameSpaceServicoPadrao},
                                      kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                       &TextoComoMensagemNFSe});
    r.SoapActionPadrao = "{NameSpace}";
    r.SoapActionComBarraFinal = true;
    for (TOperacaoWSNFSe& o : r.Operacoes) {
      o.Rota = {ValorTextoNFSe("?tokenAuth="), ValorDeNFSe(TFonteValorNFSe::fvWSChaveAutoriz)};
      if (o.Metodo != M::tmRecepcionar && o.Metodo != M::tmRecepcionarSincrono && o.Metodo != M::tmGerar)
        o.NameSpaces = {"xmlns:xd=\"http://www.w3.org/2000/09/xmldsig#\""};
    }
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoEL204() {
  static const TServicoWSNFSe s = [] {
    // The answer's message comes escaped (or in CDATA) as the text of outputXML: that text
    // alone is read as the document, once, so the words of a message keep their characters.
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "nfse",
                                       .Sufixo = "",
                                       .Acao = "{NameSpace}/",
                                       .Resposta = "outputXML",
                                       .Dados = TDadosMsgNFSe::dmCDATA,
                                       .NameSpacePadrao = kNameSpaceServicoPadrao},
                                      kOperacoesAbrasf2,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &CargaOutputXmlNFSe,
                                       &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
    for (TOperacaoWSNFSe& o : r.Operacoes) o.ElementoInterno = o.Elemento + "Request";
    return r;
  }();
  return s;
}

namespace {

// Infisc answers its two searches with the answer element closed by a second start tag.
std::string RepararRespostasInfiscNFSe(const std::string& ARetorno) {
  std::string r = StringReplace(ARetorno, "<Signature>)", "[Signature])");
  for (const char* elemento : {"ConsultarNfseFaixaResposta", "ConsultarNfseServicoTomadoResposta"}) {
    const std::string resposta = elemento;
    const std::string operacao = resposta.substr(0, resposta.size() - std::string_view("Resposta").size());
    r = StringReplace(r, "<" + resposta + "></" + operacao + "Response>",
                      "</" + resposta + "></" + operacao + "Response>");
  }
  return r;
}

}  // namespace

const TServicoWSNFSe& ServicoInfisc201() {
  // Each operation element of no prefix holds the header and the message as markup; the
  // envelope declares the ABRASF layout namespace as the default one, which a message written
  // without a namespace takes. No SOAP action.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoAbrasf2({.Prefixo = "infisc",
                                       .Sufixo = "",
                                       .Acao = std::nullopt,
                                       .Resposta = {},
                                       .Dados = TDadosMsgNFSe::dmXml,
                                       .NameSpacePadrao = {}},
                                      kOperacoesDSF200,
                                      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                                       &ExcluirDeclaracaoRetornoNFSe, &RemoverCaracteresDesnecessarios,
                                       &RepararRespostasInfiscNFSe, &SaidaVaziaComoRetornoVazioNFSe,
                                       &TextoComoMensagemNFSe});
    r = SemElementoDeResposta(r);
    r.NameSpaces = {"xmlns=\"" + std::string(TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2) + "\""};
    for (TOperacaoWSNFSe& o : r.Operacoes) o.Elemento = o.Elemento.substr(o.Elemento.find(':') + 1);
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoRLZ203() {
  // The header and the message escaped; the answer decoded and its declaration dropped.
  static const TServicoWSNFSe s = ServicoAbrasf2(
      kFormaNfseRequest, kOperacoesAbrasf2,
      {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe, &ExcluirDeclaracaoRetornoNFSe,
       &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
  return s;
}

}  // namespace tarvo::nfse
