/*
 * Builds, checks and takes apart the 44-character access key, and gathers the field checks, text
 * formatting, XML extraction, hashing, clock and municipality lookups used around it. The key's
 * layout is shared knowledge: GerarChaveAcesso writes fields at fixed positions, and ValidarChave
 * and the extractors read them back by the same offsets, so a change to one side must reach the
 * other. Most checks are pure functions over tables and check digits. The municipality lookups are
 * different: they share one TZUReIBGE object and must go through one mutex. DataHoraAtualTimeZone
 * also writes the global time zone configuration.
 */
#include "dfe/enums/ZUReDFeUtil.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/Modulo11.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReIBGE.h"
#include "dfe/enums/ZUReValidador.h"

namespace tarvo {

namespace {

bool EhDigito(char c) { return c >= '0' && c <= '9'; }
bool EhLetra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A start beyond the end gives an empty string, where a bare substr would throw. This lets the key
// extractors take short or empty input.
std::string Sub(std::string_view s, std::size_t pos, std::size_t n) {
  return pos < s.size() ? std::string(s.substr(pos, n)) : std::string();
}

// Empty text or text with a non-digit counts as 0, so callers can't tell a bad field from a field
// of zeros.
int IntDe(std::string_view s) {
  if (s.empty() || !IsAllDigits(s)) return 0;
  return StrToIntDef(s, 0);
}

// A number in decimal, left-padded with zeros; one longer than the width keeps its leftmost
// digits.
std::string Campo(std::int64_t valor, std::size_t largura) {
  // A negative value is written as zero, so no minus sign can get into a key.
  std::string s = std::to_string(valor < 0 ? 0 : valor);
  return s.size() >= largura ? s.substr(0, largura) : PadLeft(s, largura, '0');
}

// Whether the 44 characters follow the layout in force: 6 digits, 12 letters or digits, 26
// digits.
bool PadraoChave(std::string_view k) {
  // The length test comes first because the loop reads all 44 positions. Letters pass only in
  // upper case.
  if (k.size() != 44) return false;
  for (std::size_t i = 0; i < 44; ++i) {
    char c = k[i];
    bool ok = (i >= 6 && i < 18) ? (EhDigito(c) || (c >= 'A' && c <= 'Z')) : EhDigito(c);
    if (!ok) return false;
  }
  return true;
}

// The codes of the 27 federative units, plus 90 and 91, which are accepted as well.
constexpr int CodigosUF[] = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15,
                             25, 41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17, 90, 91};

// Municipality codes whose last digit differs from the one DigitoMunicipio gives. For 2201919 the
// calculation gives 1, not 9, so these have to be looked up.
constexpr int MunicipiosEspeciais[] = {2201919, 2202251, 2201988, 2611533, 3117836,
                                       3152131, 4305871, 5203939, 5203962};

constexpr int ItensListaServico[] = {
    101,  102,  103,  104,  105,  106,  107,  108,  201,  302,  303,  304,  305,  401,  402,  403,
    404,  405,  406,  407,  408,  409,  410,  411,  412,  413,  414,  415,  416,  417,  418,  419,
    420,  421,  422,  423,  501,  502,  503,  504,  505,  506,  507,  508,  509,  601,  602,  603,
    604,  605,  701,  702,  703,  704,  705,  706,  707,  708,  709,  710,  711,  712,  713,  716,
    717,  718,  719,  720,  721,  722,  801,  802,  901,  902,  903,  1001, 1002, 1003, 1004, 1005,
    1006, 1007, 1008, 1009, 1010, 1101, 1102, 1103, 1104, 1201, 1202, 1203, 1204, 1205, 1206, 1207,
    1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1217, 1302, 1303, 1304, 1305, 1401, 1402,
    1403, 1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1501, 1502, 1503, 1504, 1505,
    1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1601, 1701, 1702,
    1703, 1704, 1705, 1706, 1708, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718, 1719,
    1720, 1721, 1722, 1723, 1724, 1801, 1901, 2001, 2002, 2003, 2101, 2201, 2301, 2401, 2501, 2502,
    2503, 2504, 2601, 2701, 2801, 2901, 3001, 3101, 3201, 3301, 3401, 3501, 3601, 3701, 3801, 3901,
    4001,
};
// Stops the build if an entry is lost or added without the count being changed on purpose.
static_assert(std::size(ItensListaServico) == 193);

constexpr int PaisesAceitos[] = {
    9946, 132,  7560, 175,  230,  370,  400,  418,  434,  477,  531,  590,  639,  647,  655,  698,
    728,  736,  779,  809,  9950, 817,  833,  850,  876,  884,  2291, 906,  973,  990,  981,  1015,
    1058, 1082, 1112, 310,  1155, 1198, 1279, 1457, 1414, 1490, 1511, 1546, 1376, 1538, 7889, 1589,
    1600, 1635, 5118, 7412, 1651, 1694, 1732, 1775, 8885, 1830, 1872, 1902, 1937, 1961, 1988, 1953,
    1996, 2003, 2321, 7838, 2356, 2402, 6874, 2445, 2399, 2437, 2470, 2461, 2453, 2496, 2518, 7544,
    2534, 2550, 2593, 8702, 2674, 2712, 1619, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050,
    3093, 3131, 3174, 1504, 3379, 3255, 3298, 3344, 3310, 3417, 3450, 3514, 3557, 3573, 3611, 3654,
    3727, 3697, 3751, 3794, 3832, 3867, 3913, 3999, 1508, 3964, 4030, 4111, 4200, 4235, 4260, 4278,
    4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642, 4677, 3595,
    4723, 4740, 4766, 4774, 4855, 4880, 4885, 4936, 930,  4995, 4901, 5053, 4944, 4952, 4979, 4985,
    5010, 5070, 5088, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5487, 5568, 9970, 5665, 5738,
    5754, 5780, 5800, 5452, 5762, 5860, 5894, 5932, 5991, 6033, 6114, 6076, 9903, 6238, 6254, 6289,
    6408, 6475, 6602, 6700, 6750, 6769, 6858, 6781, 6777, 6904, 6912, 6971, 7102, 7153, 6955, 6980,
    6998, 699,  7005, 7200, 7056, 7285, 7358, 7370, 7315, 7447, 7480, 7501, 7595, 7600, 7641, 7676,
    7706, 7722, 7765, 7803, 7919, 7820, 7951, 8001, 8109, 8052, 8150, 8206, 8230, 8249, 8273, 8281,
    8311, 8338, 8451, 8478, 5517, 8486, 8508, 8583, 8630, 8664, 8737, 8907, 6653, 8958,
};
static_assert(std::size(PaisesAceitos) == 254);

template <class T, std::size_t N>
bool Contem(const T (&lista)[N], T v) {
  // A linear search, so the tables need not be sorted; PaisesAceitos is not.
  return std::find(std::begin(lista), std::end(lista), v) != std::end(lista);
}

int AnoAtual2Digitos() { return YearOf(Now()) % 100; }

// Distance between two two-digit years, across the turn of the century.
int DistanciaAnos(int a, int b) {
  // For 99 and 1 the plain difference is 98, and 100 - 98 gives the distance wanted, 2.
  int d = std::abs(a - b);
  return std::min(d, 100 - d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Access key

std::string LimparChaveAcesso(std::string_view chave) {
  // Only leading letters are dropped, such as the prefix in "NFe35...". Letters further in stay,
  // since the issuer's field may hold them.
  std::string s = OnlyAlphaNum(chave);
  std::size_t i = 0;
  while (i < s.size() && EhLetra(s[i])) ++i;
  return s.substr(i);
}

// Takes the key without its last digit. On any length other than 43 it returns false and leaves
// digito untouched.
bool CalcularDigitoChaveAcesso(int& digito, std::string_view chave43) {
  std::string s = UpperCase(OnlyAlphaNum(chave43));
  if (s.size() != 43) return false;
  digito = DigitoModulo11(s);
  return true;
}

// Joins the fields in key order: 2 (state) + 4 (year and month) + 14 (issuer) + 2 (model) + 3
// (series) + 9 (number) + 1 (emission type) = 35 characters. Eight more for the code make 43, and
// the check digit completes 44. A codigo of -1 or 0 asks for a random code, -2 or less writes
// zeros, and a positive one is used as given.
std::string GerarChaveAcesso(int codigoUF, TDateTime dataEmissao, std::string_view cnpjCpf, int serie,
                             std::int64_t numero, int tipoEmissao, std::int64_t codigo, int modelo,
                             int digito) {
  // An explicit digito takes one of the eight places after the emission type, leaving seven for
  // the code. The total stays 43 either way.
  int larguraCodigo = digito == -1 ? 8 : 7;
  if (codigo == -1 || codigo == 0) codigo = GerarCodigoDFe(numero, larguraCodigo);
  else if (codigo <= -2) codigo = 0;

  std::string emitente = UpperCase(OnlyAlphaNum(cnpjCpf));
  // An 11-digit CPF gets three zeros in front here, which is why ExtrairCNPJCPFChaveAcesso reads a
  // CPF three places further in.
  emitente = emitente.size() >= 14 ? emitente.substr(0, 14) : PadLeft(emitente, 14, '0');

  std::string chave = Campo(codigoUF, 2) + FormatDateTime("yymm", dataEmissao) + emitente +
                      Campo(modelo, 2) + Campo(serie, 3) + Campo(numero, 9) + Campo(tipoEmissao, 1);
  if (digito != -1) chave += Campo(digito, 1);
  chave += Campo(codigo, static_cast<std::size_t>(larguraCodigo));
  int dv = 0;
  CalcularDigitoChaveAcesso(dv, chave);
  return chave + std::to_string(dv);
}

bool ValidarChave(std::string_view chave) {
  // Blanks between groups (the formatted key) and a letter prefix are allowed, nothing else:
  // a key that passes is safe to use as part of a file name.
  std::string s;
  for (char c : Trim(chave))
    if (c != ' ') s += c;
  std::size_t i = 0;
  while (i < s.size() && EhLetra(s[i])) ++i;
  s.erase(0, i);
  // Everything below depends on this test: the fixed substrings need 44 characters, and the
  // arithmetic on s[43] needs a digit there.
  if (!PadraoChave(s)) return false;

  int dv = 0;
  if (!CalcularDigitoChaveAcesso(dv, std::string_view(s).substr(0, 43)) || dv != s[43] - '0') return false;
  if (!ValidarCodigoUF(IntDe(s.substr(0, 2)))) return false;
  if (!ValidarAAMM(s.substr(2, 4))) return false;
  // The length of the extracted document tells which check applies: 11 characters for a CPF, 14
  // for a CNPJ.
  std::string emitente = ExtrairCNPJCPFChaveAcesso(s);
  return emitente.size() == 11 ? ValidarCPF(emitente) : ValidarCNPJ(emitente);
}

// A full key becomes eleven groups of four, 54 characters with the blanks. A shorter text just
// ends in a shorter group.
std::string FormatarChaveAcesso(std::string_view chave) {
  std::string s = LimparChaveAcesso(chave), r;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    if (!r.empty()) r += ' ';
    r += s.substr(i, 4);
  }
  return r;
}

std::string ExtrairModeloChaveAcesso(std::string_view chave) { return Sub(LimparChaveAcesso(chave), 20, 2); }

int ExtrairUFChaveAcesso(std::string_view chave) { return IntDe(Sub(LimparChaveAcesso(chave), 0, 2)); }

// Decides from the model, series and emission type whether the 14-place issuer field holds a
// padded CPF. Zero-based offsets are 20 for the model, 22 for the series, 25 for the number and 34
// for the emission type. Nothing is validated, so a short key gives a short or empty result.
std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave) {
  std::string k = LimparChaveAcesso(chave);
  int modelo = IntDe(Sub(k, 20, 2));
  int serie = IntDe(Sub(k, 22, 3));
  std::string tpEmis = Sub(k, 34, 1);
  bool cpf = false;
  switch (modelo) {
    case 55:
    case 65:
      // A CPF issuer is told by the series 910–969, or in SCAN by the flag digit 30.
      cpf = tpEmis == "3" ? Sub(k, 29, 1) == "2" : (serie >= 910 && serie <= 969);
      break;
    case 57: cpf = tpEmis == "3"; break;
    case 58: cpf = serie >= 920 && serie <= 969; break;
    default: break;
  }
  // Position 9 is the issuer field's start, 6, plus the three padding zeros.
  return cpf ? Sub(k, 9, 11) : Sub(k, 6, 14);
}

int ExtrairSerieChaveAcesso(std::string_view chave) {
  std::string k = LimparChaveAcesso(chave);
  // Model 59 has a nine-digit series; the other models have three digits.
  return IntDe(Sub(k, 22, IntDe(Sub(k, 20, 2)) == 59 ? 9 : 3));
}

// Unlike the other extractors, which fall back to 0, this one raises EConvertError when the
// model's place holds something other than digits. A code that isn't numeric still gives 0.
std::int64_t ExtrairCodigoChaveAcesso(std::string_view chave) {
  std::string k = LimparChaveAcesso(chave);
  std::string m = Sub(k, 20, 2);
  auto modelo = IsAllDigits(m) ? TryStrToInt(m) : std::nullopt;
  if (!modelo) throw EConvertError("'" + m + "' não é um valor inteiro válido");
  std::string codigo;
  switch (*modelo) {
    case 59: codigo = Sub(k, 37, 6); break;
    case 62:
    case 66:
    // Seven digits from position 36, because in these models position 35 holds the extra digit
    // that GerarChaveAcesso writes when digito is given.
    case 99: codigo = Sub(k, 36, 7); break;
    default: codigo = Sub(k, 35, 8); break;
  }
  return IsAllDigits(codigo) ? StrToInt64Def(codigo, 0) : 0;
}

int ExtrairTipoEmissaoChaveAcesso(std::string_view chave) {
  std::string k = LimparChaveAcesso(chave);
  // In model 59 the longer series shifts the fields after it, so position 34 is not read as an
  // emission type.
  if (IntDe(Sub(k, 20, 2)) == 59) return 0;
  return IntDe(Sub(k, 34, 1));
}

// Returns the last digit found anywhere in the text, without recalculating it. No digits at all
// gives 0, which is also a possible check digit.
int ExtrairDigitoChaveAcesso(std::string_view chave) {
  std::string d = OnlyNumbers(chave);
  return d.empty() ? 0 : d.back() - '0';
}

// Refuses codes that are easy to guess: zero, the document's own number, one digit repeated, and
// runs of consecutive digits.
bool ValidarCodigoDFe(std::int64_t codigo, std::int64_t numeroDocumento, int digitos) {
  if (codigo == numeroDocumento || codigo == 0) return false;
  // Eighteen nines still fit in 64 signed bits; nineteen would make std::stoll throw.
  if (digitos < 1 || digitos > 18) return false;
  const auto n = static_cast<std::size_t>(digitos);
  for (char d = '1'; d <= '9'; ++d)
    if (codigo == std::stoll(std::string(n, d))) return false;
  // The runs of the endless cycle 1234567890 that start at each of its ten places.
  for (int inicio = 0; inicio < 10; ++inicio) {
    std::string s;
    // With eight digits, inicio 1 gives 12345678 and inicio 9 gives 90123456. Inicio 0 gives
    // "01234567", compared as the number 1234567.
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + (inicio + static_cast<int>(i)) % 10);
    if (codigo == std::stoll(s)) return false;
  }
  return true;
}

