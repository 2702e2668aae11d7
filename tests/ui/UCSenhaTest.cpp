#include <gtest/gtest.h>

#include <set>

#include "ui/usercontrol/UCSenha.h"

using namespace tarvo;

TEST(UCSenhaTest, FormaArmazenadaCabeEmUsusenhaEConfere) {
  const char* senhas[] = {"", "123456", "Ação ç ü", " com brancos ", "x"};
  std::set<std::string> formas;
  for (const char* s : senhas) {
    SCOPED_TRACE(s);
    std::string f = TUCSenha::Gerar(s, 10);
    EXPECT_EQ(f.size(), TUCSenha::Tamanho);
    EXPECT_EQ(f.substr(0, 2), "PK");  // scheme and 2^10 iterations
    EXPECT_TRUE(TUCSenha::Conferir(s, f));
    EXPECT_FALSE(TUCSenha::Conferir(std::string(s) + "!", f));
    formas.insert(f);
  }
  EXPECT_EQ(formas.size(), std::size(senhas));

  // Every new form has its own salt: the same password never gives the same text twice.
  EXPECT_NE(TUCSenha::Gerar("123456", 10), TUCSenha::Gerar("123456", 10));
  // The default work factor is written into the form (checking it again would only repeat
  // the slow derivation under the sanitizers).
  std::string padrao = TUCSenha::Gerar("123456");
  EXPECT_EQ(padrao.size(), TUCSenha::Tamanho);
  EXPECT_EQ(padrao[1], 'A' + TUCSenha::CustoPadrao);
}

TEST(UCSenhaTest, FormaDeOutroFormatoNaoConfereComNada) {
  std::string boa = TUCSenha::Gerar("segredo", 10);
  std::string trocada = boa;
  trocada[20] = trocada[20] == 'A' ? 'B' : 'A';
  const std::string casos[] = {
      "",                           // empty column
      "segredo",                    // a clear text stored by someone else
      boa.substr(0, 29),            // cut
      "X" + boa.substr(1),          // unknown scheme
      "PA" + boa.substr(2),         // work factor below the minimum
      boa.substr(0, 2) + std::string(28, '*'),  // not Base64
      trocada,                      // damaged digest or salt
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(TUCSenha::Conferir("segredo", c));
  }
}
