/*
 * Sets up the calls to the Sigep web service and reworks the family's finished messages into the
 * form it takes. ServicoSigep200 builds the service description once from a table of operations,
 * while the provider edits the outgoing text in R.ArquivoEnvio and translates RPS types and
 * statuses through two code tables. The operation table and the switch in AjustarMensagemEnvio
 * cover the same five methods and have to stay in step. The editing is done on plain text, so it
 * depends on the exact tags the family writes.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSigep200.h"

#include <string_view>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// Gives StrToXml the one-argument form whose address can stand in the TratamentoRetorno list.
std::string AnswerComoXml(const std::string& t) { return StrToXml(t); }

// Read in both directions, by TipoRPSToStr and StrToTipoRPS, so a code changed here changes what
// is written and what is recognised.
constexpr TCodigoNFSe<TTipoRPS> kTiposSigep[] = {
    {TTipoRPS::trRPS, "R1"}, {TTipoRPS::trNFConjugada, "R2"}, {TTipoRPS::trCupom, "R3"}, {TTipoRPS::trNone, ""}};
constexpr TCodigoNFSe<TStatusRPS> kStatusSigep[] = {{TStatusRPS::srNormal, "CO"}, {TStatusRPS::srCancelado, "CA"}};

// The text without what lies from the first marca up to, not including, the first ate after it.
std::string CortarAte(const std::string& texto, const std::string& marca, const std::string& ate) {
  // With marca "<Serie>" and ate "<Tipo>", "<Numero>5</Numero><Serie>A</Serie><Tipo>R1</Tipo>"
  // becomes "<Numero>5</Numero><Tipo>R1</Tipo>". When either mark is missing the text comes back
  // whole, so a message without the element passes through untouched.
  const std::size_t ini = texto.find(marca);
  if (ini == std::string::npos) return texto;
  const std::size_t fim = texto.find(ate, ini);
  if (fim == std::string::npos) return texto;
  return texto.substr(0, ini) + texto.substr(fim);
}

// Interno names the element that carries the escaped message; Tag1 and Tag2 go to TagsRetorno in
// that order. An operation with a single answer root repeats it in both.
struct TOperacaoSigep {
  M Metodo;
  const char* Nome;
  const char* Interno;
  const char* Tag1;
  const char* Tag2;
};
constexpr TOperacaoSigep kOperacoesSigep[] = {
    {M::tmRecepcionarSincrono, "enviarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta",
     "EnviarLoteRpsSincronoResposta"},
    {M::tmGerar, "gerarNfse", "GerarNfseEnvio", "GerarNfseRetorno", "GerarNfseResposta"},
    {M::tmConsultarLote, "consultarLoteRps", "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta",
     "EnviarLoteRpsSincronoResposta"},
    {M::tmConsultarNFSePorRps, "consultarNfseRps", "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta",
     "ConsultarNfseRpsResposta"},
    {M::tmCancelarNFSe, "cancelarNfse", "CancelarNfseEnvio", "CancelarNfseResposta", "CancelarNfseResposta"},
};

}  // namespace

const TServicoWSNFSe& ServicoSigep200() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.UseOuterXml = true;
    // No service namespace of its own is published: the city's, else the family's.
    r.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    // Declares the "ws" prefix that op.Elemento puts before each operation's name; the two must
    // change together, or the envelope would use an undeclared prefix.
    r.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
    for (const TOperacaoSigep& o : kOperacoesSigep) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.Elemento = std::string("ws:") + o.Nome;
      op.Parametros = {ParametroMensagemNFSe(o.Interno)};
      op.TagsRetorno = {o.Tag1, o.Tag2};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,         &ExtrairBodyNFSe,
                           &AnswerComoXml,                   &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao,                &RemoverCaracteresDesnecessarios,
                           &RemoverPrefixosDesnecessarios,   &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderSigep200::~TZUReNFSeProviderSigep200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSigep200::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSigep200>(AOwner, Linha);
}

void TZUReNFSeProviderSigep200::Configuracao() {
  // The family's settings come first, so that switching the query off is not overwritten by them.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigGeral().ConsultaNFSe = false;
}

std::string TZUReNFSeProviderSigep200::TipoRPSToStr(TTipoRPS t) { return CodigoDaTabelaNFSe<TTipoRPS>(t, kTiposSigep); }
TTipoRPS TZUReNFSeProviderSigep200::StrToTipoRPS(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TTipoRPS>(ok, s, kTiposSigep);
}
std::string TZUReNFSeProviderSigep200::StatusRPSToStr(TStatusRPS t) {
  return CodigoDaTabelaNFSe<TStatusRPS>(t, kStatusSigep);
}
TStatusRPS TZUReNFSeProviderSigep200::StrToStatusRPS(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TStatusRPS>(ok, s, kStatusSigep);
}

// Works on R.ArquivoEnvio in place. A method outside the switch leaves with its message unchanged,
// so a new operation needs a case here as well as a table row, or it would go out without
// credentials.
void TZUReNFSeProviderSigep200::AjustarMensagemEnvio(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  const TConfigMsgDados& m = ConfigMsgDados();
  const TDocElement* raiz = nullptr;
  switch (AMetodo) {
    case M::tmRecepcionarSincrono: raiz = &m.LoteRpsSincrono; break;
    case M::tmGerar: raiz = &m.GerarNFSe; break;
    case M::tmConsultarLote: raiz = &m.ConsultarLote; break;
    case M::tmConsultarNFSePorRps: raiz = &m.ConsultarNFSeRps; break;
    case M::tmCancelarNFSe: raiz = &m.CancelarNFSe; break;
    default: return;
  }
  // The root's start tag exactly as the family writes it.
  const std::string nome = AMetodo == M::tmCancelarNFSe ? "CancelarNfseEnvio" : raiz->DocElemento;
  // The comparison is exact: an XML declaration, a space or another attribute before the end of
  // the start tag makes the message refused, with the error in R.Erros and ArquivoEnvio left as it
  // was.
  const std::string inicio = "<" + nome + AtributoXml("xmlns", raiz->xmlns) + ">";
  const std::string fim = "</" + nome + ">";
  if (!R.ArquivoEnvio.starts_with(inicio) || R.ArquivoEnvio.find(fim) == std::string::npos) {
    AdicionarMensagem(R.Erros, X999, "A mensagem não começa por " + inicio + "; não foi enviada.");
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  using E = TElementoXml;
  const std::string credenciais = E("credenciais").Xml(E("usuario").Texto(e.WSUser) + E("senha").Texto(e.WSSenha) +
                                                       E("chavePrivada").Texto(e.WSChaveAcesso));
  // Rebuilt as start tag, credentials, the root's former content and end tag; anything after the
  // end tag is dropped.
  std::string xml = inicio + credenciais + ExtrairTextoEntre(R.ArquivoEnvio, inicio, fim) + fim;
  if (AMetodo == M::tmConsultarNFSePorRps) xml = CortarAte(xml, "<Serie>", "<Tipo>");
  if (AMetodo == M::tmCancelarNFSe) {
    // Matching the bare name, without angle brackets, lets the same replacement fit both the start
    // and the end tag.
    xml = StringReplace(xml, "MotivoCancelamento", "DescricaoCancelamento");
    xml = CortarAte(xml, "<CodigoMunicipio>", "<CodigoVerificacao>");
  }
  R.ArquivoEnvio = xml;
}

}  // namespace tarvo::nfse
