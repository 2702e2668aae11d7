/*
 * Splits a template text, in one pass from left to right, into literal, field, variable and page
 * parts kept in text order. LerExpressao finds where each bracketed reference ends, and
 * LerReferencia decides its kind while LerNome moves a shared index past each name. Names are not
 * looked up here, so a misspelt variable still reads as a variable part. A refusal throws, so no
 * half-read expression is returned.
 */
#include "printouts/report/Expressao.h"

#include <cctype>

#include "dfe/base/StrUtils.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

namespace {

// Bytes from 0x80 up count as letters, so an accented UTF-8 name stays whole; the cast keeps a
// negative char away from isalnum.
bool CaractereNome(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The mask must come wholly from one of the two sets: "#,0.00" and "dd/mm/yyyy" pass, "0/00" fails
// both.
bool FormatoValido(const std::string& f) {
  bool numero = f.find_first_not_of("0#,.") == std::string::npos;
  bool data = f.find_first_not_of("dmyhnsz/:-. ") == std::string::npos;
  return !f.empty() && (numero || data);
}

[[noreturn]] void Recusar(const std::string& onde, const std::string& ref, const std::string& motivo) {
  throw ERelatorio(onde + ": referência \"[" + ref + "]\" recusada: " + motivo +
                   " (um modelo só lê campos, variáveis e o número da página)");
}

// One name: letters, digits and "_", or any text in double quotes.
bool LerNome(const std::string& s, std::size_t& i, std::string& nome) {
  nome.clear();
  if (i < s.size() && s[i] == '"') {
    auto fim = s.find('"', i + 1);
    if (fim == std::string::npos) return false;
    nome = s.substr(i + 1, fim - i - 1);
    i = fim + 1;
    return !nome.empty();
  }
  while (i < s.size() && CaractereNome(s[i])) nome += s[i++];
  return !nome.empty();
}

TParteExpressao LerReferencia(const std::string& ref, const std::string& onde) {
  TParteExpressao p;
  std::size_t i = 0;
  std::string primeiro;
  if (!LerNome(ref, i, primeiro)) Recusar(onde, ref, "não é um nome");
  if (i < ref.size() && ref[i] == '.') {
    ++i;
    std::string campo;
    if (!LerNome(ref, i, campo)) Recusar(onde, ref, "falta o nome do campo");
    p.Tipo = TParteExpressao::peCampo;
    p.Conjunto = primeiro;
    p.Campo = campo;
  } else if (SameText(primeiro, "Pagina") || SameText(primeiro, "Página")) {
    p.Tipo = TParteExpressao::pePagina;
  } else if (SameText(primeiro, "TotalPaginas") || SameText(primeiro, "TotalPáginas")) {
    p.Tipo = TParteExpressao::peTotalPaginas;
  } else {
    p.Tipo = TParteExpressao::peVariavel;
    p.Texto = primeiro;
  }
  if (i < ref.size()) {
    // Only a space may follow the name: "Soma(x)" stops at "(" and "A.B.C" at its second full
    // stop.
    if (ref[i] != ' ') Recusar(onde, ref, "expressões e funções não são aceitas");
    std::string formato = Trim(ref.substr(i));
    if (!FormatoValido(formato)) Recusar(onde, ref, "formato \"" + formato + "\" desconhecido");
    if (p.Tipo != TParteExpressao::peCampo) Recusar(onde, ref, "só um campo leva formato");
    p.Formato = formato;
  }
  return p;
}

}  // namespace

TExpressao LerExpressao(const std::string& texto, const std::string& onde) {
  TExpressao e;
  std::string literal;
  auto fecharLiteral = [&] {
    if (!literal.empty()) e.Partes.push_back({TParteExpressao::peLiteral, literal, {}, {}, {}});
    literal.clear();
  };
  for (std::size_t i = 0; i < texto.size();) {
    if (texto[i] != '[') {
      literal += texto[i++];
      continue;
    }
    // Tested before a reference is sought: "[[x]" becomes the literal "[x]", its "]" being
    // ordinary text.
    if (i + 1 < texto.size() && texto[i + 1] == '[') {
      literal += '[';
      i += 2;
      continue;
    }
    // A quoted field name may hold "]".
    std::size_t j = i + 1;
    bool aspas = false;
    for (; j < texto.size(); ++j) {
      if (texto[j] == '"') aspas = !aspas;
      else if (texto[j] == ']' && !aspas) break;
    }
    // An unclosed quote hides the "]" and ends here too.
    if (j >= texto.size()) throw ERelatorio(onde + ": \"[\" sem \"]\" em \"" + texto + "\"");
    // Flushed first to keep the order: "a[X]b" gives literal, variable, literal.
    fecharLiteral();
    e.Partes.push_back(LerReferencia(texto.substr(i + 1, j - i - 1), onde));
    i = j + 1;
  }
  fecharLiteral();
  return e;
}

}  // namespace tarvo::printouts
