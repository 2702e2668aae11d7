/*
 * Turns one service note, held in NFSe, into an "Rps" XML tree whose main child is the
 * InfDeclaracaoPrestacaoServico declaration. Configuracao puts the layout's switches and
 * occurrence counts at their defaults; GerarXml then adjusts them by version and by note, checks
 * the RPS numbers and calls the Gerar methods, each building one group. Children stand in the XML
 * in the order they are appended, so the call order is the schema order. The note is also working
 * state: building it overwrites NFSe->InfID.ID and may fill NFSe->DataEmissaoRps, so the steps
 * that touch these cannot be swapped freely.
 */
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Each entry pairs a member of TLeiauteAbrasf2 with the value Ajustar gives it. For the counts, 1
// marks a field as required, 0 as optional, and a negative number takes it out of the layout.
constexpr TAjusteAbrasf2 kVersao203[] = {{&TLeiauteAbrasf2::GerarTagNifTomador, true},
                                         {&TLeiauteAbrasf2::NrOcorrCodigoMunicInterm, 1}};
// Besides the 2.03 entries, this opens the foreign address, the event and the deductions.
// GerarEvento and GerarDeducoes give nothing while their counts are negative, so the zeros here
// are what lets those groups through.
constexpr TAjusteAbrasf2 kVersao204[] = {{&TLeiauteAbrasf2::GerarTagNifTomador, true},
                                         {&TLeiauteAbrasf2::GerarEnderecoExterior, true},
                                         {&TLeiauteAbrasf2::NrOcorrCodigoMunicInterm, 1},
                                         {&TLeiauteAbrasf2::NrOcorrIdentifNaoExigibilidade, 0},
                                         {&TLeiauteAbrasf2::NrOcorrEvento, 0},
                                         {&TLeiauteAbrasf2::NrOcorrInformacoesComplemetares, 0},
                                         {&TLeiauteAbrasf2::NrOcorrDeducao, 0}};
// For the versions with no list of their own. The values are set explicitly, so they replace
// whatever the provider's configuration left in these three members.
constexpr TAjusteAbrasf2 kOutrasVersoes[] = {{&TLeiauteAbrasf2::GerarTagNifTomador, false},
                                             {&TLeiauteAbrasf2::GerarEnderecoExterior, false},
                                             {&TLeiauteAbrasf2::NrOcorrCodigoMunicInterm, -1}};
// The row with no version is the fallback that GerarXml uses when no other row matches. A new
// version needs its own row here, or it gets the fallback's settings.
constexpr TRegraVersaoAbrasf2 kRegrasVersao[] = {
    {TVersaoNFSe::ve203, kVersao203}, {TVersaoNFSe::ve204, kVersao204}, {std::nullopt, kOutrasVersoes}};

// The RPS number as the layout takes it (tsNumeroRps, a non-negative integer of up to 15
// digits): a number with any other character is refused, naming it, never made into digits.
void ExigirNumeroRps(const std::string& Numero, const char* Qual) {
  // No number is a valid state: GerarInfDeclaracaoPrestacaoServico then leaves out the inner Rps,
  // and GerarRpsSubstituido returns null.
  if (Numero.empty()) return;
  // Length and content are tested together: "000123" passes, while "123-A" and a number of 16
  // digits both throw.
  if (Numero.size() > 15 || !IsAllDigits(Numero))
    throw EZUReNFSeException(std::string("Número do ") + Qual + " \"" + Numero +
                             "\" inválido: o leiaute aceita só algarismos, até 15.");
}

}  // namespace

// The span points at a table that lives as long as the program, so callers may keep it without
// copying.
std::span<const TRegraVersaoAbrasf2> RegrasVersaoAbrasf2() { return kRegrasVersao; }

