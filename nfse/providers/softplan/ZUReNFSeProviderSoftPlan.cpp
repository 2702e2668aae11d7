/*
 * Turns each NFS-e operation into one HTTP request to SoftPlan's service and reads the answer back
 * into the operation's response. A Preparar method checks its input, leaves the body in
 * ArquivoEnvio and records the route with Rota; CriarServiceClient joins that route to the
 * configured address, and SetHeaders adds the authorisation. The matching TratarRetorno method
 * parses ArquivoRetorno and derives Sucesso from Erros being empty. The route fields and
 * FpSubstituta belong to the provider and outlive a call, so a client must be created after its
 * own operation was prepared. The token that TratarRetornoGerarToken stores is the one ExigirToken
 * and SetHeaders look up later.
 */
#include "nfse/providers/softplan/ZUReNFSeProviderSoftPlan.h"

#include <nlohmann/json.hpp>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/http/HttpHeader.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/softplan/NFSeR_SoftPlan.h"
#include "nfse/providers/softplan/NFSeW_SoftPlan.h"

namespace tarvo::nfse {

namespace {

using ESP = TElementoXml;

// A member of a JSON object as text: a string as it is, a number in its JSON form.
std::string MembroJsonSoftPlan(const nlohmann::json& o, const char* nome) {
  // A value that is no object, an absent member and a JSON null all give an empty text, so callers
  // need to test only for empty.
  if (!o.is_object()) return {};
  const auto m = o.find(nome);
  if (m == o.end() || m->is_null()) return {};
  // get<std::string> throws on a value that is not a string, so the others go through dump(): the
  // number 123 gives "123" and true gives "true".
  return Trim(m->is_string() ? m->get<std::string>() : m->dump());
}

// An absent or blank member gives 0, which stands for no date, and LerDataHora is not called for
// it.
TDateTime DataJsonSoftPlan(const nlohmann::json& o, const char* nome) {
  const std::string texto = MembroJsonSoftPlan(o, nome);
  return texto.empty() ? 0 : LerDataHora(texto);
}

// The XML counterpart of DataJsonSoftPlan: a missing or blank child element gives 0.
TDateTime DataXmlSoftPlan(const TZUReXmlNode* pai, const char* nome) {
  const std::string texto = Trim(ObterTextoFilho(pai, nome));
  return texto.empty() ? 0 : LerDataHora(texto);
}

// Whether an error answer says the token is no longer taken.
bool TokenExpiradoSoftPlan(const std::string& AErro, const std::string& ADescricao) {
  // The code must match exactly, while the description is searched in lower case for the English
  // or the Portuguese word. "Token EXPIRED" therefore counts even when the code is some other one.
  const std::string d = LowerCase(ADescricao);
  return AErro == "invalid_token" || d.find("expired") != std::string::npos || d.find("expirado") != std::string::npos;
}

// Whether the answer is a JSON object's text: X201 for an empty one, X212 with its words for any
// other.
bool RespostaJsonSoftPlan(TNFSeWebserviceResponse& R, const std::string& ATexto) {
  // Only the first character is examined, so the caller must trim the text first. A true result
  // means the text is worth parsing, not that it will parse; a JSON array, which begins with "[",
  // is refused with X212.
  if (ATexto.empty()) {
    AdicionarMensagem(R.Erros, X201);
    return false;
  }
  if (ATexto.front() == '{') return true;
  AdicionarMensagem(R.Erros, X212)->Correcao = Trim(PaginaHtmlComoTextoNFSe(ATexto));
  return false;
}

// Only the method is filled in here; the path, verb and content type of a call come from Rota when
// the operation is prepared.
TOperacaoWSNFSe OperacaoSoftPlan(TMetodo AMetodo) {
  TOperacaoWSNFSe o;
  o.Metodo = AMetodo;
  return o;
}

}  // namespace

// Without the encoding, a "&" or "=" inside a value would be read as the start of another field:
// the password "a&b" has to travel as "a%26b".
std::string CorpoTokenSoftPlan(const std::string& AUsuario, const std::string& ASenha, const std::string& AClienteId,
                               const std::string& AClienteSegredo) {
  return "grant_type=password&username=" + CodificarSegmentoURLNFSe(AUsuario) +
         "&password=" + CodificarSegmentoURLNFSe(ASenha) + "&client_id=" + CodificarSegmentoURLNFSe(AClienteId) +
         "&client_secret=" + CodificarSegmentoURLNFSe(AClienteSegredo);
}

const TServicoWSNFSe& ServicoSoftPlan() {
  // Built on the first call and kept until the program ends, so the address that Configuracao
  // hands to SetServicoWS stays valid for every provider.
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enRest;
    r.MimeType = "application/xml";
    // The documents declare UTF-8 and are signed: they go as the bytes that were signed.
    r.CorpoUtf8 = true;
    r.TratamentoRetorno = {&TextoNoEncodingDeclaradoNFSe};
    // The same six methods stand in Oferecidas in Configuracao; keep the two lists in step when an
    // operation is added or dropped.
    for (M m : {M::tmGerarToken, M::tmGerar, M::tmCancelarNFSe, M::tmSubstituirNFSe, M::tmConsultarNFSe,
                M::tmConsultarDFe})
      r.Operacoes.push_back(OperacaoSoftPlan(m));
    return r;
  }();
  return s;
}

