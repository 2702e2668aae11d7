// The managers of received NF-e and CT-e over a database made from the schema and the scripted
// stand-in authorities: each search against an independent isql-fb query of the same filters,
// and the per-document commands with the rows and print jobs each leaves.
#include "EmitidosTesteBase.h"
#include "core/support/CTeStandInBase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <sstream>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/Manifestacao.h"
#include "core/datamodules/DMCTe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "core/support/ModulosDeDados.h"
#include "ui/emitidos/FrmRedistribuirNFe.h"
#include "ui/emitidos/FrmViewXML.h"
#include "ui/recebidos/FrmRecebidos.h"
#include "ui/recebidos/FrmRecebidosCTe.h"
#include "ui/widgets/SmartEdit.h"

namespace tarvo::teste {
namespace {

using enum TZUReTipoEvento;

// The DACTE jobs: the key of the CT-e loaded and whether it was marked cancelled.
class TImpressaoCTeTeste : public IImpressaoDFe {
public:
  std::vector<std::string> Impressoras() override { return {"Impressora Teste"}; }
  void Imprimir(const TConfiguracaoDANFE& c, const std::string&) override { Registrar(c); }
  // Recorded like a print job; the empty path tells the caller that no file was made.
  std::string ImprimirPDF(const TConfiguracaoDANFE& c) override {
    Registrar(c);
    return {};
  }
  // Both lists grow by one entry per job, so the same index describes the same job.
  std::vector<std::string> Documentos;
  std::vector<bool> Canceladas;

private:
  void Registrar(const TConfiguracaoDANFE& c) {
    // The document is read from the module at the moment of printing, which shows what the preview
    // really loaded. With none loaded an empty key is recorded, so the two lists stay aligned.
    const auto d = DMCTe->DocumentoCarregado();
    Documentos.push_back(d ? d->Id : "");
    Canceladas.push_back(c.NFeCancelada);
  }
};

class FrmRecebidosTest : public EmitidosTeste {
protected:
  void SetUp() override {
    EmitidosTeste::SetUp();
    // Manifestations go to the national environment.
    nfe::teste::EscreverTabelaServicos(pasta.Path("servicos.ini"), Servidor(), {"SP", "AN"});
    ServidorCTe().ClearRequests();
    modulo = std::make_unique<TDMCTe>();
    // The global only borrows the module; the fixture's unique_ptr owns it.
    DMCTe = modulo.get();
    DMCTe->DataModuleCreate();
    ApontarCTeParaStandIn(DMCTe->ZUReCTe(), pasta, ServidorCTe());
    impressaoCTe = std::make_shared<TImpressaoCTeTeste>();
    DefinirImpressaoDACTE(impressaoCTe);
    // The wait is noted instead of spent, and the menu below is only counted. Both lambdas capture
    // this fixture, which is why each SetUp assigns them anew.
    TfRecebidos::Esperar = [this](int ms) { Esperas.push_back(ms); };
    TfRecebidos::MenuCCe = [this](QWidget*) { ++MenusCCe; };
  }
  // The global pointer is cleared right after the module is destroyed and before the base
  // TearDown, so nothing run there can reach a deleted module.
  void TearDown() override {
    DefinirImpressaoDACTE(nullptr);
    modulo.reset();
    DMCTe = nullptr;
    EmitidosTeste::TearDown();
  }

