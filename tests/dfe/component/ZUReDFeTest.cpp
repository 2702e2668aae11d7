/*
 * Tests the component base through a test descendant: finding service addresses and schema files,
 * loading the address table, raising errors through the log, saving XML and sending mail. The
 * fixture gives each test its own folder, holding a small address table and empty schema files,
 * and a component pointed at both. The table is loaded by the first lookup and then kept, so tests
 * that change its source either do so before that lookup or force a reload. Failures are compared
 * by message text, which makes the exact wording part of what is tested.
 */
#include "dfe/component/ZUReDFe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include "dfe/component/ComponentTestSupport.h"
#include "dfe/enums/ZUReDFeException.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::teste;

namespace {

// A small address table in the layout of the embedded ones.
const char* const kTabela = R"(; fixture
[NFe_SP_H]
NfeStatusServico_4.00=https://sp/status4
NfeStatusServico_2.00=https://sp/status2
RecepcaoEvento_1.00=https://sp/evento
URL-QRCode=https://sp/qr
WSDL=WSDL_V4
SoapAction=SOAP_SP

[NFe_AC_H]
Usar=NFe_SVRS_H

[NFe_SVRS_H]
nfestatusservico_4.00=https://svrs/status4
NfeAutorizacao_4.00=https://svrs/autoriza
WSDL=WSDL_V4

[WSDL_V4]
NfeStatusServico_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4
NfeAutorizacao_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4

[SOAP_SP]
NfeStatusServico_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF

[NFe_X1_H]
Usar=NFe_X2_H

[NFe_X2_H]
Usar=NFe_X1_H

[NFe_X3_H]
Usar=NFe_SEM_H

[NFe_MG_H]
NfeAutorizacao_4.00=
Usar=NFe_SVRS_H

[NFe_RO_H]
NfeAutorizacao_4.00=https://ro/autoriza
)";

// Members are destroyed in reverse order of declaration, so the component goes before the folder
// that its paths point into.
class ZUReDFeTest : public ::testing::Test {
protected:
  void SetUp() override {
    UsarChaveDeTeste(FPasta);
    FDFe = TZUReDFe::Criar<TComponenteTeste>();
    auto& c = FDFe->Configuracoes();
    c.Arquivos().SetPathSalvar(FPasta.Path("Docs"));
    c.Arquivos().SetPathSchemas(FPasta.Path("Schemas"));
    c.WebServices().SetResourceName("Fixture");
    // The table file must be in place before the first lookup, because that lookup loads it once.
    // The lookup errors name it as "Fixture", without folder or extension.
    WriteTestFile(FPasta.Path("Fixture.ini"), kTabela);
    c.Arquivos().SetIniServicos(FPasta.Path("Fixture.ini"));
    fs::create_directories(FPasta.Path("Schemas"));
    // The number after "_v" is the version that the schema search compares. The gaps matter:
    // resNFe has 1.00 and 3.00 but no 2.00, and consStatServ has 3.10 although the address table
    // has no 3.10 key. The text file carries no version at all.
    for (const char* f : {"consStatServ_v3.10.xsd", "consStatServ_v4.00.xsd", "resNFe_v1.00.xsd", "resNFe_v3.00.xsd",
                          "tiposBasico_v4.00.xsd", "leia-me.txt"})
      WriteTestFile(FPasta.Path(std::string("Schemas/") + f), "<xs:schema/>");
  }

  // Runs f and returns the message of the component's exception, or "(nada)" when f ends normally.
  // An exception of another type is not caught here, so it fails the test instead of passing for a
  // message.
  std::string Erro(const std::function<void()>& f) {
    try {
      f();
    } catch (const EZUReDFeException& e) {
      return e.what();
    }
    return "(nada)";
  }

  TTempFolder FPasta;
  std::unique_ptr<TComponenteTeste> FDFe;
};

