/*
 * Builds the "Rps" element from the note behind NFSe. GerarXml first adapts the layout settings to
 * the note, then GerarInfRps calls one method per group and appends the results in the order in
 * which they must appear in the document. A method whose group has no data returns null, and its
 * caller appends that result without testing it. The settings inherited from TLeiauteAbrasf1
 * decide which optional elements are written, so they must be final before the groups are built.
 * Providers change the output through those settings or by overriding a single group.
 */
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"

#include <utility>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

}  // namespace

TNFSeW_ABRASFv1::TNFSeW_ABRASFv1(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ABRASFv1::~TNFSeW_ABRASFv1() = default;

// Assigning a fresh TLeiauteAbrasf1 resets that whole base part to the family's values. Settings
// changed earlier are lost, so a subclass calls this first and makes its changes afterwards.
void TNFSeW_ABRASFv1::Configuracao() {
  TNFSeWClass::Configuracao();
  static_cast<TLeiauteAbrasf1&>(*this) = TLeiauteAbrasf1();
}

// The order is fixed: settings, clearing, service text, groups, root. The group methods read the
// settings and the note as they stand, so a change made after GerarInfRps would not show in the
// document.
bool TNFSeW_ABRASFv1::GerarXml() {
  if (DividirAliquotaSalvoNaoDividir100)
    DivAliq100 = !Provider().ConfigGeral().Params().TemParametro("NaoDividir100");
  // A writer serves one note: the rule of this note does not reach another.
  const bool simples = NFSe->OptanteSimplesNacional == TnfseSimNao::snSim;
  // These rules overrule the provider's own settings. With 1 the rate is written even when it is
  // zero; with -1 ValorIss is left out even when the note has an amount.
  if (AliquotaSempreNoSimples && simples) NrOcorrAliquota = 1;
  if (ValorIssNuncaNoSimples && simples) NrOcorrValorIss = -1;
  if (AliquotaSempreNaNatureza4 && NFSe->NaturezaOperacao == TnfseNaturezaOperacao::no4) NrOcorrAliquota = 1;
  // Cleared before the groups are built because they add alerts on the way, as
  // GerarConstrucaoCivil does; clearing later would lose them.
  ListaDeAlertas.clear();
  Document().Clear();
  TNoXml raiz = CreateElement("Rps");
  const std::string& xmlns = Provider().ConfigMsgDados().XmlRps.xmlns;
  if (!xmlns.empty()) raiz->SetNamespace(xmlns, PrefixoPadrao);
  // Runs before GerarInfRps so that the groups are written from the consolidated services.
  if (FormatoDiscriminacao != TFormatoDiscriminacao::fdNenhum) ConsolidarServicos();
  TNoXml infRps = GerarInfRps();
  // Works on the finished group and must precede the move on the next line, which leaves infRps
  // null.
  RestaurarGrupoLido(*infRps);
  raiz->AppendChild(std::move(infRps));
  DefinirRaiz(std::move(raiz));
  return true;
}

// Sequence of the group as the layout orders it; the order of the AppendChild calls is the order
// in the document, so a new element has to go in at its place and not at the end.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarInfRps() {
  DefinirIDRps();
  // The computed Id comes first and is then replaced by the one read from a document, if there is
  // one to keep. In the reverse order the computed Id would win. The result stays in the note, not
  // just in the XML.
  if (const std::optional<std::string> lido = IdLido("InfRps")) NFSe->InfID.ID = *lido;
  TNoXml no = CreateElement("InfRps");
  const std::string& identificador = Provider().ConfigGeral().Identificador;
  // Without a configured attribute name the Id is not written at all.
  if (!identificador.empty()) no->SetAttribute(identificador, NFSe->InfID.ID);

  no->AppendChild(GerarIdentificacaoRps());
  no->AppendChild(AddNode(FormatoEmissao, "#4", "DataEmissao", 19, 19, 1, Variant::FromDateTime(NFSe->DataEmissao),
                          "Data e Hora de Emissão"));
  no->AppendChild(AddNode(tcStr, "#5", "NaturezaOperacao", 1, 3, NrOcorrNaturezaOperacao,
                          NaturezaOperacaoToStr(NFSe->NaturezaOperacao), "Indicador de Natureza de Operação"));
  // A note without a special regime skips the element here, even if
  // NrOcorrRegimeEspecialTributacao is 1: that setting has effect only once there is a regime.
  if (NFSe->RegimeEspecialTributacao != TnfseRegimeEspecialTributacao::retNenhum)
    no->AppendChild(AddNode(tcStr, "#6", "RegimeEspecialTributacao", 1, 1, NrOcorrRegimeEspecialTributacao,
                            Provider().RegimeEspecialTributacaoToStr(NFSe->RegimeEspecialTributacao),
                            "Regime Especial de Tributação do ISSQN"));
  no->AppendChild(AddNode(tcStr, "#7", "OptanteSimplesNacional", 1, 1, NrOcorrOptanteSN,
                          Provider().SimNaoToStr(NFSe->OptanteSimplesNacional),
                          "Indicador do Optante pelo Simples Nacional"));
  no->AppendChild(AddNode(tcStr, "#8", "IncentivadorCultural", 1, 1, NrOcorrIncentCult,
                          Provider().SimNaoToStr(NFSe->IncentivadorCultural), "Indicador de Incentivador Cultural"));
  no->AppendChild(AddNode(tcStr, "#9", "Status", 1, 1, NrOcorrStatus, Provider().StatusRPSToStr(NFSe->StatusRps),
                          "Indicador de Status"));
  no->AppendChild(AddNode(tcStr, "#11", "OutrasInformacoes", 1, 255, NrOcorrOutrasInformacoes,
                          ComQuebrasDeLinha(NFSe->OutrasInformacoes), "Outras Informações"));
  // From here on each group comes from its own virtual method, so a provider can replace one
  // without touching this sequence. The substituted RPS, the taker, the intermediary and the
  // construction work may come back null.
  no->AppendChild(GerarRpsSubstituido());
  no->AppendChild(GerarServico());
  no->AppendChild(GerarPrestador());
  no->AppendChild(GerarTomador());
  no->AppendChild(GerarIntermediarioServico());
  no->AppendChild(GerarConstrucaoCivil());
  no->AppendChild(GerarCondicaoPagamento());
  return no;
}

