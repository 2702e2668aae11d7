/*
 * Sends one operation to a city's NFS-e web service and returns the part of the reply that holds
 * the answer. Each public operation looks up its row in the service description, builds the
 * request element from it, wraps it in the envelope, saves it, transmits it, and then saves and
 * unwraps the reply. The steps share members of the object: the envelope and MIME type fixed by
 * the constructor, the address, the current operation, the request and the raw reply. The
 * operation's route is appended to the stored address, so a second call on one object would append
 * it again. Text bound for a file, and the address shown in errors, pass through the masking of
 * secrets first.
 */
#include "nfse/framework/NFSeWebservice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

#include <openssl/evp.h>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/MascaraSegredos.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/http/HttpHeader.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/transport/DFeWebService.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace fs = std::filesystem;

namespace {

// The pointers refer to string literals, which live as long as the program, so rows need no
// ownership and may be handed out by address.
struct TLinhaServico {
  TMetodo Metodo;
  const char* Nome;
  const char* Envio;
  const char* Resposta;
};

// One row per operation: its name in the messages and the suffixes of its saved files. The DANFSE
// download saves its files like the query by key.
const TLinhaServico kServicos[] = {
    {TMetodo::tmRecepcionar, "Recepcionar", "env-lot", "rec"},
    {TMetodo::tmConsultarSituacao, "Consultar Situação", "con-sit", "sit"},
    {TMetodo::tmConsultarLote, "Consultar Lote", "con-lot", "lista-nfse-con-lot"},
    {TMetodo::tmConsultarNFSePorRps, "Consultar NFSe Por RPS", "con-nfse-rps", "comp-nfse"},
    {TMetodo::tmConsultarNFSe, "Consultar NFSe", "con-nfse", "lista-nfse-con"},
    {TMetodo::tmConsultarNFSePorFaixa, "Consultar NFSe Por Faixa", "con-nfse-fai", "lista-nfse-fai"},
    {TMetodo::tmConsultarNFSeServicoPrestado, "Consultar Serviço Prestado NFSe", "con-nfse-ser-pres",
     "lista-nfse-ser-pres"},
    {TMetodo::tmConsultarNFSeServicoTomado, "Consultar Serviço Tomado NFSe", "con-nfse-ser-tom",
     "lista-nfse-ser-tom"},
    {TMetodo::tmCancelarNFSe, "Cancelar", "ped-can", "can"},
    {TMetodo::tmGerar, "Gerar NFSe", "ger-nfse", "lista-nfse-ger"},
    {TMetodo::tmRecepcionarSincrono, "Recepcionar Síncrono", "env-lot-sinc", "lista-nfse-sinc"},
    {TMetodo::tmSubstituirNFSe, "Substituir NFSe", "ped-sub", "sub"},
    {TMetodo::tmAbrirSessao, "Abrir Sessão", "abr-ses", "ret-abr"},
    {TMetodo::tmFecharSessao, "Fechar Sessão", "fec-ses", "ret-fec"},
    {TMetodo::tmTeste, "Teste Envio", "env-lot-teste", "rec-teste"},
    {TMetodo::tmGerarToken, "Gerar Token", "ped-token", "ret-token"},
    {TMetodo::tmEnviarEvento, "Enviar Evento", "env-eve", "eve"},
    {TMetodo::tmConsultarEvento, "Consultar Evento", "con-eve", "eve"},
    {TMetodo::tmConsultarDFe, "Consultar DFe", "con-dfe", "dfe"},
    {TMetodo::tmConsultarParam, "Consultar Parâmetro", "con-param", "param"},
    {TMetodo::tmConsultarSeqRps, "Consultar Sequencial RPS", "con-seqrps", "seqrps"},
    {TMetodo::tmConsultarLinkNFSe, "Consultar Link NFSe", "con-link", "link"},
    {TMetodo::tmConsultarNFSePorChave, "Consultar NFSe Por Chave", "con-nfse-chv", "lista-nfse-chv"},
    {TMetodo::tmObterDANFSE, "Obter DANFSE", "con-nfse-chv", "lista-nfse-chv"},
};

// The file formats of the installed provider; the defaults without one.
const TConfigGeral& ConfigGeralDe(const TZUReNFSeX& c) {
  // The static default gives the returned reference something lasting to refer to when no provider
  // is installed. With a provider, the reference is only good while that provider stays in place.
  static const TConfigGeral padrao;
  return c.Provider() ? c.Provider()->ConfigGeral() : padrao;
}

// The first row wins, and a method outside the table gives null, which NomeServicoNFSe and
// SufixosArquivosNFSe each replace with a fallback of their own.
const TLinhaServico* LinhaServico(TMetodo m) {
  for (const auto& l : kServicos)
    if (l.Metodo == m) return &l;
  return nullptr;
}

std::string ExtensaoArquivo(TFormatoArq f) {
  switch (f) {
    case TFormatoArq::tfaJson:
      return ".json";
    case TFormatoArq::tfaTxt:
      return ".txt";
    default:
      return ".xml";
  }
}

// Whether the text declares UTF-8 in its first 50 characters.
bool DeclaraUTF8(std::string_view texto) {
  // The usual declaration with version and encoding takes 38 characters, so it fits in the 50. The
  // search for utf-8 starts at the word encoding, so the same letters earlier in the text do not
  // count.
  const std::string inicio = LowerCase(texto.substr(0, 50));
  const std::size_t p = inicio.find("encoding");
  return p != std::string::npos && inicio.find("utf-8", p) != std::string::npos;
}

// The text without its first XML declaration (from the first "<?" to the next "?>").
std::string SemPrimeiraDeclaracao(const std::string& texto) {
  // Text before the declaration is kept, and a declaration that is never closed leaves the text
  // unchanged. Whatever instruction comes first is the one removed, since its name is not looked
  // at.
  const std::size_t i = texto.find("<?");
  if (i == std::string::npos) return texto;
  const std::size_t f = texto.find("?>", i);
  if (f == std::string::npos) return texto;
  return texto.substr(0, i) + texto.substr(f + 2);
}

// An address as an error text may show it: no credentials, no query string (tokens travel there).
std::string URLSemConsulta(const std::string& url) {
  // Credentials are removed before the cut, and a fragment ends the address just as a query does:
  // /ws/nfse?token=abc is shown as /ws/nfse.
  std::string u = URLSemCredenciais(url);
  const std::size_t q = u.find_first_of("?#");
  return q == std::string::npos ? u : u.substr(0, q);
}

// The markup between the end of the start tag of the text's first element and the start of
// its end tag; empty for an empty element or a text without one. A declaration, a comment or a
// processing instruction before the element is passed over; a ">" inside an attribute's quotes
// does not end the start tag.
std::string ConteudoDaRaizXml(const std::string& xml) {
  std::size_t i = 0;
  while ((i = xml.find('<', i)) != std::string::npos && i + 1 < xml.size() && (xml[i + 1] == '?' || xml[i + 1] == '!')) {
    const std::size_t fim = xml.find('>', i);
    if (fim == std::string::npos) return {};
    i = fim + 1;
  }
  if (i == std::string::npos) return {};
  // Holds the quote character that opened the current attribute value, or 0 outside one. Only the
  // same character closes it, so an apostrophe inside double quotes changes nothing.
  char aspas = 0;
  std::size_t j = i + 1;
  for (; j < xml.size(); ++j) {
    const char c = xml[j];
    if (aspas) {
      if (c == aspas) aspas = 0;
    } else if (c == '"' || c == '\'') {
      aspas = c;
    } else if (c == '>') {
      break;
    }
  }
  // The start tag never ended, or it closes itself with a slash: either way there is no content to
  // return.
  if (j >= xml.size() || xml[j - 1] == '/') return {};
  // The last end tag of the text is taken for that of the root, so inner elements come back whole.
  // For a root holding one child b with the text 1, the result is the child with both of its tags.
  const std::size_t fim = xml.rfind("</");
  if (fim == std::string::npos || fim <= j) return {};
  return xml.substr(j + 1, fim - j - 1);
}

// The mode decides who must read the value back: dmTexto and dmCDATA deliver it as one string
// inside the element, while dmConteudo and the default put it there as markup. In those last two
// cases the text must already be well formed or the whole envelope breaks.
std::string DadosNaMensagem(const std::string& s, TDadosMsgNFSe modo) {
  switch (modo) {
    case TDadosMsgNFSe::dmTexto:
      return EscaparValorXml(s);
    case TDadosMsgNFSe::dmCDATA:
      return EmCDATA(s);
    case TDadosMsgNFSe::dmConteudo:
      return ConteudoDaRaizXml(s);
    default:
      return s;
  }
}

// "<nome atributos>": the end tag takes the name alone.
std::string NomeDoElemento(const std::string& e) {
  const std::size_t p = e.find_first_of(" \t\r\n");
  return p == std::string::npos ? e : e.substr(0, p);
}

// The encoding style of RPC-encoded operations, as the envelope's version names it.
const char* EstiloCodificacaoSoap(TEnvelopeNFSe envelope) {
  // Every envelope other than enSoap12 gets the 1.1 address.
  return envelope == TEnvelopeNFSe::enSoap12 ? "http://www.w3.org/2003/05/soap-encoding"
                                             : "http://schemas.xmlsoap.org/soap/encoding/";
}

// The parameters of an operation: its own list, else the header and message elements of the
// ABRASF shape.
std::vector<TParametroWSNFSe> ParametrosDaOperacao(const TOperacaoWSNFSe& op) {
  // A declared list is used alone, and the ABRASF elements are then ignored. Otherwise the header
  // element is added only if it has a name and the header does not already travel in the SOAP
  // Header, which would send it twice. The message is the last parameter.
  if (!op.Parametros.empty()) return op.Parametros;
  std::vector<TParametroWSNFSe> r;
  if (!op.ElementoCabecalho.empty() && !op.CabecalhoSoap)
    r.push_back({op.ElementoCabecalho, ValorDeNFSe(TFonteValorNFSe::fvCabecalho), op.Dados, {}});
  r.push_back({op.ElementoDados, ValorDeNFSe(TFonteValorNFSe::fvMensagem), op.Dados, {}});
  return r;
}

// A header line ends at a line break: a value of the settings holding one would add lines of
// its own, so the control characters go.
std::string SemCaracteresDeControle(const std::string& valor) {
  // The cast to unsigned char matters: where char is signed, the bytes of accented UTF-8 letters
  // are negative, would compare below 0x20 and would be dropped with the control characters.
  std::string r;
  for (char c : valor)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) r += c;
  return r;
}

}  // namespace

