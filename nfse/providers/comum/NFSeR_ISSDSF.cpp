/*
 * Fills the note behind NFSe from one parsed DSF document. A text search tells an issued note from
 * an RPS, and each kind has its own reading method; both share the helpers for the taker, the
 * federal values, the deductions and the items. The helpers write straight into the note, so what
 * a document leaves out either keeps its earlier value or is blanked, depending on the guard
 * around the read. Order matters: the deductions and items set the sums from which the issued
 * note's tax, net value and base are then computed. An RPS gets no such computation, but its
 * stated Id and digest are kept beside the fields they belong to.
 */
#include "nfse/providers/comum/NFSeR_ISSDSF.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosMunicipio.h"
#include "nfse/providers/comum/LeituraProprio.h"
#include "nfse/providers/comum/NFSeW_ISSDSF.h"

namespace tarvo::nfse {

namespace {

// The deduction types by their schema's names, and by the hyphenated spelling that older
// answers of the system carry.
TTipoDeducao TipoDeducao(const std::string& s) {
  // Both spellings of the subcontracting type lead to the same value, so the rest of the program
  // sees one type whichever answer was read.
  const struct {
    const char* Texto;
    TTipoDeducao Tipo;
  } tabela[] = {{"Despesas com Materiais", TTipoDeducao::tdMateriais},
                {"Despesas com Subempreitada", TTipoDeducao::tdSubEmpreitada},
                {"Despesas com Sub-empreitada", TTipoDeducao::tdSubEmpreitada},
                {"Deducao de Valor", TTipoDeducao::tdValor},
                {"Servicos de Veiculacao e Divulgacao", TTipoDeducao::tdVeiculacao}};
  for (const auto& l : tabela)
    if (SameText(s, l.Texto)) return l.Tipo;
  // A text outside the table is not an error: the deduction is still read, with tdNenhum as its
  // type.
  return TTipoDeducao::tdNenhum;
}

// Gives the list element only if it holds at least one item. An empty list therefore counts as an
// absent one, and LerDeducoes and LerItens then leave the note's list and sum as they were.
const TZUReXmlNode* Grupo(const TZUReXmlNode* raiz, const char* lista, const char* item) {
  const TZUReXmlNode* g = ObterFilho(raiz, lista);
  return g && ObterFilho(g, item) ? g : nullptr;
}

}  // namespace

TNFSeR_ISSDSF::TNFSeR_ISSDSF(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_ISSDSF::~TNFSeR_ISSDSF() = default;

// Searches the raw text, before any parsing, and respects case. That keeps the RPS fields apart:
// "NumeroNFSeSubstituida" has an S between "NF" and "e", and "NumeroNFReferencia" has a capital R
// after "NF", so neither matches "NumeroNFe". A new element name containing one of the two
// searched texts would turn an RPS into an issued note here.
bool TNFSeR_ISSDSF::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("NumeroNota") != std::string::npos || AXml.find("NumeroNFe") != std::string::npos;
}

// The table answers "-1" for a code it does not know; that mark is turned into an empty text so
// that it never lands in the note as a city code.
std::string TNFSeR_ISSDSF::CodigoIBGE(const std::string& CodigoTOM) {
  const std::string c = CodTOMToCodIBGE(Trim(CodigoTOM));
  return c == "-1" ? std::string() : c;
}

// Most fields are assigned without a test, so an element the document lacks overwrites what the
// note held. LerXmlNfse therefore calls this only when the taker's name is present, while
// LerXmlRps calls it every time.
void TNFSeR_ISSDSF::LerTomador(const TZUReXmlNode* no) {
  TDadosTomador& t = NFSe->Tomador;
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalTomador");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "CPFCNPJTomador");
  t.RazaoSocial = ObterTextoFilho(no, "RazaoSocialTomador");
  t.Endereco.TipoLogradouro = ObterTextoFilho(no, "TipoLogradouroTomador");
  t.Endereco.Endereco = ObterTextoFilho(no, "LogradouroTomador");
  t.Endereco.Numero = ObterTextoFilho(no, "NumeroEnderecoTomador");
  t.Endereco.Complemento = ObterTextoFilho(no, "ComplementoEnderecoTomador");
  t.Endereco.TipoBairro = ObterTextoFilho(no, "TipoBairroTomador");
  // District and city are exceptions: without their elements the note keeps the values it had.
  const std::string bairro = ObterTextoFilho(no, "BairroTomador");
  if (!bairro.empty()) t.Endereco.Bairro = bairro;
  t.Endereco.CEP = ObterTextoFilho(no, "CEPTomador");
  const std::string cidade = ObterTextoFilho(no, "CidadeTomador");
  // The chain runs from the TOM code to the IBGE code and from there to the city's name and state.
  // An unknown code leaves CodigoMunicipio empty, and the name is then looked up with 0.
  if (!cidade.empty()) {
    t.Endereco.CodigoMunicipio = CodigoIBGE(cidade);
    std::string uf;
    t.Endereco.xMunicipio = ObterNomeMunicipioUF(StrToIntDef(t.Endereco.CodigoMunicipio, 0), uf);
    // A state the note already holds wins over the one found through the city.
    if (t.Endereco.UF.empty()) t.Endereco.UF = uf;
  }
  // Area code and number are joined without a separator: "19" and "32345678" give "1932345678".
  t.Contato.Telefone = ObterTextoFilho(no, "DDDTomador") + ObterTextoFilho(no, "TelefoneTomador");
  t.Contato.Email = ObterTextoFilho(no, "EmailTomador");
}

// Reads an issued note, often over a note that already has data. Guards around the provider, the
// taker and the service keep a short answer from wiping those parts. The totals at the end depend
// on everything read before them, and the result is true whatever was found.
bool TNFSeR_ISSDSF::LerXmlNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  n.Numero = ObterTextoFilho(no, "NumeroNota");
  if (n.Numero.empty()) n.Numero = ObterTextoFilho(no, "NumeroNFe");
  n.NumeroLote = ObterTextoFilho(no, "NumeroLote");
  n.CodigoVerificacao = ObterTextoFilho(no, "CodigoVerificacao");
  // Some answers spell it so.
  if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = ObterTextoFilho(no, "CodigoVerificao");

