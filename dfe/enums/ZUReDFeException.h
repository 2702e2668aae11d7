#pragma once

#include <string>

#include "dfe/base/Exceptions.h"

namespace tarvo {

// The exception of every document component and of the foundation. The message is kept as
// given (UTF-8).
class EZUReDFeException : public EZUReException {
public:
  explicit EZUReDFeException(const std::string& msg) : EZUReException(msg) {}
  ~EZUReDFeException() override;

  // The default-message constructor of the original design; the text is kept as given too.
  static EZUReDFeException CreateDef(const std::string& msg) { return EZUReDFeException(msg); }
};

// The certificate has no private key.
class EZUReDFeExceptionNoPrivateKey : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
  ~EZUReDFeExceptionNoPrivateKey() override;
};

// The transport timed out.
class EZUReDFeExceptionTimeOut : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
  ~EZUReDFeExceptionTimeOut() override;
};

}  // namespace tarvo