std::int64_t GerarCodigoDFe(std::int64_t numeroDocumento, int digitos) {
  // Two digits is the least that works. With one, the draws would run from 0 to 8,
  // ValidarCodigoDFe would refuse each of them, and the loop below would never end.
  if (digitos < 2 || digitos > 18)
    throw EZUReDFeException("Número de dígitos do código numérico inválido: " + std::to_string(digitos));
  // Below the number made of n nines, without the bias of a plain remainder.
  std::uint64_t limite = 1;
  for (int i = 0; i < digitos; ++i) limite *= 10;
  // For eight digits limite is 99999999, so the codes drawn run from 0 to 99999998.
  limite -= 1;
  // The largest multiple of limite that fits. Dropping draws from teto upwards leaves whole blocks
  // of limite values, so each remainder is equally likely.
  const std::uint64_t teto = UINT64_MAX - UINT64_MAX % limite;
  for (;;) {
    std::uint64_t r = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1)
      throw EZUReDFeException("Falha do gerador de números aleatórios (RAND_bytes)");
    if (r >= teto) continue;
    auto codigo = static_cast<std::int64_t>(r % limite);
    if (ValidarCodigoDFe(codigo, numeroDocumento, digitos)) return codigo;
  }
}

// ---------------------------------------------------------------------------------------------
// Field checks

