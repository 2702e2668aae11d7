/*
 * Gives each provider class its name and its place in a family list, and turns a table row into a
 * configured provider. The usual path is to find the row of a class, have its factory (or the
 * family's) make the object, run its set-up, and then cut the services shown to the operations
 * offered. The row is written over the parameter groups the provider already holds, so what it
 * leaves out keeps the value found there. Order matters in that step: general namespaces and
 * schemas come before those of single messages, and the header is built last from the results.
 */
#include "nfse/framework/ProvedorNFSeInfo.h"

#include <array>
#include <stdexcept>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

// The literal prefix and the stringized name join into one string. Names, enumerators and class
// values expand from the same list, so an enumerator's value is also its array index: Ginfes is
// sixth in the ABRASF 1 list, has value 5, and kNomesAbrasf1[5] is "TZUReNFSeProviderGinfes".
#define TARVO_CLASSE_NOME(n) "TZUReNFSeProvider" #n,
constexpr std::string_view kNomesAbrasf1[] = {TARVO_CLASSES_ABRASF1(TARVO_CLASSE_NOME)};
constexpr std::string_view kNomesAbrasf2[] = {TARVO_CLASSES_ABRASF2(TARVO_CLASSE_NOME)};
constexpr std::string_view kNomesProprio[] = {TARVO_CLASSES_PROPRIO(TARVO_CLASSE_NOME)};
#undef TARVO_CLASSE_NOME

#define TARVO_CLASSE_VALOR_ABRASF1(n) TClasseAbrasf1::TZUReNFSeProvider##n,
#define TARVO_CLASSE_VALOR_ABRASF2(n) TClasseAbrasf2::TZUReNFSeProvider##n,
#define TARVO_CLASSE_VALOR_PROPRIO(n) TClasseProprio::TZUReNFSeProvider##n,
constexpr TClasseProvedorNFSe kClassesAbrasf1[] = {TARVO_CLASSES_ABRASF1(TARVO_CLASSE_VALOR_ABRASF1)};
constexpr TClasseProvedorNFSe kClassesAbrasf2[] = {TARVO_CLASSES_ABRASF2(TARVO_CLASSE_VALOR_ABRASF2)};
constexpr TClasseProvedorNFSe kClassesProprio[] = {TARVO_CLASSES_PROPRIO(TARVO_CLASSE_VALOR_PROPRIO)};
#undef TARVO_CLASSE_VALOR_ABRASF1
#undef TARVO_CLASSE_VALOR_ABRASF2
#undef TARVO_CLASSE_VALOR_PROPRIO

// In the order of TFamiliaProvedorNFSe.
constexpr std::array<std::span<const std::string_view>, 3> kNomes = {kNomesAbrasf1, kNomesAbrasf2, kNomesProprio};
// Indexed by the family's numeric value like kNomes, so a new or moved family must change both
// arrays and the enum together.
constexpr std::array<std::span<const TClasseProvedorNFSe>, 3> kClasses = {kClassesAbrasf1, kClassesAbrasf2,
                                                                          kClassesProprio};

std::string Texto(std::string_view v) { return std::string(v); }

