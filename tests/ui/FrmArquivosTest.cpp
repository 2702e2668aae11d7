// The regeneration, compress-and-mail and revision-log windows over a database made from the
// schema: the rows and files each leaves.
#include "EmitidosTesteBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/ImportacaoXML.h"
#include "core/datamodules/DmNfeRec.h"
#include "ui/emitidos/FrmCompactarEnviar.h"
#include "ui/emitidos/FrmGerarArquivos.h"
#include "ui/emitidos/FrmLogRevisao.h"
#include "ui/emitidos/FrmRedistribuirNFe.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

// Drives the windows by setting their widgets and clicking their buttons, then compares the
// message boxes, rows and files with fixed expectations. Replies to questions are queued in
// respostas before the click that asks them, so the queue and the click order have to match. The
// first test needs no fixture, because it calls the period calculation directly. The others share
// global state, such as the accountant's address, the folder-opening hook and the
// received-documents component, and put back what they change so that it does not reach the next
// test.
TEST(PeriodoRecriacaoTest, TheDayOrTheWholeMonth) {
  struct TCaso {
    int ano, mes, dia;
    bool valido;
    const char *inicio, *fim;
  } casos[] = {{2024, 2, 0, true, "2024-02-01", "2024-02-29"},
               {2023, 2, 0, true, "2023-02-01", "2023-02-28"},
               {2024, 12, 0, true, "2024-12-01", "2024-12-31"},
               {2024, 4, 30, true, "2024-04-30", "2024-04-30"},
               {2024, 4, 31, false, "", ""},
               {2023, 2, 29, false, "", ""}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::to_string(c.ano) + "-" + std::to_string(c.mes) + "-" + std::to_string(c.dia));
    TDateTime inicio = 0, fim = 0;
    // A refused date is checked by the return value alone; the loop moves on before looking at
    // inicio and fim, so the empty strings in those rows are never compared.
    ASSERT_EQ(TfGerarArquivos::Periodo(c.ano, c.mes, c.dia, inicio, fim), c.valido);
    if (!c.valido) continue;
    // Day 0 stands for the whole month: 2024, 2, 0 gives 2024-02-01 to 2024-02-29, while 2024, 4,
    // 30 gives the same day at both ends.
    EXPECT_EQ(ParaQDate(inicio).toString(Qt::ISODate).toStdString(), c.inicio);
    EXPECT_EQ(ParaQDate(fim).toString(Qt::ISODate).toStdString(), c.fim);
  }
}

class FrmArquivosTest : public EmitidosTeste {
protected:
  // Fills the three period fields of a window. The month list counts from zero, hence the minus
  // one, and a blank day asks for the whole month.
  static void Periodo(QComboBox* ano, QComboBox* mes, QLineEdit* dia, const QDate& d, bool comDia) {
    ano->setEditText(QString::number(d.year()));
    mes->setCurrentIndex(d.month() - 1);
    dia->setText(comDia ? QString::number(d.day()) : QString());
  }
};