std::string EmCDATA(std::string_view s) {
  // The sequence that closes a CDATA section cannot appear inside one, so it is split over two
  // sections: the first keeps the two brackets, the next starts with the greater-than sign. A
  // parser joins them back into the original text.
  return "<![CDATA[" + StringReplace(s, "]]>", "]]]]><![CDATA[>") + "]]>";
}

// ---------------------------------------------------------------------------------------------

std::string MascararSegredosNFSe(const std::string& texto, const std::vector<std::string>& segredos) {
  return MascararSegredos(texto, segredos);
}

// Walks the text from one opening bracket to the next, copying what it passes. At a start tag
// whose local name matches, it copies the tag, writes the mask in place of the content and resumes
// at the end tag. The name is compared with its letter case, and each occurrence is treated.
std::string MascararConteudoElementoNFSe(const std::string& texto, const std::string& nome) {
  std::string r;
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t lt = texto.find('<', i);
    if (lt == std::string::npos) break;
    // A start tag of the name, under any prefix: "<nome>", "<p:nome>", "<nome atributos>".
    std::size_t fimNome = lt + 1;
    while (fimNome < texto.size() && texto[fimNome] != '>' && texto[fimNome] != ' ' && texto[fimNome] != '/' &&
           texto[fimNome] != '\t' && texto[fimNome] != '\r' && texto[fimNome] != '\n')
      ++fimNome;
    std::string qualificado = texto.substr(lt + 1, fimNome - lt - 1);
    const std::size_t dp = qualificado.find(':');
    const std::string local = dp == std::string::npos ? qualificado : qualificado.substr(dp + 1);
    const std::size_t gt = texto.find('>', lt);
    // Nothing to mask here, so only the text up to the bracket is copied and the scan goes on one
    // character later, which lets nested tags be examined in turn. The name scan stops at a slash,
    // so an end tag arrives with an empty name; a tag that closes itself has no content.
    if (local != nome || qualificado.empty() || qualificado[0] == '/' || gt == std::string::npos || texto[gt - 1] == '/') {
      r.append(texto, i, lt + 1 - i);
      i = lt + 1;
      continue;
    }
    const std::size_t fim = texto.find("</" + qualificado, gt);
    r.append(texto, i, gt + 1 - i);
    r += MascaraSegredo;
    // An element whose end is missing is masked to the end of the text.
    i = fim == std::string::npos ? texto.size() : fim;
  }
  // What follows the last tag still has to be copied, since the loop stops when no bracket is
  // left.
  if (i < texto.size()) r.append(texto, i, std::string::npos);
  return r;
}

std::string ExtrairBodyNFSe(const std::string& ARetorno) {
  // Positions are found in the lower-case copy but the cut is made in ARetorno, so the lowering
  // has to keep every byte in its place. The search thus ignores case while the content returned
  // keeps its own.
  const std::string minusculo = LowerCase(ARetorno);
  // The optional separates an empty Body from a missing one: the first returns an empty string to
  // the caller, the second lets the search go on to the next form.
  auto conteudo = [&](const std::string& abre, const std::string& fecha) -> std::optional<std::string> {
    for (std::size_t p = minusculo.find(abre); p != std::string::npos; p = minusculo.find(abre, p + 1)) {
      const std::size_t depois = p + abre.size();
      if (depois >= minusculo.size()) break;
      const char c = minusculo[depois];
      // The name must end right here, or a longer element name that merely begins with body would
      // be taken for it.
      if (c != '>' && c != ' ' && c != '\t' && c != '\r' && c != '\n') continue;
      const std::size_t ini = minusculo.find('>', depois);
      if (ini == std::string::npos) return std::nullopt;
      const std::size_t fim = minusculo.find(fecha, ini + 1);
      if (fim == std::string::npos) return std::nullopt;
      return ARetorno.substr(ini + 1, fim - ini - 1);
    }
    return std::nullopt;
  };
  if (auto c = conteudo("<body", "</body>")) return *c;
  // A prefixed Body: the text between the preceding bracket and the colon is the prefix, for
  // example soapenv. The capital B is required to find it, but the element is then matched in any
  // case. When no form fits, the reply is returned whole.
  const std::size_t dp = ARetorno.find(":Body");
  if (dp != std::string::npos) {
    const std::size_t lt = ARetorno.rfind('<', dp);
    if (lt != std::string::npos) {
      std::string prefixo = LowerCase(ARetorno.substr(lt + 1, dp - lt - 1));
      if (!prefixo.empty() && prefixo[0] == '/') prefixo.erase(0, 1);
      if (auto c = conteudo("<" + prefixo + ":body", "</" + prefixo + ":body>")) return *c;
    }
  }
  return ARetorno;
}

// The pointer goes into Operacoes and is kept by the web service object during the call, so the
// list must not change meanwhile. If a method has two rows, the first one is used.
const TOperacaoWSNFSe* TServicoWSNFSe::Operacao(TMetodo metodo) const {
  for (const auto& o : Operacoes)
    if (o.Metodo == metodo) return &o;
  return nullptr;
}

// Builds a description whose names still contain placeholders such as {NameSpace};
// ExpandirEndereco fills them at each call, when the environment is known. With the prefix ws and
// the name ConsultarLote, the element is ws:ConsultarLoteRequest. No parameter list is set, so
// ParametrosDaOperacao derives header and message from the two element names.
TServicoWSNFSe ServicoSoapCabecDados(const std::string& prefixo,
                                     const std::vector<std::pair<TMetodo, std::string>>& operacoes) {
  TServicoWSNFSe s;
  s.Envelope = TEnvelopeNFSe::enSoap11;
  s.NameSpaces = {"xmlns:" + prefixo + "=\"{NameSpace}\""};
  s.UseOuterXml = false;
  for (const auto& [metodo, nome] : operacoes) {
    TOperacaoWSNFSe o;
    o.Metodo = metodo;
    o.SoapAction = "{SoapAction}" + nome;
    o.Elemento = prefixo + ":" + nome + "Request";
    o.ElementoCabecalho = "nfseCabecMsg";
    o.ElementoDados = "nfseDadosMsg";
    o.Dados = TDadosMsgNFSe::dmCDATA;
    o.TagsRetorno = {"outputXML"};
    s.Operacoes.push_back(std::move(o));
  }
  return s;
}

