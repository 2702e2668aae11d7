/*
 * Escapes and unescapes XML text, removes or adds declarations, and cuts out the content of a tag.
 * All of it works by scanning the text for marks, without building a tree. The conversions pass
 * the text through EnsureUtf8 and make the declaration agree with the result, while the extraction
 * functions work on the bytes they are given. A mark or tag that is not found yields an empty
 * text, not an error.
 */
#include "dfe/base/TextoXml.h"

#include <cstddef>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

constexpr auto kFimTexto = std::string_view::npos;

struct EntidadeXml {
  std::string_view Entidade;
  std::string_view Caractere;
  bool Escapa;  // the form the escaping writes for that character
};

// Every entity the answers of the services escape their documents with. The escaping writes
// only the first five; "&apos;" is read but "&#39;" written, which also holds in HTML.
constexpr EntidadeXml EntidadesXml[] = {
    {"&amp;", "&", true},       {"&lt;", "<", true},        {"&gt;", ">", true},
    {"&quot;", "\"", true},     {"&#39;", "'", true},       {"&#45;", "-", false},
    {"&apos;", "'", false},     {"&aacute;", "á", false},   {"&Aacute;", "Á", false},
    {"&acirc;", "â", false},    {"&Acirc;", "Â", false},    {"&atilde;", "ã", false},
    {"&Atilde;", "Ã", false},   {"&agrave;", "à", false},   {"&Agrave;", "À", false},
    {"&eacute;", "é", false},   {"&Eacute;", "É", false},   {"&ecirc;", "ê", false},
    {"&Ecirc;", "Ê", false},    {"&iacute;", "í", false},   {"&Iacute;", "Í", false},
    {"&oacute;", "ó", false},   {"&Oacute;", "Ó", false},   {"&otilde;", "õ", false},
    {"&Otilde;", "Õ", false},   {"&ocirc;", "ô", false},    {"&Ocirc;", "Ô", false},
    {"&uacute;", "ú", false},   {"&Uacute;", "Ú", false},   {"&uuml;", "ü", false},
    {"&Uuml;", "Ü", false},     {"&ccedil;", "ç", false},   {"&Ccedil;", "Ç", false},
};

// Compares at the start of texto. Each entity ends in ";", so none is a prefix of another and the
// order of the table does not affect the match.
const EntidadeXml* EntidadeEm(std::string_view texto) {
  for (const auto& e : EntidadesXml)
    if (texto.substr(0, e.Entidade.size()) == e.Entidade) return &e;
  return nullptr;
}

// The apostrophe has two rows, and Escapa picks "&#39;". Accented letters take two bytes in the
// table, so no single byte of theirs matches.
const EntidadeXml* EscapeDe(char c) {
  for (const auto& e : EntidadesXml)
    if (e.Escapa && e.Caractere.size() == 1 && e.Caractere[0] == c) return &e;
  return nullptr;
}

// The first declaration at or after de: its start and the position after its "?>".
bool AcharDeclaracao(std::string_view texto, std::size_t de, std::size_t& inicio, std::size_t& fim) {
  // Whatever name follows "<?" counts, so other processing instructions are found too. On failure
  // inicio may already have changed, but fim has not.
  inicio = texto.find("<?", de);
  if (inicio == kFimTexto) return false;
  // Searching from after "<?" keeps its question mark from also serving as the start of "?>", as
  // it would in "<?>".
  const std::size_t fecha = texto.find("?>", inicio + 2);
  if (fecha == kFimTexto) return false;
  fim = fecha + 2;
  return true;
}

bool DeclaraUtf8(std::string_view texto) {
  const std::string inicio = LowerCase(Utf8Substr(texto, 0, 50));
  const std::size_t encoding = inicio.find("encoding");
  // "utf-8" counts just when it follows the 8 letters of "encoding". The usual declaration with
  // version and encoding has 38 characters and fits in the 50 examined.
  return encoding != kFimTexto && inicio.find("utf-8", encoding + 8) != kFimTexto;
}

bool MesmoNome(std::string_view a, std::string_view b, bool ignorarCaixa) {
  return ignorarCaixa ? SameText(a, b) : a == b;
}

// The cast keeps bytes from 0x80 on out of the blanks, so a name with an accented letter is not
// cut short.
bool FimDeNome(char c) { return c == '>' || c == '/' || static_cast<unsigned char>(c) <= ' '; }

// The name of the tag that starts at texto[lt] ("<", "</"), up to a blank, ">" or "/".
std::string_view NomeDaTag(std::string_view texto, std::size_t lt) {
  std::size_t i = lt + 1;
  // Start and end tags give the same name, so callers that care must look at the slash themselves.
  // A "<" at the end of the text gives an empty name.
  if (i < texto.size() && texto[i] == '/') ++i;
  const std::size_t b = i;
  while (i < texto.size() && !FimDeNome(texto[i])) ++i;
  return texto.substr(b, i - b);
}

bool NomeConfere(std::string_view encontrado, std::string_view nome, bool ignorarCaixa, bool permitirPrefixo) {
  // The full name is tried first, so nome may carry a prefix of its own. Otherwise the part after
  // the first colon decides: "ns2:Nota" matches "Nota" when prefixes are allowed.
  if (MesmoNome(encontrado, nome, ignorarCaixa)) return true;
  if (!permitirPrefixo) return false;
  const std::size_t doisPontos = encontrado.find(':');
  return doisPontos != kFimTexto && doisPontos > 0 &&
         MesmoNome(encontrado.substr(doisPontos + 1), nome, ignorarCaixa);
}

}  // namespace

