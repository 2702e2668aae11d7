/*
 * Gives the providers with a layout of their own their common ground: default answers for each
 * operation, and helpers for namespaces, line breaks and the signature's ID attribute. The NFS-e
 * query is one operation with several kinds; preparing, signing and reading the answer each look
 * at tpConsulta and pass control to the method of that kind. The defaults either report the
 * service as not available or do nothing, so a derived class overrides just the steps it supports.
 */
#include "nfse/providers/proprio/ZUReNFSeProviderProprio.h"

#include <cctype>

#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/ZUReNFSeX.h"

namespace tarvo::nfse {

namespace {

// Both forms begin with a space, so the result can follow an element's name or another declaration
// directly. An empty prefix declares the default namespace.
std::string Declaracao(const std::string& prefixo, const std::string& uri) {
  return prefixo.empty() ? " xmlns=\"" + uri + "\"" : " xmlns:" + prefixo + "=\"" + uri + "\"";
}

}  // namespace

TZUReNFSeProviderProprio::TZUReNFSeProviderProprio(TZUReNFSeX* AOwner) : TZUReNFSeXProvider(AOwner) {}

TZUReNFSeProviderProprio::~TZUReNFSeProviderProprio() = default;

// An override that does not call this one leaves the layout unset by this class.
void TZUReNFSeProviderProprio::Configuracao() { ConfigGeral().Layout = TLayout::loProprio; }

// Works in two passes: the first turns CR LF and a lone CR into LF, the second puts Substituto in
// place of each LF. With "|" as Substituto, "a\r\nb\rc" becomes "a\nb\nc" and then "a|b|c".
std::string TZUReNFSeProviderProprio::AjustarQuebraDeLinha(const std::string& Texto, const std::string& Substituto) {
  bool soBrancos = true;
  // The bytes are compared as unsigned: with a signed char, the bytes of accented letters would be
  // negative and pass for blanks.
  for (unsigned char c : Texto)
    if (c > ' ') {
      soBrancos = false;
      break;
    }
  // A text that is empty or holds only blanks and control characters comes back untouched, its
  // line breaks included.
  if (soBrancos) return Texto;
  std::string lf;
  lf.reserve(Texto.size());
  for (std::size_t i = 0; i < Texto.size(); ++i) {
    if (Texto[i] == '\r') {
      lf += '\n';
      // Skips the LF of a CR LF pair, which would otherwise count as a second line break.
      if (i + 1 < Texto.size() && Texto[i + 1] == '\n') ++i;
    } else {
      lf += Texto[i];
    }
  }
  if (Substituto == "\n") return lf;
  // A separate pass, so that a Substituto which itself holds CR or LF is written as given and not
  // normalised again.
  std::string r;
  r.reserve(lf.size());
  for (char c : lf)
    if (c == '\n')
      r += Substituto;
    else
      r += c;
  return r;
}

// Fills P with the declarations and the prefixes, each with its colon, that the message will use.
// With Prefixo "a" and PrefixoTS "b", and an RPS namespace other than C's, NameSpace declares a
// for M's namespace and b for the RPS's, Prefixo is "a:" and Prefixo2 is "b:".
void TZUReNFSeProviderProprio::MontarNameSpaces(const TDocElement& M, const TDocElement& C,
                                                TNFSeParamsResponse& P) const {
  const TConfigMsgDados& m = ConfigMsgDados();
  // Cleared first because the RPS declaration below is appended, and because a branch not taken
  // must leave no earlier value behind.
  P.NameSpace.clear();
  P.Prefixo.clear();
  P.Prefixo2.clear();
  // When M has no namespace, Prefixo stays empty even if one is configured, since nothing would
  // declare it.
  if (!M.xmlns.empty()) {
    if (!m.Prefixo.empty()) {
      P.NameSpace = Declaracao(m.Prefixo, M.xmlns);
      P.Prefixo = m.Prefixo + ":";
    } else {
      P.NameSpace = Declaracao("", M.xmlns);
    }
  }
  // At least one of the two prefixes must be set: with both empty, this would add a second default
  // xmlns to the same element, which XML does not allow. With only Prefixo set, the RPS namespace
  // becomes the default one.
  if (!m.XmlRps.xmlns.empty() && m.XmlRps.xmlns != C.xmlns && (!m.Prefixo.empty() || !m.PrefixoTS.empty())) {
    P.NameSpace += Declaracao(m.PrefixoTS, m.XmlRps.xmlns);
    if (!m.PrefixoTS.empty()) P.Prefixo2 = m.PrefixoTS + ":";
  } else if (!m.PrefixoTS.empty()) {
    // No declaration is added here, only the prefix, as the RPS has no namespace or shares C's.
    P.Prefixo2 = m.PrefixoTS + ":";
  }
}

// The configured identifier counts only when the signature includes a URI; otherwise the name is
// fixed.
std::string TZUReNFSeProviderProprio::AtributoId() const {
  return ConfigAssinar().IncluirURI ? ConfigGeral().Identificador : "ID";
}

// Reads no messages by default; a provider whose answers carry them overrides it, as Giap's does.
void TZUReNFSeProviderProprio::LerMensagensRetorno(const TZUReXmlNode*, TNFSeWebserviceResponse&, const std::string&,
                                                   const std::string&) {}

// -- The query by kind ------------------------------------------------------------------------

void TZUReNFSeProviderProprio::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using T = TtpConsulta;
  // Metodo is set before the specific method runs, so an override finds it filled and can still
  // change it. Range and period share one method and one Metodo.
  switch (R.InfConsultaNFSe.tpConsulta) {
    case T::tcPorNumero:
      R.Metodo = TMetodo::tmConsultarNFSe;
      PrepararConsultarNFSeporNumero(R);
      break;
    case T::tcPorFaixa:
    case T::tcPorPeriodo:
      R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
      PrepararConsultarNFSeporFaixa(R);
      break;
    case T::tcServicoPrestado:
      R.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
      PrepararConsultarNFSeServicoPrestado(R);
      break;
    case T::tcServicoTomado:
      R.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
      PrepararConsultarNFSeServicoTomado(R);
      break;
    case T::tcPorChave:
      R.Metodo = TMetodo::tmConsultarNFSePorChave;
      PrepararConsultarNFSeporChave(R);
      break;
    case T::tcPorCodigoVerificacao:
      R.Metodo = TMetodo::tmConsultarNFSe;
      // This kind has no method of its own: the response gets error X001 instead.
      AdicionarMensagem(R.Erros, X001);
      break;
  }
}

