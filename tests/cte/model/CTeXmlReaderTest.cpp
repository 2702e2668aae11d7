/*
 * Checks the reading of CT-e XML by turning a text into a TCTe model and comparing the model's
 * fields with the values the text carries. The texts come from the sample fixtures, from
 * CTeReduzido, or from a sample whose road group ComModal has swapped, and Trocar changes single
 * values in them. The first test validates samples against the schemas, so the field checks after
 * it rest on admissible documents. Later tests cover layout variants, reuse of one reader,
 * refusals, alerts and decimal places. Each test builds its own model and reader, but the fixtures
 * and the literal strings of CTeReduzido are shared, so a change there reaches several tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "cte/model/CTeTestSupport.h"
#include "cte/model/CTeXmlReader.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;
using namespace tarvo::cte;
using namespace tarvo::teste;
using tarvo::teste::SharedPath;
using tarvo::teste::Xmllint;

namespace {

// The 44 digits are the key's parts joined: 35, 2403, 11222333000181, 57, 001, 000001234, 1,
// 12345678 and 9. The first test that reads cte_v400.xml expects the same parts back from ide and
// emit: cUF 35, modelo 57, serie 1, nCT 1234, cCT 12345678 and cDV 9. The key, the fixture and
// those expectations have to change together.
constexpr const char* ChaveCTe = "35240311222333000181570010000012341123456789";

// A CT-e reduced to what the reader needs, for the cases the official layout does not allow
// (older groups, missing or malformed values). Extra goes into ide, Corpo after it.
std::string CTeReduzido(const std::string& Extra, const std::string& Corpo, const std::string& versao = "4.00",
                      const std::string& mod = "57", const std::string& tpCTe = "0") {
  // Extra and Corpo are pasted in as they are, so they must be well-formed XML with their special
  // characters already escaped. CFOP is written here because a document without it is refused.
  // Other tests replace the exact strings <CFOP>5353</CFOP>, <serie>1</serie>, the Id attribute
  // and </infCte>. If their spelling changes here, Trocar finds nothing and hands the text back
  // unaltered, and those tests no longer exercise their case.
  return "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"" + versao +
         "\" Id=\"CTe" + ChaveCTe + "\"><ide><CFOP>5353</CFOP><mod>" + mod + "</mod><serie>1</serie><tpCTe>" +
         tpCTe + "</tpCTe>" + Extra + "</ide>" + Corpo + "</infCte></CTe>";
}

// Puts another modal group in the place of the rodo element of the CT-e sample. The rest of the
// sample stays, including ide.modal, which still says road whatever group is put in. The sample
// must hold a rodo element: without one Elemento returns an empty string, which Trocar finds at
// position 0, and the new group would land in front of the document.
std::string ComModal(const std::string& modal) {
  return Trocar(FixtureCTe("cte_v400.xml"), Elemento(FixtureCTe("cte_v400.xml"), "rodo"), modal);
}

}  // namespace

// The samples are what the official layouts allow, modal groups included (the documents leave
// those to the modal schemas).
TEST(CTeXmlReaderTest, SamplesFollowTheOfficialSchemas) {
  struct Caso {
    const char* Arquivo;
    const char* Schema;
  };
  // Each modal file here has the modal group as its root, so it is validated whole against its own
  // schema. The road groups have no file of their own; they are cut out of the samples further
  // down.
  const Caso casos[] = {
      {"cte_v400.xml", "cte_v4.00.xsd"},          {"cteos_v400.xml", "cteOS_v4.00.xsd"},
      {"gtve_v400.xml", "GTVe_v4.00.xsd"},        {"ctesimp_v400.xml", "cteSimp_v4.00.xsd"},
      {"modal_aereo.xml", "cteModalAereo_v4.00.xsd"}, {"modal_aquav.xml", "cteModalAquaviario_v4.00.xsd"},
      {"modal_ferrov.xml", "cteModalFerroviario_v4.00.xsd"},
      {"modal_duto.xml", "cteModalDutoviario_v4.00.xsd"},
      {"modal_multimodal.xml", "cteMultiModal_v4.00.xsd"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    // A result of 0 means the text is valid, as with the exit status of xmllint itself. SchemaCTe
    // is called without its second argument, so the schemas are those of the layout with the
    // tax-reform groups.
    EXPECT_EQ(Xmllint(FixtureCTe(c.Arquivo), SchemaCTe(c.Schema)), 0);
  }
  // Inside a sample the road group inherits its namespace from the root element. Cut out on its
  // own it would have none, and a schema that declares its elements in the CT-e namespace would
  // not recognise it.
  const std::string ns = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
  struct Modal {
    const char* Arquivo;
    const char* Elemento;
    const char* Schema;
  };
  const Modal modais[] = {{"cte_v400.xml", "rodo", "cteModalRodoviario_v4.00.xsd"},
                          {"cteos_v400.xml", "rodoOS", "cteModalRodoviarioOS_v4.00.xsd"},
                          {"ctesimp_v400.xml", "rodo", "cteModalRodoviario_v4.00.xsd"}};
  for (const auto& m : modais) {
    SCOPED_TRACE(m.Arquivo);
    std::string e = Elemento(FixtureCTe(m.Arquivo), m.Elemento);
    // This has to stop the test and not just report, because inserting at position 5 or later into
    // an empty string throws std::out_of_range and would hide the real cause, an element missing
    // from the sample.
    ASSERT_FALSE(e.empty());
    // The position just after the element's name is 1 for the bracket plus the length of the name.
    // For rodo that is 5, which turns <rodo> into <rodo xmlns="...">. It also holds when the start
    // tag already has attributes, since they then follow the inserted one.
    e.insert(1 + std::string(m.Elemento).size(), ns);
    EXPECT_EQ(Xmllint(e, SchemaCTe(m.Schema)), 0);
  }
}

TEST(CTeXmlReaderTest, CTeIdentificationComplementAndParties) {
  const TCTe c = LerCTe(FixtureCTe("cte_v400.xml"));

  // Id keeps its CTe prefix, so it is 47 characters long and not the bare 44-digit key.
  EXPECT_EQ(c.infCTe.Id, std::string("CTe") + ChaveCTe);
  EXPECT_DOUBLE_EQ(c.infCTe.versao, 4.0);

  const TIde& i = c.ide;
  EXPECT_EQ(i.cUF, 35);
  EXPECT_EQ(i.cCT, 12345678);
  EXPECT_EQ(i.CFOP, 6353);
  EXPECT_EQ(i.natOp, "PRESTACAO DE SERVICO DE TRANSPORTE");
  EXPECT_EQ(i.modelo, 57);
  EXPECT_EQ(i.serie, 1);
  EXPECT_EQ(i.nCT, 1234);
  // Written with the offset of minus three hours; the clock time is kept as written.
  EXPECT_DOUBLE_EQ(i.dhEmi, EncodeDateTime(2024, 3, 5, 10, 20, 30));
  EXPECT_EQ(i.tpImp, TZUReTipoImpressao::tiRetrato);
  EXPECT_EQ(i.tpEmis, TZUReTipoEmissao::teNormal);
  EXPECT_EQ(i.cDV, 9);
  EXPECT_EQ(i.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(i.tpCTe, TcteTipoCTe::tcNormal);
  EXPECT_EQ(i.procEmi, TZUReProcessoEmissao::peAplicativoContribuinte);
  EXPECT_EQ(i.verProc, "Tarvo 1.0");
  EXPECT_EQ(i.indGlobalizado, TIndicador::tiSim);
  EXPECT_EQ(i.cMunEnv, 3550308);
  EXPECT_EQ(i.UFEnv, "SP");
  EXPECT_EQ(i.modal, TModal::mdRodoviario);
  EXPECT_EQ(i.tpServ, TcteTipoServico::tsNormal);
  EXPECT_EQ(i.cMunFim, 3304557);
  EXPECT_EQ(i.xMunFim, "RIO DE JANEIRO");
  EXPECT_EQ(i.UFFim, "RJ");
  EXPECT_EQ(i.retira, TcteRetira::rtNao);
  EXPECT_EQ(i.xDetRetira, "RETIRADA NO TERMINAL");
  EXPECT_EQ(i.indIEToma, TindIEDest::inContribuinte);
  EXPECT_DOUBLE_EQ(i.dhCont, EncodeDateTime(2024, 3, 5, 9, 0, 0));
  EXPECT_EQ(i.xJust, "FALHA DE COMUNICACAO COM A AUTORIZADORA");
  EXPECT_EQ(i.gCompraGov.tpEnteGov, TtpEnteGov::tcgEstados);
  EXPECT_DOUBLE_EQ(i.gCompraGov.pRedutor, 12.5);
  // The taker of toma4 decides toma03 too.
  EXPECT_EQ(i.toma4.toma, TcteTomador::tmOutros);
  EXPECT_EQ(i.toma03.Toma, TcteTomador::tmOutros);
  EXPECT_EQ(i.toma4.CNPJCPF, "33444555000190");
  EXPECT_EQ(i.toma4.xFant, "TOMADOR");
  EXPECT_EQ(i.toma4.email, "tomador@example.com");
  EXPECT_EQ(i.toma4.enderToma.xCpl, "SALA 2");
  // The CEP is held as a number, so its leading zero is not kept: 1001000 stands for 01001-000.
  // Code that prints it has to pad it to eight digits. The same goes for the 4578000 of the issuer
  // further down.
  EXPECT_EQ(i.toma4.enderToma.CEP, 1001000);
  EXPECT_EQ(i.toma4.enderToma.cPais, 1058);

  const TCompl& k = c.Compl;
  EXPECT_EQ(k.xCaracAd, "ENTREGA RAPIDA");
  EXPECT_EQ(k.xEmi, "JOSE DA SILVA");
  EXPECT_EQ(k.fluxo.xOrig, "GRU");
  // Counts that guard an index are checked with ASSERT, which ends the test on a mismatch. With
  // EXPECT the test would go on and index an item that may not exist, so keep the ASSERT when
  // adding checks on list items.
  ASSERT_EQ(k.fluxo.pass.Count(), 2);
  EXPECT_EQ(k.fluxo.pass[1]->xPass, "RESENDE");
  EXPECT_EQ(k.fluxo.xRota, "ROTA 1");
  // Both forms are kept: the group present names the form, whatever its code says.
  EXPECT_EQ(k.Entrega.TipoData, TcteTipoDataPeriodo::tdNaData);
  EXPECT_EQ(k.Entrega.comData.tpPer, TcteTipoDataPeriodo::tdAteData);
  EXPECT_DOUBLE_EQ(k.Entrega.comData.dProg, EncodeDate(2024, 3, 8));
  EXPECT_EQ(k.Entrega.TipoHora, TcteTipoHorarioIntervalo::thNoIntervalo);
  EXPECT_DOUBLE_EQ(k.Entrega.noInter.hIni, EncodeTime(8, 0, 0));
  EXPECT_DOUBLE_EQ(k.Entrega.noInter.hFim, EncodeTime(18, 30, 15));
  EXPECT_EQ(k.origCalc, "SAO PAULO");
  // A bare ampersand is not allowed in XML text, so it has to be escaped in the sample, and the
  // model must hold the decoded character. The same line covers letters outside ASCII, which have
  // to arrive with the same bytes as this source has.
  EXPECT_EQ(k.xObs, "CARGA FRAGIL & PERECIVEL - Não empilhar");
  ASSERT_EQ(k.ObsCont.Count(), 2);
  EXPECT_EQ(k.ObsCont[0]->xCampo, "Pedido");
  EXPECT_EQ(k.ObsCont[0]->xTexto, "4711");
  EXPECT_EQ(k.ObsCont[1]->xCampo, "Lote");
  ASSERT_EQ(k.ObsFisco.Count(), 1);
  EXPECT_EQ(k.ObsFisco[0]->xTexto, "REGIME ESPECIAL");

  EXPECT_EQ(c.emit.CNPJ, "11222333000181");
  EXPECT_EQ(c.emit.IEST, "999888777");
  EXPECT_EQ(c.emit.CRT, TCRT::crtRegimeNormal);
  EXPECT_EQ(c.emit.enderEmit.CEP, 4578000);
  EXPECT_EQ(c.emit.enderEmit.fone, "1140041234");
  EXPECT_EQ(c.rem.CNPJCPF, "44555666000172");
  EXPECT_EQ(c.rem.xFant, "REMETENTE");
  EXPECT_EQ(c.rem.enderReme.xMun, "CAMPINAS");
  EXPECT_EQ(c.rem.email, "rem@example.com");
  // CNPJCPF takes whichever of the two documents the party has. The sender above has a CNPJ of 14
  // digits and this party a CPF of 11, so the length tells them apart.
  EXPECT_EQ(c.exped.CNPJCPF, "12345678909");
  EXPECT_EQ(c.exped.enderExped.nro, "SN");
  // The state registration is text, not a number: ISENTO is an accepted value and must come
  // through unchanged. The street number SN above is text for the same reason.
  EXPECT_EQ(c.receb.IE, "ISENTO");
  EXPECT_EQ(c.receb.enderReceb.UF, "RJ");
  EXPECT_EQ(c.dest.ISUF, "123456789");
  EXPECT_EQ(c.dest.enderDest.xLgr, "AVENIDA BRASIL");
  // A CT-e has no taker group of its own.
  EXPECT_EQ(c.toma, TToma());

  EXPECT_EQ(c.autXML.Count(), 2);
  EXPECT_EQ(c.autXML[1]->CNPJCPF, "11144477735");
  EXPECT_EQ(c.infRespTec.CNPJ, "99000111000122");
  EXPECT_EQ(c.infRespTec.idCSRT, 1);
  EXPECT_EQ(c.infRespTec.hashCSRT, "aGFzaGNzcnQxMjM0NTY3ODkwMTI=");
  // A real CDATA section arrives without its markers.
  EXPECT_EQ(c.infCTeSupl.qrCodCTe,
            std::string("https://qrcode.example.gov.br/cte?chCTe=") + ChaveCTe + "&tpAmb=2");
}

TEST(CTeXmlReaderTest, CTeValuesAndTaxes) {
  const TCTe c = LerCTe(FixtureCTe("cte_v400.xml"));

  // Values compared through M are Currency and must match exactly. Those compared with
  // EXPECT_DOUBLE_EQ are double fields, such as vTotDFe and the amounts of IBSCBS. The macro has
  // to follow the type of the field, because doubles computed from decimal text may differ in the
  // last bits.
  EXPECT_EQ(c.vPrest.vTPrest, M("1500.25"));
  EXPECT_EQ(c.vPrest.vRec, M("1450"));
  ASSERT_EQ(c.vPrest.Comp.Count(), 2);
  EXPECT_EQ(c.vPrest.Comp[1]->xNome, "PEDAGIO");
  EXPECT_EQ(c.vPrest.Comp[1]->vComp, M("500.25"));

  const TImp& t = c.imp;
  // SituTrib says which ICMS group holds the data, and the CST inside that group repeats it. Code
  // that uses the model can branch on SituTrib and then read the one matching group, here ICMS00.
  EXPECT_EQ(t.ICMS.SituTrib, TCSTIcms::cst00);
  EXPECT_EQ(t.ICMS.ICMS00.CST, TCSTIcms::cst00);
  EXPECT_EQ(t.ICMS.ICMS00.vBC, M("1500.25"));
  EXPECT_EQ(t.ICMS.ICMS00.pICMS, M("12"));
  EXPECT_EQ(t.ICMS.ICMS00.vICMS, M("180.03"));
  // A default-built object stands for a group that was not in the document. Comparing whole groups
  // shows that nothing of ICMS00 was also put into ICMS20, without naming its fields one by one.
  EXPECT_EQ(t.ICMS.ICMS20, TCST20());
  EXPECT_EQ(t.vTotTrib, M("250.10"));
  EXPECT_EQ(t.infAdFisco, "ICMS RECOLHIDO NA ORIGEM");
  EXPECT_EQ(t.ICMSUFFim.pFCPUFFim, M("2"));
  EXPECT_EQ(t.ICMSUFFim.vICMSUFFim, M("90.02"));
  EXPECT_EQ(t.ICMSUFFim.vICMSUFIni, M("0"));
  EXPECT_DOUBLE_EQ(t.vTotDFe, 1515.75);

  const TIBSCBS& r = t.IBSCBS;
  EXPECT_EQ(r.CST, TCSTIBSCBS::cst000);
  EXPECT_EQ(r.cClassTrib, "000001");
  EXPECT_EQ(r.indDoacao, TIndicadorEx::tieSim);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.vBC, 1500.25);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSUF.pIBSUF, 0.1);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSUF.gDif.pDif, 5);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSUF.gDif.vDif, 0.08);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSUF.gDevTrib.vDevTrib, 0.01);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSUF.gRed.pAliqEfet, 0.09);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSUF.vIBSUF, 1.5);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSMun.pIBSMun, 0.05);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gIBSMun.vIBSMun, 0.75);
  // The state part and the municipal part both have a member of the type TgDif. The sample fills
  // the one of the state part with pDif 5 and vDif 0.08, and this shows that those values do not
  // end up in the municipal part too.
  EXPECT_EQ(r.gIBSCBS.gIBSMun.gDif, TgDif());
  EXPECT_DOUBLE_EQ(r.gIBSCBS.vIBS, 2.25);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gCBS.pCBS, 0.9);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gCBS.gRed.pRedAliq, 20);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gCBS.vCBS, 13.5);
  EXPECT_EQ(r.gIBSCBS.gTribRegular.CSTReg, TCSTIBSCBS::cst200);
  EXPECT_EQ(r.gIBSCBS.gTribRegular.cClassTribReg, "200001");
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gTribRegular.vTribRegIBSMun, 0.45);
  EXPECT_DOUBLE_EQ(r.gIBSCBS.gTribRegular.vTribRegCBS, 7.5);
  EXPECT_EQ(r.gIBSCBS.gTribCompraGov, TgTribCompraGov());
  EXPECT_DOUBLE_EQ(r.gEstornoCred.vIBSEstCred, 0.1);
  EXPECT_DOUBLE_EQ(r.gEstornoCred.vCBSEstCred, 0.2);
}

TEST(CTeXmlReaderTest, CTeNormalData) {
  const TCTe c = LerCTe(FixtureCTe("cte_v400.xml"));
  const TInfCTeNorm& n = c.infCTeNorm;

  EXPECT_EQ(n.infCarga.vCarga, M("25000.50"));
  EXPECT_EQ(n.infCarga.proPred, "ELETRONICOS");
  EXPECT_EQ(n.infCarga.xOutCat, "FRAGIL");
  EXPECT_EQ(n.infCarga.vCargaAverb, M("25000.50"));
  ASSERT_EQ(n.infCarga.infQ.Count(), 2);
  EXPECT_EQ(n.infCarga.infQ[0]->cUnid, TUnidMed::uKG);
  EXPECT_EQ(n.infCarga.infQ[0]->tpMed, "PESO BRUTO");
  EXPECT_EQ(n.infCarga.infQ[0]->qCarga, M("1250.5"));
  EXPECT_EQ(n.infCarga.infQ[1]->cUnid, TUnidMed::uUNIDADE);

  ASSERT_EQ(n.infDoc.infNFe.Count(), 2);
  // A reference into c, as are the shortcuts n, reboque, emi and autonomo. They stay valid because
  // c is const and lives to the end of the test.
  const TInfNFeCollectionItem& nfe = *n.infDoc.infNFe[0];
  EXPECT_EQ(nfe.chave, "35240344555666000172550010000001001100000000");
  EXPECT_EQ(nfe.PIN, "12345");
  EXPECT_DOUBLE_EQ(nfe.dPrev, EncodeDate(2024, 3, 8));
  // Units and seals go to the unit their element belongs to.
  ASSERT_EQ(nfe.infUnidTransp.Count(), 2);
  EXPECT_EQ(nfe.infUnidTransp[0]->tpUnidTransp, TUnidTransp::utRodoTracao);
  EXPECT_DOUBLE_EQ(nfe.infUnidTransp[0]->qtdRat, 1.5);
  EXPECT_EQ(nfe.infUnidTransp[0]->infUnidCarga.Count(), 0);
  const TinfUnidTranspCollectionItem& reboque = *nfe.infUnidTransp[1];
  EXPECT_EQ(reboque.tpUnidTransp, TUnidTransp::utRodoReboque);
  EXPECT_EQ(reboque.idUnidTransp, "REB5678");
  ASSERT_EQ(reboque.lacUnidTransp.Count(), 1);
  EXPECT_EQ(reboque.lacUnidTransp[0]->nLacre, "LT-1");
  ASSERT_EQ(reboque.infUnidCarga.Count(), 1);
  EXPECT_EQ(reboque.infUnidCarga[0]->idUnidCarga, "CONT001");
  ASSERT_EQ(reboque.infUnidCarga[0]->lacUnidCarga.Count(), 3);
  EXPECT_EQ(reboque.infUnidCarga[0]->lacUnidCarga[2]->nLacre, "L-3");
  EXPECT_DOUBLE_EQ(reboque.infUnidCarga[0]->qtdRat, 2.25);
  // The load unit CONT001 lies inside the second transport unit of this invoice, so it is a
  // descendant of the invoice but not its direct child. A search through all descendants would
  // count it here as well and give 1. The first transport unit, checked above, has to stay at 0
  // for the same reason.
  EXPECT_EQ(nfe.infUnidCarga.Count(), 0);
  ASSERT_EQ(n.infDoc.infNFe[1]->infUnidCarga.Count(), 1);
  EXPECT_EQ(n.infDoc.infNFe[1]->infUnidCarga[0]->tpUnidCarga, TUnidCarga::ucPallet);
  EXPECT_EQ(n.infDoc.infNF.Count(), 0);

  ASSERT_EQ(n.docAnt.emiDocAnt.Count(), 2);
  const TEmiDocAntCollectionItem& emi = *n.docAnt.emiDocAnt[0];
  EXPECT_EQ(emi.CNPJCPF, "77888999000144");
  EXPECT_EQ(emi.UF, "MG");
  ASSERT_EQ(emi.idDocAnt.Count(), 1);
  ASSERT_EQ(emi.idDocAnt[0]->idDocAntPap.Count(), 1);
  EXPECT_EQ(emi.idDocAnt[0]->idDocAntPap[0]->tpDoc, TcteTipoDocumentoAnterior::daATRE);
  EXPECT_EQ(emi.idDocAnt[0]->idDocAntPap[0]->subser, "2");
  EXPECT_DOUBLE_EQ(emi.idDocAnt[0]->idDocAntPap[0]->dEmi, EncodeDate(2024, 2, 20));
  const TEmiDocAntCollectionItem& autonomo = *n.docAnt.emiDocAnt[1];
  EXPECT_EQ(autonomo.CNPJCPF, "98765432100");
  ASSERT_EQ(autonomo.idDocAnt[0]->idDocAntEle.Count(), 2);
  // Document keys are kept as text. Their 44 digits do not fit a 64-bit integer, and a conversion
  // would damage them.
  EXPECT_EQ(autonomo.idDocAnt[0]->idDocAntEle[1]->chCTe, "35240111222333000181570010000008001123456714");

  EXPECT_EQ(n.rodo.RNTRC, "12345678");
  ASSERT_EQ(n.rodo.occ.Count(), 1);
  EXPECT_EQ(n.rodo.occ[0]->nOcc, 321);
  EXPECT_DOUBLE_EQ(n.rodo.occ[0]->dEmi, EncodeDate(2024, 3, 1));
  EXPECT_EQ(n.rodo.occ[0]->emiOcc.CNPJ, "44555666000172");
  EXPECT_EQ(n.rodo.occ[0]->emiOcc.cInt, "77");
  EXPECT_EQ(n.rodo.lota, TcteLotacao::ltNao);

  ASSERT_EQ(n.veicNovos.Count(), 1);
  EXPECT_EQ(n.veicNovos[0]->chassi, "9BWZZZ377VT004251");
  EXPECT_EQ(n.veicNovos[0]->vUnit, M("85000"));
  EXPECT_EQ(n.cobr.fat.nFat, "FAT-1");
  EXPECT_EQ(n.cobr.fat.vDesc, M("50.25"));
  ASSERT_EQ(n.cobr.dup.Count(), 2);
  EXPECT_DOUBLE_EQ(n.cobr.dup[1]->dVenc, EncodeDate(2024, 5, 5));
  EXPECT_EQ(n.infCteSub.chCte, "35240211222333000181570010000009001123456705");
  EXPECT_EQ(n.infCteSub.indAlteraToma, TIndicador::tiSim);
  EXPECT_EQ(n.infGlobalizado.xObs, "PROCEDIMENTO EFETUADO CONFORME RESOLUCAO");
  ASSERT_EQ(n.infServVinc.infCTeMultimodal.Count(), 1);
  EXPECT_EQ(n.infServVinc.infCTeMultimodal[0]->chCTeMultimodal, "35240311222333000181570010000005001123456723");

  // The groups of the other models stay empty.
  EXPECT_EQ(c.det.Count(), 0);
  EXPECT_EQ(c.cobr, TCobr());
  EXPECT_EQ(c.detGTV, TdetGTV());
}

// The CT-e OS shares the type TCTe with the CT-e but fills other members: the taker at the top of
// the model instead of the sender and recipient, infTribFed among the taxes, and rodoOS,
// infServico, infDocRef and infGTVe within infCTeNorm. The last check, on an empty rem, shows that
// the path of the ordinary CT-e was not taken as well.
TEST(CTeXmlReaderTest, CTeOS) {
  const TCTe c = LerCTe(FixtureCTe("cteos_v400.xml"));

  EXPECT_EQ(c.ide.modelo, 67);
  EXPECT_EQ(c.ide.tpServ, TcteTipoServico::tsTranspPessoas);
  EXPECT_EQ(c.ide.indIEToma, TindIEDest::inNaoContribuinte);
  ASSERT_EQ(c.ide.infPercurso.Count(), 2);
  EXPECT_EQ(c.ide.infPercurso[1]->UFPer, "MG");
  EXPECT_EQ(c.emit.CRT, TCRT::crtSimplesNacional);
  EXPECT_EQ(c.Compl.ObsCont[0]->xCampo, "Turma");

  EXPECT_EQ(c.toma.CNPJCPF, "11144477735");
  EXPECT_EQ(c.toma.xFant, "ESCOLA");
  EXPECT_EQ(c.toma.email, "escola@example.com");
  EXPECT_EQ(c.toma.enderToma.xBairro, "MOOCA");

  EXPECT_EQ(c.vPrest.vTPrest, M("3200"));
  // ICMS45 takes the situation of its own code.
  EXPECT_EQ(c.imp.ICMS.SituTrib, TCSTIcms::cst41);
  EXPECT_EQ(c.imp.ICMS.ICMS45.CST, TCSTIcms::cst41);
  EXPECT_EQ(c.imp.infTribFed.vPIS, M("20.80"));
  EXPECT_EQ(c.imp.infTribFed.vINSS, M("352"));
  EXPECT_EQ(c.imp.infTribFed.vCSLL, M("32"));

  const TInfCTeNorm& n = c.infCTeNorm;
  EXPECT_EQ(n.infServico.xDescServ, "TRANSPORTE DE ALUNOS");
  EXPECT_EQ(n.infServico.qCarga, M("42"));
  ASSERT_EQ(n.infDocRef.Count(), 2);
  EXPECT_EQ(n.infDocRef[0]->nDoc, "123");
  EXPECT_EQ(n.infDocRef[0]->subserie, "1");
  EXPECT_EQ(n.infDocRef[0]->vDoc, M("100"));
  EXPECT_EQ(n.infDocRef[1]->chBPe, "35240311222333000181630010000000101123456747");
  ASSERT_EQ(n.seg.Count(), 1);
  EXPECT_EQ(n.seg[0]->respSeg, TcteRspSeg::rsEmitenteCTe);
  EXPECT_EQ(n.seg[0]->nApol, "AP-1");

  EXPECT_EQ(n.rodoOS.TAF, "123456789012");
  EXPECT_EQ(n.rodoOS.veic.placa, "ABC1D23");
  // The RENAVAM is text, so that its two leading zeros survive. TAF and the vehicle owner's
  // CNPJCPF are text as well.
  EXPECT_EQ(n.rodoOS.veic.RENAVAM, "00123456789");
  EXPECT_EQ(n.rodoOS.veic.UF, "SP");
  EXPECT_EQ(n.rodoOS.veic.prop.CNPJCPF, "22333444000102");
  EXPECT_EQ(n.rodoOS.veic.prop.TAF, "210987654321");
  EXPECT_EQ(n.rodoOS.veic.prop.tpProp, TtpProp::tpOutros);
  EXPECT_EQ(n.rodoOS.infFretamento.tpFretamento, TtpFretamento::tfEventual);
  EXPECT_DOUBLE_EQ(n.rodoOS.infFretamento.dhViagem, EncodeDateTime(2024, 3, 10, 6, 0, 0));

  EXPECT_EQ(n.cobr.fat.vLiq, M("3200"));
  ASSERT_EQ(n.infGTVe.Count(), 1);
  EXPECT_EQ(n.infGTVe[0]->chCTe, "35240311222333000181640010000000561123456731");
  ASSERT_EQ(n.infGTVe[0]->Comp.Count(), 2);
  EXPECT_EQ(n.infGTVe[0]->Comp[0]->tpComp, TtpComp::tcCustodia);
  // With the type tcOutros the component carries its own description in xComp, here ESCOLTA. The
  // first component is named by its type alone, so no xComp is expected of it.
  EXPECT_EQ(n.infGTVe[0]->Comp[1]->tpComp, TtpComp::tcOutros);
  EXPECT_EQ(n.infGTVe[0]->Comp[1]->xComp, "ESCOLTA");
  EXPECT_EQ(n.infGTVe[0]->Comp[1]->vComp, M("20"));
  EXPECT_EQ(c.autXML.Count(), 1);
  EXPECT_EQ(c.infCTeSupl.qrCodCTe,
            "https://qrcode.example.gov.br/cteos?chCTe=35240311222333000181670010000000771123456783&tpAmb=2");
  // The CT-e's parties are not read for a CT-e OS.
  EXPECT_EQ(c.rem, TRem());
}

// The GTV-e uses rem and dest like the CT-e, but adds origem, destino and detGTV and has no
// service amounts, so vPrest must equal an empty one at the end.
TEST(CTeXmlReaderTest, GTVe) {
  const TCTe c = LerCTe(FixtureCTe("gtve_v400.xml"));

  EXPECT_EQ(c.ide.modelo, 64);
  EXPECT_EQ(c.ide.tpCTe, TcteTipoCTe::tcGTVe);
  EXPECT_EQ(c.ide.tpServ, TcteTipoServico::tsGTV);
  EXPECT_DOUBLE_EQ(c.ide.dhSaidaOrig, EncodeDateTime(2024, 3, 7, 9, 0, 0));
  EXPECT_DOUBLE_EQ(c.ide.dhChegadaDest, EncodeDateTime(2024, 3, 7, 11, 30, 0));
  // The GTV-e names its simple taker group "toma".
  EXPECT_EQ(c.ide.toma03.Toma, TcteTomador::tmExpedidor);

  EXPECT_EQ(c.rem.xNome, "BANCO REMETENTE SA");
  EXPECT_EQ(c.dest.enderDest.xMun, "CAMPINAS");
  EXPECT_EQ(c.origem.xLgr, "RUA DO COFRE");
  EXPECT_EQ(c.origem.CEP, 1002000);
  EXPECT_EQ(c.origem.fone, "1112345678");
  EXPECT_EQ(c.destino.xBairro, "CAMBUI");

  // This qCarga is a double, while the members of the same name in infQ and infServico are
  // compared as Currency. Take care when moving a value from one to the other.
  EXPECT_DOUBLE_EQ(c.detGTV.qCarga, 12.5);
  ASSERT_EQ(c.detGTV.infEspecie.Count(), 2);
  EXPECT_EQ(c.detGTV.infEspecie[0]->tpEspecie, TEspecie::teNumerario);
  EXPECT_DOUBLE_EQ(c.detGTV.infEspecie[0]->vEspecie, 150000);
  EXPECT_EQ(c.detGTV.infEspecie[1]->tpEspecie, TEspecie::teCheque);
  EXPECT_DOUBLE_EQ(c.detGTV.infEspecie[1]->vEspecie, 2500.55);
  EXPECT_EQ(c.detGTV.infEspecie[1]->tpNumerario, TtpNumerario::tnEstrangeiro);
  EXPECT_EQ(c.detGTV.infEspecie[1]->xMoedaEstr, "DOLAR");
  ASSERT_EQ(c.detGTV.infVeiculo.Count(), 1);
  EXPECT_EQ(c.detGTV.infVeiculo[0]->placa, "FOR7A11");
  EXPECT_EQ(c.detGTV.infVeiculo[0]->RNTRC, "12345678");
  EXPECT_EQ(c.autXML[0]->CNPJCPF, "11144477735");
  EXPECT_EQ(c.infRespTec.xContato, "SUPORTE TECNICO");
  EXPECT_EQ(c.vPrest, TVPrest());
}

TEST(CTeXmlReaderTest, SimplifiedCTe) {
  const TCTe c = LerCTe(FixtureCTe("ctesimp_v400.xml"));

  EXPECT_EQ(c.ide.tpCTe, TcteTipoCTe::tcCTeSimp);
  EXPECT_EQ(c.ide.tpImp, TZUReTipoImpressao::tiPaisagem);
  EXPECT_EQ(c.ide.retira, TcteRetira::rtSim);
  EXPECT_EQ(c.emit.CRT, TCRT::crtSimplesNacionalMEI);
  EXPECT_EQ(c.Compl.xObs, "ENTREGAS URBANAS");

  // In a simplified CT-e the taker is a group at the top of the model and holds its own code and
  // indicator, where the ordinary CT-e has them in ide, as toma4 and indIEToma.
  EXPECT_EQ(c.toma.CNPJCPF, "44555666000172");
  EXPECT_EQ(c.toma.indIEToma, TindIEDest::inIsento);
  // The taker's code and ISUF, so that the document is written back with them.
  EXPECT_EQ(c.toma.Toma, TcteTomador::tmRemetente);
  EXPECT_EQ(c.toma.ISUF, "12345678");

  // infCarga, cobr and infCteSub exist twice in the model, at the top and within infCTeNorm. A
  // simplified CT-e fills the ones at the top. The check that infCTeNorm is still empty, at the
  // end of this test, catches a value that went to the wrong twin.
  EXPECT_EQ(c.infCarga.vCarga, M("8000"));
  ASSERT_EQ(c.infCarga.infQ.Count(), 1);
  EXPECT_EQ(c.infCarga.infQ[0]->cUnid, TUnidMed::uUNIDADE);

  ASSERT_EQ(c.det.Count(), 2);
  const TdetCollectionItem& d1 = *c.det[0];
  EXPECT_EQ(d1.cMunFim, 3509502);
  EXPECT_EQ(d1.xMunFim, "CAMPINAS");
  // Here vPrest is a plain amount that belongs to one delivery, not a group with vTPrest and
  // components as at the top of the model. The sum for the document stands in total.vTPrest.
  EXPECT_EQ(d1.vPrest, M("300"));
  ASSERT_EQ(d1.Comp.Count(), 1);
  EXPECT_EQ(d1.Comp[0]->xNome, "FRETE");
  ASSERT_EQ(d1.infNFe.Count(), 1);
  EXPECT_EQ(d1.infNFe[0]->chave, "35240344555666000172550010000001021100000021");
  EXPECT_DOUBLE_EQ(d1.infNFe[0]->dPrev, EncodeDate(2024, 3, 10));
  const TdetCollectionItem& d2 = *c.det[1];
  EXPECT_EQ(d2.vRec, M("180"));
  ASSERT_EQ(d2.infdocAnt.Count(), 2);
  EXPECT_EQ(d2.infdocAnt[0]->tpPrest, TtpPrest::tpParcial);
  ASSERT_EQ(d2.infdocAnt[0]->infNFeTranspParcial.Count(), 2);
  EXPECT_EQ(d2.infdocAnt[0]->infNFeTranspParcial[1]->chNFe, "35240344555666000172550010000001011100000016");
  EXPECT_EQ(d2.infdocAnt[1]->chCTe, "35240111222333000181570010000008001123456714");
  // The first earlier document lists two partial invoices and the second lists none. A list of 0
  // here shows that the invoices were attached to the document that encloses them and not to the
  // next one.
  EXPECT_EQ(d2.infdocAnt[1]->infNFeTranspParcial.Count(), 0);

  EXPECT_EQ(c.infModal.rodo.RNTRC, "87654321");
  EXPECT_EQ(c.cobr.fat.nFat, "S-99");
  ASSERT_EQ(c.cobr.dup.Count(), 1);
  EXPECT_EQ(c.infCteSub.chCte, "35240211222333000181570010000009001123456705");
  EXPECT_EQ(c.infCteSub.indAlteraToma, TIndicador::tiNao);
  EXPECT_EQ(c.imp.ICMS.SituTrib, TCSTIcms::cstICMSSN);
  EXPECT_EQ(c.imp.ICMS.ICMSSN.indSN, 1);
  EXPECT_EQ(c.total.vTPrest, M("500"));
  EXPECT_EQ(c.total.vTRec, M("480"));
  // The normal data are not touched by a simplified CT-e.
  EXPECT_EQ(c.infCTeNorm, TInfCTeNorm());
}

// Each block puts one modal sample into the CT-e sample with ComModal and reads the result.
// Because ide.modal goes on saying road, the group filled is decided by the element found in
// infModal and not by that code.
TEST(CTeXmlReaderTest, ModalGroups) {
  {
    const TCTe c = LerCTe(ComModal(FixtureCTe("modal_aereo.xml")));
    const TAereo& a = c.infCTeNorm.aereo;
    EXPECT_EQ(a.nMinu, 12345);
    EXPECT_EQ(a.nOCA, "12345678901");
    EXPECT_DOUBLE_EQ(a.dPrevAereo, EncodeDate(2024, 3, 6));
    EXPECT_EQ(a.natCarga.xDime, "100X50X40");
    ASSERT_EQ(a.natCarga.cinfManu.Count(), 2);
    EXPECT_EQ(a.natCarga.cinfManu[0]->nInfManu, TpInfManu::imOUTRO);
    EXPECT_EQ(a.natCarga.cinfManu[1]->nInfManu, TpInfManu::imAPQI);
    EXPECT_EQ(a.tarifa.CL, "G");
    EXPECT_EQ(a.tarifa.vTar, M("4.75"));
    ASSERT_EQ(a.peri.Count(), 2);
    EXPECT_EQ(a.peri[0]->nONU, "1234");
    // The quantity is kept as text, so the zeros at its end survive: 10.5000 does not become 10.5.
    // That is why it is compared with a string here, and why the other item can carry a text such
    // as 1 TAMBOR.
    EXPECT_EQ(a.peri[0]->qTotProd, "10.5000");
    EXPECT_EQ(a.peri[0]->uniAP, TpUniMed::umLitros);
    EXPECT_EQ(a.peri[1]->qTotEmb, "1 TAMBOR");
    // The road group of the sample was replaced by the air group, so rodo has to be empty. Were
    // the replacement to miss, this check would show it.
    EXPECT_EQ(c.infCTeNorm.rodo, TRodo());
  }
  {
    // The group is taken by value out of a TCTe that lives only for this statement. In the block
    // above, a is a reference instead, because c is kept there for further checks.
    const TAquav a = LerCTe(ComModal(FixtureCTe("modal_aquav.xml"))).infCTeNorm.aquav;
    EXPECT_EQ(a.vPrest, M("9000"));
    EXPECT_EQ(a.vAFRMM, M("2250"));
    EXPECT_EQ(a.xNavio, "NAVIO EXEMPLO");
    ASSERT_EQ(a.balsa.Count(), 2);
    EXPECT_EQ(a.balsa[1]->xBalsa, "BALSA 2");
    EXPECT_EQ(a.nViag, "42");
    EXPECT_EQ(a.direc, TcteDirecao::drSul);
    EXPECT_EQ(a.irin, "PP1234");
    EXPECT_EQ(a.tpNav, TTipoNavegacao::tnCabotagem);
    ASSERT_EQ(a.detCont.Count(), 2);
    ASSERT_EQ(a.detCont[0]->Lacre.Count(), 2);
    EXPECT_EQ(a.detCont[0]->Lacre[1]->nLacre, "S2");
    ASSERT_EQ(a.detCont[0]->infDoc.infNFe.Count(), 1);
    EXPECT_DOUBLE_EQ(a.detCont[0]->infDoc.infNFe[0]->unidRat, 1.5);
    ASSERT_EQ(a.detCont[1]->infDoc.infNF.Count(), 1);
    EXPECT_EQ(a.detCont[1]->infDoc.infNF[0]->nDoc, "321");
    EXPECT_DOUBLE_EQ(a.detCont[1]->infDoc.infNF[0]->unidRat, 2);
  }
  {
    const TFerrov f = LerCTe(ComModal(FixtureCTe("modal_ferrov.xml"))).infCTeNorm.ferrov;
    EXPECT_EQ(f.tpTraf, TcteTipoTrafego::ttMutuo);
    EXPECT_EQ(f.fluxo, "FLX-9");
    EXPECT_EQ(f.trafMut.respFat, TcteTrafegoMutuo::tmDestino);
    EXPECT_EQ(f.trafMut.ferrEmi, TcteTrafegoMutuo::tmOrigem);
    EXPECT_EQ(f.trafMut.vFrete, M("3000"));
    EXPECT_EQ(f.trafMut.chCTeFerroOrigem, "35240211222333000181570010000009001123456705");
    ASSERT_EQ(f.ferroEnv.Count(), 1);
    EXPECT_EQ(f.ferroEnv[0]->CNPJ, "22333444000102");
    EXPECT_EQ(f.ferroEnv[0]->cInt, "F1");
    EXPECT_EQ(f.ferroEnv[0]->enderFerro.CEP, 30110000);
    EXPECT_EQ(f.ferroEnv[0]->enderFerro.UF, "MG");
  }
  {
    const TDuto d = LerCTe(ComModal(FixtureCTe("modal_duto.xml"))).infCTeNorm.duto;
    // This vTar is a double with six places, 0.123456, while the vTar of the air group is an
    // amount of two places, 4.75. Elements of the same name follow the rules of their own group,
    // which the test on decimal places checks again.
    EXPECT_DOUBLE_EQ(d.vTar, 0.123456);
    EXPECT_DOUBLE_EQ(d.dFim, EncodeDate(2024, 3, 31));
    EXPECT_EQ(d.classDuto, TclassDuto::tcdOleoduto);
    EXPECT_EQ(d.tpContratacao, TtpContratacao::tcCapacidadeEntrada);
    EXPECT_EQ(d.codPontoSaida, "PS-2");
    EXPECT_EQ(d.nContrato, "CT-2024");
  }
  {
    const TMultimodal m = LerCTe(ComModal(FixtureCTe("modal_multimodal.xml"))).infCTeNorm.multimodal;
    EXPECT_EQ(m.COTM, "COTM-123");
    EXPECT_EQ(m.indNegociavel, TdfeindNegociavel::inNegociavel);
    EXPECT_EQ(m.nApol, "AP-77");
    EXPECT_EQ(m.nAver, "AV-88");
    EXPECT_EQ(m.xSeg, "SEGURADORA MULTI");
    EXPECT_EQ(m.CNPJ, "33444555000190");
  }
  // Every modal group present is read, whatever ide.modal says.
  const TCTe dois = LerCTe(ComModal(FixtureCTe("modal_aereo.xml") + Elemento(FixtureCTe("cte_v400.xml"), "rodo")));
  // The swapped-in text was the air group followed by the original road group, so infModal held
  // two groups side by side. Both have to be filled, because the search does not stop at the first
  // one found.
  EXPECT_EQ(dois.infCTeNorm.rodo.RNTRC, "12345678");
  EXPECT_EQ(dois.infCTeNorm.aereo.tarifa.CL, "G");
}

// The older road group (layout 3.00) with its vehicles, seals and drivers.
TEST(CTeXmlReaderTest, OlderRoadGroup) {
  // The three vehicles differ on purpose: the first has the full set of fields and an owner, the
  // second has a code with letters, and the third has no code. The older layout stands in plain
  // text here because the current schemas no longer have these elements.
  const std::string rodo =
      "<infCTeNorm><infModal versaoModal=\"3.00\"><rodo><RNTRC>12345678</RNTRC><dPrev>2019-05-02</dPrev>"
      "<lota>1</lota><CIOT>123456789012</CIOT>"
      "<occ><nOcc>5</nOcc><dEmi>2019-05-01</dEmi><emiOcc><CPF>12345678909</CPF><IE>1</IE></emiOcc></occ>"
      "<valePed><CNPJForn>11222333000181</CNPJForn><nCompra>99</nCompra><vValePed>12.50</vValePed></valePed>"
      "<veic><cInt>007</cInt><placa>ABC1234</placa><tara>5000</tara><capKG>10000</capKG><tpProp>T</tpProp>"
      "<tpVeic>1</tpVeic><tpRod>03</tpRod><tpCar>02</tpCar><UF>SP</UF>"
      "<prop><CPF>12345678909</CPF><RNTRC>87654321</RNTRC><xNome>DONO</xNome><tpProp>1</tpProp></prop></veic>"
      "<veic><cInt>A1B2</cInt><placa>XYZ9876</placa></veic><veic><placa>SEM1234</placa></veic>"
      "<lacRodo><nLacre>R1</nLacre></lacRodo><moto><xNome>MOTORISTA</xNome><CPF>11144477735</CPF></moto>"
      "</rodo></infModal></infCTeNorm>";
  const TRodo r = LerCTe(CTeReduzido("", rodo, "3.00")).infCTeNorm.rodo;
  EXPECT_DOUBLE_EQ(r.dPrev, EncodeDate(2019, 5, 2));
  EXPECT_EQ(r.lota, TcteLotacao::ltSim);
  EXPECT_EQ(r.CIOT, "123456789012");
  // The issuer of a collection order is a company: a CPF is not taken.
  EXPECT_EQ(r.occ[0]->emiOcc.CNPJ, "");
  EXPECT_EQ(r.occ[0]->emiOcc.IE, "1");
  // The text says 12.50 and the expectation 12.5. Amounts are compared by value, so zeros at the
  // end make no difference, unlike in the fields kept as text.
  EXPECT_EQ(r.valePed[0]->vValePed, M("12.5"));
  ASSERT_EQ(r.veic.Count(), 3);
  // The internal code is the carrier's text: leading zeros and letters are kept, none stays none.
  EXPECT_EQ(r.veic[0]->cInt, "007");
  EXPECT_EQ(r.veic[1]->cInt, "A1B2");
  EXPECT_EQ(r.veic[2]->cInt, "");
  EXPECT_EQ(r.veic[0]->tara, 5000);
  // Two elements are called tpProp: the vehicle's own with T, which gives tpTerceiro, and the
  // owner's inside prop with 1, which gives tpTACIndependente. They belong to different
  // enumerations, so a lookup that went below the vehicle's direct children could pick the wrong
  // one.
  EXPECT_EQ(r.veic[0]->tpProp, TcteTipoPropriedade::tpTerceiro);
  EXPECT_EQ(r.veic[0]->tpVeic, TcteTipoVeiculo::tvReboque);
  EXPECT_EQ(r.veic[0]->tpRod, TTipoRodado::trCavaloMecanico);
  EXPECT_EQ(r.veic[0]->tpCar, TTipoCarroceria::tcFechada);
  EXPECT_EQ(r.veic[0]->Prop.CNPJCPF, "12345678909");
  EXPECT_EQ(r.veic[0]->Prop.tpProp, TtpProp::tpTACIndependente);
  EXPECT_EQ(r.lacRodo[0]->nLacre, "R1");
  EXPECT_EQ(r.moto[0]->CPF, "11144477735");
}

// The sample CT-e of the shared material (layout 1.04, pretty-printed after signing).
TEST(CTeXmlReaderTest, SharedSample) {
  const TCTe c = LerCTe(tarvo::teste::ReadFile(SharedPath("fixtures/nfe/cte.xml")));
  EXPECT_EQ(c.infCTe.Id, "CTe51121006145774000197570010000000131004100705");
  EXPECT_DOUBLE_EQ(c.infCTe.versao, 1.04);
  // The code stands in the key as 00410070 and the number as 000000013. As integer fields they
  // lose their leading zeros and become 410070 and 13, so rebuilding a key from them needs padding
  // to eight and nine digits.
  EXPECT_EQ(c.ide.cCT, 410070);
  EXPECT_EQ(c.ide.CFOP, 5357);
  EXPECT_EQ(c.ide.nCT, 13);
  EXPECT_DOUBLE_EQ(c.ide.dhEmi, EncodeDateTime(2012, 10, 2, 16, 13, 0));
  EXPECT_EQ(c.ide.procEmi, TZUReProcessoEmissao::peContribuinteAplicativoFisco);
  EXPECT_EQ(c.ide.toma03.Toma, TcteTomador::tmDestinatario);
  EXPECT_EQ(c.ide.retira, TcteRetira::rtNao);
  EXPECT_EQ(c.ide.forPag, TcteFormaPagamento::fpPago);
  EXPECT_EQ(c.Compl.fluxo, TFluxo());
  // Only the start of a long value is compared, here its first 30 characters and below the first
  // 12 of the signature and of the certificate. This recognises the value without repeating it in
  // full; its end is not checked.
  EXPECT_EQ(c.Compl.xObs.substr(0, 30), "SERVICO DE TRANSPORTE DE VALOR");
  EXPECT_EQ(c.emit.xFant, "INVIOSEG SEGURANCA PRIVADA");
  EXPECT_EQ(c.emit.enderEmit.CEP, 78556234);
  EXPECT_EQ(c.rem.IE, "");
  EXPECT_EQ(c.rem.enderReme.cPais, 1058);
  EXPECT_EQ(c.exped.xNome, "INVIOSEG SEG PRIVADA LTDA");
  EXPECT_EQ(c.dest.enderDest.xBairro, "centro");
  EXPECT_EQ(c.vPrest.vTPrest, M("50635.27"));
  // In this sample the amount to receive, 59243.23, is higher than the amount of the service,
  // 50635.27. The reader has to take both as written, so a check that vRec is at most vTPrest
  // would refuse this document.
  EXPECT_EQ(c.vPrest.vRec, M("59243.23"));
  EXPECT_EQ(c.imp.ICMS.SituTrib, TCSTIcms::cst00);
  EXPECT_EQ(c.imp.ICMS.ICMS00.vICMS, M("8608"));
  EXPECT_EQ(c.infCTeNorm.infCarga.vCarga, M("4340300"));
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ[0]->cUnid, TUnidMed::uUNIDADE);
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ[0]->qCarga, M("1"));
  EXPECT_EQ(c.infCTeNorm.rodo.RNTRC, "44954076");
  EXPECT_DOUBLE_EQ(c.infCTeNorm.rodo.dPrev, EncodeDate(2012, 10, 2));
  EXPECT_EQ(c.signature.URI, "#CTe51121006145774000197570010000000131004100705");
  EXPECT_EQ(c.signature.DigestValue, "nv0udfIVKqN0WZmpHLGPDsSFMXU=");
  EXPECT_EQ(c.signature.SignatureValue.substr(0, 12), "RZ90dMMsvQKT");
  EXPECT_EQ(c.signature.X509Certificate.substr(0, 12), "MIIHnzCCBYeg");
  // The sample has no protocol, and a missing one leaves procCTe empty without making the read
  // fail.
  EXPECT_EQ(c.procCTe.nProt, "");
}

// Reading the same text twice gives the same model: lists are not doubled and nothing of an
// earlier document stays.
TEST(CTeXmlReaderTest, EveryReadStartsFromAnEmptyModel) {
  TCTe c;
  TCTeXmlReader leitor(&c);
  leitor.SetArquivo(FixtureCTe("cte_v400.xml"));
  leitor.LerXml();
  // The text is set once and read twice, so the reader has to keep it after a read. Without
  // clearing the model first, the second read would add to the lists and leave ObsCont with 4
  // items instead of 2.
  leitor.LerXml();
  const TCTe uma = LerCTe(FixtureCTe("cte_v400.xml"));
  EXPECT_EQ(c.Compl, uma.Compl);
  EXPECT_EQ(c.Compl.fluxo.pass.Count(), 2);
  EXPECT_EQ(c.Compl.ObsCont.Count(), 2);
  EXPECT_EQ(c.ide, uma.ide);
  EXPECT_EQ(c.vPrest, uma.vPrest);
  EXPECT_EQ(c.imp, uma.imp);
  EXPECT_EQ(c.infCTeNorm, uma.infCTeNorm);
  EXPECT_EQ(c.autXML, uma.autXML);

  // Reading a GTV-e into the model that held a CT-e shows whether groups missing from the new text
  // are emptied. Otherwise infCTeNorm, vPrest and Compl would still hold the values of the CT-e.
  leitor.SetArquivo(FixtureCTe("gtve_v400.xml"));
  leitor.LerXml();
  EXPECT_EQ(c.infCTeNorm, TInfCTeNorm());
  EXPECT_EQ(c.vPrest, TVPrest());
  EXPECT_EQ(c.Compl, TCompl());
  EXPECT_EQ(c.detGTV.infEspecie.Count(), 2);

  // A text that does not parse leaves the model as it was.
  leitor.SetArquivo("<CTe><infCte>");
  // The text has to be parsed before the model is cleared. If the order were turned round, the two
  // infEspecie items of the previous GTV-e would be gone after the failure, and the caller would
  // have lost a good model to a broken text.
  EXPECT_THROW(leitor.LerXml(), EZUReXmlException);
  EXPECT_EQ(c.detGTV.infEspecie.Count(), 2);
}

TEST(CTeXmlReaderTest, ModelIsChosenByTheContent) {
  // The body holds one mark for each kind of document, all together, so the result depends on the
  // reader's choice and not on what is present. Each mark differs from the default of its field,
  // such as 2 for qCarga and 1 for vTPrest, since otherwise a group that was read could not be
  // told from one that was skipped.
  const std::string corpo =
      "<toma><CNPJ>11222333000181</CNPJ></toma><rem><xNome>REM</xNome></rem>"
      "<detGTV><qCarga>2</qCarga></detGTV><total><vTPrest>1</vTPrest></total>";
  struct Caso {
    const char* Mod;
    const char* TpCTe;
    bool Toma, Rem, Gtv, Total;
  };
  // The rows show the order of the decision: tpCTe comes first and mod only afterwards. Type 4
  // gives a GTV-e although mod is 57, and types 5 and 6 a simplified CT-e even with mod 67. With
  // type 0, mod 57 is a CT-e and the others shown are taken as a CT-e OS, so 64 alone does not
  // make a GTV-e.
  const Caso casos[] = {
      {"57", "0", false, true, false, false},  // CT-e
      {"67", "0", true, false, false, false},  // CT-e OS
      {"64", "0", true, false, false, false},  // any other model: CT-e OS
      {"57", "4", false, true, true, false},   // GTV-e
      {"67", "5", true, false, false, true},   // simplified, whatever the model
      {"57", "6", true, false, false, true},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.Mod) + "/" + k.TpCTe);
    const TCTe c = LerCTe(CTeReduzido("", corpo, "4.00", k.Mod, k.TpCTe));
    EXPECT_EQ(!c.toma.CNPJCPF.empty(), k.Toma);
    EXPECT_EQ(!c.rem.xNome.empty(), k.Rem);
    EXPECT_EQ(c.detGTV.qCarga != 0, k.Gtv);
    EXPECT_EQ(c.total.vTPrest != Currency(), k.Total);
  }
}

TEST(CTeXmlReaderTest, Failures) {
  {
    // A null destination is accepted by the constructor and refused only when LerXml runs. The
    // text is loaded first, so that the message about the destination cannot be mistaken for the
    // one about a missing text.
    TCTeXmlReader semDestino(nullptr);
    semDestino.SetArquivo(FixtureCTe("cte_v400.xml"));
    EXPECT_EQ(Mensagem<EZUReException>([&] { semDestino.LerXml(); }),
              "Destino não informado, informe a classe [TCTe] de destino.");
  }
  TCTe c;
  // This one reader serves the remaining cases in turn. Each SetArquivo replaces the text before
  // it, so a failed read must leave the reader usable for the next one.
  TCTeXmlReader leitor(&c);
  EXPECT_EQ(Mensagem<EZUReException>([&] { leitor.LerXml(); }), "Arquivo Xml do CTe não carregado.");

  leitor.SetArquivo("isto não é XML");
  EXPECT_THROW(leitor.LerXml(), EZUReXmlException);

  struct Caso {
    const char* Nome;
    std::string Xml;
    std::string Mensagem;  // empty: a conversion error
  };
  const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/cte\"";
  // Names are in Portuguese because they appear in the trace. The rows go from a wrong envelope
  // and missing attributes to malformed numbers, dates, codes and payment numbers. A replacement
  // relies on its exact target being in the text; if it were not, the unaltered document would be
  // read and the row would fail for lack of an exception.
  const Caso casos[] = {
      {"envelope sem documento", "<cteProc " + ns + "><protCTe/></cteProc>", "Arquivo Xml incorreto."},
      {"lote em volta do documento", "<enviCTe " + ns + ">" + CTeReduzido("", "") + "</enviCTe>",
       "Arquivo Xml incorreto."},
      {"sem Id", "<CTe><infCte versao=\"4.00\"/></CTe>", "Não encontrei o atributo: Id."},
      {"sem versao", "<CTe><infCte Id=\"CTe1\"/></CTe>", "Não encontrei o atributo: versão."},
      {"versao não numérica", "<CTe><infCte Id=\"CTe1\" versao=\"quatro\"/></CTe>", ""},
      {"CFOP vazio", Trocar(CTeReduzido("", ""), "<CFOP>5353</CFOP>", "<CFOP/>"), ""},
      {"CFOP ausente", Trocar(CTeReduzido("", ""), "<CFOP>5353</CFOP>", ""), ""},
      // A number beyond its field is refused by name, never cast; a garbled one is not read as digits.
      {"CFOP de 40 dígitos",
       Trocar(CTeReduzido("", ""), "<CFOP>5353</CFOP>", "<CFOP>1234567890123456789012345678901234567890</CFOP>"),
       "Valor fora do intervalo permitido para CFOP (0 a 2147483647): 1234567890123456789012345678901234567890"},
      {"CFOP com sinal", Trocar(CTeReduzido("", ""), "<CFOP>5353</CFOP>", "<CFOP>-5353</CFOP>"),
       "Valor inválido para CFOP (número inteiro): -5353"},
      {"série decimal", Trocar(CTeReduzido("", ""), "<serie>1</serie>", "<serie>1.0</serie>"),
       "Valor inválido para serie (número inteiro): 1.0"},
      {"código do município com espaço", CTeReduzido("<cMunEnv>35 03208</cMunEnv>", ""),
       "Valor inválido para cMunEnv (número inteiro): 35 03208"},
      {"prestação de 40 dígitos",
       CTeReduzido("", "<vPrest><vTPrest>1234567890123456789012345678901234567890</vTPrest></vPrest>"),
       "Valor fora do intervalo permitido para vTPrest"},
      {"data inválida", CTeReduzido("<dhEmi>2024-13-45T10:00:00</dhEmi>", ""), ""},
      // A time without its day is no date-time: read as one, it would be written as none.
      {"hora sem o dia", CTeReduzido("<dhEmi>20:23</dhEmi>", ""), "'20:23' não é uma data e hora válida"},
      {"hora inválida", CTeReduzido("", "<compl><Entrega><comHora><hProg>xx:10</hProg></comHora></Entrega></compl>"),
       ""},
      {"cUnid vazio", CTeReduzido("", "<infCTeNorm><infCarga><infQ><cUnid/></infQ></infCarga></infCTeNorm>"), ""},
      {"CST do IBS/CBS que não é de três dígitos", CTeReduzido("", "<imp><IBSCBS><CST>99</CST></IBSCBS></imp>"),
       "Valor string inválido para TCSTIBSCBS: 99"},
      {"classe de duto desconhecida",
       CTeReduzido("", "<infCTeNorm><infModal><duto><classDuto>9</classDuto></duto></infModal></infCTeNorm>"),
       "Valor string inválido para TclassDuto: 9"},
      {"contratação desconhecida",
       CTeReduzido("", "<infCTeNorm><infModal><duto><tpContratacao>7</tpContratacao></duto></infModal></infCTeNorm>"),
       "Valor string inválido para TtpContratacao: 7"},
      {"ente governamental desconhecido", CTeReduzido("<gCompraGov><tpEnteGov>9</tpEnteGov></gCompraGov>", ""),
       "Valor string inválido para TtpEnteGov: 9"},
      {"ente governamental fora do leiaute", CTeReduzido("<gCompraGov><tpEnteGov>7</tpEnteGov></gCompraGov>", ""),
       "Valor string inválido para TtpEnteGov: 7"},
      // The payment's number is required: empty or missing it is refused as "0" is, so that what
      // is read can be written and read again.
      {"número do pagamento vazio", Trocar(FixtureCTe("cteos_v400_sn.xml"), "nPag=\"1\"", "nPag=\"\""),
       "Valor inválido para nPag (número inteiro): "},
      {"número do pagamento ausente", Trocar(FixtureCTe("cteos_v400_sn.xml"), "nPag=\"1\"", ""),
       "Valor inválido para nPag (número inteiro): "},
      {"número do pagamento zero", Trocar(FixtureCTe("cteos_v400_sn.xml"), "nPag=\"1\"", "nPag=\"0\""),
       "Valor fora do intervalo permitido para nPag (1 a 990): 0"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    leitor.SetArquivo(k.Xml);
    if (k.Mensagem.empty()) {
      // Rows without a message fix only the type of the exception. A wording can therefore change
      // for them without touching the test, but an error of another type fails it.
      EXPECT_THROW(leitor.LerXml(), EConvertError);
    } else {
      std::string m = Mensagem<EZUReException>([&] { leitor.LerXml(); });
      // Only the beginning is compared, as long as the expected text. This lets the vTPrest row
      // leave out the range and the value that follow in the message. If nothing was raised, m is
      // empty and the comparison fails, as it should.
      EXPECT_EQ(m.substr(0, k.Mensagem.size()), k.Mensagem);
    }
  }

  // The protocol of an envelope is read before the document is looked for.
  leitor.SetArquivo("<cteProc " + ns + "><protCTe versao=\"4.00\"><infProt><nProt>135240000012345</nProt>"
                    "<cStat>100</cStat></infProt></protCTe></cteProc>");
  EXPECT_EQ(Mensagem<EZUReException>([&] { leitor.LerXml(); }), "Arquivo Xml incorreto.");
  // The protocol stays in the model although the read has just failed. After such an error the
  // model is not the one from before the call, unlike after a text that does not parse, so a
  // caller must not rely on its content as a whole.
  EXPECT_EQ(c.procCTe.nProt, "135240000012345");
  EXPECT_EQ(c.procCTe.cStat, 100);
}

// Cases outside the official layouts: older layouts, absent or odd values.
TEST(CTeXmlReaderTest, EdgeCasesOfTheGroups) {
  // Complemented documents: a list in layout 4.00, one key up to 3.00.
  const std::string comp =
      "<infCteComp><chCTe>35240211222333000181570010000009001123456705</chCTe></infCteComp>"
      "<infCteComp><chCTe>35240111222333000181570010000008001123456714</chCTe></infCteComp>";
  const TCTe v4 = LerCTe(CTeReduzido("", comp, "4.00"));
  ASSERT_EQ(v4.infCteComp10.Count(), 2);
  EXPECT_EQ(v4.infCteComp10[1]->chCTe, "35240111222333000181570010000008001123456714");
  EXPECT_EQ(v4.infCteComp.chave, "");
  // The same two keys are read again, now as layout 3.00, written with a comma. The comma counts
  // as the decimal separator and gives 3.0, which selects the older form: the first key goes to
  // infCteComp and the second is left out.
  const TCTe v3 = LerCTe(CTeReduzido("", comp, "3,00"));
  EXPECT_DOUBLE_EQ(v3.infCTe.versao, 3.0);
  EXPECT_EQ(v3.infCteComp10.Count(), 0);
  EXPECT_EQ(v3.infCteComp.chave, "35240211222333000181570010000009001123456705");

  // Annulment: read for a CT-e only.
  const std::string anu = "<infCteAnu><chCte>35240211222333000181570010000009001123456705</chCte>"
                          "<dEmi>2019-01-31</dEmi></infCteAnu>";
  const TCTe anulado = LerCTe(CTeReduzido("", anu, "3.00"));
  EXPECT_EQ(anulado.infCteAnu.chCTe, "35240211222333000181570010000009001123456705");
  EXPECT_DOUBLE_EQ(anulado.infCteAnu.dEmi, EncodeDate(2019, 1, 31));
  // The text is the same as above except for model 67. The annulment is skipped without an error,
  // so the group stays equal to an empty one.
  EXPECT_EQ(LerCTe(CTeReduzido("", anu, "3.00", "67")).infCteAnu, TInfCteAnu());

  // Taker forms and identification indicators.
  EXPECT_EQ(LerCTe(CTeReduzido("<toma3><toma>2</toma></toma3>", "")).ide.toma03.Toma, TcteTomador::tmRecebedor);
  EXPECT_EQ(LerCTe(CTeReduzido("<toma03><toma>1</toma></toma03>", "")).ide.toma03.Toma, TcteTomador::tmExpedidor);
  const TCTe terceiro = LerCTe(CTeReduzido("<tomaTerceiro><toma>4</toma><CPF>12345678909</CPF></tomaTerceiro>", ""));
  EXPECT_EQ(terceiro.ide.toma4.CNPJCPF, "12345678909");
  EXPECT_EQ(terceiro.ide.toma03.Toma, TcteTomador::tmOutros);
  const TCTe simples = LerCTe(CTeReduzido("<indGlobalizado>0</indGlobalizado><retira/><indIEToma/>", ""));
  EXPECT_EQ(simples.ide.indGlobalizado, TIndicador::tiNao);
  // An empty retira or indIEToma is taken as rtSim and inContribuinte instead of being refused.
  // This differs from an empty cUnid, which raises a conversion error, so the treatment of empty
  // text belongs to each field.
  EXPECT_EQ(simples.ide.retira, TcteRetira::rtSim);
  EXPECT_EQ(simples.ide.indIEToma, TindIEDest::inContribuinte);
  // Elements that are missing altogether are no error here: cUF becomes 0. CFOP does not follow
  // this rule, as its absence makes the read fail.
  EXPECT_EQ(simples.ide.cUF, 0);
  EXPECT_EQ(simples.ide.tpCTe, TcteTipoCTe::tcNormal);

  // Delivery without a date or hour form; an observation without its field name.
  const TCTe compl_ = LerCTe(CTeReduzido(
      "", "<compl><Entrega/><ObsCont><xTexto>LIVRE</xTexto></ObsCont></compl>"
          "<emit><CPF>12345678909</CPF></emit>"));
  EXPECT_EQ(compl_.Compl.Entrega.TipoData, TcteTipoDataPeriodo::tdNaoInformado);
  EXPECT_EQ(compl_.Compl.Entrega.TipoHora, TcteTipoHorarioIntervalo::thNaoInformado);
  ASSERT_EQ(compl_.Compl.ObsCont.Count(), 1);
  EXPECT_EQ(compl_.Compl.ObsCont[0]->xCampo, "");
  EXPECT_EQ(compl_.Compl.ObsCont[0]->xTexto, "LIVRE");
  // The issuer's one document member holds a CPF too.
  EXPECT_EQ(compl_.emit.CNPJ, "12345678909");

  // Taxes: an unknown ICMS45 code leaves the situation; no ICMS still reads the rest; amounts
  // as the layout writes them (the other forms are refused, see CTeReescritaTest).
  const TCTe imp = LerCTe(CTeReduzido(
      "", "<vPrest><vTPrest>1500.25</vTPrest><vRec>0</vRec></vPrest>"
          "<imp><ICMS><ICMS45><CST>77</CST></ICMS45></ICMS><infTribFed><vIR>1.5</vIR></infTribFed>"
          "<IBSCBS><cClassTrib>000001</cClassTrib></IBSCBS><vTotDFe>9.99</vTotDFe></imp>"));
  EXPECT_EQ(imp.vPrest.vTPrest, M("1500.25"));
  EXPECT_EQ(imp.vPrest.vRec, Currency());
  // An unknown code inside ICMS45 leaves both the group's CST and SituTrib at cstVazio, and the
  // read goes on to the federal taxes. Code that branches on SituTrib therefore has to handle
  // cstVazio even when an ICMS group was in the document.
  EXPECT_EQ(imp.imp.ICMS.SituTrib, TCSTIcms::cstVazio);
  EXPECT_EQ(imp.imp.ICMS.ICMS45.CST, TCSTIcms::cstVazio);
  EXPECT_EQ(imp.imp.infTribFed.vIR, M("1.5"));
  // A missing CST gives cstNenhum while the class beside it is still read. Only a CST that is
  // present but has the wrong form, such as 99, is refused.
  EXPECT_EQ(imp.imp.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
  EXPECT_DOUBLE_EQ(imp.imp.vTotDFe, 9.99);
  const TCTe noImp = LerCTe(CTeReduzido("", "<imp><ICMSUFFim><vICMSUFFim>3</vICMSUFFim></ICMSUFFim></imp>"));
  EXPECT_EQ(noImp.imp.ICMS.SituTrib, TCSTIcms::cstVazio);
  EXPECT_EQ(noImp.imp.ICMSUFFim.vICMSUFFim, M("3"));

  // Paper invoices, keys under either name, a unit code outside the table.
  const TCTe docs = LerCTe(CTeReduzido(
      "", "<infCTeNorm><infCarga><infQ><cUnid>07</cUnid></infQ></infCarga><infDoc>"
          "<infNF><mod>04</mod><nDoc>1</nDoc><dEmi>2019-02-01</dEmi><vNF>10.00</vNF><nCFOP>5101</nCFOP>"
          "<nPeso>1.234</nPeso><infUnidCarga><tpUnidCarga>2</tpUnidCarga></infUnidCarga></infNF>"
          "<infNF><mod>99</mod></infNF>"
          "<infNFe><chNFe>35240344555666000172550010000001001100000000</chNFe></infNFe>"
          "<infNFe><chave>A</chave><chNFe>B</chNFe></infNFe>"
          "<infOutros><tpDoc>99</tpDoc><descOutros>RECIBO</descOutros><vDocFisc>5</vDocFisc></infOutros>"
          "<infDCe><chave>D1</chave></infDCe></infDoc>"
          "<seg><respSeg>5</respSeg><vCarga>100</vCarga></seg>"
          "<infServVinc/><ferrov><ferroEnv><CNPJ>1</CNPJ></ferroEnv></ferrov>"
          "<infModal><ferrov><ferroEnv><CNPJ>22333444000102</CNPJ></ferroEnv></ferrov>"
          "<duto><dIni>2024-01-01</dIni></duto></infModal></infCTeNorm>",
      "3.00"));
  const TInfCTeNorm& n = docs.infCTeNorm;
  // The code 07 gives uM3 and no error. This is more lenient than classDuto or tpContratacao,
  // where an unknown code is refused, so uM3 in the model does not prove that the document had the
  // code for it.
  EXPECT_EQ(n.infCarga.infQ[0]->cUnid, TUnidMed::uM3);
  ASSERT_EQ(n.infDoc.infNF.Count(), 2);
  EXPECT_EQ(n.infDoc.infNF[0]->modelo, TcteModeloNF::moNFProdutor);
  EXPECT_EQ(n.infDoc.infNF[0]->nCFOP, 5101);
  EXPECT_EQ(n.infDoc.infNF[0]->nPeso, M("1.234"));
  EXPECT_EQ(n.infDoc.infNF[0]->infUnidCarga[0]->tpUnidCarga, TUnidCarga::ucULD);
  EXPECT_EQ(n.infDoc.infNF[1]->modelo, TcteModeloNF::moNF011AAvulsa);
  EXPECT_EQ(n.infDoc.infNFe[0]->chave, "35240344555666000172550010000001001100000000");
  // When both names are present chave wins: A is kept and B ignored. The item before it has only
  // chNFe, which is then used.
  EXPECT_EQ(n.infDoc.infNFe[1]->chave, "A");
  EXPECT_EQ(n.infDoc.infOutros[0]->tpDoc, TcteTipoDocumento::tdOutros);
  EXPECT_EQ(n.infDoc.infOutros[0]->vDocFisc, M("5"));
  EXPECT_EQ(n.infDoc.infDCe[0]->chave, "D1");
  EXPECT_EQ(n.seg[0]->respSeg, TcteRspSeg::rsTomadorServico);
  // Railways involved are read only from the mutual traffic group.
  EXPECT_EQ(n.ferrov.ferroEnv.Count(), 0);
  // Codes that are missing give the Nenhum value, while unknown ones are refused. The date beside
  // them is still read.
  EXPECT_EQ(n.duto.classDuto, TclassDuto::tcdNenhum);
  EXPECT_EQ(n.duto.tpContratacao, TtpContratacao::tcNenhum);
  EXPECT_DOUBLE_EQ(n.duto.dIni, EncodeDate(2024, 1, 1));

  // The simplified CT-e reads only its own three modals and its own billing.
  const TCTe simp = LerCTe(CTeReduzido(
      "", "<infModal><ferrov><fluxo>X</fluxo></ferrov><aquav><xNavio>N</xNavio></aquav></infModal>"
          "<cobr><fat><nFat>F</nFat></fat></cobr><infCTeNorm><cobr><fat><nFat>G</nFat></fat></cobr></infCTeNorm>",
      "4.00", "57", "5"));
  EXPECT_EQ(simp.infModal.aquav.xNavio, "N");
  EXPECT_EQ(simp.infCTeNorm.ferrov, TFerrov());
  // The text holds two billing groups, F at the top and G within infCTeNorm. The simplified CT-e
  // has to take F, and the normal data stay empty.
  EXPECT_EQ(simp.cobr.fat.nFat, "F");
  EXPECT_EQ(simp.infCTeNorm.cobr, TCobr());

  // A present but empty Id is kept; markers of a CDATA written as text are removed; a
  // signature without KeyInfo still gives its references.
  const std::string sig =
      "<infCTeSupl><qrCodCTe>&lt;![CDATA[https://q?chCTe=1]]&gt;</qrCodCTe></infCTeSupl>"
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#CTe1\">"
      "<DigestValue>ZGln</DigestValue></Reference></SignedInfo><SignatureValue>c2ln</SignatureValue></Signature>";
  // The attribute is emptied and not removed. An empty Id is read as an empty string, whereas a
  // missing one is refused with a message of its own.
  std::string semId = Trocar(CTeReduzido("", ""), "Id=\"CTe" + std::string(ChaveCTe) + "\"", "Id=\"\"");
  const TCTe assinado = LerCTe(Trocar(semId, "</infCte>", "</infCte>" + sig));
  EXPECT_EQ(assinado.infCTe.Id, "");
  // The brackets are escaped in the text, so for the parser this is plain text and no CDATA
  // section. After decoding, the value still starts with <![CDATA[ and ends with ]]>, and the
  // reader itself has to strip both.
  EXPECT_EQ(assinado.infCTeSupl.qrCodCTe, "https://q?chCTe=1");
  EXPECT_EQ(assinado.signature.URI, "#CTe1");
  EXPECT_EQ(assinado.signature.DigestValue, "ZGln");
  EXPECT_EQ(assinado.signature.SignatureValue, "c2ln");
  EXPECT_EQ(assinado.signature.X509Certificate, "");
}

// Codes the schemas allow and the tables lacked are read and kept, with an alert for a CST the
// table does not know; the document is never refused for them.
TEST(CTeXmlReaderTest, CodigosDoLeiauteForaDaTabela) {
  TCTe c;
  TCTeXmlReader leitor(&c);
  leitor.SetArquivo(CTeReduzido("<gCompraGov><tpEnteGov>6</tpEnteGov><pRedutor>10.0000</pRedutor></gCompraGov>",
                              "<imp><IBSCBS><CST>100</CST><cClassTrib>100001</cClassTrib></IBSCBS></imp>"));
  ASSERT_NO_THROW(leitor.LerXml());
  EXPECT_EQ(c.ide.gCompraGov.tpEnteGov, TtpEnteGov::tcgComiteGestorIBS);
  // For a code outside the table the enumeration says only cstNenhum, and the code itself is in
  // CSTTexto. Whoever writes the document back or shows the CST has to look at the text as well,
  // or the 100 is lost.
  EXPECT_EQ(c.imp.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
  EXPECT_EQ(c.imp.IBSCBS.CSTTexto, "100");
  EXPECT_EQ(c.imp.IBSCBS.cClassTrib, "100001");
  // The whole list is compared, so exactly one alert is expected. It gives the path of the element
  // and the code, and the known tpEnteGov 6 of the same document must not add another.
  EXPECT_EQ(leitor.ListaDeAlertas, (std::vector<std::string>{
                                       "infCte/imp/IBSCBS/CST: código 100 fora da tabela de códigos, lido e mantido "
                                       "como está"}));

  leitor.SetArquivo(CTeReduzido("<gCompraGov><tpEnteGov>5</tpEnteGov></gCompraGov>",
                              "<imp><IBSCBS><CST>000</CST></IBSCBS></imp>"));
  ASSERT_NO_THROW(leitor.LerXml());
  EXPECT_EQ(c.ide.gCompraGov.tpEnteGov, TtpEnteGov::tcgConsorcioPublico);
  EXPECT_EQ(c.imp.IBSCBS.CST, TCSTIBSCBS::cst000);
  // The same reader produced an alert in the read before. An empty list shows that alerts belong
  // to one read and are cleared at the start of the next.
  EXPECT_TRUE(leitor.ListaDeAlertas.empty());

  // The regular-taxation CST of the group follows the same rule; a code that is no three digits
  // is still refused.
  leitor.SetArquivo(CTeReduzido("", "<imp><IBSCBS><CST>000</CST><gIBSCBS><vBC>1.00</vBC><gTribRegular><CSTReg>100</CSTReg>"
                                  "<cClassTribReg>100001</cClassTribReg></gTribRegular></gIBSCBS></IBSCBS></imp>"));
  ASSERT_NO_THROW(leitor.LerXml());
  EXPECT_EQ(c.imp.IBSCBS.gIBSCBS.gTribRegular.CSTReg, TCSTIBSCBS::cstNenhum);
  // The text of this code is stored next to CSTTexto in IBSCBS, not in gTribRegular beside the
  // CSTReg it belongs to.
  EXPECT_EQ(c.imp.IBSCBS.CSTRegTexto, "100");
  EXPECT_EQ(c.imp.IBSCBS.gIBSCBS.gTribRegular.cClassTribReg, "100001");
  EXPECT_EQ(leitor.ListaDeAlertas,
            (std::vector<std::string>{"infCte/imp/IBSCBS/gIBSCBS/gTribRegular/CSTReg: código 100 fora da tabela de "
                                      "códigos, lido e mantido como está"}));
  leitor.SetArquivo(CTeReduzido("", "<imp><IBSCBS><CST>000</CST><gIBSCBS><gTribRegular><CSTReg>1A0</CSTReg>"
                                  "</gTribRegular></gIBSCBS></IBSCBS></imp>"));
  EXPECT_ANY_THROW(leitor.LerXml());

  // The authorised documents of other programs and the samples read whole.
  for (const std::string& texto :
       {tarvo::teste::ReadFile(SharedPath("fixtures/outside/cte200-procCTe.xml")),
        tarvo::teste::ReadFile(SharedPath("fixtures/outside/cteos300-procCTe.xml")), FixtureCTe("cte_v400.xml"), FixtureCTe("cteos_v400.xml"), FixtureCTe("ctesimp_v400.xml"),
        FixtureCTe("gtve_v400.xml")}) {
    // These texts have no short name, so a failure is traced by the first 200 characters, enough
    // to tell the documents apart.
    SCOPED_TRACE(texto.substr(0, 200));
    TCTe lido;
    TCTeXmlReader l(&lido);
    l.SetArquivo(texto);
    EXPECT_NO_THROW(l.LerXml());
    EXPECT_FALSE(lido.infCTe.Id.empty());
  }
}

// A forged infCte beside the signed one, or a forged document before the signed one: refused
// before any field is read, for the CT-e and the CT-e OS.
TEST(CTeXmlReaderForjado, ForgedInfCteBesideTheSignedOneIsRefused) {
  for (const char* arquivo : {"cte200-procCTe.xml", "cteos300-procCTe.xml"}) {
    SCOPED_TRACE(arquivo);
    const std::string xml = ReadFile(SharedPath(std::string("fixtures/outside/") + arquivo));
    // a is the position of the start tag and b the one just past the end tag, whose length is 9.
    // Inserting at a puts text directly before infCte and inserting at b directly after it,
    // without cutting into the element.
    const std::size_t a = xml.find("<infCte "), b = xml.find("</infCte>") + 9;
    const std::string inf = xml.substr(a, b - a);
    std::string forjado = inf;
    // The prefix Id="CTe has 7 characters, so the position 8 further on is the second digit of the
    // key. A key beginning with 35 would begin with 39. The two Ids then differ, and the refusal
    // cannot come from a check for equal Ids alone.
    forjado.replace(forjado.find("Id=\"CTe") + 8, 1, "9");
    const std::size_t nome = forjado.find("<xNome>") + 7;
    // The position is moved past the 7 characters of the tag, and the text up to the next bracket
    // is replaced. The changed name is what would show in the model if the copy were read.
    forjado.replace(nome, forjado.find('<', nome) - nome, "EMITENTE FORJADO");
    const std::string documento = std::string(arquivo).find("cteos") == 0 ? "CTeOS" : "CTe";
    const std::size_t d = xml.find("<" + documento + " ");
    // The document is cut from its start tag to the end of its end tag. The 3 added to the length
    // of the name are the characters </ and > around it.
    const std::string doc = xml.substr(d, xml.find("</" + documento + ">") + documento.size() + 3 - d);
    // Keeps the document's start up to infCte, puts the changed copy in and closes the document at
    // once. What followed infCte, the signature included, is left out, so this document is
    // unsigned.
    const std::string docForjado = doc.substr(0, doc.find(inf)) + forjado + "</" + documento + ">";
    // The four cases put the copy before the original, after it, in its place with the original
    // moved into infCTeSupl, and in a whole document before the real one. The third matters
    // because the two are not siblings there, so a search among the direct children of the
    // document would find one and miss the other.
    const struct {
      const char* Nome;
      std::string Xml;
    } casos[] = {
        {"forjado antes", xml.substr(0, a) + forjado + xml.substr(a)},
        {"forjado depois", xml.substr(0, b) + forjado + xml.substr(b)},
        {"original no suplemento", xml.substr(0, a) + forjado + "<infCTeSupl>" + inf + "</infCTeSupl>" + xml.substr(b)},
        {"documento forjado antes", xml.substr(0, d) + docForjado + xml.substr(d)},
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(c.Nome);
      TCTe cte;
      TCTeXmlReader leitor(&cte);
      leitor.SetArquivo(c.Xml);
      try {
        leitor.LerXml();
        // Reached only when LerXml accepted the text. It marks the test as failed but lets it go
        // on, so the checks below also show what was taken into the model.
        ADD_FAILURE() << "read";
      } catch (const EZUReException& e) {
        EXPECT_NE(std::string(e.what()).find("mais de um elemento"), std::string::npos) << e.what();
      }
      // The model was new, so an empty Id and issuer show that the refusal came before these
      // fields were filled. Nothing of the copy may reach a caller who looks at the model in spite
      // of the error.
      EXPECT_EQ(cte.infCTe.Id, "");
      EXPECT_EQ(cte.emit.xNome, "");
    }
    TCTe cte;
    TCTeXmlReader leitor(&cte);
    leitor.SetArquivo(xml);
    // The unchanged document has to be read, which shows that the refusals above come from the
    // second element and not from something else in the file.
    EXPECT_TRUE(leitor.LerXml());
    // The expected Id is taken from the text itself: 4 characters skip Id=" and 47 are the prefix
    // CTe plus the 44 digits of the key.
    EXPECT_EQ(cte.infCTe.Id, inf.substr(inf.find("Id=\"") + 4, 47));
  }
}

// Each decimal takes the places its element has in the layout, and no more: a text with more
// would be read as one number and written as another, rounded to the layout's places.
TEST(CTeXmlReaderTest, EachDecimalTakesThePlacesOfItsElement) {
  // Each row gives a value that just fits and one with a single place more. For vTotTrib with two
  // places, 0.01 is read, while 0.007 has to be refused: kept as a number it would be written back
  // as 0.01, a different value. vTar appears twice because its limit is 2 places by air and 6 by
  // pipeline.
  const struct {
    const char* Arquivo;
    bool Modal;
    const char* Elemento;
    const char* Cabe;   // the most places the element has
    const char* Passa;  // one more
  } casos[] = {
      {"cte_v400.xml", false, "vTPrest", "10.25", "10.255"},   {"cte_v400.xml", false, "qCarga", "1.2345", "1.23456"},
      {"cte_v400.xml", false, "qtdRat", "1.505", "1.5055"},    {"cte_v400.xml", false, "pIBSUF", "0.1234", "0.12345"},
      {"cteos_v400.xml", false, "vTotTrib", "0.01", "0.007"},  {"modal_aereo.xml", true, "vTar", "4.75", "4.755"},
      {"modal_duto.xml", true, "vTar", "0.123456", "0.1234567"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Arquivo) + " " + c.Elemento);
    const std::string base = c.Modal ? ComModal(FixtureCTe(c.Arquivo)) : FixtureCTe(c.Arquivo);
    const std::string original = Elemento(base, c.Elemento);
    // An element missing from the sample would make Trocar search for an empty string and put the
    // new one in front of the document. Both reads would then fail for a reason that has nothing
    // to do with decimals.
    ASSERT_FALSE(original.empty());
    auto com = [&](const char* texto) {
      return Trocar(base, original, "<" + std::string(c.Elemento) + ">" + texto + "</" + c.Elemento + ">");
    };
    EXPECT_NO_THROW(LerCTe(com(c.Cabe)));
    // When no error is raised, m is empty and both checks below fail, so a value that is silently
    // rounded is noticed. The message has to name the element and repeat the text as written, so
    // that the user can find it in the document.
    const std::string m = Mensagem<EConvertError>([&] { LerCTe(com(c.Passa)); });
    EXPECT_NE(m.find(c.Elemento), std::string::npos) << m;
    EXPECT_NE(m.find(c.Passa), std::string::npos) << m;
  }
}
