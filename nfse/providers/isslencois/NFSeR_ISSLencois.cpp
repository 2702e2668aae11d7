#include "nfse/providers/isslencois/NFSeR_ISSLencois.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/proprio/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

std::string TextoLencois(const TZUReXmlNode* pai, const std::string& nome) { return ObterTextoFilho(pai, nome); }

int CodigoLencois(const std::string& codigo) {
  const std::string d = OnlyNumbers(codigo);
  return d.empty() || d.size() > 9 ? 0 : std::stoi(d);
}

}  // namespace

TNFSeR_ISSLencois::TNFSeR_ISSLencois(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {}
TNFSeR_ISSLencois::~TNFSeR_ISSLencois() = default;

bool TNFSeR_ISSLencois::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("PASNF") == std::string::npos;
}

std::string TNFSeR_ISSLencois::ComQuebras(const std::string& Texto) const {
  return FpQuebradeLinha.empty() ? Texto : StringReplace(Texto, FpQuebradeLinha, "\r\n");
}

bool TNFSeR_ISSLencois::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  const bool ok = tpXML == TtpXML::txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  FDocument.reset();
  return ok;
}

void TNFSeR_ISSLencois::LerEnderecoTomador(const TZUReXmlNode* e) {
  if (!e) return;
  TEndereco& et = NFSe->Tomador.Endereco;
  et.Endereco = TextoLencois(e, "Logradouro");
  et.Numero = TextoLencois(e, "Numero");
  et.Complemento = TextoLencois(e, "Complemento");
  et.Bairro = TextoLencois(e, "Bairro");
}

bool TNFSeR_ISSLencois::LerXmlRps(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = TextoLencois(ANode, "InscricaoMunicipal");
  if (const TZUReXmlNode* pas = ANode->Childrens().FindAnyNs("PASNF")) {
    n.Numero = TextoLencois(pas, "Numero");
    n.DataEmissao = DataOuDataHoraFilho(pas, "Data");
  }
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Tomador")) {
    n.Tomador.IdentificacaoTomador.CpfCnpj = TextoLencois(t, "CPF_CNPJ");
    n.Tomador.RazaoSocial = TextoLencois(t, "Nome");
    if (const TZUReXmlNode* e = t->Childrens().FindAnyNs("Endereco")) {
      LerEnderecoTomador(e);
      TEndereco& et = n.Tomador.Endereco;
      et.CodigoMunicipio = TextoLencois(e, "Municipio");
      std::string uf;
      et.xMunicipio = ObterNomeMunicipioUF(CodigoLencois(et.CodigoMunicipio), uf);
      if (et.UF.empty()) et.UF = uf;
    }
    n.Tomador.Contato.Email = TextoLencois(t, "Email");
  }
  n.Servico.CodigoMunicipio = TextoLencois(ANode, "CidadeExecucao");
  n.Servico.Descricao = TextoLencois(ANode, "Descricao");
  v.ValorServicos = DecimalFilho(ANode, "ValorTotal");
  v.ValorDeducoes = DecimalFilho(ANode, "ValorDeducao");
  v.Aliquota = DecimalFilho(ANode, "Aliquota", 6);
  v.ValorPis = DecimalFilho(ANode, "ValorPIS");
  v.ValorCofins = DecimalFilho(ANode, "ValorCOFINS");
  // The retention elements come after and win.
  v.ValorIr = DecimalFilho(ANode, "RetencaoIRRF");
  v.ValorInss = DecimalFilho(ANode, "RetencaoINSS");
  v.ValorPis = DecimalFilho(ANode, "RetencaoPIS");
  v.ValorCofins = DecimalFilho(ANode, "RetencaoCOFINS");
  v.ValorCsll = DecimalFilho(ANode, "RetencaoCSLL");
  if (const TZUReXmlNode* fora = ANode->Childrens().FindAnyNs("RecolhimentoFora")) {
    n.Servico.ResponsavelRetencao = TextoLencois(fora, "Obrigacao") == "1" ? TnfseResponsavelRetencao::rtTomador
                                                                           : TnfseResponsavelRetencao::rtPrestador;
    v.Aliquota = DecimalFilho(fora, "Aliquota", 6);
  }
  return true;
}