bool ValidarCodigoUF(int codigo) { return Contem(CodigosUF, codigo); }

bool ValidarUF(std::string_view uf) {
  // Without the length test, a text such as "AC.AL" would be found in the dotted list. The
  // comparison is case-sensitive, so "sp" is refused.
  if (uf.size() != 2) return false;
  return std::string_view(".AC.AL.AP.AM.BA.CE.DF.ES.GO.MA.MT.MS.MG.PA.PB.PR.PE.PI.RJ.RN.RS.RO.RR.SC.SP.SE.TO.EX.")
             .find("." + std::string(uf) + ".") != std::string_view::npos;
}

// Only the month is limited: "2413" is refused, while any two-digit year passes.
bool ValidarAAMM(std::string_view aamm) {
  if (aamm.size() != 4 || !IsAllDigits(aamm)) return false;
  int mes = IntDe(aamm.substr(2, 2));
  return mes >= 1 && mes <= 12;
}

namespace {

// The municipality check digit: weights 1, 2, 1, 2, 1, 2; a two-digit product counts as the
// sum of its digits.
int DigitoMunicipio(std::string_view seis) {
  int soma = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    // For 355030 the products are 3, 10, 5, 0, 3 and 0. The 10 counts as 1, the sum is 12, and the
    // digit is 10 - 2 = 8. The caller must pass at least six digits.
    int p = (seis[i] - '0') * (i % 2 == 0 ? 1 : 2);
    soma += p / 10 + p % 10;
  }
  int s = soma % 10;
  return s == 0 ? 0 : 10 - s;
}

}  // namespace

