/*
 * Feeds hand-built XML to TRetEventoCTe and checks what LerXml leaves in its fields. Three shapes
 * of document are covered: an authority's answer with one or more results, a bare event, and a
 * processed event that wraps the event and its answer together. The text goes into XmlRetorno
 * before LerXml is called; results then gather in retEvento, the event goes to InfEvento and its
 * signature to signature. Input that cannot be read is expected to give false and not an
 * exception, and fields filled before the failure keep their values.
 */
#include "cte/services/RetEventoCTe.h"

#include <gtest/gtest.h>

#include "cte/services/CTeServicesTestSupport.h"
#include "dfe/base/DateTime.h"

namespace tarvo::cte::teste {
namespace {

// Builds one result of an answer. Id, protocol, key and time are the same in every result, so two
// results in one answer can be told apart only by the four parameters.
std::string Resultado(const std::string& cStat, const std::string& motivo, const std::string& tpAmb,
                      const std::string& nSeq) {
  return std::string("<infEvento Id=\"ID135250000000001\"><tpAmb>") + tpAmb +
         "</tpAmb><verAplic>SP-CTe-1</verAplic><cOrgao>35</cOrgao><cStat>" + cStat + "</cStat><xMotivo>" + motivo +
         "</xMotivo><chCTe>" + kChaveCertificado +
         "</chCTe><tpEvento>110110</tpEvento><xEvento>Carta de Correcao</xEvento><nSeqEvento>" + nSeq +
         "</nSeqEvento><dhRegEvento>2025-09-07T10:11:12-03:00</dhRegEvento><nProt>135250000000001</nProt>"
         "</infEvento>";
}

// Builds a signed correction letter with p before each element name. The prefix must bring its own
// colon, as in "cte:", and the caller must declare its namespace. Signature never takes the prefix
// because it declares a default namespace of its own. Only the second of the three corrections has
// nroItemAlterado, which lets a test see that the optional field is tied to the right item.
std::string CartaDeCorrecao(const std::string& p = "") {
  return "<" + p + "eventoCTe versao=\"4.00\"><" + p + "infEvento Id=\"ID1101103525090615725000011657001000000123100000123001\">"
         "<" + p + "cOrgao>35</" + p + "cOrgao><" + p + "tpAmb>2</" + p + "tpAmb><" + p + "CNPJ>06157250000116</" + p +
         "CNPJ><" + p + "chCTe>" + kChaveCertificado + "</" + p + "chCTe><" + p + "dhEvento>2025-09-07T09:08:07-03:00</" + p +
         "dhEvento><" + p + "tpEvento>110110</" + p + "tpEvento><" + p + "nSeqEvento>2</" + p + "nSeqEvento><" + p +
         "detEvento versaoEvento=\"4.00\"><" + p + "evCCeCTe><" + p + "descEvento>Carta de Correcao</" + p +
         "descEvento>"
         "<" + p + "infCorrecao><" + p + "grupoAlterado>ide</" + p + "grupoAlterado><" + p + "campoAlterado>cfop</" + p +
         "campoAlterado><" + p + "valorAlterado>6353</" + p + "valorAlterado></" + p + "infCorrecao>"
         "<" + p + "infCorrecao><" + p + "grupoAlterado>compl</" + p + "grupoAlterado><" + p + "campoAlterado>xObs</" +
         p + "campoAlterado><" + p + "valorAlterado>a</" + p + "valorAlterado><" + p + "nroItemAlterado>3</" + p +
         "nroItemAlterado></" + p + "infCorrecao>"
         "<" + p + "infCorrecao><" + p + "grupoAlterado>rem</" + p + "grupoAlterado><" + p + "campoAlterado>xNome</" +
         p + "campoAlterado><" + p + "valorAlterado>b</" + p + "valorAlterado></" + p + "infCorrecao>"
         "<" + p + "xCondUso>texto da carta</" + p + "xCondUso></" + p + "evCCeCTe></" + p + "detEvento></" + p +
         "infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#ID1\">"
         "<DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo><SignatureValue>c2lnbg==</SignatureValue>"
         "</Signature></" + p + "eventoCTe>";
}

TEST(RetEventoCTeTest, UmaRespostaComDoisResultadosDaDoisItensEOsDadosDoUltimoEmQualquerFuso) {
  TRetEventoCTe r;
  // The two results differ in status, environment and sequence, so each value checked below shows
  // which of them it came from.
  r.XmlRetorno = "<retEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
                 Resultado("135", "Evento registrado e vinculado a CT-e", "1", "1") +
                 Resultado("573", "Rejeicao: Duplicidade de evento", "2", "2") + "</retEventoCTe>";
  ASSERT_TRUE(r.LerXml());
  ASSERT_EQ(r.retEvento.Count(), 2);
  // The root has versao="4.00", yet it is not copied here; the tests of a processed event are the
  // ones that expect versao to be filled.
  EXPECT_TRUE(r.versao.empty());
  // The fields of the answer as a whole hold the last result, 573 in homologation, while the first
  // result keeps its own 135 in its item. With several results, the outcome of each event has to
  // be read from retEvento.
  EXPECT_EQ(r.cStat, 573);
  EXPECT_EQ(r.xMotivo, "Rejeicao: Duplicidade de evento");
  EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);

