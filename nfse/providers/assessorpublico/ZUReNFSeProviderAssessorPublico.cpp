/*
 * Talks to a service that takes every request through one SOAP element and tells the operations
 * apart by a numeric code. The service tables describe the calls and Configuracao declares which
 * of them are offered. The request methods check their input and put an NFSE document into
 * ArquivoEnvio, or leave errors in the response instead. The answer methods look for the Mensagem
 * element in ArquivoRetorno, at whatever depth or inside escaped text, and turn it into a
 * protocol, into errors or into notes loaded in the owner's list. Smart4 reuses all this with
 * synchronous sending, a query by RPS and its own cancellation.
 */
#include "nfse/providers/assessorpublico/ZUReNFSeProviderAssessorPublico.h"

#include <cctype>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/NFSeR_AssessorPublico.h"
#include "nfse/providers/assessorpublico/NFSeW_AssessorPublico.h"

namespace tarvo::nfse {

namespace {

// The calls of a service share the element and these four parameters; the code in nfse:Operacao is
// what selects the operation, and the NFSE document travels in nfse:Webxml.
TOperacaoWSNFSe OperacaoNota(TMetodo metodo, const std::string& elemento, const std::string& acao, int codigo) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.SoapAction = acao;
  o.Elemento = elemento;
  o.Parametros = {{"nfse:Operacao", ValorTextoNFSe(std::to_string(codigo)), TDadosMsgNFSe::dmTexto, ""},
                  {"nfse:Usuario", ValorDeNFSe(TFonteValorNFSe::fvWSUser), TDadosMsgNFSe::dmTexto, ""},
                  {"nfse:Senha", ValorDeNFSe(TFonteValorNFSe::fvWSSenhaMD5), TDadosMsgNFSe::dmTexto, ""},
                  ParametroMensagemNFSe("nfse:Webxml")};
  return o;
}

// The steps go from the outside in: the page, the SOAP body, the escaped text within it and then
// the XML declaration that text may open with. Both service tables copy this list on their first
// call, so they must not be asked for while static objects are still being initialised.
const std::vector<TPassoRetornoNFSe> kTratamentoNota = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe,
                                                        &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe};

std::string CampoNota(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// The first element of that name at any depth below the node, the node itself included.
const TZUReXmlNode* DescendenteNota(const TZUReXmlNode* no, const std::string& nome) {
  // Accepting null lets a caller pass the root of a document that has none.
  if (!no) return nullptr;
  if (no->LocalName() == nome) return no;
  // The search is depth first: a match deep inside an earlier child wins over one nearer the top
  // in a later child. Names are compared without their prefix.
  for (const TZUReXmlNode* f : no->Childrens())
    if (const TZUReXmlNode* d = DescendenteNota(f, nome)) return d;
  return nullptr;
}

}  // namespace

// The table is built once, on the first call, and returned by reference for the rest of the
// program.
const TServicoWSNFSe& ServicoAssessorPublico() {
  using M = TMetodo;
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    // The system's WSDL names its namespace with the bare word.
    r.NameSpaces = {"xmlns:nfse=\"nfse\""};
    const std::string e = "nfse:Nfse.Execute", a = "nfseaction/ANFSE.Execute";
    // Code 1 sends the lot, 2 cancels, 3 queries the lot and 4 queries one note.
    r.Operacoes = {OperacaoNota(M::tmRecepcionar, e, a, 1), OperacaoNota(M::tmCancelarNFSe, e, a, 2),
                   OperacaoNota(M::tmConsultarLote, e, a, 3), OperacaoNota(M::tmConsultarNFSe, e, a, 4)};
    r.TratamentoRetorno = kTratamentoNota;
    return r;
  }();
  return s;
}