// Common form of the issued and the substituted RPS. The suffix goes only into the descriptions,
// which lets a message about a field tell the two apart. The number is reduced to its digits, so
// "A-0012" is written as "0012".
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarRps(const std::string& Nome, const TIdentificacaoRps& rps,
                                             const std::string& sufixo) {
  TNoXml no = CreateElement(Nome);
  no->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 15, 1, OnlyNumbers(rps.Numero), "Numero do RPS" + sufixo));
  no->AppendChild(AddNode(tcStr, "#2", "Serie", 1, 5, 1, rps.Serie, "Serie do RPS" + sufixo));
  no->AppendChild(AddNode(tcStr, "#3", "Tipo", 1, 1, 1, Provider().TipoRPSToStr(rps.Tipo), "Tipo do RPS" + sufixo));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarIdentificacaoRps() {
  return GerarRps("IdentificacaoRps", NFSe->IdentificacaoRps, "");
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarRpsSubstituido() {
  // The number decides whether there is a substituted RPS; a series alone does not produce the
  // group.
  if (NFSe->RpsSubstituido.Numero.empty()) return nullptr;
  return GerarRps("RpsSubstituido", NFSe->RpsSubstituido, " Substituido");
}

// Puts the values first, then the classification codes, the description and the city, and last the
// items a provider may add.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarServico() {
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("Servico");
  no->AppendChild(GerarValores());
  // The item code goes out as the read document wrote it, if it was read from one, else in the
  // form set by FormatoItemListaServico.
  no->AppendChild(AddNodeLido("Servico", "#29", "ItemListaServico", 1, 5, NrOcorrItemListaServico, s.ItemListaServico,
                              FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                              "Código do Item da Lista Prestação de Serviços"));
  no->AppendChild(AddNode(tcStr, "#30", "CodigoCnae", 1, 7, NrOcorrCodigoCnae, OnlyNumbers(s.CodigoCnae),
                          "Classificação Nacional de Atividades Econômicas"));
  no->AppendChild(AddNode(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, NrOcorrCodTribMun,
                          s.CodigoTributacaoMunicipio, "Codigo de tributação pelo ISSQN do municipio"));
  no->AppendChild(AddNode(tcStr, "#32", "Discriminacao", 1, 2000, 1, ComQuebrasDeLinha(s.Discriminacao),
                          "Discriminação do Serviço"));
  // Comes from the note itself and not from its service, and is off in the family's settings (-1).
  no->AppendChild(AddNode(tcStr, "#", "InformacoesComplementares", 1, 255, NrOcorrInformacoesComplemetares,
                          ComQuebrasDeLinha(NFSe->InformacoesComplementares), ""));
  no->AppendChild(GerarCodigoMunicipioServico());
  // The items become direct children of Servico, without a list element around them; a provider
  // that needs one has to return it as a single node.
  for (TNoXml& item : GerarItensServico()) no->AppendChild(std::move(item));
  return no;
}