  const TRetInfEvento& a = r.retEvento.Items(0)->RetInfEvento;
  EXPECT_EQ(a.cStat, 135);
  EXPECT_EQ(a.Id, "ID135250000000001");
  EXPECT_EQ(a.chCTe, kChaveCertificado);
  EXPECT_EQ(a.tpEvento, TZUReTipoEvento::teCCe);
  EXPECT_EQ(a.nSeqEvento, 1);
  EXPECT_EQ(a.nProt, "135250000000001");
  EXPECT_EQ(a.cOrgao, 35);
  // The hour stays 10:11:12 as written with -03:00, not converted to the time zone of the machine
  // that runs the test.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", a.dhRegEvento), "2025-09-07 10:11:12");
  // The result's own element, not the whole answer.
  EXPECT_EQ(a.XML.rfind("<infEvento", 0), 0u) << a.XML;
  EXPECT_EQ(a.XML.find("retEventoCTe"), std::string::npos) << a.XML;
  EXPECT_NE(a.XML.find("<cStat>135</cStat>"), std::string::npos);
}

TEST(RetEventoCTeTest, UmEventoProcessadoDaOEventoAAssinaturaEOResultado) {
  for (const std::string prefixo : {"", "cte:"}) {
    SCOPED_TRACE(prefixo);
    std::string evento = CartaDeCorrecao(prefixo);
    // The first space of the text comes right after the root's name, so the declaration becomes an
    // attribute of eventoCTe. Without it the prefix "cte:" would be unbound. The event with no
    // prefix needs nothing, as it inherits the default namespace of procEventoCTe.
    if (!prefixo.empty())
      evento.insert(evento.find(' '), " xmlns:cte=\"http://www.portalfiscal.inf.br/cte\"");
    TRetEventoCTe r;
    r.XmlRetorno = "<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" + evento +
                   "<retEventoCTe versao=\"4.00\">" + Resultado("135", "Evento registrado", "2", "2") +
                   "</retEventoCTe></procEventoCTe>";
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, "4.00");
    const TInfEvento& e = r.InfEvento;
    EXPECT_EQ(e.Id, "ID1101103525090615725000011657001000000123100000123001");
    EXPECT_EQ(e.tpAmb, TZUReTipoAmbiente::taHomologacao);
    EXPECT_EQ(e.cOrgao(), 35);
    EXPECT_EQ(e.CNPJ, "06157250000116");
    EXPECT_EQ(e.chCTe, kChaveCertificado);
    EXPECT_EQ(e.tpEvento, TZUReTipoEvento::teCCe);
    // The Id ends in 01 while nSeqEvento says 2, so this value shows that the sequence is read
    // from its element and not cut from the Id.
    EXPECT_EQ(e.nSeqEvento, 2);
    EXPECT_EQ(e.versaoEvento, "4.00");
    EXPECT_EQ(e.detEvento.descEvento, "Carta de Correcao");
    ASSERT_EQ(e.detEvento.infCorrecao.Count(), 3);
    EXPECT_EQ(e.detEvento.infCorrecao.Items(0)->valorAlterado, "6353");
    EXPECT_EQ(e.detEvento.infCorrecao.Items(1)->nroItemAlterado, 3);
    EXPECT_EQ(e.detEvento.infCorrecao.Items(2)->campoAlterado, "xNome");
    // The letter carries "texto da carta" in xCondUso, but that text is not taken into the detail.
    EXPECT_TRUE(e.detEvento.xCondUso().empty());
    EXPECT_EQ(r.signature.DigestValue, "ZGlnZXN0");
    EXPECT_EQ(r.signature.SignatureValue, "c2lnbg==");
    ASSERT_EQ(r.retEvento.Count(), 1);
    EXPECT_EQ(r.cStat, 135);
  }
}