// Unlike the preparing and answering steps, this one does not pass on to the GerarMsgDados of each
// kind. A provider either builds its request while preparing or overrides this.
void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}

// Only the query by key has its own signing here; the other supported kinds use the framework's.
void TZUReNFSeProviderProprio::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorChave: AssinarConsultarNFSeporChave(R); break;
    case TtpConsulta::tcPorCodigoVerificacao: AdicionarMensagem(R.Erros, X001); break;
    default: TZUReNFSeXProvider::AssinarConsultarNFSe(R); break;
  }
}

void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using T = TtpConsulta;
  switch (R.InfConsultaNFSe.tpConsulta) {
    case T::tcPorNumero: TratarRetornoConsultarNFSeporNumero(R); break;
    case T::tcPorFaixa:
    case T::tcPorPeriodo: TratarRetornoConsultarNFSeporFaixa(R); break;
    case T::tcServicoPrestado: TratarRetornoConsultarNFSeServicoPrestado(R); break;
    case T::tcServicoTomado: TratarRetornoConsultarNFSeServicoTomado(R); break;
    case T::tcPorChave: TratarRetornoConsultarNFSeporChave(R); break;
    // Nothing to read, as this kind was already given an error while preparing.
    case T::tcPorCodigoVerificacao: break;
  }
}

void TZUReNFSeProviderProprio::AssinarConsultarNFSeporChave(TNFSeConsultaNFSeResponse& R) {
  // With this signature switched off, the request goes on exactly as it was prepared.
  if (!ConfigAssinar().ConsultarNFSePorChave) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string idAttr = AtributoId();
  // The colon is added only to a prefix that exists, so an empty one gives the bare element name.
  const std::string prefixo = m.Prefixo.empty() ? std::string() : m.Prefixo + ":";
  try {
    // The ID is looked up under the same attribute name that is given to the signer below; the two
    // must agree for the signature to refer to the element.
    const std::string idSig = GetIdSignatureValue(R.ArquivoEnvio, m.ConsultarNFSePorChave.DocElemento, idAttr);
    // The request is replaced only once signing has succeeded. If either call throws, ArquivoEnvio
    // keeps its unsigned text and the reason goes to the errors as X801.
    R.ArquivoEnvio = FAOwner->SSL().Assinar(R.ArquivoEnvio, prefixo + m.ConsultarNFSePorChave.DocElemento,
                                            m.ConsultarNFSePorChave.InfElemento, "", "", "", idAttr, idSig);
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X801, e.what());
  }
}

// Defines the three steps of one kind of query: preparing reports the service as not available,
// the other two do nothing. Tipo is pasted onto the method names and must match the names the
// switches above call.
#define TARVO_CONSULTA_PROPRIA(Tipo, Metodo)                                                              \
  void TZUReNFSeProviderProprio::PrepararConsultarNFSe##Tipo(TNFSeConsultaNFSeResponse&) {                \
    ServicoNaoDisponivel(NomeServicoNFSe(TMetodo::Metodo));                                               \
  }                                                                                                       \
  void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSe##Tipo(TNFSeConsultaNFSeResponse&,             \
                                                                   TNFSeParamsResponse&) {}               \
  void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSe##Tipo(TNFSeConsultaNFSeResponse&) {}
