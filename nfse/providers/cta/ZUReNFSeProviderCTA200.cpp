/*
 * Sends batches of RPS to CTA and cancels its notes, the two operations it offers. Each request
 * carries a ChaveSeguranca computed from the issuer's CNPJ, the access key and the moment of
 * sending, and the same moment is written in the request. An answer first passes through the chain
 * of treatments in ServicoCTA200, which brings pages, JSON and plain text to one XML shape for
 * messages. LerMensagensRetorno then collects the errors, which decide success, and the notes
 * returned are matched to those in memory, loaded through the reader and saved.
 */
#include "nfse/providers/cta/ZUReNFSeProviderCTA200.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/cta/NFSeR_CTA200.h"
#include "nfse/providers/cta/NFSeW_CTA200.h"

namespace tarvo::nfse {

namespace {

using ECTA = TElementoXml;
using TTCTA = TTipoTributacaoRPS;

// Writing takes a value's last row, reading a code's first: "2" reads as exempt in the
// municipality, "3" as suspended in it.
constexpr TCodigoNFSe<TTCTA> kTipoTributacaoCTA200[] = {
    {TTCTA::ttTribnoMun, "0"},           {TTCTA::ttTribforaMun, "1"},        {TTCTA::ttTribnoMunIsento, "2"},
    {TTCTA::ttTribforaMunIsento, "2"},   {TTCTA::ttTribnoMunImune, "2"},     {TTCTA::ttTribforaMunImune, "2"},
    {TTCTA::ttTribnoMunSuspensa, "3"},   {TTCTA::ttTribforaMunSuspensa, "3"}, {TTCTA::ttSimplesNacional, "4"},
    {TTCTA::ttRetidonoMun, "5"},
};

// The requests' bytes are Windows-1252 (the form's part says Cp1252), and so says their
// declaration: a UTF-8 one over those bytes would make every accented letter unreadable to a
// parser that trusts it.
constexpr const char* kDeclaracaoCTA200 = R"(<?xml version="1.0" encoding="windows-1252"?>)";

// The raw digest of the text's Windows-1252 bytes.
std::string DigestCTA200(const std::string& ATexto, const EVP_MD* AAlgoritmo) {
  // The digest depends on the bytes, and these must be the ones of the encoding the request
  // declares: "é" is one byte in Windows-1252 (E9) but two in UTF-8 (C3 A9), which would give a
  // different key.
  const std::string bytes = Utf8ToWin1252(ATexto);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  // EVP_Digest returns 1 on success and sets tamanho to the bytes used: 32 for SHA-256, 20 for
  // SHA-1.
  if (EVP_Digest(bytes.data(), bytes.size(), md, &tamanho, AAlgoritmo, nullptr) != 1)
    throw EZUReDFeException("Falha ao calcular a ChaveSeguranca do provedor CTA");
  // The length is passed explicitly because a digest may contain zero bytes, at which a C string
  // would end.
  return std::string(reinterpret_cast<const char*>(md), tamanho);
}

// A missing or null member gives an empty text, so the caller can go on to the next name. A string
// gives its content without quotes, any other value its JSON form: 404 becomes "404".
std::string MembroJsonCTA200(const nlohmann::json& o, const char* nome) {
  const auto m = o.find(nome);
  if (m == o.end() || m->is_null()) return {};
  return Trim(m->is_string() ? m->get<std::string>() : m->dump());
}

// The tag names the element in which the operation's answer is expected; the remaining fields keep
// their defaults.
TOperacaoWSNFSe OperacaoCTA200(TMetodo AMetodo, const char* ATag) {
  TOperacaoWSNFSe o;
  o.Metodo = AMetodo;
  o.TagsRetorno = {ATag};
  return o;
}

}  // namespace

// Resolution is one second and there is no zone. The caller keeps the result, because the key and
// DataEmissao need the identical text.
std::string MomentoCTA200(TDateTime AMomento) { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", AMomento); }

// The batch's key is the Base64 of the digest's hexadecimal text, not of its bytes: 32 bytes of
// SHA-256 become 64 lowercase digits, and those 88 Base64 characters. The three parts are joined
// without a separator, in this order.
std::string ChaveSegurancaLoteCTA200(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                     const std::string& AMomento) {
  static constexpr char kHexa[] = "0123456789abcdef";
  std::string hexa;
  // Iterating as unsigned char keeps the shift and the index non-negative: the byte AF gives index
  // 10 and then 15, so "af".
  for (unsigned char c : DigestCTA200(ACNPJ + AChaveAcesso + AMomento, EVP_sha256())) {
    hexa += kHexa[c >> 4];
    hexa += kHexa[c & 0x0F];
  }
  return EncodeBase64(hexa);
}

// The cancellation takes the same three parts but SHA-1, and encodes the 20 raw bytes directly
// into 28 characters. The two key functions are therefore not interchangeable.
std::string ChaveSegurancaCancelamentoCTA200(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                             const std::string& AMomento) {
  return EncodeBase64(DigestCTA200(ACNPJ + AChaveAcesso + AMomento, EVP_sha1()));
}

// Turns an answer that is not XML into a document with one message, in the form
// LerMensagensRetorno reads. Blank text and XML are returned as they came.
std::string TextoComoMensagemCTA200(const std::string& ARetorno) {
  const std::string texto = Trim(ARetorno);
  if (texto.empty()) return ARetorno;
  std::string mensagem;
  if (texto.front() == '{' || texto.front() == '[') {
    // With exceptions turned off, invalid JSON yields a discarded value; the text then falls
    // through to the plain-text case below.
    const nlohmann::json j = nlohmann::json::parse(texto, nullptr, false);
    // The first of these names with a non-empty value wins: {"error":"denied","message":"try
    // later"} gives "denied", since "error" is tried before "message".
    if (!j.is_discarded() && j.is_object())
      for (const char* nome : {"error_description", "error", "message", "mensagem"})
        if (mensagem.empty()) mensagem = MembroJsonCTA200(j, nome);
    // Valid JSON without a known member, or an array, is reported whole, so the user still sees
    // what came back.
    if (!j.is_discarded() && mensagem.empty()) mensagem = texto;
  }
  if (mensagem.empty()) {
    if (TextoEhXml(texto)) return ARetorno;
    mensagem = texto;
  }
  return ECTA("a").Xml(ECTA("mensagem").Xml(ECTA("codigo").Texto("") + ECTA("Mensagem").Texto(mensagem) +
                                           ECTA("Correcao").Texto("")));
}

const TServicoWSNFSe& ServicoCTA200() {
  // Built once, on the first call. It has to outlive the providers, because Configuracao hands
  // over its address and not a copy.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enMulti2;
    r.Operacoes = {OperacaoCTA200(TMetodo::tmRecepcionar, "Informacoes"),
                   OperacaoCTA200(TMetodo::tmCancelarNFSe, "GerarNfseResposta")};
    // The bytes as their declaration says, a page as its words, one layer of escaping undone;
    // what is then no XML becomes the one message, and a bare "&" the decoding left is escaped
    // again, so the answer parses.
    r.TratamentoRetorno = {&TextoNoEncodingDeclaradoNFSe, &PaginaHtmlComoTextoNFSe,  &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao,         &RemoverCaracteresDesnecessarios,
                           &TextoComoMensagemCTA200,      &EscaparEComercialSoltoNFSe, &RetornoAparadoNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderCTA200::~TZUReNFSeProviderCTA200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderCTA200::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderCTA200>(AOwner);
}

void TZUReNFSeProviderCTA200::Configuracao() {
  // The base's settings come first, so that the ones below override them.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.DetalharServico = true;
  g.ConsultaLote = false;
  g.ConsultaNFSe = false;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerChaveAcesso = true;
  // Clears what the base may have enabled; only the two services switched on next remain.
  g.ServicosDisponibilizados = {};
  g.ServicosDisponibilizados.EnviarLoteAssincrono = g.ServicosDisponibilizados.CancelarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = g.Particularidades.PermiteMaisDeUmServico = true;
  g.Oferecidas = {TMetodo::tmRecepcionar, TMetodo::tmCancelarNFSe};
  TConfigWebServices& w = ConfigWebServices();
  w.VersaoDados = w.VersaoAtrib = "2.00";
  w.AtribVerLote = "versao";
  SetXmlNameSpace("");
  TConfigMsgDados& m = ConfigMsgDados();
  m.XmlRps.InfElemento = m.XmlRps.DocElemento = "Rps";
  m.LoteRps.InfElemento = m.LoteRps.DocElemento = "RpsNfse";
  m.CancelarNFSe.InfElemento = m.CancelarNFSe.DocElemento = "CancelaNfse";
  // With schema validation off, the limit of five items is enforced by PrepararEmitir.
  ConfigSchemas().Validar = false;
  SetServicoWS(&ServicoCTA200());
}

// -- Codes ---------------------------------------------------------------------------------------

std::string TZUReNFSeProviderCTA200::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) {
  return CodigoDaTabelaNFSe<TTCTA>(t, kTipoTributacaoCTA200);
}

// Several types share a code, so a round trip can change the type: ttTribforaMunIsento is written
// as "2" and comes back as ttTribnoMunIsento.
TTipoTributacaoRPS TZUReNFSeProviderCTA200::StrToTipoTributacaoRPS(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TTCTA>(ok, s, kTipoTributacaoCTA200);
}

// The element's numbering differs from the configuration's: environment code 1 is sent as "2", any
// other as "1".
std::string TZUReNFSeProviderCTA200::Producao() const {
  return Owner()->Configuracoes().WebServices().AmbienteCodigo() == 1 ? "2" : "1";
}

// -- Requests ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderCTA200::GerarIdLote(const std::string& NumeroLote) {
  // Without a configured identifier the batch gets no such attribute.
  if (ConfigGeral().Identificador.empty()) return {};
  return AtributoXml(ConfigGeral().Identificador, NumeroLote);
}

std::string TZUReNFSeProviderCTA200::PrepararRpsParaLote(const std::string& xml) { return ComRaizSemAtributos(xml, "Rps"); }

// Refuses a note the writer would cut short: one with six items would otherwise go out with five.
// The loop goes through the whole list before stopping, so a single attempt reports each note over
// the limit.
void TZUReNFSeProviderCTA200::PrepararEmitir(TNFSeEmiteResponse& R) {
  const TNotasFiscais& notas = Owner()->NotasFiscais();
  for (int i = 0; i < notas.Count(); ++i) {
    const TNFSe& n = notas.Items(i)->NFSe();
    const int itens = n.Servico.ItemServico.Count();
    if (itens > TNFSeW_CTA200::kMaxServicos)
      AdicionarMensagem(R.Erros, X800,
                        "o RPS " + n.IdentificacaoRps.Numero + " tem " + std::to_string(itens) +
                            " itens de serviço e o leiaute do provedor aceita no máximo " +
                            std::to_string(TNFSeW_CTA200::kMaxServicos) + "; nenhum item é deixado de fora.");
  }
  // Nothing is generated once an error is recorded, so one note over the limit holds back the
  // whole batch.
  if (R.Erros.Count() > 0) return;
  TZUReNFSeProviderProprio::PrepararEmitir(R);
}

void TZUReNFSeProviderCTA200::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // The batch has a single "Prestador", whose state registration and tax flags come from the first
  // note, while CNPJ and municipal registration come from the configuration. The list must not be
  // empty here.
  const TNFSe& n = Owner()->NotasFiscais().Items(0)->NFSe();
  // Read once and used for both DataEmissao and the key: a second call to Now() could fall in the
  // next second, and the key would no longer match the moment stated.
  const std::string momento = MomentoCTA200(Now());
  const std::string prestador =
      ECTA("Prestador")
          .Xml(ECTA("DataEmissao").Texto(momento) + ECTA("Cnpj").Texto(e.CNPJ) +
               ECTA("InscricaoEstadual").Texto(n.Prestador.IdentificacaoPrestador.InscricaoEstadual) +
               ECTA("InscricaoMunicipal").Texto(e.InscMun) +
               ECTA("OptanteSimplesNacional").Texto(SimNaoToStr(n.OptanteSimplesNacional)) +
               ECTA("IncentivoFiscalImunidade").Texto(SimNaoToStr(n.IncentivadorCultural)));
  R.ArquivoEnvio = std::string(kDeclaracaoCTA200) +
                   ECTA("RpsNfse")
                       .AtributosProntos(AtributoXml("versao", ConfigWebServices().VersaoAtrib) + P.IdAttr)
                       .Xml(ECTA("ChaveSeguranca").Texto(ChaveSegurancaLoteCTA200(e.CNPJ, e.WSChaveAcesso, momento)) +
                            ECTA("Producao").Texto(Producao()) + prestador + ECTA("ListaRps").Xml(P.Xml));
}

