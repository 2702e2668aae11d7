#include <gtest/gtest.h>
#include <iconv.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/Variant.h"

using namespace tarvo;

TEST(CurrencyTest, ConversionsAndArithmetic) {
  struct Case { double in; std::int64_t raw; } cases[] = {
      {1.5, 15000}, {0.00004, 0}, {0.00016, 2}, {-2.25, -22500}, {123456.7891, 1234567891},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Currency::FromDouble(c.in).Raw(), c.raw);
  }
  EXPECT_EQ(Currency::FromString("10,25").ToString(2), "10.25");
  EXPECT_EQ(Currency::FromString("-0.125").ToString(2), "-0.13");
  EXPECT_EQ((Currency::FromString("1.1") + Currency::FromString("2.2")).ToString(4), "3.3000");
  EXPECT_EQ((Currency::FromString("3") * Currency::FromString("0.3333")).ToString(4), "0.9999");
  EXPECT_EQ((Currency(10) / Currency(3)).ToString(4), "3.3333");
  EXPECT_THROW(Currency::FromString("1.2.3"), EConvertError);
  EXPECT_EQ(Currency().ToString(2), "0.00");
}

// A text is an amount only when its count of ten-thousandths, rounded half to even, fits in 64
// bits; beyond that it is refused, never wrapped round to another amount.
TEST(CurrencyTest, TextsAtTheEdgesOfTheRange) {
  constexpr std::int64_t kMaximo = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMinimo = std::numeric_limits<std::int64_t>::min();
  const struct {
    const char* Texto;
    bool Lido;
    std::int64_t Raw;
  } casos[] = {
      {"922337203685477.5807", true, kMaximo},  {"-922337203685477.5808", true, kMinimo},
      {"922337203685477.58071", true, kMaximo}, {"922337203685477.5808", false, 0},
      {"922337203685477.58075", false, 0},      {"922337203685477.99", false, 0},
      {"-922337203685477.5809", false, 0},      {"922337203685478", false, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    Currency lido;
    EXPECT_EQ(Currency::TryFromString(c.Texto, lido), c.Lido) << lido.Raw();
    if (c.Lido) {
      EXPECT_EQ(lido.Raw(), c.Raw);
    }
  }
}

// Each number of decimals of a value, rounded half away from zero, the sign kept only for a
// value that is not zero when rounded, and the largest values whole.
TEST(CurrencyTest, ToString) {
  const struct {
    std::int64_t Raw;
    int Decimais;
    const char* Texto;
  } casos[] = {
      {0, 0, "0"},         {0, 4, "0.0000"},        {125000, 2, "12.50"},      {125000, 0, "13"},
      {124999, 0, "12"},   {-125000, 0, "-13"},     {5, 3, "0.001"},           {4, 3, "0.000"},
      {-5, 3, "-0.001"},   {-4, 3, "0.000"},        {-1, 4, "-0.0001"},        {99995, 3, "10.000"},
      {12345678, 1, "1234.6"}, {12345678, 4, "1234.5678"}, {12345678, 9, "1234.5678"},
      {12345678, -1, "1235"},  {std::numeric_limits<std::int64_t>::max(), 4, "922337203685477.5807"},
      {std::numeric_limits<std::int64_t>::min() + 1, 4, "-922337203685477.5807"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    EXPECT_EQ(Currency::FromRaw(c.Raw).ToString(c.Decimais), c.Texto);
  }
}

TEST(DateTimeTest, EncodeDecodeFormat) {
  TDateTime dt = EncodeDateTime(2024, 1, 2, 10, 11, 12, 345);
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(2024, 1, 2), 45293.0);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", dt), "2024-01-02T10:11:12.345");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:mm", dt), "02/01/2024 10:11");
  EXPECT_EQ(FormatDateTime("yyyymmddhhnnss", dt), "20240102101112");
  int y, m, d, h, n, s, ms;
  DecodeDateTime(IncMinute(dt, 60 * 14), y, m, d, h, n, s, ms);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 2)), 3);  // Tuesday
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
  EXPECT_EQ(UnixToDateTimeUTC(0), EncodeDate(1970, 1, 1));
  EXPECT_EQ(DateTimeToUnixUTC(EncodeDateTime(1970, 1, 2, 0, 0, 1)), 86401);
  TDateTime out;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
}

