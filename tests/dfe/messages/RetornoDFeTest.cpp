/*
 * Exercises the fields that the authority's answers have in common, and the protocol record. The
 * first test reads a status answer into the common record, then logs, copies and clears it, and
 * narrows the set of fields with a mask. The second does the same round of reading, copying and
 * clearing for a protocol. The last one goes through the two batch readers, which take their XML
 * from XmlRetorno and fill the common record they derive from.
 */
#include "dfe/messages/RetornoDFe.h"

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/messages/ConsReciDFe.h"
#include "dfe/messages/RetEnvDFe.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;

namespace {

const std::string kResposta =
    "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
    "<verAplic>SP_NFE_PL_009_V4</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo>"
    "<cUF>35</cUF><dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto></retConsStatServ>";

}  // namespace

// The common fields are read, logged and cleared for the fields the layout carries, and a
// field outside the set is neither read nor logged.
TEST(RetornoDFeTest, CamposLidosLogadosELimpos) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(kResposta);
  TRetornoDFe r;
  r.LerRetorno(doc.Root());
  EXPECT_EQ(r.versao, "4.00");
  EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.cStat, 107);
  EXPECT_EQ(r.cUF, 35);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.dhRecbto), "2025-03-10 10:00:00");
  // The log translates some values: cUF 35 is written as SP and the date goes day first without
  // its offset. Each line ends with a space before the CR LF, which the comparison includes.
  EXPECT_EQ(r.TextoLogRetorno(),
            "Versão Layout: 4.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: SP_NFE_PL_009_V4 \r\nStatus Código: 107 \r\n"
            "Status Descrição: Serviço em Operação \r\nUF: SP \r\nRecebimento: 10/03/2025 10:00:00 \r\n");
  // The mask picks the lines: with two flags set, the other five fields that were read stay out of
  // the text.
  EXPECT_EQ(r.TextoLogRetorno(crCStat | crCUF), "Status Código: 107 \r\nUF: SP \r\n");

  TRetornoDFe copia;
  // Retorno() gives the common part as something that can be assigned, so the fields are copied as
  // a group. Comparing the log texts covers every field the log writes.
  copia.Retorno() = r.Retorno();
  EXPECT_EQ(copia.TextoLogRetorno(), r.TextoLogRetorno());
  // Clearing must bring back the defaults of a newly built record, not just blank the strings.
  copia.LimparRetorno();
  EXPECT_EQ(copia.TextoLogRetorno(), TRetornoDFe().TextoLogRetorno());

  // An environment outside the layout's set is refused only where the layout carries one.
  TZUReXmlDocument estranho;
  estranho.LoadFromXml("<infCons><tpAmb>9</tpAmb><cStat>111</cStat><cUF>43</cUF></infCons>");
  TRetornoDFe s;
  // Without a mask tpAmb is among the fields read, so the 9 is converted and refused.
  EXPECT_ANY_THROW(s.LerRetorno(estranho.Root()));
  TRetornoDFe c;
  EXPECT_NO_THROW(c.LerRetorno(estranho.Root(), crCStat | crCUF));
  EXPECT_EQ(c.cStat, 111);
  EXPECT_EQ(c.cUF, 43);
  // This value was not read from the XML: tpAmb is outside the mask, so the 9 is skipped and the
  // field keeps its default.
  EXPECT_EQ(c.tpAmb, TZUReTipoAmbiente::taProducao);
}