bool ValidarMunicipio(int codigo) {
  if (codigo == 9999999) return true;
  // Once the first six digits match an entry, the table alone decides: 2201919 passes and 2201911
  // fails, although 1 is the calculated digit. This has to run before the calculation below.
  for (int especial : MunicipiosEspeciais)
    if (codigo / 10 == especial / 10 && codigo >= 1000000) return codigo == especial;
  if (codigo < 1000000 || codigo > 9999999) return false;
  std::string s = std::to_string(codigo);
  // The first two digits must be a known state code, and the four after them can't all be zero.
  if (!ValidarCodigoUF(codigo / 100000) || s.substr(2, 4) == "0000") return false;
  return DigitoMunicipio(s) == s[6] - '0';
}

// Works from the first six digits and recalculates the seventh, ignoring any given: "355030"
// becomes "3550308". Listed exceptions get their fixed digit. Too short a text, an unknown state
// or a zero municipality gives the text "Codigo Invalido", but a non-digit among the six raises
// EConvertError, so callers must handle both.
std::string CompletarCodigoMunicipio(std::string_view codigo) {
  std::string s(codigo);
  if (s == "9999999") return s;
  for (int especial : MunicipiosEspeciais)
    if (s.size() >= 6 && s.substr(0, 6) == std::to_string(especial / 10)) return std::to_string(especial);
  if (s.size() > 5) {
    std::string seis = s.substr(0, 6);
    if (!IsAllDigits(seis)) throw EConvertError("'" + seis + "' não é um valor inteiro válido");
    if (ValidarCodigoUF(IntDe(seis.substr(0, 2))) && seis.substr(2, 4) != "0000")
      return seis + std::to_string(DigitoMunicipio(seis));
  }
  return "Codigo Invalido";
}

