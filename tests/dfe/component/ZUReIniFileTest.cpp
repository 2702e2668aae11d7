#include "dfe/component/ZUReIniFile.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tarvo