TEST_F(FrmArquivosTest, RegenerationRewritesTheFilesOfTheAuthorisedNotesOnly) {
  const std::string a = NotaAutorizada(41);
  const std::string b = NotaAutorizada(42);
  const std::string pendente = NotaPendente(43);
  // A model 57 document, which the run has to report instead of regenerating. It is given XML, a
  // protocol and the emission date of note a, so that its model is what sets it apart within the
  // period.
  const int cte = NotaDireta(44, 57, "AUTORIZADA", 25);
  Executar("UPDATE NOTA SET NPROT = '135250000000044', FILE_XML = '<cteProc><CTe><infCte Id=\"CTe1\"/></CTe></cteProc>', "
           "EMISSAO = (SELECT EMISSAO FROM NOTA WHERE CHNFE = '" + a + "') WHERE ID = " + std::to_string(cte));
  // The period is taken from the stored row, so the test does not depend on the date the notes are
  // created with.
  const QDate emissao = Valor("SELECT EMISSAO FROM NOTA WHERE CHNFE = '" + a + "'").toDate();
  const std::string xmlA = PastaXML("nfe_saida", DeQDate(emissao)) + a + "-nfe.xml";
  // With the file gone beforehand, finding it after the click proves that the run wrote it again.
  fs::remove(xmlA);
  ASSERT_FALSE(fs::exists(xmlA));

  TfGerarArquivos w;
  Periodo(w.cbAno, w.cbMes, w.edDia, emissao, false);
  respostas.Sim();
  w.btnRecriar->click();

  EXPECT_EQ(w.Resultado().Gerados, (std::vector<std::string>{a, b}));
  // The streamed Falhas[0] is evaluated only when the expectation fails, that is, when the list
  // has an element to read.
  EXPECT_TRUE(w.Resultado().Falhas.empty()) << w.Resultado().Falhas[0];
  EXPECT_EQ(w.Resultado().NaoNFe, std::vector<std::string>{"CHAVE" + std::to_string(cte)});
  // Regeneration adds code 57 after the 25 of the authorisation; the pending note keeps its single
  // 10.
  EXPECT_EQ(Historia(a), "25 57");
  EXPECT_EQ(Historia(pendente), "10");
  EXPECT_TRUE(fs::exists(xmlA));
  EXPECT_EQ(impressao->PDFs.size(), 2u);
  for (const auto& pdf : impressao->PDFs) EXPECT_TRUE(fs::exists(pdf)) << pdf;
  EXPECT_TRUE(impressao->Impressas.empty());
  EXPECT_EQ(w.ProgressBar1->value(), 4);
  ASSERT_FALSE(respostas.Caixas().empty());
  // rfind with position 0 can match only at the start of the text, so this is a prefix check; the
  // list of other documents follows in the same box.
  EXPECT_EQ(respostas.Caixas().back().Texto.rfind("2 Notas Fiscais tiveram os arquivos gerados com sucesso !", 0), 0u);
  EXPECT_NE(respostas.Caixas().back().Texto.find("1 documentos que não são NF-e:\rCHAVE"), std::string::npos);
  Retrato(w, "gerar-arquivos");
}

TEST_F(FrmArquivosTest, RegenerationRefusesADayThatIsNoDate) {
  TfGerarArquivos w;
  struct TCaso {
    const char* dia;
    int mes;
    const char* mensagem;
  } casos[] = {{"x", 4, "Dia inválido"}, {"31", 4, "Data Inválida"}};
  // April has 30 days in every year, so day 31 is refused whatever year the window starts with.
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.dia);
    respostas.Limpar();
    w.cbMes->setCurrentIndex(c.mes - 1);
    w.edDia->setText(c.dia);
    w.btnRecriar->click();
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{c.mensagem});
  }
  // The day is cleared as well, so the date is valid and the single box can only come from the
  // refused function 40.
  Recusados() = {40};
  respostas.Limpar();
  w.edDia->clear();
  w.btnRecriar->click();
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_NE(respostas.Caixas()[0].Texto.find("Código da função: 40"), std::string::npos);
}

TEST_F(FrmArquivosTest, SendQueuesOneRequestForTheAccountant) {
  TfCompactarEnviar w;
  w.show();
  EXPECT_EQ(w.lblTitulo->text(), "Compactar e enviar arquivos - Versão 1.01");
  EXPECT_TRUE(w.rbTodas->isChecked());
  Compacta.EmailContador = "";
  w.btnEnviar->click();
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Email para envio do contador não informado"});
  Compacta.EmailContador = "contador@escritorio.com.br";
  struct TCaso {
    const char* dia;
    int mes;
    const char* mensagem;
  } erros[] = {{"x", 4, "Dia informado inválido"}, {"31", 4, "Data formada inválida"}};
  for (const TCaso& c : erros) {
    SCOPED_TRACE(c.dia);
    respostas.Limpar();
    w.cbMes->setCurrentIndex(c.mes - 1);
    w.edDia->setText(c.dia);
    w.btnEnviar->click();
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{c.mensagem});
  }
  // None of the refusals above, for the missing address or the two bad dates, may leave a row in
  // the queue.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM FILAPROCESSAMENTO").toInt(), 0);

  w.cbAno->setEditText("2024");
  // Index 1 is February, stored as MES 2.
  w.cbMes->setCurrentIndex(1);
  w.edDia->clear();
  w.cbPDF->setChecked(true);
  w.rbRecebidas->setChecked(true);
  respostas.Limpar();
  respostas.Sim();
  w.btnEnviar->click();
  EXPECT_EQ(respostas.Textos().back(), "Arquivos enviado para a fila de processamento com sucesso");
  // The row is read as one joined string. A null joined to text makes the whole result null, so
  // COALESCE turns the empty day into -1.
  EXPECT_EQ(Texto("SELECT ANO || '|' || MES || '|' || COALESCE(DIA, -1) || '|' || TIPO_NOTA || '|' || ENVIAR_PDF || '|' "
                  "|| EMAILS FROM FILAPROCESSAMENTO"),
            "2024|2|-1|RECEBIDAS|S|contador@escritorio.com.br");
  EXPECT_FALSE(Valor("SELECT DH_INCLUSAO FROM FILAPROCESSAMENTO").isNull());
  EXPECT_TRUE(w.btnEnviar->isEnabled());

  // The folder of the packed files, missing and then there.
  QString aberta;
  // The hook is static and its replacement holds a reference to the local aberta, so the saved one
  // must go back before this test ends.
  const auto abrir = TfCompactarEnviar::AbrirPasta;
  TfCompactarEnviar::AbrirPasta = [&](const QString& p) { aberta = p; };
  respostas.Limpar();
  w.btnPasta->click();
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Pasta não localizada !\r\r" + TfCompactarEnviar::PastaEnvio()});
  // Creating the folder is the only change between the two clicks: the first reports it missing,
  // the second hands its path to the hook.
  fs::create_directories(TfCompactarEnviar::PastaEnvio());
  w.btnPasta->click();
  TfCompactarEnviar::AbrirPasta = abrir;
  EXPECT_EQ(aberta.toStdString(), TfCompactarEnviar::PastaEnvio());
  Retrato(w, "compactar");
  // Compacta outlives the test, so the address is emptied again for whoever runs next.
  Compacta.EmailContador = "";
}

