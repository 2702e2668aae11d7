/*
 * Checks the shared text, document-number, state-code, folder and log routines by giving them
 * literal input and comparing exact results. The listing test works in a folder of its own, while
 * the log test measures the day's file before and after its lines. That last test steers the log
 * through the global Geral.AccountLog and leaves it at 0.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/RotinasComuns.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/Exceptions.h"

namespace tarvo {
namespace {

TEST(RotinasComunsTest, FieldFormatter) {
  // Esquerda also picks the end that survives a cut: "135792" at width 4 gives "1357" with it and
  // "5792" without. Outer blanks go before the width is applied, ã becomes a space while ç and Ó
  // become C and O, and a '\0' fill pads with spaces.
  struct Caso {
    const char* Texto;
    int Largura;
    bool Esquerda;
    char Fill;
    const char* Esperado;
  } casos[] = {
      {"São Paulo", 12, true, ' ', "S O PAULO   "},
      {"135", 5, false, '0', "00135"},
      {"135792", 4, false, '0', "5792"},
      {"135792", 4, true, '0', "1357"},
      {"  Ação Ótima  ", 10, true, '#', "AC O OTIMA"},
      {"", 3, false, '0', "000"},
      {"x", 3, true, '\0', "X  "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    EXPECT_EQ(FormatarCampo(c.Texto, c.Largura, c.Esquerda, c.Fill), c.Esperado);
  }
}

TEST(RotinasComunsTest, CheckDigitsTagsAndStates) {
  // A short CPF is padded on the left: 191 is read as 00000000191, whose check digits 91 follow
  // from 000000001.
  EXPECT_TRUE(ValidaCPF("191"));
  EXPECT_FALSE(ValidaCPF(""));
  EXPECT_TRUE(ValidaCPF("12345678909"));
  EXPECT_FALSE(ValidaCPF("12345678900"));
  // Punctuation raises instead of giving false, so callers must strip it first.
  EXPECT_THROW(ValidaCPF("123.456.789-09"), EConvertError);
  EXPECT_TRUE(ValidaCNPJ("11222333000181"));
  EXPECT_TRUE(ValidaCNPJ("1234567000195"));  // padded on the left
  EXPECT_FALSE(ValidaCNPJ(""));
  EXPECT_FALSE(ValidaCNPJ("11222333000182"));
  EXPECT_TRUE(ValidaCNPJ("12ABC34501DE35"));  // alphanumeric CNPJ
  EXPECT_THROW(ValidaCNPJ("11.222.333/0001-81"), EConvertError);

  // The tag is found whatever its case, and the value comes back in capitals.
  EXPECT_EQ(ExtrairValorTag("<ret><xMotivo>Cancelamento homologado</xMotivo></ret>", "xmotivo"),
            "CANCELAMENTO HOMOLOGADO");
  EXPECT_EQ(ExtrairValorTag("<a>1</a>", "b"), "");
  EXPECT_EQ(CodigoUFParaSigla(35), "SP");
  EXPECT_EQ(CodigoUFParaSigla(34), "");
  EXPECT_EQ(SiglaParaCodigoUF("ba"), 29);
  std::vector<std::string> l{"a...b", "x..y"};
  SubstituirNaLista("..", ".", l);
  EXPECT_EQ(l[1], "x.y");
  EXPECT_TRUE(IntInArray(25, {21, 25, 27}));
  EXPECT_EQ(SomenteNumeros("12.345-6a"), "123456");
}

TEST(RotinasComunsTest, ListingsAndTextFiles) {
  const std::string p = teste::NovaPasta("lista");
  std::filesystem::create_directories(p + "/sub/fundo");
  std::filesystem::create_directories(p + "/com.ponto");
  GravarArquivoTexto("b.XML", "<b/>", p + "/");
  GravarArquivoTexto("a.xml", "ção", p);
  GravarArquivoTexto("c.xml", "", p + "/sub");
  // The writer adds the UTF-8 mark and the final line break to the text it was given.
  EXPECT_EQ(teste::ReadFile(p + "/a.xml"), "\xEF\xBB\xBF" "ção\r\n");
  std::vector<std::string> r;
  ListarSubpastas(p, r);
  // Neither the folder with a dot in its name nor the nested "fundo" is listed.
  EXPECT_EQ(r, (std::vector<std::string>{"sub"}));
  r.clear();
  BuscarArquivos(r, p, "*.xml", false, true);
  // The mask ignores case, and c.xml comes from the subfolder without its path.
  EXPECT_EQ(r, (std::vector<std::string>{"a.xml", "b.XML", "c.xml"}));
  GravarLinhaArquivo("linha", p + "/nao/existe.txt");  // swallowed
}

TEST(RotinasComunsTest, ActivityLog) {
  // The day's file may hold the lines of the tests before: only what this one adds is read.
  const std::string arquivo = ArquivoLogDoDia();
  auto tamanho = [&arquivo] { return std::filesystem::exists(arquivo) ? teste::ReadFile(arquivo).size() : 0; };
  const std::size_t antes = tamanho();
  Geral.AccountLog = 0;
  GravarLog(1, "nada");
  DescarregarLog();
  EXPECT_EQ(tamanho(), antes);
  Geral.AccountLog = -1;
  GravarLog(1, "Chamando LoadTxtDir");
  GravarLog(4, "ação");
  // Turned off before the flush: lines given while the log was on must still reach the file.
  Geral.AccountLog = 0;
  DescarregarLog();
  const std::string texto = teste::ReadFile(arquivo).substr(antes);
  EXPECT_NE(texto.find(";;I;Chamando LoadTxtDir\r\n"), std::string::npos);
  // An action without a letter of its own gets the long text, and the accents are stored as one
  // byte each (E7, E3).
  EXPECT_NE(texto.find(";;Acao Indefinida no Sistema -> Informe o suporte tecnico;a\xE7\xE3o\r\n"), std::string::npos);
  const auto modo = std::filesystem::status(std::filesystem::path(arquivo).parent_path()).permissions();
  // The log's folder is open to its owner alone.
  EXPECT_EQ(modo & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace tarvo
