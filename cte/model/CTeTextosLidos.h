#pragma once

// What a CT-e said as it was read, by the path of each element below infCte (see
// dfe/xml/TextosXmlLidos.h): the writer brings its infCte back to those texts.

#include <set>

#include "dfe/xml/TextosXmlLidos.h"

namespace tarvo::cte {

using TTextosLidos = TTextosXmlLidos;
using TRegraTextosLidos = TRegraTextosXmlLidos;
using tarvo::MesmoNumero;

inline TTextosLidos TextosDoInfCte(const TZUReXmlNode& InfCte) { return TextosXmlLidos(InfCte); }

inline void RestaurarTextosLidos(TZUReXmlNode& InfCte, const TTextosLidos& Lidos,
                                 const std::set<const TZUReXmlNode*>& Zeros, const TRegraTextosLidos& Regra) {
  RestaurarTextosXmlLidos(InfCte, Lidos, Zeros, Regra);
}

}  // namespace tarvo::cte
