// The invalidation window: the holes of a series found per model, the checks before the call,
// and the range invalidated at the scripted authority with its NOTAINU row and answer file.
#include "EmitidosTesteBase.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/datamodules/DmNfe.h"
#include "nfe/services/RAVuZEv.h"
#include "ui/emitidos/FrmInutilizar.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

// Drives the invalidation window over notes written straight into NOTA and a scripted authority.
// Buscar types series and interval and clicks the search, and Faixas flattens the ranges found
// into text such as "3-4# 7-8#", where # stands for a range marked for invalidation. RetInut
// builds the authority's answer for the test that lets a request through. The notes must be in the
// database before Buscar runs, and the scripted answer must be set before the click on
// btnInutilizar.
std::string RetInut(int cStat, const std::string& xMotivo, int ini, int fim) {
  std::string r = "<retInutNFe xmlns=\"" + EventoNFeNs() + "\" versao=\"4.00\"><infInut Id=\"ID135240000012345\">"
                  "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL_010</verAplic><cStat>" + std::to_string(cStat) +
                  "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>";
  // Only status 102 carries the range and, further down, the protocol; with another code the
  // answer has neither.
  if (cStat == 102)
    r += "<ano>24</ano><CNPJ>" + std::string(TTestCertificates::IcpCnpj) + "</CNPJ><mod>55</mod><serie>1</serie><nNFIni>" +
         std::to_string(ini) + "</nNFIni><nNFFin>" + std::to_string(fim) + "</nNFFin>";
  r += "<dhRecbto>2024-05-10T14:30:00-03:00</dhRecbto>";
  if (cStat == 102) r += "<nProt>135240000012345</nProt>";
  return r + "</infInut></retInutNFe>";
}

class FrmInutilizarTest : public EmitidosTeste {
protected:
  // Ranges keep the window's order, so a comparison checks order, limits and marks at once; no
  // range gives an empty string.
  static std::string Faixas(const TfInutilizar& w) {
    std::string r;
    for (const auto& f : w.Faixas())
      r += (r.empty() ? "" : " ") + std::to_string(f.NumeroInicial) + "-" + std::to_string(f.NumeroFinal) +
           (f.Marcar ? "#" : "");
    return r;
  }
  static void Buscar(TfInutilizar& w, int serie, int ini, int fim) {
    w.edSerie->setValue(serie);
    w.edNotaIni->setValue(ini);
    w.edNotaFim->setValue(fim);
    w.btnBuscar->click();
  }
};

// Notes 1, 2, 5, 6 and 9 leave the holes 3-4 and 7-8. Notes 3, 7 and 8 each sit inside a hole and
// differ in one property: if the model were ignored, for instance, 3-4 would shrink to 4-4.
TEST_F(FrmInutilizarTest, TheHolesAreCountedPerModelBelowTheHighestUsedNumber) {
  for (int n : {1, 2, 5, 6, 9}) NotaDireta(n, 55, "AUTORIZADA", 25);
  NotaDireta(3, 65, "AUTORIZADA", 25);          // an NFC-e does not fill the NF-e hole
  NotaDireta(7, 55, "AUTORIZADA", 25, "E", 2, 2);  // another series
  NotaDireta(8, 55, "AUTORIZADA", 25, "R");     // received
  // The highest used number counts within the interval asked for. For 4..8 that is 6, so hole 3-4
  // is cut to 4-4 and 7-8 is left out, though 9 is used further on. 10..20 holds no used number
  // and gives nothing, and a start of 0 does not make 0 a hole.
  struct TCaso {
    int ini, fim;
    const char* faixas;
  } casos[] = {{1, 20, "3-4# 7-8#"}, {0, 20, "3-4# 7-8#"}, {4, 8, "4-4#"}, {10, 20, ""}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::to_string(c.ini) + ".." + std::to_string(c.fim));
    TfInutilizar w;
    Buscar(w, 1, c.ini, c.fim);
    EXPECT_EQ(Faixas(w), c.faixas);
    // An empty result leaves the button enabled; a pending note disables it, as the next test
    // shows.
    EXPECT_TRUE(w.btnInutilizar->isEnabled());
    EXPECT_TRUE(respostas.Caixas().empty());
  }
}

TEST_F(FrmInutilizarTest, APendingNoteIsReportedOnceAndBlocksTheInvalidation) {
  NotaDireta(1, 55, "AUTORIZADA", 25);
  // A pending note occupies its number like an authorised one: without it the list would be the
  // single hole 2-5.
  NotaDireta(4, 55, "PENDENTE", 10);
  NotaDireta(6, 55, "AUTORIZADA", 25);
  TfInutilizar w;
  Buscar(w, 1, 1, 9);
  EXPECT_EQ(Faixas(w), "2-3# 5-5#");
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Existem notas pendentes no sistema\rPara executar este "
                                                          "processo\rElimine as pendencias !"});
  EXPECT_FALSE(w.btnInutilizar->isEnabled());
}

