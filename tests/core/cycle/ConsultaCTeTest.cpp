// The consultation of a stored CT-e against the stand-in authority: the NOTA row and its
// history after each answer, and what a failed query leaves untouched.
#include "core/support/CTeStandIn.h"

#include "core/cycle/Consulta.h"

#include <gtest/gtest.h>

#include "cte/model/CTeTestSupport.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo::teste {
namespace {

// Each test scripts the authority's answer, calls ConsultaCTe with a key and reads the NOTA row
// and its history back from the database. SetUp makes a new TBancoCTe around one signed CT-e and
// clears the requests ServidorCTe() has recorded, so request counts start at zero. Responder has
// to run before ConsultaCTe, because the query is answered from what it queued.
class ConsultaCTeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorCTe().ClearRequests();
    banco = std::make_unique<TBancoCTe>("consulta-cte", ServidorCTe());
  }
  void TearDown() override { banco.reset(); }
  void Responder(const std::string& envelope) { ServidorCTe().SetAnswers({TScriptedAnswer::Soap(envelope)}); }

  std::unique_ptr<TBancoCTe> banco;
  TCaixasGravadas caixas;
};

TEST_F(ConsultaCTeTest, AnAuthorisedCTeIsStoredProcessedWithItsProtocol) {
  const TCTeAssinado& cte = banco->CTe;
  Responder(RetConsSitCTe(cte.Chave, cte.Digest, 100));
  ConsultaCTe(cte.Chave);

  // The row starts with 10 alone, as the failed queries below show; this consultation adds 13 and
  // then 25.
  EXPECT_EQ(HistoriaNota(cte.Chave), "10 13 25");
  EXPECT_EQ(banco->Coluna("NPROT"), "135240000000001");
  EXPECT_EQ(banco->Coluna("CSTAT"), "100");
  // The signed CT-e stays as it was in FILE_REC; the processed document goes to FILE_XML beside
  // it.
  EXPECT_EQ(banco->Coluna("FILE_REC"), cte.Xml);
  const std::string processado = banco->Coluna("FILE_XML");
  EXPECT_EQ(Xmllint(processado, SchemaCTe("procCTe_v4.00.xsd")), 0) << processado;
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("cte.xml", processado);
  // --id-attr tells xmlsec1 that Id on infCte is an identifier, without which the signature's
  // reference could not be resolved. --insecure leaves out the certificate chain, so this checks
  // the digest and the signature value only.
  EXPECT_EQ(std::system(("xmlsec1 --verify --insecure --id-attr:Id infCte '" + arquivo + "' >/dev/null 2>&1").c_str()), 0);
  // The query went to the CT-e consultation service with the stored CT-e's key.
  ASSERT_EQ(ServidorCTe().RequestCount(), 1u);
  const auto pedido = ServidorCTe().Request(0);
  EXPECT_EQ(pedido.Path, cte::teste::CaminhoCTeStandIn("CTeConsultaProtocolo"));
  EXPECT_NE(pedido.Body.find("<chCTe>" + cte.Chave + "</chCTe>"), std::string::npos);
}

TEST_F(ConsultaCTeTest, ACancelledCTeKeepsItsCancellationEventAndItsOwnProtocol) {
  const TCTeAssinado& cte = banco->CTe;
  const std::string evento = ProcEventoCancelamentoCTe(cte.Chave, "135240000000777");
  Responder(RetConsSitCTe(cte.Chave, cte.Digest, 101, evento));
  ConsultaCTe(cte.Chave);

  EXPECT_EQ(HistoriaNota(cte.Chave), "10 13 35");
  EXPECT_EQ(banco->Coluna("CSTAT"), "101");
  // The cancellation's protocol, never the authorisation's.
  EXPECT_EQ(banco->Coluna("NPROTCAN"), "135240000000777");
  // The event is kept exactly as the answer carried it, character for character.
  EXPECT_EQ(banco->Coluna("FILE_CAN"), evento);
  EXPECT_NE(banco->Coluna("DTREVISADO"), "<null>");
  EXPECT_EQ(banco->Coluna("NPROT"), "<null>");

  // Consulted again, the first revision stamp stays.
  const std::string revisado = banco->Coluna("DTREVISADO");
  Responder(RetConsSitCTe(cte.Chave, cte.Digest, 101, evento));
  ConsultaCTe(cte.Chave);
  EXPECT_EQ(banco->Coluna("DTREVISADO"), revisado);
}

TEST_F(ConsultaCTeTest, AFailedQueryIsRaisedAndChangesNothing) {
  const TCTeAssinado& cte = banco->CTe;
  struct TCaso {
    const char* Nome;
    std::string Chave;
    std::string Resposta;  // empty: no call expected
    std::string Erro;
  };
  // The last key has no row: the error comes before any request is made. The second case leaves
  // Erro empty, so it asks for some error without fixing its text.
  const TCaso casos[] = {
      {"not at the authority", cte.Chave, RetConsSitCTe(cte.Chave, cte.Digest, 217),
       "4. Erro: 217 - Rejeicao: CT-e nao consta na base de dados da SEFAZ"},
      {"answer that is not XML", cte.Chave, "<html>erro interno</html>", ""},
      {"key without a row", "35240311222333000181570010000099991839201740", "", "ERRO FATAL !"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    ServidorCTe().ClearRequests();
    if (!c.Resposta.empty()) Responder(c.Resposta);
    const std::string erro = ErroDe([&] { ConsultaCTe(c.Chave); });
    EXPECT_FALSE(erro.empty());
    if (!c.Erro.empty()) {
      EXPECT_EQ(erro, c.Erro);
    }
    EXPECT_EQ(ServidorCTe().RequestCount(), c.Resposta.empty() ? 0u : 1u);
    // The stored CT-e's key is used here, not c.Chave, so the case of the unknown key also proves
    // that the existing row was left alone.
    EXPECT_EQ(HistoriaNota(cte.Chave), "10");
    EXPECT_EQ(banco->Coluna("CSTAT"), "<null>");
    EXPECT_EQ(banco->Coluna("FILE_XML"), "<null>");
  }
}

}  // namespace
}  // namespace tarvo::teste