// -- The call ------------------------------------------------------------------------------------

TZUReNFSeXWebserviceSoftPlan::~TZUReNFSeXWebserviceSoftPlan() = default;

void TZUReNFSeXWebserviceSoftPlan::SetHeaders(THttpHeader& AHeaderReq) {
  const TEmitenteConfNFSe& e = Configuracoes().Geral().Emitente();
  if (FPMetodo == TMetodo::tmGerarToken) {
    // Basic authorisation is the Base64 of "id:secret", here over Windows-1252 bytes: "abc" and
    // "xyz" give "YWJjOnh5eg==". This branch cannot use a bearer token, since its call is the one
    // that obtains it.
    AHeaderReq.AddHeader("Authorization", "Basic " + EncodeBase64(Utf8ToWin1252(e.WSChaveAcesso + ":" + e.WSFraseSecr)));
    return;
  }
  // The token was taken only in the form of a token (printable, no blanks): it fits a header.
  AHeaderReq.AddHeader("Authorization", "Bearer " + FPDFeOwner->WebService().GerarToken.Token);
  // The token request has returned above, so it goes without this header and the next.
  AHeaderReq.AddHeader("Connection", "keep-alive");
  AHeaderReq.AddHeader("Accept", "*/*");
}

// -- Provider ------------------------------------------------------------------------------------

TZUReNFSeProviderSoftPlan::~TZUReNFSeProviderSoftPlan() = default;

// The provider's table row is ignored: what sets this provider apart is fixed in Configuracao.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSoftPlan::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSoftPlan>(AOwner);
}

void TZUReNFSeProviderSoftPlan::Configuracao() {
  // The base goes first so that the settings below prevail over whatever it sets.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaNFSe = false;
  g.Identificador.clear();
  g.DetalharServico = true;
  TZUReNFSeXAutenticacao& a = g.Autenticacao;
  // Each of these is used in a request: the login, WSChaveAcesso and WSFraseSecr to obtain the
  // token, and WSChaveAutoriz as the nuAedf of a cancellation.
  a.RequerLogin = a.RequerFraseSecreta = a.RequerChaveAutorizacao = a.RequerChaveAcesso = true;
  TZUReNFSeXServicosDispobilizados& s = g.ServicosDisponibilizados;
  // Resets every service flag before the six are switched on, so nothing enabled by the base
  // remains offered.
  s = {};
  s.EnviarUnitario = s.ConsultarNfse = s.ConsultarDFe = s.CancelarNfse = s.SubstituirNfse = s.GerarToken = true;
  g.Particularidades.PermiteTagOutrasInformacoes = g.Particularidades.PermiteMaisDeUmServico = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar,          M::tmCancelarNFSe, M::tmSubstituirNFSe,
                  M::tmConsultarNFSe, M::tmConsultarDFe, M::tmGerarToken};
  // PrepararEmitir passes this flag to GerarRpsDoEnvio. The substitute needs no flag here because
  // RpsAssinado signs it in every case.
  ConfigAssinar().RpsGerarNFSe = true;
  ConfigAssinar().CancelarNFSe = true;
  TConfigMsgDados& m = ConfigMsgDados();
  // The root is both the document and the element signed, hence one name for the two fields.
  // PrepararSubstituirNFSe takes the name of its signed element from the entry set below.
  m.XmlRps.InfElemento = m.XmlRps.DocElemento = "xmlProcessamentoNfpse";
  m.CancelarNFSe.InfElemento = m.CancelarNFSe.DocElemento = "xmlCancelamentoNfpse";
  m.SubstituirNFSe.InfElemento = m.SubstituirNFSe.DocElemento = "xmlProcessamentoNfpseSubstituta";
  ConfigSchemas().Validar = false;
  SetServicoWS(&ServicoSoftPlan());
}