  // DateOf cuts the time, so the RPS date and Competencia hold a plain day, whereas DataEmissao
  // keeps the time of processing. Without a processing date (0) the issue date falls back to the
  // RPS day.
  n.DataEmissaoRps = DateOf(DataOuDataHoraFilho(no, "DataEmissaoRPS"));
  n.DataEmissao = DataOuDataHoraFilho(no, "DataProcessamento");
  if (n.DataEmissao == 0) n.DataEmissao = n.DataEmissaoRps;
  n.Competencia = n.DataEmissaoRps;

  // An answer that gives no situation leaves the status as it was, unlike LerXmlRps, where a
  // missing one means normal.
  const std::string situacao = ObterTextoFilho(no, "SituacaoRPS");
  if (!situacao.empty()) n.StatusRps = SameText(situacao, "C") ? TStatusRPS::srCancelado : TStatusRPS::srNormal;

  if (!ObterTextoFilho(no, "RazaoSocialPrestador").empty()) {
    n.Prestador.RazaoSocial = ObterTextoFilho(no, "RazaoSocialPrestador");
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalPrestador");
    n.Prestador.Contato.Telefone = ObterTextoFilho(no, "DDDPrestador") + ObterTextoFilho(no, "TelefonePrestador");
  }

  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "NumeroRPS");
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "SerieRPS");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // An Id already in the note stays; otherwise the digits of the RPS number serve as one, so
  // "A-123" gives "123".
  if (n.InfID.ID.empty()) n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero);
  const std::string seriePrestacao = ObterTextoFilho(no, "SeriePrestacao");
  if (!seriePrestacao.empty()) n.SeriePrestacao = seriePrestacao;

  if (!ObterTextoFilho(no, "RazaoSocialTomador").empty()) LerTomador(no);
  n.TipoRecolhimento = UpperCase(ObterTextoFilho(no, "TipoRecolhimento"));

  TValores& v = n.Servico.Valores;
  const std::string atividade = ObterTextoFilho(no, "CodigoAtividade");
  // The activity code is the key to this whole block. When it is missing, the rate, the
  // withholding, the federal values, the operation and the taxation keep what the note held, and
  // the computations further down work with those.
  if (!atividade.empty()) {
    n.Servico.CodigoCnae = atividade;
    n.Servico.CodigoTributacaoMunicipio = atividade;
    const std::string municipio = ObterTextoFilho(no, "MunicipioPrestacao");
    if (!municipio.empty()) n.Servico.CodigoMunicipio = CodigoIBGE(municipio);
    v.Aliquota = DecimalFilho(no, "AliquotaAtividade", kCasasAliquota);
    LerRetencoesFederais(no, v);
    // Only "R" is withheld: an empty collection type is the provider's to pay.
    v.IssRetido = n.TipoRecolhimento == "R" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
    // LerRetencoesFederais reads the five amounts but does not add them up; the sum has to follow
    // it and is what the net value subtracts.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;

    bool ok = false;
    const std::string operacao = ObterTextoFilho(no, "Operacao");
    n.Servico.Operacao = StrToOperacao(ok, operacao);
    // The letters of the operation and the taxation also set flags of their own: B marks the
    // deduction of materials, K sets nature no5, H the Simples Nacional and M the individual
    // micro-entrepreneur. The rules on the operation near the end run later and can replace the
    // nature.
    n.DeducaoMateriais = SameText(operacao, "B") ? TnfseSimNao::snSim : TnfseSimNao::snNao;
    const std::string tributacao = ObterTextoFilho(no, "Tributacao");
    n.Servico.Tributacao = Provider().StrToTributacao(ok, tributacao);
    if (SameText(tributacao, "K")) n.NaturezaOperacao = TnfseNaturezaOperacao::no5;
    n.OptanteSimplesNacional = SameText(tributacao, "H") ? TnfseSimNao::snSim : TnfseSimNao::snNao;
    n.RegimeEspecialTributacao = SameText(tributacao, "M") ? TnfseRegimeEspecialTributacao::retMicroempresarioIndividual
                                                           : TnfseRegimeEspecialTributacao::retNenhum;
  }
  // An ISS the system states is its own; it is derived from the rate only when absent.
  const double valorIss = DecimalFilho(no, "ValorISS");
  if (valorIss > 0) v.ValorIss = valorIss;

  const std::string descricao = ObterTextoFilho(no, "DescricaoRPS");
  if (!descricao.empty()) n.OutrasInformacoes = ComQuebras(descricao);
  const std::string motivo = ObterTextoFilho(no, "MotCancelamento");
  if (!motivo.empty()) n.MotivoCancelamento = motivo;
  const std::string intermediario = ObterTextoFilho(no, "CPFCNPJIntermediario");
  if (!intermediario.empty()) n.Intermediario.Identificacao.CpfCnpj = intermediario;
  // An address still escaped after parsing is restored, so "x=1&amp;y=2" becomes "x=1&y=2".
  n.Link = StringReplace(ObterTextoFilho(no, "URLNotaFiscal"), "&amp;", "&");

  // These two must come before the computations below: they set ValorDeducoes and ValorServicos,
  // on which the tax, the base and the net value rest.
  LerDeducoes(no);
  LerItens(no);

  using O = TOperacao;
  // For the two taxed operations the place decides: a service in the configured city or in the
  // provider's own city is no1, elsewhere no2. An immune or exempt operation needs the taxation as
  // well to tell no3 from no4. Other combinations leave the nature untouched.
  const O op = n.Servico.Operacao;
  if (op == O::toSemDeducao || op == O::toComDeducaoMateriais)
    n.NaturezaOperacao = n.Servico.CodigoMunicipio == Provider().ConfigGeral().CodIBGE ||
                                 n.Servico.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio
                             ? TnfseNaturezaOperacao::no1
                             : TnfseNaturezaOperacao::no2;
  else if (op == O::toImuneIsenta && n.Servico.Tributacao == TTributacao::ttIsentaISS)
    n.NaturezaOperacao = TnfseNaturezaOperacao::no3;
  else if (op == O::toImuneIsenta && n.Servico.Tributacao == TTributacao::ttImune)
    n.NaturezaOperacao = TnfseNaturezaOperacao::no4;

  // The rate is a percentage applied to the full service value: 5 on 1000.00 gives 50.00. The
  // withheld amount is copied from ValorIss, so it has to be settled after it.
  if (v.ValorIss == 0 && v.Aliquota > 0) v.ValorIss = v.Aliquota / 100 * v.ValorServicos;
  if (v.ValorIssRetido == 0 && v.IssRetido == TnfseSituacaoTributaria::stRetencao) v.ValorIssRetido = v.ValorIss;

  // With services of 1000, deductions of 100, a conditional discount of 20, an unconditional one
  // of 30 and nothing withheld, the net value is 850, the base 870 and the total 950. The
  // conditional discount does not reduce the base, and the deductions do not reduce the total.
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                          v.DescontoIncondicionado + v.ValorIssRetido);
  v.BaseCalculo = v.ValorServicos - (v.ValorDeducoes + v.DescontoIncondicionado);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

