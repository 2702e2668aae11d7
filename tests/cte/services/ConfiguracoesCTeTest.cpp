/*
 * Checks the CT-e settings of a component: their defaults, the code and name that follow the
 * document model, the INI text written and read back, copying by Assign, and the folders worked
 * out for documents and events. Preencher supplies one set of values to the writing, reading and
 * copying tests, so a change there has to be matched in their expectations and in the INI fixture.
 */
#include "cte/services/ConfiguracoesCTe.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cte/services/CTeServicesTestSupport.h"
#include "dfe/component/ZUReIniFile.h"

namespace fs = std::filesystem;

namespace tarvo::cte::teste {
namespace {

using tarvo::teste::TTempFolder;

class ConfiguracoesCTeTest : public ::testing::Test {
protected:
  void SetUp() override { FCTe = NovoComponente(FPasta); }
  TConfiguracoesCTe& Conf() { return FCTe->Configuracoes(); }

  // Every CT-e setting away from its default; the folders are fixed texts so that the written
  // file can be compared byte for byte.
  static void Preencher(TConfiguracoesCTe& c) {
    c.Geral().SetModeloDF(TModeloCTe::moCTeOS);
    c.Geral().SetVersaoDF(TVersaoCTe::ve300);
    auto& a = c.Arquivos();
    a.SetEmissaoPathCTe(true);
    a.SetSalvarEvento(true);
    a.SetSalvarApenasCTeProcessados(true);
    a.SetNormatizarMunicipios(true);
    a.SetPathCTe("/dados/cte");
    a.SetPathInu("/dados/inu");
    a.SetPathEvento("/dados/eventos");
    a.SetPathArquivoMunicipios("/dados/municipios.xml");
    a.SetPathSalvar("/dados/docs");
    a.SetPathSchemas("/dados/schemas");
    a.SetIniServicos("/dados/ZUReCTeServicos.ini");
    c.WebServices().SetUF("MG");
    c.WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  }

  // Must stay ahead of FCTe: members are destroyed in reverse order, so the component goes before
  // its folder does.
  TTempFolder FPasta;
  std::unique_ptr<TZUReCTe> FCTe;
};

TEST_F(ConfiguracoesCTeTest, UmaConfiguracaoNovaEhDeCTe40NaSessaoCTe) {
  EXPECT_EQ(Conf().Geral().ModeloDF(), TModeloCTe::moCTe);
  EXPECT_EQ(Conf().Geral().ModeloDFCodigo(), 57);
  EXPECT_EQ(Conf().Geral().VersaoDF(), TVersaoCTe::ve400);
  // The tests that build an INI by hand write under this same section name.
  EXPECT_EQ(Conf().SessaoIni(), "CTe");
  EXPECT_EQ(Conf().WebServices().ResourceName(), "ZUReCTeServicos");
  EXPECT_FALSE(Conf().Arquivos().EmissaoPathCTe());
  EXPECT_TRUE(Conf().Arquivos().PathCTe().empty());
}

TEST_F(ConfiguracoesCTeTest, OCodigoDoModeloAcompanhaOModelo) {
  static const struct {
    TModeloCTe modelo;
    int codigo;
    // Serves both as the expected model name and as the label shown when a case fails.
    const char* prefixo;
  } kCasos[] = {{TModeloCTe::moCTeOS, 67, "CTeOS"},
                {TModeloCTe::moGTVe, 64, "GTVe"},
                {TModeloCTe::moCTeSimp, 57, "CTeSimp"},
                {TModeloCTe::moCTe, 57, "CTe"}};
  // One component goes through all the cases, so each model must replace the code and name left by
  // the one before. Code 57 is shared by moCTeSimp and moCTe, and only the name tells those two
  // apart.
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.prefixo);
    Conf().Geral().SetModeloDF(c.modelo);
    EXPECT_EQ(Conf().Geral().ModeloDFCodigo(), c.codigo);
    EXPECT_EQ(FCTe->GetNomeModeloDFe(), c.prefixo);
  }
}

// The file the program writes is the one other installations read: its keys, their order and
// their values stay as they are.
TEST_F(ConfiguracoesCTeTest, OIniEscritoEhOEsperado) {
  Preencher(Conf());
  TZUReIniFile ini;
  Conf().GravarIni(ini);
  // The comparison covers the whole text, so a key added, renamed or moved in the writer fails
  // here until the fixture matches.
  EXPECT_EQ(ini.Text(), tarvo::teste::ReadTestFile(FixtureServicos("ConfiguracoesCTe.ini")));
}

