/*
 * Looks up codes in the two tables reached through DoPrograma(): response texts, chosen by cStat
 * and the document's date, and the IBS/CBS classification, reached by CST or by cClassTrib. The
 * tests pin single rows of the tables, so a change to the table data can fail them as well as a
 * change to the lookup.
 */
#include "nfe/services/TabelasNFe.h"

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"

using namespace tarvo;
using namespace tarvo::nfe;

// A code the notes reused is named by the wording of the document's date; a new code, by its
// only wording, even for a document older than it; an unknown code by nothing.
TEST(TabelasNFeTest, RespostasPelaData) {
  const TRespostasNFe& r = TRespostasNFe::DoPrograma();
  struct {
    int cStat;
    TDateTime Data;
    const char* Texto;
  } casos[] = {
      {100, EncodeDate(2026, 12, 15), "Autorizado o uso da NF-e"},
      {545, EncodeDate(2026, 11, 15),
       "Rejeição: Falha no schema XML – versão informada na versaoDados do SOAPHeader diverge da versão da mensagem"},
      {545, EncodeDate(2026, 11, 16), "Rejeição: NF-e de devolução com valor total superior a NF-e devolvida"},
      {1283, EncodeDate(2026, 12, 14), "Rejeição: Total Líquido difere do somatório dos itens"},
      {1283, EncodeDate(2026, 1, 1), "Rejeição: Total Líquido difere do somatório dos itens"},
      {129, EncodeDate(2027, 4, 5), "Rejeição: A autorização deve ser solicitada de forma síncrona."},
      {4999, EncodeDate(2026, 12, 15), ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cStat);
    // The two 545 rows stand on either side of a change of wording: 15 November 2026 still gets
    // the schema text, while 16 November already gets the one on returned goods. The unknown 4999
    // yields an empty text, not an error.
    EXPECT_EQ(r.Texto(c.cStat, c.Data), c.Texto);
  }
  // Rejeicao puts the code and a hyphen before the text and the item number, here 3, in brackets
  // after it.
  EXPECT_EQ(r.Rejeicao(1280, EncodeDate(2026, 12, 14), 3),
            "1280-Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado informado indevidamente [nItem: 3]");
}

TEST(TabelasNFeTest, ClassificacaoIBSCBS) {
  const TClassificacaoIBSCBS& t = TClassificacaoIBSCBS::DoPrograma();
  const auto mono = t.CST("620");
  // Stops the test here when the row is missing, since the next lines dereference it.
  ASSERT_TRUE(mono);
  EXPECT_TRUE(mono->gIBSCBSMono);
  EXPECT_FALSE(mono->gIBSCBS);
  EXPECT_TRUE(t.CST("200")->gRed);
  EXPECT_FALSE(t.CST("999"));
  const auto c = t.cClassTrib("620001");
  ASSERT_TRUE(c);
  // The classification row names the CST it belongs to, which leads from 620001 back to the row
  // 620 read above.
  EXPECT_EQ(c->CST, "620");
  EXPECT_TRUE(c->NFe);
  // Being in the table is not enough for use in an NF-e: 000002 is found with NFe false, whereas
  // 123456 below is not found at all.
  EXPECT_FALSE(t.cClassTrib("000002")->NFe);
  EXPECT_EQ(t.cClassTrib("000001")->Inicio, EncodeDate(2025, 5, 5));
  EXPECT_FALSE(t.cClassTrib("123456"));
}
