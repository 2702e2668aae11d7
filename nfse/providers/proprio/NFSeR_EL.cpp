/*
 * Reads an EL invoice or RPS from its XML into the NFSe object that the methods share. LerXml
 * prepares the document and picks the reader for its kind; each of the two readers takes the
 * fields at its own level and then calls LerGrupos, which reads the provider, the customer, the
 * services and the amounts laid out alike in both. A group that is absent is passed on as null and
 * its reader returns at once, leaving the fields as they were. The bases and totals are not read
 * but worked out from the amounts at the end.
 */
#include "nfse/providers/proprio/NFSeR_EL.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

constexpr int kCasasEL = 4;  // EL's amounts, quantities and rates carry up to four decimals

std::string TextoEL(const TZUReXmlNode* ANo, const char* ANome) { return ObterTextoFilho(ANo, ANome); }

}  // namespace

TNFSeR_EL::~TNFSeR_EL() = default;

// A plain search of the text, with no parsing. It is case-sensitive, is met by any tag whose name
// begins with Nfse, and does not see one written with a namespace prefix.
bool TNFSeR_EL::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("<Nfse") != std::string::npos; }

// The result is true whatever was found, so it does not tell a full document from one with its
// groups missing.
bool TNFSeR_EL::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  if (tpXML == TtpXML::txmlNFSe)
    LerXmlNfse(raiz);
  else
    LerXmlRps(raiz);
  return true;
}

void TNFSeR_EL::LerXmlNfse(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  // The summary of the note comes under one of two names, depending on the answer. It is read
  // first because its numbers are the fallback: IdentificacaoNfse, when present, overwrites them
  // below.
  const TZUReXmlNode* resumo = ObterFilho(ARaiz, "notasFiscais");
  if (!resumo) resumo = ObterFilho(ARaiz, "nfeRpsNotaFiscal");
  if (resumo) {
    n.Numero = TextoEL(resumo, "numero");
    n.IdentificacaoRps.Numero = TextoEL(resumo, "rpsNumero");
  }
  const TZUReXmlNode* doc = ObterFilho(ARaiz, "Nfse");
  // Without a Nfse child the root itself is taken as the invoice, so a bare invoice and one inside
  // an answer are both read.
  if (!doc) doc = ARaiz;
  bool ok = false;
  n.CodigoVerificacao = TextoEL(doc, "Id");
  // Id serves twice: as it stands for the verification code, and through SemAmpEscapado for the
  // link.
  n.Link = SemAmpEscapado(n.CodigoVerificacao);
  n.DataEmissao = ObterDataHoraFilho(doc, "DataEmissao");
  n.OutrasInformacoes = RestaurarQuebrasDeLinha(TextoEL(doc, "Observacao"), FpQuebradeLinha);
  n.SituacaoNfse = StrToStatusNFSe(ok, TextoEL(doc, "Status"));
  n.Servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, TextoEL(doc, "IssRetido"));
  if (const TZUReXmlNode* id = ObterFilho(doc, "IdentificacaoNfse")) {
    n.Numero = TextoEL(id, "Numero");
    // The ID follows the number of this group. With just the summary present, Numero is filled and
    // InfID.ID is not touched.
    n.InfID.ID = n.Numero;
    n.IdentificacaoRps.Numero = TextoEL(id, "NumeroRps");
    n.IdentificacaoRps.Serie = TextoEL(id, "Serie");
    n.IdentificacaoRps.Tipo = Provider().StrToTipoRPS(ok, TextoEL(id, "Tipo"));
  }
  LerGrupos(doc);
}

// An RPS has its fields right under the root, with no summary, NFS-e number or link. Its
// identification stands in a group of its own, with other element names than the invoice's (Numero
// here, NumeroRps there), hence the separate reader.
void TNFSeR_EL::LerXmlRps(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  bool ok = false;
  n.CodigoVerificacao = TextoEL(ARaiz, "Id");
  n.DataEmissao = ObterDataHoraFilho(ARaiz, "DataEmissao");
  n.OutrasInformacoes = RestaurarQuebrasDeLinha(TextoEL(ARaiz, "Observacao"), FpQuebradeLinha);
  n.SituacaoNfse = StrToStatusNFSe(ok, TextoEL(ARaiz, "Status"));
  n.Servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, TextoEL(ARaiz, "IssRetido"));
  LerIdentificacaoRps(ObterFilho(ARaiz, "IdentificacaoRps"));
  LerGrupos(ARaiz);
}

