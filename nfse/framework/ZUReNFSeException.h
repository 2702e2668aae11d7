#pragma once

#include <string>

#include "dfe/enums/ZUReDFeException.h"

namespace tarvo::nfse {

// The exception of the NFS-e component, its configuration and its city selection.
class EZUReNFSeException : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
  ~EZUReNFSeException() override;
};

}  // namespace tarvo::nfse
