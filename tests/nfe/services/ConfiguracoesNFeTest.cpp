/*
 * Checks the NF-e settings of a component: their defaults, the clean-up done on writing, the
 * folders derived from them, and their passage through an INI file and Assign. The fixture gives
 * each test a new component on a temporary folder. Preencher sets the values and Comparar checks
 * two configurations against each other, and the round trip, the reading of an INI without known
 * keys and the copy all rest on this pair. The CSC and CSRT secrets must never reach the file as
 * plain text.
 */
#include "nfe/services/ConfiguracoesNFe.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfe/services/NFeServicesTestSupport.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using tarvo::teste::TTempFolder;

namespace {

class ConfiguracoesNFeTest : public ::testing::Test {
protected:
  void SetUp() override { FDFe = NovoComponente(FPasta); }
  TConfiguracoesNFe& Conf() { return FDFe->Configuracoes(); }

  // Every NF-e setting away from its default.
  static void Preencher(TConfiguracoesNFe& c, const std::string& base) {
    // The values must differ from the defaults, or a setting lost in saving or copying would still
    // compare equal. A setting added to the configuration belongs both here and in Comparar.
    auto& g = c.Geral();
    g.SetModeloDF(TdfeModeloDF::moNFCe);
    g.SetVersaoDF(TdfeVersaoDF::ve310);
    g.SetAtualizarXMLCancelado(true);
    g.SetIdCSC("42");
    // The outer spaces are deliberate: the setter trims them, and the round-trip test expects
    // "SEGREDO-do-CSC".
    g.SetCSC("  SEGREDO-do-CSC  ");
    g.SetVersaoQRCode(TdfeVersaoQrCode::veqr300);
    g.SetCamposFatObrigatorios(false);
    g.SetForcarGerarTagRejeicao938(TForcarGeracaoTag::fgtSomenteHomologacao);
    g.SetForcarGerarTagRejeicao906(TForcarGeracaoTag::fgtSempre);
    auto& a = c.Arquivos();
    a.SetEmissaoPathNFe(true);
    a.SetSalvarEvento(true);
    a.SetSalvarApenasNFeProcessadas(true);
    a.SetNormatizarMunicipios(true);
    a.SetPathNFe(base + "/notas");
    a.SetPathInu(base + "/inu");
    a.SetPathEvento(base + "/eventos");
    a.SetPathArquivoMunicipios(base + "/municipios");
    c.RespTec().SetIdCSRT(3);
    c.RespTec().SetCSRT("CSRT-SECRETO");
  }

  static void Comparar(const TConfiguracoesNFe& a, const TConfiguracoesNFe& b) {
    // These are EXPECT checks, so one run reports every setting that differs and not just the
    // first.
    EXPECT_EQ(a.Geral().ModeloDF(), b.Geral().ModeloDF());
    EXPECT_EQ(a.Geral().ModeloDFCodigo(), b.Geral().ModeloDFCodigo());
    EXPECT_EQ(a.Geral().VersaoDF(), b.Geral().VersaoDF());
    EXPECT_EQ(a.Geral().AtualizarXMLCancelado(), b.Geral().AtualizarXMLCancelado());
    EXPECT_EQ(a.Geral().IdCSC(), b.Geral().IdCSC());
    EXPECT_EQ(a.Geral().CSC(), b.Geral().CSC());
    EXPECT_EQ(a.Geral().VersaoQRCode(), b.Geral().VersaoQRCode());
    EXPECT_EQ(a.Geral().CamposFatObrigatorios(), b.Geral().CamposFatObrigatorios());
    EXPECT_EQ(a.Geral().ForcarGerarTagRejeicao938(), b.Geral().ForcarGerarTagRejeicao938());
    EXPECT_EQ(a.Geral().ForcarGerarTagRejeicao906(), b.Geral().ForcarGerarTagRejeicao906());
    EXPECT_EQ(a.Arquivos().EmissaoPathNFe(), b.Arquivos().EmissaoPathNFe());
    EXPECT_EQ(a.Arquivos().SalvarEvento(), b.Arquivos().SalvarEvento());
    EXPECT_EQ(a.Arquivos().SalvarApenasNFeProcessadas(), b.Arquivos().SalvarApenasNFeProcessadas());
    EXPECT_EQ(a.Arquivos().NormatizarMunicipios(), b.Arquivos().NormatizarMunicipios());
    EXPECT_EQ(a.Arquivos().PathNFe(), b.Arquivos().PathNFe());
    EXPECT_EQ(a.Arquivos().PathInu(), b.Arquivos().PathInu());
    EXPECT_EQ(a.Arquivos().PathEvento(), b.Arquivos().PathEvento());
    EXPECT_EQ(a.Arquivos().PathArquivoMunicipios(), b.Arquivos().PathArquivoMunicipios());
    EXPECT_EQ(a.RespTec().IdCSRT(), b.RespTec().IdCSRT());
    EXPECT_EQ(a.RespTec().CSRT(), b.RespTec().CSRT());
  }

