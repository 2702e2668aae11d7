/*
 * Runs command-line PDF tools through one shell helper and turns their output into values or gtest
 * checks. Executar returns an empty string when a tool fails, and the helpers built on it read
 * failure from that emptiness. The image comparison renders the first page into the caller's
 * temporary folder and measures its distance from the golden, while the text comparison works on
 * words line by line.
 */
#include "printouts/VerificadoresPDF.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/TestFiles.h"
#include "support/TextoPDF.h"

namespace fs = std::filesystem;

namespace tarvo::teste {

std::string Golden(const std::string& nome) {
  return tarvo::teste::SourceDir() + "/tests/printouts/fixtures/" + nome;
}

std::string Executar(const std::string& comando) {
  std::string saida;
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return saida;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) saida.append(buf.data(), n);
  // A non-zero exit status discards whatever the tool had already written.
  return pclose(p) == 0 ? saida : std::string();
}

std::string Texto(const std::string& pdf) { return Executar("pdftotext -layout '" + pdf + "' -"); }

int Paginas(const std::string& pdf) {
  std::string info = Executar("pdfinfo '" + pdf + "'");
  auto p = info.find("Pages:");
  // Skips the six characters of "Pages:"; atoi then passes over the blanks before the number.
  return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

std::string FontesPDF(const std::string& pdf) { return Executar("pdffonts '" + pdf + "'"); }

bool FontesEmbutidas(const std::string& listagem) {
  std::istringstream linhas(listagem);
  std::string linha;
  std::size_t coluna = std::string::npos;
  int fontes = 0;
  while (std::getline(linhas, linha)) {
    if (coluna == std::string::npos) {
      // The header line fixes where the "emb" column starts; the font rows are read at that same
      // offset.
      coluna = linha.find(" emb ");
      if (coluna != std::string::npos) ++coluna;
      continue;
    }
    if (linha.empty() || linha[0] == '-') continue;
    // The columns "emb" and "sub" side by side.
    if (linha.compare(coluna, 7, "yes yes") != 0) return false;
    ++fontes;
  }
  return fontes > 0;
}

std::string Simbolos(const TTempFolder& pasta, const std::string& pdf) {
  std::string png = pasta.Path("simbolos");
  // pdftoppm prints nothing when it succeeds, so the echo is what tells success from failure.
  if (Executar("pdftoppm -r 300 -f 1 -l 1 -gray -png '" + pdf + "' '" + png + "' && echo ok").empty()) return {};
  // pdftoppm pads the page number to the width of the document's page count: -1 for up to 9 pages,
  // -01 for up to 99.
  for (const char* sufixo : {"-1.png", "-01.png", "-001.png"})
    if (fs::exists(png + sufixo)) return Executar("zbarimg --quiet '" + png + sufixo + "'");
  return {};
}

void EmOrdem(const std::string& texto, std::initializer_list<std::string> partes) {
  std::size_t pos = 0;
  for (const auto& t : partes) {
    auto achado = texto.find(t, pos);
    EXPECT_NE(achado, std::string::npos) << "\"" << t << "\" missing or out of order";
    // A missing part leaves the position unchanged, so the parts after it are still checked.
    if (achado != std::string::npos) pos = achado;
  }
}

double DiferencaImagens(const std::string& a, const std::string& b) {
  QImage x(QString::fromStdString(a)), y(QString::fromStdString(b));
  if (x.isNull() || y.isNull() || x.size() != y.size()) return 255;
  x = x.convertToFormat(QImage::Format_Grayscale8);
  y = y.convertToFormat(QImage::Format_Grayscale8);
  double soma = 0;
  for (int l = 0; l < x.height(); ++l)
    for (int c = 0; c < x.width(); ++c) soma += std::abs(int(x.constScanLine(l)[c]) - int(y.constScanLine(l)[c]));
  return soma / (x.width() * x.height());
}

void CompararComImagem(const TTempFolder& pasta, const std::string& pdf, const std::string& golden) {
  std::string base = pasta.Path("pixels");
  ASSERT_FALSE(Executar("pdftoppm -r 20 -f 1 -l 1 -singlefile -gray -png '" + pdf + "' '" + base + "' && echo ok").empty());
  // Copying before the comparison means that a renewal run compares the image with itself.
  if (std::getenv("TARVO_GRAVAR_IMAGENS")) fs::copy_file(base + ".png", Golden(golden), fs::copy_options::overwrite_existing);
  EXPECT_LT(DiferencaImagens(base + ".png", Golden(golden)), 2.0) << golden;
}

void CompararComTexto(const std::string& pdf, const std::string& golden) {
  std::string texto = Texto(pdf);
  // Stops here on a failed extraction, before the empty text is handed to TextoGolden.
  ASSERT_FALSE(texto.empty()) << pdf;
  EXPECT_EQ(PalavrasPorLinha(texto), PalavrasPorLinha(TextoGolden(Golden(golden), texto))) << golden;
}

}  // namespace tarvo::teste
