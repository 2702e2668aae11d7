#include "dfe/base/MascaraSegredos.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "dfe/base/Base64.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

constexpr std::size_t kSemFim = std::string_view::npos;
// "&amp;amp;…lt;": deeper escaping than this is not followed (it takes 4 characters a level).
constexpr int kMaxEscapes = 32;
// An end tag closes the element of its name among the last few still open (one whose end was
// lost in between is masked up to there); deeper in the list it is taken as the text it is.
constexpr std::size_t kProcuraFechamento = 8;

bool LetraAscii(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool DigitoAscii(unsigned char c) { return c >= '0' && c <= '9'; }
bool InicioDeNomeMarcado(unsigned char c) { return LetraAscii(c) || c == '_' || c >= 0x80; }
bool CaractereDeNomeMarcado(unsigned char c) {
  return InicioDeNomeMarcado(c) || DigitoAscii(c) || c == '-' || c == '.' || c == ':';
}
bool BrancoDeTexto(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
char MinusculaAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int ValorHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
  return true;
}

bool TextoComecaCom(std::string_view t, std::size_t i, std::string_view s) { return t.substr(i, s.size()) == s; }

// ---- Character references ------------------------------------------------------------------

// The reference after a "&" at p ("lt;", "quot;", "#233;", "#xE9;"): its length and its code
// point; 0 when there is none.
std::size_t ReferenciaEm(std::string_view t, std::size_t p, char32_t& cp) {
  static constexpr std::pair<std::string_view, char32_t> kNomes[] = {
      {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
  for (const auto& [nome, c] : kNomes)
    if (TextoComecaCom(t, p, nome)) {
      cp = c;
      return nome.size();
    }
  if (p >= t.size() || t[p] != '#') return 0;
  std::size_t q = p + 1;
  const bool hexa = q < t.size() && (t[q] == 'x' || t[q] == 'X');
  if (hexa) ++q;
  const std::size_t ini = q;
  std::uint32_t v = 0;
  while (q < t.size() && q - ini < 8) {
    const int d = hexa ? ValorHexa(t[q]) : (DigitoAscii(static_cast<unsigned char>(t[q])) ? t[q] - '0' : -1);
    if (d < 0) break;
    v = v * (hexa ? 16 : 10) + static_cast<std::uint32_t>(d);
    ++q;
  }
  if (q == ini || q >= t.size() || t[q] != ';') return 0;
  cp = v;
  return q + 1 - p;
}

// The "amp;" repeated after the "&" at i, at most kMaxEscapes: how many, and where they end.
std::size_t FimDosEscapes(std::string_view t, std::size_t i, int& escapes) {
  std::size_t p = i + 1;
  escapes = 0;
  while (escapes < kMaxEscapes && TextoComecaCom(t, p, "amp;")) {
    p += 4;
    ++escapes;
  }
  return p;
}

// A JSON escape at q ("\"", "\n", "\u00e9", a surrogate pair): its length and code point; 0
// when there is none.
std::size_t EscapeJsonEm(std::string_view t, std::size_t q, char32_t& cp) {
  if (q + 1 >= t.size() || t[q] != '\\') return 0;
  static constexpr std::pair<char, char32_t> kSimples[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'}, {'n', '\n'},
                                                           {'r', '\r'}, {'t', '\t'},   {'b', '\b'}, {'f', '\f'}};
  for (const auto& [c, v] : kSimples)
    if (t[q + 1] == c) {
      cp = v;
      return 2;
    }
  auto unidade = [&](std::size_t p, std::uint32_t& v) {
    if (p + 6 > t.size() || t[p] != '\\' || (t[p + 1] != 'u' && t[p + 1] != 'U')) return false;
    v = 0;
    for (std::size_t k = p + 2; k < p + 6; ++k) {
      const int d = ValorHexa(t[k]);
      if (d < 0) return false;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
  };
  std::uint32_t alto = 0, baixo = 0;
  if (!unidade(q, alto)) return 0;
  if (alto >= 0xD800 && alto <= 0xDBFF && unidade(q + 6, baixo) && baixo >= 0xDC00 && baixo <= 0xDFFF) {
    cp = 0x10000 + ((alto - 0xD800) << 10) + (baixo - 0xDC00);
    return 12;
  }
  cp = alto;
  return 6;
}

// ---- Names ---------------------------------------------------------------------------------

enum class TNomeSecreto { Nenhum, Segredo, Credencial };

// Whether a name (an element's, an attribute's, a member's or a field's, letter case ignored,
// prefix aside) says that its value is a secret. A credential is a key: its value is kept when
// it is a document's access key.
TNomeSecreto ClassificarNomeSecreto(std::string_view nome, bool jsonOuFormulario) {
  if (const std::size_t dp = nome.rfind(':'); dp != std::string_view::npos) nome.remove_prefix(dp + 1);
  std::string n(nome);
  std::transform(n.begin(), n.end(), n.begin(), MinusculaAscii);
  auto tem = [&n](std::string_view r) { return n.find(r) != std::string::npos; };
  static constexpr std::string_view kRaizes[] = {"senha", "password", "passwd", "passphrase", "pwd",        "secret",
                                                 "token", "frase",    "phrase", "privatekey", "chaveprivada"};
  for (std::string_view r : kRaizes)
    if (tem(r)) return TNomeSecreto::Segredo;
  // Short names that would be found inside others ("xPass" is a town on a route).
  static constexpr std::string_view kExatos[] = {"pass", "csc", "codigocsc", "csrt"};
  for (std::string_view e : kExatos)
    if (n == e) return TNomeSecreto::Segredo;
  if (jsonOuFormulario && (tem("pass") || tem("hash"))) return TNomeSecreto::Segredo;
  if (tem("chave")) {
    if (n == "chave") return TNomeSecreto::Credencial;
    static constexpr std::string_view kDeCredencial[] = {"acesso", "autoriz", "digital", "seguranca", "api"};
    for (std::string_view c : kDeCredencial)
      if (tem(c)) return TNomeSecreto::Credencial;
  }
  if (n.size() >= 3 && n.compare(n.size() - 3, 3, "key") == 0 && !tem("public")) return TNomeSecreto::Credencial;
  return TNomeSecreto::Nenhum;
}

// A document's access key: 44 digits or more after at most four letters ("NFe", "NFS").
bool ChaveDeDocumento(std::string_view v) {
  while (!v.empty() && BrancoDeTexto(v.front())) v.remove_prefix(1);
  while (!v.empty() && BrancoDeTexto(v.back())) v.remove_suffix(1);
  std::size_t i = 0;
  while (i < v.size() && i < 4 && LetraAscii(static_cast<unsigned char>(v[i]))) ++i;
  if (v.size() - i < 44) return false;
  return std::all_of(v.begin() + static_cast<std::ptrdiff_t>(i), v.end(),
                     [](char c) { return DigitoAscii(static_cast<unsigned char>(c)); });
}

bool MascararValorDoNome(TNomeSecreto tipo, std::string_view valor) {
  if (valor.empty() || tipo == TNomeSecreto::Nenhum) return false;
  return tipo == TNomeSecreto::Segredo || !ChaveDeDocumento(valor);
}

// ---- Markup at any depth of escaping ---------------------------------------------------------

// How the markup of one depth is written: "<" as it is, "&lt;" (with Escapes times "amp;"
// after the "&", or a numeric reference), "\u003c" inside a JSON string.
enum class TFormaMarcacao : std::uint8_t { Direta, Entidade, Unicode };

struct TMarcacao {
  TFormaMarcacao Forma = TFormaMarcacao::Direta;
  int Escapes = 0;
  bool operator==(const TMarcacao&) const = default;
  int Profundidade() const { return Forma == TFormaMarcacao::Entidade ? Escapes + 1 : 0; }
};

// The markup character alvo ('<' or '>') written at i: the length of its form (0 when none).
std::size_t MarcacaoEm(std::string_view t, std::size_t i, char alvo, TMarcacao& m) {
  if (i >= t.size()) return 0;
  if (t[i] == alvo) {
    m = {TFormaMarcacao::Direta, 0};
    return 1;
  }
  if (t[i] == '&') {
    int escapes = 0;
    const std::size_t p = FimDosEscapes(t, i, escapes);
    char32_t cp = 0;
    const std::size_t r = ReferenciaEm(t, p, cp);
    if (r == 0 || cp != static_cast<char32_t>(alvo)) return 0;
    m = {TFormaMarcacao::Entidade, escapes};
    return p + r - i;
  }
  char32_t cp = 0;
  if (EscapeJsonEm(t, i, cp) == 6 && cp == static_cast<char32_t>(alvo)) {
    m = {TFormaMarcacao::Unicode, 0};
    return 6;
  }
  return 0;
}

// A quote opening a value at p: '"', '\'', "\"" in a JSON string, "&quot;" / "&apos;" (escaped
// any number of times). Its length, 0 when there is none.
std::size_t AspasEm(std::string_view t, std::size_t p) {
  if (p >= t.size()) return 0;
  if (t[p] == '"' || t[p] == '\'') return 1;
  if (TextoComecaCom(t, p, "\\\"")) return 2;
  if (t[p] != '&') return 0;
  int escapes = 0;
  const std::size_t q = FimDosEscapes(t, p, escapes);
  char32_t cp = 0;
  const std::size_t r = ReferenciaEm(t, q, cp);
  return r != 0 && (cp == '"' || cp == '\'') ? q + r - p : 0;
}

// The double quote that ends just before a (a JSON member's name): "\"", "\\\"", "&quot;",
// "&amp;quot;"…; empty when none.
std::string_view AspasAntes(std::string_view t, std::size_t a) {
  if (a >= 1 && t[a - 1] == '"') return a >= 2 && t[a - 2] == '\\' ? t.substr(a - 2, 2) : t.substr(a - 1, 1);
  if (a < 6 || t.compare(a - 5, 5, "quot;") != 0) return {};
  std::size_t k = a - 5;
  for (int n = 0; n < kMaxEscapes && k >= 5 && t.compare(k - 4, 4, "amp;") == 0; ++n) k -= 4;
  return k >= 1 && t[k - 1] == '&' ? t.substr(k - 1, a - (k - 1)) : std::string_view{};
}

// One element whose name says secret, open in the text.
struct TElementoSecreto {
  TMarcacao Marcacao;
  std::string Nome;  // as written, prefix included
  TNomeSecreto Tipo = TNomeSecreto::Segredo;
  bool Aguardando = true;       // its start tag is not closed yet
  bool DentroDeMarca = true;    // inside a tag of its own depth
  bool AberturaDeFilho = false;  // that tag is a child's start tag
  std::size_t Filhos = 0;       // child elements open
  bool Texto = false;           // it holds text of its own
  std::size_t Inicio = 0;       // where its content starts in the output
};

// The masking by name: one pass over the text, the secret elements still open on a list (no
// recursion), their content replaced in the output when their end (or the end of their text)
// shows that they held text.
class TMascaraPorNome {
public:
  explicit TMascaraPorNome(std::string_view texto) : T(texto) { Saida.reserve(texto.size()); }

  std::string Executar() {
    while (I < T.size()) {
      TMarcacao m;
      if (const std::size_t n = MarcacaoEm(T, I, '<', m); n != 0 && TratarMarca(m, n)) continue;
      if (!Pilha.empty() && Pilha.back().DentroDeMarca)
        if (const std::size_t n = MarcacaoEm(T, I, '>', m); n != 0 && m == Pilha.back().Marcacao) {
          FecharMarca(n);
          continue;
        }
      const auto c = static_cast<unsigned char>(T[I]);
      if (InicioDeNomeMarcado(c) && (I == 0 || !CaractereDeNomeMarcado(static_cast<unsigned char>(T[I - 1])))) {
        std::size_t fim = I;
        while (fim < T.size() && CaractereDeNomeMarcado(static_cast<unsigned char>(T[fim]))) ++fim;
        if (!TratarNome(fim)) {
          Copiar(I, fim);
          I = fim;
        }
        continue;
      }
      Copiar(I, I + 1);
      ++I;
    }
    while (!Pilha.empty()) Desempilhar();
    return std::move(Saida);
  }

private:
  // Appends T[de, ate) and notes whether the open element got text of its own.
  void Copiar(std::size_t de, std::size_t ate) {
    Saida.append(T.substr(de, ate - de));
    if (Pilha.empty()) return;
    TElementoSecreto& e = Pilha.back();
    if (e.Texto || e.Aguardando || e.DentroDeMarca || e.Filhos != 0) return;
    for (std::size_t k = de; k < ate && !e.Texto; ++k) e.Texto = !BrancoDeTexto(T[k]);
  }

  void AnotarTexto() {
    if (!Pilha.empty() && !Pilha.back().Aguardando) Pilha.back().Texto = true;
  }

  // The element leaves the list; its content, up to here, masked when it held text.
  void Desempilhar() {
    TElementoSecreto e = std::move(Pilha.back());
    Pilha.pop_back();
    if (e.Aguardando || !e.Texto || Saida.size() <= e.Inicio) return;
    if (!MascararValorDoNome(e.Tipo, std::string_view(Saida).substr(e.Inicio))) return;
    Saida.resize(e.Inicio);
    Saida += MascaraSegredo;
  }

  // A start or end tag at I whose opening mark takes n characters; false when no name follows
  // (a comment, CDATA, a "<" of the text).
  bool TratarMarca(const TMarcacao& m, std::size_t n) {
    std::size_t p = I + n;
    bool fim = false;
    if (p < T.size() && T[p] == '/') {
      fim = true;
      ++p;
    } else if (TextoComecaCom(T, p, "\\/")) {
      fim = true;
      p += 2;
    }
    if (p >= T.size() || !InicioDeNomeMarcado(static_cast<unsigned char>(T[p]))) return false;
    std::size_t q = p;
    while (q < T.size() && CaractereDeNomeMarcado(static_cast<unsigned char>(T[q]))) ++q;
    const std::string_view nome = T.substr(p, q - p);
    // Markup of a shallower depth ends the text that held the deeper elements.
    while (!Pilha.empty() && m.Profundidade() < Pilha.back().Marcacao.Profundidade()) Desempilhar();
    if (!Pilha.empty() && Pilha.back().Marcacao == m) {
      TElementoSecreto& e = Pilha.back();
      if (e.Aguardando) {  // its start tag never closed: its content starts here
        e.Aguardando = false;
        e.DentroDeMarca = false;
        e.Inicio = Saida.size();
      }
      if (fim && FecharElemento(m, nome)) {
        Copiar(I, q);
        I = q;
        return true;
      }
      if (fim && e.Filhos != 0) --e.Filhos;
      e.DentroDeMarca = true;
      e.AberturaDeFilho = !fim;
    } else {
      AnotarTexto();  // markup of another depth is text here
    }
    Copiar(I, q);
    I = q;
    if (fim) return true;
    const TNomeSecreto tipo = ClassificarNomeSecreto(nome, false);
    if (tipo == TNomeSecreto::Nenhum) return true;
    if (!Pilha.empty() && Pilha.back().Marcacao == m) {  // the child's own tag is followed by the child
      Pilha.back().DentroDeMarca = false;
      Pilha.back().AberturaDeFilho = false;
    }
    TElementoSecreto novo;
    novo.Marcacao = m;
    novo.Nome = std::string(nome);
    novo.Tipo = tipo;
    Pilha.push_back(std::move(novo));
    return true;
  }

  // An end tag of one of the last open elements: those opened after it end here too.
  bool FecharElemento(const TMarcacao& m, std::string_view nome) {
    std::size_t achado = Pilha.size();
    for (std::size_t k = Pilha.size(); k-- > 0 && Pilha.size() - k <= kProcuraFechamento;) {
      if (!(Pilha[k].Marcacao == m)) break;
      if (IguaisSemCaixa(Pilha[k].Nome, nome)) {
        achado = k;
        break;
      }
    }
    if (achado == Pilha.size()) return false;
    while (Pilha.size() > achado) Desempilhar();
    if (!Pilha.empty() && Pilha.back().Marcacao == m) {  // the rest of the end tag is markup
      Pilha.back().DentroDeMarca = true;
      Pilha.back().AberturaDeFilho = false;
    } else {
      AnotarTexto();
    }
    return true;
  }

  // The closing mark (n characters at I) of a tag of the open element's depth.
  void FecharMarca(std::size_t n) {
    const bool vazio = I > 0 && T[I - 1] == '/';
    Copiar(I, I + n);
    I += n;
    TElementoSecreto& e = Pilha.back();
    if (e.Aguardando) {
      if (vazio) {
        Pilha.pop_back();
        return;
      }
      e.Aguardando = false;
      e.Inicio = Saida.size();
    } else if (e.AberturaDeFilho && !vazio) {
      ++e.Filhos;
    }
    e.DentroDeMarca = false;
    e.AberturaDeFilho = false;
  }

  // T[I, fim) is a name: when it says secret and a value follows it (an attribute, a JSON
  // member, a form field), copies up to the value, masks the value and goes past it.
  bool TratarNome(std::size_t fim) {
    const std::size_t a = I;
    const std::string_view nome = T.substr(a, fim - a);
    if (const std::string_view aspas = AspasAntes(T, a); !aspas.empty() && TextoComecaCom(T, fim, aspas)) {
      const std::size_t d = fim + aspas.size();
      if (aspas == "\"" && a >= 6 && IguaisSemCaixa(T.substr(a - 6, 5), "name=")) return CampoDeFormulario(nome, d);
      return MembroJson(nome, aspas, d);
    }
    if (a > 0 && BrancoDeTexto(T[a - 1])) return Atributo(nome, fim);
    const bool inicioDeCampo = a == 0 || T[a - 1] == '?' || T[a - 1] == '&' || (a >= 5 && T.compare(a - 5, 5, "&amp;") == 0);
    if (inicioDeCampo && fim + 1 < T.size() && T[fim] == '=' && T[fim + 1] != '=' && AspasEm(T, fim + 1) == 0)
      return CampoCodificado(nome, fim + 1);
    return false;
  }

  // Copies T[I, ini), masks T[ini, ate) when the name's rule says so, and goes to ate.
  bool Substituir(TNomeSecreto tipo, std::size_t ini, std::size_t ate) {
    ate = std::min(ate, T.size());
    if (!MascararValorDoNome(tipo, T.substr(ini, ate - ini))) return false;
    Copiar(I, ini);
    Saida += MascaraSegredo;
    AnotarTexto();
    I = ate;
    return true;
  }

  static std::size_t PularBrancos(std::string_view t, std::size_t p) {
    while (p < t.size() && BrancoDeTexto(t[p])) ++p;
    return p;
  }

  // name="value", in a tag at any depth.
  bool Atributo(std::string_view nome, std::size_t fim) {
    std::size_t p = PularBrancos(T, fim);
    if (p >= T.size() || T[p] != '=') return false;
    p = PularBrancos(T, p + 1);
    const std::size_t n = AspasEm(T, p);
    if (n == 0) return false;
    const TNomeSecreto tipo = ClassificarNomeSecreto(nome, false);
    if (tipo == TNomeSecreto::Nenhum) return false;
    const std::size_t ini = p + n;
    return Substituir(tipo, ini, T.find(T.substr(p, n), ini));  // unterminated: to the end
  }

  // "name": value, the quotes as written around the name.
  bool MembroJson(std::string_view nome, std::string_view aspas, std::size_t d) {
    std::size_t p = PularBrancos(T, d);
    if (p >= T.size() || T[p] != ':') return false;
    p = PularBrancos(T, p + 1);
    if (p >= T.size() || T[p] == '{' || T[p] == '[') return false;  // a group: its members' names decide
    const TNomeSecreto tipo = ClassificarNomeSecreto(nome, true);
    if (tipo == TNomeSecreto::Nenhum) return false;
    if (TextoComecaCom(T, p, aspas)) return Substituir(tipo, p + aspas.size(), FimDeTextoJson(p + aspas.size(), aspas));
    std::size_t q = p;
    while (q < T.size() && std::string_view(",}] \t\r\n\\\"&").find(T[q]) == std::string_view::npos) ++q;
    const std::string_view v = T.substr(p, q - p);
    if (v == "true" || v == "false" || v == "null") return false;
    return Substituir(tipo, p, q);
  }

  // The end of a JSON string that starts at ini and closes with aspas.
  std::size_t FimDeTextoJson(std::size_t ini, std::string_view aspas) {
    if (aspas == "\"") {
      for (std::size_t k = ini; k < T.size(); ++k) {
        if (T[k] == '\\') ++k;
        else if (T[k] == '"') return k;
      }
      return T.size();
    }
    if (aspas == "\\\"") {  // a string inside a string: its escapes are escaped once more
      bool escape = false;
      for (std::size_t k = ini; k < T.size();) {
        const bool barra = T[k] == '\\' && k + 1 < T.size();
        const char c = barra ? T[k + 1] : T[k];
        if (c == '"' && (!barra || !escape)) return k;
        escape = !escape && barra && c == '\\';
        k += barra ? 2 : 1;
      }
      return T.size();
    }
    const std::size_t f = T.find(aspas, ini);
    return f == kSemFim ? T.size() : f;
  }

  // A multipart field: Content-Disposition: form-data; name="senha", the part's header lines,
  // a blank line and the value up to the next boundary (or the end of its line).
  bool CampoDeFormulario(std::string_view nome, std::size_t d) {
    const TNomeSecreto tipo = ClassificarNomeSecreto(nome, true);
    if (tipo == TNomeSecreto::Nenhum) return false;
    const std::size_t branco = FLinhaEmBranco.Achar(T, d);
    if (branco == kSemFim) return false;
    const std::size_t ini = branco + 4;
    std::size_t ate = FFronteira.Achar(T, ini);
    if (ate == kSemFim) ate = T.find_first_of("\r\n", ini);
    return Substituir(tipo, ini, ate == kSemFim ? T.size() : ate);
  }

  // name=value in a query or a URL-encoded form.
  bool CampoCodificado(std::string_view nome, std::size_t ini) {
    const TNomeSecreto tipo = ClassificarNomeSecreto(nome, true);
    if (tipo == TNomeSecreto::Nenhum) return false;
    const std::size_t ate = T.find_first_of("&\"'<> \t\r\n#", ini);
    return Substituir(tipo, ini, ate == kSemFim ? T.size() : ate);
  }

  std::string_view T;
  std::size_t I = 0;
  std::string Saida;
  std::vector<TElementoSecreto> Pilha;
  TBuscaLembrada FLinhaEmBranco{"\r\n\r\n"};
  TBuscaLembrada FFronteira{"\r\n--"};
};

// ---- Masking by value ----------------------------------------------------------------------

struct TFormaSegredo {
  std::string Texto;
  bool SemCaixa = false;  // hexadecimal: any letter case
};

bool MesmoByte(char a, char b, bool semCaixa) {
  return a == b || (semCaixa && MinusculaAscii(a) == MinusculaAscii(b));
}

// The code point of the UTF-8 sequence at j (a byte that starts none stands for itself).
char32_t CodigoEm(std::string_view s, std::size_t j, std::size_t& tamanho) {
  const auto c = static_cast<unsigned char>(s[j]);
  tamanho = 1;
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (n == 1 || j + n > s.size()) return c;
  char32_t cp = c & (0x3F >> (n - 1));
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[j + k]);
    if ((d & 0xC0) != 0x80) return c;
    cp = (cp << 6) | (d & 0x3F);
  }
  tamanho = n;
  return cp;
}

bool MesmoCodigo(char32_t a, char32_t b, bool semCaixa) {
  if (a == b) return true;
  auto minuscula = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return semCaixa && minuscula(a) == minuscula(b);
}

// Where the form matched from p ends, each of its characters written as it is or escaped in
// any of the ways of a message; kSemFim when it does not match there. estados[j] holds the text
// positions reached after the form's first j bytes: a breadth-first walk, no backtracking.
std::size_t FimDaForma(std::string_view t, std::size_t p, const TFormaSegredo& f,
                       std::vector<std::vector<std::size_t>>& estados) {
  const std::string_view s = f.Texto;
  const std::size_t L = s.size();
  if (estados.size() < L + 1) estados.resize(L + 1);
  std::size_t alcancado = 0;  // the furthest j with a state: the walk ends past it
  estados[0].push_back(p);
  for (std::size_t j = 0; j < L && j <= alcancado; ++j) {
    auto& atual = estados[j];
    std::sort(atual.begin(), atual.end());
    atual.erase(std::unique(atual.begin(), atual.end()), atual.end());
    std::size_t tam = 1;
    const char32_t esperado = CodigoEm(s, j, tam);
    for (std::size_t q : atual) {
      if (q >= t.size()) continue;
      auto seguir = [&](std::size_t bytes, std::size_t novo) {
        estados[j + bytes].push_back(novo);
        alcancado = std::max(alcancado, j + bytes);
      };
      const char c = t[q];
      if (MesmoByte(c, s[j], f.SemCaixa)) seguir(1, q + 1);
      char32_t cp = 0;
      if (c == '%' && q + 2 < t.size() && ValorHexa(t[q + 1]) >= 0 && ValorHexa(t[q + 2]) >= 0) {
        const auto b = static_cast<char>(ValorHexa(t[q + 1]) * 16 + ValorHexa(t[q + 2]));
        if (MesmoByte(b, s[j], f.SemCaixa)) seguir(1, q + 3);
      } else if (c == '+' && s[j] == ' ') {
        seguir(1, q + 1);
      } else if (c == '&') {
        int escapes = 0;
        const std::size_t r0 = FimDosEscapes(t, q, escapes);
        if (const std::size_t r = ReferenciaEm(t, r0, cp); r != 0 && MesmoCodigo(cp, esperado, f.SemCaixa))
          seguir(tam, r0 + r);
        if (s[j] == '&')  // "&amp;" is the "&" itself, escaped once or more
          for (int k = 1; k <= escapes; ++k) seguir(1, q + 1 + 4 * static_cast<std::size_t>(k));
      } else if (c == '\\') {
        if (const std::size_t r = EscapeJsonEm(t, q, cp); r != 0 && MesmoCodigo(cp, esperado, f.SemCaixa))
          seguir(tam, q + r);
      }
    }
  }
  const std::size_t fim = estados[L].empty() ? kSemFim : *std::max_element(estados[L].begin(), estados[L].end());
  for (std::size_t j = 0; j <= alcancado; ++j) estados[j].clear();
  return fim;
}

std::string DigestoDoSegredo(const EVP_MD* md, std::string_view s) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(s.data(), s.size(), buf, &n, md, nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(buf), n);
}

std::string HexaMinusculo(std::string_view bytes) {
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string r;
  for (unsigned char c : bytes) {
    r += kDigitos[c >> 4];
    r += kDigitos[c & 15];
  }
  return r;
}

// Base64's URL alphabet, without padding.
std::string Base64Url(std::string b) {
  for (char& c : b) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!b.empty() && b.back() == '=') b.pop_back();
  return b;
}

