/*
 * Checks the conversion between IBGE municipality codes and four-digit TOM codes in both
 * directions. Two CSV lists in the shared directory, read at run time, drive the full-coverage
 * tests, and two tables of chosen cases cover codes with no row and unusual spellings. The two
 * directions fail differently: a number with no row gives an empty text, while a text with no row
 * gives "-1".
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/model/CodigosMunicipio.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::nfse;

namespace {

struct TLinha {
  std::string TOM;
  std::string IBGE;
};

// The published IBGE-TOM correspondence of the shared reference (codigo_tom,codigo_ibge,…).
std::vector<TLinha> Referencia() {
  std::ifstream f(tarvo::teste::SharedDir() + "/reference/ibge/tom-ibge.csv");
  std::vector<TLinha> linhas;
  std::string linha;
  std::getline(f, linha);
  while (std::getline(f, linha)) {
    const auto campos = Split(linha, ',');
    if (campos.size() >= 2) linhas.push_back({campos[0], campos[1]});
  }
  return linhas;
}

TEST(CodigosMunicipio, EveryPublishedRowConvertsBothWays) {
  const auto linhas = Referencia();
  // The exact count also stops the test when the file cannot be read: Referencia() then returns an
  // empty list and the loop would check nothing.
  ASSERT_EQ(linhas.size(), 5571u);
  EXPECT_EQ(QuantidadeMunicipiosTOM(), linhas.size());
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.IBGE + " " + l.TOM);
    EXPECT_EQ(CodIBGEToCodTOM(std::stoi(l.IBGE)), l.TOM);
    EXPECT_EQ(CodTOMToCodIBGE(l.TOM), l.IBGE);
  }
}

// Every municipality of the IBGE list has a TOM code.
TEST(CodigosMunicipio, EveryMunicipalityOfTheIBGEListHasATOMCode) {
  std::ifstream f(tarvo::teste::SharedDir() + "/reference/ibge/municipios.csv");
  std::string linha;
  std::getline(f, linha);
  int n = 0;
  while (std::getline(f, linha)) {
    const std::string codigo = linha.substr(0, linha.find(','));
    SCOPED_TRACE(codigo);
    // This list is not used for a TOM value to compare, so the length does the work: an unknown
    // code would give an empty text, of size 0.
    EXPECT_EQ(CodIBGEToCodTOM(std::stoi(codigo)).size(), 4u);
    ++n;
  }
  EXPECT_EQ(n, 5571);
}

TEST(CodigosMunicipio, IBGEToTOM) {
  struct {
    int IBGE;
    const char* TOM;
  } casos[] = {
      {1100015, "0033"}, {1100106, "0001"}, {3550308, "7107"}, {4314902, "8801"},
      {5003157, "9997"}, {5300108, "9701"}, {4200051, "9939"}, {4220000, "1192"},
      {5101837, "1182"},  // installed in 2025; older tables gave it no code ("0000")
      // No row: never the code itself, however small.
      {0, ""}, {-5, ""}, {1, ""}, {33, ""}, {9999, ""}, {10000, ""}, {110001, ""},
      {1100016, ""}, {1101808, ""}, {4300035, ""}, {4323805, ""}, {5300109, ""},
      {9999999, ""}, {2147483647, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.IBGE);
    EXPECT_EQ(CodIBGEToCodTOM(c.IBGE), c.TOM);
  }
}

TEST(CodigosMunicipio, TOMToIBGE) {
  // Leading blanks, a plus sign and missing zeros are tolerated, so "  33" and "+33" reach the row
  // "0033". Trailing or inner blanks, hexadecimal and negative numbers are not, and a number too
  // long for an integer type must not wrap round to a valid code.
  struct {
    const char* TOM;
    const char* IBGE;
  } casos[] = {
      {"0033", "1100015"}, {"33", "1100015"}, {"  33", "1100015"}, {"+33", "1100015"},
      {"9997", "5003157"}, {"9701", "5300108"}, {"1182", "5101837"},
      {"0000", "-1"}, {"0", "-1"}, {"0319", "-1"}, {"9996", "-1"}, {"9998", "-1"}, {"10000", "-1"},
      {"99999999999999999999", "-1"}, {"-1", "-1"}, {"-33", "-1"}, {"", "-1"}, {" ", "-1"},
      {"abc", "-1"}, {"33 ", "-1"}, {"3 3", "-1"}, {"+", "-1"}, {"0x21", "-1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("\"") + c.TOM + "\"");
    EXPECT_EQ(CodTOMToCodIBGE(c.TOM), c.IBGE);
  }
}

}  // namespace
