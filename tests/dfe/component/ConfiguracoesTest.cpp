/*
 * Checks the component's settings: the values they correct, the folders they build, and how they
 * are copied, saved and read. A setting may have effects beyond its own field, so many tests set a
 * value through the configuration and read it back from the component's SSL facade or, for the
 * external text limit, from a process-wide function. The fixture gives each test a fresh component
 * and a temporary folder that holds the key file and the documents; tests that need untouched
 * defaults or a second reader create another component.
 */
#include "dfe/component/Configuracoes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "dfe/component/ComponentTestSupport.h"
#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/enums/ZUReDFeException.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::teste;

namespace {

class ConfiguracoesTest : public ::testing::Test {
protected:
  // The key file is set before any credential is protected, so that tests saving passwords use a
  // key in the temporary folder. The save folder is redirected too, since its default lies beside
  // the program.
  void SetUp() override {
    UsarChaveDeTeste(FPasta);
    FDFe = TZUReDFe::Criar<TComponenteTeste>();
    FDFe->Configuracoes().Arquivos().SetPathSalvar(FPasta.Path("Docs"));
  }
  TConfiguracoes& Conf() { return FDFe->Configuracoes(); }

  // Declared before the component so that it is destroyed after it: members go in reverse order,
  // and the folder must outlast the object that uses it.
  TTempFolder FPasta;
  std::unique_ptr<TComponenteTeste> FDFe;
};

TEST_F(ConfiguracoesTest, EstadoAceitaSoAsSiglasEmMaiusculas) {
  struct Caso {
    const char* Valor;
    const char* UF;
    int Codigo;
  } casos[] = {{"sp", "SP", 35}, {"RS", "RS", 43}, {"EX", "RS", 43}, {"", "RS", 43}, {"TO", "TO", 17}, {"DF", "DF", 53}};
  auto& ws = Conf().WebServices();
  EXPECT_EQ(ws.UF(), "SP");
  EXPECT_EQ(ws.UFCodigo(), 35);
  // The cases run in order on the same settings. "EX" and the empty text are ignored, so they
  // expect RS and 43 left by the case before, and moving them would change their expected values.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Valor);
    ws.SetUF(c.Valor);
    EXPECT_EQ(ws.UF(), c.UF);
    EXPECT_EQ(ws.UFCodigo(), c.Codigo);
  }
}

