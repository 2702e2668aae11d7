#pragma once

// Helpers shared by the document lists of every family: a text that holds several documents
// one after the other is split into them, and the signature of a signed document is read back
// into its record.

#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

class TSignature;

// The documents of the text in order. Each is the processed envelope (one of AEnvelopes, e.g.
// "cteProc") around the next closed ATagDocumento (e.g. "CTe") when that element lies inside
// one, else the bare element; a document is cut exactly at its closing tag and what stands
// between documents (blanks, a lot's own tags) is no part of either. Empty when the text holds
// no closed document.
std::vector<std::string> SepararDocumentosXml(std::string_view ATexto, const std::string& ATagDocumento,
                                              const std::vector<std::string>& AEnvelopes);
// The same documents as views into ATexto, for a caller that makes its own text of each.
std::vector<std::string_view> SepararDocumentosXmlVistas(std::string_view ATexto, const std::string& ATagDocumento,
                                                         const std::vector<std::string>& AEnvelopes);

// The first Signature group of the text (URI of its reference, DigestValue, SignatureValue,
// X509Certificate) into ASignature; a text without signature leaves it unchanged.
void LerSignatureDoTexto(std::string_view AAssinado, TSignature& ASignature);

}  // namespace tarvo
