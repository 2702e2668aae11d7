/*
 * Fills the note object NFSe from EL's XML. LerXmlNfse and LerXmlRps read what is particular to
 * their kind of document, then both hand the element to LerGrupos, which covers the parties, the
 * services and the amounts. Beside the typed values, the reader keeps some texts in Lidos under a
 * group name and often a key. TNFSeW_EL asks for them by the same names and keys, so these must
 * change in both classes at once.
 */
#include "nfse/providers/el/NFSeR_EL.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

constexpr int kCasasEL = 4;  // EL's amounts, quantities and rates carry up to four decimals

}  // namespace

TNFSeR_EL::~TNFSeR_EL() = default;

// The index counts from zero, so the first item's texts lie under "Servico[0]". The writer builds
// the name from the item's position, which ties the kept texts to the order of the items.
std::string TNFSeR_EL::GrupoDoServico(int Indice) { return "Servico[" + std::to_string(Indice) + "]"; }

// A search of the raw text, not of the tree, so an "Nfse" nested at any depth is found before
// anything is parsed.
bool TNFSeR_EL::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("<Nfse") != std::string::npos; }

// Reads from the general to the specific: the summary gives the numbers first, and
// "IdentificacaoNfse", where present, replaces them.
bool TNFSeR_EL::LerXmlNfse(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  // The summary comes under either of two names. Without one, the numbers depend on
  // "IdentificacaoNfse" alone.
  const TZUReXmlNode* resumo = ObterFilho(ARaiz, "notasFiscais");
  if (!resumo) resumo = ObterFilho(ARaiz, "nfeRpsNotaFiscal");
  if (resumo) {
    n.Numero = ObterTextoFilho(resumo, "numero");
    n.IdentificacaoRps.Numero = ObterTextoFilho(resumo, "rpsNumero");
  }
  const TZUReXmlNode* doc = ObterFilho(ARaiz, "Nfse");
  // The root may itself be the "Nfse", in which case there is no child of that name to step into.
  if (!doc) doc = ARaiz;
  bool ok = false;
  n.CodigoVerificacao = ObterTextoFilho(doc, "Id");
  // The document's Id serves twice: unchanged as the verification code and, with its ampersands
  // unescaped, as the link.
  n.Link = SemAmpEscapado(n.CodigoVerificacao);
  n.DataEmissao = ObterDataHoraFilho(doc, "DataEmissao");
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(doc, "Observacao"));
  n.SituacaoNfse = StrToStatusNFSe(ok, ObterTextoFilho(doc, "Status"));
  n.Servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, ObterTextoFilho(doc, "IssRetido"));
  if (const TZUReXmlNode* id = ObterFilho(doc, "IdentificacaoNfse")) {
    n.Numero = ObterTextoFilho(id, "Numero");
    // The note's number also becomes its InfID, so the two agree after reading.
    n.InfID.ID = n.Numero;
    n.IdentificacaoRps.Numero = ObterTextoFilho(id, "NumeroRps");
    n.IdentificacaoRps.Serie = ObterTextoFilho(id, "Serie");
    n.IdentificacaoRps.Tipo = Provider().StrToTipoRPS(ok, ObterTextoFilho(id, "Tipo"));
  }
  LerGrupos(doc);
  return true;
}

// Unlike an NFS-e, an RPS may be written out again, so besides the values this keeps the Id and
// the texts as the document stated them.
bool TNFSeR_EL::LerXmlRps(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  bool ok = false;
  n.CodigoVerificacao = ObterTextoFilho(ARaiz, "Id");
  n.DataEmissao = ObterDataHoraFilho(ARaiz, "DataEmissao");
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(ARaiz, "Observacao"));
  n.SituacaoNfse = StrToStatusNFSe(ok, ObterTextoFilho(ARaiz, "Status"));
  // The RPS's own status, which its writer writes back.
  n.StatusRps = n.SituacaoNfse == TStatusNFSe::snCancelado ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  n.Servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, ObterTextoFilho(ARaiz, "IssRetido"));
  // Must come before the Id is kept below, because the Id is stored together with the number and
  // series read here.
  LerIdentificacaoRps(ObterFilho(ARaiz, "IdentificacaoRps"));
  LerGrupos(ARaiz);
  // What the RPS stated where an issued one has computed values: its Id while the RPS is the one
  // it names, and every text as it stood.
  if (const TZUReXmlNode* id = ObterFilho(ARaiz, "Id"))
    n.Lidos.GuardarId("Rps", Trim(id->Content()), n.IdentificacaoRps.Numero, n.IdentificacaoRps.Serie);
  // Called with the RPS element as both arguments, after the groups are read; its counterpart is
  // RestaurarGrupoLido at the end of the writer's GerarXml.
  GuardarGrupoLido(ARaiz, ARaiz, n.Lidos);
  return true;
}

