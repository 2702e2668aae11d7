/*
 * Exercises LerTributacaoSN, which fills a list of items and a total from an event detail, with
 * tag names and target fields supplied by a spelling table. Small local structs stand in for a
 * family's model. Detalhe writes the XML with the tags it is given, Ler parses and reads it, and
 * the tests then look at the filled structs, crossing the two spellings and trying the limits of
 * the item number.
 */
#include "dfe/messages/LeituraTributacaoSN.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dfe/base/Exceptions.h"
#include "dfe/base/ObjectList.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;

namespace {

// A family's model, its fields named after one spelling or the other as the real ones are.
struct TItemSN {
  int nItem = 0;
  double vRBSN = 0;
  std::string tpRBSN;
  // Optional, so that an element missing from the XML can be told apart from one holding zero.
  std::optional<double> pIBSSN, vIBSSN, pCBSSN, vCBSSN, vIBSPendSusp, vCBSPendSusp;
};
struct TTotalSN {
  double vRBSN = 0;
  std::optional<double> vIBSSN, vIBSSNtotPendSusp, vCBSSN, vCBSSNtotPendSusp;
};

// Pairs each tag whose spelling varies with a pointer to the member that receives it, so the same
// reader can fill models with different field names. The entries are positional: a tag must stay
// next to its own member.
const TGrafiaTributacaoSN<TItemSN, TTotalSN> kGrafiaNFe = {"vRBSNitem", &TItemSN::vRBSN, "vRBSNtot",  &TTotalSN::vRBSN,
                                                 "vIBSSNtot", &TTotalSN::vIBSSN, "vCBSSNtot", &TTotalSN::vCBSSN};
const TGrafiaTributacaoSN<TItemSN, TTotalSN> kGrafiaCTe = {"vRBSNItem", &TItemSN::vRBSN, "vRBSNTot",  &TTotalSN::vRBSN,
                                                 "vIBSSNTot", &TTotalSN::vIBSSN, "vCBSSNTot", &TTotalSN::vCBSSN};

// The detail with every element, its spelled-apart tags as given, the item's number as given.
std::string Detalhe(const char* item, const char* tot, const char* ibsTot, const char* cbsTot,
                    const char* nItem = "7") {
  auto el = [](const char* tag, const char* v) { return std::string("<") + tag + ">" + v + "</" + tag + ">"; };
  // Item 7 has every element, while item 8 has just the two leading ones, which lets a test see
  // that absent values stay empty and that nothing carries over from the item before.
  return "<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><gTribItemSN nItem=\"" + std::string(nItem) +
         "\">" + el(item, "100.00") + el("tpRBSN", "9") + el("pIBSSN", "0.1250") + el("vIBSSN", "0.13") +
         el("pCBSSN", "0.9000") + el("vCBSSN", "0.90") + el("vIBSPendSusp", "0.07") + el("vCBSPendSusp", "0.08") +
         "</gTribItemSN><gTribItemSN nItem=\"8\">" + el(item, "50.00") + el("tpRBSN", "1") + "</gTribItemSN>" +
         "<gTotalSN>" + el(tot, "150.00") + el(ibsTot, "0.13") + el("vIBSSNtotPendSusp", "0.07") +
         el(cbsTot, "0.90") + el("vCBSSNtotPendSusp", "0.08") + "</gTotalSN></detEvento>";
}

struct TLidoSN {
  TZUReObjectList<TItemSN> Itens;
  TTotalSN Total;
};

// The document is gone when this returns, so what the tests check are values held by lido itself.
void Ler(const std::string& xml, const TGrafiaTributacaoSN<TItemSN, TTotalSN>& grafia, TLidoSN& lido) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(xml);
  LerTributacaoSN(doc.Root(), lido.Itens, lido.Total, grafia);
}

}  // namespace