bool TNFSeR_ISSLencois::LerXmlNfse(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  const bool cancelada = TextoLencois(ANode, "Situacao") == "0";
  n.SituacaoNfse = cancelada ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.StatusRps = cancelada ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  n.Numero = TextoLencois(ANode, "Numero");
  n.DataEmissao = DataOuDataHoraFilho(ANode, "EmissaoData");
  n.Competencia = n.DataEmissao;
  n.CodigoVerificacao = TextoLencois(ANode, "CodigoValidacao");
  n.NfseSubstituida.clear();
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum;
  n.RpsSubstituido.Numero.clear();
  n.RpsSubstituido.Serie.clear();
  n.RpsSubstituido.Tipo = TTipoRPS::trRPS;

  if (const TZUReXmlNode* p = ANode->Childrens().FindAnyNs("Prestador")) {
    TDadosPrestador& pr = n.Prestador;
    pr.IdentificacaoPrestador.CpfCnpj = TextoLencois(p, "Inscricao");
    pr.IdentificacaoPrestador.InscricaoMunicipal = TextoLencois(p, "InscricaoMunicipal");
    pr.RazaoSocial = TextoLencois(p, "RazaoSocial");
    pr.NomeFantasia = TextoLencois(p, "NomeFantasia");
    n.OptanteSimplesNacional = TextoLencois(p, "SuperSimples") == "0" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
    if (const TZUReXmlNode* e = p->Childrens().FindAnyNs("Endereco")) {
      TEndereco& ep = pr.Endereco;
      ep.Endereco = TextoLencois(e, "Logradouro");
      ep.Numero = TextoLencois(e, "Numero");
      ep.Complemento = TextoLencois(e, "Complemento");
      ep.Bairro = TextoLencois(e, "Bairro");
      ep.CodigoMunicipio = TextoLencois(e, "CidadeIBGE");
      ep.xMunicipio = TextoLencois(e, "Cidade");
      ep.UF = TextoLencois(e, "Estado");
      ep.CEP = TextoLencois(e, "Cep");
      ep.CodigoPais = 1058;
      ep.xPais = "BRASIL";
      n.OrgaoGerador.CodigoMunicipio = ep.CodigoMunicipio;
      n.OrgaoGerador.Uf = ep.UF;
    }
    n.Servico.MunicipioIncidencia = CodigoLencois(pr.Endereco.CodigoMunicipio);
    if (const TZUReXmlNode* a = p->Childrens().FindAnyNs("Atividade")) {
      n.Servico.ItemListaServico = TextoLencois(a, "Codigo");
      n.Servico.xItemListaServico = TextoLencois(a, "Descricao");
      n.Servico.CodigoMunicipio = TextoLencois(a, "CidadeExecucao");
    }
  }
  if (const TZUReXmlNode* pas = ANode->Childrens().FindAnyNs("PAS")) {
    n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
    n.IdentificacaoRps.Serie.clear();
    n.IdentificacaoRps.Numero = TextoLencois(pas, "Numero");
    n.DataEmissaoRps = DataOuDataHoraFilho(pas, "DataGeracao");
    n.dhRecebimento = DataOuDataHoraFilho(pas, "DataProcessamento");
  }
  n.Servico.Discriminacao = ComQuebras(TextoLencois(ANode, "Descricao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Tomador")) {
    TDadosTomador& tom = n.Tomador;
    tom.IdentificacaoTomador.CpfCnpj = TextoLencois(t, "Inscricao");
    tom.IdentificacaoTomador.InscricaoMunicipal = TextoLencois(t, "InscricaoMunicipal");
    tom.RazaoSocial = TextoLencois(t, "Nome");
    tom.Contato.Email = TextoLencois(t, "Email");
    tom.Contato.Telefone.clear();
    if (const TZUReXmlNode* e = t->Childrens().FindAnyNs("Endereco")) {
      TEndereco& et = tom.Endereco;
      et.TipoLogradouro.clear();
      et.CodigoMunicipio = TextoLencois(e, "CidadeIBGE");
      LerEnderecoTomador(e);
      et.xMunicipio = TextoLencois(e, "Cidade");
      et.UF = TextoLencois(e, "Estado");
      et.CEP = TextoLencois(e, "Cep");
      if (TextoLencois(e, "TipoPessoa") != "1")
        tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
      else if (!et.CodigoMunicipio.empty() && et.CodigoMunicipio != n.Prestador.Endereco.CodigoMunicipio)
        tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaMunicipio;
      else
        tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
    }
  }
  v.BaseCalculo = DecimalFilho(ANode, "BaseDeCalculo");
  v.ValorIss = DecimalFilho(ANode, "ValorISS");
  v.ValorServicos = DecimalFilho(ANode, "ValorTotal");
  v.ValorDeducoes = DecimalFilho(ANode, "ValorDeducao");
  v.Aliquota = DecimalFilho(ANode, "Aliquota", 6);
  v.ValorPis = DecimalFilho(ANode, "ValorPIS");
  v.ValorCofins = DecimalFilho(ANode, "ValorCOFINS");
  // The retentions are amounts, as in the note issued: read as such, each present one winning
  // over the value above.
  auto retencao = [&](const char* nome, double& destino) {
    if (ObterFilho(ANode, nome)) destino = DecimalFilho(ANode, nome);
  };
  retencao("RetencaoIRRF", v.ValorIr);
  retencao("RetencaoINSS", v.ValorInss);
  retencao("RetencaoPIS", v.ValorPis);
  retencao("RetencaoCOFINS", v.ValorCofins);
  retencao("RetencaoCSLL", v.ValorCsll);
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  if (const TZUReXmlNode* c = ANode->Childrens().FindAnyNs("Cancelamento")) {
    n.NfseCancelamento.DataHora = DataOuDataHoraFilho(c, "DataCancelamento");
    n.NfseCancelamento.Sucesso = n.NfseCancelamento.DataHora > 0;
    n.NfseCancelamento.Pedido.CodigoCancelamento = TextoLencois(c, "MotivoCodigo");
  }
  if (const TZUReXmlNode* info = ANode->Childrens().FindAnyNs("Informacoes")) {
    std::string texto;
    for (const TZUReXmlNode* i : info->Childrens())
      if (i->LocalName() == "Informacao") texto += "\r\n" + i->Content();
    n.InformacoesComplementares = ComQuebras(Trim(texto));
  }
  n.NomeArq = n.Numero + "-nfse.xml";
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
