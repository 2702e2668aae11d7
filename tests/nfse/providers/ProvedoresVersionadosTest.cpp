// The providers with a class set per layout version: each version of the registry reaches its
// class, and that class a row of its family; every other version reaches none; each municipality
// of the reference list on such a provider reaches a built row.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/ReferenciaCidadesTestSupport.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/ProvedoresProprio.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using V = TVersaoNFSe;
using C1 = TClasseAbrasf1;
using C2 = TClasseAbrasf2;
using CP = TClasseProprio;

struct TProvedorVersionado {
  TnfseProvedor Provedor;
  // The versions and their classes; an empty map: every version, one class.
  std::map<TVersaoNFSe, TClasseProvedorNFSe> Classes;
  std::optional<TClasseProvedorNFSe> TodasAsVersoes;
  int MunicipiosNaReferencia;
};

const std::vector<TProvedorVersionado>& Provedores() {
  static const std::vector<TProvedorVersionado> p = {
      {TnfseProvedor::proISSNet, {{V::ve100, C1::TZUReNFSeProviderISSNet}, {V::ve204, C2::TZUReNFSeProviderISSNet204}}, {}, 14},
      {TnfseProvedor::proAbaco,
       {{V::ve100, C1::TZUReNFSeProviderAbaco}, {V::ve101, C1::TZUReNFSeProviderAbaco101}, {V::ve204, C2::TZUReNFSeProviderAbaco204}},
       {},
       2},
      {TnfseProvedor::proPronim,
       {{V::ve100, C1::TZUReNFSeProviderPronim}, {V::ve202, C2::TZUReNFSeProviderPronim202}, {V::ve203, C2::TZUReNFSeProviderPronim203}},
       {},
       14},
      {TnfseProvedor::proDBSeller, {{V::ve100, C1::TZUReNFSeProviderDBSeller}, {V::ve204, C2::TZUReNFSeProviderDBSeller204}}, {}, 3},
      {TnfseProvedor::proContass, {}, C1::TZUReNFSeProviderContass, 0},
      {TnfseProvedor::proSigISS,
       {{V::ve100, CP::TZUReNFSeProviderSigISS}, {V::ve101, CP::TZUReNFSeProviderSigISS101}, {V::ve103, CP::TZUReNFSeProviderSigISS103}},
       {},
       5},
  };
  return p;
}

std::string NomeDoProvedor(TnfseProvedor p) { return std::string(NomesMembros(p)[static_cast<std::size_t>(p)]); }

bool TemLinha(TClasseProvedorNFSe c) {
  const auto tabela = c.Familia() == TFamiliaProvedorNFSe::Abrasf1   ? ProvedoresAbrasf1()
                      : c.Familia() == TFamiliaProvedorNFSe::Abrasf2 ? ProvedoresAbrasf2()
                                                                     : ProvedoresProprio();
  const TProvedorNFSeInfo* l = LinhaDaClasse(tabela, c);
  return l && !l->Teste;
}

TEST(ProvedoresVersionados, CadaVersaoASuaClasseAsOutrasANenhuma) {
  for (const TProvedorVersionado& p : Provedores()) {
    for (std::string_view nome : NomesMembros(TVersaoNFSe{})) {
      bool ok = false;
      const std::string texto = std::string(nome.substr(2, 1)) + "." + std::string(nome.substr(3));
      const TVersaoNFSe v = StrToVersaoNFSe(ok, texto);
      ASSERT_TRUE(ok) << texto;
      SCOPED_TRACE(NomeDoProvedor(p.Provedor) + " " + texto);
      const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(p.Provedor, v);
      const auto esperada = p.TodasAsVersoes ? p.TodasAsVersoes
                            : p.Classes.contains(v) ? std::optional(p.Classes.at(v))
                                                    : std::nullopt;
      if (!esperada) {
        EXPECT_EQ(l, nullptr) << l->Classe.Nome();
        continue;
      }
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->Classe, *esperada) << l->Classe.Nome();
      EXPECT_TRUE(TemLinha(l->Classe)) << l->Classe.Nome();
    }
  }
}

TEST(ProvedoresVersionados, OsMunicipiosDaReferenciaChegamASuaLinha) {
  const std::vector<TLinhaDaReferencia> referencia = CidadesDaReferencia();
  ASSERT_FALSE(referencia.empty());
  std::map<TnfseProvedor, int> municipios;
  for (const TLinhaDaReferencia& registro : referencia) {
    const std::vector<std::string>& campos = registro.Campos;
    if (campos.size() < 5) continue;
    std::string nome = Trim(campos[3]);
    if (nome.rfind("pro", 0) == 0) nome = nome.substr(3);
    const TnfseProvedor provedor = StrToProvedor(nome);
    for (const TProvedorVersionado& p : Provedores()) {
      if (p.Provedor != provedor) continue;
      SCOPED_TRACE(campos[0] + " " + campos[1]);
      ++municipios[provedor];
      bool ok = false;
      const TVersaoNFSe v = StrToVersaoNFSe(ok, Trim(campos[4]).empty() ? "1.00" : Trim(campos[4]));
      ASSERT_TRUE(ok);
      const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(provedor, v);
      ASSERT_NE(l, nullptr);
      EXPECT_TRUE(TemLinha(l->Classe)) << l->Classe.Nome();
    }
  }
  for (const TProvedorVersionado& p : Provedores()) EXPECT_EQ(municipios[p.Provedor], p.MunicipiosNaReferencia) << NomeDoProvedor(p.Provedor);
}

}  // namespace
}  // namespace tarvo::nfse::teste
