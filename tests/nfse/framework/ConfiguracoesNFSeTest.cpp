/*
 * Checks how the NFS-e settings turn a city code into a provider, a version, a layout and service
 * addresses, and how those settings are saved, loaded, assigned and resolved to folders. The
 * fixture writes a small city table to a temporary folder and names it with SetIniServicos; this
 * has to come before SetCodigoMunicipio, which looks the city up and has the component build its
 * provider through CriarProvider. The test provider then reads its addresses and params from that
 * same table and takes the chosen provider from the owner's settings. A separate test without the
 * fixture lets the embedded table answer and compares it with the reference lists.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dfe/base/Encoding.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/component/ZUReRecursos.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace tarvo::nfse::teste {

namespace {

// Binary mode writes the text byte for byte, so the "\r\n" of the table and the Windows-1252 bytes
// of the replacement test reach the disk unchanged. The stream closes on return, so the file is
// complete before the settings read it.
void GravarArquivo(const std::string& caminho, const std::string& texto) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << texto;
}

// Owns one fresh folder for as long as the object lives. Files that tests place under Caminho,
// such as the table, the key file, the saved ini and the document folders, go with it.
class TPastaTemporaria {
public:
  TPastaTemporaria() {
    std::string modelo = (fs::temp_directory_path() / "tarvo-nfse-XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer it is given, so the template must be a
    // writable local string and not a literal. Caminho copies the resulting name, which outlives
    // that buffer.
    Caminho = mkdtemp(modelo.data());
  }
  ~TPastaTemporaria() {
    // With an error_code, remove_all reports a failure there instead of throwing, and an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(Caminho, ec);
  }
  std::string Caminho;
};

// A table of the cities the tests select: São Paulo with its own address and no version,
// Santos whose provider key has blanks around "=", Curitiba of the national standard, cities
// without provider (empty key, no key), a misspelt and an other-case provider name, a city of
// its own national API, and the provider sections.
const char* const kTabelaCidades =
    "; tabela de teste\r\n"
    "[Betha]\r\n"
    "ProRecepcionar=https://betha.example/ws\r\n"
    "HomRecepcionar=https://betha-hom.example/ws\r\n"
    "[PadraoNacional]\r\n"
    "ProRecepcionar=https://nacional.example/nfse\r\n"
    "HomRecepcionar=https://nacional-hom.example/nfse\r\n"
    "[3550308]\r\n"
    "Nome=Sao Paulo\r\n"
    "UF=SP\r\n"
    "Provedor=ISSSaoPaulo\r\n"
    "ProRecepcionar=https://sp.example/lotenfe.asmx\r\n"
    "ProLinkURL=https://sp.example/nfe?ccm=%InscMunic%&nf=%NumeroNFSe%&cod=%CodVerif%\r\n"
    "[3548500]\r\n"
    "Nome=Santos\r\n"
    "UF=SP\r\n"
    "Provedor =Giss\r\n"
    "Versao=2.04\r\n"
    "Params=Dividir100:\r\n"
    "ProRecepcionar=https://santos.example/ws\r\n"
    "[4106902]\r\n"
    "Nome=Curitiba\r\n"
    "UF=PR\r\n"
    "Provedor=PadraoNacional\r\n"
    "[2911204]\r\n"
    "Nome=Gandu\r\n"
    "UF=BA\r\n"
    "Provedor=\r\n"
    "AdesaoNacional=emissor_nacional\r\n"
    "[2933000]\r\n"
    "Nome=Valente\r\n"
    "UF=BA\r\n"
    "Versao=2.02\r\n"
    "ProRecepcionar=https://valente.example/ws\r\n"
    "[4207403]\r\n"
    "Nome=Imbuia\r\n"
    "UF=SC\r\n"
    "Provedor=Betja\r\n"
    "[4109401]\r\n"
    "Nome=Guarapuava\r\n"
    "UF=PR\r\n"
    "Provedor= Primax\r\n"
    "Versao=9.99\r\n"
    "[4202404]\r\n"
    "Nome=Blumenau\r\n"
    "UF=SC\r\n"
    "Provedor=Betha\r\n"
    "Versao=2.02\r\n"
    "[5300108]\r\n"
    "Nome=Brasilia\r\n"
    "UF=DF\r\n"
    "Provedor=PadraoNacional\r\n"
    "Params=APIPropria:\r\n"
    "ProRecepcionar=https://df.example/api\r\n";

// A provider that loads the city's addresses as a provider's set-up does: the city section, then
// the provider section for an environment without its own reception address.
class TProvedorDaTabela : public TZUReNFSeXProvider {
public:
  // Runs while a city is being selected: the owner's settings must already hold the city code and
  // the chosen provider, because both are read here to find the sections to load.
  TProvedorDaTabela(TZUReNFSeX* dono, const TZUReIniFile& tabela) : TZUReNFSeXProvider(dono) {
    const TGeralConfNFSe& g = dono->Configuracoes().Geral();
    // The table names its city sections by the plain decimal code, so 3550308 looks up
    // "[3550308]".
    const std::string cidade = std::to_string(g.CodigoMunicipio());
    ConfigGeral().Provedor = g.Provedor();
    ConfigGeral().Layout = g.Provedor() == TnfseProvedor::proPadraoNacional ? TLayout::loProprio : TLayout::loABRASF;
    // These flags are set so that InstallingAProviderCopiesItsNeedsIntoTheSettings can find them
    // again in the component's own settings.
    ConfigGeral().Autenticacao.RequerLogin = true;
    ConfigGeral().ServicosDisponibilizados.CancelarNfse = true;
    ConfigGeral().ServicosDisponibilizados.ObterDANFSE = true;
    ConfigGeral().Particularidades.AtendeReformaTributaria = true;
    ConfigWebServices().LoadUrlProducao(tabela, cidade);
    ConfigWebServices().LoadUrlHomologacao(tabela, cidade);
    ConfigGeral().LoadParams(tabela, cidade);
    if (ConfigWebServices().Producao().Recepcionar.empty()) ConfigWebServices().LoadUrlProducao(tabela, g.xProvedor());
    if (ConfigWebServices().Homologacao().Recepcionar.empty())
      ConfigWebServices().LoadUrlHomologacao(tabela, g.xProvedor());
  }
};

class TComponenteDaTabela : public TZUReNFSeX {
protected:
  // Builds a new provider bound to this component and hands its ownership to the caller. The plain
  // TZUReNFSeX used further down has no class for these providers and ends in srSemClasse for the
  // same city of São Paulo.
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return std::make_unique<TProvedorDaTabela>(this, IniParams());
  }
};

// Gives each test its own component, table and folder, so a city selected or a path set in one
// test cannot reach the next.
class ConfiguracoesNFSe : public ::testing::Test {
protected:
  void SetUp() override {
    // The key file is placed in the temporary folder before a test can write a secret, so the
    // secrets of the round trip test are protected with a key that belongs to this test.
    DefinirArquivoChaveSegredos(pasta.Caminho + "/Tarvo.key");
    tabela = pasta.Caminho + "/ZUReNFSeXServicos.ini";
    GravarArquivo(tabela, kTabelaCidades);
    componente = TZUReDFe::Criar<TComponenteDaTabela>();
    // The table must be named before a city is set; no test body has to do it for componente, but
    // a second component made in a test does.
    componente->Configuracoes().Arquivos().SetIniServicos(tabela);
    componente->Configuracoes().Arquivos().SetPathSalvar(pasta.Caminho + "/Docs");
  }
  // Replaces the key path before the folder it points into disappears: the fixture's members,
  // pasta among them, are destroyed after TearDown.
  void TearDown() override { DefinirArquivoChaveSegredos(""); }

  TGeralConfNFSe& Geral() { return componente->Configuracoes().Geral(); }

  // Selects the city and returns the message of the NFS-e exception, or an empty text when the
  // selection succeeds, so comparing with "" is a check for success. Another kind of exception
  // passes through and fails the test.
  std::string Falha(int codigo) {
    try {
      Geral().SetCodigoMunicipio(codigo);
    } catch (const EZUReNFSeException& e) {
      return e.what();
    }
    return {};
  }

  // Declared before componente, hence destroyed after it: the folder outlives the component that
  // works in it.
  TPastaTemporaria pasta;
  std::string tabela;
  std::unique_ptr<TComponenteDaTabela> componente;
};

TEST_F(ConfiguracoesNFSe, SectionAndTableName) {
  EXPECT_EQ(componente->Configuracoes().SessaoIni(), "NFSe");
  EXPECT_EQ(componente->Configuracoes().WebServices().ResourceName(), "ZUReNFSeXServicos");
  EXPECT_EQ(componente->GetNomeModeloDFe(), "NFSe");
  EXPECT_TRUE(Geral().ConsultaLoteAposEnvio());
  EXPECT_TRUE(Geral().ConsultaAposCancelar());
  EXPECT_TRUE(Geral().MontarPathSchema());
  // No city has been set yet, and the provider exists only from a selection on.
  EXPECT_EQ(componente->Provider(), nullptr);
}

// One row of the selection test: Codigo and Layout are the input, the remaining fields are what
// the settings and the installed provider must show afterwards.
struct TCasoSelecao {
  int Codigo;
  TLayoutNFSe Layout;
  TnfseProvedor Provedor;
  TVersaoNFSe Versao;
  const char* xProvedor;
  const char* xMunicipio;
  const char* xUF;
  const char* Recepcionar;  // the installed provider's production reception address
};

TEST_F(ConfiguracoesNFSe, SelectsTheCitysProvider) {
  using L = TLayoutNFSe;
  using P = TnfseProvedor;
  using V = TVersaoNFSe;
  // Some rows carry more than a lookup. Guarapuava's "Versao=9.99" ends as ve100, and its "
  // Primax" is found despite the blank and the different case of proPriMax. Santos appears twice,
  // as Giss 2.04 and, under a national layout, as PadraoNacional 1.00, still with its own address.
  // 9999999 has no section, so under a national layout it gets the national provider and empty
  // names.
  const TCasoSelecao casos[] = {
      {3550308, L::lnfsProvedor, P::proISSSaoPaulo, V::ve100, "ISSSaoPaulo", "Sao Paulo", "SP",
       "https://sp.example/lotenfe.asmx"},
      {3548500, L::lnfsProvedor, P::proGiss, V::ve204, "Giss", "Santos", "SP", "https://santos.example/ws"},
      {4106902, L::lnfsProvedor, P::proPadraoNacional, V::ve100, "PadraoNacional", "Curitiba", "PR",
       "https://nacional.example/nfse"},
      {4109401, L::lnfsProvedor, P::proPriMax, V::ve100, "Primax", "Guarapuava", "PR", ""},
      {4202404, L::lnfsProvedor, P::proBetha, V::ve202, "Betha", "Blumenau", "SC", "https://betha.example/ws"},
      {5300108, L::lnfsProvedor, P::proPadraoNacional, V::ve101, "PadraoNacional", "Brasilia", "DF",
       "https://df.example/api"},
      {3548500, L::lnfsPadraoNacionalv1, P::proPadraoNacional, V::ve100, "PadraoNacional", "Santos", "SP",
       "https://santos.example/ws"},
      {2911204, L::lnfsPadraoNacionalv101, P::proPadraoNacional, V::ve101, "PadraoNacional", "Gandu", "BA",
       "https://nacional.example/nfse"},
      {9999999, L::lnfsPadraoNacionalv101, P::proPadraoNacional, V::ve101, "PadraoNacional", "", "",
       "https://nacional.example/nfse"},
  };
  // The rows share one component, so each selection must also replace whatever the previous row
  // left behind.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    // Set before the city because the selection depends on the layout in force: 3548500 gives
    // proGiss under lnfsProvedor and proPadraoNacional under lnfsPadraoNacionalv1.
    Geral().SetLayoutNFSe(c.Layout);
    Geral().SetCodigoMunicipio(c.Codigo);
    EXPECT_EQ(Geral().Provedor(), c.Provedor);
    EXPECT_EQ(Geral().Versao(), c.Versao);
    EXPECT_EQ(Geral().xProvedor(), c.xProvedor);
    EXPECT_EQ(Geral().xMunicipio(), c.xMunicipio);
    EXPECT_EQ(Geral().xUF(), c.xUF);
    // An ASSERT, because the next line dereferences the pointer and a failed EXPECT would go on to
    // do so.
    ASSERT_NE(componente->Provider(), nullptr);
    EXPECT_EQ(componente->Provider()->ConfigWebServices().Producao().Recepcionar, c.Recepcionar);
    // The layout kind is not in the table; TProvedorDaTabela derives it from the provider, and
    // this checks that its choice arrives in the settings.
    EXPECT_EQ(Geral().Layout(), c.Provedor == P::proPadraoNacional ? TLayout::loProprio : TLayout::loABRASF);
  }
}

TEST_F(ConfiguracoesNFSe, InstallingAProviderCopiesItsNeedsIntoTheSettings) {
  // Set before there is a provider, so the value has to be handed over when the provider is
  // installed. The later change to false takes the other way, from the settings to the provider
  // already in place.
  componente->Configuracoes().Arquivos().SetTabServicosExt(true);
  Geral().SetCodigoMunicipio(3548500);
  EXPECT_TRUE(Geral().Autenticacao().RequerLogin);
  EXPECT_TRUE(Geral().ServicosDisponibilizados().CancelarNfse);
  EXPECT_TRUE(Geral().Particularidades().AtendeReformaTributaria);
  EXPECT_TRUE(componente->Provider()->ConfigGeral().TabServicosExt);
  // Comes from "Params=Dividir100:" in the Santos section, read by LoadParams in the provider's
  // constructor.
  EXPECT_TRUE(componente->Provider()->ConfigGeral().Params().TemParametro("Dividir100"));
  componente->Configuracoes().Arquivos().SetTabServicosExt(false);
  EXPECT_FALSE(componente->Provider()->ConfigGeral().TabServicosExt);
}

// A failed selection leaves no provider: nothing can go out with the previous city's addresses.
TEST_F(ConfiguracoesNFSe, AFailedSelectionLeavesNoProvider) {
  // Three ways to fail: Valente has a section but no "Provedor" key, Imbuia names the unknown
  // "Betja", and 1234567 has no section. An unknown provider name gives the same message as a
  // missing city.
  const struct {
    int Codigo;
    const char* Mensagem;
  } casos[] = {
      {2933000, "O município Valente/BA (IBGE 2933000) não tem provedor de NFS-e conhecido."},
      {4207403, "Código do Município [4207403] não Encontrado."},
      {1234567, "Código do Município [1234567] não Encontrado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    // Installs a working provider first, so that the null pointer checked below is the effect of
    // the failed selection and not the starting state.
    Geral().SetCodigoMunicipio(3550308);
    ASSERT_NE(componente->Provider(), nullptr);
    EXPECT_EQ(Falha(c.Codigo), c.Mensagem);
    EXPECT_EQ(componente->Provider(), nullptr);
    // The code is kept although its selection failed, so the settings still show which city was
    // asked for.
    EXPECT_EQ(Geral().CodigoMunicipio(), c.Codigo);
  }
  // Holds for the last case, 1234567: without a section there is no name to read, and São Paulo's
  // name and provider must not remain.
  EXPECT_EQ(Geral().xMunicipio(), "");
  EXPECT_EQ(Geral().Provedor(), TnfseProvedor::proNenhum);
  // Valente fails too, but its section exists, so the name and version 2.02 are still taken from
  // the table.
  Falha(2933000);
  EXPECT_EQ(Geral().xMunicipio(), "Valente");
  EXPECT_EQ(Geral().Versao(), TVersaoNFSe::ve202);
}

// A national emitter without a municipal provider goes to the national API, whatever layout the
// settings name, and is told apart from a city whose table names the national standard.
TEST_F(ConfiguracoesNFSe, ANationalEmitterWithoutProviderGoesToTheNationalApi) {
  // Gandu's section has an empty "Provedor" and "AdesaoNacional=emissor_nacional". Valente also
  // lacks a provider but has no such key, and its selection raises.
  EXPECT_EQ(Falha(2911204), "");
  EXPECT_EQ(Geral().Provedor(), TnfseProvedor::proPadraoNacional);
  EXPECT_EQ(Geral().xProvedor(), "PadraoNacional");
  EXPECT_EQ(Geral().Versao(), TVersaoNFSe::ve100);
  EXPECT_TRUE(Geral().RotaNacionalAutomatica());
  // The municipal route keeps its own result beside the national one: the provider in use is
  // PadraoNacional, while RotaMunicipal still records that the city has none.
  EXPECT_EQ(Geral().RotaMunicipal().Situacao, TSituacaoRotaNFSe::srSemProvedor);
  ASSERT_NE(componente->Provider(), nullptr);
  EXPECT_EQ(componente->Provider()->ConfigWebServices().Producao().Recepcionar, "https://nacional.example/nfse");

  // Curitiba ends with the same provider, but because its table section names it, so the route
  // does not count as automatic.
  Geral().SetCodigoMunicipio(4106902);
  EXPECT_EQ(Geral().Provedor(), TnfseProvedor::proPadraoNacional);
  EXPECT_FALSE(Geral().RotaNacionalAutomatica());
}

// Zero does not count as a city to look up: it raises nothing and leaves the installed provider
// alone, where an unknown code such as 1234567 would remove it.
TEST_F(ConfiguracoesNFSe, WritingZeroKeepsTheProvider) {
  Geral().SetCodigoMunicipio(3550308);
  Geral().SetCodigoMunicipio(0);
  EXPECT_NE(componente->Provider(), nullptr);
  EXPECT_EQ(Geral().Provedor(), TnfseProvedor::proISSSaoPaulo);
}

// The file beside the program replaces the embedded table as a whole, and one written in the
// Windows-1252 code page reads as such.
TEST_F(ConfiguracoesNFSe, AReplacementFileIsReadAsWindows1252WhenNotUtf8) {
  // In Windows-1252 the "ã" is the single byte E3, which cannot be followed by "o" in UTF-8, so
  // the text is not valid UTF-8 and the reader can tell the two apart.
  GravarArquivo(tabela, Utf8ToWin1252("[3550308]\r\nNome=São Paulo\r\nUF=SP\r\nProvedor=ISSSaoPaulo\r\n"));
  Geral().SetCodigoMunicipio(3550308);
  EXPECT_EQ(Geral().xMunicipio(), "São Paulo");
  // Santos is in the table SetUp wrote but not in this one, so the lookup fails instead of falling
  // back to the earlier content or to the embedded table.
  EXPECT_EQ(Falha(3548500), "Código do Município [3548500] não Encontrado.");
}

// Without a file beside the program the embedded table answers, with a section for every city.
TEST(ConfiguracoesNFSeEmbutida, TheEmbeddedTableHasEveryCity) {
  // A plain component without the fixture: it has no CriarProvider of the tests, which is why the
  // municipal routes below end in srSemClasse.
  auto componente = TZUReDFe::Criar<TZUReNFSeX>();
  // The path names no existing file, which makes the embedded table answer.
  componente->Configuracoes().Arquivos().SetIniServicos("/nonexistent/ZUReNFSeXServicos.ini");
  TGeralConfNFSe& g = componente->Configuracoes().Geral();
  g.SetCodigoMunicipio(3550308);
  EXPECT_EQ(g.xMunicipio(), "São Paulo");
  EXPECT_EQ(g.RotaMunicipal().Provedor, "ISSSaoPaulo");
  EXPECT_EQ(g.RotaMunicipal().Versao, "1.00");
  // No provider class is registered here: the city's municipal system cannot take its notes,
  // and as a national emitter it goes to the national API.
  EXPECT_EQ(g.RotaMunicipal().Situacao, TSituacaoRotaNFSe::srSemClasse);
  EXPECT_EQ(g.Provedor(), TnfseProvedor::proPadraoNacional);
  EXPECT_TRUE(g.RotaNacionalAutomatica());

  // The table itself, as loaded by the selection above; the loops below question it directly and
  // do not select each city.
  const TZUReIniFile& ini = g.PIniParams();
  std::ifstream f(tarvo::teste::SharedDir() + "/reference/ibge/municipios.csv");
  std::string linha;
  std::getline(f, linha);
  int cidades = 0;
  while (std::getline(f, linha)) {
    // The first seven characters of a line are the city code, which is also the section name.
    const std::string codigo = linha.substr(0, 7);
    ++cidades;
    EXPECT_TRUE(ini.SectionExists(codigo)) << codigo;
    EXPECT_TRUE(ini.ValueExists(codigo, "Provedor")) << codigo;
  }
  // Guards the loop as well: if the file did not open, the loop would run zero times and check
  // nothing.
  EXPECT_EQ(cidades, 5571);
  EXPECT_EQ(ini.ReadString("PadraoNacional", "ProRecepcionar"), "https://sefin.nfse.gov.br/sefinnacional/nfse");

  // Each provider of the reference list selects its member of the provider enumeration, but
  // where the project's decisions file chose for the city.
  std::set<std::string> decididas;
  std::ifstream d(tarvo::teste::SourceDir() + "/scripts/decisoes-cidades-nfse.csv");
  std::getline(d, linha);
  while (std::getline(d, linha)) decididas.insert(linha.substr(0, 7));
  // An empty set would mean the decisions were not read, and the cities they cover would then be
  // compared with the reference list.
  EXPECT_FALSE(decididas.empty());
  std::ifstream p(tarvo::teste::SharedDir() + "/reference/nfse/municipios-provedores.csv");
  std::getline(p, linha);
  while (std::getline(p, linha)) {
    // A plain split at commas, with the fields read in column order. The last call finds no comma
    // and takes the rest of the line, so fonte may end in a blank or a carriage return that Trim
    // removes.
    std::istringstream campos(linha);
    std::string codigo, nome, uf, provedor, versao, producao, homologacao, fonte;
    std::getline(campos, codigo, ',');
    std::getline(campos, nome, ',');
    std::getline(campos, uf, ',');
    std::getline(campos, provedor, ',');
    std::getline(campos, versao, ',');
    std::getline(campos, producao, ',');
    std::getline(campos, homologacao, ',');
    std::getline(campos, fonte, ',');
    if (nome.front() == '"' || decididas.contains(codigo)) continue;  // a quoted name holds commas
    // DSF at 1.00 from the source of DSF's own layout is that layout (the generator's rule).
    const std::vector<std::string> fontes = Split(Trim(fonte), '+');
    // The source column may join several names with "+", and it is enough that one of them is the
    // DSF source.
    if (provedor == "proDSF" && versao == "1.00" &&
        std::find(fontes.begin(), fontes.end(), "nfephp-dsf") != fontes.end())
      provedor = "proISSDSF";
    // Goes from the table's text to the enumeration and back to the member name, because the
    // reference list writes members such as "proDSF" with their prefix.
    EXPECT_EQ(NomeMembro(StrToProvedor(ini.ReadString(codigo, "Provedor"))), provedor) << codigo;
  }

  // A city that does not issue through the national emitter, and whose provider has no class
  // here, keeps no provider; an operation then says why.
  g.SetCodigoMunicipio(1200203);
  // Here the selection does not raise, unlike for a city with no provider at all: the reason is
  // kept in RotaMunicipal, and the operation called next reports it with the provider's name and
  // version.
  EXPECT_EQ(g.RotaMunicipal().Situacao, TSituacaoRotaNFSe::srSemClasse);
  EXPECT_EQ(componente->Provider(), nullptr);
  std::string msg;
  try {
    componente->ConsultarNFSePorNumero("1");
  } catch (const EZUReNFSeException& e) {
    msg = e.what();
  }
  EXPECT_EQ(msg, "Nenhum provedor selecionado: O provedor Betha 2.02 não é atendido pelo programa.");

  // Without this the message of the previous failure would remain if the next selection raised
  // nothing.
  msg.clear();
  try {
    g.SetCodigoMunicipio(1100015);
  } catch (const EZUReNFSeException& e) {
    msg = e.what();
  }
  EXPECT_EQ(msg, "O município Alta Floresta D'Oeste/RO (IBGE 1100015) não tem provedor de NFS-e conhecido.");
}

TEST_F(ConfiguracoesNFSe, IniRoundTripKeepsSecretsUnreadable) {
  TGeralConfNFSe& g = Geral();
  // The city is set while the layout is still the one the component started with; the national
  // layout set three lines below does not undo the choice of Giss.
  g.SetCodigoMunicipio(3548500);
  g.SetCNPJPrefeitura("58200015000183");
  // Differs from the default, which SectionAndTableName shows as true, so a key lost on the way
  // would show. ConsultaLoteAposEnvio is left alone and must come back as true.
  g.SetConsultaAposCancelar(false);
  g.SetLayoutNFSe(TLayoutNFSe::lnfsPadraoNacionalv1);
  g.SetAssinaturas(TAssinaturas::taNaoAssinar);
  g.SetFormatoDiscriminacao(TFormatoDiscriminacao::fdJson);
  g.Emitente().CNPJ = "12345678000195";
  g.Emitente().RazSocial = "Oficina Ação Ltda";
  g.Emitente().WSUser = "usuario";
  g.Emitente().WSSenha = "senha-secreta-1";
  g.Emitente().WSFraseSecr = "frase-secreta-2";
  g.Emitente().WSChaveAcesso = "chave-acesso-3";
  g.Emitente().WSChaveAutoriz = "chave-autoriz-4";
  g.Emitente().DadosEmitente.Email = "fiscal@example.com";
  TArquivosConfNFSe& a = componente->Configuracoes().Arquivos();
  a.SetPathGer("/srv/nfse");
  a.SetPathRPS("/srv/rps");
  a.SetNomeLongoNFSe(true);
  a.SetTabServicosExt(true);
  a.SetEmissaoPathNFSe(true);

  const std::string arquivo = pasta.Caminho + "/Tarvo.ini";
  {
    // The block ends the writing object after UpdateFile, so the file read below is finished and
    // no longer held by it.
    TZUReIniFile ini(arquivo);
    componente->Configuracoes().GravarIni(ini);
    ini.UpdateFile();
  }
  const std::string texto = tarvo::teste::ReadFile(arquivo);
  // Searches the raw file and not the values read back, since a reader that decodes them would
  // hide a secret stored in clear.
  for (const char* segredo : {"senha-secreta-1", "frase-secreta-2", "chave-acesso-3", "chave-autoriz-4"})
    EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
  TZUReIniFile gravado(arquivo);
  // The key is there and holds the protected form, so the search above did not pass merely because
  // the password was left out.
  EXPECT_TRUE(SegredoProtegido(gravado.ReadString("NFSe", "Emitente.WSSenha")));
  EXPECT_EQ(gravado.ReadString("NFSe", "PathRps"), "/srv/rps");

  auto outro = TZUReDFe::Criar<TComponenteDaTabela>();
  // The new component needs the table before LerIni, because loading the city code selects the
  // provider.
  outro->Configuracoes().Arquivos().SetIniServicos(tabela);
  outro->Configuracoes().LerIni(gravado);
  const TGeralConfNFSe& h = outro->Configuracoes().Geral();
  EXPECT_EQ(h.CodigoMunicipio(), 3548500);
  // Still Giss although the loaded layout is lnfsPadraoNacionalv1, under which a fresh selection
  // of Santos gives PadraoNacional.
  EXPECT_EQ(h.Provedor(), TnfseProvedor::proGiss);
  EXPECT_NE(outro->Provider(), nullptr);
  EXPECT_EQ(h.CNPJPrefeitura(), "58200015000183");
  EXPECT_FALSE(h.ConsultaAposCancelar());
  EXPECT_TRUE(h.ConsultaLoteAposEnvio());
  EXPECT_EQ(h.LayoutNFSe(), TLayoutNFSe::lnfsPadraoNacionalv1);
  EXPECT_EQ(h.Assinaturas(), TAssinaturas::taNaoAssinar);
  EXPECT_EQ(h.FormatoDiscriminacao(), TFormatoDiscriminacao::fdJson);
  EXPECT_EQ(h.Emitente().RazSocial, "Oficina Ação Ltda");
  EXPECT_EQ(h.Emitente().WSUser, "usuario");
  EXPECT_EQ(h.Emitente().WSSenha, "senha-secreta-1");
  EXPECT_EQ(h.Emitente().WSFraseSecr, "frase-secreta-2");
  EXPECT_EQ(h.Emitente().WSChaveAcesso, "chave-acesso-3");
  EXPECT_EQ(h.Emitente().WSChaveAutoriz, "chave-autoriz-4");
  EXPECT_EQ(h.Emitente().DadosEmitente.Email, "fiscal@example.com");
  const TArquivosConfNFSe& b = outro->Configuracoes().Arquivos();
  EXPECT_EQ(b.PathGer(), "/srv/nfse");
  EXPECT_EQ(b.PathRPS(), "/srv/rps");
  EXPECT_TRUE(b.NomeLongoNFSe());
  EXPECT_TRUE(b.TabServicosExt());
  EXPECT_TRUE(b.EmissaoPathNFSe());
  // The flag must reach the provider that the load installed, not just the settings of the files.
  EXPECT_TRUE(outro->Provider()->ConfigGeral().TabServicosExt);
}

// Secrets written in clear by an older file still load.
TEST_F(ConfiguracoesNFSe, ClearSecretsOfOlderFilesLoad) {
  TZUReIniFile ini;
  // The text names no city, so this load raises nothing and needs no try block.
  ini.SetText("[NFSe]\r\nEmitente.WSSenha=antiga\r\nEmitente.WSChaveAcesso=chave\r\n");
  componente->Configuracoes().LerIni(ini);
  EXPECT_EQ(Geral().Emitente().WSSenha, "antiga");
  EXPECT_EQ(Geral().Emitente().WSChaveAcesso, "chave");
}

// A city without provider does not stop the load: every key is read, then the city is reported.
TEST_F(ConfiguracoesNFSe, AnIniNamingACityWithoutProviderLoadsEveryKey) {
  TZUReIniFile ini;
  // The city comes first in the text and the keys follow it, so a load that stopped at the failed
  // selection would leave them empty.
  ini.SetText(
      "[NFSe]\r\nCodigoMunicipio=2933000\r\nCNPJPrefeitura=11222333000181\r\nEmitente.RazSocial=Empresa\r\n"
      "Emitente.Dados.Telefone=1133334444\r\nPathCan=/srv/can\r\n");
  std::string msg;
  try {
    componente->Configuracoes().LerIni(ini);
  } catch (const EZUReNFSeException& e) {
    msg = e.what();
  }
  // The same message as from selecting the city directly; the load passes it on once the keys are
  // in place.
  EXPECT_EQ(msg, "O município Valente/BA (IBGE 2933000) não tem provedor de NFS-e conhecido.");
  EXPECT_EQ(Geral().CNPJPrefeitura(), "11222333000181");
  EXPECT_EQ(Geral().Emitente().RazSocial, "Empresa");
  EXPECT_EQ(Geral().Emitente().DadosEmitente.Telefone, "1133334444");
  EXPECT_EQ(componente->Provider(), nullptr);
}

TEST_F(ConfiguracoesNFSe, AssignSelectsTheSourcesCityAnew) {
  Geral().SetCodigoMunicipio(3548500);
  Geral().Emitente().InscMun = "123";
  componente->Configuracoes().Arquivos().SetPathCan("/srv/can");
  auto outro = TZUReDFe::Criar<TComponenteDaTabela>();
  outro->Configuracoes().Arquivos().SetIniServicos(tabela);
  outro->Configuracoes().Assign(componente->Configuracoes());
  EXPECT_EQ(outro->Configuracoes().Geral().Provedor(), TnfseProvedor::proGiss);
  EXPECT_EQ(outro->Configuracoes().Geral().Emitente().InscMun, "123");
  EXPECT_EQ(outro->Configuracoes().Arquivos().PathCan(), "/srv/can");
  ASSERT_NE(outro->Provider(), nullptr);
  // A provider is built for one owner and reads that owner's settings, so Assign must have a new
  // one made and not share the pointer of the source.
  EXPECT_NE(outro->Provider(), componente->Provider());
}

TEST_F(ConfiguracoesNFSe, FoldersOfTheNFSeFiles) {
  TArquivosConfNFSe& a = componente->Configuracoes().Arquivos();
  // Asks for the closing folder names such as "Notas" and "Recibos", which the expected paths
  // below contain.
  a.SetAdicionarLiteral(true);
  const std::string base = pasta.Caminho;
  const std::string docs = base + "/Docs";
  // The getters run while this array is filled, before a path of its own is set, so the results
  // start from PathSalvar: Docs, then "NFSe", then the folder of the kind.
  struct {
    std::string Obtido;
    std::string Esperado;
  } semPastas[] = {
      {a.GetPathGer(), docs + "/NFSe"},
      {a.GetPathRPS(), docs + "/NFSe/Recibos"},
      {a.GetPathNFSe(), docs + "/NFSe/Notas"},
      {a.GetPathCan(), docs + "/NFSe/Can"},
      {a.GetPathEvento(), docs + "/NFSe/Eventos"},
  };
  for (const auto& c : semPastas) {
    EXPECT_EQ(c.Obtido, c.Esperado);
    // No test code makes these folders, so they exist because the getters create what they return.
    EXPECT_TRUE(fs::is_directory(c.Esperado)) << c.Esperado;
  }
  a.SetPathNFSe(base + "/arquivo");
  // The path already ends in "Can" and the name is not added twice, while "/rps" becomes
  // "/rps/Recibos".
  a.SetPathCan(base + "/Can");
  a.SetPathRPS(base + "/rps");
  EXPECT_EQ(a.GetPathNFSe(), base + "/arquivo/Notas");
  // Events have no path set here and follow the one of the notes, giving "/arquivo/Eventos" beside
  // "/arquivo/Notas".
  EXPECT_EQ(a.GetPathEvento(), base + "/arquivo/Eventos");
  EXPECT_EQ(a.GetPathCan(), base + "/Can");
  EXPECT_EQ(a.GetPathRPS(), base + "/rps/Recibos");
  EXPECT_TRUE(fs::is_directory(base + "/arquivo/Eventos"));
}

}  // namespace

}  // namespace tarvo::nfse::teste
