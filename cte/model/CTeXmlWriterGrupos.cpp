// Complement, annulment, GTV-e, simplified CT-e items, billing and substitution groups of the
// CT-e writer.

#include "cte/model/CTeXmlWriter.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo::cte {

namespace {

using T = TZUReTipoCampo;
using TNoXml = TCTeXmlWriter::TNoXml;
using TNosXml = TCTeXmlWriter::TNosXml;

}  // namespace

// Masks, blanks and prefixes such as the "CTe" of an Id drop out, because only the digits go into
// the node. A key that fails the check is still returned in its element: the failure adds an alert
// and leaves the decision to the caller of the writer.
TNoXml TCTeXmlWriter::GerarChave(const std::string& ID, const std::string& TAG, const std::string& Chave,
                                 const std::string& Descricao, const std::string& DescricaoAlerta) {
  const std::string digitos = OnlyNumbers(Chave);
  TNoXml no = AddNode(T::tcEsp, ID, TAG, 44, 44, 1, digitos, Descricao);
  // An empty key skips the check, so a missing one is left to the handling AddNode gives a
  // required field (occurrence 1) and is not also told as an invalid key.
  if (!digitos.empty() && !ValidarChave(digitos))
    wAlerta(ID, TAG, DescricaoAlerta.empty() ? Descricao : DescricaoAlerta, MsgConteudoInvalido);
  return no;
}

// Returns nullptr unless tpCTe is a complement, whatever infCteComp holds. The layout version
// decides only the tag here; choosing between this routine and GerarInfCTeComp10 is up to the
// caller.
TNoXml TCTeXmlWriter::GerarInfCTeComp() {
  if (FCTe->ide.tpCTe != TcteTipoCTe::tcComplemento) return nullptr;
  TNoXml no = CreateElement("infCteComp");
  // Layout 2.00 calls the key "chave" and later ones "chCTe"; with the wrong tag the document
  // would not match its layout. The key comes from infCteComp, not from the infCteComp10 list.
  Anexar(*no, GerarChave("#411", APartirDe300() ? "chCTe" : "chave", FCTe->infCteComp.chave, "Chave do DFe"));
  return no;
}

// Gives an empty vector when the document is not a complement, and also when it is one but the
// list has no items.
TNosXml TCTeXmlWriter::GerarInfCTeComp10() {
  TNosXml nos;
  if (FCTe->ide.tpCTe != TcteTipoCTe::tcComplemento) return nos;
  const TInfCteCompCollection& lista = FCTe->infCteComp10;
  for (int i = 0; i < lista.Count(); ++i) {
    TNoXml no = CreateElement("infCteComp");
    Anexar(*no, GerarChave("#383", "chCTe", lista.Items(i)->chCTe, "Chave do DFe"));
    nos.push_back(std::move(no));
  }
  // The limit is checked after the loop and cuts nothing: with 11 items, 11 elements are returned
  // and the count 11 is compared with 10.
  AlertaLimite(lista.Count(), 10, "#382", "infCteComp", "");
  return nos;
}

// Same pattern as the complement: the document type alone decides whether the group exists. Both
// fields are required, so an annulment with an unfilled infCteAnu still gets the element.
TNoXml TCTeXmlWriter::GerarInfCTeAnu() {
  if (FCTe->ide.tpCTe != TcteTipoCTe::tcAnulacao) return nullptr;
  const TInfCteAnu& a = FCTe->infCteAnu;
  TNoXml no = CreateElement("infCteAnu");
  // The layout names the key chCte, with a lower-case "e".
  Anexar(*no, GerarChave("#413", "chCte", a.chCTe, "Chave do DFe"));
  Anexar(*no, AddNode(T::tcDat, "#414", "dEmi", 10, 10, 1, Variant::FromDateTime(a.dEmi), "Data de emissão"));
  return no;
}

// Tests neither the model nor the document type and always returns an element, so the caller must
// decide when a document has this group. The three parts are appended in the order the layout
// expects, with qCarga between the two lists; XML sequences are order-sensitive, so keep it.
TNoXml TCTeXmlWriter::GerarDetGTV() {
  const TdetGTV& d = FCTe->detGTV;
  TNoXml no = CreateElement("detGTV");
  Anexar(*no, GerarInfEspecie());
  Anexar(*no, AddNode(T::tcDe4, "#143", "qCarga", 1, 15, 1, d.qCarga, "Quantidade de volumes"));
  Anexar(*no, GerarInfVeiculo());
  return no;
}

