// The e-mail error file and the one-line appender.
#include "core/base/ErroEmail.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/DateTime.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

TEST(ErroEmail, TwoCallsOfADayGiveOneFileWithTwoBlocks) {
  const std::string pasta = teste::NovaPasta("erros");
  // The folder comes from this global, not from an argument, so it is set before the first call.
  Servico.Pasta_Erros = pasta + "/";
  GravarErroEmail("Falha ao gravar a nota: ação recusada");
  GravarErroEmail("Segunda falha");
  const std::string arquivo = pasta + "/EMAIL_" + FormatDateTime("ddmmyyyy", Now()) + ".TXT";
  const std::string texto = teste::ReadTestFile(arquivo);
  const std::string bloco1 = "-------- E R R O ----------\r\nData e Hora: ";
  // rfind from position 0 is a test of the prefix. The date and time after it vary, so the next
  // check starts past that line's end.
  ASSERT_EQ(texto.rfind(bloco1, 0), 0u) << texto;
  // The accented letters are expected as one byte each, \xe7 and \xe3, not as UTF-8 pairs.
  const std::string resto = "Menssagem: \r\nFalha ao gravar a nota: a\xe7\xe3o recusada\r\n--------- F I M -----------\r\n";
  EXPECT_EQ(texto.substr(texto.find("\r\n", bloco1.size()) + 2, resto.size()), resto);
  // Five lines a block, two blocks.
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 10);
  EXPECT_NE(texto.find("Segunda falha\r\n--------- F I M -----------\r\n"), std::string::npos);

  // With the folder missing, GravarErroEmail throws, while AcrescentarLinhaArquivo below loses its
  // line silently and creates no folder.
  Servico.Pasta_Erros = pasta + "/nao-existe/";
  EXPECT_THROW(GravarErroEmail("x"), std::exception);

  AcrescentarLinhaArquivo("linha 1", pasta + "/linhas.txt");
  AcrescentarLinhaArquivo("linha 2", pasta + "/linhas.txt");
  EXPECT_EQ(teste::ReadTestFile(pasta + "/linhas.txt"), "linha 1\r\nlinha 2\r\n");
  AcrescentarLinhaArquivo("perdida", pasta + "/nao-existe/linhas.txt");
  EXPECT_FALSE(fs::exists(pasta + "/nao-existe"));
}

}  // namespace
}  // namespace tarvo