// For RecepcaoEvento asked at 4.00 the only key is 1.00, so both the address and the returned
// version come from it. For NfeStatusServico at 3.10 the address comes from the 2.00 key, but the
// WSDL text is empty because its section has only a 4.00 entry for that service.
TEST_F(ZUReDFeTest, BuscaDeServicoComVersoesERedirecionamento) {
  struct Caso {
    const char* UF;
    const char* Servico;
    double Pedida;
    const char* URL;
    double Versao;
    const char* Wsdl;
    const char* Acao;
  } casos[] = {
      // Exact version, with both auxiliary sections.
      {"SP", "NfeStatusServico", 4.00, "https://sp/status4", 4.00,
       "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4",
       "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"},
      // 3.10 is absent: the 2.00 address, but the version of the schema file 3.10.
      {"SP", "NfeStatusServico", 3.10, "https://sp/status2", 3.10, "", ""},
      // Version 0 reads only the unversioned key.
      {"SP", "URL-QRCode", 0, "https://sp/qr", 0, "", ""},
      {"SP", "URL-QRCode", 2.00, "https://sp/qr", 2.00, "", ""},
      // Highest version not above the one asked.
      {"SP", "RecepcaoEvento", 4.00, "https://sp/evento", 1.00, "", ""},
      // A state that only redirects: the shared section's address (key in other letter case).
      {"AC", "NfeStatusServico", 4.00, "https://svrs/status4", 4.00,
       "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4", ""},
      {"ac", "NfeAutorizacao", 4.00, "https://svrs/autoriza", 4.00,
       "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4", ""},
      // An empty address goes on through "Usar".
      {"MG", "NfeAutorizacao", 4.00, "https://svrs/autoriza", 4.00,
       "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.UF) + " " + c.Servico);
    // The version goes in as the one asked for and comes back as the one found, so each case needs
    // its own variable.
    double versao = c.Pedida;
    std::string url, servico, acao;
    FDFe->LerServicoDeParams("NFe", c.UF, TZUReTipoAmbiente::taHomologacao, c.Servico, versao, url, servico, acao);
    EXPECT_EQ(url, c.URL);
    EXPECT_DOUBLE_EQ(versao, c.Versao);
    EXPECT_EQ(servico, c.Wsdl);
    EXPECT_EQ(acao, c.Acao);
  }
  // The short forms follow the same redirect as the full search: NFe_AC_H has no address of its
  // own and is answered from NFe_SVRS_H.
  EXPECT_EQ(FDFe->LerURLDeParams("NFe", "AC", TZUReTipoAmbiente::taHomologacao, "NfeAutorizacao", 4),
            "https://svrs/autoriza");
  EXPECT_DOUBLE_EQ(FDFe->LerVersaoDeParams("NFe", "SP", TZUReTipoAmbiente::taHomologacao, "NfeStatusServico", 4), 4);
}

TEST_F(ZUReDFeTest, ErrosDaBuscaDeServico) {
  // Leaves out the two last outputs of the search, which are optional, and returns only the error
  // message for an environment and version that stay the same.
  auto buscar = [&](const std::string& modelo, const std::string& uf, const std::string& servico) {
    return Erro([&] {
      double v = 4;
      std::string url;
      FDFe->LerServicoDeParams(modelo, uf, TZUReTipoAmbiente::taHomologacao, servico, v, url);
    });
  };
  EXPECT_EQ(buscar("", "SP", "NfeStatusServico"), "ModeloDFe não pode ser vazio");
  EXPECT_EQ(buscar("NFe", "", "NfeStatusServico"), "UF não pode ser vazia");
  // NFe_X1_H points to NFe_X2_H, which points back. The search has to notice the circle and stop,
  // and it names the section it began with.
  EXPECT_EQ(buscar("NFe", "X1", "NfeStatusServico"),
            "Redirecionamento circular detectado: Sessão \"NFe_X1_H\" no arquivo \"Fixture\"");
  EXPECT_EQ(buscar("NFe", "ZZ", "NfeStatusServico"), "Sessão \"NFe_ZZ_H\", não encontrada no arquivo \"Fixture\"");
  // Here the state's own section exists and its redirect leads nowhere, so the message names the
  // missing target, NFe_SEM_H, and not NFe_X3_H.
  EXPECT_EQ(buscar("NFe", "X3", "NfeStatusServico"), "Sessão \"NFe_SEM_H\", não encontrada no arquivo \"Fixture\"");
  // This section exists but has neither the service nor a "Usar" line, so the search ends here
  // with an error about the address, not about the section.
  EXPECT_EQ(buscar("NFe", "RO", "NfeStatusServico"),
            "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_RO_H\" no arquivo \"Fixture\"");
  EXPECT_TRUE(FDFe->Log.empty()) << "lookup errors are raised, not logged";
}

TEST_F(ZUReDFeTest, ListaCarregadaUmaVez) {
  double v = 4;
  std::string url;
  FDFe->LerServicoDeParams("NFe", "RO", TZUReTipoAmbiente::taHomologacao, "NfeAutorizacao", v, url);
  // No explicit load came before: the lookup itself read the table and set this flag.
  EXPECT_TRUE(FDFe->IniParamsCarregado());
  // Later changes of the file or of Params are seen only after a forced reload.
  FDFe->Configuracoes().WebServices().SetParams({"[NFe_RO_H]", "NfeAutorizacao_4.00=https://novo"});
  EXPECT_EQ(FDFe->LerURLDeParams("NFe", "RO", TZUReTipoAmbiente::taHomologacao, "NfeAutorizacao", 4),
            "https://ro/autoriza");
  FDFe->LerParamsIni();
  EXPECT_EQ(FDFe->LerURLDeParams("NFe", "RO", TZUReTipoAmbiente::taHomologacao, "NfeAutorizacao", 4), "https://novo");
}

// The search takes the highest version not above the one asked for. With files 1.00 and 3.00,
// resNFe at 2.00 gives the 1.00 file, and at 0.50 gives no file.
TEST_F(ZUReDFeTest, LocalizarArquivoSchema) {
  struct Caso {
    const char* Nome;
    double Pedida;
    const char* Arquivo;
    double Versao;
  } casos[] = {
      {"resNFe", 2.00, "resNFe_v1.00.xsd", 1.00}, {"resNFe", 3.00, "resNFe_v3.00.xsd", 3.00},
      {"resNFe", 0.50, "", 0},                    {"RESNFE", 3.00, "resNFe_v3.00.xsd", 3.00},
      {"consStatServ", 9.99, "consStatServ_v4.00.xsd", 4.00}, {"inexistente", 4.00, "", 0},
      {"tiposBasico", 0, "", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Nome) + " " + std::to_string(c.Pedida));
    // Replaced by the version of the file found, or by 0 when there is none, so a caller that
    // needs the asked version must keep its own copy.
    double v = c.Pedida;
    std::string arq = FDFe->LocalizarArquivoSchema(c.Nome, v);
    EXPECT_EQ(arq, *c.Arquivo ? FPasta.Path(std::string("Schemas/") + c.Arquivo) : "");
    EXPECT_DOUBLE_EQ(v, c.Versao);
  }
  double v = 1;
  // An empty name gives an empty path and raises nothing.
  EXPECT_EQ(FDFe->LocalizarArquivoSchema("", v), "");

  // A folder with no schema in it is an error, while a name missing from a filled folder only
  // gives an empty path. The message shows the folder with a closing separator although it was set
  // without one.
  fs::create_directories(FPasta.Path("Vazia"));
  FDFe->Configuracoes().Arquivos().SetPathSchemas(FPasta.Path("Vazia"));
  EXPECT_EQ(Erro([&] { FDFe->LocalizarArquivoSchema("resNFe", v); }),
            "Nenhum arquivo de Schema encontrado na pasta: \r\n" + FPasta.Path("Vazia/"));
  // The service lookup of a service with a schema name fails the same way.
  EXPECT_NE(Erro([&] {
              // The address for 4.00 is in the table, yet the call fails: this service is tied to
              // a schema name, so its search also visits the schema folder.
              double w = 4;
              std::string url;
              FDFe->LerServicoDeParams("NFe", "SP", TZUReTipoAmbiente::taHomologacao, "NfeStatusServico", w, url);
            }).find("Nenhum arquivo de Schema"),
            std::string::npos);
}

