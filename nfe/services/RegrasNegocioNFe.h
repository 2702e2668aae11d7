#pragma once

// The local business-rule check of a note before it is sent: the rules the authorizer
// applies first and that the issuer can see without asking it, each reported with the
// authorizer's own status code and text. The rules that switch on by date are those of the
// calendar row in force at the note's own issue date.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo::nfe {

class TNFe;
struct TDetCollectionItem;

class TNFeRegrasNegocio {
public:
  // ARegras: the switches of the row in force at the note's issue date (not held: they must
  // outlive the check).
  TNFeRegrasNegocio(const TNFe& ANFe, const TRegrasLeiaute& ARegras, TZUReTipoAmbiente AAmbiente, int ATpEmis,
                    int ACodigoUF);

  // True when no rule is broken at that moment; Erros then is empty. Otherwise one line per
  // broken rule: code + "-" + the authorizer's text.
  bool Validar(TDateTime Agora);
  const std::string& Erros() const { return FErros; }

  // The item total vItem by the rule of the row (VB01-10): the goods, less discounts and the
  // deducted relief, plus the charges and the taxes outside the price; IBS, CBS and IS added
  // only where the row's totals include them by addition.
  static double ValorDoItemEsperado(const TDetCollectionItem& ADet, const TRegrasLeiaute& ARegras);

private:
  void Erro(const std::string& codigo, const std::string& texto);
  // The authority's own text of the code at the note's date, the item named where it has one.
  void Rejeitar(int cStat, int nItem = 0, const std::string& detalhe = {});
  void ValidarTotaisIbsCbs();
  void ValidarIcmsPrevistoPagtoAntecip();
  void ValidarClassificacaoIbsCbs();
  void ValidarCompraGovernamental();
  void ValidarValorLiquido();
  void ValidarSimplesNacional();
  void ValidarPagamentoVinculado();

  const TNFe& FNFe;
  const TRegrasLeiaute& FRegras;
  TZUReTipoAmbiente FAmbiente;
  int FTpEmis;
  int FCodigoUF;
  TDateTime FDataNota = 0;  // the note's issue date on its own clock
  std::string FErros;
};

}  // namespace tarvo::nfe
