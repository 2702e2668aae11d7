/*
 * Carries the national NFS-e API over REST: it builds routes and JSON bodies, and turns answers
 * back into messages, notes, events and files. For each operation a Preparar step fills
 * R.ArquivoEnvio, CriarServiceClient builds the transport from FpPath and FpMethod, and the
 * matching TratarRetorno step reads R.ArquivoRetorno together with FpStatusHttp. For emission and
 * events R.ArquivoEnvio first holds XML; ValidarSchema checks it, swaps it for a JSON object with
 * the packed text and only then sets the route. These fields are shared state of the provider, so
 * one operation has to finish before the next is prepared.
 */
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/framework/NFSeWClass.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ValoresDaResposta.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/nacional/ConversaoPadraoNacional.h"
#include "nfse/providers/nacional/NFSeR_PadraoNacional.h"
#include "nfse/providers/nacional/NFSeW_PadraoNacional.h"
#include "nfse/providers/nacional/VerificacaoDPS.h"

namespace tarvo::nfse {

using json = nlohmann::json;

namespace {

// A member as text: strings as they are, numbers and flags in their JSON form; absent or null
// gives the empty text.
std::string Texto(const json& o, const char* nome) {
  // Anything but an object gives the empty text, so callers can pass array elements without
  // testing their type first.
  if (!o.is_object()) return {};
  const auto it = o.find(nome);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  // The JSON form of a number 1 is "1" and of a flag is "true" or "false", the texts SimNao
  // compares with.
  return it->dump();
}

// The member holding an object (or array) when it has one; none otherwise.
const json* Membro(const json& o, const char* nome) {
  if (!o.is_object()) return nullptr;
  const auto it = o.find(nome);
  // The pointer aims into the parsed document, so it is good only while the caller's json lives.
  return it == o.end() || it->is_null() ? nullptr : &*it;
}

// The items of one message member: one per element of an array, one for an object. An item is
// taken when "Codigo" (or else the lower-case "codigo") is not empty.
void LerItensMensagem(const json& m, TNFSeEventoCollection& lista) {
  // The three names are tried as one set: an item with "Codigo" takes its text from "Descricao"
  // and does not look at "descricao". For {"codigo":"E1","descricao":"x"} the first round finds no
  // code and goes on, and the second adds E1 with x.
  auto um = [&](const json& e) {
    for (const auto& [codigo, descricao, complemento] :
         {std::array<const char*, 3>{"Codigo", "Descricao", "Complemento"},
          std::array<const char*, 3>{"codigo", "descricao", "complemento"}}) {
      const std::string c = Texto(e, codigo);
      // An item with neither code adds nothing, so a failed answer holding only such items still
      // reaches ExigirStatusHttp with an empty error list.
      if (c.empty()) continue;
      TNFSeEventoCollectionItem* item = lista.New();
      item->Codigo = c;
      item->Descricao = Texto(e, descricao);
      // The system's own text of the code, when the answer gives the code alone.
      if (Trim(item->Descricao).empty()) item->Descricao = MensagemNacional(c);
      item->Correcao = Texto(e, complemento);
      return;
    }
  };
  if (m.is_array())
    for (const json& e : m) um(e);
  else if (m.is_object())
    um(m);
}

// The errors ("Erros", "erros", "erro") and then the alerts ("Alertas", "alertas") of an answer.
void LerMensagensJson(const json& o, TNFSeWebserviceResponse& R, const char* nome = "Erros") {
  // The loop does not stop at the first hit: an answer holding two of these members has the items
  // of both added.
  for (const char* n : {nome, "erros", "erro"})
    if (const json* m = Membro(o, n)) LerItensMensagem(*m, R.Erros);
  for (const char* n : {"Alertas", "alertas"})
    if (const json* m = Membro(o, n)) LerItensMensagem(*m, R.Alertas);
}

// The unpacking bounds of one answer, from the download settings: each packed document's, all
// of the answer's documents together, and a ratio to the answer's size.
TDescompactador DescompactadorDaResposta(const TZUReNFSeX& componente, const std::string& resposta) {
  return ::tarvo::DescompactadorDaResposta(componente.Configuracoes().Arquivos().DownloadDFe(), resposta.size());
}

// A packed document of an answer: Base64, then gzip, zlib or zip.
std::string Desempacotar(TDescompactador& d, const std::string& base64) {
  // Empty text in gives empty text out, which the callers report as a missing document instead of
  // a failure to unpack.
  if (base64.empty()) return {};
  // The unpacker comes by reference because its joint bound covers the whole answer: one object
  // has to serve every document of that answer, not a new one for each.
  return d.Descompactar(DecodeBase64(base64));
}

// LerEvento cuts the event type out of the Id at this same offset, written there as a literal 50;
// the two change together.
constexpr std::size_t kTamanhoChaveNFSe = 50;

// The length must match exactly, so 49 or 51 digits fail for a key, and the comparison with '0' to
// '9' does not depend on the locale.
bool SoDigitos(std::string_view s, std::size_t n) {
  return s.size() == n && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// An outside value quoted in a message: long ones are cut, so a hostile answer cannot fill the
// log with one Id.
std::string Citado(const std::string& valor) {
  // The limit counts bytes. A key of 50 digits and an event Id of 62 characters are still quoted
  // whole.
  constexpr std::size_t kMaximo = 64;
  return "\"" + (valor.size() > kMaximo ? std::string(CortarUtf8(valor, kMaximo)) + "…" : valor) + "\"";
}

// The national key (50 digits) as it names files. A key that fails the pattern is refused, not
// cut down to the characters a file name may hold: two broken keys would share one file.
const std::string& NomeDaChave(const std::string& chave) {
  // What comes back is the argument itself, not a copy, so the result lives no longer than the
  // caller's string.
  if (!SoDigitos(chave, kTamanhoChaveNFSe)) throw EZUReNFSeException("Chave da NFS-e inválida: " + Citado(chave));
  return chave;
}

// The digits of a returned event's Id ("EVT", the key, the six digits of the type and the three
// of the sequence), which name its file.
std::string IdDoEvento(const std::string& id) {
  constexpr std::string_view kPrefixo = "EVT";
  const std::string_view v(id);
  // The whole Id has 3 + 50 + 6 + 3 = 62 characters, and the 59 digits after the prefix are
  // returned. The prefix is tested first, so the second substr runs only on a text of at least
  // three characters and cannot throw.
  if (v.substr(0, kPrefixo.size()) != kPrefixo || !SoDigitos(v.substr(kPrefixo.size()), kTamanhoChaveNFSe + 9))
    throw EZUReNFSeException("Id do evento inválido: " + Citado(id));
  return id.substr(kPrefixo.size());
}

// Searching backwards from position 0 tests the start of the text alone, without scanning a long
// answer for the mark.
bool EhPDF(const std::string& bytes) { return bytes.rfind("%PDF-", 0) == 0; }

// The six digits of an event type ("e101101" gives "101101").
std::string DigitosEvento(TtpEvento t) { return OnlyNumbers(TpEventoNFSeToStr(t)); }

// Fixed width matters because the number is joined to other digits: 1 gives "001", so key, type
// and sequence add up to 50 + 6 + 3 digits.
std::string Sequencia(int n) { return IntToStrZero(n, 3); }

// A value of the caller's placed in a route: percent-encoded, so that a "/", "?" or ".." in a
// key cannot reach another resource of the API.
std::string Segmento(const std::string& valor) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : valor) {
    // The byte is unsigned, so values above 127 are valid arguments for isalnum and index kHex
    // within its 16 digits. A character of several UTF-8 bytes is encoded byte by byte.
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      r += static_cast<char>(c);
    } else {
      r += '%';
      // High half first, then the low one: "/" is hexadecimal 2F, so it becomes "%2F".
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  // Dots pass the loop unencoded, so a value made only of "." or ".." would still be a path step;
  // it becomes "_" or "__". A value such as "a..b" stays as it is.
  return r == "." || r == ".." ? std::string(r.size(), '_') : r;
}

// The national service code as the parameter routes write it: "01.02.03.004".
std::string ServicoPontuado(const std::string& codigo) {
  const std::string d = OnlyNumbers(codigo);
  // A piece starting past the end is empty, where substr alone would throw out_of_range; the dots
  // between pieces are written either way.
  auto trecho = [&](std::size_t i, std::size_t n) { return i < d.size() ? d.substr(i, n) : std::string(); };
  return trecho(0, 2) + "." + trecho(2, 2) + "." + trecho(4, 2) + "." + trecho(6, 3);
}

// The xDesc of an event group. Layout 1.01 accents two descriptions and names the
// confirmations and rejections as manifestations; its schema takes only its own texts.
std::string DescricaoEvento(TtpEvento t, TVersaoNFSe versao) {
  using E = TtpEvento;
  // Only the types listed here have a text of their own; any other falls through to
  // TpEventoNFSeToDescricao at the end.
  static const struct {
    E Tipo;
    const char* Descricao;
  } k101[] = {
      {E::teCancelamentoSubstituicao, "Cancelamento de NFS-e por Substituição"},
      {E::teAnaliseParaCancelamento, "Solicitação de Análise Fiscal para Cancelamento de NFS-e"},
      {E::teConfirmacaoPrestador, "Manifestação de NFS-e - Confirmação do Prestador"},
      {E::teConfirmacaoTomador, "Manifestação de NFS-e - Confirmação do Tomador"},
      {E::teConfirmacaoIntermediario, "Manifestação de NFS-e - Confirmação do Intermediário"},
      {E::teConfirmacaoTacita, "Manifestação de NFS-e - Confirmação Tácita"},
      {E::teRejeicaoPrestador, "Manifestação de NFS-e - Rejeição do Prestador"},
      {E::teRejeicaoTomador, "Manifestação de NFS-e - Rejeição do Tomador"},
      {E::teRejeicaoIntermediario, "Manifestação de NFS-e - Rejeição do Intermediário"},
      {E::teAnulacaoRejeicao, "Manifestação de NFS-e - Anulação da Rejeição"},
  };
  // The test is for anything other than 1.00, so a version added later takes these texts too
  // unless this line changes.
  if (versao != TVersaoNFSe::ve100)
    for (const auto& l : k101)
      if (l.Tipo == t) return l.Descricao;
  return TpEventoNFSeToDescricao(t);
}

// A missing child and an empty one both give the empty text; a caller that has to tell them apart
// must look for the node itself.
std::string ConteudoFilho(const TZUReXmlNode* no, const std::string& nome) {
  const TZUReXmlNode* f = ObterFilho(no, nome);
  return f ? f->Content() : std::string();
}

}  // namespace

// -- The service ------------------------------------------------------------------------------

const TServicoWSNFSe& ServicoPadraoNacional() {
  // Built once, on the first call, and kept until the program ends, so the address handed to each
  // web service object stays valid.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enRest;
    return r;
  }();
  return s;
}

