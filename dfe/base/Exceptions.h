#pragma once

#include <stdexcept>
#include <string>

namespace tarvo {

// Base of every exception the document libraries raise; the message is UTF-8.
class EZUReException : public std::runtime_error {
public:
  explicit EZUReException(const std::string& msg) : std::runtime_error(msg) {}
  ~EZUReException() override;
};

// A text that does not convert to the number, date or Boolean asked for (the platform's
// conversion error of the original program).
class EConvertError : public EZUReException {
public:
  explicit EConvertError(const std::string& msg) : EZUReException(msg) {}
  ~EConvertError() override;
};

// An index outside a list's bounds.
class EListError : public EZUReException {
public:
  explicit EListError(const std::string& msg) : EZUReException(msg) {}
  ~EListError() override;
};

}  // namespace tarvo