// Returns 1 for a listed country, 0 for an unlisted code whose check digit is right, and -1
// otherwise. The table is asked first, so a listed code passes whatever its last digit.
int ValidarCodigoPais(int codigo) {
  std::string s = std::to_string(codigo < 0 ? 0 : codigo);
  // Brings the code to exactly four digits so that the weights line up: 132 becomes "0132", and a
  // longer code keeps its last four.
  s = s.size() > 4 ? s.substr(s.size() - 4) : PadLeft(s, 4, '0');
  if (Contem(PaisesAceitos, IntDe(s))) return 1;
  // For 1236 the sum is 4 + 6 + 6 = 16, the remainder 5 and the digit 11 - 5 = 6, so the result is
  // 0; 1235 gives -1.
  int soma = (s[0] - '0') * 4 + (s[1] - '0') * 3 + (s[2] - '0') * 2;
  int r = soma % 11;
  int dv = r < 2 ? 0 : 11 - r;
  return dv == s[3] - '0' ? 0 : -1;
}

bool ValidarCListServ(int item) { return Contem(ItensListaServico, item); }

bool ValidarModRefNF(int modelo, double versao) {
  return versao >= 4 ? (modelo == 1 || modelo == 2) : modelo == 1;
}

bool ValidarNumeroRE(std::string_view numero) {
  // An empty number and one of twelve zeros both pass without further checks.
  if (numero.empty() || numero == "000000000000") return true;
  if (numero.size() != 12 || !IsAllDigits(numero)) return false;
  // The first two digits are a year, at most one away from the current one, so the result for the
  // same number changes with the clock.
  if (DistanciaAnos(IntDe(numero.substr(0, 2)), AnoAtual2Digitos()) > 1) return false;
  return numero.substr(9, 3) != "000";
}

bool ValidarNumeroDrawback(std::string_view numero) {
  std::string s = OnlyNumbers(numero);
  // The eleven-digit form carries two more digits in front: "20240001234" is reduced to
  // "240001234", which starts with the two-digit year tested below.
  if (s.size() == 11) s = s.substr(2, 9);
  if (s.size() != 9) return false;
  if (DistanciaAnos(IntDe(s.substr(0, 2)), AnoAtual2Digitos()) > 2) return false;
  return DigitoModulo11(s.substr(0, 8)) == s[8] - '0';
}

bool ValidarRECOPI(std::string_view numero) {
  std::string s = OnlyNumbers(numero);
  // The second check digit is calculated over 19 digits, so it covers the first one too.
  if (s.size() != 20) return false;
  // Weights 1, 2, 3, … from the right, never starting again.
  return DigitoModulo11(std::string_view(s).substr(0, 18), 0, 1) == s[18] - '0' &&
         DigitoModulo11(std::string_view(s).substr(0, 19), 0, 1) == s[19] - '0';
}

bool ValidarNVE(std::string_view nve) {
  if (nve.size() != 6) return false;
  return EhLetra(nve[0]) && EhLetra(nve[1]) && IsAllDigits(nve.substr(2));
}

bool ValidarSUFRAMA(std::string_view numero) {
  std::string s = OnlyNumbers(numero);
  if (s.size() < 9) return false;
  // Weights 9 … 2 over the first eight digits; the ninth is the check digit.
  int soma = 0;
  // For 20000000 the sum is 2 * 9 = 18, the remainder 7 and the digit 11 - 7 = 4. Results of 10
  // and 11 become 0. Digits after the ninth are not looked at.
  for (int i = 0; i < 8; ++i) soma += (s[static_cast<std::size_t>(i)] - '0') * (9 - i);
  int dv = 11 - soma % 11;
  if (dv > 9) dv = 0;
  return dv == s[8] - '0';
}

// TZUReValidador answers with a text, and an empty one counts as valid. These wrappers reduce that
// to true or false and drop the text.
bool ValidarCNPJ(std::string_view cnpj) { return TZUReValidador::ValidarCNPJ(cnpj).empty(); }
bool ValidarCPF(std::string_view cpf) { return TZUReValidador::ValidarCPF(cpf).empty(); }
bool ValidarCNPJouCPF(std::string_view documento) { return TZUReValidador::ValidarCNPJouCPF(documento).empty(); }
bool ValidarIE(std::string_view ie, std::string_view uf) { return TZUReValidador::ValidarIE(ie, uf).empty(); }
bool ValidarGTIN(std::string_view gtin) { return TZUReValidador::ValidarGTIN(gtin).empty(); }
bool ValidarPrefixoGTIN(std::string_view gtin) { return TZUReValidador::ValidarPrefixoGTIN(gtin).empty(); }

