#include "nfse/providers/egoverneiss/NFSeR_eGoverneISS.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

TNFSeR_eGoverneISS::TNFSeR_eGoverneISS(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_eGoverneISS::~TNFSeR_eGoverneISS() = default;

bool TNFSeR_eGoverneISS::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("eis:NotaFiscal") == std::string::npos;
}

bool TNFSeR_eGoverneISS::LerXmlNfse(const TZUReXmlNode*) {
  LerCampoLink();
  return true;
}

bool TNFSeR_eGoverneISS::LerXmlRps(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  auto texto = [&](const TZUReXmlNode* pai, const char* nome) { return ObterTextoFilho(pai, nome); };
  auto valor = [&](const char* nome) { return DecimalFilho(ANode, nome); };
  const std::string quebra = FpQuebradeLinha;
  auto comQuebras = [&](const std::string& t) { return quebra.empty() ? t : StringReplace(t, quebra, "\r\n"); };

  n.Producao = texto(ANode, "Homologacao") == "true" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  n.OutrasInformacoes = comQuebras(texto(ANode, "InformacoesAdicionais"));
  n.Servico.CodigoTributacaoMunicipio = texto(ANode, "Atividade");
  v.Aliquota = DecimalFilho(ANode, "Aliquota", kCasasAliquota);
  v.ValorServicos = valor("Valor");
  v.ValorCsll = valor("ValorCSLL");
  v.ValorCofins = valor("ValorCOFINS");
  v.ValorDeducoes = valor("ValorDeducao");
  v.ValorInss = valor("ValorINSS");
  v.ValorIr = valor("ValorIR");
  v.OutrasRetencoes = valor("ValorOutrosImpostos");
  v.ValorPis = valor("ValorPisPasep");
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  TEndereco& ep = n.Prestador.Endereco;
  ep.Endereco = texto(ANode, "EnderecoPrestacaoServico");
  ep.CEP = texto(ANode, "CEPPrestacaoServico");
  ep.xMunicipio = texto(ANode, "CidadePrestacaoServico");
  ep.UF = texto(ANode, "EstadoPrestacaoServico");

  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Tomador")) {
    TDadosTomador& tomador = n.Tomador;
    tomador.RazaoSocial = texto(t, "Nome");
    tomador.IdentificacaoTomador.CpfCnpj = ObterCNPJCPFNode(t);
    tomador.IdentificacaoTomador.InscricaoMunicipal = texto(t, "InscricaoMunicipal");
    tomador.Contato.Email = texto(t, "Email");
    tomador.Contato.Telefone = texto(t, "DDD") + texto(t, "Telefone");
    if (const TZUReXmlNode* e = t->Childrens().FindAnyNs("Endereco")) {
      TEndereco& et = tomador.Endereco;
      et.Bairro = texto(e, "Bairro");
      et.CEP = texto(e, "CEP");
      et.xMunicipio = texto(e, "Cidade");
      et.Complemento = texto(e, "Complemento");
      et.UF = texto(e, "Estado");
      et.Endereco = texto(e, "Logradouro");
      et.Numero = texto(e, "Numero");
      et.xPais = texto(e, "Pais");
      et.TipoLogradouro = texto(e, "TipoLogradouro");
    }
  }
  if (texto(ANode, "TomadorEstrangeiro") == "false") n.Tomador.Endereco.xPais = "BRASIL";
  return true;
}

}  // namespace tarvo::nfse
