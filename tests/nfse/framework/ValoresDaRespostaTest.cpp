#include "nfse/framework/ValoresDaResposta.h"

#include <gtest/gtest.h>

#include <string>

#include "nfse/framework/ZUReNFSeException.h"

namespace tarvo::nfse {
namespace {

// The one rule for what an answer numbers: digits within the size, whole, or an error naming
// the field and the value; never the digits picked out of something else.
TEST(ValoresDaResposta, NumerosDigitosDentroDoTamanho) {
  const struct {
    std::string Valor;
    std::size_t Maximo;
    const char* Lido;  // nullptr: refused
  } casos[] = {
      {"501", 15, "501"},
      {" 000000000000501\r\n", 15, "000000000000501"},
      {"", 15, ""},
      {"   ", 15, ""},
      {std::string(15, '9'), 15, "999999999999999"},
      {std::string(16, '9'), 15, nullptr},
      {std::string(40, '7'), 15, nullptr},
      {"../501", 15, nullptr},
      {"5 01", 15, nullptr},
      {"-501", 15, nullptr},
      {"501a", 15, nullptr},
      {"\xD9\xA5", 15, nullptr},  // an Arabic-Indic five is no digit of the layout
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Valor);
    if (c.Lido) {
      EXPECT_EQ(NumeroDaResposta(c.Valor, c.Maximo, "Número da NFS-e"), c.Lido);
      continue;
    }
    try {
      NumeroDaResposta(c.Valor, c.Maximo, "Número da NFS-e");
      ADD_FAILURE() << "taken";
    } catch (const EZUReNFSeException& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Número da NFS-e inválido na resposta: \"", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("(somente dígitos, até 15)"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(InteiroDaResposta("42", kDigitosNSU, "NSU"), 42);
  EXPECT_EQ(InteiroDaResposta("", kDigitosNSU, "NSU"), 0);
  EXPECT_EQ(InteiroDaResposta("999999999", 20, "NSU"), 999999999);
  EXPECT_THROW(InteiroDaResposta("9999999999", 20, "NSU"), EZUReNFSeException);  // past what an int holds
  // A long value is cut in the message, never whole.
  try {
    NumeroDaResposta(std::string(5000, 'x'), 15, "NSU");
  } catch (const EZUReNFSeException& e) {
    EXPECT_LT(std::string(e.what()).size(), 200u);
  }
}

TEST(ValoresDaResposta, IdentificadoresComPrefixoEDigitosExatos) {
  const std::string chave(50, '3');
  EXPECT_EQ(IdentificadorDaResposta("NFS" + chave, "NFS", 50, "Id da NFS-e"), chave);
  EXPECT_EQ(IdentificadorDaResposta("", "NFS", 50, "Id da NFS-e"), "");
  for (const std::string& id : {"NFS" + chave.substr(1), "NFS" + chave + "3", "DPS" + chave, "NFS../../" + chave.substr(9),
                                "NFS" + chave.substr(0, 49) + "x", std::string("NF")}) {
    SCOPED_TRACE(id);
    EXPECT_THROW(IdentificadorDaResposta(id, "NFS", 50, "Id da NFS-e"), EZUReNFSeException);
  }
}

}  // namespace
}  // namespace tarvo::nfse
