#pragma once

#include "dfe/base/ColecaoCopiavel.h"

namespace tarvo::cte {

// Base of every list of the CT-e model.
template <class T>
using TCTeCollection = TColecaoCopiavel<T>;

}  // namespace tarvo::cte