// Before 1899-12-30 a date-time's days are negative and its time of day their fraction all the
// same: a day and a time joined, a month added, and the text written say the same time.
TEST(DateTimeTest, BeforeTheEpochTheTimeOfDayIsKept) {
  EXPECT_EQ(CombineDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0)), -1.25);
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
  struct Caso {
    TDateTime Valor;
    const char* Texto;
  };
  const Caso casos[] = {
      {EncodeDateTime(15, 3, 24, 17, 35, 23), "0015-03-24T17:35:23"},
      {IncMonth(EncodeDateTime(1899, 11, 15, 6, 0, 0), 1), "1899-12-15T06:00:00"},
      {IncMonth(EncodeDateTime(1899, 12, 15, 18, 30, 0), -1), "1899-11-15T18:30:00"},
      {IncMonth(EncodeDateTime(1899, 12, 29, 6, 0, 0), 1), "1900-01-29T06:00:00"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Texto);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", c.Valor), c.Texto);
  }
}

namespace {
TDateTime InstanteFixo() { return EncodeDateTime(2026, 3, 10, 23, 59, 59, 999); }
}  // namespace

// A clock given to Now() and Today() rules until the one it replaced is given back; none is the
// machine's.
TEST(DateTimeTest, RelogioDefinidoValeAteODevolverem) {
  const TRelogio anterior = DefinirRelogio(&InstanteFixo);
  EXPECT_EQ(Now(), InstanteFixo());
  EXPECT_EQ(Today(), EncodeDate(2026, 3, 10));
  EXPECT_EQ(DefinirRelogio(anterior), &InstanteFixo);
  const TDateTime agora = Now();
  EXPECT_NE(agora, InstanteFixo());
  EXPECT_GT(agora, EncodeDate(2020, 1, 1));
}

TEST(EncodingTest, Win1252RoundTrip) {
  std::string utf8 = "Ação É ç €";
  std::string ansi = Utf8ToWin1252(utf8);
  EXPECT_EQ(ansi, std::string("A\xE7\xE3o \xC9 \xE7 \x80"));
  EXPECT_EQ(Win1252ToUtf8(ansi), utf8);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_FALSE(IsValidUtf8(ansi));
  EXPECT_EQ(EnsureUtf8(ansi), utf8);
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));       // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));   // surrogate
  EXPECT_EQ(Utf8ToWin1252("日本"), "??");
}

// The code page as the system's own converter knows it: every byte, and every character Unicode
// has, converted one at a time by iconv (what it refuses becoming U+FFFD one way and '?' the
// other), against the program's conversion of all of them in one text, with ASCII runs of every
// length between them so that each character is met at each place of a block.
namespace {
// One character (or byte) at a time through iconv; what it refuses becomes recusado.
class TPeloIconv {
public:
  TPeloIconv(const char* para, const char* de, std::string recusado)
      : FCd(iconv_open(para, de)), FRecusado(std::move(recusado)) {}
  ~TPeloIconv() {
    if (Aberto()) iconv_close(FCd);
  }
  TPeloIconv(const TPeloIconv&) = delete;
  TPeloIconv& operator=(const TPeloIconv&) = delete;
  bool Aberto() const { return FCd != reinterpret_cast<iconv_t>(-1); }

  std::string operator()(const std::string& texto) {
    iconv(FCd, nullptr, nullptr, nullptr, nullptr);
    char saida[16];
    char* entrada = const_cast<char*>(texto.data());
    std::size_t resta = texto.size();
    char* destino = saida;
    std::size_t livre = sizeof saida;
    const std::size_t r = iconv(FCd, &entrada, &resta, &destino, &livre);
    if (r == static_cast<std::size_t>(-1) || resta != 0) return FRecusado;
    return std::string(saida, sizeof saida - livre);
  }

private:
  iconv_t FCd;
  std::string FRecusado;
};

std::string Enchimento(std::size_t i) { return std::string(i % 11, 'a'); }
}  // namespace

