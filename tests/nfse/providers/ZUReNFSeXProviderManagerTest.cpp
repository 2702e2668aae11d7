// Provider selection: every provider and version pair against the table of classes the
// municipal systems are served by, and the creation of a provider through its family.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/agili/ZUReNFSeProviderAgili.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"

namespace tarvo::nfse::teste {
namespace {

using F = TFamiliaProvedorNFSe;

// The classes as the selection is specified: single-class providers by family ("name suffix",
// the class being the prefix, the name and the suffix), then the versioned rows.
const char* const kAbrasf2 =
    "ABase 201, Adm 201, ADPM 203, AEG 202, Asten 202, Centi 202, Citta 203, Coplan 201, DataSmart 202, "
    "DeISS 203, Desenvolve 203, Digifred 200, Elmar 202, EloTech 203, eReceita 202, Fiorilli 200, Fisco 203, "
    "Futurize 202, GestaoISS 202, Giss 204, iiBrasil 204, Isaneto 203, ISSCamacari 201, ISSDigital 200, "
    "ISSe 201, ISSGoiania 200, ISSJoinville 204, ISSLegal 203, ISSPortoVelho 200, ISSVitoria 200, Libre 204, "
    "Link3 200, MegaSoft 200, Mitra 200, ModernizacaoPublica 202, NEAInformatica 200, NotaInteligente 200, "
    "Prodata 201, PRODAUB 204, PublicSoft 203, SafeWeb 200, SH3 200, Siam 200, SiapNet 200, SiapSistemas 203, "
    "Sigep 200, Sintese 204, SisPMJP 202, SSInformatica 203, Sudoeste 202, SysISS 202, SystemPro 201, "
    "TcheInfo 204, Tecnos 201, Tributus 204, Virtual 202";
// No entry here carries a suffix, so each class is the prefix and the name alone: "Ginfes" gives
// "TZUReNFSeProviderGinfes".
const char* const kAbrasf1 =
    "BHISS, CIGA, Contass, FISSLex, geNFe, Ginfes, Horus, ISSCuritiba, ISSFortaleza, ISSIntel, ISSNatal, "
    "ISSRecife, ISSRio, ISSSalvador, ISSSJP, Kalana, Lexsom, MetropolisWeb, NFEletronica, NFSeBrasil, Publica, "
    "SpeedGov, Thema";
// CTA is the one name here with a suffix, giving "TZUReNFSeProviderCTA200"; the space between the
// two words is what separates them for the parser below.
const char* const kProprio =
    "PadraoNacional, Agili, Aspec, AssessorPublico, Bauhaus, Conam, CTA 200, CTAConsult, eGoverneISS, eISS, "
    "Equiplano, Facundo, FGMaiss, GeisWeb, Governa, Intertec, ISSBarueri, ISSCambe, ISSDSF, ISSLencois, ISSMap, "
    "ISSSaoPaulo, Prescon, PriMax, Sam, Siappa, Siat, SigISSWeb, Simple, Smart4, SoftPlan, WebFisco, "
    "XTRTecnologia";
// provider: version class-suffix family; …  (1 ABRASF 1.x, 2 ABRASF 2.x, p own layout)
const char* const kPorVersao[] = {
    "Abaco: 1.00 - 1; 1.01 101 1; 2.04 204 2",
    "Actcon: 2.01 201 2; 2.02 202 2",
    "Betha: 1.00 - 1; 2.02 202 2",
    "DBSeller: 1.00 - 1; 2.04 204 2",
    "DSF: 1.00 - 1; 2.00 200 2; 2.03 203 2",
    "EL: 1.00 - p; 2.04 204 2",
    "Etherium: 2.03 203 2; 2.04 204 2",
    "fintelISS: 2.00 200 2; 2.02 202 2; 2.04 204 2",
    "Giap: 1.00 - p; 1.01 101 1",
    "GovDigital: 2.00 200 2; 2.01 201 2",
    "Infisc: 1.00 - p; 1.01 101 p; 2.01 201 2; 2.03 203 2",
    "IPM: 1.00 - p; 1.01 101 p; 2.04 204 2",
    "ISSCampinas: 1.00 - p; 2.03 203 2",
    "ISSNet: 1.00 - 1; 2.04 204 2",
    "Pronim: 1.00 - 1; 2.02 202 2; 2.03 203 2",
    "RLZ: 1.00 - p; 2.03 203 2",
    "Saatri: 2.01 201 2; 2.03 203 2",
    "SigCorp: 2.03 203 2; 2.04 204 2",
    "SigISS: 1.00 - p; 1.01 101 p; 1.03 103 p",
    "SilTecnologia: 1.00 - 1; 2.03 203 2",
    "SimplISS: 1.00 - 1; 2.03 203 2",
    "SmarAPD: 1.00 - p; 2.03 203 2; 2.04 204 2",
    "Tinus: 1.00 - 1; 1.01 - 1; 1.02 102 1",
    "Tiplan: 1.00 - 1; 2.03 203 2",
    "VersaTecnologia: 2.00 200 2; 2.01 201 2; 2.02 202 2",
    "WebISS: 1.00 - 1; 2.02 202 2",
};

// What the selection must give for one key: the full class name and the family whose factory makes
// it.
struct TEsperado {
  std::string Classe;
  F Familia;
};

// (provider name, version text or "*") → class and family.
std::map<std::pair<std::string, std::string>, TEsperado> TabelaEsperada() {
  // Rows are written by key, so a name repeated in the lists would replace the earlier row without
  // a word; the totals checked in the first test would then fall short.
  std::map<std::pair<std::string, std::string>, TEsperado> t;
  // Reads one comma-separated list into rows that hold for any version, all of the family given.
  auto unicos = [&](const char* lista, F f) {
    std::istringstream s(lista);
    std::string item;
    while (std::getline(s, item, ',')) {
      std::istringstream partes(item);
      std::string nome, sufixo;
      // Extraction by words drops the space or line join left after the comma. An entry of one
      // word leaves the suffix empty.
      partes >> nome >> sufixo;
      // "ABase 201" becomes the key (ABase, *) with class "TZUReNFSeProviderABase201".
      t[{nome, "*"}] = {"TZUReNFSeProvider" + nome + sufixo, f};
    }
  };
  unicos(kAbrasf2, F::Abrasf2);
  unicos(kAbrasf1, F::Abrasf1);
  unicos(kProprio, F::Proprio);
  // The two whose class does not follow the provider's name.
  t[{"GovBR", "*"}] = {"TZUReNFSeProviderGovBr", F::Abrasf1};
  // The list format would have built "TZUReNFSeProviderSistemas4R200", so this row is written by
  // hand.
  t[{"Sistemas4R", "*"}] = {"TZUReNFSeProvider4R200", F::Abrasf2};
  for (const char* linha : kPorVersao) {
    std::string texto = linha;
    // The name ends at the colon; what follows it is cut at each semicolon into one row a version.
    const std::string nome = texto.substr(0, texto.find(':'));
    std::istringstream s(texto.substr(texto.find(':') + 1));
    std::string segmento;
    while (std::getline(s, segmento, ';')) {
      std::istringstream partes(segmento);
      std::string versao, sufixo, familia;
      // The three columns are read by position. An empty suffix has to be written "-", or the
      // family mark would be taken for the suffix.
      partes >> versao >> sufixo >> familia;
      // "Abaco: 1.01 101 1" gives (Abaco, 1.01) with class "TZUReNFSeProviderAbaco101" in Abrasf1,
      // while "1.00 - 1" gives plain "TZUReNFSeProviderAbaco". A mark other than 1 or 2 falls to
      // Proprio, so a mistyped mark is not reported here.
      t[{nome, versao}] = {"TZUReNFSeProvider" + nome + (sufixo == "-" ? "" : sufixo),
                           familia == "1" ? F::Abrasf1 : familia == "2" ? F::Abrasf2 : F::Proprio};
    }
  }
  return t;
}

// Walks the full product of providers and versions, so a row the registry has and the lists lack
// fails just as a missing one does. A new provider or version needs both its list entry and the
// totals at the end.
TEST(ZUReNFSeXProviderManager, EveryPairGivesItsClassOrNone) {
  const auto esperada = TabelaEsperada();
  std::set<std::string> classes;
  // Sets, because one class answers for several versions and must count once.
  std::map<F, std::set<std::string>> porFamilia;
  int providers = 0;
  int pares = 0;
  for (std::string_view membro : NomesMembros(TnfseProvedor{})) {
    // The three letters before the name are cut: "proGinfes" is looked up as "Ginfes".
    const TnfseProvedor p = StrToProvedor(membro.substr(3));
    // The name must lead back to the same member; otherwise the rest of the loop would check one
    // provider's row against another's expectation.
    ASSERT_EQ(NomesMembros(p)[static_cast<std::size_t>(p)], membro);
    const std::string nome(membro.substr(3));
    bool temLinha = false;
    for (std::string_view v : NomesMembros(TVersaoNFSe{})) {
      bool ok = false;
      // The member "ve204" becomes "2.04", the form the expected rows are keyed by.
      const std::string texto = std::string(v.substr(2, 1)) + "." + std::string(v.substr(3));
      const TVersaoNFSe versao = StrToVersaoNFSe(ok, texto);
      ASSERT_TRUE(ok) << texto;
      SCOPED_TRACE(nome + " " + texto);
      const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(p, versao);
      // The any-version row is tried first, then the exact version; a provider is listed in one
      // form or the other.
      auto e = esperada.find({nome, "*"});
      if (e == esperada.end()) e = esperada.find({nome, texto});
      if (e == esperada.end()) {
        // A pair outside the lists, such as Actcon at 1.00, must have no row at all, and it stays
        // out of the counts.
        EXPECT_EQ(l, nullptr);
        continue;
      }
      ++pares;
      temLinha = true;
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->Classe.Nome(), e->second.Classe);
      EXPECT_EQ(l->Classe.Familia(), e->second.Familia);
      classes.insert(std::string(l->Classe.Nome()));
      porFamilia[l->Classe.Familia()].insert(std::string(l->Classe.Nome()));
    }
    // Counted once however many versions matched; a member with no row, such as proNenhum, is left
    // out.
    if (temLinha) ++providers;
  }
  // 114 providers of a single class and 26 with rows by version.
  EXPECT_EQ(providers, 140);
  // 114 + 63 rows make 177, less one because Tinus 1.00 and 1.01 share a class.
  EXPECT_EQ(classes.size(), 176u);
  // 57 single-class ones and 36 versioned rows.
  EXPECT_EQ(porFamilia[F::Abrasf2].size(), 93u);
  // 24 single-class ones, GovBR included, and 14 distinct classes from the 15 versioned rows,
  // Tinus again being the shared one.
  EXPECT_EQ(porFamilia[F::Abrasf1].size(), 38u);
  // 33 single-class ones and 12 versioned rows.
  EXPECT_EQ(porFamilia[F::Proprio].size(), 45u);
  EXPECT_EQ(pares, 114 * 9 + 63);  // every version of the single-class ones, one per versioned row
  // The registry keeps one row for a single-class provider, not one a version, hence 177 rows
  // against 1089 pairs.
  EXPECT_EQ(TZUReNFSeXProviderManager::Tabela().size(), 114u + 63u);
}

// Hand-written cases that do not pass through the list parser: a single-class provider at both
// ends of the versions, versions missing before and after a provider's rows, and no provider.
TEST(ZUReNFSeXProviderManager, EdgesOfTheTable) {
  using V = TVersaoNFSe;
  const struct {
    TnfseProvedor Provedor;
    V Versao;
    const char* Classe;  // nullptr: none
  } casos[] = {
      {TnfseProvedor::proABase, V::ve100, "TZUReNFSeProviderABase201"},
      {TnfseProvedor::proABase, V::ve204, "TZUReNFSeProviderABase201"},
      {TnfseProvedor::proActcon, V::ve100, nullptr},
      {TnfseProvedor::proActcon, V::ve202, "TZUReNFSeProviderActcon202"},
      {TnfseProvedor::proTinus, V::ve101, "TZUReNFSeProviderTinus"},
      {TnfseProvedor::proDSF, V::ve204, nullptr},
      {TnfseProvedor::proNenhum, V::ve100, nullptr},
      {TnfseProvedor::proNenhum, V::ve204, nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Classe ? caso.Classe : "none");
    const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(caso.Provedor, caso.Versao);
    // In the other branch a missing row is compared as an empty name, so it fails the case instead
    // of being dereferenced.
    if (!caso.Classe)
      EXPECT_EQ(l, nullptr);
    else
      EXPECT_EQ(l ? l->Classe.Nome() : "", caso.Classe);
  }
}

// A family of the test's own: it serves one class, named in the provider it makes.
class TProvedorDaFamilia : public TZUReNFSeXProvider {
public:
  using TZUReNFSeXProvider::TZUReNFSeXProvider;
  // The name the factory was asked for, kept so that the test can see which row was chosen.
  std::string Classe;
};

// Answers for two class names and gives null for the rest, which is how a family says it lacks a
// class.
std::unique_ptr<TZUReNFSeXProvider> CriarDaFamilia(TZUReNFSeX* AOwner, std::string_view AClasse) {
  if (AClasse != "TZUReNFSeProviderGinfes" && AClasse != "TZUReNFSeProviderBetha") return nullptr;
  auto p = TZUReNFSeXProvider::Criar<TProvedorDaFamilia>(AOwner);
  p->Classe = AClasse;
  return p;
}

TEST(ZUReNFSeXProviderManager, TheComponentGetsItsProviderThroughTheFamily) {
  // The creator and the family slots are shared by the whole process, so their values are kept
  // here and put back by the closing lines for the tests that follow.
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  const TCriadorFamiliaNFSe familiaAnterior = TZUReNFSeXProviderManager::CriadorFamilia(F::Abrasf1);
  const TCriadorFamiliaNFSe outraAnterior = TZUReNFSeXProviderManager::CriadorFamilia(F::Abrasf2);
  TZUReNFSeXProviderManager::Instalar();
  TZUReNFSeXProviderManager::DefinirCriadorFamilia(F::Abrasf1, &CriarDaFamilia);
  // Empties the slot, so that a row of this family exists in the registry but has nobody to make
  // it.
  TZUReNFSeXProviderManager::DefinirCriadorFamilia(F::Abrasf2, nullptr);

  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // No version is set: Ginfes has a single class, so its row is found at any version.
  c->Configuracoes().Geral().SetProvedor(TnfseProvedor::proGinfes);
  auto a = TZUReNFSeXProviderManager::GetProvider(*c);
  auto b = TZUReNFSeXProviderManager::GetProvider(*c);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a.get(), b.get());  // a new object each time
  // The cast holds because the Abrasf1 slot contains only the test's factory, which makes this
  // type.
  EXPECT_EQ(static_cast<TProvedorDaFamilia&>(*a).Classe, "TZUReNFSeProviderGinfes");
  EXPECT_EQ(a->Owner(), c.get());
  EXPECT_EQ(a->ConfigGeral().Provedor, TnfseProvedor::proGinfes);  // set up by the family's factory

