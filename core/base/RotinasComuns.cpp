/*
 * Gathers free helpers that share no changing state: text files, tag values, state codes, CPF and
 * CNPJ check digits, fixed-width fields and folder searches. The searches build on one another:
 * Entradas reads and sorts a folder, the two listing routines filter its names, and BuscarArquivos
 * joins them to walk a tree. File and folder problems are mostly swallowed, while the document
 * checks raise EConvertError on a character that should be a digit.
 */
#include "core/base/RotinasComuns.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/Modulo11.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace fs = std::filesystem;

// Writes the text with a UTF-8 byte order mark in front and a CRLF at the end. A failed write is
// swallowed and the path is returned all the same, so the path alone does not prove that the file
// exists.
std::string GravarArquivoTexto(const std::string& nomeArquivo, const std::string& conteudo, const std::string& pasta) {
  std::string dir = Trim(pasta).empty() ? PastaTemp() : pasta;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string caminho = dir + nomeArquivo;
  try {
    GravarArquivoDuravel(caminho, "\xEF\xBB\xBF" + conteudo + "\r\n");
  } catch (...) {
  }
  return caminho;
}

// Opens and closes the file on each call; binary mode keeps the CRLF exactly as given.
void GravarLinhaArquivo(const std::string& linha, const std::string& arquivo) {
  try {
    std::ofstream out(arquivo, std::ios::binary | std::ios::app);
    if (out) out << linha << "\r\n";
  } catch (...) {
  }
}

bool IntInArray(int valor, std::initializer_list<int> valores) {
  return std::find(valores.begin(), valores.end(), valor) != valores.end();
}

bool IntInArray(int valor, const std::vector<int>& valores) {
  return std::find(valores.begin(), valores.end(), valor) != valores.end();
}

std::string SomenteNumeros(const std::string& texto) { return OnlyNumbers(texto); }

// The result ends in a slash, so callers can append a file name directly.
std::string PastaTemp() {
  std::error_code ec;
  std::string t = fs::temp_directory_path(ec).string();
  if (ec || t.empty()) t = "/tmp";
  if (t.back() != '/') t += '/';
  return t;
}

void SubstituirNaLista(const std::string& antigo, const std::string& novo, std::vector<std::string>& lista) {
  // An empty search text would match at every position.
  if (antigo.empty()) return;
  for (std::string& linha : lista) {
    // The starting length bounds the scan: when "a" is replaced by "aa" the line grows at each
    // step, and i would never reach its end. The test against the current size covers lines that
    // shrink.
    const std::size_t limite = linha.size();
    for (std::size_t i = 0; i < limite && i < linha.size(); ++i) {
      if (linha.compare(i, antigo.size(), antigo) == 0) linha = linha.substr(0, i) + novo + linha.substr(i + antigo.size());
    }
  }
}

// Searches an upper-cased copy and cuts the value out of it, so "<nome>Ana</nome>" gives "ANA".
// Only the first closing tag counts; without one the result is empty.
std::string ExtrairValorTag(const std::string& xml, const std::string& tag) {
  const std::string texto = AnsiUpperCase(xml);
  const std::string nome = AnsiUpperCase(Trim(tag));
  const std::string abre = "<" + nome + ">";
  const std::string fecha = "</" + nome + ">";
  std::size_t pa = texto.find(abre);
  std::size_t pf = texto.find(fecha);
  if (pf == std::string::npos) return {};
  std::size_t inicio = pa == std::string::npos ? 0 : pa;
  if (pf < inicio) return {};
  std::string r = texto.substr(inicio, pf - inicio);
  // The slice begins at the opening tag itself, which is removed here.
  r = StringReplace(r, abre, "");
  r = StringReplace(r, fecha, "");
  r = StringReplace(r, "\r\n", "");
  return Trim(r);
}

