/*
 * Builds an e-mail as one string and takes such a string apart again. For writing, MontarMime
 * checks the addresses, writes the headers, and wraps the text part and the attachments in
 * multipart blocks with random boundaries. For reading, LerMime splits the header from the body,
 * decodes subject, sender and date, and hands the message to LerParte, which calls itself for
 * nested multiparts and appends the leaves to one list. Nothing is kept between calls, and whole
 * messages are held in memory. Writing raises on an invalid address; reading has no raise of its
 * own and leaves what it cannot read empty or zero.
 */
#include "core/mail/Mime.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <random>

#include "dfe/base/Base64.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

const char* const kHex = "0123456789ABCDEF";

// Control characters count as not ASCII, so a subject or name with a CR or LF is encoded by the
// callers instead of being written raw, where it would start a new header line. An empty text
// passes.
bool SoAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127; });
}

// The 62 is the length of letras and must change with it. The result holds letters and digits
// only, so boundaries and Message-IDs need no escaping.
std::string Aleatorio(std::size_t tamanho) {
  static const char* letras = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::string s;
  for (std::size_t i = 0; i < tamanho; ++i) s += letras[rd() % 62];
  return s;
}

// RFC 2047 B-encoded words of at most 75 characters, never cutting a UTF-8 sequence.
std::string PalavrasCodificadas(std::string_view texto) {
  std::string out;
  std::size_t i = 0;
  while (i < texto.size()) {
    // 45 bytes become 60 Base64 characters; with the 12 of "=?UTF-8?B?" and "?=" a word has 72.
    // The cut then moves back to the start of a character. The text must be UTF-8, as both callers
    // arrange through EnsureUtf8: a character has at most three continuation bytes, so fim stays
    // above i and the loop advances.
    std::size_t fim = std::min(texto.size(), i + 45);
    while (fim < texto.size() && fim > i && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
    // Words are separated by a folded line. Readers drop the blank between two adjacent words, so
    // the text joins up again without an extra space.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + EncodeBase64(texto.substr(i, fim - i)) + "?=";
    i = fim;
  }
  return out;
}

std::string TextoCabecalho(const std::string& texto) {
  return SoAscii(texto) ? texto : PalavrasCodificadas(EnsureUtf8(texto));
}

// An encoded word is not recognised inside quotes, so a name takes one form or the other. An ASCII
// name is always quoted, which lets it hold commas or dots; its own quotes and backslashes are
// escaped: Ana "Lu" becomes "Ana \"Lu\"".
std::string NomeExibicao(const std::string& nome) {
  if (!SoAscii(nome)) return PalavrasCodificadas(EnsureUtf8(nome));
  std::string q = "\"";
  for (char c : nome) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// Every address is checked before any is joined, because they go into the header unescaped; one
// bad entry raises for the whole list. Each address after the first goes on a folded line.
std::string ListaEnderecos(const std::vector<std::string>& lista) {
  for (const auto& e : lista)
    if (!EnderecoEmailValido(e)) throw EZUReException("Endereço de e-mail inválido: \"" + e + "\"");
  return Join(lista, ",\r\n ");
}

// The English names come from fixed tables because the header must not follow the process locale.
// gmtime_r is what makes the constant +0000 true.
std::string DataRfc5322(std::int64_t unix) {
  static const char* dias[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t t = static_cast<std::time_t>(unix);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", dias[tm.tm_wday], tm.tm_mday,
                meses[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string Base64EmLinhas(const std::string& dados) {
  const std::string b = EncodeBase64(dados);
  std::string out;
  // 76 is the longest Base64 line MIME allows. Each line, the last included, ends with CR LF;
  // empty data gives no line at all.
  for (std::size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

std::string TipoDoArquivo(const std::string& nome) {
  const std::string n = LowerCase(nome);
  if (EndsStr(".pdf", n)) return "application/pdf";
  if (EndsStr(".xml", n)) return "application/xml";
  if (EndsStr(".txt", n)) return "text/plain";
  if (EndsStr(".zip", n)) return "application/zip";
  return "application/octet-stream";
}

// name="..." for an ASCII name, else the RFC 2231 form.
std::string ParametroNome(const std::string& parametro, const std::string& nome) {
  // The plain form does no escaping, so an ASCII name with a quote or backslash also takes the
  // percent form below.
  if (SoAscii(nome) && nome.find_first_of("\"\\") == std::string::npos) return parametro + "=\"" + nome + "\"";
  std::string v = parametro + "*=UTF-8''";
  // Works on the UTF-8 bytes, not on characters: "Nº 1.pdf" as filename gives
  // filename*=UTF-8''N%C2%BA%201.pdf.
  for (unsigned char c : EnsureUtf8(nome)) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      v += static_cast<char>(c);
    } else {
      v += '%';
      v += kHex[c >> 4];
      v += kHex[c & 15];
    }
  }
  return v;
}

// Returns the part's own headers, the blank line and the body, so the result can either complete
// the message header directly or stand behind a boundary.
std::string ParteTexto(const std::vector<std::string>& linhas, bool html) {
  std::string corpo;
  for (const auto& l : linhas) corpo += EnsureUtf8(l) + "\r\n";
  return std::string("Content-Type: ") + (html ? "text/html" : "text/plain") +
         "; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + CodificarQuotedPrintable(corpo);
}

}  // namespace

// MontarMime writes accepted addresses into headers as they are, so loosening this check affects
// the header structure. The domain may be a single label: user@localhost passes.
bool EnderecoEmailValido(const std::string& e) {
  const std::size_t arroba = e.rfind('@');
  if (arroba == std::string::npos || arroba == 0 || arroba + 1 >= e.size() || e.size() > 254) return false;
  for (char c : e) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || std::string_view("\"<>(),;:[]\\").find(c) != std::string_view::npos) return false;
  }
  // The first and last "@" must be the same one; the character list above does not exclude a
  // second.
  if (e.find('@') != arroba) return false;
  const std::string dominio = e.substr(arroba + 1);
  for (const auto& rotulo : Split(dominio, '.')) {
    if (rotulo.empty() || rotulo.front() == '-' || rotulo.back() == '-') return false;
    if (!std::all_of(rotulo.begin(), rotulo.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
      return false;
  }
  return true;
}

std::vector<std::string> DividirEnderecos(const std::string& texto) {
  std::vector<std::string> out;
  std::string atual;
  // The added comma closes the last entry, so no separate step is needed after the loop. Entries
  // are not validated here and duplicates stay.
  for (char c : texto + ",") {
    if (c == ',' || c == ';') {
      std::string t = Trim(atual);
      if (!t.empty()) out.push_back(t);
      atual.clear();
    } else {
      atual += c;
    }
  }
  return out;
}

std::string CodificarQuotedPrintable(const std::string& texto) {
  std::string out;
  std::size_t coluna = 0;
  auto emitir = [&](const std::string& s) {
    // Stops at 75 to leave room for the "=" of the soft break, 76 in all. Callers pass a whole
    // character or a whole "=XX", so an escape is never split over two lines.
    if (coluna + s.size() > 75) {
      out += "=\r\n";
      coluna = 0;
    }
    out += s;
    coluna += s.size();
  };
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    // Only the CR LF pair is a line break. A lone CR or LF falls through and is written as =0D or
    // =0A.
    if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
      out += "\r\n";
      coluna = 0;
      ++i;
      continue;
    }
    // A blank at the end of a line is written as =20 or =09, since mail transport may strip
    // trailing blanks.
    const bool fimDeLinha = i + 1 == texto.size() || texto[i + 1] == '\r';
    const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !fimDeLinha);
    // A line that begins with a dot or "From " is altered by some relays: encode its first byte.
    const bool inicio = coluna == 0 && (c == '.' || (c == 'F' && texto.compare(i, 5, "From ") == 0));
    if (literal && !inicio) {
      emitir(std::string(1, static_cast<char>(c)));
    } else {
      emitir(std::string{'=', kHex[c >> 4], kHex[c & 15]});
    }
  }
  return out;
}

// Returns raw bytes; the callers here convert them from the declared charset. An "=" without two
// hex digits after it is kept as plain text, so "a=ZZ" comes back unchanged.
std::string DecodificarQuotedPrintable(const std::string& texto) {
  std::string out;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '=') {
      out += texto[i];
      continue;
    }
    if (i + 1 < texto.size() && (texto[i + 1] == '\r' || texto[i + 1] == '\n')) {
      // A soft break vanishes whether it ends in CR LF or a single CR or LF; the loop's own
      // increment skips the remaining character.
      i += (texto[i + 1] == '\r' && i + 2 < texto.size() && texto[i + 2] == '\n') ? 2 : 1;
      continue;
    }
    if (i + 2 < texto.size() && hex(texto[i + 1]) >= 0 && hex(texto[i + 2]) >= 0) {
      out += static_cast<char>(hex(texto[i + 1]) * 16 + hex(texto[i + 2]));
      i += 2;
    } else {
      out += '=';
    }
  }
  return out;
}