// The writer copies FpSubstituta at the moment it is created, so the flag must be right before the
// note's XML is generated. It also keeps a pointer to the note, which has to outlive it.
std::unique_ptr<TNFSeWClass> TZUReNFSeProviderSoftPlan::CriarGeradorXml(TNFSe& ANFSe) {
  auto w = TNFSeWClass::Criar<TNFSeW_SoftPlan>(this);
  w->NFSe = &ANFSe;
  w->Substituta = FpSubstituta;
  return w;
}

// Relies on Rota having been called for this operation; otherwise the path of an earlier one would
// be joined to the address. Every route begins with "/", so the configured address should end
// without one.
std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeProviderSoftPlan::CriarServiceClient(TMetodo AMetodo) {
  const std::string url = Trim(GetWebServiceURL(AMetodo));
  // A missing address stops the call here, before any client exists, and the message names the
  // environment in use: code 1 is production, any other is homologation.
  if (url.empty())
    throw EZUReNFSeException(std::string(FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 1
                                             ? URLProducaoNaoInformada
                                             : URLHomologacaoNaoInformada));
  // An address of "*" marks an operation that is not implemented, so it must never be joined to a
  // route.
  if (url == "*") throw EZUReNFSeException(DescricaoServicoNaoImplementado(NomeServicoNFSe(AMetodo)));
  return std::make_unique<TZUReNFSeXWebserviceSoftPlan>(FAOwner, AMetodo, url + FpPath, FpMethod, FpMimeType,
                                                       ServicoWS());
}

// All three values are replaced on each call. As the content type defaults to XML, the form type
// of a token request does not carry over to the operation prepared next.
void TZUReNFSeProviderSoftPlan::Rota(const std::string& APath, const std::string& AMethod, const std::string& AMimeType) {
  FpPath = APath;
  FpMethod = AMethod;
  FpMimeType = AMimeType;
}

// Tests only that a token is present, a blank one counting as none. One that has expired passes
// here and is noticed in the answer, by TokenExpiradoSoftPlan.
bool TZUReNFSeProviderSoftPlan::ExigirToken(TNFSeWebserviceResponse& R) const {
  if (!Trim(FAOwner->WebService().GerarToken.Token).empty()) return true;
  AdicionarMensagem(R.Erros, X213)->Correcao =
      "Obtenha um token (GerarToken) antes de chamar o serviço: sem ele nada é enviado.";
  return false;
}

// -- Requests ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderSoftPlan::RpsAssinado(TNotaFiscal& ANota, TNFSeWebserviceResponse& R,
                                                   const std::string& AElemento) {
  // CriarGeradorXml reads this flag while GerarXML runs, so it is raised for that call alone and
  // lowered on both ways out. Left raised after an exception, it would make a later writer produce
  // a substitute where an RPS is wanted.
  FpSubstituta = true;
  try {
    ANota.GerarXML();
  } catch (...) {
    FpSubstituta = false;
    throw;
  }
  FpSubstituta = false;
  // The encoding and the line breaks are settled before signing, because a signature covers the
  // exact content and any later change would invalidate it.
  std::string xml = AjustarQuebraDeLinha(ConverterXmlParaUTF8(ANota.XmlRps()), "");
  try {
    const std::string idAttr = AtributoId();
    // A failure to sign becomes X801 and an empty return, which tells the caller to stop. A
    // failure to generate the XML is not caught here: it was rethrown above and becomes X999 in
    // PrepararSubstituirNFSe.
    xml = FAOwner->SSL().Assinar(xml, AElemento, AElemento, "", "", "", idAttr,
                                 GetIdSignatureValue(xml, AElemento, idAttr));
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X801, e.what());
    return {};
  }
  // The signed text replaces the unsigned one before saving, so the note and its file hold what is
  // sent.
  ANota.SetXmlRps(xml);
  SalvarXmlRps(ANota);
  return xml;
}