  // A note of the stand-in issuer turned into one the company received.
  std::string Recebida(int numero, bool autorizada = true) {
    // The pending variant has its signed text but no authorisation protocol, the state in which
    // preview and correction letter are refused.
    const std::string chave = autorizada ? NotaAutorizada(numero) : NotaPendente(numero);
    Executar("UPDATE NOTA SET ENV_REC = 'R' WHERE CHNFE = '" + chave + "'");
    return chave;
  }
  // A road CT-e of the stand-in carrier stored as received, authorised (its XML in FILE_XML).
  std::string CTeRecebido(int numero) {
    // Signing leaves the CT-e loaded in the module, and Nota_Gravar below takes it from there, so
    // the two steps cannot change places.
    const TCTeAssinado ct = AssinarCTe(numero);
    Nota_Open(ct.Chave);
    EXPECT_TRUE(Nota_Gravar(*DMCTe->DocumentoCarregado(), 25, "", 57, 0));
    Nota_Close();
    // With the module emptied, a later preview cannot pass by finding this document still in
    // memory; it has to load the stored text.
    DMCTe->ZUReCTe().Conhecimentos().Clear();
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    // The protocol is written here for each CT-e; a test that needs an unauthorised one sets it
    // back to null.
    q.prepare("UPDATE NOTA SET ENV_REC = 'R', FILE_XML = :XML, NPROT = '135240000000001' WHERE CHNFE = :CHAVE");
    q.bindValue(":XML", ParaQString(ct.Xml));
    q.bindValue(":CHAVE", ParaQString(ct.Chave));
    EXPECT_TRUE(q.exec());
    return ct.Chave;
  }

