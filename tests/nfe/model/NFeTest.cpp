/*
 * Checks the value behaviour of the note model: what a new TNFe holds, how its lists create and
 * keep items, and whether a copy is deep. Preencher fills a note with many non-default values; the
 * copy test calls it once for the source and once for the expected result, so it has to give equal
 * notes on each call. ConferirNovoEAdd runs one append check over any of the list types. The other
 * tests build small lists or items by hand, and no object is shared between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/Gerador.h"
#include "nfe/model/NFe.h"

using namespace tarvo;
using namespace tarvo::nfe;

namespace {

// A note with every kind of group filled: lists inside list items, the tax-reform groups, the
// signature and the protocol included.
void Preencher(TNFe& n) {
  n.infNFe.ID = "NFe43180906929383000163550010000000261000010301";
  n.infNFe.Versao = 4;

  n.Ide.cUF = 43;
  n.Ide.cNF = 1030;
  n.Ide.natOp = "Venda de produção";
  n.Ide.modelo = 55;
  n.Ide.nNF = 26;
  n.Ide.dEmi = EncodeDateTime(2018, 9, 25, 10, 0, 0);
  n.Ide.tpNF = TTipoNFe::tnSaida;
  n.Ide.idDest = TdfeDestinoOperacao::doInterestadual;
  n.Ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  n.Ide.finNFe = TdfeFinalidadeNFe::fnDebito;
  n.Ide.tpNFDebito = TtpNFDebito::tdMultaJuros;
  n.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgMunicipios;
  n.Ide.gCompraGov.pRedutor = 12.5;
  n.Ide.gPagAntecipado.New()->refNFe = "43180906929383000163550010000000251000010309";
  // New returns a pointer to the item already stored in the list, so fields set through it are the
  // list's own and nothing has to be put back.
  auto* ref = n.Ide.NFref.New();
  ref->refNFe = "43180906929383000163550010000000241000010300";
  ref->RefECF.modelo = TdfeECFModRef::ECFModRef2C;
  n.Ide.NFref.New()->RefNFP.modelo = "04";

  n.Emit.CNPJCPF = "06929383000163";
  n.Emit.EnderEmit.xMun = "SAPIRANGA";
  n.Emit.CRT = TdfeCRT::crtSimplesNacional;
  n.Avulsa.vDAR = Currency::FromString("10.5");
  n.Dest.CNPJCPF = "12345678909";
  n.Dest.EnderDest.UF = "SP";
  n.Dest.indIEDest = TindIEDest::inNaoContribuinte;
  n.Retirada.xLgr = "Rua da Retirada";
  n.Entrega.cMun = 3550308;
  n.autXML.New()->CNPJCPF = "11111111111";
  n.autXML.New()->CNPJCPF = "22222222000191";

  auto* item = n.Det.New();
  item->Prod.cProd = "P1";
  item->Prod.nItem = 1;
  item->Prod.qCom = Currency::FromString("2.5");
  item->Prod.vUnCom = 1.2345678901;
  item->Prod.NVE.New()->NVE = "AA0001";
  auto* di = item->Prod.DI.New();
  di->nDi = "DI1";
  di->tpViaTransp = TdfeTipoViaTransp::tvPorReboque;
  // Two entries three lists deep (Det, DI, adi). The copy test later changes the second one in the
  // source and expects the copy not to follow.
  di->adi.New()->nAdicao = 1;
  di->adi.New()->nAdicao = 2;
  item->Prod.detExport.New()->chNFe = "CH";
  item->Prod.rastro.New()->nLote = "L1";
  // The code 02 is what makes CombDescricao give "02 - GASOLINA" on the copied item.
  item->Prod.veicProd.tpComb = "02";
  item->Prod.med.New()->cProdANVISA = "123";
  item->Prod.arma.New()->tpArma = TdfeTipoArma::taUsoRestrito;
  item->Prod.comb.cProdANP = 320102001;
  item->Prod.comb.encerrante.nBico = 3;
  item->Prod.comb.origComb.New()->indImport = TindImport::iiImportado;
  item->Prod.CredPresumido.New()->pCredPresumido = 1.5;
  item->Prod.indEscala = TdfeIndEscala::ieRelevante;
  item->Imposto.ICMS.CST = TCSTIcms::cst20;
  // The not-informed marker, 255 as an integer. A copy has to carry it through unchanged, which
  // the copy test reads back with a cast.
  item->Imposto.ICMS.modBCST = NaoInformado<TdfeDeterminacaoBaseIcmsST>();
  item->Imposto.ICMS.pICMS = Currency::FromString("18");
  item->Imposto.IPI.CST = TdfeCstIpi::ipi52;
  item->Imposto.IBSCBS.CST = TCSTIBSCBS::cst200;
  // The three gDif groups get different numbers (1, 2 and 3), so a copy that mixed up the groups
  // would compare unequal.
  item->Imposto.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif = 1;
  item->Imposto.IBSCBS.gIBSCBS.gIBSMun.gDif.pDif = 2;
  item->Imposto.IBSCBS.gIBSCBS.gCBS.gDif.pDif = 3;
  item->Imposto.IBSCBS.gIBSCBS.gCBS.gRed.pAliqEfet = 0.9;
  item->Imposto.IBSCBS.gEstornoCred.vCBSEstCred = 4;
  item->Imposto.IBSCBS.gCredPresOper.gIBSCredPres.pCredPres = 5;
  item->Imposto.IBSCBS.gCredPresOper.gCBSCredPres.pCredPres = 6;
  item->Imposto.ISel.CSTIS = TCSTIS::cstis000;
  item->DFeReferenciado.nItem = 7;
  item->obsCont.xTexto = "obs";
  // A second item left almost at its defaults, so that a copy must also keep unset values and the
  // list's count of two.
  n.Det.New()->Prod.cProd = "P2";

  n.Total.ICMSTot.vNF = Currency::FromString("100.01");
  n.Total.IBSCBSTot.gEstornoCred.vIBSEstCred = 8;
  n.Total.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF = 9;
  n.Total.vNFTot = 110.5;

  n.Transp.modFrete = TdfeModalidadeFrete::mfSemFrete;
  n.Transp.Transporta.xNome = "Transportadora";
  auto* vol = n.Transp.Vol.New();
  vol->qVol = 2;
  // Two seals on one volume: the copy test deletes the first from the source and still expects
  // LACRE2 at index 1 of the copy.
  vol->Lacres.New()->nLacre = "LACRE1";
  vol->Lacres.New()->nLacre = "LACRE2";
  n.Transp.Reboque.New()->placa = "ABC1D23";

  n.Cobr.Fat.nFat = "F1";
  n.Cobr.Dup.New()->vDup = Currency::FromString("50");
  auto* pag = n.pag.New();
  pag->tPag = TdfeFormaPagamento::fpCartaoCredito;
  pag->tBand = TdfeBandeiraCartao::bcElo;
  pag->vPag = Currency::FromString("120");
  // vTroco is a member of the payment list itself and not of a payment, so a list copy that went
  // through the items alone would lose it.
  n.pag.vTroco = Currency::FromString("19.99");

  n.infIntermed.CNPJ = "33333333000191";
  n.InfAdic.infCpl = "Complemento";
  n.InfAdic.obsCont.New()->xCampo = "campo";
  n.InfAdic.obsFisco.New()->xTexto = "texto";
  n.InfAdic.procRef.New()->tpAto = TtpAto::taConvenioICMS;
  n.exporta.UFSaidaPais = "RS";
  n.compra.xPed = "PED";
  n.cana.safra = "2018/2019";
  n.cana.fordia.New()->dia = 1;
  n.cana.deduc.New()->vDed = Currency::FromString("3");
  n.infNFeSupl.qrCode = "https://qr";
  // Built from infNFe.ID, so the ID has to be set earlier in this function; otherwise the URI
  // would be a bare "#".
  n.signature.URI = "#" + n.infNFe.ID;
  n.signature.DigestValue = "Hwr3X8T6PR7EUzdSHZYeHpn14e4=";
  n.signature.X509Certificate = "MIIE";
  n.procNFe.nProt = "143180006932433";
  n.procNFe.cStat = 100;
  n.procNFe.XML_prot = "<protNFe/>";
  n.infRespTec.idCSRT = 1;
  n.agropecuario.defensivo.New()->nReceituario = "R1";
  n.agropecuario.guiaTransito.tpGuia = TtpGuia::tpgGTA;
}

// Appends once with New and once with Add, then checks by address that both returned pointers are
// the stored items, in call order. The list is cleared first, so pointers into its former items
// must not be used after this call. The ASSERT on the count leaves the function before Items could
// be asked for an index that does not exist.
template <class TColecao>
void ConferirNovoEAdd(TColecao& colecao, const char* nome) {
  SCOPED_TRACE(nome);
  colecao.Clear();
  auto* a = colecao.New();
  auto* b = colecao.Add();
  ASSERT_EQ(colecao.Count(), 2);
  EXPECT_EQ(colecao.Items(0), a);
  EXPECT_EQ(colecao.Items(1), b);
  EXPECT_NE(a, b);
}

}  // namespace

TEST(NFeTest, FreshNoteHasOnlyItsDefaults) {
  TNFe n;
  EXPECT_EQ(n.infNFe.Versao, 0);
  EXPECT_EQ(n.Emit.CRT, TdfeCRT::crtRegimeNormal);
  EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
  EXPECT_EQ(n.Emit.EnderEmit.xPais, "BRASIL");
  EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
  EXPECT_EQ(n.Dest.EnderDest.xPais, "BRASIL");
  EXPECT_EQ(n.Det.Count(), 0);
  EXPECT_EQ(n.pag.Count(), 0);
  EXPECT_EQ(n.pag.vTroco, Currency());
  EXPECT_EQ(n.Ide.NFref.Count(), 0);

  // Everything else is a value-initialised group.
  TEmit emit;
  // The country is set by hand on the expected groups, here and for the recipient, so the
  // comparison does not depend on what a bare TEmit or TDest holds.
  emit.EnderEmit.cPais = 1058;
  emit.EnderEmit.xPais = "BRASIL";
  EXPECT_EQ(n.Emit, emit);
  TDest dest;
  dest.EnderDest.cPais = 1058;
  dest.EnderDest.xPais = "BRASIL";
  EXPECT_EQ(n.Dest, dest);
  EXPECT_EQ(n.Ide, TIde{});
  EXPECT_EQ(n.Ide.indPag, TdfeIndicadorPagamento::ipVista);
  EXPECT_EQ(n.Retirada, TRetirada{});
  // The delivery place starts without a country, unlike the issuer's and the recipient's address.
  EXPECT_EQ(n.Entrega.cPais, 0);
  EXPECT_EQ(n.Total, TTotal{});
  EXPECT_EQ(n.Transp, TTransp{});
  EXPECT_EQ(n.InfAdic, TInfAdic{});
  EXPECT_EQ(n.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgNenhum);
  EXPECT_EQ(n.agropecuario.defensivo.Count(), 0);
  EXPECT_EQ(n.signature.URI, "");
  EXPECT_EQ(n.procNFe, TProcNFe{});
  EXPECT_EQ(n.procNFe.cStat, 0);
}

TEST(NFeTest, NewItemAndPaymentDefaults) {
  TNFe n;
  const auto* item = n.Det.New();
  EXPECT_EQ(item->Prod.indEscala, TdfeIndEscala::ieNenhum);
  // A new item starts as itSomaTotalNFe, while a prod element read without IndTot gives
  // itNaoSomaTotalNFe; the reader's ContentRules test holds that other value.
  EXPECT_EQ(item->Prod.IndTot, TdfeIndicadorTotal::itSomaTotalNFe);
  EXPECT_EQ(item->Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieNenhum);
  EXPECT_EQ(item->Imposto.ICMS.vBC, Currency());
  EXPECT_EQ(item->Imposto.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
  EXPECT_EQ(item->Imposto.IBSCBS.indDoacao, TIndicadorEx::tieNenhum);
  EXPECT_EQ(item->Imposto.IBSCBS, TIBSCBS{});
  EXPECT_EQ(item->Prod.DI.Count(), 0);
  EXPECT_EQ(item->Prod.comb.origComb.Count(), 0);
  EXPECT_EQ(item->Prod.veicProd.CombDescricao(), "");

  const auto* pag = n.pag.New();
  // A payment starts with no indicator, whereas Ide.indPag of a new note starts at ipVista.
  EXPECT_EQ(pag->indPag, TdfeIndicadorPagamento::ipNenhum);
  EXPECT_EQ(static_cast<int>(pag->tBand), 255);
  EXPECT_EQ(BandeiraCartaoToStr(pag->tBand), "");  // so no brand code is written
  EXPECT_EQ(pag->vPag, Currency());
  EXPECT_EQ(pag->tpIntegra, TtpIntegra::tiNaoInformado);
}

// The order of the calls matters, because ConferirNovoEAdd clears the list it is given. Lists
// inside an item are checked before the list that owns the item: adi before DI, Lacres before Vol,
// and the lists of det before Det. With Det checked first, det and di would point to items that
// are gone.
TEST(NFeTest, NewAndAddAppendTheNewItemLast) {
  TNFe n;
  auto* det = n.Det.New();
  auto* di = det->Prod.DI.New();
  auto* vol = n.Transp.Vol.New();
  ConferirNovoEAdd(n.autXML, "autXML");
  ConferirNovoEAdd(n.Ide.NFref, "NFref");
  ConferirNovoEAdd(n.Ide.gPagAntecipado, "gPagAntecipado");
  ConferirNovoEAdd(det->Prod.NVE, "NVE");
  ConferirNovoEAdd(di->adi, "adi");
  ConferirNovoEAdd(det->Prod.detExport, "detExport");
  ConferirNovoEAdd(det->Prod.rastro, "rastro");
  ConferirNovoEAdd(det->Prod.med, "med");
  ConferirNovoEAdd(det->Prod.arma, "arma");
  ConferirNovoEAdd(det->Prod.comb.origComb, "origComb");
  ConferirNovoEAdd(det->Prod.CredPresumido, "CredPresumido");
  ConferirNovoEAdd(det->Prod.DI, "DI");
  ConferirNovoEAdd(vol->Lacres, "Lacres");
  ConferirNovoEAdd(n.Transp.Vol, "Vol");
  ConferirNovoEAdd(n.Transp.Reboque, "Reboque");
  ConferirNovoEAdd(n.Cobr.Dup, "Dup");
  ConferirNovoEAdd(n.pag, "pag");
  ConferirNovoEAdd(n.InfAdic.obsCont, "obsCont");
  ConferirNovoEAdd(n.InfAdic.obsFisco, "obsFisco");
  ConferirNovoEAdd(n.InfAdic.procRef, "procRef");
  ConferirNovoEAdd(n.cana.fordia, "fordia");
  ConferirNovoEAdd(n.cana.deduc, "deduc");
  ConferirNovoEAdd(n.agropecuario.defensivo, "defensivo");
  ConferirNovoEAdd(n.Det, "Det");
}

// SetItem writes into the stored item and does not swap the object: the address from GetItem is
// the same before and after, and a later change to outro does not reach the list. With one item in
// the list, the indexes 1 and -1 are both out of range and raise EListError.
TEST(NFeTest, SetItemStoresACopy) {
  TDupCollection dup;
  dup.New()->nDup = "001";
  TDupCollectionItem outro;
  outro.nDup = "002";
  outro.vDup = 10;
  auto* antes = dup.GetItem(0);
  dup.SetItem(0, outro);
  EXPECT_EQ(dup.GetItem(0), antes);
  EXPECT_EQ(*dup.GetItem(0), outro);
  outro.nDup = "003";
  EXPECT_EQ(dup.GetItem(0)->nDup, "002");
  EXPECT_THROW(dup.SetItem(1, outro), EListError);
  EXPECT_THROW(dup.GetItem(-1), EListError);
}

TEST(NFeTest, AssignMakesAnIndependentCopy) {
  // Held by a pointer so that the source can be destroyed in the middle of the test while the copy
  // lives on.
  auto fonte = std::make_unique<TNFe>();
  Preencher(*fonte);
  // Set in the source alone. The notes still compare equal after Assign, so the generator's text
  // takes no part in operator== either.
  fonte->signature.Gerador().ArquivoFormatoXML = "<Signature/>";

  TNFe copia;
  // What the target held before is replaced, lists included.
  for (int i = 0; i < 3; ++i) copia.Det.New()->Prod.cProd = "velho";
  copia.pag.vTroco = 5;
  copia.Assign(*fonte);
  EXPECT_TRUE(copia == *fonte);
  // The target held three items and the source two: appending would give five, and overwriting in
  // place would leave three.
  EXPECT_EQ(copia.Det.Count(), 2);

  // No object is shared.
  EXPECT_NE(copia.Det.Items(0), fonte->Det.Items(0));
  EXPECT_NE(copia.Det.Items(0)->Prod.DI.Items(0), fonte->Det.Items(0)->Prod.DI.Items(0));
  EXPECT_NE(copia.Transp.Vol.Items(0)->Lacres.Items(1), fonte->Transp.Vol.Items(0)->Lacres.Items(1));
  EXPECT_NE(&copia.signature.Gerador(), &fonte->signature.Gerador());
  EXPECT_NE(&copia.procNFe.Gerador(), &fonte->procNFe.Gerador());
  EXPECT_EQ(copia.signature.Gerador().ArquivoFormatoXML, "");  // the generator is not copied

  // Changing the source after the copy leaves the copy alone.
  fonte->Det.Items(0)->Prod.DI.Items(0)->adi.Items(1)->nAdicao = 99;
  // Removes LACRE1 from the source; a shared list would move LACRE2 to index 0 in the copy as
  // well.
  fonte->Transp.Vol.Items(0)->Lacres.Delete(0);
  fonte->pag.vTroco = 0;
  fonte->Ide.gCompraGov.pRedutor = 0;
  EXPECT_FALSE(copia == *fonte);

  // Freeing the source leaves a complete copy (the sanitiser would catch a shared object).
  fonte.reset();
  // The source has been changed and freed, so the expected content is built afresh with Preencher.
  TNFe esperado;
  Preencher(esperado);
  EXPECT_TRUE(copia == esperado);
  EXPECT_EQ(copia.Transp.Vol.Items(0)->Lacres.Items(1)->nLacre, "LACRE2");
  EXPECT_EQ(copia.pag.vTroco, Currency::FromString("19.99"));
  EXPECT_EQ(copia.Det.Items(0)->Prod.veicProd.CombDescricao(), "02 - GASOLINA");
  EXPECT_EQ(static_cast<int>(copia.Det.Items(0)->Imposto.ICMS.modBCST), 255);
  EXPECT_EQ(copia.procNFe.XML_prot, "<protNFe/>");

  // Self-assignment: an Assign that emptied the target before reading the source would lose the
  // whole note here.
  copia.Assign(copia);
  EXPECT_TRUE(copia == esperado);

  // A copy constructed from a note is the same deep copy.
  const TNFe outra(copia);
  EXPECT_TRUE(outra == esperado);
  EXPECT_NE(outra.autXML.Items(1), copia.autXML.Items(1));
}

// Fills nine fields of gIBSUF, gIBSMun and gCBS with 1 to 9, so a wrong value after the copy tells
// which field it came from. If gIBSMun were filled from gIBSUF, for example, the fourth value
// would be 1 instead of 4.
TEST(NFeTest, CopiedItemKeepsTheThreeSharesApart) {
  TDetCollectionItem item;
  auto& g = item.Imposto.IBSCBS.gIBSCBS;
  g.gIBSUF.gDif.pDif = 1;
  g.gIBSUF.gDevTrib.vDevTrib = 2;
  g.gIBSUF.gRed.pRedAliq = 3;
  g.gIBSMun.gDif.pDif = 4;
  g.gIBSMun.gDevTrib.vDevTrib = 5;
  g.gIBSMun.gRed.pRedAliq = 6;
  g.gCBS.gDif.pDif = 7;
  g.gCBS.gDevTrib.vDevTrib = 8;
  g.gCBS.gRed.pRedAliq = 9;

  TDetCollection lista;
  *lista.New() = item;
  TDetCollection copia;
  copia.Assign(lista);
  const auto& c = copia.Items(0)->Imposto.IBSCBS.gIBSCBS;
  // Listed in the order in which the fields were filled, so index i must hold i + 1; a change to
  // one order needs the same change in the other.
  const double esperados[] = {c.gIBSUF.gDif.pDif,  c.gIBSUF.gDevTrib.vDevTrib,  c.gIBSUF.gRed.pRedAliq,
                              c.gIBSMun.gDif.pDif, c.gIBSMun.gDevTrib.vDevTrib, c.gIBSMun.gRed.pRedAliq,
                              c.gCBS.gDif.pDif,    c.gCBS.gDevTrib.vDevTrib,    c.gCBS.gRed.pRedAliq};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(esperados[i], i + 1);
  EXPECT_NE(&c.gIBSUF.gDif, &lista.Items(0)->Imposto.IBSCBS.gIBSCBS.gIBSUF.gDif);
  lista.Items(0)->Imposto.IBSCBS.gIBSCBS.gCBS.gRed.pRedAliq = 0;
  EXPECT_EQ(c.gCBS.gRed.pRedAliq, 9);
}

// The list's own vTroco has to be covered by operator= and operator== besides the items. The
// target starts with two payments and must end with the single one of the source.
TEST(NFeTest, PaymentListAssignCopiesTheChange) {
  TpagCollection pag;
  pag.vTroco = Currency::FromString("2.5");
  pag.New()->tPag = TdfeFormaPagamento::fpPagamentoInstantaneo;
  TpagCollection copia;
  copia.New();
  copia.New();
  copia = pag;
  EXPECT_EQ(copia.vTroco, Currency::FromString("2.5"));
  ASSERT_EQ(copia.Count(), 1);
  EXPECT_EQ(*copia.Items(0), *pag.Items(0));
  EXPECT_TRUE(copia == pag);
  // The items are still equal and vTroco alone differs, 0 against 2.5, which must be enough to
  // make the lists unequal.
  copia.vTroco = 0;
  EXPECT_FALSE(copia == pag);
}

// A code of one digit is padded before the lookup, so 2 and 02 give the same text. A code without
// a description comes back exactly as it was, without padding: 0 stays 0, and an empty code gives
// an empty text.
TEST(NFeTest, CombDescricao) {
  const struct {
    const char* tpComb;
    const char* texto;
  } casos[] = {
      {"1", "01 - ALCOOL"},
      {"02", "02 - GASOLINA"},
      {"2", "02 - GASOLINA"},
      {"06", "06 - ELETRICO/FONTE INTERNA"},
      {"11", "11 - VIDE/CAMPO/OBSERVACAO"},
      {"17", "17 - GASOLINA/ALCOOL/GAS NATURAL"},
      {"18", "18 - GASOLINA/ELETRICO"},
      {"19", "19"},
      {"0", "0"},
      {"", ""},
      {"XX", "XX"},
  };
  // One object serves the whole table, so the description must follow the current tpComb and keep
  // nothing from the case before.
  TveicProd v;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tpComb);
    v.tpComb = c.tpComb;
    EXPECT_EQ(v.CombDescricao(), c.texto);
  }
}