TNFSeW_ABRASFv2::TNFSeW_ABRASFv2(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ABRASFv2::~TNFSeW_ABRASFv2() = default;

void TNFSeW_ABRASFv2::Configuracao() {
  TNFSeWClass::Configuracao();
  // Assigns a fresh TLeiauteAbrasf2 over that base part alone, which undoes every earlier
  // adjustment to its members. It has to come before the assignments below, which it would
  // otherwise wipe out.
  static_cast<TLeiauteAbrasf2&>(*this) = TLeiauteAbrasf2();
  // Both dates go out as a plain date, matching the fixed width of 10 given where they are
  // written.
  FormatoEmissao = tcDat;
  FormatoCompetencia = tcDat;
  // The 2.03 and 2.04 layouts carry the service's NBS code and the total of the taxes, each where
  // the note states it; a provider whose schema lacks one says so in its row.
  const TVersaoNFSe versao = Provider().ConfigGeral().Versao;
  // Set here and not in the version lists, because those are applied later, in GerarXml, and would
  // overwrite a provider's own choice. Both counts become 0, that is, optional.
  if (versao == TVersaoNFSe::ve203 || versao == TVersaoNFSe::ve204) NrOcorrCodigoNBS = NrOcorrValTotTrib = 0;
}

// Entries are applied in list order, so the last one for a given member wins. They change this
// object itself and nothing here reverts them; Configuracao is what restores the defaults.
void TNFSeW_ABRASFv2::Ajustar(std::span<const TAjusteAbrasf2> Ajustes) {
  for (const TAjusteAbrasf2& a : Ajustes) a.Aplicar(*this);
}

// Control runs from rules to checks to building. The result is always true: a refused number or an
// unusable code shows up as an exception, and lesser matters as entries in ListaDeAlertas.
bool TNFSeW_ABRASFv2::GerarXml() {
  // Alerts belong to a single run, so those of the previous note go first.
  ListaDeAlertas.clear();
  const TRegraVersaoAbrasf2* regra = nullptr;
  // An exact version match replaces the fallback wherever it stands, while the fallback is taken
  // only if nothing has been chosen yet. With the table above, 2.04 skips the first row, takes the
  // second and then ignores the third; a version not listed reaches the third and takes it.
  for (const TRegraVersaoAbrasf2& r : RegrasDeVersao)
    if (r.Versao == VersaoNFSe || (!r.Versao && !regra)) regra = &r;
  // The version's adjustments come before the note's, so a rule about the note can override one
  // about the version.
  if (regra) Ajustar(regra->Ajustes);
  // A rule without a condition holds for every note. Unlike the version rows, several of these can
  // apply to the same note, one after the other.
  for (const TRegraNotaAbrasf2& r : RegrasDaNota)
    if (!r.Vale || r.Vale(*NFSe)) Ajustar(r.Ajustes);
  // Placed after both sets of rules so that none of them can make the rate optional again for a
  // Simples Nacional taxpayer.
  if (AliquotaSempreNoSimples && NFSe->OptanteSimplesNacional == TnfseSimNao::snSim) NrOcorrAliquota = 1;

  Document().Clear();
  // Both numbers are checked before any element is created, so a bad one stops the run without a
  // half-built tree.
  ExigirNumeroRps(NFSe->IdentificacaoRps.Numero, "RPS");
  ExigirNumeroRps(NFSe->RpsSubstituido.Numero, "RPS substituído");
  TNoXml raiz = CreateElement("Rps");
  const std::string& xmlns = Provider().ConfigMsgDados().XmlRps.xmlns;
  if (GerarNSRps && !xmlns.empty()) raiz->SetNamespace(xmlns, PrefixoPadrao);
  if (FormatoDiscriminacao != TFormatoDiscriminacao::fdNenhum) ConsolidarServicos();
  TNoXml declaracao = GerarInfDeclaracaoPrestacaoServico();
  // Works on the complete declaration, so it must follow the building and precede the move below,
  // after which this method no longer holds the node.
  RestaurarGrupoLido(*declaracao);
  raiz->AppendChild(std::move(declaracao));
  DefinirRaiz(std::move(raiz));
  return true;
}

// An empty result means the declaration element gets no namespace of its own.
std::string TNFSeW_ABRASFv2::ObterNameSpaceDeclaracao() { return NameSpaceDeclaracao; }

// Builds the declaration with its groups in schema order. A builder may return null when its group
// has nothing to say, and those that can repeat return a list whose nodes are appended one by one
// as siblings.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarInfDeclaracaoPrestacaoServico() {
  TNoXml no = CreateElement("InfDeclaracaoPrestacaoServico");
  if (const std::string ns = ObterNameSpaceDeclaracao(); !ns.empty()) no->SetNamespace(ns, "");
  // The generated Id is set first and the one read from a document then replaces it; in the
  // reverse order the original Id would be lost.
  DefinirIDDeclaracao();
  if (const std::optional<std::string> lido = IdLido("InfDeclaracaoPrestacaoServico")) NFSe->InfID.ID = *lido;
  const std::string& identificador = Provider().ConfigGeral().Identificador;
  // A declaration read without an Id is written back without one.
  const bool semId = NotaLida() && !NFSe->Lidos.TemId("InfDeclaracaoPrestacaoServico");
  // Written now because GerarRps, further down, puts the RPS's Id into the same NFSe->InfID.ID.
  // The attribute needs a configured name, the layout's consent and a note that was not read
  // without an Id.
  if (!identificador.empty() && GerarIDDeclaracao && !semId) no->SetAttribute(identificador, NFSe->InfID.ID);

  const TNFSe& n = *NFSe;
  // Here n refers to the live note, so this also has to come before GerarRps, or the element would
  // carry the RPS's Id.
  no->AppendChild(AddNode(tcStr, "#4", "Id", 1, 15, NrOcorrID, n.InfID.ID));
  // The inner Rps depends on the number alone: series, type or date without a number do not bring
  // it in.
  if (!n.IdentificacaoRps.Numero.empty() && GerarTagRps) no->AppendChild(GerarRps());
  no->AppendChild(GerarListaServicos());
  no->AppendChild(AddNode(FormatoCompetencia, "#4", "Competencia", 10, 10, NrOcorrCompetencia,
                          Variant::FromDateTime(n.Competencia), "Competência"));
  no->AppendChild(GerarServico());
  for (TNoXml& s : GerarServicos()) no->AppendChild(std::move(s));
  no->AppendChild(GerarPrestador());
  no->AppendChild(GerarTomador());
  no->AppendChild(GerarIntermediario());
  no->AppendChild(GerarConstrucaoCivil());

  TZUReNFSeXProvider& p = Provider();
  no->AppendChild(AddNode(tcStr, "#6", "RegimeEspecialTributacao", 1, 2, NrOcorrRegimeEspecialTributacao,
                          p.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao),
                          "Regime Especial de Tributação do ISSQN"));
  // This code comes from a common conversion, not from the provider's own as its neighbours do, so
  // a provider's code table has no effect on it.
  no->AppendChild(AddNode(tcStr, "#7", "NaturezaOperacao", 1, 3, NrOcorrNaturezaOperacao,
                          NaturezaOperacaoToStr(n.NaturezaOperacao), "Indicador de Natureza de Operação"));
  no->AppendChild(AddNode(tcStr, "#7", "OptanteSimplesNacional", 1, 1, NrOcorrOptanteSimplesNacional,
                          p.SimNaoToStr(n.OptanteSimplesNacional), "Indicador do Optante pelo Simples Nacional"));
  // The element is IncentivoFiscal, but both its value and its count come from the members for the
  // cultural incentive.
  no->AppendChild(AddNode(tcStr, "#8", "IncentivoFiscal", 1, 1, NrOcorrIncentCultural,
                          p.SimNaoToStr(n.IncentivadorCultural), "Indicador de Incentivador Cultural"));
  // The tax burden as the plain text of the number, as the layouts that carry it take it.
  const std::pair<const char*, std::pair<int, double>> carga[] = {
      {"PercentualCargaTributaria", {NrOcorrPercCargaTrib, n.PercentualCargaTributaria}},
      {"ValorCargaTributaria", {NrOcorrValorCargaTrib, n.ValorCargaTributaria}},
      {"PercentualCargaTributariaMunicipal", {NrOcorrPercCargaTribMun, n.PercentualCargaTributariaMunicipal}},
      {"ValorCargaTributariaMunicipal", {NrOcorrValorCargaTribMun, n.ValorCargaTributariaMunicipal}},
      {"PercentualCargaTributariaEstadual", {NrOcorrPercCargaTribEst, n.PercentualCargaTributariaEstadual}},
      {"ValorCargaTributariaEstadual", {NrOcorrValorCargaTribEst, n.ValorCargaTributariaEstadual}},
  };
  // Follows the order of the table above: total, municipal and state burden, with the percentage
  // before the value in each pair. Reordering the table reorders the XML.
  for (const auto& [tag, campo] : carga) {
    // The tag's own name decides the width: "PercentualCargaTributaria" gets at most 5 characters,
    // enough for two digits, a separator and two decimals, and "ValorCargaTributaria" gets 15. A
    // new row must follow the same naming.
    const bool percentual = StartsStr("Percentual", tag);
    no->AppendChild(AddNode(tcStr, "#9", tag, 1, percentual ? 5 : 15, campo.first, Variant(campo.second).AsString()));
  }
  no->AppendChild(AddNode(tcStr, "#9", "OutrasInformacoes", 0, 255, NrOcorrOutrasInformacoes,
                          ComQuebrasDeLinha(n.OutrasInformacoes), "Outras Informações"));
  no->AppendChild(GerarEvento());
  no->AppendChild(AddNode(tcStr, "#9", "InformacoesComplementares", 0, 2000, NrOcorrInformacoesComplemetares,
                          ComQuebrasDeLinha(n.InformacoesComplementares)));
  for (TNoXml& d : GerarDeducoes()) no->AppendChild(std::move(d));
  no->AppendChild(AddNode(tcInt, "#9", "TipoNota", 1, 3, NrOcorrTipoNota, n.TipoNota));
  no->AppendChild(AddNode(tcStr, "#9", "SiglaUF", 2, 2, NrOcorrSiglaUF, n.SiglaUF));
  // The provider's own city comes first and the city of the service stands in when it is empty.
  // Both choices are strings inside the note, so the reference stays valid without a copy.
  const std::string& cidade =
      n.Prestador.Endereco.CodigoMunicipio.empty() ? n.Servico.CodigoMunicipio : n.Prestador.Endereco.CodigoMunicipio;
  no->AppendChild(AddNode(tcStr, "#9", "IdCidade", 7, 7, NrOcorrIdCidade, cidade, "Código IBGE do município"));
  no->AppendChild(AddNode(tcInt, "#9", "EspecieDocumento", 1, 3, NrOcorrEspDoc, n.EspecieDocumento));
  no->AppendChild(AddNode(tcInt, "#9", "SerieTalonario", 1, 3, NrOcorrSerieTal, n.SerieTalonario));
  no->AppendChild(AddNode(tcInt, "#9", "FormaPagamento", 1, 3, NrOcorrFormaPag, n.FormaPagamento));
  no->AppendChild(AddNode(tcInt, "#9", "NumeroParcelas", 1, 3, NrOcorrNumParcelas, n.NumeroParcelas));
  no->AppendChild(AddNode(tcStr, "#9", "Producao", 1, 1, NrOcorrProducao, p.SimNaoToStr(n.Producao),
                          "Identificação do Ambiente"));
  no->AppendChild(
      AddNode(tcDat, "#9", "DataPagamento", 10, 10, NrOcorrDataPagamento, Variant::FromDateTime(n.DataPagamento)));
  no->AppendChild(GerarValoresServico());
  no->AppendChild(GerarQuartos());
  return no;
}