  // The numbers the list shows, in its order.
  static std::string Listadas(QTableWidget* grade) {
    std::string r;
    for (int i = 0; i < grade->rowCount(); ++i) r += (r.empty() ? "" : " ") + grade->item(i, 1)->text().toStdString();
    return r;
  }
  std::unique_ptr<TDMCTe> modulo;
  std::shared_ptr<TImpressaoCTeTeste> impressaoCTe;
  // The milliseconds of each wait asked for, in order; an empty list means that the NF-e window
  // never waited.
  std::vector<int> Esperas;
  int MenusCCe = 0;
};

// One filter case: what is typed in the window and the condition an independent query tests.
template <class W>
struct TCasoFiltro {
  // The window type is a parameter so that one list of cases serves both managers, which works as
  // long as their filter controls share the same names.
  const char* Nome;
  std::function<void(W&)> Filtro;
  // Joined with AND to the fixed conditions, so it has to use the alias N.
  const char* Condicao;
};

// Received notes of every kind the fixed conditions must keep out, and of those they keep.
void SemearNotas(const std::function<int(int, int, const std::string&, const std::string&, int)>& nota,
                 const std::function<void(const std::string&)>& executar, int modelo, int outroModelo) {
  // The arguments are number, model, situation, direction and environment. The test calls this
  // twice with the models swapped, so number 4 of one call is a valid row for the other window:
  // the NF-e list shows the 4 seeded by the CT-e call.
  nota(1, modelo, "AUTORIZADA", "R", 2);
  nota(2, modelo, "CANCELADA", "R", 2);
  nota(3, modelo, "PENDENTE", "R", 2);
  nota(4, outroModelo, "AUTORIZADA", "R", 2);  // another kind of document
  nota(5, modelo, "AUTORIZADA", "E", 2);       // issued
  nota(6, modelo, "AUTORIZADA", "R", 1);       // the other environment
  nota(7, modelo, "AUTORIZADA", "R", 2);
  // These updates select by number alone, so the second call also reaches the rows of the first
  // and writes the same values again.
  executar("UPDATE NOTA SET CNPJ_EMITENTE = '12345678000190', DTENTRADA = '2025-03-10', DTREVISADO = '2025-03-12' "
           "WHERE NUMERO IN (1, 2)");
  // This issuer also begins with 123, so the prefix case finds 1, 2 and 3. The entry date of 1
  // April falls just outside the March interval, which leaves only 1 and 2 there.
  executar("UPDATE NOTA SET CNPJ_EMITENTE = '12399999000111', DTENTRADA = '2025-04-01', SERIE = 3 WHERE NUMERO = 3");
  // The doubled quote stores O'REILLY. The emission date lies one day before the limit used by the
  // "emission up to" case.
  executar("UPDATE NOTA SET CNPJ_EMITENTE = 'O''REILLY', EMISSAO = '2024-12-31' WHERE NUMERO = 7");
}

template <class W>
std::vector<TCasoFiltro<W>> CasosDeFiltro() {
  // The order matters: the test reads results by position, so a case inserted in the middle shifts
  // the fixed expectations at its end. The second issuer case would break the statement, or match
  // nothing, if the typed quote were not treated as data.
  return {
      {"only the situation", [](W& w) { w.rbCanceladas->setChecked(true); }, "N.SITUACAO = 'CANCELADA'"},
      {"issuer begins with", [](W& w) { w.edCNPJ->setText("123"); }, "N.CNPJ_EMITENTE LIKE '123%'"},
      {"a quote is a value", [](W& w) { w.edCNPJ->setText("O'R"); }, "N.CNPJ_EMITENTE LIKE 'O''R%'"},
      {"series", [](W& w) { w.edSerie->setValue(3); }, "N.SERIE = 3"},
      {"number range", [](W& w) { w.edNotaIni->setValue(2); w.edNotaFim->setValue(6); },
       "N.NUMERO BETWEEN 2 AND 6"},
      {"entry dates", [](W& w) { w.edDTIni->setDate(QDate(2025, 3, 1)); w.edDTFim->setDate(QDate(2025, 3, 31)); },
       "N.DTENTRADA BETWEEN '2025-03-01' AND '2025-03-31'"},
      {"revision from", [](W& w) { w.revisaoINI->setDate(QDate(2025, 3, 12)); }, "N.DTREVISADO >= '2025-03-12'"},
      {"emission up to", [](W& w) { w.emissaoFIM->setDate(QDate(2025, 1, 1)); }, "N.EMISSAO <= '2025-01-01'"},
      {"situation and issuer", [](W& w) { w.rbAutorizadas->setChecked(true); w.edCNPJ->setText("12"); },
       "N.SITUACAO = 'AUTORIZADA' AND N.CNPJ_EMITENTE LIKE '12%'"},
  };
}

TEST_F(FrmRecebidosTest, TheSearchesListWhatAnIndependentQueryOfTheSameFiltersFinds) {
  // Fixes status 25 and adapts the order of arguments: NotaDireta takes the situation and the
  // status before the direction and the environment.
  auto nota = [this](int n, int m, const std::string& s, const std::string& e, int a) {
    return NotaDireta(n, m, s, 25, e, a);
  };
  auto executar = [this](const std::string& sql) { Executar(sql); };
  SemearNotas(nota, executar, 55, 57);
  NotaDireta(8, 65, "AUTORIZADA", 25, "R", 2);  // a received NFC-e is listed
  SemearNotas(nota, executar, 57, 55);
  std::vector<std::string> janela, condicoes;
  for (const auto& c : CasosDeFiltro<TfRecebidos>()) {
    SCOPED_TRACE(c.Nome);
    // A new window for each case, so no filter is carried over from the previous one.
    TfRecebidos w;
    c.Filtro(w);
    respostas.Limpar();
    w.btnBuscar->click();
    EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Textos()[0];
    // The manifestation command follows the result: enabled with at least one row, disabled with
    // none.
    EXPECT_EQ(w.btnManifesto->isEnabled(), w.DBGrid1->rowCount() > 0);
    janela.push_back(Listadas(w.DBGrid1));
    // Pushed in step with the window's list, so equal positions in both vectors belong to the same
    // case. The models include 65, which is why note 8 has to appear where its filters match.
    condicoes.push_back("N.ENV_REC = 'R' AND N.MODELO IN (55, 65) AND N.TPAMB = 2 AND " + std::string(c.Condicao));
  }
  for (const auto& c : CasosDeFiltro<TFRecebidosCTe>()) {
    SCOPED_TRACE(c.Nome);
    TFRecebidosCTe w;
    c.Filtro(w);
    w.btnBuscar->click();
    janela.push_back(Listadas(w.DBGrid1));
    condicoes.push_back("N.ENV_REC = 'R' AND N.MODELO = 57 AND N.TPAMB = 2 AND " + std::string(c.Condicao));
  }
  // Nothing set: the message, and the list stays closed.
  {
    TfRecebidos w;
    respostas.Limpar();
    w.btnBuscar->click();
    ASSERT_EQ(respostas.Caixas().size(), 1u);
    EXPECT_EQ(respostas.Caixas()[0].Texto, "Preencha um dos Campos!");
    EXPECT_EQ(respostas.Caixas()[0].Titulo, "ATENÇÃO");
    EXPECT_FALSE(DmView->cdsEnviadas.Active());
    EXPECT_FALSE(w.btnXMLNota->isEnabled());
  }
  // The conditions of both windows run in one call. The size has to be asserted before the loop,
  // or a missing result would be read past the end.
  const std::vector<std::string> isql = NumerosIsql(condicoes);
  ASSERT_EQ(isql.size(), janela.size());
  for (std::size_t i = 0; i < janela.size(); ++i) {
    SCOPED_TRACE(condicoes[i]);
    EXPECT_EQ(janela[i], isql[i]);
  }
  // The cases that tell the filters apart do find rows, and the fixed conditions keep out
  // issued notes, the other kind and the other environment.
  EXPECT_EQ(janela[0], "2");
  EXPECT_EQ(janela[1], "1 2 3");
  EXPECT_EQ(janela[2], "7");
  // Of the numbers 2 to 6, note 5 is issued and 6 belongs to the other environment, which leaves
  // 2, 3 and the 4 seeded by the second call.
  EXPECT_EQ(janela[4], "2 3 4");
  // Nine cases per window, so position 9 is the first CT-e case, the cancelled situation.
  EXPECT_EQ(janela[9], "2");
}

TEST_F(FrmRecebidosTest, EveryCommandAsksItsRightAndARefusedOneDoesNothing) {
  const std::string chave = Recebida(11);
  struct TCaso {
    int direito;
    // A pointer to member lets the table name a button before any window exists; it is applied to
    // the new window of each round.
    QPushButton* TfRecebidos::*botao;
  } casos[] = {{33, &TfRecebidos::btnConsultar}, {34, &TfRecebidos::btnChave},    {35, &TfRecebidos::btnDistribuir},
               {44, &TfRecebidos::btnVisualizar}, {45, &TfRecebidos::btnXMLNota}, {46, &TfRecebidos::btnXMLCan},
               {48, &TfRecebidos::btnCCe},        {60, &TfRecebidos::btnManifesto}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.direito);
    // Only the right under test is refused, so the search and the selection before the click work
    // normally.
    Recusados() = {c.direito};
    TfRecebidos w;
    w.rbAutorizadas->setChecked(true);
    w.btnBuscar->click();
    ASSERT_EQ(w.DBGrid1->rowCount(), 1);
    respostas.Limpar();
    (w.*c.botao)->click();
    ASSERT_EQ(respostas.Caixas().size(), 1u);
    EXPECT_EQ(respostas.Caixas()[0].Texto,
              "Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: " + std::to_string(c.direito));
    EXPECT_EQ(Verificados().back(), c.direito);
    // A refusal must not leave the button disabled.
    EXPECT_TRUE((w.*c.botao)->isEnabled());
  }
  // Checked once after the loop, so it covers all eight commands together.
  EXPECT_EQ(Servidor().RequestCount(), 0u);
  EXPECT_TRUE(impressao->PDFs.empty() && impressao->Impressas.empty());
  EXPECT_EQ(MenusCCe, 0);
  // The distribution refused still waits and searches again.
  EXPECT_EQ(Esperas, std::vector<int>{2000});
  // Still the single entry of the authorisation: none of the refused commands left a trace in the
  // history.
  EXPECT_EQ(Historia(chave), "25");
}

TEST_F(FrmRecebidosTest, TheDanfePreviewNeedsAProtocolAndACancelledNoteShowsItsMark) {
  const std::string autorizada = Recebida(21);
  const std::string cancelada = Recebida(22, false);
  const std::string semProtocolo = Recebida(23, false);
  // Note 22 was left pending, so the cancellation protocol is the one it has. That is enough to
  // allow the preview and to set the mark, while 23, with neither protocol, is refused.
  Executar("UPDATE NOTA SET NPROTCAN = '135250000000999' WHERE CHNFE = '" + cancelada + "'");
  TfRecebidos w;
  w.edNotaIni->setValue(21);
  w.edNotaFim->setValue(23);
  w.btnBuscar->click();
  ASSERT_EQ(Listadas(w.DBGrid1), "21 22 23");
  struct TCaso {
    int linha;
    // An empty text means that the preview is expected to work.
    const char* erro;
    bool cancelada;
  } casos[] = {{0, "", false}, {1, "", true}, {2, "NFe não autorizada pela Sefaz !", false}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.linha);
    // The recorder keeps its jobs across the cases, so each one is judged by growth from this
    // size.
    const std::size_t antes = impressao->Canceladas.size();
    respostas.Limpar();
    w.DBGrid1->setCurrentCell(c.linha, 0);
    w.btnVisualizar->click();
    if (*c.erro) {
      ASSERT_EQ(respostas.Caixas().size(), 1u);
      EXPECT_EQ(respostas.Caixas()[0].Texto, c.erro);
      EXPECT_EQ(impressao->Canceladas.size(), antes);
      continue;
    }
    EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Textos()[0];
    ASSERT_GT(impressao->Canceladas.size(), antes);
    EXPECT_EQ(impressao->Canceladas.back(), c.cancelada);
    // The cursor comes back to the note previewed.
    EXPECT_EQ(w.DBGrid1->currentRow(), c.linha);
  }
  // The received note without protocol (only the signed text) previews from that text.
  EXPECT_NE(Historia(cancelada).find("40"), std::string::npos) << Historia(cancelada);
  // The refused preview adds nothing to the history.
  EXPECT_EQ(Historia(semProtocolo), "10");
  (void)autorizada;
}