// What the secret becomes in a message, beside the escapes the search itself undoes.
std::vector<TFormaSegredo> FormasDoSegredo(const std::string& s) {
  std::vector<TFormaSegredo> formas = {{s, false}};
  if (IsValidUtf8(s))
    if (std::string w = Utf8ToWin1252(s); w != s) formas.push_back({std::move(w), false});
  auto base64 = [&formas](const std::string& b) {
    formas.push_back({b, false});
    formas.push_back({Base64Url(b), false});
  };
  base64(EncodeBase64(s));
  // Inside a longer Base64 (a Basic authorisation "user:password") the secret starts at any of
  // three offsets; the characters that depend on its bytes alone are searched, when they are
  // enough not to be found by chance.
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string b = EncodeBase64(std::string(k, '\0') + s + std::string(2, '\0'));
    const std::size_t ini = (8 * k + 5) / 6, fim = (8 * (k + s.size())) / 6;
    if (fim >= ini + 6) base64(b.substr(ini, fim - ini));
  }
  for (const EVP_MD* md : {EVP_md5(), EVP_sha1(), EVP_sha256()}) {
    const std::string d = DigestoDoSegredo(md, s);
    if (d.empty()) continue;
    formas.push_back({HexaMinusculo(d), true});
    base64(EncodeBase64(d));
  }
  std::sort(formas.begin(), formas.end(), [](const auto& a, const auto& b) { return a.Texto < b.Texto; });
  formas.erase(std::unique(formas.begin(), formas.end(), [](const auto& a, const auto& b) { return a.Texto == b.Texto; }),
               formas.end());
  return formas;
}

