#pragma once

namespace tarvo {

// Field types of the typed writers and readers. The ordinals are fixed: the writers, the
// typed reader and the tag reader share them.
enum class TZUReTipoCampo : int {
  tcStr = 0,
  tcInt,
  tcInt64,
  tcDat,
  tcDatHor,
  tcEsp,
  tcDe1,
  tcDe2,
  tcDe3,
  tcDe4,
  tcDe5,
  tcDe6,
  tcDe7,
  tcDe8,
  tcDe10,
  tcHor,
  tcDatCFe,
  tcHorCFe,
  tcDatVcto,
  tcDatHorCFe,
  tcBool,
  tcStrOrig,
  tcNumStr,
  tcDatUSA,
  tcBoolStr,
  tcDatBol,
};

}  // namespace tarvo