TEST_F(ZUReDFeTest, VersoesDeSchema) {
  // The version is the text after "_v", with or without the file extension; a name without that
  // mark has no version.
  EXPECT_EQ(FDFe->ExtrairVersaoSchema("consStatServ_v4.00.xsd"), "4.00");
  EXPECT_EQ(FDFe->ExtrairVersaoSchema("consStatServ_v4.00"), "4.00");
  EXPECT_EQ(FDFe->ExtrairVersaoSchema("consStatServ.xsd"), "");
  // Two decimals are written, so 3.1 becomes "3.10" as in the file names and table keys. Zero
  // becomes empty text, which fits the keys that carry no version.
  EXPECT_EQ(FDFe->VersaoSchemaToStr(3.1), "3.10");
  EXPECT_EQ(FDFe->VersaoSchemaToStr(0), "");
  // A comma is read as the decimal mark, and text that is no number gives 0 without an exception.
  EXPECT_DOUBLE_EQ(FDFe->StrToVersaoSchema("1,01"), 1.01);
  EXPECT_DOUBLE_EQ(FDFe->StrToVersaoSchema("x"), 0);
}

TEST_F(ZUReDFeTest, TabelasEmbutidasDeNFeECTe) {
  auto dfe = TZUReDFe::Criar<TComponenteTeste>();
  auto& c = dfe->Configuracoes();
  // No file has this name, so the addresses must come from the embedded table chosen by
  // SetResourceName.
  c.Arquivos().SetIniServicos(FPasta.Path("nao-existe.ini"));
  c.Arquivos().SetPathSchemas(FPasta.Path("Schemas"));
  struct Caso {
    const char* Recurso;
    const char* Modelo;
    const char* UF;
    TZUReTipoAmbiente Amb;
    const char* Servico;
    double Versao;
    const char* Inicio;
  } casos[] = {
      {"RAVuZEvServicos", "NFe", "SP", TZUReTipoAmbiente::taProducao, "NfeAutorizacao", 4, "https://nfe.fazenda.sp.gov.br/"},
      {"RAVuZEvServicos", "NFe", "AC", TZUReTipoAmbiente::taProducao, "NfeStatusServico", 4, "https://nfe.svrs.rs.gov.br/"},
      {"RAVuZEvServicos", "NFe", "MA", TZUReTipoAmbiente::taHomologacao, "NfeStatusServico", 4, "https://hom.sefazvirtual"},
      {"RAVuZEvServicos", "NFe", "AN", TZUReTipoAmbiente::taProducao, "NFeDistribuicaoDFe", 1.01, "https://www1.nfe.fazenda.gov.br/"},
      {"RAVuZEvServicos", "NFe", "SVC-AN", TZUReTipoAmbiente::taProducao, "NfeAutorizacao", 4, "https://www.sefazvirtual.fazenda.gov.br/"},
      {"RAVuZEvServicos", "NFCe", "AC", TZUReTipoAmbiente::taProducao, "URL-QRCode", 2, "http://www.sefaznet.ac.gov.br/"},
      {"RAVuZEvServicos", "NFCe", "BA", TZUReTipoAmbiente::taProducao, "NfeAutorizacao", 4, "https://nfce.svrs.rs.gov.br/"},
      {"ZUReCTeServicos", "CTe", "AP", TZUReTipoAmbiente::taProducao, "CTeStatusServico", 4, "https://nfe.fazenda.sp.gov.br/"},
      {"ZUReCTeServicos", "CTeOS", "BA", TZUReTipoAmbiente::taProducao, "CTeRecepcaoOS", 4, "https://cte.svrs.rs.gov.br/"},
      {"ZUReCTeServicos", "GTVe", "MG", TZUReTipoAmbiente::taHomologacao, "CTeRecepcaoGTVe", 4, "https://hcte.fazenda.mg.gov.br/"},
      {"ZUReCTeServicos", "CTe", "AN", TZUReTipoAmbiente::taProducao, "CTeDistribuicaoDFe", 1, "https://www1.cte.fazenda.gov.br/"},
      {"ZUReCTeServicos", "CTeSimp", "SVC-RS", TZUReTipoAmbiente::taProducao, "CTeRecepcaoSimp", 4, "https://cte.svrs.rs.gov.br/"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.Modelo) + " " + k.UF + " " + k.Servico);
    // The loaded table is kept until LerParamsIni is called, so without the reload a row would
    // still be answered from the table of the row before it.
    c.WebServices().SetResourceName(k.Recurso);
    c.WebServices().SetParams({});
    dfe->LerParamsIni();
    double v = k.Versao;
    std::string url;
    dfe->LerServicoDeParams(k.Modelo, k.UF, k.Amb, k.Servico, v, url);
    // rfind from position 0 is a prefix test: only the beginning of the address is fixed, and the
    // rest of the path may change.
    EXPECT_EQ(url.rfind(k.Inicio, 0), 0u) << url;
  }
  // Every state has its sections in both environments.
  c.WebServices().SetResourceName("RAVuZEvServicos");
  c.WebServices().SetParams({});
  // The last case above left the CT-e table loaded, so the NF-e table has to be read again before
  // its sections are looked up.
  dfe->LerParamsIni();
  // With 27 states, two models and two environments this asks for 108 sections. A section that
  // only redirects satisfies it as well.
  for (const auto& uf : TabelaUF)
    for (const char* modelo : {"NFe", "NFCe"})
      for (const char* amb : {"_P", "_H"})
        EXPECT_TRUE(dfe->IniParams().SectionExists(std::string(modelo) + "_" + std::string(uf.Sigla) + amb));
}

