// The NFS-e data module and the component's set-up from Tarvo.ini: the city's provider chosen
// through the registry, the settings that depend on the file, the export of the NFS-e XML on
// every post of a note row, the history rows and the status window.
#include "core/support/NFSeStandIn.h"

#include <gtest/gtest.h>


#include "core/base/IniFile.h"
#include <filesystem>

#include "core/base/JanelaStatus.h"
#include "core/persistence/DmView.h"
#include "dfe/base/StrUtils.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

// A note row of the module, appended and posted.
void GravarNota(int numero, int serie, const std::string& cnpj, const std::string* xml) {
  TRowSet& n = DMNFSe->cdsNota;
  DMNFSe->AbrirNota(2, numero, serie);
  n.Append();
  n.FieldByName("TPAMB").SetAsInteger(2);
  n.FieldByName("NFS_NUMERO_RPS").SetAsInteger(numero);
  n.FieldByName("NUMERO").SetAsInteger(numero);
  n.FieldByName("SERIE").SetAsInteger(serie);
  n.FieldByName("CNPJ_EMITENTE").SetAsString(cnpj);
  n.FieldByName("ENV_REC").SetAsString("E");
  n.FieldByName("MODELO").SetAsInteger(999);
  n.FieldByName("TPEMIS").SetAsInteger(1);
  n.FieldByName("EMISSAO").SetAsDateTime(EncodeDate(2026, 3, 9));
  if (xml) n.FieldByName("FILE_XML").SetAsString(*xml);
  n.Post();
}

