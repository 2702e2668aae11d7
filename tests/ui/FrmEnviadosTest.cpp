// The issued-notes manager over a database made from the schema and the scripted stand-in
// authority: the search and its filters, and the per-note commands with the rows and files
// each leaves.
#include "EmitidosTesteBase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "core/support/AmbienteTeste.h"
#include "support/TestFiles.h"
#include "ui/emitidos/FrmEnviados.h"
#include "ui/emitidos/FrmRedistribuirNFe.h"
#include "ui/emitidos/FrmViewXML.h"
#include "ui/widgets/EntradaTexto.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;
using enum TZUReTipoEvento;

// Puts notes in the database, searches for them in the issued-notes window and clicks a command on
// the current row, then checks the grid, the rows, the files and the requests sent. A command
// works on the note that is current in the grid, which DmView's cdsEnviadas follows, so each test
// searches and picks a row before it clicks. Server answers, replies to questions and typed inputs
// are queued ahead of the click and used in order. Dialogs opened by a command are handled by
// callbacks registered beforehand.
class FrmEnviadosTest : public EmitidosTeste, protected TEntradasRespondidas {
protected:
  // The numbers the list shows, in its order.
  static std::string Listadas(TfEnviados& w) {
    // Column 2 holds the note number. Two rows give "1 2" and an empty grid gives an empty string,
    // which the tests use to mean nothing found.
    std::string r;
    for (int i = 0; i < w.DBGrid1->rowCount(); ++i)
      r += (r.empty() ? "" : " ") + w.DBGrid1->item(i, 2)->text().toStdString();
    return r;
  }
  // Sets one status filter and runs the search. Any other filter already set in the window stays
  // in force.
  static void Buscar(TfEnviados& w, QRadioButton* situacao) {
    situacao->setChecked(true);
    w.btnBuscar->click();
  }
};

