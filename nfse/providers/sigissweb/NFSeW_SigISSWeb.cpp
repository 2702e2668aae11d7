/*
 * Builds the "notafiscal" request of one RPS from the NFSe model. GerarXml sets the number format,
 * appends the elements in the order of its calls, adds the site and intermediary blocks only when
 * the model has them, and hands the finished tree over as the document's root. Texto and Decimal
 * do the appending for nearly every element. TNFSeR_SigISSWeb reads the same names and codes back,
 * so both sides have to change together.
 */
#include "nfse/providers/sigissweb/NFSeW_SigISSWeb.h"

#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

// The service's code of a withholding: "S" withheld here, "F" withheld elsewhere, "D" due
// elsewhere and not withheld, "N" any other.
const char* IssRetidoSigISSWeb(TnfseSituacaoTributaria s) {
  using S = TnfseSituacaoTributaria;
  // Keep in step with IssRetidoLidoSigISSWeb, which turns these letters back into the model's
  // values.
  switch (s) {
    case S::stRetencao: return "S";
    case S::stRetidoForaMunicipio: return "F";
    case S::stDevidoForaMunicipioNaoRetido: return "D";
    // Several situations may share "N", and it is read back as stNormal whichever of them was
    // written.
    default: return "N";
  }
}

// Brazil is 1058 in the central bank's table; any other country is abroad.
const char* ExteriorSigISSWeb(int CodigoPais) { return CodigoPais == 1058 ? "0" : "1"; }

}  // namespace