void TZUReNFSeProviderSoftPlan::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  const int n = notas.Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  // The count errors are gathered first, and the token is looked at only when there are none: an
  // empty list gives X002 alone, and three notes against a limit of one give X003 alone.
  if (R.Erros.Count() > 0 || !ExigirToken(R)) return;
  // An issue is always the RPS, whatever NFS-e the note says it replaces: the substitute goes
  // only with a substitution, which cancels that NFS-e.
  FpSubstituta = false;
  std::vector<std::string> rps;
  // When this fails, neither the body nor the route is set.
  if (!GerarRpsDoEnvio(R, n, ConfigAssinar().RpsGerarNFSe, rps)) return;
  std::string corpo;
  // The texts are joined without any wrapping element, so with a single note the body is exactly
  // its RPS.
  for (const std::string& x : rps) corpo += x;
  R.ArquivoEnvio = corpo;
  Rota("/processamento/notas/processa", "POST");
}

void TZUReNFSeProviderSoftPlan::PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  const int n = notas.Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > 1) AdicionarMensagem(R.Erros, X003, DescricaoX003(1, n));
  if (R.Erros.Count() > 0 || !ExigirToken(R)) return;
  // This is a reference into the list: a number filled in below stays in the note, where the
  // writer finds it.
  TNFSe& nfse = notas.Items(0)->NFSe();
  // The NFS-e replaced is the one the substitution cancels when the note does not name it.
  if (Trim(nfse.NfseSubstituida).empty()) nfse.NfseSubstituida = R.InfCancelamento.NumeroNFSe;
  // Still empty here means that neither the note nor the cancellation data names the NFS-e to
  // replace.
  if (Trim(nfse.NfseSubstituida).empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  try {
    const std::string xml = RpsAssinado(*notas.Items(0), R, ConfigMsgDados().SubstituirNFSe.DocElemento);
    // RpsAssinado has already added the error, so none is added here.
    if (xml.empty()) return;
    R.ArquivoEnvio = xml;
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X999, e.what());
  }
  Rota("/processamento/notas/processa-substituta", "POST");
}

void TZUReNFSeProviderSoftPlan::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // Within a substitution the system cancels the NFS-e replaced by itself.
  if (FAOwner->Status() == TStatusZUReNFSe::stNFSeSubstituicao) return;
  const TInfCancelamento& c = R.InfCancelamento;
  const std::string& aedf = FAOwner->Configuracoes().Geral().Emitente().WSChaveAutoriz;
  // The chain reports only the first item missing, in the order reason, AEDF number, note number,
  // verification code. With both the reason and the number absent, the answer is X110 alone.
  if (c.MotCancelamento.empty())
    AdicionarMensagem(R.Erros, X110);
  else if (aedf.empty())
    AdicionarMensagem(R.Erros, X125);
  else if (c.NumeroNFSe.empty())
    AdicionarMensagem(R.Erros, X108);
  else if (c.CodVerificacao.empty())
    AdicionarMensagem(R.Erros, X117);
  if (R.Erros.Count() > 0 || !ExigirToken(R)) return;
  // The document leaves here unsigned; AssinarCancelarNFSe is the step that signs it.
  R.ArquivoEnvio = ESP("xmlCancelamentoNfpse")
                       .Xml(ESP("motivoCancelamento").Texto(c.MotCancelamento) + ESP("nuAedf").Texto(aedf) +
                            ESP("nuNotaFiscal").Texto(c.NumeroNFSe) + ESP("codigoVerificacao").Texto(c.CodVerificacao));
  Rota("/cancelamento/notas/cancela", "POST");
}

