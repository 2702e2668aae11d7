/*
 * Checks TCTeR, which reads CT-e XML text into a TCTe, from two sides. One test reads a shared
 * pool of samples with both TCTeR and the DOM reader and demands equal models, apart from a table
 * of accepted differences. The other tests feed TCTeR small documents built by Doc, or answers
 * written in place, and compare chosen fields, alert lines or exception messages with literal
 * values. Most reads go through LerComTCTeR, which uses a fresh model and reader; the tests that
 * look at the reader itself, at a failed read or at a reused reader drive TCTeR directly. In the
 * comparison, Diferencas names the groups that differ and Igualado first copies over what the
 * table accepts.
 */
#include "cte/model/CTeR.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cte/model/CTeXmlReader.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo::cte::teste {
namespace {

using tarvo::teste::Elemento;
using tarvo::teste::FixtureCTe;
using tarvo::teste::M;
using tarvo::teste::Mensagem;
using tarvo::teste::ReadFile;
using tarvo::teste::SharedPath;
using tarvo::teste::Trocar;

// Reads one text with a new model and a new reader, so nothing carries over between calls. An
// exception from LerXml passes straight to the caller, which the refusal tests rely on. The alerts
// are assigned to the caller's list, not appended, so a list used for a second read holds that
// read's lines alone.
TCTe LerComTCTeR(const std::string& xml, std::vector<std::string>* alertas = nullptr) {
  TCTe c;
  TCTeR leitor(&c);
  leitor.Leitor.Arquivo = xml;
  leitor.LerXml();
  if (alertas) *alertas = leitor.ListaDeAlertas;
  return c;
}

// The groups in which two models differ, by name.
std::vector<std::string> Diferencas(const TCTe& a, const TCTe& b) {
  // The names come out in the order of the calls below, not in document order. A group added to
  // TCTe has to be added here too, or a difference in it goes unnoticed.
  std::vector<std::string> d;
  // Generic because the groups have different types; each comparison uses the type's own equality,
  // so a difference deep inside a group is reported under the group's name only.
  auto g = [&](const char* nome, const auto& x, const auto& y) {
    if (!(x == y)) d.push_back(nome);
  };
  g("infCTe", a.infCTe, b.infCTe);
  g("ide", a.ide, b.ide);
  g("compl", a.Compl, b.Compl);
  g("emit", a.emit, b.emit);
  g("toma", a.toma, b.toma);
  g("rem", a.rem, b.rem);
  g("exped", a.exped, b.exped);
  g("receb", a.receb, b.receb);
  g("dest", a.dest, b.dest);
  g("vPrest", a.vPrest, b.vPrest);
  g("imp", a.imp, b.imp);
  g("infCTeNorm", a.infCTeNorm, b.infCTeNorm);
  g("infCteComp", a.infCteComp, b.infCteComp);
  g("infCteComp10", a.infCteComp10, b.infCteComp10);
  g("infCteAnu", a.infCteAnu, b.infCteAnu);
  g("autXML", a.autXML, b.autXML);
  g("infRespTec", a.infRespTec, b.infRespTec);
  g("infCTeSupl", a.infCTeSupl, b.infCTeSupl);
  g("origem", a.origem, b.origem);
  g("destino", a.destino, b.destino);
  g("detGTV", a.detGTV, b.detGTV);
  g("infCarga", a.infCarga, b.infCarga);
  g("det", a.det, b.det);
  g("infModal", a.infModal, b.infModal);
  g("cobr", a.cobr, b.cobr);
  g("infCteSub", a.infCteSub, b.infCteSub);
  g("total", a.total, b.total);
  g("pgtoVinc", a.pgtoVinc, b.pgtoVinc);
  // The protocol is compared field by field. Several differing fields still add the name just
  // once, and a field missing from this condition is not compared.
  const TProcCTe &p = a.procCTe, &q = b.procCTe;
  if (p.tpAmb != q.tpAmb || p.verAplic != q.verAplic || p.chCTe != q.chCTe || p.dhRecbto != q.dhRecbto ||
      p.nProt != q.nProt || p.digVal != q.digVal || p.cStat != q.cStat || p.xMotivo != q.xMotivo ||
      p.cMsg != q.cMsg || p.xMsg != q.xMsg)
    d.push_back("procCTe");
  // Four signature fields are compared; a difference in anything else the signature type holds
  // would not show here.
  const TSignature &s = a.signature, &t = b.signature;
  if (s.URI != t.URI || s.DigestValue != t.DigestValue || s.SignatureValue != t.SignatureValue ||
      s.X509Certificate != t.X509Certificate)
    d.push_back("signature");
  return d;
}

// Joins the names with a comma and a space: {"ide", "imp"} gives "ide, imp", and an empty list
// gives "". Comparing that text with "" makes a failing test print the names of the groups that
// differ.
std::string Juntar(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += (r.empty() ? "" : ", ") + s;
  return r;
}

// A document to be read by both readers. Nome goes into the failure trace and Xml is the whole
// text.
struct TAmostra {
  std::string Nome;
  std::string Xml;
};

// The samples of the DOM reader, the authorised documents of other programs, and what the
// writer makes of its documents in every model and layout.
std::vector<TAmostra> Amostras() {
  // The pool can reach 39 samples: 7 fixtures, 5 transport modes, 3 documents from the shared
  // folders, 12 written and 12 written back. The last two kinds count only when the writer accepts
  // the document.
  std::vector<TAmostra> a;
  for (const char* f : {"cte_v400.xml", "cteos_v400.xml", "gtve_v400.xml", "ctesimp_v400.xml", "cte_v400_sn.xml",
                        "cteos_v400_sn.xml", "ctesimp_v400_sn.xml"})
    a.push_back({f, FixtureCTe(f)});
  // The road group of this CT-e is exchanged for each of the other transport groups, so the five
  // samples differ from the first one in that place alone.
  const std::string cte = FixtureCTe("cte_v400.xml");
  for (const char* f : {"modal_aereo.xml", "modal_aquav.xml", "modal_ferrov.xml", "modal_duto.xml",
                        "modal_multimodal.xml"})
    a.push_back({f, Trocar(cte, Elemento(cte, "rodo"), FixtureCTe(f))});
  for (const char* f : {"fixtures/outside/cte200-procCTe.xml", "fixtures/outside/cteos300-procCTe.xml",
                        "fixtures/nfe/cte.xml"})
    a.push_back({f, ReadFile(SharedPath(f))});
  // Each model is tried with layouts 2.00, 3.00 and 4.00 below, which gives up to 12 documents.
  // The label only serves to name the sample.
  const struct {
    const char* Nome;
    TModeloCTe Modelo;
  } modelos[] = {{"CTe", TModeloCTe::moCTe}, {"CTeOS", TModeloCTe::moCTeOS}, {"GTVe", TModeloCTe::moGTVe},
                 {"CTeSimp", TModeloCTe::moCTeSimp}};
  for (const auto& m : modelos)
    for (double versao : {2.0, 3.0, 4.0}) {
      // Some pairs of model and layout may be refused by the writer. Those are left out rather
      // than failed, since the readers are under test here; the minimum sample count in the
      // comparison test keeps the pool from shrinking unseen.
      TCTe c = Documento(m.Modelo, versao);
      TEscrito e = Escrever(c);
      if (e.Resultado) a.push_back({std::string("escrito ") + m.Nome + " " + std::to_string(versao), e.Xml});
    }
  // The samples as the writer writes them back, in every layout.
  for (const char* f : {"cte_v400.xml", "cteos_v400.xml", "gtve_v400.xml", "ctesimp_v400.xml"})
    for (double versao : {2.0, 3.0, 4.0}) {
      // Read by the DOM reader and then given another layout number before writing, so the same
      // content passes through each layout's rules. The reader under test takes no part in
      // preparing its own input.
      TCTe c = tarvo::teste::LerCTe(FixtureCTe(f));
      c.infCTe.versao = versao;
      TEscrito e = Escrever(c);
      if (e.Resultado) a.push_back({std::string("reescrito ") + f + " " + std::to_string(versao), e.Xml});
    }
  return a;
}

// Where the two readers part, and why; each row takes the DOM reader's value into the tag
// reader's model.
struct TDiferenca {
  // Shown as the trace while the test looks for a sample that proves the row.
  const char* Nome;
  // Printed when no sample shows the difference any more, so that whoever removes the row knows
  // what it stood for.
  const char* Motivo;
  // Copies from the DOM model into the tag model, and only the fields the row is about. Copying a
  // whole group where one field would do hides other differences in that group.
  std::function<void(const TCTe& dom, TCTe& tag)> Igualar;
};

// No two rows copy the same field. That matters for the check that each row is needed: with a
// field covered twice, leaving out one row would change nothing and the row would look unused.
const TDiferenca kDiferencas[] = {
    {"infCTe.TextosLidos", "only the DOM reader keeps the texts it read, for writing the document back as read",
     [](const TCTe& d, TCTe& t) { t.infCTe.TextosLidos = d.infCTe.TextosLidos; }},
    {"ide.gCompraGov", "the tag reader does not read the government purchase of ide",
     [](const TCTe& d, TCTe& t) { t.ide.gCompraGov = d.ide.gCompraGov; }},
    {"imp.IBSCBS, imp.vTotDFe", "the tag reader does not read the tax-reform group nor the document's total",
     [](const TCTe& d, TCTe& t) {
       // The two fields are copied one by one, not the whole imp, so ICMS and the other taxes stay
       // compared.
       t.imp.IBSCBS = d.imp.IBSCBS;
       t.imp.vTotDFe = d.imp.vTotDFe;
     }},
    {"the tax reform's other groups", "the tag reader passes over the groups of the production package, and names them",
     [](const TCTe& d, TCTe& t) {
       t.ide.tpPagAnt = d.ide.tpPagAnt;
       t.ide.gPagAntecipado = d.ide.gPagAntecipado;
       t.ide.gMultaJuros = d.ide.gMultaJuros;
       t.emit.tpRegimeIBSCBS = d.emit.tpRegimeIBSCBS;
       t.emit.ISUFEmit = d.emit.ISUFEmit;
       t.vPrest.vTPrestLiq = d.vPrest.vTPrestLiq;
       // The whole ICMS group is taken over, but only when the DOM reader found the
       // anticipated-payment group. In the other samples the ICMS of both readers is still
       // compared in full.
       if (d.imp.ICMS.gICMSPrevistoPagtoAntecip.Informado) t.imp.ICMS = d.imp.ICMS;
       t.pgtoVinc = d.pgtoVinc;
       t.infCTeNorm.infDoc.infDCe = d.infCTeNorm.infDoc.infDCe;
       // Bounded by both counts, so lists of different length are not indexed past their end. No
       // items are added to the shorter list, which leaves the mismatch to be reported.
       for (int i = 0; i < d.det.Count() && i < t.det.Count(); ++i) {
         t.det[i]->vPrestLiq = d.det[i]->vPrestLiq;
         t.det[i]->IBSCBS = d.det[i]->IBSCBS;
       }
       t.total.vTPrestLiq = d.total.vTPrestLiq;
       t.total.IBSCBSTot = d.total.IBSCBSTot;
       t.total.vTotDFe = d.total.vTotDFe;
     }},
    {"Compl.Entrega kinds", "the DOM reader marks a missing delivery schedule as not informed in a CT-e only",
     [](const TCTe& d, TCTe& t) {
       t.Compl.Entrega.TipoData = d.Compl.Entrega.TipoData;
       t.Compl.Entrega.TipoHora = d.Compl.Entrega.TipoHora;
     }},
    {"origem.fone, destino.fone", "the tag reader reads the GTV-e places without their telephone",
     [](const TCTe& d, TCTe& t) {
       t.origem.fone = d.origem.fone;
       t.destino.fone = d.destino.fone;
     }},
    {"toma in layout 2.00", "the tag reader takes the taker group from layout 3.00 on",
     [](const TCTe& d, TCTe& t) {
       // The exact comparison with 2 is sound, as a double holds that number exactly. For 3.00 and
       // 4.00 nothing is copied and the taker group has to match by itself.
       if (d.infCTe.versao == 2) t.toma = d.toma;
     }},
    {"duto of layout 4.00", "the tag reader does not read classDuto, tpContratacao, the points and the contract",
     [](const TCTe& d, TCTe& t) {
       // A reference, so that the assignments reach the model being adjusted. The tariff and the
       // dates of the pipeline group are not copied and so stay under comparison.
       TDuto& u = t.infCTeNorm.duto;
       const TDuto& v = d.infCTeNorm.duto;
       u.classDuto = v.classDuto;
       u.tpContratacao = v.tpContratacao;
       u.codPontoEntrada = v.codPontoEntrada;
       u.codPontoSaida = v.codPontoSaida;
       u.nContrato = v.nContrato;
     }},
};

// The tag reader's model with the rows of the table applied, all but the one skipped.
TCTe Igualado(const TCTe& dom, TCTe tag, const TDiferenca* saltar = nullptr) {
  // The row to skip is recognised by its address, so saltar has to point into kDiferencas itself;
  // a copy of a row would not be skipped. With nullptr every row is applied. The tag model comes
  // in by value, which leaves the caller's unadjusted one intact for the next call.
  for (const TDiferenca& d : kDiferencas)
    if (&d != saltar) d.Igualar(dom, tag);
  return tag;
}

// Works in two directions. First, with the whole table applied, the models of a sample must be
// equal, so an unlisted difference fails. Then each row is left out in turn and some sample must
// differ, so a row that is no longer true fails as well.
TEST(CTeRTest, BothReadersGiveTheSameModel) {
  // Keeps both models of a sample, because the second half compares them again for each row and
  // should not have to parse the texts anew.
  struct TLido {
    std::string Nome;
    TCTe Dom, Tag;
  };
  std::vector<TLido> lidos;
  for (const TAmostra& amostra : Amostras()) {
    SCOPED_TRACE(amostra.Nome);
    // Tag is stored as read, without the table's adjustments; the second half needs it raw to be
    // able to leave out one row.
    TLido l{amostra.Nome, tarvo::teste::LerCTe(amostra.Xml), LerComTCTeR(amostra.Xml)};
    EXPECT_EQ(Juntar(Diferencas(l.Dom, Igualado(l.Dom, l.Tag))), "");
    lidos.push_back(std::move(l));
  }
  // Of the 39 possible samples at most three may be missing. The count is asserted before the rows
  // are tested, since a thin pool could make a valid row look unneeded.
  ASSERT_GE(lidos.size(), 36u);
  // Every row of the table is a difference some sample shows.
  for (const TDiferenca& d : kDiferencas) {
    SCOPED_TRACE(d.Nome);
    bool mostrada = false;
    // One differing sample is enough, and once it is found the left side of the || spares the
    // remaining comparisons.
    for (const TLido& l : lidos) mostrada = mostrada || !Diferencas(l.Dom, Igualado(l.Dom, l.Tag, &d)).empty();
    EXPECT_TRUE(mostrada) << d.Motivo;
  }
}


// A key of 44 digits. It stays the same whatever model or layout Doc is asked for, so tests can
// compare against it without building one.
constexpr const char* kChave = "35240311222333000181570010000012341123456789";

// A document reduced to what a case needs: Extra goes into ide, Corpo after it.
std::string Doc(const std::string& Extra, const std::string& Corpo, const std::string& versao = "4.00",
                const std::string& mod = "57", const std::string& tpCTe = "0") {
  // The arguments are pasted in as raw XML with no escaping, so a caller can also pass broken or
  // odd content. The Id is "CTe" followed by kChave, and cCT is set because a read without a valid
  // one throws.
  return "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"" + versao + "\" Id=\"CTe" + kChave +
         "\"><ide><cCT>00000012</cCT><CFOP>5353</CFOP><mod>" + mod + "</mod><tpCTe>" + tpCTe + "</tpCTe>" + Extra +
         "</ide>" + Corpo + "</infCte></CTe>";
}

// Covers how the two attributes of infCte are found and what a missing or malformed one does.
TEST(CTeRTest, IdentifierAndVersion) {
  struct Caso {
    // Only Nome and Xml matter in every row; a row with an Erro never gets as far as the two
    // version columns, so its 0 and ve200 are fillers.
    const char* Nome;
    std::string Xml;
    std::string Erro;  // empty: read
    double Versao;
    TVersaoCTe VersaoDF;
  };
  // An Id without digits counts as missing, and a non-numeric versao gives the same message as an
  // absent one. The comma is accepted as decimal sign: "4,00" is read as 4. With 3.10 the model
  // keeps the number 3.1 while the reader's layout falls to ve200. In the envelope row the
  // infCte's 3.00 wins over the 2.00 outside it.
  const Caso casos[] = {
      {"sem Id", "<CTe><infCte versao=\"4.00\"><ide/></infCte></CTe>", "Não encontrei o atributo: Id", 0,
       TVersaoCTe::ve200},
      {"Id sem dígito", "<CTe><infCte Id=\"CTe\" versao=\"4.00\"/></CTe>", "Não encontrei o atributo: Id", 0,
       TVersaoCTe::ve200},
      {"sem versao", "<CTe><infCte Id=\"CTe1\"/></CTe>", "Não encontrei o atributo: versao", 0, TVersaoCTe::ve200},
      {"versao não numérica", "<CTe><infCte Id=\"CTe1\" versao=\"4,00x\"/></CTe>", "Não encontrei o atributo: versao",
       0, TVersaoCTe::ve200},
      {"vírgula decimal", "<CTe><infCte Id=\"CTe1\" versao=\"4,00\"/></CTe>", "", 4, TVersaoCTe::ve400},
      {"aspas simples", "<CTe><infCte Id='CTe1' versao='3.00'/></CTe>", "", 3, TVersaoCTe::ve300},
      {"versão fora da lista", "<CTe><infCte Id=\"CTe1\" versao=\"3.10\"/></CTe>", "", 3.1, TVersaoCTe::ve200},
      {"envelope com versão própria",
       "<cteProc versao=\"2.00\"><CTe><infCte Id=\"CTe1\" versao=\"3.00\"/></CTe></cteProc>", "", 3,
       TVersaoCTe::ve300},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    TCTe c;
    TCTeR r(&c);
    r.Leitor.Arquivo = k.Xml;
    if (!k.Erro.empty()) {
      EXPECT_EQ(Mensagem<EZUReException>([&] { r.LerXml(); }), k.Erro);
      continue;
    }
    // Every readable row uses the Id CTe1, which is why that value is not a column of the table.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(c.infCTe.Id, "CTe1");
    EXPECT_DOUBLE_EQ(c.infCTe.versao, k.Versao);
    EXPECT_EQ(r.VersaoDF(), k.VersaoDF);
  }

  // A layout that is not 3.00 or later reads forPag and not the later fields.
  const TCTe antigo = LerComTCTeR(Doc("<forPag>1</forPag><indGlobalizado>1</indGlobalizado><indIEToma>9</indIEToma>",
                                      "<toma><CNPJ>11222333000181</CNPJ></toma>", "3.10", "67"));
  // The 3.10 given here takes the old path because it is not a known layout and is treated as
  // ve200, as in the table above. Hence indGlobalizado 1, indIEToma 9 and the taker's CNPJ are
  // passed over although the text has them.
  EXPECT_EQ(antigo.ide.forPag, TcteFormaPagamento::fpAPagar);
  EXPECT_EQ(antigo.ide.indGlobalizado, TIndicador::tiNao);
  EXPECT_EQ(antigo.ide.indIEToma, TindIEDest::inContribuinte);
  EXPECT_EQ(antigo.toma.CNPJCPF, "");
  const TCTe novo = LerComTCTeR(Doc("<forPag>1</forPag><indGlobalizado>1</indGlobalizado><indIEToma>9</indIEToma>",
                                    "<toma><CNPJ>11222333000181</CNPJ></toma>", "3.00", "67"));
  // The ide is the same text as before, still with forPag 1, yet the result is not fpAPagar: in
  // 3.00 the element is passed over and the other three are taken instead.
  EXPECT_EQ(novo.ide.forPag, TcteFormaPagamento::fpPago);
  EXPECT_EQ(novo.ide.indGlobalizado, TIndicador::tiSim);
  EXPECT_EQ(novo.ide.indIEToma, TindIEDest::inNaoContribuinte);
  EXPECT_EQ(novo.toma.CNPJCPF, "11222333000181");
  // The code is held as a number, so "00000012" loses its leading zeros.
  EXPECT_EQ(novo.ide.cCT, 12);
}

// The application core reads the answer of a consultation into a model of its own and takes the
// protocol from procCTe.
TEST(CTeRTest, ConsultationAnswers) {
  // The Id here differs in its digits from chCTe, which lets the test tell which of the two each
  // field was filled from. The message from the tax office stands in infFisco, beside infProt and
  // not inside it.
  const std::string prot =
      "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000012345\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
      "<chCTe>" + std::string(kChave) + "</chCTe><dhRecbto>2024-03-05T10:25:40-03:00</dhRecbto>"
      "<nProt>135240000012345</nProt><digVal>ZGln</digVal><cStat>100</cStat>"
      "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>"
      "<infFisco><cMsg>155</cMsg><xMsg>VEJA</xMsg></infFisco></protCTe>";
  // Left without its closing tag on purpose, so each case can add an event or nothing and then
  // close it.
  const std::string sit = "<retConsSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP-CTe-1</verAplic><cStat>100</cStat><xMotivo>Autorizado</xMotivo><cUF>35</cUF>" +
                          prot;
  // Brings a second Id and a second versao, both after the protocol's. The expected Id stays that
  // of the protocol, so the later one must not replace it.
  const std::string evento =
      "<procEventoCTe versao=\"4.00\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID1101113524000000000000000001\">"
      "<tpEvento>110111</tpEvento></infEvento></eventoCTe></procEventoCTe>";
  struct Caso {
    const char* Nome;
    std::string Xml;
    // The one expected value that varies: 155 with infFisco in the protocol, 0 where the case has
    // cut infFisco out.
    int cMsg;
  };
  const Caso casos[] = {
      {"autorizado", sit + "</retConsSitCTe>", 155},
      {"com evento", sit + evento + "</retConsSitCTe>", 155},
      {"no envelope SOAP",
       "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
       "<cteConsultaCTeResult>" + Trocar(sit, "<infFisco><cMsg>155</cMsg><xMsg>VEJA</xMsg></infFisco>", "") +
           "</retConsSitCTe></cteConsultaCTeResult></soap:Body></soap:Envelope>",
       0},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    TCTe c;
    TCTeR r(&c);
    r.Leitor.Arquivo = k.Xml;
    ASSERT_TRUE(r.LerXml());
    // An answer holds no infCte, so the identifier and the layout come from the answer's own
    // attributes; the rest of the model stays mostly untouched.
    EXPECT_EQ(c.infCTe.Id, "CTe135240000012345");
    EXPECT_DOUBLE_EQ(c.infCTe.versao, 4);
    const TProcCTe& p = c.procCTe;
    EXPECT_EQ(p.tpAmb, TZUReTipoAmbiente::taHomologacao);
    EXPECT_EQ(p.verAplic, "SP-CTe-1");
    // The access key is taken from the element, and is not the protocol-number Id checked above.
    EXPECT_EQ(p.chCTe, kChave);
    EXPECT_DOUBLE_EQ(p.dhRecbto, EncodeDateTime(2024, 3, 5, 10, 25, 40));
    EXPECT_EQ(p.nProt, "135240000012345");
    EXPECT_EQ(p.digVal, "ZGln");
    EXPECT_EQ(p.cStat, 100);
    EXPECT_EQ(p.xMotivo, "Autorizado o uso do CT-e");
    EXPECT_EQ(p.cMsg, k.cMsg);
    // Equality with a new TEmit shows that an answer leaves the issuer empty instead of filling it
    // from stray elements.
    EXPECT_EQ(c.emit, TEmit());
    EXPECT_TRUE(r.ListaDeAlertas.empty());
  }
  // An answer without a protocol has no Id to take.
  TCTe c;
  // The text has a versao and a status but no Id attribute. The rejection status is not what is
  // reported; the reader stops at the missing attribute.
  TCTeR r(&c);
  r.Leitor.Arquivo = "<retConsSitCTe versao=\"4.00\"><cStat>217</cStat><xMotivo>Rejeicao</xMotivo></retConsSitCTe>";
  EXPECT_EQ(Mensagem<EZUReException>([&] { r.LerXml(); }), "Não encontrei o atributo: Id");
}

// The same body goes through each kind of document, and what ends up filled tells which sequence
// of groups the reader followed.
TEST(CTeRTest, SequenceIsChosenByTheContent) {
  // Holds one group for each flag of the table, including groups that do not belong together in a
  // real document. A group foreign to the chosen sequence has to be passed over without an error.
  const std::string corpo =
      "<toma><CNPJ>11222333000181</CNPJ></toma><rem><xNome>REM</xNome></rem>"
      "<detGTV><qCarga>2</qCarga></detGTV><total><vTPrest>1</vTPrest></total>"
      "<infCteAnu><chCte>1</chCte></infCteAnu>";
  struct Caso {
    const char* Mod;
    const char* TpCTe;
    // Each flag says whether the group of that name must be filled. False is tested as strictly as
    // true, since a sequence that reads too much is also wrong.
    bool Toma, Rem, Gtv, Total, Anu;
  };
  // The type of the document weighs more than its model: type 4 gives the GTV-e sequence for 57 as
  // well as 64, and types 5 and 6 the simplified one for 67 and 57. With type 0 the model decides,
  // and only 57 reads the annulment group.
  const Caso casos[] = {
      {"57", "0", false, true, false, false, true},  // CT-e
      {"67", "0", true, false, false, false, false},  // CT-e OS
      {"0", "0", true, false, false, false, false},   // neither: CT-e OS
      {"64", "4", false, true, true, false, false},   // GTV-e
      {"57", "4", false, true, true, false, false},
      {"67", "5", true, false, false, true, false},   // simplified, whatever the model
      {"57", "6", true, false, false, true, false},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.Mod) + "/" + k.TpCTe);
    // The body is placed after ide, so mod and tpCTe are already known when the reader reaches the
    // groups that depend on them.
    const TCTe c = LerComTCTeR(Doc("", corpo, "4.00", k.Mod, k.TpCTe));
    EXPECT_EQ(!c.toma.CNPJCPF.empty(), k.Toma);
    EXPECT_EQ(!c.rem.xNome.empty(), k.Rem);
    EXPECT_EQ(c.detGTV.qCarga != 0, k.Gtv);
    EXPECT_EQ(c.total.vTPrest != Currency(), k.Total);
    EXPECT_EQ(!c.infCteAnu.chCTe.empty(), k.Anu);
  }
}