// AStatusHttp is borrowed: CriarServiceClient passes the address of the provider's FpStatusHttp,
// so this object must not outlive the provider. A null pointer is accepted and then no status is
// reported.
TZUReNFSeXWebservicePadraoNacional::TZUReNFSeXWebservicePadraoNacional(TZUReNFSeX* AOwner, TMetodo AMetodo,
                                                                       const std::string& AURL,
                                                                       const std::string& AMethod, int* AStatusHttp)
    : TZUReNFSeXWebservice(AOwner, AMetodo, AURL, AMethod, "application/json", &ServicoPadraoNacional()),
      FStatusHttp(AStatusHttp) {}

TZUReNFSeXWebservicePadraoNacional::~TZUReNFSeXWebservicePadraoNacional() = default;

// The operations below all end in this one call: what tells them apart is the route and the HTTP
// method given to the constructor, not the message.
std::string TZUReNFSeXWebservicePadraoNacional::Enviar(const std::string& AMSG) {
  FPMsgOrig = AMSG;
  return Executar("", AMSG, {}, {});
}

// The first argument is ignored here and in the methods that follow; the message alone is sent.
std::string TZUReNFSeXWebservicePadraoNacional::GerarNFSe(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}
std::string TZUReNFSeXWebservicePadraoNacional::ConsultarNFSePorRps(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}
std::string TZUReNFSeXWebservicePadraoNacional::ConsultarNFSePorChave(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}
std::string TZUReNFSeXWebservicePadraoNacional::EnviarEvento(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}
std::string TZUReNFSeXWebservicePadraoNacional::ConsultarEvento(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}
std::string TZUReNFSeXWebservicePadraoNacional::ConsultarDFe(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}
std::string TZUReNFSeXWebservicePadraoNacional::ConsultarParam(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}
std::string TZUReNFSeXWebservicePadraoNacional::ObterDANFSE(const std::string&, const std::string& AMSG) {
  return Enviar(AMSG);
}

std::string TZUReNFSeXWebservicePadraoNacional::TratarXmlRetornado(const std::string& ARetorno) {
  // The status is handed over before the base class handles the text, so it reaches the provider
  // even if that handling throws. With no HTTP client it is 0, which StatusHttpDeSucesso lets
  // pass.
  if (FStatusHttp) *FStatusHttp = FPHttpClient ? FPHttpClient->HTTPResultCode() : 0;
  const std::string texto = TZUReNFSeXWebservice::TratarXmlRetornado(ARetorno);
  // A PDF is binary: converting it to UTF-8 could change its bytes, so it goes back before
  // EnsureUtf8.
  if (EhPDF(texto)) return texto;
  return EnsureUtf8(texto);
}

// -- Set-up -----------------------------------------------------------------------------------

TZUReNFSeProviderPadraoNacional::TZUReNFSeProviderPadraoNacional(TZUReNFSeX* AOwner)
    : TZUReNFSeProviderProprio(AOwner) {}

TZUReNFSeProviderPadraoNacional::~TZUReNFSeProviderPadraoNacional() = default;