// Here the parameters are listed explicitly: arg0 takes the header as escaped text and arg1 the
// message. The answer is looked for under return and then under RaizRetorno; when that root is not
// found as an element, ExtrairRetorno falls back to return itself.
TServicoWSNFSe ServicoSoapArg0Arg1(const std::string& prefixo, const std::vector<TOperacaoArgumentosNFSe>& operacoes) {
  TServicoWSNFSe s;
  s.Envelope = TEnvelopeNFSe::enSoap11;
  s.NameSpaces = {"xmlns:" + prefixo + "=\"{NameSpace}\""};
  for (const TOperacaoArgumentosNFSe& a : operacoes) {
    TOperacaoWSNFSe o;
    o.Metodo = a.Metodo;
    o.Elemento = prefixo + ":" + a.Nome;
    o.Parametros = {{"arg0", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, {}},
                    ParametroMensagemNFSe("arg1")};
    o.TagsRetorno = {"return", a.RaizRetorno};
    s.Operacoes.push_back(std::move(o));
  }
  return s;
}

TParametroWSNFSe ParametroMensagemNFSe(const std::string& elemento, TDadosMsgNFSe dados) {
  return {elemento, ValorDeNFSe(TFonteValorNFSe::fvMensagem), dados, {}};
}

// RPC requests carry xsi:type attributes whose values may use the xsd prefix, so both prefixes
// have to be declared on the envelope.
std::vector<std::string> NameSpacesRpcNFSe() {
  return {"xmlns:xsi=\"" + std::string(kNameSpaceXsi) + "\"", "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""};
}

// Works byte by byte on the UTF-8 text: a slash becomes %2F, so it cannot split the route, and ç
// becomes %C3%A7. The value passed to isalnum must be unsigned, because a negative one is
// undefined behaviour.
std::string CodificarSegmentoURLNFSe(std::string_view texto) {
  static const char* const hexa = "0123456789ABCDEF";
  std::string r;
  for (char c : texto) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      r += c;
    } else {
      r += '%';
      r += hexa[u >> 4];
      r += hexa[u & 15];
    }
  }
  return r;
}

std::string NomeServicoNFSe(TMetodo metodo) {
  const TLinhaServico* l = LinhaServico(metodo);
  return l ? l->Nome : std::string();
}

// Operations outside the table still get distinct names for the two files, so a reply does not
// overwrite its request.
std::pair<std::string, std::string> SufixosArquivosNFSe(TMetodo metodo) {
  const TLinhaServico* l = LinhaServico(metodo);
  if (!l) return {"request", "response"};
  return {l->Envio, l->Resposta};
}

// Cuts after the first slash that follows the host, skipping the two slashes of the scheme. An
// address without a path comes back whole and without a final slash, so a caller must handle both
// endings.
std::string GetBaseURLNFSe(std::string_view url) {
  if (url.empty()) return {};
  std::size_t inicio = url.find("//");
  inicio = inicio == std::string_view::npos ? 0 : inicio + 2;
  const std::size_t barra = url.find('/', inicio);
  if (barra == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, barra + 1));
}

// ---------------------------------------------------------------------------------------------

TZUReNFSeXWebservice::TZUReNFSeXWebservice(TZUReNFSeX* AOwner, TMetodo AMetodo, const std::string& AURL,
                                           const std::string& AMethod, const std::string& AMimeType,
                                           const TServicoWSNFSe* AServico)
    : FPDFeOwner(AOwner), FPURL(AURL), FPMetodo(AMetodo), FPServico(AServico) {
  // Tested first because the configuration, the provider and the SSL object are all reached
  // through the owner later on.
  if (!FPDFeOwner) throw EZUReDFeException("Componente ZUReNFSeX não informado");
  auto [env, resp] = SufixosArquivosNFSe(AMetodo);
  FPArqEnv = env;
  FPArqResp = resp;
  FPMethod = AMethod;
  if (FPServico) {
    FPEnvelope = FPServico->Envelope;
    FPFaultNode = FPServico->FaultNode;
    FPFaultCodeNode = FPServico->FaultCodeNode;
    FPFaultMsgNode = FPServico->FaultMsgNode;
    FUseOuterXml = FPServico->UseOuterXml;
    if (const TOperacaoWSNFSe* op = FPServico->Operacao(AMetodo); op && !op->MetodoHttp.empty())
      FPMethod = op->MetodoHttp;
  }
  // The later source wins: the envelope's default yields to the argument, and the argument to the
  // MIME type of the operation's own row.
  FPMimeType = AMimeType.empty() ? MimeTypePadraoNFSe(FPEnvelope) : AMimeType;
  if (const TOperacaoWSNFSe* op = FPServico ? FPServico->Operacao(AMetodo) : nullptr; op && !op->MimeType.empty())
    FPMimeType = op->MimeType;
  // This comes last, over all the choices above, because a multipart type must name the boundary
  // used in the body. The boundary is made once here and GerarEnvelope writes the body with the
  // same one.
  if (FPEnvelope == TEnvelopeNFSe::enMulti1 || FPEnvelope == TEnvelopeNFSe::enMulti2) {
    FPBound = NovoLimiteMultipartNFSe(FPEnvelope);
    FPMimeType = MimeTypeMultipartNFSe(FPBound);
  }
}

TZUReNFSeXWebservice::~TZUReNFSeXWebservice() = default;

TConfiguracoesNFSe& TZUReNFSeXWebservice::Configuracoes() const { return FPDFeOwner->Configuracoes(); }

// -- Operations --------------------------------------------------------------------------------

std::string TZUReNFSeXWebservice::ExecutarOperacao(TMetodo AMetodo, const std::string& ACabecalho,
                                                   const std::string& AMSG) {
  // Looks up the row by the method called, whereas the file suffixes and the HTTP verb were chosen
  // by the constructor from its own AMetodo. The object should therefore be built for the
  // operation it will run.
  const TOperacaoWSNFSe* op = FPServico ? FPServico->Operacao(AMetodo) : nullptr;
  if (!op) throw EZUReDFeException(DescricaoServicoNaoImplementado(NomeServicoNFSe(AMetodo)));
  // Set before any name is expanded: ExpandirEndereco reads the operation's names by environment
  // through this member, and the HTTP headers and the masking of secrets use it afterwards.
  FPOperacao = op;
  FPMsgOrig = AMSG;
  std::string request;
  // Without a wrapping element the message is the request, with at most a declaration in front.
  // The parameter list is not looked at in this case.
  if (op->Elemento.empty()) {
    request = (op->ComDeclaracaoXml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : "") + AMSG;
  } else {
    const std::string elemento = ExpandirEndereco(op->Elemento);
    request = "<" + elemento;
    // The attribute uses the soapenv prefix, so it relies on the envelope binding that prefix.
    if (op->CodificacaoRpc) request += std::string(" soapenv:encodingStyle=\"") + EstiloCodificacaoSoap(FPEnvelope) + "\"";
    request += ">";
    const std::string interno = ExpandirEndereco(op->ElementoInterno);
    if (!interno.empty()) request += "<" + interno + ">";
    std::string grupo;  // the group element open, as written
    for (const TParametroWSNFSe& p : ParametrosDaOperacao(*op)) {
      // Neighbouring parameters with the same expanded group share one element. A change closes
      // the open group and opens the next, so for the groups A, A, B, A the request holds A twice,
      // the second time after B. The last one is closed after the loop.
      if (const std::string g = ExpandirEndereco(p.Grupo); g != grupo) {
        if (!grupo.empty()) request += "</" + NomeDoElemento(grupo) + ">";
        if (!g.empty()) request += "<" + g + ">";
        grupo = g;
      }
      // Only the header and the message may go as markup; a value of the settings is text.
      const bool marcacao = p.Valor.Fonte == TFonteValorNFSe::fvCabecalho || p.Valor.Fonte == TFonteValorNFSe::fvMensagem ||
                            p.Valor.Fonte == TFonteValorNFSe::fvMensagemDeclarada;
      const bool comoTexto = p.Dados == TDadosMsgNFSe::dmTexto || p.Dados == TDadosMsgNFSe::dmCDATA;
      // A settings value asked for as markup is reduced to escaped text: a password such as a&b
      // would otherwise make the request ill-formed. The header and the message keep the mode of
      // their row.
      const TDadosMsgNFSe modo = marcacao || comoTexto ? p.Dados : TDadosMsgNFSe::dmTexto;
      const std::string valor = DadosNaMensagem(ValorNFSe(p.Valor, ACabecalho, AMSG), modo);
      // A name by environment may be empty in one of them: its value then goes right inside.
      const std::string nome = ExpandirEndereco(p.Elemento);
      if (nome.empty()) {
        request += valor;
        continue;
      }
      // The element's text may include attributes, which is why the end tag goes through
      // NomeDoElemento.
      request += "<" + nome;
      if (op->CodificacaoRpc && !p.TipoXsi.empty()) request += " xsi:type=\"" + p.TipoXsi + "\"";
      request += ">" + valor + "</" + NomeDoElemento(nome) + ">";
    }
    if (!grupo.empty()) request += "</" + NomeDoElemento(grupo) + ">";
    if (!interno.empty()) request += "</" + NomeDoElemento(interno) + ">";
    request += "</" + NomeDoElemento(elemento) + ">";
  }
  // A value of the settings goes without the blanks typed around it.
  for (const TValorNFSe& v : op->Rota)
    FPURL += v.Fonte == TFonteValorNFSe::fvTexto ? ExpandirEndereco(v.Texto)
                                                 : CodificarSegmentoURLNFSe(Trim(ValorNFSe(v, ACabecalho, AMSG)));
  // The service's declarations come before those of the operation and the two lists are simply
  // joined, so a row should not declare a prefix its service already has.
  std::vector<std::string> namespaces;
  for (const std::string& ns : FPServico->NameSpaces) namespaces.push_back(ExpandirEndereco(ns));
  for (const std::string& ns : op->NameSpaces) namespaces.push_back(ExpandirEndereco(ns));
  std::vector<std::string> tags;
  for (const std::string& t : op->TagsRetorno) tags.push_back(ExpandirEndereco(t));
  return ExecutarComCabecalho(ExpandirEndereco(op->SoapAction), request, CabecalhoSoapDaOperacao(*op, ACabecalho), tags,
                              namespaces);
}