void TNFSeW_ABRASFv2::DefinirIDRps() {
  if (PrefixoIDRps.empty()) return TNFSeWClass::DefinirIDRps();
  NFSe->InfID.ID = IdRps(PrefixoIDRps, ComposicaoIDRps);
}

// Leaves the RPS's Id in NFSe->InfID.ID when it returns, even if no attribute is written. The
// caller must therefore have used the declaration's Id already.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarRps() {
  // The inner Rps takes the "Rps_" Id; the declaration keeps the "Dec_" one written above.
  DefinirIDRps();
  // A document read that gave its RPS an Id keeps it, whatever the layout's habit.
  const std::optional<std::string> lido = IdLido("Rps");
  if (lido) NFSe->InfID.ID = *lido;
  TNoXml no = CreateElement("Rps");
  const std::string& identificador = Provider().ConfigGeral().Identificador;
  // An Id that was read is written even where the layout does not normally give the RPS one, but
  // without a configured attribute name neither kind appears.
  if (!identificador.empty() && (GerarIDRps || lido)) no->SetAttribute(identificador, NFSe->InfID.ID);
  // Zero stands for a date not filled in. The issue date of the note takes its place and is stored
  // in the note, so later readers of DataEmissaoRps see the same date as the XML.
  if (NFSe->DataEmissaoRps == 0) NFSe->DataEmissaoRps = NFSe->DataEmissao;

  no->AppendChild(GerarIdentificacaoRps());
  no->AppendChild(AddNode(FormatoEmissao, "#4", "DataEmissao", 10, 10, 1, Variant::FromDateTime(NFSe->DataEmissaoRps),
                          "Data e Hora de Emissão"));
  no->AppendChild(GerarStatus());
  no->AppendChild(GerarRpsSubstituido());
  return no;
}

// The number has already passed ExigirNumeroRps and is required here. Series and type follow the
// layout's counts.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarIdentificacaoRps() {
  const TIdentificacaoRps& rps = NFSe->IdentificacaoRps;
  TNoXml no = CreateElement("IdentificacaoRps");
  no->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 15, 1, rps.Numero, "Numero do RPS"));
  no->AppendChild(AddNode(tcStr, "#2", "Serie", 1, 5, NrOcorrSerieRPS, rps.Serie, "Serie do RPS"));
  no->AppendChild(GerarTipoRps());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarTipoRps() {
  return AddNode(tcStr, "#3", "Tipo", 1, 1, NrOcorrTipoRPS, Provider().TipoRPSToStr(NFSe->IdentificacaoRps.Tipo),
                 "Tipo do RPS");
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarStatus() {
  return AddNode(tcStr, "#9", "Status", 1, 1, 1, Provider().StatusRPSToStr(NFSe->StatusRps), "Indicador de Status");
}

// The number decides whether an RPS is being replaced. Once it is there, series and type are
// required too, whereas IdentificacaoRps leaves them to the layout.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarRpsSubstituido() {
  const TIdentificacaoRps& rps = NFSe->RpsSubstituido;
  if (rps.Numero.empty()) return nullptr;
  TNoXml no = CreateElement("RpsSubstituido");
  no->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 15, 1, rps.Numero, "Numero do RPS Substituido"));
  no->AppendChild(AddNode(tcStr, "#2", "Serie", 1, 5, 1, rps.Serie, "Serie do RPS Substituido"));
  no->AppendChild(
      AddNode(tcStr, "#3", "Tipo", 1, 1, 1, Provider().TipoRPSToStr(rps.Tipo), "Tipo do RPS Substituido"));
  return no;
}

