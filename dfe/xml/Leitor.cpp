/*
 * Reads XML as plain text by searching for tags, without building a tree. CarregarArquivo fills
 * Arquivo; rExtrai cuts a group of one level out of the text of the level above and makes it
 * Grupo, where rCampo and rAtributo look for values. Levels must therefore be extracted from 1
 * downwards. FGeracao counts the changes of each level's text, so that the cursors by which
 * rExtrai reads items in sequence are not used on a text that has been replaced. GroupStore and
 * GroupRestore save and bring back Grupo alone.
 */
#include "dfe/xml/Leitor.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo {

namespace {

// Index 0 stands for Arquivo, so rExtrai accepts levels 1 to 10.
constexpr int NiveisLeitor = 11;

// Nome is what stands between "&" and ";", and it is compared with regard to case: "Ccedil" and
// "ccedil" are different letters.
struct TEntidade {
  const char* Nome;
  const char* Texto;
};

// The named references a field text may carry: the XML ones, a few symbols and the Latin-1
// letters with grave, acute, circumflex, tilde, diaeresis and cedilla.
const TEntidade Entidades[] = {
    {"nbsp", "\xC2\xA0"}, {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"#39", "'"},
    {"cent", "¢"}, {"pound", "£"}, {"yen", "¥"}, {"euro", "€"}, {"copy", "©"}, {"reg", "®"},
    {"Agrave", "À"}, {"Egrave", "È"}, {"Igrave", "Ì"}, {"Ograve", "Ò"}, {"Ugrave", "Ù"},
    {"agrave", "à"}, {"egrave", "è"}, {"igrave", "ì"}, {"ograve", "ò"}, {"ugrave", "ù"},
    {"Aacute", "Á"}, {"Eacute", "É"}, {"Iacute", "Í"}, {"Oacute", "Ó"}, {"Uacute", "Ú"},
    {"aacute", "á"}, {"eacute", "é"}, {"iacute", "í"}, {"oacute", "ó"}, {"uacute", "ú"},
    {"Acirc", "Â"}, {"Ecirc", "Ê"}, {"Icirc", "Î"}, {"Ocirc", "Ô"}, {"Ucirc", "Û"},
    {"acirc", "â"}, {"ecirc", "ê"}, {"icirc", "î"}, {"ocirc", "ô"}, {"ucirc", "û"},
    {"Atilde", "Ã"}, {"Otilde", "Õ"}, {"atilde", "ã"}, {"otilde", "õ"},
    {"Auml", "Ä"}, {"Euml", "Ë"}, {"Iuml", "Ï"}, {"Ouml", "Ö"}, {"Uuml", "Ü"},
    {"auml", "ä"}, {"euml", "ë"}, {"iuml", "ï"}, {"ouml", "ö"}, {"uuml", "ü"},
    {"Ccedil", "Ç"}, {"ccedil", "ç"},
};


// Zero and the surrogate range D800 to DFFF are not characters that can be written in UTF-8, and
// 10FFFF is the last code point.
bool CodigoValido(unsigned long cp) {
  return cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// "&#…;" / "&#x…;" at i: the character and the length of the reference, or 0.
std::size_t ReferenciaNumerica(std::string_view s, std::size_t i, unsigned& cp) {
  std::size_t j = i + 2;
  bool hexa = j < s.size() && (s[j] == 'x' || s[j] == 'X');
  if (hexa) ++j;
  std::size_t inicio = j;
  unsigned long v = 0;
  // Eight digits at most keep v within 32 bits even in hexadecimal. With a ninth digit the
  // character at j is not ";" and the reference is refused below.
  while (j < s.size() && j - inicio < 8) {
    char c = s[j];
    int d = (c >= '0' && c <= '9') ? c - '0'
            : hexa && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : hexa && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
    if (d < 0) break;
    v = v * (hexa ? 16 : 10) + static_cast<unsigned long>(d);
    ++j;
  }
  // For "&#x41;" at 0 the digits end at j = 5 with v = 65, and the length returned is 6. On
  // refusal cp is left unset, so the caller may use it only when the result is not 0.
  if (j == inicio || j >= s.size() || s[j] != ';' || !CodigoValido(v)) return 0;
  cp = static_cast<unsigned>(v);
  return j + 1 - i;
}

// Decodes the references of a field text once, left to right, so "&amp;lt;" gives "&lt;".
// A reference that is unknown or does not convert stays as written.
std::string DecodificarReferencias(std::string_view s, bool nomesDoCampo) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    unsigned cp;
    if (i + 1 < s.size() && s[i + 1] == '#') {
      if (std::size_t n = ReferenciaNumerica(s, i, cp)) {
        AppendUtf8(out, cp);
        // The loop's own increment steps over the last character of the reference.
        i += n - 1;
        continue;
      }
    }
    std::size_t fim = s.find(';', i + 1);
    bool achou = false;
    // The limit keeps a stray "&" from being paired with a distant ";". For "&Agrave;" the
    // distance is 7.
    if (fim != std::string::npos && fim - i <= 10) {
      std::string_view nome = s.substr(i + 1, fim - i - 1);
      // rCampo decodes with the large table, rAtributo with the five names XML predefines.
      if (nomesDoCampo) {
        for (const auto& e : Entidades)
          if (nome == e.Nome) {
            out += e.Texto;
            achou = true;
            break;
          }
      } else {
        static const TEntidade Xml[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        for (const auto& e : Xml)
          if (nome == e.Nome) {
            out += e.Texto;
            achou = true;
            break;
          }
      }
      if (achou) i = fim;
    }
    // Only the "&" is written here; the following turns copy the rest, which leaves an unknown
    // reference as it was.
    if (!achou) out += '&';
  }
  return out;
}

// Delphi-style Copy: 1-based, clipped to the text.
std::string Copia(const std::string& s, std::size_t inicio, std::size_t n) {
  // The check is needed because substr throws when the start lies past the end; a length that is
  // too long is clipped by substr itself.
  if (inicio == 0 || inicio > s.size()) return {};
  return s.substr(inicio - 1, n);
}

int ParteInteira(const std::string& s, std::size_t inicio, std::size_t n) {
  std::string parte = Copia(s, inicio, n);
  // A part that is not a number raises EConvertError, whereas ParteInteiraDef gives 0. The latter
  // serves the seconds of a date and time, which may be absent.
  if (auto v = TryStrToInt(parte)) return *v;
  throw EConvertError("'" + parte + "' não é um valor inteiro válido");
}

int ParteInteiraDef(const std::string& s, std::size_t inicio, std::size_t n) {
  return TryStrToInt(Copia(s, inicio, n)).value_or(0);
}

}  // namespace

