/*
 * Pins the Brazilian text of numbers, money and taxpayer numbers, and the decimals, folder and
 * file name rules of the report base class. Number formatting is checked from tables of value,
 * mask and text; money is then compared with that general formatter over a wide range of raw
 * values. The report tests set values on one object step by step, so an expectation often rests on
 * the calls above it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dfe/base/Currency.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/base/ZUReDFeReport.h"

using namespace tarvo::printouts;

namespace {

// A comma in the mask turns on thousands dots, 0 forces a digit and # drops a zero: 12.5 under
// 0.## gives 12,5 and 0.5 under #.00 gives ,50. Halves round away from zero on the decimal value,
// so 1.005 gives 1,01, and a result of zero loses its minus sign.
TEST(TextoNumeroTest, BrazilianNumberTextFollowsTheMask) {
  struct Caso {
    double Valor;
    const char* Mascara;
    const char* Esperado;
  } casos[] = {
      {1234.5, ",0.00", "1.234,50"},       {1234.5, "", "1.234,50"},         {0, ",0.00", "0,00"},
      {-1234567.891, ",0.00", "-1.234.567,89"}, {1.005, ",0.00", "1,01"},  {2.675, "0.00", "2,68"},
      {-0.004, ",0.00", "0,00"},           {1234.4, "0", "1234"},            {999.995, ",0.00", "1.000,00"},
      {2.5, ",0.0000", "2,5000"},          {12.5, "0.##", "12,5"},           {12, "#.##", "12"},
      {0.5, "#.00", ",50"},                {1234567, ",0", "1.234.567"},     {3, "0.##########", "3"},
      // Whole ten-thousandths (a document's amounts) and the values on either side of them.
      {0.125, ",0.00", "0,13"},            {1234.56785, ",0.0000", "1.234,5679"},
      {123456789.1234, ",0.0000", "123.456.789,1234"},                        {-2.675, "0.00", "-2,68"},
      {99999999999.9999, ",0.00", "100.000.000.000,00"}, {1e11 + 0.5, ",0.00", "100.000.000.000,50"},
      {1.23456, ",0.00", "1,23"},          {0.0049999, ",0.00", "0,00"},     {0.0001, "0.####", "0,0001"},
      {0.00005, "0.0000", "0,0001"},       {0.00005, "0.00000", "0,00005"},  {-0.00005, ",0.00", "0,00"},
      {1e20, ",0", "100.000.000.000.000.000.000"},
  };
  for (const auto& c : casos) {
    // The trace shows six decimals, so 0.0049999 appears as 0.005000.
    SCOPED_TRACE(std::to_string(c.Valor) + " " + c.Mascara);
    EXPECT_EQ(FormatarNumeroBR(c.Valor, c.Mascara), c.Esperado);
  }
  // The length picks the layout: 14 characters, letters included, or 11; the three-character text
  // comes back unchanged.
  EXPECT_EQ(FormatarCNPJouCPF("06929383000163"), "06.929.383/0001-63");
  EXPECT_EQ(FormatarCNPJouCPF("12ABC34501DE35"), "12.ABC.345/01DE-35");
  EXPECT_EQ(FormatarCNPJouCPF("12345678909"), "123.456.789-09");
  EXPECT_EQ(FormatarCNPJouCPF("123"), "123");
}

// Money is written from its ten-thousandths as the general mask writes its double: on both
// sides of every rounding edge, of every thousands group and of the sign, and past 15 digits.
TEST(TextoNumeroTest, MoneyTextIsTheMasksWhateverTheValue) {
  std::vector<std::int64_t> brutos = {0, 1, 49, 50, 51, 99, 100, 149, 150, 9949, 9950, 9999, 10000, 99'9950,
                                      999'9949, 999'9950, 1234'5678, 12'3456'7890, 999'999'9950,
                                      99'999'999'999'9949, 99'999'999'999'9950, 999'999'999'999'9999,
                                      1'000'000'000'000'0000, 9'223'372'036'854'775'807};
  // The bound keeps the last b * 7 + 3 below about 7e18, inside the 64-bit range.
  for (std::int64_t b = 1; b < 1'000'000'000'000'000'000; b = b * 7 + 3) brutos.push_back(b);
  // Loops over a copy, because push_back on the vector being walked could invalidate its
  // iterators.
  for (std::int64_t b : std::vector<std::int64_t>(brutos)) brutos.push_back(-b);
  brutos.push_back(INT64_MIN + 1);
  for (std::int64_t b : brutos) {
    const tarvo::Currency c = tarvo::Currency::FromRaw(b);
    EXPECT_EQ(FormatarDinheiro(c), FormatarNumeroBR(c.ToDouble(), ",0.00")) << b;
  }
  // Fixed texts catch an error that both formatters share.
  EXPECT_EQ(FormatarDinheiro(tarvo::Currency::FromRaw(-12345'6789)), "-12.345,68");
  EXPECT_EQ(FormatarDinheiro(tarvo::Currency::FromRaw(-49)), "0,00");
  EXPECT_EQ(FormatarDinheiro(tarvo::Currency::FromRaw(999'9950)), "1.000,00");
}

TEST(ZUReDFeReportTest, DecimalsAreClampedAndFormattersUseThem) {
  TZUReDFeReport r;
  auto& cd = r.CasasDecimais();
  struct Limite {
    // Member pointers let one loop drive three setter and getter pairs.
    void (TCasasDecimais::*Definir)(int);
    int (TCasasDecimais::*Ler)() const;
    int Valor, Guardado;
  } limites[] = {
      {&TCasasDecimais::SetqCom, &TCasasDecimais::qCom, 7, 4},      {&TCasasDecimais::SetqCom, &TCasasDecimais::qCom, -1, 0},
      {&TCasasDecimais::SetqCom, &TCasasDecimais::qCom, 3, 3},      {&TCasasDecimais::SetvUnCom, &TCasasDecimais::vUnCom, 12, 10},
      {&TCasasDecimais::SetvUnCom, &TCasasDecimais::vUnCom, 0, 0},  {&TCasasDecimais::SetvUnCom, &TCasasDecimais::vUnCom, 9, 9},
      {&TCasasDecimais::SetAliquota, &TCasasDecimais::Aliquota, 5, 4}, {&TCasasDecimais::SetAliquota, &TCasasDecimais::Aliquota, -2, 0},
  };
  for (const auto& l : limites) {
    SCOPED_TRACE(l.Valor);
    (cd.*l.Definir)(l.Valor);
    EXPECT_EQ((cd.*l.Ler)(), l.Guardado);
  }

  cd.SetqCom(2);
  // With false, a whole quantity drops its decimals; with true it keeps them.
  EXPECT_EQ(r.FormatarQuantidade(3, false), "3");
  EXPECT_EQ(r.FormatarQuantidade(3, true), "3,00");
  cd.SetqCom(3);
  EXPECT_EQ(r.FormatarQuantidade(1234.5, false), "1.234,500");
  // With no decimals the thousands dot goes too: 1234, not 1.234.
  cd.SetqCom(0);
  EXPECT_EQ(r.FormatarQuantidade(1234.4, true), "1234");
  cd.SetvUnCom(3);
  EXPECT_EQ(r.FormatarValorUnitario(2.5), "2,500");
  EXPECT_EQ(r.FormatarAliquota(18), "18");  // Aliquota was left at 0
  cd.SetAliquota(2);
  EXPECT_EQ(r.FormatarAliquota(18), "18,00");
  // In mask mode quantity and unit value ignore their decimal counts, while the rate still uses
  // its 2.
  cd.SetFormato(TDetFormato::tdetMascara);
  cd.SetMaskvUnCom(",0.0000");
  cd.SetMaskqCom("0.0");
  EXPECT_EQ(r.FormatarValorUnitario(2.5), "2,5000");
  EXPECT_EQ(r.FormatarQuantidade(1234.25, false), "1234,3");
  EXPECT_EQ(r.FormatarAliquota(7), "7,00");
}

class TComPasta : public TZUReDFeReport {
public:
  int Chamadas = 0;
  // Adds no final slash; PathPDF is expected to supply it.
  std::string PastaPDFDocumento(const std::string& p) override {
    ++Chamadas;
    return p + "06929383000163";
  }
};

TEST(ZUReDFeReportTest, PdfFolderAndDocumentName) {
  TComPasta r;
  EXPECT_EQ(r.PathPDF(), PastaDoPrograma() + "pdf/");
  // A path ending in a file name is split into folder and document name; one without an extension
  // is all folder.
  r.SetPathPDF("/srv/Notas/danfe.pdf");
  EXPECT_EQ(r.PathPDF(), "/srv/Notas/");
  EXPECT_EQ(r.NomeDocumento(), "danfe.pdf");
  r.SetPathPDF("  /srv/Outra  ");
  EXPECT_EQ(r.PathPDF(), "/srv/Outra/");
  r.SetPathPDF("   ");
  EXPECT_EQ(r.PathPDF(), "/srv/Outra/");
  // A name with a path moves the folder as well and gains .pdf; an empty name changes nothing.
  r.SetNomeDocumento("/srv/Saida/nota");
  EXPECT_EQ(r.PathPDF(), "/srv/Saida/");
  EXPECT_EQ(r.NomeDocumento(), "nota.pdf");
  r.SetNomeDocumento("");
  EXPECT_EQ(r.NomeDocumento(), "nota.pdf");
  EXPECT_EQ(r.Chamadas, 0);
  r.SetUsaSeparadorPathPDF(true);
  EXPECT_EQ(r.PathPDF(), "/srv/Saida/06929383000163/");
  EXPECT_EQ(r.Chamadas, 1);

  r.SetNumCopias(3);
  // A negative count is ignored, so the 3 stays.
  r.SetNumCopias(-1);
  EXPECT_EQ(r.NumCopias(), 3);
}

}  // namespace