// Looks at how the ICMS forms map to SituTrib, and at what happens to a form whose CST does not
// belong to it.
TEST(CTeRTest, TaxForms) {
  struct Caso {
    const char* Nome;
    std::string Icms;
    std::string Versao;
    // The form that SituTrib ends up naming. For another state's ICMS and for Simples Nacional it
    // names the form and not the CST inside it.
    TCSTIcms SituTrib;
    std::function<void(const TICMS&)> Conferir;
    // Empty means that no alert at all may be given; otherwise this must be the only line.
    std::string Alerta = {};  // the form that was not read, and why
  };
  // In the first row ICMS90 stands before ICMS00 in the text and cst90 still wins, so the reader's
  // own order of forms decides, not the document's. A refused form leaves both its own group and
  // SituTrib as in a new model, and adds one alert naming its path.
  const Caso casos[] = {
      {"00 e 90: vale o último da tabela",
       "<ICMS90><CST>90</CST><vBC>5.00</vBC></ICMS90><ICMS00><CST>00</CST><vBC>10.00</vBC></ICMS00>", "4.00",
       TCSTIcms::cst90,
       [](const TICMS& i) {
         // Both forms keep their own amounts, 10 and 5; only SituTrib has to settle on one of
         // them.
         EXPECT_EQ(i.ICMS00.vBC, M("10"));
         EXPECT_EQ(i.ICMS90.vBC, M("5"));
         EXPECT_EQ(i.ICMS90.CST, TCSTIcms::cst90);
       }},
      {"ICMS00 com CST de outra forma", "<ICMS00><CST>20</CST><vBC>10.00</vBC></ICMS00>", "4.00", TCSTIcms::cstVazio,
       [](const TICMS& i) { EXPECT_EQ(i.ICMS00, TCST00()); },
       "imp/ICMS/ICMS00/CST: CST 20 não permitido no grupo ICMS00 (somente 00), grupo não lido"},
      {"Simples Nacional com CST que o leiaute não tem", "<ICMSSN><CST>80</CST><indSN>1</indSN></ICMSSN>", "4.00",
       TCSTIcms::cstVazio, [](const TICMS& i) { EXPECT_EQ(i.ICMSSN, TICMSSN()); },
       "imp/ICMS/ICMSSN/CST: CST 80 não permitido no grupo ICMSSN (somente 90), grupo não lido"},
      {"ICMS45 não tributado", "<ICMS45><CST>41</CST><vICMSDeson>1.25</vICMSDeson><cBenef>SP1</cBenef></ICMS45>",
       "4.00", TCSTIcms::cst41,
       [](const TICMS& i) {
         EXPECT_DOUBLE_EQ(i.ICMS45.vICMSDeson, 1.25);
         EXPECT_EQ(i.ICMS45.cBenef, "SP1");
       }},
      {"outra UF", "<ICMSOutraUF><CST>90</CST><vBCOutraUF>7.50</vBCOutraUF></ICMSOutraUF>", "4.00",
       TCSTIcms::cstICMSOutraUF,
       [](const TICMS& i) {
         // SituTrib says cstICMSOutraUF while the group itself keeps the 90 that was written; the
         // two must not be confused.
         EXPECT_EQ(i.ICMSOutraUF.CST, TCSTIcms::cst90);
         EXPECT_EQ(i.ICMSOutraUF.vBCOutraUF, M("7.5"));
       }},
      {"Simples Nacional de 2.00", "<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", "2.00", TCSTIcms::cstICMSSN,
       [](const TICMS& i) {
         // In layout 2.00 the CST of this form is not taken, though the text has 90, and the form
         // is recognised all the same. The 4.00 row below expects the 90.
         EXPECT_EQ(i.ICMSSN.CST, TCSTIcms::cstVazio);
         EXPECT_EQ(i.ICMSSN.indSN, 1);
       }},
      {"Simples Nacional de 4.00", "<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", "4.00", TCSTIcms::cstICMSSN,
       [](const TICMS& i) { EXPECT_EQ(i.ICMSSN.CST, TCSTIcms::cst90); }},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    std::vector<std::string> alertas;
    const TCTe c =
        LerComTCTeR(Doc("", "<imp><ICMS>" + k.Icms + "</ICMS><vTotTrib>1234.56</vTotTrib></imp>", k.Versao), &alertas);
    EXPECT_EQ(alertas, k.Alerta.empty() ? std::vector<std::string>() : std::vector<std::string>{k.Alerta});
    EXPECT_EQ(c.imp.ICMS.SituTrib, k.SituTrib);
    // vTotTrib follows ICMS in the text, so its value shows that a refused form does not stop the
    // reading of what comes after.
    EXPECT_EQ(c.imp.vTotTrib, M("1234.56"));
    k.Conferir(c.imp.ICMS);
  }
}