void TZUReNFSeProviderPadraoNacional::Configuracao() {
  // The base class runs first because the lines below overwrite part of what it sets.
  TZUReNFSeProviderProprio::Configuracao();
  const std::string versao = VersaoNFSeToStr(FAOwner->Configuracoes().Geral().Versao());

  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "|";
  g.DigitosNumeroNFSe = kDigitosNumeroNacional;
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaLote = false;
  // JSON is only the wrapping on the wire. The DPS, the NFS-e and the events travel inside it as
  // packed XML.
  g.FormatoArqEnvio = TFormatoArq::tfaJson;
  g.FormatoArqRetorno = TFormatoArq::tfaJson;
  g.FormatoArqEnvioSoap = TFormatoArq::tfaJson;
  g.FormatoArqRetornoSoap = TFormatoArq::tfaJson;
  // These flags and the set g.Oferecidas further down name the same eight operations; adding or
  // removing one means changing both.
  TZUReNFSeXServicosDispobilizados& s = g.ServicosDisponibilizados;
  s.EnviarUnitario = true;
  s.ConsultarNfseChave = true;
  s.ConsultarRps = true;
  s.EnviarEvento = true;
  s.ConsultarEvento = true;
  s.ConsultarDFe = true;
  s.ConsultarParam = true;
  s.ObterDANFSE = true;
  g.Particularidades.AtendeReformaTributaria = true;
  // A cancellation is an event here: the cancellation and the substitution stay refused.
  using M = TMetodo;
  g.Oferecidas = TOperacoesNFSe{M::tmGerar, M::tmConsultarNFSePorRps, M::tmConsultarNFSePorChave, M::tmEnviarEvento,
                                M::tmConsultarEvento, M::tmConsultarDFe, M::tmConsultarParam, M::tmObterDANFSE};

  TConfigWebServices& w = ConfigWebServices();
  w.VersaoDados = versao;
  w.VersaoAtrib = versao;
  w.AtribVerLote = "versao";

  SetXmlNameSpace(kNamespaceNFSeNacional);
  TConfigMsgDados& m = ConfigMsgDados();
  m.UsarNumLoteConsLote = false;
  m.DadosCabecalho = GetCabecalho();
  m.XmlRps.InfElemento = "infDPS";
  m.XmlRps.DocElemento = "DPS";
  ConfigGeral().LeiauteLido = {{"infDPS", "infNFSe"}, kNamespaceNFSeNacional, "1"};
  m.EnviarEvento.InfElemento = "infPedReg";
  m.EnviarEvento.DocElemento = "pedRegEvento";

  // PrepararEmitir reads this flag for the unitary mode, the mode set above, so each DPS is signed
  // when it is generated.
  ConfigAssinar().RpsGerarNFSe = true;
  ConfigAssinar().EnviarEvento = true;

  SetNomeXSD("***");
  TConfigSchemas& x = ConfigSchemas();
  // These names follow the version of the settings, and CaminhoDoSchema replaces them when the
  // calendar row gives a version. The entries of the queries are not used to validate anything
  // here, because ValidarSchema leaves at once for those methods.
  x.GerarNFSe = "DPS_v" + versao + ".xsd";
  x.ConsultarNFSe = x.GerarNFSe;
  x.ConsultarNFSeRps = x.GerarNFSe;
  x.ConsultarEvento = x.GerarNFSe;
  x.EnviarEvento = "pedRegEvento_v" + versao + ".xsd";
}

std::string TZUReNFSeProviderPadraoNacional::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  return RegimeEspecialTributacaoNacionalToStr(t);
}
TnfseRegimeEspecialTributacao TZUReNFSeProviderPadraoNacional::StrToRegimeEspecialTributacao(bool& ok,
                                                                                           const std::string& s) {
  return StrToRegimeEspecialTributacaoNacional(ok, s);
}
std::string TZUReNFSeProviderPadraoNacional::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  return RegimeEspecialTributacaoNacionalDescricao(t);
}

// The caller owns the writer, but the writer only points to ANFSe, so the note has to outlive it.
std::unique_ptr<TNFSeWClass> TZUReNFSeProviderPadraoNacional::CriarGeradorXml(TNFSe& ANFSe) {
  auto w = std::make_unique<TNFSeW_PadraoNacional>(this);
  w->NFSe = &ANFSe;
  return w;
}

// The same borrowing as in CriarGeradorXml: the reader holds a pointer to the caller's note and
// must not be used after that note is gone.
std::unique_ptr<TNFSeRClass> TZUReNFSeProviderPadraoNacional::CriarLeitorXml(TNFSe& ANFSe) {
  auto r = std::make_unique<TNFSeR_PadraoNacional>(this);
  r->NFSe = &ANFSe;
  return r;
}

std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeProviderPadraoNacional::CriarServiceClient(TMetodo AMetodo) {
  // FpPath and FpMethod are read below, so the step that sets them must have run: the Preparar
  // method for a query, ValidarSchema for emission and events.
  const std::string url = Trim(GetWebServiceURL(AMetodo));
  if (url.empty())
    throw EZUReDFeException(std::string(FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 1
                                            ? URLProducaoNaoInformada
                                            : URLHomologacaoNaoInformada));
  // Clearing the status keeps a call that fails before any answer from being judged by the status
  // of the previous operation.
  FpStatusHttp = 0;
  return std::make_unique<TZUReNFSeXWebservicePadraoNacional>(FAOwner, AMetodo, url + FpPath, FpMethod,
                                                              &FpStatusHttp);
}

// Finds the calendar row for the date and environment written in the document itself. Without
// descricao the result may be null when no row fits; with it, the lookup refuses such a date
// instead. The text must still be XML: once ValidarSchema has packed it into JSON, none of these
// tags can be found.
const TLinhaCalendario* TZUReNFSeProviderPadraoNacional::LinhaDoEnvio(const std::string& xml, bool evento,
                                                                       std::string* descricao) const {
  // A plain text search, not a parse: it finds the tags only when they are written exactly so,
  // without a prefix or attributes.
  const std::string texto = Trim(RetornarConteudoEntre(xml, evento ? "<dhEvento>" : "<dhEmi>",
                                                       evento ? "</dhEvento>" : "</dhEmi>"));
  const std::string tpAmb = Trim(RetornarConteudoEntre(xml, "<tpAmb>", "</tpAmb>"));
  // The document's own tpAmb wins; the environment of the settings counts only when the tag is
  // missing or holds something other than 1 or 2.
  const TZUReTipoAmbiente ambiente =
      tpAmb == "1" ? TZUReTipoAmbiente::taProducao
      : tpAmb == "2" ? TZUReTipoAmbiente::taHomologacao
                     : FAOwner->Configuracoes().WebServices().Ambiente();
  // The clock as the issuer wrote it, in its own offset.
  TDateTime data = 0;
  try {
    if (!texto.empty()) data = LerDataHora(texto, "YYYY/MM/DD");
  } catch (const std::exception&) {
    // An unreadable date is treated like an absent one: no exception leaves here, and the lookup
    // below runs with 0.
    data = 0;
  }
  if (!descricao) return FAOwner->Calendario().Procurar(documento::NFSeNacional, ambiente, data);
  // Asked for the schema: a date no row covers is refused, naming the document and the date.
  *descricao = evento ? "pedido de evento" : "DPS de " + texto;
  // The row belongs to the calendar and must not be deleted. Being the address of a reference,
  // this result is not null, which CaminhoDoSchema relies on.
  return &FAOwner->LeiauteEmVigor(documento::NFSeNacional, ambiente, data, *descricao);
}