std::string TZUReNFSeXWebservice::CabecalhoSoapDaOperacao(const TOperacaoWSNFSe& op,
                                                          const std::string& ACabecalho) const {
  // Three sources are joined in a fixed order: the operation's header, the service's template and
  // the text made by its generator. Any of them may be empty.
  std::string c = op.CabecalhoSoap ? ACabecalho : std::string();
  for (const TValorNFSe& v : FPServico->ModeloCabecalhoSoap) {
    // The template's fixed text, the header and the message are markup and go in as they are. The
    // default branch takes every value from the settings and escapes it, so a character such as an
    // ampersand cannot break the header.
    switch (v.Fonte) {
      case TFonteValorNFSe::fvTexto:
      case TFonteValorNFSe::fvCabecalho:
      case TFonteValorNFSe::fvMensagem:
        c += ValorNFSe(v, ACabecalho, FPMsgOrig);
        break;
      default:
        c += DadosNaMensagem(ValorNFSe(v), TDadosMsgNFSe::dmTexto);
    }
  }
  if (FPServico->GeradorCabecalhoSoap) c += FPServico->GeradorCabecalhoSoap(Configuracoes());
  return c;
}

std::string TZUReNFSeXWebservice::ValorNFSe(const TValorNFSe& valor, const std::string& ACabecalho,
                                            const std::string& AMSG) const {
  // The value is read again through a copy with the flag cleared, which ends the recursion after
  // one step and keeps the lowering in one place for all the sources.
  if (valor.Minusculas) {
    TValorNFSe v = valor;
    v.Minusculas = false;
    return LowerCase(ValorNFSe(v, ACabecalho, AMSG));
  }
  const TEmitenteConfNFSe& e = Configuracoes().Geral().Emitente();
  switch (valor.Fonte) {
    case TFonteValorNFSe::fvTexto:
      return ExpandirEndereco(valor.Texto);
    case TFonteValorNFSe::fvWSUser:
      return e.WSUser;
    case TFonteValorNFSe::fvWSSenha:
      return e.WSSenha;
    case TFonteValorNFSe::fvWSSenhaMD5:
      // The digest is taken over the Windows-1252 bytes. For a password with accents the UTF-8
      // bytes would give another digest, and the service would refuse it.
      return LowerCase(FPDFeOwner->SSL().CalcHash(Utf8ToWin1252(e.WSSenha), dgstMD5, outHexa));
    case TFonteValorNFSe::fvWSChaveAcesso:
      return e.WSChaveAcesso;
    case TFonteValorNFSe::fvWSChaveAutoriz:
      return e.WSChaveAutoriz;
    case TFonteValorNFSe::fvWSFraseSecr:
      return e.WSFraseSecr;
    case TFonteValorNFSe::fvCNPJ:
      return e.CNPJ;
    case TFonteValorNFSe::fvCNPJNumeros:
      return OnlyNumbers(e.CNPJ);
    case TFonteValorNFSe::fvInscMun:
      return e.InscMun;
    case TFonteValorNFSe::fvCodigoMunicipio:
      return std::to_string(Configuracoes().Geral().CodigoMunicipio());
    case TFonteValorNFSe::fvParametro:
      return ConfigGeralDe(*FPDFeOwner).Params().ValorParametro(valor.Texto);
    case TFonteValorNFSe::fvCabecalho:
      return ACabecalho;
    case TFonteValorNFSe::fvMensagem:
      return AMSG;
    case TFonteValorNFSe::fvMensagemDeclarada:
      // An existing declaration is removed before the fixed one is added, since an XML text may
      // hold only one, at its start.
      return kDeclaracaoUTF8 + RemoverDeclaracaoXml(AMSG);
    case TFonteValorNFSe::fvToken:
      // Read from the result kept by the token service, so the token has to be obtained before an
      // operation that uses this source.
      return FPDFeOwner->WebService().GerarToken.Token;
    case TFonteValorNFSe::fvWSSenhaHashSHA1:
      return HashSenhaSHA1NFSe(e.WSSenha);
    case TFonteValorNFSe::fvAutenticacaoBasica:
      return "Basic " + EncodeBase64(Utf8ToWin1252(e.WSUser + ":" + e.WSSenha));
  }
  return {};
}

std::string TZUReNFSeXWebservice::ExpandirEndereco(const std::string& texto) const {
  if (texto.find('{') == std::string::npos) return texto;
  const bool homologacao = Configuracoes().WebServices().AmbienteCodigo() == 2;
  // The order of the replacements matters. Names by environment come first because their values
  // may contain further placeholders, and the operation's names come before the service's, so for
  // a key present in both the operation's value is used.
  std::string r = texto;
  auto aplicar = [&](const std::vector<TNomeAmbienteNFSe>& nomes) {
    for (const TNomeAmbienteNFSe& n : nomes)
      if (!n.Chave.empty()) r = StringReplace(r, n.Chave, homologacao ? n.Homologacao : n.Producao);
  };
  if (FPOperacao) aplicar(FPOperacao->NomesPorAmbiente);
  if (FPServico) aplicar(FPServico->NomesPorAmbiente);
  // A city's parameter, read at the call: "{Param:AliasCidade}" (empty when absent).
  static constexpr std::string_view kParametro = "{Param:";
  // The search resumes after the inserted value, so a parameter whose own value contains this
  // placeholder cannot keep the loop running. An unclosed brace ends it and the text stays as
  // written.
  for (std::size_t i = r.find(kParametro); i != std::string::npos; i = r.find(kParametro, i)) {
    const std::size_t f = r.find('}', i);
    if (f == std::string::npos) break;
    const std::string nome = r.substr(i + kParametro.size(), f - i - kParametro.size());
    const std::string valor = ConfigGeralDe(*FPDFeOwner).Params().ValorParametro(nome);
    r.replace(i, f - i + 1, valor);
    i += valor.size();
  }
  TZUReNFSeXProvider* p = FPDFeOwner->Provider();
  // Without a provider the remaining placeholders stay in the text, as there are no addresses or
  // namespaces to fill them with.
  if (!p) return r;
  const TWebserviceInfo& info = homologacao ? p->ConfigWebServices().Homologacao() : p->ConfigWebServices().Producao();
  const std::string& ns = info.NameSpace.empty() && FPServico ? FPServico->NameSpacePadrao : info.NameSpace;
  std::string acao = info.SoapAction.empty() && FPServico ? FPServico->SoapActionPadrao : info.SoapAction;
  // An action base that is the namespace is completed before its "/" is checked.
  acao = StringReplace(acao, "{NameSpace}", ns);
  // An empty base stays empty, so no lone slash is produced. With the base urn:nfse and the flag
  // set, {SoapAction}Gerar becomes urn:nfse/Gerar.
  if (FPServico && FPServico->SoapActionComBarraFinal && !acao.empty() && acao.back() != '/') acao += '/';
  r = StringReplace(r, "{SoapAction}", acao);
  r = StringReplace(r, "{XMLNameSpace}", info.XMLNameSpace);
  for (const auto& [nome, uri] : info.NameSpacesNomeados) r = StringReplace(r, "{NameSpace." + nome + "}", uri);
  if (r.find("{BaseURL}") != std::string::npos) {
    std::string base = BaseURL();
    // The final slash is dropped because the placeholder is usually followed by a path:
    // {BaseURL}/ws would otherwise get two slashes.
    if (!base.empty() && base.back() == '/') base.pop_back();
    r = StringReplace(r, "{BaseURL}", base);
  }
  // Replaced last, so a {NameSpace} brought in by one of the earlier values is filled as well.
  return StringReplace(r, "{NameSpace}", ns);
}