void TZUReNFSeProviderCTA200::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  // Number and reason are checked in turn, and the first one missing ends the preparation with
  // ArquivoEnvio not yet set.
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  // One reading of the clock for the key and DataEmissao, as in the batch.
  const std::string momento = MomentoCTA200(Now());
  const TConfigWebServices& w = ConfigWebServices();
  R.ArquivoEnvio =
      std::string(kDeclaracaoCTA200) +
      ECTA("CancelaNfse")
          .Atributo(w.AtribVerLote, w.VersaoDados)
          .Atributo("Id", c.NumeroNFSe)
          .Xml(ECTA("ChaveSeguranca").Texto(ChaveSegurancaCancelamentoCTA200(e.CNPJ, e.WSChaveAcesso, momento)) +
               ECTA("Producao").Texto(Producao()) +
               ECTA("Prestador").Xml(ECTA("DataEmissao").Texto(momento) + ECTA("Cnpj").Texto(e.CNPJ)) +
               ECTA("Nfse").Xml(ECTA("IdentificacaoNfse").Xml(ECTA("Numero").Texto(c.NumeroNFSe)) +
                                ECTA("Justificativa").Texto(c.MotCancelamento)));
}

// -- Answers -------------------------------------------------------------------------------------

void TZUReNFSeProviderCTA200::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  if (!ANode) return;
  // Looks for the messages in the named list, then in "Rps", then directly under the node. The
  // last case covers an answer whose root is itself the "a" element, such as the one
  // TextoComoMensagemCTA200 builds.
  const TZUReXmlNode* lista = ObterFilho(ANode, AListTag);
  if (!lista) lista = ObterFilho(ANode, "Rps");
  if (!lista) lista = ANode;
  TZUReXmlNodeArray itens = lista->Childrens().FindAllAnyNs(AMessageTag);
  // Tried only when no element with the requested tag was found.
  if (itens.empty()) itens = lista->Childrens().FindAllAnyNs("ListadeErros");
  for (const TZUReXmlNode* item : itens) {
    // An item either has parts (codigo, Mensagem, Correcao) or is plain text, which becomes the
    // description with no code or correction.
    const bool partes = ObterFilho(item, "Mensagem") != nullptr;
    const std::string texto = Trim(partes ? ObterTextoFilho(item, "Mensagem") : item->AsString());
    // Blank items must not be recorded, since the callers take a single entry in Erros as failure.
    if (texto.empty()) continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Codigo = partes ? Trim(ObterTextoFilho(item, "codigo")) : std::string();
    e.Descricao = texto;
    e.Correcao = partes ? Trim(ObterTextoFilho(item, "Correcao")) : std::string();
  }
}

