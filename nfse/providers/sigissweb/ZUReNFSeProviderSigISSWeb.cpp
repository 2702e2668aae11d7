/*
 * Turns login, issue, query by RPS and cancellation into REST calls and reads the answers into
 * their response objects. A Preparar method checks its input, then leaves the body in ArquivoEnvio
 * and the route in FpPath; AjustarEnderecoServico appends that route to the base address, so the
 * preparation of the same operation has to run first. The TratarRetorno methods parse the answer
 * as XML inside LerRetorno and take its error list through LerMensagensRetorno. Login comes before
 * the other three operations, which send its token as a header.
 */
#include "nfse/providers/sigissweb/ZUReNFSeProviderSigISSWeb.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/sigissweb/NFSeR_SigISSWeb.h"
#include "nfse/providers/sigissweb/NFSeW_SigISSWeb.h"

namespace tarvo::nfse {

namespace {

constexpr const char* kDeclaracaoSigISSWeb = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
// Compared whole with an item's text in LerMensagensRetorno: one letter or accent changed here
// would list the service's success as an error.
constexpr const char* kSucessoSigISSWeb = "Operação concluída com sucesso";
constexpr const char* kCorrecaoTokenSigISSWeb = "Gere um novo token (GerarToken) e repita a operação.";

// The body leaves as ISO-8859-1: a character that code page cannot hold travels as a numeric
// reference, which any XML parser reads back, rather than as a "?" in its place.
std::string SoLatin1SigISSWeb(const std::string& xml) {
  // The text stays UTF-8 here; only what the code page lacks is rewritten. "ç" (C3 A7) decodes to
  // 0xE7 and is copied as it is, while "€" (E2 82 AC) decodes to 0x20AC and becomes a reference to
  // the decimal number 8364.
  std::string r;
  r.reserve(xml.size());
  for (std::size_t i = 0; i < xml.size();) {
    const auto c = static_cast<unsigned char>(xml[i]);
    // The high bits of the lead byte give the sequence length: 110 means two bytes, 1110 three,
    // 11110 four. A stray continuation byte counts as one and is copied unchanged.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is taken byte by byte, which keeps the decoding
    // loop inside the string.
    if (i + n > xml.size()) n = 1;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(xml[i + k]) & 0x3F);
    // 0x80 to 0x9F are control codes in ISO-8859-1, so they go out as references too; its
    // printable upper half starts at 0xA0.
    if (n > 1 && (cp > 0xFF || cp < 0xA0))
      r += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
    else
      r.append(xml, i, n);
    i += n;
  }
  return r;
}

// The first element of that name, letter case aside, anywhere in the tree.
const TZUReXmlNode* PrimeiroSemCaixaSigISSWeb(const TZUReXmlNode* no, const std::string& nome) {
  if (!no) return nullptr;
  // The search goes depth first, the node before its children: a deep match in an earlier branch
  // wins over a shallow one in a later branch.
  if (SameText(no->LocalName(), nome)) return no;
  for (const TZUReXmlNode* filho : no->Childrens())
    if (filho->NodeType() == TZUReXmlNodeType::ntElement)
      if (const TZUReXmlNode* achado = PrimeiroSemCaixaSigISSWeb(filho, nome)) return achado;
  return nullptr;
}

// The login passes comToken false, since it is the call that obtains the token. For the others the
// header names the token as its source instead of holding its text, as this description is built
// once and shared.
TOperacaoWSNFSe OperacaoSigISSWeb(TMetodo metodo, const char* http, const char* tipo, bool comToken) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.MetodoHttp = http;
  o.MimeType = tipo;
  if (comToken) o.CabecalhosHttp = {{"Authorization", {ValorDeNFSe(TFonteValorNFSe::fvToken)}}};
  return o;
}

struct TTributacaoSigISSWeb {
  TTributacao Valor;
  std::string_view Codigo;
  std::string_view Descricao;
};

