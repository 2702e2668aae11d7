/*
 * Fills the NFSe model from a "notafiscal" document, an NFS-e or an RPS, going by the root's
 * direct children. Both paths start with LerComum, which reads the taker, service, withholding and
 * taxes. LerXmlNfse then adds the provider, the status and verification code, and replaces the net
 * value with one it calculates. LerXmlRps instead adds the places, the construction site and the
 * intermediary, and keeps the net value as read. The element names and codes mirror those
 * TNFSeW_SigISSWeb writes, so a change on one side needs its match on the other.
 */
#include "nfse/providers/sigissweb/NFSeR_SigISSWeb.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

// Inverse of IssRetidoSigISSWeb in the writer. The comparison is exact, so a lower-case "s" is not
// a withholding.
TnfseSituacaoTributaria IssRetidoLidoSigISSWeb(const std::string& codigo) {
  using S = TnfseSituacaoTributaria;
  if (codigo == "S") return S::stRetencao;
  if (codigo == "F") return S::stRetidoForaMunicipio;
  if (codigo == "D") return S::stDevidoForaMunicipioNaoRetido;
  // "N", an empty text and an unknown code all end here.
  return S::stNormal;
}

// The central bank's code of a place the layout says is in Brazil ("0": not abroad); a place
// abroad is of a country the layout does not name.
int PaisLidoSigISSWeb(const TZUReXmlNode* r, const char* nome) { return ObterTextoFilho(r, nome) == "0" ? 1058 : 0; }

}  // namespace

TNFSeR_SigISSWeb::TNFSeR_SigISSWeb(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_SigISSWeb::~TNFSeR_SigISSWeb() = default;

void TNFSeR_SigISSWeb::Configuracao() {
  // The base configuration runs first so that the comma set below has the last word over it.
  TNFSeRClass::Configuracao();
  // The layout writes every amount with a decimal comma, whatever the city's parameters say.
  SeparadorDecimal = TSeparadorDecimal::sdVirgula;
}

// Looks for the literal opening tag in the raw text, before any node is examined. A tag with
// attributes or a self-closed one does not match. TNFSeW_SigISSWeb never writes "numero_nf", so a
// document of its making is not taken for an NFS-e.
bool TNFSeR_SigISSWeb::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("<numero_nf>") != std::string::npos;
}