// Reads an RPS as the full statement of the note: most fields are assigned even when their element
// is missing. Apart from the sums of deductions and items it derives no amounts.
bool TNFSeR_ISSDSF::LerXmlRps(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  n.Prestador.RazaoSocial = ObterTextoFilho(no, "RazaoSocialPrestador");
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalPrestador");
  n.Prestador.Contato.Telefone = ObterTextoFilho(no, "DDDPrestador") + ObterTextoFilho(no, "TelefonePrestador");
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "SerieRPS");
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "NumeroRPS");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // Here the time of day stays in the date, while LerXmlNfse cuts it.
  n.DataEmissaoRps = DataOuDataHoraFilho(no, "DataEmissaoRPS");
  // Only "C" cancels: an RPS that states no situation is a normal one.
  n.StatusRps = SameText(ObterTextoFilho(no, "SituacaoRPS"), "C") ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  n.RpsSubstituido.Serie = ObterTextoFilho(no, "SerieRPSSubstituido");
  n.RpsSubstituido.Numero = ObterTextoFilho(no, "NumeroRPSSubstituido");
  n.NfseSubstituida = ObterTextoFilho(no, "NumeroNFSeSubstituida");
  n.SeriePrestacao = ObterTextoFilho(no, "SeriePrestacao");
  LerTomador(no);
  n.Tomador.IdentificacaoTomador.DocEstrangeiro = ObterTextoFilho(no, "DocTomadorEstrangeiro");
  // Must follow LerTomador, whose name found by city code has precedence; the description in the
  // document is used when that lookup gave no name.
  if (n.Tomador.Endereco.xMunicipio.empty())
    n.Tomador.Endereco.xMunicipio = ObterTextoFilho(no, "CidadeTomadorDescricao");
  n.TipoRecolhimento = UpperCase(ObterTextoFilho(no, "TipoRecolhimento"));
  n.ConstrucaoCivil.Endereco.CodigoMunicipio = ObterTextoFilho(no, "InscricaoMunicipalObra");
  n.ConstrucaoCivil.CodigoObra = ObterTextoFilho(no, "ServicoObra");
  n.Servico.CodigoCnae = ObterTextoFilho(no, "CodigoAtividade");
  const std::string municipio = ObterTextoFilho(no, "MunicipioPrestacao");
  if (!municipio.empty()) n.Servico.CodigoMunicipio = CodigoIBGE(municipio);
  // The writer names the provider's city there.
  n.Prestador.Endereco.xMunicipio = ObterTextoFilho(no, "MunicipioPrestacaoDescricao");
  bool ok = false;
  n.Servico.Operacao = StrToOperacao(ok, ObterTextoFilho(no, "Operacao"));
  n.Servico.Tributacao = Provider().StrToTributacao(ok, ObterTextoFilho(no, "Tributacao"));

  TValores& v = n.Servico.Valores;
  v.Aliquota = DecimalFilho(no, "AliquotaAtividade", kCasasAliquota);
  // Only "R" is withheld: an RPS that states no collection type is the provider's to pay.
  v.IssRetido = n.TipoRecolhimento == "R" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  LerRetencoesFederais(no, v);
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(no, "DescricaoRPS"));
  n.MotivoCancelamento = ObterTextoFilho(no, "MotCancelamento");
  n.Intermediario.Identificacao.CpfCnpj = ObterTextoFilho(no, "CPFCNPJIntermediario");
  // Deductions and items are read before the digest text is built below, so that TextoDigest works
  // on a note whose lists and sums are already filled.
  LerDeducoes(no);
  LerItens(no);
  // The Id the RPS stated, kept while the RPS is the one it names: an issued one's is computed.
  if (const std::string& nome = Provider().ConfigGeral().Identificador; !nome.empty())
    if (const TZUReXmlAttribute* id = no->Attributes().Items(nome))
      n.Lidos.GuardarId("RPS", Trim(id->Content()), n.IdentificacaoRps.Numero, n.IdentificacaoRps.Serie);
  // The digest the RPS stated, kept while the fields it covers are those read: an issued one's is
  // computed.
  if (const std::string digest = Trim(ObterTextoFilho(no, "Assinatura")); !digest.empty())
    n.Lidos.Guardar(kCaminhoDigestLido, digest, TNFSeW_ISSDSF::TextoDigest(n, Provider()));
  return true;
}

