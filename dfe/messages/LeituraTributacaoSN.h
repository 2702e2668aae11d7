#pragma once

// The Simples Nacional taxation an event of the tax administration carries (gTribItemSN for
// each item, gTotalSN), read alike for every document kind. The layouts spell a few of its
// tags apart (the NF-e's vRBSNitem and vRBSNtot, the CT-e's vRBSNItem and vRBSNTot), and each
// family's model names its fields after its own tags: the spelling is data, given with the
// fields it fills; the fields both spell alike are read by name.

#include <optional>

#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

// The tags a layout spells its own way and the fields of its model that hold them.
template <class TItem, class TTotal>
struct TGrafiaTributacaoSN {
  const char* vRBSNItem;
  double TItem::*ValorRBSNItem;
  const char* vRBSNTot;
  double TTotal::*ValorRBSNTot;
  const char* vIBSSNTot;
  std::optional<double> TTotal::*ValorIBSSNTot;
  const char* vCBSSNTot;
  std::optional<double> TTotal::*ValorCBSSNTot;
};

namespace leitura_sn {

inline double Decimal(const TZUReXmlNode* no, const char* nome, TZUReTipoCampo tipo) {
  return ObterConteudoFilho(no, nome, tipo).AsDouble();
}

// A value the layout leaves optional: empty when the element is absent.
inline std::optional<double> Opcional(const TZUReXmlNode* no, const char* nome, TZUReTipoCampo tipo) {
  if (!ObterFilho(no, nome)) return std::nullopt;
  return Decimal(no, nome, tipo);
}

}  // namespace leitura_sn

// The group of the event's detail G into the items (a collection with New) and the totals; the
// tax administration's figures are kept as it wrote them, never computed again. A written nItem
// outside 1 to 990, or a malformed number, raises EConvertError naming the element.
template <class TColecao, class TItem, class TTotal>
void LerTributacaoSN(const TZUReXmlNode* G, TColecao& Itens, TTotal& Total,
                     const TGrafiaTributacaoSN<TItem, TTotal>& Grafia) {
  using leitura_sn::Decimal;
  using leitura_sn::Opcional;
  using T = TZUReTipoCampo;
  if (!G) return;
  for (const TZUReXmlNode* g : G->Childrens().FindAllAnyNs("gTribItemSN")) {
    TItem& i = *Itens.New();
    i.nItem = static_cast<int>(
        LerInteiroLeiaute(ObterConteudoAtributo(g->Attributes().GetItem("nItem")), "nItem", 1, 990));
    i.*Grafia.ValorRBSNItem = Decimal(g, Grafia.vRBSNItem, T::tcDe2);
    i.tpRBSN = ObterTextoFilho(g, "tpRBSN");
    i.pIBSSN = Opcional(g, "pIBSSN", T::tcDe4);
    i.vIBSSN = Opcional(g, "vIBSSN", T::tcDe2);
    i.pCBSSN = Opcional(g, "pCBSSN", T::tcDe4);
    i.vCBSSN = Opcional(g, "vCBSSN", T::tcDe2);
    i.vIBSPendSusp = Opcional(g, "vIBSPendSusp", T::tcDe2);
    i.vCBSPendSusp = Opcional(g, "vCBSPendSusp", T::tcDe2);
  }
  if (const TZUReXmlNode* t = ObterFilho(G, "gTotalSN")) {
    Total.*Grafia.ValorRBSNTot = Decimal(t, Grafia.vRBSNTot, T::tcDe2);
    Total.*Grafia.ValorIBSSNTot = Opcional(t, Grafia.vIBSSNTot, T::tcDe2);
    Total.vIBSSNtotPendSusp = Opcional(t, "vIBSSNtotPendSusp", T::tcDe2);
    Total.*Grafia.ValorCBSSNTot = Opcional(t, Grafia.vCBSSNTot, T::tcDe2);
    Total.vCBSSNtotPendSusp = Opcional(t, "vCBSSNtotPendSusp", T::tcDe2);
  }
}

}  // namespace tarvo
