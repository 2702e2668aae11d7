#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

#include <cctype>

#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/providers/CargaDoRetorno.h"
#include "nfse/providers/abrasf2/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

TServicoWSNFSe ServicoAbrasf2(const TFormaServicoAbrasf2& AForma, std::span<const TOperacaoServicoAbrasf2> AOperacoes,
                              std::vector<TPassoRetornoNFSe> ATratamento) {
  const std::string prefixo(AForma.Prefixo);
  TServicoWSNFSe s;
  s.Envelope = TEnvelopeNFSe::enSoap11;
  s.MimeType = "text/xml";
  s.NameSpaces = {"xmlns:" + prefixo + "=\"{NameSpace}\""};
  s.NameSpacePadrao = AForma.NameSpacePadrao;
  // The answer is followed down to its root element, which the readers take whole.
  s.UseOuterXml = true;
  for (const TOperacaoServicoAbrasf2& o : AOperacoes) {
    TOperacaoWSNFSe op;
    op.Metodo = o.Metodo;
    op.SoapAction = AForma.Acao ? std::string(*AForma.Acao) + std::string(o.Acao.empty() ? o.Nome : o.Acao) : std::string();
    op.Elemento = prefixo + ":" + std::string(o.Nome) + std::string(AForma.Sufixo);
    op.ElementoCabecalho = "nfseCabecMsg";
    op.ElementoDados = "nfseDadosMsg";
    op.Dados = o.Dados.value_or(AForma.Dados);
    op.TagsRetorno = {std::string(AForma.Resposta), std::string(o.Raiz)};
    s.Operacoes.push_back(std::move(op));
  }
  s.TratamentoRetorno = std::move(ATratamento);
  return s;
}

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

}  // namespace tarvo::nfse