// Kept apart from GerarServico so that a provider can change this one element. It is required and
// carries digits only.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarCodigoMunicipioServico() {
  return AddNode(tcStr, "#33", "CodigoMunicipio", 1, 7, 1, OnlyNumbers(NFSe->Servico.CodigoMunicipio),
                 "Código IBGE do município");
}

// Writes the amounts as the note holds them; no total is computed or checked here, so they have to
// be right before GerarXml is called.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarValores() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("Valores");
  // Each value as the document the note was read from wrote it, else with two decimals.
  auto valor = [this](const char* id, const char* tag, int ocorrencia, double x, const char* descricao) {
    return AddNodeLido("Valores", tcDe2, id, tag, 1, 15, ocorrencia, x, descricao);
  };
  no->AppendChild(valor("#13", "ValorServicos", 1, v.ValorServicos, "Valor do Serviço"));
  no->AppendChild(
      valor("#14", "ValorDeducoes", NrOcorrValorDeducoes, v.ValorDeducoes, "Valor das deduções para ISSQN"));
  no->AppendChild(
      valor("#14", "ValorTotalRecebido", NrOcorrValorTotalRecebido, v.ValorTotalRecebido, "Valor Total Recebido"));
  no->AppendChild(valor("#15", "ValorPis", NrOcorrValorPis, v.ValorPis, "Valor do PIS"));
  no->AppendChild(valor("#16", "ValorCofins", NrOcorrValorCofins, v.ValorCofins, "Valor do COFINS"));
  no->AppendChild(valor("#17", "ValorInss", NrOcorrValorInss, v.ValorInss, "Valor do INSS"));
  no->AppendChild(valor("#18", "ValorIr", NrOcorrValorIr, v.ValorIr, "Valor do IR"));
  no->AppendChild(valor("#19", "ValorCsll", NrOcorrValorCsll, v.ValorCsll, "Valor do CSLL"));
  // A code and not an amount, hence it does not go through the lambda.
  no->AppendChild(AddNode(tcStr, "#20", "IssRetido", 1, 1, 1, Provider().SituacaoTributariaToStr(v.IssRetido),
                          "Indicador de ISS Retido"));
  no->AppendChild(valor("#21", "ValorIss", NrOcorrValorIss, v.ValorIss, "Valor do Imposto sobre Serviço"));
  // The withheld tax has two possible places. The family uses this one (0) and disables the one
  // after the net value (-1); a provider that needs the later place must switch this one off,
  // since with both active the element would appear twice.
  no->AppendChild(valor("#22", "ValorIssRetido", NrOcorrValorISSRetido_1, v.ValorIssRetido, "Valor do ISS Retido"));
  no->AppendChild(valor("#23", "OutrasRetencoes", NrOcorrOutrasRet, v.OutrasRetencoes, "Valor de Outras Retenções"));
  no->AppendChild(valor("#24", "BaseCalculo", NrOcorrBaseCalc, v.BaseCalculo, "Valor da Base de Cálculo do ISSQN"));
  // With DivAliq100 set, a rate of 5 percent goes out as 0.05, otherwise as 5.
  no->AppendChild(AddNodeLido("Valores", FormatoAliq, "#25", "Aliquota", 1, 5, NrOcorrAliquota, v.Aliquota, "Alíquota",
                              NormatizarAliquota(v.Aliquota, DivAliq100)));
  no->AppendChild(valor("#26", "ValorLiquidoNfse", NrOcorrValLiq, v.ValorLiquidoNfse, "Valor Liquido da NFS-e"));
  no->AppendChild(valor("#22", "ValorIssRetido", NrOcorrValorISSRetido_2, v.ValorIssRetido, "Valor do ISS Retido"));
  // Both discounts are built before either is appended, so that the swap changes nothing but their
  // order. After it each variable holds the other discount's node.
  auto incondicionado = valor("#27", "DescontoIncondicionado", NrOcorrDescIncond, v.DescontoIncondicionado,
                               "Valor Desconto Incondicionado");
  auto condicionado =
      valor("#28", "DescontoCondicionado", NrOcorrDescCond, v.DescontoCondicionado, "Valor Desconto Condicionado");
  if (DescontoCondicionadoPrimeiro) std::swap(incondicionado, condicionado);
  no->AppendChild(std::move(incondicionado));
  no->AppendChild(std::move(condicionado));
  return no;
}