// One table serves both directions, so a code and its description stay together. Codes must be
// unique, because StrToTributacao takes the first match; a TTributacao value without a row yields
// empty text.
constexpr TTributacaoSigISSWeb kTributacoesSigISSWeb[] = {
    {TTributacao::ttIsentaISS, "1", "1 - Isenta de ISS"},
    {TTributacao::ttImune, "2", "2 - Imune"},
    {TTributacao::ttExigibilidadeSusp, "3", "3 - Exigibilidade Susp.Dec.J/Proc.A"},
    {TTributacao::ttTributavel, "4", "4 - Tributável"},
    {TTributacao::ttNaoIncidencianoMunic, "5", "5 - Não Incidência no Município"},
    {TTributacao::ttTributavelSN, "6", "6 - Tributável S.N."},
    {TTributacao::ttTributavelFixo, "7", "7 - Tributável Fixo"},
    {TTributacao::ttNaoTributavel, "8", "8 - Não Tributável"},
    {TTributacao::ttMEI, "9", "9 - Micro Empreendedor Individual(MEI)"},
};

const TTributacaoSigISSWeb* TributacaoSigISSWeb(TTributacao t) {
  for (const TTributacaoSigISSWeb& r : kTributacoesSigISSWeb)
    if (r.Valor == t) return &r;
  return nullptr;
}

}  // namespace

const TServicoWSNFSe& ServicoSigISSWeb() {
  using M = TMetodo;
  // Built on the first call and shared by reference afterwards, so nothing that differs from one
  // component to another may go in here.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enRest;
    r.MimeType = "application/json";
    TOperacaoWSNFSe login = OperacaoSigISSWeb(M::tmGerarToken, "POST", "application/json", false);
    // The login's answer is the token itself.
    login.ElementosSecretos = {"descricao"};
    // The same four methods appear in ServicosDisponibilizados and Oferecidas in Configuracao;
    // adding or removing an operation means changing the three places together.
    r.Operacoes = {login, OperacaoSigISSWeb(M::tmGerar, "POST", "text/xml", true),
                   OperacaoSigISSWeb(M::tmConsultarNFSePorRps, "GET", "application/json", true),
                   OperacaoSigISSWeb(M::tmCancelarNFSe, "GET", "application/json", true)};
    r.TratamentoRetorno = {&TextoNoEncodingDeclaradoNFSe,      &PaginaHtmlComoTextoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe,   &TextoComoErrosNFSe,
                           &RemoverIdentacao,               &RemoverCaracteresDesnecessarios,
                           &RemoverPrefixosDesnecessarios,  &EscaparEComercialSoltoNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderSigISSWeb::TZUReNFSeProviderSigISSWeb(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderSigISSWeb::~TZUReNFSeProviderSigISSWeb() = default;

void TZUReNFSeProviderSigISSWeb::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "|";
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaLote = g.ConsultaNFSe = false;
  g.CancPreencherMotivo = true;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarUnitario = d.GerarToken = d.ConsultarRps = d.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar, M::tmGerarToken, M::tmConsultarNFSePorRps, M::tmCancelarNFSe};
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

std::string TZUReNFSeProviderSigISSWeb::AjustarEnderecoServico(TMetodo, const std::string& AURL) const {
  // Trailing slashes go before one is added: a base ending in "//" with the route "rest/login"
  // still gets a single "/" between them. The method is ignored, because FpPath already holds the
  // route last prepared.
  std::string base = AURL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + FpPath;
}

bool TZUReNFSeProviderSigISSWeb::TokenDoLogin(const std::string& ATexto) {
  static constexpr std::string_view esquema = "Bearer ";
  if (ATexto.size() <= esquema.size() || ATexto.compare(0, esquema.size(), esquema) != 0) return false;
  const std::string_view token = std::string_view(ATexto).substr(esquema.size());
  std::size_t i = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letra && std::string_view("-._~+/").find(c) == std::string_view::npos) break;
  }
  // At least one token character must precede the padding. "Bearer abc==" stops at 3, skips two
  // "=" and ends at 5, the full length; "Bearer ab=c" stops at 2, reaches 3 and is refused, as the
  // "c" is left over.
  if (i == 0) return false;
  while (i < token.size() && token[i] == '=') ++i;
  return i == token.size();
}

