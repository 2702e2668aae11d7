/*
 * Reads a "Nota" element into the NFSe object, either as an RPS or as an issued note.
 * TipoDoDocumento tells the two apart by number and verification code; LerXmlRps and LerXmlNfse
 * then both start with LerNota, which fills the common amounts, the taker through LerTomador and
 * the items through LerItens. Each adds the dates, series and status that its own kind needs. A
 * missing element does not make the reading fail: both readers return true.
 */
#include "nfse/providers/simple/NFSeR_Simple.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

TNFSeR_Simple::TNFSeR_Simple(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Simple::~TNFSeR_Simple() = default;

// A plain, case-sensitive search of the text, not a parse: "Nota" may stand anywhere in it.
bool TNFSeR_Simple::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("Nota") != std::string::npos; }

// Both kinds are a "Nota": the service's note has its number and verification code, an RPS the
// number 0 and no code, as the writer sends it.
TtpXML TNFSeR_Simple::TipoDoDocumento(const TZUReXmlNode* ARaiz) const {
  // An empty or non-numeric "iNota" counts as 0. Number "125" makes an issued note even without a
  // code; "0" with an empty code makes an RPS, and "0" with a code is still a note.
  const bool numerada = TryStrToInt(Trim(ObterTextoFilho(ARaiz, "iNota"))).value_or(0) > 0;
  return numerada || !ObterTextoFilho(ARaiz, "sCodigoVerificador").empty() ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

bool TNFSeR_Simple::LerXmlRps(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  LerNota(ARaiz);
  n.IdentificacaoRps.Serie = ObterTextoFilho(ARaiz, "sSerie");
  n.DataEmissao = DataOuDataHoraFilho(ARaiz, "dDataEmissao");
  n.DataEmissaoRps = n.DataEmissao;
  // The period is taken from the issue date, so it has to be set after it.
  n.Competencia = n.DataEmissao;
  // Upper or lower case "c" means cancelled; another letter or a missing element reads as normal.
  n.StatusRps = UpperCase(ObterTextoFilho(ARaiz, "sSituacao")) == "C" ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  return true;
}

void TNFSeR_Simple::LerTomador(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* t = ObterFilho(ARaiz, "tTomador");
  if (!t) return;
  TDadosTomador& tom = NFSe->Tomador;
  tom.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "sCPFTomador");
  tom.RazaoSocial = ObterTextoFilho(t, "sNomeTomador");
  tom.Endereco.xMunicipio = ObterTextoFilho(t, "sCidadeTomador");
  tom.Endereco.Endereco = ObterTextoFilho(t, "sEnderecoTomador");
  tom.Endereco.UF = ObterTextoFilho(t, "sUfTomador");
  tom.Contato.Email = ObterTextoFilho(t, "sEmailTomador");
  // The writer sends this element only for a foreign taker, so its absence means a domestic one.
  tom.TomadorExterior = ObterTextoFilho(t, "sTipoTomador") == "E" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
}

void TNFSeR_Simple::LerItens(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* lista = ObterFilho(ARaiz, "tItens");
  if (!lista) return;
  TDadosServico& s = NFSe->Servico;
  for (const TZUReXmlNode* no : lista->Childrens().FindAllAnyNs("Itens")) {
    TItemServicoCollectionItem& it = *s.ItemServico.New();
    it.ItemListaServico = NormatizarItemListaServico(ObterTextoFilho(no, "iServico"));
    // Looked up with the normalized code, so the line above has to come first.
    it.xItemListaServico = ItemListaServicoDescricao(it.ItemListaServico);
    it.ValorUnitario = DecimalFilho(no, "nValorServico");
    it.Descricao = ComQuebras(ObterTextoFilho(no, "sDescricao"));
    it.Aliquota = DecimalFilho(no, "nAliquota");
    it.ValorISS = DecimalFilho(no, "nValorIss");
    it.ValorTotal = DecimalFilho(no, "nValorTotal");
    // A unit value of zero says nothing of the quantity: the item keeps the one it has.
    if (it.ValorUnitario != 0) it.Quantidade = it.ValorTotal / it.ValorUnitario;
    it.CodigoCnae = ObterTextoFilho(no, "sCNAE");
    // Overwritten on each turn: the service ends up with the CNAE of the last item.
    s.CodigoCnae = it.CodigoCnae;
  }
}

void TNFSeR_Simple::LerNota(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(ARaiz, "sContribuinte");
  n.IdentificacaoRps.Numero = ObterTextoFilho(ARaiz, "iRecibo");
  if (const std::string t = ObterTextoFilho(ARaiz, "sTributacao"); !t.empty()) {
    bool ok = false;
    const TTipoTributacaoRPS tipo = Provider().StrToTipoTributacaoRPS(ok, t);
    // An unknown code leaves the note's taxation type as it was.
    if (ok) n.TipoTributacaoRPS = tipo;
  }
  v.ValorServicos = DecimalFilho(ARaiz, "nValorTotal");
  v.ValorIss = DecimalFilho(ARaiz, "nValorIss");
  v.BaseCalculo = DecimalFilho(ARaiz, "nValorBaseCalculo");
  v.ValorLiquidoNfse = v.ValorServicos;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerTomador(ARaiz);
  v.AliquotaIr = DecimalFilho(ARaiz, "nIrAliquota");
  v.ValorIr = DecimalFilho(ARaiz, "nIrValor");
  v.ValorPis = DecimalFilho(ARaiz, "nPisPasep");
  v.ValorCofins = DecimalFilho(ARaiz, "nCofins");
  v.ValorInss = DecimalFilho(ARaiz, "nInss");
  v.ValorCsll = DecimalFilho(ARaiz, "nCsll");
  // Summed after the five amounts are read: 15.00 + 6.50 + 30.00 + 110.00 + 10.00 gives 171.50.
  v.RetencoesFederais = v.ValorIr + v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorCsll;
  LerItens(ARaiz);
  std::string observacao;
  // The pieces are joined in order before ComQuebras sees them, so a line-break mark split between
  // two pieces is whole again. Missing pieces add nothing.
  for (int i = 1; i <= 10; ++i) observacao += ObterTextoFilho(ARaiz, "sObservacao" + std::to_string(i));
  n.OutrasInformacoes = ComQuebras(observacao);
}

bool TNFSeR_Simple::LerXmlNfse(const TZUReXmlNode* ARaiz) {
  TNFSe& n = *NFSe;
  LerNota(ARaiz);
  n.dhRecebimento = DataOuDataHoraFilho(ARaiz, "dDataRecibo");
  n.Numero = ObterTextoFilho(ARaiz, "iNota");
  n.SeriePrestacao = ObterTextoFilho(ARaiz, "sSerie");
  // The document has one series element, which serves both the note and its RPS.
  n.IdentificacaoRps.Serie = n.SeriePrestacao;
  n.DataEmissao = DataOuDataHoraFilho(ARaiz, "dDataEmissao");
  n.Competencia = n.DataEmissao;
  n.CodigoVerificacao = ObterTextoFilho(ARaiz, "sCodigoVerificador");
  // The writer sends "C" for a cancelled RPS: the same letter in a returned note is a cancelled
  // note, not a substituted one.
  const std::string situacao = UpperCase(ObterTextoFilho(ARaiz, "sSituacao"));
  n.SituacaoNfse = situacao == "C" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.StatusRps = situacao == "C" ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
