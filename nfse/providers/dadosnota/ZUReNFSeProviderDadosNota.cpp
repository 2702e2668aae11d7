/*
 * Connects the four services to the framework: tables of HTTP operations, and providers that
 * configure themselves, prepare requests and read answers. A prepare method either records an
 * error in R.Erros or leaves the request in R.ArquivoEnvio; the answer is then read from
 * R.ArquivoRetorno. Answers pass through LerRespostaJson, which turns away empty and non-JSON ones
 * and hands the parsed value to a reader. Readers look for the service's error message first and
 * take note data only when there is none. For eISS a token must have been obtained before a batch
 * is prepared.
 */
#include "nfse/providers/dadosnota/ZUReNFSeProviderDadosNota.h"

#include <nlohmann/json.hpp>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/dadosnota/JsonDadosNota.h"
#include "nfse/providers/dadosnota/NFSeR_DadosNota.h"
#include "nfse/providers/dadosnota/NFSeW_DadosNota.h"

namespace tarvo::nfse {

namespace {

// Some of these services close their object with a stray quote and brace ("…"}"} for "…"}}).
std::string FechoDadosNota(const std::string& ARetorno) { return StringReplace(ARetorno, "\"}\"}", "\"}}"); }

// Describes one call. Without ARota the route is left as it is by default; with it the route is
// the fixed text followed by the request message, so "?NumeroRps=" and the message 15 give
// "?NumeroRps=15". This is why the query methods put only the bare number in ArquivoEnvio.
TOperacaoWSNFSe OperacaoDadosNota(TMetodo AMetodo, const char* AMetodoHttp = "POST", const char* ARota = nullptr) {
  TOperacaoWSNFSe o;
  o.Metodo = AMetodo;
  o.MetodoHttp = AMetodoHttp;
  // A query's value goes in the address, percent-encoded: a number never adds a parameter.
  if (ARota) o.Rota = {ValorTextoNFSe(ARota), ValorDeNFSe(TFonteValorNFSe::fvMensagem)};
  return o;
}

// The settings the four services share. Each service function takes a copy and adds its own
// operations and headers, so a change here reaches all four.
TServicoWSNFSe ServicoRestDadosNota() {
  TServicoWSNFSe s;
  s.Envelope = TEnvelopeNFSe::enRest;
  s.MimeType = "application/json";
  s.RespostaVaziaLida = true;
  // JSON travels as UTF-8 (the services read it so).
  s.CorpoUtf8 = true;
  // FechoDadosNota turns an ending such as "ok"}"} into "ok"}}; the JSON parser would refuse the
  // text with the stray quote.
  s.TratamentoRetorno = {&ExcluirDeclaracaoRetornoNFSe, &FechoDadosNota};
  return s;
}

// Searched for as a part of the message, with exactly these capitals.
const char* const kAmbienteTesteDadosNota = "AMBIENTE DE TESTE";

// An answer that is no JSON, as the words of one error: a page's text without its tags.
std::string TextoDaRespostaDadosNota(const std::string& ARetorno) {
  std::string t = Trim(PaginaHtmlComoTextoNFSe(ARetorno));
  // The limit counts bytes, not characters, so the cut is left to CortarUtf8 and not to substr,
  // which could split an accented letter. The ellipsis is added only to a text that was cut.
  if (t.size() > 500) t = std::string(CortarUtf8(t, 500)) + "…";
  return t;
}

// A value of an answer that names a file: its letters and digits only.
std::string NomeSeguroDadosNota(const std::string& ATexto) { return OnlyAlphaNum(ATexto); }

}  // namespace

// The table is built on the first call and kept for the rest of the run, so the reference returned
// stays valid. C++ guarantees that this initialization happens once even when threads arrive
// together.
const TServicoWSNFSe& ServicoBauhaus() {
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    TServicoWSNFSe r = ServicoRestDadosNota();
    // The key goes as it is: the system compares the whole header value.
    r.CabecalhosHttp = {{"Authorization", {ValorDeNFSe(TFonteValorNFSe::fvWSChaveAutoriz)}}};
    // The two queries are GETs that carry their number in the address; the other three use the
    // default POST and no route of their own. The methods listed here are the ones Configuracao
    // puts in Oferecidas, so the two lists have to change together.
    r.Operacoes = {OperacaoDadosNota(M::tmGerar), OperacaoDadosNota(M::tmConsultarNFSePorRps, "GET", "?NumeroRps="),
                   OperacaoDadosNota(M::tmConsultarNFSe, "GET", "?NumeroNfse="),
                   OperacaoDadosNota(M::tmCancelarNFSe), OperacaoDadosNota(M::tmSubstituirNFSe)};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoXTRTecnologia() {
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    TServicoWSNFSe r = ServicoRestDadosNota();
    r.CabecalhosHttp = {{"Authorization", {ValorDeNFSe(TFonteValorNFSe::fvWSChaveAutoriz)}}};
    // Like Bauhaus's list but without a substitution.
    r.Operacoes = {OperacaoDadosNota(M::tmGerar), OperacaoDadosNota(M::tmConsultarNFSePorRps, "GET", "?NumeroRps="),
                   OperacaoDadosNota(M::tmConsultarNFSe, "GET", "?NumeroNfse="),
                   OperacaoDadosNota(M::tmCancelarNFSe)};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoAspec() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r = ServicoRestDadosNota();
    // Issuing is the only operation, and no header is added: the key goes inside the note as
    // tokenRPS.
    r.Operacoes = {OperacaoDadosNota(TMetodo::tmGerar)};
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoeISS() {
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    using F = TFonteValorNFSe;
    TServicoWSNFSe r = ServicoRestDadosNota();
    // Token and batch have different fixed routes, and neither puts the message in the address.
    // The token call declares no Authorization header, since it is the one that obtains the token.
    TOperacaoWSNFSe token = OperacaoDadosNota(M::tmGerarToken);
    token.Rota = {ValorTextoNFSe("/Api/Integracao/Token")};
    TOperacaoWSNFSe lote = OperacaoDadosNota(M::tmRecepcionar);
    lote.Rota = {ValorTextoNFSe("/Api/Importacao/NotaFiscal/Prestador")};
    // fvToken supplies the value after "Bearer "; PrepararEmitir refuses to go on while that token
    // is blank.
    lote.CabecalhosHttp = {{"Authorization", {ValorTextoNFSe("Bearer "), ValorDeNFSe(F::fvToken)}},
                           {"Connection", {ValorTextoNFSe("keep-alive")}},
                           {"Accept", {ValorTextoNFSe("*/*")}}};
    r.Operacoes = {token, lote};
    return r;
  }();
  return s;
}

// -- The base -------------------------------------------------------------------------------------

TZUReNFSeProviderDadosNota::TZUReNFSeProviderDadosNota(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderDadosNota::~TZUReNFSeProviderDadosNota() = default;

// The inherited settings come first and the assignments here replace some of them. The derived
// providers call this method first for the same reason: eISS, for one, changes the ModoEnvio set
// here.
void TZUReNFSeProviderDadosNota::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaNFSe = false;
  // Every format is JSON, the note's included. SalvarXmlCompactado changes FormatoArqNota for one
  // save and relies on JSON being the value to return to.
  for (TFormatoArq* f : {&g.FormatoArqEnvio, &g.FormatoArqRetorno, &g.FormatoArqEnvioSoap, &g.FormatoArqRetornoSoap,
                         &g.FormatoArqRecibo, &g.FormatoArqNota})
    *f = TFormatoArq::tfaJson;
  g.Autenticacao.RequerCertificado = false;
  SetXmlNameSpace("");
  // The messages are JSON, so there is no XML for a schema to validate.
  ConfigSchemas().Validar = false;
}

// The JSON of the note is passed on as it is; eISS needs a separator between notes and adds it in
// its own version.
std::string TZUReNFSeProviderDadosNota::PrepararRpsParaLote(const std::string& xml) { return xml; }

// The writers throw EConvertError when a required integer is missing or invalid. It is turned into
// an X800 error of the response here, so the user sees the field and the value; other exceptions
// pass through.
void TZUReNFSeProviderDadosNota::PrepararEmitir(TNFSeEmiteResponse& R) {
  try {
    TZUReNFSeProviderProprio::PrepararEmitir(R);
  } catch (const EConvertError& e) {
    AdicionarMensagem(R.Erros, X800, e.what());
  }
}

// One note per request, so the note's JSON is the whole message, without a batch around it.
void TZUReNFSeProviderDadosNota::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  R.ArquivoEnvio = Params.Xml;
}

void TZUReNFSeProviderDadosNota::LerRespostaJson(TNFSeWebserviceResponse& R,
                                                 const std::function<void(const nlohmann::json&)>& Ler) {
  // An empty answer is reported as X201 and Ler is not called, so the readers can count on having
  // a parsed value.
  if (Trim(R.ArquivoRetorno).empty()) {
    AdicionarMensagem(R.Erros, X201);
    return;
  }
  LerRetorno(R, [&] {
    // The check above guarantees that something remains after Trim, which the calls to front()
    // need.
    const std::string texto = Trim(R.ArquivoRetorno);
    // A quote is accepted as a beginning because a JSON answer may be a bare string, as the token
    // reader allows. Any other beginning becomes the description of one error.
    if (texto.front() != '{' && texto.front() != '[' && texto.front() != '"') {
      // A proxy's or server's page, or a bare text: the system did not answer in its form.
      R.Erros.New()->Descricao = TextoDaRespostaDadosNota(texto);
      return;
    }
    Ler(TNFSeR_DadosNota::AnalisarJson(texto));
  });
}

// Reads the "Message" object of an answer. Its presence alone makes an error, whatever its code,
// and its absence adds nothing; callers therefore look at R.Erros.Count() right after this call.
void TZUReNFSeProviderDadosNota::LerMensagemJson(const nlohmann::json& J, TNFSeWebserviceResponse& R) {
  using namespace json_dadosnota;
  const nlohmann::json* m = Objeto(J, "Message");
  if (!m) return;
  std::string detalhe;
  // Each detail is put in front of the earlier ones, so the order is reversed: the details a and b
  // give "b", a carriage return, "a" and a last carriage return, which TrimRight removes below. An
  // element that is no string is written as JSON.
  if (const nlohmann::json* d = Membro(*m, "DetailError"); d && d->is_array())
    for (const nlohmann::json& t : *d) detalhe = (t.is_string() ? t.get<std::string>() : t.dump()) + "\r" + detalhe;
  const std::string codigo = Texto(*m, "Code");
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  // Takes up to three characters after the first five: "ABCDE123" gives "123". The length test
  // keeps substr from throwing on a shorter code, which gives an empty one.
  e.Codigo = codigo.size() > 5 ? Trim(codigo.substr(5, 3)) : std::string();
  // TrimRight removes the separator left at the end when "MessageDev" is empty.
  e.Descricao = TrimRight(Texto(*m, "Message") + "\r" + Texto(*m, "MessageDev"));
  e.Correcao = TrimRight(Texto(*m, "Detail") + "\r" + Texto(*m, "DetailDev") + "\r" + detalhe);
}

// An answer of the test environment looks like an issue but is none. The number is emptied and an
// X999 error added, so that the note is not taken for an issued one; any other message leaves R
// untouched.
void TZUReNFSeProviderDadosNota::AvisarAmbienteDeTeste(TNFSeEmiteResponse& R, const std::string& AMensagem) {
  if (AMensagem.find(kAmbienteTesteDadosNota) == std::string::npos) return;
  R.NumeroNota.clear();
  R.DescSituacao = "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.";
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  e.Codigo = "X999";
  e.Descricao = AMensagem;
  e.Correcao = "ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM PRODUÇÃO DO CNPJ DO EMISSOR";
}

void TZUReNFSeProviderDadosNota::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  using namespace json_dadosnota;
  LerRespostaJson(R, [&](const nlohmann::json& j) {
    LerMensagemJson(j, R);
    // With an error recorded, the note's data is not read, so NumeroNota is not filled from a
    // rejected answer.
    if (R.Erros.Count() > 0) return;
    const nlohmann::json* d = Objeto(j, "DadosNfse");
    if (d) R.NumeroNota = Texto(*d, "Numero");
    // An answer that names no error and no note (an error body of another shape) is no issue.
    if (Trim(R.NumeroNota).empty()) {
      // The answer itself, without tags and shortened, becomes the description, as no field with
      // an explanation is known in this case.
      R.Erros.New()->Descricao = TextoDaRespostaDadosNota(R.ArquivoRetorno);
      return;
    }
    // Has to come after the check of the number: it empties NumeroNota, and the check would then
    // add a second error for the same answer.
    AvisarAmbienteDeTeste(R, Texto(*d, "Mensagem"));
  });
}