TEST_F(FrmInutilizarTest, TheChecksComeBeforeAnyCall) {
  NotaDireta(1, 55, "AUTORIZADA", 25);
  NotaDireta(5, 55, "AUTORIZADA", 25);
  NotaDireta(9, 55, "AUTORIZADA", 25);
  TfInutilizar w;
  Buscar(w, 1, 1, 9);
  ASSERT_EQ(Faixas(w), "2-4# 6-8#");
  w.show();
  for (int linha : {0, 1}) {
    w.grdInu->setCurrentCell(linha, 0);
    // The asterisk toggles the mark of the current row. Ranges arrive marked, so one press on each
    // row clears both, and the later press on row 1 marks 6-8 again.
    QTest::keyClick(w.grdInu, Qt::Key_Asterisk, Qt::NoModifier);
  }
  EXPECT_EQ(Faixas(w), "2-4 6-8");
  // The test has typed no justification yet, so this message shows that the range check runs
  // first.
  w.btnInutilizar->click();
  EXPECT_EQ(respostas.Textos().back(), "Selecione uma faixa numérica");
  w.grdInu->setCurrentCell(1, 0);
  QTest::keyClick(w.grdInu, Qt::Key_Asterisk, Qt::NoModifier);
  // The padding brings the raw text to 17 characters, above the minimum of 15, so only a check on
  // the trimmed text refuses it.
  w.edJustificativa->setText("  NUMERACAO PUL  ");  // 14 after trimming
  w.btnInutilizar->click();
  EXPECT_EQ(respostas.Textos().back(), "A justificativa deve conter de 15 a 255 caracteres");
  // Exactly 15 characters: the lower limit itself is accepted and the confirmation is reached.
  w.edJustificativa->setText("NUMERACAO PULOU");
  respostas.Limpar();
  w.btnInutilizar->click();  // answered No
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_EQ(respostas.Caixas()[0].Titulo, "ATENÇÃO");
  EXPECT_EQ(Servidor().RequestCount(), 0u);
  EXPECT_TRUE(w.btnInutilizar->isEnabled());
  Retrato(w, "inutilizar");
}

TEST_F(FrmInutilizarTest, TheMarkedRangeIsInvalidatedStoredAndItsAnswerKept) {
  NotaDireta(1, 55, "AUTORIZADA", 25);
  NotaDireta(2, 55, "AUTORIZADA", 25);
  NotaDireta(5, 55, "AUTORIZADA", 25);
  Servidor().SetAnswers({RespostaNFe("NFeInutilizacao4", RetInut(102, "Inutilizacao de numero homologado", 3, 4))});
  TfInutilizar w;
  Buscar(w, 1, 1, 9);
  ASSERT_EQ(Faixas(w), "3-4#");
  w.edJustificativa->setText("numeracao pulada pelo erp");
  respostas.Sim();
  // Read before the call and compared after it: the invalidation must leave this setting as it
  // found it.
  const bool salvar = dmNfe->RAVuZEv().Configuracoes().Geral().Salvar();
  w.btnInutilizar->click();

  ASSERT_EQ(Servidor().RequestCount(), 1u);
  const std::string pedido = Servidor().Request(0).Body;
  EXPECT_NE(pedido.find("<xJust>NUMERACAO PULADA PELO ERP</xJust>"), std::string::npos);
  EXPECT_NE(pedido.find("<nNFIni>3</nNFIni><nNFFin>4</nNFFin>"), std::string::npos);
  EXPECT_EQ(dmNfe->RAVuZEv().Configuracoes().Geral().Salvar(), salvar);
  // In SQL a null operand makes the whole concatenation null, so this one comparison also shows
  // that each column was filled.
  EXPECT_EQ(Texto("SELECT SERIE || ':' || NUMEROINICIAL || '-' || NUMEROFINAL || ':' || NPROT || ':' || JUSTIFICATIVA "
                  "FROM NOTAINU"),
            "1:3-4:135240000012345:NUMERACAO PULADA PELO ERP");
  // The index relies on the window still holding the range once processing has ended.
  const std::string arquivo = TfInutilizar::ArquivoInutilizacao(Geral.PathAplicativo, Emitente.CNPJCPF, w.Faixas()[0]);
  EXPECT_NE(arquivo.find("/E11222333000181S1_DE_000000003_até_000000004-Inutilizada.xml"), std::string::npos);
  ASSERT_TRUE(fs::exists(arquivo));
  const std::string texto = ReadTestFile(arquivo);
  EXPECT_EQ(texto.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(texto.find("<nProt>135240000012345</nProt>"), std::string::npos);
  EXPECT_EQ(respostas.Textos().back(),
            "Processo concluído.\rAnalise se houve erros no processamento.\rConfira a lista de faixas inutilizadas");
}

}  // namespace
}  // namespace tarvo::teste