// ---------------------------------------------------------------------------------------------
// Formatting and text routines

std::string FormatarNumeroDocumentoFiscal(std::string_view numero) {
  std::string s = Trim(numero);
  // "1234" is padded to "000001234" and shown as "000.001.234". A longer text keeps its first nine
  // characters.
  s = s.size() >= 9 ? s.substr(0, 9) : PadLeft(s, 9, '0');
  return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3);
}

std::string FormatarNumeroDocumentoFiscalNFSe(std::string_view numero) {
  std::string s = Trim(numero);
  // "202400000000012" is shown as "2024.00000000012": four characters, a point, then eleven.
  s = s.size() >= 15 ? s.substr(0, 15) : PadLeft(s, 15, '0');
  return s.substr(0, 4) + "." + s.substr(4, 11);
}

std::string AjustarNumeroLogradouro(bool ajustar, std::string_view numero) {
  std::string s = Trim(numero);
  // "7" becomes "007" and "12" becomes "012". A number with letters, such as "12A", is only
  // trimmed.
  if (ajustar && IsAllDigits(s)) {
    if (s.size() == 1) return "00" + s;
    if (s.size() == 2) return "0" + s;
  }
  return s;
}

bool XmlEstaAssinado(std::string_view xml) {
  constexpr std::string_view kNome = "signature";
  const char* d = xml.data();
  const std::size_t n = xml.size();
  // "<" followed by "s" or "S" (the only bytes that give "s" with the 0x20 bit set), then the rest.
  const auto confere = [&](std::size_t p) { return SameText(xml.substr(p + 1, kNome.size()), kNome); };
  std::size_t p = 0;
#if defined(__SSE2__)
  // Sixteen positions at a time: a note has a tag every few bytes, and a scan from "<" to "<"
  // would stop at each.
  const __m128i menor = _mm_set1_epi8('<'), s = _mm_set1_epi8('s'), bit = _mm_set1_epi8(0x20);
  // Each round reads bytes p to p + 16, since the second load starts one byte later. Hence the 17
  // in the condition, which keeps both loads inside the text.
  for (; p + 17 <= n; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p + 1));
    // Bit i of the mask is set when position p + i holds "<" and the next byte is "s" or "S".
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(a, menor), _mm_cmpeq_epi8(_mm_or_si128(b, bit), s))));
    // m &= m - 1 clears the lowest set bit, so candidates are compared from left to right.
    for (; m != 0; m &= m - 1)
      if (confere(p + static_cast<std::size_t>(__builtin_ctz(m)))) return true;
  }
#endif
  // Finishes the tail that is too short for a full block, or scans the whole text when SSE2 is not
  // available. The test must stay the same as the one above.
  for (; p + 1 < n; ++p)
    if (d[p] == '<' && (d[p + 1] | 0x20) == 's' && confere(p)) return true;
  return false;
}

// Returns the quoted value of the attribute, "Id" when none is named. A given element only sets
// where the search starts. A missing element or attribute gives an empty string, while a missing
// quote raises an exception.
std::string ExtrairURI(std::string_view xml, std::string_view elemento, std::string_view atributo) {
  std::string nome = atributo.empty() ? std::string("Id") : std::string(atributo);
  std::size_t inicio = 0;
  if (!elemento.empty()) {
    inicio = xml.find("<" + std::string(elemento));
    if (inicio == std::string_view::npos) return {};
  }
  std::size_t p = xml.find(nome + "=", inicio);
  if (p == std::string_view::npos) return {};
  std::size_t abre = xml.find('"', p + 2);
  if (abre == std::string_view::npos) throw EZUReDFeException("Não encontrei inicio do URI: aspas inicial");
  std::size_t fecha = xml.find('"', abre + 1);
  if (fecha == std::string_view::npos) throw EZUReDFeException("Não encontrei inicio do URI: aspas final");
  return std::string(xml.substr(abre + 1, fecha - abre - 1));
}

