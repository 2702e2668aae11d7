/*
 * Builds the strings and amounts that a DANFE prints from one note, shaped by the option fields of
 * the object, and works out the folder for its PDF. The item text is a chain of description,
 * additional information and order number, where the later two bring their own leading separator
 * or are empty. Blocks of observations and referenced processes end with the break text, so a
 * caller can join them directly. Item lookups share one range check, so a bad index gives empty
 * text or zero. Print entry points raise until overridden, and the cancelled variant runs through
 * the virtual ImprimirDANFE.
 */
#include "printouts/nfe/ZUReDFeDANFeReport.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "nfe/model/DescricaoNFe.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/base/TextoNumero.h"

namespace tarvo::printouts {

using nfe::TNFe;

const nfe::TDetCollectionItem* ItemDaNota(const TNFe& ANFe, int i) {
  return i >= 0 && i < ANFe.Det.Count() ? ANFe.Det.Items(i) : nullptr;
}

namespace {

// Every occurrence of `de`, compared without regard to case, replaced.
std::string TrocarTodos(const std::string& s, const std::string& de, const std::string& para) {
  // With an empty line-break setting there is nothing to search for, so the text goes back
  // unchanged.
  if (de.empty()) return s;
  return StringReplace(s, de, para, true, true);
}

}  // namespace

// ClassName is virtual, so the message names the concrete print-out that lacks the operation, not
// this base.
void TZUReDFeDANFeReport::NaoImplementado(const char* operacao) const {
  throw nfe::ERAVuZEvException(std::string(operacao) + " não implementado em: " + ClassName());
}

void TZUReDFeDANFeReport::ImprimirDANFE(const TNFe*) { NaoImplementado("ImprimirDANFE"); }
// The override of ImprimirDANFE reads Cancelada while it runs, so the flag must be set before the
// call. It is cleared on both exits, because a flag left on would mark the next note as cancelled
// too; it ends false whatever it held before.
void TZUReDFeDANFeReport::ImprimirDANFECancelado(const TNFe* ANFe) {
  Cancelada = true;
  try {
    ImprimirDANFE(ANFe);
  } catch (...) {
    Cancelada = false;
    throw;
  }
  Cancelada = false;
}
void TZUReDFeDANFeReport::ImprimirDANFEResumido(const TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
void TZUReDFeDANFeReport::ImprimirDANFEPDF(const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TZUReDFeDANFeReport::ImprimirDANFEPDF(std::string&, const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TZUReDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TZUReDFeDANFeReport::ImprimirDANFEResumidoPDF(std::string&, const TNFe*) {
  NaoImplementado("ImprimirDANFEResumidoPDF");
}
void TZUReDFeDANFeReport::ImprimirEVENTO(const TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TZUReDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TZUReDFeDANFeReport::ImprimirEVENTOPDF(std::string&, const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TZUReDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TZUReDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }
void TZUReDFeDANFeReport::ImprimirINUTILIZACAOPDF(std::string&, const TNFe*) {
  NaoImplementado("ImprimirINUTILIZACAOPDF");
}
void TZUReDFeDANFeReport::ImprimirCupomVerde(const std::string&, const std::string&, const TNFe*) {
  NaoImplementado("ImprimirCupomVerde");
}

std::string TZUReDFeDANFeReport::SeparadorDetalhamentos() const { return QuebraLinhaEmDetalhamentos ? "\r\n" : " - "; }

std::string TZUReDFeDANFeReport::CaractereQuebraDeLinha() const {
  if (RAVuZEv()) return RAVuZEv()->Configuracoes().WebServices().QuebradeLinha();
  return "|";
}

// "SEM GTIN" is the literal an NF-e carries for a product without a barcode, so it counts as no
// EAN and the product code is printed instead.
std::string TZUReDFeDANFeReport::ManterCodigo(const std::string& scEAN, const std::string& scProd) const {
  std::string ean = Trim(scEAN);
  if (ImprimeCodigoEan && !ean.empty() && ean != "SEM GTIN") return ean;
  return Trim(scProd);
}

std::string TZUReDFeDANFeReport::ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const {
  return ImprimeNomeFantasia && !sXFant.empty() ? sXFant : sXNome;
}

// The taxable unit goes on a second line only when filled: "CX" and "UN" give "CX", CR LF, "UN".
// The quantity and unit price builders stack their values in the same order, which keeps the lines
// of one item aligned across columns.
std::string TZUReDFeDANFeReport::ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const {
  std::string r = Trim(sUCom);
  if (!Trim(sUTrib).empty()) r += "\r\n" + Trim(sUTrib);
  return r;
}

std::string TZUReDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib) const {
  std::string r = FormatarQuantidade(dQCom, true);
  if (dQTrib > 0) r += "\r\n" + FormatarQuantidade(dQTrib, true);
  return r;
}

std::string TZUReDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib) const {
  std::string r = FormatarValorUnitario(dVCom);
  if (dVTrib > 0) r += "\r\n" + FormatarValorUnitario(dVTrib);
  return r;
}

std::string TZUReDFeDANFeReport::ManterInfAdFisco(const TNFe& ANFe) const {
  std::string r = ANFe.InfAdic.infAdFisco;
  // A closing CR LF is dropped first, otherwise it would stand next to the break text added below
  // and leave an empty line.
  if (EndsStr("\r\n", r)) r.resize(r.size() - 2);
  const auto& a = ANFe.InfAdic;
  // The break is added only when another block follows and the text does not already end with it.
  // With "|" as break, "abc" followed by a filled infCpl becomes "abc|"; alone it stays "abc".
  bool temMais = !a.infCpl.empty() || a.obsFisco.Count() > 0 || a.procRef.Count() > 0 || a.obsCont.Count() > 0;
  std::string brk = CaractereQuebraDeLinha();
  if (!r.empty() && temMais && !EndsStr(brk, r)) r += brk;
  return r;
}

// The leading space lets the result be appended straight after other text. The length test counts
// raw characters, so the number must come without punctuation: 14 characters are labelled CNPJ,
// any other length CPF.
std::string TZUReDFeDANFeReport::TrataDocumento(const std::string& sCNPJCPF) const {
  if (sCNPJCPF.empty()) return {};
  return (sCNPJCPF.size() == 14 ? " CNPJ: " : " CPF: ") + FormatarCNPJouCPF(sCNPJCPF);
}

// Only infDescricao puts this text into the description; the other modes give nothing here. With
// "|" as break and " - " as separator, "a|b" becomes " - a - b", ready to follow the product name.
std::string TZUReDFeDANFeReport::ManterinfAdProd(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || !it) return {};
  std::string r = TrocarTodos(Trim(it->infAdProd), CaractereQuebraDeLinha(), SeparadorDetalhamentos());
  if (!r.empty()) r = SeparadorDetalhamentos() + r;
  return r;
}

std::string TZUReDFeDANFeReport::ManterXPedNItemPed(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  if (!ImprimeXPedNItemPed || !it || (it->Prod.xPed.empty() && it->Prod.nItemPed.empty())) return {};
  // The leading ";" is a placeholder that the next line turns into the separator. With " - ",
  // order 12 and item 3 give " - N.Pedido = 12  N.Item = 3".
  std::string r = ";N.Pedido = " + it->Prod.xPed + "  " + "N.Item = " + it->Prod.nItemPed;
  return StringReplace(r, ";", SeparadorDetalhamentos());
}

std::string TZUReDFeDANFeReport::ManterXProd(const TNFe& aNFE, int inItem) const {
  const auto* it = ItemDaNota(aNFE, inItem);
  if (!it) return {};
  return it->Prod.xProd + ManterinfAdProd(aNFE, inItem) + ManterXPedNItemPed(aNFE, inItem);
}

std::string TZUReDFeDANFeReport::ManterInfCompl(const TNFe& ANFe) const { return ANFe.InfAdic.infCpl; }

namespace {

// Joins "field: text" pairs with the break text between them and a break plus a space at the end,
// so the next block starts on its own line. Two entries with "|" give "A: 1|B: 2| "; an empty list
// gives an empty string, without a stray break.
template <class Lista>
std::string Observacoes(const Lista& lista, const std::string& brk) {
  if (lista.Count() == 0) return {};
  std::string r;
  for (int i = 0; i < lista.Count(); ++i) {
    if (i > 0) r += brk;
    r += lista.Items(i)->xCampo + ": " + lista.Items(i)->xTexto;
  }
  return r + brk + " ";
}

}  // namespace

std::string TZUReDFeDANFeReport::ManterInfContr(const TNFe& ANFe) const {
  return ImprimeInfContr ? Observacoes(ANFe.InfAdic.obsCont, CaractereQuebraDeLinha()) : std::string();
}

std::string TZUReDFeDANFeReport::ManterObsFisco(const TNFe& ANFe) const {
  return Observacoes(ANFe.InfAdic.obsFisco, CaractereQuebraDeLinha());
}

std::string TZUReDFeDANFeReport::ManterProcreferenciado(const TNFe& ANFe) const {
  const auto& procs = ANFe.InfAdic.procRef;
  if (procs.Count() == 0) return {};
  std::string brk = CaractereQuebraDeLinha(), r;
  for (int i = 0; i < procs.Count(); ++i) {
    if (i > 0) r += brk;
    r += "PROCESSO OU ATO CONCESSÓRIO Nº: " + procs.Items(i)->nProc +
         " - ORIGEM: " + nfe::IndicadorProcessoToDescricao(procs.Items(i)->indProc);
  }
  return r + brk + " ";
}

// With ImprimeTotalLiquido the discount is taken off before formatting: 100 with a discount of 10
// prints as 90, otherwise as 100.
std::string TZUReDFeDANFeReport::ManterVprod(double dVProd, double dvDesc) const {
  return FormatarNumeroBR(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd, ",0.00");
}

// Simples Nacional issuers print the CSOSN, the other regimes the CST. CSTs 02, 15, 53 and 61, the
// single-stage taxation of fuels, print as CST under every regime, so they are tested apart from
// the CRT.
std::string TZUReDFeDANFeReport::ManterCst(nfe::TdfeCRT dCRT, TCSOSNIcms dCSOSN, TCSTIcms dCST) const {
  bool normal = dCRT == nfe::TdfeCRT::crtSimplesExcessoReceita || dCRT == nfe::TdfeCRT::crtRegimeNormal ||
                dCST == TCSTIcms::cst02 || dCST == TCSTIcms::cst15 || dCST == TCSTIcms::cst53 ||
                dCST == TCSTIcms::cst61;
  return normal ? CSTIcmsToStr2(dCST) : CSOSNToStr(dCSOSN);
}

// Switched off, this still returns a formatted zero, not an empty string.
std::string TZUReDFeDANFeReport::ManterdvTotTrib(double dvTotTrib) const {
  return FormatarNumeroBR(ExibeTotalTributosItem ? dvTotTrib : 0, ",0.00");
}

double TZUReDFeDANFeReport::CalcularValorDescontoItem(const TNFe& ANFE, int ANItem) const {
  const auto* it = ItemDaNota(ANFE, ANItem);
  if (!it) return 0;
  // The sum is kept in Currency and turned into double only on return; the total below follows the
  // same rule, with the same option deciding whether the relieved ICMS counts as discount.
  Currency d = it->Prod.vDesc;
  if (ExibeICMSDesoneradoComoDesconto) d += it->Imposto.ICMS.vICMSDeson;
  return d.ToDouble();
}

double TZUReDFeDANFeReport::CalcularValorDescontoTotal(const TNFe& ANFE) const {
  Currency d = ANFE.Total.ICMSTot.vDesc;
  if (ExibeICMSDesoneradoComoDesconto) d += ANFE.Total.ICMSTot.vICMSDeson;
  return d.ToDouble();
}

double TZUReDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem,
                                                     const TValorLiquidoFlag& ATipoCalculo) const {
  const auto* it = ItemDaNota(ANFE, ANItem);
  if (!it) return 0;
  Currency v = it->Prod.vProd;
  if (ATipoCalculo.count(TValorLiquido::TVLDesconto)) v -= Currency::FromDouble(CalcularValorDescontoItem(ANFE, ANItem));
  if (ATipoCalculo.count(TValorLiquido::TVLOutros)) v += it->Prod.vOutro;
  if (ATipoCalculo.count(TValorLiquido::TVLFrete) || ATipoCalculo.count(TValorLiquido::TVLSeguros))
    v += it->Prod.vFrete + it->Prod.vSeg;
  return v.ToDouble();
}

// Applies every adjustment: product 100, discount 10, other charges 5, freight 8 and insurance 2
// give 105.
double TZUReDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem) const {
  return CalcularValorLiquidoItem(
      ANFE, ANItem,
      {TValorLiquido::TVLFrete, TValorLiquido::TVLDesconto, TValorLiquido::TVLOutros, TValorLiquido::TVLSeguros});
}

