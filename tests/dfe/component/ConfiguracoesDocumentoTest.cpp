/*
 * Checks the part of the file settings that document families share, where the same fields are
 * stored under key names made from the family's own name. One test writes the settings to an INI
 * and reads them into a fresh object; the other copies them between objects with Assign, which
 * must refuse those of another family. Both use settings with no component behind them.
 */
#include "dfe/component/ConfiguracoesDocumento.h"

#include <gtest/gtest.h>

#include "dfe/component/ZUReIniFile.h"

using namespace tarvo;

namespace {

// A family's file part with its documents' folder in reach of the test.
class TArquivosDocumentoTeste : public TArquivosConfDocumento {
public:
  using TArquivosConfDocumento::TArquivosConfDocumento;
  const std::string& PathDocumento() const { return FPathDocumento; }
  void SetPathDocumento(const std::string& v) { FPathDocumento = v; }
};

// The first text is the family's name, from which keys such as "PathNFe" and "EmissaoPathNFe" are
// built. The second is a whole key, given apart because its ending differs between families.
constexpr TNomesArquivosConf kNomesNotas{"NFe", "SalvarApenasNFeProcessadas"};
constexpr TNomesArquivosConf kNomesConhecimentos{"CTe", "SalvarApenasCTeProcessados"};

TEST(ArquivosConfDocumentoTest, OsArquivosDaFamiliaVaoAoIniSobOsNomesDela) {
  auto conf = TConfiguracoes::Criar<TConfiguracoes>(nullptr);
  conf->SetSessaoIni("Secao");
  struct Caso {
    TNomesArquivosConf Nomes;
    const char* Pasta;
    const char* Emissao;
    const char* Apenas;
    const char* PastaDaOutra;
  } casos[] = {
      {kNomesNotas, "PathNFe", "EmissaoPathNFe", "SalvarApenasNFeProcessadas", "PathCTe"},
      {kNomesConhecimentos, "PathCTe", "EmissaoPathCTe", "SalvarApenasCTeProcessados", "PathNFe"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Pasta);
    TArquivosDocumentoTeste de(conf.get(), c.Nomes);
    de.SetPathDocumento("/docs");
    de.SetPathEvento("/eventos");
    de.SetPathInu("/inu");
    de.SetSalvarEvento(true);
    // No file name is given, so the values stay in memory and the test touches no disk.
    TZUReIniFile ini;
    de.GravarIni(ini);
    EXPECT_EQ(ini.ReadString("Secao", c.Pasta), "/docs");
    // Neither of these two was set above. They must be in the INI anyway, under the family's
    // names, so presence is what is checked and not the value.
    EXPECT_TRUE(ini.ValueExists("Secao", c.Emissao));
    EXPECT_TRUE(ini.ValueExists("Secao", c.Apenas));
    EXPECT_FALSE(ini.ValueExists("Secao", c.PastaDaOutra));

    // A new object with the same names, so that what it holds after LerIni can only have come from
    // the INI.
    TArquivosDocumentoTeste lido(conf.get(), c.Nomes);
    lido.LerIni(ini);
    EXPECT_EQ(lido.PathDocumento(), "/docs");
    EXPECT_EQ(lido.PathEvento(), "/eventos");
    EXPECT_EQ(lido.PathInu(), "/inu");
    EXPECT_TRUE(lido.SalvarEvento());
  }
}

TEST(ArquivosConfDocumentoTest, AssignCopiaSoDaParteDaMesmaFamilia) {
  auto conf = TConfiguracoes::Criar<TConfiguracoes>(nullptr);
  struct Caso {
    TNomesArquivosConf De;
    bool Copia;
  } casos[] = {{kNomesNotas, true}, {kNomesConhecimentos, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.De.Documento);
    TArquivosDocumentoTeste de(conf.get(), c.De);
    de.SetPathDocumento("/docs");
    de.SetPathEvento("/eventos");
    de.SetSalvarEvento(true);
    // The target is of the NF-e family in both cases; just the source varies. From a CT-e source
    // even the event folder and flag, which have no family in their names, must stay at their
    // defaults.
    TArquivosDocumentoTeste para(conf.get(), kNomesNotas);
    para.Assign(de);
    EXPECT_EQ(para.PathDocumento(), c.Copia ? "/docs" : "");
    EXPECT_EQ(para.PathEvento(), c.Copia ? "/eventos" : "");
    EXPECT_EQ(para.SalvarEvento(), c.Copia);
  }
}

}  // namespace
