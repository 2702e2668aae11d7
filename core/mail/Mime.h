#pragma once

// The MIME form of the program's e-mails (RFC 5322, 2045-2047, 2231), written and read here:
// UTF-8 text in quoted-printable, attachments in Base64, headers with non-ASCII words encoded.

#include <cstdint>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"

namespace tarvo {

enum class TPrioridadeEmail { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

struct TAnexoMime {
  std::string NomeArquivo;  // the name the recipient sees
  std::string Dados;        // the bytes
};

struct TMensagemMime {
  std::string De, NomeDe;
  std::vector<std::string> Para, Cc, ResponderPara;  // addresses; blind copies never appear in the text
  std::string Assunto;
  std::vector<std::string> Corpo;           // one entry per line
  bool Html = false;                        // the body is HTML
  std::vector<std::string> CorpoAlternativo;  // the plain-text form of an HTML body; empty: none
  TPrioridadeEmail Prioridade = TPrioridadeEmail::mpNormal;
  std::vector<TAnexoMime> Anexos;
  std::int64_t DataUnix = 0;  // the Date header, in seconds since 1970 UTC; written in UTC
};

// The whole message, lines ended by CR LF. Raises EZUReException for an address that is not an
// address (one with blanks, line breaks, angle brackets, or without "@" and a domain).
std::string MontarMime(const TMensagemMime& mensagem);

// An address as the program accepts it: local part "@" domain, printable ASCII, no blanks,
// quotes, angle brackets, commas or semicolons, a domain of dot-separated labels.
bool EnderecoEmailValido(const std::string& endereco);
// An address text split at "," and ";", each entry trimmed; empty entries dropped.
std::vector<std::string> DividirEnderecos(const std::string& texto);

// A message read back.
struct TParteMime {
  std::string TipoConteudo;  // lower case, without parameters: "text/plain"
  std::string NomeArquivo;   // of an attachment; empty for a text part
  bool Anexo = false;
  std::string Dados;         // decoded bytes (text parts converted to UTF-8)
};

struct TMimeLido {
  std::string Assunto;
  std::string NomeDe, EmailDe;
  TDateTime DataHora = 0;    // the Date header in local time; 0 when missing or unreadable
  std::vector<TParteMime> Partes;  // the leaves, in order
};

// Lenient: a header or part it cannot read is skipped.
TMimeLido LerMime(const std::string& bruto);

// Quoted-printable of UTF-8 text with CR LF lines (soft breaks at 76 columns), and its inverse.
std::string CodificarQuotedPrintable(const std::string& texto);
std::string DecodificarQuotedPrintable(const std::string& texto);

}  // namespace tarvo
