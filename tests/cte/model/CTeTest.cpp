/*
 * Exercises the CT-e document tree as a value: its defaults, the independence of its groups, its
 * owning lists and its deep copy. One helper fills a document with sample data and another
 * compares two documents group by group; the copy test combines them, filling a source, assigning
 * it, then altering and freeing the source while the copy is compared with a freshly filled
 * reference. Both helpers have to keep pace with the tree, because a group that is neither filled
 * nor compared can lose its data in a copy without any test failing. The tests share no state,
 * since each builds its own documents.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cte/model/CTe.h"
#include "dfe/base/Exceptions.h"

using namespace tarvo;
using namespace tarvo::cte;

namespace {

// A document with every group of the tree filled, lists with nested lists included.
void Preencher(TCTe& c) {
  // Call this on a new document: each New() appends an item, so a second call on the same object
  // would double the lists and it would no longer equal a document filled once. The values are
  // fixed, which lets two separate calls produce equal trees. They need not describe a consistent
  // document; road, air, water, rail and pipeline data are filled side by side.
  c.infCTe.Id = "CTe35240112345678000199570010000001231000001234";
  c.infCTe.versao = 4;

  c.ide.cUF = 35;
  c.ide.natOp = "PRESTACAO DE SERVICO";
  c.ide.modelo = 57;
  c.ide.nCT = 123;
  c.ide.dhEmi = EncodeDateTime(2024, 1, 2, 10, 11, 12);
  // This value and the next two differ from those of a new document (taProducao, tcNormal, tiNao),
  // so a copy that skipped one of them would compare unequal. Keep that property when changing
  // sample values.
  c.ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  c.ide.tpCTe = TcteTipoCTe::tcSubstituto;
  c.ide.indGlobalizado = TIndicador::tiSim;
  c.ide.modal = TModal::mdAquaviario;
  c.ide.toma03.Toma = TcteTomador::tmDestinatario;
  c.ide.toma4.toma = TcteTomador::tmOutros;
  c.ide.toma4.enderToma.xLgr = "Rua do Tomador";
  c.ide.infPercurso.New()->UFPer = "MG";
  c.ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao;
  c.ide.gCompraGov.pRedutor = 12.5;

  c.Compl.xObs = "Observação";
  c.Compl.fluxo.pass.New()->xPass = "CAMPINAS";
  c.Compl.Entrega.TipoData = TcteTipoDataPeriodo::tdNoPeriodo;
  c.Compl.Entrega.noPeriodo.dIni = EncodeDate(2024, 1, 3);
  c.Compl.Entrega.noInter.hFim = EncodeTime(18, 0, 0);
  // New() returns a plain pointer to an item the list already owns. It serves here to set several
  // members and must not be deleted.
  auto* obs = c.Compl.ObsCont.New();
  obs->xCampo = "Pedido";
  obs->xTexto = "4711";
  c.Compl.ObsFisco.New()->xCampo = "Fisco";

  c.emit.CNPJ = "12345678000199";
  c.emit.enderEmit.xMun = "SAO PAULO";
  c.emit.CRT = TCRT::crtRegimeNormal;
  c.toma.enderToma.cMun = 3550308;
  c.toma.indIEToma = TindIEDest::inNaoContribuinte;
  c.rem.xNome = "Remetente";
  c.rem.locColeta.xLgr = "Rua da Coleta";
  c.exped.enderExped.CEP = 1310100;
  c.receb.email = "receb@example.com";
  c.dest.locEnt.cMun = 3304557;

  c.vPrest.vTPrest = Currency::FromString("1500.25");
  auto* comp = c.vPrest.Comp.New();
  comp->xNome = "FRETE PESO";
  comp->vComp = Currency::FromString("1000");

  c.imp.ICMS.SituTrib = TCSTIcms::cst90;
  c.imp.ICMS.ICMS90.CST = TCSTIcms::cst90;
  c.imp.ICMS.ICMS90.pICMS = Currency::FromString("12.5");
  c.imp.ICMS.ICMS20.vICMSDeson = 3.25;
  c.imp.ICMSUFFim.vICMSUFFim = Currency::FromString("7.1");
  c.imp.infTribFed.vPIS = Currency::FromString("1.65");
  c.imp.IBSCBS.CST = TCSTIBSCBS::cst000;
  c.imp.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif = 10;
  // 0.9 has no exact binary form, yet the exact comparison later holds, because both sides come
  // from this same literal or from a copy of it.
  c.imp.IBSCBS.gIBSCBS.gCBS.gRed.pAliqEfet = 0.9;
  c.imp.IBSCBS.gEstornoCred.vCBSEstCred = 2;
  c.imp.vTotDFe = 1600.5;

  auto& norm = c.infCTeNorm;
  norm.infCarga.vCarga = Currency::FromString("50000");
  auto* q = norm.infCarga.infQ.New();
  q->cUnid = TUnidMed::uKG;
  q->qCarga = Currency::FromString("1200.5");
  // The deepest chain of the tree: a note holds transport units, these hold cargo units, and those
  // hold seals. Each level keeps its pointer so that the next list can be filled through it.
  auto* nf = norm.infDoc.infNF.New();
  nf->modelo = TcteModeloNF::moNFProdutor;
  nf->nDoc = "123";
  auto* ut = nf->infUnidTransp.New();
  ut->tpUnidTransp = TUnidTransp::utRodoReboque;
  ut->lacUnidTransp.New()->nLacre = "L-1";
  auto* ucNoTransp = ut->infUnidCarga.New();
  ucNoTransp->idUnidCarga = "CONT-1";
  ucNoTransp->lacUnidCarga.New()->nLacre = "L-2";
  // The note also has cargo units directly under it, apart from those inside its transport unit.
  // The different identifiers, CONT-1 there and CONT-2 here, make a mix-up of the two lists
  // visible in a comparison.
  nf->infUnidCarga.New()->idUnidCarga = "CONT-2";
  norm.infDoc.infNFe.New()->chave = "35240112345678000199550010000001231000001234";
  norm.infDoc.infOutros.New()->tpDoc = TcteTipoDocumento::tdOutros;
  norm.infDoc.infDCe.New()->chave = "DCE";
  auto* emiDocAnt = norm.docAnt.emiDocAnt.New();
  emiDocAnt->xNome = "Anterior";
  auto* idDocAnt = emiDocAnt->idDocAnt.New();
  idDocAnt->idDocAntPap.New()->tpDoc = TcteTipoDocumentoAnterior::daBL;
  idDocAnt->idDocAntEle.New()->chCTe = "CHAVE-ANT";
  norm.seg.New()->respSeg = TcteRspSeg::rsTomadorServico;
  auto* veic = norm.rodo.veic.New();
  veic->placa = "ABC1D23";
  veic->Prop.xNome = "Proprietário";
  norm.rodo.occ.New()->emiOcc.CNPJ = "11111111000191";
  norm.rodo.valePed.New()->vValePed = Currency::FromString("15");
  norm.rodo.lacRodo.New()->nLacre = "R-1";
  norm.rodo.moto.New()->CPF = "12345678909";
  norm.rodoOS.veic.prop.TAF = "TAF";
  norm.rodoOS.infFretamento.tpFretamento = TtpFretamento::tpContinuo;
  norm.aereo.natCarga.cinfManu.New()->nInfManu = TpInfManu::imPI970;
  norm.aereo.peri.New()->nONU = "1203";
  norm.aereo.tarifa.vTar = Currency::FromString("3.5");
  norm.aquav.direc = TcteDirecao::drOeste;
  norm.aquav.balsa.New()->xBalsa = "Balsa 1";
  auto* cont = norm.aquav.detCont.New();
  cont->Lacre.New()->nLacre = "C-1";
  cont->infDoc.infNF.New()->unidRat = 1.5;
  cont->infDoc.infNFe.New()->chave = "NFE-CONT";
  norm.ferrov.trafMut.ferrEmi = TcteTrafegoMutuo::tmDestino;
  norm.ferrov.ferroEnv.New()->enderFerro.UF = "PR";
  norm.ferrov.detVag.New()->pesoR = Currency::FromString("60");
  norm.duto.classDuto = TclassDuto::tcdOleoduto;
  norm.duto.tpContratacao = TtpContratacao::tcCapacidadeSaida;
  norm.multimodal.indNegociavel = TdfeindNegociavel::inNegociavel;
  norm.peri.New()->uniAP = TpUniMed::umTI;
  norm.veicNovos.New()->chassi = "9BWZZZ";
  norm.cobr.fat.nFat = "F-1";
  norm.cobr.dup.New()->vDup = Currency::FromString("750");
  norm.infCteSub.indAlteraToma = TIndicador::tiSim;
  norm.infCteSub.tomaICMS.refNF.nro = 99;
  norm.infCteSub.tomaNaoICMS.refCteAnu = "ANU";
  norm.infGlobalizado.xObs = "Globalizado";
  norm.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = "MULTI";
  norm.infServico.qCarga = Currency::FromString("2");
  norm.infDocRef.New()->chBPe = "BPE";
  norm.refCTeCanc = "CANC";
  auto* gtve = norm.infGTVe.New();
  gtve->chCTe = "GTVE";
  gtve->Comp.New()->tpComp = TtpComp::tcOutros;

  c.infCteComp.chave = "COMP";
  c.infCteComp10.New()->chCTe = "COMP-1";
  c.infCteAnu.chCTe = "ANULADO";
  c.autXML.New()->CNPJCPF = "12345678909";
  c.infRespTec.idCSRT = 1;
  c.infCTeSupl.qrCodCTe = "https://example.com/qr";
  c.origem.xMun = "Origem";
  c.destino.xMun = "Destino";
  c.detGTV.qCarga = 3;
  auto* esp = c.detGTV.infEspecie.New();
  esp->tpEspecie = TEspecie::teMoeda;
  esp->vEspecie = 1000.5;
  c.detGTV.infVeiculo.New()->placa = "GTV1A23";

  c.procCTe.nProt = "135240000000001";
  c.procCTe.cStat = 100;
  c.procCTe.dhRecbto = EncodeDateTime(2024, 1, 2, 10, 15, 0);
  c.procCTe.XML_prot = "<protCTe/>";
  c.signature.DigestValue = "ZGlnZXN0";
  c.signature.X509Certificate = "Y2VydA==";

  // The document has its own cargo group besides the one in infCTeNorm. Different members are set
  // in the two, so copying one over the other would not go unnoticed.
  c.infCarga.proPred = "SIMPLIFICADO";
  auto* det = c.det.New();
  det->cMunIni = 3550308;
  det->Comp.New()->xNome = "ITEM";
  det->infNFe.New()->infUnidCarga.New()->idUnidCarga = "DET-UC";
  // The copy test reaches this nested list again by position, through item 0 at each level, and
  // expects exactly one entry in infNFeTranspParcial.
  auto* docAnt = det->infdocAnt.New();
  docAnt->tpPrest = TtpPrest::tpParcial;
  docAnt->infNFeTranspParcial.New()->chNFe = "PARCIAL";
  c.infModal.rodo.RNTRC = "12345678";
  c.infModal.aereo.nMinu = 7;
  c.infModal.aquav.irin = "IRIN";
  c.cobr.dup.New()->nDup = "001";
  c.infCteSub.chCte = "SUB";
  c.total.vTRec = Currency::FromString("99.99");
}

// Group by group: every data group compares member by member, lists item by item.
void ExpectMesmoConteudo(const TCTe& a, const TCTe& b) {
  // The EXPECT macros do not stop at the first mismatch, so one run reports each group that
  // differs. A group added to the document needs a line here as well, otherwise its copying goes
  // unchecked.
  EXPECT_TRUE(a.infCTe == b.infCTe);
  EXPECT_TRUE(a.ide == b.ide);
  EXPECT_TRUE(a.Compl == b.Compl);
  EXPECT_TRUE(a.emit == b.emit);
  EXPECT_TRUE(a.toma == b.toma);
  EXPECT_TRUE(a.rem == b.rem);
  EXPECT_TRUE(a.exped == b.exped);
  EXPECT_TRUE(a.receb == b.receb);
  EXPECT_TRUE(a.dest == b.dest);
  EXPECT_TRUE(a.vPrest == b.vPrest);
  EXPECT_TRUE(a.imp == b.imp);
  EXPECT_TRUE(a.infCTeNorm == b.infCTeNorm);
  EXPECT_TRUE(a.infCteComp == b.infCteComp);
  EXPECT_TRUE(a.infCteComp10 == b.infCteComp10);
  EXPECT_TRUE(a.infCteAnu == b.infCteAnu);
  EXPECT_TRUE(a.autXML == b.autXML);
  EXPECT_TRUE(a.infRespTec == b.infRespTec);
  EXPECT_TRUE(a.infCTeSupl == b.infCTeSupl);
  EXPECT_TRUE(a.origem == b.origem);
  EXPECT_TRUE(a.destino == b.destino);
  EXPECT_TRUE(a.detGTV == b.detGTV);
  // Protocol and signature are compared by selected members, the same ones the filling helper
  // sets. The protocol members left out here are covered by the separate protocol test.
  EXPECT_EQ(a.procCTe.nProt, b.procCTe.nProt);
  EXPECT_EQ(a.procCTe.cStat, b.procCTe.cStat);
  EXPECT_EQ(a.procCTe.dhRecbto, b.procCTe.dhRecbto);
  EXPECT_EQ(a.procCTe.XML_prot, b.procCTe.XML_prot);
  EXPECT_EQ(a.signature.DigestValue, b.signature.DigestValue);
  EXPECT_EQ(a.signature.X509Certificate, b.signature.X509Certificate);
  EXPECT_TRUE(a.infCarga == b.infCarga);
  EXPECT_TRUE(a.det == b.det);
  EXPECT_TRUE(a.infModal == b.infModal);
  EXPECT_TRUE(a.cobr == b.cobr);
  EXPECT_TRUE(a.infCteSub == b.infCteSub);
  EXPECT_TRUE(a.total == b.total);
}

}  // namespace

TEST(CTeTest, NewDocumentHasEveryGroupEmptyAndTheDefaults) {
  TCTe c;
  EXPECT_EQ(c.ide.indGlobalizado, TIndicador::tiNao);
  EXPECT_EQ(c.ide.tpCTe, TcteTipoCTe::tcNormal);
  EXPECT_EQ(c.ide.tpAmb, TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(c.ide.modelo, 0);
  EXPECT_EQ(c.ide.infPercurso.Count(), 0);
  EXPECT_EQ(c.infCTeNorm.infCteSub.indAlteraToma, TIndicador::tiNao);
  EXPECT_EQ(c.infCteSub.indAlteraToma, TIndicador::tiNao);
  EXPECT_EQ(c.emit.CRT, TCRT::crtNenhum);
  EXPECT_EQ(CRTCTeToStr(c.emit.CRT), "");

  const TICMS& icms = c.imp.ICMS;
  EXPECT_EQ(icms.SituTrib, TCSTIcms::cstVazio);
  // Each tax group carries its own CST, so all seven are checked besides SituTrib; a single one
  // with another initial value would fail here.
  for (TCSTIcms cst : {icms.ICMS00.CST, icms.ICMS20.CST, icms.ICMS45.CST, icms.ICMS60.CST,
                       icms.ICMS90.CST, icms.ICMSOutraUF.CST, icms.ICMSSN.CST})
    EXPECT_EQ(cst, TCSTIcms::cstVazio);

  // Enumerations without an empty member start at their first one; the pipeline's first
  // members have the empty code.
  EXPECT_EQ(c.infCTeNorm.aquav.direc, TcteDirecao::drNorte);
  EXPECT_EQ(c.infCTeNorm.ferrov.tpTraf, TcteTipoTrafego::ttProprio);
  EXPECT_EQ(classDutoToStr(c.infCTeNorm.duto.classDuto), "");
  EXPECT_EQ(tpContratacaoToStr(c.infCTeNorm.duto.tpContratacao), "");
  EXPECT_EQ(c.Compl.Entrega.TipoData, TcteTipoDataPeriodo::tdSemData);

  // An empty group is a group whose members are empty: a new document equals another one.
  TCTe outro;
  // Comparing two new documents also guards against members without an initial value, whose
  // contents could differ from one object to the next.
  ExpectMesmoConteudo(c, outro);
}

TEST(CTeTest, GroupsOfTheSameClassAreSeparateObjects) {
  TCTe c;
  // The pattern of this test is to write through one group and read its sibling. The address check
  // below adds that the two are distinct objects even where their values happen to agree.
  c.infCTeNorm.aereo.nMinu = 5;
  EXPECT_EQ(c.infModal.aereo.nMinu, 0);
  EXPECT_NE(&c.infCTeNorm.aereo, &c.infModal.aereo);

  c.origem.xMun = "A";
  EXPECT_EQ(c.destino.xMun, "");
  EXPECT_EQ(c.emit.enderEmit.xMun, "");

  c.infCarga.infQ.New();
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ.Count(), 0);
  c.cobr.dup.New();
  EXPECT_EQ(c.infCTeNorm.cobr.dup.Count(), 0);
  c.infCteSub.chCte = "X";
  EXPECT_EQ(c.infCTeNorm.infCteSub.chCte, "");

  c.Compl.ObsCont.New()->xCampo = "a";
  EXPECT_EQ(c.Compl.ObsFisco.Count(), 0);

  // A vehicle of the carrier leaves its owner group empty; a pick-up place is there, empty.
  auto* veic = c.infCTeNorm.rodo.veic.New();
  EXPECT_TRUE(veic->Prop == TProp{});
  EXPECT_TRUE(c.rem.locColeta == TLocColeta{});

  // Each transport and cargo unit owns its own lists.
  auto* nf = c.infCTeNorm.infDoc.infNF.New();
  // The seal goes to the cargo unit inside the transport unit. The note's direct cargo list and
  // the transport unit's own seal list must therefore both stay at zero.
  nf->infUnidTransp.New()->infUnidCarga.New()->lacUnidCarga.New()->nLacre = "1";
  EXPECT_EQ(nf->infUnidCarga.Count(), 0);
  EXPECT_EQ(nf->infUnidTransp.Items(0)->lacUnidTransp.Count(), 0);

  // Money keeps four decimals; the tax-reform values are reals.
  c.imp.ICMS.ICMS00.pICMS = Currency::FromString("12.5");
  // Raw() exposes the scaled integer: 12.5 times 10000 gives 125000.
  EXPECT_EQ(c.imp.ICMS.ICMS00.pICMS.Raw(), 125000);
}

TEST(CTeTest, ListOperations) {
  TCTe c;
  auto& lista = c.infCteComp10;
  auto* primeiro = lista.New();
  primeiro->chCTe = "1";
  auto* segundo = lista.Add();
  segundo->chCTe = "2";
  // ASSERT rather than EXPECT, because the lines below index both items and make no sense with
  // another count.
  ASSERT_EQ(lista.Count(), 2);
  EXPECT_EQ(lista.Items(0), primeiro);
  EXPECT_EQ(lista[1]->chCTe, "2");

  // Out of range: the list's index error, nothing changed.
  EXPECT_THROW(lista.Items(2), EListError);
  EXPECT_THROW(lista.Items(-1), EListError);
  // With two items the valid indexes are 0 and 1, so 2 is already out of range: SetItems replaces
  // an existing item and does not append.
  EXPECT_THROW(lista.SetItems(2, std::make_unique<TInfCteCompCollectionItem>()), EListError);
  EXPECT_EQ(lista.Count(), 2);

  // Writing an item frees the one it replaces (the leak checker would see it otherwise).
  auto novo = std::make_unique<TInfCteCompCollectionItem>();
  novo->chCTe = "novo";
  // Ownership moves into the list. From here on the pointer primeiro dangles and must not be used
  // again.
  lista.SetItems(0, std::move(novo));
  EXPECT_EQ(lista.Items(0)->chCTe, "novo");

  // Deleting index 0 moves the later item down, so the one holding "2" is found at index 0
  // afterwards.
  lista.Delete(0);
  ASSERT_EQ(lista.Count(), 1);
  EXPECT_EQ(lista.Items(0)->chCTe, "2");
  lista.Clear();
  EXPECT_EQ(lista.Count(), 0);

  // Freeing a document frees the items with their own lists.
  auto doc = std::make_unique<TCTe>();
  Preencher(*doc);
  // There is no expectation after this; a double free or a leak in the nested lists shows up as a
  // crash or a sanitizer report.
  doc.reset();
}

TEST(CTeTest, AssignCopiesEverythingAndSharesNothing) {
  auto origem = std::make_unique<TCTe>();
  Preencher(*origem);

  TCTe copia;
  // The target starts with old entries so that replacing can be told from appending. After the
  // assignment both lists must count 1; appending would give 2 and 3.
  copia.autXML.New()->CNPJCPF = "antigo";
  copia.infCTeNorm.rodo.veic.New();
  copia.infCTeNorm.rodo.veic.New();
  copia.Assign(*origem);
  ExpectMesmoConteudo(copia, *origem);
  EXPECT_EQ(copia.autXML.Count(), 1);
  EXPECT_EQ(copia.infCTeNorm.rodo.veic.Count(), 1);

  // The copy's items are its own.
  EXPECT_NE(copia.infCTeNorm.infDoc.infNF.Items(0), origem->infCTeNorm.infDoc.infNF.Items(0));
  EXPECT_NE(copia.det.Items(0)->infdocAnt.Items(0),
            origem->det.Items(0)->infdocAnt.Items(0));

  // Changing the source, deep down, leaves the copy as it was.
  origem->infCTeNorm.infDoc.infNF.Items(0)->infUnidTransp.Items(0)->lacUnidTransp.Items(0)
      ->nLacre = "mudou";
  origem->det.Items(0)->infdocAnt.Items(0)->infNFeTranspParcial.Clear();
  origem->Compl.ObsCont.Items(0)->xTexto = "mudou";
  origem->procCTe.nProt = "mudou";
  origem->signature.DigestValue = "mudou";
  EXPECT_EQ(copia.infCTeNorm.infDoc.infNF.Items(0)->infUnidTransp.Items(0)
                ->lacUnidTransp.Items(0)->nLacre,
            "L-1");
  EXPECT_EQ(copia.det.Items(0)->infdocAnt.Items(0)->infNFeTranspParcial.Count(), 1);
  EXPECT_EQ(copia.Compl.ObsCont.Items(0)->xTexto, "4711");
  EXPECT_EQ(copia.procCTe.nProt, "135240000000001");
  EXPECT_EQ(copia.signature.DigestValue, "ZGlnZXN0");

  // Freeing the source leaves the copy whole (the address sanitizer sees any shared item).
  origem.reset();
  // The source is gone, so the expected content is rebuilt with the same helper.
  TCTe referencia;
  Preencher(referencia);
  ExpectMesmoConteudo(copia, referencia);

  // Assigning a document to itself changes nothing; an empty source empties the target.
  copia.Assign(copia);
  ExpectMesmoConteudo(copia, referencia);
  copia.Assign(TCTe());
  ExpectMesmoConteudo(copia, TCTe());
  EXPECT_EQ(copia.infCTeNorm.infDoc.infNF.Count(), 0);
}

TEST(CTeTest, ProtocolAssignCopiesTheValues) {
  TProcCTe a;
  a.tpAmb = TZUReTipoAmbiente::taHomologacao;
  a.chCTe = "CHAVE";
  a.cMsg = 7;
  a.xMsg = "mensagem";
  a.Versao = "4.00";
  a.XML_CTe = "<CTe/>";
  a.PathRetConsSitCTe = "/tmp/x";
  TProcCTe b;
  // The protocol group is assigned on its own, outside a document. Keep the source values
  // different from the initial ones of b, since a skipped member would otherwise compare equal.
  b.Assign(a);
  EXPECT_EQ(b.tpAmb, a.tpAmb);
  EXPECT_EQ(b.chCTe, a.chCTe);
  EXPECT_EQ(b.cMsg, a.cMsg);
  EXPECT_EQ(b.xMsg, a.xMsg);
  EXPECT_EQ(b.Versao, a.Versao);
  EXPECT_EQ(b.XML_CTe, a.XML_CTe);
  EXPECT_EQ(b.PathRetConsSitCTe, a.PathRetConsSitCTe);
}