// One pass in either direction, chosen by decodificar. Output is not read again, so "&amp;lt;"
// decodes to "&lt;" and not to "<"; escaping a text that is already escaped escapes its "&" once
// more.
std::string DecodificarTextoXml(std::string_view texto, bool decodificar, bool /*utf8*/) {
  const std::string s = EnsureUtf8(texto);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (decodificar) {
      // An "&" that starts no known entity falls through and is copied as it stands.
      const EntidadeXml* e = s[i] == '&' ? EntidadeEm(std::string_view(s).substr(i)) : nullptr;
      if (e) {
        out += e->Caractere;
        i += e->Entidade.size();
        continue;
      }
    } else if (const EntidadeXml* e = EscapeDe(s[i])) {
      out += e->Entidade;
      ++i;
      continue;
    }
    out += s[i++];
  }
  return out;
}

std::string ExcluirDeclaracaoXml(std::string_view texto, bool todas) {
  std::string out;
  std::size_t de = 0, inicio = 0, fim = 0;
  // Each turn keeps the text before a declaration and moves de past it. An unclosed "<?" ends the
  // loop and stays in the text.
  while (AcharDeclaracao(texto, de, inicio, fim)) {
    out.append(texto.substr(de, inicio - de));
    de = fim;
    if (!todas) break;
  }
  out.append(texto.substr(de));
  return out;
}

std::string IncluirDeclaracaoXml(std::string_view texto, std::string_view declaracao) {
  std::size_t inicio = 0, fim = 0;
  // The text comes back unchanged when declaracao lacks its marks or when a declaration already
  // stands anywhere in it, which avoids a second one.
  if (!StartsStr("<?", declaracao) || !EndsStr("?>", declaracao) || AcharDeclaracao(texto, 0, inicio, fim))
    return std::string(texto);
  return std::string(declaracao) + std::string(texto);
}

std::string ConverterAnsiParaUtf8(std::string_view texto) {
  // The old declaration goes first, since it could name an encoding the converted bytes no longer
  // have.
  std::string s = EnsureUtf8(ExcluirDeclaracaoXml(texto));
  if (TextoEhXml(s)) s.insert(0, DeclaracaoXmlUtf8);
  return s;
}

std::string ConverterXmlParaUtf8(std::string_view texto) {
  if (DeclaraUtf8(texto)) return EnsureUtf8(texto);
  // Unlike ConverterAnsiParaUtf8, this puts the declaration in front without testing whether the
  // text looks like XML.
  return std::string(DeclaracaoXmlUtf8) + EnsureUtf8(ExcluirDeclaracaoXml(texto));
}

std::string RecodificarXmlUtf8(std::string_view texto) { return ConverterAnsiParaUtf8(texto); }

std::string ExtrairTextoEntre(std::string_view texto, std::string_view abertura, std::string_view fechamento,
                              bool manterMarcas) {
  const std::size_t a = texto.find(abertura);
  if (a == kFimTexto) return {};
  const std::size_t depois = a + abertura.size();
  // Searching from after the opening lets the same mark serve as both, such as a pair of quotes.
  const std::size_t f = texto.find(fechamento, depois);
  if (f == kFimTexto) return {};
  if (manterMarcas) return std::string(texto.substr(a, f + fechamento.size() - a));
  return std::string(texto.substr(depois, f - depois));
}

std::string ExtrairConteudoTag(std::string_view texto, std::string_view nome, bool manterTags, bool ignorarCaixa,
                               bool permitirPrefixo) {
  if (nome.empty()) return {};
  // The start tag: the first "<" whose name is the one asked for.
  std::size_t inicio = 0;
  std::string_view nomeAchado;
  for (inicio = texto.find('<');; inicio = texto.find('<', inicio + 1)) {
    if (inicio == kFimTexto) return {};
    if (inicio + 1 < texto.size() && texto[inicio + 1] == '/') continue;
    nomeAchado = NomeDaTag(texto, inicio);
    if (NomeConfere(nomeAchado, nome, ignorarCaixa, permitirPrefixo)) break;
  }
  const std::size_t fimAbertura = texto.find('>', inicio);
  if (fimAbertura == kFimTexto) return {};
  // A self-closing tag has no content. The index is valid because fimAbertura lies after inicio.
  if (texto[fimAbertura - 1] == '/')
    return manterTags ? std::string(texto.substr(inicio, fimAbertura + 1 - inicio)) : std::string();

  // The end tag that closes it: start tags of the same name nested inside are counted off.
  int abertos = 1;
  // Starts after the opening tag so that it is not counted twice.
  for (std::size_t lt = texto.find('<', fimAbertura); lt != kFimTexto; lt = texto.find('<', lt + 1)) {
    // Compares with the name as found, prefix included, so "<ns2:a>" is closed by "</ns2:a>" and
    // not by "</a>".
    if (!MesmoNome(NomeDaTag(texto, lt), nomeAchado, ignorarCaixa)) continue;
    const std::size_t gt = texto.find('>', lt);
    if (gt == kFimTexto) return {};
    if (texto[lt + 1] != '/') {
      if (texto[gt - 1] != '/') ++abertos;
      continue;
    }
    // In "<a><a>x</a></a>" the count goes 1, 2, 1, 0 and the result is "<a>x</a>", not the text up
    // to the first end tag.
    if (--abertos > 0) continue;
    if (manterTags) return std::string(texto.substr(inicio, gt + 1 - inicio));
    return std::string(texto.substr(fimAbertura + 1, lt - fimAbertura - 1));
  }
  // The tag was opened but not closed; the caller sees the same empty text as for an empty
  // element.
  return {};
}

bool TextoEhXml(std::string_view texto) {
  // A rough test: one "<" and one ">" anywhere are enough, with no check of tags or nesting.
  return texto.find('<') != kFimTexto && texto.find('>') != kFimTexto;
}

}  // namespace tarvo