  // From here the component makes its own provider through the installed creator. Betha at 1.00 is
  // an Abrasf1 row, so it reaches the test's factory.
  c->SetProvedor(TnfseProvedor::proBetha, TVersaoNFSe::ve100);
  ASSERT_NE(c->Provider(), nullptr);
  EXPECT_EQ(static_cast<TProvedorDaFamilia*>(c->Provider())->Classe, "TZUReNFSeProviderBetha");
  // The family holds no class for this row; another family's slot is empty.
  c->SetProvedor(TnfseProvedor::proBHISS, TVersaoNFSe::ve100);
  // BHISS is an Abrasf1 row whose name the factory refuses. The null also shows that the Betha
  // provider set before is not kept.
  EXPECT_EQ(c->Provider(), nullptr);
  // At 2.02 the same provider belongs to Abrasf2, the emptied slot.
  c->SetProvedor(TnfseProvedor::proBetha, TVersaoNFSe::ve202);
  EXPECT_EQ(c->Provider(), nullptr);
  // Betha has no row for 2.01, so the selection ends before any family is asked.
  c->SetProvedor(TnfseProvedor::proBetha, TVersaoNFSe::ve201);
  EXPECT_EQ(c->Provider(), nullptr);

  TZUReNFSeXProviderManager::DefinirCriadorFamilia(F::Abrasf1, familiaAnterior);
  TZUReNFSeXProviderManager::DefinirCriadorFamilia(F::Abrasf2, outraAnterior);
  DefinirCriadorDeProvedores(anterior);
}