// -- Queries ---------------------------------------------------------------------------------------

void TZUReNFSeProviderDadosNota::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The number is the end of the address, so an empty one would send a query that names no RPS.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  // The number exactly as typed: the route carries it.
  R.ArquivoEnvio = R.NumeroRps;
}

void TZUReNFSeProviderDadosNota::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRespostaJson(R, [&](const nlohmann::json& j) { LerNotaConsultada(j, R); });
}

void TZUReNFSeProviderDadosNota::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // Set before the check, so a refused request carries the method too.
  R.Metodo = TMetodo::tmConsultarNFSe;
  // Only the first number is used: this query asks for one note, and the message is that number
  // alone.
  if (R.InfConsultaNFSe.NumeroIniNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  R.ArquivoEnvio = R.InfConsultaNFSe.NumeroIniNFSe;
}

void TZUReNFSeProviderDadosNota::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // LerRespostaJson has the same test, but the return below skips it when the document was not
  // asked for; without this one an empty answer would then pass without an error.
  if (Trim(R.ArquivoRetorno).empty()) {
    AdicionarMensagem(R.Erros, X201);
    return;
  }
  // The note comes back as JSON only when it was asked for as the document.
  if (R.InfConsultaNFSe.tpRetorno != TtpRetorno::trXml) return;
  LerRespostaJson(R, [&](const nlohmann::json& j) { LerNotaConsultada(j, R); });
}

