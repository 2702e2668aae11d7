/*
 * Fills the note from a SoftPlan document, either the RPS sent or the NFS-e returned. Both go
 * through LerComum, which reads the taker, the totals and the items; LerXmlNfse then adds what
 * only the returned note has and works out the withheld and net amounts from the values already
 * read. Item rates also leave their original text in the note's Lidos, under the key from
 * GrupoItemSoftPlan, which the writer uses to give them back unchanged.
 */
#include "nfse/providers/softplan/NFSeR_SoftPlan.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

std::string TextoSoftPlan(const TZUReXmlNode* pai, const std::string& nome) { return Trim(ObterTextoFilho(pai, nome)); }

// A missing or blank date gives 0, without LerDataHora being asked to read an empty text.
TDateTime DataSoftPlan(const TZUReXmlNode* pai, const std::string& nome) {
  const std::string texto = TextoSoftPlan(pai, nome);
  return texto.empty() ? 0 : LerDataHora(texto);
}

}  // namespace

TNFSeR_SoftPlan::~TNFSeR_SoftPlan() = default;

// The search respects case and runs over the raw text. The root of the RPS,
// "xmlProcessamentoNfpse", does not contain "xmlNfpse", so the two documents are told apart.
bool TNFSeR_SoftPlan::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("xmlNfpse") != std::string::npos;
}

// Reader and writer must form the same key for an item, which is why both call this: the third
// item, index 2, gives "itensServico/2".
std::string GrupoItemSoftPlan(int AIndice) { return "itensServico/" + std::to_string(AIndice); }

// The system writes line breaks as ";", and the note holds them as CR and LF. A ";" that was meant
// as punctuation is turned into a break as well.
std::string TNFSeR_SoftPlan::ComQuebrasSoftPlan(const std::string& ATexto) const {
  return StringReplace(ATexto, ";", "\r\n");
}

void TNFSeR_SoftPlan::LerComum(const TZUReXmlNode* r) {
  TNFSe& n = *NFSe;
  TDadosTomador& t = n.Tomador;
  TEndereco& e = t.Endereco;
  t.IdentificacaoTomador.CpfCnpj = TextoSoftPlan(r, "identificacaoTomador");
  t.IdentificacaoTomador.InscricaoMunicipal = TextoSoftPlan(r, "inscricaoMunicipalTomador");
  t.RazaoSocial = TextoSoftPlan(r, "razaoSocialTomador");
  e.Endereco = TextoSoftPlan(r, "logradouroTomador");
  e.Numero = TextoSoftPlan(r, "numeroEnderecoTomador");
  e.Complemento = TextoSoftPlan(r, "complementoEnderecoTomador");
  e.Bairro = TextoSoftPlan(r, "bairroTomador");
  e.CodigoMunicipio = TextoSoftPlan(r, "codigoMunicipioTomador");
  e.xMunicipio = TextoSoftPlan(r, "nomeMunicipioTomador");
  e.CEP = TextoSoftPlan(r, "codigoPostalTomador");
  e.UF = TextoSoftPlan(r, "ufTomador");
  e.CodigoPais = ObterInteiroFilho(r, "paisTomador");
  t.Contato.Email = TextoSoftPlan(r, "emailTomador");
  t.Contato.Telefone = TextoSoftPlan(r, "telefoneTomador");
  // The writer fills "identificacao" from the RPS number, so a document written and read again
  // gets the same number.
  n.IdentificacaoRps.Numero = TextoSoftPlan(r, "identificacao");
  n.DataEmissao = DataSoftPlan(r, "dataEmissao");
  n.OutrasInformacoes = ComQuebrasSoftPlan(TextoSoftPlan(r, "dadosAdicionais"));
  n.Servico.CFPS = TextoSoftPlan(r, "cfps");
  TValores& v = n.Servico.Valores;
  v.BaseCalculo = DecimalFilho(r, "baseCalculo");
  v.ValorIss = DecimalFilho(r, "valorISSQN");
  v.ValorServicos = DecimalFilho(r, "valorTotalServicos");
  LerItens(ObterFilho(r, "itensServico"));
}

bool TNFSeR_SoftPlan::LerXmlRps(const TZUReXmlNode* r) { LerComum(r);   return true;
}