TEST(RetEventoCTeTest, OsGruposDeDetalheDeCadaTipo) {
  // Opens eventoCTe and infEvento without closing them: each block below adds its type and detail
  // group and must close both.
  const std::string cab = std::string("<eventoCTe><infEvento Id=\"x\"><chCTe>") + kChaveCertificado + "</chCTe>";
  {
    TRetEventoCTe r;
    r.XmlRetorno = cab +
                   "<tpEvento>110111</tpEvento><detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento"
                   "</descEvento><nProt>135250000000009</nProt><xJust>Erro de digitacao no valor</xJust></evCancCTe>"
                   "</detEvento></infEvento></eventoCTe>";
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.InfEvento.detEvento.nProt, "135250000000009");
    EXPECT_EQ(r.InfEvento.detEvento.xJust, "Erro de digitacao no valor");
  }
  {
    // The EPEC's taker lies inside toma4: it is not read into the detail.
    TRetEventoCTe r;
    r.XmlRetorno = cab +
                   "<tpEvento>110113</tpEvento><detEvento versaoEvento=\"4.00\"><evEPECCTe><xJust>Sem comunicacao"
                   "</xJust><vICMS>12.34</vICMS><vTPrest>100.00</vTPrest><vCarga>999.99</vCarga><toma4><toma>3</toma>"
                   "<UF>MG</UF><CNPJ>11222333000181</CNPJ><IE>123</IE></toma4><modal>02</modal><UFIni>SP</UFIni>"
                   "<UFFim>RJ</UFFim><tpCTe>0</tpCTe><dhEmi>2025-09-07T08:00:00-03:00</dhEmi></evEPECCTe></detEvento>"
                   "</infEvento></eventoCTe>";
    ASSERT_TRUE(r.LerXml());
    const TDetEvento& d = r.InfEvento.detEvento;
    // Currency keeps four decimals as a whole number of ten-thousandths, so 12.34 is 123400 in raw
    // form. Comparing raw values avoids any rounding of a floating-point literal.
    EXPECT_EQ(d.vICMS, Currency::FromRaw(123400));
    EXPECT_EQ(d.vTPrest, Currency::FromRaw(1000000));
    EXPECT_EQ(d.vCarga, Currency::FromRaw(9999900));
    EXPECT_EQ(d.modal, TModal::mdAereo);
    EXPECT_EQ(d.UFIni, "SP");
    // The 3 inside toma4 does not reach this field, nor do the UF, CNPJ and IE beside it, whereas
    // UFIni, which lies directly in the group, is read.
    EXPECT_EQ(d.toma, TcteTomador::tmRemetente);
    EXPECT_TRUE(d.UF.empty());
    EXPECT_TRUE(d.CNPJCPF.empty());
    EXPECT_TRUE(d.IE.empty());
  }
  {
    TRetEventoCTe r;
    r.XmlRetorno = cab +
                   "<tpEvento>110170</tpEvento><detEvento versaoEvento=\"4.00\"><evGTV><descEvento>Informacoes da GTV"
                   "</descEvento><infGTV><nDoc>12</nDoc><id>A1</id><serie>1</serie><dEmi>2025-09-01</dEmi><nDV>7</nDV>"
                   "<qCarga>1.2345</qCarga><infEspecie><tpEspecie>2</tpEspecie><vEspecie>50.10</vEspecie></infEspecie>"
                   "<infEspecie><tpEspecie>1</tpEspecie><vEspecie>1.00</vEspecie></infEspecie><rem><CPF>90483926086"
                   "</CPF><UF>SP</UF><xNome>Rem</xNome></rem><dest><CNPJ>11222333000181</CNPJ></dest><placa>ABC1D23"
                   "</placa></infGTV></evGTV></detEvento></infEvento></eventoCTe>";
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.InfEvento.detEvento.infGTV.Count(), 1);
    const TInfGTVCollectionItem& g = *r.InfEvento.detEvento.infGTV.Items(0);
    EXPECT_EQ(g.nDoc, "12");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", g.dEmi), "2025-09-01");
    EXPECT_EQ(g.nDV, 7);
    // 1.2345 uses all four decimals of Currency, so a reader that rounded to cents would fail
    // here.
    EXPECT_EQ(g.qCarga, Currency::FromRaw(12345));
    ASSERT_EQ(g.infEspecie.Count(), 2);
    EXPECT_EQ(g.infEspecie.Items(0)->tpEspecie, TEspecie::teCheque);
    EXPECT_EQ(g.infEspecie.Items(0)->vEspecie, Currency::FromRaw(501000));
    // CPF and CNPJ share one field: the sender gives a CPF and the recipient a CNPJ, and both
    // arrive in CNPJCPF.
    EXPECT_EQ(g.rem.CNPJCPF, "90483926086");
    EXPECT_EQ(g.rem.xNome, "Rem");
    EXPECT_EQ(g.dest.CNPJCPF, "11222333000181");
    EXPECT_EQ(g.placa, "ABC1D23");
  }
  {
    TRetEventoCTe r;
    r.XmlRetorno = cab +
                   "<tpEvento>110190</tpEvento><detEvento versaoEvento=\"4.00\"><evIECTe><nProt>1</nProt>"
                   "<dhTentativaEntrega>2025-09-07T15:00:00-03:00</dhTentativaEntrega><nTentativa>2</nTentativa>"
                   "<tpMotivo>4</tpMotivo><xJustMotivo>Portao fechado</xJustMotivo><latitude>-23.550520</latitude>"
                   "<longitude>-46.633308</longitude><hashTentativaEntrega>aGFzaA==</hashTentativaEntrega>"
                   "<infEntrega><chNFe>1</chNFe></infEntrega><infEntrega><chNFe>2</chNFe></infEntrega><xObs>obs"
                   "</xObs></evIECTe></detEvento></infEvento></eventoCTe>";
    ASSERT_TRUE(r.LerXml());
    const TDetEvento& d = r.InfEvento.detEvento;
    EXPECT_EQ(d.nTentativa, 2);
    EXPECT_EQ(d.tpMotivo, TtpMotivo::tmOutro);
    EXPECT_EQ(d.xJustMotivo, "Portao fechado");
    // The coordinates are doubles, as their six decimals would not fit in the four of Currency.
    EXPECT_DOUBLE_EQ(d.latitude, -23.55052);
    EXPECT_DOUBLE_EQ(d.longitude, -46.633308);
    EXPECT_EQ(FormatDateTime("hh:nn", d.dhTentativaEntrega), "15:00");
    ASSERT_EQ(d.infEntrega.Count(), 2);
    EXPECT_EQ(d.infEntrega.Items(1)->chNFe, "2");
    EXPECT_EQ(d.xOBS, "obs");
  }
  {
    // A type without a group of its own leaves the detail empty but keeps the version.
    TRetEventoCTe r;
    r.XmlRetorno = cab +
                   "<tpEvento>310611</tpEvento><detEvento versaoEvento=\"4.00\"><evCTeCanceladoMDFe><nProt>9</nProt>"
                   "</evCTeCanceladoMDFe></detEvento></infEvento></eventoCTe>";
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.InfEvento.tpEvento, TZUReTipoEvento::teMDFeCancelado2);
    EXPECT_EQ(r.InfEvento.versaoEvento, "4.00");
    // The XML does have an nProt of 9, so an empty value shows that the group was passed over and
    // not that it had nothing to give.
    EXPECT_TRUE(r.InfEvento.detEvento.nProt.empty());
  }
}