TEST_F(ZUReDFeTest, ArquivoAoLadoSubstituiATabelaEmbutida) {
  auto dfe = TZUReDFe::Criar<TComponenteTeste>();
  auto& c = dfe->Configuracoes();
  c.WebServices().SetResourceName("RAVuZEvServicos");
  WriteTestFile(FPasta.Path("RAVuZEvServicos.ini"), "[NFe_SP_P]\nNfeAutorizacao_4.00=https://local/autoriza\n");
  c.Arquivos().SetIniServicos(FPasta.Path("RAVuZEvServicos.ini"));
  EXPECT_EQ(dfe->LerURLDeParams("NFe", "SP", TZUReTipoAmbiente::taProducao, "NfeAutorizacao", 4),
            "https://local/autoriza");
  // The embedded table does have sections for AC, so this absence shows that the file replaces the
  // whole table and is not merged with it. The lookup above must come first, since it loads the
  // table.
  EXPECT_FALSE(dfe->IniParams().SectionExists("NFe_AC_P"));
}

TEST_F(ZUReDFeTest, GerarExceptionPassaPeloLog) {
  std::runtime_error interna("falha interna");
  // With no message of its own the exception takes the text of the inner one alone; with one, both
  // are joined by a line break, as "Contexto" shows.
  EXPECT_EQ(Erro([&] { FDFe->GerarException("", &interna); }), "falha interna");
  ASSERT_EQ(FDFe->Log.size(), 1u);
  EXPECT_EQ(FDFe->Log[0], "ERRO: falha interna");
  EXPECT_EQ(Erro([&] { FDFe->GerarException("Contexto", &interna); }), "Contexto\r\nfalha interna");
  // From here the test component reports errors as handled, so GerarException still logs but
  // returns to its caller. Code after such a call has to expect that.
  FDFe->Tratar = true;
  EXPECT_NO_THROW(FDFe->GerarException("tratado"));
  EXPECT_EQ(FDFe->Log.back(), "ERRO: tratado");
  // An empty message calls nothing.
  std::size_t n = FDFe->Log.size();
  // Starts as true so that the false checked below can only have been written by FazerLog.
  bool t = true;
  FDFe->FazerLog("", t);
  EXPECT_FALSE(t);
  EXPECT_EQ(FDFe->Log.size(), n);
}

