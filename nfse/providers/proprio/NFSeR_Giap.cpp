/*
 * Reads a Giap invoice from its XML into the NFSe object, group by group: provider, service
 * address, customer and service detail. LerXml prepares the document, has LerXmlNfse copy the
 * values and then releases the document. A group that is absent is skipped and its fields keep
 * what they held, while fields the layout does not carry are reset inside the group they belong
 * to. The tax and the totals are worked out from the amounts read, so they come last.
 */
#include "nfse/providers/proprio/NFSeR_Giap.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

std::string TextoGiap(const TZUReXmlNode* pai, const std::string& nome) { return ObterTextoFilho(pai, nome); }

}  // namespace

TNFSeR_Giap::~TNFSeR_Giap() = default;
TNFSeR_Intertec::~TNFSeR_Intertec() = default;

// Searches for the bare word anywhere in the text, without parsing it, and is case-sensitive.
bool TNFSeR_Giap::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("notaFiscal") != std::string::npos;
}

// The service's mark for a line break becomes a carriage return and line feed. With no mark
// configured there is nothing to look for and the text is returned unchanged.
std::string TNFSeR_Giap::ComQuebrasGiap(const std::string& Texto) const {
  return FpQuebradeLinha.empty() ? Texto : StringReplace(Texto, FpQuebradeLinha, "\r\n");
}

bool TNFSeR_Giap::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  const bool r = LerXmlNfse(raiz);
  // The nodes belong to this document, so raiz is dead from here on. That is harmless to the
  // result, as LerXmlNfse has finished by then and its outcome is already held in r.
  FDocument.reset();
  return r;
}

bool TNFSeR_Giap::LerXmlNfse(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  if (const TZUReXmlNode* p = ObterFilho(ANode, "dadosPrestador")) {
    n.DataEmissao = ObterDataHoraFilho(p, "dataEmissao", TZUReTipoCampo::tcDatVcto);
    // The period is not read from the XML; it takes the date of issue.
    n.Competencia = n.DataEmissao;
    n.Numero = TextoGiap(p, "numeroNota");
    n.CodigoVerificacao = TextoGiap(p, "codigoVerificacao");
    n.Link = TextoGiap(p, "link");
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = TextoGiap(p, "im");
    n.IdentificacaoRps.Numero = TextoGiap(p, "numeroRps");
    // Just the RPS number is read; the series is emptied and the type fixed so that no value from
    // an earlier use of the object remains.
    n.IdentificacaoRps.Serie.clear();
    n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  }
  // The ID is the number with everything but digits removed: "2024/15" becomes "202415". It stands
  // outside the group, so it follows whatever number the note has.
  n.InfID.ID = OnlyNumbers(n.Numero);
  if (const TZUReXmlNode* s = ObterFilho(ANode, "dadosServico")) {
    TEndereco& e = n.Servico.Endereco;
    e.Endereco = TextoGiap(s, "logradouro");
    e.Numero = TextoGiap(s, "numero");
    e.Bairro = TextoGiap(s, "bairro");
    e.Complemento = TextoGiap(s, "complemento");
    e.xMunicipio = TextoGiap(s, "cidade");
    e.UF = TextoGiap(s, "uf");
    e.CEP = TextoGiap(s, "cep");
    e.xPais = TextoGiap(s, "pais");
  }
  if (const TZUReXmlNode* t = ObterFilho(ANode, "dadosTomador")) {
    TDadosTomador& d = n.Tomador;
    d.RazaoSocial = TextoGiap(t, "nomeTomador");
    d.IdentificacaoTomador.CpfCnpj = TextoGiap(t, "documento");
    d.IdentificacaoTomador.InscricaoEstadual = TextoGiap(t, "ie");
    d.IdentificacaoTomador.InscricaoMunicipal.clear();
    TEndereco& e = d.Endereco;
    e.Endereco = TextoGiap(t, "logradouro");
    e.Numero = TextoGiap(t, "numero");
    e.Complemento = TextoGiap(t, "complemento");
    e.Bairro = TextoGiap(t, "bairro");
    e.xMunicipio = TextoGiap(t, "cidade");
    e.UF = TextoGiap(t, "uf");
    e.CEP = TextoGiap(t, "cep");
    d.Contato.Email = TextoGiap(t, "email");
    // The kinds of street and district and the telephone are not read from this layout and are
    // emptied. The city is read by name, so its code is set to "0".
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
    v.IssRetido = Provider().StrToSituacaoTributaria(ok, TextoGiap(d, "issRetido"));
    // The federal taxes are read as amounts only, so their rates are zeroed to keep old ones from
    // standing beside the new amounts.
    v.AliquotaPis = v.AliquotaCofins = v.AliquotaInss = v.AliquotaIr = v.AliquotaCsll = 0;
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    n.OutrasInformacoes = ComQuebrasGiap(TextoGiap(d, "obs"));
    // One item is read, and the amount of the service comes from it alone. Its rate replaces the
    // one read from the detail above.
    if (const TZUReXmlNode* item = ObterFilho(d, "item")) {
      n.Servico.CodigoCnae = TextoGiap(item, "cnae");
      n.Servico.ItemListaServico = TextoGiap(item, "codigo");
      n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
      n.Servico.Discriminacao = ComQuebrasGiap(TextoGiap(item, "descricao"));
      // Called once the description has its line breaks back, so that it works on the final text.
      LerItensDiscriminacao(n.Servico.Discriminacao);
      v.Aliquota = DecimalFilho(item, "aliquota", kCasasAliquota);
      v.ValorServicos = DecimalFilho(item, "valor");
    }
    // Worked out, not read, and not rounded: 1000 at 2.5 percent gives 25.
    v.ValorIss = v.ValorServicos * v.Aliquota / 100;
    // With services of 1000, deductions of 100, an unconditional discount of 50 and nothing in the
    // other two fields, the net value is 850, and the base takes the same figure. The total of the
    // note leaves the deductions out and is 950. The conditional discount and the ISS withheld are
    // not read here; the values already in the record are used.
    v.ValorLiquidoNfse =
        v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
    v.BaseCalculo = v.ValorLiquidoNfse;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
  return true;
}

}  // namespace tarvo::nfse