// A forged infEvento put before the signed one, or the signed one moved away from its place,
// is refused before any field is read.
TEST(RetEventoCTeTest, UmEventoForjadoERecusadoAntesDaLeitura) {
  const std::string evento = CartaDeCorrecao("");
  // Position just after the root's opening tag. For "<eventoCTe versao="4.00">" the first '>' is
  // at 24, so the forged element goes in at 25, ahead of the signed one.
  const std::size_t corpo = evento.find('>') + 1;
  const std::string forjado = "<infEvento Id=\"IDFORJADO\"><tpAmb>1</tpAmb></infEvento>";
  std::string deslocado = evento;
  // 10 and 12 are the lengths of the opening text "<infEvento" and of the closing tag. Both
  // searches need the letter without a prefix. The signed element ends up inside extra, unchanged
  // but no longer a direct child of eventoCTe.
  deslocado.replace(deslocado.find("<infEvento"), 10, "<extra><infEvento");
  deslocado.replace(deslocado.find("</infEvento>"), 12, "</infEvento></extra>");
  const std::string casos[] = {evento.substr(0, corpo) + forjado + evento.substr(corpo), deslocado};
  for (const std::string& e : casos) {
    // The same refusal is expected whether the event is the root or lies inside procEventoCTe.
    for (const bool processado : {false, true}) {
      SCOPED_TRACE(e.substr(0, 120));
      TRetEventoCTe r;
      r.XmlRetorno = processado ? "<procEventoCTe versao=\"4.00\">" + e + "</procEventoCTe>" : e;
      EXPECT_FALSE(r.LerXml());
      // Neither the forged Id nor the signed one may show up, which tells a refusal before reading
      // from a failure halfway through.
      EXPECT_TRUE(r.InfEvento.Id.empty());
    }
  }
}

