/*
 * Stores headers as whole text lines and works out names and values on each lookup. AddHeader,
 * GetHeaderValue and HasHeader share IndexOf, so they agree on which line a name means: the first
 * match. Add and SetText do not look for duplicates, so repeated names can coexist.
 */
#include "dfe/http/HttpHeader.h"

#include "dfe/base/StrUtils.h"

namespace tarvo {

THttpHeader::~THttpHeader() = default;

std::ptrdiff_t THttpHeader::IndexOf(std::string_view name) const {
  std::string n = Trim(name);
  // Lets a caller pass the name with its colon, as in "Host:".
  if (!n.empty() && n.back() == ':') n.pop_back();
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    std::string_view l = FLines[i];
    std::size_t dp = l.find(':');
    if (dp != std::string_view::npos && SameText(Trim(l.substr(0, dp)), n))
      return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void THttpHeader::AddHeader(std::string_view name, std::string_view value) {
  std::string linha = Trim(name) + ": " + std::string(value);
  std::ptrdiff_t i = IndexOf(name);
  if (i >= 0)
    FLines[static_cast<std::size_t>(i)] = std::move(linha);
  else
    FLines.push_back(std::move(linha));
}

std::string THttpHeader::GetHeaderValue(std::string_view name) const {
  std::ptrdiff_t i = IndexOf(name);
  if (i < 0) return {};
  std::string_view l = FLines[static_cast<std::size_t>(i)];
  return Trim(l.substr(l.find(':') + 1));
}

bool THttpHeader::HasHeader(std::string_view name) const { return IndexOf(name) >= 0; }

void THttpHeader::Add(std::string line) { FLines.push_back(std::move(line)); }

void THttpHeader::SetText(std::string_view block) {
  FLines.clear();
  std::size_t ini = 0;
  // With a final line break ini reaches block.size(); that last pass sees an empty piece, skips it
  // and breaks.
  while (ini <= block.size()) {
    std::size_t fim = block.find('\n', ini);
    std::string_view l = block.substr(ini, fim == std::string_view::npos ? std::string_view::npos : fim - ini);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (!Trim(l).empty()) FLines.emplace_back(l);
    if (fim == std::string_view::npos) break;
    ini = fim + 1;
  }
}

std::string THttpHeader::Text() const {
  std::string out;
  for (const auto& l : FLines) out += l + "\r\n";
  return out;
}

}  // namespace tarvo
