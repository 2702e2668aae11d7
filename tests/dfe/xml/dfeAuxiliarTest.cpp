/*
 * Checks the helpers that validate CNPJ and CPF numbers, clean text for the XML, search strings
 * and decide what a field writes or warns about. Table-driven tests name the row under way with
 * SCOPED_TRACE, so a failure points to its input. The last two tests share a path:
 * FormatarConteudoCampo turns a value into a TConteudoCampo and AlertaCampo judges it, and
 * CampoOpcionalSemConteudo must agree with that pair whenever it answers true.
 */
#include <gtest/gtest.h>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/dfeAuxiliar.h"

using namespace tarvo;

// Apart from the empty ones, the invalid numbers break one rule at a time: a wrong last digit,
// lower-case letters, a missing character or a letter in the check digits. For the CPF 529982247,
// weights 10 down to 2 sum to 295 and 2950 mod 11 gives 2; with that digit added, weights 11 down
// to 2 sum to 347 and 3470 mod 11 gives 5, hence the ending 25.
TEST(dfeAuxiliarTest, DigitosVerificadores) {
  struct Caso {
    const char* Numero;
    bool Cnpj, Valido;
  } casos[] = {
      {"11222333000181", true, true},  {"11222333000182", true, false}, {"12ABC34501DE35", true, true},
      {"12ABC34501DE36", true, false}, {"12abc34501DE35", true, false}, {"1122233300018", true, false},
      {"", true, false},               {"52998224725", false, true},    {"52998224724", false, false},
      {"5299822472", false, false},    {"", false, false},              {"5299822472A", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Numero);
    EXPECT_EQ(c.Cnpj ? CNPJValido(c.Numero) : CPFValido(c.Numero), c.Valido);
  }
}

TEST(dfeAuxiliarTest, RemocaoDeAcentos) {
  // The whole Windows-1252 letter table, and what falls outside printable ASCII.
  EXPECT_EQ(RemoverAcentosAscii("ÀÁÂÃÄÅÆ Ç ÈÉÊË ÌÍÎÏ Ð Ñ ÒÓÔÕÖ × Ø ÙÚÛÜ Ý Þ ß"),
            "AAAAAAA C EEEE IIII D N OOOOO x 0 UUUU Y b B");
  // Upper and lower case need not agree: Ð gives D but ð gives o. Ø and ø become the digit 0, not
  // a letter.
  EXPECT_EQ(RemoverAcentosAscii("àáâãäåæ ç èéêë ìíîï ð ñ òóôõö ÷ ø ùúûü ý þ ÿ"),
            "aaaaaaa c eeee iiii o n ooooo / 0 uuuu y b y");
  // What has no ASCII form becomes one space per character, not per byte, so the euro sign leaves
  // a single space. Tab and \x01 also turn into spaces, while backspace, CR and LF pass unchanged.
  EXPECT_EQ(RemoverAcentosAscii("nº 1ª €5\t\x01\b\r\n"), "n  1   5  \b\r\n");
  // Bytes that are not valid UTF-8 are read as Windows-1252: \xE3 is ã and gives a, \x80 is the
  // euro sign and gives a space.
  EXPECT_EQ(RemoverAcentosAscii(std::string("Jo\xE3o \x80")), "Joao  ");
}

TEST(dfeAuxiliarTest, PrepararTextoGerador) {
  // Blanks are collapsed before the line breaks go, so a break between blanks leaves two.
  EXPECT_EQ(PrepararTextoGerador("  Ação  &  <b>  \r\n fim ", true, true, ""), "Acao &amp; &lt;b&gt;  fim");
  // CR LF counts as one break, so it yields one separator and not two; a lone CR or LF yields one
  // as well.
  EXPECT_EQ(PrepararTextoGerador("a\r\nb\rc\nd", false, false, "\n"), "a\nb\nc\nd");
  EXPECT_EQ(PrepararTextoGerador("a\r\nb", false, false, "|"), "a|b");
  EXPECT_EQ(PrepararTextoGerador("\"'", false, false, ""), "&quot;&#39;");
}

TEST(dfeAuxiliarTest, PosicaoAPartir) {
  EXPECT_EQ(PosicaoAPartir("ab", "xabab", 1), 2u);
  // Positions count from 1 and from the start of the text, not from the offset: searching from 3
  // finds the second "ab" at 4. Zero means not found.
  EXPECT_EQ(PosicaoAPartir("ab", "xabab", 3), 4u);
  EXPECT_EQ(PosicaoAPartir("ab", "xabab", 5), 0u);
  EXPECT_EQ(PosicaoAPartir("zz", "xabab"), 0u);
  EXPECT_TRUE(SomenteDigitos("0123"));
  // An empty text answers false, although it holds no character that is not a digit.
  EXPECT_FALSE(SomenteDigitos(""));
  EXPECT_FALSE(SomenteDigitos("12a"));
}