// Picks the schema in two steps: the file name from the row's version, then the place, which is a
// package of the row, or the older single folder when no package folder is found. A DPS whose row
// says 1.01 is checked with DPS_v1.01.xsd even when the settings say 1.00.
std::string TZUReNFSeProviderPadraoNacional::CaminhoDoSchema(const TNFSeWebserviceResponse& R, TMetodo AMetodo,
                                                            const std::string& SchemaConfigurado) {
  const bool evento = AMetodo == TMetodo::tmEnviarEvento;
  std::string descricao;
  // An event request takes the events' packages of its row (a release left the events as they were).
  const TLinhaCalendario* linha = LinhaDoEnvio(R.ArquivoEnvio, evento, &descricao);
  // A copy, because an event works on the row that ParaEventos derives and a DPS on the row as it
  // stands.
  const TLinhaCalendario leiaute = evento ? linha->ParaEventos() : *linha;
  // The file of the row's version: the request was written in it, whatever the settings say.
  std::string Schema = SchemaConfigurado;
  // A row without a version for this kind of document leaves the configured file name in force.
  if (const std::string versao = leiaute.Versao(evento ? "Evento" : "Documento"); !versao.empty())
    Schema = (evento ? "pedRegEvento_v" : "DPS_v") + versao + ".xsd";
  const std::string pasta = FAOwner->Configuracoes().Arquivos().PathSchemas();
  bool algumPacote = false;
  // The || stops asking for folders once one package has been found.
  for (std::size_t i = 0; i < leiaute.Pacotes.size(); ++i) algumPacote = algumPacote || PastaDoPacote(pasta, leiaute, i);
  if (!leiaute.Pacotes.empty() && !algumPacote) {
    // Settings of earlier versions name the folder that holds the national schemas themselves:
    // the file of the row's version there (its name carries the version) is still used.
    const std::string antigo = TZUReNFSeProviderProprio::CaminhoDoSchema(R, AMetodo, Schema);
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(antigo, ec)) return antigo;
  }
  // Reached when a package folder exists, when the row lists no package, or when the older folder
  // lacks the file; descricao names the document in case of refusal.
  return ArquivoDoPacote(pasta, leiaute, Schema, descricao);
}

bool TZUReNFSeProviderPadraoNacional::GerarDPS(TNFSeWebserviceResponse& R, int Quantas, bool Assinar,
                                               std::vector<std::string>& Dps) {
  return GerarRpsDoEnvio(R, Quantas, Assinar, Dps);
}

// There are three courses. A row without a release, or no row, goes to the schema alone; a release
// with packages passes the program's own check and then the schema; a release without packages
// passes the own check only and leaves alert X800.
void TZUReNFSeProviderPadraoNacional::ValidarDPS(TNFSeWebserviceResponse& R) {
  // Called without a description, so a date that no row covers gives null here and is left to the
  // schema validation below.
  const TLinhaCalendario* linha = LinhaDoEnvio(R.ArquivoEnvio, false);
  bool semPacote = false;
  if (linha && linha->Regras.ReleaseDPS > 0) {
    for (const TFalhaDPS& f : VerificarDPS(R.ArquivoEnvio, *linha)) {
      TNFSeEventoCollectionItem* item = R.Erros.New();
      item->Codigo = f.Codigo;
      item->Descricao = f.Descricao;
    }
    // Any error stops the check here, so the schema is consulted only for a DPS that the program's
    // own check accepts.
    if (R.Erros.Count() > 0) return;
    semPacote = linha->Pacotes.empty();
  }
  if (!semPacote) {
    TZUReNFSeProviderProprio::ValidarSchema(R, TMetodo::tmGerar);
    return;
  }
  // No official package of the release: the program's own check stood in its place, and says so.
  const std::string aviso = "DPS de " + linha->InicioTexto() + " em diante (release " +
                            std::to_string(linha->Regras.ReleaseDPS) +
                            ") verificada sem o seu schema oficial, pelas tabelas de campos e regras do programa: " +
                            linha->Fonte;
  // linha cannot be null here, since semPacote turns true only inside the branch that tested it.
  // The notice is an alert and not an error: ValidarSchema counts Erros alone, so the DPS is still
  // packed and sent.
  TNFSeEventoCollectionItem* item = R.Alertas.New();
  item->Codigo = "X800";
  item->Descricao = aviso;
  FAOwner->FazerLog(aviso);
}

void TZUReNFSeProviderPadraoNacional::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // For the queries R.ArquivoEnvio holds the route, not a document; leaving here keeps it from
  // being validated or packed.
  if (AMetodo != TMetodo::tmGerar && AMetodo != TMetodo::tmEnviarEvento) return;
  if (AMetodo == TMetodo::tmGerar)
    ValidarDPS(R);
  else
    TZUReNFSeProviderProprio::ValidarSchema(R, AMetodo);
  // With errors the XML stays as it was and neither the route nor the method is set, so nothing
  // below this line may be assumed after a failure.
  if (R.Erros.Count() > 0) return;
  const std::string xml = AjustarQuebraDeLinha(R.ArquivoEnvio, "");
  // Compressed first and encoded after; Desempacotar undoes the two in the opposite order on the
  // way back.
  const std::string pacote = EncodeBase64(CompactarGZip(xml));
  // The Base64 alphabet needs no escaping: the object is written as the API documents it.
  if (AMetodo == TMetodo::tmGerar) {
    // From here on R.ArquivoEnvio is JSON. Whatever needs the XML, such as LinhaDoEnvio or
    // CaminhoDoSchema, has to run before this.
    R.ArquivoEnvio = "{\"dpsXmlGZipB64\":\"" + pacote + "\"}";
    FpPath = "/nfse";
  } else {
    R.ArquivoEnvio = "{\"pedidoRegistroEventoXmlGZipB64\":\"" + pacote + "\"}";
    // FpChave was left by PrepararEnviarEvento, since the response type received here does not
    // show the key of the note.
    FpPath = "/nfse/" + Segmento(FpChave) + "/eventos";
  }
  FpMethod = "POST";
}

// -- Answers ----------------------------------------------------------------------------------

namespace {

// No answer of the API nests deeper; a deeper one is refused while it is parsed, before the
// readers (and the text form of a member, which recurses once per level) walk it.
constexpr int kProfundidadeJsonMaxima = 64;

// The callback sees the depth of each value as it is parsed: 64 passes, 65 throws and ends the
// parse there. Returning true keeps the value. Malformed text throws as well, so callers need a
// handler around this.
json LerJson(const std::string& texto) {
  return json::parse(texto, [](int profundidade, json::parse_event_t, json&) {
    if (profundidade > kProfundidadeJsonMaxima)
      throw EZUReNFSeException("Resposta JSON com mais de " + std::to_string(kProfundidadeJsonMaxima) +
                               " níveis de aninhamento");
    return true;
  });
}

// 0 means that no status was recorded, and then the content of the answer decides. 201 passes; 302
// and 404 do not.
bool StatusHttpDeSucesso(int statusHttp) { return statusHttp == 0 || (statusHttp >= 200 && statusHttp <= 299); }

// An answer outside the 2xx range that names no error of its own is an error all the same,
// never a success.
void ExigirStatusHttp(const std::string& texto, TNFSeWebserviceResponse& R, int statusHttp) {
  // The message lists must have been read before this test. A 400 that names its own error gets
  // nothing more, while a 502 with a plain page gets X999 with the status and the text.
  if (!StatusHttpDeSucesso(statusHttp) && R.Erros.Count() == 0)
    AdicionarMensagem(R.Erros, X999, "Erro HTTP: " + std::to_string(statusHttp) + " " + texto);
}

// The answer's JSON with its message lists read into the response.
json LerResposta(const std::string& texto, TNFSeWebserviceResponse& R, int statusHttp) {
  json o = LerJson(texto);
  LerMensagensJson(o, R);
  ExigirStatusHttp(texto, R, statusHttp);
  // Alerts do not count against success, only errors, including the one ExigirStatusHttp may just
  // have added.
  R.Sucesso = R.Erros.Count() == 0;
  return o;
}

}  // namespace