// Shared by both queries. It copies the note's data into R, attaches the answer to the matching
// note of the component and, where the provider uses it, saves the compressed XML. That last step
// comes at the end because it builds a file name from NumeroNota, SerieNota and Data, filled here.
void TZUReNFSeProviderDadosNota::LerNotaConsultada(const nlohmann::json& J, TNFSeWebserviceResponse& R) {
  using namespace json_dadosnota;
  LerMensagemJson(J, R);
  if (R.Erros.Count() > 0) return;
  const nlohmann::json* d = Objeto(J, "DadosNfse");
  if (!d) {
    AdicionarMensagem(R.Erros, X203);
    return;
  }
  // The "Rps" object may be missing; number and series are then left empty and the note is looked
  // up by its own number.
  const nlohmann::json* rps = Objeto(*d, "Rps");
  const std::string numeroRps = rps ? Texto(*rps, "Numero") : std::string();
  R.NumeroNota = Texto(*d, "NumeroNfse");
  R.SerieNota = rps ? Texto(*rps, "Serie") : std::string();
  R.Data = DataIso(Texto(*d, "DataEmissao"));
  // The link arrives with its ampersands escaped as in XML; left so, the parameters after the
  // first would have wrong names.
  R.Link = StringReplace(Texto(*d, "LinkNfse"), "&amp;", "&");
  R.Protocolo = Texto(*d, "CodigoValidacao");
  R.Situacao = Texto(*d, "SituacaoNfse");
  // No lot is read from the answer: this field takes the RPS number.
  R.NumeroLote = numeroRps;
  // Only "2" means cancelled. Any other value, an empty one included, is described as "Normal",
  // and the cancellation date is then not read.
  if (R.Situacao == "2") {
    R.DescSituacao = "Cancelada";
    if (const nlohmann::json* c = Objeto(*d, "Cancelamento")) R.DataCanc = DataIso(Texto(*c, "Data"));
  } else {
    R.DescSituacao = "Normal";
  }
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  // The RPS number has priority because a note loaded for issuing may not know its NFS-e number
  // yet.
  TNotaFiscal* nota = !numeroRps.empty() ? notas.FindByRps(numeroRps) : notas.FindByNFSe(R.NumeroNota);
  // The note is saved only when CarregarXmlNfse returns one.
  if (TNotaFiscal* carregada = CarregarXmlNfse(nota, R.ArquivoRetorno, R)) SalvarXmlNfse(*carregada);
  if (FLerXmlCompactado) {
    const std::string compactado = Texto(*d, "XmlCompactado");
    if (!Trim(compactado).empty()) SalvarXmlCompactado(compactado, R);
  }
}