// The sender is checked first because its address is later written and cut without further tests.
// A message with neither Para nor Cc is refused.
std::string MontarMime(const TMensagemMime& m) {
  if (!EnderecoEmailValido(m.De)) throw EZUReException("Endereço do remetente inválido: \"" + m.De + "\"");
  if (m.Para.empty() && m.Cc.empty()) throw EZUReException("Nenhum destinatário informado para o e-mail");
  std::string h;
  h += "Date: " + DataRfc5322(m.DataUnix) + "\r\n";
  h += "From: " + (Trim(m.NomeDe).empty() ? std::string() : NomeExibicao(Trim(m.NomeDe)) + " ") + "<" + m.De + ">\r\n";
  if (!m.Para.empty()) h += "To: " + ListaEnderecos(m.Para) + "\r\n";
  if (!m.Cc.empty()) h += "Cc: " + ListaEnderecos(m.Cc) + "\r\n";
  if (!m.ResponderPara.empty()) h += "Reply-To: " + ListaEnderecos(m.ResponderPara) + "\r\n";
  h += "Subject: " + TextoCabecalho(m.Assunto) + "\r\n";
  // The substring starts at the "@" of the sender, giving random@domain; the check at the top
  // ensures that "@" exists.
  h += "Message-ID: <" + Aleatorio(24) + m.De.substr(m.De.rfind('@')) + ">\r\n";
  // Indexed by TPrioridadeEmail, so the order must match the enum. The normal entry is never
  // written but keeps the positions aligned.
  static const char* prioridades[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)", "5 (Lowest)"};
  if (m.Prioridade != TPrioridadeEmail::mpNormal)
    h += std::string("X-Priority: ") + prioridades[static_cast<int>(m.Prioridade)] + "\r\n";
  h += "MIME-Version: 1.0\r\n";

  std::string texto;
  // The plain form comes before the HTML one, because readers show the last alternative they can
  // handle. CorpoAlternativo is ignored when Html is false.
  if (m.Html && !m.CorpoAlternativo.empty()) {
    const std::string b = "alt-" + Aleatorio(28);
    texto = "Content-Type: multipart/alternative; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n" +
            ParteTexto(m.CorpoAlternativo, false) + "\r\n--" + b + "\r\n" + ParteTexto(m.Corpo, true) + "\r\n--" +
            b + "--\r\n";
  } else {
    texto = ParteTexto(m.Corpo, m.Html);
  }
  // No blank line is added between h and texto: texto begins with its own Content-Type header,
  // which completes the message header.
  if (m.Anexos.empty()) return h + texto;

  // The prefix differs from the "alt-" of the inner block, so the delimiter of one level cannot be
  // taken for that of the other.
  const std::string b = "mix-" + Aleatorio(28);
  std::string out = h + "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n\r\n--" + b + "\r\n" + texto;
  for (const auto& a : m.Anexos) {
    out += "\r\n--" + b + "\r\n";
    out += "Content-Type: " + TipoDoArquivo(a.NomeArquivo) + "; " + ParametroNome("name", a.NomeArquivo) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + ParametroNome("filename", a.NomeArquivo) + "\r\n\r\n";
    out += Base64EmLinhas(a.Dados);
  }
  out += "\r\n--" + b + "--\r\n";
  return out;
}