// Replaces all ten values in the block passed in. Rates are read with kCasasAliquota places,
// amounts with the default of DecimalFilho.
void TNFSeR_ISSDSF::LerRetencoesFederais(const TZUReXmlNode* no, TValores& v) const {
  v.ValorPis = DecimalFilho(no, "ValorPIS");
  v.ValorCofins = DecimalFilho(no, "ValorCOFINS");
  v.ValorInss = DecimalFilho(no, "ValorINSS");
  v.ValorIr = DecimalFilho(no, "ValorIR");
  v.ValorCsll = DecimalFilho(no, "ValorCSLL");
  v.AliquotaPis = DecimalFilho(no, "AliquotaPIS", kCasasAliquota);
  v.AliquotaCofins = DecimalFilho(no, "AliquotaCOFINS", kCasasAliquota);
  v.AliquotaInss = DecimalFilho(no, "AliquotaINSS", kCasasAliquota);
  v.AliquotaIr = DecimalFilho(no, "AliquotaIR", kCasasAliquota);
  v.AliquotaCsll = DecimalFilho(no, "AliquotaCSLL", kCasasAliquota);
}

// The old list and its sum are dropped together, and only once the document is known to bring
// deductions, so the two stay in step. Reading the same document twice does not double them.
void TNFSeR_ISSDSF::LerDeducoes(const TZUReXmlNode* raiz) {
  const TZUReXmlNode* g = Grupo(raiz, "Deducoes", "Deducao");
  if (!g) return;
  TDadosServico& s = NFSe->Servico;
  s.Deducao.Clear();
  s.Valores.ValorDeducoes = 0;
  for (const TZUReXmlNode* d : g->Childrens()) {
    if (d->LocalName() != "Deducao") continue;
    TDeducaoCollectionItem& item = *s.Deducao.New();
    bool ok = false;
    item.DeducaoPor = Provider().StrToDeducaoPor(ok, ObterTextoFilho(d, "DeducaoPor"));
    item.TipoDeducao = TipoDeducao(ObterTextoFilho(d, "TipoDeducao"));
    item.CpfCnpjReferencia = ObterTextoFilho(d, "CPFCNPJReferencia");
    item.NumeroNFReferencia = ObterTextoFilho(d, "NumeroNFReferencia");
    item.ValorTotalReferencia = DecimalFilho(d, "ValorTotalReferencia");
    item.PercentualDeduzir = DecimalFilho(d, "PercentualDeduzir");
    item.ValorDeduzir = DecimalFilho(d, "ValorDeduzir");
    // The sum takes the stated amount to deduct, not the percentage of the reference value:
    // deductions of 100 and 50 give 150.
    s.Valores.ValorDeducoes += item.ValorDeduzir;
  }
}