void TZUReNFSeProviderDadosNota::SalvarXmlCompactado(const std::string& ABase64, TNFSeWebserviceResponse& R) {
  const TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  std::string nome;
  // Two ways to name the file: the long name is composed from state, CNPJ, date and number, the
  // short one is number followed by series, so "15" and "A" give "15A".
  if (cfg.Arquivos().NomeLongoNFSe()) {
    long long numero = 0;
    // A number that is no integer counts as 0 in the long name.
    if (!json_dadosnota::Inteiro(R.NumeroNota, numero)) numero = 0;
    // The first two of the seven digits of an IBGE city code are the state: 3550308 / 100000 is
    // 35.
    const int uf = cfg.Geral().CodigoMunicipio() / 100000;
    nome = GerarNomeNFSe(uf, OnlyNumbers(cfg.Geral().Emitente().CNPJ), 56, R.Data, numero);
  } else {
    nome = R.NumeroNota + R.SerieNota;
  }
  // The name comes from the answer: only its letters and digits reach the path.
  nome = NomeSeguroDadosNota(nome);
  // Nothing usable was left for a name, so the content is not even decoded.
  if (nome.empty()) {
    AdicionarMensagem(R.Erros, X803, "a NFS-e compactada veio sem número que lhe dê o nome do arquivo.");
    return;
  }
  // The failure comes back as an empty optional, not as an exception, so it is reported apart from
  // the decompression errors below.
  const std::optional<std::string> pacote = TryDecodeBase64(Trim(ABase64));
  if (!pacote) {
    AdicionarMensagem(R.Erros, X803, "o XmlCompactado da resposta não é Base64.");
    return;
  }
  std::string xml;
  try {
    const TDownloadConf& limites = cfg.Arquivos().DownloadDFe();
    // The decompressor is built from the download limits configured and the size of the answer
    // received.
    TDescompactador d = DescompactadorDaResposta(limites, R.ArquivoRetorno.size());
    xml = d.Descompactar(*pacote);
  } catch (const std::exception& e) {
    // A damaged or refused package becomes an X803 error of the response; the note data read
    // before it stays in R.
    AdicionarMensagem(R.Erros, X803, std::string("o XmlCompactado da resposta não pôde ser descompactado: ") + e.what());
    return;
  }
  // Only the ComplNfse element goes on. A package that lacks it gives an empty text and is
  // reported as X203.
  xml = RemoverIdentacao(ObterConteudoTag(EnsureUtf8(xml), "ComplNfse", true, true));
  if (xml.empty()) {
    AdicionarMensagem(R.Erros, X203);
    return;
  }
  TZUReXmlDocument doc;
  doc.LoadFromXml(xml);
  ConfigGeral().FormatoArqNota = TFormatoArq::tfaXml;
  // This one document is XML while the provider's notes are JSON, so the format is switched just
  // for the save. The destructor puts JSON back even when SalvarArquivoNfse throws; otherwise
  // later notes would be handled as XML.
  struct TVoltarJson {
    TConfigGeral& G;
    ~TVoltarJson() { G.FormatoArqNota = TFormatoArq::tfaJson; }
  } voltar{ConfigGeral()};
  SalvarArquivoNfse(nome, xml);
}