// A missing group leaves the number, series and type as they were.
void TNFSeR_EL::LerIdentificacaoRps(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  bool ok = false;
  TIdentificacaoRps& rps = NFSe->IdentificacaoRps;
  rps.Numero = ObterTextoFilho(ANo, "Numero");
  rps.Serie = ObterTextoFilho(ANo, "Serie");
  rps.Tipo = Provider().StrToTipoRPS(ok, ObterTextoFilho(ANo, "Tipo"));
}

// Joins the two cities whose comparison decides LocalPrestacao. If either is changed after
// reading, the writer's key no longer equals the one the text was kept under.
std::string TNFSeR_EL::ChaveLocalPrestacao(const TNFSe& ANFSe) {
  return ANFSe.Prestador.Endereco.CodigoMunicipio + "\n" + ANFSe.Servico.CodigoMunicipio;
}

// The line break keeps the parts apart: number "1" with series "2A" and number "12" with series
// "A" would both give "12A" without it.
std::string TNFSeR_EL::ChaveRpsSubstituido(const TIdentificacaoRps& ARps) { return ARps.Numero + "\n" + ARps.Serie; }

// The order matters at the end: the key for LocalPrestacao needs the city of the service and the
// provider's address, so both are read before it is kept.
void TNFSeR_EL::LerGrupos(const TZUReXmlNode* ANo) {
  TNFSe& n = *NFSe;
  n.Servico.CodigoMunicipio = ObterTextoFilho(ANo, "CodigoMunicipioPrestacao");
  LerPrestador(ObterFilho(ANo, "DadosPrestador"));
  LerTomador(ObterFilho(ANo, "DadosTomador"));
  // The schema names the group IdentificacaoIntermediario; some documents IntermediarioServico.
  const TZUReXmlNode* intermediario = ObterFilho(ANo, "IdentificacaoIntermediario");
  LerIntermediario(intermediario ? intermediario : ObterFilho(ANo, "IntermediarioServico"));
  if (const TZUReXmlNode* substituido = ObterFilho(ANo, "RpsSubstituido")) {
    // The replaced RPS is named by its Id alone, which an issued note builds from its number and
    // series: the Id is kept as its number, and written back as it stood.
    n.RpsSubstituido.Numero = ObterTextoFilho(substituido, "Id");
    // The Id already contains the series. Clearing it stops an old series from being appended when
    // the writer joins number and series, and keeps it out of the key built next.
    n.RpsSubstituido.Serie.clear();
    GuardarLido(substituido, "RpsSubstituido", "Id", n.Lidos, ChaveRpsSubstituido(n.RpsSubstituido));
  }
  if (const TZUReXmlNode* servicos = ObterFilho(ANo, "Servicos")) {
    // A list of Servico, or (from some systems) each item a Servicos of its own.
    if (ObterFilho(servicos, "Servico")) {
      // One "Servicos" holding several "Servico": a single call reads them all.
      LerServicos(servicos);
    } else {
      // Here each sibling "Servicos" is one item. LerServicos appends to the same list on every
      // call, so the item indexes run on across siblings.
      for (const TZUReXmlNode* filho : ANo->Childrens().FindAllAnyNs("Servicos")) LerServicos(filho);
    }
  }
  LerValores(ObterFilho(ANo, "Valores"));
  // The place is computed from the cities for an issued note; a document states it.
  GuardarLido(ANo, "Rps", "LocalPrestacao", n.Lidos, ChaveLocalPrestacao(n));
}

void TNFSeR_EL::LerIntermediario(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TDadosIntermediario& i = NFSe->Intermediario;
  i.RazaoSocial = ObterTextoFilho(ANo, "RazaoSocial");
  // The intermediary's document and registrations stand directly in its group, so the group itself
  // is passed, where the provider and the customer have a nested element.
  LerIdentificacao(ANo, "IdentificacaoIntermediario", i.Identificacao);
}

