#pragma once

// The masking of the request and answer files saved beside the documents. Those files are
// evidence: what is not secret stays byte for byte, and each secret is replaced by "****".
//
// Two things are secret.
// - What a name says is secret: the content of an element, the value of an attribute, of a
//   JSON member or of a form field (multipart or URL-encoded) whose name says password,
//   secret, phrase or token ("Senha…", "…Secreta", "FraseSecreta", "SenhaCertificado",
//   "Password", "pwd", "csc"…), or a credential's key ("ChaveAcesso", "ChaveAutorizacao",
//   "apiKey"…) when its value is not a document's access key (digits only).
//   In JSON and in forms "hash" and names holding "pass" count too. An element counts when it
//   holds text of its own: a group such as "UsernameToken" keeps its children, whose own names
//   decide; so does a JSON member whose value is an object or an array. Elements are found at any depth of escaping ("<", "&lt;", "&amp;lt;", "&#60;",
//   "\u003c"), also in CDATA and in XML inside JSON strings; an element whose end is missing
//   is masked to the end of its text.
// - The given secrets, in every form they take in a message: as they are, in Windows-1252,
//   XML-escaped any number of times (named and numeric references), JSON-escaped ("\"",
//   "\u0065"), percent-encoded, their Base64 (also as part of a longer Base64 such as a Basic
//   authorisation) and the MD5, SHA-1 and SHA-256 of each, in hexadecimal (any letter case) and
//   Base64. A secret shorter than three characters (blanks aside) is not looked for: it would
//   mask ordinary text.
//
// The text is read once, without recursion: time and memory grow with its length only, for any
// text (a truncated answer, a hostile one).

#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

inline constexpr std::string_view MascaraSegredo = "****";

std::string MascararSegredos(std::string_view texto, const std::vector<std::string>& segredos = {});

}  // namespace tarvo