TEST(DMNFSeTest, TheSetUpChoosesTheCitysProviderFromTheFile) {
  const struct {
    const char* Nome;
    std::string Nfs;  // the [NFS] keys that replace the fixture's
    std::string Erro;
    bool ComProvedor;
  } casos[] = {
      {"ABRASF 2.x city", "", "", true},
      {"a city code that is no number", "NFS_CidadeIBGE=abc\n", "", false},
      {"NFS-e disabled", "NFS_Habilitado=0\n", "", false},
      {"a city without provider", "NFS_CidadeIBGE=3106200\n", "não tem provedor de NFS-e conhecido", false},
      {"a city the table does not know", "NFS_CidadeIBGE=1234567\n", "Código do Município [1234567] não Encontrado.",
       false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TBancoNFSe banco("configurar-nfse");
    if (!caso.Nfs.empty()) {
      TIniFile ini(ArquivoIni());
      for (const std::string& linha : Split(caso.Nfs, '\n'))
        if (!linha.empty()) ini.WriteString("NFS", linha.substr(0, linha.find('=')), linha.substr(linha.find('=') + 1));
      ini.UpdateFile();
    }
    const std::string erro = MensagemDeErro([] { ConfigurarNFSe(); });
    if (caso.Erro.empty())
      EXPECT_EQ(erro, "");
    else
      EXPECT_NE(erro.find(caso.Erro), std::string::npos) << erro;
    nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
    EXPECT_EQ(c.Provider() != nullptr, caso.ComProvedor);
    if (!caso.ComProvedor) {
      EXPECT_EQ(MensagemDeErro([&] { c.ConsultarNFSePorNumero("1"); }), "Nenhum provedor selecionado");
    }
  }
}

// NFS_PadraoNacional sends the notes to the national API only where both it and the municipal
// system take them; elsewhere the table's route stays.
TEST(DMNFSeTest, TheNationalChoiceAppliesOnlyWhereBothRoutesTakeNotes) {
  const struct {
    const char* Nome;
    int Cidade;
    bool Escolha;
    nfse::TnfseProvedor Provedor;
  } casos[] = {
      {"both routes, the municipal one", kCidadeDuasRotas, false, nfse::TnfseProvedor::proGiss},
      {"both routes, the national one", kCidadeDuasRotas, true, nfse::TnfseProvedor::proPadraoNacional},
      {"a city of the municipal route only", kCidadeAbrasf2, true, nfse::TnfseProvedor::proGiss},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TBancoNFSe banco("escolha-nacional", caso.Cidade, caso.Escolha ? "NFS_PadraoNacional=1\n" : "");
    ASSERT_EQ(MensagemDeErro([] { ConfigurarNFSe(); }), "");
    nfse::TGeralConfNFSe& g = DMNFSe->ZUReNFSeX().Configuracoes().Geral();
    EXPECT_EQ(g.Provedor(), caso.Provedor);
    if (!caso.Escolha) {
      EXPECT_EQ(g.DuasRotas(), caso.Cidade == kCidadeDuasRotas);
    }
    EXPECT_NE(DMNFSe->ZUReNFSeX().Provider(), nullptr);
  }
}

TEST(DMNFSeTest, TheSetUpAppliesTheFileAndThePlatformBackEnds) {
  TBancoNFSe banco("configurar-nfse-chaves", kCidadeAbrasf2,
                   "NFS_VISUALIZAR=1\n[Geral]\nBackupGeral=2\n[Proxy]\nHost=proxy.local\nPorta=3128\nUser=u\n"
                   "[DFe]\nArquivoCA=\\\\srv\\ca\\autoridades.pem\nArquivoCAAssinaturas=/srv/ca/assinantes.pem\n");
  WriteTestFile(banco.Pasta() + "/logo_prefeitura.bmp", "BM");
  ASSERT_EQ(MensagemDeErro([] { ConfigurarNFSe(); }), "");
  nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
  nfse::TConfiguracoesNFSe& cfg = c.Configuracoes();
  EXPECT_EQ(cfg.Geral().Emitente().CNPJ, kCnpjNFSe);
  EXPECT_EQ(cfg.Geral().Emitente().InscMun, "12345");
  EXPECT_EQ(cfg.Geral().CodigoMunicipio(), kCidadeAbrasf2);
  EXPECT_EQ(cfg.Geral().SSLCryptLib(), cryWinCrypt);
  EXPECT_EQ(cfg.Geral().SSLHttpLib(), httpWinHttp);
  EXPECT_EQ(cfg.Geral().SSLXmlSignLib(), xsLibXml2);
  EXPECT_EQ(cfg.WebServices().Ambiente(), TZUReTipoAmbiente::taHomologacao);
  EXPECT_TRUE(cfg.WebServices().Visualizar());
  EXPECT_EQ(cfg.WebServices().ProxyHost(), "proxy.local");
  EXPECT_EQ(cfg.WebServices().ProxyPort(), "3128");
  // The authorities' files the NF-e's settings name, for the NFS-e's servers and signers too.
  EXPECT_EQ(c.SSL().ArquivoCA(), "//srv/ca/autoridades.pem");
  EXPECT_EQ(cfg.Certificados().ArquivoCAAssinaturas(), "/srv/ca/assinantes.pem");
  // Only 1 saves the exchanged files; where, is the data folder's (the program's here).
  EXPECT_FALSE(cfg.Geral().Salvar());
  EXPECT_EQ(cfg.Arquivos().PathSalvar(), PastaPrograma() + "Docs/");
  EXPECT_TRUE(cfg.Arquivos().AdicionarLiteral());
  EXPECT_TRUE(cfg.Arquivos().EmissaoPathNFSe());
  EXPECT_TRUE(fs::is_directory(banco.Pasta() + "/componente/nfse"));
  // The certificate of the store named by its serial number signs.
  EXPECT_EQ(c.SSL().CertCNPJ(), kCnpjNFSe);
  printouts::TZUReNFSeXDANFSeFR& d = DMNFSe->ZUReNFSeXDANFSeFR();
  EXPECT_EQ(d.Prefeitura, "Prefeitura do município de Curitiba");
  EXPECT_EQ(d.Logo(), PastaPrograma() + "logo_prefeitura.bmp");
  EXPECT_EQ(d.Prestador().Logo, "");  // no Logo.bmp beside the program
  EXPECT_NE(d.FastFile.find("<"), std::string::npos);  // the program's own template
  EXPECT_EQ(c.DANFSE(), static_cast<nfse::TZUReNFSeXDANFSeClass*>(&d));
}

TEST(DMNFSeTest, APostedRowWritesItsNFSeXmlIntoTheDatedArchiveFuso) {
  TBancoNFSe banco("exportar-nfse");
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Nfse><Numero>77</Numero><Obs>Serviço</Obs></Nfse>";
  GravarNota(5, 1, kCnpjNFSe, nullptr);
  const std::string raiz = banco.Pasta() + "/nfse/arqs_homologacao/";
  EXPECT_FALSE(fs::exists(raiz + "nfse_saida")) << "a row without FILE_XML writes no file";

  GravarNota(123, 1, kCnpjNFSe, &xml);
  const std::string arquivo = raiz + "nfse_saida/xml/2026/03/09/N000000123S01E" + kCnpjNFSe + "-nfse.xml";
  EXPECT_EQ(ReadTestFile(arquivo), xml);  // UTF-8, no byte-order mark
  // Another issuer's note goes to the received side; a second post replaces the file.
  const std::string outro = "<Nfse><Numero>78</Numero></Nfse>";
  GravarNota(124, 2, "99888777000166", &outro);
  TRowSet& n = DMNFSe->cdsNota;
  n.Edit();
  n.FieldByName("FILE_XML").SetAsString(outro + " ");
  n.Post();
  EXPECT_EQ(ReadTestFile(raiz + "nfse_entrada/xml/2026/03/09/N000000124S02E99888777000166-nfse.xml"), outro + " ");
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA WHERE MODELO = 999"), "3");
}

TEST(DMNFSeTest, TheHistoryRowKeepsTwoHundredCharactersAndNeedsItsNote) {
  TBancoNFSe banco("gravalog-nfse");
  GravarNota(7, 1, kCnpjNFSe, nullptr);
  DMNFSe->GravaLog(std::string(250, 'a') + "é", 21, 7);
  EXPECT_EQ(TextoSQL("SELECT COMPLEMENTO FROM NOTALOG"), std::string(200, 'a'));
  EXPECT_EQ(TextoSQL("SELECT STSCOD FROM NOTA WHERE NFS_NUMERO_RPS = 7"), "21");
  // An RPS without a row in the environment and series of the last lookup.
  EXPECT_EQ(MensagemDeErro([] { DMNFSe->GravaLog("nada", 25, 8); }), "");
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTALOG"), "1");
}

TEST(DMNFSeTest, TheStatusWindowNamesTheRunningCall) {
  TBancoNFSe banco("status-nfse");
  nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
  // The window as the handlers see it: its text and whether it is shown.
  struct {
    std::string Texto;
    bool Visivel = false;
    bool Criada = false;
  } janela;
  TTratadorJanelaStatus tratador;
  tratador.Mostrar = [&janela](const std::string& texto) {
    janela.Texto = texto;
    janela.Visivel = janela.Criada = true;
  };
  tratador.Ocultar = [&janela] { janela.Visivel = false; };
  const TTratadorJanelaStatus anterior = DefinirJanelaStatus(tratador);
  using S = nfse::TStatusZUReNFSe;
  const struct {
    S Estado;
    const char* Texto;  // nullptr: the window stays as it was
    bool Visivel;
  } casos[] = {
      {S::stNFSeRecepcao, "Enviando dados da NFSe...", true},
      {S::stNFSeConsultaSituacao, nullptr, true},
      {S::stNFSeConsulta, "Consultando...", true},
      {S::stNFSeCancelamento, "Enviando cancelamento de NFSe...", true},
      {S::stNFSeEmail, "Enviando Email...", true},
      {S::stNFSeIdle, nullptr, false},
  };
  std::string textoAnterior;
  for (const auto& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.Estado));
    c.SetStatus(caso.Estado);
    ASSERT_TRUE(janela.Criada);
    EXPECT_EQ(janela.Texto, caso.Texto ? caso.Texto : textoAnterior);
    EXPECT_EQ(janela.Visivel, caso.Visivel);
    textoAnterior = janela.Texto;
  }
  DefinirJanelaStatus(anterior);
}

}  // namespace
}  // namespace tarvo::teste
