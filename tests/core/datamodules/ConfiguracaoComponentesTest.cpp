// The set-up of the document components from Tarvo.ini and the global records.
#include "printouts/cte/ZUReCTeDACTEFR.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/LogoNfe.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/support/AmbienteTeste.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// Each test calls Criar itself, since the modules read the ini while they are created and it must
// be on disk by then. The fixture owns the three modules; the globals dmNfe, DMCTe and dmNfeRec
// merely point at them and are not to be used between a TearDown and the next Criar.
class ConfiguracaoComponentesTest : public ::testing::Test {
protected:
  // The three modules in the start-up's order, over the ini given.
  void Criar(const std::string& ini) {
    // The folder is set first because the Preparar functions and the expected paths are built from
    // it.
    pasta = teste::NovaPasta("componentes");
    teste::EscreverIni(pasta, ini);
    // Runs after the ini is written and before a module exists, so a test can still change the ini
    // or put files beside it and have the set-up see them.
    Preparar();
    nfe = std::make_unique<TdmNfe>();
    // The global is set before DataModuleCreate, so that code reached from there through dmNfe
    // finds this instance; the other two modules follow the same order.
    dmNfe = nfe.get();
    dmNfe->DataModuleCreate();
    cte = std::make_unique<TDMCTe>();
    DMCTe = cte.get();
    DMCTe->DataModuleCreate();
    rec = std::make_unique<TdmNfeRec>();
    dmNfeRec = rec.get();
    dmNfeRec->DataModuleCreate();
  }
  // Releases the modules in the reverse of their creation. Resetting an empty pointer does
  // nothing, so a test may call this between cases and the framework may call it again at the end.
  void TearDown() override {
    rec.reset();
    cte.reset();
    nfe.reset();
  }
  // Starts as a function that does nothing, since Criar calls it unconditionally and an empty
  // std::function would throw.
  std::function<void()> Preparar = [] {};
  std::string pasta;
  std::unique_ptr<TdmNfe> nfe;
  std::unique_ptr<TDMCTe> cte;
  std::unique_ptr<TdmNfeRec> rec;
  // Lives as long as the test, so the texts of several Criar calls add up unless the test clears
  // them.
  teste::TCaixasGravadas caixas;
};

TEST_F(ConfiguracaoComponentesTest, EnvironmentEmissionProxiesAndFolders) {
  // Ambiente=0 selects production, and FormaEmissao counts from zero: 2 is the emission type of
  // code 3. PathArquivos mixes both slashes on purpose.
  Criar("[WebService]\nUF=BA\nAmbiente=0\n[Geral]\nFormaEmissao=2\nPathArquivos=/srv/fiscal\\arquivos\nBackupGeral=1\n"
        "[Proxy]\nHost=proxy.nfe\nPorta=3128\n[ProxyCTe]\nHost=proxy.cte\nPorta=8080\nUser=cte\n[DANFE]\nCopias=3\n");
  const nfe::TConfiguracoesNFe& cfg = dmNfe->RAVuZEv().Configuracoes();
  EXPECT_EQ(cfg.WebServices().UF(), "BA");
  EXPECT_EQ(cfg.WebServices().Ambiente(), TZUReTipoAmbiente::taProducao);
  // Service contingency of a state served by the other authoriser.
  EXPECT_EQ(cfg.Geral().FormaEmissao(), TZUReTipoEmissao::teSVCRS);
  EXPECT_EQ(cfg.WebServices().ProxyHost(), "proxy.nfe");
  EXPECT_EQ(cfg.WebServices().ProxyPort(), "3128");
  // BackupGeral=1 turns on saving in the general and web-service settings of the NF-e component,
  // but not in its file settings.
  EXPECT_TRUE(cfg.Geral().Salvar());
  EXPECT_TRUE(cfg.WebServices().Salvar());
  EXPECT_FALSE(cfg.Arquivos().Salvar());
  EXPECT_FALSE(cfg.Arquivos().AdicionarLiteral());
  EXPECT_EQ(cfg.Geral().VersaoQRCode(), nfe::TdfeVersaoQrCode::veqr200);
  EXPECT_EQ(dmNfe->CopiasDANFE, 3);
  // The backslash of /srv/fiscal\arquivos is turned round, and arqs_producao is appended because
  // the environment is production.
  EXPECT_EQ(Geral.PathAplicativo, "/srv/fiscal/arquivos/arqs_producao");
  EXPECT_EQ(cfg.Arquivos().PathNFe(), "/srv/fiscal/arquivos/arqs_producao/nfe_saida/xml");
  // The CT-e proxy is its own, in either environment; the CT-e folders follow the NF-e ones.
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().WebServices().ProxyHost(), "proxy.cte");
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().WebServices().ProxyPort(), "8080");
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().WebServices().ProxyUser(), "cte");
  // The CT-e takes the emission type whose code is the setting's (FormaEmissao 2 + 1).
  EXPECT_EQ(TpEmisToStr(DMCTe->ZUReCTe().Configuracoes().Geral().FormaEmissao()), "3");
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().Arquivos().PathCTe(), cfg.Arquivos().PathNFe());
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().WebServices().UF(), "BA");
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().WebServices().Ambiente(), TZUReTipoAmbiente::taProducao);
  // Unlike the NF-e component, whose file settings stay off under the same ini.
  EXPECT_TRUE(DMCTe->ZUReCTe().Configuracoes().Arquivos().Salvar());
  EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().WebServices().QuebradeLinha(), "|");
  // The DACTE is the component's own.
  EXPECT_EQ(DMCTe->ZUReCTe().DACTE(), static_cast<cte::TZUReCTeDACTEClass*>(&DMCTe->DACTE()));
  EXPECT_EQ(DMCTe->DACTETemplate, pasta + "/DACTE_RETRATO.fr3");
  // The received-documents component: the issuing one's state and environment.
  EXPECT_EQ(dmNfeRec->RAVuZEv().Configuracoes().WebServices().UF(), "BA");
  EXPECT_EQ(dmNfeRec->RAVuZEv().Configuracoes().WebServices().Ambiente(), TZUReTipoAmbiente::taProducao);
  // Differs from the issuing component, which is set to veqr200.
  EXPECT_EQ(dmNfeRec->RAVuZEv().Configuracoes().Geral().VersaoQRCode(), nfe::TdfeVersaoQrCode::veqr000);
  // No certificate configured: the panel says so.
  EXPECT_FALSE(static_cast<bool>(dmNfe->CertDataVenc));
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(caixas.Textos.empty()) << caixas.Textos.front();
}

