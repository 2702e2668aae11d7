/*
 * Copies a CT-e document member by member, with Assign skipping a copy onto itself.
 */
#include "cte/model/CTe.h"

namespace tarvo::cte {

TCTe::TCTe() = default;
TCTe::TCTe(const TCTe& Source) = default;
TCTe& TCTe::operator=(const TCTe& Source) = default;
TCTe::~TCTe() = default;

void TCTe::Assign(const TCTe& Source) {
  if (&Source != this) *this = Source;
}

}  // namespace tarvo::cte
