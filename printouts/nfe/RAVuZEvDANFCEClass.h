#pragma once

// The base of the DANFC-e (the NFC-e print-out of model 65, usually on a roll): roll and item
// options, the QR code beside the texts, the consumer copy, the change and the description of
// a payment.

#include <set>
#include <string>

#include "dfe/base/Currency.h"
#include "printouts/nfe/ZUReDFeDANFeReport.h"

namespace tarvo::nfe {
struct TpagCollectionItem;
}

namespace tarvo::printouts {

enum class TDescricaoPagamento { icaTipo, icaBandeira, icaAutorizacao };
using TDescricaoPagamentos = std::set<TDescricaoPagamento>;

class TRAVuZEvDANFCEClass : public TZUReDFeDANFeReport {
public:
  std::string ClassName() const override { return "TRAVuZEvDANFCEClass"; }

  int LarguraBobina = 302;
  bool ImprimeDescAcrescItem = true;
  bool ImprimeItens = true;
  bool ImprimeQRCodeLateral = false;
  bool ImprimeLogoLateral = false;
  int EspacoFinal = 38;
  TDescricaoPagamentos DescricaoPagamentos{TDescricaoPagamento::icaTipo, TDescricaoPagamento::icaBandeira};
  bool FormatarNumeroDocumento = true;
  // Change given to the consumer when the note carries none.
  Currency vTroco;
  bool ViaConsumidor = false;

  bool ImprimeEmUmaLinha() const { return FImprimeEmUmaLinha; }
  // Setting one clears the other.
  void SetImprimeEmUmaLinha(bool v);
  bool ImprimeEmDuasLinhas() const { return FImprimeEmDuasLinhas; }
  void SetImprimeEmDuasLinhas(bool v);

  // The payment's means, card brand and authorisation, as DescricaoPagamentos asks.
  virtual std::string ManterDescricaoPagamentos(const nfe::TpagCollectionItem& aPagto) const;

private:
  bool FImprimeEmUmaLinha = false;
  bool FImprimeEmDuasLinhas = false;
};

}  // namespace tarvo::printouts