// A certificate on a token is chosen by the same settings in every component: its serial
// number, the module and token where it is looked for, and the PIN stored protected.
// The copies of the exchanged files go to the data folder the settings name (which a service
// may write), never to the program's folder when there is one; a folder of their own may be named.
TEST_F(ConfiguracaoComponentesTest, CopiesOfTheExchangedFilesGoUnderTheDataFolder) {
  struct TCaso {
    // Lines added to [Geral] after BackupGeral=1. In the second case PathSalvar wins over
    // PathArquivos and its closing backslash becomes a slash; the third gives neither key.
    const char* Geral;
    std::string Pasta;  // empty: the program's folder + "Docs/"
  } const casos[] = {
      {"PathArquivos=/var/lib/tarvo/arquivos\n", "/var/lib/tarvo/arquivos/Docs/"},
      {"PathArquivos=/var/lib/tarvo/arquivos\nPathSalvar=/var/lib/tarvo/copias\\\n", "/var/lib/tarvo/copias/"},
      {"", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Geral);
    Criar(std::string("[Geral]\nBackupGeral=1\n") + c.Geral);
    const std::string esperada = c.Pasta.empty() ? PastaPrograma() + "Docs/" : c.Pasta;
    EXPECT_EQ(dmNfe->RAVuZEv().Configuracoes().Arquivos().PathSalvar(), esperada);
    EXPECT_EQ(DMCTe->ZUReCTe().Configuracoes().Arquivos().PathSalvar(), esperada);
    // Without this, the next Criar would replace the NF-e module while the old CT-e and
    // received-documents modules were still there.
    TearDown();
  }
}

TEST_F(ConfiguracaoComponentesTest, TheTokensSettingsReachEveryComponent) {
  // The PIN goes in through GravarSegredoIni instead of the ini text, so that it is stored
  // protected before the modules read the file.
  Preparar = [] {
    TIniFile ini(ArquivoIni());
    GravarSegredoIni(ini, "Certificado", "Senha", "4321");
    ini.UpdateFile();
  };
  // The blanks around the module's path must be trimmed, while the one inside the token's name
  // must stay.
  Criar("[Certificado]\nNumSerie=0A1B2C3D\nModuloPKCS11= /usr/lib/x86_64-linux-gnu/opensc-pkcs11.so \n"
        "Token=CARTAO EMPRESA\n");
  // The PIN must not be readable in the file, though the components get it back as 4321 below.
  EXPECT_EQ(teste::ReadFile(ArquivoIni()).find("4321"), std::string::npos);
  // Holds references into the components, so the cases are valid only while the fixture's modules
  // live.
  struct TCaso {
    const char* Componente;
    const TCertificadosConf& Certificados;
    TDFeSSL& SSL;
  };
  const TCaso casos[] = {
      {"NF-e", dmNfe->RAVuZEv().Configuracoes().Certificados(), dmNfe->RAVuZEv().SSL()},
      {"CT-e", DMCTe->ZUReCTe().Configuracoes().Certificados(), DMCTe->ZUReCTe().SSL()},
      {"recebidas", dmNfeRec->RAVuZEv().Configuracoes().Certificados(), dmNfeRec->RAVuZEv().SSL()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Componente);
    EXPECT_EQ(c.Certificados.NumeroSerie(), "0A1B2C3D");
    EXPECT_EQ(c.Certificados.ModuloPKCS11(), "/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so");
    EXPECT_EQ(c.Certificados.TokenPKCS11(), "CARTAO EMPRESA");
    EXPECT_EQ(c.Certificados.Senha(), "4321");
    // The settings must also arrive in the SSL object, not just in the configuration.
    EXPECT_EQ(c.SSL.ModuloPKCS11(), "/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so");
    EXPECT_EQ(c.SSL.TokenPKCS11(), "CARTAO EMPRESA");
  }
}

