/*
 * Keeps header lines as raw text in one ordered vector and finds them by name. Replacing, reading
 * and testing a header all go through IndexOf, so they agree on which line counts when a name is
 * repeated: the first.
 */
#include "dfe/ssl/HttpHeader.h"

#include "dfe/base/StrUtils.h"

namespace tarvo {

THttpHeader::~THttpHeader() = default;

int THttpHeader::IndexOf(const std::string& Nome) const {
  std::string n = Trim(Nome);
  if (!n.empty() && n.back() == ':') n.pop_back();
  for (std::size_t i = 0; i < FLinhas.size(); ++i) {
    const std::string& l = FLinhas[i];
    std::size_t dp = l.find(':');
    // A line with no colon, such as a status line added raw, matches no name but still appears in
    // Text.
    if (dp != std::string::npos && SameText(Trim(std::string_view(l).substr(0, dp)), n))
      return static_cast<int>(i);
  }
  return -1;
}

void THttpHeader::AddHeader(const std::string& Nome, const std::string& Valor) {
  std::string linha = Trim(Nome) + ": " + Valor;
  int i = IndexOf(Nome);
  if (i >= 0)
    FLinhas[static_cast<std::size_t>(i)] = linha;
  else
    FLinhas.push_back(linha);
}

void THttpHeader::AddLine(const std::string& Linha) { FLinhas.push_back(Linha); }

std::string THttpHeader::GetHeaderValue(const std::string& Nome) const {
  int i = IndexOf(Nome);
  if (i < 0) return {};
  const std::string& l = FLinhas[static_cast<std::size_t>(i)];
  // IndexOf matched this line by its colon, so find cannot fail here.
  return Trim(std::string_view(l).substr(l.find(':') + 1));
}

bool THttpHeader::HasHeader(const std::string& Nome) const { return IndexOf(Nome) >= 0; }

std::string THttpHeader::Text() const {
  std::string out;
  for (const auto& l : FLinhas) out += l + "\r\n";
  return out;
}

}  // namespace tarvo
