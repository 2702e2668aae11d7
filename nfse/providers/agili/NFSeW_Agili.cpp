/*
 * Turns the note held in NFSe into the provider's RPS document or into the INI form that
 * TNFSeR_Agili reads back. GerarXml first runs Configuracao, whose tag name and occurrence
 * settings steer GerarAtividade and GerarDadosServico, and then GerarInfDeclaracao puts the
 * declaration together from nodes built by one method per group. Each such method hands its node
 * to the caller, which moves it into the parent. GerarIni does not use those nodes or settings; it
 * chooses its sections by the note's tpXML, and its section and key names have to stay equal to
 * those in LerIni.
 */
#include "nfse/providers/agili/NFSeW_Agili.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/Variant.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/agili/NFSeR_Agili.h"

namespace tarvo::nfse {

namespace {

// A limit to warn about, not to cut at: GerarListaServico writes every item and then passes the
// count and this limit to AlertarOcorrencias, so an eleventh item is still in the document.
constexpr int kMaxItensAgili = 10;

// A number of the INI form: a point and up to 15 significant digits, never the machine's
// locale.
std::string NumeroIniAgili(double v) {
  // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 comes out as "0.3", and 1234.50
  // as "1234.5", without trailing zeros. At this precision the text is far shorter than the 64
  // characters of the buffer.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// Date and time with a T between them, as in 2024-03-05T14:07:09; nn stands for the minutes
// because mm is the month. LerIni reads it back through DataIniLidaAgili.
std::string DataIniAgili(TDateTime d) { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", d); }

}  // namespace

TNFSeW_Agili::~TNFSeW_Agili() = default;

// Runs at the start of each GerarXml, so a change in the provider's parameters takes effect with
// the next document. The base class's settings come first and the ones specific to this layout
// follow.
void TNFSeW_Agili::Configuracao() {
  TNFSeWClass::Configuracao();
  const TZUReNFSeXConfigParams& p = Provider().ConfigGeral().Params();
  // Names the element that carries the activity in version 1.00. An absent or blank parameter
  // means the CNAE element; GerarAtividade treats a name it does not know as
  // ItemLei116AtividadeEconomica.
  const std::string tag = Trim(p.ValorParametro("NomeTagAtividadeEconomica"));
  FNomeTagAtividade = tag.empty() ? "CodigoCnaeAtividadeEconomica" : tag;
  // An item's CNAE goes whenever it has one: nfse_v_1.00.xsd takes no empty CodigoCnae
  // (tsCodigoCnae, minLength 1), and an item without it would make the whole RPS refused.
  FNrOcorrCnaeItem = p.ParamTemValor("NaoGerarTag", "CodigoCnae") ? -1 : 0;
  // The service code is marked as required with 1, unlike the CNAE above with its 0. The -1 is
  // chosen when the parameter NaoGerarTag lists the element.
  FNrOcorrItemLei116 = p.ParamTemValor("NaoGerarTag", "ItemLei116") ? -1 : 1;
}

// Masks a CNAE of exactly 7 digits: "6201501" becomes "62.0.1-5.01". Punctuation in the input is
// dropped first, so an already masked code gives the same result. Any other length comes back as
// bare digits, and an empty one stays empty.
std::string TNFSeW_Agili::CnaeComMascara(const std::string& Cnae) {
  const std::string d = OnlyNumbers(Cnae);
  if (d.size() != 7) return d;
  return d.substr(0, 2) + "." + d.substr(2, 1) + "." + d.substr(3, 1) + "-" + d.substr(4, 1) + "." + d.substr(5, 2);
}

// Goes through a number to lose the leading zeros, then puts the point before the last two digits:
// "07.02" gives 702 and then "7.02", and "1401" gives "14.01". One or two digits get no point, and
// no digits at all give "0". ItemLei116LidoAgili adds the zero again on reading.
std::string TNFSeW_Agili::ItemLei116(const std::string& CodServ) {
  const std::string d = OnlyNumbers(CodServ);
  std::string t = std::to_string(d.empty() ? 0 : StrToInt64Def(d, 0));
  if (t.size() > 2) t.insert(t.size() - 2, ".");
  return t;
}

// Builds the whole RPS afresh and makes it the root of the document. It returns true at its end
// whatever was found on the way, so a caller that wants to know about problems in the values has
// to look at ListaDeAlertas.
bool TNFSeW_Agili::GerarXml() {
  // Has to come before any node is built, as the settings it makes decide which elements the items
  // and the activity get.
  Configuracao();
  Opcoes().DecimalChar = '.';
  // The writer may be used for several notes. Alerts and nodes left from the one before would
  // otherwise mix with this one's.
  ListaDeAlertas.clear();
  Document().Clear();
  TNoXml raiz = CreateElement("Rps");
  const std::string& xmlns = Provider().ConfigMsgDados().XmlRps.xmlns;
  if (!xmlns.empty()) raiz->SetNamespace(xmlns, PrefixoPadrao);
  // Changes the note as well as the document: the identifier is built again from number and
  // series, as LerDeclaracao does, so a value set earlier by hand is replaced.
  NFSe->InfID.ID = OnlyNumbers(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
  raiz->AppendChild(GerarInfDeclaracao());
  // Hands the finished tree over; raiz must not be used after this line.
  DefinirRaiz(std::move(raiz));
  return true;
}

// The order of the AppendChild calls is the order of the elements sent, so a new element has to go
// in at its place in the layout and not simply at the end.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarInfDeclaracao() {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  TZUReNFSeXProvider& p = Provider();
  const bool simples = n.OptanteSimplesNacional == TnfseSimNao::snSim;
  const bool mei = n.OptanteMEISimei == TnfseSimNao::snSim;
  TNoXml no = CreateElement("InfDeclaracaoPrestacaoServico");
  no->AppendChild(GerarIdentificacaoPrestador());
  // Only the digits of the replaced note's number are sent, while LerDeclaracao and the INI form
  // keep the text as it is.
  no->AppendChild(AddNode(tcStr, "#1", "NfseSubstituida", 1, 15, 0, OnlyNumbers(n.NfseSubstituida)));
  no->AppendChild(GerarRps());
  no->AppendChild(GerarDadosTomador());
  // The result is null when the note has no intermediary, and AppendChild is relied on to accept
  // that.
  no->AppendChild(GerarIntermediario());
  AlertarConstrucaoCivil();
  // A regime without a code in the provider's table leaves out the whole group, so no empty Codigo
  // is sent.
  if (const std::string regime = p.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao); !regime.empty())
    no->AppendChild(GerarGrupoCodigo("RegimeEspecialTributacao", regime));
  no->AppendChild(AddNode(tcStr, "#1", "OptanteSimplesNacional", 1, 1, 1, p.SimNaoToStr(n.OptanteSimplesNacional)));
  no->AppendChild(AddNode(tcStr, "#1", "OptanteMEISimei", 1, 1, 1, p.SimNaoToStr(n.OptanteMEISimei)));
  no->AppendChild(AddNode(tcStr, "#1", "ISSQNRetido", 1, 1, 1,
                          std::string(v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "1" : "0")));
  // The party responsible goes for every state other than stNormal, whereas ISSQNRetido above is
  // "1" for stRetencao alone.
  if (v.IssRetido != TnfseSituacaoTributaria::stNormal)
    no->AppendChild(GerarGrupoCodigo("ResponsavelISSQN", p.ResponsavelRetencaoToStr(n.Servico.ResponsavelRetencao)));
  // Takes the parent and not a node to append, because it may add one element, two or none.
  GerarAtividade(*no);
  no->AppendChild(GerarGrupoCodigo("ExigibilidadeISSQN", p.ExigibilidadeISSToStr(n.Servico.ExigibilidadeISS)));
  no->AppendChild(AddNode(tcStr, "#1", "BeneficioProcesso", 1, 30, 0, n.Servico.NumeroProcesso));
  // The place of incidence is left out for a MEI and for an exempt service. Both conditions have
  // to hold for it to be sent.
  if (!mei && n.Servico.ExigibilidadeISS != TnfseExigibilidadeISS::exiIsencao)
    no->AppendChild(GerarMunicipioIncidencia());
  // Every amount below goes through here, as a tcDe2 field. The second argument is 1 for an amount
  // that is required and 0 for an optional one; the rate overrides the usual maximum size with 5.
  auto valor = [&](const char* tag, int ocorrencia, double d, int max = 15) {
    Campo(*no, tcDe2, tag, 1, max, ocorrencia, d);
  };
  valor("ValorServicos", 1, v.ValorServicos);
  valor("ValorDescontos", 1, v.DescontoIncondicionado);
  valor("ValorPis", 1, v.ValorPis);
  valor("ValorCofins", 1, v.ValorCofins);
  valor("ValorInss", 1, v.ValorInss);
  valor("ValorIrrf", 1, v.ValorIr);
  valor("ValorCsll", 1, v.ValorCsll);
  // Sends OutrasRetencoes, not valorOutrasRetencoes; LerDeclaracao fills both with the same
  // amount.
  valor("ValorOutrasRetencoes", 1, v.OutrasRetencoes);
  valor("ValorBaseCalculoISSQN", 0, v.BaseCalculo);
  valor("AliquotaISSQN", 0, v.Aliquota, 5);
  valor("ValorISSQNCalculado", 0, v.ValorIss);
  // Sent only when the provider is neither in Simples Nacional nor a MEI. The group name is the
  // one under which LerDeclaracao kept the element's text together with the ISS, so the two must
  // not drift apart.
  if (!simples && !mei)
    no->AppendChild(AddNodeLido(kGrupoDeclaracaoAgili, tcDe2, "#1", "ValorISSQNRecolher", 1, 15, 0, v.ValorIss));
  valor("ValorDeducaoConstCivil", 1, 0);
  valor("ValorLiquido", 1, v.ValorLiquidoNfse);
  no->AppendChild(AddNode(tcStr, "#1", "Observacao", 1, 4000, 0, n.OutrasInformacoes));
  no->AppendChild(GerarListaServico());
  no->AppendChild(AddNode(tcStr, "#1", "Versao", 4, 4, 1, std::string("1.00")));
  return no;
}

// The ChaveDigital comes from the writer's own ChaveAcesso, not from the note, and both of its
// size limits are 32. It must be set before GerarXml is called.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarIdentificacaoPrestador() {
  using enum TZUReTipoCampo;
  const TIdentificacao& id = NFSe->Prestador.IdentificacaoPrestador;
  TNoXml no = CreateElement("IdentificacaoPrestador");
  no->AppendChild(AddNode(tcStr, "#1", "ChaveDigital", 32, 32, 1, ChaveAcesso));
  no->AppendChild(GerarCPFCNPJ(id.CpfCnpj, "Prestador"));
  no->AppendChild(AddNode(tcStr, "#1", "InscricaoMunicipal", 1, 15, 0, id.InscricaoMunicipal));
  return no;
}

// Writes DataEmissao, not DataEmissaoRps, as the date of the RPS. That is why LerXmlRps copies the
// date it read into DataEmissao: a note read and written again keeps its date.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarRps() {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  TNoXml no = CreateElement("Rps");
  TNoXml id = CreateElement("IdentificacaoRps");
  id->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 15, 1, OnlyNumbers(n.IdentificacaoRps.Numero), "Numero do RPS"));
  id->AppendChild(AddNode(tcStr, "#1", "Serie", 1, 5, 1, n.IdentificacaoRps.Serie, "Serie do RPS"));
  id->AppendChild(AddNode(tcStr, "#1", "Tipo", 1, 2, 1, Provider().TipoRPSToStr(n.IdentificacaoRps.Tipo), "Tipo do RPS"));
  no->AppendChild(std::move(id));
  no->AppendChild(AddNode(tcDat, "#1", "DataEmissao", 10, 10, 1, Variant::FromDateTime(n.DataEmissao),
                          "Data e Hora de Emissão"));
  return no;
}

