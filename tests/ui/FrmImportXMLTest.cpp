// The import window over a database made from the schema and a folder of received files: what
// is imported, filed and counted, and the import log.
#include "EmitidosTesteBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/datamodules/DmNfeRec.h"
#include "dfe/base/StrUtils.h"
#include "ui/recebidos/FrmImportXML.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;
using enum TZUReTipoEvento;

// The company receives; the certificate's company is the supplier that signs.
const std::string kEmpresa = "58716523000119";

// Sets up a receiving company and a supplier whose signed documents are dropped into a folder,
// then runs the import window on it and checks what was stored, moved or left. A document goes
// from NotaRecebida or an event builder through Deixar into the folder, the window lists it, and
// the import button processes the marked files. The folder chooser and the desktop opener are
// replaced by hooks, so no outside dialog or program is involved. dmNfeRec must exist before the
// window is used, and the fixture owns it.
class FrmImportXMLTest : public EmitidosTeste {
protected:
  void SetUp() override {
    EmitidosTeste::SetUp();
    // Appending keeps what the base set-up wrote. The temporary stream closes at the end of the
    // statement, so the file is complete before anything reads it; the same number also goes into
    // Emitente, so both sources agree.
    std::ofstream(PastaPrograma + "/Tarvo.ini", std::ios::app) << "[Emitente]\nCNPJ=" << kEmpresa << "\n";
    Emitente.CNPJCPF = kEmpresa;
    dmNfeRec = new TdmNfeRec();
    dmNfeRec->DataModuleCreate();
    ApontarParaStandIn(dmNfeRec->RAVuZEv(), pasta, Servidor(), 30000);
    fornecedor = nfe::teste::NovoComponenteStandIn(pasta, Servidor());
    entrada = pasta.Path("recebidos");
    fs::create_directories(entrada);
    // Hands back the test folder as if the user had chosen it.
    TfImportXML::EscolherPasta = [this](QWidget*, const QString&) { return std::optional<QString>(ParaQString(entrada)); };
    // Records the address that would be opened and reports success.
    TfLogImportacao::AbrirNoDesktop = [this](const QUrl& u) {
      Abertos.push_back(u);
      return true;
    };
  }
  void TearDown() override {
    // The component goes before the base tear-down, since it was set up on top of what the base
    // provides; the pointer is cleared so that nobody reaches the freed object.
    delete dmNfeRec;
    dmNfeRec = nullptr;
    EmitidosTeste::TearDown();
  }
  // A supplier's authorised note, as it arrives.
  std::string NotaRecebida(int numero, std::string& chave) {
    // The supplier's list is emptied first so that it holds just this note. The key is read after
    // signing and returned through chave.
    fornecedor->NotasFiscais().Clear();
    nfe::NotaFiscal* n = nfe::teste::AdicionarNotaStandIn(*fornecedor, numero);
    fornecedor->NotasFiscais().Assinar();
    chave = n->NumID();
    // The prefix has 13 digits, so a two-digit number gives the usual 15 of a protocol: 61 becomes
    // 135250000000061.
    return NFeProcAssinada(*n, "1352500000000" + std::to_string(numero));
  }
  // Returns the full path, so a file can be written and passed to ImportarXML in one expression.
  std::string Deixar(const std::string& nome, const std::string& conteudo) {
    WriteTestFile(entrada + "/" + nome, conteudo);
    return entrada + "/" + nome;
  }
  // Joins the mark and the name of each row, so a marked file reads as "#a-nova.xml" and an
  // unmarked one as the bare name.
  static std::string Arquivos(TfImportXML& w) {
    std::string r;
    for (int i = 0; i < w.DBGrid1->rowCount(); ++i)
      r += (r.empty() ? "" : " ") + w.DBGrid1->item(i, 0)->text().toStdString() + w.DBGrid1->item(i, 1)->text().toStdString();
    return r;
  }

  std::unique_ptr<nfe::TRAVuZEv> fornecedor;
  std::string entrada;
  std::vector<QUrl> Abertos;
};

