#include "dfe/component/ZUReIniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvo {
namespace {

// Sections are found by name in any ASCII case, and erasing one leaves every other one where its
// keys are (the sections are looked up through an index kept beside them).
TEST(ZUReIniFileTest, SectionsFoundInAnyCaseBeforeAndAfterAnErase) {
  TZUReIniFile ini;
  ini.SetText("[Giss]\r\nProRecepcionar=a\r\n[3548500]\nProvedor=Giss\n[giss]\nHomRecepcionar=b\n[Betha]\nX=1\n");

  // The repeated section joins the first one, which keeps its spelling.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Giss", "3548500", "Betha"}));
  EXPECT_EQ(ini.ReadString("GISS", "homrecepcionar"), "b");
  EXPECT_EQ(ini.ReadString("giss", "ProRecepcionar"), "a");

  ini.EraseSection("gIsS");
  EXPECT_FALSE(ini.SectionExists("Giss"));
  EXPECT_EQ(ini.ReadString("3548500", "Provedor"), "Giss");
  EXPECT_EQ(ini.ReadString("betha", "X"), "1");

  ini.WriteString("Giss", "ProRecepcionar", "c");
  ini.WriteString("BETHA", "Y", "2");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"3548500", "Betha", "Giss"}));
  EXPECT_EQ(ini.ReadString("Giss", "ProRecepcionar"), "c");
  EXPECT_EQ(ini.ReadSection("Betha"), (std::vector<std::string>{"X", "Y"}));

  TZUReIniFile copia = ini;
  ini.Clear();
  EXPECT_FALSE(ini.SectionExists("Betha"));
  EXPECT_EQ(copia.ReadString("betha", "y"), "2");
}

// A copy shares its original's content until one of them changes: every change, on either side,
// stays on that side.
TEST(ZUReIniFileTest, ACopyAndItsOriginalChangeApart) {
  const std::string texto = "\xEF\xBB\xBF [A] \n k = 1 \n;comentário\nsolta\n[B]\nx=2\nX=3\n=sem nome\n";
  const struct {
    const char* Nome;
    void (*Mudar)(TZUReIniFile&);
  } mudancas[] = {
      {"WriteString", [](TZUReIniFile& i) { i.WriteString("a", "K", "9"); }},
      {"WriteString of a new section", [](TZUReIniFile& i) { i.WriteString("C", "y", "4"); }},
      {"DeleteKey", [](TZUReIniFile& i) { i.DeleteKey("A", "k"); }},
      {"EraseSection", [](TZUReIniFile& i) { i.EraseSection("b"); }},
      {"SetText", [](TZUReIniFile& i) { i.SetText("[Z]\nz=0\n"); }},
      {"Clear", [](TZUReIniFile& i) { i.Clear(); }},
  };
  for (const auto& m : mudancas) {
    SCOPED_TRACE(m.Nome);
    for (const bool naCopia : {true, false}) {
      TZUReIniFile original;
      original.SetText(texto);
      TZUReIniFile copia = original;
      m.Mudar(naCopia ? copia : original);
      const TZUReIniFile& intacto = naCopia ? original : copia;
      EXPECT_EQ(intacto.GetStrings(), (std::vector<std::string>{"[A]", "k=1", "solta=", "", "[B]", "x=3"}));
      EXPECT_NE((naCopia ? copia : original).GetStrings(), intacto.GetStrings());
    }
  }
}

// A table of thousands of lines read again, as every component reads the city table, gives the
// same content; one that differs in a single line, or is changed after it was read, gives its own.
TEST(ZUReIniFileTest, ATableReadAgainReadsAsBefore) {
  std::vector<std::string> linhas;
  for (int i = 0; i < 1500; ++i) {
    linhas.push_back("[" + std::to_string(i) + "]");
    linhas.push_back("Nome=Cidade " + std::to_string(i));
  }
  TZUReIniFile primeira;
  primeira.SetStrings(linhas);
  primeira.WriteString("7", "Nome", "mudada");

  TZUReIniFile segunda;
  segunda.SetStrings(linhas);
  EXPECT_EQ(segunda.ReadString("7", "Nome"), "Cidade 7");
  EXPECT_EQ(segunda.ReadSections().size(), 1500u);

  linhas.back() = "Nome=outra";
  TZUReIniFile terceira;
  terceira.SetStrings(linhas);
  EXPECT_EQ(terceira.ReadString("1499", "Nome"), "outra");
  segunda.SetStrings(std::vector<std::string>(linhas.begin(), linhas.end() - 1));
  EXPECT_EQ(segunda.ReadString("1499", "Nome"), "");
  EXPECT_TRUE(segunda.SectionExists("1499"));
  EXPECT_EQ(terceira.ReadString("1498", "Nome"), "Cidade 1498");
}

// The same table given as lines another holder shares, as the components' settings give the city
// table: it reads as the same lines given as a copy, before and after other tables were read in
// between, and a change written to one reader stays there.
TEST(ZUReIniFileTest, ATableOfSharedLinesReadsAsItsCopy) {
  const auto tabela = [](const std::string& nome) {
    auto linhas = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < 1200; ++i) {
      linhas->push_back("[" + std::to_string(i) + "]");
      linhas->push_back("Nome=" + nome + " " + std::to_string(i));
    }
    return std::shared_ptr<const std::vector<std::string>>(std::move(linhas));
  };
  const auto compartilhadas = tabela("Cidade");
  TZUReIniFile copia;
  copia.SetStrings(*compartilhadas);
  TZUReIniFile primeira;
  primeira.SetStrings(compartilhadas);
  EXPECT_EQ(primeira.GetStrings(), copia.GetStrings());
  primeira.WriteString("7", "Nome", "mudada");

  TZUReIniFile segunda;
  segunda.SetStrings(compartilhadas);
  EXPECT_EQ(segunda.ReadString("7", "Nome"), "Cidade 7");
  EXPECT_EQ(primeira.ReadString("7", "Nome"), "mudada");
  // Other tables read meanwhile, more than are kept: the shared lines are read again as they are.
  for (const char* outra : {"A", "B", "C", "D", "E"}) {
    TZUReIniFile lida;
    lida.SetStrings(tabela(outra));
    EXPECT_EQ(lida.ReadString("3", "Nome"), std::string(outra) + " 3");
  }
  TZUReIniFile terceira;
  terceira.SetStrings(compartilhadas);
  EXPECT_EQ(terceira.GetStrings(), copia.GetStrings());
  TZUReIniFile vazia;
  vazia.SetStrings(std::shared_ptr<const std::vector<std::string>>());
  EXPECT_TRUE(vazia.ReadSections().empty());
}

}  // namespace
}  // namespace tarvo