TEST_F(FrmEnviadosTest, TheFiltersFindOnlyTheIssuedNotesOfTheEnvironment) {
  NotaAutorizada(1);
  NotaPendente(2);
  NotaDireta(3, 55, "DENEGADA", 27);
  NotaDireta(4, 65, "AUTORIZADA", 25);
  NotaDireta(5, 55, "AUTORIZADA", 25, "R");  // received
  NotaDireta(6, 55, "AUTORIZADA", 25, "E", 1);  // the other environment
  // Both recipients begin with 123 but differ from the fourth digit on, and only the first printer
  // name contains HP, so the prefix and the substring filters give different results.
  Executar("UPDATE NOTA SET CNPJ_DESTINATARIO = '12345678000190', IMPRESSORA = 'SALA-HP-01' WHERE NUMERO = 1");
  Executar("UPDATE NOTA SET CNPJ_DESTINATARIO = '12399999000111', IMPRESSORA = 'EPSON' WHERE NUMERO = 2");

  struct TCaso {
    const char* nome;
    std::function<void(TfEnviados&)> filtro;
    const char* numeros;
  } casos[] = {
      {"only denied", [](TfEnviados& w) { w.rbDenegadas->setChecked(true); }, "3"},
      {"authorised", [](TfEnviados& w) { w.rbAutorizadas->setChecked(true); }, "1 4"},
      {"pending", [](TfEnviados& w) { w.rbPendente->setChecked(true); }, "2"},
      {"recipient begins with", [](TfEnviados& w) { w.edCNPJ->setText("123"); }, "1 2"},
      {"printer contains", [](TfEnviados& w) { w.edImpressora->setText("HP"); }, "1"},
      {"a quote is a value", [](TfEnviados& w) { w.edImpressora->setText("O'HP"); }, ""},
      {"model", [](TfEnviados& w) { w.edModelo->setValue(65); }, "4"},
      {"number range", [](TfEnviados& w) { w.edNotaIni->setValue(2); w.edNotaFim->setValue(3); }, "2 3"},
      {"emission from today", [](TfEnviados& w) { w.emissaoINI->setDate(QDate(2025, 3, 10)); }, "1 2 3 4"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new window for each case keeps the filter of one case from narrowing the next.
    TfEnviados w;
    c.filtro(w);
    respostas.Limpar();
    w.btnBuscar->click();
    EXPECT_EQ(Listadas(w), c.numeros);
    // This matters most for the value with a quote in it: the search must end with no rows and no
    // error box.
    EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Textos()[0];
    // The commands are enabled only when the search found something to act on.
    EXPECT_EQ(w.btnConsultar->isEnabled(), std::string(c.numeros) != "");
  }
  // Nothing set: the message, and the list stays empty.
  TfEnviados w;
  respostas.Limpar();
  w.btnBuscar->click();
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_EQ(respostas.Caixas()[0].Texto, "Preencha um dos campos!");
  EXPECT_EQ(respostas.Caixas()[0].Titulo, "ATENÇÃO");
  EXPECT_EQ(w.DBGrid1->rowCount(), 0);
  EXPECT_FALSE(w.btnConsultar->isEnabled());
  EXPECT_FALSE(w.cbTodas->isVisible());
}

TEST_F(FrmEnviadosTest, TheHistoryFollowsTheCurrentNoteAndTheCursorComesBackAfterACommand) {
  NotaAutorizada(1);
  const std::string chave2 = NotaAutorizada(2);
  TfEnviados w;
  Buscar(w, w.rbAutorizadas);
  ASSERT_EQ(Listadas(w), "1 2");
  // Moving the grid's current cell must also move the dataset and reload the history below, which
  // is checked through the key and the single history row.
  w.DBGrid1->setCurrentCell(1, 0);
  EXPECT_EQ(DmView->cdsEnviadas.FieldByName("CHNFE").AsString(), chave2);
  ASSERT_EQ(w.DBGrid2->rowCount(), 1);
  EXPECT_EQ(w.DBGrid2->item(0, 1)->text(), "25");
  EXPECT_EQ(w.DBGrid2->item(0, 2)->text(), "AUTORIZADA");
  // The key dialog re-runs the search; the same note stays current.
  auto dialogo = AoAbrir<TfChaveAcesso>([&](TfChaveAcesso* d) {
    EXPECT_EQ(d->edChave->text().toStdString(), chave2);
    EXPECT_EQ(d->edAutor->text(), "135250000000001");
    EXPECT_TRUE(d->edCan->text().isEmpty());
    Retrato(*d, "chave-acesso");
  });
  // The current row was the second one. If the search run again by the command left the cursor at
  // the top, the next command would act on note 1.
  w.btnChave->click();
  EXPECT_EQ(DmView->cdsEnviadas.FieldByName("CHNFE").AsString(), chave2);
  EXPECT_EQ(w.DBGrid1->currentRow(), 1);
  Retrato(w, "enviados");
}

TEST_F(FrmEnviadosTest, CancelAsksAJustificationOfFifteenAndStoresTheCancellation) {
  const std::string chave = NotaAutorizada(7);
  // The answers are used in order: first the service status, then the event result with the
  // protocol that is looked for in the row below.
  Servidor().SetAnswers({StatusEmOperacao(), RespostaEvento({{chave, teCancelamento, 1, 135, "135250000000777"}})});
  TfEnviados w;
  Buscar(w, w.rbAutorizadas);
  Entradas = {QString("ERRO EMISSAO 1"), QString("ERRO DE EMISSAO")};  // 14, then 15 characters
  respostas.Sim();
  // Set by the callback, to prove that the redistribution dialog is offered after the
  // cancellation; clicking its cancel button closes it without redistributing.
  bool redistribuir = false;
  auto dialogo = AoAbrir<TfRedistribuirNFe>([&](TfRedistribuirNFe* d) {
    redistribuir = true;
    d->btnCancela->click();
  });
  w.btnCancelar->click();

  // Two prompts were shown: the 14-character text was refused and asked for again, and the one of
  // 15 was accepted.
  EXPECT_EQ(Pedidos.size(), 2u);
  EXPECT_TRUE(redistribuir);
  EXPECT_EQ(Servidor().RequestCount(), 2u);
  EXPECT_EQ(Texto("SELECT NPROTCAN FROM NOTA WHERE CHNFE = '" + chave + "'"), "135250000000777");
  EXPECT_EQ(Texto("SELECT SITUACAO FROM NOTA WHERE CHNFE = '" + chave + "'"), "CANCELADA");
  EXPECT_NE(Texto("SELECT FILE_CAN FROM NOTA WHERE CHNFE = '" + chave + "'").find("135250000000777"), std::string::npos);
  // Compares only the last code of the history. It needs at least two characters, since a shorter
  // text would make size() - 2 wrap round and substr throw.
  EXPECT_EQ(Historia(chave).substr(Historia(chave).size() - 2), "35");
  ASSERT_FALSE(impressao->Canceladas.empty());
  EXPECT_TRUE(impressao->Canceladas.back());
  // The list shows what the command left.
  EXPECT_EQ(Listadas(w), "");
  Buscar(w, w.rbCanceladas);
  EXPECT_EQ(Listadas(w), "7");
}

TEST_F(FrmEnviadosTest, ACommandWithoutItsRightDoesNothing) {
  const std::string chave = NotaAutorizada(8);
  struct TCaso {
    int direito;
    // A pointer to member lets the table name a button before any window exists; it is applied to
    // the new window of each case.
    QPushButton* TfEnviados::*botao;
  } casos[] = {{27, &TfEnviados::btnCancelar}, {23, &TfEnviados::btnExcluir}, {25, &TfEnviados::btnConsultar},
               {29, &TfEnviados::btnXMLNota},  {30, &TfEnviados::btnDistribuir}, {28, &TfEnviados::btnVisualizar}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.direito);
    // Replaces the whole refused set, so only the right of the current case is missing.
    Recusados() = {c.direito};
    TfEnviados w;
    Buscar(w, w.rbAutorizadas);
    respostas.Limpar();
    (w.*c.botao)->click();
    ASSERT_EQ(respostas.Caixas().size(), 1u);
    EXPECT_EQ(respostas.Caixas()[0].Texto,
              "Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: " + std::to_string(c.direito));
    // The last right checked must be the button's own, which shows that each command asks for its
    // own code.
    EXPECT_EQ(Verificados().back(), c.direito);
    EXPECT_TRUE(Pedidos.empty());
  }
  // After all six refusals nothing was sent, no PDF was made and the history still holds only the
  // authorisation.
  EXPECT_EQ(Servidor().RequestCount(), 0u);
  EXPECT_TRUE(impressao->PDFs.empty());
  EXPECT_EQ(Historia(chave), "25");
}