std::string TZUReDFeDANFeReport::PastaPDFDocumento(const std::string& APath) {
  nfe::TRAVuZEv* c = RAVuZEv();
  if (!c || c->NotasFiscais().Count() == 0) return APath;
  int indice = IndiceNota();
  std::string classe = c->DANFE() ? c->DANFE()->ClassName() : ClassName();
  // For these two print-out classes the note index counts from 1. An index below 1 is raised to 1
  // and stored back, then lowered by one to a list position: 3 selects position 2. Other classes
  // use the index as a position already.
  if (classe == "TRAVuZEvDANFCEFR" || classe == "TRAVuZEvDANFEFR") {
    if (indice < 1) {
      indice = 1;
      SetIndiceNota(indice);
    }
    --indice;
  }
  // This check must follow the adjustment above, since it protects the list access below; outside
  // the list the path is returned without sub-folders.
  if (indice < 0 || indice >= c->NotasFiscais().Count()) return APath;
  const TNFe& n = c->NotasFiscais().Items(indice)->NFe();
  TDateTime data = c->Configuracoes().Arquivos().EmissaoPathNFe() ? n.Ide.dEmi : Now();
  // A note with model 0 has none filled in, so the component's own model name is used; any value
  // other than 55, 65 or 0 gives an empty name.
  std::string modelo = n.Ide.modelo == 55 ? "NFe" : n.Ide.modelo == 65 ? "NFCe" : n.Ide.modelo == 0 ? c->GetNomeModeloDFe() : "";
  std::string literal = c->Configuracoes().Arquivos().AdicionarLiteral() ? modelo : "";
  return c->Configuracoes().Arquivos().GetPath(APath, literal, n.Emit.CNPJCPF, n.Emit.IE, data, modelo);
}

}  // namespace tarvo::printouts