void TZUReNFSeProviderPadraoNacional::PrepararEmitir(TNFSeEmiteResponse& R) {
  // An empty list gives X002 and one above R.MaxRps gives X003; either way the method ends before
  // a DPS is generated.
  const int n = FAOwner->NotasFiscais().Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n, "DPS"));
  if (R.Erros.Count() > 0) return;
  using ME = TmodoEnvio;
  // The mode decides which signing flag counts: Rps for the two batch modes, RpsGerarNFSe for the
  // unitary one. Any other mode leaves the DPS unsigned.
  const bool assinar =
      (ConfigAssinar().Rps && (R.ModoEnvio == ME::meLoteAssincrono || R.ModoEnvio == ME::meLoteSincrono)) ||
      (ConfigAssinar().RpsGerarNFSe && R.ModoEnvio == ME::meUnitario);
  std::vector<std::string> dps;
  if (!GerarDPS(R, n, assinar, dps)) return;
  std::string envio;
  // The texts are joined with nothing between them, so for a single DPS the request is exactly its
  // XML, which ValidarSchema then checks and packs.
  for (const std::string& x : dps) envio += x;
  R.ArquivoEnvio = envio;
}

void TZUReNFSeProviderPadraoNacional::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  // A return inside the lambda leaves only the lambda, and an exception raised in it is turned
  // into an X803 error by LerRetorno.
  LerRetorno(R, [&] {
    const json o = LerResposta(R.ArquivoRetorno, R, FpStatusHttp);
    R.Data = LerDataHora(Texto(o, "dataHoraProcessamento"));
    R.idNota = Texto(o, "idDPS");
    if (R.idNota.empty()) R.idNota = Texto(o, "idDps");
    // Here Link receives the access key and idNota the Id of the DPS; the query by RPS puts the
    // access key in idNota instead.
    R.Link = Texto(o, "chaveAcesso");
    TDescompactador d = DescompactadorDaResposta(*FAOwner, R.ArquivoRetorno);
    const std::string xml = Desempacotar(d, Texto(o, "nfseXmlGZipB64"));
    // An answer that brings no document ends here, so X203 may stand beside the errors the API
    // itself named.
    if (xml.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // Passing the response lets ArquivarNFSe fill in the note's number and replace R.Data with the
    // dhProc of the document.
    ArquivarNFSe(xml, &R);
  });
}

void TZUReNFSeProviderPadraoNacional::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X126);
    return;
  }
  FpPath = "/dps/" + Segmento(R.NumeroRps);
  // A GET has no document to send, so the route takes its place as the text of the request.
  R.ArquivoEnvio = FpPath;
  FpMethod = "GET";
}

void TZUReNFSeProviderPadraoNacional::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    const json o = LerResposta(R.ArquivoRetorno, R, FpStatusHttp);
    R.Data = LerDataHora(Texto(o, "dataHoraProcessamento"));
    R.idNota = Texto(o, "chaveAcesso");
  });
}

void TZUReNFSeProviderPadraoNacional::PrepararConsultarNFSeporChave(TNFSeConsultaNFSeResponse& R) {
  if (R.InfConsultaNFSe.ChaveNFSe.empty()) {
    AdicionarMensagem(R.Erros, X118);
    return;
  }
  // The key is checked before anything is sent because GuardarPDF later uses the same key to name
  // the file.
  if (!ChaveAceita(R, R.InfConsultaNFSe.ChaveNFSe)) return;
  FpPath = "/nfse/" + Segmento(R.InfConsultaNFSe.ChaveNFSe);
  R.Metodo = TMetodo::tmConsultarNFSePorChave;
  R.ArquivoEnvio = FpPath;
  FpMethod = "GET";
}