// An amount is read from its text straight into the amount, with the places its element has in
// the layout; read through a double, half of the amounts of 13 integer digits came out as others
// (9999999999999.99 as 9999999999999.9904).
TEST(CTeRTest, AmountsAreReadExactlyWithThePlacesOfTheirElement) {
  // Tells where an element lives and how to fetch it from the model; the cases then refer to it by
  // name.
  struct TCampo {
    const char* Elemento;
    const char* Versao;
    // The text must contain the element exactly as its opening tag, "#" and its closing tag,
    // because the test replaces that whole piece.
    std::string Corpo;  // the document's groups, the element's text being "#"
    std::function<Currency(const TCTe&)> Valor;
  };
  // Elements with 2, 3 and 4 places are represented: vTPrest, vRec and pICMS with 2, nPeso with 3,
  // qCarga and pICMSInterPart with 4.
  const TCampo campos[] = {
      {"vTPrest", "4.00", "<vPrest><vTPrest>#</vTPrest><vRec>1.00</vRec></vPrest>",
       [](const TCTe& c) { return c.vPrest.vTPrest; }},
      {"vRec", "4.00", "<vPrest><vTPrest>1.00</vTPrest><vRec>#</vRec></vPrest>",
       [](const TCTe& c) { return c.vPrest.vRec; }},
      {"pICMS", "4.00", "<imp><ICMS><ICMS00><CST>00</CST><pICMS>#</pICMS></ICMS00></ICMS></imp>",
       [](const TCTe& c) { return c.imp.ICMS.ICMS00.pICMS; }},
      {"nPeso", "4.00", "<infCTeNorm><infDoc><infNF><mod>01</mod><nPeso>#</nPeso></infNF></infDoc></infCTeNorm>",
       [](const TCTe& c) { return c.infCTeNorm.infDoc.infNF[0]->nPeso; }},
      {"qCarga", "4.00", "<infCTeNorm><infCarga><infQ><cUnid>01</cUnid><qCarga>#</qCarga></infQ></infCarga></infCTeNorm>",
       [](const TCTe& c) { return c.infCTeNorm.infCarga.infQ[0]->qCarga; }},
      {"pICMSInterPart", "3.00", "<imp><ICMSUFFim><pICMSInterPart>#</pICMSInterPart></ICMSUFFim></imp>",
       [](const TCTe& c) { return c.imp.ICMSUFFim.pICMSInterPart; }},
  };
  // The limits of an amount kept as a 64-bit count of ten-thousandths: 9223372036854775807 / 10000
  // gives the upper one.
  const std::string fora = " (-922337203685477.5808 a 922337203685477.5807): ";
  // Exactly one of Valor and Erro is meaningful in a row, and Valor decides which. A null Texto
  // and an empty one are different cases: no element against an element without text.
  const struct {
    const char* Elemento;
    const char* Texto;  // null: the element is absent
    const char* Valor;  // null: refused with Erro
    std::string Erro = {};
  } casos[] = {
      {"vTPrest", "1234567890123.45", "1234567890123.45"},
      {"vTPrest", "9999999999999.99", "9999999999999.99"},
      {"vRec", "1111111111111.11", "1111111111111.11"},
      {"vRec", "999999999999.99", "999999999999.99"},
      {"vTPrest", "0.10", "0.1"},
      {"vTPrest", "12.3", "12.3"},
      {"vTPrest", "\n  10.00  ", "10"},
      {"pICMS", "17.50", "17.5"},
      {"nPeso", "123456789012.345", "123456789012.345"},
      {"qCarga", "99999999999.9999", "99999999999.9999"},
      {"pICMSInterPart", "66.6667", "66.6667"},
      // An amount left out or empty is not informed.
      {"vRec", nullptr, "0"},
      {"vRec", "", "0"},
      // No amount of the layout has a sign, nor more places than its element.
      {"vTPrest", "-1.05", nullptr, "Valor inválido para vTPrest (número decimal com até 2 casas): -1.05"},
      {"vTPrest", "10.255", nullptr, "Valor inválido para vTPrest (número decimal com até 2 casas): 10.255"},
      {"nPeso", "1.2345", nullptr, "Valor inválido para nPeso (número decimal com até 3 casas): 1.2345"},
      {"qCarga", "1.23456", nullptr, "Valor inválido para qCarga (número decimal com até 4 casas): 1.23456"},
      {"vTPrest", "1.234,56", nullptr, "Valor inválido para vTPrest (número decimal com até 2 casas): 1.234,56"},
      {"vTPrest", "R$ 10", nullptr, "Valor inválido para vTPrest (número decimal com até 2 casas): R$ 10"},
      {"vTPrest", "9999999999999999.99", nullptr,
       "Valor fora do intervalo permitido para vTPrest" + fora + "9999999999999999.99"},
      {"vTPrest", "922337203685477.99", nullptr,
       "Valor fora do intervalo permitido para vTPrest" + fora + "922337203685477.99"},
  };
  // A null Texto is shown as "ausente", which keeps it apart from the empty text, shown as two
  // quotes.
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.Elemento) + " = " + (k.Texto ? "'" + std::string(k.Texto) + "'" : "ausente"));
    const TCampo* campo = nullptr;
    for (const TCampo& c : campos)
      if (std::string(c.Elemento) == k.Elemento) campo = &c;
    // A name in the cases that has no entry among the fields stops the test here instead of
    // dereferencing null.
    ASSERT_NE(campo, nullptr);
    const std::string e = k.Elemento;
    // The tags are replaced along with the "#". With a null Texto nothing is put back and the
    // element is gone; with "" an element with no content remains.
    const std::string xml = Doc("", Trocar(campo->Corpo, "<" + e + ">#</" + e + ">",
                                           k.Texto ? "<" + e + ">" + k.Texto + "</" + e + ">" : ""),
                                campo->Versao);
    if (k.Valor) {
      std::string lido;
      // The message is compared with "" so that an unexpected refusal prints its text. The value
      // is taken out inside the lambda, as text, because the model is a temporary.
      EXPECT_EQ(Mensagem<EConvertError>([&] { lido = campo->Valor(LerComTCTeR(xml)).ToString(4); }), "");
      // Both sides are formatted by the same ToString(4), so "17.50" in the document and "17.5" in
      // the table agree, while an error in the fourth place would still show.
      EXPECT_EQ(lido, M(k.Valor).ToString(4));
    } else {
      EXPECT_EQ(Mensagem<EConvertError>([&] { LerComTCTeR(xml); }), k.Erro);
    }
  }
}