namespace {

// The first start tag "<elemento" or "<prefixo:elemento" (name compared without regard to
// letter case) followed by a blank, ">" or "/". Gives the position of "<", the position
// after the start tag's ">", the qualified name and whether the tag is empty ("/>").
struct TagAchada {
  std::size_t Inicio = std::string_view::npos, FimTag = 0;
  std::string Nome;
  bool Vazia = false;
};

TagAchada AcharTag(std::string_view xml, std::string_view elemento) {
  TagAchada t;
  std::string alvo = LowerCase(elemento);
  // Positions found in this lower-case copy are used on the original text, so LowerCase must keep
  // the byte length.
  std::string baixo = LowerCase(xml);
  for (std::size_t p = baixo.find('<'); p != std::string::npos; p = baixo.find('<', p + 1)) {
    std::size_t q = p + 1;
    while (q < baixo.size() && !std::isspace(static_cast<unsigned char>(baixo[q])) && baixo[q] != '>' &&
           baixo[q] != '/')
      ++q;
    std::string nome = baixo.substr(p + 1, q - p - 1);
    std::size_t dois = nome.find(':');
    std::string local = dois == std::string::npos ? nome : nome.substr(dois + 1);
    // An end tag stops the name scan at its "/" and leaves an empty name, so it is skipped here
    // along with declarations and comments.
    if (local != alvo || nome.empty() || nome[0] == '?' || nome[0] == '!') continue;
    std::size_t fim = baixo.find('>', q);
    // A start tag that is never closed counts as not found: Inicio is still npos.
    if (fim == std::string::npos) return t;
    t.Inicio = p;
    t.FimTag = fim + 1;
    t.Nome = std::string(xml.substr(p + 1, q - p - 1));
    t.Vazia = fim > 0 && baixo[fim - 1] == '/';
    return t;
  }
  return t;
}

// The start tag's own unprefixed attributes (versao, Id …), each with a blank in front; the
// namespace declarations are left out, since the element gets its namespace anew.
std::string AtributosSemPrefixo(std::string_view xml, const TagAchada& t) {
  std::string r;
  std::size_t p = t.Inicio + 1 + t.Nome.size();
  // FimTag is one past ">", so fim lands on ">" itself, or on the "/" of an empty tag.
  std::size_t fim = t.FimTag - (t.Vazia ? 2 : 1);
  while (p < fim) {
    while (p < fim && std::isspace(static_cast<unsigned char>(xml[p]))) ++p;
    std::size_t igual = xml.find('=', p);
    if (igual == std::string_view::npos || igual >= fim) break;
    std::string nome = Trim(xml.substr(p, igual - p));
    std::size_t q = igual + 1;
    while (q < fim && std::isspace(static_cast<unsigned char>(xml[q]))) ++q;
    // Malformed attributes end the scan, and those already gathered are kept.
    if (q >= fim || (xml[q] != '"' && xml[q] != '\'')) break;
    std::size_t fecha = xml.find(xml[q], q + 1);
    if (fecha == std::string_view::npos || fecha >= fim) break;
    if (!nome.empty() && nome.find(':') == std::string::npos && nome != "xmlns")
      r += " " + nome + "=" + std::string(xml.substr(q, fecha - q + 1));
    p = fecha + 1;
  }
  return r;
}

}  // namespace

// Takes one of two routes. An element already written as "<name xmlns" is copied as it stands; any
// other is found by AcharTag and rebuilt with the given namespace and without its prefix. With
// "ns" as the namespace, <p:X versao="1">a</p:X> becomes <X xmlns="ns" versao="1">a</X>. In both
// cases the XML declaration, if present, goes in front.
std::string ExtrairElementoComNameSpace(std::string_view xml, std::string_view elemento,
                                        std::string_view nameSpace) {
  std::string declaracao;
  std::size_t d = xml.find("<?");
  if (d != std::string_view::npos) {
    std::size_t f = xml.find("?>", d);
    if (f != std::string_view::npos) declaracao = std::string(xml.substr(d, f + 2 - d));
  }

  std::string el(elemento), r;
  std::size_t p = xml.find("<" + el + " xmlns");
  if (p != std::string_view::npos) {
    std::string fim = "</" + el + ">";
    std::size_t f = Procurar(xml, fim, p);
    // On this route a missing end tag gives an empty result; on the rebuilding route the content
    // then runs to the end of the text.
    if (f == std::string_view::npos) return r;
    // The declaration and the element in one allocation: the whole note, as a rule.
    const std::string_view elementoInteiro = xml.substr(p, f + fim.size() - p);
    r.reserve(declaracao.size() + elementoInteiro.size());
    r += declaracao;
    r += elementoInteiro;
    return r;
  } else {
    TagAchada t = AcharTag(xml, elemento);
    if (t.Inicio != std::string_view::npos) {
      std::string conteudo;
      if (!t.Vazia) {
        std::string baixo = LowerCase(xml);
        // Looks for the end tag by the qualified name, prefix included, because that is how the
        // element was opened.
        std::size_t f = baixo.find("</" + LowerCase(t.Nome) + ">", t.FimTag);
        if (f == std::string::npos) f = xml.size();
        conteudo = std::string(xml.substr(t.FimTag, f - t.FimTag));
      }
      r = "<" + el + " xmlns=\"" + std::string(nameSpace) + "\"" + AtributosSemPrefixo(xml, t) + ">" + conteudo +
          "</" + el + ">";
    }
  }
  // An element not found must give an empty string, not a lone declaration.
  return r.empty() ? r : declaracao + r;
}