TLeitor::TLeitor() : FNivel(NiveisLeitor), FGeracao(NiveisLeitor), FCursor(NiveisLeitor) {}
TLeitor::~TLeitor() = default;

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::ifstream arquivo(CaminhoArquivo, std::ios::binary);
  if (!arquivo)
    throw EZUReException("Não foi possível abrir o arquivo \"" + CaminhoArquivo + "\": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  if (arquivo.bad()) throw EZUReException("Erro ao ler o arquivo \"" + CaminhoArquivo + "\"");

  Arquivo = JuntarLinhasCRLF(TextoDeArquivo(bytes));
  // A new text may land at the same address with the same length as the old one; the higher count
  // is what stops rExtrai from resuming at a stale position. Grupo and the extracted levels keep
  // their old content until they are read again.
  ++FGeracao[0];
  return true;
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::ostringstream os;
  os << Stream.rdbuf();
  Arquivo = EnsureUtf8(os.str());
  ++FGeracao[0];
  return true;
}

std::string TLeitor::rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim, int item) {
  if (nivel < 1 || nivel >= NiveisLeitor)
    throw EListError("Índice da lista fora dos limites (" + std::to_string(nivel) + ")");
  std::string inicioTag = Trim(TagInicio);
  std::string fimTag = Trim(TagFim).empty() ? inicioTag : Trim(TagFim);
  // Level 0 is the whole text; the text is searched in place, never copied.
  std::string_view texto = nivel == 1 ? std::string_view(Arquivo) : std::string_view(FNivel[static_cast<std::size_t>(nivel - 1)]);
  // Cleared first, so every return without a match leaves the current group empty. FNivel of this
  // level still holds its last successful group, so a caller must look at the result before going
  // one level deeper.
  Grupo.clear();

  const std::string fecha = "</" + fimTag + ">";
  const std::string fechaPrefixo = "</" + fimTag + ":";
  // The end tag at or after 'de' (0-based), and the index just past its ">".
  auto acharFim = [&](std::size_t de, std::size_t& depois) -> std::size_t {
    // The plain end tag is preferred, wherever it stands after de; the form with a colon after the
    // name is tried only when the plain one is missing.
    std::size_t p = texto.find(fecha, de);
    if (p != std::string::npos) {
      depois = p + fecha.size();
      return p;
    }
    p = texto.find(fechaPrefixo, de);
    if (p == std::string::npos) return p;
    std::size_t gt = texto.find('>', p);
    depois = gt == std::string::npos ? texto.size() : gt + 1;
    return p;
  };

  std::size_t depois = 0;
  // Items read in order resume where the one before stopped, on the same text.
  TCursorItens& cursor = FCursor[static_cast<std::size_t>(nivel)];
  const unsigned geracao = FGeracao[static_cast<std::size_t>(nivel - 1)];
  const std::string_view origem = texto;
  int feitos = 1;
  std::size_t posicao = 0;
  // The cursor serves only the same end tag on the same, unchanged text, and only forwards:
  // reading item 2 after item 5 starts again from the beginning.
  if (item > 1 && cursor.Item > 1 && cursor.Item <= item && cursor.Fecha == fecha && cursor.Dados == origem.data() &&
      cursor.Tamanho == origem.size() && cursor.Geracao == geracao) {
    feitos = cursor.Item;
    posicao = cursor.Posicao;
    texto.remove_prefix(posicao);
  }
  bool acabou = false;
  // Items are counted by end tags. Item 3 read afresh passes two of them, but after item 2 the
  // cursor already stands behind the first and one is left to pass.
  for (int i = feitos; i < item; ++i) {
    const std::size_t p = texto.find(fecha);
    if (p == std::string::npos) {
      // With too few items the empty text makes the search below fail, so the result is empty.
      texto = {};
      acabou = true;
      break;
    }
    texto.remove_prefix(p + fecha.size());
    posicao += p + fecha.size();
  }
  // The position kept is where the search for this item starts, not where the item ends, so asking
  // for the same item again passes no tags.
  if (item > 1 && !acabou) cursor = {fecha, origem.data(), origem.size(), geracao, item, posicao};
  if (acharFim(0, depois) == std::string::npos) return {};
  // The start tag is looked for only before the first end tag, so that the group is the
  // first complete one.
  texto = texto.substr(0, std::min(texto.size(), depois + 1));

  // The character after the name is part of the search, so "det" does not match "<detPag>". The
  // form without attributes is tried first.
  std::size_t inicio = texto.find("<" + inicioTag + ">");
  if (inicio == std::string::npos) inicio = texto.find("<" + inicioTag + " ");
  if (inicio == std::string::npos) inicio = texto.find("<" + inicioTag + ":");
  if (inicio == std::string::npos) return {};

  // This second search starts at the start tag, so the end tag used lies behind it, and it sets
  // depois for the cut.
  if (acharFim(inicio, depois) == std::string::npos) return {};
  std::string resultado = TrimRight(texto.substr(inicio, depois - inicio));
  // texto still views the level above, which is a different string, so storing here does not
  // disturb it.
  FNivel[static_cast<std::size_t>(nivel)] = resultado;
  // Invalidates the cursor of the next level, whose items came from the text just replaced.
  ++FGeracao[static_cast<std::size_t>(nivel)];
  Grupo = resultado;
  return resultado;
}

