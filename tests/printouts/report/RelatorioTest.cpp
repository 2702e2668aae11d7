/*
 * Takes the report engine from a template and data sets to finished pages and PDF files. The
 * fixture loads a sample template and fills it; its tests then change the model, the rows or the
 * environment, lay out the pages and read the result back, either from the report object or by
 * running command-line readers on the file written. GravarPDF needs no Preparar before it, but
 * pages once laid out are kept, so a test that changes the report afterwards calls Preparar or
 * LimparPaginas first. The plain tests need no fixture and cover data sets and template loading
 * alone. The time zone and the simulated write failure belong to the whole process, so the tests
 * that set them also clear them.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPrinter>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/DateTime.h"
#include "printouts/report/ErroRelatorio.h"
#include "printouts/report/Relatorio.h"
#include "printouts/VerificadoresPDF.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::printouts;
namespace fs = std::filesystem;

namespace {

// Given to the bar code and expected back, character for character, from the decoder.
const std::string kChave = "43250906929383000163550010000000261000010301";
// The accented letters at the end take more than one byte each in UTF-8, so the QR code test also
// shows that such text survives encoding and decoding.
const std::string kQR = "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43250906929383000163650010000000261000010301|2|1|1|ÁÉÍ";

std::string Fixture(const std::string& nome) { return tarvo::teste::SourceDir() + "/tests/printouts/fixtures/" + nome; }

using tarvo::teste::Executar;

// GoogleTest builds a new object for each test, so a band hidden or a row added in one test does
// not reach the next.
class RelatorioTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process number and the test's name keep the folders apart when several tests run at once
    // in separate processes. The tests that count the files in the folder depend on this.
    FPasta = fs::temp_directory_path() / ("tarvo_relatorio_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FPasta);
    R.CarregarDeArquivo(Fixture("amostra.xml"));
    auto& emitente = R.Dados().Criar("Emitente");
    emitente.AdicionarCampo("Nome", TTipoCampo::tcTexto);
    emitente.AdicionarCampo("CNPJ", TTipoCampo::tcTexto);
    emitente.AdicionarCampo("Chave", TTipoCampo::tcTexto);
    emitente.AdicionarCampo("QRCode", TTipoCampo::tcTexto);
    emitente.AdicionarCampo("Quantidade", TTipoCampo::tcNumero);
    // Opens the row that the Definir calls below fill; the fields are declared before it.
    emitente.Anexar();
    emitente.Definir("Nome", std::string("Indústria e Comércio Ação Ltda"));
    emitente.Definir("CNPJ", std::string("06.929.383/0001-63"));
    emitente.Definir("Chave", kChave);
    emitente.Definir("QRCode", kQR);
    // The expected total line shows this as 1.234,500, with the Brazilian separators and three
    // decimals.
    emitente.Definir("Quantidade", 1234.5);
    auto& itens = R.Dados().Criar("Itens");
    itens.AdicionarCampo("Grupo", TTipoCampo::tcTexto);
    itens.AdicionarCampo("Codigo", TTipoCampo::tcInteiro);
    itens.AdicionarCampo("Descricao", TTipoCampo::tcTexto);
    itens.AdicionarCampo("Valor", TTipoCampo::tcMoeda);
    itens.AdicionarCampo("Data", TTipoCampo::tcData);
    itens.AdicionarCampo("Obs", TTipoCampo::tcTexto);
    // Sixty rows split evenly into groups A and B spill onto a second page, so one run covers a
    // page break as well as a change of group.
    for (int i = 1; i <= 60; ++i) {
      itens.Anexar();
      itens.Definir("Grupo", std::string(i <= 30 ? "A" : "B"));
      itens.Definir("Codigo", std::int64_t{i});
      itens.Definir("Descricao", "Produto nº " + std::to_string(i) + " coração");
      // The raw amount counts ten-thousandths, so each row adds one cent: row 1 is 12345670100,
      // printed as 1.234.567,01.
      itens.Definir("Valor", Currency::FromRaw(12345670000LL + i * 100));
      // Adding a whole number to a date moves it by days: row 1 falls on 02/09/2025, the date the
      // order test looks for.
      itens.Definir("Data", EncodeDate(2025, 9, 1) + i);
      // Row 2 alone gets an observation; in the other rows the field stays unset. The text is too
      // long for one line, so its band has to grow to show the end of it.
      if (i == 2) itens.Definir("Obs", std::string("uma observação longa que não cabe numa só linha da banda filha e "
                                                   "por isso a faz crescer até mostrar tudo o que diz"));
    }
    // A variable given as text that is already formatted; the expected total line shows it
    // unchanged.
    R.DefinirVariavel("Total", "R$ 1.234,56");
  }
  // Runs after a failed assertion too, so a failing test leaves no folder behind.
  void TearDown() override { fs::remove_all(FPasta); }

  // Returns the full path so that a call can stand inside the command that reads the file. The
  // same name used twice in a test replaces the first file.
  std::string GravarPDF(const std::string& nome) {
    std::string caminho = (FPasta / nome).string();
    R.GravarPDF(caminho);
    return caminho;
  }

  TRelatorio R;
  fs::path FPasta;
};

TEST_F(RelatorioTest, PdfShowsTextsInOrderWithAccentsUnderEveryTimeZone) {
  // The zones lie on both sides of UTC. A date converted through local time could slip to the day
  // before or after in one of them, and 02/09/2025 would no longer be found.
  for (const char* tz : {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    // Makes the C library take up the TZ just set.
    tzset();
    // Lays the pages out again under this zone; the ones kept from the turn before were made under
    // another.
    R.Preparar();
    std::string texto = Executar("pdftotext -layout '" + GravarPDF("amostra.pdf") + "' -");
    ASSERT_FALSE(texto.empty());
    const char* ordem[] = {"RELATÓRIO DE AMOSTRA", "Indústria e Comércio Ação Ltda", "CNPJ: 06.929.383/0001-63",
                           "Grupo A", "Produto nº 1 coração", "1.234.567,01", "02/09/2025", "Produto nº 30 coração",
                           "fim do grupo A", "Grupo B", "Produto nº 31 coração", "fim do grupo B",
                           "Total: R$ 1.234,56 (1.234,500 itens)", "Página 2 de 2"};
    // Each search starts where the last text was found, which checks the order as well as the
    // presence. A missing text leaves the position alone, so it does not make the ones after it
    // fail too.
    std::size_t pos = 0;
    for (const char* t : ordem) {
      auto achado = texto.find(t, pos);
      EXPECT_NE(achado, std::string::npos) << "\"" << t << "\" missing or out of order";
      if (achado != std::string::npos) pos = achado;
    }
    EXPECT_NE(texto.find("Página 1 de 2"), std::string::npos);
    // The page header repeats on every page, the title only on the first.
    EXPECT_EQ(R.TotalPaginas(), 2);
    // Pages are counted from zero here: 1 is the second page, which starts with the page header
    // because the title is not repeated.
    EXPECT_EQ(R.TextosDaPagina(1)[0], "Indústria e Comércio Ação Ltda");
    EXPECT_EQ(R.TextosDaPagina(0)[0], "RELATÓRIO DE AMOSTRA");
  }
  // With TZ unset the C library falls back to the system's own zone for the comparison below.
  unsetenv("TZ");
  tzset();
  tarvo::teste::CompararComTexto(GravarPDF("amostra.pdf"), "amostra.txt");
}

TEST_F(RelatorioTest, PdfEmbedsEveryFont) {
  std::string fontes = Executar("pdffonts '" + GravarPDF("fontes.pdf") + "'");
  ASSERT_FALSE(fontes.empty());
  int linhas = 0;
  // pdffonts prints a heading, a rule of dashes and then one line per font. The body starts after
  // the rule's line end. If there were no rule, npos + 1 would wrap to 0 and the heading would be
  // read as a font, failing the DejaVu check.
  std::size_t inicio = fontes.find("---");
  std::string corpo = fontes.substr(fontes.find('\n', inicio) + 1);
  std::size_t a = 0;
  while (a < corpo.size()) {
    std::size_t b = corpo.find('\n', a);
    std::string linha = corpo.substr(a, b - a);
    // The last line may have no line end; moving to the size of the text then ends the loop.
    a = b == std::string::npos ? corpo.size() : b + 1;
    if (linha.empty()) continue;
    ++linhas;
    EXPECT_NE(linha.find("DejaVu"), std::string::npos) << linha;
    // A subset's name is six capitals and "+" before the font's own.
    EXPECT_EQ(linha.find('+'), 6u) << linha;
  }
  EXPECT_GE(linhas, 3);  // regular, bold and italic
  // Embedded, each as the subset of the glyphs used.
  EXPECT_TRUE(tarvo::teste::FontesEmbutidas(fontes)) << fontes;
}

TEST_F(RelatorioTest, BarCodeAndQRCodeDecodeToWhatWasPutIn) {
  std::string pdf = GravarPDF("codigos.pdf");
  std::string png = (FPasta / "pagina").string();
  // pdftoppm writes its image to a file and prints nothing, so "echo ok" after && is what tells
  // success from failure here.
  ASSERT_FALSE(Executar("pdftoppm -r 300 -f 1 -l 1 -gray -png '" + pdf + "' '" + png + "' && echo ok").empty());
  // pdftoppm adds the page number to the name it is given, hence "-1.png" for the first page.
  std::string lido = Executar("zbarimg --quiet '" + png + "-1.png'");
  // zbarimg prints one line per symbol, its kind, a colon and the content. Including the line end
  // in the search proves that nothing follows the expected content.
  EXPECT_NE(lido.find("CODE-128:" + kChave + "\n"), std::string::npos) << lido;
  EXPECT_NE(lido.find("QR-Code:" + kQR + "\n"), std::string::npos) << lido;
}

TEST_F(RelatorioTest, BandsAndObjectsSwitchedByNameFromCode) {
  // Visibility and texts are changed in the model, so these lines must come before Preparar, which
  // lays out the pages from it.
  R.Banda("Marca")->Visivel = true;
  R.Banda("Observacao")->Visivel = true;
  R.Banda("Grupo")->Visivel = false;
  // The new text is read as a template text: the field between brackets is replaced by its value
  // when the pages are prepared.
  R.DefinirTexto("TextoTitulo", "Título trocado: [Emitente.\"CNPJ\"]");
  R.Objeto("Barras")->Visivel = false;
  R.Preparar();
  auto pagina = R.TextosDaPagina(0);
  EXPECT_EQ(pagina[0], "Título trocado: 06.929.383/0001-63");
  // Compares whole texts, so "fim do grupo A" would not count as the hidden heading.
  EXPECT_EQ(std::count(pagina.begin(), pagina.end(), "Grupo A"), 0);
  EXPECT_EQ(std::count(pagina.begin(), pagina.end(), "SEM VALOR FISCAL"), 1);
  std::string texto = Executar("pdftotext -layout '" + GravarPDF("trocado.pdf") + "' -");
  // The child band grew to the whole observation.
  EXPECT_NE(texto.find("mostrar tudo o que diz"), std::string::npos);
  std::string png = (FPasta / "p").string();
  Executar("pdftoppm -r 200 -f 1 -l 1 -gray -png '" + FPasta.string() + "/trocado.pdf' '" + png + "'");
  std::string lido = Executar("zbarimg --quiet '" + png + "-1.png'");
  // The page is drawn and decoded again to show that the hidden object left no bars on it, not
  // merely no text.
  EXPECT_EQ(lido.find("CODE-128"), std::string::npos);
  // An unknown object name is an error, so a misspelt name cannot pass unnoticed.
  EXPECT_THROW(R.DefinirTexto("NaoExiste", "x"), ERelatorio);
}

// A growing text is measured for its band's height; when the print-out changes it just before
// it is drawn, it is laid out as changed, in the band that grew for the text measured, and no
// row shows another row's text.
TEST_F(RelatorioTest, AGrowingTextChangedBeforePrintingShowsAsChanged) {
  R.Banda("Observacao")->Visivel = true;
  auto& itens = *R.Dados().Localizar("Itens");
  // A row with no observation of its own, printed after the one with the long text. If the text
  // measured for row 2 were kept too long, it would show again here.
  itens.Anexar();
  itens.Definir("Grupo", std::string("B"));
  itens.Definir("Descricao", std::string("Produto sem observação"));
  // The handler gets the text by reference just before it is drawn and may replace it. rfind with
  // position 0 asks whether the text starts with these words, so only the observation of row 2 is
  // changed.
  R.OnAntesImprimir = [](const TObjetoModelo& o, std::string& texto, bool&) {
    if (o.Cresce && texto.rfind("uma observação longa", 0) == 0) texto = "OBSERVAÇÃO TROCADA";
  };
  R.Preparar();
  const std::string texto = Executar("pdftotext -layout '" + GravarPDF("trocada.pdf") + "' -");
  EXPECT_NE(texto.find("OBSERVAÇÃO TROCADA"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("observação longa"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("mostrar tudo"), std::string::npos) << texto;
  // Counts every occurrence in the file; exactly one is right because only one row has an
  // observation.
  std::size_t vezes = 0;
  for (std::size_t p = texto.find("TROCADA"); p != std::string::npos; p = texto.find("TROCADA", p + 1)) ++vezes;
  EXPECT_EQ(vezes, 1u);
}

// A receipt stub at the foot: on the first page only, under the page footer at the sheet's
// edge, and the pages after it keep their whole body.
TEST_F(RelatorioTest, TitleMovedToTheFootStandsOnTheFirstPageOnly) {
  // Counts the item rows on a page by the words their description starts with.
  auto linhasItens = [&](int pagina) {
    auto t = R.TextosDaPagina(pagina);
    return std::count_if(t.begin(), t.end(), [](const std::string& x) { return x.rfind("Produto nº", 0) == 0; });
  };
  auto& itens = *R.Dados().Localizar("Itens");
  for (int i = 61; i <= 120; ++i) {  // a second page full of rows
    itens.Anexar();
    itens.Definir("Grupo", std::string("B"));
    itens.Definir("Descricao", "Produto nº " + std::to_string(i));
  }
  R.Preparar();
  // With a third page, the second is full and its row count measures the room in its body. If it
  // were the last page, the count would only tell how many rows were left over.
  ASSERT_GE(R.TotalPaginas(), 3);
  // The count before the title moves; the same page must hold as many rows afterwards, or the stub
  // would be taking room on pages where it is not printed.
  const auto segunda = linhasItens(1);
  R.MoverTituloParaPe("Titulo");
  R.MoverTituloParaPe("Titulo");  // a second job on the same template moves nothing more
  R.Preparar();
  ASSERT_GE(R.TotalPaginas(), 3);
  EXPECT_EQ(linhasItens(1), segunda);
  for (int p = 0; p < R.TotalPaginas(); ++p) {
    auto t = R.TextosDaPagina(p);
    EXPECT_EQ(std::count(t.begin(), t.end(), "RELATÓRIO DE AMOSTRA"), p == 0 ? 1 : 0) << p;
  }
  std::string texto = Executar("pdftotext -f 1 -l 1 -layout '" + GravarPDF("pe.pdf") + "' -");
  auto titulo = texto.find("RELATÓRIO DE AMOSTRA");
  ASSERT_NE(titulo, std::string::npos) << texto;
  // The space after the 1 keeps "Produto nº 10" and its like from matching.
  EXPECT_LT(texto.find("Produto nº 1 "), titulo);
  // After the title only blanks, line ends and the form feed that pdftotext puts at the end of a
  // page may follow.
  EXPECT_EQ(texto.find_first_not_of(" \n\f", titulo + std::string("RELATÓRIO DE AMOSTRA").size()), std::string::npos)
      << "the stub is the last thing on the sheet";
}

TEST_F(RelatorioTest, CopiesRepeatThePagesAndPrinterPathDrawsTheSamePages) {
  R.Preparar();
  std::string pdf = (FPasta / "copias.pdf").string();
  // The second argument is the number of copies: two pages printed twice give the four that
  // pdfinfo must report. The spaces in the searched text are those of pdfinfo's own column.
  R.GravarPDF(pdf, 2);
  EXPECT_NE(Executar("pdfinfo '" + pdf + "'").find("Pages:           4"), std::string::npos);
  // Paper goes through QPrinter and the same drawing routine.
  std::string impresso = (FPasta / "impressora.pdf").string();
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setOutputFormat(QPrinter::PdfFormat);
  impressora.setOutputFileName(QString::fromStdString(impresso));
  R.Desenhar(impressora);
  std::string a = Executar("pdftotext -layout '" + impresso + "' -");
  std::string b = Executar("pdftotext -layout '" + GravarPDF("direto.pdf") + "' -");
  EXPECT_FALSE(a.empty());
  // With -layout, pdftotext arranges the text by its place on the page, so equal output means the
  // same texts in much the same positions on both paths.
  EXPECT_EQ(a, b);
}

TEST_F(RelatorioTest, PreviewWindowOpens) {
  auto janela = R.CriarPreview();
  ASSERT_TRUE(janela);
  // show returns at once, where exec would wait for a person to close the dialog and stop the test
  // run.
  janela->show();
  EXPECT_TRUE(janela->isVisible());
  janela->close();
}

TEST_F(RelatorioTest, FailedPdfLeavesNoFileAndSaysWhy) {
  // The parent folder does not exist, so the file cannot be created. The message must carry both
  // the path and the system's reason.
  std::string caminho = (FPasta / "nao_existe" / "x.pdf").string();
  try {
    R.GravarPDF(caminho);
    FAIL() << "no error";
  } catch (const ERelatorio& e) {
    EXPECT_NE(std::string(e.what()).find(caminho), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  // A report that fails while drawing leaves the previous file as it was and no temporary.
  std::string bom = GravarPDF("bom.pdf");
  auto tamanho = fs::file_size(bom);
  R.Dados().Remover("Itens");
  // Drops the pages kept from the first PDF. GravarPDF then has to lay them out again and meets
  // the data set that was removed.
  R.LimparPaginas();
  EXPECT_THROW(R.GravarPDF(bom), ERelatorio);
  EXPECT_EQ(fs::file_size(bom), tamanho);
  int arquivos = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(FPasta)) ++arquivos;
  // Only bom.pdf may be there: neither a temporary nor the folder missing in the first attempt has
  // been created.
  EXPECT_EQ(arquivos, 1);
}

// A PDF is written as every durable file of the program: a step that fails (a full disk, a lost
// network folder) leaves the old file whole and no temporary, and says which step; a temporary
// left by a writer that was killed is removed by the next write into the folder; a file
// replaced keeps its permissions.
TEST_F(RelatorioTest, PdfWriteFailsAtEachStepLeavingTheOldFile) {
  const std::string bom = GravarPDF("bom.pdf");
  const auto tamanho = fs::file_size(bom);
  R.LimparPaginas();
  // The names of the steps as the writer passes them to the failure hook and repeats them in its
  // message: creating the temporary, writing it, and putting it in the old file's place.
  for (const char* etapa : {"criação", "escrita", "troca"}) {
    SCOPED_TRACE(etapa);
    // The hook returns the errno to simulate, here a full disk at the chosen step, and 0 to let
    // the other steps go on. It holds a reference to etapa, so it must be cleared before this turn
    // of the loop ends.
    DefinirFalhaGravacao([&](const std::string&, const std::string& e) { return e == etapa ? ENOSPC : 0; });
    try {
      R.GravarPDF(bom);
      // ADD_FAILURE records the failure and goes on, so the hook is still cleared below. FAIL
      // would return from the test and leave it set for later writes.
      ADD_FAILURE() << "no error";
    } catch (const ERelatorio& e) {
      const std::string texto = e.what();
      // Fixes the whole form of the message: the path in quotes, the step in parentheses, then the
      // system's text for the error.
      EXPECT_NE(texto.find("\"" + bom + "\" (" + etapa + "): No space left on device"), std::string::npos) << texto;
    }
    DefinirFalhaGravacao({});
    EXPECT_EQ(fs::file_size(bom), tamanho);
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(FPasta)) ++arquivos;
    EXPECT_EQ(arquivos, 1);
  }
}

TEST_F(RelatorioTest, PdfReplacedKeepsItsPermissionsAndClearsAKilledWritersTemporary) {
  // A writer on this machine that is no longer running: the process number of a child reaped.
  const pid_t morto = ::fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it copied from
  // the test process.
  if (morto == 0) ::_exit(0);
  ASSERT_GT(morto, 0);
  int estado = 0;
  // Until it is waited for, an ended child still holds its process number and could pass for a
  // running writer.
  ASSERT_EQ(::waitpid(morto, &estado, 0), morto);
  // Zeroed, and one byte longer than the size given to gethostname, so the name ends in a null
  // even when it is cut.
  char maquina[256] = {};
  ASSERT_EQ(::gethostname(maquina, sizeof maquina - 1), 0);
  std::string host;
  // Keeps letters, digits and hyphens, so "vm_01.lan" becomes "vm01lan". It has to follow the
  // writer's own naming of temporaries, or the file made below would not be taken as one from this
  // machine.
  for (const char* c = maquina; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-') host += *c;
  if (host.empty()) host = "local";
  // The temporary belongs to another document, outra.pdf, so its removal shows that a write clears
  // the folder and not just the leftovers of its own file.
  const fs::path largado = FPasta / ("outra.pdf.tarvo-tmp-" + host + "-" + std::to_string(morto) + "-1");
  // The stream is a temporary object, closed at the end of this statement, so the file is complete
  // before the report is written.
  std::ofstream(largado) << "%PDF-1.5 metade";
  const std::string pdf = GravarPDF("nota.pdf");
  EXPECT_FALSE(fs::exists(largado));
  // Mode 0640, set between the two writes: the second replaces the file, and the new one must take
  // over these permissions.
  fs::permissions(pdf, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  GravarPDF("nota.pdf");
  EXPECT_EQ(fs::status(pdf).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_NE(Executar("pdftotext -layout '" + pdf + "' -").find("Indústria e Comércio Ação Ltda"), std::string::npos);
}

// A template says how a page looks and where the data goes; nothing in it runs.
// A field is found by its name in any case, whichever was found before it.
TEST(ConjuntoDadosTest, FieldsFoundByNameInAnyOrderAndCase) {
  TConjuntoDados c("Itens");
  c.DefinirCampos("Codigo:I Descricao:T5 Valor:C Data:D");
  // The order jumps back and forth, repeats a name and puts misses between hits, so a lookup that
  // starts from the last field found must still be right. "Valo" and "Valores" check that neither
  // a part of a name nor a longer one matches.
  const std::pair<const char*, int> procuras[] = {{"Valor", 2}, {"codigo", 0}, {"DATA", 3}, {"Descricao", 1},
                                                  {"Descricao", 1}, {"Valo", -1}, {"Valores", -1}, {"valor", 2},
                                                  {"", -1}, {"Codigo", 0}};
  for (const auto& [nome, indice] : procuras) EXPECT_EQ(c.IndiceCampo(nome), indice) << nome;
  c.Anexar();
  c.Definir("DATA", 1.0);
  c.Definir("descricao", std::string("coração"));
  c.Definir("Codigo", std::int64_t{7});
  // T5 counts characters, not bytes: "coraç" has five characters but takes six bytes, and the cut
  // does not split the last one.
  EXPECT_EQ(std::get<std::string>(c.Valor(0, 1)), "coraç");
  EXPECT_EQ(std::get<std::int64_t>(c.Valor(0, 0)), 7);
  EXPECT_EQ(std::get<double>(c.Valor(0, 3)), 1.0);
  // Names differing only in case are the same field, so this is a duplicate.
  EXPECT_THROW(c.AdicionarCampo("VALOR", TTipoCampo::tcMoeda), ERelatorio);
}

// A loader fills each row field by field, mostly in the same order as the row before: the
// fields land where they are named whatever order, case or repetition a row takes.
TEST(ConjuntoDadosTest, RowsFilledInAnyOrderSetTheFieldsTheyName) {
  TConjuntoDados c("Itens");
  std::string definicao;
  for (int i = 0; i < 40; ++i) definicao += "Campo" + std::to_string(i) + ":I ";
  c.DefinirCampos(definicao);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(c.IndiceCampo("CAMPO" + std::to_string(i)), i);
    EXPECT_EQ(c.IndiceCampo("campo" + std::to_string(i)), i);
  }
  EXPECT_EQ(c.IndiceCampo("Campo40"), -1);
  // The second row repeats the first in another case, the third changes the order and names a
  // field twice, the fourth starts at the last field, and the fifth runs on past the names of the
  // first.
  const std::vector<std::vector<const char*>> linhas = {
      {"Campo3", "Campo39", "Campo0"},
      {"Campo3", "CAMPO39", "Campo0"},
      {"Campo0", "Campo3", "Campo3", "campo17"},
      {"Campo39"},
      {"Campo3", "Campo39", "Campo0", "Campo1", "Campo2"},
  };
  std::vector<std::vector<std::int64_t>> esperado;
  for (std::size_t l = 0; l < linhas.size(); ++l) {
    c.Anexar();
    // -1 marks a field the row never names; the values written are all zero or more.
    esperado.emplace_back(40, -1);
    for (std::size_t k = 0; k < linhas[l].size(); ++k) {
      // Row and position give each write its own value. In the third row Campo3 is set to 201 and
      // then to 202, and the later one must remain.
      const auto valor = static_cast<std::int64_t>(l * 100 + k);
      c.Definir(linhas[l][k], valor);
      esperado.back()[static_cast<std::size_t>(c.IndiceCampo(linhas[l][k]))] = valor;
    }
  }
  for (std::size_t l = 0; l < esperado.size(); ++l)
    for (int campo = 0; campo < 40; ++campo) {
      SCOPED_TRACE(std::to_string(l) + " " + std::to_string(campo));
      const auto& v = c.Valor(l, campo);
      // A field not named in its row must stay unset, not become zero or keep the value of the row
      // before.
      if (esperado[l][static_cast<std::size_t>(campo)] < 0) EXPECT_TRUE(std::holds_alternative<std::monostate>(v));
      else EXPECT_EQ(std::get<std::int64_t>(v), esperado[l][static_cast<std::size_t>(campo)]);
    }
  // With a row open, what is refused below is the unknown name and not the lack of a row.
  c.Anexar();
  EXPECT_THROW(c.Definir("Campo40", std::int64_t{1}), ERelatorio);
}

// A print-out defines its data sets again for every document: a set defined from the same list
// is emptied and kept; another list, a set changed by hand or a name in another case make it anew.
TEST(ConjuntoDadosTest, DefiningASetAgainFromItsListEmptiesIt) {
  TDadosRelatorio d;
  TConjuntoDados& a = d.Definir("Itens", "Codigo:I Nome:T4");
  a.Anexar();
  a.Definir("Codigo", std::int64_t{1});
  a.Definir("Nome", std::string("coração"));
  TConjuntoDados& b = d.Definir("Itens", "Codigo:I Nome:T4");
  // The same address shows that the set was kept; a reference taken earlier is still good in this
  // case only.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.Linhas(), 0u);
  b.Anexar();
  b.Definir("nome", std::string("coração"));
  // The limit of T4 still holds after the set is emptied and filled again.
  EXPECT_EQ(std::get<std::string>(b.Valor(0, 1)), "cora");
  // The list differs, so the set is made anew and the references a and b are not used from here
  // on.
  TConjuntoDados& c = d.Definir("Itens", "Codigo:I");
  ASSERT_EQ(c.Campos().size(), 1u);
  EXPECT_EQ(c.Linhas(), 0u);
  EXPECT_EQ(c.IndiceCampo("Nome"), -1);
  c.AdicionarCampo("Extra", TTipoCampo::tcTexto);
  // The list is the same as the last one, but the field added by hand means the set no longer
  // matches it, so it is rebuilt without Extra.
  EXPECT_EQ(d.Definir("Itens", "Codigo:I").IndiceCampo("Extra"), -1);
  EXPECT_EQ(d.Definir("ITENS", "Codigo:I").Nome(), "ITENS");
  // The set under the new spelling took the place of the old one, and a search in any case finds
  // it.
  EXPECT_EQ(d.Localizar("itens")->Nome(), "ITENS");
  // An entry without a type is refused, and so is a name given twice.
  EXPECT_THROW(d.Definir("Outros", "Codigo"), ERelatorio);
  EXPECT_THROW(d.Definir("Outros", "Codigo:I Codigo:I"), ERelatorio);
}

TEST(ModeloRelatorioTest, RefusesWhatIsNotLayoutDataOrFormatting) {
  // A valid frame for most of the cases: what stands between the two halves is the only thing that
  // can be refused.
  const std::string inicio = "<relatorio><pagina><banda tipo=\"titulo\" altura=\"5\">";
  const std::string fim = "</banda></pagina></relatorio>";
  struct Caso {
    const char* Nome;
    std::string Xml;
    const char* Mensagem;
  } casos[] = {
      {"script element", inicio + "<script>alert(1)</script>" + fim, "elemento \"script\" não é permitido"},
      {"event attribute", inicio + "<texto OnBeforePrint=\"x\">a</texto>" + fim,
       "atributo \"OnBeforePrint\" de \"texto\" não é permitido"},
      {"function in a text", inicio + "<texto>[Now()]</texto>" + fim, "expressões e funções não são aceitas"},
      {"arithmetic in a text", inicio + "<texto>[Itens.\"a\"+1]</texto>" + fim, "expressões e funções não são aceitas"},
      {"unknown format", inicio + "<texto>[Itens.\"a\" %s]</texto>" + fim, "formato \"%s\" desconhecido"},
      {"document type", "<!DOCTYPE relatorio [<!ENTITY x \"y\">]>" + inicio + "<texto>&x;</texto>" + fim,
       "declaração de tipo de documento não é permitida"},
      {"processing instruction", inicio + "<?php echo 1; ?>" + fim, "instrução de processamento \"php\""},
      {"unknown band kind", "<relatorio><pagina><banda tipo=\"codigo\"/></pagina></relatorio>",
       "tipo de banda \"codigo\" desconhecido"},
      {"font not shipped", inicio + "<texto fonte=\"Comic Sans MS\">a</texto>" + fim,
       "fonte \"Comic Sans MS\" não está entre as fontes"},
      {"not a template", "<NFe><infNFe/></NFe>", "o elemento raiz é \"NFe\""},
      {"not XML", "isto não é um modelo", "Modelo de relatório (texto), linha 1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // A new report for each case, so Carregado tells about this template alone.
    TRelatorio r;
    try {
      r.CarregarDeTexto(c.Xml);
      ADD_FAILURE() << "accepted";
    } catch (const ERelatorio& e) {
      // Looks for a part of the message only, enough to show that the template was refused for the
      // reason of the case and not for another.
      EXPECT_NE(std::string(e.what()).find(c.Mensagem), std::string::npos) << e.what();
    }
    EXPECT_FALSE(r.Carregado());
  }
}

TEST(ModeloRelatorioTest, EachLoadGivesItsOwnCopyOfTheTemplate) {
  const std::string xml = "<relatorio><pagina><banda tipo=\"titulo\" nome=\"Titulo\" altura=\"5\">"
                          "<texto nome=\"T\">original</texto></banda>"
                          "<banda tipo=\"sumario\" nome=\"Fim\" altura=\"5\"><texto>fim</texto></banda>"
                          "</pagina></relatorio>";
  // Both reports load the very same text. If loads shared one model, the text replaced and the
  // band hidden here would show up in b.
  TRelatorio a;
  a.CarregarDeTexto(xml);
  a.DefinirTexto("T", "trocado");
  a.Banda("Fim")->Visivel = false;
  a.Preparar();
  EXPECT_EQ(a.TextosDaPagina(0), std::vector<std::string>{"trocado"});
  // What one job changed in its report reaches neither another report nor a reload.
  TRelatorio b;
  b.CarregarDeTexto(xml);
  b.Preparar();
  EXPECT_EQ(b.TextosDaPagina(0), (std::vector<std::string>{"original", "fim"}));
  a.CarregarDeTexto(xml);
  a.Preparar();
  EXPECT_EQ(a.TextosDaPagina(0), (std::vector<std::string>{"original", "fim"}));
  // A template that does not read fails at every load, and leaves the loaded one in place.
  for (int i = 0; i < 2; ++i) {
    EXPECT_THROW(a.CarregarDeTexto("<relatorio><pagina><banda tipo=\"codigo\"/></pagina></relatorio>"), ERelatorio);
    EXPECT_NE(a.Banda("Fim"), nullptr);
  }
}

// A value that is not valid UTF-8 still gives its PDF, the damaged bytes shown as U+FFFD.
TEST(ModeloRelatorioTest, DamagedTextStillGivesItsPdf) {
  TRelatorio r;
  r.CarregarDeTexto("<relatorio><pagina><banda tipo=\"titulo\" altura=\"5\"><texto largura=\"60\" altura=\"5\">"
                    "[Dano]</texto></banda></pagina></relatorio>");
  // The byte FF never occurs in UTF-8, and C3 starts a character of two bytes that the end of the
  // text cuts short; each must come out as one U+FFFD.
  r.DefinirVariavel("Dano", "Indústria \xFF Comércio \xC3");
  tarvo::teste::TTempFolder pasta;
  const std::string pdf = pasta.Path("dano.pdf");
  r.GravarPDF(pdf);
  EXPECT_NE(tarvo::teste::Texto(pdf).find("Indústria \uFFFD Comércio \uFFFD"), std::string::npos)
      << tarvo::teste::Texto(pdf);
}

TEST(ModeloRelatorioTest, TemplateFromFileTextOrProgramMustExist) {
  TRelatorio r;
  EXPECT_THROW(r.CarregarDeArquivo("/nao/existe.xml"), ERelatorio);
  EXPECT_THROW(r.CarregarDeRecurso("nao_existe.xml"), ERelatorio);
  // "[[" stands for a plain bracket, so "[[x]" prints as "[x]", while [Pagina] gives the page
  // number. It also shows that a report can still load a template after two failed attempts.
  r.CarregarDeTexto("<relatorio><pagina><banda tipo=\"titulo\" altura=\"5\"><texto>[[x] [Pagina]</texto>"
                    "</banda></pagina></relatorio>");
  r.Preparar();
  EXPECT_EQ(r.TextosDaPagina(0), std::vector<std::string>{"[x] 1"});
}

}  // namespace