// Must run before the rest of either reading, since LerXmlNfse calculates from the amounts, the
// withholding and the description stored here.
void TNFSeR_SigISSWeb::LerComum(const TZUReXmlNode* r) {
  TNFSe& n = *NFSe;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(r, "cnpj_cpf_prestador");

  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(r, "cnpj_cpf_destinatario");
  // The second test keeps a document without "exterior_dest" from counting as a taker abroad: only
  // an element that is present and is not "0" does. For the others the type comes from the length
  // of the number just read: 14 characters give a company, while 11 characters, or none, give a
  // person. "pessoa_destinatario" is not consulted.
  if (ObterTextoFilho(r, "exterior_dest") != "0" && ObterFilho(r, "exterior_dest"))
    t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaPais;
  else
    t.IdentificacaoTomador.Tipo =
        t.IdentificacaoTomador.CpfCnpj.size() == 14 ? TTipoPessoa::tpPJdoMunicipio : TTipoPessoa::tpPF;
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(r, "ie_destinatario");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(r, "im_destinatario");
  t.RazaoSocial = ObterTextoFilho(r, "razao_social_destinatario");
  t.Endereco.Endereco = ObterTextoFilho(r, "endereco_destinatario");
  t.Endereco.Numero = ObterTextoFilho(r, "numero_ende_destinatario");
  t.Endereco.Complemento = ObterTextoFilho(r, "complemento_ende_destinatario");
  t.Endereco.Bairro = ObterTextoFilho(r, "bairro_destinatario");
  t.Endereco.CEP = ObterTextoFilho(r, "cep_destinatario");
  t.Endereco.xMunicipio = ObterTextoFilho(r, "cidade_destinatario");
  t.Endereco.UF = ObterTextoFilho(r, "uf_destinatario");
  t.Endereco.xPais = ObterTextoFilho(r, "pais_destinatario");
  t.Contato.Telefone = ObterTextoFilho(r, "fone_destinatario");
  t.Contato.Email = ObterTextoFilho(r, "email_destinatario");

  n.Numero = ObterTextoFilho(r, "numero_nf");
  n.SeriePrestacao = ObterTextoFilho(r, "serie");
  n.DataEmissao = ObterDataHoraFilho(r, "data_emissao", TZUReTipoCampo::tcDatVcto);
  n.Servico.xFormaPagamento = ObterTextoFilho(r, "forma_de_pagamento");
  // The line breaks are restored here because LerXmlNfse later hands this text to
  // LerItensDiscriminacao.
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(r, "descricao"));
  n.Servico.ItemListaServico = ObterTextoFilho(r, "id_codigo_servico");

  TValores& v = n.Servico.Valores;
  v.ValorServicos = DecimalFilho(r, "valor_nf");
  v.ValorDeducoes = DecimalFilho(r, "deducao");
  // Provisional for an NFS-e, where LerXmlNfse overwrites it; for an RPS this is the final value.
  v.ValorLiquidoNfse = DecimalFilho(r, "valor_servico");
  v.IssRetido = IssRetidoLidoSigISSWeb(ObterTextoFilho(r, "iss_retido"));
  v.Aliquota = DecimalFilho(r, "aliq_iss", kCasasAliquota);
  v.ValorIss = DecimalFilho(r, "valor_iss");
  // Needs IssRetido and ValorIss from the lines above. With "valor_iss" at 50,00, code "S" gives
  // 50 withheld, while "F", "D" and "N" give 0, although ValorIss stays 50 in each case.
  v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // Each tax has its base; the model has one, the note's, which the program writes into every
  // "bc_" element. It is taken from the first of them and never replaced by a later one: the
  // INSS base of a note the service computed is no base of its ISS.
  for (const char* base : {"bc_pis", "bc_cofins", "bc_csll", "bc_irrf", "bc_inss"})
    if (ObterFilho(r, base)) {
      // Presence decides, not the amount: a "bc_pis" of 0,00 sets the base to zero and ends the
      // search. The base has to be settled before the Guardar loop below, which stores each text
      // against it. With "bc_pis" 1000,00 and "bc_inss" 800,00, BaseCalculo is 1000 and both texts
      // are kept as belonging to a base of 1000.
      v.BaseCalculo = DecimalFilho(r, base);
      break;
    }
  // PIS and COFINS share a base of their own in the model.
  v.tribFed.vBCPisCofins = ObterFilho(r, "bc_pis") ? DecimalFilho(r, "bc_pis") : DecimalFilho(r, "bc_cofins");
  // Each base as the document wrote it, for the note written back while its base is the same.
  for (const char* base : {"bc_pis", "bc_cofins", "bc_csll", "bc_irrf", "bc_inss"})
    if (ObterFilho(r, base))
      n.Lidos.Guardar(std::string("notafiscal/") + base, ObterTextoFilho(r, base), v.BaseCalculo);
  // Rates are read with kCasasAliquota, amounts with the default of DecimalFilho; keep the
  // distinction when adding a tax.
  v.AliquotaPis = DecimalFilho(r, "aliq_pis", kCasasAliquota);
  v.ValorPis = DecimalFilho(r, "valor_pis");
  v.AliquotaCofins = DecimalFilho(r, "aliq_cofins", kCasasAliquota);
  v.ValorCofins = DecimalFilho(r, "valor_cofins");
  v.AliquotaCsll = DecimalFilho(r, "aliq_csll", kCasasAliquota);
  v.ValorCsll = DecimalFilho(r, "valor_csll");
  v.AliquotaIr = DecimalFilho(r, "aliq_irrf", kCasasAliquota);
  v.ValorIr = DecimalFilho(r, "valor_irrf");
  v.AliquotaInss = DecimalFilho(r, "aliq_inss", kCasasAliquota);
  v.ValorInss = DecimalFilho(r, "valor_inss");

  n.verAplic = ObterTextoFilho(r, "sistema_gerador");
  n.IdentificacaoRps.Serie = ObterTextoFilho(r, "serie_rps");
  n.IdentificacaoRps.Numero = ObterTextoFilho(r, "rps");
  n.Servico.CodigoNBS = ObterTextoFilho(r, "codigo_nbs");
  n.Servico.MunicipioPrestacaoServico = ObterTextoFilho(r, "cidade_local_prest");
  n.Servico.UFPrestacao = ObterTextoFilho(r, "uf_local_prest");
  // This reader fills neither discount, so the total is ValorServicos less whatever the model
  // already held in those two fields.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