// Writes the service taker in one of two shapes, for an address in the country or abroad. The
// state "EX" in the address is what selects the second.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarDadosTomador() {
  using enum TZUReTipoCampo;
  const TDadosTomador& t = NFSe->Tomador;
  TNoXml no = CreateElement("DadosTomador");
  // With number, name, street, phone and e-mail all empty, an empty DadosTomador is returned, not
  // null, so the element is still in the document. Any one of the five is enough for the full
  // group.
  if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
      t.Contato.Telefone.empty() && t.Contato.Email.empty())
    return no;
  const bool exterior = t.Endereco.UF == "EX";
  // A taker abroad gets no identification group, so its CPF or CNPJ and municipal registration are
  // not sent even when the note has them.
  if (!exterior) {
    TNoXml id = CreateElement("IdentificacaoTomador");
    id->AppendChild(GerarCPFCNPJ(t.IdentificacaoTomador.CpfCnpj, "Tomador"));
    id->AppendChild(AddNode(tcStr, "#1", "InscricaoMunicipal", 1, 15, 0, t.IdentificacaoTomador.InscricaoMunicipal));
    no->AppendChild(std::move(id));
  }
  no->AppendChild(AddNode(tcStr, "#1", "RazaoSocial", 1, 115, 0, t.RazaoSocial));
  // Announces which address follows: "2" for EnderecoExterior and "1" for Endereco. It uses the
  // same flag as the branch below, so the two always agree.
  no->AppendChild(AddNode(tcStr, "#1", "LocalEndereco", 1, 1, 1, std::string(exterior ? "2" : "1")));
  if (exterior) {
    TNoXml e = CreateElement("EnderecoExterior");
    // The foreign address has a single line of text, filled from the street alone. Number,
    // district, city and postal code have no place in it.
    e->AppendChild(AddNode(tcStr, "#1", "Descricao", 1, 125, 0, t.Endereco.Endereco));
    e->AppendChild(GerarPais(t.Endereco));
    no->AppendChild(std::move(e));
  } else {
    no->AppendChild(GerarEndereco(t.Endereco));
  }
  // The group is opened only if it will have something inside: a phone, an e-mail or both.
  if (!t.Contato.Telefone.empty() || !t.Contato.Email.empty()) {
    TNoXml c = CreateElement("Contato");
    c->AppendChild(AddNode(tcStr, "#1", "Telefone", 1, 14, 0, OnlyNumbers(t.Contato.Telefone)));
    c->AppendChild(AddNode(tcStr, "#1", "Email", 1, 300, 0, t.Contato.Email));
    no->AppendChild(std::move(c));
  }
  no->AppendChild(AddNode(tcStr, "#1", "InscricaoEstadual", 1, 20, 0, t.IdentificacaoTomador.InscricaoEstadual));
  return no;
}