const TServicoWSNFSe& ServicoSmart4() {
  using M = TMetodo;
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    // No published source names the service's namespace: it is the city's, and nothing is sent
    // without it.
    r.NameSpaces = {"xmlns:nfse=\"{NameSpace}\""};
    r.ExigeNameSpace = true;
    const std::string e = "nfse:ExecuteRequest";
    // The lot query and the RPS query share code 3; what sets them apart is the document, which
    // carries an RPS element only in PrepararConsultarNFSeporRps. None of these operations has a
    // SOAP action.
    r.Operacoes = {OperacaoNota(M::tmRecepcionarSincrono, e, "", 1), OperacaoNota(M::tmCancelarNFSe, e, "", 2),
                   OperacaoNota(M::tmConsultarLote, e, "", 3), OperacaoNota(M::tmConsultarNFSePorRps, e, "", 3)};
    r.TratamentoRetorno = kTratamentoNota;
    return r;
  }();
  return s;
}

TZUReNFSeProviderAssessorPublico::TZUReNFSeProviderAssessorPublico(TZUReNFSeX* AOwner)
    : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderAssessorPublico::~TZUReNFSeProviderAssessorPublico() = default;
TZUReNFSeProviderSmart4::TZUReNFSeProviderSmart4(TZUReNFSeX* AOwner) : TZUReNFSeProviderAssessorPublico(AOwner) {}
TZUReNFSeProviderSmart4::~TZUReNFSeProviderSmart4() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAssessorPublico::New(TZUReNFSeX* AOwner,
                                                                          const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderAssessorPublico>(AOwner);
}
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSmart4::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderSmart4>(AOwner);
}

void TZUReNFSeProviderAssessorPublico::Configuracao() {
  // The base comes first, since the lines below replace some of what it sets.
  TZUReNFSeProviderProprio::Configuracao();
  // Each item of the group (else of the node) is one error, its "ERRO" the description.
  CamposMensagem = {.Descricao = "ERRO"};
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.DetalharServico = true;
  // The Smart4 writer takes this break for OBSERVACAO, in place of the one in its own options.
  g.QuebradeLinha = "\r\n";
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  // These flags and the Oferecidas list below name the same four operations, which are also those
  // of ServicoAssessorPublico; adding or removing one means touching all three.
  d.EnviarLoteAssincrono = d.ConsultarLote = d.ConsultarNfse = d.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionar, M::tmConsultarLote, M::tmConsultarNFSe, M::tmCancelarNFSe};
  // Fits PrepararConsultarLoteRps, which asks for the lot number and not for a protocol.
  ConfigMsgDados().UsarNumLoteConsLote = true;
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

void TZUReNFSeProviderSmart4::Configuracao() {
  TZUReNFSeProviderAssessorPublico::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  // The flags are cleared before the new ones are set; otherwise the asynchronous sending and the
  // query by note number, set to true by the parent, would stay on although ServicoSmart4 has no
  // such operations.
  d = TZUReNFSeXServicosDispobilizados();
  d.EnviarLoteSincrono = d.ConsultarLote = d.ConsultarRps = d.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionarSincrono, M::tmConsultarLote, M::tmConsultarNFSePorRps, M::tmCancelarNFSe};
}

// Keeps the NOTA element alone, dropping whatever stands before or after it, such as an XML
// declaration. The opening tag must be exactly "<NOTA>": with an attribute in it, or with either
// tag absent, the result is an empty NOTA and no error.
std::string TZUReNFSeProviderAssessorPublico::PrepararRpsParaLote(const std::string& xml) {
  const std::size_t a = xml.find("<NOTA>");
  const std::size_t f = xml.find("</NOTA>");
  if (a == std::string::npos || f == std::string::npos || f < a) return "<NOTA></NOTA>";
  // "<NOTA>" has 6 characters: in "<NOTA>X</NOTA>" a is 0 and f is 7, so one character is taken
  // from position 6.
  return "<NOTA>" + xml.substr(a + 6, f - a - 6) + "</NOTA>";
}

// CodigoImobiliario goes before the municipal registration, which serves only when the former is
// empty.
std::string TZUReNFSeProviderAssessorPublico::Inscricao() const {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  return e.CodigoImobiliario.empty() ? e.InscMun : e.CodigoImobiliario;
}
// Smart4 identifies the issuer by the municipal registration alone, whatever CodigoImobiliario
// holds.
std::string TZUReNFSeProviderSmart4::Inscricao() const { return Owner()->Configuracoes().Geral().Emitente().InscMun; }