// Municipal tax code, description and city each have two possible places, numbered _1 and _2, with
// a separate count for each. A layout picks its order by opening one place and closing the other,
// with no change to this code.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarServico() {
  TNoXml no = CreateElement("Servico");
  no->AppendChild(GerarValores());
  // Some layouts take only the values inside Servico; everything below is then skipped, including
  // the check on the ExigibilidadeISS code.
  if (!GerarTagServicos) return no;

  const TDadosServico& s = NFSe->Servico;
  TZUReNFSeXProvider& p = Provider();
  // Prepared once, since the description and the city may be needed at either of their two places.
  const std::string discriminacao = ComQuebrasDeLinha(s.Discriminacao);
  const std::string municipio = OnlyNumbers(s.CodigoMunicipio);
  auto tributacao = [&](int ocorrencia) {
    return AddNode(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, ocorrencia, s.CodigoTributacaoMunicipio,
                   "Codigo de tributação pelo ISSQN do municipio");
  };
  auto descricao = [&](const char* id, int ocorrencia) {
    return AddNode(tcStr, id, "Discriminacao", 1, 2000, ocorrencia, discriminacao, "Discriminação do Serviço");
  };
  auto cidade = [&](const char* id, int ocorrencia) {
    return AddNode(tcStr, id, "CodigoMunicipio", 1, 7, ocorrencia, municipio, "Código IBGE do município");
  };

  no->AppendChild(AddNode(tcStr, "#20", "IssRetido", 1, 1, NrOcorrIssRetido,
                          p.SituacaoTributariaToStr(s.Valores.IssRetido), "Indicador de ISS Retido"));
  no->AppendChild(AddNode(tcStr, "#21", "ResponsavelRetencao", 1, 1, NrOcorrRespRetencao,
                          p.ResponsavelRetencaoToStr(s.ResponsavelRetencao), "Indicador de Responsável pela Retenção"));
  // Both the item as stored and its formatted form are passed along, under the group name
  // "Servico" by which the texts of a document read are looked up.
  no->AppendChild(AddNodeLido("Servico", "#29", "ItemListaServico", 1, 8, NrOcorrItemListaServico, s.ItemListaServico,
                              FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                              "Código do Item da Lista Prestação de Serviços"));
  no->AppendChild(AddNode(tcStr, "#30", "CodigoCnae", 1, 9, NrOcorrCodigoCNAE, OnlyNumbers(s.CodigoCnae),
                          "Classificação Nacional de Atividades Econômicas"));
  // The NBS code stands right before the description, in whichever of its places.
  auto nbs = [&] {
    return AddNode(tcStr, "#32", "CodigoNbs", 1, 9, NrOcorrCodigoNBS, OnlyNumbers(s.CodigoNBS),
                   "Código da Nomenclatura Brasileira de Serviços");
  };
  // A count of 0 or more means the first description place is in use. With NrOcorrDiscriminacao_1
  // = -1 and NrOcorrDiscriminacao_2 = 1, the code waits and lands between the second municipal tax
  // code and the second description. The two tests below are opposites, so it is added once.
  const bool nbsNoPrimeiro = NrOcorrDiscriminacao_1 >= 0;
  no->AppendChild(tributacao(NrOcorrCodTribMun_1));
  if (nbsNoPrimeiro) no->AppendChild(nbs());
  no->AppendChild(descricao("#32", NrOcorrDiscriminacao_1));
  no->AppendChild(cidade("#33", NrOcorrCodigoMunic_1));
  no->AppendChild(tributacao(NrOcorrCodTribMun_2));
  if (!nbsNoPrimeiro) no->AppendChild(nbs());
  no->AppendChild(descricao("#33", NrOcorrDiscriminacao_2));
  no->AppendChild(cidade("#34", NrOcorrCodigoMunic_2));
  no->AppendChild(GerarCodigoPaisServico());
  const std::string exigibilidade = p.ExigibilidadeISSToStr(s.ExigibilidadeISS);
  // The provider gives this code as text, but the element is written as an integer, so a text such
  // as "A" stops the generation. The test comes before any look at NrOcorrExigibilidadeISS, so
  // even a layout that leaves the element out needs a numeric code.
  const std::optional<int> codigo = TryStrToInt(exigibilidade);
  if (!codigo) throw EConvertError("'" + exigibilidade + "' não é um valor inteiro válido");
  // The widths come from the layout too, so providers can differ in how many digits they want for
  // the same number.
  no->AppendChild(AddNode(tcInt, "#36", "ExigibilidadeISS", NrMinExigISS, NrMaxExigISS, NrOcorrExigibilidadeISS,
                          *codigo, "Indicador da Exigibilidade do ISS"));
  no->AppendChild(AddNode(tcStr, "#36", "IdentifNaoExigibilidade", 1, 4, NrOcorrIdentifNaoExigibilidade,
                          s.IdentifNaoExigibilidade, "Identificação da Não Exigibilidade do ISS"));
  // The text belongs to the whole note, not to the service. It is the one the declaration can
  // write, under a separate count, for layouts that want it inside Servico.
  no->AppendChild(AddNode(tcStr, "#9", "OutrasInformacoes", 0, 255, NrOcorrOutrasInformacoes_2,
                          ComQuebrasDeLinha(NFSe->OutrasInformacoes), "Outras Informações"));
  no->AppendChild(AddNode(tcInt, "#37", "MunicipioIncidencia", 7, 7, NrOcorrMunIncid, s.MunicipioIncidencia,
                          "Municipio de Incidencia"));
  no->AppendChild(
      AddNode(tcStr, "#38", "NumeroProcesso", 1, 30, NrOcorrNumProcesso, s.NumeroProcesso, "Número do Processo"));
  no->AppendChild(
      AddNode(tcStr, "#39", "InfAdicional", 1, 255, NrOcorrInfAdicional, s.InfAdicional, "Informação Adicional"));
  no->AppendChild(GerarListaItensServico());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarCodigoPaisServico() {
  return AddNode(tcInt, "#35", "CodigoPais", 4, 4, NrOcorrCodigoPaisServico, NFSe->Servico.CodigoPais,
                 "Código do País");
}

