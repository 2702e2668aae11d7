#include "nfse/providers/sigissweb/NFSeR_SigISSWeb.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

std::string TextoSigISSWeb(const TZUReXmlNode* pai, const std::string& nome) { return ObterTextoFilho(pai, nome); }

TnfseSituacaoTributaria IssRetidoLidoSigISSWeb(const std::string& codigo) {
  using S = TnfseSituacaoTributaria;
  if (codigo == "S") return S::stRetencao;
  if (codigo == "F") return S::stRetidoForaMunicipio;
  if (codigo == "D") return S::stDevidoForaMunicipioNaoRetido;
  return S::stNormal;
}

}  // namespace

TNFSeR_SigISSWeb::TNFSeR_SigISSWeb(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {}
TNFSeR_SigISSWeb::~TNFSeR_SigISSWeb() = default;

bool TNFSeR_SigISSWeb::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("<numero_nf>") != std::string::npos;
}

std::string TNFSeR_SigISSWeb::ComQuebras(const std::string& Texto) const {
  return FpQuebradeLinha.empty() ? Texto : StringReplace(Texto, FpQuebradeLinha, "\r\n");
}

bool TNFSeR_SigISSWeb::LerXml() {
  SeparadorDecimal = TSeparadorDecimal::sdVirgula;
  const TZUReXmlNode* raiz = PrepararLeitura();
  if (tpXML == TtpXML::txmlNFSe)
    LerXmlNfse(raiz);
  else
    LerXmlRps(raiz);
  FDocument.reset();
  return true;
}