// Completes an NFS-e after LerComum. The order matters at the end: federal withholdings first,
// then the net value that subtracts them, then its copy in ValoresNfse.
bool TNFSeR_SigISSWeb::LerXmlNfse(const TZUReXmlNode* r) {
  LerComum(r);
  TNFSe& n = *NFSe;
  TDadosPrestador& p = n.Prestador;
  // Only "J" makes a company; any other content, or a missing element, makes a person.
  p.IdentificacaoPrestador.Tipo =
      ObterTextoFilho(r, "pessoa_prestador") == "J" ? TTipoPessoa::tpPJdoMunicipio : TTipoPessoa::tpPF;
  p.IdentificacaoPrestador.InscricaoEstadual = ObterTextoFilho(r, "ie_prestador");
  p.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(r, "im_prestador");
  p.RazaoSocial = ObterTextoFilho(r, "razao_social_prestador");
  p.Endereco.Endereco = ObterTextoFilho(r, "endereco_prestador");
  p.Endereco.Numero = ObterTextoFilho(r, "numero_ende_prestador");
  p.Endereco.Bairro = ObterTextoFilho(r, "bairro_prestador");
  p.Endereco.CEP = ObterTextoFilho(r, "cep_prestador");
  p.Endereco.xMunicipio = ObterTextoFilho(r, "cidade_prestador");
  p.Endereco.UF = ObterTextoFilho(r, "uf_prestador");
  p.Contato.Telefone = ObterTextoFilho(r, "fone_prestador");
  p.Contato.Email = ObterTextoFilho(r, "email_prestador");

  LerItensDiscriminacao(n.Servico.Discriminacao);
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  // Read again as the raw code because the nature of the operation groups "F" and "D", the two
  // cases of tax outside the municipality, as no2. "S", "N" and anything else give no1.
  const std::string retido = ObterTextoFilho(r, "iss_retido");
  n.NaturezaOperacao =
      retido == "F" || retido == "D" ? TnfseNaturezaOperacao::no2 : TnfseNaturezaOperacao::no1;
  n.OptanteSimplesNacional = ObterTextoFilho(r, "regime") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  // Only an exact "S" cancels; a note without the element is read as normal.
  n.SituacaoNfse = ObterTextoFilho(r, "cancelada") == "S" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.CodigoVerificacao = ObterTextoFilho(r, "codigo");

  TValores& v = n.Servico.Valores;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Replaces the "valor_servico" that LerComum stored. Services of 1000 with PIS 6.50, COFINS 30,
  // CSLL 10, IR 15, no INSS and 50 of ISS withheld give 61.50 of federal withholdings and a net
  // value of 888.50. ValorDeducoes takes no part in it, and an ISS that is not withheld does not
  // lower the result.
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  n.ValoresNfse.ValorLiquidoNfse = v.ValorLiquidoNfse;
  LerCampoLink();
  return true;
}

// Adds to LerComum the blocks the writer produces for an RPS. The site and the intermediary are
// optional there, so a document may carry none of their elements.
bool TNFSeR_SigISSWeb::LerXmlRps(const TZUReXmlNode* r) {
  LerComum(r);
  TNFSe& n = *NFSe;
  n.Servico.xPais = ObterTextoFilho(r, "pais_local_prest");
  // "0" gives 1058, and any other content gives 0. Written back, 1058 becomes "0" again and 0
  // becomes "1", so the flag survives the round trip even though the country itself is not known
  // by code.
  n.Servico.CodigoPais = PaisLidoSigISSWeb(r, "exterior_prestacao_servico");
  // A document without a site also gives 0 here, so this code alone does not tell a site abroad
  // from no site at all; the street does, being what the writer tests.
  n.ConstrucaoCivil.Endereco.CodigoPais = PaisLidoSigISSWeb(r, "exterior_obra");

  TEndereco& o = n.ConstrucaoCivil.Endereco;
  o.CEP = ObterTextoFilho(r, "cep_obra");
  o.xMunicipio = ObterTextoFilho(r, "cidade_obra");
  o.UF = ObterTextoFilho(r, "uf_obra");
  o.Bairro = ObterTextoFilho(r, "bairro_obra");
  o.Endereco = ObterTextoFilho(r, "logradouro_obra");
  o.Numero = ObterTextoFilho(r, "logradouro_numero_obra");
  // Art holds the site's property registration in this layout, and GerarObra writes it back from
  // the same field.
  n.ConstrucaoCivil.Art = ObterTextoFilho(r, "insc_imobiliaria_fiscal_obra");
  n.ConstrucaoCivil.CodigoObra = ObterTextoFilho(r, "cno_obra");

  TDadosIntermediario& i = n.Intermediario;
  i.Identificacao.CpfCnpj = ObterTextoFilho(r, "cnpj_cpf_intermediario");
  i.Identificacao.InscricaoEstadual = ObterTextoFilho(r, "ie_intermediario");
  i.Identificacao.InscricaoMunicipal = ObterTextoFilho(r, "im_intermediario");
  i.RazaoSocial = ObterTextoFilho(r, "razao_social_intermediario");
  i.Endereco.Endereco = ObterTextoFilho(r, "endereco_intermediario");
  i.Endereco.Numero = ObterTextoFilho(r, "numero_ende_intermediario");
  i.Endereco.Complemento = ObterTextoFilho(r, "complemento_ende_intermediario");
  i.Endereco.Bairro = ObterTextoFilho(r, "bairro_intermediario");
  i.Endereco.CEP = ObterTextoFilho(r, "cep_intermediario");
  i.Endereco.xMunicipio = ObterTextoFilho(r, "cidade_intermediario");
  i.Endereco.UF = ObterTextoFilho(r, "uf_intermediario");
  i.Endereco.xPais = ObterTextoFilho(r, "pais_intermediario");
  i.Contato.Telefone = ObterTextoFilho(r, "fone_intermediario");
  i.Contato.Email = ObterTextoFilho(r, "email_intermediario");
  // As with the site, 0 means either an intermediary abroad or a document that names none; CpfCnpj
  // tells the two apart.
  i.Endereco.CodigoPais = PaisLidoSigISSWeb(r, "exterior_intermediario");
  return true;
}

}  // namespace tarvo::nfse