// Each use defines a member that only forwards to ExecutarOperacao. Method and enum names do not
// always match, as with GerarNFSe and tmGerar, and a wrong pair would compile without complaint
// and call another operation.
#define TARVO_OPERACAO_NFSE(Nome, Metodo)                                                        \
  std::string TZUReNFSeXWebservice::Nome(const std::string& ACabecalho, const std::string& AMSG) { \
    return ExecutarOperacao(TMetodo::Metodo, ACabecalho, AMSG);                                   \
  }
TARVO_OPERACAO_NFSE(Recepcionar, tmRecepcionar)
TARVO_OPERACAO_NFSE(ConsultarLote, tmConsultarLote)
TARVO_OPERACAO_NFSE(ConsultarSituacao, tmConsultarSituacao)
TARVO_OPERACAO_NFSE(ConsultarNFSePorRps, tmConsultarNFSePorRps)
TARVO_OPERACAO_NFSE(ConsultarNFSe, tmConsultarNFSe)
TARVO_OPERACAO_NFSE(ConsultarNFSePorChave, tmConsultarNFSePorChave)
TARVO_OPERACAO_NFSE(ConsultarNFSePorFaixa, tmConsultarNFSePorFaixa)
TARVO_OPERACAO_NFSE(ConsultarNFSeServicoPrestado, tmConsultarNFSeServicoPrestado)
TARVO_OPERACAO_NFSE(ConsultarNFSeServicoTomado, tmConsultarNFSeServicoTomado)
TARVO_OPERACAO_NFSE(ConsultarLinkNFSe, tmConsultarLinkNFSe)
TARVO_OPERACAO_NFSE(Cancelar, tmCancelarNFSe)
TARVO_OPERACAO_NFSE(GerarNFSe, tmGerar)
TARVO_OPERACAO_NFSE(RecepcionarSincrono, tmRecepcionarSincrono)
TARVO_OPERACAO_NFSE(SubstituirNFSe, tmSubstituirNFSe)
TARVO_OPERACAO_NFSE(GerarToken, tmGerarToken)
TARVO_OPERACAO_NFSE(AbrirSessao, tmAbrirSessao)
TARVO_OPERACAO_NFSE(FecharSessao, tmFecharSessao)
TARVO_OPERACAO_NFSE(TesteEnvio, tmTeste)
TARVO_OPERACAO_NFSE(EnviarEvento, tmEnviarEvento)
TARVO_OPERACAO_NFSE(ConsultarEvento, tmConsultarEvento)
TARVO_OPERACAO_NFSE(ConsultarDFe, tmConsultarDFe)
TARVO_OPERACAO_NFSE(ConsultarParam, tmConsultarParam)
TARVO_OPERACAO_NFSE(ConsultarSeqRps, tmConsultarSeqRps)
TARVO_OPERACAO_NFSE(ObterDANFSE, tmObterDANFSE)
#undef TARVO_OPERACAO_NFSE

// -- The call ----------------------------------------------------------------------------------

std::string TZUReNFSeXWebservice::Executar(const std::string& SoapAction, const std::string& Message,
                                           const std::vector<std::string>& Tags,
                                           const std::vector<std::string>& NameSpaces) {
  // Goes past ExecutarOperacao, so FPOperacao and FPMsgOrig are not set here. OperacaoAtual then
  // falls back to the method given to the constructor.
  return ExecutarComCabecalho(SoapAction, Message, "", Tags, NameSpaces);
}

std::string TZUReNFSeXWebservice::ExecutarComCabecalho(const std::string& SoapAction, const std::string& Message,
                                                       const std::string& Cabecalho,
                                                       const std::vector<std::string>& Tags,
                                                       const std::vector<std::string>& NameSpaces) {
  // Raised whatever a log handler says: going on would put the credentials on the wire in clear.
  if (FPServico && FPServico->CredenciaisSomenteHttps && !LowerCase(Trim(FPURL)).starts_with("https://"))
    throw EZUReDFeException("O provedor " + Configuracoes().Geral().xProvedor() +
                            " envia as credenciais do emitente: o endereço do serviço deve ser https (" +
                            URLParaMostrar() + ").");
  // Has to run before the transmission: besides returning the body, it clears the HTTP client,
  // adds the SOAPAction header and may complete the MIME type.
  FPEnvio = GerarEnvelope(Message, SoapAction, Cabecalho, NameSpaces);
  // Saved before the certificate check and the transmission, so the request file exists even when
  // one of them fails.
  SalvarEnvio(FPEnvio, FPMsgOrig);
  VerificarValidadeCertificado();
  Transmitir(SoapAction);
  SalvarRetornoSoap(FPRetorno);
  // Cleared on each call so that the page of an earlier reply does not remain. The piece is kept
  // together with its own tags and only the escaped brackets and double quotes are turned back.
  FHtmlRetorno.clear();
  if (const std::size_t i = FPRetorno.find("<codigo_html>"); i != std::string::npos) {
    const std::size_t f = FPRetorno.find("</codigo_html>", i);
    std::string h = (f == std::string::npos ? std::string() : FPRetorno.substr(i, f - i)) + "</codigo_html>";
    h = StringReplace(h, "&lt;", "<");
    h = StringReplace(h, "&gt;", ">");
    FHtmlRetorno = StringReplace(h, "&quot;", "\"");
  }
  // The raw reply is already on disk at this point. If the extraction raises a fault, that file is
  // what remains to examine, since SalvarRetorno is not reached.
  std::string resultado = ExtrairRetorno(FPRetorno, Tags);
  SalvarRetorno(resultado);
  return resultado;
}

std::string TZUReNFSeXWebservice::GerarEnvelope(const std::string& Message, const std::string& SoapAction,
                                                const std::string& Cabecalho,
                                                const std::vector<std::string>& NameSpaces) {
  std::string corpo;
  const TGeralConfNFSe& geral = Configuracoes().Geral();
  // Reads a credential without the blanks around it, and names the missing property when nothing
  // is left. Only the envelopes that place user and password in the body use it.
  auto credencial = [&](const std::string& valor, const char* nome) {
    const std::string v = Trim(valor);
    if (v.empty())
      GerarException("O provedor " + geral.xProvedor() + " necessita que a propriedade: Configuracoes.Geral.Emitente." +
                     nome + " seja informada.");
    return v;
  };
  switch (FPEnvelope) {
    case TEnvelopeNFSe::enSoap11:
    case TEnvelopeNFSe::enSoap12:
      corpo = EnvelopeSoapNFSe(FPEnvelope == TEnvelopeNFSe::enSoap12, Message, Cabecalho, NameSpaces);
      // SOAP 1.2 has no SOAPAction header: the action travels as a parameter of the content type,
      // so the type is rewritten now that the action is known.
      if (FPEnvelope == TEnvelopeNFSe::enSoap12) FPMimeType = MimeTypeSoap12NFSe(FPMimeType, SoapAction);
      break;
    case TEnvelopeNFSe::enNoSoap:
    case TEnvelopeNFSe::enRest:
      corpo = Message;
      break;
    case TEnvelopeNFSe::enRest2: {
      const std::string usuario = credencial(geral.Emitente().WSUser, "WSUser");
      const std::string senha = credencial(geral.Emitente().WSSenha, "WSSenha");
      corpo = CorpoRestCredenciaisNFSe(Message, usuario, senha);
      break;
    }
    case TEnvelopeNFSe::enMulti1:
    case TEnvelopeNFSe::enMulti2: {
      const std::string arquivo = GerarPrefixoArquivo() + "-" + FPArqEnv + ".xml";
      if (FPEnvelope == TEnvelopeNFSe::enMulti1) {
        const std::string usuario = credencial(geral.Emitente().WSUser, "WSUser");
        const std::string senha = credencial(geral.Emitente().WSSenha, "WSSenha");
        corpo = CorpoMultipart1NFSe(FPBound, usuario, senha, arquivo, Message);
      } else {
        corpo = CorpoMultipart2NFSe(FPBound, arquivo, Message);
      }
      break;
    }
  }
  // The client belongs to the SSL object and is only borrowed. It is cleared here, before the
  // action header is added; ConfigurarHttp does not clear it again once the pointer is set, or
  // that header would be lost.
  FPHttpClient = &FPDFeOwner->SSL().SSLHttpClass();
  FPHttpClient->Clear();
  if (EnvelopeComSoapAction(FPEnvelope)) {
    // curl drops a header written "Name:" with nothing after it; "Name;" sends it empty.
    if (SoapAction.empty())
      FPHttpClient->HeaderReq().Add("SOAPAction;");
    else
      FPHttpClient->HeaderReq().AddHeader("SOAPAction", SoapAction);
  }
  return corpo;
}

