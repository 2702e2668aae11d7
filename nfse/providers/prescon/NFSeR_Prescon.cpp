#include "nfse/providers/prescon/NFSeR_Prescon.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

// The rate as the service writes it ("5.00%", "5,00"): the percent sign gone and a comma or a
// point as the decimal mark; 0 when it does not read.
double AliquotaPrescon(const std::string& texto) {
  std::string t = StringReplace(StringReplace(Trim(texto), "%", ""), ",", ".");
  t = Trim(t);
  if (t.empty()) return 0;
  std::size_t usados = 0;
  try {
    const double d = std::stod(t, &usados);
    return usados == t.size() ? d : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// A date as the service writes it, day/month/year; 0 for an empty or unreadable text.
TDateTime DataPrescon(const std::string& texto) {
  const std::string t = Trim(texto);
  if (t.size() < 10 || t[2] != '/' || t[5] != '/') return 0;
  const std::string d = t.substr(0, 2), m = t.substr(3, 2), a = t.substr(6, 4);
  if (OnlyNumbers(d + m + a) != d + m + a) return 0;
  TDateTime r = 0;
  return TryEncodeDate(std::stoi(a), std::stoi(m), std::stoi(d), r) ? r : 0;
}

}  // namespace

TNFSeR_Prescon::TNFSeR_Prescon(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Prescon::~TNFSeR_Prescon() = default;

bool TNFSeR_Prescon::VerificarXmlNFSe(const std::string&) const { return true; }

bool TNFSeR_Prescon::LerXmlNfse(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* cab = ANode->Childrens().FindAnyNs("NfeCabecario");
  if (!cab) cab = ANode->Childrens().FindAnyNs("NfeCabecalho");
  if (!cab) return true;
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Numero = ObterTextoFilho(cab, "numeroNota");
  n.DataEmissao = DataPrescon(ObterTextoFilho(cab, "dataEmissao"));
  n.Competencia = n.DataEmissao;
  n.CodigoVerificacao = ObterTextoFilho(cab, "codigoAutenticacao");
  if (ObterTextoFilho(cab, "notacancelada") == "1") n.SituacaoNfse = TStatusNFSe::snCancelado;

  if (const TZUReXmlNode* p = ANode->Childrens().FindAnyNs("DadosPrestador")) {
    TDadosPrestador& pr = n.Prestador;
    pr.RazaoSocial = pr.NomeFantasia = ObterTextoFilho(p, "razaoSocial");
    pr.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "documento");
    pr.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "im");
    TEndereco& e = pr.Endereco;
    e.Endereco = ObterTextoFilho(p, "endereco");
    e.Numero = ObterTextoFilho(p, "numero");
    e.Complemento = ObterTextoFilho(p, "complemento");
    e.Bairro = ObterTextoFilho(p, "bairro");
    e.xMunicipio = ObterTextoFilho(p, "municipio");
    e.UF = ObterTextoFilho(p, "uf");
    e.CEP = ObterTextoFilho(p, "cep");
    pr.Contato.Telefone = ObterTextoFilho(p, "tel");
  }
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("DadosTomador")) {
    TDadosTomador& tom = n.Tomador;
    tom.RazaoSocial = tom.NomeFantasia = ObterTextoFilho(t, "razaoSocial");
    tom.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "documento");
    tom.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "ie");
    TEndereco& e = tom.Endereco;
    e.Endereco = ObterTextoFilho(t, "logradouro");
    e.Numero = ObterTextoFilho(t, "numero");
    e.Complemento = ObterTextoFilho(t, "complemento");
    e.Bairro = ObterTextoFilho(t, "bairro");
    e.xMunicipio = ObterTextoFilho(t, "cidade");
    e.UF = ObterTextoFilho(t, "uf");
    e.CEP = ObterTextoFilho(t, "cep");
    tom.Contato.Email = ObterTextoFilho(t, "email");
  }
  if (const TZUReXmlNode* p = ANode->Childrens().FindAnyNs("DadosPrestador")) {
    TEndereco& e = n.ConstrucaoCivil.Endereco;
    e.Endereco = ObterTextoFilho(p, "logradouro");
    e.Numero = ObterTextoFilho(p, "numero");
    e.Complemento = ObterTextoFilho(p, "complemento");
    e.Bairro = ObterTextoFilho(p, "bairro");
    e.xMunicipio = ObterTextoFilho(p, "cidade");
    e.UF = ObterTextoFilho(p, "uf");
    e.CEP = ObterTextoFilho(p, "cep");
    e.xPais = ObterTextoFilho(p, "pais");
  }
  if (const TZUReXmlNode* s = ANode->Childrens().FindAnyNs("DetalhesServico")) {
    n.Servico.ItemListaServico = ObterTextoFilho(s, "codigo");
    n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
    n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(s, "descricao"));
    LerItensDiscriminacao(n.Servico.Discriminacao);
    v.ValorServicos = DecimalFilho(s, "valorServico");
    v.Aliquota = AliquotaPrescon(ObterTextoFilho(s, "aliquota"));
    v.ValorInss = DecimalFilho(s, "inss");
    v.ValorIr = DecimalFilho(s, "ir");
    v.ValorCsll = DecimalFilho(s, "csll");
    v.ValorCofins = DecimalFilho(s, "cofins");
    v.ValorPis = DecimalFilho(s, "pispasep");
    v.RetencoesFederais = v.ValorInss + v.ValorIr + v.ValorCsll + v.ValorCofins + v.ValorPis;
    v.IssRetido = ObterTextoFilho(s, "issretido") == "0" ? TnfseSituacaoTributaria::stNormal
                                                      : TnfseSituacaoTributaria::stRetencao;
    n.OutrasInformacoes = ComQuebras(ObterTextoFilho(s, "obs"));
  }
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Totais")) {
    v.DescontoCondicionado = DecimalFilho(t, "descontoCondicional");
    v.DescontoIncondicionado = DecimalFilho(t, "descontoIncondicional");
    v.ValorDeducoes = DecimalFilho(t, "valorDeducao");
    v.BaseCalculo = DecimalFilho(t, "BaseCalculo");
    v.ValorIss = DecimalFilho(t, "valorIss");
    if (ObterFilho(t, "valorLiquidoNota")) v.ValorServicos = DecimalFilho(t, "valorLiquidoNota");
    const double material = DecimalFilho(t, "deducaoMaterial");
    if (material > 0) {
      TDeducaoCollectionItem& d = *n.Servico.Deducao.New();
      d.TipoDeducao = TTipoDeducao::tdMateriais;
      d.ValorDeduzir = material;
    }
  }
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