namespace {

char MaiusculaAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// find of an upper-cased needle in the upper-cased text, without upper-casing the text: ASCII
// letters compared without regard to case, every other byte as it is.
class TTextoSemCaixa {
public:
  // Only a reference is kept, so the text must outlive this object and stay unchanged while it is
  // in use.
  explicit TTextoSemCaixa(const std::string& texto) : FTexto(texto) {}
  std::size_t find(const std::string& agulha, std::size_t de = 0) const {
    const std::size_t n = agulha.size();
    // The first test keeps the subtraction in the second from wrapping when the needle is longer
    // than the text. An empty needle is found at de, which also means agulha[0] below is a real
    // character.
    if (n > FTexto.size() || de > FTexto.size() - n) return n == 0 && de <= FTexto.size() ? de : std::string::npos;
    // A first byte that is no letter (the "<" of a tag) is found by a plain search.
    const bool saltar = MaiusculaAscii(agulha[0]) == agulha[0] && !(agulha[0] >= 'A' && agulha[0] <= 'Z');
    for (std::size_t p = de; p + n <= FTexto.size(); ++p) {
      // Jumps straight to the next possible start instead of comparing at each position; the
      // bounds are tested again because the jump may land too near the end.
      if (saltar) {
        p = FTexto.find(agulha[0], p);
        if (p == std::string::npos || p + n > FTexto.size()) return std::string::npos;
      }
      std::size_t i = 0;
      while (i < n && MaiusculaAscii(FTexto[p + i]) == agulha[i]) ++i;
      if (i == n) return p;
    }
    return std::string::npos;
  }
  std::size_t find(char c, std::size_t de) const { return FTexto.find(c, de); }  // '>' and '/' have no case
  // Returns the upper-cased byte, so comparisons with it must use capitals or characters without
  // case.
  char operator[](std::size_t i) const { return MaiusculaAscii(FTexto[i]); }

private:
  const std::string& FTexto;
};

}  // namespace