bool TNFSeR_SoftPlan::LerXmlNfse(const TZUReXmlNode* r) {
  TNFSe& n = *NFSe;
  // Must come first: the withheld and net amounts below are computed from the ISS and the services
  // total that it reads.
  LerComum(r);
  n.Numero = TextoSoftPlan(r, "numeroSerie");
  n.CodigoVerificacao = TextoSoftPlan(r, "codigoVerificacao");
  n.NfseCancelamento.DataHora = DataSoftPlan(r, "dataCancelamento");
  n.MotivoCancelamento = TextoSoftPlan(r, "motivoCancelamento");
  n.Situacao = ObterInteiroFilho(r, "statusNFPSe");
  TDadosPrestador& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = TextoSoftPlan(r, "cnpjPrestador");
  p.IdentificacaoPrestador.InscricaoMunicipal = TextoSoftPlan(r, "inscricaoMunicipalPrestador");
  p.RazaoSocial = TextoSoftPlan(r, "razaoSocialPrestador");
  p.Endereco.Endereco = TextoSoftPlan(r, "logradouroPrestador");
  p.Endereco.Bairro = TextoSoftPlan(r, "bairroPrestador");
  p.Endereco.xMunicipio = TextoSoftPlan(r, "nomeMunicipioPrestador");
  p.Endereco.CEP = TextoSoftPlan(r, "codigoPostalPrestador");
  p.Endereco.UF = TextoSoftPlan(r, "ufPrestador");
  p.Contato.Email = TextoSoftPlan(r, "emailPrestador");
  p.Contato.Telefone = TextoSoftPlan(r, "telefonePrestador");
  // The element tells the test environment, so it is turned round: exactly "true" means not
  // production, and any other text, or none, means production.
  n.Producao = TextoSoftPlan(r, "homologacao") == "true" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  TValores& v = n.Servico.Valores;
  // The document has no withholding indicator: the ISS is withheld only where the note says
  // so, never because it has a value.
  v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // With services of 1000.00 and ISS of 20.00, a note marked as withholding nets 980.00 and any
  // other 1000.00. The total of the note stays at the gross 1000.00 in both cases.
  v.ValorLiquidoNfse = v.ValorServicos - v.ValorIssRetido;
  v.ValorTotalNotaFiscal = v.ValorServicos;
  LerCampoLink();
  return true;
}

// Without an "itensServico" element the items the note already has are left alone. With one, they
// are replaced, so reading twice does not double them.
void TNFSeR_SoftPlan::LerItens(const TZUReXmlNode* ANode) {
  if (!ANode) return;
  TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  itens.Clear();
  for (const TZUReXmlNode* x : ANode->Childrens().FindAllAnyNs("itemServico")) {
    // The item is added before its rate is read, because Count() - 1 is then its own index, the
    // one its rate text is kept under.
    TItemServicoCollectionItem& i = *itens.New();
    // The rate as the document gives it (a fraction: 0.0200), not turned back into a percentage;
    // its text kept, so the item written back states the rate it read.
    i.Aliquota = DecimalLido(x, GrupoItemSoftPlan(itens.Count() - 1), "aliquota", NFSe->Lidos, kCasasAliquota);
    i.BaseCalculo = DecimalFilho(x, "baseCalculo", kCasasAliquota);
    i.CodigoCnae = TextoSoftPlan(x, "codigoCNAE");
    i.CodServ = TextoSoftPlan(x, "cst");
    i.idCnae = TextoSoftPlan(x, "idCNAE");
    i.Quantidade = DecimalFilho(x, "quantidade");
    i.ValorTotal = DecimalFilho(x, "valorTotal", kCasasAliquota);
    i.ValorUnitario = DecimalFilho(x, "valorUnitario", kCasasAliquota);
    const std::string descricao = TextoSoftPlan(x, "descricaoServico");
    const std::string cnae = TextoSoftPlan(x, "descricaoCNAE");
    // The system names the item's CNAE before its description. A document without CNAE data
    // (an RPS) has none to name, and a description that already opens with it (a note read
    // before, written again) gets it once.
    const std::string prefixo = "(" + i.CodigoCnae + " - " + cnae + ");";
    // The prefix is compared while breaks are still ";". For code 6201 named "Software" and the
    // description "Site", the result is "(6201 - Software);Site"; once ";" has become a line
    // break, an existing prefix would no longer match and would be added again.
    std::string d = descricao;
    if ((!i.CodigoCnae.empty() || !cnae.empty()) && !descricao.starts_with(prefixo)) d = prefixo + descricao;
    i.Descricao = ComQuebrasSoftPlan(d);
  }
}

}  // namespace tarvo::nfse