// Each layout's spelling reads every field; the other layout's spelling is not its own, so
// those elements stay unread while the ones both spell alike are read.
TEST(LeituraTributacaoSNTest, CadaGrafiaLeOsSeusNomes) {
  // Escrita gives the tags put in the XML and Grafia the ones the reader looks for; Propria tells
  // whether the two agree. The members are references, so they rely on the constants above
  // outliving the table.
  struct Caso {
    const char* Nome;
    const TGrafiaTributacaoSN<TItemSN, TTotalSN>& Grafia;
    const TGrafiaTributacaoSN<TItemSN, TTotalSN>& Escrita;
    bool Propria;
  } casos[] = {
      {"NF-e", kGrafiaNFe, kGrafiaNFe, true},
      {"CT-e", kGrafiaCTe, kGrafiaCTe, true},
      {"NF-e lida com a grafia do CT-e", kGrafiaCTe, kGrafiaNFe, false},
      {"CT-e lido com a grafia da NF-e", kGrafiaNFe, kGrafiaCTe, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TLidoSN lido;
    Ler(Detalhe(c.Escrita.vRBSNItem, c.Escrita.vRBSNTot, c.Escrita.vIBSSNTot, c.Escrita.vCBSSNTot), c.Grafia, lido);
    ASSERT_EQ(lido.Itens.Count(), 2);
    const TItemSN& i = *lido.Itens.Items(0);
    EXPECT_EQ(i.nItem, 7);
    EXPECT_EQ(i.tpRBSN, "9");
    EXPECT_EQ(i.pIBSSN, 0.125);
    EXPECT_EQ(i.vIBSSN, 0.13);
    EXPECT_EQ(i.pCBSSN, 0.9);
    EXPECT_EQ(i.vCBSSN, 0.9);
    EXPECT_EQ(i.vIBSPendSusp, 0.07);
    EXPECT_EQ(i.vCBSPendSusp, 0.08);
    const TItemSN& j = *lido.Itens.Items(1);
    EXPECT_EQ(j.nItem, 8);
    EXPECT_FALSE(j.pIBSSN.has_value());
    EXPECT_FALSE(j.vCBSPendSusp.has_value());
    // These two total tags are spelled the same in both layouts, so they are expected even in the
    // crossed cases.
    EXPECT_EQ(lido.Total.vIBSSNtotPendSusp, 0.07);
    EXPECT_EQ(lido.Total.vCBSSNtotPendSusp, 0.08);
    if (c.Propria) {
      EXPECT_DOUBLE_EQ(i.vRBSN, 100);
      EXPECT_DOUBLE_EQ(j.vRBSN, 50);
      EXPECT_DOUBLE_EQ(lido.Total.vRBSN, 150);
      EXPECT_EQ(lido.Total.vIBSSN, 0.13);
      EXPECT_EQ(lido.Total.vCBSSN, 0.9);
    } else {
      // Zero here is the struct's initial value: the unmatched tag is skipped without an error.
      EXPECT_EQ(i.vRBSN, 0);
      EXPECT_EQ(lido.Total.vRBSN, 0);
      EXPECT_FALSE(lido.Total.vIBSSN.has_value());
      EXPECT_FALSE(lido.Total.vCBSSN.has_value());
    }
  }
}

// The item's number is 1 to 990, as the layouts have it; a detail without the group reads nothing.
TEST(LeituraTributacaoSNTest, NumeroDoItemEGrupoAusente) {
  // The values just outside each end of the range, a number with trailing text and a negative one
  // are all refused by an exception, not by skipping the item.
  for (const char* nItem : {"0", "991", "1a", "-1"}) {
    SCOPED_TRACE(nItem);
    TLidoSN lido;
    EXPECT_THROW(Ler(Detalhe("vRBSNitem", "vRBSNtot", "vIBSSNtot", "vCBSSNtot", nItem), kGrafiaNFe, lido),
                 EConvertError);
  }
  // Both ends of the range are accepted.
  for (const char* nItem : {"1", "990"}) {
    TLidoSN lido;
    Ler(Detalhe("vRBSNitem", "vRBSNtot", "vIBSSNtot", "vCBSSNtot", nItem), kGrafiaNFe, lido);
    EXPECT_EQ(std::to_string(lido.Itens.Items(0)->nItem), nItem);
  }
  TLidoSN lido;
  Ler("<detEvento><descEvento>Tributação do Simples Nacional</descEvento></detEvento>", kGrafiaCTe, lido);
  EXPECT_EQ(lido.Itens.Count(), 0);
  EXPECT_EQ(lido.Total.vRBSN, 0);
  EXPECT_FALSE(lido.Total.vCBSSN.has_value());
  // A null node is accepted as well and adds nothing to the list.
  LerTributacaoSN(nullptr, lido.Itens, lido.Total, kGrafiaNFe);
  EXPECT_EQ(lido.Itens.Count(), 0);
}