// The shortcut for an empty optional field answers true only where formatting the field would
// have found it empty and without an alert, and it does for the usual empty values.
TEST(dfeAuxiliarTest, CampoOpcionalSemConteudo) {
  using T = TZUReTipoCampo;
  const TRegraCampo normal{'.', false}, suprimindo{'.', true}, virgula{',', false};
  struct Caso {
    const char* Nome;
    T Tipo;
    // For decimals the limits count digits without the separator: a tcDe2 zero, 0.00, takes three
    // and fits a Max of 3 but not 2, and a tcDe10 zero takes eleven. Min pads with zeros, so a
    // large Min can push a zero past Max.
    int Min, Max;
    Variant Valor;
    TRegraCampo Regra;
    // The length from which a text shorter than Min raises an alert. At 0 even an empty text
    // qualifies, so the shortcut must answer false.
    std::size_t MenorAPartirDe;
    bool Esperado;
  } casos[] = {
      {"texto vazio", T::tcStr, 1, 60, "", normal, 2, true},
      {"texto em branco", T::tcStr, 1, 60, std::string(" \t\r\n "), normal, 2, true},
      {"sem valor", T::tcStr, 1, 60, Variant(), normal, 2, true},
      {"texto", T::tcStr, 1, 60, " a ", normal, 2, false},
      {"número como texto", T::tcStr, 1, 60, 0, normal, 2, false},
      {"mínimo contado do zero", T::tcStr, 1, 60, "", normal, 0, false},
      {"moeda zero", T::tcDe2, 1, 15, Currency(), normal, 2, true},
      {"moeda zero com vírgula", T::tcDe2, 1, 15, Currency(), virgula, 2, true},
      {"moeda não zero", T::tcDe2, 1, 15, Currency::FromString("0.0001"), normal, 2, false},
      {"real zero", T::tcDe10, 0, 21, 0.0, normal, 2, true},
      {"real zero negativo", T::tcDe2, 1, 15, -0.0, normal, 2, false},
      {"real quase zero", T::tcDe2, 1, 15, 0.001, normal, 2, false},
      {"zero maior que o campo", T::tcDe2, 1, 2, Currency(), normal, 2, false},
      {"zero cabe exato", T::tcDe2, 1, 3, Currency(), normal, 2, true},
      {"zero sem decimais", T::tcDe2, 1, 1, Currency(), suprimindo, 2, true},
      {"zero preenchido além do campo", T::tcDe2, 9, 6, 0.0, normal, 2, false},
      {"zero de dez casas", T::tcDe10, 0, 11, 0.0, normal, 2, true},
      {"zero de dez casas maior que o campo", T::tcDe10, 0, 10, 0.0, normal, 2, false},
      {"inteiro zero", T::tcInt, 1, 3, 0, normal, 2, true},
      {"inteiro zero preenchido além do campo", T::tcInt, 4, 3, 0, normal, 2, false},
      {"inteiro zero como texto", T::tcInt, 1, 3, "0", normal, 2, false},
      {"inteiro", T::tcInt, 1, 3, 7, normal, 2, false},
      {"data zero", T::tcDat, 10, 10, Variant::FromDateTime(0), normal, 2, false},
      {"dígitos vazios", T::tcEsp, 14, 14, "", normal, 2, false},
      {"texto com zeros vazio", T::tcNumStr, 3, 3, "", normal, 2, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    const bool atalho = CampoOpcionalSemConteudo(c.Tipo, c.Valor, c.Min, c.Max, c.Regra, c.MenorAPartirDe);
    EXPECT_EQ(atalho, c.Esperado);
    // False promises nothing about the content, so only true answers are compared with the full
    // path.
    if (atalho) {
      const TConteudoCampo campo = FormatarConteudoCampo(c.Tipo, c.Valor, c.Min, c.Max, 0, c.Regra);
      EXPECT_TRUE(campo.Vazio);
      EXPECT_FALSE(campo.Invalido);
      EXPECT_EQ(AlertaCampo(campo, 0, c.Valor, c.MenorAPartirDe), "");
    }
  }
}

// The length alerts count characters: a text of few characters in many bytes is short, one of
// many characters long, and a text within its limits raises nothing however it is measured.
TEST(dfeAuxiliarTest, AlertaCampoContaCaracteres) {
  using T = TZUReTipoCampo;
  struct Caso {
    // The accented rows tell characters from bytes: "ção" has three characters in five bytes, so a
    // byte count would let it pass a Min of 4.
    const char* Valor;
    // A Max of -1 lifts the upper limit. Zero occurrences make the field optional but do not
    // silence the alert for a text that is too long.
    int Min, Max, Ocorrencias;
    std::size_t MenorAPartirDe;
    const char* Esperado;
  } casos[] = {
      {"ção", 4, 60, 1, 2, "Tamanho menor que o mínimo permitido [ção]"},
      {"çãoé", 4, 60, 1, 2, ""},
      {"çã", 3, 60, 1, 2, "Tamanho menor que o mínimo permitido [çã]"},
      {"ç", 3, 60, 1, 2, ""},
      {"ç", 3, 60, 1, 1, "Tamanho menor que o mínimo permitido [ç]"},
      {"ab", 2, 60, 1, 2, ""},
      {"ab", 3, 60, 1, 2, "Tamanho menor que o mínimo permitido [ab]"},
      {"ççç", 1, 3, 1, 2, ""},
      {"çççç", 1, 3, 1, 2, "Tamanho maior que o máximo permitido [çççç]"},
      {"abcd", 1, 3, 0, 2, "Tamanho maior que o máximo permitido [abcd]"},
      {"abcd", 1, -1, 0, 2, ""},
      {"", 1, 60, 1, 2, "Nenhum valor informado"},
      {"", 0, 60, 1, 2, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Valor) + " " + std::to_string(c.Min) + "-" + std::to_string(c.Max));
    const TConteudoCampo campo = FormatarConteudoCampo(T::tcStr, c.Valor, c.Min, c.Max, c.Ocorrencias, {});
    EXPECT_EQ(AlertaCampo(campo, c.Ocorrencias, c.Valor, c.MenorAPartirDe), c.Esperado);
  }
}
