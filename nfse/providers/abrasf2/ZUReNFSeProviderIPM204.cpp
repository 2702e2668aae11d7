/*
 * Describes the IPM 2.04 service as a table of operations and a chain of answer steps, and adapts
 * the family's writer and reader to it. An answer that is JSON or a bare retorno element is
 * rebuilt as the family's message list, so that the steps after it meet one form only. The steps
 * share no state: each takes the whole text and returns it unchanged when it is not of its kind.
 * The reader runs the item removal again on its own text before the family's reader parses it.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderIPM204.h"

#include <nlohmann/json.hpp>
#include <regex>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"
#include "nfse/providers/comum/NFSeW_IPM.h"

namespace tarvo::nfse {

namespace {

// The family's message list of one message, under the root the extraction keeps.
std::string ListaDeUmaMensagemIPM204(const std::string& codigo, const std::string& texto) {
  using X = TElementoXml;
  return X("a").Xml(X("ListaMensagemRetorno")
                        .Xml(X("MensagemRetorno")
                                 .Xml(X("Codigo").Texto(codigo) + X("Mensagem").Texto(texto) + X("Correcao").Texto(""))));
}

// The first element retorno, the node itself or one below it.
const TZUReXmlNode* RetornoIPM204(const TZUReXmlNode* ANo) {
  // The search goes depth first in document order and compares local names, so a prefix on retorno
  // does not matter.
  if (ANo->LocalName() == "retorno") return ANo;
  for (const TZUReXmlNode* filho : ANo->Childrens())
    if (filho->NodeType() == TZUReXmlNodeType::ntElement)
      if (const TZUReXmlNode* r = RetornoIPM204(filho)) return r;
  return nullptr;
}

std::string TextoJsonIPM204(const nlohmann::json& o, const char* nome) {
  const auto m = o.find(nome);
  // A missing or null member gives an empty text. A string is taken without its quotes, while
  // other values are written as JSON: the number 157 gives 157.
  if (m == o.end() || m->is_null()) return {};
  return m->is_string() ? m->get<std::string>() : m->dump();
}

}  // namespace

std::string RetornoJsonIPM204(const std::string& ARetorno) {
  // The JSON parser accepts UTF-8 only, so an answer that is not valid UTF-8 is converted from
  // Windows-1252 first.
  const std::string t = Trim(ExcluirDeclaracaoXml(IsValidUtf8(ARetorno) ? ARetorno : Win1252ToUtf8(ARetorno)));
  // A cheap test that spares most XML answers a parse: both marks must be present, an object's
  // opening with a quoted name and a quoted name followed by a quoted value.
  if (t.find("{\"") == std::string::npos || t.find("\":\"") == std::string::npos) return ARetorno;
  // With exceptions turned off, a failed parse gives a discarded value, and the answer goes on to
  // the later steps as it came.
  const nlohmann::json j = nlohmann::json::parse(t, nullptr, false);
  if (j.is_discarded()) return ARetorno;
  const auto r = j.is_object() ? j.find("retorno") : j.end();
  // JSON that parses but has no retorno object gives an empty text, not the original answer.
  if (r == j.end() || !r->is_object()) return {};
  // The code as the system gives it: 2.04 does not pad it.
  return ListaDeUmaMensagemIPM204(Trim(TextoJsonIPM204(*r, "code")), DecodificarTextoXml(TextoJsonIPM204(*r, "msg")));
}

std::string RetornoMsgIPM204(const std::string& ARetorno) {
  const std::string t = RemoverIdentacao(ARetorno);
  // The test is for adjacent tags, hence the indentation step before it; msg or code must be the
  // first child of retorno.
  if (t.find("<retorno><msg>") == std::string::npos && t.find("<retorno><code>") == std::string::npos) return ARetorno;
  // Read from the parsed answer: the texts come out unescaped once, and are escaped again.
  TZUReXmlDocument doc;
  try {
    doc.LoadFromXml(ExcluirDeclaracaoXml(t));
  } catch (const std::exception&) {
    // Text that does not parse is left as it was for the steps that follow.
    return ARetorno;
  }
  const TZUReXmlNode* retorno = doc.Root() ? RetornoIPM204(doc.Root()) : nullptr;
  if (!retorno) return ARetorno;
  return ListaDeUmaMensagemIPM204(Trim(ObterTextoFilho(retorno, "code")), Trim(ObterTextoFilho(retorno, "msg")));
}

std::string SemItemNaCompNfseIPM204(const std::string& ARetorno) {
  if (ARetorno.find("item") == std::string::npos) return ARetorno;
  // The opening and closing tags are removed by separate patterns, each tied to CompNfse: an item
  // tag goes only when it directly follows CompNfse's opening or directly precedes its closing,
  // with nothing but white space between. Prefixes and attributes are allowed, and CompNfse's own
  // tag is kept through $1.
  static const std::regex abre(R"((<(?:[A-Za-z0-9_]+:)?CompNfse(?:\s[^>]*)?>)\s*<(?:[A-Za-z0-9_]+:)?item(?:\s[^>]*)?>)");
  static const std::regex fecha(R"(</(?:[A-Za-z0-9_]+:)?item>\s*(</(?:[A-Za-z0-9_]+:)?CompNfse>))");
  return std::regex_replace(std::regex_replace(ARetorno, abre, "$1"), fecha, "$1");
}

const TServicoWSNFSe& ServicoIPM204() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    // Teste marks the operations that send the EnvioTeste parameter; Raiz is the root looked for
    // in the answer.
    const struct {
      TMetodo Metodo;
      const char* Elemento;
      bool Teste;
      const char* Raiz;
    } operacoes[] = {
        {M::tmRecepcionar, "EnviarLoteRpsEnvio", true, "EnviarLoteRpsResposta"},
        {M::tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", true, "EnviarLoteRpsSincronoResposta"},
        {M::tmGerar, "GerarNfseEnvio", true, "GerarNfseResposta"},
        {M::tmConsultarLote, "ConsultarLoteRpsEnvio", false, "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", false, "ConsultarNFSePorRpsResposta"},
        {M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio", false, "ConsultarNfseFaixaResposta"},
        {M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio", false,
         "ConsultarNfseServicoPrestadoResposta"},
        {M::tmCancelarNFSe, "CancelarNfseEnvio", false, "CancelarNfseResposta"},
        {M::tmSubstituirNFSe, "SubstituirNfseEnvio", true, "SubstituirNfseResposta"},
    };
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enSoap11;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:net=\"{NameSpace}\""};
    // No namespace of IPM's service is published: where the city's table gives none, the
    // family's service namespace.
    s.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    s.UseOuterXml = true;
    s.CabecalhosHttp = {{"Authorization", {ValorDeNFSe(TFonteValorNFSe::fvAutenticacaoBasica)}}};
    s.CredenciaisSomenteHttps = true;
    // The sendings say EnvioTeste 1 in homologation, and nothing in production.
    s.NomesPorAmbiente = {{"{EnvioTeste}", "", "EnvioTeste"}, {"{ValorTeste}", "", "1"}};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      // For GerarNfseEnvio the action is the namespace followed by #GerarNfseEnvio, and the
      // element is net:GerarNfseEnvio.
      op.SoapAction = std::string("{NameSpace}#") + o.Elemento;
      op.Elemento = std::string("net:") + o.Elemento;
      // Pushed before the message because the parameters are written in list order.
      if (o.Teste) op.Parametros.push_back({"{EnvioTeste}", ValorTextoNFSe("{ValorTeste}"), TDadosMsgNFSe::dmTexto, {}});
      op.Parametros.push_back(ParametroMensagemNFSe("", TDadosMsgNFSe::dmConteudo));
      op.TagsRetorno = {"return", o.Raiz};
      s.Operacoes.push_back(std::move(op));
    }
    // The order matters: the JSON step sees the raw answer before any step that expects XML, and
    // the retorno step comes after the body has been extracted and the declaration dropped.
    s.TratamentoRetorno = {&RetornoJsonIPM204,      &PaginaHtmlComoTextoNFSe,       &ExtrairBodyNFSe,
                           &CargaReturnNFSe,        &ExcluirDeclaracaoRetornoNFSe,  &RetornoMsgIPM204,
                           &SemItemNaCompNfseIPM204, &TextoComoMensagemNFSe};
    return s;
  }();
  return servico;
}

// -- Provider, writer and reader --------------------------------------------------------------

TZUReNFSeProviderIPM204::~TZUReNFSeProviderIPM204() = default;
TNFSeW_IPM204::~TNFSeW_IPM204() = default;
TNFSeR_IPM204::~TNFSeR_IPM204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderIPM204::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderIPM204>(AOwner, Linha);
}

bool TNFSeW_IPM204::GerarXml() {
  const bool ok = TNFSeW_ABRASFv2::GerarXml();
  // The group is appended once the family has built the whole document, which makes it the last
  // child. The result returned is still the family's own.
  if (TZUReXmlNode* raiz = Document().Root(); raiz && TNFSeW_IPM::ComIBSCBS(*NFSe))
    raiz->AppendChild(GerarIBSCBS(NFSe->IBSCBS));
  return ok;
}

bool TNFSeR_IPM204::LerXml() {
  // The break is written as character references because an XML parser turns a raw CR LF into a
  // single LF but keeps referenced ones. Text whose item wrappers are already gone passes the
  // removal unchanged.
  SetArquivo(StringReplace(SemItemNaCompNfseIPM204(Arquivo()), "&amp;#13;", "&#13;&#10;"));
  return TNFSeR_ABRASFv2::LerXml();
}

}  // namespace tarvo::nfse