TEST(EncodingTest, Win1252ComoOConversorDoSistemaEmCadaByteECadaCaractere) {
  TPeloIconv paraUtf8("UTF-8", "WINDOWS-1252", "\xEF\xBF\xBD");
  TPeloIconv paraAnsi("WINDOWS-1252", "UTF-8", "?");
  ASSERT_TRUE(paraUtf8.Aberto() && paraAnsi.Aberto());
  std::string ansi, esperadoUtf8;
  std::vector<int> bytesDiferentes;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string esperado = paraUtf8(byte);
    if (Win1252ToUtf8(byte) != esperado) bytesDiferentes.push_back(b);
    ansi += Enchimento(b) + byte;
    esperadoUtf8 += Enchimento(b) + esperado;
  }
  EXPECT_EQ(bytesDiferentes, std::vector<int>{});
  EXPECT_TRUE(Win1252ToUtf8(ansi) == esperadoUtf8);

  std::string utf8, esperadoAnsi;
  std::vector<std::uint32_t> caracteresDiferentes;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string c;
    AppendUtf8(c, cp);
    const std::string esperado = paraAnsi(c);
    if (Utf8ToWin1252(c) != esperado && caracteresDiferentes.size() < 20) caracteresDiferentes.push_back(cp);
    utf8 += Enchimento(cp) + c;
    esperadoAnsi += Enchimento(cp) + esperado;
  }
  EXPECT_EQ(caracteresDiferentes, std::vector<std::uint32_t>{});
  ASSERT_TRUE(IsValidUtf8(utf8));
  EXPECT_TRUE(Utf8ToWin1252(utf8) == esperadoAnsi);
  // Text that is no UTF-8 is taken to be the code page's already.
  EXPECT_EQ(Utf8ToWin1252(ansi), ansi);
}

// A long text is taken in blocks: a character, or a stray byte, is found wherever it stands.
TEST(EncodingTest, Utf8ValidoEmQualquerPosicaoDeUmTextoLongo) {
  for (std::size_t p = 0; p <= 70; ++p) {
    SCOPED_TRACE(p);
    const std::string antes(p, 'a'), depois(70 - p, 'b');
    EXPECT_TRUE(IsValidUtf8(antes + "\xE2\x82\xAC" + depois));
    EXPECT_FALSE(IsValidUtf8(antes + "\xE7" + depois));
    EXPECT_FALSE(IsValidUtf8(antes + "\xE2\x82" + depois));
  }
}

// A cut never splits a character: "ç" and "€" are two and three bytes.
TEST(EncodingTest, CutsAtACharacterBoundary) {
  const struct {
    const char* Texto;
    std::size_t Maximo;
    const char* Esperado;
  } casos[] = {
      {"Ação", 10, "Ação"}, {"Ação", 2, "A"}, {"Ação", 3, "Aç"}, {"x€", 3, "x"},
      {"x€", 4, "x€"},      {"abc", 0, ""},   {"€", 2, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Texto) + " " + std::to_string(c.Maximo));
    EXPECT_EQ(CortarUtf8(c.Texto, c.Maximo), c.Esperado);
    EXPECT_TRUE(IsValidUtf8(CortarUtf8(c.Texto, c.Maximo)));
  }
}

TEST(StrUtilsTest, Helpers) {
  EXPECT_EQ(Trim("  a b \r\n"), "a b");
  EXPECT_EQ(AnsiUpperCase("ação"), "AÇÃO");
  EXPECT_EQ(RemoverAcentos("Ação nº 1ª"), "Acao no 1a");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", true, true), "a-b-c");
  EXPECT_EQ(Pos("b", "abcb"), 2u);
  EXPECT_EQ(Pos("b", "abcb", 3), 4u);
  EXPECT_EQ(PadLeft("12", 5, '0'), "00012");
  EXPECT_EQ(PadRight("ção", 5), "ção  ");
  EXPECT_EQ(Utf8Length("ção"), 3u);
  EXPECT_EQ(IntToStrZero(-7, 3), "-007");
  EXPECT_EQ(TryStrToInt64(" 42 "), 42);
  EXPECT_FALSE(TryStrToInt64("4x2"));
  EXPECT_EQ(TryStrToFloat("1,5"), 1.5);
  EXPECT_FALSE(TryStrToFloat("1.000,5"));
  // Rounded on the shortest text of the value, carries through every digit and into a new one,
  // the sign kept only where a digit is not zero, and the largest and smallest doubles whole.
  const struct { double v; int d; std::string out; } fixed[] = {
      {0.125, 2, "0.13"}, {2.675, 2, "2.68"}, {-0.001, 2, "0.00"}, {9.995, 2, "10.00"}, {1e-7, 3, "0.000"},
      {-9.995, 2, "-10.00"}, {999.9995, 3, "1000.000"}, {-0.005, 2, "-0.01"}, {-0.004, 2, "0.00"},
      {2.5, 0, "3"}, {0.4, 0, "0"}, {-0.5, 0, "-1"}, {12.5, -1, "13"}, {0, 4, "0.0000"}, {-0.0, 2, "0.00"},
      {1.5, 10, "1.5000000000"}, {123456789012.34, 2, "123456789012.34"}, {0.1234567, 7, "0.1234567"},
      {1e22, 2, "10000000000000000000000.00"},
      {5e-324, 2, "0.00"}, {-5e-324, 2, "0.00"}, {std::numeric_limits<double>::infinity(), 2, "0"},
  };
  for (auto& f : fixed) EXPECT_EQ(FormatFloatFixed(f.v, f.d), f.out) << f.v;
  // Beyond the digits a double keeps, the whole part is the value's exact integer, as the
  // standard library writes it, and none of it is lost to a short buffer.
  for (double grande : {1e300, -1e300, std::numeric_limits<double>::max()}) {
    char esperado[400];
    const auto r = std::to_chars(esperado, esperado + sizeof esperado, grande, std::chars_format::fixed, 2);
    EXPECT_EQ(FormatFloatFixed(grande, 2), std::string(esperado, r.ptr)) << grande;
  }
}

