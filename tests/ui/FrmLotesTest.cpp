// The lots window: the batches of the day and environment, their stored XML, and a batch
// result fetched again by receipt and processed into its note.
#include "EmitidosTesteBase.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <regex>

#include "core/persistence/DmConnect.h"
#include "ui/emitidos/FrmLotes.h"
#include "ui/emitidos/FrmViewXML.h"

namespace tarvo::teste {
namespace {

// Checks the batch window over rows written straight into LOTE and, for the fetch by receipt, a
// scripted authority. Lote inserts a batch with or without receipt and sent XML, and Lotes reads
// the numbers in the first grid column as text such as "12 11". The window fills its list on
// construction, so the batches must be inserted before TfLotes is created.
class FrmLotesTest : public EmitidosTeste {
protected:
  // The date goes into the statement unquoted, so callers can pass an SQL expression such as
  // CURRENT_DATE - 1. An empty receipt leaves both NREC and RECIBO_DH null.
  void Lote(int numero, int tpAmb, const std::string& data, const std::string& nrec, const std::string& envLote) {
    Executar("INSERT INTO LOTE (ALOTE, TPAMB, DATA, HORA, NREC, RECIBO_DH) VALUES (" + std::to_string(numero) + ", " +
             std::to_string(tpAmb) + ", " + data + ", CURRENT_TIME, " +
             (nrec.empty() ? "NULL, NULL" : "'" + nrec + "', CURRENT_TIMESTAMP") + ")");
    if (envLote.empty()) return;
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.prepare("UPDATE LOTE SET ENV_LOTE = :ENV WHERE ALOTE = :ALOTE");
    q.bindValue(":ENV", QString::fromStdString(envLote));
    q.bindValue(":ALOTE", numero);
    // A fatal assertion leaves only this helper; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(q.exec());
  }
  static std::string Lotes(TfLotes& w) {
    std::string r;
    for (int i = 0; i < w.grdLotes->rowCount(); ++i) r += (r.empty() ? "" : " ") + w.grdLotes->item(i, 0)->text().toStdString();
    return r;
  }
};

// Batch 13 belongs to the other environment and 14 to yesterday, which leaves 11 and 12, the
// higher number first.
TEST_F(FrmLotesTest, TheWindowListsTodaysBatchesOfTheEnvironmentAndShowsTheirXml) {
  Lote(11, 2, "CURRENT_DATE", "351000000000011", "<enviNFe versao=\"4.00\"><idLote>11</idLote></enviNFe>");
  Lote(12, 2, "CURRENT_DATE", "", "");
  Lote(13, 1, "CURRENT_DATE", "", "");
  Lote(14, 2, "CURRENT_DATE - 1", "", "");
  TfLotes w;
  EXPECT_EQ(Lotes(w), "12 11");
  w.grdLotes->setCurrentCell(1, 0);
  std::string raiz;
  auto visor = AoAbrir<TfViewXML>([&](TfViewXML* v) { raiz = v->TreeView1->topLevelItem(0)->text(0).toStdString(); });
  // The viewer's root is compared as soon as click() returns, so the hook has to be in place
  // beforehand.
  w.btnEnviado->click();
  EXPECT_EQ(raiz, "enviNFe");
  // A result that never came shows nothing.
  bool abriu = false;
  auto outro = AoAbrir<TfViewXML>([&](TfViewXML*) { abriu = true; }, 300);
  w.btnProtocolos->click();
  QTest::qWait(400);
  EXPECT_FALSE(abriu);
  // Without a receipt nothing is asked of the authority.
  w.grdLotes->setCurrentCell(0, 0);
  // Row 0 is batch 12, inserted without a receipt.
  w.btnGetProtocol->click();
  EXPECT_EQ(respostas.Textos(), std::vector<std::string>{"Este lote não possui recibo"});
  EXPECT_EQ(Servidor().RequestCount(), 0u);
  EXPECT_TRUE(w.btnGetProtocol->isEnabled());
  Retrato(w, "lotes");
}

TEST_F(FrmLotesTest, GetProtocolFetchesTheResultAndTheNoteGetsItsProtocol) {
  const std::string chave = NotaPendente(21);
  const std::string assinada = Texto("SELECT FILE_REC FROM NOTA WHERE CHNFE = '" + chave + "'");
  std::smatch m;
  // The digest of the signed note goes into the scripted protocol, so that the answer refers to
  // this very text.
  ASSERT_TRUE(std::regex_search(assinada, m, std::regex("<DigestValue>([^<]*)</DigestValue>")));
  // The batch as sent carries the note.
  const std::string nfe = assinada.substr(assinada.find("<NFe"));
  Lote(31, 2, "CURRENT_DATE", "351000000000031",
       "<enviNFe xmlns=\"" + EventoNFeNs() + "\" versao=\"4.00\"><idLote>31</idLote><indSinc>0</indSinc>" + nfe +
           "</enviNFe>");
  // Two results are nested here: 104 says the batch was processed, while the 100 inside the
  // protocol is the outcome of the note itself. The receipt repeats the one stored with batch 31.
  const std::string ret = "<retConsReciNFe xmlns=\"" + EventoNFeNs() + "\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000000031</nRec><cStat>104</cStat>"
                          "<xMotivo>Lote processado</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T10:01:00-03:00</dhRecbto>" +
                          ProtNFeStandIn(chave, m[1].str(), 100, "135250000000031") + "</retConsReciNFe>";
  Servidor().SetAnswers({RespostaNFe("NFeRetAutorizacao4", ret)});
  TfLotes w;
  ASSERT_EQ(Lotes(w), "31");
  w.btnGetProtocol->click();
  EXPECT_EQ(Servidor().RequestCount(), 1u);
  EXPECT_EQ(Texto("SELECT NPROT FROM NOTA WHERE CHNFE = '" + chave + "'"), "135250000000031");
  EXPECT_EQ(Texto("SELECT SITUACAO FROM NOTA WHERE CHNFE = '" + chave + "'"), "AUTORIZADA");
  // The fetch also stamps the batch, and the grid shows the change without the window being opened
  // again.
  EXPECT_FALSE(Valor("SELECT TARVO_DH FROM LOTE WHERE ALOTE = 31").isNull());
  EXPECT_FALSE(w.grdLotes->item(0, 6)->text().isEmpty());
  // Without the right the command asks nothing.
  Recusados() = {32};
  respostas.Limpar();
  w.btnGetProtocol->click();
  // Still 1, the request of the first fetch: the refusal came before the authority was called.
  EXPECT_EQ(Servidor().RequestCount(), 1u);
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_NE(respostas.Caixas()[0].Texto.find("Código da função: 32"), std::string::npos);
}

}  // namespace
}  // namespace tarvo::teste
