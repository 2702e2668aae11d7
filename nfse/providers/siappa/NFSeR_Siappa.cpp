/*
 * Reads three kinds of document into the shared NFSe. LerXmlNfse takes either a query's record,
 * which gives only number, validation code and link, or the full note with its header and detail
 * record. LerXmlRps takes the input record of the generation procedure, which NFSeW_Siappa writes.
 * Besides the values, it keeps in Lidos some of the texts as the document stated them, under the
 * group and tag names the writer uses to ask for them again.
 */
#include "nfse/providers/siappa/NFSeR_Siappa.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/siappa/ZUReNFSeProviderSiappa.h"

namespace tarvo::nfse {

TNFSeR_Siappa::TNFSeR_Siappa(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Siappa::~TNFSeR_Siappa() = default;

// Tells a note from an RPS by searching the raw text for either mark, before any parsing. The RPS
// record's own element name contains neither of them.
bool TNFSeR_Siappa::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("NFS_E_XML") != std::string::npos ||
         AXml.find("Sdt_ws_003_out_cons_nfse_token") != std::string::npos;
}

bool TNFSeR_Siappa::LerXmlNfse(const TZUReXmlNode* raiz) {
  // The root's name alone picks the branch; a query's record has no header or detail group, so it
  // must be handled before they are looked up.
  if (raiz->LocalName() == "Sdt_ws_003_out_cons_nfse_token") {
    // A query's record: the note's number, validation code and address.
    TNFSe& n = *NFSe;
    n.Numero = ObterTextoFilho(raiz, "ws_003_out_nfse_numero");
    n.CodigoVerificacao = ObterTextoFilho(raiz, "ws_003_out_nfse_cod_validacao");
    n.Link = StringReplace(ObterTextoFilho(raiz, "ws_003_out_nfse_url_emissao"), "&amp;", "&");
    return true;
  }
  const TZUReXmlNode* cab = ObterFilho(raiz, "cabecalho");
  // A missing header or detail record is not reported as a failure: the method returns true with
  // the note filled only as far as it got. Without the header nothing is set; without the record,
  // only the provider's CNPJ.
  if (!cab) return true;
  TNFSe& n = *NFSe;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(cab, "Cab_CNPJ");
  const TZUReXmlNode* r = ObterFilho(ObterFilho(raiz, "Detalhes_NFS_e"), "Reg_NFS_E");
  if (!r) return true;

  const std::string cadastro = ObterTextoFilho(r, "NFS_E_DATA_HORA_CAD");
  // The text is read day first, so "05/03/2024" is the 5th of March. An empty text gives 0, which
  // stands for no date.
  n.DataEmissao = cadastro.empty() ? 0 : LerDataHora(cadastro, "DD/MM/YYYY");
  // No separate period is read from the record, so the registration date serves for it as well.
  n.Competencia = n.DataEmissao;
  n.Numero = ObterTextoFilho(r, "NFS_E_NRO");
  n.SeriePrestacao = ObterTextoFilho(r, "NFS_E_SERIE");
  n.CodigoVerificacao = ObterTextoFilho(r, "NFS_E_COD_VALIDACAO");
  // Only "C" means cancelled; any other status, an empty one included, makes the note normal.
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
  // Works on the converted text, so the description has to be stored first.
  LerItensDiscriminacao(n.Servico.Discriminacao);

  TValores& v = n.Servico.Valores;
  v.ValorServicos = DecimalFilho(r, "NFS_E_VLR_BRUTO");
  v.ValorIss = DecimalFilho(r, "NFS_E_VLR_ISSQN");
  v.BaseCalculo = DecimalFilho(r, "NFS_E_VLR_BASE_CALC");
  v.Aliquota = DecimalFilho(r, "NFS_E_ALQ_APL", kCasasAliquota);
  // The net value is the gross value as read; neither the tax nor any withholding is taken off.
  v.ValorLiquidoNfse = v.ValorServicos;
  // Needs ValorServicos set above. The record's discounts are not read by name here; with both at
  // zero, a gross value of 1000.00 gives a total of 1000.00.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(r, "NFS_E_DES_RES"));
  LerCampoLink();
  return true;
}

bool TNFSeR_Siappa::LerXmlRps(const TZUReXmlNode* raiz) {
  const TZUReXmlNode* r = raiz->LocalName() == "Sdt_ws_001_in_gera_nfse_token"
                              ? raiz
                              : raiz->Childrens().FindAnyNs("Sdt_ws_001_in_gera_nfse_token");
  // Unlike LerXmlNfse, this reports failure when its record is neither the root nor a direct child
  // of it.
  if (!r) return false;
  TNFSe& n = *NFSe;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(r, "ws_001_in_prest_cnpj");
  TDadosTomador& t = n.Tomador;
  const std::string natureza = ObterTextoFilho(r, "ws_001_in_tom_nat");
  // Any text other than "F" or "J" leaves Tipo as it was. "J" says nothing about where the company
  // is, yet it is held as one of the municipality.
  if (natureza == "F") t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
  if (natureza == "J") t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(r, "ws_001_in_tom_cpf_cnpj");
  // The group is part of each key in Lidos, and the writer passes the same one to AddNodeLido; the
  // two must stay equal for a stated text to be found again.
  const std::string& g = TZUReNFSeProviderSiappa::kGrupoRps;
  TTextosLidos& lidos = n.Lidos;
  // The kind as stated, while the taker's document is the one read.
  if (r->Childrens().FindAnyNs("ws_001_in_tom_nat"))
    lidos.Guardar(g + "/ws_001_in_tom_nat", natureza, t.IdentificacaoTomador.CpfCnpj);
  t.RazaoSocial = ObterTextoFilho(r, "ws_001_in_tom_nome_rso");
  t.Endereco.TipoLogradouro = ObterTextoFilho(r, "ws_001_in_tom_end_log_tip");
  t.Endereco.Endereco = ObterTextoFilho(r, "ws_001_in_tom_end_log_des");
  t.Endereco.Numero = ObterTextoFilho(r, "ws_001_in_tom_end_nro");
  t.Endereco.Complemento = ObterTextoFilho(r, "ws_001_in_tom_end_compl");
  t.Endereco.Bairro = ObterTextoFilho(r, "ws_001_in_tom_end_bairro");
  t.Endereco.xMunicipio = ObterTextoFilho(r, "ws_001_in_tom_end_cidade");
  t.Endereco.UF = ObterTextoFilho(r, "ws_001_in_tom_end_uf");
  t.Endereco.CEP = ObterTextoFilho(r, "ws_001_in_tom_end_cep");
  t.Contato.Email = ObterTextoFilho(r, "ws_001_in_tom_e_mail");
  n.Servico.ItemListaServico = ObterTextoFilho(r, "ws_001_in_nfse_cod_atividade");
  // When the note had no further information the writer puts a fixed phrase here, and that phrase
  // is then read back as the note's own text.
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(r, "ws_001_in_nfse_desc_resumida"));
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(r, "ws_001_in_nfse_desc_detalhada"));
  TValores& v = n.Servico.Valores;
  // The three DecimalLido calls return the number and also receive lidos, so the values can be
  // written again as the document had them.
  v.ValorServicos = DecimalLido(r, g, "ws_001_in_nfse_valor_bruto", lidos);
  v.ValorDeducoes = DecimalLido(r, g, "ws_001_in_nfse_valor_deducoes", lidos);
  v.Aliquota = DecimalLido(r, g, "ws_001_in_nfse_aliquota_aplicada", lidos, kCasasAliquota);
  // Whether the tax is due where the document said, while the note names the same cities.
  if (r->Childrens().FindAnyNs("ws_001_in_nfse_local_retencao"))
    lidos.Guardar(g + "/ws_001_in_nfse_local_retencao", ObterTextoFilho(r, "ws_001_in_nfse_local_retencao"),
                  TZUReNFSeProviderSiappa::CidadesDoLocal(n));
  // Deductions stay out of the total: 1000.00 with deductions of 100.00 still gives 1000.00.
  v.ValorTotalNotaFiscal = v.ValorServicos;
  return true;
}

}  // namespace tarvo::nfse