TEST_F(FrmEnviadosTest, TheXmlCommandsShowTheStoredTexts) {
  NotaAutorizada(9);
  TfEnviados w;
  Buscar(w, w.rbAutorizadas);
  std::string raiz;
  // The text is copied out while the viewer is open, because its tree cannot be relied on once it
  // has closed.
  auto visor = AoAbrir<TfViewXML>([&](TfViewXML* v) {
    raiz = v->TreeView1->topLevelItem(0)->text(0).toStdString();
    Retrato(*v, "xml-nota");
  });
  w.btnXMLNota->click();
  EXPECT_EQ(raiz, "nfeProc");
  // No cancellation: nothing opens, nothing is said.
  bool abriu = false;
  respostas.Limpar();
  auto outro = AoAbrir<TfViewXML>([&](TfViewXML*) { abriu = true; }, 300);
  w.btnXMLCan->click();
  // Runs the event loop for 400 ms, longer than the 300 given to AoAbrir, so that a viewer that
  // did open would have set abriu before it is read.
  QTest::qWait(400);
  EXPECT_FALSE(abriu);
  EXPECT_TRUE(respostas.Caixas().empty());
}

TEST_F(FrmEnviadosTest, DeleteRemovesOnlyWhatTheAuthorityDoesNotKnow) {
  const std::string autorizada = NotaAutorizada(10);
  const std::string pendente = NotaPendente(11);
  const std::string contingencia = NotaPendente(12);
  // The log row with code 11 is what marks this pending note as issued in contingency; otherwise
  // it is like note 11.
  Executar("INSERT INTO NOTALOG (NOTA_ID, SEQ, STSCOD) SELECT ID, 0, 11 FROM NOTA WHERE CHNFE = '" + contingencia + "'");
  // The path is built from the note's own emission date and key, so the planted file lies where
  // the delete command is expected to look.
  const std::string arquivo =
      PastaXML("nfe_saida", DeQDate(Valor("SELECT EMISSAO FROM NOTA WHERE CHNFE = '" + pendente + "'").toDate())) +
      pendente + "-nfe.xml";
  fs::create_directories(fs::path(arquivo).parent_path());
  WriteTestFile(arquivo, "<NFe/>");
  // Builds the authority's answer that it does not know the key, used for both pending notes so
  // that only the contingency mark separates them.
  auto naoConsta = [](const std::string& chave) {
    return RespostaNFe("NFeConsultaProtocolo4", RetConsSitStandIn(chave, 217));
  };

  TfEnviados w;
  Buscar(w, w.rbAutorizadas);
  // The authority confirms this note, so the delete must stop there even though both questions are
  // answered with yes.
  Servidor().SetAnswers({RespostaNFe("NFeConsultaProtocolo4", RetConsSitStandIn(autorizada, 100))});
  respostas.Sim(2);
  w.btnExcluir->click();
  ASSERT_FALSE(respostas.Caixas().empty());
  EXPECT_EQ(respostas.Caixas().back().Texto, "Nota Fiscal Autorizada na SEFAZ");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTA WHERE CHNFE = '" + autorizada + "'").toInt(), 1);

  Buscar(w, w.rbPendente);
  // The pending search lists 11 and then 12, so row 1 is the contingency note and row 0 the
  // ordinary one.
  w.DBGrid1->setCurrentCell(1, 0);
  ASSERT_EQ(DmView->cdsEnviadas.FieldByName("CHNFE").AsString(), contingencia);
  Servidor().SetAnswers({naoConsta(contingencia)});
  respostas.Limpar();
  respostas.Sim(2);
  w.btnExcluir->click();
  EXPECT_EQ(respostas.Caixas().back().Texto, "Nota Fiscal emitida em contingência não pode ser excluída");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTA WHERE CHNFE = '" + contingencia + "'").toInt(), 1);

  // The refused delete left both rows in the list, so row 0 is still note 11.
  w.DBGrid1->setCurrentCell(0, 0);
  Servidor().SetAnswers({naoConsta(pendente)});
  respostas.Limpar();
  respostas.Sim(2);
  w.btnExcluir->click();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTA WHERE CHNFE = '" + pendente + "'").toInt(), 0);
  // Deleting the note must take its log rows with it; a log row whose note no longer exists would
  // be counted here.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTALOG L WHERE NOT EXISTS (SELECT 1 FROM NOTA N WHERE N.ID = L.NOTA_ID)").toInt(), 0);
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(Listadas(w), "12");
}