Variant TLeitor::rCampo(TZUReTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada) {
  using T = TZUReTipoCampo;
  const TTextoSemCaixa grupo(Grupo);
  std::string tag = UpperCase(Trim(TAG));
  std::string parada = UpperCase(Trim(TAGparada));

  std::string texto;
  std::size_t a = grupo.find("<" + tag + ">");
  std::size_t inicio = std::string::npos;
  if (a != std::string::npos) {
    // The 2 counts the "<" and ">" around the name.
    inicio = a + tag.size() + 2;
  } else {
    // A start tag with attributes; a self-closing one holds nothing.
    a = grupo.find("<" + tag + " ");
    if (a != std::string::npos) {
      std::size_t gt = grupo.find('>', a);
      // For a self-closing tag inicio stays unset, and the field is then read as empty.
      if (gt != std::string::npos && grupo[gt - 1] != '/') inicio = gt + 1;
    }
  }
  if (inicio != std::string::npos) {
    std::size_t b;
    if (!parada.empty()) {
      // With a stop tag the field counts only if its start tag comes before that tag's first
      // occurrence: a name found after the stop belongs to a later group and is read as empty. A
      // stop tag that does not occur sets no limit, since b = a passes the test below.
      b = grupo.find("<" + parada + ">");
      if (b == std::string::npos) b = a;
    } else {
      b = grupo.find("</" + tag + ">");
    }
    std::size_t fim = grupo.find("</" + tag + ">", inicio);
    // The searches ignore case but give byte positions in Grupo itself, so the value is cut with
    // its own capitals and accents.
    if (b != std::string::npos && b >= a && fim != std::string::npos) texto = Trim(Grupo.substr(inicio, fim - inicio));
  }

  auto vazioOuData = [&](auto ler) -> Variant {
    // An empty date or time becomes the date value 0 and not an empty Variant, unlike the integer
    // types; ler runs only when there is text to convert.
    if (texto.empty()) return Variant::FromDateTime(0);
    return Variant::FromDateTime(ler());
  };

  switch (Tipo) {
    case T::tcStr: return DecodificarReferencias(texto, true);
    // Returned as written, with references left undecoded.
    case T::tcEsp: return texto;
    case T::tcInt:
      if (texto.empty()) return Variant();
      return static_cast<int>(LerInteiroLeiaute(texto, Trim(TAG), 0, std::numeric_limits<int>::max()));
    case T::tcInt64:
      if (texto.empty()) return Variant();
      return static_cast<long long>(
          LerInteiroLeiaute(texto, Trim(TAG), 0, std::numeric_limits<std::int64_t>::max()));
    case T::tcDat:
      // Positions count from 1 and the separators are passed over unchecked: "2024-03-15" gives
      // year 1 to 4, month 6 to 7 and day 9 to 10.
      return vazioOuData([&] { return EncodeDate(ParteInteira(texto, 1, 4), ParteInteira(texto, 6, 2), ParteInteira(texto, 9, 2)); });
    case T::tcDatCFe:
      // The same order without separators, as in "20240315".
      return vazioOuData([&] { return EncodeDate(ParteInteira(texto, 1, 4), ParteInteira(texto, 5, 2), ParteInteira(texto, 7, 2)); });
    case T::tcDatVcto:
      // Day first with separators, as in "15/03/2024".
      return vazioOuData([&] { return EncodeDate(ParteInteira(texto, 7, 4), ParteInteira(texto, 4, 2), ParteInteira(texto, 1, 2)); });
    case T::tcDatBol:
      // Day first without separators, as in "15032024".
      return vazioOuData([&] { return EncodeDate(ParteInteira(texto, 5, 4), ParteInteira(texto, 3, 2), ParteInteira(texto, 1, 2)); });
    case T::tcDatHor:
      return vazioOuData([&] {
        if (texto.find('/') == std::string::npos)
          // By position, so a time-zone suffix is ignored and the clock time kept as written.
          return EncodeDateTime(ParteInteira(texto, 1, 4), ParteInteira(texto, 6, 2), ParteInteira(texto, 9, 2),
                                ParteInteira(texto, 12, 2), ParteInteira(texto, 15, 2), ParteInteiraDef(texto, 18, 2));
        // A slash means day first. In "15/03/2024 10:20:30" the character after the year is a
        // blank, so the hour starts at 12; with no separator it starts at 11.
        bool separado = texto.size() >= 11 && (texto[10] == 'T' || texto[10] == ' ');
        std::size_t h = separado ? 12 : 11;
        return EncodeDateTime(ParteInteira(texto, 7, 4), ParteInteira(texto, 4, 2), ParteInteira(texto, 1, 2),
                              ParteInteira(texto, h, 2), ParteInteira(texto, h + 3, 2), ParteInteiraDef(texto, h + 6, 2));
      });
    case T::tcDatHorCFe:
      return vazioOuData([&] {
        // Fourteen digits in a row: "20240315102030" is 15 March 2024, 10:20:30. The seconds are
        // required here.
        return EncodeDateTime(ParteInteira(texto, 1, 4), ParteInteira(texto, 5, 2), ParteInteira(texto, 7, 2),
                              ParteInteira(texto, 9, 2), ParteInteira(texto, 11, 2), ParteInteira(texto, 13, 2));
      });
    case T::tcHor:
      return vazioOuData([&] { return EncodeTime(ParteInteira(texto, 1, 2), ParteInteira(texto, 4, 2), ParteInteira(texto, 7, 2)); });
    case T::tcHorCFe:
      return vazioOuData([&] { return EncodeTime(ParteInteira(texto, 1, 2), ParteInteira(texto, 3, 2), ParteInteira(texto, 5, 2)); });
    case T::tcDe1: case T::tcDe2: case T::tcDe3: case T::tcDe4: case T::tcDe5:
    case T::tcDe6: case T::tcDe7: case T::tcDe8: case T::tcDe10: {
      // FloatIsIntString selects how the text is read: with implied decimals, whose number comes
      // from the field type, or with a written decimal separator.
      const std::optional<double> v = FloatIsIntString
                                          ? LerDecimalImplicito(texto, Trim(TAG), CasasDecimais(Tipo))
                                          : LerDecimalLeiaute(texto, Trim(TAG), kCasasQuaisquer, true, SeparadorDecimal);
      return v ? Variant(*v) : Variant();
    }
    default:
      throw EZUReException("Tag <" + tag + "> com conteúdo inválido. " + texto);
  }
}

