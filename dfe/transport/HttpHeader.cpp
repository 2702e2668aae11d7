/*
 * Keeps a header block as a flat list of complete lines, in order, and searches it from the top
 * whenever a name is asked for. SetText rebuilds the list from a raw block and Text writes it
 * back, ending each line in CR LF; blank lines do not survive the round trip. AddHeader replaces
 * the first line of the same name, while Add appends without looking, so repeated names can
 * coexist.
 */
#include "dfe/transport/HttpHeader.h"

#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// A header line starts with the name when the name is followed by ":" (or, when the name itself
// ends in ":", directly), so that "Content-Type" does not also find "Content-Type-Options".
bool StartsWithName(std::string_view line, std::string_view name) {
  if (!StartsText(name, line)) return false;
  if (!name.empty() && name.back() == ':') return true;
  std::string_view rest = line.substr(name.size());
  // Blanks before the colon are tolerated: "Host : x" still matches "Host".
  std::size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  return i < rest.size() && rest[i] == ':';
}

}  // namespace

void THttpHeader::AddHeader(std::string_view name, std::string_view value) {
  std::string line = std::string(name) + ": " + std::string(value);
  for (auto& l : FLines) {
    if (StartsWithName(l, name)) {
      l = std::move(line);
      return;
    }
  }
  FLines.push_back(std::move(line));
}

std::string THttpHeader::GetHeaderValue(std::string_view name) const {
  for (const auto& l : FLines) {
    if (StartsWithName(l, name)) {
      std::size_t colon = l.find(':');
      return Trim(std::string_view(l).substr(colon + 1));
    }
  }
  return {};
}

bool THttpHeader::HasHeader(std::string_view name) const {
  for (const auto& l : FLines) {
    if (StartsWithName(l, name)) return true;
  }
  return false;
}

void THttpHeader::Add(std::string line) { FLines.push_back(std::move(line)); }

void THttpHeader::SetText(std::string_view block) {
  FLines.clear();
  std::size_t start = 0;
  while (start <= block.size()) {
    std::size_t end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    std::string_view line = block.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) FLines.emplace_back(line);
    // After the last piece this passes block.size() and ends the loop.
    start = end + 1;
  }
}

std::string THttpHeader::Text() const {
  std::string out;
  for (const auto& l : FLines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace tarvo