void TNFSeR_EL::LerIdentificacaoRps(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  bool ok = false;
  TIdentificacaoRps& rps = NFSe->IdentificacaoRps;
  rps.Numero = TextoEL(ANo, "Numero");
  rps.Serie = TextoEL(ANo, "Serie");
  rps.Tipo = Provider().StrToTipoRPS(ok, TextoEL(ANo, "Tipo"));
}

void TNFSeR_EL::LerGrupos(const TZUReXmlNode* ANo) {
  LerPrestador(ObterFilho(ANo, "DadosPrestador"));
  LerTomador(ObterFilho(ANo, "DadosTomador"));
  if (const TZUReXmlNode* servicos = ObterFilho(ANo, "Servicos")) {
    // A list of Servico, or (from some systems) each item a Servicos of its own.
    if (ObterFilho(servicos, "Servico")) {
      LerServicos(servicos);
    } else {
      for (const TZUReXmlNode* filho : ANo->Childrens().FindAllAnyNs("Servicos")) LerServicos(filho);
    }
  }
  LerValores(ObterFilho(ANo, "Valores"));
}

void TNFSeR_EL::LerPrestador(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = *NFSe;
  bool ok = false;
  // EL places the nature of the operation, the tax regime and the two yes/no flags in the
  // provider's group, while the model keeps them on the note itself.
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, TextoEL(ANo, "NaturezaOperacao"));
  const TnfseRegimeEspecialTributacao regime = Provider().StrToRegimeEspecialTributacao(ok, TextoEL(ANo, "RegimeEspecialTributacao"));
  // A regime that is empty or unknown becomes "none", so the value the conversion gives for a
  // failure is not kept.
  n.RegimeEspecialTributacao = ok ? regime : TnfseRegimeEspecialTributacao::retNenhum;
  n.OptanteSimplesNacional = Provider().StrToSimNao(ok, TextoEL(ANo, "OptanteSimplesNacional"));
  n.IncentivadorCultural = Provider().StrToSimNao(ok, TextoEL(ANo, "IncentivadorCultural"));
  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = TextoEL(ANo, "RazaoSocial");
  p.NomeFantasia = TextoEL(ANo, "NomeFantasia");
  LerIdentificacao(ObterFilho(ANo, "IdentificacaoPrestador"), p.IdentificacaoPrestador);
  LerEndereco(ObterFilho(ANo, "Endereco"), p.Endereco);
  LerContato(ObterFilho(ANo, "Contato"), p.Contato);
}

void TNFSeR_EL::LerTomador(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TDadosTomador& t = NFSe->Tomador;
  t.RazaoSocial = TextoEL(ANo, "RazaoSocial");
  t.NomeFantasia = TextoEL(ANo, "NomeFantasia");
  LerIdentificacao(ObterFilho(ANo, "IdentificacaoTomador"), t.IdentificacaoTomador);
  LerEndereco(ObterFilho(ANo, "Endereco"), t.Endereco);
  LerContato(ObterFilho(ANo, "Contato"), t.Contato);
}

// Shared by the provider and the customer, each passing its own record to fill. Without the group
// the record keeps what it held.
void TNFSeR_EL::LerIdentificacao(const TZUReXmlNode* ANo, TIdentificacao& Identificacao) {
  if (!ANo) return;
  Identificacao.CpfCnpj = TextoEL(ANo, "CpfCnpj");
  Identificacao.InscricaoMunicipal = TextoEL(ANo, "InscricaoMunicipal");
  Identificacao.InscricaoEstadual = TextoEL(ANo, "InscricaoEstadual");
}

// The street goes into the field called Endereco, and the city comes both as a code and as a name.
void TNFSeR_EL::LerEndereco(const TZUReXmlNode* ANo, TEndereco& e) {
  if (!ANo) return;
  e.Endereco = TextoEL(ANo, "Logradouro");
  e.Numero = TextoEL(ANo, "LogradouroNumero");
  e.Complemento = TextoEL(ANo, "LogradouroComplemento");
  e.Bairro = TextoEL(ANo, "Bairro");
  e.CodigoMunicipio = TextoEL(ANo, "CodigoMunicipio");
  e.UF = TextoEL(ANo, "Uf");
  e.CEP = TextoEL(ANo, "Cep");
  e.xMunicipio = TextoEL(ANo, "Municipio");
}