// The families the program holds are reached as they stand: the national standard's city gets
// the national provider, a municipal one its family's class, an own layout its own class.
TEST(ZUReNFSeXProviderManager, TheProgramsFamiliesServeTheirClasses) {
  // Only the creator is saved, since this test leaves the family slots alone.
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->SetProvedor(TnfseProvedor::proPadraoNacional, TVersaoNFSe::ve101);
  // A dynamic_cast of a null pointer is null, so this fails both for a wrong class and for no
  // provider at all.
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderPadraoNacional*>(c->Provider()), nullptr);
  c->SetProvedor(TnfseProvedor::proGinfes, TVersaoNFSe::ve100);
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderABRASFv1*>(c->Provider()), nullptr);
  // ABase, whatever version is asked, has its class in the ABRASF 2.x family.
  c->SetProvedor(TnfseProvedor::proABase, TVersaoNFSe::ve100);
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderABRASFv2*>(c->Provider()), nullptr);
  // Agili, an own layout, whatever version is asked.
  c->SetProvedor(TnfseProvedor::proAgili, TVersaoNFSe::ve101);
  EXPECT_NE(dynamic_cast<TZUReNFSeProviderAgili*>(c->Provider()), nullptr);
  DefinirCriadorDeProvedores(anterior);
}

}  // namespace
}  // namespace tarvo::nfse::teste
