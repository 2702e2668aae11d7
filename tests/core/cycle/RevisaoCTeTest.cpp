// The revision of received CT-e through DMCTe's component against the stand-in authority and a
// database made for the test: the findings list and what each answer changes.
#include "core/support/CTeStandIn.h"
#include "nfe/services/RAVuZEv.h"

#include "core/cycle/Revisao.h"

#include <gtest/gtest.h>

#include "core/datamodules/DmNfeRec.h"

namespace tarvo::teste {
namespace {

// Runs RevisaSTATUS over five stored CT-e and compares the requests sent, the findings returned
// and what is left in NOTA. SetUp stores the CT-e and fills chaves and digests in step, so one
// index stands for the same CT-e in its key, its digest, its scripted answer and its request.
// Answers have to be scripted before the revision runs, in the order of those indexes.
class RevisaoCTeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorCTe().ClearRequests();
    banco = std::make_unique<TBancoCTe>("revisao-cte", ServidorCTe());
    Geral.DiasVer = 0;
    dmNfeRec = new TdmNfeRec();
    dmNfeRec->DataModuleCreate();
    chaves.push_back(banco->CTe.Chave);
    digests.push_back(banco->CTe.Digest);
    // The test database already brings one CT-e, so these four make five. Each is saved between
    // Nota_Open and Nota_Close for its own key, and the 10 given here is what the tests later
    // expect as the whole history of a CT-e the revision left alone.
    for (int n = 1235; n <= 1238; ++n) {
      const TCTeAssinado ct = AssinarCTe(n);
      Nota_Open(ct.Chave);
      Nota_Gravar(*DMCTe->DocumentoCarregado(), 10, "", 57, 0);
      Nota_Close();
      chaves.push_back(ct.Chave);
      digests.push_back(ct.Digest);
    }
    DMCTe->ZUReCTe().Conhecimentos().Clear();
    // Received three days ago, in the environment the revision selects.
    const int tpamb =
        dmNfeRec->RAVuZEv().Configuracoes().WebServices().Ambiente() == TZUReTipoAmbiente::taProducao ? 1 : 2;
    // There is no WHERE, so the CT-e that came with the database is changed along with the four
    // added above.
    ExecutarSQL("UPDATE NOTA SET ENV_REC = 'R', DTENTRADA = CURRENT_DATE - 3, TPAMB = " + std::to_string(tpamb));
  }
  void TearDown() override {
    delete dmNfeRec;
    dmNfeRec = nullptr;
    banco.reset();
  }
  // A null column comes back as "<null>", which keeps it apart from an empty text; the checks on
  // DTREVISADO and NPROTCAN depend on that difference.
  std::string Nota(int i, const std::string& coluna) {
    const QVariant v = ValorSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + chaves[i] + "'");
    return v.isNull() ? "<null>" : v.toString().toStdString();
  }
  TScriptedAnswer Resposta(int i, int cStat, const std::string& extra = "") {
    return TScriptedAnswer::Soap(RetConsSitCTe(chaves[i], digests[i], cStat, extra));
  }

  std::unique_ptr<TBancoCTe> banco;
  std::vector<std::string> chaves;
  std::vector<std::string> digests;
};

TEST_F(RevisaoCTeTest, EachAnswerIsListedAndBroughtIntoTheCTe) {
  const std::string evento = ProcEventoCancelamentoCTe(chaves[0], "135240000000777");
  // The five cases in index order: cancelled with its event, authorised, not found, a page that is
  // no SOAP answer, and a refusal of the query itself.
  ServidorCTe().SetAnswers({Resposta(0, 101, evento), Resposta(1, 100), Resposta(2, 217),
                            TScriptedAnswer::Soap("<html>erro interno</html>"), Resposta(4, 656)});
  const std::vector<TDivergencia> lista = RevisaSTATUS(0);

  // This must stop the test on a mismatch, because the loop below reads requests 0 to 4 by index.
  ASSERT_EQ(ServidorCTe().RequestCount(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto pedido = ServidorCTe().Request(i);
    EXPECT_EQ(pedido.Path, cte::teste::CaminhoCTeStandIn("CTeConsultaProtocolo"));
    EXPECT_NE(pedido.Body.find("<chCTe>" + chaves[i] + "</chCTe>"), std::string::npos);
  }
  std::vector<std::string> achados;
  // The stored status is 0 for these CT-e, so even the 100 answer counts as a divergence. The 217
  // answer gives two findings, and both failed queries show as "0 0/", without the 656 that was
  // received.
  for (const TDivergencia& d : lista)
    achados.push_back(std::to_string(d.ID) + " " + d.Titulo + " " + std::to_string(d.cStatDB) + " " +
                      std::to_string(d.cStatSZ) + "/" + d.SITUACAOSZ);
  auto id = [&](int i) { return Nota(i, "ID"); };
  EXPECT_EQ(achados, (std::vector<std::string>{
                         id(0) + " Divergencia de Situação 0 101/CANCELADA",
                         id(1) + " Divergencia de Situação 0 100/AUTORIZADA",
                         id(2) + " Divergencia de Situação 0 217/NÃO CONSTA",
                         id(2) + " Sefaz retornou uma situação não tratada 0 217/NÃO CONSTA",
                         id(3) + " Erro ao consultar sefaz 0 0/",
                         id(4) + " Erro ao consultar sefaz 0 0/",
                     }));
  // The cancellation's own protocol and its processed event, never the authorisation's.
  EXPECT_EQ(Nota(0, "NPROTCAN"), "135240000000777");
  EXPECT_EQ(Nota(0, "CSTAT"), "101");
  EXPECT_EQ(Nota(0, "FILE_CAN"), evento);
  EXPECT_NE(HistoriaNota(chaves[0]).find("35(Cancelada pelo processo de revisão)"), std::string::npos)
      << HistoriaNota(chaves[0]);
  EXPECT_EQ(Nota(1, "NPROT"), "135240000000001");
  EXPECT_EQ(Nota(1, "NPROTCAN"), "<null>");
  EXPECT_NE(HistoriaNota(chaves[1]).find("25(Autorizada pelo processo de revisão)"), std::string::npos)
      << HistoriaNota(chaves[1]);
  // A 217 marks the CT-e as revised, as the loop below checks, but adds nothing to its history.
  EXPECT_EQ(HistoriaNota(chaves[2]), "10");
  for (int i : {0, 1, 2}) EXPECT_NE(Nota(i, "DTREVISADO"), "<null>") << i;
  // An answer that is not the authority's and a service out of order leave the CT-e waiting for a later revision.
  for (int i : {3, 4}) {
    EXPECT_EQ(Nota(i, "DTREVISADO"), "<null>") << i;
    EXPECT_EQ(HistoriaNota(chaves[i]), "10") << i;
  }
  // The component is back at the issuer's state.
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().WebServices().UF(), "SP");
}

TEST_F(RevisaoCTeTest, APacketCountsTheCTeAndRevisesAtMostItsSize) {
  // Five CT-e are waiting and the packet is 3, so three answers are enough and two CT-e keep a
  // null DTREVISADO.
  ServidorCTe().SetAnswers({Resposta(0, 100), Resposta(1, 100), Resposta(2, 100)});
  RevisaSTATUS(3);
  EXPECT_EQ(ServidorCTe().RequestCount(), 3u);
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTA WHERE DTREVISADO IS NOT NULL").toInt(), 3);
}

}  // namespace
}  // namespace tarvo::teste