// ------------------------------------------------------------------------- reading

namespace {

struct TBloco {
  std::map<std::string, std::string> Cabecalhos;  // lower-case names, first occurrence
  std::string Corpo;
};

TBloco Dividir(const std::string& bruto) {
  TBloco b;
  std::size_t fim = bruto.find("\r\n\r\n");
  std::size_t salto = 4;
  const std::size_t lf = bruto.find("\n\n");
  // Takes whichever blank line comes first, so LF-only messages are read too, and a "\n\n" inside
  // the body of a CR LF message does not move the split. With no blank line, everything is header
  // and the body is empty.
  if (fim == std::string::npos || (lf != std::string::npos && lf < fim)) {
    fim = lf;
    salto = 2;
  }
  const std::string cab = fim == std::string::npos ? bruto : bruto.substr(0, fim);
  b.Corpo = fim == std::string::npos ? std::string() : bruto.substr(fim + salto);
  std::vector<std::string> linhas;
  for (std::string l : Split(cab, '\n')) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // A line starting with a blank continues the previous header and is joined to it by one space.
    if (!l.empty() && (l[0] == ' ' || l[0] == '\t') && !linhas.empty()) {
      linhas.back() += " " + Trim(l);
    } else {
      linhas.push_back(l);
    }
  }
  for (const auto& l : linhas) {
    const std::size_t p = l.find(':');
    if (p == std::string::npos) continue;
    const std::string nome = LowerCase(Trim(l.substr(0, p)));
    if (!b.Cabecalhos.count(nome)) b.Cabecalhos[nome] = Trim(l.substr(p + 1));
  }
  return b;
}