void TNFSeR_EL::LerPrestador(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = *NFSe;
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(ANo, "NaturezaOperacao"));
  const TnfseRegimeEspecialTributacao regime =
      Provider().StrToRegimeEspecialTributacao(ok, ObterTextoFilho(ANo, "RegimeEspecialTributacao"));
  // "ok" is tested at once because the next conversion overwrites it. A regime that is not
  // recognised becomes "none" instead of whatever the conversion returned.
  n.RegimeEspecialTributacao = ok ? regime : TnfseRegimeEspecialTributacao::retNenhum;
  n.OptanteSimplesNacional = Provider().StrToSimNao(ok, ObterTextoFilho(ANo, "OptanteSimplesNacional"));
  n.IncentivadorCultural = Provider().StrToSimNao(ok, ObterTextoFilho(ANo, "IncentivadorCultural"));
  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = ObterTextoFilho(ANo, "RazaoSocial");
  p.NomeFantasia = ObterTextoFilho(ANo, "NomeFantasia");
  // The element's name is passed again as the group for the kept texts, and the writer uses the
  // same name for this party.
  LerIdentificacao(ObterFilho(ANo, "IdentificacaoPrestador"), "IdentificacaoPrestador", p.IdentificacaoPrestador);
  LerEndereco(ObterFilho(ANo, "Endereco"), p.Endereco);
  LerContato(ObterFilho(ANo, "Contato"), p.Contato);
}

// Has the same shape as the provider's group, without the tax regime and the other fiscal choices,
// which belong to the provider alone.
void TNFSeR_EL::LerTomador(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TDadosTomador& t = NFSe->Tomador;
  t.RazaoSocial = ObterTextoFilho(ANo, "RazaoSocial");
  t.NomeFantasia = ObterTextoFilho(ANo, "NomeFantasia");
  LerIdentificacao(ObterFilho(ANo, "IdentificacaoTomador"), "IdentificacaoTomador", t.IdentificacaoTomador);
  LerEndereco(ObterFilho(ANo, "Endereco"), t.Endereco);
  LerContato(ObterFilho(ANo, "Contato"), t.Contato);
}

// Shared by the three parties. AGrupo keeps their IndicacaoCpfCnpj texts apart, and the key is the
// number's digits only, as the writer also strips punctuation before asking for it.
void TNFSeR_EL::LerIdentificacao(const TZUReXmlNode* ANo, const std::string& AGrupo, TIdentificacao& Identificacao) {
  if (!ANo) return;
  Identificacao.CpfCnpj = ObterTextoFilho(ANo, "CpfCnpj");
  Identificacao.InscricaoMunicipal = ObterTextoFilho(ANo, "InscricaoMunicipal");
  Identificacao.InscricaoEstadual = ObterTextoFilho(ANo, "InscricaoEstadual");
  // The kind of document an issued note takes from the number's length; a document states it.
  GuardarLido(ANo, AGrupo, "IndicacaoCpfCnpj", NFSe->Lidos, OnlyNumbers(Identificacao.CpfCnpj));
}

// The address uses its own element names: the number, for instance, is "LogradouroNumero", and the
// city's name goes to xMunicipio beside its code.
void TNFSeR_EL::LerEndereco(const TZUReXmlNode* ANo, TEndereco& e) {
  if (!ANo) return;
  e.TipoLogradouro = ObterTextoFilho(ANo, "LogradouroTipo");
  e.Endereco = ObterTextoFilho(ANo, "Logradouro");
  e.Numero = ObterTextoFilho(ANo, "LogradouroNumero");
  e.Complemento = ObterTextoFilho(ANo, "LogradouroComplemento");
  e.Bairro = ObterTextoFilho(ANo, "Bairro");
  e.CodigoMunicipio = ObterTextoFilho(ANo, "CodigoMunicipio");
  e.UF = ObterTextoFilho(ANo, "Uf");
  e.CEP = ObterTextoFilho(ANo, "Cep");
  e.xMunicipio = ObterTextoFilho(ANo, "Municipio");
}

void TNFSeR_EL::LerContato(const TZUReXmlNode* ANo, TContato& c) {
  if (!ANo) return;
  c.Telefone = ObterTextoFilho(ANo, "Telefone");
  c.Email = ObterTextoFilho(ANo, "Email");
}