// The family's layout has no itemised services; a provider that has them overrides this.
TNFSeWClass::TNosXml TNFSeW_ABRASFv1::GerarItensServico() { return {}; }

// The provider group is written for every note, unlike the taker's. The municipal registration
// appears only if there is one.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarPrestador() {
  const TIdentificacao& id = NFSe->Prestador.IdentificacaoPrestador;
  TNoXml no = CreateElement("Prestador");
  no->AppendChild(GerarCNPJ(id.CpfCnpj, "Prestador"));
  no->AppendChild(AddNode(tcStr, "#35", "InscricaoMunicipal", 1, 15, 0, id.InscricaoMunicipal, "Inscrição Municipal"));
  return no;
}

// Returns null, an empty element or the full group. The empty one occurs when
// GerarTagTomadorMesmoVazia is set and the note has no taker: the element is made before the test
// so that the early return can hand it back.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  TNoXml no;
  if (GerarTagTomadorMesmoVazia) no = CreateElement("Tomador");
  // A tomador known only by its municipal registration is still a tomador.
  if (t.IdentificacaoTomador.CpfCnpj.empty() && t.IdentificacaoTomador.InscricaoMunicipal.empty() &&
      t.RazaoSocial.empty() && t.Endereco.Endereco.empty() && t.Contato.Telefone.empty() && t.Contato.Email.empty())
    return no;
  // Created here only if the setting above has not already done so.
  if (!no) no = CreateElement("Tomador");
  no->AppendChild(GerarIdentificacaoTomador());
  no->AppendChild(AddNode(tcStr, "#38", "RazaoSocial", 1, 115, 0, t.RazaoSocial, "Razão social ou Nome"));
  no->AppendChild(GerarEndereco());
  no->AppendChild(GerarContato());
  return no;
}

// Either the document or the municipal registration is enough for the group. A state registration
// alone is not, and in the family's settings it is not written in any case.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarIdentificacaoTomador() {
  const TIdentificacao& id = NFSe->Tomador.IdentificacaoTomador;
  if (id.CpfCnpj.empty() && id.InscricaoMunicipal.empty()) return nullptr;
  TNoXml no = CreateElement("IdentificacaoTomador");
  // Skipped for a taker known by registration alone, so that no empty document element is written.
  if (!id.CpfCnpj.empty()) no->AppendChild(GerarCPFCNPJ(id.CpfCnpj, "Tomador"));
  no->AppendChild(AddNode(tcStr, "#37", "InscricaoMunicipal", 1, 15, NrOcorrInscMunTomador, id.InscricaoMunicipal,
                          "Inscrição Municipal"));
  no->AppendChild(AddNode(tcStr, "#38", "InscricaoEstadual", 1, 20, NrOcorrInscEstTomador, id.InscricaoEstadual,
                          "Inscrição Estadual"));
  return no;
}

// Each element has a fixed position in the array, and an absent one leaves its position null. An
// override can thus drop or reorder them without rewriting GerarEndereco.
std::array<TNFSeWClass::TNoXml, 3> TNFSeW_ABRASFv1::GerarCodigoMunicipioTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  const std::string municipio = OnlyNumbers(e.CodigoMunicipio);
  std::array<TNoXml, 3> nos;
  nos[0] = AddNode(tcStr, "#43", "CodigoMunicipio", 7, 7, 0, municipio, "Código IBGE do município");
  nos[1] = AddNode(tcStr, "#44", "Uf", 2, 2, 0, e.UF, "Sigla da UF");
  // The country is considered for the city code 9999999 or when the setting demands it. With the
  // family's setting of 0 a city such as 3550308 gets no country, and code 9999999 gets one only
  // if the note holds it.
  if (municipio == "9999999" || NrOcorrCodigoPaisTomador == 1)
    nos[2] = AddNode(TZUReTipoCampo::tcInt, "#45", "CodigoPais", 4, 4, NrOcorrCodigoPaisTomador, e.CodigoPais,
                     "Código do País");
  return nos;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarEndereco() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  // A complement or a country code alone does not make an address; one of these six fields must be
  // filled.
  if (e.Endereco.empty() && e.Numero.empty() && e.Bairro.empty() && e.CodigoMunicipio.empty() && e.UF.empty() &&
      e.CEP.empty())
    return nullptr;
  TNoXml no = CreateElement("Endereco");
  no->AppendChild(AddNode(tcStr, "#39", "Endereco", 1, 125, 0, e.Endereco, "Logradouro"));
  no->AppendChild(AddNode(tcStr, "#40", "Numero", 1, 10, 0, e.Numero, "Número do Logradouro"));
  no->AppendChild(AddNode(tcStr, "#41", "Complemento", 1, 60, NrOcorrComplTomador, e.Complemento, "Complemento"));
  no->AppendChild(AddNode(tcStr, "#42", "Bairro", 1, 60, 0, e.Bairro, "Bairro"));
  // City, state and country belong between the district and the postal code. The array is returned
  // by value but lives until the loop ends, so its nodes can be moved out.
  for (TNoXml& lugar : GerarCodigoMunicipioTomador()) no->AppendChild(std::move(lugar));
  no->AppendChild(AddNode(tcStr, "#45", "Cep", 8, 8, 0, OnlyNumbers(e.CEP), "CEP"));
  return no;
}

