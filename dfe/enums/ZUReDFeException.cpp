/*
 * Defines the four exception destructors out of line, so the classes' virtual tables are emitted
 * in one unit.
 */
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo {

EZUReDFeException::~EZUReDFeException() = default;
EZUReDFeExceptionNoPrivateKey::~EZUReDFeExceptionNoPrivateKey() = default;
EZUReDFeExceptionTimeOut::~EZUReDFeExceptionTimeOut() = default;
EZUReDFeExceptionDispositivo::~EZUReDFeExceptionDispositivo() = default;

}  // namespace tarvo