// One element per item in list order, with nothing filtered: the three required fields are
// requested even for an item left at its defaults.
TNosXml TCTeXmlWriter::GerarInfEspecie() {
  const TinfEspecieCollection& lista = FCTe->detGTV.infEspecie;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TinfEspecieCollectionItem& item = *lista.Items(i);
    TNoXml no = CreateElement("infEspecie");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#139", "tpEspecie", 1, 1, 1, EspecieToStr(item.tpEspecie), "Tipo de Espécie"));
    Anexar(e, AddNode(T::tcDe2, "#140", "vEspecie", 1, 15, 1, item.vEspecie, "Valor em Espécie"));
    Anexar(e, AddNode(T::tcStr, "#141", "tpNumerario", 1, 1, 1, TpNumerarioToStr(item.tpNumerario),
                      "Tipo de Numerário"));
    // Occurrence 0 makes the name optional, so an empty one adds no element; it depends on the
    // text alone, not on tpNumerario.
    Anexar(e, AddNode(T::tcStr, "#142", "xMoedaEstr", 2, 60, 0, item.xMoedaEstr, "Nome da Moeda Estrangeira"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 999, "#138", "infEspecie", "");
  return nos;
}

TNosXml TCTeXmlWriter::GerarInfVeiculo() {
  const TinfVeiculoCollection& lista = FCTe->detGTV.infVeiculo;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TinfVeiculoCollectionItem& item = *lista.Items(i);
    TNoXml no = CreateElement("infVeiculo");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#145", "placa", 1, 7, 1, item.placa, "Placa do Veículo"));
    Anexar(e, AddNode(T::tcStr, "#146", "UF", 2, 2, 0, item.UF, "Sigla da UF"));
    // Written straight from the model as an optional text. GerarRNTRC would not fit here, since it
    // always writes its field and this one may be absent.
    Anexar(e, AddNode(T::tcStr, "#147", "RNTRC", 8, 8, 0, item.RNTRC,
                      "Registro Nacional de Transportadores Rodoviários de Carga"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 999, "#148", "infVeiculo", "");
  return nos;
}

// ---------------------------------------------------------------------------------------------
// Items of the simplified CT-e

TNosXml TCTeXmlWriter::GerarDet() {
  const TdetCollection& lista = FCTe->det;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TdetCollectionItem& d = *lista.Items(i);
    TNoXml no = CreateElement("det");
    // The number is the position in the list, counted from 1: the first item (i = 0) gets "1".
    // Reordering or removing items in the model therefore renumbers the ones after them.
    no->SetAttribute("nItem", std::to_string(i + 1));
    TZUReXmlNode& e = *no;
    const char* descricaoMun = "Código do Município onde o CT-e está sendo emitido";
    Anexar(e, AddNode(T::tcInt, "#027", "cMunIni", 7, 7, 1, d.cMunIni, descricaoMun));
    // The code has already been appended when it is checked, so an invalid one stays in the
    // document and only adds an alert. No AjustarLocalidade call precedes it: codes and names of
    // the items are written as the model holds them.
    if (!ValidarMunicipio(d.cMunIni)) wAlerta("#027", "cMunIni", descricaoMun, MsgConteudoInvalido);
    Anexar(e, AddNode(T::tcStr, "#028", "xMunIni", 2, 60, 1, d.xMunIni, "Nome do município"));
    Anexar(e, AddNode(T::tcInt, "#030", "cMunFim", 7, 7, 1, d.cMunFim, descricaoMun));
    if (!ValidarMunicipio(d.cMunFim)) wAlerta("#030", "cMunFim", descricaoMun, MsgConteudoInvalido);
    Anexar(e, AddNode(T::tcStr, "#031", "xMunFim", 2, 60, 1, d.xMunFim, "Nome do município"));
    Anexar(e, AddNode(T::tcDe2, "#209", "vPrest", 1, 15, 1, d.vPrest, "Valor total da prestação do serviço"));
    // The one optional amount of the item: a zero is normally left out, while vPrest and vRec are
    // required and are written even at zero.
    Anexar(e, AddNode(T::tcDe2, "#209a", "vPrestLiq", 1, 15, 0, d.vPrestLiq, "Valor Líquido da Prestação sem tributos"));
    Anexar(e, AddNode(T::tcDe2, "#210", "vRec", 1, 15, 1, d.vRec, "Valor a Receber"));
    // The next four calls reuse group writers that may give nullptr or an empty list; Anexar skips
    // those, so no test is needed here. Their order is the order of the elements in det.
    Anexar(e, GerarComp(d.Comp));
    Anexar(e, GerarIBSCBS(d.IBSCBS));
    Anexar(e, GerarInfNFe(d.infNFe));
    Anexar(e, GerarInfDocAnt(d.infdocAnt));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 999, "#148", "det", "");
  return nos;
}

// Called once per det item with that item's own list, so the limit below counts the previous
// documents of one item, not those of the whole document.
TNosXml TCTeXmlWriter::GerarInfDocAnt(const TinfDocAntCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TinfDocAntCollectionItem& d = *Lista.Items(i);
    TNoXml no = CreateElement("infDocAnt");
    TZUReXmlNode& e = *no;
    // Two descriptions are passed: the short one goes with the node, the longer one with the alert
    // of a key that fails its check.
    Anexar(e, GerarChave("#298", "chCTe", d.chCTe, "Chave do DFe", "Chave de acesso do CT-e referenciado"));
    Anexar(e, AddNode(T::tcStr, "#349", "tpPrest", 1, 1, 1, TpPrestToStr(d.tpPrest), "Tipo de Prestação"));
    Anexar(e, GerarInfNFeTranspParcial(d.infNFeTranspParcial));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 990, "#345", "infDocAnt", "Documentos anteriores");
  return nos;
}