// -- Cancellation and substitution ---------------------------------------------------------------

std::string TZUReNFSeProviderDadosNota::MensagemCancelamento(const TInfCancelamento& I, bool ASubstituicao) const {
  // Expects numbers already checked: PrepararCancelarNFSe tests NumeroNFSe and
  // PrepararSubstituirNFSe tests NumeroNFSeSubst before calling, so the results of those
  // conversions are not examined again.
  long long numero = 0, substituta = 0, inscricao = 0;
  json_dadosnota::Inteiro(I.NumeroNFSe, numero);
  json_dadosnota::Inteiro(I.NumeroNFSeSubst, substituta);
  json_dadosnota::Inteiro(OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().InscMun), inscricao);
  nlohmann::ordered_json d;
  d["Numero"] = numero;
  // Written only for a substitution, and at this point because the object keeps the order of
  // insertion.
  if (ASubstituicao) d["Substituta"] = substituta;
  d["Cancelamento"] = {{"Motivo", I.MotCancelamento}};
  d["Prestador"] = {{"InscricaoMunicipal", inscricao}};
  nlohmann::ordered_json raiz;
  raiz["DadosNota"] = std::move(d);
  return json_dadosnota::Escrever(raiz);
}

// Checks one thing at a time and stops at the first error, so ArquivoEnvio is filled only for a
// complete request.
void TZUReNFSeProviderDadosNota::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& i = R.InfCancelamento;
  long long numero = 0;
  if (i.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Converted just to test it, since the message takes the number as an integer. The error code is
  // the one for a missing number, and Correcao tells the cases apart by quoting the text.
  if (!json_dadosnota::Inteiro(i.NumeroNFSe, numero)) {
    AdicionarMensagem(R.Erros, X108)->Correcao = "O número \"" + i.NumeroNFSe + "\" não é um número inteiro.";
    return;
  }
  if (i.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  R.ArquivoEnvio = MensagemCancelamento(i, false);
}

void TZUReNFSeProviderDadosNota::PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  // The number and the reason were checked by the cancellation request the substitution
  // carries, prepared before it.
  const TInfCancelamento& i = R.InfCancelamento;
  long long substituta = 0;
  // Missing and non-numeric substitutes are both reported as X135.
  if (i.NumeroNFSeSubst.empty() || !json_dadosnota::Inteiro(i.NumeroNFSeSubst, substituta)) {
    AdicionarMensagem(R.Erros, X135);
    return;
  }
  R.ArquivoEnvio = MensagemCancelamento(i, true);
}