void TNFSeR_EL::LerServicos(const TZUReXmlNode* ANo) {
  TZUReXmlNodeArray itens = ANo->Childrens().FindAllAnyNs("Servico");
  // Without any "Servico" child, the node itself is taken as the one item. The cast is only there
  // because the array holds non-const pointers; the loop reads through const ones.
  if (itens.empty()) itens.push_back(const_cast<TZUReXmlNode*>(ANo));
  TDadosServico& s = NFSe->Servico;
  for (const TZUReXmlNode* no : itens) {
    // Taken before New() adds the item, so the count is the index the new item is about to get.
    const std::string grupo = GrupoDoServico(s.ItemServico.Count());
    const std::string codigo = ObterTextoFilho(no, "CodigoServico116");
    // These service-level fields are set again for each item, so after the loop they describe the
    // last one; each item keeps its own codes.
    s.ItemListaServico = NormatizarItemListaServico(OnlyNumbers(codigo));
    s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
    s.CodigoCnae = ObterTextoFilho(no, "CodigoCnae");
    TItemServicoCollectionItem& item = *s.ItemServico.New();
    // The code stays as the document wrote it, since the writer formats this field and not the
    // normalised one.
    item.CodLCServ = codigo;
    item.CodServ = ObterTextoFilho(no, "CodigoServicoMunicipal");
    item.CodigoCnae = s.CodigoCnae;
    item.Quantidade = DecimalFilho(no, "Quantidade", kCasasEL);
    item.Unidade = ObterTextoFilho(no, "Unidade");
    // "ValorServico" is the price of one unit; the line's total is computed at the end of the
    // loop.
    item.ValorUnitario = DecimalFilho(no, "ValorServico", kCasasEL);
    item.Descricao = ComQuebras(ObterTextoFilho(no, "Descricao"));
    // The rate as the document states it: an issued note's is normalised by the city's rule.
    item.Aliquota = DecimalLido(no, grupo, "Aliquota", NFSe->Lidos, kCasasEL);
    item.ValorISS = DecimalFilho(no, "ValorIssqn", kCasasEL);
    // The item's "ValorDesconto" is held as ValorDeducoes, and the writer maps it back the same
    // way.
    item.ValorDeducoes = DecimalLido(no, grupo, "ValorDesconto", NFSe->Lidos, kCasasEL);
    item.NumeroAlvara = ObterTextoFilho(no, "NumeroAlvara");
    // Rounded to cents: 2.5 units at 10.3333 make 25.83325, times 100 is 2583.325, which rounds to
    // 2583 and gives 25.83.
    item.ValorTotal = std::round(item.Quantidade * item.ValorUnitario * 100) / 100;
  }
}

// Each amount is kept under the group "Valores" and its own element name, the pair GerarValores
// uses to ask for it.
void TNFSeR_EL::LerValores(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TValores& v = NFSe->Servico.Valores;
  TTextosLidos& lidos = NFSe->Lidos;
  // Each kept as the document wrote it, a zero stated included.
  auto valor = [&](const char* nome) { return DecimalLido(ANo, "Valores", nome, lidos, kCasasEL); };
  v.ValorServicos = valor("ValorServicos");
  v.ValorIss = valor("ValorIss");
  v.ValorLiquidoNfse = valor("ValorLiquidoNfse");
  v.ValorDeducoes = valor("ValorDeducoes");
  v.ValorPis = valor("ValorPis");
  v.ValorCofins = valor("ValorCofins");
  v.ValorInss = valor("ValorInss");
  v.ValorIr = valor("ValorIr");
  v.ValorCsll = valor("ValorCsll");
  // The layout's element is ValorOutrasRetencoes, as the writer writes it.
  v.OutrasRetencoes = ObterFilho(ANo, "ValorOutrasRetencoes") ? valor("ValorOutrasRetencoes")
                                                              : DecimalFilho(ANo, "OutrasRetencoes", kCasasEL);
  v.ValorIssRetido = valor("ValorIssRetido");
  v.OutrosDescontos = valor("OutrosDescontos");
  // Computed, not read: services of 1000 with deductions of 200 give a base of 800. It must follow
  // the reading of both amounts.
  v.BaseCalculo = v.ValorServicos - v.ValorDeducoes;
  // The sum of the five federal withholdings read above; the ISS withheld and the other
  // withholdings are not part of it.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace tarvo::nfse