// Rebuilds the item list and, with it, the service value of the note: items of 600 and 400 give
// 1000. Without items both stay as they were.
void TNFSeR_ISSDSF::LerItens(const TZUReXmlNode* raiz) {
  const TZUReXmlNode* g = Grupo(raiz, "Itens", "Item");
  if (!g) return;
  TDadosServico& s = NFSe->Servico;
  s.ItemServico.Clear();
  s.Valores.ValorServicos = 0;
  for (const TZUReXmlNode* i : g->Childrens()) {
    if (i->LocalName() != "Item") continue;
    TItemServicoCollectionItem& item = *s.ItemServico.New();
    item.Descricao = ComQuebras(ObterTextoFilho(i, "DiscriminacaoServico"));
    // Quantity and unit price are read with more care for their places than the total, which is
    // taken as stated and not recomputed from their product.
    item.Quantidade = DecimalFilho(i, "Quantidade", kCasasAliquota);
    item.ValorUnitario = DecimalFilho(i, "ValorUnitario", kCasasAliquota);
    item.ValorTotal = DecimalFilho(i, "ValorTotal");
    // Only "N" exempts an item; a missing or different mark leaves it taxable.
    item.Tributavel = SameText(ObterTextoFilho(i, "Tributavel"), "N") ? TnfseSimNao::snNao : TnfseSimNao::snSim;
    s.Valores.ValorServicos += item.ValorTotal;
  }
}

}  // namespace tarvo::nfse
