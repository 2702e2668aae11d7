/*
 * Gives both interfaces their destructors and makes two integrator setters do nothing by default.
 */
#include "dfe/component/ZUReMail.h"

namespace tarvo {

TZUReMail::~TZUReMail() = default;
TZUReIntegrador::~TZUReIntegrador() = default;
void TZUReIntegrador::SetNomeComponente(const std::string&) {}
void TZUReIntegrador::SetMetodo(const std::string&, bool) {}

}  // namespace tarvo