TEST_F(FrmRecebidosTest, ManifestationAsksAJustificationOnlyForAnOperationNotCarriedOut) {
  const std::string chave = Recebida(31);
  TfRecebidos w;
  w.rbAutorizadas->setChecked(true);
  w.btnBuscar->click();
  ASSERT_EQ(w.DBGrid1->rowCount(), 1);
  // The answer has to be waiting before the dialog's last OK, because that click sends the event.
  Servidor().SetAnswers({RespostaEvento({{chave, teManifDestOperNaoRealizada, 1, 135, "891000000000031"}})});
  std::string justificada;
  auto dialogo = AoAbrir<TfManifesto>([&](TfManifesto* d) {
    EXPECT_EQ(d->lblNota->text(), "31");
    // No option is preselected, so an OK given at once must be met with a message and not with a
    // default event.
    EXPECT_EQ(d->cbxOpcao->currentIndex(), -1);
    // isVisibleTo asks whether the field would show with the dialog, so it reports the field's own
    // hiding and not that of a parent.
    EXPECT_FALSE(d->edtJustificativa->isVisibleTo(d));
    respostas.Limpar();
    d->btnOK->click();
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Informe uma opção"});
    d->cbxOpcao->setCurrentIndex(2);  // "Operação não realizada" = "6"
    EXPECT_TRUE(d->edtJustificativa->isVisibleTo(d));
    EXPECT_EQ(d->height(), 382);
    respostas.Limpar();
    d->btnOK->click();
    EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Informe a justificativa"});
    // Both incomplete attempts ended inside the dialog.
    EXPECT_EQ(Servidor().RequestCount(), 0u);
    d->edtJustificativa->setPlainText("Mercadoria nunca chegou ao estabelecimento");
    Retrato(*d, "manifesto");
    d->btnOK->click();
    // Noted inside the hook, while the dialog is certain to exist: an accepted OK has closed it by
    // the time the click returns.
    justificada = d->isVisible() ? "aberto" : "fechado";
  });
  w.btnManifesto->click();
  EXPECT_EQ(justificada, "fechado");
  ASSERT_EQ(Servidor().RequestCount(), 1u);
  EXPECT_NE(Servidor().Request(0).Body.find("Mercadoria nunca chegou ao estabelecimento"), std::string::npos);
  EXPECT_NE(Servidor().Request(0).Body.find("210240"), std::string::npos);
  // The list was read again: the tab shows the accepted manifestation.
  ASSERT_EQ(w.DBGrid3->rowCount(), 1);
  EXPECT_EQ(w.DBGrid3->item(0, 2)->text(), "74");
  EXPECT_EQ(w.DBGrid3->item(0, 3)->text(), "Operacao nao Realizada");
  EXPECT_EQ(w.DBGrid3->item(0, 4)->text(), "FISCAL");
  w.Abas->setCurrentIndex(1);
  Retrato(w, "recebidos");

  // Awareness twice: two events, two history rows, one manifestation row.
  for (int i = 0; i < 2; ++i) {
    // The protocols end in 40 and 41, so the second answer is a distinct event and not a repeat of
    // the first.
    Servidor().SetAnswers({RespostaEvento({{chave, teManifDestCiencia, 1, 135, "89100000000004" + std::to_string(i)}})});
    auto outro = AoAbrir<TfManifesto>([&](TfManifesto* d) {
      d->cbxOpcao->setCurrentIndex(0);
      EXPECT_FALSE(d->edtJustificativa->isVisibleTo(d));
      d->btnOK->click();
    });
    w.btnManifesto->click();
  }
  // The manifestation table keeps one row for a repeated status while the history gains one per
  // event. The grid therefore ends with two rows, 74 and 71, against four history entries.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM NOTAMANIFESTO WHERE STSCOD = 71").toInt(), 1);
  EXPECT_EQ(Historia(chave), "25 74 71 71");
  EXPECT_EQ(w.DBGrid3->rowCount(), 2);
}

