/*
 * Checks the infCTeNorm part of the XML that the CT-e writer makes. A test takes a filled model
 * from Documento(), changes some fields, passes it to Escrever and compares the returned Xml or
 * Alertas with literal text. Many of the searched pieces join the end of one group to the start of
 * the next, so they also fix the order of the groups and show that nothing stands between them.
 * Values that are expected without being set in the test, such as a vCarga of 5000.00, come from
 * Documento().
 */
#include <gtest/gtest.h>

#include <string>

#include "cte/model/CTeXmlWriter.h"
#include "cte/model/CTeXmlWriterTestSupport.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::cte::teste;
using tarvo::teste::Elemento;
using tarvo::teste::M;

TEST(CTeXmlWriterNormalTest, OnlyNormalAndSubstituteCTeHaveTheNormalContent) {
  struct Caso {
    TcteTipoCTe tipo;
    bool escreve;
  };
  for (Caso caso : {Caso{TcteTipoCTe::tcNormal, true}, Caso{TcteTipoCTe::tcSubstituto, true},
                    Caso{TcteTipoCTe::tcComplemento, false}, Caso{TcteTipoCTe::tcAnulacao, false}}) {
    SCOPED_TRACE(static_cast<int>(caso.tipo));
    TCTe c = Documento();
    c.ide.tpCTe = caso.tipo;
    // The text starts at the end of imp, so the group must follow the taxes directly. For a
    // complement or an annulment it must be missing, although the model is filled in the same way.
    EXPECT_EQ(Contem(Escrever(c).Xml, "</imp><infCTeNorm><infCarga>"), caso.escreve);
  }
}

TEST(CTeXmlWriterNormalTest, CargoAndDocumentsGolden) {
  TCTe c = Documento();
  TInfCarga& carga = c.infCTeNorm.infCarga;
  carga.xOutCat = "FRAGIL";
  auto* q = carga.infQ.New();
  q->cUnid = TUnidMed::uKG;
  q->tpMed = "PESO BRUTO";
  q->qCarga = M("1500.5");
  carga.vCargaAverb = M("4000");
  auto* nfe = c.infCTeNorm.infDoc.infNFe.New();
  nfe->chave = "3524 0311 2223 3300 0181 5500 1000 0012 3411 2345 6781";
  nfe->dPrev = EncodeDate(2024, 3, 8);
  auto* transp = nfe->infUnidTransp.New();
  transp->tpUnidTransp = TUnidTransp::utRodoReboque;
  transp->idUnidTransp = "ABC1D23";
  transp->lacUnidTransp.New()->nLacre = "L1";
  // Written with three decimals in layout 4.00, as 1.500, and with two in 3.00, as 1.50; the copy
  // at the end of the test checks the latter.
  transp->qtdRat = 1.5;
  // Added after the NF-e but expected before it: the writer sets the order, not the calls made
  // here. Fields left alone still appear, mod as 01 and the tax values as 0.00.
  auto* nf = c.infCTeNorm.infDoc.infNF.New();
  nf->serie = "1";
  // The point is dropped and the leading zeros stay, so 00.123 becomes 00123.
  nf->nDoc = "00.123";
  nf->dEmi = EncodeDate(2024, 3, 1);
  nf->vNF = M("100");
  nf->nCFOP = 5102;
  TEscrito r = Escrever(c);
  EXPECT_EQ(Elemento(r.Xml, "infCTeNorm"),
            "<infCTeNorm><infCarga><vCarga>5000.00</vCarga><proPred>MOVEIS</proPred><xOutCat>FRAGIL</xOutCat><infQ>"
            "<cUnid>01</cUnid><tpMed>PESO BRUTO</tpMed><qCarga>1500.5000</qCarga></infQ><vCargaAverb>4000.00"
            "</vCargaAverb></infCarga><infDoc><infNF><mod>01</mod><serie>1</serie><nDoc>00123</nDoc><dEmi>2024-03-01"
            "</dEmi><vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>0.00</vProd><vNF>"
            "100.00</vNF><nCFOP>5102</nCFOP></infNF><infNFe><chave>" + kChaveNFe + "</chave><dPrev>2024-03-08"
            "</dPrev><infUnidTransp><tpUnidTransp>2</tpUnidTransp><idUnidTransp>ABC1D23</idUnidTransp>"
            "<lacUnidTransp><nLacre>L1</nLacre></lacUnidTransp><qtdRat>1.500</qtdRat></infUnidTransp></infNFe>"
            "</infDoc><infModal versaoModal=\"4.00\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal></infCTeNorm>");
  EXPECT_EQ(r.Alertas, "");

  TCTe v3 = c;
  v3.infCTe.versao = 3.00;
  EXPECT_TRUE(Contem(Escrever(v3).Xml, "<qtdRat>1.50</qtdRat>"));
}

