#pragma once

// The local business-rule check of a CT-e of layout 4.00 before it is sent: the rules of the
// tax reform's notes that the issuer can see in its own document, each reported with the
// authority's status code and text. What switches on by date is a switch of the calendar row
// in force at the document's own issue date; a rule of a group that only a later package has
// holds wherever the group is given (the earlier packages refuse the group itself).
//
// Not checked here: what needs the authority's records (the referenced CT-e of a fine and
// interest CT-e exists, is not cancelled or substituted, has the same taker, route, type,
// service and IBS/CBS classification: 1074 to 1077, 1079 to 1083) and the rates in force
// (316, 321, 326): the summaries of the two notes give the codes to different rates, the 2027
// rates are those in force when published, the zero rate follows the cClassTrib table's
// regular-taxation indicator, which the program does not carry for the CT-e, and the free-trade
// areas' zero CBS holds for a presential service only, which the CT-e does not tell. A local
// check built on guesses would refuse documents the authority takes: the authority checks them.

#include <string>

#include "cte/model/ConversaoCTe.h"
#include "dfe/base/DateTime.h"

namespace tarvo {
struct TRegrasLeiaute;
}

namespace tarvo::cte {

class TCTe;
struct TIBSCBS;

class TCTeRegrasNegocio {
public:
  // ARegras: the switches of the row in force at the CT-e's issue date (not held: they must
  // outlive the check).
  TCTeRegrasNegocio(const TCTe& ACTe, TModeloCTe AModelo, const TRegrasLeiaute& ARegras);

  // True when no rule is broken; Erros then is empty. Otherwise one line per broken rule:
  // code + "-" + the authority's text, the lines separated by CR LF. Agora: the moment of the
  // check, for the year of a referenced key that may not lie in the future.
  bool Validar(TDateTime Agora);
  const std::string& Erros() const { return FErros; }

  // vTotDFe as the row's switches compute it: vTPrest, plus vIBS and vCBS once the totals count
  // them added to the value (the simplified CT-e's from its totals, the others' from imp).
  static double ValorTotalDoDFeEsperado(const TCTe& ACTe, const TRegrasLeiaute& ARegras);

private:
  // The code in the table of answers' words of the issue date, with the detail after it.
  void Erro(int codigo, const std::string& detalhe = {});
  void ValidarTotalDFe();
  void ValidarIcmsPrevistoPagtoAntecip();
  void ValidarMultaJuros(TDateTime Agora);
  void ValidarTotaisSimplificado();
  // One IBSCBS group (of imp, or of the item numbered nItem of a simplified CT-e).
  void ValidarSimplesNacional(const TIBSCBS& IBSCBS, int nItem);
  void ValidarRegimeIBSCBS();

  const TCTe& FCTe;
  TModeloCTe FModelo;
  const TRegrasLeiaute& FRegras;
  std::string FErros;
};

}  // namespace tarvo::cte