std::string TZUReNFSeProviderAssessorPublico::DocumentoNFSE(const std::string& AIdentificacao,
                                                            const std::string& ADepois) {
  // Both arguments go in as markup, so plain values have to be wrapped by CampoNota first. ADepois
  // follows IDENTIFICACAO as its sibling inside NFSE; sending puts the NOTAS group there.
  return TElementoXml("NFSE").Xml(TElementoXml("IDENTIFICACAO").Xml(AIdentificacao) + ADepois);
}

// -- Requests ------------------------------------------------------------------------------------

void TZUReNFSeProviderAssessorPublico::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  // The lot's competence is the first RPS's emission month ("dd/mm/yyyy").
  const std::string data = [&] {
    // The first match belongs to the first RPS of the lot; the dates of the others are not
    // compared with it.
    const std::size_t a = Params.Xml.find("<DATAEMISSAO>");
    if (a == std::string::npos) return std::string();
    const std::size_t f = Params.Xml.find("</DATAEMISSAO>", a);
    // "<DATAEMISSAO>" has 13 characters, hence the offset of the text and the length taken off.
    return f == std::string::npos ? std::string() : Params.Xml.substr(a + 13, f - a - 13);
  }();
  // In "05/03/2024" position 3 gives "03" and position 6 gives "2024". A text under 10 characters
  // leaves both empty, which also keeps substr within its bounds.
  const std::string mes = data.size() >= 10 ? data.substr(3, 2) : std::string();
  const std::string ano = data.size() >= 10 ? data.substr(6, 4) : std::string();
  // Catches a date in another form: "2024-03-05" would give "4-" as the month, so X122 is reported
  // and no request is built.
  if (!IsAllDigits(mes) || !IsAllDigits(ano)) {
    AdicionarMensagem(R.Erros, X122);
    return;
  }
  // Params.Xml already holds the NOTA elements as markup and goes into NOTAS unchanged.
  R.ArquivoEnvio = DocumentoNFSE(CampoNota("MESCOMP", mes) + CampoNota("ANOCOMP", ano) +
                                     CampoNota("INSCRICAO", Inscricao()) + CampoNota("VERSAO", "1.00"),
                                 TElementoXml("NOTAS").Xml(Params.Xml));
}

// A missing lot number ends the method before ArquivoEnvio is set, so the error stands in place of
// a request.
void TZUReNFSeProviderAssessorPublico::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  R.ArquivoEnvio = DocumentoNFSE(CampoNota("INSCRICAO", Inscricao()) + CampoNota("LOTE", R.NumeroLote));
}

// A note is found by its lot and its number together, so both are required, and the first one
// missing ends the check. Only the initial number is used; no range is sent.
void TZUReNFSeProviderAssessorPublico::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  if (i.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  if (i.NumeroIniNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Selects the operation that ServicoAssessorPublico lists with code 4.
  R.Metodo = TMetodo::tmConsultarNFSe;
  R.ArquivoEnvio = DocumentoNFSE(CampoNota("INSCRICAO", Inscricao()) + CampoNota("LOTE", i.NumeroLote) +
                                 CampoNota("SEQUENCIA", i.NumeroIniNFSe));
}

// The RPS element is what narrows the lot query of code 3 down to one RPS, so its number is as
// necessary as that of the lot.
void TZUReNFSeProviderSmart4::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  R.ArquivoEnvio = DocumentoNFSE(CampoNota("INSCRICAO", Inscricao()) + CampoNota("LOTE", R.NumeroLote) +
                                 CampoNota("RPS", R.NumeroRps));
}

// Unlike the queries, the cancellation goes through all its checks before it stops, so the user
// sees every missing field at once. The RPS number is numeric here, and zero means it was not
// given.
void TZUReNFSeProviderAssessorPublico::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroRps == 0) AdicionarMensagem(R.Erros, X102);
  if (c.NumeroLote.empty()) AdicionarMensagem(R.Erros, X111);
  if (c.MotCancelamento.empty()) AdicionarMensagem(R.Erros, X110);
  // Counts everything in the list, so an error already there before this call stops the request
  // too.
  if (R.Erros.Count() > 0) return;
  R.ArquivoEnvio = DocumentoNFSE(CampoNota("INSCRICAO", Inscricao()) + CampoNota("LOTE", c.NumeroLote) +
                                 CampoNota("SEQUENCIA", std::to_string(c.NumeroRps)) +
                                 CampoNota("OBSERVACAO", c.MotCancelamento));
}