TEST_F(FrmEnviadosTest, ADenialIsExplainedFromTheRejectionTable) {
  const std::string chave = NotaPendente(13);
  // The stored status is the code that the rejection table describes in the row inserted next.
  Executar("UPDATE NOTA SET CSTAT = 301 WHERE CHNFE = '" + chave + "'");
  Executar("INSERT INTO NFE_CODIGOS_REJEICOES (CODIGO, DESCRICAO, SOLUCAO) VALUES (301, 'Uso Denegado: Irregularidade "
           "fiscal do emitente', 'Regularize o cadastro')");
  TfEnviados w;
  Buscar(w, w.rbPendente);
  // Denied without a protocol.
  Servidor().SetAnswers({RespostaNFe("NFeConsultaProtocolo4",
                                     "<retConsSitNFe xmlns=\"" + EventoNFeNs() + "\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                     "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>301</cStat><xMotivo>Uso Denegado"
                                     "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-12T09:00:00-03:00</dhRecbto><chNFe>" +
                                         chave + "</chNFe></retConsSitNFe>")});
  respostas.Sim();
  w.btnExcluir->click();
  ASSERT_FALSE(respostas.Caixas().empty());
  // The text is put together from the table row: description, code 301 and solution. The short
  // reason in the authority's answer is not what the user sees.
  EXPECT_EQ(respostas.Caixas().back().Texto,
            "Uso Denegado: Irregularidade fiscal do emitente\r\nCódigo da Rejeição Sefaz: 301\r\r\nSolução: Regularize o "
            "cadastro\r\r\n..: EC-001 :..");
  // A denied note is known to the authority, so it stays in the database.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTA WHERE CHNFE = '" + chave + "'").toInt(), 1);
}