// -- Messages ------------------------------------------------------------------------------------

void TZUReNFSeProviderSigISSWeb::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                     const std::string& AListTag, const std::string& AMessageTag) {
  if (!ANode) return;
  const TZUReXmlNode* lista = ANode->Childrens().FindAnyNs(AListTag);
  // Without the list element, the items are looked for directly under the node given.
  if (!lista) lista = ANode;
  for (const TZUReXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string descricao = ObterTextoFilho(item, "descricao");
    // Success comes in the same list as the errors; keeping it would make TratarRetornoNota, which
    // counts R.Erros, report a failure.
    if (descricao == kSucessoSigISSWeb) continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Codigo = ObterTextoFilho(item, "codigo");
    e.Descricao = descricao;
    if (TokenExpiradoNFSe(descricao)) e.Correcao = kCorrecaoTokenSigISSWeb;
  }
}

// -- Issue ---------------------------------------------------------------------------------------

void TZUReNFSeProviderSigISSWeb::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  const int n = notas.Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (R.Erros.Count() > 0) return;
  std::vector<std::string> rps;
  if (!GerarRpsDoEnvio(R, n, false, rps)) return;
  R.ArquivoEnvio.clear();
  // XML allows one declaration, at the very start of the document, so the one of each RPS is
  // removed and a single one is put in front afterwards.
  for (const std::string& x : rps) R.ArquivoEnvio += ExcluirDeclaracaoXml(x);
  R.ArquivoEnvio = kDeclaracaoSigISSWeb + SoLatin1SigISSWeb(R.ArquivoEnvio);
  FpPath = "rest/nfes";
}

void TZUReNFSeProviderSigISSWeb::TratarRetornoNota(TNFSeWebserviceResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    if (const TZUReXmlNode* c = ObterFilho(raiz, "codigo")) R.CodigoVerificacao = Trim(c->Content());
    R.NumeroNota = ObterTextoFilho(raiz, "numero_nf");
    R.SerieNota = ObterTextoFilho(raiz, "serie");
    // Overwritten only when the answer has the element: a query's response already holds the
    // number and series it asked for, and FindByRps below needs the number.
    if (ObterFilho(raiz, "rps")) R.NumeroRps = ObterTextoFilho(raiz, "rps");
    if (ObterFilho(raiz, "serie_rps")) R.SerieRps = ObterTextoFilho(raiz, "serie_rps");
    R.Data = ObterDataHoraFilho(raiz, "data_emissao", TZUReTipoCampo::tcDatVcto);
    LerMensagensRetorno(raiz, R, "erros", "erro");
    R.Sucesso = R.Erros.Count() == 0;
    // An answer with errors or without a note number stops here, so no note is loaded or saved
    // from it.
    if (!R.Sucesso || R.NumeroNota.empty()) return;
    TNotaFiscal* nota = Owner()->NotasFiscais().FindByRps(R.NumeroRps);
    if (TNotaFiscal* carregada = CarregarXmlNfse(nota, raiz->OuterXml(), R)) SalvarXmlNfse(*carregada);
  });
}

void TZUReNFSeProviderSigISSWeb::TratarRetornoEmitir(TNFSeEmiteResponse& R) { TratarRetornoNota(R); }

// -- Token ---------------------------------------------------------------------------------------

void TZUReNFSeProviderSigISSWeb::PrepararGerarToken(TNFSeGerarTokenResponse& R) {
  R.Clear();
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  if (e.WSUser.empty()) {
    AdicionarMensagem(R.Erros, X119);
    return;
  }
  if (e.WSSenha.empty()) {
    AdicionarMensagem(R.Erros, X120);
    return;
  }
  nlohmann::ordered_json login;
  login["login"] = OnlyNumbers(e.WSUser);
  login["senha"] = e.WSSenha;
  // Written compact, with accents kept as UTF-8. The replace handler puts U+FFFD in place of
  // invalid UTF-8, where the library's default handler would throw.
  R.ArquivoEnvio = login.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  FpPath = "rest/login";
}