// The header of a row that names its prefix or its versions: the element under the prefix,
// declaring it for the namespace, then versao; versaoDados in no namespace, as such a header's
// schema qualifies only its root.
std::string CabecalhoProprio(const TProvedorNFSeInfo& l, const std::string& ANameSpace, const TConfigWebServices& w) {
  const std::string prefixo(l.PrefixoCabecalho);
  // One VersaoCabecalho serves both places; without it versao and versaoDados come from two
  // separate settings and may differ.
  const std::string versao = l.VersaoCabecalho ? Texto(*l.VersaoCabecalho) : w.VersaoAtrib;
  const std::string versaoDados = l.VersaoCabecalho ? Texto(*l.VersaoCabecalho) : w.VersaoDados;
  // A prefix "p" gives p:cabecalho with xmlns:p; an empty one gives cabecalho with a plain xmlns.
  return TElementoXml(prefixo.empty() ? prefixo : prefixo + ":", "cabecalho")
      .Atributo("versao", versao)
      .Atributo(prefixo.empty() ? "xmlns" : "xmlns:" + prefixo, ANameSpace)
      .Xml(TElementoXml("versaoDados").Texto(versaoDados));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TClasseProvedorNFSe

std::string_view TClasseProvedorNFSe::Nome() const { return kNomes[static_cast<std::size_t>(FFamilia)][FIndice]; }

// The span views a constant array, so it stays valid for the whole run.
std::span<const TClasseProvedorNFSe> TClasseProvedorNFSe::DaFamilia(TFamiliaProvedorNFSe AFamilia) {
  return kClasses[static_cast<std::size_t>(AFamilia)];
}

// Reached from De<A>() when the stored type tag is not that of A. An empty set of adjustments
// passes for any writer and never gets here.
void TAjustesEscritorNFSe::RecusarTipo() {
  throw std::logic_error("Os ajustes da linha do provedor são de outro gerador de XML.");
}

// ---------------------------------------------------------------------------------------------
// The row over the groups

void AplicarLinhaNFSe(TZUReNFSeXProvider& P, const TProvedorNFSeInfo& l) {
  TConfigGeral& g = P.ConfigGeral();
  TConfigWebServices& w = P.ConfigWebServices();
  TConfigMsgDados& m = P.ConfigMsgDados();
  TConfigAssinar& a = P.ConfigAssinar();
  TConfigSchemas& s = P.ConfigSchemas();
  // Tests whether the row holds a value, not what the value is: a held false or 0 is written over
  // the family's setting.
  auto definir = [](auto& campo, const auto& valor) {
    if (valor) campo = *valor;
  };
  auto definirTexto = [](std::string& campo, const std::optional<std::string_view>& valor) {
    if (valor) campo = Texto(*valor);
  };

  P.SetLinhaNFSe(&l);
  if (l.Servico) P.SetServicoWS(l.Servico);
  // Union first, then difference, so an operation in both lists ends up not offered.
  g.Oferecidas = (g.Oferecidas | l.Oferecidas) - l.NaoOferecidas;

  if (l.Assinar) a.DefinirMensagens(*l.Assinar);
  definir(a.IncluirURI, l.IncluirURI);
  definirTexto(g.Identificador, l.Identificador);
  definirTexto(g.PrefixoIdLote, l.PrefixoIdLote);

  definirTexto(m.Prefixo, l.Prefixo);
  definirTexto(m.PrefixoTS, l.PrefixoTS);
  if (l.NameSpace) P.SetXmlNameSpace(Texto(*l.NameSpace));
  const std::string base(l.NameSpaceBase);
  // Runs after SetXmlNameSpace so that single messages can differ from the common namespace. The
  // base is joined as plain text, with no separator added; NameSpaceTipos below is taken whole,
  // without the base.
  for (const TNameSpaceMensagemNFSe& n : l.NameSpaces) (m.*n.Mensagem).xmlns = base + Texto(n.NameSpace);
  definirTexto(m.XmlRps.xmlns, l.NameSpaceTipos);
  // Placed after the other namespace settings because the city's value is meant to replace them.
  // Producao picks the production entry even when the current environment is homologation.
  if (l.NameSpaceDaCidade && *l.NameSpaceDaCidade != TNameSpaceCidadeNFSe::Nenhum) {
    const bool producao = *l.NameSpaceDaCidade == TNameSpaceCidadeNFSe::Producao ||
                          g.Ambiente == TZUReTipoAmbiente::taProducao;
    P.SetXmlNameSpace(producao ? w.Producao().XMLNameSpace : w.Homologacao().XMLNameSpace);
  }

  if (l.NomeXSD) P.SetNomeXSD(Texto(*l.NomeXSD));
  // Follows SetNomeXSD, which would otherwise overwrite the files named for single messages.
  for (const TSchemaMensagemNFSe& e : l.Schemas) s.*e.Mensagem = Texto(e.Arquivo);
  definir(s.Validar, l.Validar);
  definir(s.Pasta, l.PastaSchemas);

  definir(g.ModoEnvio, l.ModoEnvio);
  definir(g.NumMaxRpsGerar, l.NumMaxRpsGerar);
  definir(g.NumMaxRpsEnviar, l.NumMaxRpsEnviar);
  definir(g.NumMinRpsEnviar, l.NumMinRpsEnviar);
  definirTexto(g.QuebradeLinha, l.QuebradeLinha);
  definir(g.UseCertificateHTTP, l.UseCertificateHTTP);
  definir(g.UseAuthorizationHeader, l.UseAuthorizationHeader);
  definir(g.Autenticacao, l.Autenticacao);

  definir(g.CancPreencherMotivo, l.CancPreencherMotivo);
  definir(g.CancPreencherSerieNfse, l.CancPreencherSerieNfse);
  definir(g.CancPreencherCodVerificacao, l.CancPreencherCodVerificacao);
  definir(g.ConsultaPorFaixaPreencherNumNfseFinal, l.ConsultaPorFaixaPreencherNumNfseFinal);
  definir(g.ConsultaSitLote, l.ConsultaSitLote);
  definir(g.ConsultaLote, l.ConsultaLote);
  definir(g.ConsultaNFSe, l.ConsultaNFSe);
  definir(m.GerarPrestadorLoteRps, l.GerarPrestadorLoteRps);
  definir(m.GerarNSLoteRps, l.GerarNSLoteRps);
  definir(m.UsarNumLoteConsLote, l.UsarNumLoteConsLote);
  definirTexto(w.VersaoDados, l.VersaoDados);
  definirTexto(w.VersaoAtrib, l.VersaoAtrib);
  definirTexto(w.AtribVerLote, l.AtribVerLote);

  // A row's list replaces the family's whole list rather than adding to it, so a row that needs
  // the family's codes too must repeat them.
  if (!l.CodigosAlerta.empty()) g.CodigosAlerta.assign(l.CodigosAlerta.begin(), l.CodigosAlerta.end());
  if (!l.ElementosLidos.empty()) g.LeiauteLido.Elementos.assign(l.ElementosLidos.begin(), l.ElementosLidos.end());
  definirTexto(g.LeiauteLido.NameSpace, l.NameSpaceLido);
  definirTexto(g.LeiauteLido.Versao, l.VersaoLida);
  definir(g.LeiauteLido.SemNameSpace, l.SemNameSpaceLido);
  // Wins over NameSpaceLido and needs the final XmlRps namespace, so it must stay below the
  // namespace steps, the city's included.
  if (l.NameSpaceLidoDoRps.value_or(false)) g.LeiauteLido.NameSpace = m.XmlRps.xmlns;

  // The family's header was built with the family's versions and namespaces: it is built again
  // with the row's, in the row's form (else in the family's: a header or none).
  const TCabecalhoNFSe forma =
      l.Cabecalho.value_or(m.DadosCabecalho.empty() ? TCabecalhoNFSe::Nenhum : TCabecalhoNFSe::Abrasf);
  // The base is added only when the row names a header namespace. Otherwise this stays empty, and
  // the header with its own prefix or version falls back to the XmlRps namespace.
  const std::string nsCabecalho = l.NameSpaceCabecalho.empty() ? std::string() : base + Texto(l.NameSpaceCabecalho);
  // Leaves before the header text and the generator are touched; a step added below would not run
  // for this form.
  if (forma == TCabecalhoNFSe::Provedor) return;
  // This is also the outcome when the row names no form and the family's set-up left
  // DadosCabecalho empty. A generator is still installed afterwards if the row has one.
  if (forma == TCabecalhoNFSe::Nenhum)
    m.DadosCabecalho.clear();
  else if (l.PrefixoCabecalho.empty() && !l.VersaoCabecalho)
    m.DadosCabecalho = P.GetCabecalho(nsCabecalho);
  else
    m.DadosCabecalho = CabecalhoProprio(l, nsCabecalho.empty() ? m.XmlRps.xmlns : nsCabecalho, w);
  if (l.GeradorCabecalho) m.GeradorCabecalho = l.GeradorCabecalho;
}

// The environment or city code is appended directly, so APastaProvedor must already end with a
// separator: "X/" with code 1234567 becomes "X/1234567" before IncluirSeparador.
std::string PastaSchemasNFSe(TPastaSchemasNFSe ARegra, const TConfigGeral& g, const std::string& APastaProvedor) {
  switch (ARegra) {
    case TPastaSchemasNFSe::ProvedorVersao:
      return APastaProvedor;
    case TPastaSchemasNFSe::Ambiente:
      return IncluirSeparador(
          Trim(APastaProvedor + (g.Ambiente == TZUReTipoAmbiente::taProducao ? "Producao" : "Homologacao")));
    case TPastaSchemasNFSe::CodigoIBGE:
      return IncluirSeparador(APastaProvedor + g.CodIBGE);
  }
  // Reached only by a value that none of the cases handles; it gets the provider folder unchanged.
  return APastaProvedor;
}

// ---------------------------------------------------------------------------------------------
// Making providers of rows

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorDaLinha(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha,
                                                         TFabricaProvedorNFSe AFabricaDaFamilia) {
  // C++ runs no override from a constructor: the set-up runs here, once.
  std::unique_ptr<TZUReNFSeXProvider> p = (ALinha.Fabrica ? ALinha.Fabrica : AFabricaDaFamilia)(AOwner, ALinha);
  // A factory may decline by returning null, and the caller receives that null, so it must test
  // the result.
  if (!p) return p;
  p->Configuracao();
  // Whatever the family and the class turned on, the settings show only what the row offers.
  TConfigGeral& g = p->ConfigGeral();
  // Must follow Configuracao, since the cut uses the set of operations as the set-up left it.
  RestringirAoOferecido(g.ServicosDisponibilizados, g.Oferecidas);
  return p;
}

// Linear search in which the first match wins, so a second row for the same class would be
// ignored. Equality covers family and index: BHISS and ABase201 both have index 0 but do not
// match. The result points into ATabela, whose rows must outlive its use.
const TProvedorNFSeInfo* LinhaDaClasse(std::span<const TProvedorNFSeInfo> ATabela, TClasseProvedorNFSe AClasse) {
  for (const TProvedorNFSeInfo& l : ATabela)
    if (l.Classe == AClasse) return &l;
  return nullptr;
}

}  // namespace tarvo::nfse
