#pragma once

#include "dfe/base/Exceptions.h"

namespace tarvo::printouts {

// A report that cannot be loaded, filled, drawn or written; the message says why, in UTF-8.
class ERelatorio : public EZUReException {
public:
  using EZUReException::EZUReException;
  ~ERelatorio() override;
};

}  // namespace tarvo::printouts
