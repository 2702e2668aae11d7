#pragma once

#include <string>
#include <vector>

namespace tarvo {

// Ordered HTTP header lines, each "Name: value". Names compare without regard to case, as
// HTTP has it.
class THttpHeader {
public:
  THttpHeader() = default;
  virtual ~THttpHeader();

  // Replaces the first line of that name, else appends one.
  void AddHeader(const std::string& Nome, const std::string& Valor);
  // Appends a raw line as it is (a response header line, for instance).
  void AddLine(const std::string& Linha);
  // The value of the first line of that name (after its first ":", trimmed); empty when none.
  std::string GetHeaderValue(const std::string& Nome) const;
  bool HasHeader(const std::string& Nome) const;

  void Clear() { FLinhas.clear(); }
  int Count() const { return static_cast<int>(FLinhas.size()); }
  const std::string& Strings(int i) const { return FLinhas.at(static_cast<std::size_t>(i)); }
  const std::vector<std::string>& Linhas() const { return FLinhas; }
  // The lines, each ended by CR LF.
  std::string Text() const;

private:
  int IndexOf(const std::string& Nome) const;

  std::vector<std::string> FLinhas;
};

}  // namespace tarvo
