/*
 * Reads an Equiplano document, an RPS or an NFS-e, into the note that NFSe points to. Both entry
 * points pick the note's node with NotaDoDocumento. LerNfse takes the number, code and
 * cancellation of the NFS-e and hands the same "nfse" element to LerRps, which fills what the two
 * forms share. LerRps leaves the services to LerServicos, whose sums replace the note's totals, so
 * the net value and the note total are worked out after it has run.
 */
#include "nfse/providers/equiplano/NFSeR_Equiplano.h"

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// The text left-padded with "0" to the width, or its first characters when longer.
std::string ComZerosEquiplano(const std::string& t, std::size_t largura) {
  // With width 2, "1" gives "01", an empty text "00" and "123" is cut to "12"; with width 5,
  // "1.05" gives "01.05".
  return t.size() >= largura ? t.substr(0, largura) : std::string(largura - t.size(), '0') + t;
}

// Null when the node has neither name; the callers test for that and skip the block.
const TZUReXmlNode* FilhoOuEquiplano(const TZUReXmlNode* no, const char* nome, const char* alternativo) {
  const TZUReXmlNode* f = ObterFilho(no, nome);
  return f ? f : ObterFilho(no, alternativo);
}

}  // namespace

TNFSeR_Equiplano::TNFSeR_Equiplano(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Equiplano::~TNFSeR_Equiplano() = default;

// A search of the raw text, done without parsing, so a prefixed tag such as "<es:nfse" does not
// match.
bool TNFSeR_Equiplano::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("<nfse") != std::string::npos;
}

const TZUReXmlNode* TNFSeR_Equiplano::NotaDoDocumento(const TZUReXmlNode* raiz) const {
  // The choice rests on the source text, not on the root's name. Without a list the root itself is
  // the note, so a null root also ends in the exception below.
  const TZUReXmlNode* no = Arquivo().find("listaNfs") != std::string::npos ? ObterFilho(raiz, "nfs") : raiz;
  if (!no) throw EZUReNFSeException("Arquivo xml vazio.");
  return no;
}

// The node handed on is the parent of "nfse", because LerNfse looks for "nfse" among its children.
bool TNFSeR_Equiplano::LerXmlNfse(const TZUReXmlNode* raiz) {
  LerNfse(NotaDoDocumento(raiz));
  return true;
}

// LerRps sets DataEmissaoRps but not DataEmissao, so the copy has to come after it. For an NFS-e,
// DataEmissao comes from dtEmissaoNfs instead.
bool TNFSeR_Equiplano::LerXmlRps(const TZUReXmlNode* raiz) {
  LerRps(NotaDoDocumento(raiz));
  // The date the writer writes for the RPS.
  NFSe->DataEmissao = NFSe->DataEmissaoRps;
  return true;
}

void TNFSeR_Equiplano::LerNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  // Normal until a "cancelamento" inside "nfse" says otherwise; this also resets a status left
  // from an earlier reading.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  if (const TZUReXmlNode* nfse = ObterFilho(no, "nfse")) {
    n.Numero = ObterTextoFilho(nfse, "nrNfse");
    n.CodigoVerificacao = ObterTextoFilho(nfse, "cdAutenticacao");
    n.DataEmissao = DataOuDataHoraFilho(nfse, "dtEmissaoNfs");
    // "nfse" doubles as the RPS node: MontarCompNfse puts the fields of the RPS beside those of
    // the NFS-e, so LerRps finds them as direct children.
    LerRps(nfse);
    if (const TZUReXmlNode* c = ObterFilho(nfse, "cancelamento")) {
      n.NfseCancelamento.DataHora = DataOuDataHoraFilho(c, "dtCancelamento");
      n.MotivoCancelamento = ObterTextoFilho(c, "dsCancelamento");
      n.SituacaoNfse = TStatusNFSe::snCancelado;
    }
  }
  LerCampoLink();
}

