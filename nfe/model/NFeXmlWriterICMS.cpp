/*
 * Turns the ICMS data the model holds for one item into XML, copying amounts and rates without
 * calculating any tax. Control leaves by one of three paths: an advance payment writes a single
 * field, an issuer of the simplified regime gets an element chosen by CSOSN, and the rest get one
 * chosen by CST. Small lambdas share the current node, the layout version and two forcing flags,
 * and append fields in the order they are called. That order becomes the order of the XML, so
 * blocks can't be moved freely. An occurrence of 1 demands a field and 0 leaves it optional.
 */
#include "nfe/model/NFeXmlWriter.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlEscrita.h"

// The ICMS group of an item: one child element named after the tax situation (CST of the
// normal regime, CSOSN of the simplified one, or a single-phase fuel CST whatever the regime),
// holding the fields that situation, the layout version and the amounts call for.
namespace tarvo::nfe {

using escrita::AcimaDeZero;
using escrita::AlgumAcimaDeZero;

namespace {

using enum TZUReTipoCampo;

// A field's description by its tag, found by the tag as the writer has it.
using TDescricoes = std::map<std::string, std::string, std::less<>>;

// The descriptions the ICMS fields carry into the alerts.
const TDescricoes& DescricoesICMS() {
  // Built on the first call and kept for the life of the program, so the string_view that the
  // lookup in GerarGrupoICMS hands out stays valid. The map drops a repeated tag without any
  // error.
  static const TDescricoes tabela = {
      {"orig", "Origem da mercadoria"},
      {"CST", "Código da situação tributária "},
      {"CSOSN", "Código de Situação da Operação – Simples Nacional"},
      {"modBC", "Modalidade de determinação da BC do ICMS"},
      {"vBC", "Valor da BC do ICMS"},
      {"pRedBC", "Percentual da Redução de BC"},
      {"cBenefRBC", "Código de Benefício Fiscal na UF aplicado ao item quando houver RBC."},
      {"pICMS", "Alíquota do imposto"},
      {"vICMS", "Valor do ICMS"},
      {"vICMSOp", "Valor do ICMS"},
      {"vICMSDif", "Valor do ICMS"},
      {"pDif", "Percentual do diferimento"},
      {"vBCFCP", "Valor da Base de Cálculo do FCP"},
      {"pFCP", "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
      {"vFCP", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
      {"pFCPDif", "Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
      {"vFCPDif", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido"},
      {"vFCPEfet", "Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
      {"modBCST", "Modalidade de determinação da BC do ICMS ST"},
      {"pMVAST", "Percentual da margem de valor Adicionado do ICMS ST"},
      {"pRedBCST", "Percentual da Redução de BC do ICMS ST"},
      {"vBCST", "Valor da BC do ICMS ST"},
      {"pICMSST", "Alíquota do imposto do ICMS ST"},
      {"vICMSST", "Valor do ICMS Substituição Tributaria"},
      {"vBCFCPST", "Valor da Base de Cálculo do FCP por Substituição Tributária"},
      {"pFCPST", "Percentual do FCP retido por Substituição Tributária"},
      {"vFCPST", "Valor do FCP retido por Substituição Tributária"},
      {"pBCOp", "Percentual da BC operação própria"},
      {"UFST", "UF para qual é devido o ICMS ST"},
      {"vICMSDeson", "Valor do ICMS Desoneração"},
      {"motDesICMS", "Motivo da desoneração do ICMS"},
      {"indDeduzDeson", ""},
      {"vICMSSTDeson", "Valor do ICMS- ST desonerado"},
      {"motDesICMSST", "Motivo da desoneração do ICMS- ST"},
      {"vBCSTRet", "Valor da BC do ICMS ST Retido"},
      {"pST", "Alíquota suportada pelo Consumidor Final"},
      {"vICMSSubstituto", "Valor do ICMS Substituto"},
      {"vICMSSTRet", "Valor do ICMS Substituição Tributaria Retido"},
      {"vBCFCPSTRet", "Valor da Base de Cálculo do FCP por Substituição Tributária"},
      {"pFCPSTRet", "Percentual do FCP retido anteriormente por Substituição Tributária"},
      {"vFCPSTRet", "Valor do FCP retido por Substituição Tributária"},
      {"vBCSTDest", "BC do ICMS ST da UF de destino"},
      {"vICMSSTDest", "Valor do ICMS Substituição Tributaria da UF de Destino"},
      {"pRedBCEfet", "Percentual de redução da base de cálculo efetiva"},
      {"vBCEfet", "Valor da base de cálculo efetiva"},
      {"pICMSEfet", "Alíquota do ICMS efetiva"},
      {"vICMSEfet", "Valor do ICMS efetivo"},
      {"pCredSN", "Alíquota aplicável de cálculo do crédito (Simples Nacional)."},
      {"vCredICMSSN",
       "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)"},
      {"qBCMono", "Quantidade tributada"},
      {"adRemICMS", "Alíquota ad rem do imposto"},
      {"vICMSMono", "Valor do ICMS próprio"},
      {"qBCMonoReten", "Quantidade tributada sujeita a retenção"},
      {"adRemICMSReten", "Alíquota ad rem do imposto com retenção "},
      {"vICMSMonoReten", "Valor do ICMS com retenção"},
      {"pRedAdRem", "Percentual de redução do valor da alíquota adrem do ICMS"},
      {"motRedAdRem", "Motivo da redução do adrem"},
      {"vICMSMonoOp", "Valor do ICMS da operação"},
      {"vICMSMonoDif", "Valor do ICMS diferido"},
      {"qBCMonoRet", "Quantidade tributada retida anteriormente"},
      {"adRemICMSRet", "Alíquota ad rem do imposto retido anteriormente"},
      {"vICMSMonoRet", "Valor do ICMS retido anteriormente"},
  };
  return tabela;
}

// The descriptions of the retained fields inside ICMSST (and the ICMS60 of cstRep60 before
// layout 4.00), which the layout words differently.
const TDescricoes& DescricoesICMSST() {
  // Holds just the four tags whose wording differs. A tag absent here falls back to DescricoesICMS
  // in the lookup.
  static const TDescricoes tabela = {
      {"vBCSTRet", "BC do ICMS ST retido"},
      {"vBCFCPSTRet", "Valor da Base de Cálculo do FCP"},
      {"pFCPSTRet", "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
      {"vFCPSTRet", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
  };
  return tabela;
}

// The part of the element name after "ICMS"; empty for a CST without its own element.
std::string SufixoGrupoICMS(TCSTIcms CST, double versao) {
  // Situations can share an element: 40, 41 and 50 go to ICMS40, and both Part values go to
  // ICMSPart. The CST field is written separately inside the element.
  switch (CST) {
    case TCSTIcms::cst00: return "00";
    case TCSTIcms::cst10: return "10";
    case TCSTIcms::cst20: return "20";
    case TCSTIcms::cst30: return "30";
    case TCSTIcms::cst51: return "51";
    case TCSTIcms::cst60: return "60";
    case TCSTIcms::cst70: return "70";
    case TCSTIcms::cst80: return "80";
    case TCSTIcms::cst81: return "81";
    case TCSTIcms::cst90: return "90";
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50: return "40";
    case TCSTIcms::cstPart10:
    case TCSTIcms::cstPart90: return "Part";
    case TCSTIcms::cstRep41: return "ST";
    // At layout 3.10 this yields ICMS60 and at 4.00 ICMSST, while one branch of GerarGrupoICMS
    // writes the fields in both cases.
    case TCSTIcms::cstRep60: return versao >= 4.00 ? "ST" : "60";
    case TCSTIcms::cst02: return "02";
    case TCSTIcms::cst15: return "15";
    case TCSTIcms::cst53: return "53";
    case TCSTIcms::cst61: return "61";
    default: return "";
  }
}

// A value added here takes the item away from the CSOSN path, so it also needs a suffix in
// SufixoGrupoICMS and a branch in the CST switch.
bool Monofasico(TCSTIcms CST) {
  return CST == TCSTIcms::cst02 || CST == TCSTIcms::cst15 || CST == TCSTIcms::cst53 || CST == TCSTIcms::cst61;
}

// Whether an option that forces fields applies to the document's environment.
bool ForcarGeracao(TForcarGeracaoTag opcao, TZUReTipoAmbiente tpAmb) {
  // The option is matched against the document's own tpAmb, so one configuration can force fields
  // in homologation and leave production notes alone. An option outside the three cases forces
  // nothing.
  switch (opcao) {
    case TForcarGeracaoTag::fgtSempre: return true;
    case TForcarGeracaoTag::fgtSomenteProducao: return tpAmb == TZUReTipoAmbiente::taProducao;
    case TForcarGeracaoTag::fgtSomenteHomologacao: return tpAmb == TZUReTipoAmbiente::taHomologacao;
    default: return false;
  }
}

}  // namespace

// The result is an occurrence, not a flag: GerarGrupoICMS passes it straight to the field writer,
// and also compares it with 0 to decide whether an all-zero retained block is still written.
int TNFeXmlWriter::OcorrenciaRejeicao938() const {
  return ForcarGeracao(Opcoes().ForcarGerarTagRejeicao938, NFe().Ide.tpAmb) ? 1 : 0;
}

// The final-consumer test beats the option: with fgtSempre and another indFinal the result is
// still 0.
int TNFeXmlWriter::OcorrenciaRejeicao906() const {
  if (NFe().Ide.indFinal != TdfeConsumidorFinal::cfConsumidorFinal) return 0;
  return ForcarGeracao(Opcoes().ForcarGerarTagRejeicao906, NFe().Ide.tpAmb) ? 1 : 0;
}

// Index must name an existing item. The caller receives ownership of the ICMS element, and the
// child pointers used in here are raw and belong to it. No path returns null, so an item whose
// amounts are zero still gets its element.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGrupoICMS(int Index) {
  const TICMS& icms = NFe().Det.Items(Index)->Imposto.ICMS;
  const double versao = NFe().infNFe.Versao;
  const bool de400 = versao >= 4.00;
  const bool de310 = versao >= 3.10;

  const int r938 = OcorrenciaRejeicao938();
  const int r906 = OcorrenciaRejeicao906();

  auto grupo = Document().CreateElement("ICMS");
  // An advance payment names the ICMS of the supply to come and no situation of its own.
  if (icms.PrevistoPagtoAntecip) {
    // This path returns before the regime and the CST are looked at, so neither orig nor CST
    // stands beside the forecast amount.
    TZUReXmlNode* previsto = grupo->AppendChild(Document().CreateElement("ICMSPrevistoPagtoAntecip"));
    previsto->AppendChild(AddNode(tcDe2, "NB02", "vICMSPrevisto", 1, 15, 1, icms.vICMSPrevisto,
                                  "Valor do ICMS que incidirá no momento do fornecimento futuro"));
    return grupo;
  }
  // Null until the element's name is known. The lambdas below capture it by reference, so they
  // must not be called before one of the two later AppendChild calls sets it.
  TZUReXmlNode* no = nullptr;
  // Stays null except in the cstRep41 and cstRep60 branch. The lookup reads it at call time, so
  // orig and CST, written before that branch, keep the general wording.
  const TDescricoes* descricoesProprias = nullptr;

  // The description kept in its table, looked up by the tag as it is.
  auto descricao = [&](std::string_view tag) -> std::string_view {
    if (descricoesProprias) {
      auto it = descricoesProprias->find(tag);
      if (it != descricoesProprias->end()) return it->second;
    }
    auto it = DescricoesICMS().find(tag);
    // A tag found in neither table gets an empty description rather than an error, so a new field
    // needs its own entry in a table to carry a text.
    return it != DescricoesICMS().end() ? std::string_view(it->second) : std::string_view();
  };
  auto campo = [&](TZUReTipoCampo tipo, const char* id, const char* tag, int min, int max, int ocorrencias,
                   const Variant& valor) {
    no->AppendChild(AddNode(tipo, id, tag, min, max, ocorrencias, valor, descricao(tag)));
  };
  // Percentages and rates: 4 decimals from layout 3.10 on, 2 before.
  auto pct = [&](const char* id, const char* tag, int ocorrencias, Currency valor) {
    // The maximum size follows the decimals: 18.0000 takes seven characters and 18.00 takes five.
    // Format and size must change together.
    campo(FormatoValor4ou2, id, tag, 1, FpUsar_tcDe4 ? 7 : 5, ocorrencias, valor);
  };
  auto valor = [&](const char* id, const char* tag, int ocorrencias, Currency v) {
    campo(tcDe2, id, tag, 1, 15, ocorrencias, v);
  };

  // Blocks shared by several elements.
  auto blocoFCP = [&](const char* idBase, const char* idAliq, const char* idValor, int ocorrencias) {
    if (!de400 || !AlgumAcimaDeZero({icms.vBCFCP, icms.pFCP, icms.vFCP})) return;
    valor(idBase, "vBCFCP", ocorrencias, icms.vBCFCP);
    pct(idAliq, "pFCP", ocorrencias, icms.pFCP);
    valor(idValor, "vFCP", ocorrencias, icms.vFCP);
  };
  // Has no test of its own: most callers need the block unconditionally, while CSOSN 900 and the
  // CST 90 branch test the amounts first. The flag is true only in the CST 90 branch, where pMVAST
  // keeps 2 decimals whatever the layout.
  auto blocoST = [&](bool pMVASTCom2Decimais) {
    campo(tcStr, "N18", "modBCST", 1, 1, 1, DeterminacaoBaseIcmsSTToStr(icms.modBCST));
    if (pMVASTCom2Decimais) campo(tcDe2, "N19", "pMVAST", 1, 5, 0, icms.pMVAST);
    else pct("N19", "pMVAST", 0, icms.pMVAST);
    pct("N20", "pRedBCST", 0, icms.pRedBCST);
    valor("N21", "vBCST", 1, icms.vBCST);
    pct("N22", "pICMSST", 1, icms.pICMSST);
    valor("N23", "vICMSST", 1, icms.vICMSST);
  };
  // The caller sets the occurrence because CST 90 treats these fields as optional, while the
  // others demand them.
  auto blocoFCPST = [&](int ocorrencias) {
    if (!de400 || !AlgumAcimaDeZero({icms.vBCFCPST, icms.pFCPST, icms.vFCPST})) return;
    valor("N23a", "vBCFCPST", ocorrencias, icms.vBCFCPST);
    pct("N23b", "pFCPST", ocorrencias, icms.pFCPST);
    valor("N23d", "vFCPST", ocorrencias, icms.vFCPST);
  };
  // The amount decides, so a reason without an amount is not written. The layout test for the
  // group is left to the callers, whose thresholds differ: 3.00 for CST 70 and 3.10 for the rest.
  auto blocoDeson = [&](const char* idValor, const char* idMotivo, const char* idDeduz) {
    if (!AcimaDeZero(icms.vICMSDeson)) return;
    valor(idValor, "vICMSDeson", 1, icms.vICMSDeson);
    campo(tcStr, idMotivo, "motDesICMS", 1, 2, 1, MotivoDesoneracaoICMSToStr(icms.motDesICMS));
    if (de400) campo(tcStr, idDeduz, "indDeduzDeson", 1, 1, 0, IndicadorExToStr(icms.indDeduzDeson));
  };
  auto blocoSTDeson = [&]() {
    if (!de400 || !AcimaDeZero(icms.vICMSSTDeson)) return;
    valor("N33a", "vICMSSTDeson", 1, icms.vICMSSTDeson);
    campo(tcStr, "N33b", "motDesICMSST", 1, 2, 1, MotivoDesoneracaoICMSToStr(icms.motDesICMSST));
  };
  // With r938 at 1 the block is written even when its amounts are zero, and vICMSSubstituto
  // becomes a demanded field. With r938 at 0 and vBCSTRet at 100.00 the block opens as well, but
  // vICMSSubstituto is optional.
  auto blocoRet = [&]() {
    if (!AlgumAcimaDeZero({icms.vBCSTRet, icms.pST, icms.vICMSSubstituto, icms.vICMSSTRet}) && r938 == 0) return;
    valor("N26", "vBCSTRet", 1, icms.vBCSTRet);
    if (de400) {
      pct("N26.1", "pST", 1, icms.pST);
      valor("N26b", "vICMSSubstituto", r938, icms.vICMSSubstituto);
    }
    valor("N27", "vICMSSTRet", 1, icms.vICMSSTRet);
  };
  auto blocoFCPSTRet = [&](const char* idBase) {
    if (!de400 || !AlgumAcimaDeZero({icms.vBCFCPSTRet, icms.pFCPSTRet, icms.vFCPSTRet})) return;
    valor(idBase, "vBCFCPSTRet", 1, icms.vBCFCPSTRet);
    pct("N27b", "pFCPSTRet", 1, icms.pFCPSTRet);
    valor("N27d", "vFCPSTRet", 1, icms.vFCPSTRet);
  };
  // The flag lifts the 4.00 requirement for the cstRep41 and cstRep60 branch. After that, an
  // amount above zero or r906 opens the block, so a forced note can carry four zero fields.
  auto blocoEfet = [&](bool todasAsVersoes) {
    if (!todasAsVersoes && !de400) return;
    if (!AlgumAcimaDeZero({icms.pRedBCEfet, icms.vBCEfet, icms.pICMSEfet, icms.vICMSEfet}) && r906 == 0) return;
    pct("N34", "pRedBCEfet", 1, icms.pRedBCEfet);
    valor("N35", "vBCEfet", 1, icms.vBCEfet);
    pct("N36", "pICMSEfet", 1, icms.pICMSEfet);
    valor("N37", "vICMSEfet", 1, icms.vICMSEfet);
  };
  // The decision is the caller's: CSOSN 101 and 201 write the credit even at zero, and CSOSN 900
  // asks for a pCredSN above zero first.
  auto blocoCred = [&]() {
    pct("N29", "pCredSN", 1, icms.pCredSN);
    valor("N30", "vCredICMSSN", 1, icms.vCredICMSSN);
  };
  // Here vBC comes before pRedBC, the reverse of CST 20 and 70, so this block can't replace their
  // field lists without changing the XML order. A rate alone doesn't open it: pICMS 18 with vBC
  // and vICMS at zero writes nothing.
  auto blocoPropria = [&]() {
    if (!AlgumAcimaDeZero({icms.vBC, icms.vICMS})) return;
    campo(tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(icms.modBC));
    valor("N15", "vBC", 1, icms.vBC);
    pct("N14", "pRedBC", 0, icms.pRedBC);
    pct("N16", "pICMS", 1, icms.pICMS);
    valor("N17", "vICMS", 1, icms.vICMS);
  };
  // One of three signs is enough, and the last means that a Part situation qualifies even with
  // UFST and pBCOp empty.
  auto operacaoPropriaComUF = [&](TCSTIcms cstPartilha) {
    return !icms.UFST.empty() || !icms.pBCOp.IsZero() || icms.CST == cstPartilha;
  };

  // The single-phase test must stay in this condition: a simplified-regime issuer with CST 61
  // falls through to the CST switch below. Without it, the item would get an ICMSSN element
  // instead.
  const bool simples = !Monofasico(icms.CST) && (NFe().Emit.CRT == TdfeCRT::crtSimplesNacional ||
                                                  NFe().Emit.CRT == TdfeCRT::crtMEI);
  if (simples) {
    no = grupo->AppendChild(Document().CreateElement("ICMSSN" + CSOSNIcmsToStrGrupo(icms.CSOSN)));
    const bool semOrigemObrigatoria =
        icms.CSOSN == TCSOSNIcms::csosn102 || icms.CSOSN == TCSOSNIcms::csosn103 ||
        icms.CSOSN == TCSOSNIcms::csosn300 || icms.CSOSN == TCSOSNIcms::csosn400 ||
        icms.CSOSN == TCSOSNIcms::csosn900;
    campo(tcStr, "N11", "orig", 1, 1, semOrigemObrigatoria ? 0 : 1, OrigemMercadoriaToStr(icms.orig));
    campo(tcStr, "N12a", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN));
    // CSOSN 102, 103, 300 and 400 have no case of their own, so their element ends with orig and
    // CSOSN.
    switch (icms.CSOSN) {
      case TCSOSNIcms::csosn101: blocoCred(); break;
      case TCSOSNIcms::csosn201:
        blocoST(false);
        blocoFCPST(1);
        blocoCred();
        break;
      case TCSOSNIcms::csosn202:
      case TCSOSNIcms::csosn203:
        blocoST(false);
        blocoFCPST(1);
        break;
      case TCSOSNIcms::csosn500:
        blocoRet();
        blocoFCPSTRet("N27a");
        blocoEfet(false);
        break;
      case TCSOSNIcms::csosn900:
        blocoPropria();
        // A base or a value opens the substitution block. Unlike in the CST 90 branch, pICMSST
        // alone does not.
        if (AlgumAcimaDeZero({icms.vBCST, icms.vICMSST})) blocoST(false);
        blocoFCPST(1);
        if (AcimaDeZero(icms.pCredSN)) blocoCred();
        break;
      default: break;
    }
    return grupo;
  }

  no = grupo->AppendChild(Document().CreateElement("ICMS" + SufixoGrupoICMS(icms.CST, versao)));
  campo(tcStr, "N11", "orig", 1, 1, 1, OrigemMercadoriaToStr(icms.orig));
  campo(tcStr, "N12", "CST", 2, 2, 1, CSTIcmsToStr(icms.CST));

  switch (icms.CST) {
    case TCSTIcms::cst00:
      campo(tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(icms.modBC));
      valor("N15", "vBC", 1, icms.vBC);
      pct("N16", "pICMS", 1, icms.pICMS);
      valor("N17", "vICMS", 1, icms.vICMS);
      // vBCFCP is neither written nor consulted for CST 00. blocoFCP would open on a base alone
      // and write it, so it can't stand in here.
      if (de400 && AlgumAcimaDeZero({icms.pFCP, icms.vFCP})) {
        pct("N17b", "pFCP", 1, icms.pFCP);
        valor("N17c", "vFCP", 1, icms.vFCP);
      }
      break;

    case TCSTIcms::cst10:
    case TCSTIcms::cstPart10: {
      // Computed once and used twice, so pRedBC and the pBCOp and UFST pair depend on the same
      // condition.
      const bool partilha = operacaoPropriaComUF(TCSTIcms::cstPart10);
      campo(tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(icms.modBC));
      valor("N15", "vBC", 1, icms.vBC);
      // Written with 2 decimals in every layout, as the authorisers have always read it.
      if (partilha) campo(tcDe2, "N14", "pRedBC", 1, 5, 0, icms.pRedBC);
      pct("N16", "pICMS", 1, icms.pICMS);
      valor("N17", "vICMS", 1, icms.vICMS);
      blocoFCP("N17a", "N17b", "N17c", 1);
      blocoST(false);
      blocoFCPST(1);
      if (partilha) {
        // pBCOp goes before UFST although its id is the higher one: the sequence of calls sets the
        // order, not the N numbers.
        pct("N25", "pBCOp", 1, icms.pBCOp);
        campo(tcStr, "N24", "UFST", 2, 2, 1, icms.UFST);
      }
      blocoSTDeson();
      break;
    }

    case TCSTIcms::cst20:
      campo(tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(icms.modBC));
      // Demanded here even at zero, because a reduced base defines this situation; CST 10 and 90
      // leave pRedBC optional.
      pct("N14", "pRedBC", 1, icms.pRedBC);
      valor("N15", "vBC", 1, icms.vBC);
      pct("N16", "pICMS", 1, icms.pICMS);
      valor("N17", "vICMS", 1, icms.vICMS);
      blocoFCP("N17a", "N17b", "N17c", 1);
      if (de310) blocoDeson("N27a", "N28", "N28b");
      break;

    case TCSTIcms::cst30:
      blocoST(false);
      blocoFCPST(1);
      if (de310) blocoDeson("N27a", "N28", "N28b");
      break;

    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
      // Before 3.10 the amount travels in vICMS, and that field decides whether the reason is
      // written. From 3.10 on vICMSDeson takes over and vICMS is no longer written.
      if (!de310) {
        valor("N17", "vICMS", 0, icms.vICMS);
        if (AcimaDeZero(icms.vICMS))
          campo(tcStr, "N28", "motDesICMS", 1, 1, 0, MotivoDesoneracaoICMSToStr(icms.motDesICMS));
      } else {
        blocoDeson("N13a", "N13b", "N13c");
      }
      break;

    case TCSTIcms::cst51: {
      // Paraná and Rio de Janeiro demand the deferral fields even when they are zero.
      const int ocorrencia51 = (NFe().Ide.cUF == 33 || NFe().Ide.cUF == 41) ? 1 : 0;
      // dbiNenhum has no mode to write, so modBC is left out even in the two states where
      // ocorrencia51 is 1.
      if (icms.modBC != TdfeDeterminacaoBaseIcms::dbiNenhum)
        campo(tcStr, "N13", "modBC", 1, 1, ocorrencia51, DeterminacaoBaseIcmsToStr(icms.modBC));
      pct("N14", "pRedBC", ocorrencia51, icms.pRedBC);
      campo(tcStr, "N14a", "cBenefRBC", 8, 10, 0, icms.cBenefRBC);
      valor("N15", "vBC", ocorrencia51, icms.vBC);
      pct("N16", "pICMS", ocorrencia51, icms.pICMS);
      // These four are copied as held. For a base of 1000.00 at 18% with half deferred, the model
      // must already bring vICMSOp 180.00, pDif 50, vICMSDif 90.00 and vICMS 90.00.
      valor("N16a", "vICMSOp", ocorrencia51, icms.vICMSOp);
      pct("N16b", "pDif", ocorrencia51, icms.pDif);
      valor("N16c", "vICMSDif", ocorrencia51, icms.vICMSDif);
      valor("N17", "vICMS", ocorrencia51, icms.vICMS);
      blocoFCP("N17a", "N17b", "N17c", 1);
      // Opens on its own amounts, independently of blocoFCP above. vFCPEfet can open the group,
      // yet it is the one optional field in it.
      if (de400 && AlgumAcimaDeZero({icms.pFCPDif, icms.vFCPDif, icms.vFCPEfet})) {
        pct("N17d", "pFCPDif", 1, icms.pFCPDif);
        valor("N17e", "vFCPDif", 1, icms.vFCPDif);
        valor("N17f", "vFCPEfet", 0, icms.vFCPEfet);
      }
      break;
    }

    case TCSTIcms::cst60:
      // Below 2.00 the amounts come from vBCST and vICMSST, and the Ret fields of the model are
      // not read.
      if (versao >= 2.00) {
        blocoRet();
        blocoFCPSTRet("N23a");
        blocoEfet(false);
      } else {
        valor("N21", "vBCST", 1, icms.vBCST);
        valor("N23", "vICMSST", 1, icms.vICMSST);
      }
      break;

    case TCSTIcms::cst70:
      campo(tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(icms.modBC));
      pct("N14", "pRedBC", 1, icms.pRedBC);
      valor("N15", "vBC", 1, icms.vBC);
      pct("N16", "pICMS", 1, icms.pICMS);
      valor("N17", "vICMS", 1, icms.vICMS);
      blocoFCP("N23a", "N23b", "N23d", 1);
      blocoST(false);
      blocoFCPST(1);
      if (versao >= 3.00) blocoDeson("N27a", "N28", "N28b");
      blocoSTDeson();
      break;

    case TCSTIcms::cst90:
    case TCSTIcms::cstPart90: {
      // Keeps the fund and relief blocks out of ICMSPart: cstPart90 can get just the own
      // operation, the substitution and the pBCOp and UFST pair.
      const bool cst90 = icms.CST == TCSTIcms::cst90;
      blocoPropria();
      if (cst90) blocoFCP("N17a", "N17b", "N17c", 0);
      if (AlgumAcimaDeZero({icms.vBCST, icms.vICMSST, icms.pICMSST})) blocoST(true);
      if (cst90) blocoFCPST(0);
      if (cst90 && de310) blocoDeson("N27a", "N28", "N28b");
      if (operacaoPropriaComUF(TCSTIcms::cstPart90)) {
        pct("N25", "pBCOp", 1, icms.pBCOp);
        campo(tcStr, "N24", "UFST", 2, 2, 1, icms.UFST);
      }
      if (cst90) blocoSTDeson();
      break;
    }

    case TCSTIcms::cstRep41:
    case TCSTIcms::cstRep60:
      descricoesProprias = &DescricoesICMSST();
      // blocoRet doesn't fit here: vBCSTRet and vICMSSTRet are demanded even when everything is
      // zero, and pST is optional unless r938 is 1.
      valor("N26", "vBCSTRet", 1, icms.vBCSTRet);
      if (de400) {
        pct("N26a", "pST", r938, icms.pST);
        valor("N26b", "vICMSSubstituto", r938, icms.vICMSSubstituto);
      }
      valor("N27", "vICMSSTRet", 1, icms.vICMSSTRet);
      // Unlike blocoFCPSTRet, this has no layout test and its fields are optional, though one
      // amount above zero is still needed to open it.
      if (AlgumAcimaDeZero({icms.vBCFCPSTRet, icms.pFCPSTRet, icms.vFCPSTRet})) {
        valor("N27a", "vBCFCPSTRet", 0, icms.vBCFCPSTRet);
        pct("N27b", "pFCPSTRet", 0, icms.pFCPSTRet);
        valor("N27c", "vFCPSTRet", 0, icms.vFCPSTRet);
      }
      valor("N31", "vBCSTDest", 1, icms.vBCSTDest);
      valor("N32", "vICMSSTDest", 1, icms.vICMSSTDest);
      blocoEfet(true);
      break;

    case TCSTIcms::cst02:
      // The tax is a fixed amount per unit: 1000 units at 1.5000 make 1500.00, which the model
      // must already hold in vICMSMono.
      campo(tcDe4, "N15", "qBCMono", 1, 15, 1, icms.qBCMono);
      campo(tcDe4, "N15", "adRemICMS", 1, 7, 1, icms.adRemICMS);
      valor("N17", "vICMSMono", 1, icms.vICMSMono);
      break;

    case TCSTIcms::cst15:
      campo(tcDe4, "N15", "qBCMono", 1, 15, 1, icms.qBCMono);
      campo(tcDe4, "N15", "adRemICMS", 1, 7, 1, icms.adRemICMS);
      valor("N17", "vICMSMono", 1, icms.vICMSMono);
      campo(tcDe4, "N15", "qBCMonoReten", 1, 15, 1, icms.qBCMonoReten);
      campo(tcDe4, "N15", "adRemICMSReten", 1, 7, 1, icms.adRemICMSReten);
      valor("N17", "vICMSMonoReten", 1, icms.vICMSMonoReten);
      if (!icms.qBCMono.IsZero()) {
        campo(tcDe2, "N15", "pRedAdRem", 1, 5, 1, icms.pRedAdRem);
        campo(tcStr, "N33b", "motRedAdRem", 1, 1, 1, MotRedAdRemToStr(icms.motRedAdRem));
      }
      break;

    case TCSTIcms::cst53:
      // Under deferral only the quantity is demanded. pDif has 4 decimals in every layout here,
      // since it doesn't go through pct as in CST 51.
      campo(tcDe4, "N15", "qBCMono", 1, 15, 1, icms.qBCMono);
      campo(tcDe4, "N15", "adRemICMS", 1, 7, 0, icms.adRemICMS);
      valor("N15", "vICMSMonoOp", 0, icms.vICMSMonoOp);
      campo(tcDe4, "N15", "pDif", 1, 7, 0, icms.pDif);
      valor("N43", "vICMSMonoDif", 0, icms.vICMSMonoDif);
      valor("N39", "vICMSMono", 0, icms.vICMSMono);
      break;

    case TCSTIcms::cst61:
      // The tax was retained earlier in the chain, so the retained quantity, rate and value are
      // the whole content and qBCMono is not read.
      campo(tcDe4, "N15", "qBCMonoRet", 1, 15, 1, icms.qBCMonoRet);
      campo(tcDe4, "N15", "adRemICMSRet", 1, 7, 1, icms.adRemICMSRet);
      valor("N17", "vICMSMonoRet", 1, icms.vICMSMonoRet);
      break;

    default: break;
  }
  return grupo;
}

}  // namespace tarvo::nfe