// Separates two things the model keeps apart: the kind of schedule, known from which group is
// present, and the code written inside that group.
TEST(CTeRTest, DeliveryScheduleAndTimes) {
  const TCTe comData = LerComTCTeR(Doc(
      "", "<compl><Entrega><comData><tpPer>2</tpPer><dProg>2024-03-08</dProg></comData>"
          "<comHora><tpHor>2</tpHor><hProg>10:30:00</hProg></comHora></Entrega></compl>"));
  // The kind is tdNaData because comData is the group found, although its tpPer of 2 means
  // tdAteData. Deriving one from the other would break one of these two checks.
  EXPECT_EQ(comData.Compl.Entrega.TipoData, TcteTipoDataPeriodo::tdNaData);
  EXPECT_EQ(comData.Compl.Entrega.comData.tpPer, TcteTipoDataPeriodo::tdAteData);
  EXPECT_DOUBLE_EQ(comData.Compl.Entrega.comData.dProg, EncodeDate(2024, 3, 8));
  EXPECT_EQ(comData.Compl.Entrega.TipoHora, TcteTipoHorarioIntervalo::thNoHorario);
  // A time of day is compared as the bare time, with no date part in it.
  EXPECT_DOUBLE_EQ(comData.Compl.Entrega.comHora.hProg, EncodeTime(10, 30, 0));

  const TCTe intervalo =
      LerComTCTeR(Doc("", "<compl><Entrega><noInter><tpHor>4</tpHor><hIni>8:05</hIni><hFim>18:30:15</hFim></noInter>"
                          "</Entrega></compl>"));
  EXPECT_EQ(intervalo.Compl.Entrega.TipoHora, TcteTipoHorarioIntervalo::thNoIntervalo);
  // "8:05" has a one-digit hour and no seconds, and is accepted as 8:05:00; the end time shows the
  // full form.
  EXPECT_DOUBLE_EQ(intervalo.Compl.Entrega.noInter.hIni, EncodeTime(8, 5, 0));
  EXPECT_DOUBLE_EQ(intervalo.Compl.Entrega.noInter.hFim, EncodeTime(18, 30, 15));

  // Without a schedule, with or without compl, the delivery is not informed.
  for (const std::string& corpo : {std::string("<compl><xObs>X</xObs></compl>"), std::string()}) {
    const TCTe c = LerComTCTeR(Doc("", corpo));
    EXPECT_EQ(c.Compl.Entrega.TipoData, TcteTipoDataPeriodo::tdNaoInformado);
    EXPECT_EQ(c.Compl.Entrega.TipoHora, TcteTipoHorarioIntervalo::thNaoInformado);
  }

  // An empty time is no time; one that is not a time stops the read.
  const TCTe vazio = LerComTCTeR(Doc("", "<compl><Entrega><comHora><tpHor>1</tpHor><hProg/></comHora></Entrega></compl>"));
  // The group's presence alone sets the kind, so an empty hProg still gives thNoHorario, with 0 as
  // its time.
  EXPECT_EQ(vazio.Compl.Entrega.TipoHora, TcteTipoHorarioIntervalo::thNoHorario);
  EXPECT_DOUBLE_EQ(vazio.Compl.Entrega.comHora.hProg, 0);
  // The five refusals in turn: letters for the hour, an hour past the day, no minutes, one part
  // too many, and a separator that is not a colon.
  for (const char* hora : {"xx:10", "25:00", "10", "10:30:00:00", "10h30"}) {
    SCOPED_TRACE(hora);
    EXPECT_THROW(LerComTCTeR(Doc("", std::string("<compl><Entrega><comHora><hProg>") + hora +
                                         "</hProg></comHora></Entrega></compl>")),
                 EConvertError);
  }
}