void TZUReNFSeProviderSoftPlan::AssinarCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // Mirrors the test in PrepararCancelarNFSe, which builds no document in this state. The two
  // conditions must change together, or the base would be asked to sign a message that was not
  // built.
  if (FAOwner->Status() == TStatusZUReNFSe::stNFSeSubstituicao) return;
  TZUReNFSeProviderProprio::AssinarCancelarNFSe(R);
}

void TZUReNFSeProviderSoftPlan::PrepararGerarToken(TNFSeGerarTokenResponse& R) {
  // The old token is dropped before the request, so a failed attempt does not leave it looking
  // like a new one. ExigirToken has no place here, as this is the call that supplies the token.
  R.Token.clear();
  R.DataExpiracao = 0;
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  R.ArquivoEnvio = CorpoTokenSoftPlan(e.WSUser, e.WSSenha, e.WSChaveAcesso, e.WSFraseSecr);
  Rota("/autenticacao/oauth/token", "POST", "application/x-www-form-urlencoded");
}

void TZUReNFSeProviderSoftPlan::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  const std::string numero = Trim(R.InfConsultaNFSe.NumeroIniNFSe);
  if (numero.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (!ExigirToken(R)) return;
  // The query travels wholly in the path, so the GET carries no body.
  R.ArquivoEnvio.clear();
  // The number is encoded as one path segment: "12/3" becomes "12%2F3" instead of adding a level
  // to the route.
  Rota("/consultas/notas/numero/" + CodificarSegmentoURLNFSe(numero), "GET");
}

void TZUReNFSeProviderSoftPlan::PrepararConsultarDFe(TNFSeConsultarDFeResponse& R) {
  // -1 stands for an NSU that was not given; 0 is accepted as a value.
  if (R.NSU == -1) {
    AdicionarMensagem(R.Erros, X128);
    return;
  }
  if (!ExigirToken(R)) return;
  R.ArquivoEnvio.clear();
  // The registration is reduced to its digits: NSU 57 with "12.345-6" gives
  // "/consultas/notas/xml/57/123456".
  Rota("/consultas/notas/xml/" + std::to_string(R.NSU) + "/" +
           CodificarSegmentoURLNFSe(OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().InscMun)),
       "GET");
}

// -- Answers -------------------------------------------------------------------------------------

void TZUReNFSeProviderSoftPlan::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                    const std::string&, const std::string& AMessageTag) {
  // The service gives one message directly below the root, so the list tag is ignored. An absent
  // child leaves Erros as it was, which LerRespostaNfpse takes as no refusal.
  const TZUReXmlNode* m = ObterFilho(ANode, AMessageTag);
  if (!m) return;
  R.Erros.New()->Descricao = Trim(m->AsString());
}

void TZUReNFSeProviderSoftPlan::LerErroJson(const std::string& AJson, TNFSeWebserviceResponse& R,
                                            bool ACodigoX999) const {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(AJson);
  } catch (const std::exception& e) {
    // Not JSON at all (a line of text of a gateway): the reading failed, as X999 with what the
    // parser says; the answer's words go along as the correction.
    AdicionarMensagem(R.Erros, X999, e.what())->Correcao = Trim(PaginaHtmlComoTextoNFSe(AJson));
    return;
  }
  // Valid JSON that is no object, such as an array, still adds an error, though nothing is read
  // from it.
  if (!j.is_object()) j = nlohmann::json::object();
  const std::string erro = MembroJsonSoftPlan(j, "error");
  const std::string descricao = MembroJsonSoftPlan(j, "error_description");
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  // ACodigoX999 shifts the fields by one. For error "invalid_grant" with description "Bad
  // credentials", false gives Codigo "invalid_grant" and Descricao "Bad credentials"; true gives
  // Codigo X999, Descricao "invalid_grant" and Correcao "Bad credentials".
  e.Codigo = ACodigoX999 ? std::string(X999.Codigo) : erro;
  e.Descricao = ACodigoX999 ? erro : descricao;
  e.Correcao = ACodigoX999 ? descricao : std::string();
  // Comes last because the advice takes precedence over a description already placed in Correcao.
  if (TokenExpiradoSoftPlan(erro, descricao))
    e.Correcao = "O token de acesso expirou ou não é mais aceito: obtenha um novo token (GerarToken) e repita a "
                 "operação.";
}

