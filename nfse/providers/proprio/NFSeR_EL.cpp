#include "nfse/providers/proprio/NFSeR_EL.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

constexpr int kCasas = 4;  // EL's amounts, quantities and rates carry up to four decimals

std::string Texto(const TZUReXmlNode* ANo, const char* ANome) { return ObterTextoFilho(ANo, ANome); }

}  // namespace

TNFSeR_EL::~TNFSeR_EL() = default;

bool TNFSeR_EL::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("<Nfse") != std::string::npos; }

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
  const TZUReXmlNode* resumo = ObterFilho(ARaiz, "notasFiscais");
  if (!resumo) resumo = ObterFilho(ARaiz, "nfeRpsNotaFiscal");
  if (resumo) {
    n.Numero = Texto(resumo, "numero");
    n.IdentificacaoRps.Numero = Texto(resumo, "rpsNumero");
  }
  const TZUReXmlNode* doc = ObterFilho(ARaiz, "Nfse");
  if (!doc) doc = ARaiz;
  bool ok = false;
  n.CodigoVerificacao = Texto(doc, "Id");
  n.Link = SemAmpEscapado(n.CodigoVerificacao);
  n.DataEmissao = ObterDataHoraFilho(doc, "DataEmissao");
  n.OutrasInformacoes = RestaurarQuebrasDeLinha(Texto(doc, "Observacao"), FpQuebradeLinha);
  n.SituacaoNfse = StrToStatusNFSe(ok, Texto(doc, "Status"));
  n.Servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, Texto(doc, "IssRetido"));
  if (const TZUReXmlNode* id = ObterFilho(doc, "IdentificacaoNfse")) {
    n.Numero = Texto(id, "Numero");
    n.InfID.ID = n.Numero;
    n.IdentificacaoRps.Numero = Texto(id, "NumeroRps");
    n.IdentificacaoRps.Serie = Texto(id, "Serie");
    n.IdentificacaoRps.Tipo = Provider().StrToTipoRPS(ok, Texto(id, "Tipo"));
  }
  LerGrupos(doc);
}

void TNFSeR_EL::LerXmlRps(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  bool ok = false;
  n.CodigoVerificacao = Texto(ARaiz, "Id");
  n.DataEmissao = ObterDataHoraFilho(ARaiz, "DataEmissao");
  n.OutrasInformacoes = RestaurarQuebrasDeLinha(Texto(ARaiz, "Observacao"), FpQuebradeLinha);
  n.SituacaoNfse = StrToStatusNFSe(ok, Texto(ARaiz, "Status"));
  n.Servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, Texto(ARaiz, "IssRetido"));
  LerIdentificacaoRps(ObterFilho(ARaiz, "IdentificacaoRps"));
  LerGrupos(ARaiz);
}

void TNFSeR_EL::LerIdentificacaoRps(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  bool ok = false;
  TIdentificacaoRps& rps = NFSe->IdentificacaoRps;
  rps.Numero = Texto(ANo, "Numero");
  rps.Serie = Texto(ANo, "Serie");
  rps.Tipo = Provider().StrToTipoRPS(ok, Texto(ANo, "Tipo"));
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
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(ANo, "NaturezaOperacao"));
  const TnfseRegimeEspecialTributacao regime = Provider().StrToRegimeEspecialTributacao(ok, Texto(ANo, "RegimeEspecialTributacao"));
  n.RegimeEspecialTributacao = ok ? regime : TnfseRegimeEspecialTributacao::retNenhum;
  n.OptanteSimplesNacional = Provider().StrToSimNao(ok, Texto(ANo, "OptanteSimplesNacional"));
  n.IncentivadorCultural = Provider().StrToSimNao(ok, Texto(ANo, "IncentivadorCultural"));
  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = Texto(ANo, "RazaoSocial");
  p.NomeFantasia = Texto(ANo, "NomeFantasia");
  LerIdentificacao(ObterFilho(ANo, "IdentificacaoPrestador"), p.IdentificacaoPrestador);
  LerEndereco(ObterFilho(ANo, "Endereco"), p.Endereco);
  LerContato(ObterFilho(ANo, "Contato"), p.Contato);
}

void TNFSeR_EL::LerTomador(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TDadosTomador& t = NFSe->Tomador;
  t.RazaoSocial = Texto(ANo, "RazaoSocial");
  t.NomeFantasia = Texto(ANo, "NomeFantasia");
  LerIdentificacao(ObterFilho(ANo, "IdentificacaoTomador"), t.IdentificacaoTomador);
  LerEndereco(ObterFilho(ANo, "Endereco"), t.Endereco);
  LerContato(ObterFilho(ANo, "Contato"), t.Contato);
}