// Most of these documents hold the same element name at two depths, to check that a party takes
// its own and not that of a group inside it.
TEST(CTeRTest, PartiesAndTakers) {
  const TCTe partes = LerComTCTeR(Doc(
      "<toma4><toma>4</toma><CPF>12345678909</CPF><xNome>TERCEIRO</xNome><enderToma><UF>MG</UF></enderToma></toma4>",
      "<emit><CPF>12345678909</CPF><xNome>EMITENTE</xNome><CRT/></emit>"
      "<rem><CPF>11144477735</CPF><xNome>REMETENTE</xNome><locColeta><CNPJ>22333444000102</CNPJ>"
      "<xNome>COLETA</xNome></locColeta></rem>"
      "<dest><CNPJ>33444555000190</CNPJ><IE>ISENTO</IE><xNome>DESTINO</xNome><locEnt><CNPJ>44555666000172</CNPJ>"
      "<xNome>ENTREGA</xNome><xLgr>RUA</xLgr><cMun>3550308</cMun><UF>SP</UF></locEnt></dest>"));
  // The toma4 group fills its own party and also sets the coded taker to tmOutros, so
  // ide.toma03.Toma can be asked whichever group the document used.
  EXPECT_EQ(partes.ide.toma4.CNPJCPF, "12345678909");
  EXPECT_EQ(partes.ide.toma4.enderToma.UF, "MG");
  EXPECT_EQ(partes.ide.toma03.Toma, TcteTomador::tmOutros);
  // The issuer is read by its CNPJ only.
  EXPECT_EQ(partes.emit.CNPJ, "");
  // An empty CRT element gives crtNenhum and does not stop the read.
  EXPECT_EQ(partes.emit.CRT, TCRT::crtNenhum);
  // The sender's number must stay the CPF although locColeta, inside the same group, brings a CNPJ
  // and a name of its own.
  EXPECT_EQ(partes.rem.CNPJCPF, "11144477735");
  EXPECT_EQ(partes.rem.xNome, "REMETENTE");
  // The same check for the addressee, with the delivery place filled separately from its inner
  // group.
  EXPECT_EQ(partes.dest.CNPJCPF, "33444555000190");
  EXPECT_EQ(partes.dest.xNome, "DESTINO");
  EXPECT_EQ(partes.dest.locEnt.CNPJCPF, "44555666000172");
  EXPECT_EQ(partes.dest.locEnt.xNome, "ENTREGA");
  EXPECT_EQ(partes.dest.locEnt.cMun, 3550308);

  // The GTV-e's coded taker is a toma group holding a toma element.
  EXPECT_EQ(LerComTCTeR(Doc("<toma><toma>1</toma></toma>", "", "4.00", "64", "4")).ide.toma03.Toma,
            TcteTomador::tmExpedidor);
  // The form of the ordinary CT-e, with the code in a toma3 group; it ends in the same field as
  // the GTV-e's.
  EXPECT_EQ(LerComTCTeR(Doc("<toma3><toma>2</toma></toma3>", "")).ide.toma03.Toma, TcteTomador::tmRecebedor);

  // The simplified CT-e's taker group begins with its own code, written compact or indented.
  for (const char* branco : {"", "\n    "}) {
    // The white space matters because the outer group and its first element share the name toma;
    // the reader must tell them apart with or without a line break between them.
    SCOPED_TRACE(std::string("branco: [") + branco + "]");
    // The inner closing tag comes first in the text. Were the group ended there, everything after
    // the code, from indIEToma to the address, would be lost.
    const std::string toma = std::string("<toma>") + branco + "<toma>3</toma>" + branco +
                             "<indIEToma>2</indIEToma><CNPJ>44555666000172</CNPJ><ISUF>12345678</ISUF>"
                             "<enderToma><xMun>CAMPINAS</xMun></enderToma>" + branco + "</toma>" + branco +
                             "<infCarga><vCarga>1.00</vCarga></infCarga>";
    const TCTe simp = LerComTCTeR(Doc("", toma, "4.00", "57", "5"));
    EXPECT_EQ(simp.toma.Toma, TcteTomador::tmDestinatario);
    EXPECT_EQ(simp.toma.indIEToma, TindIEDest::inIsento);
    EXPECT_EQ(simp.toma.CNPJCPF, "44555666000172");
    EXPECT_EQ(simp.toma.ISUF, "12345678");
    EXPECT_EQ(simp.toma.enderToma.xMun, "CAMPINAS");
    // infCarga follows the taker group, so its value shows that reading goes on correctly after
    // the outer closing tag.
    EXPECT_EQ(simp.infCarga.vCarga, M("1"));
  }
}