void TNFSeR_SigISSWeb::LerComum(const TZUReXmlNode* r) {
  TNFSe& n = *NFSe;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = TextoSigISSWeb(r, "cnpj_cpf_prestador");

  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = TextoSigISSWeb(r, "cnpj_cpf_destinatario");
  if (TextoSigISSWeb(r, "exterior_dest") != "0" && ObterFilho(r, "exterior_dest"))
    t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaPais;
  else
    t.IdentificacaoTomador.Tipo =
        t.IdentificacaoTomador.CpfCnpj.size() == 14 ? TTipoPessoa::tpPJdoMunicipio : TTipoPessoa::tpPF;
  t.IdentificacaoTomador.InscricaoEstadual = TextoSigISSWeb(r, "ie_destinatario");
  t.IdentificacaoTomador.InscricaoMunicipal = TextoSigISSWeb(r, "im_destinatario");
  t.RazaoSocial = TextoSigISSWeb(r, "razao_social_destinatario");
  t.Endereco.Endereco = TextoSigISSWeb(r, "endereco_destinatario");
  t.Endereco.Numero = TextoSigISSWeb(r, "numero_ende_destinatario");
  t.Endereco.Complemento = TextoSigISSWeb(r, "complemento_ende_destinatario");
  t.Endereco.Bairro = TextoSigISSWeb(r, "bairro_destinatario");
  t.Endereco.CEP = TextoSigISSWeb(r, "cep_destinatario");
  t.Endereco.xMunicipio = TextoSigISSWeb(r, "cidade_destinatario");
  t.Endereco.UF = TextoSigISSWeb(r, "uf_destinatario");
  t.Endereco.xPais = TextoSigISSWeb(r, "pais_destinatario");
  t.Contato.Telefone = TextoSigISSWeb(r, "fone_destinatario");
  t.Contato.Email = TextoSigISSWeb(r, "email_destinatario");

  n.Numero = TextoSigISSWeb(r, "numero_nf");
  n.SeriePrestacao = TextoSigISSWeb(r, "serie");
  n.DataEmissao = ObterDataHoraFilho(r, "data_emissao", TZUReTipoCampo::tcDatVcto);
  n.Servico.xFormaPagamento = TextoSigISSWeb(r, "forma_de_pagamento");
  n.Servico.Discriminacao = ComQuebras(TextoSigISSWeb(r, "descricao"));
  n.Servico.ItemListaServico = TextoSigISSWeb(r, "id_codigo_servico");

  TValores& v = n.Servico.Valores;
  v.ValorServicos = DecimalFilho(r, "valor_nf");
  v.ValorDeducoes = DecimalFilho(r, "deducao");
  v.ValorLiquidoNfse = DecimalFilho(r, "valor_servico");
  v.IssRetido = IssRetidoLidoSigISSWeb(TextoSigISSWeb(r, "iss_retido"));
  v.Aliquota = DecimalFilho(r, "aliq_iss", kCasasAliquota);
  v.ValorIss = DecimalFilho(r, "valor_iss");
  v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // Each tax has its base; the model has one, the note's, which the program writes into every
  // "bc_" element. It is taken from the first of them and never replaced by a later one: the
  // INSS base of a note the service computed is no base of its ISS.
  for (const char* base : {"bc_pis", "bc_cofins", "bc_csll", "bc_irrf", "bc_inss"})
    if (ObterFilho(r, base)) {
      v.BaseCalculo = DecimalFilho(r, base);
      break;
    }
  // PIS and COFINS share a base of their own in the model.
  v.tribFed.vBCPisCofins = ObterFilho(r, "bc_pis") ? DecimalFilho(r, "bc_pis") : DecimalFilho(r, "bc_cofins");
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

  n.verAplic = TextoSigISSWeb(r, "sistema_gerador");
  n.IdentificacaoRps.Serie = TextoSigISSWeb(r, "serie_rps");
  n.IdentificacaoRps.Numero = TextoSigISSWeb(r, "rps");
  n.Servico.CodigoNBS = TextoSigISSWeb(r, "codigo_nbs");
  n.Servico.MunicipioPrestacaoServico = TextoSigISSWeb(r, "cidade_local_prest");
  n.Servico.UFPrestacao = TextoSigISSWeb(r, "uf_local_prest");
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

void TNFSeR_SigISSWeb::LerXmlNfse(const TZUReXmlNode* r) {
  LerComum(r);
  TNFSe& n = *NFSe;
  TDadosPrestador& p = n.Prestador;
  p.IdentificacaoPrestador.Tipo =
      TextoSigISSWeb(r, "pessoa_prestador") == "J" ? TTipoPessoa::tpPJdoMunicipio : TTipoPessoa::tpPF;
  p.IdentificacaoPrestador.InscricaoEstadual = TextoSigISSWeb(r, "ie_prestador");
  p.IdentificacaoPrestador.InscricaoMunicipal = TextoSigISSWeb(r, "im_prestador");
  p.RazaoSocial = TextoSigISSWeb(r, "razao_social_prestador");
  p.Endereco.Endereco = TextoSigISSWeb(r, "endereco_prestador");
  p.Endereco.Numero = TextoSigISSWeb(r, "numero_ende_prestador");
  p.Endereco.Bairro = TextoSigISSWeb(r, "bairro_prestador");
  p.Endereco.CEP = TextoSigISSWeb(r, "cep_prestador");
  p.Endereco.xMunicipio = TextoSigISSWeb(r, "cidade_prestador");
  p.Endereco.UF = TextoSigISSWeb(r, "uf_prestador");
  p.Contato.Telefone = TextoSigISSWeb(r, "fone_prestador");
  p.Contato.Email = TextoSigISSWeb(r, "email_prestador");

  LerItensDiscriminacao(n.Servico.Discriminacao);
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  const std::string retido = TextoSigISSWeb(r, "iss_retido");
  n.NaturezaOperacao =
      retido == "F" || retido == "D" ? TnfseNaturezaOperacao::no2 : TnfseNaturezaOperacao::no1;
  n.OptanteSimplesNacional = TextoSigISSWeb(r, "regime") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.SituacaoNfse = TextoSigISSWeb(r, "cancelada") == "S" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.CodigoVerificacao = TextoSigISSWeb(r, "codigo");

  TValores& v = n.Servico.Valores;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  n.ValoresNfse.ValorLiquidoNfse = v.ValorLiquidoNfse;
  LerCampoLink();
}

void TNFSeR_SigISSWeb::LerXmlRps(const TZUReXmlNode* r) {
  LerComum(r);
  TNFSe& n = *NFSe;
  n.Servico.xPais = TextoSigISSWeb(r, "pais_local_prest");

  TEndereco& o = n.ConstrucaoCivil.Endereco;
  o.CEP = TextoSigISSWeb(r, "cep_obra");
  o.xMunicipio = TextoSigISSWeb(r, "cidade_obra");
  o.UF = TextoSigISSWeb(r, "uf_obra");
  o.Bairro = TextoSigISSWeb(r, "bairro_obra");
  o.Endereco = TextoSigISSWeb(r, "logradouro_obra");
  o.Numero = TextoSigISSWeb(r, "logradouro_numero_obra");
  n.ConstrucaoCivil.Art = TextoSigISSWeb(r, "insc_imobiliaria_fiscal_obra");
  n.ConstrucaoCivil.CodigoObra = TextoSigISSWeb(r, "cno_obra");

  TDadosIntermediario& i = n.Intermediario;
  i.Identificacao.CpfCnpj = TextoSigISSWeb(r, "cnpj_cpf_intermediario");
  i.Identificacao.InscricaoEstadual = TextoSigISSWeb(r, "ie_intermediario");
  i.Identificacao.InscricaoMunicipal = TextoSigISSWeb(r, "im_intermediario");
  i.RazaoSocial = TextoSigISSWeb(r, "razao_social_intermediario");
  i.Endereco.Endereco = TextoSigISSWeb(r, "endereco_intermediario");
  i.Endereco.Numero = TextoSigISSWeb(r, "numero_ende_intermediario");
  i.Endereco.Complemento = TextoSigISSWeb(r, "complemento_ende_intermediario");
  i.Endereco.Bairro = TextoSigISSWeb(r, "bairro_intermediario");
  i.Endereco.CEP = TextoSigISSWeb(r, "cep_intermediario");
  i.Endereco.xMunicipio = TextoSigISSWeb(r, "cidade_intermediario");
  i.Endereco.UF = TextoSigISSWeb(r, "uf_intermediario");
  i.Endereco.xPais = TextoSigISSWeb(r, "pais_intermediario");
  i.Contato.Telefone = TextoSigISSWeb(r, "fone_intermediario");
  i.Contato.Email = TextoSigISSWeb(r, "email_intermediario");
}

}  // namespace tarvo::nfse