TEST_F(ConfiguracoesCTeTest, OIniLidoRestauraAsConfiguracoesDeCTe) {
  Preencher(Conf());
  TZUReIniFile ini;
  Conf().GravarIni(ini);

  TTempFolder outra;
  // A second component that never went through Preencher: the values expected below can only have
  // come from the INI.
  auto lida = NovoComponente(outra);
  lida->Configuracoes().LerIni(ini);
  const TConfiguracoesCTe& c = lida->Configuracoes();
  EXPECT_EQ(c.Geral().ModeloDF(), TModeloCTe::moCTeOS);
  // 67 follows from the moCTeOS that was read, where a new configuration would give 57.
  EXPECT_EQ(c.Geral().ModeloDFCodigo(), 67);
  EXPECT_EQ(c.Geral().VersaoDF(), TVersaoCTe::ve300);
  EXPECT_TRUE(c.Arquivos().EmissaoPathCTe());
  EXPECT_TRUE(c.Arquivos().SalvarEvento());
  EXPECT_TRUE(c.Arquivos().SalvarApenasCTeProcessados());
  EXPECT_TRUE(c.Arquivos().NormatizarMunicipios());
  EXPECT_EQ(c.Arquivos().PathCTe(), "/dados/cte");
  EXPECT_EQ(c.Arquivos().PathInu(), "/dados/inu");
  EXPECT_EQ(c.Arquivos().PathEvento(), "/dados/eventos");
  EXPECT_EQ(c.Arquivos().PathArquivoMunicipios(), "/dados/municipios.xml");
}

TEST_F(ConfiguracoesCTeTest, UmOrdinalForaDaEnumeracaoDeixaOValorComoEstava) {
  TZUReIniFile ini;
  // The two ordinals miss the enumerations on opposite sides, 9 above the last model and -1 below
  // the first version.
  ini.WriteInteger("CTe", "ModeloDF", 9);
  ini.WriteInteger("CTe", "VersaoDF", -1);
  // Set before reading and different from the default: a reader that fell back to moCTe would give
  // 57 instead of the 64 expected below.
  Conf().Geral().SetModeloDF(TModeloCTe::moGTVe);
  Conf().LerIni(ini);
  EXPECT_EQ(Conf().Geral().ModeloDF(), TModeloCTe::moGTVe);
  EXPECT_EQ(Conf().Geral().ModeloDFCodigo(), 64);
  EXPECT_EQ(Conf().Geral().VersaoDF(), TVersaoCTe::ve400);
}

TEST_F(ConfiguracoesCTeTest, AssignCopiaAsPartesDeCTe) {
  Preencher(Conf());
  // The copy is created apart from FCTe and starts from defaults, so code 67, ve300 and the folder
  // checked below must arrive through Assign.
  auto copia = TConfiguracoes::Criar<TConfiguracoesCTe>(nullptr);
  copia->Assign(Conf());
  EXPECT_EQ(copia->Geral().ModeloDFCodigo(), 67);
  EXPECT_EQ(copia->Geral().VersaoDF(), TVersaoCTe::ve300);
  EXPECT_EQ(copia->Arquivos().PathEvento(), "/dados/eventos");
  EXPECT_TRUE(copia->Arquivos().SalvarApenasCTeProcessados());
  EXPECT_EQ(copia->WebServices().UF(), "MG");
}

TEST_F(ConfiguracoesCTeTest, AsPastasDosCTeSeguemOModeloPedido) {
  auto& a = Conf().Arquivos();
  a.SetPathCTe(FPasta.Path("cte"));
  a.SetSepararPorModelo(true);
  // This is the model used when the caller passes 0: that case expects cte/CTeOS, while 64, 67 and
  // 57 each choose their own folder whatever is configured here.
  Conf().Geral().SetModeloDF(TModeloCTe::moCTeOS);
  static const struct {
    int modelo;
    const char* pasta;
  } kCasos[] = {{64, "cte/GTVe"}, {67, "cte/CTeOS"}, {57, "cte/CTe"}, {0, "cte/CTeOS"}};
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.modelo);
    const std::string pasta = a.GetPathCTe(0, "", "", c.modelo);
    EXPECT_EQ(pasta, FPasta.Path(c.pasta));
    // The test never creates these folders itself, so the directory has to exist by the time
    // GetPathCTe returns. The last case asks for cte/CTeOS a second time and must accept finding
    // it there.
    EXPECT_TRUE(fs::is_directory(pasta));
  }
}

TEST_F(ConfiguracoesCTeTest, APastaDeEventosGanhaONomeDoTipoComAdicionarLiteral) {
  auto& a = Conf().Arquivos();
  a.SetPathEvento(FPasta.Path("ev"));
  a.SetPathInu(FPasta.Path("inutilizacoes"));
  a.SetAdicionarLiteral(true);
  // With the literal on, the event folder gains two levels, a fixed "Evento" and then the name of
  // the type: "ev" becomes "ev/Evento/Cancelamento". The inutilização folder gains just one,
  // "Inu".
  const std::string pasta = a.GetPathEvento(TZUReTipoEvento::teCancelamento);
  EXPECT_EQ(pasta, FPasta.Path("ev/Evento/Cancelamento"));
  EXPECT_TRUE(fs::is_directory(pasta));
  EXPECT_EQ(a.GetPathInu(), FPasta.Path("inutilizacoes/Inu"));
}

}  // namespace
}  // namespace tarvo::cte::teste
