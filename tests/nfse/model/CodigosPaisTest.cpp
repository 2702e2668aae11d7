#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "nfse/model/CodigosPais.h"

using namespace tarvo::nfse;

namespace {

// ISO 3166-1 as Debian's iso-codes publishes it: alpha-2 → numeric.
std::map<std::string, int> Iso3166() {
  std::ifstream f("/usr/share/iso-codes/json/iso_3166-1.json");
  const auto json = nlohmann::json::parse(f);
  std::map<std::string, int> r;
  for (const auto& p : json.at("3166-1")) r[p.at("alpha_2").get<std::string>()] = std::stoi(p.at("numeric").get<std::string>());
  return r;
}

// Every ISO 3166-1 entry has a row whose alpha-2 and numeric columns agree with the standard, and
// each lookup finds the other columns and back.
TEST(CodigosPais, EveryISOEntryHasARowThatAgreesWithTheStandard) {
  const auto iso = Iso3166();
  ASSERT_GT(iso.size(), 240u);
  for (const auto& [alfa2, numerico] : iso) {
    SCOPED_TRACE(alfa2);
    const int bacen = SiglaISOToCodPais(alfa2);
    ASSERT_NE(bacen, 0);
    EXPECT_EQ(CodPaisToSiglaISO(bacen), alfa2);
    EXPECT_EQ(CodPaisToCodISO(bacen), numerico);
    EXPECT_EQ(CodISOToCodPais(numerico), bacen);
  }
}

// The rows that the NF-e and NFS-e layouts meet most, by their central-bank codes.
TEST(CodigosPais, Lookups) {
  struct {
    int Bacen;
    const char* Sigla;
    int ISO;
  } casos[] = {
      {132, "AF", 4},   {153, "AX", 248}, {230, "DE", 276}, {639, "AR", 32},  {1058, "BR", 76},
      {2496, "US", 840}, {5860, "PY", 600}, {6289, "GB", 826}, {8451, "UY", 858}, {8907, "ZM", 894},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Bacen);
    EXPECT_EQ(CodPaisToSiglaISO(c.Bacen), c.Sigla);
    EXPECT_EQ(SiglaISOToCodPais(c.Sigla), c.Bacen);
    EXPECT_EQ(CodPaisToCodISO(c.Bacen), c.ISO);
    EXPECT_EQ(CodISOToCodPais(c.ISO), c.Bacen);
  }
  for (int codigo : {0, -1, 9999, 1059}) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(CodPaisToSiglaISO(codigo), "ZZ");
    EXPECT_EQ(CodPaisToCodISO(codigo), 0);
  }
  for (const char* sigla : {"br", " BR", "BR ", "", "ZZ", "BRA"}) {
    SCOPED_TRACE(sigla);
    EXPECT_EQ(SiglaISOToCodPais(sigla), 0);
  }
  EXPECT_EQ(CodISOToCodPais(0), 0);
  EXPECT_EQ(CodISOToCodPais(999), 0);
}

}  // namespace
