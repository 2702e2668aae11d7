// The NFS-e manager over a database made from the schema and the municipal stand-in: the search
// against an independent isql-fb query, the cancellation reason, and the deletion of a pending
// RPS, which only the city's own answer allows.
#include "EmitidosTesteBase.h"
#include "core/support/NFSeStandInBase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include "core/base/QtTexto.h"
#include "core/nfse/RotinasNFSe.h"
#include "core/persistence/DmView.h"
#include "dfe/base/StrUtils.h"
#include "ui/emitidos/FrmViewXML.h"
#include "ui/recebidos/FrmRecebidosNFSe.h"
#include "ui/widgets/EntradaTexto.h"

namespace tarvo::teste {
namespace {

// Runs the service invoice manager over rows of model 999 in NOTA and a scripted city server. Rps
// stores a pending RPS with its XML, Buscar searches a number range through the window's own
// controls, and Listadas reads the numbers shown, in grid order. The tests then click a command
// and compare the dialogs, the requests received by the city and the rows left in the database.
// Rps builds its XML through DMNFSe, so the module made in SetUp has to exist first, and the
// city's answers must be scripted before the click that needs them.
class FrmRecebidosNFSeTest : public EmitidosTeste {
protected:
  void SetUp() override {
    EmitidosTeste::SetUp();
    modulo = std::make_unique<TNFSeDeTeste>(PastaPrograma, PastaPrograma + "/dados/TARVO.FDB");
    ConfigurarNFSe();
  }
  // Reverse order of SetUp: the module goes before the base takes its own environment down.
  void TearDown() override {
    modulo.reset();
    EmitidosTeste::TearDown();
  }
  // An RPS as the import leaves it (status 12, its RPS in FILE_REC), of the NFS-e environment.
  int Rps(int numero, int numeroNFSe = 0, const std::string& envRec = "E") {
    const int id = NotaDireta(numero, 999, "PENDENTE", 12, envRec, AmbienteNFSe());
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.prepare("UPDATE NOTA SET FILE_REC = :REC, NFS_NUMERO_RPS = NUMERO, NFS_NUMERO_NFSE = :NFSE, "
              "SITUACAO = 'PENDENTE' WHERE ID = :ID");
    q.bindValue(":REC", ParaQString(RpsAbrasf2(DMNFSe->ZUReNFSeX(), numero, "1")));
    // A zero number means that no NFS-e was issued yet; the empty QVariant is bound as NULL.
    q.bindValue(":NFSE", numeroNFSe ? QVariant(numeroNFSe) : QVariant());
    q.bindValue(":ID", id);
    // ASSERT_TRUE would not compile here, as fatal assertions need a function returning void.
    EXPECT_TRUE(q.exec());
    return id;
  }
  static std::string Listadas(TFRecebidosNFSe& w) {
    std::string r;
    for (int i = 0; i < w.DBGrid1->rowCount(); ++i)
      r += (r.empty() ? "" : " ") + w.DBGrid1->item(i, 1)->text().toStdString();
    return r;
  }
  void Buscar(TFRecebidosNFSe& w, int de, int ate) {
    w.edNotaIni->setValue(de);
    w.edNotaFim->setValue(ate);
    w.btnBuscar->click();
  }
  // Both counts take the id returned by Rps, so they can be asked after the row was deleted and
  // then give 0.
  int Linhas(int id) { return Valor("SELECT COUNT(*) FROM NOTA WHERE ID = " + std::to_string(id)).toInt(); }
  int Historicos(int id) { return Valor("SELECT COUNT(*) FROM NOTALOG WHERE NOTA_ID = " + std::to_string(id)).toInt(); }