TEST_F(FrmImportXMLTest, ARunImportsWhatConcernsTheCompanyAndCountsOnlyTheFilesImported) {
  std::string chNova, chGuardada, chCancelada;
  Deixar("a-nova.xml", NotaRecebida(61, chNova));
  const std::string guardada = NotaRecebida(62, chGuardada);
  // Stores note 62 ahead of the run. Its first file is then removed, so the folder offers the note
  // only as b-guardada.xml.
  ImportarXML(Deixar("primeira.xml", guardada), false);
  fs::remove(entrada + "/primeira.xml");
  Deixar("b-guardada.xml", guardada);
  // Note 63 itself is never imported, so this cancellation arrives for a note the database does
  // not have; that is the source of the one error in the log.
  const std::string cancelamento = EventoRecebidoStandIn(*fornecedor, Servidor(), NotaRecebida(63, chCancelada),
                                                         chCancelada, teCancelamento);
  Deixar("c-cancelamento.xml", cancelamento);
  Deixar("d-carta.xml", EventoRecebidoStandIn(*fornecedor, Servidor(), guardada, chGuardada, teCCe));
  std::string chOutra, outra = NotaRecebida(64, chOutra);
  const std::size_t dest = outra.find("<dest>");
  ASSERT_NE(dest, std::string::npos);
  // The search starts at the recipient's tag, so the number replaced is the recipient's and the
  // note becomes another company's.
  outra.replace(outra.find(kEmpresa, dest), kEmpresa.size(), "11444777000161");
  Deixar("e-outra.xml", outra);
  Deixar("f-texto.xml", "<pedido><item>1</item></pedido>");
  // The seventh file, with a leading dot, must not be listed; the window shows 6.
  Deixar(".oculto.xml", guardada);
  // Building the events used the same server, so its requests are dropped here and the later count
  // of 0 speaks for the import alone.
  Servidor().ClearRequests();

  TfImportXML w;
  w.show();
  EXPECT_TRUE(w.cbConsultarSefaz->isChecked());
  EXPECT_TRUE(w.CbForcaIncl->isChecked());
  EXPECT_FALSE(w.cbbTAGCNPJ->isEnabled());
  EXPECT_FALSE(w.btnArquivo->isEnabled());
  w.btnAbrir->click();
  // The files are listed in descending order of name, all marked.
  EXPECT_EQ(Arquivos(w), "#f-texto.xml #e-outra.xml #d-carta.xml #c-cancelamento.xml #b-guardada.xml #a-nova.xml");
  EXPECT_EQ(w.LBQtd->text(), "6");
  EXPECT_EQ(w.LBQtdImport->text(), "0");
  EXPECT_EQ(IncluirBarra(entrada), TIniFile(ArquivoIni()).ReadString("Geral", "ImportPath", ""));
  // "*" on the grid unmarks and marks again.
  w.DBGrid1->setFocus();
  w.DBGrid1->setCurrentCell(0, 0);
  QTest::keyClick(w.DBGrid1, Qt::Key_Asterisk);
  EXPECT_EQ(w.LBQtd->text(), "5");
  EXPECT_EQ(w.DBGrid1->item(0, 0)->text(), "");
  QTest::keyClick(w.DBGrid1, Qt::Key_Asterisk);
  EXPECT_EQ(w.LBQtd->text(), "6");
  // With both options off, the run asks the authority nothing and leaves out notes that are not
  // yet stored, which is why a-nova.xml stays in the folder.
  w.cbConsultarSefaz->setChecked(false);
  w.CbForcaIncl->setChecked(false);
  Retrato(w, "importar-xml");

  std::string erros, alertas;
  std::vector<std::string> listadas;
  // The log opens while the import click is still being handled, so its labels and rows are copied
  // here and compared after the click returns.
  auto log = AoAbrir<TfLogImportacao>([&](TfLogImportacao* l) {
    erros = l->lblErros->text().toStdString();
    alertas = l->lblAlertas->text().toStdString();
    for (int i = 0; i < l->DBGrid1->rowCount(); ++i)
      listadas.push_back(l->DBGrid1->item(i, 0)->text().toStdString() + ": " + l->DBGrid1->item(i, 2)->text().toStdString());
    l->btnAbrirArquivo->click();
    Retrato(*l, "log-importacao");
  });
  respostas.Limpar();
  w.btnArquivo->click();

  // The stored note, the cancellation and the letter came in; the new note (not forced), the
  // other company's and the foreign file did not.
  EXPECT_EQ(w.LBQtdImport->text(), "3");
  EXPECT_TRUE(fs::exists(entrada + "/a-nova.xml"));
  EXPECT_FALSE(fs::exists(entrada + "/b-guardada.xml"));
  EXPECT_FALSE(fs::exists(entrada + "/c-cancelamento.xml"));
  EXPECT_FALSE(fs::exists(entrada + "/d-carta.xml"));
  EXPECT_TRUE(fs::exists(entrada + "/e-outra.xml"));
  // A file that is neither a note nor an event is moved to the error folder, unlike the two
  // refused notes, which stay where they were.
  EXPECT_TRUE(fs::exists(Geral.PathAplicativo + "/nfe_entrada/xml/Erros/f-texto.xml"));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTA WHERE CHNFE = '" + chNova + "'").toInt(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTA WHERE CHNFE = '" + chOutra + "'").toInt(), 0);
  // Joining through the note proves that the correction letter was attached to note 62, not merely
  // stored.
  EXPECT_EQ(Texto("SELECT C.CCE_TEXTO FROM NOTACCE C JOIN NOTA N ON N.ID = C.NOTA_ID WHERE N.CHNFE = '" + chGuardada +
                  "'"),
            "Correcao do endereco do destinatario");
  EXPECT_EQ(Servidor().RequestCount(), 0u);
  EXPECT_EQ(erros, "Erros: 1");
  EXPECT_EQ(alertas, "Alertas: 0");
  EXPECT_EQ(listadas, std::vector<std::string>{"ERRO: NFe do Evento(s) Inexistente(s)!"});
  ASSERT_EQ(Abertos.size(), 1u);
  // The log gives the path the file was read from, although the import has already taken the file
  // out of that folder.
  EXPECT_EQ(Abertos[0].toLocalFile().toStdString(), entrada + "/c-cancelamento.xml");
  // The log emptied the list when it closed; no box but the end of the run.
  EXPECT_TRUE(dmNfeRec->cdsMenssagens.empty());
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Processo Concluído"});
}

