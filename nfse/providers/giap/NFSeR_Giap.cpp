/*
 * Reads a "notaFiscal" element into the note, group by group: provider, place of service, taker
 * and values. A group that is absent is skipped and leaves its fields as they were. Amounts the
 * layout does not carry, such as the ISS and the net value, are computed from those just read, so
 * the order within the values group matters. The element's texts are kept at the end for
 * NFSeW_Giap, which puts them back when it writes the note again.
 */
#include "nfse/providers/giap/NFSeR_Giap.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

TNFSeR_Giap::~TNFSeR_Giap() = default;
TNFSeR_Intertec::~TNFSeR_Intertec() = default;

// A plain search for the name, without parsing: the element is recognised with or without a
// prefix, and wherever it stands in the text.
bool TNFSeR_Giap::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("notaFiscal") != std::string::npos;
}

bool TNFSeR_Giap::LerXmlNfse(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  if (const TZUReXmlNode* p = ObterFilho(ANode, "dadosPrestador")) {
    n.DataEmissao = ObterDataHoraFilho(p, "dataEmissao", TZUReTipoCampo::tcDatVcto);
    // The group has a single date, which therefore serves as issue date and as period.
    n.Competencia = n.DataEmissao;
    // The writer writes the RPS's date there.
    n.DataEmissaoRps = n.DataEmissao;
    n.NumeroLote = ObterTextoFilho(p, "loteRps");
    n.Numero = ObterTextoFilho(p, "numeroNota");
    n.CodigoVerificacao = ObterTextoFilho(p, "codigoVerificacao");
    n.Link = ObterTextoFilho(p, "link");
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "im");
    n.IdentificacaoRps.Numero = ObterTextoFilho(p, "numeroRps");
    // Series and type are not read from the document: the series is emptied and the type is fixed,
    // so a note that is loaded again keeps no older values.
    n.IdentificacaoRps.Serie.clear();
    n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  }
  // The identifier is made of the digits of the NFS-e number, so it has to follow the reading of
  // "numeroNota".
  n.InfID.ID = OnlyNumbers(n.Numero);
  if (const TZUReXmlNode* s = ObterFilho(ANode, "dadosServico")) {
    TEndereco& e = n.Servico.Endereco;
    e.Endereco = ObterTextoFilho(s, "logradouro");
    e.Numero = ObterTextoFilho(s, "numero");
    e.Bairro = ObterTextoFilho(s, "bairro");
    e.Complemento = ObterTextoFilho(s, "complemento");
    e.xMunicipio = ObterTextoFilho(s, "cidade");
    e.UF = ObterTextoFilho(s, "uf");
    e.CEP = ObterTextoFilho(s, "cep");
    e.xPais = ObterTextoFilho(s, "pais");
  }
  if (const TZUReXmlNode* t = ObterFilho(ANode, "dadosTomador")) {
    TDadosTomador& d = n.Tomador;
    d.RazaoSocial = ObterTextoFilho(t, "nomeTomador");
    d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "documento");
    d.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "ie");
    d.IdentificacaoTomador.InscricaoMunicipal.clear();
    TEndereco& e = d.Endereco;
    e.Endereco = ObterTextoFilho(t, "logradouro");
    e.Numero = ObterTextoFilho(t, "numero");
    e.Complemento = ObterTextoFilho(t, "complemento");
    e.Bairro = ObterTextoFilho(t, "bairro");
    e.xMunicipio = ObterTextoFilho(t, "cidade");
    e.UF = ObterTextoFilho(t, "uf");
    e.CEP = ObterTextoFilho(t, "cep");
    e.xPais = ObterTextoFilho(t, "pais");
    d.Contato.Email = ObterTextoFilho(t, "email");
    // These fields are not read from the group; they are reset so that values of an earlier
    // reading do not survive beside the new address.
    e.TipoLogradouro.clear();
    e.TipoBairro.clear();
    d.Contato.Telefone.clear();
    e.CodigoMunicipio = "0";
  }
  if (const TZUReXmlNode* d = ObterFilho(ANode, "detalheServico")) {
    TValores& v = n.Servico.Valores;
    // The rate as the writer may write it, with up to four decimals.
    v.Aliquota = DecimalFilho(d, "Aliquota", kCasasAliquota);
    v.ValorPis = DecimalFilho(d, "pisPasep");
    v.ValorCofins = DecimalFilho(d, "cofins");
    v.ValorInss = DecimalFilho(d, "inss");
    v.ValorIr = DecimalFilho(d, "ir");
    v.ValorCsll = DecimalFilho(d, "csll");
    v.ValorDeducoes = DecimalFilho(d, "deducaoMaterial");
    v.DescontoIncondicionado = DecimalFilho(d, "descontoIncondicional");
    bool ok = false;
    // The flag is not examined: for a text the provider does not know, Giap's conversion answers
    // stNormal, and the note is read as having no ISS withheld.
    v.IssRetido = Provider().StrToSituacaoTributaria(ok, ObterTextoFilho(d, "issRetido"));
    // Only the amounts of these taxes are read, so their rates are set to zero and the total of
    // federal withholdings is summed from the five amounts.
    v.AliquotaPis = v.AliquotaCofins = v.AliquotaInss = v.AliquotaIr = v.AliquotaCsll = 0;
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    n.OutrasInformacoes = ComQuebras(ObterTextoFilho(d, "obs"));
    if (const TZUReXmlNode* item = ObterFilho(d, "item")) {
      n.Servico.CodigoCnae = ObterTextoFilho(item, "cnae");
      n.Servico.ItemListaServico = ObterTextoFilho(item, "codigo");
      // The description is looked up by the code, so the code must be set on the line before.
      n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
      n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(item, "descricao"));
      LerItensDiscriminacao(n.Servico.Discriminacao);
      // The writer puts the rate inside the item, so the item's rate replaces the one read from
      // the group above.
      v.Aliquota = DecimalFilho(item, "aliquota", kCasasAliquota);
      v.ValorServicos = DecimalFilho(item, "valor");
    }
    // The rate is a percentage: 200.00 at 2 gives 200 * 2 / 100 = 4.00.
    v.ValorIss = v.ValorServicos * v.Aliquota / 100;
    v.ValorLiquidoNfse =
        v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
    v.BaseCalculo = v.ValorLiquidoNfse;
    // Unlike the net value, this total does not subtract deductions: with 200 of services, 10 of
    // deductions, 5 of unconditional discount and the rest at 0, the net value is 185 and the
    // total 195.
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
  // The texts as they stood (amounts and rate with their decimals) for the writer.
  GuardarGrupoLido(ANode, ANode, n.Lidos);
  return true;
}

}  // namespace tarvo::nfse