TEST_F(ZUReDFeTest, GravarXml) {
  // The path ends in a separator, so it names a folder and leaves the file name empty.
  EXPECT_EQ(Erro([&] { FDFe->Gravar(FPasta.Path("Docs/"), "<a/>"); }), "Nome de arquivo não informado");

  // Each file saved below is expected to open with this declaration, whether its content came with
  // none, with this one or with another encoding.
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Caso {
    const char* Nome;
    std::string Conteudo;
    // Says whether Conteudo is already UTF-8. With false, the single byte E7 of c.xml is converted
    // to the two bytes of "ç"; with true, d.xml keeps its bytes and only its declaration is
    // replaced.
    bool Utf8;
    std::string Esperado;
  } casos[] = {
      {"a.xml", decl + "<a>ção</a>", true, decl + "<a>ção</a>"},
      {"b.xml", "<b>x<-><->y</b>", true, decl + "<b>xy</b>"},
      {"c.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><c>\xE7</c>", false, decl + "<c>ç</c>"},
      {"d.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><d/>", true, decl + "<d/>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // A bare name with no folder given goes to the "Docs" folder that SetUp chose as the save
    // path.
    EXPECT_TRUE(FDFe->Gravar(c.Nome, c.Conteudo, "", c.Utf8));
    EXPECT_EQ(ReadTestFile(FPasta.Path(std::string("Docs/") + c.Nome)), c.Esperado);
  }
  // The file's own folder comes first, then aPath.
  EXPECT_TRUE(FDFe->Gravar(FPasta.Path("Outra/e.xml"), "<e/>", FPasta.Path("Nao")));
  EXPECT_TRUE(fs::exists(FPasta.Path("Outra/e.xml")));
  EXPECT_TRUE(FDFe->Gravar("f.xml", "<f/>", FPasta.Path("Sub")));
  EXPECT_TRUE(fs::exists(FPasta.Path("Sub/f.xml")));

  // A handled failure gives false.
  FDFe->Tratar = true;
  EXPECT_FALSE(FDFe->Gravar("", "<a/>"));
  EXPECT_EQ(FDFe->Log.back(), "ERRO: Nome de arquivo não informado");
}

// A write that fails half-way (here: past the process's file-size limit, as on a full disk)
// leaves the file that was there whole, and no temporary file behind.
TEST_F(ZUReDFeTest, GravarQueFalhaNaoEstragaOArquivoAnterior) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  ASSERT_TRUE(FDFe->Gravar("g.xml", "<g>assinada</g>"));
  // Just over 64 KiB, well past the 4096 bytes allowed below, so the write can begin but cannot
  // finish.
  const std::string conteudo = "<g>" + std::string(64 * 1024, 'x') + "</g>";

  rlimit antes{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
  // By default this signal ends the process when the limit is passed. Ignored, it lets the write
  // fail with an error the component can report, so it must be set before the limit is lowered.
  auto sinal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit pouco = antes;
  // Only the soft limit is lowered. The hard one stays as it was, which lets an ordinary process
  // raise the soft limit again afterwards.
  pouco.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pouco), 0);
  // Only the message is kept here. The checks wait until limit and signal are restored, because
  // the limit binds every file the process writes, including a test report.
  const std::string erro = Erro([&] { FDFe->Gravar("g.xml", conteudo); });
  setrlimit(RLIMIT_FSIZE, &antes);
  std::signal(SIGXFSZ, sinal);

  EXPECT_NE(erro.find("Não foi possível gravar o arquivo: "), std::string::npos) << erro;
  EXPECT_EQ(ReadTestFile(FPasta.Path("Docs/g.xml")), decl + "<g>assinada</g>");
  for (const auto& e : fs::directory_iterator(FPasta.Path("Docs")))
    EXPECT_EQ(e.path().extension(), ".xml") << e.path();

  // Written whole, it takes the old file's place.
  ASSERT_TRUE(FDFe->Gravar("g.xml", conteudo));
  EXPECT_EQ(ReadTestFile(FPasta.Path("Docs/g.xml")), decl + conteudo);
}

