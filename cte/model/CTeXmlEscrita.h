#pragma once

#include "dfe/base/DateTime.h"
#include "dfe/base/Variant.h"

// What the parts of TCTeXmlWriter (CTeXmlWriter*.cpp) share; not for the writer's callers.
namespace tarvo::cte::escrita {

// The country code (cPais) of Brazil.
inline constexpr int kCodigoPaisBrasil = 1058;

// A date or date-time as the value of a field.
inline Variant Data(TDateTime dt) { return Variant::FromDateTime(dt); }

}  // namespace tarvo::cte::escrita