TNFSeW_SigISSWeb::TNFSeW_SigISSWeb(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_SigISSWeb::~TNFSeW_SigISSWeb() = default;

// AMin and AMax bound the length of the text and AOcorrencia is the minimum occurrence, which only
// "fone_destinatario" sets to 0. AddNode may return no node, in which case the parent is left as
// it was.
void TNFSeW_SigISSWeb::Texto(TZUReXmlNode& APai, const char* ATag, int AMin, int AMax, int AOcorrencia,
                             const std::string& AValor) {
  if (auto no = AddNode(TZUReTipoCampo::tcStr, "#1", ATag, AMin, AMax, AOcorrencia, AValor))
    APai.AppendChild(std::move(no));
}

// Serves amounts and rates alike, with the decimal mark GerarXml chose, so it must not be called
// before the options are set.
void TNFSeW_SigISSWeb::Decimal(TZUReXmlNode& APai, const char* ATag, double AValor) {
  if (auto no = AddNode(TZUReTipoCampo::tcDe2, "#1", ATag, 1, 15, 1, AValor)) APai.AppendChild(std::move(no));
}

// Returns true whatever the model holds; the result says nothing about the content of the fields.
bool TNFSeW_SigISSWeb::GerarXml() {
  Configuracao();
  // Set after Configuracao so that the comma prevails over what it configured. The reader expects
  // this same mark.
  Opcoes().DecimalChar = ',';
  Opcoes().SuprimirDecimais = false;
  // Alerts and document are emptied so that a second run on the same writer does not add to the
  // results of the first.
  ListaDeAlertas.clear();
  Document().Clear();

  const TNFSe& n = *NFSe;
  const TDadosTomador& t = n.Tomador;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  // A filled Nif alone marks the taker as abroad; neither the country nor Tipo is looked at. It
  // decides both the "exterior_dest" flag and which number goes into "cnpj_cpf_destinatario", so
  // the two cannot disagree.
  const bool exterior = !t.IdentificacaoTomador.Nif.empty();

  TNoXml raiz = CreateElement("notafiscal");
  TZUReXmlNode& r = *raiz;
  Texto(r, "cnpj_cpf_prestador", 11, 14, 1, n.Prestador.IdentificacaoPrestador.CpfCnpj);
  Texto(r, "exterior_dest", 1, 1, 1, exterior ? "1" : "0");
  Texto(r, "cnpj_cpf_destinatario", 11, 14, 1, exterior ? t.IdentificacaoTomador.Nif : t.IdentificacaoTomador.CpfCnpj);
  // Only tpPF is written as "F"; every other type, a taker abroad included, is "J".
  Texto(r, "pessoa_destinatario", 1, 1, 1, t.IdentificacaoTomador.Tipo == TTipoPessoa::tpPF ? "F" : "J");
  Texto(r, "ie_destinatario", 1, 16, 1, t.IdentificacaoTomador.InscricaoEstadual);
  Texto(r, "im_destinatario", 1, 16, 1, t.IdentificacaoTomador.InscricaoMunicipal);
  Texto(r, "razao_social_destinatario", 1, 60, 1, t.RazaoSocial);
  Texto(r, "endereco_destinatario", 1, 60, 1, t.Endereco.Endereco);
  Texto(r, "numero_ende_destinatario", 1, 10, 1, t.Endereco.Numero);
  Texto(r, "complemento_ende_destinatario", 1, 60, 1, t.Endereco.Complemento);
  Texto(r, "bairro_destinatario", 1, 60, 1, t.Endereco.Bairro);
  Texto(r, "cep_destinatario", 1, 8, 1, t.Endereco.CEP);
  Texto(r, "cidade_destinatario", 1, 60, 1, t.Endereco.xMunicipio);
  Texto(r, "uf_destinatario", 2, 2, 1, t.Endereco.UF);
  Texto(r, "pais_destinatario", 1, 60, 1, t.Endereco.xPais);
  Texto(r, "fone_destinatario", 1, 10, 0, t.Contato.Telefone);
  Texto(r, "email_destinatario", 1, 100, 1, t.Contato.Email);
  Decimal(r, "valor_nf", v.ValorServicos);
  Decimal(r, "deducao", v.ValorDeducoes);
  // With the ISS withheld here, services of 1000 and deductions of 200 give 800. In any other
  // situation, "F" and "D" included, the model's net value is written as it stands, so the caller
  // must have filled it.
  Decimal(r, "valor_servico",
          v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorServicos - v.ValorDeducoes : v.ValorLiquidoNfse);
  if (auto no = AddNode(TZUReTipoCampo::tcDatVcto, "#1", "data_emissao", 10, 10, 1, n.DataEmissao))
    r.AppendChild(std::move(no));
  Texto(r, "forma_de_pagamento", 1, 100, 1, s.xFormaPagamento);
  Texto(r, "descricao", 1, 100, 1, ComQuebrasDeLinha(s.Discriminacao));
  Texto(r, "id_codigo_servico", 1, 5, 1, FormatarItemServico(s.ItemListaServico, FormatoItemListaServico));
  // Constant: SituacaoNfse is not consulted, so even a note read as cancelled is written with "N".
  Texto(r, "cancelada", 1, 1, 1, "N");
  Texto(r, "iss_retido", 1, 1, 1, IssRetidoSigISSWeb(v.IssRetido));
  Decimal(r, "aliq_iss", v.Aliquota);
  Decimal(r, "valor_iss", v.ValorIss);
  // The model holds one base: the service takes it for every federal tax.
  const struct {
    // The three texts are element names; the two numbers below are the contents of the rate and
    // tax elements. The base has no number here because it comes from BaseCalculo.
    const char* Base;
    const char* Aliquota;
    const char* Valor;
    double Taxa;
    double Imposto;
  } federais[] = {
      {"bc_pis", "aliq_pis", "valor_pis", v.AliquotaPis, v.ValorPis},
      {"bc_cofins", "aliq_cofins", "valor_cofins", v.AliquotaCofins, v.ValorCofins},
      {"bc_csll", "aliq_csll", "valor_csll", v.AliquotaCsll, v.ValorCsll},
      {"bc_irrf", "aliq_irrf", "valor_irrf", v.AliquotaIr, v.ValorIr},
      {"bc_inss", "aliq_inss", "valor_inss", v.AliquotaInss, v.ValorInss},
  };
  // Each tax yields base, rate and value in a row. The "notafiscal" key and the base's name match
  // what the reader stored through Lidos.Guardar. If a note came with "bc_pis" 1000,00 and
  // "bc_inss" 800,00, INSS goes out again as 800,00 while BaseCalculo is still 1000; once it
  // becomes 1200, both bases are written as 1200,00. Renaming either part of the key loses the
  // stored texts.
  for (const auto& f : federais) {
    // A note read keeps the base of each tax its document stated.
    if (auto no = AddNodeLido("notafiscal", TZUReTipoCampo::tcDe2, "#1", f.Base, 1, 15, 1, v.BaseCalculo))
      r.AppendChild(std::move(no));
    Decimal(r, f.Aliquota, f.Taxa);
    Decimal(r, f.Valor, f.Imposto);
  }
  Texto(r, "sistema_gerador", 1, 60, 1, n.verAplic);
  Texto(r, "serie_rps", 1, 10, 1, n.IdentificacaoRps.Serie);
  Texto(r, "rps", 1, 10, 1, n.IdentificacaoRps.Numero);
  Texto(r, "codigo_nbs", 1, 12, 1, s.CodigoNBS);
  // A place in Brazil needs CodigoPais filled with 1058: a code left at 0 is written as "1",
  // abroad.
  Texto(r, "exterior_prestacao_servico", 1, 1, 1, ExteriorSigISSWeb(s.CodigoPais));
  Texto(r, "pais_local_prest", 1, 60, 1, s.xPais);
  Texto(r, "cidade_local_prest", 1, 60, 1, s.MunicipioPrestacaoServico);
  Texto(r, "uf_local_prest", 2, 2, 1, s.UFPrestacao);
  // The street decides: a site with only a CEP or a CodigoObra is not written. The intermediary
  // likewise depends on CpfCnpj alone, whatever its other fields hold.
  if (!n.ConstrucaoCivil.Endereco.Endereco.empty()) GerarObra(r);
  if (!n.Intermediario.Identificacao.CpfCnpj.empty()) GerarIntermediario(r);
  // Takes ownership of the tree and leaves raiz empty, so every element has to be appended before
  // this point.
  DefinirRaiz(std::move(raiz));
  return true;
}

// Called by GerarXml only for a site with a street, and appends straight to the root, since the
// layout has no element that groups the block.
void TNFSeW_SigISSWeb::GerarObra(TZUReXmlNode& r) {
  const TDadosConstrucaoCivil& c = NFSe->ConstrucaoCivil;
  // Exactly nine characters, the length of a CEP with its hyphen, whereas the taker's takes at
  // most eight.
  Texto(r, "cep_obra", 9, 9, 1, c.Endereco.CEP);
  Texto(r, "cidade_obra", 1, 60, 1, c.Endereco.xMunicipio);
  Texto(r, "uf_obra", 2, 2, 1, c.Endereco.UF);
  Texto(r, "bairro_obra", 1, 60, 1, c.Endereco.Bairro);
  Texto(r, "logradouro_obra", 1, 60, 1, c.Endereco.Endereco);
  Texto(r, "logradouro_numero_obra", 1, 10, 1, c.Endereco.Numero);
  Texto(r, "insc_imobiliaria_fiscal_obra", 1, 60, 1, c.Art);
  Texto(r, "cno_obra", 1, 60, 1, c.CodigoObra);
  // Follows the same rule as the place of service: anything but 1058, an unfilled 0 included, is a
  // site abroad.
  Texto(r, "exterior_obra", 1, 1, 1, ExteriorSigISSWeb(c.Endereco.CodigoPais));
  // The service wants both elements even for a site in Brazil, where they say nothing.
  Texto(r, "cidade_exterior_obra", 1, 60, 1, "");
  Texto(r, "estado_regiao_exterior_obra", 1, 60, 1, "");
}

// GerarXml has already checked that CpfCnpj is not empty. Like the site, these elements go
// directly under the root, told apart by their suffix.
void TNFSeW_SigISSWeb::GerarIntermediario(TZUReXmlNode& r) {
  const TDadosIntermediario& i = NFSe->Intermediario;
  Texto(r, "cnpj_cpf_intermediario", 1, 14, 1, i.Identificacao.CpfCnpj);
  // Judged by the length of the number, unlike the taker, whose Tipo is used: 14 characters give
  // "J", and an 11-digit CPF or any other length gives "F".
  Texto(r, "pessoa_intermediario", 1, 1, 1, i.Identificacao.CpfCnpj.size() == 14 ? "J" : "F");
  Texto(r, "exterior_intermediario", 1, 1, 1, ExteriorSigISSWeb(i.Endereco.CodigoPais));
  Texto(r, "ie_intermediario", 1, 14, 1, i.Identificacao.InscricaoEstadual);
  Texto(r, "im_intermediario", 1, 14, 1, i.Identificacao.InscricaoMunicipal);
  Texto(r, "razao_social_intermediario", 1, 60, 1, i.RazaoSocial);
  Texto(r, "endereco_intermediario", 1, 60, 1, i.Endereco.Endereco);
  Texto(r, "numero_ende_intermediario", 1, 60, 1, i.Endereco.Numero);
  Texto(r, "complemento_ende_intermediario", 1, 60, 1, i.Endereco.Complemento);
  Texto(r, "bairro_intermediario", 1, 60, 1, i.Endereco.Bairro);
  Texto(r, "cep_intermediario", 1, 60, 1, i.Endereco.CEP);
  Texto(r, "cidade_intermediario", 1, 60, 1, i.Endereco.xMunicipio);
  Texto(r, "uf_intermediario", 2, 2, 1, i.Endereco.UF);
  Texto(r, "pais_intermediario", 1, 60, 1, i.Endereco.xPais);
  Texto(r, "fone_intermediario", 1, 60, 1, i.Contato.Telefone);
  Texto(r, "email_intermediario", 1, 60, 1, i.Contato.Email);
}

}  // namespace tarvo::nfse