// Street type, street and number are marked as required and the rest as optional. The Municipio
// and Pais groups are added whether or not their fields have values.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarEndereco(const TEndereco& e) {
  using enum TZUReTipoCampo;
  TNoXml no = CreateElement("Endereco");
  no->AppendChild(AddNode(tcStr, "#1", "TipoLogradouro", 1, 120, 1, e.TipoLogradouro));
  no->AppendChild(AddNode(tcStr, "#1", "Logradouro", 1, 120, 1, e.Endereco));
  no->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 10, 1, e.Numero));
  no->AppendChild(AddNode(tcStr, "#1", "Complemento", 1, 300, 0, e.Complemento));
  no->AppendChild(AddNode(tcStr, "#1", "Bairro", 1, 120, 0, e.Bairro));
  TNoXml m = CreateElement("Municipio");
  // The code and the Cep below lose their punctuation here, because their sizes, 7 and 8, leave
  // room for the digits alone.
  m->AppendChild(AddNode(tcStr, "#1", "CodigoMunicipioIBGE", 7, 7, 0, OnlyNumbers(e.CodigoMunicipio)));
  m->AppendChild(AddNode(tcStr, "#1", "Descricao", 1, 300, 0, e.xMunicipio));
  m->AppendChild(AddNode(tcStr, "#1", "Uf", 2, 2, 0, e.UF));
  no->AppendChild(std::move(m));
  no->AppendChild(GerarPais(e));
  no->AppendChild(AddNode(tcStr, "#1", "Cep", 8, 8, 0, OnlyNumbers(e.CEP)));
  return no;
}