std::string TZUReNFSeXWebservice::GerarPrefixoArquivo() {
  // Without a prefix the current time serves as one. Otherwise punctuation that is awkward in file
  // names is removed: 12.345/0001-99 becomes 12345000199.
  if (FPrefixo.empty()) return FormatDateTime("yyyymmddhhnnss", Now());
  std::string p;
  for (char c : FPrefixo)
    if (std::string_view(" (),-./").find(c) == std::string_view::npos) p += c;
  return p;
}

std::string HashSenhaSHA1NFSe(const std::string& senha) {
  // Only the letters a to z are raised, after the conversion to Windows-1252; accented lower-case
  // letters keep their byte. Changing either step changes the digest the service compares. The
  // result is the Base64 of the 20 raw bytes, 28 characters, not a hexadecimal text.
  std::string bytes = Utf8ToWin1252(senha);
  for (char& c : bytes)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &tamanho, EVP_sha1(), nullptr) != 1)
    throw EZUReDFeException("Falha ao calcular o SHA-1 da senha");
  return EncodeBase64(std::string_view(reinterpret_cast<const char*>(md), tamanho));
}

std::vector<std::string> SegredosNFSe(const TConfiguracoesNFSe& AConfiguracoes) {
  // Collects every value that must not appear in saved files or messages. Settings left blank
  // enter the list as empty strings, so whoever masks with it has to expect them. A new credential
  // in the settings has to be added here as well.
  const TEmitenteConfNFSe& e = AConfiguracoes.Geral().Emitente();
  std::vector<std::string> r = {e.WSSenha,       e.WSFraseSecr, e.WSChaveAcesso, e.WSChaveAutoriz,
                                AConfiguracoes.Certificados().Senha(), AConfiguracoes.WebServices().ProxyPass()};
  // The password's digest is as good as the password to whoever holds it.
  if (!e.WSSenha.empty()) r.push_back(HashSenhaSHA1NFSe(e.WSSenha));
  // Some systems take a key in one letter case (a value row may send it so): that form too.
  for (const std::string& chave : {e.WSChaveAcesso, e.WSChaveAutoriz})
    for (const std::string& forma : {LowerCase(chave), UpperCase(chave)})
      if (forma != chave) r.push_back(forma);
  return r;
}

const TOperacaoWSNFSe* TZUReNFSeXWebservice::OperacaoAtual() const {
  // Prefers the row chosen by ExecutarOperacao and falls back to the constructor's method, so that
  // a direct call to Executar also finds the secret elements. It is null when there is no service
  // or no row.
  return FPOperacao ? FPOperacao : FPServico ? FPServico->Operacao(FPMetodo) : nullptr;
}

std::vector<std::string> TZUReNFSeXWebservice::Segredos(const std::string& texto) const {
  // Starts from the settings and the current token, then adds what the text itself reveals in the
  // operation's secret elements. Called without a text, as for the address, it stops at the first
  // part.
  std::vector<std::string> r = SegredosNFSe(Configuracoes());
  r.push_back(FPDFeOwner->WebService().GerarToken.Token);
  const TOperacaoWSNFSe* op = OperacaoAtual();
  if (!op || op->ElementosSecretos.empty() || texto.empty()) return r;
  // The element may stand as markup or escaped inside another one: both forms are read, and
  // each text found is masked wherever and however it appears.
  std::vector<std::string> formas = {texto};
  if (texto.find("&lt;") != std::string::npos) formas.push_back(DecodificarTextoXml(texto));
  for (const std::string& elemento : op->ElementosSecretos)
    for (const std::string& forma : formas) {
      // A value that still contains an opening bracket is an element with children, not a secret
      // as such, so it is not added. ConteudoParaGravar masks the content of such an element
      // separately.
      const std::string valor = Trim(ExtrairConteudoTag(forma, elemento, false, false, true));
      if (!valor.empty() && valor.find('<') == std::string::npos) r.push_back(valor);
    }
  return r;
}

std::string TZUReNFSeXWebservice::ConteudoParaGravar(const std::string& texto) const {
  // Masking is done twice on purpose: first by known value, which catches a secret anywhere in the
  // text, then by element name, which catches content that Segredos did not add to its list.
  std::string r = MascararSegredosNFSe(texto, Segredos(texto));
  const TOperacaoWSNFSe* op = OperacaoAtual();
  if (!op || op->ElementosSecretos.empty()) return r;
  // The operation hands out a secret: an answer that is no markup is that secret.
  if (r.find('<') == std::string::npos) return Trim(r).empty() ? r : std::string(MascaraSegredo);
  for (const std::string& nome : op->ElementosSecretos) r = MascararConteudoElementoNFSe(r, nome);
  return r;
}

std::string TZUReNFSeXWebservice::URLParaMostrar() const {
  // The query is cut off first, and the values are then masked in what remains, because a route
  // may place a key in the path itself.
  return MascararSegredosNFSe(URLSemConsulta(FPURL), Segredos());
}

void TZUReNFSeXWebservice::GravarArquivo(const std::string& NomeArquivo, const std::string& Conteudo,
                                         TFormatoArq Formato, bool ManterDeclaracao, bool CorpoDoEnvio) {
  // Masking comes before any choice of format, so both ways of writing below receive the masked
  // text only.
  const std::string conteudo = ConteudoParaGravar(Conteudo);
  if (Formato == TFormatoArq::tfaXml) {
    // An XML text keeps its declaration only if that names UTF-8; any other is removed. The
    // ManterDeclaracao and CorpoDoEnvio arguments have no effect on this branch.
    const std::string texto = DeclaraUTF8(conteudo) ? conteudo : SemPrimeiraDeclaracao(conteudo);
    FPDFeOwner->Gravar(NomeArquivo, texto, FPath, true);
    return;
  }
  try {
    const std::string texto = CorpoDoEnvio || ManterDeclaracao ? conteudo : SemPrimeiraDeclaracao(conteudo);
    fs::path caminho(NomeArquivo);
    if (caminho.filename().empty()) throw EZUReDFeException("Nome de arquivo não informado");
    // The folder comes from the name itself, else from FPath, else from the configured PathSalvar.
    // It is created if missing.
    std::string pasta = caminho.parent_path().string();
    if (pasta.empty()) pasta = FPath;
    if (pasta.empty()) pasta = Configuracoes().Arquivos().PathSalvar();
    pasta = IncluirSeparador(pasta);
    fs::create_directories(pasta);
    std::ofstream f(pasta + caminho.filename().string(), std::ios::binary | std::ios::trunc);
    const std::string dados = StringReplace(texto, "<-><->", "");
    f.write(dados.data(), static_cast<std::streamsize>(dados.size()));
    // Closed before the test because a full disk may only show up when the buffer is flushed.
    // Testing the stream earlier would miss that failure.
    f.close();
    if (!f) throw EZUReDFeException("Falha ao gravar: " + pasta + caminho.filename().string());
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
  }
}

