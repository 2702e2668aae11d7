/*
 * Defines the exceptions' destructors out of line, in one translation unit.
 */
#include "dfe/base/Exceptions.h"

namespace tarvo {

EZUReException::~EZUReException() = default;
EConvertError::~EConvertError() = default;
EListError::~EListError() = default;

}  // namespace tarvo