TEST_F(FrmImportXMLTest, EscapeAsksAndYesStopsTheRunAndNothingMarkedImportsNothing) {
  std::string chave;
  const std::string xml = NotaRecebida(71, chave);
  // The note is stored already, a case the run above imports, so here only the interruption can
  // keep it out.
  ImportarXML(Deixar("primeira.xml", xml), false);
  fs::remove(entrada + "/primeira.xml");
  Deixar("guardada.xml", xml);
  TfImportXML w;
  w.show();
  w.btnAbrir->click();
  ASSERT_EQ(w.LBQtd->text(), "1");
  // Escape only sets the flag and leaves the window open; the question comes when a run finds the
  // flag set.
  QTest::keyClick(w.DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(w.wEsc);
  EXPECT_TRUE(w.isVisible());
  respostas.Limpar();
  respostas.Sim();
  w.btnArquivo->click();
  EXPECT_EQ(respostas.Textos(), (std::vector<std::string>{"Deseja interromper o processamento ?", "Processo Concluído"}));
  // Answering yes stops the run before the first file, so it stays in place and the count remains
  // 0, though the closing message still appears.
  EXPECT_TRUE(fs::exists(entrada + "/guardada.xml"));
  EXPECT_EQ(w.LBQtdImport->text(), "0");

  // A CT-e run asks for its party tag; the tag follows the document type.
  w.cbbTipoDocto->setCurrentIndex(1);
  EXPECT_TRUE(w.cbbTAGCNPJ->isEnabled());
  // Unmarks the only file, which also disables the import button.
  w.DBGrid1->setCurrentCell(0, 0);
  QTest::keyClick(w.DBGrid1, Qt::Key_Asterisk);
  EXPECT_FALSE(w.btnArquivo->isEnabled());
  respostas.Limpar();
  // Called directly because a click on a disabled button does nothing, and the method has its own
  // check for an empty selection.
  w.Importar();
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Nenhum arquivo selecionado para ser importado"});
}

}  // namespace
}  // namespace tarvo::teste