// The RPS number takes precedence, and when it is given its lookup is final: the note number is
// not tried after a miss. With both empty the result is null.
TNotaFiscal* TZUReNFSeProviderCTA200::NotaDaRespostaCTA(const std::string& ARps, const std::string& ANumero) const {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  if (!ARps.empty()) return notas.FindByRps(ARps);
  return ANumero.empty() ? nullptr : notas.FindByNFSe(ANumero);
}

void TZUReNFSeProviderCTA200::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, R, "a", "mensagem");
    // Set before the notes are read, so an answer with both notes and errors still has its notes
    // stored but counts as failed.
    R.Sucesso = R.Erros.Count() == 0;
    const TZUReXmlNodeArray nfses = raiz->Childrens().FindAllAnyNs("Nfse");
    // An answer with neither notes nor errors is turned into an error, so that it does not pass as
    // success.
    if (nfses.empty() && R.Sucesso) {
      AdicionarMensagem(R.Erros, X203);
      R.Sucesso = false;
      return;
    }
    for (const TZUReXmlNode* x : nfses) {
      const std::string rps = Trim(ObterTextoFilho(ObterFilho(x, "IdentificacaoRps"), "Numero"));
      R.NumeroNota = Trim(ObterTextoFilho(x, "NumeroNFSe"));
      const std::string data = Trim(ObterTextoFilho(x, "DataEmissaoNFSe"));
      // The day comes first: "05/03/2024" is 5 March. No date is kept as 0.
      R.Data = data.empty() ? 0 : LerDataHora(data, "DD/MM/YYYY");
      R.Link = StringReplace(Trim(ObterTextoFilho(x, "LinkNFSe")), "&amp;", "&");
      R.CodigoVerificacao = Trim(ObterTextoFilho(x, "CodigoVerificacao"));
      // R's own fields end up holding the last note of the answer, so each note also gets a
      // summary of its own.
      TNFSeResumoCollectionItem& s = *R.Resumos.New();
      s.NumeroNota = R.NumeroNota;
      s.NumeroRps = rps;
      s.Data = R.Data;
      s.Link = R.Link;
      s.CodigoVerificacao = R.CodigoVerificacao;
      // The "Nfse" element alone is handed over, not the whole answer, so the stored file belongs
      // to this note.
      TNotaFiscal* guardada = CarregarXmlNfse(NotaDaRespostaCTA(rps, R.NumeroNota), x->OuterXml(), R);
      SalvarXmlNfse(*guardada);
      s.NomeArq = guardada->NomeArq();
    }
    if (R.Sucesso) return;
    // On failure the state of the RPS is reported, taken from the last "Nfse" or, without one,
    // from the root; the next line tries the root when that note has no "Rps".
    const TZUReXmlNode* rps = ObterFilho(nfses.empty() ? raiz : nfses.back(), "Rps");
    if (!rps && !nfses.empty()) rps = ObterFilho(raiz, "Rps");
    if (!rps) return;
    R.NumeroRps = Trim(ObterTextoFilho(rps, "NumeroRPS"));
    R.DescSituacao = Trim(ObterTextoFilho(rps, "EstadoDoRPS"));
    TNFSeResumoCollectionItem& s = *R.Resumos.New();
    s.NumeroRps = R.NumeroRps;
    s.DescSituacao = R.DescSituacao;
  });
}