// Smart4 neither requires nor sends the reason, and it names the RPS in an RPS element where the
// parent uses SEQUENCIA.
void TZUReNFSeProviderSmart4::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroRps == 0) AdicionarMensagem(R.Erros, X102);
  if (c.NumeroLote.empty()) AdicionarMensagem(R.Erros, X111);
  if (R.Erros.Count() > 0) return;
  R.ArquivoEnvio = DocumentoNFSE(CampoNota("INSCRICAO", Inscricao()) + CampoNota("LOTE", c.NumeroLote) +
                                 CampoNota("RPS", std::to_string(c.NumeroRps)));
}

// -- Answers -------------------------------------------------------------------------------------

namespace {

// The element of the answer that carries the system's document as text (escaped in the
// operation's output, decoded once by the parser); none when the answer is markup throughout.
const TZUReXmlNode* DocumentoEmTextoNota(const TZUReXmlNode* no) {
  if (!no) return nullptr;
  // Only a node without children can hold the document as text. Its trimmed content must begin
  // with "<": an escaped "&lt;NFSE&gt;" qualifies once the parser has decoded it, while "OK" does
  // not.
  if (no->Childrens().Count() == 0) {
    const std::string t = Trim(no->Content());
    return !t.empty() && t.front() == '<' ? no : nullptr;
  }
  for (const TZUReXmlNode* f : no->Childrens())
    if (const TZUReXmlNode* d = DocumentoEmTextoNota(f)) return d;
  return nullptr;
}

// The answer's "Mensagem" element, wherever the system's envelope put it.
const TZUReXmlNode* MensagemNota(const std::string& resposta, TZUReXmlDocument& doc, TZUReXmlDocument& interno) {
  // The node returned lives inside doc or interno, so the caller owns both and must keep them as
  // long as it uses the node. The answer's own markup is tried first; interno is loaded only when
  // no Mensagem was found there, which TratarRetornoCancelarNFSe uses to tell the two cases apart.
  doc.LoadFromXml(resposta);
  if (const TZUReXmlNode* m = DescendenteNota(doc.Root(), "Mensagem")) return m;
  const TZUReXmlNode* texto = DocumentoEmTextoNota(doc.Root());
  if (!texto) return nullptr;
  interno.LoadFromXml(Trim(texto->Content()));
  return DescendenteNota(interno.Root(), "Mensagem");
}

// What a protocol looks like: one word of letters, digits and separators.
bool EhProtocoloNota(const std::string& texto) {
  if (texto.empty()) return false;
  // The bytes are taken as unsigned because std::isalnum is undefined for negative values, which
  // the bytes of an accented letter would be where char is signed. "2024/000123-A" passes; "Lote
  // recusado" fails on its space.
  for (unsigned char c : texto)
    if (!(std::isalnum(c) || c == '-' || c == '.' || c == '/' || c == '_')) return false;
  return true;
}

}  // namespace

// There are three outcomes: inconsistencies listed item by item, a bare protocol, or any other
// text, which becomes the description of one error.
void TZUReNFSeProviderAssessorPublico::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    // Both documents are declared here so that they outlive the Mensagem node, which points into
    // one of them.
    TZUReXmlDocument doc, interno;
    const TZUReXmlNode* mensagem = MensagemNota(R.ArquivoRetorno, doc, interno);
    if (!mensagem) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    if (R.ArquivoRetorno.find("<INCONSISTENCIA>") != std::string::npos) {
      LerMensagensRetorno(mensagem, R, "NFSE", "INCONSISTENCIA");
    } else {
      // A "<" in the inner XML means child elements, since one belonging to the text would stand
      // there escaped. Such a message is not taken as a protocol even if its text alone looks like
      // one.
      const bool marcacao = mensagem->InnerXml().find('<') != std::string::npos;
      const std::string texto = Trim(mensagem->Content());
      // What is no protocol is the system's word on the lot, and the lot was not received.
      if (!marcacao && EhProtocoloNota(texto))
        R.Protocolo = texto;
      else
        R.Erros.New()->Descricao = texto.empty() ? std::string(X201.Descricao) : texto;
    }
    R.Sucesso = R.Erros.Count() == 0;
  });
}