std::string Cabecalho(const TBloco& b, const std::string& nome) {
  auto it = b.Cabecalhos.find(nome);
  return it == b.Cabecalhos.end() ? std::string() : it->second;
}

// ISO-8859-1 and US-ASCII are read as Windows-1252, which adds printable characters where
// ISO-8859-1 has only control codes. Other charset names are not examined; EnsureUtf8 handles the
// bytes.
std::string ParaUtf8(const std::string& dados, const std::string& charset) {
  const std::string c = LowerCase(charset);
  if (c == "iso-8859-1" || c == "windows-1252" || c == "latin1" || c == "us-ascii") return Win1252ToUtf8(dados);
  return EnsureUtf8(dados);
}

// Decodes "=?charset?B|Q?text?=" words; blanks between two words are dropped.
std::string DecodificarPalavras(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  bool anteriorCodificada = false;
  while (i < s.size()) {
    const std::size_t ini = s.find("=?", i);
    if (ini == std::string::npos) {
      out += s.substr(i);
      break;
    }
    const std::size_t q1 = s.find('?', ini + 2);
    const std::size_t q2 = q1 == std::string::npos ? q1 : s.find('?', q1 + 1);
    // The search starts after the second "?", since Q text may begin with "=". In
    // "=?UTF-8?Q?=C3=A9?=" the "?=" right after Q would otherwise end the word empty.
    const std::size_t fim = q2 == std::string::npos ? q2 : s.find("?=", q2 + 1);
    if (fim == std::string::npos) {
      out += s.substr(i);
      break;
    }
    const std::string entre = s.substr(i, ini - i);
    // The flag is never cleared because every later pass starts right behind a decoded word.
    if (!(anteriorCodificada && Trim(entre).empty())) out += entre;
    const std::string charset = s.substr(ini + 2, q1 - ini - 2);
    const char modo = static_cast<char>(std::toupper(static_cast<unsigned char>(s[q1 + 1])));
    std::string texto = s.substr(q2 + 1, fim - q2 - 1);
    std::string bytes;
    if (modo == 'B') {
      bytes = TryDecodeBase64(texto).value_or(std::string());
    } else {
      // Underscores stand for blanks and are replaced before decoding, so a real underscore sent
      // as =5F survives.
      std::replace(texto.begin(), texto.end(), '_', ' ');
      bytes = DecodificarQuotedPrintable(texto);
    }
    out += ParaUtf8(bytes, charset);
    anteriorCodificada = true;
    i = fim + 2;
  }
  return out;
}

