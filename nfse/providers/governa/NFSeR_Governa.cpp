/*
 * Fills the note object from either kind of Governa XML. VerificarXmlNFSe tells the two kinds
 * apart by their text, and Configuracao sets the decimal separator the amounts depend on.
 * LerXmlRps reads no totals from the document: it derives the service value, the tax base, the ISS
 * and the net amount from the items, the rate and the withholdings. LerXmlNfse takes the service
 * value from the document and sums the items into the net amount. Both write straight into NFSe
 * and return true even when their element is missing, in which case the note stays as it was.
 */
#include "nfse/providers/governa/NFSeR_Governa.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// The RPS's date as the writer puts it, yyyymmdd; 0 for an empty text, EConvertError for any other.
TDateTime DataAAAAMMDDGoverna(const std::string& texto) {
  if (texto.empty()) return 0;
  // The length and digit tests come first so that each stoi below gets nothing but digits:
  // "20240315" splits into 2024, 3 and 15.
  if (texto.size() != 8 || OnlyNumbers(texto) != texto) throw EConvertError("Data inválida em tsDatEmsRps: " + texto);
  return EncodeDate(std::stoi(texto.substr(0, 4)), std::stoi(texto.substr(4, 2)), std::stoi(texto.substr(6, 2)));
}

}  // namespace

TNFSeR_Governa::TNFSeR_Governa(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Governa::~TNFSeR_Governa() = default;

void TNFSeR_Governa::Configuracao() {
  // The base set-up runs first so that the separator chosen here has the last word.
  TNFSeRClass::Configuracao();
  // The layout writes its amounts with a decimal comma ("1234,50").
  SeparadorDecimal = TSeparadorDecimal::sdVirgula;
}

// A substring test needs no parsing and also matches a tag written with a namespace prefix.
bool TNFSeR_Governa::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("tcRps") == std::string::npos; }