void TZUReNFSeProviderSoftPlan::LerRespostaNfpse(TNFSeWebserviceResponse& R, const std::string& ATagNumero) {
  // Each return inside the callback ends only the reading; Sucesso is still set after it. The
  // tests go from the least usable answer to the note itself: empty, not XML, unparsable, a
  // refusal, another root.
  LerRetorno(R, [&] {
    const std::string texto = Trim(R.ArquivoRetorno);
    if (texto.empty()) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    // Anything that does not begin like markup is tried as JSON; LerErroJson copes with plain text
    // too.
    if (texto.front() != '<') {
      LerErroJson(texto, R, false);
      return;
    }
    TZUReXmlDocument doc;
    try {
      doc.LoadFromXml(texto);
    } catch (const std::exception&) {
      // A page that is no XML: its words are the error.
      R.Erros.New()->Descricao = Trim(PaginaHtmlComoTextoNFSe(texto));
      return;
    }
    const TZUReXmlNode* raiz = doc.Root();
    // Read before the root's name is checked, since a refusal may come under another root and
    // would then be reported as the words of a whole page.
    LerMensagensRetorno(raiz, R, "", "message");
    if (R.Erros.Count() > 0) return;
    if (raiz->LocalName() != "xmlNfpse") {
      // A page the service's gateway answers is no note.
      R.Erros.New()->Descricao = Trim(PaginaHtmlComoTextoNFSe(texto));
      return;
    }
    R.CodigoVerificacao = Trim(ObterTextoFilho(raiz, "codigoVerificacao"));
    R.Data = DataXmlSoftPlan(raiz, "dataEmissao");
    R.DataCanc = DataXmlSoftPlan(raiz, "dataCancelamento");
    R.DescSituacao = Trim(ObterTextoFilho(raiz, "motivoCancelamento"));
    R.NumeroNota = Trim(ObterTextoFilho(raiz, ATagNumero));
    R.NumeroRps = Trim(ObterTextoFilho(raiz, "identificacao"));
    TNotaFiscal* nota = R.NumeroRps.empty() ? nullptr : FAOwner->NotasFiscais().FindByRps(R.NumeroRps);
    // CarregarXmlNfse has to return a note even when nota is null, because the result is
    // dereferenced unchecked.
    TNotaFiscal* guardada = CarregarXmlNfse(nota, raiz->OuterXml(), R);
    // Saved before the summary is filled, which takes the file name from the note.
    SalvarXmlNfse(*guardada);
    TNFSeResumoCollectionItem& s = *R.Resumos.New();
    s.NumeroNota = R.NumeroNota;
    s.NumeroRps = R.NumeroRps;
    s.CodigoVerificacao = R.CodigoVerificacao;
    s.Data = R.Data;
    s.NomeArq = guardada->NomeArq();
  });
  R.Sucesso = R.Erros.Count() == 0;
}

// Issue and substitution both find the NFS-e number in numeroSerie; the cancellation passes
// another tag.
void TZUReNFSeProviderSoftPlan::TratarRetornoEmitir(TNFSeEmiteResponse& R) { LerRespostaNfpse(R, "numeroSerie"); }
void TZUReNFSeProviderSoftPlan::TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  LerRespostaNfpse(R, "numeroSerie");
}
// The cancellation's answer gives the number cancelled in identificacao.
void TZUReNFSeProviderSoftPlan::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRespostaNfpse(R, "identificacao");
}