// Monetary values go through one helper, so that rereading and rewriting a note keeps the figures
// as they were written. Rates have formats of their own and bypass it.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarValores() {
  const TValores& v = NFSe->Servico.Valores;
  TZUReNFSeXProvider& p = Provider();
  TNoXml no = CreateElement("Valores");
  // Each value as the document the note was read from wrote it, else with two decimals.
  auto valor = [this](const std::string& id, const std::string& tag, int ocorrencia, double x,
                      const std::string& descricao = {}) {
    return AddNodeLido("Valores", tcDe2, id, tag, 1, 15, ocorrencia, x, descricao);
  };
  no->AppendChild(valor("#13", "BaseCalculoCRS", NrOcorrBaseCalcCRS, v.BaseCalculo));
  no->AppendChild(valor("#13", "IrrfIndenizacao", NrOcorrIrrfInd, v.IrrfIndenizacao));
  // The one amount whose count is fixed at 1: the service's value is required whatever the layout
  // says about the rest.
  no->AppendChild(valor("#13", "ValorServicos", 1, v.ValorServicos, "Valor do Serviço"));
  no->AppendChild(
      valor("#14", "ValorDeducoes", NrOcorrValorDeducoes, v.ValorDeducoes, "Valor das deduções para ISSQN"));

  // Rate, withheld flag and value of each federal tax, in the layout's order. The rates are
  // written as they stand.
  struct TTributo {
    // Serves as the ending of three tags: "Pis" gives AliquotaPis, RetidoPis and ValorPis. Its
    // spelling must match the schema's, capitals included.
    const char* Nome;
    int OcorrAliquota;
    double Aliquota;
    int OcorrRetido;
    TnfseSimNao Retido;
    // Applies to the value only; the rate and the withheld flag use "#15" for every tax.
    const char* IdValor;
    int OcorrValor;
    double Valor;
    const char* Descricao;
  };
  // Row order is XML order. Initialisation goes by position, so each row must keep the sequence of
  // the struct's members: several neighbours have the same type and a swap would still compile.
  const TTributo tributos[] = {
      {"Pis", NrOcorrAliquotaPis, v.AliquotaPis, NrOcorrRetidoPis, v.RetidoPis, "#15", NrOcorrValorPis, v.ValorPis,
       "Valor do PIS"},
      {"Cofins", NrOcorrAliquotaCofins, v.AliquotaCofins, NrOcorrRetidoCofins, v.RetidoCofins, "#16",
       NrOcorrValorCofins, v.ValorCofins, "Valor do COFINS"},
      {"Inss", NrOcorrAliquotaInss, v.AliquotaInss, NrOcorrRetidoInss, v.RetidoInss, "#17", NrOcorrValorInss,
       v.ValorInss, "Valor do INSS"},
      {"Ir", NrOcorrAliquotaIr, v.AliquotaIr, NrOcorrRetidoIr, v.RetidoIr, "#18", NrOcorrValorIr, v.ValorIr,
       "Valor do IR"},
      {"Csll", NrOcorrAliquotaCsll, v.AliquotaCsll, NrOcorrRetidoCsll, v.RetidoCsll, "#19", NrOcorrValorCsll,
       v.ValorCsll, "Valor do CSLL"},
      {"Cpp", NrOcorrAliquotaCpp, v.AliquotaCpp, NrOcorrRetidoCpp, v.RetidoCpp, "#19", NrOcorrValorCpp, v.ValorCpp,
       "Valor do CPP"},
  };
  // Each pass adds rate, flag and value of one tax before moving on to the next, and each of the
  // three has its own count, so a layout may take the value without the rate.
  for (const TTributo& t : tributos) {
    const std::string nome = t.Nome;
    no->AppendChild(
        AddNodeLido("Valores", FormatoAliq, "#15", "Aliquota" + nome, 1, 15, t.OcorrAliquota, t.Aliquota, "Alíquota"));
    no->AppendChild(AddNode(tcStr, "#15", "Retido" + nome, 1, 1, t.OcorrRetido, p.SimNaoToStr(t.Retido),
                            "Indicador de Retenção do " + UpperCase(nome)));
    no->AppendChild(valor(t.IdValor, "Valor" + nome, t.OcorrValor, t.Valor, t.Descricao));
  }

  no->AppendChild(valor("#23", "OutrasRetencoes", NrOcorrOutrasRet, v.OutrasRetencoes, "Valor de Outras Retenções"));
  no->AppendChild(AddNodeLido("Valores", "#23", "RetidoOutrasRetencoes", 1, 1, NrOcorrRetidoOutrasRet, "", "",
                              "Indicador de Retenção de Outras Retenções"));
  // This count is one of the two that Configuracao opens for versions 2.03 and 2.04.
  no->AppendChild(valor("#23", "ValTotTributos", NrOcorrValTotTrib, v.ValorTotalTributos));
  no->AppendChild(valor("#21", "ValorIss", NrOcorrValorIss, v.ValorIss, "Valor do Imposto sobre Serviço"));
  no->AppendChild(valor("#21", "ValorTTS", NrOcorrValorTTS, v.ValorTaxaTurismo, "Valor Taxa Turismo"));
  no->AppendChild(valor("#21", "QuantDiarias", NrOcorrQuantDiarias, v.QtdeDiaria, "Quantidade Diaria"));
  // The ISS rate, unlike the federal ones above, is normalised according to DivAliq100 and
  // AliquotaEmPercentual before it is written. The stored rate is passed as well, next to the
  // normalised one. GerarXml may have made this element required for a Simples Nacional taxpayer.
  no->AppendChild(AddNodeLido("Valores", FormatoAliq, "#25", "Aliquota", 1, 5, NrOcorrAliquota, v.Aliquota, "Alíquota",
                              NormatizarAliquota(v.Aliquota, DivAliq100, AliquotaEmPercentual)));
  no->AppendChild(valor("#27", "DescontoIncondicionado", NrOcorrDescIncond, v.DescontoIncondicionado,
                        "Valor Desconto Incondicionado"));
  no->AppendChild(
      valor("#28", "DescontoCondicionado", NrOcorrDescCond, v.DescontoCondicionado, "Valor Desconto Condicionado"));
  return no;
}