TEST(RetEventoCTeTest, OQueNaoSeLeRespondeFalsoSemExcecao) {
  static const struct {
    const char* nome;
    const char* xml;
    bool resultado;
  } kCasos[] = {
      {"vazio", "", false},
      {"nao XML", "isto nao e XML", false},
      {"quebrado", "<retEventoCTe><infEvento>", false},
      {"processado sem evento", "<procEventoCTe versao=\"4.00\"><retEventoCTe/></procEventoCTe>", false},
      {"outra raiz", "<consSitCTe/>", true},
  };
  // A false answer means the text is not XML or lacks a part it must have. A well-formed document
  // with another root, such as consSitCTe, gives true with no results, so true alone does not
  // prove that an event was read.
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nome);
    TRetEventoCTe r;
    r.XmlRetorno = c.xml;
    // Starts as true so that a call that threw before assigning could not pass for the expected
    // false.
    bool ok = true;
    EXPECT_NO_THROW(ok = r.LerXml());
    EXPECT_EQ(ok, c.resultado);
    EXPECT_EQ(r.retEvento.Count(), 0);
  }
  // What was read before the failure stays.
  TRetEventoCTe r;
  // The version comes from the root before the missing event is noticed, so it stays filled
  // although the call gives false. A filled field is therefore no sign of success; the result of
  // LerXml is.
  r.XmlRetorno = "<procEventoCTe versao=\"4.00\"></procEventoCTe>";
  EXPECT_FALSE(r.LerXml());
  EXPECT_EQ(r.versao, "4.00");
}

}  // namespace
}  // namespace tarvo::cte::teste
