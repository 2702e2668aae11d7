/*
 * Adapts the ABRASF 1 provider family to SimplISS. ServicoSimplISS describes the six operations,
 * the writer subclass puts out the service items, and the provider adjusts the configuration and
 * the regime codes. An outgoing message passes through ValidarSchema, where the inherited check
 * sees it under its own prefix before its root is renamed to "sis:"; the service description
 * supplies the namespace declaration that the renamed root no longer carries. The regime functions
 * share one table, so a code, its enum value and its description stay in step.
 */
#include "nfse/providers/comum/ZUReNFSeProviderSimplISS.h"

#include <string_view>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"

namespace tarvo::nfse {

namespace {

using RE = TnfseRegimeEspecialTributacao;

// The views refer to string literals, which live for the whole program; the lookups copy them into
// std::string before handing them out.
struct TRegimeSimplISS {
  RE Valor;
  std::string_view Codigo;
  std::string_view Descricao;
};

// Lookups scan from the top and take the first match, so a regime or a code must not appear twice;
// the row order has no other effect.
constexpr TRegimeSimplISS kRegimesSimplISS[] = {
    {RE::retNenhum, "", ""},
    {RE::retMicroempresaMunicipal, "1", "1 - Microempresa municipal"},
    {RE::retEstimativa, "2", "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3", "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4", "4 - Cooperativa"},
    {RE::retMicroempresarioIndividual, "5", "5 - Microempresário Individual (MEI)"},
    {RE::retMicroempresarioEmpresaPP, "6", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retTribFaturamentoVariavel, "7", "7 - Tributação por Faturamento (Variável)"},
    {RE::retFixo, "8", "8 - Fixo"},
    {RE::retIsencao, "9", "9 - Isenção"},
    {RE::retImune, "10", "10 - Imune"},
    {RE::retExigibSuspensaJudicial, "11", "11 - Exigibilidade suspensa por decisão judicial"},
    {RE::retExigibSuspensaAdm, "12", "12 - Exigibilidade suspensa por procedimento administrativo"},
};

// Null for a regime outside the table, which both callers turn into an empty string.
const TRegimeSimplISS* RegimeSimplISS(RE t) {
  for (const TRegimeSimplISS& r : kRegimesSimplISS)
    if (r.Valor == t) return &r;
  return nullptr;
}


// The message root of each operation the system offers.
std::string RaizSimplISS(TMetodo m) {
  // The root can't be derived from the operation name: tmConsultarNFSePorRps has the root
  // ConsultarNfseRpsEnvio but calls ConsultarNfsePorRps. A new operation needs an entry here as
  // well as in ServicoSimplISS, because an empty root makes ValidarSchema skip the renaming.
  switch (m) {
    case TMetodo::tmRecepcionar: return "EnviarLoteRpsEnvio";
    case TMetodo::tmConsultarSituacao: return "ConsultarSituacaoLoteRpsEnvio";
    case TMetodo::tmConsultarLote: return "ConsultarLoteRpsEnvio";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case TMetodo::tmConsultarNFSe: return "ConsultarNfseEnvio";
    case TMetodo::tmCancelarNFSe: return "CancelarNfseEnvio";
    default: return {};
  }
}

}  // namespace

std::string RegimeEspecialTributacaoSimplISSToStr(RE t) {
  const TRegimeSimplISS* r = RegimeSimplISS(t);
  return r ? std::string(r->Codigo) : std::string();
}

// "10" gives retImune with ok true; "13" matches no row and gives retNenhum with ok false.
// retNenhum is also a row of the table, so the flag, not the value, tells a failed conversion.
RE StrToRegimeEspecialTributacaoSimplISS(bool& ok, const std::string& s) {
  for (const TRegimeSimplISS& r : kRegimesSimplISS)
    if (SameText(s, std::string(r.Codigo))) {
      ok = true;
      return r.Valor;
    }
  ok = false;
  return RE::retNenhum;
}

std::string RegimeEspecialTributacaoSimplISSDescricao(RE t) {
  const TRegimeSimplISS* r = RegimeSimplISS(t);
  return r ? std::string(r->Descricao) : std::string();
}

const TServicoWSNFSe& ServicoSimplISS() {
  // Built by the lambda on the first call and shared from then on; the language makes this
  // initialisation thread-safe, and the returned reference stays valid while the program runs.
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const std::pair<M, const char*> operacoes[] = {
        {M::tmRecepcionar, "RecepcionarLoteRps"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps"},
        {M::tmConsultarLote, "ConsultarLoteRps"},
        {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
        {M::tmConsultarNFSe, "ConsultarNfse"},
        {M::tmCancelarNFSe, "CancelarNfse"},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    // The data contracts' namespace is the service's followed by ".Cn". No published source
    // gives the service's: it is the city's, else the family's.
    s.NameSpaces = {"xmlns:sis=\"{NameSpace}\"", "xmlns:sis1=\"{NameSpace}.Cn\"",
                    std::string("xmlns:nfse=\"") + TZUReNFSeProviderSimplISS::NameSpace + "\""};
    s.NameSpacePadrao = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
    s.TratamentoRetorno = {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &RemoverPrefixosDesnecessarios};
    for (const auto& [metodo, nome] : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = metodo;
      // The action, the element and the answer's tag all come from the one name: CancelarNfse
      // gives the action "{NameSpace}/INfseService/CancelarNfse", the element sis:CancelarNfse and
      // the tag CancelarNfseResult.
      op.SoapAction = std::string("{NameSpace}/INfseService/") + nome;
      op.Elemento = std::string("sis:") + nome;
      // The message goes in as dmXml because it is already markup, while the two credentials are
      // plain text and share the group sis:pParam.
      op.Parametros = {{"", ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmXml, {}},
                       {"sis1:P1", ValorDeNFSe(TFonteValorNFSe::fvWSUser), TDadosMsgNFSe::dmTexto, {}, "sis:pParam"},
                       {"sis1:P2", ValorDeNFSe(TFonteValorNFSe::fvWSSenha), TDadosMsgNFSe::dmTexto, {}, "sis:pParam"}};
      op.TagsRetorno = {std::string(nome) + "Result"};
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_SimplISS::~TNFSeW_SimplISS() = default;

// One node for each item, in the collection's order; a note without items gives an empty list.
TNFSeWClass::TNosXml TNFSeW_SimplISS::GerarItensServico() {
  using T = TZUReTipoCampo;
  const TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  TNosXml nos;
  for (int i = 0; i < itens.Count(); ++i) {
    const TItemServicoCollectionItem& item = *itens.Items(i);
    TNoXml no = CreateElement("ItensServico");
    no->AppendChild(AddNode(T::tcStr, "#33", "Descricao", 1, 100, 1, item.Descricao, "Descrição do serviço"));
    no->AppendChild(AddNode(T::tcDe2, "#34", "Quantidade", 1, 15, 1, item.Quantidade, "Quantidade"));
    no->AppendChild(AddNode(T::tcDe2, "#35", "ValorUnitario", 1, 15, 1, item.ValorUnitario, "Valor Unitário"));
    nos.push_back(std::move(no));
  }
  // Compared after the loop, so the limit truncates nothing: 1000 items still give 1000 groups,
  // and the alert comes on top.
  AlertarOcorrencias(itens.Count(), MaxItensServico, "#54", "ItensServico", "Itens de Serviço");
  return nos;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderSimplISS::~TZUReNFSeProviderSimplISS() = default;

// The caller owns the new provider; AOwner is passed on as a plain pointer.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSimplISS::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderSimplISS>(AOwner, ALinha);
}

void TZUReNFSeProviderSimplISS::Configuracao() {
  // The inherited settings come first, so that the ones below have the last word.
  TZUReNFSeProviderABRASFv1::Configuracao();
  ConfigGeral().DetalharServico = true;
  ConfigGeral().Particularidades.PermiteMaisDeUmServico = true;
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
}

void TZUReNFSeProviderSimplISS::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // Has to run before the renaming: the schema knows the message under its own prefix, not under
  // "sis:".
  TZUReNFSeProviderABRASFv1::ValidarSchema(R, AMetodo);
  const std::string raiz = RaizSimplISS(AMetodo);
  // An operation without a root here keeps the message just as the inherited step left it.
  if (raiz.empty()) return;
  const std::string prefixo = ConfigMsgDados().Prefixo;
  const std::string abertura = "<" + prefixo + ":" + raiz + AtributoXml("xmlns:" + prefixo, NameSpace) + ">";
  const std::string fechamento = "</" + prefixo + ":" + raiz + ">";
  // The tests below need the root at the very first and last characters, so the declaration and
  // the outer blanks come off a copy; R.ArquivoEnvio is replaced only at the end.
  const std::string mensagem = Trim(RemoverDeclaracaoXml(R.ArquivoEnvio));
  // The root as this provider builds it, whole: anything else would leave the operation empty.
  if (!mensagem.starts_with(abertura) || !mensagem.ends_with(fechamento)) {
    AdicionarMensagem(R.Erros, X800, "a mensagem não tem a raiz " + prefixo + ":" + raiz + " esperada.");
    return;
  }
  // With an opening tag of 90 characters, a closing tag of 30 and a message of 500, the content is
  // the 380 characters from offset 90.
  const std::string conteudo = mensagem.substr(abertura.size(), mensagem.size() - abertura.size() - fechamento.size());
  // The content still uses the message's prefix, whose declaration went away with the old root.
  // ServicoSimplISS declares it as "nfse", so the configured Prefixo must be that same text.
  R.ArquivoEnvio = TElementoXml("sis:", raiz).Xml(conteudo);
}

// The three overrides only forward to the free functions, which can be used without a provider of
// this class.
std::string TZUReNFSeProviderSimplISS::RegimeEspecialTributacaoToStr(RE t) {
  return RegimeEspecialTributacaoSimplISSToStr(t);
}

RE TZUReNFSeProviderSimplISS::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  return StrToRegimeEspecialTributacaoSimplISS(ok, s);
}

std::string TZUReNFSeProviderSimplISS::RegimeEspecialTributacaoDescricao(RE t) {
  return RegimeEspecialTributacaoSimplISSDescricao(t);
}

}  // namespace tarvo::nfse