// The address has no element of its own: its fields lie directly in the taker's or provider's
// element, which is the node to pass.
void TNFSeR_Equiplano::LerEndereco(const TZUReXmlNode* no, TEndereco& e) {
  e.Endereco = ObterTextoFilho(no, "dsEndereco");
  e.Numero = ObterTextoFilho(no, "nrEndereco");
  e.Complemento = ObterTextoFilho(no, "dsComplemento");
  e.Bairro = ObterTextoFilho(no, "nmBairro");
  e.CodigoMunicipio = ObterTextoFilho(no, "nrCidadeIbge");
  e.UF = ObterTextoFilho(no, "nmUf");
  e.xPais = ObterTextoFilho(no, "nmPais");
  e.CEP = ObterTextoFilho(no, "nrCep");
  std::string uf;
  // The city's name comes from its IBGE code, with 0 standing for a code that is no number. The
  // lookup also gives the state, used only when the document has no nmUf.
  e.xMunicipio = ObterNomeMunicipioUF(StrToIntDef(e.CodigoMunicipio, 0), uf);
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_Equiplano::LerRps(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "nrRps");
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "nrEmissorRps");
  n.DataEmissaoRps = DataOuDataHoraFilho(no, "dtEmissaoRps");
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(no, "tpTributacao"));
  v.IssRetido = Provider().StrToSituacaoTributaria(ok, ObterTextoFilho(no, "isIssRetido"));
  n.Servico.CodigoMunicipio = ObterTextoFilho(no, "nrCidadeIbgeServico");
  // Provisional when there is a service list: LerServicos zeroes this total and sums the items
  // instead.
  v.ValorServicos = DecimalFilho(no, "vlTotalRps");
  v.ValorLiquidoNfse = DecimalFilho(no, "vlLiquidoRps");

  if (const TZUReXmlNode* t = FilhoOuEquiplano(no, "tomador", "tomadorServico")) {
    TDadosTomador& d = n.Tomador;
    d.RazaoSocial = ObterTextoFilho(t, "nmTomador");
    d.Contato.Email = ObterTextoFilho(t, "dsEmail");
    d.Contato.Telefone = ObterTextoFilho(t, "nrTelefone");
    d.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "nrInscricaoEstadual");
    d.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(t, "nrInscricaoMunicipal");
    LerEndereco(t, d.Endereco);
    const TZUReXmlNode* documento = ObterFilho(t, "documento");
    // The writer nests the number in "documento"; without that element it is read from the taker's
    // own.
    if (!documento) documento = t;
    d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(documento, "nrDocumento");
    d.IdentificacaoTomador.DocEstrangeiro = ObterTextoFilho(documento, "dsDocumentoEstrangeiro");
  }
  // The RPS our writer produces has no provider block, so reading one leaves the note's provider
  // as it was.
  if (const TZUReXmlNode* p = FilhoOuEquiplano(no, "prestador", "prestadorServico")) {
    TDadosPrestador& d = n.Prestador;
    d.RazaoSocial = ObterTextoFilho(p, "nmPrestador");
    d.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "nrDocumento");
    d.IdentificacaoPrestador.DocEstrangeiro = ObterTextoFilho(p, "dsDocumentoEstrangeiro");
    d.IdentificacaoPrestador.InscricaoEstadual = ObterTextoFilho(p, "nrInscricaoEstadual");
    d.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "nrInscricaoMunicipal");
    LerEndereco(p, d.Endereco);
  }
  if (const TZUReXmlNode* lista = FilhoOuEquiplano(no, "listaServicos", "servicos")) LerServicos(lista);
  if (const TZUReXmlNode* r = ObterFilho(no, "retencoes")) {
    v.ValorCofins = DecimalFilho(r, "vlCofins");
    v.ValorCsll = DecimalFilho(r, "vlCsll");
    v.ValorInss = DecimalFilho(r, "vlInss");
    v.ValorIr = DecimalFilho(r, "vlIrrf");
    v.ValorPis = DecimalFilho(r, "vlPis");
    v.ValorIssRetido = DecimalFilho(r, "vlIss");
    v.AliquotaCofins = DecimalFilho(r, "vlAliquotaCofins", kCasasAliquota);
    v.AliquotaCsll = DecimalFilho(r, "vlAliquotaCsll", kCasasAliquota);
    v.AliquotaInss = DecimalFilho(r, "vlAliquotaInss", kCasasAliquota);
    v.AliquotaIr = DecimalFilho(r, "vlAliquotaIrrf", kCasasAliquota);
    v.AliquotaPis = DecimalFilho(r, "vlAliquotaPis", kCasasAliquota);
    // The five federal taxes. The ISS withheld stays out because the net formula below subtracts
    // it on its own; adding it here would take it off twice.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  }
  v.DescontoIncondicionado = DecimalFilho(no, "vlDesconto");
  v.dsImpostos = ObterTextoFilho(no, "dsImpostos");

  // Zero counts as not given, and the net is worked out: services 1000, federal 61.50 and ISS
  // withheld 20 give 918.50. OutrasRetencoes and DescontoCondicionado are not read by this class
  // and enter with whatever the note already holds.
  if (v.ValorLiquidoNfse == 0)
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
  // Discounts lower this total, withholdings do not: 1000 with an unconditional discount of 50
  // gives 950, whatever was withheld.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

// Works in two passes: the first appends one item per "servico", the second rebuilds the note's
// totals from the whole collection, so items present before the call count too.
void TNFSeR_Equiplano::LerServicos(const TZUReXmlNode* lista) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  for (const TZUReXmlNode* s : lista->Childrens().FindAllAnyNs("servico")) {
    TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
    // No quantity is read from the document; 1 makes the item's total equal its vlServico.
    i.Quantidade = 1;
    i.ItemListaServico = ComZerosEquiplano(ObterTextoFilho(s, "nrServicoItem"), 2) + "." +
                         ComZerosEquiplano(ObterTextoFilho(s, "nrServicoSubItem"), 2);
    const std::string servico = ObterTextoFilho(s, "nrServico");
    // "00.00" means neither number was given. The single code in nrServico then serves, padded to
    // five characters: "1.05" becomes "01.05".
    if (i.ItemListaServico == "00.00" && !servico.empty()) i.ItemListaServico = ComZerosEquiplano(servico, 5);
    i.xItemListaServico = ItemListaServicoDescricao(i.ItemListaServico);
    i.ValorUnitario = DecimalFilho(s, "vlServico");
    i.Aliquota = DecimalFilho(s, "vlAliquota", kCasasAliquota);
    if (const TZUReXmlNode* d = ObterFilho(s, "deducao")) {
      i.ValorDeducoes = DecimalFilho(d, "vlDeducao");
      i.xJustDeducao = ObterTextoFilho(d, "dsJustificativaDeducao");
    }
    i.BaseCalculo = DecimalFilho(s, "vlBaseCalculo");
    i.ValorISS = DecimalFilho(s, "vlIssServico");
    i.Descricao = ComQuebras(ObterTextoFilho(s, "dsDiscriminacaoServico"));
    i.ValorTotal = i.Quantidade * i.ValorUnitario;
  }
  // Cleared before summing, or the vlTotalRps that LerRps has just read would be counted on top of
  // the items.
  v.ValorServicos = v.Aliquota = v.BaseCalculo = v.ValorIss = 0;
  n.Servico.Discriminacao.clear();
  // The note's deduction, which the writer writes in each service: the first service's.
  v.ValorDeducoes = 0;
  v.JustificativaDeducao.clear();
  const TItemServicoCollection& itens = n.Servico.ItemServico;
  for (int k = 0; k < itens.Count(); ++k) {
    const TItemServicoCollectionItem& i = *itens.Items(k);
    // The note holds one code, one rate and one deduction, so the first item gives them. Two
    // services that each repeat a deduction of 100 mean 100, not 200.
    if (k == 0) {
      n.Servico.ItemListaServico = i.ItemListaServico;
      n.Servico.xItemListaServico = i.xItemListaServico;
      v.Aliquota = i.Aliquota;
      v.ValorDeducoes = i.ValorDeducoes;
      v.JustificativaDeducao = i.xJustDeducao;
    }
    v.ValorServicos += i.ValorUnitario * i.Quantidade;
    v.BaseCalculo += i.BaseCalculo;
    v.ValorIss += i.ValorISS;
    // One item's text per line: joined without a break, the last word of one would run into
    // the first of the next.
    if (k > 0) n.Servico.Discriminacao += "\r\n";
    n.Servico.Discriminacao += i.Descricao;
  }
  n.Servico.Discriminacao = ComQuebras(n.Servico.Discriminacao);
}

}  // namespace tarvo::nfse