// Used by both kinds of address, so a change to the country group reaches the one in the country
// and the one abroad.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarPais(const TEndereco& e) {
  using enum TZUReTipoCampo;
  TNoXml no = CreateElement("Pais");
  no->AppendChild(AddNode(tcInt, "#1", "CodigoPaisBacen", 4, 4, 1, e.CodigoPais));
  no->AppendChild(AddNode(tcStr, "#1", "Descricao", 1, 300, 0, e.xPais));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Agili::GerarIntermediario() {
  using enum TZUReTipoCampo;
  const TDadosIntermediario& i = NFSe->Intermediario;
  // A name or a number is enough for the group. A municipal registration by itself is not, and the
  // result is then null.
  if (i.RazaoSocial.empty() && i.Identificacao.CpfCnpj.empty()) return nullptr;
  // nfse_v_1.00.xsd names the group DadosIntermediario (tcDadosIntermediario); a document that
  // calls it Intermediario is refused by its validation.
  TNoXml no = CreateElement("DadosIntermediario");
  TNoXml id = CreateElement("IdentificacaoIntermediario");
  id->AppendChild(GerarCPFCNPJ(i.Identificacao.CpfCnpj, "Intermediario"));
  id->AppendChild(AddNode(tcStr, "#1", "InscricaoMunicipal", 1, 15, 0, i.Identificacao.InscricaoMunicipal));
  no->AppendChild(std::move(id));
  no->AppendChild(AddNode(tcStr, "#1", "RazaoSocial", 1, 115, 0, i.RazaoSocial));
  return no;
}