// A mail client that sends nothing and records each call as one line of text, so a test can
// compare both the arguments and the order of the calls.
class TMailTeste : public TZUReMail {
public:
  std::vector<std::string> Chamadas;
  void Clear() override { Chamadas.push_back("Clear"); }
  void AddAddress(const std::string& e, const std::string&) override { Chamadas.push_back("Para " + e); }
  void SetSubject(const std::string& a) override { Chamadas.push_back("Assunto " + a); }
  // Only the first line is recorded, and at() throws for an empty list, so a test using this
  // client must give a body.
  void SetBody(const std::vector<std::string>& l) override { Chamadas.push_back("Corpo " + l.at(0)); }
  void SetAltBody(const std::vector<std::string>& l) override { Chamadas.push_back("Alt " + l.at(0)); }
  void ClearAttachments() override { Chamadas.push_back("SemAnexos"); }
  void AddAttachment(const std::string& d, const std::string& n) override {
    // The attachment is recorded by its size: "<NFe/>" has 6 bytes, hence "Anexo nfe.xml 6".
    Chamadas.push_back("Anexo " + n + " " + std::to_string(d.size()));
  }
  void AddAttachmentFile(const std::string& c) override { Chamadas.push_back("Arquivo " + c); }
  void AddCC(const std::string& e, const std::string&) override { Chamadas.push_back("CC " + e); }
  void AddBCC(const std::string& e, const std::string&) override { Chamadas.push_back("BCC " + e); }
  void AddReplyTo(const std::string& e, const std::string&) override { Chamadas.push_back("Responder " + e); }
  void Send() override { Chamadas.push_back("Enviar"); }
};