// Cancellation and substitution are answered in the same form, so both come here. The operation
// counts as done only when there is no error message and a "DadosNfse" object is present.
void TZUReNFSeProviderDadosNota::LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) {
  using namespace json_dadosnota;
  LerRespostaJson(R, [&](const nlohmann::json& j) {
    LerMensagemJson(j, R);
    if (R.Erros.Count() > 0) return;
    const nlohmann::json* d = Objeto(j, "DadosNfse");
    if (!d) {
      // The code says that the expected data did not come; the answer's own words go along in
      // Correcao.
      AdicionarMensagem(R.Erros, X209)->Correcao = TextoDaRespostaDadosNota(R.ArquivoRetorno);
      return;
    }
    R.NumeroNota = Texto(*d, "Numero");
    R.DataCanc = DataIso(Texto(*d, "DataCancelamento"));
  });
}

void TZUReNFSeProviderDadosNota::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) { LerRetornoCancelamento(R); }
void TZUReNFSeProviderDadosNota::TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  LerRetornoCancelamento(R);
}

// -- Bauhaus ---------------------------------------------------------------------------------------

TZUReNFSeProviderBauhaus::TZUReNFSeProviderBauhaus(TZUReNFSeX* AOwner) : TZUReNFSeProviderDadosNota(AOwner) {
  // Bauhaus's answers may bring the note compressed; this flag makes LerNotaConsultada save it.
  FLerXmlCompactado = true;
}
TZUReNFSeProviderBauhaus::~TZUReNFSeProviderBauhaus() = default;

void TZUReNFSeProviderBauhaus::Configuracao() {
  TZUReNFSeProviderDadosNota::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.Autenticacao.RequerChaveAutorizacao = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  // Assigned from right to left, so the five flags all become true.
  d.EnviarUnitario = d.ConsultarRps = d.ConsultarNfse = d.CancelarNfse = d.SubstituirNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar, M::tmConsultarNFSePorRps, M::tmConsultarNFSe, M::tmCancelarNFSe, M::tmSubstituirNFSe};
}

// -- XTRTecnologia ---------------------------------------------------------------------------------

namespace {

// One entry links a taxation type to its code, and the same table serves both directions.
struct TCodigoTributacaoXTR {
  TTipoTributacaoRPS Tipo;
  const char* Codigo;
};
// Types and codes each appear once, so converting to text and back returns the same type. The
// other types have no code here.
const TCodigoTributacaoXTR kTributacaoXTR[] = {{TTipoTributacaoRPS::ttTribnoMun, "1"},
                                               {TTipoTributacaoRPS::ttTribforaMun, "2"},
                                               {TTipoTributacaoRPS::ttTribnoMunIsento, "3"},
                                               {TTipoTributacaoRPS::ttTribforaMunIsento, "4"}};

}  // namespace

TZUReNFSeProviderXTRTecnologia::TZUReNFSeProviderXTRTecnologia(TZUReNFSeX* AOwner)
    : TZUReNFSeProviderDadosNota(AOwner) {
}
TZUReNFSeProviderXTRTecnologia::~TZUReNFSeProviderXTRTecnologia() = default;

void TZUReNFSeProviderXTRTecnologia::Configuracao() {
  TZUReNFSeProviderDadosNota::Configuracao();
  TConfigGeral& g = ConfigGeral();
  // The note goes with its list of items, which is why detailed services and more than one service
  // are both allowed.
  g.DetalharServico = true;
  g.Autenticacao.RequerChaveAcesso = true;
  g.ServicosDisponibilizados.EnviarUnitario = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar, M::tmConsultarNFSePorRps, M::tmConsultarNFSe, M::tmCancelarNFSe};
}