TEST_F(FrmRecebidosTest, CorrectionLettersNeedTheProtocolAndTheDistributionWaitsAlsoWhenAbandoned) {
  Recebida(41);
  Recebida(42, false);
  TfRecebidos w;
  w.edNotaIni->setValue(41);
  w.edNotaFim->setValue(42);
  w.btnBuscar->click();
  ASSERT_EQ(Listadas(w.DBGrid1), "41 42");
  // No row was chosen after the search, so the command acts on the first one, note 41, which has
  // its protocol.
  w.btnCCe->click();
  EXPECT_EQ(MenusCCe, 1);
  w.DBGrid1->setCurrentCell(1, 0);
  respostas.Limpar();
  w.btnCCe->click();
  // The count has not moved: for note 42 the message comes instead of the menu.
  EXPECT_EQ(MenusCCe, 1);
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Falta o protocolo de autorização da nota fiscal"});

  bool abriu = false;
  auto dialogo = AoAbrir<TfRedistribuirNFe>([&](TfRedistribuirNFe* d) {
    abriu = true;
    d->btnCancela->click();
  });
  w.btnDistribuir->click();
  // Shows that the distribution was abandoned in the dialog and not stopped before it, so the wait
  // below belongs to the cancelled path.
  EXPECT_TRUE(abriu);
  EXPECT_EQ(Esperas, std::vector<int>{2000});
  // The list is searched again after the wait, and the cursor must return to note 42.
  EXPECT_EQ(w.DBGrid1->currentRow(), 1);

  std::string raiz;
  w.DBGrid1->setCurrentCell(0, 0);
  auto visor = AoAbrir<TfViewXML>([&](TfViewXML* v) { raiz = v->TreeView1->topLevelItem(0)->text(0).toStdString(); });
  w.btnXMLNota->click();
  // The authorised note is stored inside its envelope with the protocol, so that is the root and
  // not the note element.
  EXPECT_EQ(raiz, "nfeProc");
}