// Runs for each previous document, so the limit of 999 applies to the keys under one infDocAnt.
// Two previous documents with 600 keys each stay within it.
TNosXml TCTeXmlWriter::GerarInfNFeTranspParcial(const TinfNFeTranspParcialCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    TNoXml no = CreateElement("infNFeTranspParcial");
    Anexar(*no, GerarChave("#298", "chNFe", Lista.Items(i)->chNFe, "Chave de acesso das NF-e referenciadas"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 999, "#351", "infNFeTranspParcial", "Documentos de transporte anterior");
  return nos;
}

// ---------------------------------------------------------------------------------------------
// Billing and substitution

namespace {

// Decides for both GerarCobr and GerarFat whether there is an invoice, which keeps the two in
// step. One filled field is enough: a vDesc of 0.01 alone counts, while an nFat of blanks with
// zero amounts does not.
bool ComFatura(const TFat& f) {
  const Currency zero;
  return !Trim(f.nFat).empty() || f.vOrig > zero || f.vDesc > zero || f.vLiq > zero;
}

}  // namespace

TNoXml TCTeXmlWriter::GerarCobr(const TCobr& Cobr) {
  // Either part justifies the group. With two dup items and no invoice, GerarFat returns nullptr,
  // Anexar ignores it, and cobr holds just the two dup elements. Without this test a document with
  // no billing would get an empty cobr.
  if (!ComFatura(Cobr.fat) && Cobr.dup.Count() == 0) return nullptr;
  TNoXml no = CreateElement("cobr");
  Anexar(*no, GerarFat(Cobr.fat));
  Anexar(*no, GerarDup(Cobr.dup));
  return no;
}

// Every field is optional, so the group holds only what is filled: an invoice with a number and
// zero amounts normally gives nFat alone. The test at the top keeps an empty fat from being
// written.
TNoXml TCTeXmlWriter::GerarFat(const TFat& Fat) {
  if (!ComFatura(Fat)) return nullptr;
  TNoXml no = CreateElement("fat");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#386", "nFat", 1, 60, 0, Fat.nFat, "Número da fatura"));
  Anexar(e, AddNode(T::tcDe2, "#387", "vOrig", 1, 15, 0, Fat.vOrig, "Valor Original da Fatura"));
  Anexar(e, AddNode(T::tcDe2, "#388", "vDesc", 1, 15, 0, Fat.vDesc, "Valor do desconto"));
  Anexar(e, AddNode(T::tcDe2, "#389", "vLiq", 1, 15, 0, Fat.vLiq, "Valor Líquido da Fatura"));
  return no;
}

// Every item becomes a dup in list order, and no limit is checked for this list.
TNosXml TCTeXmlWriter::GerarDup(const TDupCollection& Dup) {
  TNosXml nos;
  for (int i = 0; i < Dup.Count(); ++i) {
    const TDupCollectionItem& d = *Dup.Items(i);
    TNoXml no = CreateElement("dup");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#391", "nDup", 1, 60, 0, d.nDup, "Número da duplicata"));
    Anexar(e, AddNode(T::tcDat, "#392", "dVenc", 10, 10, 0, Variant::FromDateTime(d.dVenc), "Data de vencimento"));
    Anexar(e, AddNode(T::tcDe2, "#393", "vDup", 1, 15, 0, d.vDup, "Valor da duplicata"));
    nos.push_back(std::move(no));
  }
  return nos;
}

TNoXml TCTeXmlWriter::GerarInfCteSub(const TInfCteSub& InfCteSub) {
  const TcteTipoCTe tipo = FCTe->ide.tpCTe;
  if (tipo != TcteTipoCTe::tcSubstituto && tipo != TcteTipoCTe::tcSubstCTeSimpl) {
    // Data filled in for a document of another type would otherwise vanish without notice.
    // Comparing with a default-constructed object keeps the alert away from documents where nobody
    // touched the group.
    if (!(InfCteSub == TInfCteSub{}))
      wAlerta("#394", "infCteSub", "Informações do CT-e de substituição",
              "Grupo infCteSub preenchido não gerado: o documento não é de substituição");
    return nullptr;
  }
  TNoXml no = CreateElement("infCteSub");
  TZUReXmlNode& e = *no;
  Anexar(e, GerarChave("#395", "chCte", InfCteSub.chCte, "Chave do DFe"));
  // Only the older layouts name the taker's document or the annulment CT-e.
  if (VersaoDF == TVersaoCTe::ve300) {
    // In 3.00 the annulment key wins: when refCteAnu is filled, tomaICMS is not written even if it
    // holds data. The key stands directly under infCteSub.
    if (Trim(InfCteSub.refCteAnu).empty())
      Anexar(e, GerarTomaICMS(InfCteSub.tomaICMS));
    else
      Anexar(e, GerarChave("#372", "refCteAnu", InfCteSub.refCteAnu, "Chave do DFe"));
  } else if (VersaoDF == TVersaoCTe::ve200) {
    // Layout 2.00 reads the annulment key from tomaNaoICMS.refCteAnu, not from the refCteAnu used
    // for 3.00, and wraps it in its own group. Layout 4.00 enters neither branch and writes no
    // taker group.
    if (Trim(InfCteSub.tomaNaoICMS.refCteAnu).empty())
      Anexar(e, GerarTomaICMS(InfCteSub.tomaICMS));
    else
      Anexar(e, GerarTomaNaoICMS(InfCteSub.tomaNaoICMS));
  }
  // Only a "yes" is written; any other value leaves the element out, and in 2.00 it is left out
  // even for a "yes".
  if (APartirDe300() && InfCteSub.indAlteraToma == TIndicador::tiSim)
    Anexar(e, AddNode(T::tcStr, "#385", "indAlteraToma", 1, 1, 0, IndicadorToStr(InfCteSub.indAlteraToma),
                      "Indicador de alteração de Tomador"));
  return no;
}

// Writes exactly one reference, by precedence: refNFe, then refNF, then refCte. With refNFe and
// refCte both filled, only refNFe appears. refNF is recognised by its CNPJCPF alone, and refCte is
// the fallback, requested as a required key even when all three are empty.
TNoXml TCTeXmlWriter::GerarTomaICMS(const TTomaICMS& TomaICMS) {
  TNoXml no = CreateElement("tomaICMS");
  if (!Trim(TomaICMS.refNFe).empty()) {
    Anexar(*no,
           GerarChave("#397", "refNFe", TomaICMS.refNFe, "Chave do DFe", "Chave de acesso das NF-e referenciadas"));
  } else if (!Trim(TomaICMS.refNF.CNPJCPF).empty()) {
    Anexar(*no, GerarRefNF(TomaICMS.refNF));
  } else {
    Anexar(*no, GerarChave("#407", "refCte", TomaICMS.refCte, "Chave do DFe"));
  }
  return no;
}

TNoXml TCTeXmlWriter::GerarRefNF(const TRefNF& RefNF) {
  TNoXml no = CreateElement("refNF");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJCPF("#399", "#400", RefNF.CNPJCPF, true, true));
  Anexar(e, AddNode(T::tcStr, "#401", "mod", 2, 2, 1, RefNF.modelo, "Modelo do Documento Fiscal"));
  Anexar(e, AddNode(T::tcInt, "#402", "serie", 1, 3, 1, RefNF.serie, "Série do Documento Fiscal"));
  // Unlike serie, subserie is optional: with both at zero, serie is written as 0 and subserie is
  // normally left out.
  Anexar(e, AddNode(T::tcInt, "#403", "subserie", 1, 3, 0, RefNF.subserie, "Série do Documento Fiscal"));
  Anexar(e, AddNode(T::tcInt, "#404", "nro", 1, 6, 1, RefNF.nro, "Numero do Documento Fiscal"));
  Anexar(e, AddNode(T::tcDe2, "#405", "valor", 1, 15, 1, RefNF.valor, "Valor do documento"));
  Anexar(e, AddNode(T::tcDat, "#406", "dEmi", 10, 10, 1, Variant::FromDateTime(RefNF.dEmi), "Data de emissão"));
  return no;
}

// Reached only from the 2.00 branch of GerarInfCteSub, after it has found refCteAnu not blank; the
// routine itself does not test for that and would build the group regardless.
TNoXml TCTeXmlWriter::GerarTomaNaoICMS(const TTomaNaoICMS& TomaNaoICMS) {
  TNoXml no = CreateElement("tomaNaoICMS");
  Anexar(*no, GerarChave("#409", "refCteAnu", TomaNaoICMS.refCteAnu, "Chave do DFe"));
  return no;
}

}  // namespace tarvo::cte
