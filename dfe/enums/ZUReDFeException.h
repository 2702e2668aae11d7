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

// The token or smart card that holds the certificate's key refused or failed: its PIN was
// refused or is blocked, none was given, or the device was taken out or stopped answering; or
// the certificate is nowhere to be found. Nothing of the document is at fault: the work in hand
// stops, and the document waits for the certificate.
class EZUReDFeExceptionDispositivo : public EZUReDFeException {
public:
  enum TMotivo {
    mdPINRecusado,   // the PIN presented was wrong (never presented again by itself)
    mdPINBloqueado,  // the token says its PIN is blocked: no PIN was presented
    mdSemPIN,        // the token asks for a PIN and none was given
    mdRetirado,      // the device was taken out, or its session was lost
    mdAusente,       // the certificate is neither in the store folder nor on a token present
    mdFalha          // any other failure of the device or of its module
  };
  EZUReDFeExceptionDispositivo(const std::string& msg, TMotivo motivo) : EZUReDFeException(msg), FMotivo(motivo) {}
  ~EZUReDFeExceptionDispositivo() override;
  TMotivo Motivo() const { return FMotivo; }

private:
  TMotivo FMotivo;
};

// The transport timed out.
class EZUReDFeExceptionTimeOut : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
  ~EZUReDFeExceptionTimeOut() override;
};

}  // namespace tarvo