std::string TZUReNFSeProviderXTRTecnologia::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) {
  for (const auto& c : kTributacaoXTR)
    if (c.Tipo == t) return c.Codigo;
  // Type without a code: the writer then sends "modalidade" as an empty text.
  return {};
}

// The caller has to look at ok: an unknown code also returns ttTribnoMun, the same value as code
// "1".
TTipoTributacaoRPS TZUReNFSeProviderXTRTecnologia::StrToTipoTributacaoRPS(bool& ok, const std::string& s) {
  for (const auto& c : kTributacaoXTR)
    if (SameText(c.Codigo, s)) {
      ok = true;
      return c.Tipo;
    }
  ok = false;
  return TTipoTributacaoRPS::ttTribnoMun;
}

// This service signals an error by a lower-case "message" member at the top level, and its
// presence is enough, even when empty. Its text becomes the code, and "dados" the description.
void TZUReNFSeProviderXTRTecnologia::LerMensagemJson(const nlohmann::json& J, TNFSeWebserviceResponse& R) {
  using namespace json_dadosnota;
  if (!Membro(J, "message")) return;
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  e.Codigo = Trim(Texto(J, "message"));
  e.Descricao = Trim(Texto(J, "dados"));
}

// -- Aspec -----------------------------------------------------------------------------------------

TZUReNFSeProviderAspec::TZUReNFSeProviderAspec(TZUReNFSeX* AOwner) : TZUReNFSeProviderDadosNota(AOwner) {
}
TZUReNFSeProviderAspec::~TZUReNFSeProviderAspec() = default;

void TZUReNFSeProviderAspec::Configuracao() {
  TZUReNFSeProviderDadosNota::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.Autenticacao.RequerChaveAutorizacao = true;
  g.ServicosDisponibilizados.EnviarUnitario = true;
  // Issuing is the only method offered, as in the table of ServicoAspec.
  g.Oferecidas = {TMetodo::tmGerar};
}

// The shape of the answer decides: an array is a rejection, an object may be an issued note. In
// both cases the method ends with either a note number or at least one error.
void TZUReNFSeProviderAspec::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  using namespace json_dadosnota;
  LerRespostaJson(R, [&](const nlohmann::json& j) {
    if (j.is_array()) {
      // A rejection: the objects of the array, each with its "msg".
      for (const nlohmann::json& o : j) {
        const std::string msg = Trim(Texto(o, "msg"));
        // An object without "msg" is shown whole as JSON, so that its content is not lost.
        R.Erros.New()->Descricao = msg.empty() ? o.dump() : msg;
      }
      // An empty array named no reason; it is still a rejection and must leave an error.
      if (R.Erros.Count() == 0) R.Erros.New()->Descricao = TextoDaRespostaDadosNota(R.ArquivoRetorno);
      return;
    }
    LerMensagemJson(j, R);
    if (R.Erros.Count() > 0) return;
    R.NumeroNota = Texto(j, "numeroNFSe");
    R.CodigoVerificacao = Texto(j, "codigoVerificacao");
    const std::string msg = Texto(j, "msg");
    // May empty the number just read and add its own error, which is why the check below first
    // asks that no error exists.
    AvisarAmbienteDeTeste(R, msg);
    // An object without the note's number is no issue, whatever else it says.
    if (R.Erros.Count() == 0 && Trim(R.NumeroNota).empty())
      R.Erros.New()->Descricao = msg.empty() ? TextoDaRespostaDadosNota(R.ArquivoRetorno) : msg;
  });
}

// -- eISS ------------------------------------------------------------------------------------------

TZUReNFSeProvidereISS::TZUReNFSeProvidereISS(TZUReNFSeX* AOwner) : TZUReNFSeProviderDadosNota(AOwner) {
}
TZUReNFSeProvidereISS::~TZUReNFSeProvidereISS() = default;

// Unlike the others, this provider sends a batch and fetches a token, so it replaces the unit mode
// set by the base and enables those two services.
void TZUReNFSeProvidereISS::Configuracao() {
  TZUReNFSeProviderDadosNota::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.Autenticacao.RequerChaveAcesso = true;
  g.ServicosDisponibilizados.EnviarLoteAssincrono = true;
  g.ServicosDisponibilizados.GerarToken = true;
  g.Oferecidas = {TMetodo::tmRecepcionar, TMetodo::tmGerarToken};
}