// The schema (nfse_v_1.00.xsd) has no ConstrucaoCivil: a work's code and ART go only in
// DadosMaterialUsado, which requires the list of the notes of the materials used, a list the
// note has no place for. A work the note states is not sent, and the writer says so.
void TNFSeW_Agili::AlertarConstrucaoCivil() {
  const TDadosConstrucaoCivil& c = NFSe->ConstrucaoCivil;
  // Either the work's code or its ART is enough to raise the alert. It does not stop the
  // generation: the rest of the RPS is built as usual.
  if (c.CodigoObra.empty() && c.Art.empty()) return;
  wAlerta("#1", "CodigoObra", "Código da Obra",
          "O leiaute do provedor leva a obra só com as notas do material usado: a obra não foi gerada");
}

// For values the layout wraps in a group with a single Codigo of one or two characters.
// LerDeclaracao unwraps the same shape for the regime, the responsible party and the ISS
// liability.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarGrupoCodigo(const std::string& Grupo, const std::string& Codigo) {
  TNoXml no = CreateElement(Grupo);
  no->AppendChild(AddNode(TZUReTipoCampo::tcStr, "#1", "Codigo", 1, 2, 1, Codigo));
  return no;
}

// Chooses the activity's elements by layout version. Version 1.00 takes exactly one, named by the
// configuration; 1.01 takes the municipal code and, beside it, the CNAE. With another version
// nothing is added.
void TNFSeW_Agili::GerarAtividade(TZUReXmlNode& Pai) {
  using enum TZUReTipoCampo;
  const TDadosServico& s = NFSe->Servico;
  if (VersaoNFSe == TVersaoNFSe::ve100) {
    if (FNomeTagAtividade == "CodigoAtividadeEconomica")
      Pai.AppendChild(AddNode(tcStr, "#1", "CodigoAtividadeEconomica", 1, 140, 0, s.CodigoTributacaoMunicipio));
    else if (FNomeTagAtividade == "CodigoCnaeAtividadeEconomica")
      Pai.AppendChild(AddNode(tcStr, "#1", "CodigoCnaeAtividadeEconomica", 1, 140, 0, CnaeComMascara(s.CodigoCnae)));
    else
      Pai.AppendChild(AddNode(tcStr, "#1", "ItemLei116AtividadeEconomica", 1, 140, 0,
                              FormatarItemServico(s.ItemListaServico, FormatoItemListaServico)));
  } else if (VersaoNFSe == TVersaoNFSe::ve101) {
    // Here the municipal code is required, while in version 1.00 the same element is optional.
    // FNomeTagAtividade plays no part in this version.
    Pai.AppendChild(AddNode(tcStr, "#1", "CodigoAtividadeEconomica", 1, 140, 1, s.CodigoTributacaoMunicipio));
    Pai.AppendChild(AddNode(tcStr, "#1", "CodigoCnae", 7, 15, 0, CnaeComMascara(s.CodigoCnae)));
  }
}

TNFSeWClass::TNoXml TNFSeW_Agili::GerarMunicipioIncidencia() {
  TNoXml no = CreateElement("MunicipioIncidencia");
  no->AppendChild(AddNode(TZUReTipoCampo::tcStr, "#1", "CodigoMunicipioIBGE", 7, 7, 1,
                          std::to_string(NFSe->Servico.MunicipioIncidencia)));
  return no;
}