  std::unique_ptr<TNFSeDeTeste> modulo;
};

// The number 100 appears in both roles: RPS 1 became NFS-e 100, and RPS 100 became NFS-e 7.
// Searching NFS-e 100 must therefore list RPS 1, not RPS 100.
TEST_F(FrmRecebidosNFSeTest, TheSearchListsTheServiceInvoicesByRpsOrNFSeNumber) {
  Rps(1, 100);
  Rps(2, 0, "R");                        // any direction
  Rps(100, 7);                           // RPS 100 is NFS-e 7
  NotaDireta(3, 55, "AUTORIZADA", 25);   // an NF-e
  // The environment is derived from the active one, 1 giving 2 and otherwise 1, so the row stays
  // foreign whichever is configured.
  NotaDireta(4, 999, "AUTORIZADA", 25, "E", AmbienteNFSe() == 1 ? 2 : 1);  // the other environment
  // Each case states the same filter twice, as actions on the window and as an SQL condition. Both
  // have to change together, along with the expected list further down.
  struct TCaso {
    const char* Nome;
    std::function<void(TFRecebidosNFSe&)> Filtro;
    const char* Condicao;
  } casos[] = {
      {"RPS range", [](TFRecebidosNFSe& w) { w.edNotaIni->setValue(1); w.edNotaFim->setValue(100); },
       "N.NUMERO BETWEEN 1 AND 100"},
      {"NFS-e 100", [](TFRecebidosNFSe& w) { w.rbNFS->setChecked(true); w.edNotaIni->setValue(100); w.edNotaFim->setValue(100); },
       "N.NFS_NUMERO_NFSE = 100"},
      {"pending", [](TFRecebidosNFSe& w) { w.rbPendente->setChecked(true); }, "N.SITUACAO = 'PENDENTE'"},
  };
  std::vector<std::string> janela, condicoes;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TFRecebidosNFSe w;
    c.Filtro(w);
    respostas.Limpar();
    w.btnBuscar->click();
    // The streamed text is evaluated only when the expectation fails, so index 0 is not read from
    // an empty list.
    EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Textos()[0];
    janela.push_back(Listadas(w));
    // No condition on the direction: RPS 2 is stored as received and still has to be listed.
    condicoes.push_back("N.MODELO = 999 AND N.TPAMB = " + std::to_string(AmbienteNFSe()) + " AND " + c.Condicao);
    if (c.Nome == std::string("RPS range")) Retrato(w, "recebidos-nfse");
  }
  // The window is held against fixed lists first and the independent query second, so an error
  // common to window and query would still show.
  EXPECT_EQ(janela, (std::vector<std::string>{"1 2 100", "1", "1 2 100"}));
  EXPECT_EQ(NumerosIsql(condicoes), janela);
}

TEST_F(FrmRecebidosNFSeTest, CancelSendsTheChosenReasonAndAbortCancelsNothing) {
  const int id = Rps(7, 501);
  // Rps leaves the row pending; this test needs an issued invoice.
  Executar("UPDATE NOTA SET SITUACAO = 'AUTORIZADA' WHERE ID = " + std::to_string(id));
  TFRecebidosNFSe w;
  Buscar(w, 7, 7);
  ASSERT_EQ(Listadas(w), "7");
  // Yes, then "&Abortar": nothing goes to the city.
  respostas.Sim();
  auto abortar = AoAbrir<TfMotivoCancelamentoView>([&](TfMotivoCancelamentoView* d) {
    EXPECT_EQ(d->lblNotaFiscal->text(), "7");
    EXPECT_EQ(d->GetMotivo(), "Servico Nao Prestado");
    d->btnAbortar->click();
  });
  w.btnCancelar->click();
  EXPECT_EQ(ServidorNFSe().RequestCount(), 0u);
  // The question names the NFS-e, 501, while the dialog checked above shows the RPS number, 7.
  EXPECT_EQ(respostas.Textos()[0], "Confirma o cancelamento da Nota Número 501?");
  EXPECT_EQ(Listadas(w), "7");
  // A refused right stops it after the question.
  Recusados() = {55};
  respostas.Limpar();
  respostas.Sim();
  w.btnCancelar->click();
  // One box is the question answered Yes, the other the refusal.
  EXPECT_EQ(respostas.Caixas().size(), 2u);
  EXPECT_EQ(Verificados().back(), 55);
  Recusados().clear();
  // Confirmed with a reason: the request carries it.
  ServidorNFSe().SetAnswers({TScriptedAnswer::Dropped()});
  respostas.Sim();
  auto confirmar = AoAbrir<TfMotivoCancelamentoView>([&](TfMotivoCancelamentoView* d) {
    // Index 1 moves away from the reason preselected when the dialog opens.
    d->cbbMotivoCancelamento->setCurrentIndex(1);
    Retrato(*d, "motivo-cancelamento");
    d->btnConfirmar->click();
  });
  w.btnCancelar->click();
  // The connection is dropped, so this looks at the attempt and not at an accepted cancellation; a
  // repeated attempt is allowed for.
  ASSERT_GE(ServidorNFSe().RequestCount(), 1u);
  EXPECT_NE(Historia("CHAVE" + std::to_string(id)).find("30"), std::string::npos) << Historia("CHAVE" + std::to_string(id));
}

// Four rows stand for four outcomes: 10 authorised, 11 known to the city, 12 unknown, 13 without
// network. Row index is number minus 10, and 12 is handled last because its deletion would move 13
// from row 3 to row 2.
TEST_F(FrmRecebidosNFSeTest, APendingRpsIsDeletedOnlyWhenTheCityItselfDoesNotKnowIt) {
  const int autorizada = Rps(10, 900);
  Executar("UPDATE NOTA SET SITUACAO = 'AUTORIZADA' WHERE ID = " + std::to_string(autorizada));
  const int conhecida = Rps(11);
  const int desconhecida = Rps(12);
  const int semRede = Rps(13);
  TFRecebidosNFSe w;
  Buscar(w, 10, 13);
  ASSERT_EQ(Listadas(w), "10 11 12 13");

  // An authorised row: nothing asked, nothing sent.
  w.DBGrid1->setCurrentCell(0, 0);
  respostas.Limpar();
  w.btnExcluir->click();
  EXPECT_TRUE(respostas.Caixas().empty());
  EXPECT_EQ(ServidorNFSe().RequestCount(), 0u);

  // The city knows it: stored, not deleted.
  ServidorNFSe().SetAnswers(
      {RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", CompNfse("511", "11", "1"))});
  w.DBGrid1->setCurrentCell(1, 0);
  w.btnExcluir->click();
  EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Textos()[0];
  EXPECT_EQ(Linhas(conhecida), 1);
  // The number comes from the city's answer; Rps(11) had left the column null.
  EXPECT_EQ(Texto("SELECT NFS_NUMERO_NFSE FROM NOTA WHERE ID = " + std::to_string(conhecida)), "511");
  // The list read again keeps its order and its row.
  EXPECT_EQ(Listadas(w), "10 11 12 13");
  EXPECT_EQ(w.DBGrid1->currentRow(), 1);

  // The network fails: said so, nothing deleted, nothing asked.
  ServidorNFSe().SetAnswers({TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped(), TScriptedAnswer::Dropped()});
  w.DBGrid1->setCurrentCell(3, 0);
  respostas.Limpar();
  // Three drops are queued so that a repeated attempt would fail as well.
  w.btnExcluir->click();
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  // rfind with position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(respostas.Caixas()[0].Texto.rfind("Não foi possível consultar a prefeitura", 0), 0u)
      << respostas.Caixas()[0].Texto;
  EXPECT_EQ(Linhas(semRede), 1);
  EXPECT_GT(Historicos(semRede), 0);

  // The city answers it does not know the RPS: its message is shown; No keeps, Yes deletes.
  const TScriptedAnswer naoEncontrado = RespostaNFSe(
      "ConsultarNfsePorRps", "ConsultarNfseRpsResposta",
      "<ListaMensagemRetorno><MensagemRetorno><Codigo>E92</Codigo><Mensagem>RPS nao encontrado</Mensagem>"
      "</MensagemRetorno></ListaMensagemRetorno>");
  w.DBGrid1->setCurrentCell(2, 0);
  ServidorNFSe().SetAnswers({naoEncontrado});
  respostas.Limpar();
  respostas.Nao();
  w.btnExcluir->click();
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_EQ(respostas.Caixas()[0].Texto.rfind("A prefeitura retornou a seguinte mensagem:\r\r", 0), 0u);
  EXPECT_NE(respostas.Caixas()[0].Texto.find("Deseja excluir este registro mesmo assim ?"), std::string::npos);
  EXPECT_EQ(Linhas(desconhecida), 1);
  // The second attempt consults the city anew, so the same answer is scripted again.
  ServidorNFSe().SetAnswers({naoEncontrado});
  respostas.Limpar();
  respostas.Sim();
  // Selected again so that the attempt does not depend on where the first one left the cursor.
  w.DBGrid1->setCurrentCell(2, 0);
  w.btnExcluir->click();
  EXPECT_EQ(respostas.Caixas().size(), 1u) << respostas.Textos().back();
  EXPECT_EQ(Linhas(desconhecida), 0);
  // The history has to go with the note, or its rows would refer to an id that no longer exists.
  EXPECT_EQ(Historicos(desconhecida), 0);
  EXPECT_EQ(Listadas(w), "10 11 13");
}

TEST_F(FrmRecebidosNFSeTest, TheXmlCommandsShowTheStoredTextsBehindTheirRights) {
  Rps(21);
  TFRecebidosNFSe w;
  Buscar(w, 21, 21);
  std::string raiz;
  auto visor = AoAbrir<TfViewXML>([&](TfViewXML* v) { raiz = v->TreeView1->topLevelItem(0)->text(0).toStdString(); });
  w.btnXMLRecebido->click();
  // The received text is the RPS that the helper stored in FILE_REC.
  EXPECT_EQ(raiz, "Rps");
  EXPECT_EQ(Verificados().back(), 56);
  for (auto [botao, direito] : {std::pair{w.btnXMLNota, 57}, std::pair{w.btnXMLCan, 58}, std::pair{w.btnExcluir, 59},
                                std::pair{w.btnImprimir, 53}, std::pair{w.btnAtualizar, 54}}) {
    SCOPED_TRACE(direito);
    // Assigning replaces the whole set, so each round refuses a single right and the previous one
    // is granted again.
    Recusados() = {direito};
    respostas.Limpar();
    botao->click();
    ASSERT_EQ(respostas.Caixas().size(), 1u);
    EXPECT_EQ(respostas.Caixas()[0].Texto,
              "Acesso negado!\r\rFunção não permitida para este usuário.\rCódigo da função: " + std::to_string(direito));
  }
  EXPECT_EQ(ServidorNFSe().RequestCount(), 0u);
}

TEST_F(FrmRecebidosNFSeTest, DistributionAsksForTheAddressesAndACancelledBoxSendsNothing) {
  const int id = Rps(31, 310);
  // The XML is placed between single quotes in the statement, so it must not contain an apostrophe
  // itself.
  Executar("UPDATE NOTA SET EMAIL = 'fiscal@tomadora.com.br', FILE_XML = '" + CompNfse("310", "31", "1") +
           "' WHERE ID = " + std::to_string(id));
  TFRecebidosNFSe w;
  Buscar(w, 31, 31);
  // The row already has history from its creation, so the cancelled box is judged by an unchanged
  // count and not by zero.
  const int antes = Historicos(id);
  std::vector<std::string> pedidos;
  // Empty means that the box was cancelled. The responder captures this variable by reference, so
  // assigning an address later changes the reply without installing it again.
  std::optional<QString> resposta;
  const auto anterior = DefinirRespondedorEntrada([&](const QString& titulo, const QString& prompt) {
    pedidos.push_back(DeQString(titulo) + "|" + DeQString(prompt));
    return resposta;
  });
  w.btnDistribuir->click();
  EXPECT_EQ(pedidos, std::vector<std::string>{"E-Mail|E-Mail"});
  EXPECT_EQ(Historicos(id), antes);
  EXPECT_TRUE(w.btnDistribuir->isEnabled());

  // Confirmed: the mail is tried for the typed address; with no sending account it fails, and
  // the failure is what the history records.
  resposta = QStringLiteral("outro@tomadora.com.br");
  w.btnDistribuir->click();
  // The responder outlives the test unless it is replaced, and it refers to local variables here,
  // so the former one must be back before they go out of scope.
  DefinirRespondedorEntrada(anterior);
  // The highest SEQ is the latest event.
  EXPECT_EQ(Texto("SELECT FIRST 1 STSCOD FROM NOTALOG WHERE NOTA_ID = " + std::to_string(id) + " ORDER BY SEQ DESC"),
            "51");
  EXPECT_TRUE(w.btnDistribuir->isEnabled());
}

}  // namespace
}  // namespace tarvo::teste