// A code that is not in its table does not throw. The field gets the table's first value and an
// alert names the element, the code and that substitution.
TEST(CTeRTest, CodesOutsideTheirTablesAreReportedByElement) {
  std::vector<std::string> alertas;
  // Mixes bad codes with valid and missing ones in the same lists, so that an alert too many shows
  // as clearly as one too few.
  const TCTe c = LerComTCTeR(
      Doc("<tpServ>5</tpServ>",
          "<infCTeNorm><infCarga><infQ><cUnid>07</cUnid><qCarga>1</qCarga></infQ><infQ><qCarga>2</qCarga></infQ>"
          "<infQ><cUnid>05</cUnid></infQ></infCarga><seg><respSeg>9</respSeg></seg>"
          "<infModal><aereo><natCarga><cInfManu>3</cInfManu><cInfManu>03</cInfManu></natCarga></aereo></infModal>"
          "</infCTeNorm>",
          "3.00"),
      &alertas);
  EXPECT_EQ(c.ide.tpServ, TcteTipoServico::tsNormal);
  ASSERT_EQ(c.infCTeNorm.infCarga.infQ.Count(), 3);
  // The unknown 07 becomes uM3, the first unit, and the quantity beside it is not discarded.
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ[0]->cUnid, TUnidMed::uM3);
  // A missing unit does not stop the read.
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ[1]->cUnid, TUnidMed::uM3);
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ[1]->qCarga, M("2"));
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ[2]->cUnid, TUnidMed::uMMBTU);
  EXPECT_EQ(c.infCTeNorm.seg[0]->respSeg, TcteRspSeg::rsRemetente);
  ASSERT_EQ(c.infCTeNorm.aereo.natCarga.cinfManu.Count(), 2);
  // In layout 3.00 the codes have two digits, so "3" is unknown and becomes the first value, while
  // "03" in the next item is valid.
  EXPECT_EQ(c.infCTeNorm.aereo.natCarga.cinfManu[0]->nInfManu, TpInfManu::imCEEAV);
  EXPECT_EQ(c.infCTeNorm.aereo.natCarga.cinfManu[1]->nInfManu, TpInfManu::imSAC);
  // Starts with the quotation mark that closes the code, so each expected line below is the
  // element, the code and this tail.
  const std::string sufixo = "\" fora da tabela de códigos, lido como o primeiro valor da tabela";
  // Four lines in document order. The missing cUnid of the second quantity is not among them: it
  // gets the first unit without an alert.
  EXPECT_EQ(alertas, (std::vector<std::string>{"tpServ: código \"5" + sufixo, "cUnid: código \"07" + sufixo,
                                               "respSeg: código \"9" + sufixo, "cInfManu: código \"3" + sufixo}));

  // In layout 2.00 the handling codes have one digit.
  const TCTe v2 = LerComTCTeR(
      Doc("", "<infCTeNorm><infModal><aereo><natCarga><cInfManu>3</cInfManu></natCarga></aereo></infModal></infCTeNorm>",
          "2.00"),
      &alertas);
  // The very code refused in 3.00 is good here, so the table of handling codes depends on the
  // layout.
  EXPECT_EQ(v2.infCTeNorm.aereo.natCarga.cinfManu[0]->nInfManu, TpInfManu::imSAC);
  EXPECT_TRUE(alertas.empty());
}

// The groups of the tax reform's layouts are passed over, never in silence: one last line names
// those the document holds, in the document's infCte only, and a document without them gets none.
TEST(CTeRTest, TaxReformGroupsPassedOverAreNamed) {
  // The fixed part of the line; the names follow in one list separated by commas.
  const std::string prefixo = "Não lidos por este leitor, presentes no documento: ";
  // The expected names stand once each, even where a group could occur in several items. An empty
  // text means that the document must produce no alert.
  const struct {
    const char* Amostra;
    const char* Nomes;
  } casos[] = {
      {"cte_v400.xml", "gCompraGov, IBSCBS, vTotDFe"},
      {"cte_v400_sn.xml", "gCompraGov, tpPagAnt, ISUFEmit, vTPrestLiq, IBSCBS, gICMSPrevistoPagtoAntecip, vTotDFe, "
                          "pgtoVinc"},
      {"cteos_v400_sn.xml", "gMultaJuros, tpRegimeIBSCBS, vTPrestLiq, IBSCBS, vTotDFe, pgtoVinc"},
      {"ctesimp_v400_sn.xml", "tpPagAnt, gPagAntecipado, vTPrestLiq, vPrestLiq, IBSCBS, vTotDFe, IBSCBSTot, pgtoVinc"},
      {"cteos_v400.xml", ""},
      {"ctesimp_v400.xml", ""},
      {"gtve_v400.xml", ""},
  };
  // Only the alerts matter here, so the model that is read is dropped.
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Amostra);
    std::vector<std::string> alertas;
    LerComTCTeR(FixtureCTe(k.Amostra), &alertas);
    EXPECT_EQ(alertas, *k.Nomes ? std::vector<std::string>{prefixo + k.Nomes} : std::vector<std::string>());
  }
  // A DC-e among the documents, and the line after those of the codes outside their tables; a
  // name that only begins like one of the groups, or stands outside infCte, is none of them.
  std::vector<std::string> alertas;
  // The extra IBSCBS is added after the text Doc returns, so it stands behind the closing CTe tag.
  // vTotDFeX only shares its beginning with a listed name. Neither may appear in the line.
  LerComTCTeR(Doc("<tpServ>5</tpServ>",
                  "<infCTeNorm><infDoc><infDCe><chave>" + std::string(kChave) + "</chave></infDCe></infDoc>"
                  "</infCTeNorm><vTotDFeX>1</vTotDFeX>") +
                  "<IBSCBS/>",
              &alertas);
  // Comparing the whole list fixes the order too: the code alert first, the line of passed-over
  // groups last.
  EXPECT_EQ(alertas, (std::vector<std::string>{
                         "tpServ: código \"5\" fora da tabela de códigos, lido como o primeiro valor da tabela",
                         prefixo + "infDCe"}));
}

// The units nest up to three levels and repeat element names such as qtdRat and idUnidCarga, so
// each check asks that a value stays at its own level.
TEST(CTeRTest, DocumentsAndUnits) {
  // The two cargo units carry 1.50 and 2.50 before the transport unit's own 4.00 comes. Taking the
  // first qtdRat found would give the transport unit 1.5.
  const std::string transp =
      "<infUnidTransp><tpUnidTransp>2</tpUnidTransp><idUnidTransp>REB1</idUnidTransp>"
      "<lacUnidTransp><nLacre>LT</nLacre></lacUnidTransp>"
      "<infUnidCarga><tpUnidCarga>1</tpUnidCarga><idUnidCarga>C1</idUnidCarga><qtdRat>1.50</qtdRat></infUnidCarga>"
      "<infUnidCarga><tpUnidCarga>3</tpUnidCarga><idUnidCarga>C2</idUnidCarga>"
      "<lacUnidCarga><nLacre>L1</nLacre></lacUnidCarga><qtdRat>2.50</qtdRat></infUnidCarga>"
      "<qtdRat>4.00</qtdRat></infUnidTransp>";
  // The first transport unit has no apportionment of its own, only its cargo unit's 9.00. The
  // second has one but no cargo unit.
  const std::string semRateio =
      "<infUnidTransp><tpUnidTransp>1</tpUnidTransp><idUnidTransp>CAV</idUnidTransp>"
      "<infUnidCarga><idUnidCarga>C3</idUnidCarga><qtdRat>9.00</qtdRat></infUnidCarga></infUnidTransp>"
      "<infUnidTransp><idUnidTransp>SO</idUnidTransp><qtdRat>1.125</qtdRat></infUnidTransp>";
  std::string nfs;
  // Each item is given its index as number, so the last one can be checked for both count and
  // position.
  for (int i = 0; i < 1000; ++i) nfs += "<infNF><nDoc>" + std::to_string(i) + "</nDoc><mod>04</mod></infNF>";
  const TCTe c = LerComTCTeR(Doc(
      "", "<infCTeNorm><infDoc><infNFe><chave>K1</chave>" + transp +
              "<infUnidCarga><idUnidCarga>PROPRIA</idUnidCarga></infUnidCarga></infNFe>"
              "<infNFe><chNFe>K2</chNFe>" + semRateio + "</infNFe>" + nfs +
              "<infOutros><tpDoc>99</tpDoc><infUnidCarga><idUnidCarga>SOLTA</idUnidCarga></infUnidCarga></infOutros>"
              "</infDoc></infCTeNorm>"));
  const TInfDoc& d = c.infCTeNorm.infDoc;
  ASSERT_EQ(d.infNFe.Count(), 2);
  const TInfNFeCollectionItem& n1 = *d.infNFe[0];
  ASSERT_EQ(n1.infUnidTransp.Count(), 1);
  const TinfUnidTranspCollectionItem& u = *n1.infUnidTransp[0];
  EXPECT_EQ(u.tpUnidTransp, TUnidTransp::utRodoReboque);
  // The unit's own value, though it stands last in the text behind those of its two cargo units.
  EXPECT_DOUBLE_EQ(u.qtdRat, 4);
  ASSERT_EQ(u.lacUnidTransp.Count(), 1);
  ASSERT_EQ(u.infUnidCarga.Count(), 2);
  EXPECT_DOUBLE_EQ(u.infUnidCarga[0]->qtdRat, 1.5);
  EXPECT_EQ(u.infUnidCarga[1]->tpUnidCarga, TUnidCarga::ucPallet);
  EXPECT_DOUBLE_EQ(u.infUnidCarga[1]->qtdRat, 2.5);
  EXPECT_EQ(u.infUnidCarga[1]->lacUnidCarga[0]->nLacre, "L1");
  // The document's own cargo unit stands beside its transport unit and is read where it stands.
  ASSERT_EQ(n1.infUnidCarga.Count(), 1);
  EXPECT_EQ(n1.infUnidCarga[0]->idUnidCarga, "PROPRIA");
  const TInfNFeCollectionItem& n2 = *d.infNFe[1];
  // The second document writes its key as chNFe where the first used chave; both end in the same
  // field.
  EXPECT_EQ(n2.chave, "K2");
  ASSERT_EQ(n2.infUnidTransp.Count(), 2);
  // Zero, not the 9 of the cargo unit inside it.
  EXPECT_DOUBLE_EQ(n2.infUnidTransp[0]->qtdRat, 0);
  EXPECT_DOUBLE_EQ(n2.infUnidTransp[1]->qtdRat, 1.125);
  // The cargo unit C3 belongs to a transport unit and must not be listed as the document's own.
  EXPECT_EQ(n2.infUnidCarga.Count(), 0);
  ASSERT_EQ(d.infNF.Count(), 1000);
  EXPECT_EQ(d.infNF[999]->nDoc, "999");
  EXPECT_EQ(d.infNF[999]->modelo, TcteModeloNF::moNFProdutor);
  ASSERT_EQ(d.infOutros.Count(), 1);
  EXPECT_EQ(d.infOutros[0]->tpDoc, TcteTipoDocumento::tdOutros);
  EXPECT_EQ(d.infOutros[0]->infUnidCarga[0]->idUnidCarga, "SOLTA");

  // Previous electronic documents: chave in layout 2.00, chCTe later.
  const std::string ant = "<infCTeNorm><docAnt><emiDocAnt><CNPJ>77888999000144</CNPJ><idDocAnt><idDocAntEle>"
                          "<chave>A</chave><chCTe>B</chCTe></idDocAntEle></idDocAnt></emiDocAnt></docAnt></infCTeNorm>";
  // The item is copied, not bound to a reference: the model it lives in is a temporary that ends
  // with this statement. The document has both names filled, A and B, so the result shows which
  // one the layout took.
  const TIdDocAntEleCollectionItem e2 = *LerComTCTeR(Doc("", ant, "2.00")).infCTeNorm.docAnt.emiDocAnt[0]->idDocAnt[0]->idDocAntEle[0];
  EXPECT_EQ(e2.chave, "A");
  EXPECT_EQ(e2.chCTe, "");
  // The same text under 3.00 gives B in chCTe and leaves chave empty.
  const TIdDocAntEleCollectionItem e3 = *LerComTCTeR(Doc("", ant, "3.00")).infCTeNorm.docAnt.emiDocAnt[0]->idDocAnt[0]->idDocAntEle[0];
  EXPECT_EQ(e3.chave, "");
  EXPECT_EQ(e3.chCTe, "B");

  // Complemented documents: every one in layout 4.00, the first up to 3.00.
  std::string comp;
  // Twelve, so that the order is checked beyond nine, where K10 and K1 begin alike.
  for (int i = 1; i <= 12; ++i) comp += "<infCteComp><chCTe>K" + std::to_string(i) + "</chCTe></infCteComp>";
  const TCTe v4 = LerComTCTeR(Doc("", comp, "4.00"));
  ASSERT_EQ(v4.infCteComp10.Count(), 12);
  EXPECT_EQ(v4.infCteComp10[11]->chCTe, "K12");
  const TCTe v3 = LerComTCTeR(Doc("", comp, "3.00"));
  // The list and the single group exclude each other: up to 3.00 the list stays empty, and the key
  // of the first document goes to infCteComp.chave.
  EXPECT_EQ(v3.infCteComp10.Count(), 0);
  EXPECT_EQ(v3.infCteComp.chave, "K1");

  // Substitution.
  const std::string sub = "<infCTeNorm><infCteSub><chCte>S</chCte><indAlteraToma>IND</indAlteraToma>"
                          "<tomaICMS><refNF><CPF>11144477735</CPF><mod>01</mod><serie>3</serie><valor>9.90</valor>"
                          "</refNF></tomaICMS></infCteSub></infCTeNorm>";
  // IND is a placeholder in the text, replaced by 1 here and by 0 further down to see both values
  // of the indicator.
  const TInfCteSub s1 = LerComTCTeR(Doc("", Trocar(sub, "IND", "1"))).infCTeNorm.infCteSub;
  EXPECT_EQ(s1.chCte, "S");
  EXPECT_EQ(s1.indAlteraToma, TIndicador::tiSim);
  // The referenced note has one field for either kind of number, filled here from the CPF.
  EXPECT_EQ(s1.tomaICMS.refNF.CNPJCPF, "11144477735");
  EXPECT_EQ(s1.tomaICMS.refNF.modelo, "01");
  EXPECT_EQ(s1.tomaICMS.refNF.serie, 3);
  EXPECT_EQ(s1.tomaICMS.refNF.valor, M("9.9"));
  EXPECT_EQ(LerComTCTeR(Doc("", Trocar(sub, "IND", "0"))).infCTeNorm.infCteSub.indAlteraToma, TIndicador::tiNao);
  // The older layout's annulled CT-e of tomaNaoICMS is not the substitution's own.
  const TInfCteSub s2 = LerComTCTeR(Doc("", "<infCTeNorm><infCteSub><chCte>S</chCte><tomaNaoICMS><refCteAnu>R"
                                            "</refCteAnu></tomaNaoICMS></infCteSub></infCTeNorm>",
                                        "3.00"))
                            .infCTeNorm.infCteSub;
  EXPECT_EQ(s2.refCteAnu, "");
  EXPECT_EQ(s2.tomaNaoICMS.refCteAnu, "R");
}