// Either a telephone or an e-mail is enough. The telephone is reduced to digits before its limit
// of 11 applies: "(19) 3234-5678" becomes "1932345678", 10 digits.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarContato() {
  const TContato& c = NFSe->Tomador.Contato;
  if (c.Telefone.empty() && c.Email.empty()) return nullptr;
  TNoXml no = CreateElement("Contato");
  no->AppendChild(AddNode(tcStr, "#46", "Telefone", 1, 11, NrOcorrFoneTomador, OnlyNumbers(c.Telefone), "Telefone"));
  no->AppendChild(AddNode(tcStr, "#47", "Email", 1, 80, NrOcorrEmailTomador, c.Email, "Endereço de E-mail"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarIntermediarioServico() {
  const TDadosIntermediario& i = NFSe->Intermediario;
  // Name or document makes an intermediary; a municipal registration alone does not.
  if (i.RazaoSocial.empty() && i.Identificacao.CpfCnpj.empty()) return nullptr;
  TNoXml no = CreateElement("IntermediarioServico");
  // The three nodes are built first because the two layouts differ only in order and nesting. The
  // name is required, so it is written even when the intermediary is known by document alone.
  TNoXml razao = AddNode(tcStr, "#48", "RazaoSocial", 1, 115, 1, i.RazaoSocial, "Razão social ou Nome");
  TNoXml documento = GerarCPFCNPJ(i.Identificacao.CpfCnpj, "Intermediario");
  TNoXml inscricao = AddNode(tcStr, "#50", "InscricaoMunicipal", 1, 15, 0, i.Identificacao.InscricaoMunicipal,
                             "Inscrição Municipal");
  // Flat layout: name, document and registration side by side. The other form wraps the last two
  // and puts the name after them.
  if (!IntermediarioIdentificado) {
    no->AppendChild(std::move(razao));
    no->AppendChild(std::move(documento));
    no->AppendChild(std::move(inscricao));
    return no;
  }
  TNoXml identificacao = CreateElement("IdentificacaoIntermediario");
  identificacao->AppendChild(std::move(documento));
  identificacao->AppendChild(std::move(inscricao));
  no->AppendChild(std::move(identificacao));
  no->AppendChild(std::move(razao));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarConstrucaoCivil() {
  const TDadosConstrucaoCivil& c = NFSe->ConstrucaoCivil;
  // The layout requires both; a work known by its ART alone keeps it.
  if (c.CodigoObra.empty() && c.Art.empty()) return nullptr;
  // Tested after the data, so a note without a construction work causes no alert. When there is
  // one, the document is still produced, without the group, and the alert tells the user what was
  // left out.
  if (TagConstrucaoCivil.empty()) {
    wAlerta("#51", "CodigoObra", "Código da Obra",
            "O leiaute do provedor não tem o grupo da construção civil: a obra não foi gerada");
    return nullptr;
  }
  TNoXml no = CreateElement(TagConstrucaoCivil);
  // Both elements are required inside the group, so the one the note lacks is written without a
  // value.
  no->AppendChild(AddNode(tcStr, "#51", "CodigoObra", 1, 15, 1, c.CodigoObra, "Código da Obra"));
  no->AppendChild(AddNode(tcStr, "#52", "Art", 1, 15, 1, c.Art, "Arte"));
  return no;
}

// No payment terms in this layout. GerarInfRps still calls it last, so the group of a provider
// that overrides it lands at the end of InfRps, after the construction work.
TNFSeWClass::TNoXml TNFSeW_ABRASFv1::GerarCondicaoPagamento() { return nullptr; }

TNFSeWClass::TNosXml TNFSeW_ABRASFv1::GerarParcelas() { return {}; }

}  // namespace tarvo::nfse
