/*
 * Builds one infEvento answer per table row, changing only the event code, and reads it back with
 * the family passed as an argument. The code must map to the type expected for that family, while
 * the other fields must come out the same in every row.
 */
#include "dfe/messages/RetInfEvento.h"

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;

// One record reads the result of an NF-e and of a CT-e event; what tells them apart is the
// family whose event codes the reader knows.
TEST(RetInfEventoTest, ResultadoLidoPelosCodigosDaFamilia) {
  struct Caso {
    const char* Nome;
    const char* Codigo;
    unsigned Familia;
    // A code the family does not have gives teNaoMapeado rather than an error: 610110 maps under
    // feCTe but not under feNFe.
    TZUReTipoEvento Esperado;
  } casos[] = {
      {"CC-e da NF-e", "110110", feNFe, TZUReTipoEvento::teCCe},
      {"CC-e do CT-e", "110110", feCTe, TZUReTipoEvento::teCCe},
      {"desacordo no CT-e", "610110", feCTe, TZUReTipoEvento::tePrestDesacordo},
      {"desacordo não é da NF-e", "610110", feNFe, TZUReTipoEvento::teNaoMapeado},
      {"confirmação não é do CT-e", "210200", feCTe, TZUReTipoEvento::teNaoMapeado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string xml = std::string("<infEvento Id=\"ID135250000000001\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
                                        "<cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
                                        "<tpEvento>") +
                            c.Codigo +
                            "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>2</nSeqEvento><CPFDest>12345678909"
                            "</CPFDest><emailDest>a@b.com.br</emailDest><dhRegEvento>2025-03-10T10:00:00-03:00"
                            "</dhRegEvento><nProt>135250000000001</nProt></infEvento>";
    TZUReXmlDocument doc;
    doc.LoadFromXml(xml);
    TRetInfEventoDFe r;
    r.LerRetInfEvento(doc.Root(), c.Familia);
    EXPECT_EQ(r.tpEvento, c.Esperado);
    EXPECT_EQ(r.Id, "ID135250000000001");
    EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);
    EXPECT_EQ(r.cOrgao, 91);
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(r.nSeqEvento, 2);
    // The XML carries CPFDest, not a CNPJ: the CPF of the recipient lands in this same field.
    EXPECT_EQ(r.CNPJDest, "12345678909");
    EXPECT_EQ(r.emailDest, "a@b.com.br");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.dhRegEvento), "2025-03-10 10:00:00");
    EXPECT_EQ(r.nProt, "135250000000001");
    // The record keeps the text of the element it read, so a reader that rebuilt it with other
    // spacing or attribute order would fail here.
    EXPECT_EQ(r.XML, xml);
  }
}