// Serves the queries by lot, by number and by RPS, whose answers have the same form: notes under
// Mensagem/NFSE, or inconsistencies there or directly under Mensagem.
void TZUReNFSeProviderAssessorPublico::TratarRetornoNotas(TNFSeWebserviceResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc, interno;
    const TZUReXmlNode* mensagem = MensagemNota(R.ArquivoRetorno, doc, interno);
    if (!mensagem) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    const TZUReXmlNode* nfse = ObterFilho(mensagem, "NFSE");
    // Only direct children of NFSE count as notes. Being true also proves that nfse is not null,
    // which the loading loop further down relies on.
    bool notas = false;
    if (nfse)
      for (const TZUReXmlNode* n : nfse->Childrens())
        if (n->LocalName() == "NOTA") notas = true;
    // The inconsistencies are looked for under NFSE when it exists and under Mensagem otherwise.
    const TZUReXmlNode* grupo = nfse ? nfse : mensagem;
    const bool inconsistencias = ObterFilho(grupo, "INCONSISTENCIA") != nullptr;
    LerMensagensRetorno(mensagem, R, "NFSE", "INCONSISTENCIA");
    // Smart4 words its refusals as the text of NFSE; an NFSE that lists notes is no refusal.
    if (Smart4() && !inconsistencias && !notas && nfse) R.Erros.New()->Descricao = Trim(nfse->Content());
    R.Sucesso = R.Erros.Count() == 0;
    // An answer without notes is never a success, but X203 is added only when no error explains it
    // already. Notes that come along with inconsistencies are still loaded, with Sucesso left
    // false.
    if (!notas) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      R.Sucesso = false;
      return;
    }
    TNotasFiscais& lista = Owner()->NotasFiscais();
    for (const TZUReXmlNode* n : nfse->Childrens()) {
      if (n->LocalName() != "NOTA") continue;
      // A note without COD is not looked up, as an empty number could match notes in the list that
      // have none yet.
      const std::string numero = ObterTextoFilho(n, "COD");
      TNotaFiscal* nota = numero.empty() ? nullptr : lista.FindByNFSe(numero);
      // Only a note that was loaded is saved; when one yields null, the loop goes on to the next.
      if (TNotaFiscal* carregada = CarregarXmlNfse(nota, n->OuterXml(), R)) SalvarXmlNfse(*carregada);
    }
  });
}

void TZUReNFSeProviderAssessorPublico::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  TratarRetornoNotas(R);
}
void TZUReNFSeProviderAssessorPublico::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  TratarRetornoNotas(R);
}
void TZUReNFSeProviderSmart4::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  TratarRetornoNotas(R);
}

void TZUReNFSeProviderAssessorPublico::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc, interno;
    const TZUReXmlNode* mensagem = MensagemNota(R.ArquivoRetorno, doc, interno);
    // interno has a root only when MensagemNota had to open the document carried as text; that
    // inner document is then the one to search.
    const TZUReXmlNode* raiz = interno.Root() ? interno.Root() : doc.Root();
    // Without a Mensagem, NFSE is still sought directly under the root, so that its
    // inconsistencies are not lost.
    const TZUReXmlNode* nfse = ObterFilho(mensagem ? mensagem : raiz, "NFSE");
    // The group name is empty because the node passed is already NFSE; the other readers pass
    // Mensagem and name the group.
    if (nfse) LerMensagensRetorno(nfse, R, "", "INCONSISTENCIA");
    R.Sucesso = R.Erros.Count() == 0;
  });
}

// Smart4 reads inconsistencies only from Mensagem, without the parent's second search under the
// root.
void TZUReNFSeProviderSmart4::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc, interno;
    const TZUReXmlNode* mensagem = MensagemNota(R.ArquivoRetorno, doc, interno);
    if (mensagem) LerMensagensRetorno(mensagem, R, "NFSE", "INCONSISTENCIA");
    R.Sucesso = R.Erros.Count() == 0;
  });
}

}  // namespace tarvo::nfse
