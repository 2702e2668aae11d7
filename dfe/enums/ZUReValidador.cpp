/*
 * Checks Brazilian company and personal numbers, state registrations and GTIN bar codes by length,
 * prefix and check digits. Each public check cleans its input first, then does the arithmetic, and
 * returns an empty string for a valid number or a message in Portuguese for the first rule that
 * fails. State registrations go through a table that pairs each state with its own rule function.
 * The rules do little checking of characters themselves: they rely on ValidarIE to pass them
 * digits only, apart from the leading P of a rural registration in SP.
 */
#include "dfe/enums/ZUReValidador.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "dfe/base/Modulo11.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// Meaningful only for '0' to '9', so callers filter the text first.
int Val(char c) { return c - '0'; }

// Empty text is refused, so an input made only of separators, or a lone "P", fails here as well.
bool Digitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Weighted sum of the first pesos.size() characters of s.
int Soma(std::string_view s, std::initializer_list<int> pesos) {
  int soma = 0;
  std::size_t i = 0;
  // There is no bounds check: the text must be at least as long as the list of weights, which is
  // why the rules test the size before they sum.
  for (int p : pesos) soma += Val(s[i++]) * p;
  return soma;
}

// Weights n, n-1, …, 2 over the first n-1 characters.
int SomaDecrescente(std::string_view s, int n) {
  int soma = 0;
  for (int i = 0; i < n - 1; ++i) soma += Val(s[static_cast<std::size_t>(i)]) * (n - i);
  return soma;
}

// Takes one digit, 0 to 9; a 10 would become ':'.
char Dig(int d) { return static_cast<char>('0' + d); }

// A text shorter than the prefix gives a shorter view and simply compares unequal.
bool ComecaCom(std::string_view s, std::initializer_list<std::string_view> prefixos) {
  for (auto p : prefixos)
    if (s.substr(0, p.size()) == p) return true;
  return false;
}

// --- State registrations. Each rule receives the digits (SP rural: "P" and digits) and
// answers whether they are valid.