// The value of a parameter of a header ("boundary", "name"), with the RFC 2231 form.
std::string Parametro(const std::string& cabecalho, const std::string& nome) {
  for (const auto& parte : Split(cabecalho, ';')) {
    const std::size_t igual = parte.find('=');
    if (igual == std::string::npos) continue;
    const std::string n = LowerCase(Trim(parte.substr(0, igual)));
    std::string v = Trim(parte.substr(igual + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (n == nome) return DecodificarPalavras(v);
    // The value is charset'language'text with percent escapes; the language is skipped. Without
    // apostrophes the whole value is taken as UTF-8 text.
    if (n == nome + "*") {
      const std::size_t a = v.find('\'');
      const std::size_t b = a == std::string::npos ? a : v.find('\'', a + 1);
      const std::string charset = a == std::string::npos ? "utf-8" : v.substr(0, a);
      const std::string codificado = b == std::string::npos ? v : v.substr(b + 1);
      std::string bytes;
      for (std::size_t i = 0; i < codificado.size(); ++i) {
        if (codificado[i] == '%' && i + 2 < codificado.size() &&
            std::isxdigit(static_cast<unsigned char>(codificado[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(codificado[i + 2]))) {
          bytes += static_cast<char>(std::stoi(codificado.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          bytes += codificado[i];
        }
      }
      return ParaUtf8(bytes, charset);
    }
  }
  return {};
}

void LerParte(const std::string& bruto, std::vector<TParteMime>& partes, int profundidade) {
  // LerMime starts at 0, so ten nested levels are followed; anything deeper is dropped, which
  // bounds the recursion.
  if (profundidade > 10) return;
  const TBloco b = Dividir(bruto);
  const std::string tipoCompleto = Cabecalho(b, "content-type");
  std::string tipo = LowerCase(Trim(Split(tipoCompleto, ';').empty() ? std::string() : Split(tipoCompleto, ';')[0]));
  if (tipo.empty()) tipo = "text/plain";
  if (StartsStr("multipart/", tipo)) {
    const std::string fronteira = Parametro(tipoCompleto, "boundary");
    if (fronteira.empty()) return;
    const std::string marca = "--" + fronteira;
    std::size_t pos = b.Corpo.find(marca);
    while (pos != std::string::npos) {
      std::size_t ini = b.Corpo.find('\n', pos);
      if (ini == std::string::npos || b.Corpo.compare(pos + marca.size(), 2, "--") == 0) break;
      ++ini;
      // The next delimiter must start a line. A part with no delimiter after it, as in a truncated
      // message, is not added.
      std::size_t prox = b.Corpo.find("\n" + marca, ini);
      if (prox == std::string::npos) break;
      std::size_t fim = prox;
      // The line break before a delimiter belongs to the delimiter, so its CR is left out of the
      // part.
      if (fim > ini && b.Corpo[fim - 1] == '\r') --fim;
      LerParte(b.Corpo.substr(ini, fim - ini), partes, profundidade + 1);
      // Skips the LF, leaving pos on the dashes of the delimiter that opens the next part or
      // closes the block.
      pos = prox + 1;
    }
    return;
  }
  TParteMime p;
  p.TipoConteudo = tipo;
  const std::string disposicao = Cabecalho(b, "content-disposition");
  p.NomeArquivo = Parametro(disposicao, "filename");
  if (p.NomeArquivo.empty()) p.NomeArquivo = Parametro(tipoCompleto, "name");
  // A part with a file name counts as an attachment even when its disposition is inline or absent.
  p.Anexo = StartsText("attachment", disposicao) || !p.NomeArquivo.empty();
  const std::string cte = LowerCase(Cabecalho(b, "content-transfer-encoding"));
  if (cte == "base64") {
    // Line breaks and blanks are removed before decoding. Data that still fails to decode leaves
    // the part in the list with empty Dados.
    std::string limpo;
    for (char c : b.Corpo)
      if (!std::isspace(static_cast<unsigned char>(c))) limpo += c;
    p.Dados = TryDecodeBase64(limpo).value_or(std::string());
  } else if (cte == "quoted-printable") {
    p.Dados = DecodificarQuotedPrintable(b.Corpo);
  } else {
    p.Dados = b.Corpo;
  }
  // Attachments keep their exact bytes; only unnamed text parts are converted.
  if (!p.Anexo && StartsStr("text/", tipo)) p.Dados = ParaUtf8(p.Dados, Parametro(tipoCompleto, "charset"));
  partes.push_back(std::move(p));
}

TDateTime LerData(const std::string& texto) {
  // "Tue, 15 Dec 2026 17:19:49 +0000" (the weekday optional).
  static const char* meses[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string t = texto;
  const std::size_t virgula = t.find(',');
  if (virgula != std::string::npos) t = t.substr(virgula + 1);
  std::vector<std::string> p;
  for (const auto& s : Split(Trim(t), ' '))
    if (!s.empty()) p.push_back(s);
  if (p.size() < 4) return 0;
  int mes = 0;
  for (int i = 0; i < 12; ++i)
    if (LowerCase(p[1]).substr(0, 3) == meses[i]) mes = i + 1;
  const int dia = StrToIntDef(p[0], 0), ano = StrToIntDef(p[2], 0);
  const auto hms = Split(p[3], ':');
  if (!mes || !dia || !ano || hms.size() < 2) return 0;
  // An unreadable hour or minute becomes -1 and fails the range test below, so the date is 0;
  // unreadable seconds count as 0.
  const int h = StrToIntDef(hms[0], -1), mi = StrToIntDef(hms[1], -1), s = hms.size() > 2 ? StrToIntDef(hms[2], 0) : 0;
  TDateTime utc = 0;
  if (!TryEncodeDate(ano, mes, dia, utc) || h < 0 || h > 23 || mi < 0 || mi > 59) return 0;
  // A leap second of 60 is lowered to 59.
  utc += EncodeTime(h, mi, std::min(s, 59));
  if (p.size() > 4 && (p[4][0] == '+' || p[4][0] == '-') && p[4].size() == 5) {
    const int zona = StrToIntDef(p[4].substr(1), 0);
    // Splits hhmm: -0300 gives 180 minutes, which are added, so 17:19:49 -0300 is 20:19:49 UTC;
    // +0530 gives 330, subtracted. A zone name such as GMT is not converted and the time counts as
    // UTC.
    const int minutos = (zona / 100) * 60 + zona % 100;
    utc = IncMinute(utc, p[4][0] == '+' ? -minutos : minutos);
  }
  return UnixToDateTimeLocal(DateTimeToUnixUTC(utc));
}

}  // namespace

TMimeLido LerMime(const std::string& bruto) {
  TMimeLido m;
  const TBloco b = Dividir(bruto);
  m.Assunto = DecodificarPalavras(Cabecalho(b, "subject"));
  const std::string de = DecodificarPalavras(Cabecalho(b, "from"));
  // Uses the last angle brackets, so a "<" inside the display name does not start the address.
  // Without a bracket pair the whole text is the address and NomeDe stays empty.
  const std::size_t abre = de.rfind('<'), fecha = de.rfind('>');
  if (abre != std::string::npos && fecha != std::string::npos && fecha > abre) {
    m.EmailDe = Trim(de.substr(abre + 1, fecha - abre - 1));
    std::string nome = Trim(de.substr(0, abre));
    if (nome.size() >= 2 && nome.front() == '"' && nome.back() == '"') nome = nome.substr(1, nome.size() - 2);
    m.NomeDe = nome;
  } else {
    m.EmailDe = Trim(de);
  }
  m.DataHora = LerData(Cabecalho(b, "date"));
  // The whole message is passed as the outermost part, so a message without multipart yields a
  // single entry.
  LerParte(bruto, m.Partes, 0);
  return m;
}

}  // namespace tarvo
