#pragma once

// The check of an authority's protocol against the document it is meant for: the protocol
// repeats the digest of the signed document the authority received (digVal), and a document
// whose signature carries another digest is not that document.

#include <string>
#include <string_view>

namespace tarvo {

// True when the protocol may go into the document: the protocol's digest is absent (blank), or
// the two, trimmed, are the same text (a document without a digest takes no protocol that has
// one). Base64 is case-sensitive, so a digest that differs only in
// letter case is another digest.
bool DigestDoProtocoloConfere(std::string_view ADoDocumento, std::string_view ADoProtocolo);

// "DigestValue do documento " + the document's key + " não confere.", the text of the refusal.
std::string TextoDigestNaoConfere(const std::string& AChave);

}  // namespace tarvo
