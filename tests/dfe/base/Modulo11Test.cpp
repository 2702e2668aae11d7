// The one modulo-11: the rules of the access key, the CNPJ (numeric and alphanumeric), the CPF
// and the RECOPI are its parameters.
#include <gtest/gtest.h>

#include "dfe/base/Modulo11.h"

namespace tarvo {
namespace {

TEST(Modulo11Test, DigitsOfTheFiscalNumbers) {
  struct TCaso {
    const char* Nome;
    const char* Texto;
    int PesoMaximo;
    int PesoInicial;
    int Digito;
  } const casos[] = {
      // Keys of authorised documents of other issuers, their last digit cut off.
      {"NF-e key", "4117070611747300015055001000046320161275652", 9, 2, 7},
      {"NF-e key, second", "4114047957623700017555002000005432700191162", 9, 2, 3},
      {"CT-e key, remainder 0", "4118101077699200010567026000000008130745325", 9, 2, 0},
      {"CNPJ, first", "112223330001", 9, 2, 8},
      {"CNPJ, second", "1122233300018", 9, 2, 1},
      {"alphanumeric CNPJ, first", "12ABC34501DE", 9, 2, 3},
      {"alphanumeric CNPJ, second", "12ABC34501DE3", 9, 2, 5},
      {"CPF, first", "123456789", 0, 2, 0},
      {"CPF, second", "1234567890", 0, 2, 9},
      {"weights from 1, never again", "11", 0, 1, 8},
      {"remainder 0", "0", 9, 2, 0},
      {"remainder 1", "6", 9, 2, 0},
      {"remainder 2", "1", 9, 2, 9},
      {"below '0': the remainder stays in 0 … 10", "/", 9, 2, 2},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(DigitoModulo11(c.Texto, c.PesoMaximo, c.PesoInicial), c.Digito);
  }
  // The weights start again after 9: the ninth character from the right weighs 2, as the first.
  EXPECT_EQ(SomaModulo11("100000000"), 2);
  EXPECT_EQ(SomaModulo11("100000000", 0), 10);
}

}  // namespace
}  // namespace tarvo