bool SegredoProcurado(const std::string& s) {
  std::size_t visiveis = 0;
  for (char c : s) visiveis += BrancoDeTexto(c) ? 0 : 1;
  return visiveis >= 3;
}

std::string MascararValores(std::string texto, const std::vector<std::string>& segredos) {
  std::vector<TFormaSegredo> formas;
  for (const std::string& s : segredos)
    if (SegredoProcurado(s))
      for (TFormaSegredo& f : FormasDoSegredo(s)) formas.push_back(std::move(f));
  if (formas.empty()) return texto;
  // The forms by their first byte: at each position only those that can start there are
  // tried, all of them where an escape starts.
  std::array<std::vector<const TFormaSegredo*>, 256> porInicio;
  for (const TFormaSegredo& f : formas) {
    const auto c = static_cast<unsigned char>(f.Texto[0]);
    porInicio[c].push_back(&f);
    if (f.SemCaixa && LetraAscii(c)) porInicio[static_cast<unsigned char>(c ^ 0x20)].push_back(&f);
  }
  std::vector<std::pair<std::size_t, std::size_t>> trechos;
  std::vector<std::vector<std::size_t>> estados;
  const std::string_view t = texto;
  auto tentar = [&](std::size_t p, const TFormaSegredo& f) {
    if (const std::size_t fim = FimDaForma(t, p, f, estados); fim != kSemFim) trechos.emplace_back(p, fim);
  };
  auto tentarPorInicio = [&](std::size_t p, std::uint32_t byte) {
    if (byte < 256)
      for (const TFormaSegredo* f : porInicio[byte]) tentar(p, *f);
  };
  for (std::size_t p = 0; p < t.size(); ++p) {
    const auto c = static_cast<unsigned char>(t[p]);
    tentarPorInicio(p, c);
    // An escape at p: the forms that start with the character it stands for.
    char32_t cp = 0;
    if (c == '%' && p + 2 < t.size() && ValorHexa(t[p + 1]) >= 0 && ValorHexa(t[p + 2]) >= 0) {
      tentarPorInicio(p, static_cast<std::uint32_t>(ValorHexa(t[p + 1]) * 16 + ValorHexa(t[p + 2])));
    } else if (c == '+') {
      tentarPorInicio(p, ' ');
    } else if (c == '&' || c == '\\') {
      int escapes = 0;
      const std::size_t r0 = c == '&' ? FimDosEscapes(t, p, escapes) : p;
      const bool achou = c == '&' ? ReferenciaEm(t, r0, cp) != 0 : EscapeJsonEm(t, p, cp) != 0;
      if (!achou) continue;  // "&amp;" alone is the "&" the forms were tried for
      tentarPorInicio(p, cp);  // ASCII, or a Windows-1252 byte
      if (cp >= 0x80) {        // the first byte of its UTF-8
        std::string u;
        AppendUtf8(u, cp);
        if (!u.empty() && static_cast<unsigned char>(u[0]) != cp) tentarPorInicio(p, static_cast<unsigned char>(u[0]));
      }
    }
  }
  if (trechos.empty()) return texto;
  std::sort(trechos.begin(), trechos.end());
  std::string r;
  r.reserve(texto.size());
  std::size_t copiado = 0;
  for (std::size_t k = 0; k < trechos.size();) {
    const std::size_t ini = trechos[k].first;
    std::size_t fim = trechos[k].second;
    for (++k; k < trechos.size() && trechos[k].first < fim; ++k) fim = std::max(fim, trechos[k].second);
    r.append(t.substr(copiado, ini - copiado));
    r += MascaraSegredo;
    copiado = fim;
  }
  r.append(t.substr(copiado));
  return r;
}

}  // namespace

std::string MascararSegredos(std::string_view texto, const std::vector<std::string>& segredos) {
  return MascararValores(TMascaraPorNome(texto).Executar(), segredos);
}

}  // namespace tarvo
