/*
 * Runs two tables of literal cases, one through the builder of a note's name and one through the
 * plain text search that cuts an element out of an XML string. A row holds the inputs and the
 * exact string expected, and SCOPED_TRACE puts the row's label in a failure, so a broken case can
 * be told from its neighbours. The rows share no state, so they can be reordered or extended
 * freely.
 */
#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/model/TextoNFSe.h"

using namespace tarvo;
using namespace tarvo::nfse;

namespace {

TEST(GerarNomeNFSe, StateMonthIssuerModelAndEveryDigitOfTheNumber) {
  // The last second of a mid-month day: only year and month reach the name, as "2403".
  const TDateTime marco2024 = EncodeDateTime(2024, 3, 15, 23, 59, 59);
  struct {
    int UF;
    const char* Cnpj;
    std::int64_t Numero;
    // The literals are split to show the model, 56, between issuer and number: 35, 2403, issuer,
    // 56, then the number padded with zeros to 15 digits.
    const char* Esperado;
  } casos[] = {
      {35, "12345678000195", 123, "35240312345678000195" "56" "000000000000123"},
      {35, "12345678000195", 0, "35240312345678000195" "56" "000000000000000"},
      {5, "12345678000195", 7, "05240312345678000195" "56" "000000000000007"},
      // Longer numbers keep every digit: cutting them would give two notes one name.
      {35, "12345678000195", 1234567890123456, "35240312345678000195" "56" "1234567890123456"},
      {35, "12345678901", 9, "352403" "12345678901" "56" "000000000000009"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Esperado);
    EXPECT_EQ(GerarNomeNFSe(c.UF, c.Cnpj, 56, marco2024, c.Numero), c.Esperado);
  }
  // 2 for the state, 4 for year and month, 14 for the issuer, 2 for the model and 15 for the
  // number make 37.
  EXPECT_EQ(GerarNomeNFSe(35, "12345678000195", 56, marco2024, 123).size(), 37u);
  // The issuer is neither padded nor checked: "X" goes in as it is, so the length varies with it.
  EXPECT_EQ(GerarNomeNFSe(43, "X", 56, EncodeDate(2031, 12, 1), 1), "433112X56000000000000001");
}

struct TCasoTag {
  const char* Nome;
  const char* Xml;
  const char* Tag;
  bool ManterTags;
  bool TentarPrefixo;
  // Empty both for an element that is missing or unclosed and, without its tags, for one that is
  // there but empty; the result alone cannot tell these apart.
  const char* Esperado;
};

TEST(ObterConteudoTag, CutsTheElementOrItsContentByPlainSearch) {
  const char* aninhado = "<Retorno><Erro><Codigo>E1</Codigo><Msg>x</Msg></Erro></Retorno>";
  const char* prefixado = "<ns2:Retorno><ns2:Codigo>E1</ns2:Codigo></ns2:Retorno>";
  const TCasoTag casos[] = {
      {"content", aninhado, "Codigo", false, false, "E1"},
      {"element", aninhado, "Codigo", true, false, "<Codigo>E1</Codigo>"},
      {"missing", aninhado, "Valor", false, true, ""},
      {"missing kept", aninhado, "Valor", true, true, ""},
      {"prefix not tried", prefixado, "Codigo", false, false, ""},
      {"prefix not tried, kept", prefixado, "Codigo", true, false, ""},
      {"prefix tried", prefixado, "Codigo", false, true, "E1"},
      {"prefix tried, kept", prefixado, "Codigo", true, true, "<ns2:Codigo>E1</ns2:Codigo>"},
      {"prefix in other case", "<NS2:Codigo>E1</ns2:CODIGO>", "Codigo", false, true, "E1"},
      {"prefixed opening with attributes", "<p:Codigo a=\"1\">E1</p:Codigo>", "Codigo", false, true, "E1"},
      {"prefixed name only begins another", "<p:CodigoX>1</p:CodigoX><p:Codigo>E1</p:Codigo>",
       "Codigo", false, true, "E1"},
      {"colon at the start", ":Codigo>E1</x:Codigo>", "Codigo", false, true, ""},
      {"attributes", "<a><Codigo tipo=\"x\">E1</Codigo></a>", "Codigo", false, false, "E1"},
      {"empty element", "<a><Codigo></Codigo></a>", "Codigo", false, false, ""},
      {"no closing tag", "<a><Codigo>E1</a>", "Codigo", false, false, ""},
      {"no closing tag, kept", "<a><Codigo>E1</a>", "Codigo", true, false, ""},
      // The first search takes the first "<" + name, whatever follows it.
      {"name that begins another", "<NumeroLote>5</NumeroLote><Numero>7</Numero>", "Numero", false,
       false, "5</NumeroLote><Numero>7"},
      {"inside an HTML page", "<html><body><Mensagem>Fora do ar</Mensagem></body></html>", "Mensagem",
       false, false, "Fora do ar"},
      {"empty text", "", "Codigo", true, true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(ObterConteudoTag(c.Xml, c.Tag, c.ManterTags, c.TentarPrefixo), c.Esperado);
  }
}

}  // namespace
