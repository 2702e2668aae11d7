/*
 * Describes how the Fiorilli service is called, turns on the signatures it expects and checks the
 * batch number before sending. One table supplies the method, element and answer names of each
 * operation, and ServicoFiorilli200 expands it into the service description together with the
 * login and the clean-up of the answer. The provider adds only its signing defaults and the number
 * check, and leaves the building of the messages to its base class.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderFiorilli200.h"

#include <algorithm>
#include <cctype>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// The system's line-break mark.
constexpr const char* kQuebraFiorilli = "\\s\\n";

// Gives the conversion the one-text form that the clean-up list takes.
std::string AnsiParaUtf8(const std::string& t) { return ConverterAnsiParaUtf8(t); }

// Every line break of the answer as the system's mark: a CR LF pair ends as one mark (the CR's
// reference or character dropped with it).
std::string QuebrasComoMarca(const std::string& t) {
  // Handles a carriage return reference already followed by a mark: "a&#xd;\s\nb" becomes
  // "a\s\nb". Without this step the next one would leave two marks there.
  std::string r = StringReplace(t, std::string("&#xd;") + kQuebraFiorilli, kQuebraFiorilli);
  r = StringReplace(r, "&#xd;", kQuebraFiorilli);
  // The mark is made of ordinary characters, a backslash and a letter twice, and holds no real
  // line feed. This replacement therefore does not touch the marks put in above.
  return StringReplace(r, "\n", kQuebraFiorilli);
}

// One operation per row. Nome is used twice, as the SOAP action and, behind "ws:", as the request
// element, while Raiz is the tag of the answer to take out. For tmGerar that gives "gerarNfse",
// "ws:gerarNfse" and "GerarNfseResposta".
struct TOperacaoFiorilli {
  M Metodo;
  const char* Nome;
  const char* Raiz;
};
constexpr TOperacaoFiorilli kOperacoesFiorilli[] = {
    {M::tmRecepcionar, "recepcionarLoteRps", "EnviarLoteRpsResposta"},
    {M::tmRecepcionarSincrono, "recepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "gerarNfse", "GerarNfseResposta"},
    {M::tmConsultarLote, "consultarLoteRps", "ConsultarLoteRpsResposta"},
    {M::tmConsultarNFSePorFaixa, "consultarNfsePorFaixa", "ConsultarNfseFaixaResposta"},
    {M::tmConsultarNFSePorRps, "consultarNfsePorRps", "ConsultarNfseRpsResposta"},
    {M::tmConsultarNFSeServicoPrestado, "consultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
    {M::tmConsultarNFSeServicoTomado, "consultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
    {M::tmCancelarNFSe, "cancelarNfse", "CancelarNfseResposta"},
    {M::tmSubstituirNFSe, "substituirNfse", "SubstituirNfseResposta"},
};

}  // namespace

const TServicoWSNFSe& ServicoFiorilli200() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.UseOuterXml = true;
    // No namespace of its own is published: the city's, else the family's service namespace.
    r.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    // The prefix declared here must stay the same as the one put before each element name below.
    r.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
    for (const TOperacaoFiorilli& o : kOperacoesFiorilli) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = o.Nome;
      op.Elemento = std::string("ws:") + o.Nome;
      // The message as markup, the login after it, its values escaped.
      op.Parametros = {ParametroMensagemNFSe("", TDadosMsgNFSe::dmXml),
                       {"username", ValorDeNFSe(TFonteValorNFSe::fvWSUser), TDadosMsgNFSe::dmTexto, {}},
                       {"password", ValorDeNFSe(TFonteValorNFSe::fvWSSenha), TDadosMsgNFSe::dmTexto, {}}};
      op.TagsRetorno = {o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    // QuebrasComoMarca has to come before the decoding, while a carriage return is still the text
    // "&#xd;" that it searches for.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,
                           &AnsiParaUtf8,
                           &ExcluirDeclaracaoRetornoNFSe,
                           &ExtrairBodyNFSe,
                           &QuebrasComoMarca,
                           &DecodificarRetornoNFSe,
                           &RemoverPrefixosDesnecessarios,
                           &RemoverCaracteresDesnecessarios,
                           &EscaparEComercialSoltoNFSe,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderFiorilli200::~TZUReNFSeProviderFiorilli200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderFiorilli200::New(TZUReNFSeX* AOwner,
                                                                      const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderFiorilli200>(AOwner, Linha);
}

void TZUReNFSeProviderFiorilli200::Configuracao() {
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  TConfigAssinar& a = ConfigAssinar();
  // Applies the defaults only when signing is left to the provider and the "Assinar" parameter
  // does not hold "NaoAssinar". Returning early switches nothing off: the base class's choices
  // stay.
  if (a.Assinaturas != TAssinaturas::taConfigProvedor || ConfigGeral().Params().ParamTemValor("Assinar", "NaoAssinar"))
    return;
  a.Rps = true;
  a.LoteRps = true;
  a.CancelarNFSe = true;
  a.RpsGerarNFSe = true;
  a.RpsSubstituirNFSe = true;
  a.SubstituirNFSe = true;
}

void TZUReNFSeProviderFiorilli200::PrepararEmitir(TNFSeEmiteResponse& R) {
  std::string lote = Trim(R.NumeroLote);
  if (lote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  // The byte is taken as unsigned because isdigit is undefined for negative values, which accented
  // characters could give.
  if (!std::all_of(lote.begin(), lote.end(), [](unsigned char c) { return std::isdigit(c); })) {
    AdicionarMensagem(R.Erros, X111, " O número do lote deve ter apenas dígitos: " + lote);
    return;
  }
  // The system takes the number without its leading zeros, however long it is.
  lote.erase(0, std::min(lote.find_first_not_of('0'), lote.size() - 1));
  // "000150" is stored as "150", and "000" keeps its last zero and becomes "0". Working on text
  // avoids any overflow with long numbers. It is stored before the base class prepares the
  // message, so that step sees the shortened number.
  R.NumeroLote = lote;
  TZUReNFSeProviderAbrasf2Linha::PrepararEmitir(R);
}

}  // namespace tarvo::nfse