void TNFSeR_EL::LerIdentificacao(const TZUReXmlNode* ANo, TIdentificacao& Identificacao) {
  if (!ANo) return;
  Identificacao.CpfCnpj = Texto(ANo, "CpfCnpj");
  Identificacao.InscricaoMunicipal = Texto(ANo, "InscricaoMunicipal");
  Identificacao.InscricaoEstadual = Texto(ANo, "InscricaoEstadual");
}

void TNFSeR_EL::LerEndereco(const TZUReXmlNode* ANo, TEndereco& e) {
  if (!ANo) return;
  e.Endereco = Texto(ANo, "Logradouro");
  e.Numero = Texto(ANo, "LogradouroNumero");
  e.Complemento = Texto(ANo, "LogradouroComplemento");
  e.Bairro = Texto(ANo, "Bairro");
  e.CodigoMunicipio = Texto(ANo, "CodigoMunicipio");
  e.UF = Texto(ANo, "Uf");
  e.CEP = Texto(ANo, "Cep");
  e.xMunicipio = Texto(ANo, "Municipio");
}

void TNFSeR_EL::LerContato(const TZUReXmlNode* ANo, TContato& c) {
  if (!ANo) return;
  c.Telefone = Texto(ANo, "Telefone");
  c.Email = Texto(ANo, "Email");
}

void TNFSeR_EL::LerServicos(const TZUReXmlNode* ANo) {
  TZUReXmlNodeArray itens = ANo->Childrens().FindAllAnyNs("Servico");
  if (itens.empty()) itens.push_back(const_cast<TZUReXmlNode*>(ANo));
  TDadosServico& s = NFSe->Servico;
  for (const TZUReXmlNode* no : itens) {
    const std::string codigo = Texto(no, "CodigoServico116");
    s.ItemListaServico = NormatizarItemListaServico(OnlyNumbers(codigo));
    s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
    s.CodigoCnae = Texto(no, "CodigoCnae");
    TItemServicoCollectionItem& item = *s.ItemServico.New();
    item.CodLCServ = codigo;
    item.CodServ = Texto(no, "CodigoServicoMunicipal");
    item.CodigoCnae = s.CodigoCnae;
    item.Quantidade = DecimalFilho(no, "Quantidade", kCasas);
    item.Unidade = Texto(no, "Unidade");
    item.ValorUnitario = DecimalFilho(no, "ValorServico", kCasas);
    item.Descricao = RestaurarQuebrasDeLinha(Texto(no, "Descricao"), FpQuebradeLinha);
    item.Aliquota = DecimalFilho(no, "Aliquota", kCasas);
    item.ValorISS = DecimalFilho(no, "ValorIssqn", kCasas);
    item.ValorTotal = std::round(item.Quantidade * item.ValorUnitario * 100) / 100;
  }
}

void TNFSeR_EL::LerValores(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TValores& v = NFSe->Servico.Valores;
  v.ValorServicos = DecimalFilho(ANo, "ValorServicos", kCasas);
  v.ValorIss = DecimalFilho(ANo, "ValorIss", kCasas);
  v.ValorLiquidoNfse = DecimalFilho(ANo, "ValorLiquidoNfse", kCasas);
  v.ValorDeducoes = DecimalFilho(ANo, "ValorDeducoes", kCasas);
  v.ValorPis = DecimalFilho(ANo, "ValorPis", kCasas);
  v.ValorCofins = DecimalFilho(ANo, "ValorCofins", kCasas);
  v.ValorInss = DecimalFilho(ANo, "ValorInss", kCasas);
  v.ValorIr = DecimalFilho(ANo, "ValorIr", kCasas);
  v.ValorCsll = DecimalFilho(ANo, "ValorCsll", kCasas);
  // The layout's element is ValorOutrasRetencoes, as the writer writes it.
  v.OutrasRetencoes = ObterFilho(ANo, "ValorOutrasRetencoes") ? DecimalFilho(ANo, "ValorOutrasRetencoes", kCasas)
                                                              : DecimalFilho(ANo, "OutrasRetencoes", kCasas);
  v.ValorIssRetido = DecimalFilho(ANo, "ValorIssRetido", kCasas);
  v.OutrosDescontos = DecimalFilho(ANo, "OutrosDescontos", kCasas);
  v.BaseCalculo = v.ValorServicos - v.ValorDeducoes;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

}  // namespace tarvo::nfse
