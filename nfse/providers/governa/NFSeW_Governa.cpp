/*
 * Builds the XML tree of one RPS from the note. GerarXml resets the writer's state, creates the
 * root and hands it over as the document's root. GerarInfRps appends the fields one after another
 * and calls GerarRegime, GerarLocal and GerarItens at the points where their groups belong, so the
 * order of the calls is the order of the elements. Amounts and a few texts are looked up first
 * among what the reader kept from a document, which ties the group names used here to those of
 * TNFSeR_Governa.
 */
#include "nfse/providers/governa/NFSeW_Governa.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

TNFSeW_Governa::TNFSeW_Governa(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_Governa::~TNFSeW_Governa() = default;

bool TNFSeW_Governa::GerarXml() {
  Configuracao();
  ListaDeAlertas.clear();
  // Set after Configuracao so that the base set-up cannot replace the comma. Clearing the alerts
  // and the document beforehand keeps a second call from mixing its result with the first one's.
  Opcoes().DecimalChar = ',';
  Document().Clear();

  TNoXml raiz = CreateElement("tcRps");
  const std::string& xmlns = Provider().ConfigMsgDados().XmlRps.xmlns;
  // With no namespace configured the root is left without one.
  if (!xmlns.empty()) raiz->SetNamespace(xmlns, "");
  raiz->AppendChild(GerarInfRps());
  // Ownership of the tree passes to the document here, so raiz must not be used afterwards.
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_Governa::GerarInfRps() {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  const TDadosTomador& t = n.Tomador;
  TNoXml inf = CreateElement("tcInfRps");
  auto texto = [&](const char* tag, int min, int max, const std::string& valor, std::string_view descricao = {}) {
    Campo(*inf, tcStr, tag, min, max, 1, valor, descricao);
  };
  // An amount of a note read keeps the form its document wrote it in.
  auto valor = [&](const char* tag, int max, double d) {
    // The group name must equal the one the reader gives DecimalLido, otherwise the stored form of
    // the amount is not found.
    inf->AppendChild(AddNodeLido("tcInfRps", tcDe2, "#1", tag, 1, max, 1, d));
  };

  texto("tsNumRps", 1, 10, n.IdentificacaoRps.Numero, "Numero do RPS");
  texto("tsCodVer", 1, 10, n.CodigoVerificacao);
  // The provider's VersaoImpressao parameter is the value to use when no group read supplies this
  // field.
  texto("tsVrsImp", 1, 1, TextoDoGrupoLido("tsVrsImp", Provider().ConfigGeral().Params().ValorParametro("VersaoImpressao")));
  texto("tsNumDocTmd", 11, 14, t.IdentificacaoTomador.CpfCnpj);
  texto("tsInsEstTmd", 1, 20, t.IdentificacaoTomador.InscricaoEstadual);
  texto("tsTlfTmd", 1, 11, t.Contato.Telefone);
  texto("tsInsMunTmd", 1, 20, t.IdentificacaoTomador.InscricaoMunicipal);
  texto("tsNomTmd", 5, 100, t.RazaoSocial);
  texto("tsDesEndTmd", 5, 100, t.Endereco.Endereco);
  texto("tsNomBaiTmd", 1, 60, t.Endereco.Bairro);
  texto("tsNomCidTmd", 1, 60, t.Endereco.xMunicipio);
  texto("tsCodEstTmd", 2, 2, t.Endereco.UF);
  texto("tsCEPTmd", 8, 8, t.Endereco.CEP);
  texto("tsEmlTmd", 1, 50, t.Contato.Email);
  texto("tsCodAti", 4, 10, n.Servico.CodigoTributacaoMunicipio);
  valor("tsPerAlq", 15, v.Aliquota);
  // Called between the rate and the amounts because the regime fields sit there in the layout;
  // GerarLocal likewise comes right after the last amount.
  GerarRegime(*inf);
  valor("tsVlrRep", 16, v.ValorRepasse);
  valor("tsVlrDed", 16, v.ValorDeducoes);
  valor("tsVlrDsc", 16, v.DescontoIncondicionado);
  valor("tsVlrPIS", 16, v.ValorPis);
  valor("tsVlrCOFINS", 16, v.ValorCofins);
  valor("tsVlrINSS", 16, v.ValorInss);
  valor("tsVlrIR", 16, v.ValorIr);
  valor("tsVlrCSLL", 16, v.ValorCsll);
  valor("tsVlrOtrRtn", 16, v.valorOutrasRetencoes);
  GerarLocal(*inf);
  texto("tsObs", 1, 1000, ComQuebrasDeLinha(n.OutrasInformacoes));
  inf->AppendChild(GerarItens());
  // Runs last, once every field and the item list are in place, so that it works on the complete
  // group.
  RestaurarGrupoLido(*inf);
  return inf;
}

void TNFSeW_Governa::GerarRegime(TZUReXmlNode& Inf) {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  auto texto = [&](const char* tag, int min, int max, const std::string& valor) {
    Campo(Inf, tcStr, tag, min, max, 1, valor);
  };
  // An empty text means the note states no regime. GerarLocal makes the same test, so both groups
  // follow one condition and a change to it belongs in both methods.
  const std::string regime = RegRecToStr(n.RegRec);
  if (regime.empty()) {
    // A note without a collection regime states the layout's fixed tax form and its collection type.
    texto("tsFrmTrb", 1, 2, TextoDoGrupoLido("tsFrmTrb", "11"));
    texto("tsTipRec", 1, 1, n.TipoRecolhimento);
    return;
  }
  texto("tsRegRec", 1, 2, regime);
  texto("tsFrmRec", 1, 2, FrmRecToStr(n.FrmRec));
  const std::string emissao = FormatDateTime("yyyymmdd", n.DataEmissao);
  const std::string ano = FormatDateTime("yyyy", n.Competencia);
  const std::string mes = FormatDateTime("mm", n.Competencia);
  // The versions differ in order as well as in tag names: 1.01 puts month, year and then the date,
  // 1.00 the date, year and then month. An emission on 15 March 2024 gives "20240315", and a
  // competence in that month "2024" and "03". Another version gets none of the three fields.
  switch (VersaoNFSe) {
    case TVersaoNFSe::ve101:
      texto("tsMesCmp", 1, 4, mes);
      texto("tsAnoCmp", 1, 4, ano);
      texto("tsDatEmsRps", 8, 8, emissao);
      break;
    case TVersaoNFSe::ve100:
      texto("tsDatEmsRps", 8, 8, emissao);
      texto("tsAnoCpt", 1, 4, ano);
      texto("tsMesCpt", 1, 4, mes);
      break;
    default: break;
  }
}

void TNFSeW_Governa::GerarLocal(TZUReXmlNode& Inf) {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  if (RegRecToStr(n.RegRec).empty()) return;
  // State and municipality fall back on the taker's address independently of each other. Both
  // operands are fields of the note, so the references bind to them without a temporary.
  const std::string& uf = n.Servico.UFPrestacao.empty() ? n.Tomador.Endereco.UF : n.Servico.UFPrestacao;
  const std::string& municipio =
      n.Servico.CodigoMunicipio.empty() ? n.Tomador.Endereco.CodigoMunicipio : n.Servico.CodigoMunicipio;
  Inf.AppendChild(AddNode(tcStr, "#1", "tsEstServ", 2, 2, 1, uf));
  Inf.AppendChild(AddNode(tcStr, "#1", "tsMunSvc", 1, 7, 1, municipio));
  Inf.AppendChild(AddNode(tcStr, "#1", "tsDesOtrRtn", 1, 1000, 1, n.Servico.Valores.DescricaoOutrasRetencoes));
}

TNFSeWClass::TNoXml TNFSeW_Governa::GerarItens() {
  using enum TZUReTipoCampo;
  const TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  TNoXml lista = CreateElement("tcItensRps");
  // A note without items still gets an empty "tcItensRps".
  for (int i = 0; i < itens.Count(); ++i) {
    const TItemServicoCollectionItem& item = *itens.Items(i);
    TNoXml no = CreateElement("tcItemRps");
    // The sequence written starts at 1 while the lookup key of the amount starts at 0: the first
    // item is number 1 with the key "tcItemRps[0]".
    no->AppendChild(AddNode(tcInt, "#1", "tsSeqItem", 1, 2, 1, i + 1));
    no->AppendChild(AddNode(tcStr, "#1", "tsDesSvc", 1, 100, 1, ComQuebrasDeLinha(item.Descricao)));
    no->AppendChild(AddNodeLido("tcItemRps[" + std::to_string(i) + "]", tcDe2, "#1", "tsVlrUnt", 1, 16, 1,
                                item.ValorUnitario));
    lista->AppendChild(std::move(no));
  }
  AlertarOcorrencias(itens.Count(), kMaxItensGoverna, "#54", "tcItemRps");
  return lista;
}

}  // namespace tarvo::nfse