// The position passed along counts from 0 and becomes part of the key under which the partner's
// number was kept on reading, so it must be the item's index in the collection.
TNFSeWClass::TNoXml TNFSeW_Agili::GerarListaServico() {
  const TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  TNoXml no = CreateElement("ListaServico");
  for (int i = 0; i < itens.Count(); ++i) no->AppendChild(GerarDadosServico(*itens.Items(i), i));
  AlertarOcorrencias(itens.Count(), kMaxItensAgili, "#1", "DadosServico");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Agili::GerarDadosServico(const TItemServicoCollectionItem& item, int APosicao) {
  using enum TZUReTipoCampo;
  TNoXml no = CreateElement("DadosServico");
  // Item texts may hold the writer's line-break marker, which is exchanged for the provider's own.
  // An empty marker cannot be searched for, so the text then goes unchanged.
  const std::string& marca = Opcoes().QuebraLinha;
  const std::string descricao =
      marca.empty() ? item.Descricao : StringReplace(item.Descricao, marca, Provider().ConfigGeral().QuebradeLinha);
  no->AppendChild(AddNode(tcStr, "#1", "Discriminacao", 1, 2000, 1, descricao));
  no->AppendChild(AddNode(tcStr, "#1", "CodigoCnae", 1, 7, FNrOcorrCnaeItem, CnaeComMascara(item.CodigoCnae)));
  no->AppendChild(AddNode(tcStr, "#1", "ItemLei116", 1, 140, FNrOcorrItemLei116, ItemLei116(item.CodServ)));
  no->AppendChild(AddNode(tcDe4, "#1", "Quantidade", 1, 17, 1, item.Quantidade));
  // The price of one unit and not the item's total: LerListaServico reads this element into
  // ValorUnitario and multiplies by the quantity itself.
  no->AppendChild(AddNode(tcDe2, "#1", "ValorServico", 1, 15, 1, item.ValorUnitario));
  no->AppendChild(AddNode(tcDe2, "#1", "ValorDesconto", 1, 15, 1, item.DescontoIncondicionado));
  const TDadosProfissionalParceiro& parceiro = item.DadosProfissionalParceiro;
  // The partner's number decides on the whole group. One made of blanks counts as missing, and a
  // partner with a name but no number is not sent.
  if (!Trim(parceiro.IdentificacaoParceiro.CpfCnpj).empty()) {
    TNoXml dados = CreateElement("DadosProfissionalParceiro");
    TNoXml id = CreateElement("IdentificacaoProfissionalParceiro");
    // The key has to equal the one LerListaServico used for the same item,
    // "DadosServico0/Parceiro" for the first, for the kept choice between Cpf and Cnpj to be
    // found.
    id->AppendChild(GerarCPFCNPJ(parceiro.IdentificacaoParceiro.CpfCnpj, GrupoParceiroAgili(APosicao)));
    id->AppendChild(
        AddNode(tcStr, "#1", "InscricaoMunicipal", 1, 100, 1, parceiro.IdentificacaoParceiro.InscricaoMunicipal));
    dados->AppendChild(std::move(id));
    // The partner's share (PercentualProfissionalParceiro) has no element in nfse_v_1.00.xsd's
    // tcDadosProfissionalParceiro, which refuses a group that carries one: the group names the
    // partner only.
    dados->AppendChild(AddNode(tcStr, "#1", "RazaoSocial", 1, 120, 1, parceiro.RazaoSocial));
    no->AppendChild(std::move(dados));
  }
  return no;
}

// -- The INI form --------------------------------------------------------------------------------

std::string TNFSeW_Agili::GerarIni() {
  // Builds the INI in memory and returns its text without changing the note. Codes are written
  // through the provider's tables, and LerIni turns them back with the matching converters.
  const TNFSe& n = *NFSe;
  TZUReNFSeXProvider& p = Provider();
  const std::string& quebra = p.ConfigGeral().QuebradeLinha;
  const bool rps = n.tpXML == TtpXML::txmlRPS;
  const bool nfse = n.tpXML == TtpXML::txmlNFSe;
  TZUReIniFile ini;
  auto texto = [&](const char* secao, const char* chave, const std::string& valor) {
    ini.WriteString(secao, chave, valor);
  };
  auto inteiro = [&](const char* secao, const char* chave, int valor) { ini.WriteInteger(secao, chave, valor); };
  auto decimal = [&](const char* secao, const char* chave, double valor) {
    ini.WriteString(secao, chave, NumeroIniAgili(valor));
  };
  // A text of several lines keeps them as the provider's line-break text: an INI value is one line.
  auto linhas = [&](const std::string& t) { return TrocarQuebrasDeLinha(t, quebra); };

  // LerIni compares this value with "NFSE" exactly and takes anything else for an RPS, so the
  // spelling and the capitals matter.
  texto("IdentificacaoNFSe", "TipoXML", rps ? "RPS" : "NFSE");
  // Written only when there is a replaced note, while the keys that follow are written even when
  // empty.
  if (!n.NfseSubstituida.empty()) texto("IdentificacaoNFSe", "NfseSubstituida", n.NfseSubstituida);
  if (nfse) {
    texto("IdentificacaoNFSe", "Numero", n.Numero);
    texto("IdentificacaoNFSe", "CodigoVerificacao", n.CodigoVerificacao);
    texto("IdentificacaoNFSe", "StatusNFSe", StatusNFSeToStr(n.SituacaoNfse));
    texto("IdentificacaoNFSe", "MotivoCancelamento", n.MotivoCancelamento);
  }
  // The issuing body and the provider's registered data belong to an issued note; LerIni reads
  // these two sections for an NFS-e only.
  if (!rps) {
    texto("OrgaoGerador", "CodigoMunicipio", n.OrgaoGerador.CodigoMunicipio);
    texto("OrgaoGerador", "UF", n.OrgaoGerador.Uf);
    const TDadosPrestador& d = n.Prestador;
    const TEndereco& e = d.Endereco;
    texto("DadosPrestador", "RazaoSocial", d.RazaoSocial);
    texto("DadosPrestador", "NomeFantasia", d.NomeFantasia);
    texto("DadosPrestador", "TipoLogradouro", e.TipoLogradouro);
    texto("DadosPrestador", "Logradouro", e.Endereco);
    texto("DadosPrestador", "Numero", e.Numero);
    texto("DadosPrestador", "Complemento", e.Complemento);
    texto("DadosPrestador", "Bairro", e.Bairro);
    texto("DadosPrestador", "CodigoMunicipio", e.CodigoMunicipio);
    texto("DadosPrestador", "xMunicipio", e.xMunicipio);
    texto("DadosPrestador", "UF", e.UF);
    inteiro("DadosPrestador", "CodigoPais", e.CodigoPais);
    texto("DadosPrestador", "xPais", e.xPais);
    texto("DadosPrestador", "CEP", e.CEP);
    texto("DadosPrestador", "Telefone", d.Contato.Telefone);
    texto("DadosPrestador", "Email", d.Contato.Email);
  }
  texto("Prestador", "Regime", p.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao));
  texto("Prestador", "OptanteSN", p.SimNaoToStr(n.OptanteSimplesNacional));
  texto("Prestador", "OptanteMEISimei", p.SimNaoToStr(n.OptanteMEISimei));
  texto("Prestador", "CNPJ", n.Prestador.IdentificacaoPrestador.CpfCnpj);
  texto("Prestador", "InscricaoMunicipal", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal);

  texto("IdentificacaoRps", "OutrasInformacoes", linhas(n.OutrasInformacoes));
  texto("IdentificacaoRps", "Numero", n.IdentificacaoRps.Numero);
  texto("IdentificacaoRps", "Serie", n.IdentificacaoRps.Serie);
  texto("IdentificacaoRps", "Tipo", p.TipoRPSToStr(n.IdentificacaoRps.Tipo));
  texto("IdentificacaoRps", "DataEmissao", DataIniAgili(n.DataEmissao));

  const TDadosTomador& t = n.Tomador;
  texto("Tomador", "CNPJCPF", t.IdentificacaoTomador.CpfCnpj);
  texto("Tomador", "InscricaoMunicipal", t.IdentificacaoTomador.InscricaoMunicipal);
  texto("Tomador", "InscricaoEstadual", t.IdentificacaoTomador.InscricaoEstadual);
  texto("Tomador", "RazaoSocial", t.RazaoSocial);
  texto("Tomador", "TipoLogradouro", t.Endereco.TipoLogradouro);
  texto("Tomador", "Logradouro", t.Endereco.Endereco);
  texto("Tomador", "Numero", t.Endereco.Numero);
  texto("Tomador", "Complemento", t.Endereco.Complemento);
  texto("Tomador", "Bairro", t.Endereco.Bairro);
  texto("Tomador", "CodigoMunicipio", t.Endereco.CodigoMunicipio);
  texto("Tomador", "xMunicipio", t.Endereco.xMunicipio);
  texto("Tomador", "UF", t.Endereco.UF);
  inteiro("Tomador", "CodigoPais", t.Endereco.CodigoPais);
  texto("Tomador", "CEP", t.Endereco.CEP);
  texto("Tomador", "xPais", t.Endereco.xPais);
  texto("Tomador", "Telefone", t.Contato.Telefone);
  texto("Tomador", "Email", t.Contato.Email);

  // The intermediary's number is what opens the section here. In the XML form a name alone is
  // enough.
  if (rps && !n.Intermediario.Identificacao.CpfCnpj.empty()) {
    texto("Intermediario", "CNPJCPF", n.Intermediario.Identificacao.CpfCnpj);
    texto("Intermediario", "InscricaoMunicipal", n.Intermediario.Identificacao.InscricaoMunicipal);
    texto("Intermediario", "RazaoSocial", n.Intermediario.RazaoSocial);
  }
  // The section depends on the work's code, and the ART goes along with it. Unlike in the XML, the
  // work has its own place here, so no alert is needed.
  if (rps && !n.ConstrucaoCivil.CodigoObra.empty()) {
    texto("ConstrucaoCivil", "CodigoObra", n.ConstrucaoCivil.CodigoObra);
    texto("ConstrucaoCivil", "Art", n.ConstrucaoCivil.Art);
  }

  auto itens = [&] {
    const TItemServicoCollection& lista = n.Servico.ItemServico;
    for (int i = 0; i < lista.Count(); ++i) {
      const TItemServicoCollectionItem& item = *lista.Items(i);
      // Sections count from 1 with three digits, so the item at index 0 becomes Itens001. LerIni
      // counts the same way and stops at the first number it does not find.
      const std::string numero = IntToStrZero(i + 1, 3);
      const std::string secao = "Itens" + numero;
      texto(secao.c_str(), "CodServico", item.CodServ);
      // LerIni uses this key to tell whether the item exists, so it has to be written for each
      // item.
      texto(secao.c_str(), "Descricao", linhas(item.Descricao));
      texto(secao.c_str(), "CodigoCnae", item.CodigoCnae);
      decimal(secao.c_str(), "Quantidade", item.Quantidade);
      decimal(secao.c_str(), "ValorUnitario", item.ValorUnitario);
      decimal(secao.c_str(), "DescontoIncondicionado", item.DescontoIncondicionado);
      // The system's section name, misspelt as it is.
      const std::string parceiro = "DadosProssionalParceiro" + numero;
      // Written for every item, even one with no partner. Read back, that gives an empty number,
      // for which GerarDadosServico leaves the partner's group out.
      const TDadosProfissionalParceiro& d = item.DadosProfissionalParceiro;
      texto(parceiro.c_str(), "CpfCnpj", d.IdentificacaoParceiro.CpfCnpj);
      texto(parceiro.c_str(), "InscricaoMunicipal", d.IdentificacaoParceiro.InscricaoMunicipal);
      texto(parceiro.c_str(), "RazaoSocial", d.RazaoSocial);
      decimal(parceiro.c_str(), "PercentualProfissionalParceiro", d.PercentualProfissionalParceiro);
    }
  };
  // Kept as a block of its own because its place relative to the items depends on the form being
  // written. CodigoMunicipio and CodigoPais go for an NFS-e only, the same condition under which
  // LerIni reads them.
  auto servicoEValores = [&] {
    const TDadosServico& s = n.Servico;
    texto("Servico", "CodigoCnae", s.CodigoCnae);
    texto("Servico", "CodigoTributacaoMunicipio", s.CodigoTributacaoMunicipio);
    texto("Servico", "ExigibilidadeISS", p.ExigibilidadeISSToStr(s.ExigibilidadeISS));
    inteiro("Servico", "MunicipioIncidencia", s.MunicipioIncidencia);
    texto("Servico", "NumeroProcesso", s.NumeroProcesso);
    texto("Servico", "ResponsavelRetencao", p.ResponsavelRetencaoToStr(s.ResponsavelRetencao));
    if (nfse) {
      texto("Servico", "CodigoMunicipio", s.CodigoMunicipio);
      inteiro("Servico", "CodigoPais", s.CodigoPais);
    }
    const TValores& v = s.Valores;
    decimal("Valores", "ValorServicos", v.ValorServicos);
    decimal("Valores", "ValorPis", v.ValorPis);
    decimal("Valores", "ValorCofins", v.ValorCofins);
    decimal("Valores", "ValorInss", v.ValorInss);
    decimal("Valores", "ValorIr", v.ValorIr);
    decimal("Valores", "ValorCsll", v.ValorCsll);
    // The state of the withholding is written, not the amount withheld. For an NFS-e LerIni works
    // the amount out again from this and ValorIss.
    texto("Valores", "ISSRetido", p.SituacaoTributariaToStr(v.IssRetido));
    decimal("Valores", "valorOutrasRetencoes", v.valorOutrasRetencoes);
    decimal("Valores", "DescontoIncondicionado", v.DescontoIncondicionado);
    decimal("Valores", "BaseCalculo", v.BaseCalculo);
    decimal("Valores", "Aliquota", v.Aliquota);
    decimal("Valores", "ValorIss", v.ValorIss);
    decimal("Valores", "ValorLiquidoNfse", v.ValorLiquidoNfse);
  };
  // An RPS has Servico and Valores before its items, and an NFS-e has them after. Only the order
  // of the sections in the text differs, not their content.
  if (rps) {
    servicoEValores();
    itens();
  } else {
    itens();
    servicoEValores();
  }
  // Takes out the blank line between sections: a line end followed by an empty line and
  // "[Valores]" becomes a single line end before "[Valores]".
  return StringReplace(ini.Text(), "\r\n\r\n", "\r\n");
}

}  // namespace tarvo::nfse