TEST_F(FrmArquivosTest, TheRevisionListsTheDivergencesAndOpensTheirNotes) {
  // The received documents' component, as the program's start makes it.
  dmNfeRec = new TdmNfeRec();
  dmNfeRec->DataModuleCreate();
  ApontarParaStandIn(dmNfeRec->RAVuZEv(), pasta, Servidor(), 30000);
  // Frees the component even when an ASSERT leaves the test early. It is declared before the
  // window, and locals are destroyed in reverse order, so the window goes first and never outlives
  // the component.
  struct TFim {
    ~TFim() {
      delete dmNfeRec;
      dmNfeRec = nullptr;
    }
  } fim;
  TfLogRevisao w;
  respostas.Sim();
  w.btnRevisar->click();
  EXPECT_EQ(respostas.Textos().back(), "Não exitem notas para revisar");

  const std::string chave = NotaAutorizada(51);
  // Turns the issued note into a received one that entered ten days ago, which gives the second
  // run something to review.
  Executar("UPDATE NOTA SET ENV_REC = 'R', DTENTRADA = CURRENT_DATE - 10, RAZAO_EMITENTE = 'FORNECEDOR' WHERE CHNFE = '" +
           chave + "'");
  Servidor().SetAnswers({RespostaNFe(
      "NFeConsultaProtocolo4",
      RetConsSitStandIn(chave, 101,
                        ProcEventoStandIn(chave, "110111", 1, 135, "135250000000999",
                                          "<descEvento>Cancelamento</descEvento><nProt>135250000000001</nProt>"
                                          "<xJust>Cancelamento da operacao</xJust>")))});
  respostas.Limpar();
  respostas.Sim();
  w.btnRevisar->click();
  // The row says authorised while the scripted answer carries 101 and a cancellation event, so
  // this note is the one divergence.
  ASSERT_EQ(w.Divergencias().size(), 1u);
  EXPECT_EQ(w.grdLog->item(0, 0)->text(), "51");
  EXPECT_EQ(w.grdLog->item(0, 4)->text(), "AUTORIZADA");
  EXPECT_EQ(w.grdLog->item(0, 5)->text(), "CANCELADA");
  EXPECT_EQ(respostas.Textos().back(),
            "Processo concluído!\rAlgumas notas constaram com status diferente na sefaz, verificque o log");
  // The revision does more than list the difference: it also writes the authority's status to the
  // note.
  EXPECT_EQ(Texto("SELECT SITUACAO FROM NOTA WHERE CHNFE = '" + chave + "'"), "CANCELADA");

  std::string mostrada;
  auto dialogo = AoAbrir<TfChaveAcesso>([&](TfChaveAcesso* d) { mostrada = d->edChave->text().toStdString(); });
  w.btnChave->click();
  EXPECT_EQ(mostrada, chave);
  // The grid's current note is now cancelled, so the preview must be produced with the cancelled
  // mark.
  w.btnVisualizar->click();
  ASSERT_FALSE(impressao->Canceladas.empty());
  EXPECT_TRUE(impressao->Canceladas.back());
  Retrato(w, "log-revisao");
}

}  // namespace
}  // namespace tarvo::teste