// Ends each note with a comma so that the texts can simply be joined; GerarMsgDadosEmitir removes
// the last one.
std::string TZUReNFSeProvidereISS::PrepararRpsParaLote(const std::string& xml) { return xml + ","; }

// The order of calls matters: GerarToken has to succeed first, because the batch's Authorization
// header takes its value from that response.
void TZUReNFSeProvidereISS::PrepararEmitir(TNFSeEmiteResponse& R) {
  // Without a token the import route would be called with an empty bearer: refused here.
  if (Trim(GerarTokenResponse().Token).empty()) {
    AdicionarMensagem(R.Erros, X213)->Correcao = "Obtenha o token com GerarToken antes de enviar o lote.";
    return;
  }
  TZUReNFSeProviderDadosNota::PrepararEmitir(R);
}

void TZUReNFSeProvidereISS::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  std::string notas = Params.Xml;
  // JSON allows no comma after the last element: {a},{b}, becomes {a},{b} before the brackets are
  // added.
  if (!notas.empty() && notas.back() == ',') notas.pop_back();
  std::string lote = "{\"Notas\":[" + notas + "]}";
  // Removes real line ends between the parts. Breaks inside a text are written by JSON as escape
  // sequences, so they are not touched.
  if (!Trim(lote).empty()) lote = StringReplace(StringReplace(lote, "\r", ""), "\n", "");
  // The characters are converted before encoding, because Base64 fixes the bytes the service will
  // decode. From here on ArquivoEnvio holds Base64 and no longer readable JSON.
  R.ArquivoEnvio = EncodeBase64(Utf8ToWin1252(lote));
}

// A blank or missing "message" is no error here, and the service gives no code, so X999 stands for
// it.
void TZUReNFSeProvidereISS::LerMensagemJson(const nlohmann::json& J, TNFSeWebserviceResponse& R) {
  const std::string m = Trim(json_dadosnota::Texto(J, "message"));
  if (m.empty()) return;
  AdicionarMensagem(R.Erros, X999, m);
}

// Only errors are taken from the answer; no note number is read from this route.
void TZUReNFSeProvidereISS::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaJson(R, [&](const nlohmann::json& j) { LerMensagemJson(j, R); });
}

void TZUReNFSeProvidereISS::PrepararGerarToken(TNFSeGerarTokenResponse& R) {
  const TGeralConfNFSe& g = FAOwner->Configuracoes().Geral();
  // The previous token is dropped before the request, so after a failure PrepararEmitir finds none
  // and does not send a batch with an old one.
  R.Token.clear();
  R.DataExpiracao = 0;
  // Written by the JSON library: a quote or a backslash of a key stays inside its string.
  nlohmann::ordered_json o;
  o["AccessKey"] = g.Emitente().WSChaveAcesso;
  o["Documento"] = g.Emitente().CNPJ;
  o["CodigoCidade"] = std::to_string(g.CodigoMunicipio());
  R.ArquivoEnvio = json_dadosnota::Escrever(o);
}

void TZUReNFSeProvidereISS::TratarRetornoGerarToken(TNFSeGerarTokenResponse& R) {
  using namespace json_dadosnota;
  LerRespostaJson(R, [&](const nlohmann::json& j) {
    LerMensagemJson(j, R);
    if (R.Erros.Count() > 0) return;
    std::string token;
    // The token may be the whole answer as a JSON string; otherwise the names below are tried in
    // order and the first that gives a text wins.
    if (j.is_string()) token = j.get<std::string>();
    for (const char* nome : {"token", "Token", "access_token", "AccessToken"})
      if (token.empty()) token = Texto(j, nome);
    token = Trim(token);
    bool valido = !token.empty();
    // The token goes into an HTTP header, so only the visible ASCII characters 0x21 to 0x7E are
    // accepted: a space or line break inside it would change the header. The cast gives bytes
    // above 0x7F their true value where char is signed.
    for (char c : token)
      if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) valido = false;
    // A refused token is not stored: R.Token keeps the empty value set by PrepararGerarToken, and
    // X213 reports it.
    if (valido) R.Token = token;
    else AdicionarMensagem(R.Erros, X213);
  });
}

}  // namespace tarvo::nfse