// Has no early return: the Prestador element is created for every note, even one with hardly any
// provider data.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarPrestador() {
  const TDadosPrestador& pr = NFSe->Prestador;
  TNoXml no = CreateElement("Prestador");
  no->AppendChild(GerarCPFCNPJ(pr.IdentificacaoPrestador.CpfCnpj, "Prestador"));
  no->AppendChild(
      AddNode(tcStr, "#48", "RazaoSocial", 1, 115, NrOcorrRazaoSocialPrest, pr.RazaoSocial, "Razão social ou Nome"));
  no->AppendChild(AddNode(tcStr, "#35", "InscricaoMunicipal", 1, 15, 0, pr.IdentificacaoPrestador.InscricaoMunicipal,
                          "Inscrição Municipal"));
  // This field and the next two come from the object's own settings, not from the note, and appear
  // only where the layout calls for them.
  no->AppendChild(AddNode(tcStr, "#35", "Token", 1, 255, NrOcorrToken, ChaveAutoriz, "Chave de segurança"));
  no->AppendChild(AddNode(tcStr, "#36", "Senha", 1, 255, NrOcorrSenha, Senha, "Senha"));
  no->AppendChild(AddNode(tcStr, "#37", "FraseSecreta", 1, 255, NrOcorrFraseSecreta, FraseSecreta, "Frase Secreta"));
  return no;
}

// Returns null when document, name, street, phone and e-mail are all empty. A municipal
// registration or a foreign tax number alone does not count, so a customer known only by one of
// those is left out.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
      t.Contato.Telefone.empty() && t.Contato.Email.empty())
    return nullptr;
  // "EX" as the state is the sole mark of a foreign customer here; the TomadorExterior flag is
  // written further down but decides nothing.
  const bool exterior = t.Endereco.UF == "EX";
  TNoXml no = CreateElement(TagTomador);
  // Either the document or the municipal registration justifies the group, which is why
  // GerarIdentificacaoTomador tests the document again.
  if (!t.IdentificacaoTomador.CpfCnpj.empty() || !t.IdentificacaoTomador.InscricaoMunicipal.empty())
    no->AppendChild(GerarIdentificacaoTomador());
  // Needs the layout's switch, an address abroad and a number actually given. It stands beside
  // IdentificacaoTomador, not inside it.
  if (GerarTagNifTomador && exterior && !t.IdentificacaoTomador.Nif.empty())
    no->AppendChild(AddNode(tcStr, "#38", "NifTomador", 1, 40, 1, t.IdentificacaoTomador.Nif));
  no->AppendChild(AddNode(tcStr, "#38", "RazaoSocial", 1, 115, 0, t.RazaoSocial, "Razão social ou Nome"));
  // Exactly one of the two forms is tried. For state "EX", version 2.04 takes the foreign one,
  // while 2.03, whose list does not open it, keeps the ordinary address unless another adjustment
  // does. If the foreign form has no street it returns null, and the ordinary one is not tried
  // instead.
  no->AppendChild(GerarEnderecoExterior && exterior ? GerarEnderecoExteriorTomador() : GerarEndereco());
  no->AppendChild(GerarContato());
  // The second of two places for the state registration; the first, with its own count, is inside
  // IdentificacaoTomador.
  no->AppendChild(AddNode(tcStr, "#38", "InscricaoEstadual", 1, 20, NrOcorrInscEstTomador_2,
                          t.IdentificacaoTomador.InscricaoEstadual, "Inscrição Estadual"));
  TZUReNFSeXProvider& p = Provider();
  no->AppendChild(
      AddNode(tcStr, "#", "AtualizaTomador", 1, 1, NrOcorrAtualizaTomador, p.SimNaoToStr(t.AtualizaTomador), "****"));
  no->AppendChild(
      AddNode(tcStr, "#", "TomadorExterior", 1, 1, NrOcorrTomadorExterior, p.SimNaoToStr(t.TomadorExterior), "****"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarIdentificacaoTomador() {
  const TIdentificacao& id = NFSe->Tomador.IdentificacaoTomador;
  TNoXml no = CreateElement("IdentificacaoTomador");
  if (!id.CpfCnpj.empty()) no->AppendChild(GerarCPFCNPJ(id.CpfCnpj, "Tomador"));
  no->AppendChild(AddNode(tcStr, "#37", "InscricaoMunicipal", 1, 15, NrOcorrInscMunTomador, id.InscricaoMunicipal,
                          "Inscrição Municipal"));
  no->AppendChild(AddNode(tcStr, "#38", "InscricaoEstadual", 1, 20, NrOcorrInscEstTomador_1, id.InscricaoEstadual,
                          "Inscrição Estadual"));
  return no;
}

// Any one of street, number, district, city, state or postal code is enough to create the group.
// Complement and street type alone are not.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarEndereco() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  if (e.Endereco.empty() && e.Numero.empty() && e.Bairro.empty() && e.CodigoMunicipio.empty() && e.UF.empty() &&
      e.CEP.empty())
    return nullptr;
  // Stripped of punctuation first, because the test for a city abroad below compares the bare
  // seven digits.
  const std::string municipio = OnlyNumbers(e.CodigoMunicipio);
  const std::string cep = OnlyNumbers(e.CEP);
  TNoXml no = CreateElement("Endereco");
  // The same street text can go out as Endereco or, three lines down, as Logradouro. The two
  // counts decide which tag the layout uses.
  no->AppendChild(AddNode(tcStr, "#39", "Endereco", 1, 125, NrOcorrEndereco, e.Endereco, "Logradouro"));
  no->AppendChild(
      AddNode(tcStr, "#39", "TipoLogradouro", 1, 50, NrOcorrTipoLogradouro, e.TipoLogradouro, "Logradouro"));
  no->AppendChild(AddNode(tcStr, "#39", "Logradouro", 1, 125, NrOcorrLogradouro, e.Endereco, "Logradouro"));
  no->AppendChild(AddNode(tcStr, "#40", "Numero", 1, 10, 0, e.Numero, "Número do Logradouro"));
  no->AppendChild(AddNode(tcStr, "#41", "Complemento", 1, 60, NrOcorrComplTomador, e.Complemento, "Complemento"));
  no->AppendChild(AddNode(tcStr, "#42", "Bairro", 1, 60, 0, e.Bairro, "Bairro"));
  // The postal code may stand here, before the city, or at the end of the group, each place with
  // its own count.
  no->AppendChild(AddNode(tcStr, "#45", "Cep", 8, 8, NrOcorrCepTomador_2, cep, "CEP"));
  no->AppendChild(AddNode(tcStr, "#43", "CodigoMunicipio", 7, 7, 0, municipio, "Código IBGE do município"));
  no->AppendChild(AddNode(tcStr, "#44", "Uf", 2, 2, NrOcorrUFTomador, e.UF, "Sigla da UF"));
  // A city abroad names its country.
  if (municipio == "9999999" || NrOcorrCodigoPaisTomador == 1) no->AppendChild(GerarCodigoPaisTomador());
  no->AppendChild(AddNode(tcStr, "#45", "Cep", 8, 8, NrOcorrCepTomador, cep, "CEP"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarCodigoPaisTomador() {
  return AddNode(tcInt, "#44", "CodigoPais", 4, 4, NrOcorrCodigoPaisTomador, NFSe->Tomador.Endereco.CodigoPais,
                 "Código do País");
}

// The foreign form has just the country and one line of address, taken from the street field.
// Number, district and complement are not added to it, so they must already be in that text if
// they matter.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarEnderecoExteriorTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  if (e.Endereco.empty()) return nullptr;
  TNoXml no = CreateElement("EnderecoExterior");
  no->AppendChild(GerarCodigoPaisExterior());
  no->AppendChild(AddNode(tcStr, "#39", "EnderecoCompletoExterior", 1, 255, 0, e.Endereco, "Logradouro"));
  return no;
}

// Optional by a fixed count, while the ordinary address uses NrOcorrCodigoPaisTomador; changing
// that count has no effect on the foreign form.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarCodigoPaisExterior() {
  return AddNode(tcInt, "#38", "CodigoPais", 4, 4, 0, NFSe->Tomador.Endereco.CodigoPais, "Código do País");
}

// A phone or an e-mail is needed for the group; an area code or phone type alone does not create
// it.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarContato() {
  const TContato& c = NFSe->Tomador.Contato;
  if (c.Telefone.empty() && c.Email.empty()) return nullptr;
  TNoXml no = CreateElement("Contato");
  // Only the digits are kept: "(11) 5555-0100" becomes "1155550100", 10 characters within the
  // limit of 11.
  no->AppendChild(AddNode(tcStr, "#46", "Telefone", 1, 11, NrOcorrFoneTomador, OnlyNumbers(c.Telefone), "Telefone"));
  no->AppendChild(AddNode(tcStr, "#47", "Ddd", 1, 3, NrOcorrDDD, c.DDD, "DDD"));
  no->AppendChild(AddNode(tcStr, "#48", "TipoTelefone", 1, 2, NrOcorrTipoTelefone, c.TipoTelefone, "Tipo Telefone"));
  no->AppendChild(AddNode(tcStr, "#47", "Email", 1, 80, NrOcorrEmailTomador, c.Email, "Endereço de E-mail"));
  return no;
}

