/*
 * Checks how a service code is turned into its description, from the embedded table, an INI copy
 * outside the program or a plain text file. The fixture points the configuration at an INI path in
 * a fresh temporary folder; while no file is there, the embedded table answers. A table has to be
 * loaded, or be given its lines directly, before a lookup finds anything. The reference lists are
 * read from CSV files and compared with the table row by row.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dfe/base/Encoding.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/TabServicosNFSe.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace tarvo::nfse::teste {

namespace {

// Owns a temporary folder that lives as long as the object, so a test leaves no file that another
// could pick up.
class TPastaServicos {
public:
  TPastaServicos() {
    // mkdtemp writes the created name over the X's in place, so it needs a writable buffer and not
    // a constant.
    std::string modelo = (fs::temp_directory_path() / "tarvo-servicos-XXXXXX").string();
    Caminho = mkdtemp(modelo.data());
  }
  ~TPastaServicos() {
    // With the error code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(Caminho, ec);
  }
  std::string Gravar(const std::string& nome, const std::string& texto) const {
    std::string caminho = Caminho + "/" + nome;
    // Binary mode keeps line ends and 8-bit characters as given. The unnamed stream closes at the
    // end of this statement, so the file is complete before its path is returned.
    std::ofstream(caminho, std::ios::binary) << texto;
    return caminho;
  }
  std::string Caminho;
};

// The rows of a CSV file with a header (RFC 4180 quoting).
std::vector<std::vector<std::string>> LerCsv(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Starts with one empty row, so that there is a row to put the first field in.
  std::vector<std::vector<std::string>> linhas(1);
  std::string campo;
  bool aspas = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (aspas) {
      // Tested before the closing quote: inside quotes, two in a row stand for one, so "a ""b"""
      // is read as a "b".
      if (c == '"' && i + 1 < texto.size() && texto[i + 1] == '"') campo += texto[++i];
      else if (c == '"') aspas = false;
      else campo += c;
    } else if (c == '"') aspas = true;
    else if (c == ',') linhas.back().push_back(std::exchange(campo, {}));
    else if (c == '\n') {
      // A line break ends both field and row; inside quotes it was already taken as text above.
      linhas.back().push_back(std::exchange(campo, {}));
      linhas.emplace_back();
    } else if (c != '\r') campo += c;
  }
  // The break after the last line has opened a row that never got a field.
  if (linhas.back().empty()) linhas.pop_back();
  linhas.erase(linhas.begin());
  return linhas;
}

class TabServicos : public ::testing::Test {
protected:
  TabServicos() { geral.IniTabServicos = pasta.Caminho + "/TabServicos.ini"; }
  // Loads a new table on each call, so a file written or emptied between two calls takes effect.
  std::string Descricao(const std::string& codigo) {
    TTabServicosNFSe tab(geral);
    tab.CarregarIniServicos(true);
    return tab.ItemListaServicoDescricao(codigo);
  }
  TPastaServicos pasta;
  TConfigGeral geral;
};

// Every subitem of the LC 116/2003 list and every national code reads its official text.
TEST_F(TabServicos, TheEmbeddedTableHoldsTheOfficialLists) {
  TTabServicosNFSe tab(geral);
  tab.CarregarIniServicos(true);
  int subitens = 0;
  for (const auto& r : LerCsv(tarvo::teste::SharedDir() + "/reference/nfse/lista-servicos-lc116.csv")) {
    // The other rows of the list are not subitems and are left out of the comparison and the
    // count.
    if (r.at(3) != "subitem") continue;
    ++subitens;
    EXPECT_EQ(tab.ItemListaServicoDescricao(r.at(0)), r.at(4)) << r.at(0);
  }
  // The exact count guards the loop: a list read as empty would otherwise pass without one
  // comparison.
  EXPECT_EQ(subitens, 205);
  int nacionais = 0;
  for (const auto& r : LerCsv(tarvo::teste::SharedDir() + "/reference/nfse/codigos-tributacao-nacional.csv")) {
    ++nacionais;
    EXPECT_EQ(tab.ItemListaServicoDescricao(r.at(0)), r.at(5)) << r.at(0);
  }
  EXPECT_EQ(nacionais, 335);

  const struct {
    const char* Codigo;
    const char* Descricao;
  } casos[] = {
      {"01.01", "Análise e desenvolvimento de sistemas."},
      {"01.01.01", "Análise e desenvolvimento de sistemas."},
      {"0714", "(VETADO)"},
      {"07.14", "(VETADO)"},
      {"99.01.01", "Serviços sem a incidência de ISSQN e ICMS"},
      {"99.99", ""},
      {"", ""},
      {"abc", ""},
  };
  // The dots do not matter, "0714" and "07.14" giving the same text; an unknown, empty or
  // unreadable code gives an empty description and no error.
  for (const auto& c : casos) EXPECT_EQ(tab.ItemListaServicoDescricao(c.Codigo), c.Descricao) << c.Codigo;
}

TEST_F(TabServicos, AnOutsideCopyReplacesTheTableWhole) {
  // Written in Windows-1252 and expected back as UTF-8, so the loading has to convert the text.
  pasta.Gravar("TabServicos.ini", Utf8ToWin1252("[0101]\r\nDescricao=Análise própria\r\n"));
  EXPECT_EQ(Descricao("01.01"), "Análise própria");
  // The copy lacks this code, and the embedded table does not fill the gap.
  EXPECT_EQ(Descricao("01.02"), "");
  // An empty copy is passed over.
  pasta.Gravar("TabServicos.ini", "");
  EXPECT_EQ(Descricao("01.02"), "Programação.");
}

TEST_F(TabServicos, ALookupBeforeLoadingFindsNothing) {
  TTabServicosNFSe tab(geral);
  EXPECT_EQ(tab.ItemListaServicoDescricao("01.01"), "");
  // Lines given directly stand in for a loaded file, so no loading is needed before the lookup.
  tab.SetParamsTab({"[0101]", "Descricao=Dada"});
  EXPECT_EQ(tab.ItemListaServicoDescricao("0101"), "Dada");
}

// With the outside text file the table is not asked; without the file every description is empty.
TEST_F(TabServicos, ThePlainTextFileTakesOverWhenAsked) {
  // No text file exists yet, and the embedded table, which knows this code, must not step in.
  geral.TabServicosExt = true;
  EXPECT_EQ(Descricao("01.01"), "");

  // The code has to be the whole first word of a line: "10101" contains "0101" but does not answer
  // for it. Blanks around code and text are dropped, a code repeated within the description stays,
  // and the "0103" line without text is passed over for the next one.
  const std::string txt = pasta.Gravar("TabServicos.txt",
                                       "10101 Outro serviço\r\n"
                                       "  0101   Análise de sistemas  \r\n"
                                       "0102 Programação 0102 avançada\r\n"
                                       "0103\r\n"
                                       "0103 Processamento\r\n");
  const struct {
    const char* Codigo;
    const char* Descricao;
  } casos[] = {
      {"0101", "Análise de sistemas"},
      {"0102", "Programação 0102 avançada"},
      {"0103", "Processamento"},
      {"10101", "Outro serviço"},
      {"0104", ""},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(ObterDescricaoServicoTxt(c.Codigo, txt), c.Descricao) << c.Codigo;
  EXPECT_EQ(ObterDescricaoServicoTxt("0101", pasta.Caminho + "/nenhum.txt"), "");
}

}  // namespace

}  // namespace tarvo::nfse::teste