void TZUReNFSeProviderPadraoNacional::TratarRetornoConsultarNFSeporChave(TNFSeConsultaNFSeResponse& R) {
  LerRetorno(R, [&] {
    // When a PDF was asked for, the body is not JSON, so this case must be settled before
    // LerResposta tries to parse it.
    if (R.InfConsultaNFSe.tpRetorno == TtpRetorno::trPDF) {
      GuardarPDF(R, R.InfConsultaNFSe.ChaveNFSe);
      return;
    }
    const json o = LerResposta(R.ArquivoRetorno, R, FpStatusHttp);
    R.Data = LerDataHora(Texto(o, "dataHoraProcessamento"));
    TDescompactador d = DescompactadorDaResposta(*FAOwner, R.ArquivoRetorno);
    const std::string xml = Desempacotar(d, Texto(o, "nfseXmlGZipB64"));
    if (xml.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // With a null response only the note is stored; the R.Data read from the JSON above stays.
    ArquivarNFSe(xml, nullptr);
  });
}

void TZUReNFSeProviderPadraoNacional::PrepararConsultarParam(TNFSeConsultarParamResponse& R) {
  const std::string servico = ServicoPontuado(R.CodigoServico);
  const std::string competencia = FormatDateTime("mm-dd-yyyy", R.Competencia);
  std::string rota = "/parametrizacao/" + std::to_string(R.CodigoMunicipio);
  switch (R.tpParamMunic) {
    case TParamMunic::pmAliquota: rota += "/" + servico + "/" + competencia + "/aliquota"; break;
    case TParamMunic::pmHistoricoAliquota: rota += "/" + servico + "/historicoaliquotas"; break;
    case TParamMunic::pmConvenio: rota += "/convenio"; break;
    case TParamMunic::pmRegimesEspeciais: rota += "/" + servico + "/" + competencia + "/regimes_especiais"; break;
    case TParamMunic::pmRetencoes: rota += "/" + competencia + "/retencoes"; break;
    // The benefit number is the caller's free text, hence Segmento; the other parts are built here
    // from numbers, dates and digits.
    case TParamMunic::pmBeneficios: rota += "/" + Segmento(R.NumeroBeneficio) + "/" + competencia + "/beneficio"; break;
  }
  FpPath = rota;
  R.ArquivoEnvio = rota;
  FpMethod = "GET";
}

namespace {

std::string DataCurta(const std::string& iso) {
  // An absent date stays empty in the list instead of going through the date reader.
  if (iso.empty()) return {};
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", LerDataHora(iso));
}

// Each period gives two lines, with the dates as the API wrote them. A missing history, or one
// that is not an array, adds nothing.
void LerHistorico(const json& o, std::vector<std::string>& linhas) {
  const json* h = Membro(o, "historico");
  if (!h || !h->is_array()) return;
  for (const json& e : *h) {
    linhas.push_back("Data Inicial: " + Texto(e, "dataInicioVigencia"));
    linhas.push_back("Data Final: " + Texto(e, "dataFimVigencia"));
  }
}

// The agreement's indicators are 1, 0 or -1 in the current contract of the parameters API; -1
// is neither yes nor no and is shown as it came.
std::string SimNao(const std::string& v) {
  // Both spellings are needed because Texto gives "1" for a number and "true" for a flag. "1"
  // becomes "1 - Sim", while "-1" and the empty text come back unchanged.
  if (v == "1" || v == "true") return v + " - Sim";
  if (v == "0" || v == "false") return v + " - Não";
  return v;
}

}  // namespace

void TZUReNFSeProviderPadraoNacional::TratarRetornoConsultarParam(TNFSeConsultarParamResponse& R) {
  // Cleared before the answer is read, so a failed query does not leave the lines of an earlier
  // one.
  R.Parametros.clear();
  LerRetorno(R, [&] {
    const json o = LerResposta(R.ArquivoRetorno, R, FpStatusHttp);
    R.Data = LerDataHora(Texto(o, "dataHoraProcessamento"), "DD/MM/YYYY");
    std::vector<std::string>& l = R.Parametros;
    l.push_back("Mensagem: " + Texto(o, "mensagem"));
    // One reader serves all the kinds of query: each block looks for its own member and adds lines
    // only when the answer has it.
    if (const json* a = Membro(o, "aliquotas")) {
      // The rates are listed under the dotted service code, so R.CodigoServico must still hold the
      // value the route was built from.
      if (const json* lista = Membro(*a, ServicoPontuado(R.CodigoServico).c_str()); lista && lista->is_array())
        for (const json& e : *lista) {
          l.push_back("Insidencia: " + Texto(e, "Incidencia"));
          l.push_back("Alíquota: " + Texto(e, "Aliq"));
          l.push_back("Data Inicial: " + DataCurta(Texto(e, "DtIni")));
          l.push_back("Data Final: " + DataCurta(Texto(e, "DtFim")));
        }
    }
    if (const json* c = Membro(o, "parametrosConvenio")) {
      // The contract of 16/11/2026 adds the kind of agreement and the RFB issuers' situation and
      // has no origCad any more; an answer of the older form still shows it.
      if (Membro(*c, "tipoConvenio")) l.push_back("Tipo de Convênio: " + Texto(*c, "tipoConvenio"));
      l.push_back("Aderente ao Ambiente Nacional: " + SimNao(Texto(*c, "aderenteAmbienteNacional")));
      l.push_back("Aderente ao Emissor Nacional: " + SimNao(Texto(*c, "aderenteEmissorNacional")));
      if (Membro(*c, "situacaoEmissaoPadraoContribuintesRFB"))
        l.push_back("Situação da Emissão Padrão dos Contribuintes RFB: " +
                    SimNao(Texto(*c, "situacaoEmissaoPadraoContribuintesRFB")));
      l.push_back("Aderente ao MAN: " + SimNao(Texto(*c, "aderenteMAN")));
      if (Membro(*c, "origCad")) l.push_back("orig Cad: " + Texto(*c, "origCad"));
      l.push_back("Permite Aproveitameto de Créditos: " + Texto(*c, "permiteAproveitametoDeCreditos"));
    }
    if (const json* r = Membro(o, "retencoes")) {
      // artigoSexto is a single object with its own history, while the two members read after it
      // are arrays.
      if (const json* a6 = Membro(*r, "artigoSexto"); a6 && a6->is_object()) {
        l.push_back("Habilitado: " + Texto(*a6, "habilitado"));
        LerHistorico(*a6, l);
      }
      if (const json* rm = Membro(*r, "retencoesMunicipais"); rm && rm->is_array())
        for (const json& e : *rm) {
          l.push_back("Descrição: " + Texto(e, "descricao"));
          l.push_back("Data Inicial: " + Texto(e, "dataInicioVigencia"));
          l.push_back("Data Final: " + Texto(e, "dataFimVigencia"));
          // A withholding may list services, each with a history; their lines follow those of the
          // withholding they belong to.
          if (const json* sv = Membro(e, "servicos"); sv && sv->is_array())
            for (const json& s : *sv) {
              l.push_back("Código: " + Texto(s, "codigoCompleto"));
              LerHistorico(s, l);
            }
        }
      if (const json* rt = Membro(*r, "respTrib"); rt && rt->is_array())
        for (const json& e : *rt) {
          l.push_back("Tipo Inscrição: " + Texto(e, "tpInsc"));
          l.push_back("Inscrição: " + Texto(e, "insc"));
          LerHistorico(e, l);
        }
    }
  });
}

void TZUReNFSeProviderPadraoNacional::PrepararObterDANFSE(TNFSeObterDANFSEResponse& R) {
  if (R.ChaveNFSe.empty()) {
    AdicionarMensagem(R.Erros, X118);
    return;
  }
  if (!ChaveAceita(R, R.ChaveNFSe)) return;
  FpPath = "/danfse/" + Segmento(R.ChaveNFSe);
  R.Metodo = TMetodo::tmObterDANFSE;
  R.ArquivoEnvio = FpPath;
  FpMethod = "GET";
}

void TZUReNFSeProviderPadraoNacional::TratarRetornoObterDANFSE(TNFSeObterDANFSEResponse& R) {
  LerRetorno(R, [&] {
    // This matches the exact compact text, without spaces. A not-found answer written in another
    // way goes on to GuardarPDF, which judges it by its status and messages.
    if (R.ArquivoRetorno.find("\"title\":\"Not Found\",\"status\":404") != std::string::npos) {
      AdicionarMensagem(R.Erros, X214);
      return;
    }
    GuardarPDF(R, R.ChaveNFSe);
  });
}

// Turns the exception of NomeDaChave into an X999 message on the response. Since both apply the
// same rule, a key accepted here is not refused later when the PDF file is named.
bool TZUReNFSeProviderPadraoNacional::ChaveAceita(TNFSeWebserviceResponse& R, const std::string& AChave) {
  try {
    NomeDaChave(AChave);
    return true;
  } catch (const EZUReNFSeException& e) {
    AdicionarMensagem(R.Erros, X999, e.what());
    return false;
  }
}

void TZUReNFSeProviderPadraoNacional::GuardarPDF(TNFSeWebserviceResponse& R, const std::string& AChave) {
  // Both conditions are needed: a PDF body under an error status is not stored.
  if (EhPDF(R.ArquivoRetorno) && StatusHttpDeSucesso(FpStatusHttp)) {
    SalvarPDFNfse(NomeDaChave(AChave), R.ArquivoRetorno);
    return;
  }
  try {
    LerMensagensJson(LerJson(R.ArquivoRetorno), R);
  } catch (const std::exception&) {
    // Not JSON either: a gateway's or proxy's page, which names no message of the API.
  }
  // Runs after the attempt to read messages, so the API's own errors take precedence over the
  // generic HTTP one.
  ExigirStatusHttp(R.ArquivoRetorno, R, FpStatusHttp);
  // A successful status with neither a PDF nor an error still ends in X214, so the caller gets
  // either the file or at least one error.
  if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X214);
}

// -- Events and distribution ------------------------------------------------------------------

TVersaoNFSe TZUReNFSeProviderPadraoNacional::VersaoDoEvento(TDateTime dhEvento) const {
  const auto& cfg = FAOwner->Configuracoes();
  const TLinhaCalendario* linha =
      FAOwner->Calendario().Procurar(documento::NFSeNacional, cfg.WebServices().Ambiente(), dhEvento);
  bool ok = false;
  // The ve100 of the last branch is only a filler: ok is still false there, so the version of the
  // settings is returned, as it is when the row's text cannot be converted.
  const TVersaoNFSe versao = linha ? StrToVersaoNFSe(ok, linha->Versao("Evento")) : TVersaoNFSe::ve100;
  return ok ? versao : cfg.Geral().Versao();
}

