/*
 * Loads settings text and checks what the program makes of it. Most tests go through Carregar,
 * whose result comes out in two places: the TConfiguracaoNFe it returns and globals such as Geral,
 * WebService, Email and Servico, which the next load fills again, so a check has to follow the
 * load it is about. The tests of secrets work on a TIniFile directly, without a load. The last one
 * covers the cipher and the connection singletons, whose state outlives a test and is therefore
 * cleared at both ends.
 */
#include <gtest/gtest.h>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/TipoEmissaoNFE.h"
#include "core/datamodules/Criptograph.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/ParametrosConexao.h"
#include "core/support/AmbienteTeste.h"
#include "dfe/base/Secret.h"

namespace tarvo {
namespace {

// CarregarConfiguracao is given no path, so the ini has to be in its new folder before the call.
// Several tests drop the returned object and read the globals the load filled.
TConfiguracaoNFe Carregar(const std::string& ini) {
  teste::EscreverIni(teste::NovaPasta("cfg"), ini);
  TConfiguracaoNFe c;
  CarregarConfiguracao(c);
  return c;
}

TEST(ConfiguracaoTest, DefaultsOfAnEmptyFile) {
  // The load comes before the table because Obtido copies each global as the table is built; built
  // earlier, it would hold what was there before the load. Numbers go through to_string so that
  // one table serves texts and integers alike.
  TConfiguracaoNFe c = Carregar("");
  struct Caso {
    const char* Nome;
    std::string Obtido;
    std::string Esperado;
  } casos[] = {
      {"Sistema.Nome", Sistema.Nome, "Tarvo"},
      {"Sistema.Versao", Sistema.Versao, "v 4.01"},
      {"HomologacaoRetorno", Emitente.HomologacaoRetorno, "c:\\nfe\\homologacao\\retorno\\"},
      {"ProducaoEntrada", Emitente.ProducaoEntrada, "c:\\nfe\\"},
      {"AssuntoCCe", Email.AssuntoCCe, "Carta de Correção"},
      {"SSLVersao", std::to_string(Email.SSLVersao), "2"},
      {"EnviarDanfe", std::to_string(Email.EnviarDanfe), "1"},
      {"PathPrograma", Compacta.PathPrograma, "C:\\Arquivos de programas\\WinRAR\\WINRAR.EXE"},
      {"UF", WebService.UF, "SP"},
      {"Ambiente", std::to_string(WebService.Ambiente), "1"},
      {"ImportPath", Geral.ImportPath, "c:\\"},
      {"MontarLote", std::to_string(Geral.MontarLote), "1"},
      {"DiasVer", std::to_string(Geral.DiasVer), "3"},
      {"FormaEmissao", std::to_string(Geral.FormaEmissao), "1"},
      {"MotivoContingencia", Geral.MotivoContingencia, "SEM CONEXAO COM A INTERNET"},
      {"DiasPendente", std::to_string(Geral.DiasPendente), "7"},
      {"Tempo", std::to_string(Geral.Tempo), "30000"},
      {"LoadCanDir", std::to_string(ExecutaAoEnviar.LoadCanDir), "1"},
      {"GuardaDocumento", std::to_string(ExecutaAoEnviar.GuardaDocumento), "0"},
      {"Prefixo", Servico.Prefixo, "TARVO"},
      {"Timer", std::to_string(Servico.Timer), "10000"},
      {"Trace", std::to_string(Servico.Trace), "0"},
      {"ServiceBanco", Servico.ServiceBanco, "FirebirdServerDefaultInstance"},
      {"Servico.DataBase", Servico.DataBase, "LOCALHOST:C:\\Tarvo\\Tarvo.FDB"},
      {"Servico.Senha", Servico.Senha, "plumbvane"},
      {"NFS_PathNFSe", Parametros_NFS.NFS_PathNFSe, "arqs_producao\\"},
      {"IndiceImpressoraDANFE", std::to_string(IndiceImpressoraDANFE), "-1"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    EXPECT_EQ(caso.Obtido, caso.Esperado);
  }
  EXPECT_EQ(c.UF, "SP");
  EXPECT_EQ(c.FormaEmissao, TZUReTipoEmissao::teNormal);
  EXPECT_EQ(c.TipoDANFE, TZUReTipoImpressao::tiRetrato);
  // Dates count in days, so 1.0 / 24 / 60 * 2 is two minutes: with nothing in the file, dhCont is
  // the moment of the load, give or take that much.
  EXPECT_NEAR(Geral.dhCont, Now(), 1.0 / 24 / 60 * 2);
}

// The synchronous requests at once: as asked, held between 1 and the authority's maximum, which
// the settings may raise or lower per state (Demais for the states without a default of their own).
TEST(ConfiguracaoTest, RequisicoesSimultaneasHeldToTheAuthoritysMaximum) {
  // With no key the answer is 4. Asking for 20 shows the maximum itself: 8 for SP, 6 for AC, which
  // has no default of its own. UF=rs in small letters gets 8 and not AC's 6, so the case of the
  // state's code does not matter.
  struct Caso {
    const char* Ini;
    int Esperadas;
  } casos[] = {
      {"", 4},
      {"[WebService]\nRequisicoesSimultaneas=20\n", 8},
      {"[WebService]\nUF=AC\nRequisicoesSimultaneas=20\n", 6},
      {"[WebService]\nUF=rs\nRequisicoesSimultaneas=20\n", 8},
      {"[WebService]\nRequisicoesSimultaneas=0\n", 1},
      {"[WebService]\nRequisicoesSimultaneas=-3\n", 1},
      {"[WebService]\nRequisicoesSimultaneas=50\n[MaximoRequisicoesSimultaneas]\nSP=50\n", 50},
      {"[WebService]\nRequisicoesSimultaneas=50\n[MaximoRequisicoesSimultaneas]\nSP=30\n", 30},
      {"[WebService]\nRequisicoesSimultaneas=5\n[MaximoRequisicoesSimultaneas]\nSP=2\n", 2},
      // A maximum below one still lets one request go.
      {"[WebService]\nRequisicoesSimultaneas=5\n[MaximoRequisicoesSimultaneas]\nSP=0\n", 1},
      // Demais is the maximum of the states without a default of their own, not of SP.
      {"[WebService]\nUF=AC\nRequisicoesSimultaneas=20\n[MaximoRequisicoesSimultaneas]\nDemais=12\n", 12},
      {"[WebService]\nRequisicoesSimultaneas=20\n[MaximoRequisicoesSimultaneas]\nDemais=12\n", 8},
      // A state's own key comes before Demais.
      {"[WebService]\nUF=AC\nRequisicoesSimultaneas=20\n[MaximoRequisicoesSimultaneas]\nDemais=12\nAC=3\n", 3},
      // Another state's key does not count.
      {"[WebService]\nRequisicoesSimultaneas=20\n[MaximoRequisicoesSimultaneas]\nMG=20\n", 8},
  };
  for (const Caso& caso : casos) {
    Carregar(caso.Ini);
    EXPECT_EQ(WebService.RequisicoesSimultaneas, caso.Esperadas) << caso.Ini;
  }
}

// FormaEmissao in the file is one below the value held in Geral: 1 becomes 2, 5 becomes 6, and a
// text that is no number ends as 1, the default. Form 3 also needs the state to choose its
// authority, SVCAN for SP and SVCRS for BA.
TEST(ConfiguracaoTest, FormsOfEmissionLayoutsAndValues) {
  struct Caso {
    const char* Ini;
    int Forma;
    TZUReTipoEmissao Tipo;
  } casos[] = {
      {"[Geral]\nFormaEmissao=1\n", 2, TZUReTipoEmissao::teContingencia},
      {"[Geral]\nFormaEmissao=2\n[WebService]\nUF=SP\n", 3, TZUReTipoEmissao::teSVCAN},
      {"[Geral]\nFormaEmissao=2\n[WebService]\nUF=BA\n", 3, TZUReTipoEmissao::teSVCRS},
      {"[Geral]\nFormaEmissao=5\n", 6, TZUReTipoEmissao::teNormal},
      {"[Geral]\nFormaEmissao=abc\n", 1, TZUReTipoEmissao::teNormal},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Ini);
    TConfiguracaoNFe c = Carregar(caso.Ini);
    EXPECT_EQ(Geral.FormaEmissao, caso.Forma);
    EXPECT_EQ(c.FormaEmissao, caso.Tipo);
  }
  // Form 2 in the file cannot be settled without a known state, so the load itself throws instead
  // of falling back to normal emission.
  EXPECT_THROW(Carregar("[Geral]\nFormaEmissao=2\n[WebService]\nUF=XX\n"), EZUReException);
  try {
    TTipoEmissaoNFE::New()->GetFormaEmissao(34);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Código <34> da UF inválido\r\r\n..: GetFormaEmissao-001 :..");
  }

  EXPECT_EQ(Carregar("[Geral]\nDANFE_TIPO=7\n").TipoDANFE, TZUReTipoImpressao::tiPaisagem);
  EXPECT_EQ(Carregar("[Geral]\nDANFE_TIPO=2\n").TipoDANFE, TZUReTipoImpressao::tiSimplificado);
  // The known layouts have gaps: 3, 4 and 6 are refused although 5 and 7 are accepted, so a check
  // of the range alone would not do.
  for (int t : {0, 1, 2, 5, 7}) EXPECT_TRUE(LayoutDANFEConhecido(t)) << t;
  for (int t : {3, 4, 6, 8, -1}) EXPECT_FALSE(LayoutDANFEConhecido(t)) << t;

  // One file with several awkward values: a Tempo that is no number and a subject of blanks both
  // fall back to their defaults, and a path without its final backslash gains one.
  Carregar("[Geral]\nTempo=trinta\nPathBoletos=c:\\boletos\n[Email]\nAssuntoCCe=   \n"
           "[WebService]\nAmbiente=1\n[Certificado]\nCSCProducao=P\nCSCHomologacao=H\nIdTokenCSCHomologacao=000002\n"
           "[NFS]\nNFS_PathNFSe= /nfse \n[SERVICES]\nTRACE=sim\n");
  EXPECT_EQ(Geral.Tempo, 30000);
  EXPECT_EQ(Geral.PathBoletos, "c:\\boletos\\");
  EXPECT_EQ(Email.AssuntoCCe, "Carta de Correção");
  // Ambiente too is one below the value held, so 1 in the file gives 2, homologation. The CSC, its
  // token and the NFS-e folder checked next all follow from that choice.
  EXPECT_EQ(WebService.Ambiente, 2);
  EXPECT_EQ(Geral.CSC, "H");
  EXPECT_EQ(Geral.IdTokenCSC, "000002");
  // The blanks around /nfse are trimmed and a backslash added before the environment's folder is
  // joined; PathXML is then built on the result.
  EXPECT_EQ(Parametros_NFS.NFS_PathNFSe, "/nfse\\arqs_homologacao\\");
  EXPECT_EQ(Parametros_NFS.PathXML, "/nfse\\arqs_homologacao\\xml\\");
  EXPECT_TRUE(Servico.Trace);

  // An interval too long for the timer is the longest it holds, not an overflowed product.
  Carregar("[Geral]\nTempo=99999999\n");
  // The file's number is multiplied by 1000, and 2147483 is the largest whose product still fits a
  // 32-bit int (limit 2147483647).
  EXPECT_EQ(Geral.Tempo, 2147483 * 1000);
}

TEST(ConfiguracaoTest, SecretsAndTheDatabasePassword) {
  const std::string pasta = teste::NovaPasta("segredo");
  teste::EscreverIni(pasta, "");
  const std::string embaralhada = TrocaCaracteres("Senha#2024");
  EXPECT_NE(embaralhada, "Senha#2024");
  // The exchange of characters is its own inverse: the same call scrambles and restores.
  EXPECT_EQ(TrocaCaracteres(embaralhada), "Senha#2024");
  EXPECT_EQ(TrocaCaracteres("a b\"c"), TrocaCaracteres("abc"));  // space and quote are dropped

  TIniFile ini(pasta + "/Tarvo.ini");
  EXPECT_EQ(SenhaBancoDeDados(ini), "plumbvane");
  ini.WriteString("Geral", "SenhaBD", "   ");
  EXPECT_EQ(SenhaBancoDeDados(ini), "plumbvane");
  ini.WriteString("Geral", "SenhaBD", embaralhada);  // the old way
  EXPECT_EQ(SenhaBancoDeDados(ini), "Senha#2024");
  GravarSenhaBancoDeDados(ini, "Senha#2024");
  GravarSegredoIni(ini, "Email", "Pass", "segredo-smtp");
  // Written out before the raw read below, which looks for the plain passwords in the bytes on
  // disk.
  ini.UpdateFile();
  const std::string gravado = teste::ReadFile(pasta + "/Tarvo.ini");
  EXPECT_EQ(gravado.find("Senha#2024"), std::string::npos);
  EXPECT_EQ(gravado.find("segredo-smtp"), std::string::npos);
  // A second TIniFile reads the values back from disk, so nothing the first one still holds can
  // answer for them.
  TIniFile relido(pasta + "/Tarvo.ini");
  EXPECT_TRUE(SegredoProtegido(relido.ReadString("Geral", "SenhaBD", "")));
  EXPECT_EQ(SenhaBancoDeDados(relido), "Senha#2024");
  EXPECT_EQ(LerSegredoIni(relido, "Email", "Pass"), "segredo-smtp");
  EXPECT_TRUE(SegredoIniVinculado(relido, "Email", "Pass"));
  EXPECT_EQ(UsuarioBancoDeDados(relido), "SYSDBA");
}

// The e-mail account's password of the settings, in each form an older file may hold: it opens
// (unless bound to another key) and, but for the bound form, is to be written again bound.
TEST(ConfiguracaoTest, SenhaDoEmailEmCadaFormaGuardada) {
  const std::string pasta = teste::NovaPasta("segredo-email");
  teste::EscreverIni(pasta, "");
  teste::TCaixasGravadas caixas;  // the value that does not open is told in a message box
  const std::string semNome = ProtegerSegredo("segredo-smtp");
  // The oldest form is made from the unnamed one, its first seven characters replaced by "enc:".
  // The last row is bound to Proxy/Pass, so under Email/Pass it neither opens nor counts as bound.
  const struct {
    const char* Forma;
    std::string Armazenado;
    bool Abre, Vinculado;
  } casos[] = {
      {"vinculada", ProtegerSegredoDe("Email/Pass", "segredo-smtp"), true, true},
      {"em claro", "segredo-smtp", true, false},
      {"sem nome", semNome, true, false},
      {"a forma mais antiga", "enc:" + semNome.substr(7), true, false},
      {"de outra chave", ProtegerSegredoDe("Proxy/Pass", "segredo-smtp"), false, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Forma);
    TIniFile ini(pasta + "/Tarvo.ini");
    ini.WriteString("Email", "Pass", caso.Armazenado);
    // A value that does not open reads as an empty string, not as an exception.
    EXPECT_EQ(LerSegredoIni(ini, "Email", "Pass"), caso.Abre ? "segredo-smtp" : "");
    EXPECT_EQ(SegredoIniVinculado(ini, "Email", "Pass"), caso.Vinculado);
  }
}

TEST(ConfiguracaoTest, CipherAndConnectionParameters) {
  TCriptograph c;
  c.SetKey(0x1234);
  c.SetStrNormal("Senha çá!");
  EXPECT_NE(c.StrEncrypt(), "Senha çá!");
  // A second object with the same key shows that key and ciphertext are enough to get the text
  // back.
  TCriptograph d;
  d.SetKey(0x1234);
  d.SetStrEncrypt(c.StrEncrypt());
  EXPECT_EQ(d.StrNormal(), "Senha çá!");
  c.SetStrNormal("");
  EXPECT_EQ(c.StrEncrypt(), "");
  c.SetStrNormal("abc");
  const std::string antes = c.StrEncrypt();
  // A new key changes the ciphertext of the text already set, while the plain text stays.
  c.SetKey(0x4321);
  EXPECT_NE(c.StrEncrypt(), antes);
  EXPECT_EQ(c.StrNormal(), "abc");

  TParametrosConexaoSingleton::Limpar();
  TMinhaConexao::Limpar();
  TConexao a("a"), b("b");
  TParametrosConexaoSingleton::Save({"Fulano", "x", &a});
  // Saving without a connection replaces the user but keeps the connection saved before, &a.
  TParametrosConexaoSingleton::Save({"Beltrano", "y", nullptr});
  EXPECT_EQ(TParametrosConexaoSingleton::Get().FUsuario, "Beltrano");
  EXPECT_EQ(TParametrosConexaoSingleton::Get().FConexao, &a);
  auto m = TMinhaConexao::New();
  // The first New has already settled on a; neither saving b nor a second New moves it.
  TParametrosConexaoSingleton::Save({"Ciclano", "", &b});
  auto m2 = TMinhaConexao::New();
  EXPECT_EQ(TMinhaConexao::ConexaoAtual(), &a);
  // The singletons were given the addresses of a and b, locals of this test, so they are cleared
  // before those go out of scope.
  TParametrosConexaoSingleton::Limpar();
  TMinhaConexao::Limpar();
}

}  // namespace
}  // namespace tarvo
