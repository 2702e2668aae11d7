// The CT-e data module's status handler: a CT-e lot sent to the stand-in authority leaves its
// request, receipt and processed answer in its LOTE row.
#include "core/support/CTeStandIn.h"

#include "core/datamodules/DMCTe.h"

#include <gtest/gtest.h>

#include "cte/services/CTeRetRecepcao.h"
#include "cte/services/WebServicesCTe.h"

namespace tarvo::teste {
namespace {

// Reads one column of the row of lot 123, the number the test inserts and sends. A NULL comes back
// as "<null>", which keeps it apart from a stored empty text; the name goes into the SQL as it is,
// so it must be a plain column name.
std::string ColunaLote(const std::string& coluna) {
  const QVariant v = ValorSQL("SELECT " + coluna + " FROM LOTE WHERE ALOTE = 123");
  return v.isNull() ? "<null>" : v.toString().toStdString();
}

TEST(DMCTeTest, ALotSentLeavesItsRequestReceiptAndResultInItsRow) {
  TBancoCTe banco("status-cte", ServidorCTe());
  TCaixasGravadas caixas;
  cte::TZUReCTe& c = DMCTe->ZUReCTe();
  c.Configuracoes().Geral().SetVersaoDF(cte::TVersaoCTe::ve300);
  c.Configuracoes().WebServices().SetTentativas(3);
  // Replaces the wait before the receipt is queried with nothing, so the test does not sleep for
  // the time the answer asks.
  c.WebServices().Retorno().SetAguardar([](unsigned) {});
  cte::TConhecimentos& lista = c.Conhecimentos();
  // The component belongs to the global module, so documents left in its list would go out with
  // this lot.
  lista.Clear();
  cte::Conhecimento& d = *lista.Add();
  d.CTe() = cte::teste::CTeRodoviario(1234);
  // Set before signing: the version is part of the signed content, and a later change would make
  // the digest stale.
  d.CTe().infCTe.versao = 3.00;
  d.Assinar();

  const std::string ns = "http://www.portalfiscal.inf.br/cte";
  // Closes the root's start tag itself, so it has to follow the element's name directly.
  const std::string cab = "xmlns=\"" + ns + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>";
  const std::string ret103 = "<retEnviCte " + cab + "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>"
                             "<cUF>35</cUF><infRec><nRec>351000000012345</nRec><dhRecbto>2024-03-05T10:00:00-03:00"
                             "</dhRecbto><tMed>1</tMed></infRec></retEnviCte>";
  // Built after Assinar, because the protocol repeats the document's key and the digest of its
  // signature.
  const std::string ret104 = "<retConsReciCTe " + cab + "<nRec>351000000012345</nRec><cStat>104</cStat><xMotivo>Lote "
                             "processado</xMotivo><cUF>35</cUF><protCTe versao=\"3.00\"><infProt><tpAmb>2</tpAmb>"
                             "<verAplic>SP</verAplic><chCTe>" + d.NumID() + "</chCTe><dhRecbto>2024-03-05T10:21:00-03:00"
                             "</dhRecbto><nProt>135240000000001</nProt><digVal>" + d.CTe().signature.DigestValue +
                             "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>"
                             "</retConsReciCTe>";
  // The lot's row, as the sender makes it before the call.
  ExecutarSQL("INSERT INTO LOTE (ALOTE, TPAMB) VALUES (123, 2)");
  // Served in this order: the reception answers 103 with a receipt number, then the query of that
  // receipt answers 104 with the protocol. The lot's own status 104 differs from the document's
  // 100 inside infProt.
  ServidorCTe().SetAnswers({TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe("cteRecepcaoLoteResult", ret103)),
                         TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe("cteRetRecepcaoResult", ret104))});
  ASSERT_TRUE(c.WebServices().Envia(123, false)) << c.WebServices().Retorno().Msg();

  EXPECT_NE(ColunaLote("ENV_LOTE").find("<idLote>123</idLote>"), std::string::npos);
  // The receipt number is taken out of infRec into a column of its own, besides the whole answer
  // kept in RET_RECIBO.
  EXPECT_EQ(ColunaLote("NREC"), "351000000012345");
  EXPECT_NE(ColunaLote("RET_RECIBO").find("<nRec>351000000012345</nRec>"), std::string::npos);
  EXPECT_NE(ColunaLote("RECIBO_DH"), "<null>");
  EXPECT_NE(ColunaLote("DATA"), "<null>");
  EXPECT_NE(ColunaLote("RET_PROTOCOLO").find("<nProt>135240000000001</nProt>"), std::string::npos);
  EXPECT_NE(ColunaLote("PROTOCOLO_DH"), "<null>");
  // The handler has seen the component return to idle, so no call is left marked as running.
  EXPECT_EQ(DMCTe->LastStatus, cte::TStatusZUReCTe::stCTeIdle);
}

// A homologated CT-e range is stored once in NOTAINU with the answer's range and protocol and
// the request's justification; a refused one stores nothing.
TEST(DMCTeTest, AHomologatedInvalidationIsStoredWithItsRange) {
  TBancoCTe banco("inutilizacao-cte", ServidorCTe());
  TCaixasGravadas caixas;
  cte::TZUReCTe& c = DMCTe->ZUReCTe();
  c.Configuracoes().Geral().SetVersaoDF(cte::TVersaoCTe::ve300);
  // Both answers carry the same range and protocol and differ only in status and reason. A refusal
  // that stored a row would therefore be caught, since the data for one is all there.
  auto resposta = [](int cStat, const std::string& xMotivo) {
    return "<retInutCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><infInut Id=\"ID135240000000999\">"
           "<tpAmb>2</tpAmb><verAplic>SP-CTe-3</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
           xMotivo + "</xMotivo><cUF>35</cUF><ano>24</ano><CNPJ>" + std::string(cte::teste::kCNPJEmitente) +
           "</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni><nCTFin>15</nCTFin>"
           "<dhRecbto>2024-03-06T10:00:00-03:00</dhRecbto><nProt>135240000000999</nProt></infInut></retInutCTe>";
  };
  const std::string justificativa = "Numeracao pulada por falha no sistema";
  ServidorCTe().SetAnswers(
      {TScriptedAnswer::Soap(cte::teste::EnvelopeRespostaCTe("cteInutilizacaoCTResult", resposta(241, "Rejeicao"))),
       TScriptedAnswer::Soap(
           cte::teste::EnvelopeRespostaCTe("cteInutilizacaoCTResult", resposta(102, "Inutilizacao homologada")))});
  // The 241 must surface as an error with a text, and NOTAINU must stay empty.
  EXPECT_FALSE(ErroDe([&] { c.Inutilizar(cte::teste::kCNPJEmitente, justificativa, 2024, 1, 10, 15); }).empty());
  EXPECT_EQ(ValorSQL("SELECT COUNT(*) FROM NOTAINU").toInt(), 0);

  // The same request again, now answered 102, so the status alone makes the difference.
  EXPECT_TRUE(c.Inutilizar(cte::teste::kCNPJEmitente, justificativa, 2024, 1, 10, 15));
  // Joins the columns into one text: series 1, range 10 to 15, the protocol, and the
  // justification, which the answer does not contain.
  EXPECT_EQ(TextoSQL("SELECT SERIE || '/' || NUMEROINICIAL || '/' || NUMEROFINAL || '/' || NPROT || '/' || "
                     "JUSTIFICATIVA FROM NOTAINU"),
            "1/10/15/135240000000999/" + justificativa);
  EXPECT_EQ(DMCTe->LastStatus, cte::TStatusZUReCTe::stCTeIdle);
}

}  // namespace
}  // namespace tarvo::teste