TEST_F(FrmRecebidosTest, TheCTeManagerPreviewsTheAuthorisedTextAndConsultsTheCarriersAuthority) {
  const std::string autorizado = CTeRecebido(501);
  const std::string cancelado = CTeRecebido(502);
  // Both protocols are present here, so the preview has to go ahead and carry the cancelled mark.
  Executar("UPDATE NOTA SET NPROTCAN = '135240000000777', FILE_CAN = '<procEventoCTe/>' WHERE CHNFE = '" + cancelado + "'");
  const std::string pendente = CTeRecebido(503);
  Executar("UPDATE NOTA SET NPROT = NULL WHERE CHNFE = '" + pendente + "'");

  TFRecebidosCTe w;
  // Before any search only the XML commands are enabled.
  EXPECT_FALSE(w.btnConsultar->isEnabled());
  EXPECT_FALSE(w.btnVisualizar->isEnabled());
  EXPECT_TRUE(w.btnXMLNota->isEnabled());
  EXPECT_TRUE(w.btnXMLCan->isEnabled());
  w.edNotaIni->setValue(501);
  w.edNotaFim->setValue(503);
  w.btnBuscar->click();
  ASSERT_EQ(Listadas(w.DBGrid1), "501 502 503");
  EXPECT_TRUE(w.btnVisualizar->isEnabled());
  // An empty key marks the row whose preview must be refused, CT-e 503 without a protocol.
  struct TCaso {
    int linha;
    std::string chave;
    bool cancelado;
  } casos[] = {{0, autorizado, false}, {1, cancelado, true}, {2, "", false}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.linha);
    const std::size_t antes = impressaoCTe->Documentos.size();
    respostas.Limpar();
    w.DBGrid1->setCurrentCell(c.linha, 0);
    w.btnVisualizar->click();
    if (c.chave.empty()) {
      EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"NFe não autorizada pela Sefaz !"});
      // The refusal comes before anything reaches the printer.
      EXPECT_EQ(impressaoCTe->Documentos.size(), antes);
      continue;
    }
    EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Textos()[0];
    ASSERT_GT(impressaoCTe->Documentos.size(), antes);
    // The document's Id is the key with the prefix CTe. It matches only if the preview loaded the
    // text of the selected row, as the helper had emptied the module.
    EXPECT_EQ(impressaoCTe->Documentos.back(), "CTe" + c.chave);
    EXPECT_EQ(impressaoCTe->Canceladas.back(), c.cancelado);
  }

  // The consultation goes to the CT-e authority and its answer is stored.
  w.DBGrid1->setCurrentCell(0, 0);
  ServidorCTe().SetAnswers({TScriptedAnswer::Soap(RetConsSitCTe(autorizado, "", 100))});
  respostas.Limpar();
  w.btnConsultar->click();
  EXPECT_EQ(ServidorCTe().RequestCount(), 1u);
  EXPECT_NE(Historia(autorizado).find("13"), std::string::npos) << Historia(autorizado) << " "
                                                               << (respostas.Caixas().empty() ? "" : respostas.Textos()[0]);
  // An abandoned distribution searches again at once.
  auto dialogo = AoAbrir<TfRedistribuirNFe>([&](TfRedistribuirNFe* d) {
    EXPECT_EQ(d->cbComDanfe->text(), "Com Dacte");
    d->btnCancela->click();
  });
  w.btnDistribuir->click();
  // The same action in the NF-e window records a wait of 2000; here none may be recorded.
  EXPECT_TRUE(Esperas.empty());
  // The search is repeated with the filters still set, so the same three rows return.
  EXPECT_EQ(Listadas(w.DBGrid1), "501 502 503");
  Retrato(w, "recebidos-cte");
}

}  // namespace
}  // namespace tarvo::teste