std::string TZUReNFSeProviderPadraoNacional::GerarPedidoEvento(TpedRegEvento& P) const {
  const auto& cfg = FAOwner->Configuracoes();
  // The version comes from the date of the event and not directly from the settings, and it
  // decides the versao attribute, the description and the shape of a rejection.
  const TVersaoNFSe versao = VersaoDoEvento(P.dhEvento);
  const std::string digitos = DigitosEvento(P.tpEvento);
  // The request's own number stays in ID, which names its file; the published layouts (1.00
  // and 1.01) identify the request by key and type only ("PRE" and 56 digits) and carry no
  // element for the number, so neither goes into the document the API validates.
  P.ID = P.chNFSe + digitos + Sequencia(P.nPedRegEvento);
  const std::string autor = cfg.Geral().Emitente().CNPJ;
  const std::string dh =
      DateTimeToISO(P.dhEvento) + GetUTC(cfg.WebServices().UF(), P.dhEvento, cfg.WebServices().TimeZoneConf());

  TZUReXmlDocument doc("pedRegEvento", ConfigMsgDados().EnviarEvento.xmlns);
  TZUReXmlNode* raiz = doc.Root();
  raiz->SetAttribute("versao", VersaoNFSeToStr(versao));
  TZUReXmlNode* inf = raiz->AddChild("infPedReg");
  inf->SetAttribute("Id", "PRE" + P.chNFSe + digitos);
  // Each call appends a child at the end, so the order of the calls is the order of the elements
  // in the document.
  auto campo = [](TZUReXmlNode* pai, const std::string& nome, const std::string& valor) {
    pai->AddChild(nome)->SetContent(valor);
  };
  campo(inf, "tpAmb", std::to_string(P.tpAmb));
  campo(inf, "verAplic", P.verAplic);
  campo(inf, "dhEvento", dh);
  // The CNPJ setting may also hold a CPF: 14 characters or more are written as CNPJAutor, and the
  // 11 of a CPF as CPFAutor.
  campo(inf, autor.size() >= 14 ? "CNPJAutor" : "CPFAutor", autor);
  campo(inf, "chNFSe", P.chNFSe);
  // The element is named after the event type itself, for example "e101101", and what it holds
  // depends on the switch below.
  TZUReXmlNode* grupo = inf->AddChild(TpEventoNFSeToStr(P.tpEvento));
  campo(grupo, "xDesc", DescricaoEvento(P.tpEvento, versao));
  using E = TtpEvento;
  switch (P.tpEvento) {
    case E::teCancelamento:
    case E::teAnaliseParaCancelamento:
      campo(grupo, "cMotivo", std::to_string(P.cMotivo));
      campo(grupo, "xMotivo", P.xMotivo);
      break;
    case E::teCancelamentoSubstituicao:
      campo(grupo, "cMotivo", std::to_string(P.cMotivo));
      campo(grupo, "xMotivo", P.xMotivo);
      campo(grupo, "chSubstituta", P.chSubstituta);
      break;
    case E::teRejeicaoPrestador:
    case E::teRejeicaoTomador:
    case E::teRejeicaoIntermediario: {
      // Layout 1.00 wraps the motive of a rejection in infRej; 1.01 writes it in the group.
      TZUReXmlNode* rej = versao == TVersaoNFSe::ve100 ? grupo->AddChild("infRej") : grupo;
      campo(rej, "cMotivo", std::to_string(P.cMotivo));
      campo(rej, "xMotivo", P.xMotivo);
      break;
    }
    // The types not listed above, such as the confirmations, carry xDesc alone.
    default: break;
  }
  return std::string(kDeclaracaoUTF8) + raiz->OuterXml();
}

void TZUReNFSeProviderPadraoNacional::PrepararEnviarEvento(TNFSeEnviarEventoResponse& R) {
  TpedRegEvento& p = R.InfEvento.pedRegEvento;
  if (p.chNFSe.empty()) {
    AdicionarMensagem(R.Erros, X004);
    return;
  }
  if (!ChaveAceita(R, p.chNFSe)) return;
  R.ArquivoEnvio = AjustarQuebraDeLinha(ConverterXmlParaUTF8(GerarPedidoEvento(p)), "");
  // Kept for ValidarSchema, which builds the route of the event later from this field.
  FpChave = p.chNFSe;
  // p.ID is filled by GerarPedidoEvento, so saving has to come after that call. The XML is stored
  // here, before ValidarSchema replaces it with JSON.
  R.PathNome = SalvarXmlEvento(p.ID + "-pedRegEvento", R.ArquivoEnvio);
}

// Fills the response from a returned event and stores its XML. Each call overwrites the same
// fields, so a caller reading several events has to copy what it needs between calls.
void TZUReNFSeProviderPadraoNacional::LerEvento(const std::string& AXml, TNFSeWebserviceResponse& R) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(AXml);
  const TZUReXmlNode* inf = ObterFilho(doc.Root(), "infEvento");
  if (!inf) throw EZUReDFeException("Evento sem o grupo infEvento");
  const TZUReXmlAttribute* id = inf->Attributes().Items("Id");
  // A missing Id becomes the empty text, which IdDoEvento refuses by throwing; past this line
  // idEvento has 59 digits.
  R.idEvento = IdDoEvento(id ? id->Content() : std::string());
  // A missing or unreadable sequence gives 0 and does not reject the event.
  R.nSeqEvento = StrToIntDef(Trim(ConteudoFilho(inf, "nSeqEvento")), 0);
  R.Data = LerDataHora(ConteudoFilho(inf, "dhProc"));
  bool ok = false;
  // The type sits right after the 50 digits of the key: six digits such as 101101, to which "e" is
  // added for the conversion.
  R.tpEvento = StrToTpEventoNFSe(ok, "e" + (R.idEvento.size() > 50 ? R.idEvento.substr(50, 6) : std::string()));
  R.idNota = ConteudoFilho(ObterFilho(ObterFilho(inf, "pedRegEvento"), "infPedReg"), "chNFSe");
  // The name is made of digits already checked by IdDoEvento, so the answer cannot put a path into
  // it.
  R.PathNome = SalvarXmlEvento(R.idEvento + "-procEveNFSe", AXml);
}

void TZUReNFSeProviderPadraoNacional::TratarRetornoEnviarEvento(TNFSeEnviarEventoResponse& R) {
  LerRetorno(R, [&] {
    const json o = LerResposta(R.ArquivoRetorno, R, FpStatusHttp);
    R.Data = LerDataHora(Texto(o, "dataHoraProcessamento"));
    // An answer without the event ends here with only the messages already read, while a member
    // that is present but empty gives X211 below.
    if (!Membro(o, "eventoXmlGZipB64")) return;
    TDescompactador d = DescompactadorDaResposta(*FAOwner, R.ArquivoRetorno);
    const std::string xml = Desempacotar(d, Texto(o, "eventoXmlGZipB64"));
    if (xml.empty()) {
      AdicionarMensagem(R.Erros, X211);
      return;
    }
    LerEvento(xml, R);
    // The JSON is replaced by the event's XML only now, because the unpacking bounds above were
    // taken from the size of the original answer.
    R.ArquivoRetorno = xml;
    // Only the plain cancellation sets this; a cancellation by substitution is another type and
    // leaves it false.
    R.SucessoCanc = R.tpEvento == TtpEvento::teCancelamento;
    R.DescSituacao = R.SucessoCanc ? "Nota Cancelada" : "";
  });
}