// A group inside another group belongs to that group only.
TEST(CTeRTest, NestedGroupsStayWhereTheyStand) {
  // Insurance, dangerous goods and document lists each appear inside a transport group; the first
  // two also stand directly in infCTeNorm.
  const TCTe c = LerComTCTeR(Doc(
      "", "<infCTeNorm><seg><respSeg>4</respSeg><xSeg>PROPRIA</xSeg></seg>"
          "<peri><nONU>1111</nONU></peri>"
          "<infModal versaoModal=\"4.00\">"
          "<multimodal><COTM>C1</COTM><seg><infSeg><xSeg>SEGURADORA</xSeg><CNPJ>11222333000181</CNPJ></infSeg>"
          "<nApol>AP</nApol><nAver>AV</nAver></seg></multimodal>"
          "<aquav><detCont><nCont>CONT1</nCont><lacre><nLacre>L</nLacre></lacre><infDoc><infNFe><chave>K</chave>"
          "<unidRat>1.5</unidRat></infNFe></infDoc></detCont></aquav>"
          "<aereo><peri><nONU>2222</nONU><infTotAP><qTotProd>3</qTotProd><uniAP>3</uniAP></infTotAP></peri></aereo>"
          "</infModal></infCTeNorm>"));
  const TInfCTeNorm& n = c.infCTeNorm;
  // One insurance only: the one inside multimodal has to go to the multimodal fields checked below
  // and not into this list.
  ASSERT_EQ(n.seg.Count(), 1);
  EXPECT_EQ(n.seg[0]->xSeg, "PROPRIA");
  EXPECT_EQ(n.multimodal.COTM, "C1");
  // The text has no indNegociavel, and the result is inNaoNegociavel.
  EXPECT_EQ(n.multimodal.indNegociavel, TdfeindNegociavel::inNaoNegociavel);
  EXPECT_EQ(n.multimodal.xSeg, "SEGURADORA");
  EXPECT_EQ(n.multimodal.CNPJ, "11222333000181");
  EXPECT_EQ(n.multimodal.nAver, "AV");
  // The sole infNFe of the document is inside a container, so the general list must stay empty.
  EXPECT_EQ(n.infDoc.infNFe.Count(), 0);
  ASSERT_EQ(n.aquav.detCont.Count(), 1);
  ASSERT_EQ(n.aquav.detCont[0]->infDoc.infNFe.Count(), 1);
  EXPECT_DOUBLE_EQ(n.aquav.detCont[0]->infDoc.infNFe[0]->unidRat, 1.5);
  EXPECT_EQ(n.aquav.detCont[0]->Lacre.Count(), 1);
  ASSERT_EQ(n.peri.Count(), 1);
  EXPECT_EQ(n.peri[0]->nONU, "1111");
  ASSERT_EQ(n.aereo.peri.Count(), 1);
  EXPECT_EQ(n.aereo.peri[0]->nONU, "2222");
  // Kept as text, unlike the container's unidRat above, which is compared as a number.
  EXPECT_EQ(n.aereo.peri[0]->qTotProd, "3");
  EXPECT_EQ(n.aereo.peri[0]->uniAP, TpUniMed::umLitros);
}