// A protocol keeps its offset as received and takes the authority's message from infProt or,
// in the CT-e layouts, from infFisco beside it.
TEST(RetornoDFeTest, ProtocoloLidoComFusoEMensagem) {
  struct Caso {
    const char* Nome;
    const char* Xml;
    const char* Fuso;
    int cMsg;
    const char* xMsg;
  };
  const Caso casos[] = {
      {"mensagem no infProt",
       "<protNFe><infProt Id=\"ID135250000000007\"><tpAmb>1</tpAmb><verAplic>SVRS</verAplic><chNFe>1</chNFe>"
       "<dhRecbto>2025-03-10T10:00:00-04:00</dhRecbto><nProt>135250000000007</nProt><digVal>ZGln</digVal>"
       "<cStat>100</cStat><xMotivo>Autorizado</xMotivo><cMsg>200</cMsg><xMsg>Aviso</xMsg></infProt></protNFe>",
       "-04:00", 200, "Aviso"},
      {"mensagem no infFisco",
       "<protCTe><infProt Id=\"ID135250000000007\"><tpAmb>1</tpAmb><verAplic>SVRS</verAplic><chCTe>1</chCTe>"
       "<dhRecbto>2025-03-10T13:00:00Z</dhRecbto><nProt>135250000000007</nProt><digVal>ZGln</digVal>"
       "<cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt><infFisco><cMsg>155</cMsg><xMsg>VEJA</xMsg>"
       "</infFisco></protCTe>",
       "Z", 155, "VEJA"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TZUReXmlDocument doc;
    doc.LoadFromXml(c.Xml);
    const TZUReXmlNode* inf = doc.Root()->Childrens().FindAnyNs("infProt");
    TProtocoloDFe p;
    // The second argument is the sibling of infProt that may hold the message. The first case has
    // no infFisco, so 200 and "Aviso" must come from infProt; in the second infProt has no message
    // and 155 comes from infFisco.
    p.LerProtocolo(inf, doc.Root()->Childrens().FindAnyNs("infFisco"));
    EXPECT_EQ(p.Id, "ID135250000000007");
    EXPECT_EQ(p.tpAmb, TZUReTipoAmbiente::taProducao);
    EXPECT_EQ(p.nProt, "135250000000007");
    EXPECT_EQ(p.digVal, "ZGln");
    EXPECT_EQ(p.cStat, 100);
    // The offset is kept as text, so "Z" stays "Z" and is not rewritten as "+00:00".
    EXPECT_EQ(p.dhRecbtoFuso, c.Fuso);
    EXPECT_EQ(p.cMsg, c.cMsg);
    EXPECT_EQ(p.xMsg, c.xMsg);
    TProtocoloDFe copia;
    copia.Protocolo() = p.Protocolo();
    EXPECT_EQ(copia, p);
    copia.LimparProtocolo();
    EXPECT_EQ(copia, TProtocoloDFe());
  }
}

// The batch answers carry the authority's reception time beside their common fields: the
// batch readers keep it, and its offset as received, in the common record.
TEST(RetornoDFeTest, LeitoresDoLoteGuardamORecebimento) {
  const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"";
  struct Caso {
    const char* Nome;
    std::string Dh;
    // Null marks the row without a reception time, where dhRecbto must stay 0 and the offset
    // empty.
    const char* Relogio;
    const char* Fuso;
  } casos[] = {
      {"offset do estado", "2025-03-10T10:00:00-03:00", "2025-03-10 10:00:00", "-03:00"},
      {"offset de outro fuso", "2025-03-10T10:00:00-04:00", "2025-03-10 10:00:00", "-04:00"},
      {"sem recebimento", "", nullptr, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // An empty Dh leaves the whole element out, rather than writing an empty dhRecbto.
    const std::string dh = c.Dh.empty() ? "" : "<dhRecbto>" + c.Dh + "</dhRecbto>";
    TretEnvDFe envio;
    envio.XmlRetorno = "<retEnviNFe " + ns + "><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>103</cStat>"
                       "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>" + dh +
                       "<infRec><nRec>351000123456789</nRec><tMed>1</tMed></infRec></retEnviNFe>";
    TRetConsReciDFe resultado("NFe");
    resultado.XmlRetorno = "<retConsReciNFe " + ns + "><tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>351000123456789"
                           "</nRec><cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>35</cUF>" + dh +
                           "</retConsReciNFe>";
    ASSERT_TRUE(envio.LerXml());
    ASSERT_TRUE(resultado.LerXML());
    // Both readers are viewed through the base type, so the checks below see the fields of the
    // common record even if a derived class declared one with the same name.
    const TRetornoDFe& lidoEnvio = envio;
    const TRetornoDFe& lidoResultado = resultado;
    for (const TRetornoDFe* r : {&lidoEnvio, &lidoResultado}) {
      // The rows with -03:00 and -04:00 both expect 10:00:00: the clock time is kept as written,
      // and only dhRecbtoFuso tells the two apart.
      if (c.Relogio) EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r->dhRecbto), c.Relogio);
      else EXPECT_EQ(r->dhRecbto, 0);
      EXPECT_EQ(r->dhRecbtoFuso, c.Fuso);
    }
    // The receipt number sits inside infRec in the first answer and directly under the root in the
    // second.
    EXPECT_EQ(envio.infRec().nRec, "351000123456789");
    EXPECT_EQ(resultado.nRec, "351000123456789");
  }
}