void TZUReNFSeProviderCTA200::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    // Tells the two shapes of the answer apart: notes wrapped in "nfse", or the fields directly
    // under the root.
    const bool comNfse = R.ArquivoRetorno.find("<nfse>") != std::string::npos;
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, R, "a", "mensagem");
    R.Sucesso = R.Erros.Count() == 0;
    // Fills R and a new summary from one node and returns the summary's address, so that the loop
    // below can add the file name once the note is saved.
    auto lerNota = [&](const TZUReXmlNode* nf) {
      R.NumeroNota = Trim(ObterTextoFilho(nf, "numero_nfse"));
      R.SerieNota = Trim(ObterTextoFilho(nf, "serie_nfse"));
      const std::string data = Trim(ObterTextoFilho(nf, "data_nfse"));
      const std::string hora = Trim(ObterTextoFilho(nf, "hora_nfse"));
      // Date and time come in separate elements and are joined, "05/03/2024 14:07:00"; without a
      // time the date is read alone.
      R.Data = data.empty() ? 0 : LerDataHora(hora.empty() ? data : data + " " + hora, "DD/MM/YYYY");
      R.Link = StringReplace(Trim(ObterTextoFilho(nf, "link_nfse")), "&amp;", "&");
      // The verification code is kept as the protocol here, whereas TratarRetornoEmitir puts it in
      // CodigoVerificacao.
      R.Protocolo = Trim(ObterTextoFilho(nf, "cod_verificador_autenticidade"));
      R.Situacao = Trim(ObterTextoFilho(nf, "situacao_codigo_nfse"));
      R.DescSituacao = Trim(ObterTextoFilho(nf, "situacao_descricao_nfse"));
      TNFSeResumoCollectionItem& s = *R.Resumos.New();
      s.NumeroNota = R.NumeroNota;
      s.SerieNota = R.SerieNota;
      s.Data = R.Data;
      s.Link = R.Link;
      s.Protocolo = R.Protocolo;
      s.Situacao = R.Situacao;
      s.DescSituacao = R.DescSituacao;
      return &s;
    };
    if (!comNfse) {
      // The flat shape gives only the result's fields; no note is loaded or saved from it.
      lerNota(raiz);
      return;
    }
    const TZUReXmlNodeArray nfses = raiz->Childrens().FindAllAnyNs("nfse");
    if (nfses.empty() && R.Sucesso) {
      AdicionarMensagem(R.Erros, X203);
      R.Sucesso = false;
      return;
    }
    for (const TZUReXmlNode* x : nfses) {
      const std::string rps = Trim(ObterTextoFilho(ObterFilho(x, "rps"), "nro_recibo_provisorio"));
      // Must run before the lookup in the next line, which uses the R.NumeroNota it sets when the
      // answer has no RPS number.
      TNFSeResumoCollectionItem* s = lerNota(ObterFilho(x, "nf"));
      TNotaFiscal* guardada = CarregarXmlNfse(NotaDaRespostaCTA(rps, R.NumeroNota), x->OuterXml(), R);
      SalvarXmlNfse(*guardada);
      s->NomeArq = guardada->NomeArq();
    }
  });
}

}  // namespace tarvo::nfse