TEST_F(ConfiguracoesTest, ValoresCorrigidosEPadroes) {
  auto& ws = Conf().WebServices();
  ws.SetTentativas(0);
  // Zero and negative counts fall back to the default of 5 instead of disabling the attempts.
  EXPECT_EQ(ws.Tentativas(), 5);
  ws.SetTentativas(-3);
  EXPECT_EQ(ws.Tentativas(), 5);
  ws.SetIntervaloTentativas(250);
  // 250 is raised to the minimum of 1000, while 3000 is above it and is kept.
  EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
  ws.SetIntervaloTentativas(3000);
  EXPECT_EQ(ws.IntervaloTentativas(), 3000u);
  // The code is not the enum's position: homologation, the default, is 2 and production is 1. The
  // INI stores another number, as the saving test shows.
  EXPECT_EQ(ws.AmbienteCodigo(), 2);
  ws.SetAmbiente(TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(ws.AmbienteCodigo(), 1);
  EXPECT_EQ(ws.QuebradeLinha(), "|");

  auto& g = Conf().Geral();
  EXPECT_EQ(g.FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
  // A format without a placeholder would show the same text for every alert, so it is replaced by
  // the default.
  g.SetFormatoAlerta("erro");
  EXPECT_EQ(g.FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
  g.SetFormatoAlerta("%MSG%");
  EXPECT_EQ(g.FormatoAlerta(), "%MSG%");
  g.SetFormaEmissao(TZUReTipoEmissao::teSVCAN);
  EXPECT_EQ(g.FormaEmissaoCodigo(), 6);
}

TEST_F(ConfiguracoesTest, BibliotecasSeguemAFachadaEOPacote) {
  auto& g = Conf().Geral();
  g.SetSSLCryptLib(cryWinCrypt);
  // The general library stands for a whole set. With just the cryptography changed, the parts no
  // longer match a known set and it reads as custom.
  EXPECT_EQ(g.SSLLib(), libCustom);
  g.SetSSLHttpLib(httpWinHttp);
  g.SetSSLXmlSignLib(xsLibXml2);
  // Now the three parts together are the WinCrypt set, so the general setting recognizes it
  // without being told. Changing the HTTP part below makes it custom again.
  EXPECT_EQ(g.SSLLib(), libWinCrypt);
  EXPECT_EQ(FDFe->SSL().SSLCryptLib(), cryWinCrypt);
  EXPECT_EQ(FDFe->SSL().SSLHttpLib(), httpWinHttp);
  EXPECT_EQ(FDFe->SSL().SSLXmlSignLib(), xsLibXml2);
  g.SetSSLHttpLib(httpOpenSSL);
  EXPECT_EQ(g.SSLLib(), libCustom);

  // The other direction: choosing a set fills in its three parts.
  g.SetSSLLib(libOpenSSL);
  EXPECT_EQ(g.SSLCryptLib(), cryOpenSSL);
  EXPECT_EQ(g.SSLHttpLib(), httpOpenSSL);
  EXPECT_EQ(g.SSLXmlSignLib(), xsLibXml2);
  // Custom has no parts of its own, so it leaves them as they are. It must also read back as
  // custom, although the parts still match the OpenSSL set.
  g.SetSSLLib(libCustom);
  EXPECT_EQ(g.SSLCryptLib(), cryOpenSSL);
  EXPECT_EQ(g.SSLLib(), libCustom);

  // A signer the facade refuses leaves both as they were.
  EXPECT_THROW(g.SetSSLXmlSignLib(xsXmlSec), EZUReDFeException);
  EXPECT_EQ(g.SSLXmlSignLib(), xsLibXml2);
  EXPECT_EQ(FDFe->SSL().SSLXmlSignLib(), xsLibXml2);
}

TEST_F(ConfiguracoesTest, CertificadoESenhaChegamAFachada) {
  auto& c = Conf().Certificados();
  // Serial numbers are often pasted with spaces and in lower case. Both are normalized on the way
  // in, so the facade gets the same form the settings hold.
  c.SetNumeroSerie(" 0a 1b c2 ");
  EXPECT_EQ(c.NumeroSerie(), "0A1BC2");
  EXPECT_EQ(FDFe->SSL().NumeroSerie(), "0A1BC2");
  c.SetSenha("segredo");
  EXPECT_EQ(c.Senha(), "segredo");
  EXPECT_EQ(FDFe->SSL().Senha(), "segredo");
  auto& ws = Conf().WebServices();
  ws.SetProxyHost("proxy.local");
  ws.SetTimeOut(2500);
  ws.SetSSLType(LT_TLSv1_3);
  EXPECT_EQ(FDFe->SSL().ProxyHost(), "proxy.local");
  EXPECT_EQ(FDFe->SSL().TimeOut(), 2500);
  EXPECT_EQ(FDFe->SSL().SSLType(), LT_TLSv1_3);
}

TEST_F(ConfiguracoesTest, SeparacaoPorDiaEMes) {
  auto& a = Conf().Arquivos();
  // A day folder sits inside a month folder, so asking for days turns months on, and turning
  // months off must take days with it.
  a.SetSepararPorDia(true);
  EXPECT_TRUE(a.SepararPorMes());
  a.SetSepararPorMes(false);
  EXPECT_FALSE(a.SepararPorDia());
}

TEST_F(ConfiguracoesTest, PastasPadraoFicamNaPastaDoPrograma) {
  // Settings without a component have no default folder to offer, so the path stays empty.
  auto livre = TConfiguracoes::Criar(nullptr);
  EXPECT_EQ(livre->Arquivos().PathSalvar(), "");
  // The fixture's component already had its save folder changed, so the defaults are read from a
  // new one.
  auto dfe = TZUReDFe::Criar<TComponenteTeste>();
  auto& a = dfe->Configuracoes().Arquivos();
  EXPECT_EQ(a.PathSalvar(), PastaDoPrograma() + "Docs/");
  EXPECT_EQ(a.PathSchemas(), PastaDoPrograma() + "Schemas/");
  EXPECT_EQ(a.IniServicos(), PastaDoPrograma() + "ZUReServicos.ini");
  // Outer spaces are trimmed and a closing slash is added, so that callers can append a name
  // directly.
  a.SetPathSalvar("  /tmp/x  ");
  EXPECT_EQ(a.PathSalvar(), "/tmp/x/");
}

TEST_F(ConfiguracoesTest, GetPathPorCNPJEMes) {
  auto& a = Conf().Arquivos();
  a.SetSepararPorCNPJ(true);
  a.SetSepararPorMes(true);
  TDateTime marco = EncodeDate(2025, 3, 10);
  // An empty first argument means the configured save folder. The CNPJ loses its punctuation, and
  // a month without a separate year level is written with its year: March 2025 becomes "202503".
  std::string pasta = a.GetPath("", "", "11.222.333/0001-81", "", marco);
  EXPECT_EQ(pasta, FPasta.Path("Docs/11222333000181/202503"));
  // GetPath also creates the folder it returns, so a caller can write to it at once.
  EXPECT_TRUE(fs::is_directory(pasta));
  // The order is fixed by the first call.
  a.SetSepararPorCNPJ(false);
  EXPECT_EQ(a.GetPath("", "", "11222333000181", "", marco), pasta);
  // The alphanumeric CNPJ keeps its letters.
  EXPECT_EQ(a.GetPath("", "", "12.ABC.345/01DE-35", "", marco), FPasta.Path("Docs/12ABC34501DE35/202503"));
}

TEST_F(ConfiguracoesTest, GetPathNiveisDeData) {
  TDateTime dia = EncodeDate(2025, 3, 7);
  {
    auto& a = Conf().Arquivos();
    a.SetSepararPorAno(true);
    a.SetSepararPorMes(true);
    // With the year as a level of its own the month is just "03", unlike the "202503" of the test
    // above.
    EXPECT_EQ(a.GetPath(FPasta.Path("A"), "", "", "", dia), FPasta.Path("A/2025/03"));
  }
  // A second component, because the first call to GetPath fixes the order of levels and the flags
  // set afterwards would not count.
  auto outro = TZUReDFe::Criar<TComponenteTeste>();
  auto& b = outro->Configuracoes().Arquivos();
  b.SetSepararPorAno(true);
  b.SetSepararPorDia(true);
  b.SetSepararPorModelo(true);
  b.SetAdicionarLiteral(true);
  // The levels come out as model, year, month, day and literal. The month was not asked for; it
  // follows from the day. The model is the component's own name unless the last argument gives
  // another, as the next call does with "CTe".
  EXPECT_EQ(b.GetPath(FPasta.Path("B"), "Down", "", "", dia), FPasta.Path("B/NFe/2025/03/07/Down"));
  // A folder that already ends with the literal does not get it twice.
  EXPECT_EQ(b.GetPath(FPasta.Path("C/Down"), "Down", "", "", dia, "CTe"), FPasta.Path("C/Down/CTe/2025/03/07/Down"));
  // Setting the order by hand replaces the one fixed by the first call, and the flags for model,
  // year and day no longer add levels.
  b.OrdenacaoPath().Clear();
  b.OrdenacaoPath().Add(TTagOrdenacaoPath::opLiteral);
  EXPECT_EQ(b.GetPath(FPasta.Path("D/Down"), "Down", "", "", dia), FPasta.Path("D/Down"));
  // Nothing appended: the start folder as it was given.
  b.OrdenacaoPath().Clear();
  b.OrdenacaoPath().Add(TTagOrdenacaoPath::opNenhum);
  EXPECT_EQ(b.GetPath(FPasta.Path("E/"), "", "", "", dia), FPasta.Path("E/"));
}

TEST_F(ConfiguracoesTest, PastasDeDownloadReduzemONome) {
  auto& a = Conf().Arquivos();
  a.DownloadDFe().SetSepararPorNome(true);
  a.SetAdicionarLiteral(true);
  TDateTime dia = EncodeDate(2025, 3, 7);
  // The name comes from outside and is used as a folder name. Dots, slashes and the ampersand are
  // dropped and the accent is folded, so "../../" can't lead out of Docs. The two spaces that
  // stood around the ampersand remain, hence the double space below.
  std::string pasta = a.GetPathDownload("../../Comércio & Cia/Ltda.", "", "", dia);
  EXPECT_EQ(pasta, FPasta.Path("Docs/Comercio  CiaLtda/Down"));
  // The download folder was never set: it takes the save folder as its base.
  EXPECT_EQ(a.DownloadDFe().PathDownload(), FPasta.Path("Docs/"));
  std::string ev = a.GetPathDownloadEvento(TZUReTipoEvento::teCancelamento, "", "", "", dia);
  EXPECT_TRUE(fs::is_directory(ev));
  // rfind with position 0 tests for a prefix. The folder of the event type below it is left free.
  EXPECT_EQ(ev.rfind(FPasta.Path("Docs/Evento/"), 0), 0u) << ev;
}

TEST_F(ConfiguracoesTest, AssignCopiaMenosIdentacaoESeparacaoPorAno) {
  auto origem = TZUReDFe::Criar<TComponenteTeste>();
  TConfiguracoes& o = origem->Configuracoes();
  o.Geral().SetIdentarXML(true);
  o.Geral().SetSalvar(false);
  o.WebServices().SetUF("MG");
  o.WebServices().SetProxyUser("u");
  o.Certificados().SetSenha("abc");
  o.Arquivos().SetPathSalvar(FPasta.Path("Outra"));
  o.Arquivos().SetSepararPorAno(true);
  o.Arquivos().SetSepararPorDia(true);
  o.Arquivos().OrdenacaoPath().Add(TTagOrdenacaoPath::opIE);
  // Each group of settings gets at least one value that differs from the default, so a group left
  // out of Assign would show.
  o.RespTec().SetIdCSRT(7);

  Conf().Assign(o);
  // Indentation and the year separation below were true in the source and must stay false here:
  // Assign leaves these two out on purpose, as the test's name says.
  EXPECT_FALSE(Conf().Geral().IdentarXML());
  EXPECT_FALSE(Conf().Geral().Salvar());
  EXPECT_EQ(Conf().WebServices().UFCodigo(), 31);
  // Assign must go through to this component's facade, not just copy fields, or the connection
  // would keep the old proxy user and password.
  EXPECT_EQ(FDFe->SSL().ProxyUser(), "u");
  EXPECT_EQ(Conf().Certificados().Senha(), "abc");
  EXPECT_EQ(FDFe->SSL().Senha(), "abc");
  EXPECT_EQ(Conf().Arquivos().PathSalvar(), FPasta.Path("Outra/"));
  EXPECT_FALSE(Conf().Arquivos().SepararPorAno());
  EXPECT_TRUE(Conf().Arquivos().SepararPorDia());
  // Asserted fatally, though the count also shows that the order was copied as it stood, without
  // levels added from the day flag.
  ASSERT_EQ(Conf().Arquivos().OrdenacaoPath().Count(), 1);
  EXPECT_EQ(Conf().RespTec().IdCSRT(), 7);
}

TEST_F(ConfiguracoesTest, IniGravaCredenciaisProtegidasELeDeVolta) {
  Conf().SetSessaoIni("NFe");
  Conf().Geral().SetSSLLib(libOpenSSL);
  Conf().WebServices().SetUF("PR");
  Conf().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  Conf().WebServices().SetProxyHost("proxy");
  Conf().WebServices().SetProxyPass("senha do proxy");
  Conf().WebServices().SetTimeOut(9000);
  // The length is given because the bytes include a zero, where a plain C string would end. Read
  // back below, it shows that binary content survives the text file.
  Conf().Certificados().SetDadosPFX(std::string("\x30\x82\x00\xff", 4));
  Conf().Certificados().SetSenha("senha do pfx");
  Conf().RespTec().SetCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
  Conf().Arquivos().SetSepararPorAno(true);

  TZUReIniFile ini(FPasta.Path("Tarvo.ini"));
  Conf().GravarIni(ini);
  // GravarIni fills the object in memory; the file read on the next line exists once UpdateFile
  // has written it.
  ini.UpdateFile();
  std::string texto = ReadTestFile(FPasta.Path("Tarvo.ini"));
  // The raw text is searched, not the parsed keys, so a secret in clear would be found under
  // whatever key it was written.
  for (const char* segredo : {"senha do proxy", "senha do pfx", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"})
    EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
  EXPECT_TRUE(SegredoProtegido(ini.ReadString("DFe", "Senha")));
  EXPECT_TRUE(SegredoProtegido(ini.ReadString("Proxy", "Senha")));
  EXPECT_TRUE(SegredoProtegido(ini.ReadString("NFe", "CSRT")));
  EXPECT_EQ(ini.ReadString("DFe", "SSLCryptLib"), "1");
  // Production is stored as 0, while AmbienteCodigo gives 1 for it. The two numbers must not be
  // mixed: files already saved depend on this one.
  EXPECT_EQ(ini.ReadString("NFe", "Ambiente"), "0");
  EXPECT_EQ(ini.ReadString("NFe", "SalvarArq"), "1");

  auto outro = TZUReDFe::Criar<TComponenteTeste>();
  TConfiguracoes& c = outro->Configuracoes();
  // The section must be set before reading, since the family's keys, such as the state and the
  // environment, are looked for under it.
  c.SetSessaoIni("NFe");
  c.LerIni(TZUReIniFile(FPasta.Path("Tarvo.ini")));
  EXPECT_EQ(c.Geral().SSLLib(), libOpenSSL);
  EXPECT_EQ(c.WebServices().UF(), "PR");
  EXPECT_EQ(c.WebServices().Ambiente(), TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(c.WebServices().ProxyPass(), "senha do proxy");
  EXPECT_EQ(outro->SSL().ProxyPass(), "senha do proxy");
  EXPECT_EQ(c.WebServices().TimeOut(), 9000);
  EXPECT_EQ(c.Certificados().DadosPFX(), std::string("\x30\x82\x00\xff", 4));
  EXPECT_EQ(c.Certificados().Senha(), "senha do pfx");
  EXPECT_EQ(c.RespTec().CSRT(), "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
  EXPECT_TRUE(c.Arquivos().SepararPorAno());
  // A new component starts with the program's folder, so this value can only have come from the
  // file.
  EXPECT_EQ(c.Arquivos().PathSalvar(), FPasta.Path("Docs/"));
}

TEST_F(ConfiguracoesTest, IniSemSessaoGravaSoAsChavesComuns) {
  TZUReIniFile ini;
  Conf().GravarIni(ini);
  // With no section name there is nowhere to put the family's keys, so they are left out rather
  // than written under an empty section.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"DFe", "Proxy"}));
}

TEST_F(ConfiguracoesTest, CredenciaisDeArquivosAntigos) {
  // Older files: the value masked with the key and in Base64; without a key the certificate
  // password was plain Base64 and the proxy password was masked with the proxy host.
  auto mascarar = [](std::string v, const std::string& k) {
    // XOR with the repeated key, so applying it again restores the text. A byte equal to its key
    // byte would become zero and is left as it is. The key must not be empty, because its size is
    // the divisor.
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i] != k[i % k.size()]) v[i] = static_cast<char>(v[i] ^ k[i % k.size()]);
    return EncodeBase64(v);
  };
  TZUReIniFile ini;
  ini.WriteString("DFe", "Senha", EncodeBase64("pfx123"));
  ini.WriteString("Proxy", "Servidor", "px.local");
  // The mask is the proxy host written on the line above, so the reader needs that host to recover
  // the password.
  ini.WriteString("Proxy", "Senha", mascarar("prx456", "px.local"));
  // A value that is neither protected nor masked is taken as it is.
  ini.WriteString("CTe", "CSRT", "CSRTemClaro");
  Conf().SetSessaoIni("CTe");
  Conf().LerIni(ini);
  EXPECT_EQ(Conf().Certificados().Senha(), "pfx123");
  EXPECT_EQ(Conf().WebServices().ProxyPass(), "prx456");
  EXPECT_EQ(Conf().RespTec().CSRT(), "CSRTemClaro");

  // With a key set, the same entry is read as masked with it and no longer as plain Base64.
  Conf().SetChaveCryptINI("chave");
  ini.WriteString("DFe", "Senha", mascarar("outra", "chave"));
  Conf().LerIni(ini);
  EXPECT_EQ(Conf().Certificados().Senha(), "outra");
}

// One limit for the process: what the settings say is what every reader of outside text holds to.
TEST_F(ConfiguracoesTest, TamanhoMaximoTextoExternoValeParaOProcesso) {
  TZUReIniFile ini;
  // The setting is in megabytes and the process-wide limit in bytes, so 2 here must become
  // 2,097,152 there.
  ini.WriteInteger("DFe", "TamanhoMaximoTextoExterno", 2);
  Conf().LerIni(ini);
  EXPECT_EQ(Conf().Geral().TamanhoMaximoTextoExterno(), 2);
  EXPECT_EQ(TamanhoMaximoTextoExterno(), 2u * 1024u * 1024u);
  // Zero and negative values mean the default, not "no limit" and not "refuse everything".
  for (int absurdo : {0, -1}) {
    Conf().Geral().SetTamanhoMaximoTextoExterno(absurdo);
    EXPECT_EQ(Conf().Geral().TamanhoMaximoTextoExterno(), TGeralConf::TamanhoMaximoTextoExternoPadraoMB);
  }
  EXPECT_EQ(TamanhoMaximoTextoExterno(), TamanhoMaximoTextoExternoPadrao);
  // Stored only when it is not the default: a file that held another value loses it.
  Conf().GravarIni(ini);
  EXPECT_FALSE(ini.ValueExists("DFe", "TamanhoMaximoTextoExterno"));
  Conf().Geral().SetTamanhoMaximoTextoExterno(8);
  Conf().GravarIni(ini);
  EXPECT_EQ(ini.ReadInteger("DFe", "TamanhoMaximoTextoExterno", 0), 8);
  // The limit belongs to the process and outlives the fixture, so it is put back to the default
  // before other tests run.
  Conf().Geral().SetTamanhoMaximoTextoExterno(0);
}

TEST_F(ConfiguracoesTest, ParametrosDeArquivoOuRecurso) {
  // EXPECT_THROW checks the type alone, so the inner try compares the message and then rethrows
  // for the outer check.
  EXPECT_THROW(
      {
        try {
          Conf().LerParams(FPasta.Path("nao-existe.ini"));
        } catch (const EZUReDFeException& e) {
          EXPECT_EQ(std::string(e.what()), "Arquivo de Parâmetro não encontrado: " + FPasta.Path("nao-existe.ini"));
          throw;
        }
      },
      EZUReDFeException);
  // The lines must come back without the carriage return, which would otherwise end up in the
  // value of x.
  WriteTestFile(FPasta.Path("p.ini"), "[A]\r\nx=1\r\n");
  Conf().LerParams(FPasta.Path("p.ini"));
  EXPECT_EQ(Conf().WebServices().Params(), (std::vector<std::string>{"[A]", "x=1"}));

  // An existing but empty file leaves the embedded table in force.
  auto& ws = Conf().WebServices();
  ws.SetResourceName("RAVuZEvServicos");
  WriteTestFile(FPasta.Path("vazio.ini"), "");
  Conf().Arquivos().SetIniServicos(FPasta.Path("vazio.ini"));
  ws.LerParams();
  ASSERT_FALSE(ws.Params().empty());
  // The embedded table opens with a comment line, which is enough to tell that it was loaded,
  // without fixing its contents.
  EXPECT_EQ(ws.Params()[0].rfind(";", 0), 0u);

  // The configured file is still the empty one, so the embedded table is the last resort, and a
  // resource name that doesn't exist must raise an error instead of leaving an empty list.
  ws.SetResourceName("NaoExiste");
  EXPECT_THROW(ws.LerParams(), EZUReDFeException);
}

// Settings that read the same table share its lines; a file changed since is read as it stands,
// and lines set by hand are the settings' own.
TEST_F(ConfiguracoesTest, ParametrosDoMesmoTextoCompartilhados) {
  TWebServicesConf& ws = Conf().WebServices();
  WriteTestFile(FPasta.Path("servicos.ini"), "[A]\r\nx=1\r\n");
  Conf().Arquivos().SetIniServicos(FPasta.Path("servicos.ini"));
  ws.LerParams();
  // Holds the shared lines themselves, so the comparison after the second read is of identity and
  // not of equal text.
  const auto primeiras = ws.ParamsCompartilhados();
  const std::uint64_t versao = ws.VersaoParams();
  ws.LerParams();
  EXPECT_EQ(ws.ParamsCompartilhados(), primeiras);
  // The version moves on each read, even when the lines turn out to be the same object, so it
  // can't be used to tell that the text changed.
  EXPECT_NE(ws.VersaoParams(), versao);

  WriteTestFile(FPasta.Path("servicos.ini"), "[A]\r\nx=2\r\n");
  ws.LerParams();
  EXPECT_EQ(ws.Params(), (std::vector<std::string>{"[A]", "x=2"}));
  // Whoever still holds the earlier lines sees them unchanged: a new read puts other lines in
  // place instead of editing the shared ones.
  EXPECT_EQ(*primeiras, (std::vector<std::string>{"[A]", "x=1"}));

  ws.SetParams({"[B]", "y=3"});
  EXPECT_EQ(ws.Params(), (std::vector<std::string>{"[B]", "y=3"}));
  // Null stands for no lines, and Params must answer with an empty list instead of following the
  // pointer.
  ws.CompartilharParams(nullptr);
  EXPECT_TRUE(ws.Params().empty());
}

}  // namespace