// A name or a document is enough to bring in the intermediary. With only a name, the
// identification below is null and the group consists of the remaining fields.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarIntermediario() {
  const TDadosIntermediario& i = NFSe->Intermediario;
  if (i.RazaoSocial.empty() && i.Identificacao.CpfCnpj.empty()) return nullptr;
  TNoXml no = CreateElement(TagIntermediario);
  no->AppendChild(GerarIdentificacaoIntermediario());
  no->AppendChild(
      AddNode(tcStr, "#48", "RazaoSocial", 1, 115, NrOcorrRazaoSocialInterm, i.RazaoSocial, "Razão social ou Nome"));
  // The version lists settle this count: required in 2.03 and 2.04, closed in the others. The code
  // is passed on as stored, without removing punctuation.
  no->AppendChild(AddNode(tcStr, "#49", "CodigoMunicipio", 7, 7, NrOcorrCodigoMunicInterm, i.CodigoMunicipio,
                          "Código IBGE do município"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarIdentificacaoIntermediario() {
  const TIdentificacao& id = NFSe->Intermediario.Identificacao;
  if (id.CpfCnpj.empty()) return nullptr;
  TNoXml no = CreateElement("IdentificacaoIntermediario");
  no->AppendChild(GerarCPFCNPJ(id.CpfCnpj, "Intermediario"));
  // The element is the municipal registration, although its count is NrOcorrInscEstInter; a layout
  // has to set that member to control it.
  no->AppendChild(AddNode(tcStr, "#50", "InscricaoMunicipal", 1, 15, NrOcorrInscEstInter, id.InscricaoMunicipal,
                          "Inscrição Municipal"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarConstrucaoCivil() {
  const TDadosConstrucaoCivil& c = NFSe->ConstrucaoCivil;
  if (c.CodigoObra.empty() && c.Art.empty()) return nullptr;
  // The layout takes the work's code with an optional ART, or the ART alone.
  const bool obra = !c.CodigoObra.empty();
  TNoXml no = CreateElement("ConstrucaoCivil");
  no->AppendChild(AddNode(tcStr, "#51", "CodigoObra", 1, 15, obra ? 1 : 0, c.CodigoObra, "Código da Obra"));
  no->AppendChild(AddNode(tcStr, "#52", "Art", 1, 15, obra ? 0 : 1, c.Art, "Arte"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarEvento() {
  const TEvento& e = NFSe->Servico.Evento;
  // The layout's count must be tested here, because the two children have fixed counts of 0 and
  // would be written in any layout once the note has an event.
  if (NrOcorrEvento < 0 || (e.idAtvEvt.empty() && e.xNome.empty())) return nullptr;
  // The layout takes the event's code with an optional description, or the description alone.
  TNoXml no = CreateElement("Evento");
  no->AppendChild(AddNode(tcStr, "#9", "IdentificacaoEvento", 1, 30, 0, e.idAtvEvt, "Identificação do Evento"));
  no->AppendChild(AddNode(tcStr, "#9", "DescricaoEvento", 1, 255, 0, e.xNome, "Descrição do Evento"));
  return no;
}

// One element for each deduction, in the order of the note. A closed count gives an empty list
// even if the note has deductions.
TNFSeWClass::TNosXml TNFSeW_ABRASFv2::GerarDeducoes() {
  TNosXml nos;
  if (NrOcorrDeducao < 0) return nos;
  for (int i = 0; i < NFSe->DeducaoDeclaracao.Count(); ++i) nos.push_back(GerarDeducao(i));
  return nos;
}

// Indice starts at 0, while the key of the texts read and the alerts count from 1, so index 0 is
// "Deducao1". The document and the supplier are each a choice between alternatives, settled by a
// fixed order of preference.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarDeducao(int Indice) {
  const TDeducaoDeclaracaoCollectionItem& d = *NFSe->DeducaoDeclaracao.Items(Indice);
  // The texts read are kept per entry: "Deducao1/ValorDedutivel", "Deducao1/Fornecedor/Cpf".
  const std::string lido = "Deducao" + std::to_string(Indice + 1);
  // Takes how many alternatives are filled in. Two or more do not stop the generation: an alert
  // names the deduction and the group, and the first alternative in order is written.
  auto escolha = [&](int estados, const char* grupo) {
    if (estados > 1)
      ListaDeAlertas.push_back("Dedução " + std::to_string(Indice + 1) + ": " + grupo +
                               " admite uma só das opções; escrita a primeira informada.");
  };
  TNoXml no = CreateElement("Deducao");
  no->AppendChild(AddNode(tcInt, "#", "TipoDeducao", 1, 2, 1, d.TipoDeducao, "Tipo da Dedução"));
  no->AppendChild(AddNode(tcStr, "#", "DescricaoDeducao", 1, 150, 0, d.DescricaoDeducao, "Descrição da Dedução"));

  const TIdentificacaoDocumentoDeducao& doc = d.IdentificacaoDocumentoDeducao;
  const bool nfse = !doc.IdentificacaoNfse.NumeroNfse.empty();
  const bool nfe = !doc.IdentificacaoNfe.NumeroNfe.empty();
  // Each condition adds 0 or 1. An NFS-e number together with a free-text document gives 1 + 0 + 1
  // = 2: the alert is raised, the NFS-e is written and the text is dropped.
  escolha(nfse + nfe + !doc.IdentificacaoDocumento.empty(), "IdentificacaoDocumentoDeducao");
  TNoXml documento = CreateElement("IdentificacaoDocumentoDeducao");
  // The order of preference is NFS-e, then NF-e, then any other document. The last branch also
  // receives a deduction with none of them, where the required text is then empty.
  if (nfse) {
    const TIdentificacaoNfseDeducao& i = doc.IdentificacaoNfse;
    TNoXml g = CreateElement("IdentificacaoNfse");
    g->AppendChild(AddNode(tcStr, "#", "CodigoMunicipioGerador", 7, 7, 1, OnlyNumbers(i.CodigoMunicipioGerador),
                           "Código IBGE do município gerador"));
    g->AppendChild(AddNode(tcStr, "#", "NumeroNfse", 1, 15, 1, i.NumeroNfse, "Número da NFS-e"));
    g->AppendChild(AddNode(tcStr, "#", "CodigoVerificacao", 1, 9, 0, i.CodigoVerificacao, "Código de Verificação"));
    documento->AppendChild(std::move(g));
  } else if (nfe) {
    const TIdentificacaoNfeDeducao& i = doc.IdentificacaoNfe;
    TNoXml g = CreateElement("IdentificacaoNfe");
    g->AppendChild(AddNode(tcStr, "#", "NumeroNfe", 1, 9, 1, i.NumeroNfe, "Número da NF-e"));
    g->AppendChild(AddNode(tcStr, "#", "UfNfe", 2, 2, 1, i.UfNfe, "UF da NF-e"));
    g->AppendChild(AddNode(tcStr, "#", "ChaveAcessoNfe", 44, 44, 0, i.ChaveAcessoNfe, "Chave de acesso da NF-e"));
    documento->AppendChild(std::move(g));
  } else {
    TNoXml g = CreateElement("OutroDocumento");
    g->AppendChild(AddNode(tcStr, "#", "IdentificacaoDocumento", 1, 255, 1, doc.IdentificacaoDocumento,
                           "Identificação do Documento"));
    documento->AppendChild(std::move(g));
  }
  no->AppendChild(std::move(documento));

  const TDadosFornecedor& f = d.DadosFornecedor;
  const bool nacional = !f.CpfCnpj.empty();
  // A country code or a foreign tax number counts as one foreign supplier, not two. With a
  // national document as well the sum is 2, and the national one prevails.
  escolha(nacional + (f.CodigoPais != 0 || !f.NifFornecedor.empty()), "DadosFornecedor");
  TNoXml fornecedor = CreateElement("DadosFornecedor");
  if (nacional) {
    TNoXml g = CreateElement("IdentificacaoFornecedor");
    // The suffix keeps the supplier's document apart from that of other deductions when the texts
    // read are looked up.
    g->AppendChild(GerarCPFCNPJ(f.CpfCnpj, lido + "/Fornecedor"));
    fornecedor->AppendChild(std::move(g));
  } else {
    // Also reached when the deduction has no supplier data at all, so the country code, required
    // here, may be zero.
    TNoXml g = CreateElement("FornecedorExterior");
    g->AppendChild(AddNode(tcStr, "#", "NifFornecedor", 1, 40, 0, f.NifFornecedor, "NIF do Fornecedor"));
    g->AppendChild(AddNode(tcInt, "#", "CodigoPais", 4, 4, 1, f.CodigoPais, "Código do País"));
    fornecedor->AppendChild(std::move(g));
  }
  no->AppendChild(std::move(fornecedor));

  no->AppendChild(AddNode(tcDat, "#", "DataEmissao", 10, 10, 1, Variant::FromDateTime(d.DataEmissao),
                          "Data de Emissão do Documento"));
  // Looked up under this deduction's own key, so two deductions read from the same document each
  // keep their own figures.
  no->AppendChild(AddNodeLido(lido, tcDe2, "#", "ValorDedutivel", 1, 15, 1, d.ValorDedutivel, "Valor Dedutível"));
  no->AppendChild(AddNodeLido(lido, tcDe2, "#", "ValorUtilizadoDeducao", 1, 15, 1, d.ValorUtilizadoDeducao,
                              "Valor Utilizado da Dedução"));
  return no;
}

// This and the bodies below add nothing to the note: null stands for an absent element and an
// empty list for no repeated ones. The calls in the declaration and in GerarServico still fix
// where each group would stand in the sequence.
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarListaServicos() { return nullptr; }
TNFSeWClass::TNosXml TNFSeW_ABRASFv2::GerarServicos() { return {}; }
TNFSeWClass::TNosXml TNFSeW_ABRASFv2::GerarValoresItemServico(int) { return {}; }
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarValoresServico() { return nullptr; }
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarListaItensServico() { return nullptr; }
TNFSeWClass::TNosXml TNFSeW_ABRASFv2::GerarItemServico() { return {}; }
TNFSeWClass::TNoXml TNFSeW_ABRASFv2::GerarQuartos() { return nullptr; }
TNFSeWClass::TNosXml TNFSeW_ABRASFv2::GerarQuarto() { return {}; }

}  // namespace tarvo::nfse