void TZUReNFSeProviderPadraoNacional::PrepararConsultarEvento(TNFSeConsultarEventoResponse& R) {
  if (R.ChaveNFSe.empty()) {
    AdicionarMensagem(R.Erros, X118);
    return;
  }
  std::string rota = "/nfse/" + Segmento(R.ChaveNFSe) + "/eventos";
  // The scope of the query is kept in FpTipoConsultaEvento: 1 for all the events of the note, 2
  // for one type, 3 for one type and sequence. The answer is read by this number, so no other
  // event query may be prepared in between.
  if (R.nSeqEvento != 0) {
    FpTipoConsultaEvento = 3;
    rota += "/" + DigitosEvento(R.tpEvento) + "/" + Sequencia(R.nSeqEvento);
  } else if (R.tpEvento == TtpEvento::teNenhum) {
    FpTipoConsultaEvento = 1;
  } else {
    FpTipoConsultaEvento = 2;
    rota += "/" + DigitosEvento(R.tpEvento);
  }
  FpPath = rota;
  R.ArquivoEnvio = rota;
  FpMethod = "GET";
}

void TZUReNFSeProviderPadraoNacional::TratarRetornoConsultarEvento(TNFSeConsultarEventoResponse& R) {
  if (R.ArquivoRetorno.empty()) {
    AdicionarMensagem(R.Erros, X201);
    return;
  }
  try {
    const json o = LerResposta(R.ArquivoRetorno, R, FpStatusHttp);
    R.Data = LerDataHora(Texto(o, "dataHoraProcessamento"));
    const json* eventos = Membro(o, "eventos");
    // An answer without a list of events adds no error here; those already read by LerResposta
    // stand.
    if (!eventos || !eventos->is_array()) return;
    TDescompactador d = DescompactadorDaResposta(*FAOwner, R.ArquivoRetorno);
    for (const json& e : *eventos) {
      // The inner handler confines a failure to its event: a broken one adds X803 and the loop
      // goes on to the next.
      try {
        // The summary is added before the event is unpacked, so an event that fails still leaves
        // its key and type in the list.
        TNFSeResumoCollectionItem* item = R.Resumos.New();
        item->ChaveDFe = Texto(e, "chaveAcesso");
        bool ok = false;
        item->TipoDoc = "Evento de " + TpEventoNFSeToDescricao(StrToTpEventoNFSe(ok, "e" + Texto(e, "tipoEvento")));
        std::string b64 = Texto(e, "arquivoXml");
        // The query of one event by type and sequence wraps the packed event in Base64 once more.
        if (FpTipoConsultaEvento == 3) b64 = DecodeBase64(b64);
        const std::string xml = Desempacotar(d, b64);
        if (xml.empty()) {
          AdicionarMensagem(R.Erros, X203);
          return;
        }
        // After the loop the fields LerEvento writes in R belong to the last event read.
        LerEvento(xml, R);
      } catch (const std::exception& ex) {
        AdicionarMensagem(R.Erros, X803, ex.what());
      }
    }
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X803, e.what());
  }
}

void TZUReNFSeProviderPadraoNacional::PrepararConsultarDFe(TNFSeConsultarDFeResponse& R) {
  // With a key the route asks for the events of that note; without one, for the distribution from
  // the given NSU.
  FpPath = R.ChaveNFSe.empty() ? "/DFe/" + std::to_string(R.NSU) : "/NFSe/" + Segmento(R.ChaveNFSe) + "/Eventos";
  FpMethod = "GET";
  R.ArquivoEnvio = FpPath;
}

void TZUReNFSeProviderPadraoNacional::TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& R) {
  // Whatever a malformed answer raises ends here, as X803 with its text: a distribution cycle
  // must see an error of the operation, not an exception out of it.
  LerRetorno(R, [&] {
    const json o = LerResposta(R.ArquivoRetorno, R, FpStatusHttp);
    R.Data = LerDataHora(Texto(o, "DataHoraProcessamento"));
    R.Situacao = Texto(o, "StatusProcessamento");
    // Any other status ends the reading without an error of its own; the caller finds it in
    // R.Situacao.
    if (R.Situacao != "DOCUMENTOS_LOCALIZADOS") return;
    const json* lote = Membro(o, "LoteDFe");
    if (!lote || !lote->is_array()) return;
    TDescompactador d = DescompactadorDaResposta(*FAOwner, R.ArquivoRetorno);
    for (const json& e : *lote) {
      TNFSeResumoCollectionItem* item = R.Resumos.New();
      item->NSU = InteiroDaResposta(Texto(e, "NSU"), kDigitosNSU, "NSU");
      item->ChaveDFe = Texto(e, "ChaveAcesso");
      item->TipoDoc = Texto(e, "TipoDocumento");
      item->TipoEvento = Texto(e, "TipoEvento");
      const std::string xml = Desempacotar(d, Texto(e, "ArquivoXml"));
      if (xml.empty()) {
        AdicionarMensagem(R.Erros, X203);
        // The documents read before the empty one are kept, and the rest of the batch is not read.
        break;
      }
      // Whatever is not marked "NFSE" is read as an event. LerEvento leaves its data in R, so they
      // are copied to the item before the next event overwrites them.
      if (item->TipoDoc != "NFSE") {
        LerEvento(xml, R);
        item->nSeqEvento = R.nSeqEvento;
        item->Data = R.Data;
        item->idEvento = R.idEvento;
        item->tpEvento = R.tpEvento;
        item->idNota = R.idNota;
      } else {
        // The search includes the issuer because a distribution may bring notes of several
        // issuers, whose DPS numbers and series can coincide.
        ArquivarNFSe(xml, nullptr, true);
      }
    }
  });
}

// -- Files ------------------------------------------------------------------------------------

void TZUReNFSeProviderPadraoNacional::ArquivarNFSe(const std::string& AXml, TNFSeWebserviceResponse* R,
                                                   bool PorEmitente) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(AXml);
  const TZUReXmlNode* inf = ObterFilho(doc.Root(), "infNFSe");
  if (!inf) throw EZUReDFeException("NFS-e sem o grupo infNFSe");
  const TZUReXmlNode* dps = ObterFilho(ObterFilho(inf, "DPS"), "infDPS");
  // The note in the list is matched by the number and series of its DPS, not by the NFS-e number.
  const std::string numero = Trim(ConteudoFilho(dps, "nDPS"));
  const std::string serie = Trim(ConteudoFilho(dps, "serie"));
  if (R) {
    // These fields are filled only for a caller that passes its response, which here is the
    // emission.
    R->NumeroNota = NumeroDaResposta(ConteudoFilho(inf, "nNFSe"), kDigitosNumeroNacional, "Número da NFS-e");
    R->Data = LerDataHora(ConteudoFilho(inf, "dhProc"));
  }
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  TNotaFiscal* nota = nullptr;
  if (PorEmitente) {
    const TZUReXmlNode* prest = ObterFilho(dps, "prest");
    std::string emitente = Trim(ConteudoFilho(prest, "CNPJ"));
    // The CPF is looked for only when the provider has no CNPJ.
    if (emitente.empty()) emitente = Trim(ConteudoFilho(prest, "CPF"));
    nota = notas.FindByCnpjCpfSerieRps(emitente, serie, numero);
  } else {
    nota = notas.FindByRps(numero, serie);
  }
  // The result of the search goes on as it is, whether or not a note was found, and the note that
  // CarregarXmlNfse returns is the one saved.
  SalvarXmlNfse(*CarregarXmlNfse(nota, doc.Root()->OuterXml()));
}

}  // namespace tarvo::nfse
