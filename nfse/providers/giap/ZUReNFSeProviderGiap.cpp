/*
 * Sends the RPS to Giap and reads its answers, with an authorization key in place of a
 * certificate. Configuracao offers three operations: asynchronous sending, query by RPS and
 * cancellation. Requests are plain XML without a namespace, partly built by the shared Giap
 * functions, which also interpret the answers. Those functions receive the provider's own steps as
 * callbacks, so that messages, loading and saving stay with this class. Each answer is parsed
 * inside LerRetorno, and its nodes are used only while that local document exists.
 */
#include "nfse/providers/giap/ZUReNFSeProviderGiap.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/giap/NFSeR_Giap.h"
#include "nfse/providers/giap/NFSeW_Giap.h"

namespace tarvo::nfse {

namespace {

// A "code" or "message" of a message element: its attribute, else its child.
std::string CampoMensagemGiap(const TZUReXmlNode* m, const std::string& nome) {
  // An attribute that is present wins even if it is empty; the child is read only when there is no
  // such attribute.
  if (const TZUReXmlAttribute* a = m->Attributes()[nome]) return ObterConteudoAtributo(a);
  return ObterTextoFilho(m, nome);
}

}  // namespace

TZUReNFSeProviderGiap::~TZUReNFSeProviderGiap() = default;
TZUReNFSeProviderIntertec::~TZUReNFSeProviderIntertec() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderGiap::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderGiap>(AOwner);
}

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderIntertec::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderIntertec>(AOwner);
}

void TZUReNFSeProviderGiap::Configuracao() {
  // The common settings are applied first, so the ones below have the last word.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.QuebradeLinha = "\r\n";
  g.UseCertificateHTTP = false;
  // Access is by a key in the authorization header, so the certificate is switched off both for
  // the connection and as a requirement.
  g.UseAuthorizationHeader = true;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaLote = false;
  g.ConsultaNFSe = false;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerChaveAutorizacao = true;
  // Starts from no service at all, so only the three named below are shown. They match the methods
  // in Oferecidas, and both lists have to be changed together.
  g.ServicosDisponibilizados = {};
  g.ServicosDisponibilizados.EnviarLoteAssincrono = g.ServicosDisponibilizados.ConsultarRps =
      g.ServicosDisponibilizados.CancelarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  g.Oferecidas = {TMetodo::tmRecepcionar, TMetodo::tmConsultarNFSePorRps, TMetodo::tmCancelarNFSe};
  SetXmlNameSpace("");
  TConfigMsgDados& m = ConfigMsgDados();
  // The note element is "notaFiscal" and the document around it "nfe", for a single RPS and for a
  // batch alike; GerarMsgDadosEmitir writes that same outer element.
  m.XmlRps.InfElemento = m.LoteRps.InfElemento = "notaFiscal";
  m.XmlRps.DocElemento = m.LoteRps.DocElemento = "nfe";
  ConfigSchemas().Validar = false;
}

// -- Codes ---------------------------------------------------------------------------------------

std::string TZUReNFSeProviderGiap::SituacaoTributariaToStr(TnfseSituacaoTributaria t) {
  // Only these two situations have a code in this layout; for any other the result is an empty
  // text, not an error.
  switch (t) {
    case TnfseSituacaoTributaria::stRetencao: return "1";
    case TnfseSituacaoTributaria::stNormal: return "0";
    default: return {};
  }
}

TnfseSituacaoTributaria TZUReNFSeProviderGiap::StrToSituacaoTributaria(bool& ok, const std::string& s) {
  // The flag is set on both paths, so its earlier value does not matter. An unknown text such as
  // "2" gives stNormal with ok false, and a caller that ignores ok goes on as if no ISS were
  // withheld.
  ok = true;
  if (SameText(s, "1")) return TnfseSituacaoTributaria::stRetencao;
  if (SameText(s, "0")) return TnfseSituacaoTributaria::stNormal;
  ok = false;
  return TnfseSituacaoTributaria::stNormal;
}

std::string TZUReNFSeProviderGiap::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) {
  switch (t) {
    case TnfseSituacaoTributaria::stRetencao: return "1 - Sim";
    case TnfseSituacaoTributaria::stNormal: return "0 - Não";
    default: return {};
  }
}

// -- Requests ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderGiap::PrepararRpsParaLote(const std::string& xml) { return xml; }

void TZUReNFSeProviderGiap::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  // The batch is just the notes joined inside one element: neither a batch number nor a namespace
  // is added.
  R.ArquivoEnvio = "<nfe>" + Params.Xml + "</nfe>";
}

void TZUReNFSeProviderGiap::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The note is sought by the issuer's municipal registration and the verification code, not by
  // the RPS number, so without the code there is nothing to ask and X117 is reported.
  if (R.CodigoVerificacao.empty()) {
    AdicionarMensagem(R.Erros, X117);
    return;
  }
  R.ArquivoEnvio = PedidoConsultaGiap(Owner()->Configuracoes().Geral().Emitente().InscMun, R.CodigoVerificacao);
}

void TZUReNFSeProviderGiap::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  R.ArquivoEnvio = PedidoCancelamentoGiap(R);
}

// -- Answers -------------------------------------------------------------------------------------

void TZUReNFSeProviderGiap::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                const std::string&, const std::string&) {
  // An accepted note is not searched for messages, so whatever texts it carries do not become
  // errors. The two unnamed parameters are ignored, which is why the callers pass them empty.
  if (!ANode || NotaAceitaGiap(ANode)) return;
  for (const TZUReXmlNode* m : ANode->Childrens()) {
    // Only direct children count, compared by local name, so a namespace prefix makes no
    // difference.
    if (m->LocalName() != "messages") continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Codigo = CampoMensagemGiap(m, "code");
    e.Descricao = CampoMensagemGiap(m, "message");
  }
}

void TZUReNFSeProviderGiap::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    // The three callbacks lend the reading of messages, the loading and the saving of a note to
    // the shared function; they capture R by reference and are used within this call.
    LerNotasEmitidasGiap(
        doc.Root(), R, Owner()->NotasFiscais(), [&](const TZUReXmlNode* no) { LerMensagensRetorno(no, R, "", ""); },
        [&](TNotaFiscal* nota, const std::string& xml) { return CarregarXmlNfse(nota, xml, R); },
        [&](TNotaFiscal& nota) { SalvarXmlNfse(nota); });
  });
}

void TZUReNFSeProviderGiap::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    const TZUReXmlNode* nf = raiz->Childrens().FindAnyNs("notaFiscal");
    // The messages are taken from inside "notaFiscal" when the answer has one, otherwise from the
    // root.
    LerMensagensRetorno(nf ? nf : raiz, R, "", "");
    // Success means that no error is registered so far, so the messages must be read first. It is
    // set before LerConsultaGiap, which receives R with this result.
    R.Sucesso = R.Erros.Count() == 0;
    LerConsultaGiap(raiz, R, "codVerificacao", true);
  });
}

void TZUReNFSeProviderGiap::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    // The shared function decides which node to read messages from and gets LerMensagensRetorno
    // for it, so errors of a cancellation take the same form as those of the other answers.
    LerCancelamentoGiap(doc.Root(), R, [&](const TZUReXmlNode* no) { LerMensagensRetorno(no, R, "", ""); });
  });
}

}  // namespace tarvo::nfse