// There is no entry for the query by period, because the switches send it to porFaixa.
TARVO_CONSULTA_PROPRIA(porChave, tmConsultarNFSePorChave)
TARVO_CONSULTA_PROPRIA(porNumero, tmConsultarNFSe)
TARVO_CONSULTA_PROPRIA(porFaixa, tmConsultarNFSePorFaixa)
TARVO_CONSULTA_PROPRIA(ServicoPrestado, tmConsultarNFSeServicoPrestado)
TARVO_CONSULTA_PROPRIA(ServicoTomado, tmConsultarNFSeServicoTomado)
#undef TARVO_CONSULTA_PROPRIA

// -- The operations the family does not offer ---------------------------------------------------

void TZUReNFSeProviderProprio::GerarMsgDadosEmitir(TNFSeEmiteResponse&, TNFSeParamsResponse&) {}
// Does nothing, so a provider that issues must override it to get anything out of the answer.
void TZUReNFSeProviderProprio::TratarRetornoEmitir(TNFSeEmiteResponse&) {}

// Preparar not offered; GerarMsgDados and TratarRetorno do nothing.
#define TARVO_NAO_OFERECIDO(Grupo, Tipo, Metodo)                                                               \
  void TZUReNFSeProviderProprio::Preparar##Grupo(Tipo&) { ServicoNaoDisponivel(NomeServicoNFSe(TMetodo::Metodo)); } \
  void TZUReNFSeProviderProprio::GerarMsgDados##Grupo(Tipo&, TNFSeParamsResponse&) {}                        \
  void TZUReNFSeProviderProprio::TratarRetorno##Grupo(Tipo&) {}
// Since GerarMsgDados is silent in this group, a provider can build the whole request in Preparar
// and leave it alone, as Giap does for the query by RPS and the cancellation.
TARVO_NAO_OFERECIDO(ConsultarSituacao, TNFSeConsultaSituacaoResponse, tmConsultarSituacao)
TARVO_NAO_OFERECIDO(ConsultarLoteRps, TNFSeConsultaLoteRpsResponse, tmConsultarLote)
TARVO_NAO_OFERECIDO(ConsultarNFSeporRps, TNFSeConsultaNFSeporRpsResponse, tmConsultarNFSePorRps)
TARVO_NAO_OFERECIDO(ConsultarLinkNFSe, TNFSeConsultaLinkNFSeResponse, tmConsultarLinkNFSe)
TARVO_NAO_OFERECIDO(CancelarNFSe, TNFSeCancelaNFSeResponse, tmCancelarNFSe)
#undef TARVO_NAO_OFERECIDO

// Neither Preparar nor GerarMsgDados offered; TratarRetorno does nothing.
#define TARVO_NAO_OFERECIDO(Grupo, Tipo, Metodo)                                                               \
  void TZUReNFSeProviderProprio::Preparar##Grupo(Tipo&) { ServicoNaoDisponivel(NomeServicoNFSe(TMetodo::Metodo)); } \
  void TZUReNFSeProviderProprio::GerarMsgDados##Grupo(Tipo&, TNFSeParamsResponse&) {                         \
    ServicoNaoDisponivel(NomeServicoNFSe(TMetodo::Metodo));                                                  \
  }                                                                                                          \
  void TZUReNFSeProviderProprio::TratarRetorno##Grupo(Tipo&) {}
TARVO_NAO_OFERECIDO(GerarToken, TNFSeGerarTokenResponse, tmGerarToken)
TARVO_NAO_OFERECIDO(EnviarEvento, TNFSeEnviarEventoResponse, tmEnviarEvento)
TARVO_NAO_OFERECIDO(ConsultarEvento, TNFSeConsultarEventoResponse, tmConsultarEvento)
TARVO_NAO_OFERECIDO(ConsultarDFe, TNFSeConsultarDFeResponse, tmConsultarDFe)
TARVO_NAO_OFERECIDO(ConsultarParam, TNFSeConsultarParamResponse, tmConsultarParam)
TARVO_NAO_OFERECIDO(ConsultarSeqRps, TNFSeConsultarSeqRpsResponse, tmConsultarSeqRps)
TARVO_NAO_OFERECIDO(ObterDANFSE, TNFSeObterDANFSEResponse, tmObterDANFSE)
#undef TARVO_NAO_OFERECIDO

void TZUReNFSeProviderProprio::GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse&, TNFSeParamsResponse&) {
  // Substitution is turned down at this step, when the message would be built.
  ServicoNaoDisponivel(NomeServicoNFSe(TMetodo::tmSubstituirNFSe));
}
void TZUReNFSeProviderProprio::TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse&) {}

}  // namespace tarvo::nfse