void TZUReNFSeProviderSigISSWeb::TratarRetornoGerarToken(TNFSeGerarTokenResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    const TZUReXmlNode* descricao = PrimeiroSemCaixaSigISSWeb(raiz, "descricao");
    const std::string texto = descricao ? Trim(descricao->Content()) : std::string();
    // Tested before the errors, because an error's text sits in a "descricao" too and only the
    // form of the text tells them apart. It is stored whole, "Bearer " included, ready for the
    // header.
    if (TokenDoLogin(texto)) {
      R.Token = texto;
      return;
    }
    LerMensagensRetorno(raiz, R, "erros", "erro");
    // An answer that names no error and gives no token is no login.
    if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X213);
  });
}

// -- Query by RPS --------------------------------------------------------------------------------

void TZUReNFSeProviderSigISSWeb::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // Number and series both become segments of the route, so an empty one is refused before FpPath
  // is set.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  if (R.SerieRps.empty()) {
    AdicionarMensagem(R.Erros, X103);
    return;
  }
  // Number "15" and series "A/1" give "rest/nfes/pegaxml/15/serierps/A%2F1": the encoded slash
  // stays inside its segment.
  FpPath = "rest/nfes/pegaxml/" + CodificarSegmentoURLNFSe(R.NumeroRps) + "/serierps/" +
           CodificarSegmentoURLNFSe(R.SerieRps);
  // The GET carries its values in the route, so no body is left from an earlier use of the
  // response.
  R.ArquivoEnvio.clear();
}

void TZUReNFSeProviderSigISSWeb::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  TratarRetornoNota(R);
}

// -- Cancellation --------------------------------------------------------------------------------

void TZUReNFSeProviderSigISSWeb::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  // Checked in the order of the route, stopping at the first value missing; FpPath changes only
  // once the three are present.
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.SerieNFSe.empty()) {
    AdicionarMensagem(R.Erros, X112);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  // Every segment encoded: a reason with "/" or "?" would otherwise change the route.
  FpPath = "rest/nfes/cancela/" + CodificarSegmentoURLNFSe(c.NumeroNFSe) + "/serie/" +
           CodificarSegmentoURLNFSe(c.SerieNFSe) + "/motivo/" + CodificarSegmentoURLNFSe(c.MotCancelamento);
  R.ArquivoEnvio.clear();
}

void TZUReNFSeProviderSigISSWeb::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    // Taken before the messages and whatever they say, so a refused cancellation keeps the
    // protocol and status the answer gives.
    R.Protocolo = ObterTextoFilho(raiz, "protocolo");
    R.Situacao = ObterTextoFilho(raiz, "codigoStatus");
    LerMensagensRetorno(raiz, R, "erros", "erro");
  });
}

// -- Tributação ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderSigISSWeb::TributacaoToStr(TTributacao t) {
  const TTributacaoSigISSWeb* r = TributacaoSigISSWeb(t);
  return r ? std::string(r->Codigo) : std::string();
}

TTributacao TZUReNFSeProviderSigISSWeb::StrToTributacao(bool& ok, const std::string& s) {
  for (const TTributacaoSigISSWeb& r : kTributacoesSigISSWeb)
    if (r.Codigo == s) {
      ok = true;
      return r.Valor;
    }
  // An unknown code still returns a valid value, so the caller must look at ok: "4" gives
  // ttTributavel with ok true, "10" gives the same value with ok false.
  ok = false;
  return TTributacao::ttTributavel;
}

std::string TZUReNFSeProviderSigISSWeb::TributacaoDescricao(TTributacao t) {
  const TTributacaoSigISSWeb* r = TributacaoSigISSWeb(t);
  return r ? std::string(r->Descricao) : std::string();
}

}  // namespace tarvo::nfse
