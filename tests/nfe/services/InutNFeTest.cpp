/*
 * Checks the text of the request that voids a range of note numbers, the reading of its answer,
 * and the CSC administration messages. Requests go one way: a test fills the fields, GerarXML
 * normalises them, derives the ID and returns the XML, so ID and file name are read after that
 * call. Answers go the other way, from XmlRetorno or LerXMLFromString into fields. Objects are
 * reused in the reading tests to show that an earlier read or a failed one leaves nothing behind.
 */
#include "nfe/services/InutNFe.h"

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "nfe/services/AdmCSCNFCe.h"
#include "nfe/services/RetInutNFe.h"

using namespace tarvo;
using namespace tarvo::nfe;

namespace {

const char* const kCNPJ = "06157250000116";
// Eleven digits against the fourteen of kCNPJ. In the Id it is padded on the left to the same
// width, 00012345678909, so the Id keeps its length whichever kind of number the issuer has.
const char* const kCPF = "12345678909";

// Sets what GerarXML needs and leaves ID alone, which lets the refusal test see whether a failed
// call wrote one. The values are passed on unnormalised: a year of 2024 or a punctuated CNPJ
// reaches the object as given.
void Preencher(TinutNFe& inut, int cUF, int ano, const std::string& cnpj, int serie, int ini, int fin) {
  inut.tpAmb = TZUReTipoAmbiente::taHomologacao;
  inut.cUF = cUF;
  inut.ano = ano;
  inut.CNPJ = cnpj;
  // Fixed for the whole table: it is the 55 that follows the fourteen issuer characters in each
  // expected Id.
  inut.modelo = 55;
  inut.serie = serie;
  inut.nNFIni = ini;
  inut.nNFFin = fin;
  inut.xJust = "Numeracao pulada por falha do sistema";
  inut.Versao = "4.00";
}

// The Id is a run of fixed-width fields. For the first case: ID, 35, 24, 06157250000116, 55, 001,
// 000000101, 000000110. The rows show that 2024 and 24 give the same Id, that punctuation is
// dropped and letters raised to capitals (12.abc.345/01de-35 becomes 12ABC34501DE35), and that the
// widest values, 999 and 999999999, still fit.
TEST(InutNFe, IdEElementosDoPedido) {
  struct Caso {
    const char* Nome;
    int cUF, ano;
    const char* Emitente;
    int serie, ini, fin;
    // Id and element can differ for one issuer. The same eleven digits are written as CPF when cUF
    // is 51 and as CNPJ when it is 35, while the Id pads them with zeros in both rows.
    const char* Id;
    const char* ElementoEmitente;
  } casos[] = {
      {"ano com quatro digitos", 35, 2024, kCNPJ, 1, 101, 110,
       "ID35240615725000011655001000000101000000110", "<CNPJ>06157250000116</CNPJ>"},
      {"ano com dois digitos", 35, 24, "06.157.250/0001-16", 1, 101, 110,
       "ID35240615725000011655001000000101000000110", "<CNPJ>06157250000116</CNPJ>"},
      {"CPF em MT", 51, 2025, kCPF, 999, 1, 999999999, "ID51250001234567890955999000000001999999999",
       "<CPF>12345678909</CPF>"},
      {"o mesmo numero em SP vai como CNPJ", 35, 2025, kCPF, 0, 5, 5,
       "ID35250001234567890955000000000005000000005", "<CNPJ>12345678909</CNPJ>"},
      {"CNPJ alfanumerico", 35, 2026, "12.abc.345/01de-35", 7, 10, 20,
       "ID352612ABC34501DE3555007000000010000000020", "<CNPJ>12ABC34501DE35</CNPJ>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TinutNFe inut;
    Preencher(inut, c.cUF, c.ano, c.Emitente, c.serie, c.ini, c.fin);
    // Has to come before the checks on ID and ano, because this call is what writes both into the
    // object.
    const std::string xml = inut.GerarXML();
    EXPECT_EQ(inut.ID, c.Id);
    // 2 for the prefix, then 2 + 2 + 14 + 2 + 3 + 9 + 9.
    EXPECT_EQ(inut.ID.size(), 43u);
    // The field itself is changed, not just the text: 2024 is left as 24 in the object, and 24
    // stays 24.
    EXPECT_EQ(inut.ano, c.ano % 100);
    EXPECT_NE(xml.find(std::string("<infInut Id=\"") + c.Id + "\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find(c.ElementoEmitente), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ano>" + std::to_string(c.ano % 100) + "</ano>"), std::string::npos) << xml;
    // The elements carry plain numbers while the Id pads them: series 1 is <serie>1</serie> here
    // and 001 there, and series 0 is still written, as 0.
    EXPECT_NE(xml.find("<serie>" + std::to_string(c.serie) + "</serie><nNFIni>" + std::to_string(c.ini) +
                       "</nNFIni><nNFFin>" + std::to_string(c.fin) + "</nNFFin>"),
              std::string::npos)
        << xml;
    // The file name is the Id without its two leading letters, so it starts with the state code.
    EXPECT_EQ(inut.ObterNomeArquivo(), std::string(c.Id).substr(2) + "-ped-inu.xml");
  }
}

// Compares the whole text, which fixes the order of elements and attributes that the searches
// above leave open. The object has no signature, and none is written: infInut is followed at once
// by the closing tag.
TEST(InutNFe, TextoCompletoDoPedido) {
  TinutNFe inut;
  Preencher(inut, 35, 2024, kCNPJ, 1, 101, 110);
  // Holds the characters XML reserves in text. They must come out as &amp;, &lt; and &gt;, each
  // escaped once.
  inut.xJust = "Falha & <teste> de numeracao";
  EXPECT_EQ(inut.GerarXML(),
            "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
            "<infInut Id=\"ID35240615725000011655001000000101000000110\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
            "<cUF>35</cUF><ano>24</ano><CNPJ>06157250000116</CNPJ><mod>55</mod><serie>1</serie>"
            "<nNFIni>101</nNFIni><nNFFin>110</nNFFin><xJust>Falha &amp; &lt;teste&gt; de numeracao</xJust>"
            "</infInut></inutNFe>");
}

// A value cut to its width would invalidate another range than the one asked for.
TEST(InutNFe, ValorQueNaoCabeNaLarguraERecusado) {
  // Widths are two digits for cUF and ano, three for serie, nine for each number and fourteen for
  // the issuer; each row breaks one of them. Trecho is the part of the message that names the
  // offending value. The year 2100 is reported as 100, so 2000 is taken off instead of keeping the
  // last two digits, which would have turned it into an acceptable 00. 1999 is reported unchanged.
  struct Caso {
    const char* Nome;
    int cUF, ano;
    const char* Emitente;
    int serie, ini, fin;
    const char* Trecho;
  } casos[] = {
      {"serie de quatro digitos", 35, 2024, kCNPJ, 1000, 1, 2, "série 1000"},
      {"serie negativa", 35, 2024, kCNPJ, -1, 1, 2, "série -1"},
      {"numero inicial de dez digitos", 35, 2024, kCNPJ, 1, 1000000000, 1000000001, "número inicial 1000000000"},
      {"numero final de dez digitos", 35, 2024, kCNPJ, 1, 1, 1000000000, "número final 1000000000"},
      {"numero negativo", 35, 2024, kCNPJ, 1, -5, 2, "número inicial -5"},
      {"ano de tres digitos", 35, 2100, kCNPJ, 1, 1, 2, "ano 100"},
      {"ano antigo", 35, 1999, kCNPJ, 1, 1, 2, "ano 1999"},
      {"estado de tres digitos", 350, 2024, kCNPJ, 1, 1, 2, "cUF 350"},
      {"CNPJ longo demais", 35, 2024, "061572500001160", 1, 1, 2, "061572500001160"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TinutNFe inut;
    Preencher(inut, c.cUF, c.ano, c.Emitente, c.serie, c.ini, c.fin);
    try {
      inut.GerarXML();
      // Reached when no exception came. ADD_FAILURE does not return, so the remaining rows still
      // run; an exception of another type is not caught here and fails the test.
      ADD_FAILURE() << "aceitou";
    } catch (const EZUReDFeException& e) {
      EXPECT_NE(std::string(e.what()).find(c.Trecho), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Inutilização recusada"), std::string::npos) << e.what();
    }
    // A refusal leaves no partly built Id behind that a caller could take for a valid one.
    EXPECT_TRUE(inut.ID.empty());
  }
}

// Request and answer in one document. Both have an infInut with the same element names inside, so
// a reader has to keep to the right branch: the request's Id has 43 characters, the answer's is
// another value. The answer has no xJust.
const char* const kProcInut =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<ProcInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<inutNFe versao=\"4.00\"><infInut Id=\"ID35240615725000011655001000000101000000110\">"
    "<tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>06157250000116</CNPJ>"
    "<mod>55</mod><serie>1</serie><nNFIni>101</nNFIni><nNFFin>110</nNFFin>"
    "<xJust>Numeracao pulada por falha do sistema</xJust></infInut>"
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<Reference URI=\"#ID35240615725000011655001000000101000000110\"><DigestValue>ZGlnZXN0</DigestValue>"
    "</Reference></SignedInfo><SignatureValue>YXNzaW5hdHVyYQ==</SignatureValue>"
    "<KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature>"
    "</inutNFe>"
    "<retInutNFe versao=\"4.00\"><infInut Id=\"ID135240000012345\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_010</verAplic>"
    "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>24</ano>"
    "<CNPJ>06157250000116</CNPJ><mod>55</mod><serie>1</serie><nNFIni>101</nNFIni><nNFFin>110</nNFFin>"
    "<dhRecbto>2024-05-10T14:30:00-03:00</dhRecbto><nProt>135240000012345</nProt></infInut></retInutNFe>"
    "</ProcInutNFe>";

TEST(InutNFe, LeituraDoProcessadoPreencheTudo) {
  TinutNFe inut;
  // Left over on purpose. The read must replace it with the protocol of the document, otherwise a
  // reused object would mix two answers.
  inut.RetInutNFe.nProt = "de uma leitura anterior";
  ASSERT_TRUE(inut.LerXMLFromString(kProcInut));
  // The text is kept exactly as received, XML declaration included.
  EXPECT_EQ(inut.XML, kProcInut);
  EXPECT_EQ(inut.Versao, "4.00");
  EXPECT_EQ(inut.ID, "ID35240615725000011655001000000101000000110");
  EXPECT_EQ(inut.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(inut.cUF, 35);
  EXPECT_EQ(inut.ano, 24);
  EXPECT_EQ(inut.CNPJ, kCNPJ);
  EXPECT_EQ(inut.modelo, 55);
  EXPECT_EQ(inut.serie, 1);
  EXPECT_EQ(inut.nNFIni, 101);
  EXPECT_EQ(inut.nNFFin, 110);
  EXPECT_EQ(inut.xJust, "Numeracao pulada por falha do sistema");
  // The reference is a # followed by the Id of infInut, which is how the signature points at the
  // element it covers.
  EXPECT_EQ(inut.signature.URI, "#ID35240615725000011655001000000101000000110");
  EXPECT_EQ(inut.signature.DigestValue, "ZGlnZXN0");
  EXPECT_EQ(inut.signature.SignatureValue, "YXNzaW5hdHVyYQ==");
  EXPECT_EQ(inut.signature.X509Certificate, "Y2VydA==");

  // A reference into inut, not a copy, so these checks look at what the read left in the request
  // object.
  const TRetInutNFe& r = inut.RetInutNFe;
  EXPECT_EQ(r.versao, "4.00");
  EXPECT_EQ(r.Id, "ID135240000012345");
  EXPECT_EQ(r.cStat, 102);
  EXPECT_EQ(r.verAplic, "SP_NFE_PL_010");
  EXPECT_EQ(r.xMotivo, "Inutilizacao de numero homologado");
  EXPECT_EQ(r.nProt, "135240000012345");
  EXPECT_EQ(r.Serie, 1);
  EXPECT_EQ(r.nNFIni, 101);
  EXPECT_EQ(r.nNFFin, 110);
  EXPECT_EQ(r.Modelo, 55);
  EXPECT_EQ(r.CNPJ, kCNPJ);
  // The offset -03:00 does not shift the value: 14:30 in the text is 14:30 in the field. In this
  // format mm is the month and nn the minutes.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", r.dhRecbto), "10/05/2024 14:30:00");
  // The answer carries no justification: the request's stands in.
  EXPECT_EQ(r.xJust, inut.xJust);

  // The signature read is written back into the request.
  const std::string xml = inut.GerarXML();
  // The signature stands beside infInut, after it and not inside, and declares its own namespace.
  EXPECT_NE(xml.find("</infInut><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<SignatureValue>YXNzaW5hdHVyYQ==</SignatureValue>"), std::string::npos) << xml;
}

// Two kinds of failure are told apart. Text that is cut short or empty makes the read return
// false; a file that cannot be found throws.
TEST(InutNFe, LeituraQueFalha) {
  TinutNFe inut;
  EXPECT_FALSE(inut.LerXMLFromString("<inutNFe><infInut"));
  EXPECT_FALSE(inut.LerXMLFromString(""));
  EXPECT_THROW(inut.LerXML("/nao/existe/pedido-inu.xml"), EZUReDFeException);

  TRetInutNFe r;
  // With XmlRetorno never set there is nothing to parse, and the result is false as for broken
  // text.
  EXPECT_FALSE(r.LerXml());
  r.XmlRetorno = "<retInutNFe><infInut>";
  EXPECT_FALSE(r.LerXml());
  r.XmlRetorno =
      "<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>1</tpAmb>"
      "<verAplic>SVRS</verAplic><cStat>241</cStat><xMotivo>Rejeicao: Um numero da faixa ja foi utilizado</xMotivo>"
      "<cUF>43</cUF><dhRecbto>2024-05-10T14:30:00-03:00</dhRecbto></infInut></retInutNFe>";
  // The same object succeeds after two failed reads. This answer is a rejection, yet LerXml
  // returns true: the result speaks of the parsing, and cStat of the outcome.
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 241);
  EXPECT_EQ(r.cUF, 43);
  EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taProducao);
  // A rejection brings no protocol, so the field stays empty.
  EXPECT_TRUE(r.nProt.empty());
}

// idCsc and codigoCsc are filled for all three operations, so their absence from the first two
// texts is decided by indOP and not by empty fields.
TEST(AdmCSCNFCe, SoARevogacaoLevaOsDadosDoCodigo) {
  struct Caso {
    TdfeIndOperacao Op;
    const char* Esperado;
  } casos[] = {
      {TdfeIndOperacao::ioConsultaCSC,
       "<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp>"
       "<raizCNPJ>06157250</raizCNPJ></admCscNFCe>"},
      {TdfeIndOperacao::ioNovoCSC,
       "<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb><indOp>2</indOp>"
       "<raizCNPJ>06157250</raizCNPJ></admCscNFCe>"},
      {TdfeIndOperacao::ioRevogaCSC,
       "<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb><indOp>3</indOp>"
       "<raizCNPJ>06157250</raizCNPJ><dadosCsc><idCsc>000002</idCsc>"
       "<codigoCsc>A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4E5F6</codigoCsc></dadosCsc></admCscNFCe>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(IndOperacaoToStr(c.Op));
    TAdmCSCNFCe adm;
    adm.Versao = "1.00";
    adm.tpAmb = TZUReTipoAmbiente::taHomologacao;
    adm.indOP = c.Op;
    adm.raizCNPJ = "06157250";
    // Written with six digits, 000002.
    adm.idCsc = 2;
    adm.codigoCsc = "A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4E5F6";
    EXPECT_EQ(adm.GerarXML(), c.Esperado);
  }
  // A fresh object with no field set still yields a name: fourteen characters followed by the
  // suffix.
  TAdmCSCNFCe adm;
  const std::string nome = adm.ObterNomeArquivo();
  EXPECT_EQ(nome.size(), 14 + std::string("-ped-csc.xml").size());
  EXPECT_TRUE(EndsText("-ped-csc.xml", nome));
}

TEST(AdmCSCNFCe, LeituraDaResposta) {
  TRetAdmCSCNFCe r;
  EXPECT_FALSE(r.LerXml());
  r.XmlRetorno = "<retAdmCscNFCe";
  EXPECT_FALSE(r.LerXml());
  // An item left from before. The count of 2 below holds only if the read empties the list first;
  // otherwise it would be 3.
  r.dadosCsc.New();
  r.XmlRetorno =
      "<retAdmCscNFCe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><indOp>1</indOp>"
      "<cStat>150</cStat><xMotivo>Consulta CSC realizada com sucesso</xMotivo>"
      "<dadosCsc><idCsc>000001</idCsc><codigoCsc>11111111111111111111111111111111</codigoCsc></dadosCsc>"
      "<dadosCsc><idCsc>000002</idCsc><codigoCsc>22222222222222222222222222222222</codigoCsc></dadosCsc>"
      "</retAdmCscNFCe>";
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.versao, "1.00");
  EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.indOP, TdfeIndOperacao::ioConsultaCSC);
  EXPECT_EQ(r.cStat, 150);
  // Fatal on a wrong count, since the lines below index the list.
  ASSERT_EQ(r.dadosCsc.Count(), 2);
  // The identifier is read as a number, so 000001 becomes 1; the zeros are put back when a request
  // is written.
  EXPECT_EQ(r.dadosCsc[0]->idCsc, 1);
  EXPECT_EQ(r.dadosCsc[1]->idCsc, 2);
  EXPECT_EQ(r.dadosCsc[1]->codigoCsc, "22222222222222222222222222222222");
}

}  // namespace