void TZUReNFSeXWebservice::SalvarEnvio(const std::string& ADadosSoap, const std::string& ADadosMsg) {
  const TConfigGeral& cg = ConfigGeralDe(*FPDFeOwner);
  // Two switches act separately: the general one saves the bare message, the web service one saves
  // the envelope. With the prefix 123, a batch in XML format gives 123-env-lot.xml and
  // 123-env-lot-soap.xml.
  if (FPArqEnv.empty()) return;
  if (Configuracoes().Geral().Salvar()) {
    // The prefix is stored back, so a timestamp made here is reused by the later files of the call
    // and they can be matched by name. Being digits only, it passes through GerarPrefixoArquivo
    // unchanged the next time.
    FPrefixo = GerarPrefixoArquivo();
    GravarArquivo(FPrefixo + "-" + FPArqEnv + ExtensaoArquivo(cg.FormatoArqEnvio), ADadosMsg, cg.FormatoArqEnvio,
                  false, false);
  }
  if (Configuracoes().WebServices().Salvar()) {
    FPrefixo = GerarPrefixoArquivo();
    GravarArquivo(FPrefixo + "-" + FPArqEnv + "-soap" + ExtensaoArquivo(cg.FormatoArqEnvioSoap), ADadosSoap,
                  cg.FormatoArqEnvioSoap, true, true);
  }
}

void TZUReNFSeXWebservice::SalvarRetornoSoap(const std::string& ADadosSoap) {
  if (FPArqResp.empty() || !Configuracoes().WebServices().Salvar()) return;
  const TConfigGeral& cg = ConfigGeralDe(*FPDFeOwner);
  FPrefixo = GerarPrefixoArquivo();
  // When the query asked for a PDF, the reply is kept as received in the formats other than XML:
  // cutting from a chance declaration mark would damage it.
  const bool pdf = FPDFeOwner->WebService().ConsultaNFSe.InfConsultaNFSe.tpRetorno == TtpRetorno::trPDF;
  GravarArquivo(FPrefixo + "-" + FPArqResp + "-soap" + ExtensaoArquivo(cg.FormatoArqRetornoSoap), ADadosSoap,
                cg.FormatoArqRetornoSoap, pdf, false);
}

void TZUReNFSeXWebservice::SalvarRetorno(const std::string& ADadosMsg) {
  if (FPArqResp.empty() || !Configuracoes().Geral().Salvar()) return;
  const TConfigGeral& cg = ConfigGeralDe(*FPDFeOwner);
  FPrefixo = GerarPrefixoArquivo();
  // Here the content itself is tested for the PDF signature, since the extracted answer may be a
  // PDF whatever kind of return was asked for.
  GravarArquivo(FPrefixo + "-" + FPArqResp + ExtensaoArquivo(cg.FormatoArqRetorno), ADadosMsg, cg.FormatoArqRetorno,
                ADadosMsg.find("%PDF-") != std::string::npos, false);
}

void TZUReNFSeXWebservice::VerificarValidadeCertificado() {
  TZUReNFSeXProvider* p = FPDFeOwner->Provider();
  // Without a provider a certificate is assumed to be used. The choice is stored in the SSL
  // object, where EnviarHttp reads it, so this method must run before the transmission even if no
  // date is checked.
  const bool usar = p ? p->ConfigGeral().UseCertificateHTTP : true;
  TDFeSSL& ssl = FPDFeOwner->SSL();
  ssl.SetUseCertificateHTTP(usar);
  if (!usar) return;
  const TCertificadosConf& c = Configuracoes().Certificados();
  // With no serial number, PFX data or PFX file there is no certificate to ask for a date, and the
  // call goes on without one.
  if (c.NumeroSerie().empty() && c.DadosPFX().empty() && c.ArquivoPFX().empty()) return;
  if (!c.VerificarValidade()) return;
  const TDateTime venc = ssl.CertDataVenc();
  if (Now() > venc)
    throw EZUReDFeException("Data de Validade do Certificado já expirou: " + FormatDateTime("dd/mm/yyyy", venc));
}

void TZUReNFSeXWebservice::Transmitir(const std::string& SoapAction) {
  // Counts repeats, not sends: with 3 configured there may be four transmissions. A negative
  // setting is taken as 0, which means a single send.
  const int tentativas = std::max(0, Configuracoes().WebServices().Tentativas());
  int repeticoes = 0;
  bool retentar = true;
  while (retentar) {
    retentar = false;
    bool tratado = false;
    // Emptied for each attempt so that a failed one does not leave its reply to be read as that of
    // the next.
    FPRetorno.clear();
    int httpStatus = 0;
    int erroInterno = 0;
    try {
      // A handler given by the program replaces the HTTP call entirely and has to fill FPRetorno
      // itself. It signals failure through erroInterno or by throwing; the test for an empty reply
      // in EnviarHttp does not apply to it.
      if (FPDFeOwner->OnTransmit()) {
        FPDFeOwner->OnTransmit()(FPEnvio, FPURL, SoapAction, FPMimeType, FPRetorno, httpStatus, erroInterno);
        FHttpStatus = httpStatus;
        if (erroInterno != 0) throw EZUReDFeException("Erro ao Transmitir");
      } else {
        EnviarHttp(httpStatus, erroInterno);
      }
    } catch (const std::exception&) {
      // With no error handler the original exception goes on to the caller and nothing is
      // repeated.
      if (!FPDFeOwner->OnTransmitError()) throw;
      FPDFeOwner->OnTransmitError()(httpStatus, erroInterno, URLParaMostrar(), FPEnvio, SoapAction, retentar,
                                    tratado);
      // A repeat asked for is bounded, each after the configured pause: a handler that always
      // asks would otherwise keep the call going for ever.
      if (retentar && repeticoes < tentativas) {
        ++repeticoes;
        FPDFeOwner->Aguardar(Configuracoes().WebServices().IntervaloTentativas());
        continue;
      }
      // The repeats are used up or none was asked for. If the handler declared the error treated,
      // the method returns normally and the caller goes on with whatever FPRetorno holds, which
      // may be empty.
      retentar = false;
      if (!tratado) throw;
    }
  }
}

void TZUReNFSeXWebservice::EnviarHttp(int& HttpResultCode, int& InternalErrorCode) {
  try {
    // Two levels are needed: the inner one reads the status codes from the client even when the
    // call throws, and the outer one can then put them into the message.
    try {
      ConfigurarHttp();
      if (FPDFeOwner->SSL().UseCertificateHTTP()) {
        const TCertificadosConf& c = Configuracoes().Certificados();
        if (!c.NumeroSerie().empty() || !c.DadosPFX().empty() || !c.ArquivoPFX().empty())
          FPDFeOwner->SSL().CarregarCertificadoSeNecessario();
      }
      FPHttpClient->HTTPMethod(FPHttpClient->Method(), FPHttpClient->URL());
    } catch (...) {
      HttpResultCode = FPHttpClient->HTTPResultCode();
      InternalErrorCode = FPHttpClient->InternalErrorCode();
      FHttpStatus = HttpResultCode;
      throw;
    }
    HttpResultCode = FPHttpClient->HTTPResultCode();
    InternalErrorCode = FPHttpClient->InternalErrorCode();
    FHttpStatus = HttpResultCode;
    FPRetorno = FPHttpClient->DataResp();
    // An empty reply is an error unless the service states that it reads one as an answer.
    if (FPRetorno.empty() && !(FPServico && FPServico->RespostaVaziaLida))
      throw EZUReDFeException(std::string(X201.Descricao));
    if (FPRetorno.find('<') != std::string::npos && FPRetorno.find('>') != std::string::npos)
      LevantarExcecaoHttp(HttpResultCode);
  } catch (const std::exception& e) {
    // Every failure above leaves through here, including a SOAP fault raised by
    // LevantarExcecaoHttp, so its text arrives behind the two codes. The address goes through
    // URLParaMostrar to keep tokens and keys out of the message.
    throw EZUReDFeException("Erro Interno: " + std::to_string(InternalErrorCode) + kCRLF + "Erro HTTP: " +
                            std::to_string(HttpResultCode) + kCRLF + "URL: " + URLParaMostrar() + kCRLF +
                            FPHttpClient->LastErrorDesc() + kCRLF + e.what());
  }
}

