/*
 * Prints NF-e and NFC-e notes, events and number invalidations to PDF and checks the text, bar
 * codes, page sizes and drawing positions that come out. The fixture links a component C, which
 * holds the loaded notes, to a print-out D; a test loads a sample, alters it or the settings of D,
 * prints, and reads the file named by ArquivoPDF(). Other tests skip the PDF and look into the
 * data sets that the templates read, or replay the prepared pages into a recording drawing. D
 * keeps its settings between prints, so loops over cases set them again on every pass.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/model/NFe.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/InutNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"
#include "printouts/report/Desenho.h"
#include "printouts/report/ErroRelatorio.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"
#include "printouts/VerificadoresPDF.h"

using namespace tarvo;
using namespace tarvo::printouts;
using tarvo::nfe::TNFe;
namespace fs = std::filesystem;

namespace tarvo::teste {
namespace {

// The 44-digit key of the NF-e sample, from which file names and bar codes are predicted. Its
// parts also appear on the event print-out: 1707 is the year and month, 55 the model, 001 the
// series and 000046320 the number.
const std::string kChaveHom = "41170706117473000150550010000463201612756527";

// Holds one component and one print-out per test. Notes, events and settings live in C and D, so
// they last through a test and end with it.
class DANFeImpressaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The key file for secrets is placed in the temporary folder before the component exists,
    // which keeps the run away from a key file elsewhere on the machine.
    DefinirArquivoChaveSegredos(FPasta.Path("Tarvo.key"));
    C = TZUReDFe::Criar<nfe::TRAVuZEv>();
    C->Configuracoes().Arquivos().SetPathSalvar(FPasta.Path("Docs"));
    // The fixture only names this file inside the temporary folder and does not create it.
    C->Configuracoes().Arquivos().SetIniServicos(FPasta.Path("sem-tabela.ini"));
    D.SetRAVuZEv(C.get());
    // SetFastFile is given the template's text here. It also accepts the path of a template file,
    // as the test of template faults shows.
    D.SetFastFile(ModeloDoPrograma("DANFeRetrato.xml"));
    D.SetFastFileEvento(ModeloDoPrograma("EventoNFe.xml"));
    D.SetFastFileInutilizacao(ModeloDoPrograma("InutilizacaoNFe.xml"));
    D.SetPathPDF(FPasta.Path("pdf"));
    D.SetMostraPreview(false);
  }

  // Loading adds to the component's list, so a second call leaves two notes there. The reference
  // is to the last entry, which the list owns: do not use it after NotasFiscais().Clear().
  TNFe& Carregar(const std::string& arquivo) {
    EXPECT_TRUE(C->NotasFiscais().LoadFromFile(tarvo::teste::SharedPath(arquivo))) << arquivo;
    return C->NotasFiscais().Items(C->NotasFiscais().Count() - 1)->NFe();
  }

  // The text of a field of the first row of a data set.
  std::string Campo(const std::string& conjunto, const std::string& campo, std::size_t linha = 0) {
    auto& c = D.DataModule().Conjunto(conjunto);
    // Rows count from zero. Asking past the end gives this marker instead of reading a row that is
    // not there, so a test can tell a missing row from an empty value.
    if (linha >= c.Linhas()) return "<sem linha>";
    // The field's type goes along with its value, because the text form depends on the type.
    return TextoPadraoValor(c.Valor(linha, c.IndiceCampo(campo)), c.Campos()[c.IndiceCampo(campo)].Tipo);
  }

  // Fills the data sets without printing. The module gets the note's address, so SetNFe comes
  // first and the note must stay alive while it is loaded.
  void CarregarDados(const TNFe& n) {
    D.DataModule().SetNFe(&n);
    D.DataModule().CarregaDadosNFe();
  }

  // Members are destroyed in reverse order: the print-out goes before the component it is linked
  // to, and the folder goes last.
  TTempFolder FPasta;
  std::unique_ptr<nfe::TRAVuZEv> C;
  TRAVuZEvDANFEFR D;
};

TEST_F(DANFeImpressaoTest, PortraitPdfShowsTheNoteWhereTheLayoutPutsItUnderEveryTimeZone) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  std::string primeiro;
  // The zones lie on both sides of UTC and one of them is nine hours ahead, so a time converted to
  // local time would change the printed hour or even the date.
  for (const char* tz : {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    // Makes the C library take up the TZ value just set; the environment variable alone does not
    // promise that.
    tzset();
    D.ImprimirDANFEPDF();
    EXPECT_EQ(D.ArquivoPDF(), FPasta.Path("pdf") + "/" + kChaveHom + "-nfe.pdf");
    std::string t = Texto(D.ArquivoPDF());
    ASSERT_FALSE(t.empty());
    // The text from the first zone becomes the reference, and the passes for the other three zones
    // are compared with it.
    if (primeiro.empty()) primeiro = t;
    EXPECT_EQ(t, primeiro);
    EmOrdem(t, {"RECEBEMOS DE UNIMAKE SOLUCOES CORPORATIVAS LTDA", "NF-e", "Nº 000.046.320", "SÉRIE 1",
                "UNIMAKE SOLUCOES", "DANFE", "1 - SAÍDA", "1", "CHAVE DE ACESSO",
                "4117 0706 1174 7300 0150 5500 1000 0463 2016 1275 6527", "Nº 000.046.320", "FOLHA 1/1",
                "VENDA PRODUC.DO ESTABELEC", "141170000487910 12/07/2017 10:03:59", "903.20003-01",
                "06.117.473/0001-50", "DESTINATÁRIO / REMETENTE", "27.373.722/0001-48", "12/07/2017",
                "RUA DUARTINA, 850", "JARDIM SOTO", "15810-150", "CATANDUVA", "(17)3523-7730", "SP",
                "260.205.835.115", "09:45:50", "CÁLCULO DO IMPOSTO", "84,90", "16,29", "84,90", "0 - REMETENTE",
                "DADOS DOS PRODUTOS / SERVIÇOS", "01042", "84714900", "101", "6101", "LU", "1,00", "84,90",
                "DADOS ADICIONAIS", "CONTROLE: 0000178652", "SEM VALOR FISCAL"});
  }
  // Later tests run in the same process, so the last zone of the loop must not stay in force.
  unsetenv("TZ");
  tzset();
  // The line break ends the symbol, so a longer code that merely starts with this key does not
  // match.
  EXPECT_NE(Simbolos(FPasta, D.ArquivoPDF()).find("CODE-128:" + kChaveHom + "\n"), std::string::npos);
  // The last PDF is also compared with a stored picture and a stored text, which catch shifts and
  // extra content that the list of expected texts lets through.
  CompararComImagem(FPasta, D.ArquivoPDF(), "danfe-retrato.png");
  CompararComTexto(D.ArquivoPDF(), "danfe-retrato.txt");
  // Printing leaves the note as it was.
  TNFe copia = n;
  // Here the note is handed over by address instead of being taken from the component's list. The
  // comparison covers the whole note against the copy made just before.
  D.ImprimirDANFEPDF(&n);
  EXPECT_TRUE(copia == n);
}

// The drawing of prepared pages as the back-ends receive it: rectangles, lines and text runs.
class TDesenhoGravado : public IDesenho {
public:
  // The recorder keeps only what the position tests measure. Fills, bar code matrices and images
  // are dropped, and so is the page on which something was drawn.
  std::vector<TRetanguloMm> Retangulos;
  std::vector<double> Linhas;  // the y of each horizontal line
  std::vector<std::pair<double, std::string>> Trechos;  // baseline and text
  void IniciarPagina(double, double) override {}
  void TerminarPagina() override {}
  // Only horizontal lines matter for row positions. A line from y 50 to y 50 is stored as 50,
  // while a vertical one from 50 to 80 is ignored.
  void Linha(double, double y1, double, double y2, double, TCor) override {
    if (y1 == y2) Linhas.push_back(y1);
  }
  void Retangulo(const TRetanguloMm& r, double, const TCor*, const TCor*) override { Retangulos.push_back(r); }
  void Preencher(const std::vector<TRetanguloMm>&, TCor) override {}
  void Matriz(const TRetanguloMm&, int, const std::vector<std::uint8_t>&, TCor) override {}
  void Imagem(const TRetanguloMm&, const TImagemRelatorio&) override {}
  void Texto(const TTextoDisposto& t, const TFonteModelo&, TCor, const TRetanguloMm*) override {
    // One text can arrive as several runs, for instance when it wraps, and each run is stored with
    // its own baseline.
    for (const auto& r : t.Trechos) Trechos.emplace_back(r.Y, r.Texto);
  }
};

// The first item row stands as far below the column titles' boxes as each further row stands
// below the line that closes the row above it, on both page layouts.
TEST_F(DANFeImpressaoTest, FirstItemRowStandsClearOfTheColumnTitles) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  // A copy taken before the list grows, so the new row does not depend on where the list keeps its
  // entries.
  auto item = *n.Det.Items(0);
  *n.Det.New() = item;
  // The two codes differ so that the baseline of each row can be found again among the recorded
  // runs.
  n.Det.Items(0)->Prod.cProd = "PRIMEIRO";
  n.Det.Items(1)->Prod.cProd = "SEGUNDO";
  for (int i = 0; i < 2; ++i) n.Det.Items(i)->Prod.xProd = "PRODUTO";  // rows of one line
  // Keeps the homologation mark off the page.
  n.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
  for (const char* modelo : {"DANFeRetrato.xml", "DANFePaisagem.xml"}) {
    SCOPED_TRACE(modelo);
    D.SetFastFile(ModeloDoPrograma(modelo));
    D.ImprimirDANFEPDF(&n);
    TDesenhoGravado g;
    // Replays the pages that the print just prepared, so this has to follow ImprimirDANFEPDF with
    // the same template.
    D.DataModule().Relatorio().Desenhar(g);
    // Zero stands for not found; the assertions after the loop stop the test before a missing text
    // is used in a measurement.
    double primeiro = 0, segundo = 0;
    for (const auto& [y, texto] : g.Trechos) {
      if (texto == "PRIMEIRO") primeiro = y;
      if (texto == "SEGUNDO") segundo = y;
    }
    ASSERT_GT(primeiro, 0);
    ASSERT_GT(segundo, primeiro);
    // The column titles' boxes end above the first row; a line closes the first row.
    double titulos = 0, linha = 0;
    // Picks the lowest bottom edge among the rectangles that end above the first row's baseline,
    // which is the lower edge of the title boxes.
    for (const auto& r : g.Retangulos)
      if (r.Y + r.Altura < primeiro) titulos = std::max(titulos, r.Y + r.Altura);
    // Looks from 3 mm above the first baseline down to the second and keeps the lowest line. With
    // baselines at 100 and 104, lines between 97 and 104 count. The start above the baseline lets
    // a line that is too high be found, and the assertion below then reports it.
    for (double y : g.Linhas)
      if (y > primeiro - 3 && y < segundo) linha = std::max(linha, y);
    ASSERT_GT(titulos, 0);
    ASSERT_GT(linha, primeiro);
    // Both distances run from the edge above a row to that row's baseline. They must be equal
    // apart from rounding.
    EXPECT_NEAR(primeiro - titulos, segundo - linha, 1e-6);
    EXPECT_GT(primeiro - titulos, 2.1);  // the row's ascent and a gap above it
  }
}

// A row that grows for a long description keeps the line that closes it under its last line of
// text, and the next row below that line.
TEST_F(DANFeImpressaoTest, AGrownItemRowKeepsItsClosingLineUnderItsText) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  n.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
  auto item = *n.Det.Items(0);
  *n.Det.New() = item;
  // Too long for one line of its column, so the row has to grow. The final word marks the last
  // line of the wrapped text.
  n.Det.Items(0)->Prod.xProd = "PRIMEIRA LINHA DA DESCRICAO MUITO LONGA DO PRODUTO QUE NAO CABE ULTIMA";
  n.Det.Items(1)->Prod.xProd = "SEGUNDO";
  D.ImprimirDANFEPDF(&n);
  TDesenhoGravado g;
  D.DataModule().Relatorio().Desenhar(g);
  double ultima = 0, segundo = 0;
  for (const auto& [y, texto] : g.Trechos) {
    // The last run may hold other words as well, so this searches inside it. The second row's
    // description is a run of its own and is compared whole.
    if (texto.find("ULTIMA") != std::string::npos) ultima = y;
    if (texto == "SEGUNDO") segundo = y;
  }
  ASSERT_GT(ultima, 0);
  ASSERT_GT(segundo, ultima);
  double linha = 0;
  // The lowest line between the two texts is the one that closes the grown row. A line left at the
  // height of an ungrown row would lie too far up to be taken.
  for (double y : g.Linhas)
    if (y > ultima - 3 && y < segundo) linha = std::max(linha, y);
  // The depth of letters below the baseline: 6 pt is 2.117 mm, and 483/2048 of that is about 0.50
  // mm. The closing line must lie lower than this, or it would cut through the text.
  const double descendente = 6 / 72.0 * 25.4 * 483 / 2048;  // DejaVu Sans at 6 pt
  EXPECT_GT(linha, ultima + descendente);
  EXPECT_LT(linha, segundo - 1.9);  // the second row's ascent below it
}

TEST_F(DANFeImpressaoTest, ContingencyAndCancellationMarks) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  // Contingency on security paper, in production and without a protocol: the page must then show a
  // second key, the contingency data, in the place of the protocol.
  n.Ide.tpEmis = TZUReTipoEmissao::teFSDA;
  n.Ide.tpAmb = TZUReTipoAmbiente::taProducao;
  n.procNFe.nProt.clear();
  // Plain texts replace the sample's, so the search for "SEM VALOR FISCAL" below cannot be met by
  // these two fields.
  n.Dest.xNome = "CLIENTE";
  n.Det.Items(0)->Prod.xProd = "PRODUTO";
  D.ImprimirDANFEPDF(&n);
  std::string t = Texto(D.ArquivoPDF());
  // The expected key is built from the same note by the component. It has 36 digits, not the 44 of
  // the access key.
  std::string chave = C->GerarChaveContingencia(n);
  ASSERT_EQ(chave.size(), 36u);
  EmOrdem(t, {"DADOS DA NF-E", FormatarChaveAcesso(chave), "Sem Autorização de Uso da SEFAZ"});
  EXPECT_EQ(t.find("SEM VALOR FISCAL"), std::string::npos);
  std::string simbolos = Simbolos(FPasta, D.ArquivoPDF());
  // Both codes must be on the page, the access key and the contingency data, and each is matched
  // up to the end of its line.
  EXPECT_NE(simbolos.find("CODE-128:" + kChaveHom + "\n"), std::string::npos) << simbolos;
  EXPECT_NE(simbolos.find("CODE-128:" + chave + "\n"), std::string::npos) << simbolos;

  // The same note becomes a normal one with its protocol back. Status 101 then changes the
  // protocol's title and adds the cancellation mark.
  n.Ide.tpEmis = TZUReTipoEmissao::teNormal;
  n.procNFe.nProt = "141170000487910";
  n.procNFe.cStat = 101;
  D.ImprimirDANFEPDF(&n);
  t = Texto(D.ArquivoPDF());
  EmOrdem(t, {"PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO", "141170000487910", "NFE CANCELADA"});
}

TEST_F(DANFeImpressaoTest, NinetyHundredItemsRunOverContinuationPagesWithHeaderAndColumns) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  // Copied by value because Clear() on the next line removes the original item.
  auto item = *n.Det.Items(0);
  n.Det.Clear();
  for (int i = 1; i <= 990; ++i) {
    auto* it = n.Det.New();
    *it = item;
    it->Prod.cProd = "P" + std::to_string(i);
    // Item 2 gets 490 letters and a 10-character ending, 500 in total. Finding the ending shows
    // that the long description is printed to its last word.
    it->Prod.xProd = i == 2 ? std::string(490, 'x') + " FIM-LONGA" : "PRODUTO " + std::to_string(i);
  }
  // The stub, above the header or at the foot of the sheet, only on the first page; the header and
  // the column titles on every page.
  for (TPosRecibo posicao : {TPosRecibo::prCabecalho, TPosRecibo::prRodape}) {
    // Both positions of the stub use the same note, so the limits on stubs and column titles are
    // checked for each of them.
    SCOPED_TRACE(static_cast<int>(posicao));
    D.PosCanhoto = posicao;
    D.ImprimirDANFEPDF(&n);
    int paginas = Paginas(D.ArquivoPDF());
    EXPECT_GT(paginas, 10);
    std::string t = Texto(D.ArquivoPDF());
    // The space after "P1" keeps the search from stopping at P10 or P100.
    EmOrdem(t, {"FOLHA 1/" + std::to_string(paginas), "P1 ", "FIM-LONGA", "P990 ", "DADOS ADICIONAIS"});
    EXPECT_NE(t.find("FOLHA " + std::to_string(paginas) + "/" + std::to_string(paginas)), std::string::npos);
    std::size_t canhotos = 0, colunas = 0;
    // Counts by searching again from one character past the last hit, until nothing more is found.
    for (std::size_t p = t.find("RECEBEMOS DE"); p != std::string::npos; p = t.find("RECEBEMOS DE", p + 1)) ++canhotos;
    for (std::size_t p = t.find("DESCRIÇÃO DO PRODUTO / SERVIÇO"); p != std::string::npos;
         p = t.find("DESCRIÇÃO DO PRODUTO / SERVIÇO", p + 1))
      ++colunas;
    EXPECT_EQ(canhotos, 1u);
    // The text is in page order, so a stub found before "FOLHA 2/" stands on the first page, also
    // when it is at the foot.
    EXPECT_LT(t.find("RECEBEMOS DE"), t.find("FOLHA 2/"));
    EXPECT_EQ(colunas, static_cast<std::size_t>(paginas));
  }
}

TEST_F(DANFeImpressaoTest, TemplateAndLogoFaultsSayWhyAndLeaveNoPdf) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  std::string pdf = FPasta.Path("pdf") + "/" + kChaveHom + "-nfe.pdf";
  // Every case pairs a faulty template with a part of the message it must raise. Three spaces
  // count as no template, a path without a file is reported with that path, and other text is read
  // as a template and fails there.
  struct Caso {
    const char* Nome;
    std::string Modelo;
    std::string Mensagem;
  } casos[] = {
      {"blank", "   ", "Caminho do arquivo de impressão do DANFE não assinalado."},
      {"missing file", FPasta.Path("DANFeRetrato.fr3"),
       "Caminho do arquivo de impressão do DANFE \"" + FPasta.Path("DANFeRetrato.fr3") + "\" inválido."},
      {"not a template", "isto não é um modelo", "Modelo de relatório (texto)"},
      {"unknown data set", "<relatorio><pagina><banda tipo=\"dadosMestre\" dados=\"Itens\"/></pagina></relatorio>",
       "conjunto de dados \"Itens\" não existe"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    D.SetFastFile(c.Modelo);
    try {
      D.ImprimirDANFEPDF(&n);
      // Reached only when the print raised nothing, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Mensagem), std::string::npos) << e.what();
    }
    // A failed print must not leave a file under the expected name, and must not report a path
    // either.
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(D.ArquivoPDF().empty());
  }
  // A template file is read when it exists.
  WriteTestFile(FPasta.Path("DANFeRetrato.fr3"), ModeloDoPrograma("DANFeRetrato.xml"));
  // The same print-out is used again after the failures, this time with a path, and has to work.
  D.SetFastFile(FPasta.Path("DANFeRetrato.fr3"));
  // A logo that is no file or no image is left out; a real one is drawn.
  for (std::string logo : {FPasta.Path("nao-existe.png"), FPasta.Path("logo.txt"), FPasta.Path("logo.png")}) {
    SCOPED_TRACE(logo);
    // Written again on every pass. The first of the three names is not created at all, the second
    // is text under a file name, and the third is a real image of 40 by 40 pixels.
    WriteTestFile(FPasta.Path("logo.txt"), "não é imagem");
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::black);
    img.save(QString::fromStdString(FPasta.Path("logo.png")));
    D.SetLogo(logo);
    D.ImprimirDANFEPDF(&n);
    EXPECT_EQ(D.ArquivoPDF(), pdf);
    // pdfimages lists the images embedded in the PDF with their width and height, so a drawn logo
    // shows up as a row with 40 and 40.
    std::string imagens = Executar("pdfimages -list '" + pdf + "'");
    // Compares two truth values: the image must be listed for logo.png and must be absent for the
    // other two. Either mismatch fails.
    EXPECT_EQ(imagens.find("image") != std::string::npos && imagens.find("40    40") != std::string::npos,
              EndsStr("logo.png", logo)) << imagens;
  }
}

TEST_F(DANFeImpressaoTest, SeveralNotesGetOnePdfEachAndOneJob) {
  for (int i = 0; i < 3; ++i) {
    TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
    // The notes become numbers 100, 101 and 102. Number and key are changed together, because the
    // file name is taken from the key in the ID and equal keys would give equal names.
    n.Ide.nNF = 100 + i;
    n.infNFe.ID = "NFe4117070611747300015055001000000" + std::to_string(100 + i) + "1612756527";
  }
  // With three notes this name must not be used, since they would share one file; it takes effect
  // once a single note is left.
  D.SetNomeDocumento("nota.pdf");
  D.ImprimirDANFEPDF();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(fs::exists(FPasta.Path("pdf") + "/4117070611747300015055001000000" + std::to_string(100 + i) +
                           "1612756527-nfe.pdf")) << i;
  EXPECT_FALSE(fs::exists(FPasta.Path("pdf") + "/nota.pdf"));
  // After several prints ArquivoPDF() names the last file, here that of note 102.
  EXPECT_EQ(D.ArquivoPDF(), FPasta.Path("pdf") + "/41170706117473000150550010000001021612756527-nfe.pdf");
  // One note: the document name names the file.
  C->NotasFiscais().Clear();
  Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  D.ImprimirDANFEPDF();
  EXPECT_EQ(D.ArquivoPDF(), FPasta.Path("pdf") + "/nota.pdf");
  // All notes in one job: one report of three pages.
  for (int i = 0; i < 2; ++i) Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  // Index 0 selects the whole list. One note was left from above and two were loaded, which gives
  // the three pages expected.
  D.FIndexImpressaoIndividual = 0;
  // The report is only prepared, not written, and its pages may be counted only if that succeeded.
  ASSERT_TRUE(D.DataModule().PrepareReport());
  EXPECT_EQ(D.DataModule().Relatorio().TotalPaginas(), 3);
}

TEST_F(DANFeImpressaoTest, NfceOnARollWithQrCodeAndConsultationAddress) {
  // A print-out for NFC-e linked to the same component. It is local to the test, so it is gone
  // before the component.
  TRAVuZEvDANFCEFR d;
  d.SetRAVuZEv(C.get());
  d.SetFastFile(ModeloDoPrograma("DANFCe.xml"));
  d.SetPathPDF(FPasta.Path("pdf"));
  TNFe& n = Carregar("fixtures/outside/nfce400-combustivel-procNFe.xml");
  // The sample must bring its own QR code, otherwise the later comparison would look for an empty
  // one.
  ASSERT_FALSE(n.infNFeSupl.qrCode.empty());
  d.ImprimirDANFEPDF(&n);
  // Drops the letters in front of the key, leaving the digits that name the file.
  std::string chave = OnlyNumbers(n.infNFe.ID);
  EXPECT_EQ(d.ArquivoPDF(), FPasta.Path("pdf") + "/" + chave + "-nfe.pdf");
  std::string t = Texto(d.ArquivoPDF());
  // The roll is narrow and long texts may wrap, so only their beginnings are expected: 20
  // characters of the address, and 24 of the formatted key, which are five groups of four digits
  // with four spaces.
  EmOrdem(t, {"DANFE NFC-e", "VALOR A PAGAR R$", "Consulte pela Chave de Acesso em", n.infNFeSupl.urlChave.substr(0, 20),
              FormatarChaveAcesso(chave).substr(0, 24), "Protocolo de Autorização: " + n.procNFe.nProt,
              "Via Estabelecimento", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO"});
  EXPECT_NE(Simbolos(FPasta, d.ArquivoPDF()).find("QR-Code:" + Trim(n.infNFeSupl.qrCode) + "\n"), std::string::npos);
  std::string info = Executar("pdfinfo '" + d.ArquivoPDF() + "'");
  // pdfinfo gives points: 80 mm / 25.4 * 72 is 226.8, shown as 227. The height depends on the
  // content of the roll and is left open. For 58 mm the same sum gives 164.4.
  EXPECT_NE(info.find("Page size:       227 x"), std::string::npos) << info;  // 80 mm
  CompararComImagem(FPasta, d.ArquivoPDF(), "danfce-80mm.png");
  CompararComTexto(d.ArquivoPDF(), "danfce-80mm.txt");
  // The narrower roll of the settings.
  d.LarguraBobina = 219;
  // A name of its own keeps the second print from overwriting the first file.
  d.SetNomeDocumento("bobina-58.pdf");
  d.ImprimirDANFEPDF(&n);
  EXPECT_EQ(d.ArquivoPDF(), FPasta.Path("pdf") + "/bobina-58.pdf");
  info = Executar("pdfinfo '" + d.ArquivoPDF() + "'");
  EXPECT_NE(info.find("Page size:       164 x"), std::string::npos) << info;  // 58 mm
  EXPECT_NE(Simbolos(FPasta, d.ArquivoPDF()).find("QR-Code:"), std::string::npos);
}

TEST_F(DANFeImpressaoTest, CorrectionLetterAndInvalidationPrintOuts) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  auto* ev = C->EventoNFe().Evento.New();
  ev->InfEvento.chNFe = kChaveHom;
  // The ID is made of the event type, the key and the sequence 01. The file takes its name from it
  // without the letters "ID".
  ev->InfEvento.id = "ID110110" + kChaveHom + "01";
  ev->InfEvento.tpEvento = TZUReTipoEvento::teCCe;
  ev->InfEvento.nSeqEvento = 1;
  ev->InfEvento.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ev->InfEvento.dhEvento = EncodeDateTime(2017, 7, 13, 8, 30, 0);
  ev->InfEvento.detEvento.xCorrecao = "Onde se lê RUA DUARTINA leia-se AVENIDA DUARTINA";
  ev->RetInfEvento.cStat = 135;
  ev->RetInfEvento.xMotivo = "Evento registrado e vinculado a NF-e";
  ev->RetInfEvento.nProt = "141170000499999";
  ev->RetInfEvento.dhRegEvento = EncodeDateTime(2017, 7, 13, 8, 31, 5);
  D.ImprimirEVENTOPDF();
  EXPECT_EQ(D.ArquivoPDF(), FPasta.Path("pdf") + "/110110" + kChaveHom + "01-procEventoNFe.pdf");
  std::string t = Texto(D.ArquivoPDF());
  // Model, series, number and month are the parts of the access key: 55, 001, 000046320 and 07/17.
  EmOrdem(t, {"CARTA DE CORREÇÃO", "55", "001", "000046320", "07/17", FormatarChaveAcesso(kChaveHom),
              "HOMOLOGAÇÃO - SEM VALOR FISCAL", "13/07/2017 08:30:00", "110110", "135", "141170000499999",
              "13/07/2017 08:31:05", "UNIMAKE SOLUCOES CORPORATIVAS LTDA", "CONDIÇÕES DE USO", "CORREÇÃO",
              "AVENIDA DUARTINA"});
  EXPECT_NE(Simbolos(FPasta, D.ArquivoPDF()).find("CODE-128:" + kChaveHom + "\n"), std::string::npos);
  // The index of the event being printed must be back at 0 when the job ends, or the next job
  // would start from a single event.
  EXPECT_EQ(D.FIndexImpressaoEventosIndividual, 0);
  CompararComImagem(FPasta, D.ArquivoPDF(), "evento-cce.png");
  CompararComTexto(D.ArquivoPDF(), "evento-cce.txt");

  // Without its note loaded, the event prints alone: no note data is carried from earlier jobs.
  C->NotasFiscais().Clear();
  // The event is still in the component, but the note is gone. The issuer's name must vanish with
  // it while the correction text stays.
  D.ImprimirEVENTOPDF();
  t = Texto(D.ArquivoPDF());
  EXPECT_EQ(t.find("UNIMAKE"), std::string::npos);
  EXPECT_NE(t.find("AVENIDA DUARTINA"), std::string::npos);
  (void)n;

  auto& inut = C->InutNFe();
  // The digits repeat the fields filled in below: state 41, year 17, the issuer's CNPJ, model 55,
  // series 001 and the range from 10 to 20 in nine digits each.
  inut.ID = "ID41170611747300015055001000000010000000020";
  auto& r = inut.RetInutNFe;
  r.Id = inut.ID;
  r.CNPJ = "06117473000150";
  // Printed as the state's abbreviation, so code 41 is expected as "PR".
  r.cUF = 41;
  r.ano = 17;
  r.Modelo = 55;
  r.Serie = 1;
  r.nNFIni = 10;
  r.nNFFin = 20;
  r.xJust = "Numeração pulada por falha no sistema";
  r.cStat = 102;
  r.xMotivo = "Inutilização de número homologado";
  r.nProt = "141170000500000";
  r.tpAmb = TZUReTipoAmbiente::taHomologacao;
  r.dhRecbto = EncodeDateTime(2017, 7, 14, 9, 0, 0);
  D.ImprimirINUTILIZACAOPDF();
  EXPECT_EQ(D.ArquivoPDF(), FPasta.Path("pdf") + "/41170611747300015055001000000010000000020-procInutNFe.pdf");
  EmOrdem(Texto(D.ArquivoPDF()), {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-e", "06.117.473/0001-50", "PR", "17", "55", "1",
                                  "10", "20", "Numeração pulada por falha no sistema", "HOMOLOGAÇÃO - SEM VALOR FISCAL",
                                  "141170000500000", "14/07/2017 09:00:00", "102"});
  CompararComTexto(D.ArquivoPDF(), "inutilizacao-nfe.txt");
}

TEST_F(DANFeImpressaoTest, LandscapeAndSimplifiedLayoutsCarryTheKeyAndItsBarCode) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  struct {
    const char* Modelo;
    // The landscape sheet has both sides fixed, as A4 in points. The simplified one has only its
    // width, 283 points or about 100 mm, and its height is left open.
    const char* Pagina;  // pdfinfo's page size
    const char* Texto;
    const char* Golden;
  } casos[] = {{"DANFePaisagem.xml", "Page size:       842 x 595", "DANFE", "danfe-paisagem.txt"},
               {"DANFeSimplificado.xml", "Page size:       283 x", "DANFE SIMPLIFICADO", "danfe-simplificado.txt"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Modelo);
    D.SetFastFile(ModeloDoPrograma(c.Modelo));
    D.ImprimirDANFEPDF(&n);
    // Checks the real size of the page in the file, which the extracted text cannot show.
    EXPECT_NE(Executar("pdfinfo '" + D.ArquivoPDF() + "'").find(c.Pagina), std::string::npos);
    std::string t = Texto(D.ArquivoPDF());
    EmOrdem(t, {c.Texto, "4117 0706 1174 7300 0150 5500 1000 0463 2016 1275 6527", "84,90"});
    CompararComTexto(D.ArquivoPDF(), c.Golden);
    EXPECT_NE(t.find("SEM VALOR FISCAL"), std::string::npos);
    EXPECT_NE(Simbolos(FPasta, D.ArquivoPDF()).find("CODE-128:" + kChaveHom + "\n"), std::string::npos);
  }
}

// The receipt stub above the header or at the foot of the sheet, on both page layouts: its texts
// together, once, on the side the position names, and the body of the DANFE between them as ever.
TEST_F(DANFeImpressaoTest, ReceiptStubStandsWhereItsPositionPutsIt) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  const std::string recebemos = "RECEBEMOS DE UNIMAKE SOLUCOES CORPORATIVAS LTDA";
  const std::string assinatura = "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR";
  struct {
    const char* Modelo;
    TPosRecibo Posicao;
  } casos[] = {{"DANFeRetrato.xml", TPosRecibo::prCabecalho},
               {"DANFeRetrato.xml", TPosRecibo::prRodape},
               {"DANFePaisagem.xml", TPosRecibo::prCabecalho},
               {"DANFePaisagem.xml", TPosRecibo::prRodape}};
  // Template and position are both set on every pass, because the print-out keeps what the
  // previous case left.
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Modelo) + " " + std::to_string(static_cast<int>(c.Posicao)));
    D.SetFastFile(ModeloDoPrograma(c.Modelo));
    D.PosCanhoto = c.Posicao;
    D.ImprimirDANFEPDF(&n);
    EXPECT_EQ(Paginas(D.ArquivoPDF()), 1);
    std::string t = Texto(D.ArquivoPDF());
    for (const std::string& s : {recebemos, assinatura, std::string("DATA DE RECEBIMENTO")}) {
      auto i = t.find(s);
      // Stops the test when a text is missing, since the cuts and searches below start from where
      // these texts were found.
      ASSERT_NE(i, std::string::npos) << s;
      EXPECT_EQ(t.find(s, i + 1), std::string::npos) << s << " more than once";
    }
    // The order is checked pair by pair. The first and last entries also serve as the borders at
    // which the stub is cut out of the text.
    const std::vector<std::string> corpo = {"IDENTIFICAÇÃO DO EMITENTE", "DANFE", "DESTINATÁRIO / REMETENTE",
                                            "CÁLCULO DO IMPOSTO", "DADOS DOS PRODUTOS / SERVIÇOS",
                                            "DADOS ADICIONAIS", "Impresso por"};
    for (std::size_t k = 1; k < corpo.size(); ++k)
      EXPECT_LT(t.find(corpo[k - 1]), t.find(corpo[k])) << corpo[k - 1] << " before " << corpo[k];
    // The stub is what lies above the header, or below the footer's line.
    std::string canhoto = c.Posicao == TPosRecibo::prCabecalho
                              ? t.substr(0, t.find(corpo.front()))
                              : t.substr(t.find('\n', t.find(corpo.back())));
    EmOrdem(canhoto, {recebemos, "DATA DE RECEBIMENTO", assinatura, "SÉRIE 1"});
    // Looked for without an order, as the place of these two within the stub is left open.
    for (const char* s : {"NF-e", "Nº 000.046.320"}) EXPECT_NE(canhoto.find(s), std::string::npos) << s;
    if (c.Posicao == TPosRecibo::prRodape) {  // nothing below it: it is torn off at the sheet's edge
      const std::string serie = "SÉRIE 1";
      // Skips blanks, line breaks and form feeds after the stub's last text, the series that
      // follows the signature field. Finding nothing else means that the stub closes the sheet.
      EXPECT_EQ(t.find_first_not_of(" \n\f", t.find(serie, t.find(assinatura)) + serie.size()), std::string::npos)
          << canhoto;
    }
  }
  // Several notes in one job lay out one template: each page still holds one stub.
  Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  // The loop ended with the landscape template, so portrait is set again. The stub stays at the
  // foot, as the last case left it.
  D.SetFastFile(ModeloDoPrograma("DANFeRetrato.xml"));
  D.FIndexImpressaoIndividual = 0;
  ASSERT_TRUE(D.DataModule().PrepareReport());
  ASSERT_EQ(D.DataModule().Relatorio().TotalPaginas(), 2);
  for (int p = 0; p < 2; ++p) {
    auto textos = D.DataModule().Relatorio().TextosDaPagina(p);
    // Counts texts by their beginning, because the name of the issuer is followed by more words in
    // the same field.
    auto stub = [&](const std::string& x) { return StartsStr(recebemos, x); };
    EXPECT_EQ(std::count_if(textos.begin(), textos.end(), stub), 1) << p;
  }
}

TEST_F(DANFeImpressaoTest, LoadersFillTheDataSetsAfterTheNoteAndTheOwner) {
  // Both samples are loaded once and serve as patterns; every case below works on a copy.
  TNFe& base = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  TNFe& nfce = Carregar("fixtures/outside/nfce400-combustivel-procNFe.xml");
  TRAVuZEvDANFCEFR dc;
  dc.SetRAVuZEv(C.get());
  D.SetRAVuZEv(C.get());
  // Reads a field from either kind of print-out, since both data modules share the class taken
  // here. A row past the end gives a marker, which the cases use to expect an empty data set.
  auto campo = [](TRAVuZEvFRClass& m, const std::string& conjunto, const std::string& nome, std::size_t linha = 0) {
    auto& c = m.Conjunto(conjunto);
    if (linha >= c.Linhas()) return std::string("<sem linha>");
    int i = c.IndiceCampo(nome);
    return TextoPadraoValor(c.Valor(linha, i), c.Campos()[static_cast<std::size_t>(i)].Tipo);
  };
  struct Caso {
    const char* Nome;
    bool Nfce;
    // Nota alters the note and Dono the print-out. Both may be null, which leaves that side
    // unchanged, and Nfce chooses the sample and the print-out that are used.
    std::function<void(TNFe&)> Nota;
    std::function<void(TRAVuZEvDANFEFR&, TRAVuZEvDANFCEFR&)> Dono;
    const char* Conjunto;
    const char* Campo;
    std::string Esperado;
    std::size_t Linha = 0;
  } casos[] = {
      {"consumer not identified", true, [](TNFe& n) { n.Dest.CNPJCPF.clear(); n.Dest.EnderDest = {}; }, nullptr,
       "Destinatario", "Consumidor", "CONSUMIDOR NÃO IDENTIFICADO"},
      {"consumer CPF", true, [](TNFe& n) { n.Dest.CNPJCPF = "90483926086"; n.Dest.xNome = "ANA"; n.Dest.EnderDest = {}; },
       nullptr, "Destinatario", "Consumidor", "CONSUMIDOR CPF: 904.839.260-86 ANA"},
      {"no items without the switch", true, nullptr, [](auto&, auto& d) { d.ImprimeItens = false; }, "DadosProdutos",
       "CProd", "<sem linha>"},
      {"change of the print-out", true, [](TNFe& n) { n.pag.vTroco = Currency(); },
       [](auto&, auto& d) { d.vTroco = Currency::FromString("5"); }, "CalculoImposto", "vTroco", "5"},
      {"municipality", false, [](TNFe& n) { n.Emit.EnderEmit.xMun = "São João d'Aliança"; }, nullptr, "Emitente", "XMun",
       "SAO JOAO D'ALIANCA"},
      {"two units", false, [](TNFe& n) { n.Det.Items(0)->Prod.uCom = "CX"; n.Det.Items(0)->Prod.uTrib = "UN"; },
       [](auto& d, auto&) { d.ImprimeValor = TImprimirUnidQtdeValor::iuComercialETributavel; }, "DadosProdutos",
       "Unidade", "CX\r\nUN"},
      {"4.00 without invoice", false, nullptr, nullptr, "Fatura", "Pagamento", "<sem linha>"},
      {"3.10 instalments", false, [](TNFe& n) { n.infNFe.Versao = 3.1; n.Ide.indPag = nfe::TdfeIndicadorPagamento::ipPrazo; },
       nullptr, "Fatura", "Pagamento", "PAGAMENTO A PRAZO"},
      {"no delivery place", false, nullptr, nullptr, "LocalEntrega", "XLgr", "<sem linha>"},
      {"no additional text", false, [](TNFe& n) { n.InfAdic = {}; }, nullptr, "InformacoesAdicionais", "LinhasOBS", "0"},
      {"payments in the additional text", false, nullptr,
       [](auto& d, auto&) { d.ExibeCampoDePagamento = TdfeInformacoesDePagamento::eipAdicionais; }, "Pagamento", "tPag",
       "<sem linha>"},
      {"payment block", false, nullptr,
       [](auto& d, auto&) { d.ExibeCampoDePagamento = TdfeInformacoesDePagamento::eipQuadro; }, "Pagamento", "tPag",
       "Dinheiro"},
      // The registrations in their state's layout, the substitute's in the destination's.
      {"issuer registration", false, nullptr, nullptr, "Emitente", "IE", "903.20003-01"},
      {"recipient registration", false, nullptr, nullptr, "Destinatario", "IE", "260.205.835.115"},
      {"substitute registration", false, [](TNFe& n) { n.Emit.IEST = "0623079040081"; n.Dest.EnderDest.UF = "MG"; },
       nullptr, "Emitente", "IEST", "062.307.904/0081"},
      {"exempt recipient", false, [](TNFe& n) { n.Dest.IE = "ISENTO"; }, nullptr, "Destinatario", "IE", "ISENTO"},
      {"carrier registration", false,
       [](TNFe& n) {
         // Fourteen digits in the layout of the carrier's state, so they are grouped as 2, 1, 3, 7
         // and 1.
         n.Transp.Transporta.IE = "18100100000049";
         n.Transp.Transporta.UF = "PE";
       },
       nullptr, "Transportador", "IE", "18.1.001.0000004-9"},
      {"the stub summary is cut to its field", false, nullptr,
       [](auto& d, auto&) { d.TextoResumoCanhoto = std::string(201, 'r'); }, "Parametros", "ResumoCanhoto",
       std::string(200, 'r')},
      {"a product's description is cut to its field between characters", false,
       [](TNFe& n) { n.Det.Items(0)->Prod.xProd = std::string(119, 'x') + "çã"; }, nullptr, "DadosProdutos", "XProd",
       std::string(119, 'x') + "ç"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe n = c.Nfce ? nfce : base;
    // New print-outs for every case, so a setting made by one Dono cannot influence the next case.
    TRAVuZEvDANFEFR d;
    TRAVuZEvDANFCEFR dn;
    // Note and settings are changed before the loading, because the data sets are filled once from
    // what is there at that moment.
    if (c.Nota) c.Nota(n);
    if (c.Dono) c.Dono(d, dn);
    TRAVuZEvFRClass& m = c.Nfce ? dn.DataModule() : d.DataModule();
    m.SetNFe(&n);
    m.CarregaDadosNFe();
    EXPECT_EQ(campo(m, c.Conjunto, c.Campo, c.Linha), c.Esperado);
  }
  // A change the note lacks, given by the print-out: one more payment row, and the total paid.
  TNFe n = nfce;
  // The note's own change is emptied so that the 5 given by the print-out has to be used.
  n.pag.vTroco = Currency();
  dc.vTroco = Currency::FromString("5");
  dc.DataModule().SetNFe(&n);
  dc.DataModule().CarregaDadosNFe();
  auto& pag = dc.DataModule().Conjunto("Pagamento");
  ASSERT_GE(pag.Linhas(), 1u);
  EXPECT_EQ(campo(dc.DataModule(), "Pagamento", "tPag", pag.Linhas() - 1), "Troco R$");
  EXPECT_EQ(campo(dc.DataModule(), "CalculoImposto", "vTotPago"), "405");  // 400 + 5

  // The event key gives the note's model, series, number and month.
  auto* ev = C->EventoNFe().Evento.New();
  // Read by position: 35 is the state, 2401 the year and month, then the CNPJ, model 55, series
  // 001 and number 000001234. Model, series, number and month make up the text expected below.
  ev->InfEvento.chNFe = "35240111111111000111550010000012341000012345";
  ev->InfEvento.tpEvento = TZUReTipoEvento::teAtorInteressadoNFe;
  // For this type of event the people given access are listed in the field xJust, a CPF with its
  // label in front.
  ev->InfEvento.detEvento.autXML.New()->CNPJCPF = "90483926086";
  D.FIndexImpressaoEventosIndividual = 1;
  D.DataModule().SetEvento(&C->EventoNFe());
  D.DataModule().CarregaDadosEventos();
  auto& m = D.DataModule();
  EXPECT_EQ(campo(m, "Eventos", "Modelo") + "|" + campo(m, "Eventos", "Serie") + "|" + campo(m, "Eventos", "Numero") +
                "|" + campo(m, "Eventos", "MesAno"),
            "55|001|000001234|01/24");
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the CPF.
  EXPECT_EQ(campo(m, "Eventos", "xJust").rfind("CPF: 90483926086", 0), 0u);
}

TEST_F(DANFeImpressaoTest, TwentyDataSetsWithTheirFieldsAndEventsOnlyOnceLoaded) {
  auto& m = D.DataModule();
  for (const char* nome : kConjuntosDANFE) EXPECT_NE(m.Dados().Localizar(nome), nullptr) << nome;
  struct {
    const char* Conjunto;
    // A count of 0 marks the two data sets whose fields are defined only when their own loader
    // runs. The checks further down then expect 21 and 16.
    std::size_t Campos;
  } contagens[] = {{"Identificacao", 26}, {"Emitente", 20},      {"Destinatario", 15}, {"DadosProdutos", 45},
                   {"Parametros", 37},    {"Duplicatas", 4},     {"CalculoImposto", 25}, {"Transportador", 7},
                   {"Veiculo", 3},        {"Volumes", 6},        {"Eventos", 0},       {"ISSQN", 5},
                   {"Fatura", 6},         {"LocalRetirada", 14}, {"LocalEntrega", 14}, {"InformacoesAdicionais", 3},
                   {"Pagamento", 6},      {"Inutilizacao", 0},    {"TotalIBSCBS", 4},   {"TotalMonofasico", 4}};
  for (const auto& c : contagens) EXPECT_EQ(m.Conjunto(c.Conjunto).Campos().size(), c.Campos) << c.Conjunto;
  // IndiceCampo gives a position of zero or more for a known field. These two names are used as
  // they stand by templates, including the trailing underscore.
  EXPECT_GE(m.Conjunto("Identificacao").IndiceCampo("mod_"), 0);
  EXPECT_GE(m.Conjunto("Parametros").IndiceCampo("DESCR_CST"), 0);
  // Neither an event nor an invalidation has been filled in here: the loaders must set up the
  // fields all the same.
  m.CarregaDadosEventos();
  EXPECT_EQ(m.Conjunto("Eventos").Campos().size(), 21u);
  m.CarregaDadosInutilizacao();
  EXPECT_EQ(m.Conjunto("Inutilizacao").Campos().size(), 16u);
  // The data module needs its print-out, so building one on a null pointer must raise an error.
  EXPECT_THROW(TRAVuZEvFRClass(nullptr), nfe::ERAVuZEvException);
}

TEST_F(DANFeImpressaoTest, ParametersMarkHomologationCancellationProtocolAndContingency) {
  TNFe& base = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  struct Caso {
    const char* Nome;
    std::function<void(TNFe&, TRAVuZEvDANFEFR&)> Preparar;
    const char* Campo;
    // In Mensagem0 the marks are separated by CR LF and the group is closed by LF CR, in that
    // reversed order. The watermark follows the closing pair, so "SEM VALOR FISCAL", LF CR and
    // "CÓPIA" make up the second case.
    std::string Esperado;
  } casos[] = {
      {"homologation and cancelled", [](TNFe& n, auto&) { n.procNFe.cStat = 135; }, "Mensagem0",
       "SEM VALOR FISCAL\r\nNFE CANCELADA\n\r"},
      {"watermark follows the marks", [](TNFe&, auto& d) { d.MarcaDaguaMSG = "CÓPIA"; }, "Mensagem0",
       "SEM VALOR FISCAL\n\rCÓPIA"},
      {"every mark kept whole", [](TNFe& n, auto&) {
         n.procNFe.cStat = 110; n.procNFe.nProt.clear(); n.Ide.tpImp = TZUReTipoImpressao::tiSimplificado; },
       "Mensagem0",
       "SEM VALOR FISCAL\r\nNFe DENEGADA pelo Fisco\r\nSem Autorização de Uso da SEFAZ\r\nEMISSÃO NORMAL\n\r"},
      {"no protocol", [](TNFe& n, auto&) { n.procNFe.nProt.clear(); }, "Contingencia_Valor",
       "NFe sem Autorização de Uso da SEFAZ"},
      {"authorised", nullptr, "Contingencia_Valor", "141170000487910 " + FormatDateTime("dd/mm/yyyy hh:nn:ss", base.procNFe.dhRecbto)},
      {"given protocol with date", [](TNFe&, auto& d) { d.Protocolo = "1352 - 01/02/2024 10:11:12"; }, "dhRecbto",
       "01/02/2024 10:11:12"},
      {"given protocol alone", [](TNFe&, auto& d) { d.Protocolo = "1352"; }, "nProt", "1352"},
      {"cancelled label", [](TNFe&, auto& d) { d.Cancelada = true; }, "Contingencia_Descricao",
       "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO"},
      {"FS-DA: contingency key", [](TNFe& n, auto&) { n.Ide.tpEmis = TZUReTipoEmissao::teFSDA; },
       "Contingencia_Descricao", "DADOS DA NF-E"},
      {"FS-DA: no consultation", [](TNFe& n, auto&) { n.Ide.tpEmis = TZUReTipoEmissao::teFSDA; },
       "ConsultaAutenticidade", ""},
      {"stub summary", nullptr, "ResumoCanhoto", "Emissão: " + FormatDateTime("dd/mm/yyyy", base.Ide.dEmi) +
                                                    "  Dest/Reme: " + base.Dest.xNome + "  Valor Total: " +
                                                    FormatarNumeroBR(base.Total.ICMSTot.vNF.ToDouble())},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe n = base;
    // These cases share one print-out, so its three settings are cleared before each of them.
    // Otherwise a protocol or watermark would stay on for the cases that follow.
    D.Protocolo.clear();
    D.Cancelada = false;
    D.MarcaDaguaMSG.clear();
    if (c.Preparar) c.Preparar(n, D);
    // Runs after Preparar, because the parameters are worked out from the note and the settings
    // during the loading.
    CarregarDados(n);
    EXPECT_EQ(Campo("Parametros", c.Campo), c.Esperado);
  }
}

}  // namespace
}  // namespace tarvo::teste

namespace tarvo::teste {
namespace {

// A note of the reform: its first item with IBS/CBS (reduced CBS rate) and the selective tax,
// the totals and, when asked, the single-phase totals.
void ComTributosDaReforma(TNFe& n, bool monofasico) {
  // Works on the first item, so the note must have at least one. The caller's note is changed in
  // place, which is why the tests pass a copy.
  auto& imp = n.Det.Items(0)->Imposto;
  imp.IBSCBS.CST = TCSTIBSCBS::cst200;
  imp.IBSCBS.cClassTrib = "200032";
  auto& g = imp.IBSCBS.gIBSCBS;
  g.vBC = 84.9;
  // The rate is a percentage: 0.1% of 84.90 is 0.0849, rounded to 0.08. No share for the
  // municipality is filled in, so the page shows 0,00 there.
  g.gIBSUF.pIBSUF = 0.1;
  g.gIBSUF.vIBSUF = 0.08;
  g.gCBS.pCBS = 0.9;
  // A reduction of 60% leaves 0.9 * 0.4 = 0.36% as the effective rate, and 0.36% of 84.90 is
  // 0.306, rounded to 0.31. The page must show the effective rate.
  g.gCBS.gRed = {60, 0.36};
  g.gCBS.vCBS = 0.31;
  imp.ISel.CSTIS = nfe::TCSTIS::cstis000;
  imp.ISel.vBCIS = 84.9;
  imp.ISel.pIS = 2.5;
  // 2.5% of 84.90 is 2.1225, rounded to 2.12.
  imp.ISel.vIS = 2.12;
  auto& t = n.Total.IBSCBSTot;
  // The totals are set by hand with the same values as the item; nothing here adds them up.
  t.vBCIBSCBS = 84.9;
  t.gIBS.gIBSUFTot.vIBSUF = 0.08;
  t.gIBS.vIBS = 0.08;
  t.gCBS.vCBS = 0.31;
  n.Total.ISTot.vIS = 2.12;
  // The first four values are printed as IBS, CBS, IBS withheld and CBS withheld: 1,25, 11,50,
  // 0,40 and 3,60.
  if (monofasico) t.gMono = {1.25, 11.5, 0.4, 3.6, 0, 0};
}

// NT 2026.010's fields: the block "TOTAL IBS/CBS/IS" after the ICMS totals (the single-phase
// line only for a note with its group), the issuer's CRT and each item's classification,
// base, rates (the effective one where reduced) and values; an older note prints none of them.
TEST_F(DANFeImpressaoTest, ReformaNoDANFeSoQuandoANotaATraz) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  // The unchanged sample is printed first and must show none of the new texts, neither the block
  // nor the item's line nor the CRT.
  D.ImprimirDANFEPDF(&n);
  std::string t = Texto(D.ArquivoPDF());
  EXPECT_EQ(t.find("TOTAL IBS/CBS/IS"), std::string::npos);
  EXPECT_EQ(t.find("cClassTrib"), std::string::npos);
  EXPECT_EQ(t.find("CRT:"), std::string::npos);

  for (const char* modelo : {"DANFeRetrato.xml", "DANFePaisagem.xml"}) {
    SCOPED_TRACE(modelo);
    D.SetFastFile(ModeloDoPrograma(modelo));
    // Copies keep the sample as it was, so the second template starts from the same note.
    TNFe sem = n;
    ComTributosDaReforma(sem, false);
    D.ImprimirDANFEPDF(&sem);
    t = Texto(D.ArquivoPDF());
    EmOrdem(t, {"CRT: 1 - Simples Nacional", "CÁLCULO DO IMPOSTO", "TOTAL IBS/CBS/IS", "VALOR DA CBS",
                "VALOR DO IBS UF", "VALOR DO IBS MUNICÍPIO", "VALOR DO IS", "0,31", "0,08", "0,00", "2,12",
                // The item's line wraps in its column.
                "DADOS DOS PRODUTOS / SERVIÇOS", "cClassTrib 200032", "BC IBS/CBS 84,90", "IBS UF", "0,10% 0,08",
                "IBS Mun", "0,00% 0,00", "CBS 0,36%", "0,31", "BC IS 84,90", "2,50%", "2,12"});
    // The stem without its last letter covers both "MONOFÁSICO" and "MONOFÁSICA".
    EXPECT_EQ(t.find("MONOFÁSIC"), std::string::npos);

    TNFe com = n;
    ComTributosDaReforma(com, true);
    D.ImprimirDANFEPDF(&com);
    t = Texto(D.ArquivoPDF());
    EmOrdem(t, {"TOTAL IBS/CBS/IS", "VALOR DO IS", "2,12", "IBS MONOFÁSICO", "CBS MONOFÁSICA",
                "IBS MONOFÁSICO RETENÇÃO", "CBS MONOFÁSICA RETENÇÃO", "1,25", "11,50", "0,40", "3,60"});
  }
}

// A retail note the ERP marks tpImp 6 prints as the simplified DANFE "Tipo 2", with the
// reform's totals; the simplified DANFE of the setting keeps its title.
TEST_F(DANFeImpressaoTest, SimplificadoTipo2ComTotaisDaReforma) {
  TNFe& n = Carregar("fixtures/outside/nfe400-hom-procNFe.xml");
  D.SetFastFile(ModeloDoPrograma("DANFeSimplificado.xml"));
  TNFe tipo2 = n;
  // The type comes from the note, while the template is the same simplified one in both prints of
  // this test.
  tipo2.Ide.tpImp = TZUReTipoImpressao::tiSimplificadoTipo2;
  ComTributosDaReforma(tipo2, false);
  D.ImprimirDANFEPDF(&tipo2);
  std::string t = Texto(D.ArquivoPDF());
  EmOrdem(t, {"DANFE SIMPLIFICADO TIPO 2", "TOTAL IBS/CBS/IS", "CBS R$", "0,31", "IBS UF R$", "0,08",
              "IBS MUNICÍPIO R$", "0,00", "IS R$", "2,12"});
  // The original note through the same print-out: neither the title of type 2 nor the totals may
  // be carried over from the print before.
  D.ImprimirDANFEPDF(&n);
  t = Texto(D.ArquivoPDF());
  EXPECT_NE(t.find("DANFE SIMPLIFICADO"), std::string::npos);
  EXPECT_EQ(t.find("TIPO 2"), std::string::npos);
  EXPECT_EQ(t.find("TOTAL IBS/CBS/IS"), std::string::npos);
}

}  // namespace
}  // namespace tarvo::teste

namespace tarvo::teste {

namespace {

// The DANFC-e prints the reform's totals after the payments, the single-phase ones only with
// their group; the roll's older note prints neither.
TEST_F(DANFeImpressaoTest, DANFCeComTotaisDaReforma) {
  TRAVuZEvDANFCEFR d;
  d.SetRAVuZEv(C.get());
  d.SetFastFile(ModeloDoPrograma("DANFCe.xml"));
  d.SetPathPDF(FPasta.Path("pdf"));
  TNFe& n = Carregar("fixtures/outside/nfce400-combustivel-procNFe.xml");
  // Printed before the totals are added, to show that the block comes from the note and is no
  // fixed part of the roll.
  d.ImprimirDANFEPDF(&n);
  EXPECT_EQ(Texto(d.ArquivoPDF()).find("TOTAL IBS/CBS/IS"), std::string::npos);
  TNFe com = n;
  ComTributosDaReforma(com, true);
  d.ImprimirDANFEPDF(&com);
  // The order places the block between the payments and the line with the total of taxes.
  EmOrdem(Texto(d.ArquivoPDF()), {"VALOR A PAGAR R$", "FORMA DE PAGAMENTO", "TOTAL IBS/CBS/IS", "CBS R$", "0,31",
                                  "IBS UF R$", "0,08", "IBS MUNICÍPIO R$", "IS R$", "2,12", "IBS MONOFÁSICO R$", "1,25",
                                  "CBS MONOFÁSICA RETENÇÃO R$", "3,60", "Tributos Totais Incidentes"});
}

}  // namespace
}  // namespace tarvo::teste