bool TNFSeR_Governa::LerXmlRps(const TZUReXmlNode* ANode) {
  // Accepts three shapes: the node is "tcRps" itself, "tcRps" is its child, or "tcInfRps" hangs
  // directly from the node given.
  const TZUReXmlNode* rps = ANode->LocalName() == "tcRps" ? ANode : ANode->Childrens().FindAnyNs("tcRps");
  const TZUReXmlNode* no = (rps ? rps : ANode)->Childrens().FindAnyNs("tcInfRps");
  if (!no) return true;
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  auto texto = [&](const char* nome) { return ObterTextoFilho(no, nome); };
  // The amounts as the document wrote them (with its comma), kept while the note's values are
  // the ones read.
  auto valor = [&](const char* nome) { return DecimalLido(no, "tcInfRps", nome, n.Lidos); };

  n.IdentificacaoRps.Numero = texto("tsNumRps");
  n.CodigoVerificacao = texto("tsCodVer");
  n.Tomador.IdentificacaoTomador.CpfCnpj = texto("tsNumDocTmd");
  n.Tomador.IdentificacaoTomador.InscricaoEstadual = texto("tsInsEstTmd");
  n.Tomador.Contato.Telefone = texto("tsTlfTmd");
  n.Tomador.IdentificacaoTomador.InscricaoMunicipal = texto("tsInsMunTmd");
  n.Tomador.RazaoSocial = texto("tsNomTmd");
  n.Tomador.Endereco.Endereco = texto("tsDesEndTmd");
  n.Tomador.Endereco.Bairro = texto("tsNomBaiTmd");
  n.Tomador.Endereco.xMunicipio = texto("tsNomCidTmd");
  n.Tomador.Endereco.UF = texto("tsCodEstTmd");
  n.Tomador.Endereco.CEP = texto("tsCEPTmd");
  n.Tomador.Contato.Email = texto("tsEmlTmd");
  n.Servico.CodigoTributacaoMunicipio = texto("tsCodAti");
  v.Aliquota = valor("tsPerAlq");
  v.ValorRepasse = valor("tsVlrRep");
  v.ValorDeducoes = valor("tsVlrDed");
  v.DescontoIncondicionado = valor("tsVlrDsc");
  v.ValorPis = valor("tsVlrPIS");
  v.ValorCofins = valor("tsVlrCOFINS");
  v.ValorInss = valor("tsVlrINSS");
  v.ValorIr = valor("tsVlrIR");
  v.ValorCsll = valor("tsVlrCSLL");
  v.valorOutrasRetencoes = valor("tsVlrOtrRtn");
  v.DescricaoOutrasRetencoes = texto("tsDesOtrRtn");
  // Only the five federal taxes enter this sum. The other withholdings stay apart and are
  // subtracted by themselves in the net amount below, so adding them here would deduct them twice.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  n.Servico.UFPrestacao = texto("tsEstServ");
  n.Servico.CodigoMunicipio = texto("tsMunSvc");
  bool ok = false;
  n.RegRec = StrToRegRec(ok, texto("tsRegRec"));
  n.FrmRec = StrToFrmRec(ok, texto("tsFrmRec"));
  // A malformed emission date throws and ends the reading, whereas a malformed competence further
  // down is merely ignored.
  n.DataEmissao = DataAAAAMMDDGoverna(texto("tsDatEmsRps"));
  // The competence's year and month, named by the version of the layout.
  const std::string ano = OnlyNumbers(texto("tsAnoCpt") + texto("tsAnoCmp"));
  // Joining both spellings works because a layout version uses just one of them. If a document had
  // both, "2024" twice would give eight digits, fail the length test and leave the competence
  // unset.
  const std::string mes = OnlyNumbers(texto("tsMesCpt") + texto("tsMesCmp"));
  TDateTime competencia = 0;
  // The competence is stored as the first day of its month: "2024" and "3" give 1 March 2024. A
  // month such as 13 makes TryEncodeDate fail, and the field keeps its value.
  if (ano.size() == 4 && !mes.empty() && mes.size() <= 2 && TryEncodeDate(std::stoi(ano), std::stoi(mes), 1, competencia))
    n.Competencia = competencia;
  n.TipoRecolhimento = texto("tsTipRec");
  n.OutrasInformacoes = ComQuebras(texto("tsObs"));

  // The service value, base and ISS are computed only when the item list exists; without it they
  // keep the values the note already had.
  if (const TZUReXmlNode* itens = no->Childrens().FindAnyNs("tcItensRps")) {
    double total = 0;
    for (const TZUReXmlNode* i : itens->Childrens()) {
      if (i->LocalName() != "tcItemRps") continue;
      // The count is taken before New adds the item, so the groups are numbered from zero: the
      // first is "tcItemRps[0]". The writer looks amounts up under the same names, so the
      // numbering must stay equal on both sides.
      const std::string grupo = "tcItemRps[" + std::to_string(n.Servico.ItemServico.Count()) + "]";
      TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
      item.Descricao = ComQuebras(ObterTextoFilho(i, "tsDesSvc"));
      item.ValorUnitario = DecimalLido(i, grupo, "tsVlrUnt", n.Lidos);
      // An item of this layout has a single amount and no quantity, hence one unit whose total
      // equals its unit value.
      item.Quantidade = 1;
      item.ValorTotal = item.ValorUnitario * item.Quantidade;
      total += item.ValorTotal;
    }
    v.ValorServicos = total;
    v.ValorLiquidoNfse = total;
    // With items adding up to 1000, an unconditional discount of 100 and a rate of 5, the base is
    // 900 and the ISS is 45.
    v.BaseCalculo = total - v.DescontoIncondicionado;
    v.ValorIss = v.Aliquota / 100 * v.BaseCalculo;
  }
  // The ISS counts as withheld only for this form of collection. It has to be settled after the
  // ISS is computed and before the net amount, which subtracts it.
  if (n.FrmRec == TFrmRec::frmRetidoNaFonte) {
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
    v.ValorIssRetido = v.ValorIss;
  }
  // Continuing with 1000 of services, a discount of 100 and a withheld ISS of 45, federal taxes of
  // 50 and other withholdings of 10 leave 795 net, while the note's total is 900.
  v.ValorLiquidoNfse = v.ValorServicos - v.DescontoIncondicionado - v.RetencoesFederais - v.valorOutrasRetencoes -
                       v.ValorIssRetido;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoIncondicionado;
  GuardarGrupoLido(no, no, n.Lidos);
  return true;
}