std::string TLeitor::rCampoCNPJCPF(const std::string& TAGparada) {
  // CNPJ wins when both are present; CPF is read only when CNPJ is absent or blank, and with
  // neither the result is empty.
  std::string r = rCampo(TZUReTipoCampo::tcStr, "CNPJ", TAGparada).AsString();
  if (Trim(r).empty()) r = rCampo(TZUReTipoCampo::tcStr, "CPF", TAGparada).AsString();
  return r;
}

Variant TLeitor::rAtributo(const std::string& Atributo, const std::string& Tag) {
  std::string atributo = Trim(Atributo);
  if (atributo.empty()) return std::string();
  std::string tag = Trim(Tag);
  // Unlike in rCampo, case matters here. A tag that is blank or not found puts no condition on
  // where the attribute stands.
  std::size_t t = tag.empty() ? std::string::npos : Grupo.find(tag);

  // The attribute as "name=" or, failing that, "name " (blanks around the equals sign).
  auto procurar = [&](std::size_t de, std::size_t& tamanho) {
    if (EndsStr("=", atributo)) {
      tamanho = atributo.size();
      return Grupo.find(atributo, de);
    }
    // The extra character is the "=" or the blank that ends the match.
    tamanho = atributo.size() + 1;
    std::size_t p = Grupo.find(atributo + "=", de);
    if (p == std::string::npos) p = Grupo.find(atributo + " ", de);
    return p;
  };
  std::size_t tamanho = 0;
  std::size_t p = procurar(0, tamanho);
  // A match before the tag belongs to some earlier element, so the search is repeated from the tag
  // onwards.
  if (t != std::string::npos && (p == std::string::npos || p < t)) p = procurar(t, tamanho);
  if (p == std::string::npos) return std::string();

  // TrimLeft in place: the rest of the group is only looked at up to the closing quote.
  auto semBrancosAEsquerda = [](std::string_view v) {
    std::size_t b = 0;
    while (b < v.size() && static_cast<unsigned char>(v[b]) <= ' ') ++b;
    return v.substr(b);
  };
  // For nItem = "2" the match is "nItem ", leaving = "2"; the equals sign and the blank after it
  // are then removed, so that the rest starts at the quote.
  std::string_view resto = semBrancosAEsquerda(std::string_view(Grupo).substr(p + tamanho));
  if (!resto.empty() && resto[0] == '=') resto = semBrancosAEsquerda(resto.substr(1));
  if (resto.empty() || (resto[0] != '"' && resto[0] != '\'')) return std::string();
  // The value ends at the same kind of quote that opened it, so the other kind may occur inside.
  std::size_t fecha = resto.find(resto[0], 1);
  if (fecha == std::string::npos) return std::string();
  std::string valor(resto.substr(1, fecha - 1));

  std::size_t cdata = valor.find("<![CDATA[");
  if (cdata == std::string::npos) {
    valor = DecodificarReferencias(valor, false);
  } else {
    // Content from a CDATA section is literal, so its nine-character opening and its end mark are
    // removed and no reference is decoded.
    valor.erase(cdata, 9);
    std::size_t fimCdata = valor.find("]]>");
    if (fimCdata != std::string::npos) valor.erase(fimCdata, 3);
  }
  return Trim(valor);
}

std::size_t TLeitor::PosLast(const std::string& SubStr, const std::string& S) const {
  std::size_t ultima = 0;
  // Positions count from 1, and 0 means not found. Resuming one character after each match also
  // finds overlapping ones: "aa" in "aaa" gives 2.
  for (std::size_t p = PosicaoAPartir(SubStr, S, 1); p > 0; p = PosicaoAPartir(SubStr, S, p + 1)) ultima = p;
  return ultima;
}

// Saved groups form a stack, so nested saves are restored in reverse order.
void TLeitor::GroupStore() { FGroup.push_back(Grupo); }

void TLeitor::GroupRestore(bool ARemoveLast) {
  if (FGroup.empty()) {
    // With nothing saved the whole text becomes the current group.
    Grupo = Arquivo;
    return;
  }
  Grupo = FGroup.back();
  // Without ARemoveLast the saved group stays on the stack and can be restored again.
  if (ARemoveLast) FGroup.pop_back();
}

}  // namespace tarvo