// Tells, without building a copy, whether ExtrairElementoComNameSpace would return the text
// unchanged. The two must change together. Even a line break between the declaration and the
// element makes it false.
bool TextoEhElementoComNameSpace(std::string_view xml, std::string_view elemento) {
  // Where ExtrairElementoComNameSpace takes the declaration from, and where the element must
  // start for the declaration and the element to be the whole text.
  std::size_t p = 0;
  const std::size_t d = Procurar(xml, "<?");
  if (d != std::string_view::npos) {
    const std::size_t f = Procurar(xml, "?>", d);
    if (f != std::string_view::npos) {
      if (d != 0) return false;
      p = f + 2;
    }
  }
  const std::string abre = "<" + std::string(elemento) + " xmlns";
  // Cutting the text just after the expected place keeps the search short and still catches an
  // earlier occurrence.
  if (xml.substr(0, p + abre.size()).find(abre) != p) return false;
  const std::string fim = "</" + std::string(elemento) + ">";
  // The first end tag must also be the last thing in the text, since the extraction stops at the
  // first one.
  return xml.ends_with(fim) && Procurar(xml, fim, p) == xml.size() - fim.size();
}

// Hashes the csrt followed by the key, in that order, as Windows-1252 bytes. The Base64 is made
// from the 20 raw SHA-1 bytes, not from their hexadecimal text, and so has 28 characters.
std::string CalcularHashCSRT(std::string_view csrt, std::string_view chave) {
  std::string bytes = Utf8ToWin1252(std::string(csrt) + std::string(chave));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &tamanho, EVP_sha1(), nullptr) != 1)
    throw EZUReDFeException("Falha ao calcular o SHA-1 do hashCSRT");
  // Sized for the largest digest, plus the terminating zero that EVP_EncodeBlock writes but does
  // not count in its result.
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> b64{};
  int n = EVP_EncodeBlock(b64.data(), digest, static_cast<int>(tamanho));
  return std::string(reinterpret_cast<const char*>(b64.data()), static_cast<std::size_t>(n));
}

TDateTime DataHoraAtualTimeZone(const TTimeZoneConf& conf, std::string_view uf) {
  // The machine's clock taken to the state's: the machine may stand in another zone.
  TDateTime agora = Now();
  // This replaces the global configuration, so the effect outlasts the call.
  TimeZoneConf().Assign(conf);
  int estado = TimeZoneParaMinutos(GetUTC(uf, agora, conf));
  int maquina = TimeZoneParaMinutos(TimeZoneDoSistema(agora));
  // A TDateTime counts days of 1440 minutes. With -180 for the state and 0 for the machine, -0.125
  // is added, which is three hours back.
  return agora + (estado - maquina) / 1440.0;
}

// ---------------------------------------------------------------------------------------------
// Municipalities

namespace {

std::mutex& MutexIBGE() {
  static std::mutex m;
  return m;
}

// Returns the one shared object after pointing it at the folder's cache file. The caller must hold
// MutexIBGE until it has copied what it needs, since another call changes both the file and the
// results.
TZUReIBGE& IBGE(const std::string& pasta) {
  static TZUReIBGE ibge;
  std::string base = pasta.empty() ? TZUReIBGE::PastaDoPrograma() : pasta;
  if (!base.empty() && base.back() != '/') base += '/';
  ibge.CacheArquivo = base + TZUReIBGE::NomeArquivoPadrao;
  return ibge;
}

}  // namespace

// Returns the name and fills uf, or leaves both empty when the code is not found. An unknown state
// prefix is turned away before the lock is taken.
std::string ObterNomeMunicipio(int codigo, std::string& uf, const std::string& pasta, bool levantarErro) {
  uf.clear();
  if (!ValidarCodigoUF(codigo / 100000)) return {};
  std::lock_guard<std::mutex> lock(MutexIBGE());
  try {
    TZUReIBGE& ibge = IBGE(pasta);
    if (ibge.BuscarPorCodigo(codigo) > 0) {
      uf = ibge.Cidades()[0].UF;
      return ibge.Cidades()[0].Municipio;
    }
  } catch (const EZUReDFeException&) {
    // EZUReDFeException passes through whatever levantarErro says. Other library errors are
    // converted to it when the flag is set, and otherwise end as an empty name. This handler must
    // stay first, or the broader one would take both.
    throw;
  } catch (const EZUReException& e) {
    if (levantarErro) throw EZUReDFeException(e.what());
  }
  return {};
}

// Returns 0 both for a name not found and for a failed lookup, since the handler swallows
// EZUReException and the classes derived from it.
int ObterCodigoMunicipio(std::string_view nome, std::string_view uf, const std::string& pasta) {
  std::lock_guard<std::mutex> lock(MutexIBGE());
  try {
    TZUReIBGE& ibge = IBGE(pasta);
    if (ibge.BuscarPorNome(nome, uf) > 0) return ibge.Cidades()[0].CodMunicipio;
  } catch (const EZUReException&) {
  }
  return 0;
}

}  // namespace tarvo
