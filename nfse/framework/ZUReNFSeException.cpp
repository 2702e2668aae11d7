/*
 * Gives the exception's virtual destructor its one out-of-line definition.
 */
#include "nfse/framework/ZUReNFSeException.h"

namespace tarvo::nfse {

EZUReNFSeException::~EZUReNFSeException() = default;

}  // namespace tarvo::nfse
