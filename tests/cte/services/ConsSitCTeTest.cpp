/*
 * Checks the CT-e status consultation in both directions: the request text and file name built
 * from a key, and the answer read back into fields, protocol and events. The answers are strings
 * assembled by the helpers below and put in XmlRetorno before LerXml runs, so no server takes
 * part. Each case joins a cStat with a different content after the common header, which shows when
 * the status decides what is kept.
 */
#include "cte/services/ConsSitCTe.h"

#include <gtest/gtest.h>

#include "cte/services/CTeServicesTestSupport.h"

namespace tarvo::cte::teste {
namespace {

std::string Resposta(int cStat, const std::string& resto) {
  return "<retConsSitCTe xmlns=\"" + kNsCTe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>Texto</xMotivo><cUF>35</cUF>" + resto + "</retConsSitCTe>";
}

// One case swaps the first <tpAmb>2 of this text for <tpAmb>7. If that element were respelled,
// find would return npos and replace would throw while the table is built.
const std::string kProtCTe =
    "<protCTe versao=\"4.00\"><infProt Id=\"CTe135\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>" + kChaveIcp +
    "</chCTe><dhRecbto>2024-03-05T10:21:00-03:00</dhRecbto><nProt>135240000000001</nProt><digVal>abc=</digVal>"
    "<cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt><infFisco><cMsg>7</cMsg><xMsg>Aviso</xMsg></infFisco>"
    "</protCTe>";

std::string Evento(const std::string& tp) {
  return "<procEventoCTe versao=\"4.00\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID" + tp + kChaveIcp +
         "001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>" + kChaveIcp +
         "</chCTe><dhEvento>2024-03-06T09:00:00-03:00</dhEvento><tpEvento>" + tp +
         "</tpEvento><nSeqEvento>1</nSeqEvento></infEvento></eventoCTe></procEventoCTe>";
}

TEST(ConsSitCTeTest, PedidoSemEspacosNaOrdemDoLayout) {
  TConsSitCTe c;
  c.tpAmb = TZUReTipoAmbiente::taHomologacao;
  c.chCTe = kChaveIcp;
  c.Versao = "4.00";
  EXPECT_EQ(c.GerarXML(), "<consSitCTe xmlns=\"" + kNsCTe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>" +
                              kChaveIcp + "</chCTe></consSitCTe>");
  c.chCTe = "3524 0311.2223-3300";
  // Blanks, dots and dashes of the key are dropped: the 16 digits left give
  // 3524031122233300-ped-sit.xml, and a key this short is not refused.
  EXPECT_EQ(c.ObterNomeArquivo(), "352403112223330" "0-ped-sit.xml");
}

TEST(ConsSitCTeTest, LeituraDaResposta) {
  struct TCaso {
    const char* Nome;
    std::string Texto;
    bool Lido;
    const char* nProt;
    int Eventos;
  };
  // A protocol counts only with a fitting status: the same kProtCTe is kept under 100 and 101 and
  // ignored under 217. An unknown environment inside the protocol fails the whole reading.
  const TCaso casos[] = {
      {"not found", Resposta(217, ""), true, "", 0},
      {"authorised", Resposta(100, kProtCTe), true, "135240000000001", 0},
      {"protocol beside 217 ignored", Resposta(217, kProtCTe), true, "", 0},
      {"three events", Resposta(101, kProtCTe + Evento("110111") + Evento("110110") + Evento("110180")), true,
       "135240000000001", 3},
      {"empty", "", false, "", 0},
      {"protocol of an unknown environment",
       Resposta(100, std::string(kProtCTe).replace(kProtCTe.find("<tpAmb>2"), 8, "<tpAmb>7")), false, "", 0},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Nome);
    TRetConsSitCTe r("4.00");
    r.XmlRetorno = k.Texto;
    EXPECT_EQ(r.LerXml(), k.Lido);
    if (!k.Lido) continue;
    EXPECT_EQ(r.versao, "4.00");
    EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.protCTe().nProt, k.nProt);
    EXPECT_EQ(r.XMLprotCTe.empty(), std::string(k.nProt).empty());
    if (!r.XMLprotCTe.empty()) {
      EXPECT_EQ(r.protCTe().chDFe, kChaveIcp);
      EXPECT_EQ(r.protCTe().cMsg, 7);
      EXPECT_EQ(r.protCTe().xMsg, "Aviso");
    }
    EXPECT_EQ(r.retCancCTe().cStat, 0);
    ASSERT_EQ(r.procEventoCTe().Count(), k.Eventos);
    if (k.Eventos == 3) {
      // Events keep the order of the answer, so index 2 is the third one, 110180.
      EXPECT_EQ(r.procEventoCTe().Items(2)->RetEventoCTe.InfEvento.tpEvento, TZUReTipoEvento::teComprEntrega);
    }
  }
}

}  // namespace
}  // namespace tarvo::cte::teste