void TZUReNFSeXWebservice::ConfigurarHttp() {
  // GerarEnvelope normally prepares the client already. This branch covers a call made without it
  // and must not run otherwise, since clearing would drop the SOAPAction header.
  if (!FPHttpClient) {
    FPHttpClient = &FPDFeOwner->SSL().SSLHttpClass();
    FPHttpClient->Clear();
  }
  // Method names are case-insensitive to the program; a POST always carries its body.
  const std::string metodo = UpperCase(Trim(FPMethod));
  FPHttpClient->SetURL(FPURL);
  FPHttpClient->SetMethod(metodo);
  FPHttpClient->SetMimeType(FPMimeType);
  SetHeaders(FPHttpClient->HeaderReq());
  // Only a POST carries FPEnvio; any other verb goes with an empty body. Clearing first keeps the
  // content of an earlier request out of it.
  FPHttpClient->DataReq().clear();
  // The envelope kind suggests Windows-1252 for the body, and the service's CorpoUtf8 overrides
  // it. FPEnvio itself stays in UTF-8, as the saved file shows.
  const bool win1252 = EnvelopeEmWin1252(FPEnvelope) && !(FPServico && FPServico->CorpoUtf8);
  if (metodo == "POST") FPHttpClient->DataReq() = win1252 ? Utf8ToWin1252(FPEnvio) : FPEnvio;
}

void TZUReNFSeXWebservice::SetHeaders(THttpHeader& AHeaderReq) {
  TZUReNFSeXProvider* p = FPDFeOwner->Provider();
  // The provider's switch is independent of the service description, so this header is sent even
  // when there is no service, before the early return below.
  if (p && p->ConfigGeral().UseAuthorizationHeader)
    AHeaderReq.AddHeader("Authorization", SemCaracteresDeControle(Configuracoes().Geral().Emitente().WSChaveAutoriz));
  if (!FPServico) return;
  auto adicionar = [&](const std::vector<TCabecalhoHttpNFSe>& cabecalhos) {
    const bool producao = Configuracoes().WebServices().AmbienteCodigo() == 1;
    for (const TCabecalhoHttpNFSe& h : cabecalhos) {
      // A row marked for production only is skipped in every other environment.
      if (h.SoEmProducao && !producao) continue;
      std::string valor;
      // The parts of a header are joined without a separator. ACabecalho is not available at this
      // point, so a part with the source fvCabecalho yields an empty text.
      for (const TValorNFSe& v : h.Valor) valor += ValorNFSe(v, {}, FPMsgOrig);
      AHeaderReq.AddHeader(h.Nome, SemCaracteresDeControle(valor));
    }
  };
  adicionar(FPServico->CabecalhosHttp);
  if (FPOperacao) adicionar(FPOperacao->CabecalhosHttp);
}

void TZUReNFSeXWebservice::LevantarExcecaoHttp(int HttpResultCode) {
  // Only a reply that declares UTF-8 and came with a status outside 200 to 202 is examined here,
  // so that a fault sent with an error status is reported at once. The others are checked later,
  // in ExtrairRetorno.
  if (!DeclaraUTF8(FPRetorno)) return;
  if (HttpResultCode >= 200 && HttpResultCode <= 202) return;
  TZUReXmlDocument doc;
  doc.LoadFromXml(FPRetorno);
  VerificarFaultSoap(doc);
}

void TZUReNFSeXWebservice::VerificarFaultSoap(const TZUReXmlDocument& Documento) {
  // Returns normally only when there is no root or no fault element; a fault that is found leads
  // to an exception in each path. The element names come from the service, so one with its own
  // fault format is covered too.
  const TZUReXmlNode* raiz = Documento.Root();
  if (!raiz) return;
  const TZUReXmlNode* fault = raiz->LocalName() == FPFaultNode ? raiz : raiz->Childrens().FindAnyNs(FPFaultNode);
  if (!fault) return;
  auto filho = [&](const std::string& nome) {
    const TZUReXmlNode* n = fault->Childrens().FindAnyNs(nome);
    return n ? Trim(n->Content()) : std::string();
  };
  std::string codigo = filho(FPFaultCodeNode);
  std::string mensagem = filho(FPFaultMsgNode);
  // One of the two configured fields is enough and the other gets a default: the code soap:Server
  // without a text gives soap:Server - Erro Desconhecido.
  if (!codigo.empty() || !mensagem.empty()) {
    if (codigo.empty()) codigo = "999";
    if (mensagem.empty()) mensagem = "Erro Desconhecido.";
    throw EZUReDFeException(codigo + " - " + mensagem);
  }
  // Neither configured field has text, so the SOAP 1.2 names are tried. Parts that are absent stay
  // blank between the hyphens.
  throw EZUReDFeException(filho("Code") + " - " + filho("Reason") + " - " + filho("Detail"));
}

std::string TZUReNFSeXWebservice::TratarXmlRetornado(const std::string& ARetorno) {
  // The steps run in list order, each on the result of the previous one. The default applies only
  // without a service: a service whose list is empty leaves the reply as it came.
  static const std::vector<TPassoRetornoNFSe> padrao = {&ExtrairBodyNFSe};
  std::string texto = ARetorno;
  for (TPassoRetornoNFSe passo : FPServico ? FPServico->TratamentoRetorno : padrao) {
    if (!passo) continue;
    // The Body step goes through the hook: the variant decides whether an answer has one.
    texto = passo == &ExtrairBodyNFSe ? ExtrairBody(texto) : passo(texto);
  }
  return texto;
}

std::string TZUReNFSeXWebservice::ExtrairBody(const std::string& ARetorno) {
  // Only the two SOAP envelopes wrap their answer in a Body; for the rest, an element of that name
  // would be part of the answer and must stay.
  if (FPEnvelope != TEnvelopeNFSe::enSoap11 && FPEnvelope != TEnvelopeNFSe::enSoap12) return ARetorno;
  return ExtrairBodyNFSe(ARetorno);
}

std::string TZUReNFSeXWebservice::ExtrairRetorno(const std::string& ARetorno, const std::vector<std::string>& Tags) {
  const std::string texto = TratarXmlRetornado(ARetorno);
  if (texto.empty()) return {};
  // A reply without both brackets cannot be markup, so it is the answer itself, and no fault is
  // looked for in it.
  if (texto.find('<') == std::string::npos || texto.find('>') == std::string::npos) return texto;
  if (Tags.empty()) {
    // The whole text is the answer; a fault in it is still the system's failure, never a message.
    TZUReXmlDocument doc;
    // Only the parsing is inside the try: a text that is not XML is returned as it stands. The
    // fault check stays outside, or its exception would be swallowed and the fault returned as an
    // answer.
    try {
      doc.LoadFromXml(texto);
    } catch (const std::exception&) {
      return texto;
    }
    VerificarFaultSoap(doc);
    return texto;
  }
  TZUReXmlDocument doc;
  doc.LoadFromXml(texto);
  VerificarFaultSoap(doc);
  const TZUReXmlNode* raiz = doc.Root();
  if (!raiz) return texto;
  // A clean-up step's own document (root "a") is the answer as it stands.
  if (raiz->Name() == "a") return texto;
  // Follows the tags downwards, each one under the last. If the path breaks, the first tag alone
  // is tried, and then the root. With the tags return and X, and X present only as escaped text,
  // the walk fails at X and the return element is used.
  const TZUReXmlNode* no = raiz;
  {
    for (const std::string& tag : Tags) {
      if (!no) break;
      no = no->Childrens().FindAnyNs(tag);
    }
    if (!no) no = raiz->Childrens().FindAnyNs(Tags.front());
    if (!no) no = raiz;
  }
  // An element of the path that holds nothing where the answer should be is an empty answer,
  // reported as such, never read as a message without errors.
  if (no->LocalName() != Tags.back() && Trim(no->InnerXml()).empty()) return {};
  // OuterXml keeps the element's own tags, while Content gives what it holds, which suits a
  // service that returns its XML as text inside the element.
  return FUseOuterXml ? no->OuterXml() : no->Content();
}

void TZUReNFSeXWebservice::FazerLog(const std::string& Msg, bool) {
  // The unnamed second argument is ignored, and an empty message does not reach the owner's log.
  if (Msg.empty()) return;
  FPDFeOwner->FazerLog(Msg);
}

void TZUReNFSeXWebservice::GerarException(const std::string& Msg, const std::exception* E) {
  FPDFeOwner->GerarException(Msg, E);
}

}  // namespace tarvo::nfse