bool TNFSeR_Governa::LerXmlNfse(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* no = ANode->LocalName() == "Nfse" ? ANode : ANode->Childrens().FindAnyNs("Nfse");
  if (!no) return true;
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  auto texto = [&](const char* nome) { return ObterTextoFilho(no, nome); };
  auto valor = [&](const char* nome) { return DecimalFilho(no, nome); };

  n.Numero = texto("NumNot");
  n.CodigoVerificacao = texto("CodVer");
  n.DataEmissao = DataOuDataHoraFilho(no, "DtemiNfse");
  // No competence is read from an NFS-e, so the emission date stands in for it.
  n.Competencia = n.DataEmissao;
  n.TipoRecolhimento = texto("TipRec");
  n.OutrasInformacoes = ComQuebras(texto("Obs"));
  n.IdentificacaoRps.Numero = texto("NumRps");
  n.Prestador.RazaoSocial = texto("RzSocialPr");
  n.Prestador.IdentificacaoPrestador.CpfCnpj = texto("CNPJPr");
  n.Prestador.IdentificacaoPrestador.InscricaoEstadual = texto("IEPr");
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = texto("CodCadBic");
  TEndereco& ep = n.Prestador.Endereco;
  ep.Endereco = texto("EndLogradouroPr");
  ep.Numero = texto("EndNumeroPr");
  ep.Bairro = texto("EndBairroPr");
  ep.Complemento = texto("EndComplPr");
  ep.xMunicipio = texto("EndCidadePr");
  ep.CEP = texto("EndCEPPr");
  ep.UF = texto("EndUFPr");
  n.Tomador.RazaoSocial = texto("NomTmd");
  n.Tomador.IdentificacaoTomador.CpfCnpj = texto("NumDocTmd");
  n.Tomador.IdentificacaoTomador.InscricaoEstadual = texto("InscricaoEstadual");
  TEndereco& et = n.Tomador.Endereco;
  et.Endereco = texto("DesEndTmd");
  et.Bairro = texto("NomBaiTmd");
  et.xMunicipio = texto("NomCidTmd");
  et.CEP = texto("CEPTmd");
  et.UF = texto("CodEstTmd");
  n.Servico.CodigoCnae = texto("CodAti");
  n.Servico.Discriminacao = ComQuebras(texto("DesSvc"));
  n.Servico.Descricao = ComQuebras(texto("DescricaoServ"));
  v.ValorServicos = valor("VlrUnt");
  v.ValorPis = valor("VlrPIS");
  v.ValorCofins = valor("VlrCofins");
  v.ValorInss = valor("VlrINSS");
  v.ValorIr = valor("VlrIR");
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // Reset before the loop because the items accumulate into it: 2 units at 50 and 1 at 30 give
  // 130, and a note without items ends with 0.
  v.ValorLiquidoNfse = 0;
  for (const TZUReXmlNode* i : no->Childrens()) {
    // The items are direct children of "Nfse", mixed with its plain fields, so every other element
    // is skipped.
    if (i->LocalName() != "ItemNfse") continue;
    TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
    item.Descricao = ComQuebras(ObterTextoFilho(i, "DesSvc"));
    item.Quantidade = DecimalFilho(i, "QdeSvc");
    item.ValorUnitario = DecimalFilho(i, "VlrUnt");
    item.ValorTotal = item.ValorUnitario * item.Quantidade;
    v.ValorLiquidoNfse += item.ValorTotal;
  }
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
