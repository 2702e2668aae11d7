/*
 * Checks that municipalities are found by code and by name, first in the table compiled into the
 * program, then in a table file found in the folder passed to the lookup. The lookup tests create
 * their own temporary folders: an empty one selects the embedded table, one holding ZUReIBGE.txt
 * replaces it. A miss comes back as an empty name or a code of 0, and a broken file raises an
 * exception only when the caller asks for it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReIBGE.h"
#include "support/TestFiles.h"

using namespace tarvo;
namespace fs = std::filesystem;

namespace {

class PastaTemporaria {
public:
  PastaTemporaria() {
    std::string modelo = (fs::temp_directory_path() / "tarvo-ibge-XXXXXX").string();
    // mkdtemp overwrites the six X characters in modelo's own buffer, so after a successful call
    // modelo already holds the path of the new folder.
    FCaminho = mkdtemp(modelo.data()) ? modelo : std::string();
  }
  ~PastaTemporaria() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    fs::remove_all(FCaminho, ec);
  }
  const std::string& Caminho() const { return FCaminho; }
  void Escrever(const std::string& nome, const std::string& texto) const {
    // The unnamed stream closes at the end of the statement, so the text is in the file before a
    // lookup reads it.
    std::ofstream(FCaminho + "/" + nome, std::ios::binary) << texto;
  }

private:
  std::string FCaminho;
};

}  // namespace

TEST(IBGETest, TabelaEmbutidaIgualAoRecurso) {
  // The compiled table is the resource file; scripts/gerar-tabela-municipios writes both.
  std::ifstream in(tarvo::teste::SourceDir() + "/resources/ibge/ZUReIBGE.txt", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(TZUReIBGE::TabelaEmbutida(), ss.str());
}

TEST(IBGETest, BuscasNaTabelaEmbutida) {
  PastaTemporaria vazia;  // no table file there: the embedded one is used
  const struct {
    int codigo;
    const char *nome, *uf;
  } casos[] = {{3550308, "São Paulo", "SP"},
               {5300108, "Brasília", "DF"},
               {1100015, "Alta Floresta D'Oeste", "RO"},
               {5101837, "Boa Esperança do Norte", "MT"},
               {4209607, "Lauro Müller", "SC"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    // Starts with a value that is no state, so a lookup that left uf untouched would show; a miss
    // must clear it too.
    std::string uf = "x";
    EXPECT_EQ(ObterNomeMunicipio(c.codigo, uf, vazia.Caminho()), c.nome);
    EXPECT_EQ(uf, c.uf);
    EXPECT_EQ(ObterCodigoMunicipio(c.nome, c.uf, vazia.Caminho()), c.codigo);
  }
  EXPECT_EQ(ObterCodigoMunicipio(" sao paulo ", "sp", vazia.Caminho()), 3550308);
  EXPECT_EQ(ObterCodigoMunicipio("LAURO MULLER", "SC", vazia.Caminho()), 4209607);
  EXPECT_EQ(ObterCodigoMunicipio("São Paulo", "RJ", vazia.Caminho()), 0);
  EXPECT_EQ(ObterCodigoMunicipio("Nenhures", "SP", vazia.Caminho()), 0);

  std::string uf = "x";
  EXPECT_EQ(ObterNomeMunicipio(3550309, uf, vazia.Caminho()), "");
  EXPECT_EQ(uf, "");
  EXPECT_EQ(ObterNomeMunicipio(9950308, uf, vazia.Caminho()), "");  // state prefix not valid

  // Names shared by several states: without a state, every one of them, in table order.
  TZUReIBGE ibge;
  ibge.CacheArquivo = vazia.Caminho() + "/ZUReIBGE.txt";
  EXPECT_GT(ibge.BuscarPorNome("Bom Jesus"), 3);
  EXPECT_LT(ibge.Cidades()[0].CodMunicipio, ibge.Cidades()[1].CodMunicipio);
  // A new search replaces the earlier results, so item 0 is now São Paulo, whose state 35 is the
  // code's first two digits.
  EXPECT_EQ(ibge.BuscarPorCodigo(3550308), 1);
  EXPECT_EQ(ibge.Cidades()[0].CodUF, 35);
}

TEST(IBGETest, ArquivoAoLadoSubstituiTabela) {
  PastaTemporaria pasta;
  pasta.Escrever("ZUReIBGE.txt", "codigo;uf;nome\n3550308;SP;Sampa\n9999991;EX;Outro\n");
  std::string uf;
  EXPECT_EQ(ObterNomeMunicipio(3550308, uf, pasta.Caminho()), "Sampa");
  // The file replaces the whole table and is not merged with it: Brasília is embedded but missing
  // here, so the result is 0.
  EXPECT_EQ(ObterCodigoMunicipio("Brasília", "DF", pasta.Caminho()), 0);

  PastaTemporaria quebrada;
  quebrada.Escrever("ZUReIBGE.txt", "codigo;uf;nome\n3550308;SP\n");
  EXPECT_EQ(ObterNomeMunicipio(3550308, uf, quebrada.Caminho()), "");
  try {
    ObterNomeMunicipio(3550308, uf, quebrada.Caminho(), true);
    FAIL() << "no exception";
  } catch (const EZUReDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("linha 2"), std::string::npos) << e.what();
  }
  // Another folder, the embedded table again.
  PastaTemporaria vazia;
  EXPECT_EQ(ObterNomeMunicipio(3550308, uf, vazia.Caminho()), "São Paulo");
}
