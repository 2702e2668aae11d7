// The masks of the service-note print-out: documents, postal codes, telephones, the state
// registration of every state and the grouped note number.

#include <gtest/gtest.h>

#include <string>

#include "printouts/base/TextoNumero.h"

namespace tarvo::teste {

namespace {

using printouts::MascararCEP;
using printouts::MascararCPFouCNPJ;
using printouts::MascararFone;
using printouts::MascararInscricaoEstadual;

// One row of the tables below; the input also labels the row in a failure message.
struct TCaso {
  const char* Entrada;
  const char* Esperado;
};

// Up to 11 characters are padded with zeros to a CPF and longer values to the 14 of a CNPJ, not
// counting punctuation. Thus 1234567890 becomes 01234567890, and the 12 digits 112223330001 become
// 00112223330001. Of 16 digits the first 14 are kept.
TEST(MascarasDANFSe, DocumentsAreMaskedByHowManyCharactersTheyHold) {
  const TCaso casos[] = {
      {"", ""},
      {"12345678909", "123.456.789-09"},
      // A person's number written with its dots and dash is still a CPF.
      {"123.456.789-09", "123.456.789-09"},
      {"1234567890", "012.345.678-90"},
      {"11222333000181", "11.222.333/0001-81"},
      {"11.222.333/0001-81", "11.222.333/0001-81"},
      // The alphanumeric CNPJ keeps its letters.
      {"12ABC34501DE35", "12.ABC.345/01DE-35"},
      {"112223330001", "00.112.223/3300-01"},
      {"1122233300018199", "11.222.333/0001-81"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Entrada);
    EXPECT_EQ(MascararCPFouCNPJ(c.Entrada), c.Esperado);
  }
  // Called directly, each mask imposes its own length whatever the input: 11 digits are padded to
  // 14 here, and the next line cuts 15 digits to the first 11.
  EXPECT_EQ(printouts::MascararCNPJ("12345678909"), "00.012.345/6789-09");
  EXPECT_EQ(printouts::MascararCPF("123456789091234"), "123.456.789-09");
}

// Up to five digits are taken as the first part, padded to five and followed by 000, so 1234 gives
// 01234-000. Six digits are instead padded on the left to eight, so 013101 gives 00013-101, and a
// ninth digit is dropped.
TEST(MascarasDANFSe, PostalCodesFollowTheirDigitCount) {
  const TCaso casos[] = {
      {"", ""},          {"1234", "01234-000"},     {"01310", "01310-000"},   {"013101", "00013-101"},
      {"01310100", "01310-100"}, {"01310-100", "01310-100"}, {"013101009", "01310-100"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Entrada);
    EXPECT_EQ(MascararCEP(c.Entrada), c.Esperado);
  }
}

// Zeros alone give an empty text, and fewer than eight digits are padded to eight. Leading zeros
// are dropped before the area code, also when they follow the country code: 55011987654321 is read
// as 55, 11 and 987654321. A number starting with 0800 keeps its zero and has a layout of its own.
TEST(MascarasDANFSe, TelephonesFollowTheirDigitCount) {
  const TCaso casos[] = {
      {"", ""},
      {"0", ""},
      {"000", ""},
      {"12345", "0001-2345"},
      {"33334444", "3333-4444"},
      {"933334444", "93333-4444"},
      {"1133334444", "(11)3333-4444"},
      {"(11) 3333-4444", "(11)3333-4444"},
      {"011 3333-4444", "(11)3333-4444"},
      {"0800 123 4567", "0800-123-4567"},
      // Without the dialled zero it is an ordinary number of area code 80.
      {"8001234567", "(80)0123-4567"},
      {"11987654321", "(11)98765-4321"},
      {"551133334444", "+55(11)3333-4444"},
      {"5511987654321", "+55(11)98765-4321"},
      {"55011987654321", "+55(11)98765-4321"},
      {"5500011987654321", "+55(11)98765-4321"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Entrada);
    EXPECT_EQ(MascararFone(c.Entrada), c.Esperado);
  }
}

// Some states have two layouts, chosen by length: PE with 9 or 14 digits, RN with 9 or 10, TO with
// 9 or 11. In SP the leading P keeps the value as written. Text such as "isento" is trimmed but
// not masked, and an empty value stays empty instead of becoming zeros.
TEST(MascarasDANFSe, StateRegistrationTakesTheLayoutOfItsState) {
  const struct {
    const char* UF;
    const char* IE;
    const char* Esperado;
  } casos[] = {
      {"AC", "0100482300112", "01.004.823/001-12"},
      {"AL", "240000048", "240000048"},
      {"AP", "030123459", "030123459"},
      {"ES", "082.560.67-6", "082560676"},
      {"MA", "120000385", "120000385"},
      {"PI", "012345679", "012345679"},
      {"AM", "999999990", "99.999.999-0"},
      {"GO", "109876547", "10.987.654-7"},
      {"MS", "283456789", "28.345.678-9"},
      {"SE", "271234563", "27.123.456-3"},
      {"BA", "123456763", "1234567-63"},
      {"CE", "060000015", "06000001-5"},
      {"PB", "060000015", "06000001-5"},
      {"RR", "240066281", "24006628-1"},
      {"DF", "0730000100109", "07300001001-09"},
      {"MT", "00130000019", "0013000001-9"},
      {"MG", "0623079040081", "062.307.904/0081"},
      {"PA", "159999995", "15-999999-5"},
      {"PR", "1234567850", "123.45678-50"},
      {"PE", "018225902", "0182259-02"},
      {"PE", "18100100000049", "18.1.001.0000004-9"},
      {"RJ", "99999993", "99.999.99-3"},
      {"RN", "200400401", "20.040.040-1"},
      {"RN", "2000400400", "20.0.040.040-0"},
      {"RS", "2243658792", "224/3658792"},
      {"RO", "00000001721593", "0000000172159-3"},
      {"SC", "251040852", "251.040.852"},
      {"SP", "110042490114", "110.042.490.114"},
      {"SP", "P-01100424.3/002", "P-01100424.3/002"},
      {"TO", "29010227836", "29.01.022783-6"},
      {"TO", "290227836", "29.022.783-6"},
      // A state without a layout: the characters the value has, zeros where marks were.
      {"EX", "12.345", "012345"},
      {"", "12345", "12345"},
      // A shorter number is zero-padded, a longer one loses its first characters.
      {"SC", "1040852", "001.040.852"},
      {"SC", "99251040852", "251.040.852"},
      {"SP", "isento", "isento"},
      {"MG", " ISENTO ", "ISENTO"},
      {"SP", "", ""},
  };
  for (const auto& c : casos) {
    // The state is part of the label because the same number can appear under two states, as with
    // CE and PB.
    SCOPED_TRACE(std::string(c.UF) + " " + c.IE);
    // The function takes the registration first and the state second, the reverse of the table's
    // columns.
    EXPECT_EQ(MascararInscricaoEstadual(c.IE, c.UF), c.Esperado);
  }
}

// The value is trimmed, padded with zeros to 15 characters and split after the fourth. So
// 2026000000123, with 13 digits, becomes 002026000000123 and then 0020.26000000123. Of 16
// characters the last is lost, and an empty value gives all zeros, unlike the other masks here.
TEST(MascarasDANFSe, GroupedNumberHasFourCharactersAPointAndEleven) {
  const TCaso casos[] = {
      {"123", "0000.00000000123"},
      {"", "0000.00000000000"},
      {" 2026000000123 ", "0020.26000000123"},
      {"1234567890123456", "1234.56789012345"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Entrada);
    EXPECT_EQ(printouts::NumeroDocumentoAgrupado(c.Entrada), c.Esperado);
  }
}

}  // namespace

}  // namespace tarvo::teste
