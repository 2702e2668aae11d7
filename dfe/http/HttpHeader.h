#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// An ordered list of HTTP header lines ("Name: value"), as requests and answers carry them.
// Names compare without regard to case, as HTTP has it.
class THttpHeader {
public:
  THttpHeader() = default;
  virtual ~THttpHeader();

  // Replaces the first line of that name, else appends "Name: value".
  void AddHeader(std::string_view name, std::string_view value);
  // The value of the first line of that name (what follows its first ":", trimmed); empty
  // when there is none.
  std::string GetHeaderValue(std::string_view name) const;
  bool HasHeader(std::string_view name) const;

  void Add(std::string line);  // appends a whole line as it is
  // Replaces the list with the lines of a raw header block (CR LF or LF separated); blank
  // lines are skipped.
  void SetText(std::string_view block);
  std::string Text() const;  // every line followed by CR LF

  void Clear() { FLines.clear(); }
  std::size_t Count() const { return FLines.size(); }
  bool Empty() const { return FLines.empty(); }
  const std::string& operator[](std::size_t i) const { return FLines.at(i); }
  const std::vector<std::string>& Lines() const { return FLines; }

private:
  std::ptrdiff_t IndexOf(std::string_view name) const;

  std::vector<std::string> FLines;
};

}  // namespace tarvo