void TNFSeR_EL::LerContato(const TZUReXmlNode* ANo, TContato& c) {
  if (!ANo) return;
  c.Telefone = TextoEL(ANo, "Telefone");
  c.Email = TextoEL(ANo, "Email");
}

void TNFSeR_EL::LerServicos(const TZUReXmlNode* ANo) {
  TZUReXmlNodeArray itens = ANo->Childrens().FindAllAnyNs("Servico");
  // LerGrupos may pass an item itself instead of a list; then the node stands as its own single
  // item. The const_cast is there because the array holds non-const pointers; the loop takes them
  // back as const and changes nothing.
  if (itens.empty()) itens.push_back(const_cast<TZUReXmlNode*>(ANo));
  TDadosServico& s = NFSe->Servico;
  for (const TZUReXmlNode* no : itens) {
    const std::string codigo = TextoEL(no, "CodigoServico116");
    // The note has one service code and one CNAE but may have several items, so these fields are
    // rewritten on each turn and the last item's values stay. The note's code is normalised from
    // the digits, while the item keeps it as written.
    s.ItemListaServico = NormatizarItemListaServico(OnlyNumbers(codigo));
    s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
    s.CodigoCnae = TextoEL(no, "CodigoCnae");
    TItemServicoCollectionItem& item = *s.ItemServico.New();
    item.CodLCServ = codigo;
    item.CodServ = TextoEL(no, "CodigoServicoMunicipal");
    item.CodigoCnae = s.CodigoCnae;
    item.Quantidade = DecimalFilho(no, "Quantidade", kCasasEL);
    item.Unidade = TextoEL(no, "Unidade");
    // ValorServico is read as the price of one unit, so the total is worked out below and rounded
    // to cents: 1.5 units at 10.3333 make 15.49995, stored as 15.50.
    item.ValorUnitario = DecimalFilho(no, "ValorServico", kCasasEL);
    item.Descricao = RestaurarQuebrasDeLinha(TextoEL(no, "Descricao"), FpQuebradeLinha);
    item.Aliquota = DecimalFilho(no, "Aliquota", kCasasEL);
    item.ValorISS = DecimalFilho(no, "ValorIssqn", kCasasEL);
    item.ValorTotal = std::round(item.Quantidade * item.ValorUnitario * 100) / 100;
  }
}

void TNFSeR_EL::LerValores(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TValores& v = NFSe->Servico.Valores;
  v.ValorServicos = DecimalFilho(ANo, "ValorServicos", kCasasEL);
  v.ValorIss = DecimalFilho(ANo, "ValorIss", kCasasEL);
  v.ValorLiquidoNfse = DecimalFilho(ANo, "ValorLiquidoNfse", kCasasEL);
  v.ValorDeducoes = DecimalFilho(ANo, "ValorDeducoes", kCasasEL);
  v.ValorPis = DecimalFilho(ANo, "ValorPis", kCasasEL);
  v.ValorCofins = DecimalFilho(ANo, "ValorCofins", kCasasEL);
  v.ValorInss = DecimalFilho(ANo, "ValorInss", kCasasEL);
  v.ValorIr = DecimalFilho(ANo, "ValorIr", kCasasEL);
  v.ValorCsll = DecimalFilho(ANo, "ValorCsll", kCasasEL);
  // The layout's element is ValorOutrasRetencoes, as the writer writes it.
  v.OutrasRetencoes = ObterFilho(ANo, "ValorOutrasRetencoes") ? DecimalFilho(ANo, "ValorOutrasRetencoes", kCasasEL)
                                                              : DecimalFilho(ANo, "OutrasRetencoes", kCasasEL);
  v.ValorIssRetido = DecimalFilho(ANo, "ValorIssRetido", kCasasEL);
  v.OutrosDescontos = DecimalFilho(ANo, "OutrosDescontos", kCasasEL);
  // With services of 1000 and deductions of 200 the base is 800. Discounts do not enter it.
  v.BaseCalculo = v.ValorServicos - v.ValorDeducoes;
  // The sum of the five federal amounts alone; the ISS withheld and the other withholdings stay in
  // their own fields.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // The two discounts are not among the elements read here, so the values already in the record
  // are used. OutrosDescontos is stored but takes no part in this total.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace tarvo::nfse