TEST_F(ConfiguracaoComponentesTest, DanfeLayoutsNoSettingNamesDoNotStopTheStartUp) {
  struct TCaso {
    int Tipo;
    bool Aviso;
  };
  // Layouts 0, 5 and 7 start silently; 9 gives one message, and the start-up still completes.
  for (const TCaso c : {TCaso{0, false}, TCaso{5, false}, TCaso{7, false}, TCaso{9, true}}) {
    SCOPED_TRACE(c.Tipo);
    // The recorder outlives the cases, so without this the message count would include earlier
    // ones.
    caixas.Textos.clear();
    Criar("[Geral]\nDANFE_TIPO=" + std::to_string(c.Tipo) + "\n");
    // An assertion that stops the test, because the first text is read next.
    ASSERT_EQ(caixas.Textos.size(), c.Aviso ? 1u : 0u);
    if (c.Aviso) {
      EXPECT_EQ(caixas.Textos[0], "Informe o tipo do danfe, paissagem ou retrato");
    }
    TearDown();
  }
}

TEST_F(ConfiguracaoComponentesTest, LogoFromABitmapAndALogoThatIsNoImage) {
  // A failed ASSERT_TRUE leaves only this lambda, not the test; the checks after Criar would then
  // fail for want of the converted file.
  Preparar = [this] {
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    // The extension in capitals is deliberate: the bitmap must be found all the same and converted
    // to logo.jpg.
    ASSERT_TRUE(imagem.save(ParaQString(pasta + "/logo.BMP"), "BMP"));
  };
  Criar("");
  EXPECT_TRUE(fs::exists(pasta + "/logo.jpg"));
  EXPECT_EQ(QImage(ParaQString(pasta + "/logo.jpg")).size(), QSize(40, 20));
  EXPECT_EQ(dmNfe->ZUReDANFE.Logo, pasta + "/logo.jpg");
  EXPECT_FALSE(dmNfe->ZUReDANFE.ExpandeLogoMarca);
  // The print-out of a received document must carry neither the issuer's logo nor the system's
  // name, so both fields are emptied.
  TLogoNfe::New()->InserirLogoRecebida(dmNfe->ZUReDANFE);
  EXPECT_TRUE(dmNfe->ZUReDANFE.Logo.empty());
  EXPECT_TRUE(dmNfe->ZUReDANFE.Sistema.empty());
  TearDown();

  // The stream is a temporary, so the file is closed at the end of the statement, before the
  // modules look for it.
  Preparar = [this] { std::ofstream(pasta + "/logo_expandido.jpg") << "não é uma imagem"; };
  Criar("");
  ASSERT_EQ(caixas.Textos.size(), 1u);
  EXPECT_EQ(caixas.Textos[0], "Arquivo de imagem inválido: " + pasta + "/logo_expandido.jpg");
  EXPECT_TRUE(dmNfe->ZUReDANFE.Logo.empty());
}

TEST_F(ConfiguracaoComponentesTest, ImportMessageLists) {
  Criar("");
  // Three calls leave two rows: the third has the number, level and file of the second and only
  // another text, so it adds none. The rows come ordered by note number, 3 before 7, not in the
  // order of the calls.
  dmNfeRec->GravaMSG(7, "ERRO", "NFe do Evento(s) Inexistente(s)!", "/e/a.xml");
  dmNfeRec->GravaMSG(3, "ALERTA", "NFe do Evento(s) Inexistente(s)!", "/e/b.xml");
  dmNfeRec->GravaMSG(3, "ALERTA", "Outra", "/e/b.xml");
  ASSERT_EQ(dmNfeRec->cdsMenssagens.size(), 2u);
  EXPECT_EQ(dmNfeRec->cdsMenssagens[0].NFNumero, 3);
  EXPECT_EQ(dmNfeRec->cdsMenssagens[1].Arquivo, "/e/a.xml");
  // The CT-e list has no such rule: two identical calls give two rows.
  DMCTe->GravaMSG(1, "ERRO", "igual", "");
  DMCTe->GravaMSG(1, "ERRO", "igual", "");
  EXPECT_EQ(DMCTe->cdsMenssagens.size(), 2u);
}

}  // namespace
}  // namespace tarvo