TEST(StrUtilsTest, FormatarUnidades) {
  EXPECT_EQ(FormatarUnidades(1250, 2), "12.50");
  EXPECT_EQ(FormatarUnidades(5, 2, true), "-0.05");
  EXPECT_EQ(FormatarUnidades(0, 0), "0");
  EXPECT_EQ(FormatarUnidades(7, -1), "7");
  EXPECT_EQ(FormatarUnidades(std::numeric_limits<std::uint64_t>::max(), 0), "18446744073709551615");
  EXPECT_EQ(FormatarUnidades(std::numeric_limits<std::uint64_t>::max(), 30, true),
            "-0.000000000018446744073709551615");
}

// A decimal of up to fifteen digits, written with as many decimals as it has or more, comes out
// as those digits exactly; written with fewer, rounded half up on its digits; the sign only
// where a digit is not zero. Money and quantities are such decimals; the oracle is the integer.
TEST(StrUtilsTest, FormatFloatFixedDeDecimaisCurtos) {
  static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  std::uint64_t semente = 20260517;
  auto sorteio = [&semente](std::uint64_t limite) {
    semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
    return (semente >> 11) % limite;
  };
  for (int i = 0; i < 20000; ++i) {
    const int casasDoValor = static_cast<int>(sorteio(11));
    const int casas = static_cast<int>(sorteio(11));
    // Up to fifteen digits, some of them few.
    const std::uint64_t k = sorteio(2) ? sorteio(1000000000000000ULL) : sorteio(100000);
    const bool negativo = sorteio(2) == 1;
    const double valor = (negativo ? -1.0 : 1.0) * static_cast<double>(k) / kPotencias[casasDoValor];

    // The digits of the value in units of the last decimal written: its own digits with zeros
    // after them, or rounded to fewer.
    std::uint64_t unidades = k;
    std::string digitos;
    if (casas < casasDoValor) {
      std::uint64_t divisor = 1;
      for (int c = casas; c < casasDoValor; ++c) divisor *= 10;
      unidades = (unidades + divisor / 2) / divisor;
      digitos = std::to_string(unidades);
    } else {
      digitos = std::to_string(unidades) + std::string(static_cast<std::size_t>(casas - casasDoValor), '0');
    }
    if (digitos.size() <= static_cast<std::size_t>(casas)) digitos.insert(0, casas + 1 - digitos.size(), '0');
    std::string esperado = digitos.substr(0, digitos.size() - casas);
    if (casas > 0) esperado += "." + digitos.substr(digitos.size() - casas);
    if (negativo && unidades != 0) esperado.insert(0, 1, '-');

    ASSERT_EQ(FormatFloatFixed(valor, casas), esperado) << k << " / 10^" << casasDoValor << " com " << casas;
  }
}

TEST(VariantTest, Conversions) {
  EXPECT_EQ(Variant("12").AsInteger(), 12);
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
  EXPECT_EQ(Variant(Currency::FromString("1.50")).AsString(), "1.5");
  EXPECT_EQ(Variant::FromDateTime(EncodeDate(2024, 1, 2)).AsString(), "02/01/2024");
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_THROW(Variant("abc").AsDouble(), EConvertError);
  EXPECT_EQ(Variant().AsString(), "");
  // A held value read twice stays; a temporary's text is handed over whole.
  const Variant texto(std::string(100000, 'x'));
  EXPECT_EQ(texto.AsString().size(), 100000u);
  EXPECT_EQ(texto.AsString().size(), 100000u);
  EXPECT_EQ(Variant(std::string(100000, 'y')).AsString(), std::string(100000, 'y'));
  EXPECT_EQ(Variant(7).AsString(), "7");
}