TEST_F(ZUReDFeTest, EnviarEmailPeloClienteDoPrograma) {
  EXPECT_EQ(Erro([&] { FDFe->EnviarEmail("a@b", "x"); }), "Componente ZUReMail não associado");
  auto mail = std::make_shared<TMailTeste>();
  FDFe->SetMAIL(mail);
  std::string xml = "<NFe/>";
  FDFe->EnviarEmail("dest@x", "NF-e 1", {"<p>Olá <b>cliente</b></p>"}, {"cc@x"}, {"/tmp/danfe.pdf"}, &xml,
                    "nfe.xml", {"resp@x"}, {"oculto@x"});
  // The order is part of the check: old state is cleared first and sending comes last. The
  // alternative body is the same text without its tags, and the XML attachment comes before the
  // files.
  EXPECT_EQ(mail->Chamadas,
            (std::vector<std::string>{"Clear", "Para dest@x", "Assunto NF-e 1", "Corpo <p>Olá <b>cliente</b></p>",
                                      "Alt Olá cliente", "SemAnexos", "Anexo nfe.xml 6", "Arquivo /tmp/danfe.pdf",
                                      "CC cc@x", "BCC oculto@x", "Responder resp@x", "Enviar"}));
  // A client that is gone is no longer linked.
  mail.reset();
  // The test held the only owning pointer. The component keeps a link that does not own the
  // client, so it reads as null once the client is destroyed.
  EXPECT_EQ(FDFe->MAIL(), nullptr);
}

}  // namespace
