#include "nfse/providers/siappa/NFSeR_Siappa.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

TNFSeR_Siappa::TNFSeR_Siappa(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Siappa::~TNFSeR_Siappa() = default;

bool TNFSeR_Siappa::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("NFS_E_XML") != std::string::npos;
}

bool TNFSeR_Siappa::LerXmlNfse(const TZUReXmlNode* raiz) {
  const TZUReXmlNode* cab = ObterFilho(raiz, "cabecalho");
  if (!cab) return true;
  TNFSe& n = *NFSe;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(cab, "Cab_CNPJ");
  const TZUReXmlNode* r = ObterFilho(ObterFilho(raiz, "Detalhes_NFS_e"), "Reg_NFS_E");
  if (!r) return true;

  const std::string cadastro = ObterTextoFilho(r, "NFS_E_DATA_HORA_CAD");
  n.DataEmissao = cadastro.empty() ? 0 : LerDataHora(cadastro, "DD/MM/YYYY");
  n.Competencia = n.DataEmissao;
  n.Numero = ObterTextoFilho(r, "NFS_E_NRO");
  n.SeriePrestacao = ObterTextoFilho(r, "NFS_E_SERIE");
  n.CodigoVerificacao = ObterTextoFilho(r, "NFS_E_COD_VALIDACAO");
  n.SituacaoNfse = ObterTextoFilho(r, "NFS_E_STATUS") == "C" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;

  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(r, "NFS_E_TOM_CPF_CNPJ");
  t.RazaoSocial = ObterTextoFilho(r, "NFS_E_TOM_NOME_RSO");
  t.Endereco.TipoLogradouro = ObterTextoFilho(r, "NFS_E_TOM_END_TLG");
  t.Endereco.Endereco = ObterTextoFilho(r, "NFS_E_TOM_END_LOG");
  t.Endereco.Numero = ObterTextoFilho(r, "NFS_E_TOM_END_NRO");
  t.Endereco.Complemento = ObterTextoFilho(r, "NFS_E_TOM_END_COM");
  t.Endereco.Bairro = ObterTextoFilho(r, "NFS_E_TOM_END_BAI");
  t.Endereco.CEP = ObterTextoFilho(r, "NFS_E_TOM_END_CEP");
  t.Endereco.xMunicipio = ObterTextoFilho(r, "NFS_E_TOM_END_CID");
  t.Endereco.UF = ObterTextoFilho(r, "NFS_E_TOM_END_UF");
  t.Endereco.xPais = ObterTextoFilho(r, "NFS_E_TOM_PAIS_NOM");

  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(r, "NFS_E_DES_DET"));
  LerItensDiscriminacao(n.Servico.Discriminacao);

  TValores& v = n.Servico.Valores;
  v.ValorServicos = DecimalFilho(r, "NFS_E_VLR_BRUTO");
  v.ValorIss = DecimalFilho(r, "NFS_E_VLR_ISSQN");
  v.BaseCalculo = DecimalFilho(r, "NFS_E_VLR_BASE_CALC");
  v.Aliquota = DecimalFilho(r, "NFS_E_ALQ_APL", kCasasAliquota);
  v.ValorLiquidoNfse = v.ValorServicos;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(r, "NFS_E_DES_RES"));
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