TEST(CTeXmlWriterNormalTest, DocumentsLeftOutByServiceAndKeysChecked) {
  TCTe c = Documento();
  EXPECT_FALSE(Contem(Escrever(c).Xml, "<infDoc>"));
  EXPECT_FALSE(Contem(Escrever(c).Xml, "<docAnt>"));
  c.infCTeNorm.infDoc.infNFe.New()->chave = "";
  // Keeps the first 43 characters and replaces the check digit. Both this key and the empty one
  // are still written; the alerts report them but do not stop the output.
  c.infCTeNorm.infDoc.infNFe.New()->chave = kChaveNFe.substr(0, 43) + "2";
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(r.Xml, "<infDoc><infNFe><chave></chave></infNFe><infNFe><chave>"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#298/chave(Chave de acesso das NF-e referenciadas) - Nenhum valor informado."));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#298/chave(Chave de acesso das NF-e referenciadas) - Conteúdo inválido."));
  // The two NF-e added above are still in the model, so it is the service type alone that drops
  // infDoc.
  for (TcteTipoServico s : {TcteTipoServico::tsMultimodal, TcteTipoServico::tsIntermediario}) {
    c.ide.tpServ = s;
    EXPECT_FALSE(Contem(Escrever(c).Xml, "<infDoc>"));
  }
  c = Documento();
  // One more than the 990 allowed, the smallest count that must give the alert.
  for (int i = 0; i < 991; ++i) c.infCTeNorm.infDoc.infNF.New()->nDoc = "1";
  EXPECT_TRUE(Contem(Escrever(c).Alertas, "ID:#262/infNF(Informações da Nota Fiscal) - Número de ocorrências maior "
                                          "que o máximo permitido - Máximo 990."));
}

TEST(CTeXmlWriterNormalTest, PreviousDocuments) {
  TCTe c = Documento();
  auto* emi = c.infCTeNorm.docAnt.emiDocAnt.New();
  emi->CNPJCPF = kCNPJTerceiro;
  emi->IE = "ISENTO";
  emi->UF = "SP";
  emi->xNome = "TRANSPORTADORA ANTERIOR";
  // Three entries against a maximum of two, which gives the alert at the end.
  for (int i = 0; i < 3; ++i) {
    auto* id = emi->idDocAnt.New();
    auto* ele = id->idDocAntEle.New();
    ele->chCTe = "35240311222333000181570010000012341123456789";
    // Set beside chCTe to show that only one of them is written: in this 4.00 document the
    // expected idDocAntEle closes right after chCTe.
    ele->chave = "CHAVE DE 2.00";
  }
  // Goes into the first entry only, which then holds both kinds; the paper one is expected first
  // although the electronic one was added earlier.
  auto* pap = emi->idDocAnt.Items(0)->idDocAntPap.New();
  pap->tpDoc = TcteTipoDocumentoAnterior::daCTRC;
  pap->serie = "1";
  pap->nDoc = "77";
  pap->dEmi = EncodeDate(2024, 2, 1);
  TEscrito r = Escrever(c);
  EXPECT_TRUE(Contem(r.Xml, "</infCarga><docAnt><emiDocAnt><CNPJ>34028316000103</CNPJ><IE>ISENTO</IE><UF>SP</UF>"
                            "<xNome>TRANSPORTADORA ANTERIOR</xNome><idDocAnt><idDocAntPap><tpDoc>00</tpDoc><serie>1"
                            "</serie><nDoc>77</nDoc><dEmi>2024-02-01</dEmi></idDocAntPap><idDocAntEle><chCTe>"
                            "35240311222333000181570010000012341123456789</chCTe></idDocAntEle></idDocAnt>"));
  EXPECT_TRUE(Contem(r.Alertas, "ID:#351/idDocAnt(Documentos de transporte anterior) - Número de ocorrências maior "
                                "que o máximo permitido - Máximo 02."));
}

TEST(CTeXmlWriterNormalTest, InsuranceVehiclesAndGlobalRemark) {
  TCTe v2 = Documento(TModeloCTe::moCTe, 2.00);
  auto* seg = v2.infCTeNorm.seg.New();
  seg->respSeg = TcteRspSeg::rsEmitenteCTe;
  seg->nAver = "AV1";
  seg->vCarga = M("10");
  EXPECT_TRUE(Contem(Escrever(v2).Xml, "</infCarga><seg><respSeg>4</respSeg><nAver>AV1</nAver><vCarga>10.00</vCarga>"
                                       "</seg><infModal versaoModal=\"2.00\"><rodo>"));
  TCTe c = Documento();
  // The same insurance data that was written for 2.00 must give no seg in a 4.00 CT-e.
  c.infCTeNorm.seg = v2.infCTeNorm.seg;
  // Spaces alone count as no remark. The group would stand right after veicNovos, where the text
  // below expects infCTeNorm to close.
  c.infCTeNorm.infGlobalizado.xObs = "   ";
  auto* v = c.infCTeNorm.veicNovos.New();
  v->chassi = "9BWZZZ377VT004251";
  v->cCor = "1";
  v->xCor = "BRANCO";
  v->cMod = "123";
  v->vUnit = M("50000");
  v->vFrete = M("800");
  std::string xml = Escrever(c).Xml;
  EXPECT_FALSE(Contem(xml, "<seg>"));
  EXPECT_FALSE(Contem(xml, "infGlobalizado"));
  EXPECT_TRUE(Contem(xml, "<veicNovos><chassi>9BWZZZ377VT004251</chassi><cCor>1</cCor><xCor>BRANCO</xCor><cMod>123"
                          "</cMod><vUnit>50000.00</vUnit><vFrete>800.00</vFrete></veicNovos></infCTeNorm>"));
  c.infCTeNorm.infGlobalizado.xObs = "CONFORME PROCEDIMENTO GLOBALIZADO";
  c.infCTeNorm.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = "35240311222333000181570010000012341123456789";
  EXPECT_TRUE(Contem(Escrever(c).Xml, "</veicNovos><infGlobalizado><xObs>CONFORME PROCEDIMENTO GLOBALIZADO</xObs>"
                                      "</infGlobalizado><infServVinc><infCTeMultimodal><chCTeMultimodal>"));
}

TEST(CTeXmlWriterNormalTest, GroupsOfTheCTeOS) {
  TCTe c = Documento(TModeloCTe::moCTeOS);
  auto* seg = c.infCTeNorm.seg.New();
  seg->respSeg = TcteRspSeg::rsEmitenteCTe;
  // Not expected in the output: for this model seg closes right after respSeg, whereas the 2.00
  // CT-e also writes nAver.
  seg->nAver = "AV1";
  auto* ref = c.infCTeNorm.infDocRef.New();
  ref->nDoc = "12";
  ref->dEmi = EncodeDate(2024, 2, 1);
  c.infCTeNorm.infDocRef.New()->chBPe = "35240311222333000181630010000012341123456787";
  EXPECT_TRUE(Contem(Escrever(c).Xml, "</imp><infCTeNorm><infServico><xDescServ>FRETAMENTO</xDescServ></infServico>"
                                      "<infDocRef><nDoc>12</nDoc><dEmi>2024-02-01</dEmi></infDocRef><infDocRef><chBPe>"
                                      "35240311222333000181630010000012341123456787</chBPe></infDocRef><seg><respSeg>4"
                                      "</respSeg></seg><infModal versaoModal=\"4.00\"><rodoOS><TAF>123456789012</TAF></rodoOS>"
                                      "</infModal></infCTeNorm>"));

  // From here on the expected text runs from seg through refCTeCanc and infGTVe to the end of
  // infCTeNorm, so no infModal is written for this service.
  c.ide.tpServ = TcteTipoServico::tsTranspValores;
  c.infCTeNorm.infServico.qCarga = M("2");
  c.infCTeNorm.refCTeCanc = "35240311222333000181670010000012341123456781";
  auto* gtve = c.infCTeNorm.infGTVe.New();
  gtve->chCTe = "35240311222333000181640010000012341123456780";
  // Of the three components only the last is expected. This one has a type and no value, the next
  // a value of zero and no type, and both must vanish without leaving an empty Comp.
  auto* comp = gtve->Comp.New();
  comp->tpComp = TtpComp::tcCustodia;
  gtve->Comp.New()->vComp = M("0");
  comp = gtve->Comp.New();
  comp->tpComp = TtpComp::tcOutros;
  comp->vComp = M("5");
  comp->xComp = "ESCOLTA";
  std::string xml = Escrever(c).Xml;
  EXPECT_TRUE(Contem(xml, "<infServico><xDescServ>FRETAMENTO</xDescServ><infQ><qCarga>2.0000</qCarga></infQ>"));
  EXPECT_TRUE(Contem(xml, "</seg><refCTeCanc>35240311222333000181670010000012341123456781</refCTeCanc><infGTVe><chCTe>"
                          "35240311222333000181640010000012341123456780</chCTe><Comp><tpComp>6</tpComp><vComp>5.00"
                          "</vComp><xComp>ESCOLTA</xComp></Comp></infGTVe></infCTeNorm>"));
}
