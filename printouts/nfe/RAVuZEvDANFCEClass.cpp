/*
 * Builds the payment text of an NFC-e and keeps its two item layouts, one line or two, from being
 * on together.
 */
#include "printouts/nfe/RAVuZEvDANFCEClass.h"

#include "nfe/model/DescricaoNFe.h"
#include "nfe/model/NFe.h"

namespace tarvo::printouts {

void TRAVuZEvDANFCEClass::SetImprimeEmUmaLinha(bool v) {
  FImprimeEmUmaLinha = v;
  // Switching one layout off leaves the other as it is, so both can be off.
  if (v) FImprimeEmDuasLinhas = false;
}

void TRAVuZEvDANFCEClass::SetImprimeEmDuasLinhas(bool v) {
  FImprimeEmDuasLinhas = v;
  if (v) FImprimeEmUmaLinha = false;
}

std::string TRAVuZEvDANFCEClass::ManterDescricaoPagamentos(const nfe::TpagCollectionItem& aPagto) const {
  std::string meio = nfe::FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + " ";
  try {
    std::string r;
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaTipo)) r += meio;
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaBandeira))
      r += nfe::BandeiraCartaoToDescricao(aPagto.tBand) + " ";
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaAutorizacao) && !aPagto.cAut.empty())
      r += "- Aut: " + aPagto.cAut;
    return r;
  } catch (const std::exception&) {
    // Falls back to the means alone, even if icaTipo is not asked for.
    return meio;
  }
}

}  // namespace tarvo::printouts