void TZUReNFSeProviderSoftPlan::TratarRetornoGerarToken(TNFSeGerarTokenResponse& R) {
  LerRetorno(R, [&] {
    const std::string texto = Trim(R.ArquivoRetorno);
    if (!RespostaJsonSoftPlan(R, texto)) return;
    const nlohmann::json j = nlohmann::json::parse(texto);
    const std::string token = MembroJsonSoftPlan(j, "access_token");
    // A text of the wrong form gives X213 and is not stored, so R.Token stays empty as
    // PrepararGerarToken left it.
    if (!token.empty()) {
      // Only a text of a token's form is kept: it goes into the header of every later call.
      if (TextoDeTokenNFSe(token))
        R.Token = token;
      else
        AdicionarMensagem(R.Erros, X213);
    }
    // Uses the X999 form, in which the service's own error code becomes the description.
    if (!MembroJsonSoftPlan(j, "error").empty()) LerErroJson(texto, R, true);
  });
  R.Sucesso = R.Erros.Count() == 0;
}

void TZUReNFSeProviderSoftPlan::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerRetorno(R, [&] {
    const std::string texto = Trim(R.ArquivoRetorno);
    if (!RespostaJsonSoftPlan(R, texto)) return;
    const nlohmann::json j = nlohmann::json::parse(texto);
    if (!MembroJsonSoftPlan(j, "error").empty()) {
      LerErroJson(texto, R, false);
      return;
    }
    // The note is the first entry of a non-empty "notas" array, otherwise the answer itself:
    // {"notas":[{"numero":7}]} and {"numero":7} both give NumeroNota "7".
    const auto notas = j.is_object() ? j.find("notas") : j.end();
    const nlohmann::json& nota =
        notas != j.end() && notas->is_array() && !notas->empty() ? notas->front() : j;
    R.CodigoVerificacao = MembroJsonSoftPlan(nota, "cdVerificacao");
    R.Data = DataJsonSoftPlan(nota, "dataEmissao");
    R.DataCanc = DataJsonSoftPlan(nota, "dataCancelamento");
    R.DescSituacao = MembroJsonSoftPlan(nota, "motivoCancelamento");
    R.NumeroNota = MembroJsonSoftPlan(nota, "numero");
    const auto id = nota.is_object() ? nota.find("id") : nota.end();
    // Without an integer id there is no XML to ask for, and the query ends with the JSON data
    // alone.
    if (id == nota.end() || !id->is_number_integer()) return;
    // Runs a complete operation inside this one. Its preparation sets the route anew, so nothing
    // after this line may count on the route of the number query.
    FAOwner->ConsultarDFe(id->get<int>());
    const TNFSeConsultarDFeResponse& d = FAOwner->WebService().ConsultarDFe;
    if (d.Sucesso && d.Erros.Count() == 0) {
      // The caller receives the note's XML in place of the JSON that led to it.
      R.ArquivoRetorno = d.ArquivoRetorno;
      return;
    }
    // The note's data stand; its XML did not come, and the reason stays with that operation.
    AdicionarMensagem(R.Alertas, X802,
                      "o XML da NFS-e não foi obtido" +
                          (d.Erros.Count() > 0 ? ": " + d.Erros.Items(0)->Descricao : std::string(".")));
  });
  // A failed download was recorded in Alertas, not in Erros, so the query still succeeds with the
  // note's data.
  R.Sucesso = R.Erros.Count() == 0;
}

void TZUReNFSeProviderSoftPlan::TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& R) {
  LerRetorno(R, [&] {
    const std::string texto = Trim(R.ArquivoRetorno);
    if (texto.empty()) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    // Tested before the XML check so that a JSON refusal keeps its own code and words instead of
    // becoming X203.
    if (texto.front() == '{') {
      LerErroJson(texto, R, false);
      return;
    }
    if (!TextoEhXml(texto)) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    TZUReXmlDocument doc;
    doc.LoadFromXml(texto);
    const TZUReXmlNode* raiz = doc.Root();
    // The note of the list whose RPS this is, else a new one.
    const std::string rps = Trim(ObterTextoFilho(raiz, "identificacao"));
    TNotaFiscal* nota = rps.empty() ? nullptr : FAOwner->NotasFiscais().FindByRps(rps);
    TNotaFiscal* guardada = CarregarXmlNfse(nota, raiz->OuterXml(), R);
    SalvarXmlNfse(*guardada);
  });
  R.Sucesso = R.Erros.Count() == 0;
}

}  // namespace tarvo::nfse
