#include "dfe/component/ZUReMail.h"

namespace tarvo {

TZUReMail::~TZUReMail() = default;
TZUReIntegrador::~TZUReIntegrador() = default;

}  // namespace tarvo