  // Declared before the component, and so destroyed after it: the folder object outlives the
  // component that was created with it.
  TTempFolder FPasta;
  std::unique_ptr<TRAVuZEv> FDFe;
};

TEST_F(ConfiguracoesNFeTest, Padroes) {
  const auto& g = Conf().Geral();
  EXPECT_EQ(g.ModeloDF(), TdfeModeloDF::moNFe);
  // The numeric code follows from the model and is not set on its own: 55 for moNFe here, 65 for
  // moNFCe in the tests below.
  EXPECT_EQ(g.ModeloDFCodigo(), 55);
  EXPECT_EQ(g.VersaoDF(), TdfeVersaoDF::ve400);
  EXPECT_EQ(g.VersaoQRCode(), TdfeVersaoQrCode::veqr200);
  EXPECT_TRUE(g.CamposFatObrigatorios());
  EXPECT_FALSE(g.AtualizarXMLCancelado());
  EXPECT_EQ(g.ForcarGerarTagRejeicao938(), TForcarGeracaoTag::fgtNunca);
  EXPECT_TRUE(g.IdCSC().empty());
  EXPECT_TRUE(g.CSC().empty());
  const auto& a = Conf().Arquivos();
  EXPECT_TRUE(a.PathNFe().empty() && a.PathInu().empty() && a.PathEvento().empty() &&
              a.PathArquivoMunicipios().empty());
  EXPECT_FALSE(a.EmissaoPathNFe() || a.SalvarEvento() || a.SalvarApenasNFeProcessadas() || a.NormatizarMunicipios());
  // This is the section under which the INI tests below look up their keys.
  EXPECT_EQ(Conf().SessaoIni(), "NFe");
  EXPECT_EQ(Conf().WebServices().ResourceName(), "RAVuZEvServicos");
}

TEST_F(ConfiguracoesNFeTest, RegrasDeEscrita) {
  auto& g = Conf().Geral();
  // The identifier is always brought to six digits. "1" is padded on the left to "000001", " 77 "
  // loses its spaces first, "1234567" keeps its first six digits, and a text that is no number
  // becomes "000000".
  struct Caso {
    const char* Valor;
    const char* Esperado;
  } casos[] = {{"1", "000001"}, {"abc", "000000"}, {"1234567", "123456"}, {" 77 ", "000077"}, {"000042", "000042"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Valor);
    g.SetIdCSC(c.Valor);
    EXPECT_EQ(g.IdCSC(), c.Esperado);
  }
  // Spaces and tabs are removed at both ends only; the space inside the value stays.
  g.SetCSC("  ABC 123\t");
  EXPECT_EQ(g.CSC(), "ABC 123");
  g.SetModeloDF(TdfeModeloDF::moNFCe);
  EXPECT_EQ(g.ModeloDFCodigo(), 65);
  EXPECT_EQ(FDFe->GetNomeModeloDFe(), "NFCe");
}

TEST_F(ConfiguracoesNFeTest, PastasDeNotasEventosEInutilizacoes) {
  auto& a = Conf().Arquivos();
  a.SetPathNFe(FPasta.Path("notas"));
  a.SetPathEvento(FPasta.Path("eventos"));
  a.SetPathInu(FPasta.Path("inu"));
  a.SetSepararPorModelo(true);
  a.SetSepararPorCNPJ(true);
  a.SetSepararPorMes(true);
  const TDateTime d = EncodeDate(2024, 2, 9);

  Conf().Geral().SetModeloDF(TdfeModeloDF::moNFCe);
  // The levels come in the order CNPJ, model, month. The punctuation of the CNPJ is dropped, and
  // model 0 means the component's own model, here NFCe.
  EXPECT_EQ(a.GetPathNFe(d, "06.157.250/0001-16", "", 0), FPasta.Path("notas/06157250000116/NFCe/202402"));
  // A known model code in the call wins over the component's model, so 55 gives the NFe folder
  // although the component is set to NFCe.
  EXPECT_EQ(a.GetPathNFe(d, "06157250000116", "", 55), FPasta.Path("notas/06157250000116/NFe/202402"));
  // Another model has no description: the component's model names the folder.
  EXPECT_EQ(a.GetPathNFe(d, "06157250000116", "", 57), FPasta.Path("notas/06157250000116/NFCe/202402"));
  // Asking for the path also creates the folder, so callers can write to it straight away.
  EXPECT_TRUE(fs::is_directory(FPasta.Path("notas/06157250000116/NFCe/202402")));

  // With the literal on, the literal level follows, and events get their type's folder.
  a.OrdenacaoPath().Clear();
  a.SetAdicionarLiteral(true);
  EXPECT_EQ(a.GetPathNFe(d, "06157250000116", "", 65), FPasta.Path("notas/06157250000116/NFCe/202402/NFCe"));
  // The call takes no model, so the component's NFCe names that level. The literal "Evento" comes
  // next and the event type's folder last.
  std::string evento = a.GetPathEvento(TZUReTipoEvento::teCancelamento, "06157250000116", "", d);
  EXPECT_EQ(evento, FPasta.Path("eventos/06157250000116/NFCe/202402/Evento/Cancelamento"));
  EXPECT_TRUE(fs::is_directory(evento));
  // Here the model is passed as text and replaces the component's NFCe. The method takes no date,
  // so the month in the expected path is the current one.
  EXPECT_EQ(a.GetPathInu("06157250000116", "", "NFe"),
            FPasta.Path("inu/06157250000116/NFe/" + FormatDateTime("yyyymm", Now()) + "/Inu"));

  // A configuration without a component names the model "NFe".
  auto solta = TConfiguracoes::Criar<TConfiguracoesNFe>(nullptr);
  solta->Arquivos().SetPathNFe(FPasta.Path("solta"));
  solta->Arquivos().SetSepararPorModelo(true);
  // Only the separation by model is switched on for this configuration, so the path gets neither a
  // CNPJ nor a month level.
  EXPECT_EQ(solta->Arquivos().GetPathNFe(d, "", "", 0), FPasta.Path("solta/NFe"));
}

// Written to a file, read back into a fresh component: every setting the same, the secrets
// never in clear.
TEST_F(ConfiguracoesNFeTest, IniGravadoELidoDeVolta) {
  Preencher(Conf(), FPasta.Path("base"));
  const std::string arquivo = FPasta.Path("Tarvo.ini");
  {
    TZUReIniFile ini(arquivo);
    Conf().GravarIni(ini);
    // UpdateFile puts the values on disk; it must run before the file's text is read below.
    ini.UpdateFile();
  }
  const std::string texto = tarvo::teste::ReadTestFile(arquivo);
  // The raw text is searched, so a secret written in clear under any key or section would be
  // found.
  EXPECT_EQ(texto.find("SEGREDO"), std::string::npos);
  EXPECT_EQ(texto.find("CSRT-SECRETO"), std::string::npos);

  TZUReIniFile lido(arquivo);
  EXPECT_TRUE(SegredoProtegido(lido.ReadString("NFe", "CSC")));
  EXPECT_TRUE(SegredoProtegido(lido.ReadString("NFe", "CSRT")));
  // The default of -1 can't be mistaken for a stored value, so a missing key fails the check.
  EXPECT_EQ(lido.ReadInteger("NFe", "ModeloDF", -1), 1);
  EXPECT_EQ(lido.ReadInteger("NFe", "TagNT2018005", -1), 2);
  EXPECT_EQ(lido.ReadString("NFe", "IdCSC"), "000042");

  auto outro = NovoComponente(FPasta);
  outro->Configuracoes().LerIni(lido);
  // The other component started with defaults, so equality proves that each compared setting was
  // written and read back.
  Comparar(Conf(), outro->Configuracoes());
  EXPECT_EQ(outro->Configuracoes().Geral().CSC(), "SEGREDO-do-CSC");
  // The code follows from the model that was read, which shows that loading brings it up to date
  // too.
  EXPECT_EQ(outro->Configuracoes().Geral().ModeloDFCodigo(), 65);
}

TEST_F(ConfiguracoesNFeTest, LerIniSemAsChavesNaoMudaNada) {
  Preencher(Conf(), FPasta.Path("base"));
  // A second component filled in the same way serves as the reference, since LerIni works on the
  // first one in place.
  auto referencia = NovoComponente(FPasta);
  Preencher(referencia->Configuracoes(), FPasta.Path("base"));
  TZUReIniFile vazio;
  vazio.WriteString("NFe", "Outra", "1");
  vazio.WriteString("NFe", "VersaoDF", "9");  // no such layout: ignored
  Conf().LerIni(vazio);
  Comparar(Conf(), referencia->Configuracoes());
}

TEST_F(ConfiguracoesNFeTest, CSCEmClaroDeArquivoAntigoVoltaProtegido) {
  TZUReIniFile ini;
  // A value that is not in protected form is taken as it stands and trimmed, so INI files holding
  // the CSC in clear can still be read. The next save writes it protected.
  ini.WriteString("NFe", "CSC", " CLARO123 ");
  ini.WriteString("NFe", "IdCSC", "7");
  Conf().LerIni(ini);
  EXPECT_EQ(Conf().Geral().CSC(), "CLARO123");
  EXPECT_EQ(Conf().Geral().IdCSC(), "000007");
  TZUReIniFile novo;
  Conf().GravarIni(novo);
  EXPECT_TRUE(SegredoProtegido(novo.ReadString("NFe", "CSC")));
  // A protected value is tied to the name it was stored under: "NFe/CSC" reveals it, while the
  // same text under "DFe/Senha" throws. Renaming the section or key would therefore make stored
  // secrets unreadable.
  EXPECT_EQ(RevelarSegredoDe("NFe/CSC", novo.ReadString("NFe", "CSC")), "CLARO123");
  EXPECT_THROW(RevelarSegredoDe("DFe/Senha", novo.ReadString("NFe", "CSC")), ESegredoException);
}

TEST_F(ConfiguracoesNFeTest, AssignCopiaAsPartesDeNFe) {
  auto origem = NovoComponente(FPasta);
  // The source uses paths under "origem" and the target still has its defaults, so equal paths can
  // only come from the copy.
  Preencher(origem->Configuracoes(), FPasta.Path("origem"));
  Conf().Assign(origem->Configuracoes());
  Comparar(Conf(), origem->Configuracoes());
}

}  // namespace