namespace {

struct TUF {
  int Codigo;
  const char* Sigla;
};

constexpr TUF UFs[] = {{11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"},
                       {21, "MA"}, {22, "PI"}, {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"},
                       {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"}, {33, "RJ"}, {35, "SP"}, {41, "PR"},
                       {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"}};

// Raises instead of returning a marker, so the validators below throw on a stray character rather
// than answer false.
int Digito(char c) {
  if (c < '0' || c > '9') throw EConvertError(std::string("'") + c + "' não é um valor inteiro válido");
  return c - '0';
}

}  // namespace

std::string CodigoUFParaSigla(int codigo) {
  for (const auto& uf : UFs)
    if (uf.Codigo == codigo) return uf.Sigla;
  return {};
}

// Accepts lower case and outer spaces: " sp " gives 35. Zero, which is no code in the table, means
// unknown.
int SiglaParaCodigoUF(const std::string& sigla) {
  const std::string s = UpperCase(Trim(sigla));
  for (const auto& uf : UFs)
    if (s == uf.Sigla) return uf.Codigo;
  return 0;
}

// Short input is padded with zeros on the left, so an empty text becomes eleven zeros and is
// refused. Example: 12345678909 passes, as the first sum, 210, leaves 1 over 11 and gives digit 0,
// and the second, 255, leaves 2 and gives 9.
bool ValidaCPF(const std::string& cpf) {
  std::string t = cpf;
  while (t.size() < 11) t = "0" + t;
  if (t.substr(0, 11) == "00000000000") return false;
  // Checks all eleven characters before any sum is made; a CPF typed with dots raises here.
  for (std::size_t i = 0; i < 11; ++i) Digito(t[i]);
  // Weights 2, 3, … from the right, never starting again.
  return DigitoModulo11(std::string_view(t).substr(0, 9), 0) == Digito(t[9]) &&
         DigitoModulo11(std::string_view(t).substr(0, 10), 0) == Digito(t[10]);
}

bool ValidaCNPJ(const std::string& cnpj) {
  std::string t = UpperCase(cnpj);
  if (t.empty()) return false;
  if (t.size() > 14) t = t.substr(0, 14);
  while (t.size() < 14) t = "0" + t;
  // The first twelve may be letters (the alphanumeric CNPJ), the two check digits may not.
  for (std::size_t i = 0; i < 14; ++i)
    if (!(i < 12 && t[i] >= 'A' && t[i] <= 'Z')) Digito(t[i]);
  const std::string base = t.substr(0, 12);
  const int dv1 = DigitoModulo11(base);
  // The second digit covers the twelve characters plus the first digit as calculated, not as
  // typed.
  const int dv2 = DigitoModulo11(base + static_cast<char>('0' + dv1));
  return dv1 == Digito(t[12]) && dv2 == Digito(t[13]);
}

namespace {

// Accented letters of the field formatter; Ã and Õ are not among them.
struct TTroca {
  // Text rather than a char, because each of these letters takes two bytes in UTF-8.
  const char* De;
  char Para;
};

constexpr TTroca Trocas[] = {
    {"À", 'A'}, {"Á", 'A'}, {"Â", 'A'}, {"Ä", 'A'}, {"à", 'A'}, {"á", 'A'}, {"â", 'A'}, {"ä", 'A'},
    {"Ç", 'C'}, {"ç", 'C'}, {"È", 'E'}, {"É", 'E'}, {"Ê", 'E'}, {"Ë", 'E'}, {"è", 'E'}, {"é", 'E'},
    {"ê", 'E'}, {"ë", 'E'}, {"Ì", 'I'}, {"Í", 'I'}, {"Î", 'I'}, {"Ï", 'I'}, {"ì", 'I'}, {"í", 'I'},
    {"î", 'I'}, {"ï", 'I'}, {"Ñ", 'N'}, {"ñ", 'N'}, {"Ò", 'O'}, {"Ó", 'O'}, {"Ô", 'O'}, {"Ö", 'O'},
    {"ò", 'O'}, {"ó", 'O'}, {"ô", 'O'}, {"ö", 'O'}, {"Ù", 'U'}, {"Ú", 'U'}, {"Û", 'U'}, {"Ü", 'U'},
    {"ù", 'U'}, {"ú", 'U'}, {"û", 'U'}, {"ü", 'U'},
};

bool Alfanumerico(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool PontuacaoAceita(char c) {
  static const std::string aceitos = "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";
  return aceitos.find(c) != std::string::npos;
}

}  // namespace

// Returns exactly largura bytes in upper case. Each accented letter shrinks to one ASCII
// character, or to a space when it is not in Trocas, so bytes and columns agree: "ação" in width
// 6, aligned left and filled with '*', gives "AC O**".
std::string FormatarCampo(const std::string& texto, int largura, bool alinharEsquerda, char preenchimento) {
  if (!(preenchimento == '*' || preenchimento == '.' || Alfanumerico(preenchimento))) preenchimento = ' ';
  const std::string t = Trim(texto);
  std::string limpo;
  for (std::size_t i = 0; i < t.size();) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < 0x80) {
      char ch = static_cast<char>(c);
      limpo += (ch == ' ' || Alfanumerico(ch) || PontuacaoAceita(ch)) ? ch : ' ';
      ++i;
      continue;
    }
    // The lead byte tells the length of the UTF-8 character. A stray continuation byte counts as
    // one, so the loop still advances.
    std::size_t n = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
    std::string car = t.substr(i, n);
    char troca = ' ';
    for (const auto& tr : Trocas)
      if (car == tr.De) {
        troca = tr.Para;
        break;
      }
    limpo += troca;
    i += n;
  }
  const std::size_t w = largura < 0 ? 0 : static_cast<std::size_t>(largura);
  const std::size_t falta = limpo.size() >= w ? 0 : w - limpo.size();
  std::string r;
  // Overlong text keeps its start when aligned left and its end when aligned right: "12345" in
  // width 3 gives "123" or "345".
  if (alinharEsquerda) r = limpo.substr(0, w) + std::string(falta, preenchimento);
  else r = std::string(falta, preenchimento) + (limpo.size() > w ? limpo.substr(limpo.size() - w) : limpo);
  return UpperCase(r);
}

// Compares whole names without regard to case; '?' stands for one byte and '*' for any run, even
// an empty one. "*.*" needs a real dot, so it does not match "README".
bool MascaraConfere(const std::string& nome, const std::string& mascara) {
  const std::string n = UpperCase(nome), m = UpperCase(mascara);
  std::size_t i = 0, j = 0, estrela = std::string::npos, marca = 0;
  while (i < n.size()) {
    if (j < m.size() && (m[j] == '?' || m[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < m.size() && m[j] == '*') {
      estrela = j++;
      marca = i;
    } else if (estrela != std::string::npos) {
      // On a mismatch the last '*' takes in one more character and matching resumes after it. With
      // "AAB" and "*AB", the first try fails at the second A, then restarts there and succeeds.
      j = estrela + 1;
      i = ++marca;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == '*') ++j;
  return j == m.size();
}

namespace {

std::vector<std::string> Entradas(const std::string& pasta, bool somentePastas) {
  std::vector<std::string> r;
  std::error_code ec;
  // An empty folder name means the current one. A folder that cannot be read ends the loop with no
  // entries instead of raising.
  for (fs::directory_iterator it(pasta.empty() ? "." : pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    if (somentePastas && !it->is_directory(ec)) continue;
    r.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

void ListarSubpastas(const std::string& pasta, std::vector<std::string>& lista) {
  lista.clear();
  for (auto& nome : Entradas(pasta, true))
    if (nome.find('.') == std::string::npos) lista.push_back(nome);
}

// Filters by name alone, so a subfolder that fits the mask is listed as well.
void ListarArquivos(const std::string& pasta, const std::string& mascara, std::vector<std::string>& lista) {
  lista.clear();
  for (auto& nome : Entradas(pasta, false))
    if (MascaraConfere(nome, mascara)) lista.push_back(nome);
}

void CopiarLinhas(const std::vector<std::string>& origem, std::vector<std::string>& destino) {
  destino.insert(destino.end(), origem.begin(), origem.end());
}

// Adds to resultado without clearing it, which the recursion relies on. Matches of a folder come
// before those of its subfolders; without caminhoCompleto the same bare name can appear more than
// once.
void BuscarArquivos(std::vector<std::string>& resultado, const std::string& pasta, const std::string& mascara,
                    bool caminhoCompleto, bool recursivo) {
  std::string dir = pasta;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::vector<std::string> nomes;
  ListarArquivos(dir, mascara, nomes);
  for (auto& n : nomes) resultado.push_back(caminhoCompleto ? dir + n : n);
  if (!recursivo) return;
  std::vector<std::string> subpastas;
  ListarSubpastas(dir, subpastas);
  for (auto& s : subpastas) BuscarArquivos(resultado, dir + s + "/", mascara, caminhoCompleto, recursivo);
}

}  // namespace tarvo