bool IE_AC(const std::string& s) {
  if (s.size() != 13 || s.compare(0, 2, "01") != 0) return false;
  int d1 = DigitoModulo11(Soma(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  // The second digit is computed over the calculated first digit, not the typed one; a wrong first
  // digit is caught by the return line.
  int d2 = DigitoModulo11(Soma(s.substr(0, 11) + Dig(d1), {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  return Val(s[11]) == d1 && Val(s[12]) == d2;
}

bool IE_DF(const std::string& s) {
  if (s.size() != 13 || !ComecaCom(s, {"07", "08"})) return false;
  int d1 = DigitoModulo11(Soma(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  int d2 = DigitoModulo11(Soma(s.substr(0, 11) + Dig(d1), {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  return Val(s[11]) == d1 && Val(s[12]) == d2;
}

bool IE_AL(const std::string& s) {
  // 24, then the kind of company: 0 normal, 3 rural producer, 5 substitute, 7 street
  // micro-company, 8 micro-company.
  if (s.size() != 9 || s.compare(0, 2, "24") != 0) return false;
  if (std::string_view("03578").find(s[2]) == std::string_view::npos) return false;
  // Multiplying by ten gives the complement to 11 directly: 24000004 sums to 58, and 580 % 11 is
  // 8, so 240000048 is valid. A result of 10 is written as 0.
  int d = (SomaDecrescente(s, 9) * 10) % 11;
  return Val(s[8]) == (d == 10 ? 0 : d);
}

bool IE_AP(const std::string& s) {
  if (s.size() != 9 || s.compare(0, 2, "03") != 0) return false;
  // The number includes the 03 prefix, and its range selects the constant p added to the sum and
  // the digit d used when the remainder is 0. For 03012345 the sum is 74, plus 5 makes 79, the
  // remainder is 2 and the digit is 9.
  long numero = std::stol(s.substr(0, 8));
  int p = 0, d = 0;
  if (numero <= 3017000) {
    p = 5;
    d = 0;
  } else if (numero <= 3019022) {
    p = 9;
    d = 1;
  }
  int dv = 11 - (p + SomaDecrescente(s, 9)) % 11;
  if (dv == 10) dv = 0;
  else if (dv == 11) dv = d;
  return Val(s[8]) == dv;
}

bool IE_AM(const std::string& s) {
  if (s.size() != 9) return false;
  int soma = SomaDecrescente(s, 9);
  // Nine zeros give a sum of 0 and so 11, which no single digit equals; that number is refused.
  int dv = soma < 11 ? 11 - soma : DigitoModulo11(soma);
  return Val(s[8]) == dv;
}

bool IE_BA(const std::string& s) {
  if (s.size() != 8 && s.size() != 9) return false;
  // The digit that picks the modulus: the first for 8 digits, the second for 9.
  char chave = s.size() == 8 ? s[0] : s[1];
  bool mod10 = std::string_view("0123458").find(chave) != std::string_view::npos;
  auto dv = [mod10](int soma) {
    if (mod10) return soma % 10 == 0 ? 0 : 10 - soma % 10;
    return DigitoModulo11(soma);
  };
  // The same loops serve both lengths because the weights are derived from n. For 123456 the
  // second digit comes first: 77 gives 3. The first then uses weights 8 to 3 plus 3 * 2, in all
  // 104, and gives 6, so 12345663 is valid.
  const std::size_t n = s.size() - 2;  // digits before the two check digits
  // The second check digit comes first, over the base; the first over the base and it.
  int soma2 = 0;
  for (std::size_t i = 0; i < n; ++i) soma2 += Val(s[i]) * static_cast<int>(n + 1 - i);
  int d2 = dv(soma2);
  int soma1 = 0;
  for (std::size_t i = 0; i < n; ++i) soma1 += Val(s[i]) * static_cast<int>(n + 2 - i);
  soma1 += d2 * 2;
  int d1 = dv(soma1);
  return Val(s[n]) == d1 && Val(s[n + 1]) == d2;
}

// The size test must stay on the left: it stops SomaDecrescente from reading past a short text.
// The states below share this rule, some with a fixed prefix as well.
bool IE_Padrao9(const std::string& s) { return s.size() == 9 && Val(s[8]) == DigitoModulo11(SomaDecrescente(s, 9)); }

bool IE_CE(const std::string& s) { return IE_Padrao9(s); }
bool IE_ES(const std::string& s) { return IE_Padrao9(s); }
bool IE_PB(const std::string& s) { return IE_Padrao9(s); }
bool IE_PI(const std::string& s) { return IE_Padrao9(s); }
bool IE_SC(const std::string& s) { return IE_Padrao9(s); }
bool IE_SE(const std::string& s) { return IE_Padrao9(s); }
bool IE_MA(const std::string& s) { return s.compare(0, 2, "12") == 0 && IE_Padrao9(s); }
bool IE_PA(const std::string& s) { return s.compare(0, 2, "15") == 0 && IE_Padrao9(s); }
bool IE_MS(const std::string& s) { return ComecaCom(s, {"28", "50"}) && IE_Padrao9(s); }

bool IE_GO(const std::string& s) {
  if (s.size() != 9) return false;
  int prefixo = std::stoi(s.substr(0, 2));
  if (prefixo != 10 && prefixo != 11 && prefixo != 15 && !(prefixo >= 20 && prefixo <= 29)) return false;
  long numero = std::stol(s.substr(0, 8));
  int r = SomaDecrescente(s, 9) % 11;
  int dv;
  // This one number is accepted with either digit, whatever the sum says.
  if (numero == 11094402) return s[8] == '0' || s[8] == '1';
  // Remainder 1 would give 10, so it becomes 1 inside one range of numbers and 0 outside it. For
  // 10987654 the sum is 202, the remainder is 4 and the digit is 7.
  if (r == 0) dv = 0;
  else if (r == 1) dv = (numero >= 10103105 && numero <= 10119997) ? 1 : 0;
  else dv = 11 - r;
  return Val(s[8]) == dv;
}

bool IE_MT(const std::string& entrada) {
  if (entrada.size() > 11) return false;
  // Leading zeros may be left out: a shorter number is filled up to eleven digits before the
  // weights are applied.
  std::string s = PadLeft(entrada, 11, '0');
  return Val(s[10]) == DigitoModulo11(Soma(s, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool IE_MG(const std::string& s) {
  if (s.size() != 13) return false;
  // First digit: a zero goes after the municipality code; products of two digits count as
  // the sum of their digits.
  std::string base = s.substr(0, 3) + "0" + s.substr(3, 8);
  int soma = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    // Weights 1 and 2 alternate over the twelve characters. A 6 doubled is 12 and counts as 1 + 2
    // = 3; the base 062030790400 adds up to 32, so the first digit is 8. The outer % 10 turns a 10
    // into 0.
    int p = Val(base[i]) * (i % 2 == 0 ? 1 : 2);
    soma += p / 10 + p % 10;
  }
  int d1 = (10 - soma % 10) % 10;
  // The inserted zero is not used here; the sum runs over the eleven original digits and the first
  // check digit.
  int d2 = DigitoModulo11(Soma(s.substr(0, 11) + Dig(d1), {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return Val(s[11]) == d1 && Val(s[12]) == d2;
}

bool IE_PR(const std::string& s) {
  if (s.size() != 10) return false;
  int d1 = DigitoModulo11(Soma(s, {3, 2, 7, 6, 5, 4, 3, 2}));
  // The ninth weight falls on the typed first check digit. That is enough, because the return line
  // also requires it to equal d1.
  int d2 = DigitoModulo11(Soma(s, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
  return Val(s[8]) == d1 && Val(s[9]) == d2;
}

bool IE_PE(const std::string& s) {
  if (s.size() == 9) {
    int d1 = DigitoModulo11(Soma(s, {8, 7, 6, 5, 4, 3, 2}));
    int d2 = DigitoModulo11(Soma(s, {9, 8, 7, 6, 5, 4, 3, 2}));
    return Val(s[7]) == d1 && Val(s[8]) == d2;
  }
  if (s.size() == 14) {  // the older registration
    int dv = 11 - Soma(s, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    // The subtraction gives 1 to 11, so 10 becomes 0 and 11 becomes 1.
    if (dv > 9) dv -= 10;
    return Val(s[13]) == dv;
  }
  return false;
}

bool IE_RJ(const std::string& s) {
  return s.size() == 8 && Val(s[7]) == DigitoModulo11(Soma(s, {2, 7, 6, 5, 4, 3, 2}));
}

bool IE_RN(const std::string& s) {
  if ((s.size() != 9 && s.size() != 10) || s.compare(0, 2, "20") != 0) return false;
  int n = static_cast<int>(s.size());
  // The first weight equals the length, so nine and ten digits share the code. 20040040 sums to
  // 54, and 540 % 11 gives 1.
  int d = (SomaDecrescente(s, n) * 10) % 11;
  return Val(s.back()) == (d == 10 ? 0 : d);
}

bool IE_RS(const std::string& s) {
  return s.size() == 10 && Val(s[9]) == DigitoModulo11(Soma(s, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool IE_RO(const std::string& s) {
  int dv;
  if (s.size() == 14) {
    dv = 11 - Soma(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
  } else if (s.size() == 9) {  // before 2000: municipality (3), company (5), check digit
    // The three municipality digits are cut off and take no part in the sum, so they are not
    // checked beyond being digits.
    dv = 11 - Soma(s.substr(3), {6, 5, 4, 3, 2}) % 11;
  } else {
    return false;
  }
  if (dv >= 10) dv -= 10;
  return Val(s.back()) == dv;
}

bool IE_RR(const std::string& s) {
  if (s.size() != 9 || s.compare(0, 2, "24") != 0) return false;
  // Modulus 9 with rising weights, and the remainder is the digit itself: 24006628 sums to 154,
  // which leaves 1.
  return Val(s[8]) == Soma(s, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool IE_SP(const std::string& s) {
  // The digit is the last figure of the remainder, so 10 becomes 0: a sum of 164 leaves 10 and
  // gives 0.
  auto dvSP = [](int soma) { return (soma % 11) % 10; };
  if (!s.empty() && s[0] == 'P') {  // rural producer: P, 8 digits, check digit, 3 digits
    std::string d = s.substr(1);
    if (d.size() != 12 || !Digitos(d)) return false;
    // The three digits after the check digit only have to be digits.
    return Val(d[8]) == dvSP(Soma(d, {1, 3, 4, 5, 6, 7, 8, 10}));
  }
  if (s.size() != 12) return false;
  // The check digits are the ninth and the twelfth; the second sum covers the eleven digits before
  // it, the typed ninth included.
  int d1 = dvSP(Soma(s, {1, 3, 4, 5, 6, 7, 8, 10}));
  int d2 = dvSP(Soma(s, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return Val(s[8]) == d1 && Val(s[11]) == d2;
}

bool IE_TO(const std::string& s) {
  if (s.size() == 9) return IE_Padrao9(s);
  if (s.size() != 11) return false;
  // The older form carries the kind of company in digits 3 and 4, outside the check.
  std::string tipo = s.substr(2, 2);
  if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99") return false;
  // Leaves out the two kind digits: 29010227836 is summed as 29022783.
  std::string base = s.substr(0, 2) + s.substr(4, 6);
  int dv = DigitoModulo11(Soma(base, {9, 8, 7, 6, 5, 4, 3, 2}));
  return Val(s[10]) == dv;
}

struct RegraIE {
  std::string_view UF;
  bool (*Validar)(const std::string&);
};

// A new state needs both a rule function and a row here; without a row ValidarIE reports the state
// as invalid.
constexpr RegraIE RegrasIE[] = {
    {"AC", IE_AC}, {"AL", IE_AL}, {"AP", IE_AP}, {"AM", IE_AM}, {"BA", IE_BA}, {"CE", IE_CE},
    {"DF", IE_DF}, {"ES", IE_ES}, {"GO", IE_GO}, {"MA", IE_MA}, {"MT", IE_MT}, {"MS", IE_MS},
    {"MG", IE_MG}, {"PA", IE_PA}, {"PB", IE_PB}, {"PR", IE_PR}, {"PE", IE_PE}, {"PI", IE_PI},
    {"RJ", IE_RJ}, {"RN", IE_RN}, {"RS", IE_RS}, {"RO", IE_RO}, {"RR", IE_RR}, {"SC", IE_SC},
    {"SP", IE_SP}, {"SE", IE_SE}, {"TO", IE_TO},
};

// --- GS1 prefixes (first three digits of the GTIN-13 form) of the member organisations and
// of ISSN/ISBN. Ranges, both ends included.
struct FaixaGS1 {
  int De, Ate;
};

// Scanned from start to end, so the order does not matter, and a number in a gap between ranges is
// refused.
constexpr FaixaGS1 PrefixosGS1[] = {
    {0, 19},    {30, 39},   {60, 139},  {300, 380}, {383, 383}, {385, 385}, {387, 387}, {389, 390},
    {400, 440}, {450, 471}, {474, 489}, {490, 509}, {520, 521}, {528, 531}, {535, 535}, {539, 549},
    {560, 560}, {569, 579}, {590, 590}, {594, 594}, {599, 601}, {603, 609}, {611, 611}, {613, 613},
    {615, 632}, {640, 649}, {680, 681}, {690, 709}, {729, 746}, {750, 750}, {754, 755}, {759, 771},
    {773, 773}, {775, 775}, {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 850}, {858, 860},
    {865, 865}, {867, 881}, {883, 885}, {888, 888}, {890, 890}, {893, 894}, {896, 896}, {899, 919},
    {930, 951}, {955, 955}, {958, 958}, {960, 969}, {977, 979},
};

}  // namespace

std::string TZUReValidador::NormalizarCNPJ(std::string_view documento) {
  std::string s = UpperCase(OnlyAlphaNum(documento));
  // Restores lost leading zeros. Empty text stays empty so that ValidarCNPJ can report it as not
  // given, and text that is too long is left for its length test.
  if (!s.empty() && s.size() < 14) s = PadLeft(s, 14, '0');
  return s;
}

std::string TZUReValidador::CalcularDigitosCNPJ(std::string_view base12) {
  if (base12.size() != 12) return {};
  // Small letters are refused, so the caller must pass normalised text.
  for (char c : base12)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return {};
  std::string s(base12);
  s += Dig(DigitoModulo11(s));
  // The same call again, now over thirteen characters because the first check digit has been
  // appended; the order of these two lines matters.
  s += Dig(DigitoModulo11(s));
  return s.substr(12);
}

std::string TZUReValidador::ValidarCNPJ(std::string_view documento) {
  std::string s = NormalizarCNPJ(documento);
  if (s.empty()) return "CNPJ não informado";
  if (s.size() != 14) return "CNPJ deve ter 14 caracteres (12 letras ou dígitos e 2 dígitos verificadores)";
  if (!Digitos(s.substr(12))) return "CNPJ inválido: os dois últimos caracteres devem ser dígitos";
  if (std::all_of(s.begin(), s.end(), [&](char c) { return c == s[0]; })) return "CNPJ inválido";
  std::string dv = CalcularDigitosCNPJ(s.substr(0, 12));
  if (dv.empty()) return "CNPJ inválido";
  if (dv != s.substr(12)) return "CNPJ inválido: dígito verificador não confere";
  return {};
}

std::string TZUReValidador::ValidarCPF(std::string_view documento) {
  std::string s = OnlyAlphaNum(documento);
  if (s.empty()) return "CPF não informado";
  if (!Digitos(s)) return "CPF deve ter apenas dígitos";
  if (s.size() > 11) return "CPF deve ter 11 dígitos";
  s = PadLeft(s, 11, '0');
  // A repeated digit can satisfy the arithmetic and needs its own test: for eleven ones the sums
  // are 54 and 65, both leave 10 modulo 11, and both digits come out as 1.
  if (std::all_of(s.begin(), s.end(), [&](char c) { return c == s[0]; })) return "CPF inválido";
  int d1 = DigitoModulo11(s.substr(0, 9), 0);
  int d2 = DigitoModulo11(s.substr(0, 9) + Dig(d1), 0);
  if (Val(s[9]) != d1 || Val(s[10]) != d2) return "CPF inválido: dígito verificador não confere";
  return {};
}

// The choice depends on length alone. A CNPJ that has lost one or two leading zeros still goes to
// the CNPJ check, but one with eleven characters or fewer is judged as a CPF.
std::string TZUReValidador::ValidarCNPJouCPF(std::string_view documento) {
  return OnlyAlphaNum(documento).size() > 11 ? ValidarCNPJ(documento) : ValidarCPF(documento);
}

std::string TZUReValidador::ValidarIE(std::string_view ie, std::string_view uf) {
  std::string sigla = UpperCase(Trim(uf));
  const RegraIE* regra = nullptr;
  for (const auto& r : RegrasIE)
    if (r.UF == sigla) regra = &r;
  if (!regra) return "UF inválida: " + sigla;

  std::string texto = UpperCase(Trim(ie));
  if (texto.empty()) return "Inscrição Estadual não informada";
  // Accepted for every state in the table, but only after the state itself has been found.
  if (texto == "ISENTO") return {};
  std::string s;
  for (char c : texto) {
    // Only these four separators are dropped; any other character stays and fails the digit test
    // below.
    if (c == '.' || c == '-' || c == '/' || c == ' ') continue;
    s += c;
  }
  bool rural = sigla == "SP" && !s.empty() && s[0] == 'P';
  // The rules index and convert characters without testing them, so this must come before the call
  // to Validar.
  if (!(rural ? Digitos(s.substr(1)) : Digitos(s))) return "Inscrição Estadual deve ter apenas dígitos";
  if (!regra->Validar(s)) return "Inscrição Estadual inválida para " + sigla;
  return {};
}

std::string TZUReValidador::ValidarGTIN(std::string_view gtin) {
  std::string s = Trim(gtin);
  if (s.empty()) return "GTIN não informado";
  if (!Digitos(s)) return "GTIN deve ter apenas dígitos";
  if (s.size() != 8 && s.size() != 12 && s.size() != 13 && s.size() != 14)
    return "GTIN deve ter 8, 12, 13 ou 14 dígitos";
  int soma = 0;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    // Weights 3 and 1 alternate from the digit next to the check digit leftwards.
    std::size_t daDireita = s.size() - 1 - i;
    soma += Val(s[i]) * (daDireita % 2 == 1 ? 3 : 1);
  }
  int dv = (10 - soma % 10) % 10;
  if (Val(s.back()) != dv) return "GTIN inválido: dígito verificador não confere";
  return {};
}

// Looks at the prefix only and does not verify the check digit; ValidarGTIN does that.
std::string TZUReValidador::ValidarPrefixoGTIN(std::string_view gtin) {
  std::string s = Trim(gtin);
  if (!Digitos(s)) return "GTIN deve ter apenas dígitos";
  int prefixo;
  switch (s.size()) {
    case 8:
      // GTIN-8 numbers beginning with 0 or 2 are restricted circulation.
      if (s[0] == '0' || s[0] == '2') return "Prefixo do GTIN inválido";
      prefixo = std::stoi(s.substr(0, 3));
      break;
    // A zero in front brings twelve digits to the thirteen-digit form: 712345678904 is looked up
    // as 071, that is 71.
    case 12: prefixo = std::stoi(("0" + s).substr(0, 3)); break;
    case 13: prefixo = std::stoi(s.substr(0, 3)); break;
    // The first of fourteen digits is skipped, since the prefix starts at the second.
    case 14: prefixo = std::stoi(s.substr(1, 3)); break;
    default: return "GTIN deve ter 8, 12, 13 ou 14 dígitos";
  }
  // A thirteen-digit number starting with 200 falls in the gap between 139 and 300 and is refused.
  for (const auto& f : PrefixosGS1)
    if (prefixo >= f.De && prefixo <= f.Ate) return {};
  return "Prefixo do GTIN inválido";
}

}  // namespace tarvo