TEST(CTeRTest, ModalGroups) {
  // Wraps one transport group in the smallest document that can hold it and returns the
  // normal-CT-e part by value, so the blocks below can pick a group from the result.
  const auto norma = [](const std::string& modal, const std::string& versao = "4.00") {
    return LerComTCTeR(Doc("", "<infCTeNorm><infModal>" + modal + "</infModal></infCTeNorm>", versao)).infCTeNorm;
  };
  {
    const TRodoOS r = norma("<rodoOS><NroRegEstadual>NRE</NroRegEstadual><veic><placa>ABC1D23</placa>"
                            "<RENAVAM>123</RENAVAM><prop><CPF>11144477735</CPF><TAF>TAFPROP</TAF><UF>SP</UF>"
                            "<tpProp>2</tpProp></prop><UF>RJ</UF></veic>"
                            "<infFretamento><tpFretamento>1</tpFretamento><dhViagem>2024-03-10T06:00:00-03:00"
                            "</dhViagem></infFretamento></rodoOS>")
                          .rodoOS;
    // The group has no TAF of its own. The owner's TAFPROP, two levels down, must not be taken for
    // it.
    EXPECT_EQ(r.TAF, "");
    EXPECT_EQ(r.NroRegEstadual, "NRE");
    EXPECT_EQ(r.veic.placa, "ABC1D23");
    // The vehicle's state stands after the owner group, which has one too: RJ is the vehicle's and
    // SP the owner's.
    EXPECT_EQ(r.veic.UF, "RJ");
    EXPECT_EQ(r.veic.prop.UF, "SP");
    EXPECT_EQ(r.veic.prop.TAF, "TAFPROP");
    EXPECT_EQ(r.veic.prop.CNPJCPF, "11144477735");
    EXPECT_EQ(r.veic.prop.tpProp, TtpProp::tpOutros);
    EXPECT_EQ(r.infFretamento.tpFretamento, TtpFretamento::tfEventual);
    EXPECT_DOUBLE_EQ(r.infFretamento.dhViagem, EncodeDateTime(2024, 3, 10, 6, 0, 0));
    // Without an owner group the vehicle's state is still found.
    EXPECT_EQ(norma("<rodoOS><veic><placa>X</placa><UF>RJ</UF></veic></rodoOS>").rodoOS.veic.UF, "RJ");
  }
  {
    std::string occ;
    for (int i = 1; i <= 12; ++i) occ += "<occ><nOcc>" + std::to_string(i) + "</nOcc></occ>";
    const TRodo r = norma("<rodo><RNTRC>12345678</RNTRC>" + occ +
                          "<veic><cInt>C 001</cInt><placa>AAA1111</placa><tara>13700</tara><tpProp>T</tpProp>"
                          "<tpRod>01</tpRod><UF>PR</UF><prop><CPF>11144477735</CPF><RNTRC>87654321</RNTRC><UF>SC</UF>"
                          "<tpProp>1</tpProp></prop></veic><moto><xNome>JOSE</xNome><CPF>11144477735</CPF></moto>"
                          "</rodo>")
                        .rodo;
    EXPECT_EQ(r.RNTRC, "12345678");
    ASSERT_EQ(r.occ.Count(), 12);
    EXPECT_EQ(r.occ[11]->nOcc, 12);
    ASSERT_EQ(r.veic.Count(), 1);
    EXPECT_EQ(r.veic[0]->cInt, "C 001");
    // Here the vehicle's state and ownership code come before the owner group, the reverse of the
    // bus case above, and again each keeps its own: PR and SC, T and 1.
    EXPECT_EQ(r.veic[0]->UF, "PR");
    EXPECT_EQ(r.veic[0]->tpProp, TcteTipoPropriedade::tpTerceiro);
    EXPECT_EQ(r.veic[0]->tpRod, TTipoRodado::trTruck);
    EXPECT_EQ(r.veic[0]->Prop.UF, "SC");
    EXPECT_EQ(r.veic[0]->Prop.RNTRC, "87654321");
    EXPECT_EQ(r.veic[0]->Prop.tpProp, TtpProp::tpTACIndependente);
    EXPECT_EQ(r.moto[0]->CPF, "11144477735");
  }
  {
    // Has vFrete and ferroEnv both inside trafMut and directly in ferrov, and detVag at the end,
    // so one text shows which of them each layout takes.
    const std::string ferrov = "<ferrov><tpTraf>1</tpTraf><trafMut><respFat>2</respFat><ferrEmi>1</ferrEmi>"
                               "<vFrete>10.00</vFrete><ferroEnv><CNPJ>22333444000102</CNPJ><enderFerro><xLgr>RUA</xLgr>"
                               "<CEP>01001000</CEP></enderFerro></ferroEnv></trafMut><vFrete>7.00</vFrete>"
                               "<ferroEnv><CNPJ>33444555000190</CNPJ></ferroEnv>"
                               "<detVag><nVag>5</nVag><cap>1.5</cap></detVag></ferrov>";
    const TFerrov v3 = norma(ferrov, "3.00").ferrov;
    EXPECT_EQ(v3.tpTraf, TcteTipoTrafego::ttMutuo);
    EXPECT_EQ(v3.trafMut.respFat, TcteTrafegoMutuo::tmDestino);
    EXPECT_EQ(v3.trafMut.vFrete, M("10"));
    // In 3.00 the 10.00 inside trafMut is taken and the 7.00 outside it is not, which leaves this
    // field at zero.
    EXPECT_EQ(v3.vFrete, Currency());
    ASSERT_EQ(v3.ferroEnv.Count(), 1);
    EXPECT_EQ(v3.ferroEnv[0]->CNPJ, "22333444000102");
    // The postal code is held as a number, so the leading zero of 01001000 is gone.
    EXPECT_EQ(v3.ferroEnv[0]->enderFerro.CEP, 1001000);
    EXPECT_EQ(v3.detVag.Count(), 0);
    const TFerrov v2 = norma(ferrov, "2.00").ferrov;
    EXPECT_EQ(v2.trafMut.respFat, TcteTrafegoMutuo::tmDestino);
    // The reverse of 3.00: the freight inside trafMut is passed over, the wagons are read, and the
    // railways of both places are gathered in one list.
    EXPECT_EQ(v2.trafMut.vFrete, Currency());
    ASSERT_EQ(v2.detVag.Count(), 1);
    EXPECT_EQ(v2.detVag[0]->nVag, 5);
    EXPECT_EQ(v2.detVag[0]->cap, M("1.5"));
    EXPECT_EQ(v2.ferroEnv.Count(), 2);
  }
  {
    const TDuto d = norma("<duto><vTar>2.718281</vTar><dIni>2024-01-01</dIni><dFim>2024-01-31</dFim>"
                          "<classDuto>1</classDuto></duto>")
                        .duto;
    // Six decimal places survive here, more than the four an amount can hold.
    EXPECT_DOUBLE_EQ(d.vTar, 2.718281);
    EXPECT_DOUBLE_EQ(d.dFim, EncodeDate(2024, 1, 31));
    // The text has classDuto 1, but the reader passes over that field, one of the differences
    // accepted in the comparison table.
    EXPECT_EQ(d.classDuto, TclassDuto::tcdNenhum);
  }
  {
    // A document without modal groups leaves them as a new model has them.
    const TInfCTeNorm n = norma("");
    EXPECT_EQ(n, TInfCTeNorm());
  }
  {
    // The simplified CT-e reads road, air and water only.
    const TCTe s = LerComTCTeR(Doc("", "<infModal><rodo><RNTRC>87654321</RNTRC></rodo><ferrov><fluxo>F</fluxo></ferrov>"
                                       "</infModal>",
                                   "4.00", "57", "5"));
    EXPECT_EQ(s.infModal.rodo.RNTRC, "87654321");
    // The rail group is in the text with a value, so an untouched TFerrov proves that it was
    // passed over.
    EXPECT_EQ(s.infCTeNorm.ferrov, TFerrov());
  }
}

// Uses a single reader and model for many texts, the one place where leftovers of an earlier read
// could show.
TEST(CTeRTest, EveryReadStartsFromAnEmptyModel) {
  TCTe c;
  TCTeR leitor(&c);
  leitor.Leitor.Arquivo = FixtureCTe("cte_v400.xml");
  leitor.LerXml();
  // The second read of the same text would double each list if the model were not emptied first:
  // four observations in place of the two expected below.
  leitor.LerXml();
  EXPECT_EQ(Juntar(Diferencas(c, LerComTCTeR(FixtureCTe("cte_v400.xml")))), "");
  EXPECT_EQ(c.Compl.ObsCont.Count(), 2);
  EXPECT_EQ(c.autXML.Count(), 2);
  EXPECT_FALSE(c.signature.DigestValue.empty() && c.infCTeSupl.qrCodCTe.empty());

  leitor.Leitor.Arquivo = FixtureCTe("gtve_v400.xml");
  leitor.LerXml();
  // After a full CT-e, the GTV-e must leave no trace of it in groups that its own sequence does
  // not read.
  EXPECT_EQ(c.infCTeNorm, TInfCTeNorm());
  EXPECT_EQ(c.vPrest, TVPrest());
  EXPECT_EQ(c.detGTV.infEspecie.Count(), 2);
  EXPECT_FALSE(c.signature.URI.empty());

  // Nor signature nor protocol of an earlier document stays.
  leitor.Leitor.Arquivo = FixtureCTe("cte_v400.xml");
  // Fills signature, supplement and access list again first, so that the almost empty document
  // read next has something to clear.
  leitor.LerXml();
  leitor.Leitor.Arquivo = Doc("", "");
  leitor.LerXml();
  EXPECT_EQ(c.signature.URI, "");
  EXPECT_EQ(c.signature.DigestValue, "");
  EXPECT_EQ(c.infCTeSupl.qrCodCTe, "");
  EXPECT_EQ(c.autXML.Count(), 0);

  // A failure leaves what was read before it.
  leitor.Leitor.Arquivo = Doc("<dhEmi>2024-13-45T10:00:00</dhEmi>", "");
  EXPECT_THROW(leitor.LerXml(), EConvertError);
  // Month 13 fails inside ide, after the Id was read, so the Id is already the new one. The model
  // was emptied before, hence no species of cash is left from the GTV-e.
  EXPECT_EQ(c.infCTe.Id, std::string("CTe") + kChave);
  EXPECT_EQ(c.detGTV.infEspecie.Count(), 0);
  // An empty, a missing and a non-numeric cCT all end the read, unlike an unknown code, which only
  // gives an alert.
  for (const char* cct : {"<cCT/>", "", "<cCT>1A</cCT>"}) {
    SCOPED_TRACE(cct);
    leitor.Leitor.Arquivo = Trocar(Doc("", ""), "<cCT>00000012</cCT>", cct);
    EXPECT_THROW(leitor.LerXml(), EConvertError);
  }

  // A null model is accepted when the reader is made and refused only at LerXml, which is why just
  // that call stands inside the check.
  TCTeR semModelo(nullptr);
  semModelo.Leitor.Arquivo = FixtureCTe("cte_v400.xml");
  EXPECT_EQ(Mensagem<EZUReException>([&] { semModelo.LerXml(); }),
            "Destino não informado, informe a classe [TCTe] de destino.");
}

}  // namespace
}  // namespace tarvo::cte::teste