TEST_F(FrmEnviadosTest, TheRangePrintAndThePreviewLoadTheStoredNotes) {
  // With this setting on, every print below must be recorded with a duplicate count of 0.
  Geral.INIBE_DUPL_IMPR = true;
  NotaAutorizada(10, 55, 1);
  // Series 2, unlike its neighbours, so that the range print can show what an empty series field
  // does.
  NotaAutorizada(11, 55, 2);
  NotaAutorizada(12, 55, 1);
  NotaAutorizada(13, 55, 1);
  TfEnviados w;
  Buscar(w, w.rbAutorizadas);
  const auto escolher = TfEnviados::EscolherImpressora;
  // Stands in for the printer dialog. A printer name with an empty second value means printing;
  // the second value is the file to write instead.
  TfEnviados::EscolherImpressora = [](QWidget*) {
    return std::optional<TfEnviados::TEscolhaImpressao>({"Impressora Teste", ""});
  };
  w.btnImprimir->click();
  // The window is never shown, so isVisible would be false in any case; isVisibleTo tells whether
  // the panel would appear if it were.
  EXPECT_TRUE(w.PnImprimir->isVisibleTo(&w));
  EXPECT_FALSE(w.btnCancelar->isEnabled());
  w.edDe->setText("10");
  w.edAte->setText("12");
  w.edSerieImp->clear();
  w.btnImprimirFaixa->click();
  // From 10 to 12 with no series given takes notes of both series: 10 and 12 of series 1 and 11 of
  // series 2.
  EXPECT_EQ(impressao->Impressas.size(), 3u);
  for (std::size_t d : impressao->Duplicatas) EXPECT_EQ(d, 0u);
  // An end of 9 with a start of 10 is refused with one box, and the count of printed notes stays
  // at 3.
  w.edAte->setText("9");
  respostas.Limpar();
  w.btnImprimirFaixa->click();
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_EQ(respostas.Caixas()[0].Texto, "Numero final pode ser menor que o numero inicial!");
  EXPECT_EQ(impressao->Impressas.size(), 3u);

  // "Print to File (PDF)": no printer is asked for; one note takes the name given, several add
  // their keys.
  const std::string pasta = teste::NovaPasta("imprimir-pdf");
  TfEnviados::EscolherImpressora = [pasta](QWidget*) {
    return std::optional<TfEnviados::TEscolhaImpressao>({"", pasta + "/danfe.pdf"});
  };
  // Remembers how many PDFs already exist, so the checks below count only the ones added by
  // printing to a file.
  const std::size_t pdfs = impressao->PDFs.size();
  w.edDe->setText("13");
  w.edAte->setText("13");
  w.btnImprimirFaixa->click();
  EXPECT_EQ(impressao->Impressas.size(), 3u);
  ASSERT_EQ(impressao->PDFs.size(), pdfs + 1);
  EXPECT_EQ(::tarvo::teste::ReadTestFile(pasta + "/danfe.pdf"), ::tarvo::teste::ReadTestFile(impressao->PDFs.back()));
  w.edDe->setText("10");
  w.edAte->setText("11");
  w.btnImprimirFaixa->click();
  ASSERT_EQ(impressao->PDFs.size(), pdfs + 3);
  // The entry at index pdfs belongs to note 13 printed before, so the two of this range start one
  // later.
  for (std::size_t i = pdfs + 1; i < impressao->PDFs.size(); ++i) {
    // The first 44 characters of the file name are the access key, which the command appends to
    // the chosen name when there are several notes.
    const std::string chave = fs::path(impressao->PDFs[i]).filename().string().substr(0, 44);
    EXPECT_TRUE(fs::is_regular_file(pasta + "/danfe-" + chave + ".pdf")) << chave;
  }
  EXPECT_EQ(impressao->Impressas.size(), 3u);
  w.btnSairImp->click();
  EXPECT_FALSE(w.PnImprimir->isVisibleTo(&w));
  EXPECT_TRUE(w.btnCancelar->isEnabled());
  TfEnviados::EscolherImpressora = escolher;
}

TEST_F(FrmEnviadosTest, GenerateReturnWritesTheReturnFileOfEveryListedNote) {
  NotaAutorizada(61);
  NotaAutorizada(62);
  // Clears the return folder, so the two names found later can only come from this click.
  fs::remove_all(Emitente.HomologacaoRetorno);
  TfEnviados w;
  Buscar(w, w.rbAutorizadas);
  // Starts from the second row, so that a cursor left on the first or moved by the pass over the
  // list would show.
  w.DBGrid1->setCurrentCell(1, 0);
  w.btnGerarRetorno->click();
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(Emitente.HomologacaoRetorno)) nomes.push_back(e.path().filename().string());
  // A directory is read in no fixed order, so the names are sorted before they are compared.
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"2_11222333000181_1_61.RET", "2_11222333000181_1_62.RET"}));
  EXPECT_EQ(w.DBGrid1->currentRow(), 1);
  EXPECT_EQ(DmView->cdsEnviadas.FieldByName("NUMERO").AsInteger(), 62);
  EXPECT_TRUE(w.btnGerarRetorno->isEnabled());
}

}  // namespace
}  // namespace tarvo::teste
