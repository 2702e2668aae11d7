/*
 * Drives the settings window TfConfig as a user would and checks three results: the text left in
 * Tarvo.ini, the message boxes shown, and the configuration loaded in memory. Most tests follow
 * one path: write an INI file into a temporary folder, build the window so it loads that file,
 * change widgets found by object name, save, then read the file back. The fixture redirects the
 * program folder and swaps the window's static hooks for fixed answers, so its tests share global
 * state that has to be put back afterwards. Two tests work without the fixture: one asks the real
 * city hook, the other checks the certificate validity warning.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "UCTesteBase.h"
#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/datamodules/DMNFSe.h"
#include "core/persistence/Conexao.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/ssl/DadosCertificado.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "support/SmtpStandIn.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"
#include "support/TokenTeste.h"
#include "ui/settings/FrmCertificados.h"
#include "ui/settings/FrmConfig.h"
#include "ui/widgets/EntradaTexto.h"
#include "ui/widgets/SmartEdit.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

std::string Ler(const std::string& arquivo) { return ReadTestFile(arquivo); }

// "Secao/Chave" → value, every key of the file.
std::map<std::string, std::string> Chaves(const std::string& texto) {
  // A key that appears twice in one section keeps its last value, because each assignment
  // overwrites the one before.
  std::map<std::string, std::string> r;
  std::istringstream in(texto);
  std::string linha, secao;
  while (std::getline(in, linha)) {
    // getline removes just the line feed, so the carriage return of a CRLF line is dropped here.
    // Otherwise it would stay at the end of each value, and a blank line would not be seen as
    // empty.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty()) continue;
    if (linha[0] == '[') {
      // The length leaves out both brackets: for "[Geral]" the closing one is at 6, so substr(1,
      // 5) gives "Geral".
      secao = linha.substr(1, linha.find(']') - 1);
      continue;
    }
    const auto igual = linha.find('=');
    // The split is at the first '=', so a value may itself contain that sign. A line with no '='
    // has npos as position: the whole line becomes the key, and since npos + 1 wraps to 0 it
    // becomes the value too.
    r[secao + "/" + linha.substr(0, igual)] = linha.substr(igual + 1);
  }
  return r;
}

// The keys whose value differs between the two files (absent on one side: "<none>").
std::map<std::string, std::pair<std::string, std::string>> Diferencas(const std::string& antes, const std::string& depois) {
  // These are non-const copies because operator[] is used on them below. It inserts nothing, since
  // d[k] is read just where count() has already found the key.
  auto a = Chaves(antes), d = Chaves(depois);
  std::map<std::string, std::pair<std::string, std::string>> r;
  for (const auto& [k, v] : a)
    if (!d.count(k) || d[k] != v) r[k] = {v, d.count(k) ? d[k] : "<none>"};
  // The second pass adds keys present on the new side alone, which the first pass cannot meet. The
  // result is a sorted map, so tests can compare its keys with a list in alphabetical order and so
  // prove that nothing else changed.
  for (const auto& [k, v] : d)
    if (!a.count(k)) r[k] = {"<none>", v};
  return r;
}

// Fixture that gives each test its own program folder and scripted answers. A test must call
// Escrever before it builds a TfConfig, because the window reads the file when it is constructed.
class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Must come before any window is built: from here on the program looks for Tarvo.ini in the
    // temporary folder.
    DefinirPastaPrograma(pasta.Path());
    entrada = pasta.Path() + "/entrada";
    fs::create_directories(entrada);
    // Stands in for the input box. It records the question as "title|prompt", then hands out the
    // answers of Entradas from the front. With no answer left it returns nullopt, which the
    // program takes as a cancelled box, so an unexpected question cannot block the test.
    anteriorEntrada = DefinirRespondedorEntrada([this](const QString& titulo, const QString& prompt) {
      Pedidos.push_back((titulo + QLatin1Char('|') + prompt).toStdString());
      if (Entradas.empty()) return std::optional<QString>();
      std::optional<QString> r = Entradas.front();
      Entradas.erase(Entradas.begin());
      return r;
    });
    // The hooks are static members shared by the whole process, so their values are kept before
    // the next lines replace them. Recarregar is kept but not replaced here, so a save in these
    // tests runs the program's own reload.
    originais = {TfConfig::ConferirSenha, TfConfig::CidadeNFSe, TfConfig::Impressoras,
                 TfConfig::VencimentoCertificado, TfConfig::Recarregar};
    TfConfig::ConferirSenha = [](const std::string& s) { return s == "senha-do-fiscal"; };
    // Three kinds of answer: 3550308 has a provider and both routes, 1100015 has no provider but a
    // message of its own, and any other code gets the default answer with neither. The last kind
    // makes the window fall back on its own wording.
    TfConfig::CidadeNFSe = [](int codigo) {
      TfConfig::TCidadeNFSe c;
      if (codigo == 3550308) {
        c.Provedor = "proISSSaoPaulo";
        c.Descricao = {"Provedor: ISSSaoPaulo, versão 1.00", "Produção: https://nfe.exemplo/ws (do município)"};
        c.DuasRotas = true;
      } else if (codigo == 1100015) {
        c.Aviso = "O município Alta Floresta D'Oeste/RO (IBGE 1100015) não tem provedor de NFS-e conhecido.";
      }
      return c;
    };
    // The order matters to the printer test: index 0 is "Laser Fiscal" and index 1 is "Termica".
    TfConfig::Impressoras = [] { return QStringList{QStringLiteral("Laser Fiscal"), QStringLiteral("Termica")}; };
    TfConfig::VencimentoCertificado = [] { return std::string(); };
  }
  void TearDown() override {
    TfConfig::ConferirSenha = originais.ConferirSenha;
    TfConfig::CidadeNFSe = originais.CidadeNFSe;
    TfConfig::Impressoras = originais.Impressoras;
    TfConfig::VencimentoCertificado = originais.VencimentoCertificado;
    TfConfig::Recarregar = originais.Recarregar;
    // The responder set in SetUp captures this fixture, so it has to be replaced before the object
    // is destroyed.
    DefinirRespondedorEntrada(anteriorEntrada);
    DefinirPastaPrograma("");
  }
  std::string Ini() const { return pasta.Path() + "/Tarvo.ini"; }
  // Binary mode keeps the \r\n of the text as given, which the byte-for-byte comparisons rely on.
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the next line runs.
  void Escrever(const std::string& texto) { std::ofstream(Ini(), std::ios::binary) << texto; }

  // Finds a widget by its object name. A wrong name or type records a failure that prints the
  // name; the failure does not stop the test, as an ASSERT cannot be used in a function that
  // returns a value.
  template <class T>
  static T* Campo(TfConfig& w, const char* nome) {
    T* c = w.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
  }
  // setText does not emit editingFinished, so it is emitted by hand. Without it, the handlers that
  // run when a user leaves the field, such as the one that redraws the layouts in force, would not
  // run.
  static void Digitar(TfConfig& w, const char* nome, const QString& texto) {
    QLineEdit* e = Campo<QLineEdit>(w, nome);
    e->setText(texto);
    Q_EMIT e->editingFinished();
  }
  // Takes the button's id in the group, not its position on screen. click() is used rather than
  // setChecked because it also emits clicked, as a real user's choice does.
  static void Escolher(TfConfig& w, const char* grupo, int indice) {
    QButtonGroup* g = Campo<QButtonGroup>(w, grupo);
    g->button(indice)->click();
  }

  TTempFolder pasta;
  std::string entrada;
  TRespostas respostas;
  // Answers for the coming input boxes, consumed in order. A text is what the user types and
  // nullopt is a cancel; tests assign a new list just before the action that asks.
  std::vector<std::optional<QString>> Entradas;
  // Questions asked so far, oldest first. It is not emptied between steps of a test, so back() is
  // the latest question and the size shows whether a box was opened at all.
  std::vector<std::string> Pedidos;
  TRespondedorEntrada anteriorEntrada;
  struct {
    std::function<bool(const std::string&)> ConferirSenha;
    std::function<TfConfig::TCidadeNFSe(int)> CidadeNFSe;
    std::function<QStringList()> Impressoras;
    std::function<std::string()> VencimentoCertificado;
    std::function<void()> Recarregar;
  } originais;
};

// The program's own answer: the city as the NFS-e component selects it from its city table, with
// the table's provider, version, addresses and where they come from, and the selection's own
// words for a city it refuses.
TEST(ConfigCidade, TheProviderIsTheOneTheNFSeComponentSelects) {
  // The program's registry of provider classes, as the start-up installs it.
  nfse::TZUReNFSeXProviderManager::Instalar();
  // Codes 0 and 1 both end without a provider, but the checks pin a message for code 1 alone, as a
  // code that is not in the table.
  EXPECT_EQ(TfConfig::CidadeNFSe(0).Provedor, "proNenhum");
  EXPECT_EQ(TfConfig::CidadeNFSe(1).Provedor, "proNenhum");
  EXPECT_EQ(TfConfig::CidadeNFSe(1).Aviso, "Código do Município [1] não Encontrado.");
  const TfConfig::TCidadeNFSe semProvedor = TfConfig::CidadeNFSe(1100015);
  EXPECT_EQ(semProvedor.Provedor, "proNenhum");
  EXPECT_EQ(semProvedor.Aviso, "O município Alta Floresta D'Oeste/RO (IBGE 1100015) não tem provedor de NFS-e conhecido.");
  const TfConfig::TCidadeNFSe sp = TfConfig::CidadeNFSe(3550308);
  EXPECT_TRUE(sp.Provedor.starts_with("pro")) << sp.Provedor;
  EXPECT_NE(sp.Provedor, "proNenhum");
  // The description is a list of lines. Joined into one text, a missing, extra or reordered line
  // fails in this single comparison, and the output shows both texts whole.
  EXPECT_EQ(Join(sp.Descricao, "\n"),
            "Provedor: ISSSaoPaulo, versão 1.00 (decisão do projeto)\n"
            "Decisão: endereços: os da lista; a configuração pública dá o mesmo de produção e, em homologação, só o "
            "envio de teste no servidor de produção\n"
            "Produção: https://nfe.prefeitura.sp.gov.br/ws/lotenfe.asmx (do município)\n"
            "Homologação: https://testenfe.prefeitura.sp.gov.br/ws/lotenfe.asmx (do município)\n"
            "Endereços: lista pública de provedores por município (unimake-uninfe+nfephp-prodam)\n"
            "O sistema municipal recebe notas em produção.\n"
            "Padrão nacional, pela lista de adesão: emissor nacional (emite pela API nacional)\n"
            "As notas podem ir pelo sistema municipal, o padrão, ou pela API nacional, a que a lista de adesão nomeia.");
  EXPECT_TRUE(sp.DuasRotas);
}

// A file as the program writes it, with keys the window does not know and missing-key cases.
const char* const kOriginal =
    "[Certificado]\r\nNumSerie=01AB\r\nDtVencto=10/10/2030 As 12:00:00\r\nCaminho=c:\\antigo.pfx\r\n\r\n"
    "[Geral]\r\nImportPath=c:\\import\\\r\nSenhaBD=5@x)\r\nFormaEmissao=0\r\nTempo=45\r\n\r\n"
    "[WebService]\r\nUF=PR\r\nAmbiente=1\r\n\r\n"
    "[Email]\r\nHost=smtp.exemplo.com.br\r\nPort=587\r\nTSL=2\r\nTextoCCe=texto da carta\r\n\r\n"
    "[GuardaDocumento]\r\nmecanismo=2\r\n\r\n"
    "[CONEXAO_BANCO]\r\nHostName=\r\nDataBase=/dados/tarvo.fdb\r\n\r\n";

// Guards against a save that rewrites what it merely displayed: defaults of missing keys, keys the
// window has no field for, and values it shows as blank must all come out unchanged.
TEST_F(ConfigTest, OpeningAndSavingUntouchedLeavesTheFileByteForByte) {
  Escrever(kOriginal);
  TfConfig w;
  // Missing keys show their defaults without being written.
  EXPECT_EQ(Campo<QButtonGroup>(w, "rgMontarLote")->checkedId(), 1);
  EXPECT_EQ(Campo<QComboBox>(w, "cbSSLVersao")->currentIndex(), 0);
  // The file has mecanismo=2 and the list still shows no choice. The comparison of the whole file
  // below proves that the 2 is not lost because of it.
  EXPECT_EQ(Campo<TSmartComboBox>(w, "cbxMecanismoGuardaDoc")->currentIndex(), -1);
  EXPECT_EQ(Campo<QComboBox>(w, "cbUF")->currentText(), QStringLiteral("PR"));
  // The file does hold a SenhaBD, but the field starts locked and blank, so its emptiness must not
  // be taken as a request to erase the password.
  EXPECT_FALSE(w.EdSenhaBD->isEnabled());
  EXPECT_TRUE(w.EdSenhaBD->text().isEmpty());
  w.SalvarConfiguracoes();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(Ler(Ini()), kOriginal);
  EXPECT_TRUE(respostas.Caixas().empty()) << respostas.Textos()[0];
}

// Edits one field of several kinds (folder, radio group, secrets, check box), then checks the
// exact set of changed keys, the stored form of each, the values in memory and what a second
// window shows.
TEST_F(ConfigTest, ChangesAreWrittenAloneSecretsProtectedAndTheRunningConfigurationReloaded) {
  Escrever(kOriginal);
  {
    TfConfig w;
    Digitar(w, "edtProducaoEntrada", QString::fromStdString(entrada));
    Escolher(w, "rgTipoAmb", 0);
    Digitar(w, "edtSmtpPass", QStringLiteral("nova senha"));
    Digitar(w, "edtCSCProducao", QStringLiteral("CSC-123"));
    Campo<QCheckBox>(w, "ckbGuardaDocumento")->setChecked(true);
    EXPECT_FALSE(Campo<TSmartComboBox>(w, "cbxMecanismoGuardaDoc")->isHidden());
    w.SalvarConfiguracoes();
    // The guard in the message matters: with no box shown, Textos()[0] would read past the end of
    // an empty list.
    ASSERT_EQ(w.result(), QDialog::Accepted) << (respostas.Caixas().empty() ? "" : respostas.Textos()[0]);
  }
  const std::string depois = Ler(Ini());
  const auto d = Diferencas(kOriginal, depois);
  std::vector<std::string> chaves;
  for (const auto& [k, v] : d) chaves.push_back(k);
  // The list is exact, so it also proves what was not written. The storage mechanism became
  // visible when its box was ticked, but no choice was made in it, so GuardaDocumento/mecanismo is
  // not among the changes.
  EXPECT_EQ(chaves, (std::vector<std::string>{"Certificado/CSCProducao", "Email/Pass", "Emitente/ProducaoEntrada",
                                              "ExecutaAoEnviar/GuardaDocumento", "WebService/Ambiente"}));
  // The folder was typed without a final separator and is stored with a backslash added.
  EXPECT_EQ(d.at("Emitente/ProducaoEntrada").second, entrada + "\\");
  EXPECT_EQ(d.at("WebService/Ambiente").second, "0");
  EXPECT_EQ(d.at("ExecutaAoEnviar/GuardaDocumento").second, "1");
  for (const char* segredo : {"Email/Pass", "Certificado/CSCProducao"}) {
    SCOPED_TRACE(segredo);
    EXPECT_TRUE(d.at(segredo).second.starts_with("enc:v2:"));
  }
  // The prefix checks cover two keys; this search covers the whole file, so a clear copy under any
  // other key would fail too.
  EXPECT_EQ(depois.find("nova senha"), std::string::npos);
  // A secret is opened with the name of the key it was stored under, since its protection is bound
  // to that name.
  EXPECT_EQ(RevelarSegredoDe("Email/Pass", Chaves(depois)["Email/Pass"]), "nova senha");
  // The loader already runs with the new values.
  EXPECT_EQ(WebService.Ambiente, 1);
  EXPECT_EQ(Emitente.ProducaoEntrada, entrada + "\\");
  EXPECT_EQ(Email.Pass, "nova senha");
  EXPECT_EQ(Geral.CSC, "CSC-123");

  // A second window reads the saved file afresh: the password comes back in clear inside the
  // field, but is displayed masked.
  TfConfig reaberta;
  EXPECT_EQ(Campo<QLineEdit>(reaberta, "edtSmtpPass")->text(), QStringLiteral("nova senha"));
  EXPECT_EQ(Campo<QLineEdit>(reaberta, "edtSmtpPass")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Campo<QButtonGroup>(reaberta, "rgTipoAmb")->checkedId(), 0);
  EXPECT_EQ(Campo<TSmartComboBox>(reaberta, "cbxMecanismoGuardaDoc")->currentIndex(), -1);
}

// The NFS-e component is set up again from the saved file: city and issuer take effect at once.
TEST_F(ConfigTest, TheSaveSetsTheNFSeComponentUpAgain) {
  Escrever(std::string(kOriginal) + "[Emitente]\r\nCNPJ=11222333000181\r\nIM=12345\r\n\r\n"
                                    "[NFS]\r\nNFS_Habilitado=1\r\nNFS_CidadeIBGE=3550308\r\n\r\n");
  TConexao conexao("config-nfse");
  TDMNFSe modulo(conexao);
  // The reload reaches the module through this global pointer, here set to a local object. It has
  // to be cleared at the end of the test, before modulo is destroyed, or later tests would use a
  // dangling pointer.
  DMNFSe = &modulo;
  nfse::TConfiguracoesNFSe& cfg = modulo.ZUReNFSeX().Configuracoes();
  // Sets the baseline: no city is configured yet, so the code found after the save can only come
  // from the reload. cfg is a reference to the live settings and needs no second lookup.
  EXPECT_EQ(cfg.Geral().CodigoMunicipio(), 0);
  {
    TfConfig w;
    // No field is edited, so it is the save itself that sets the component up, not a change in the
    // file.
    w.SalvarConfiguracoes();
    EXPECT_EQ(w.result(), QDialog::Accepted) << (respostas.Caixas().empty() ? "" : respostas.Textos()[0]);
  }
  EXPECT_EQ(cfg.Geral().CodigoMunicipio(), 3550308);
  EXPECT_EQ(cfg.Geral().Emitente().CNPJ, "11222333000181");
  EXPECT_EQ(cfg.Geral().Emitente().InscMun, "12345");
  EXPECT_EQ(cfg.WebServices().Ambiente(), TZUReTipoAmbiente::taHomologacao);
  DMNFSe = nullptr;
}

TEST_F(ConfigTest, AClearPasswordIsStoredProtectedAtTheNextSave) {
  Escrever("[Email]\r\nPass=antiga\r\n\r\n[Proxy]\r\nPass=proxy\r\n\r\n");
  TfConfig w;
  // A value without the "enc:" prefix is accepted as clear text and shown as it is. The save then
  // replaces it, though the user touched neither password.
  EXPECT_EQ(Campo<QLineEdit>(w, "edtSmtpPass")->text(), QStringLiteral("antiga"));
  w.SalvarConfiguracoes();
  const auto chaves = Chaves(Ler(Ini()));
  EXPECT_TRUE(chaves.at("Email/Pass").starts_with("enc:v2:"));
  EXPECT_TRUE(chaves.at("Proxy/Pass").starts_with("enc:v2:"));
  EXPECT_EQ(RevelarSegredoDe("Proxy/Pass", chaves.at("Proxy/Pass")), "proxy");
  EXPECT_EQ(Email.Pass, "antiga");
}

// A password protected before it was bound to its key (the oldest form, or bound to no name)
// opens, and the next save writes it again bound to its key.
TEST_F(ConfigTest, AnUnboundPasswordIsStoredBoundAtTheNextSave) {
  // "enc:v2:" has seven characters, so substr(7) leaves the payload alone. Putting "enc:" back in
  // front gives the oldest form for Email/Pass, while Proxy/Pass keeps the v2 form that is bound
  // to no name.
  const std::string semNome = ProtegerSegredo("antiga");
  Escrever("[Email]\r\nPass=enc:" + semNome.substr(7) + "\r\n\r\n[Proxy]\r\nPass=" + ProtegerSegredo("proxy") +
           "\r\n\r\n");
  TfConfig w;
  EXPECT_EQ(Campo<QLineEdit>(w, "edtSmtpPass")->text(), QStringLiteral("antiga"));
  w.SalvarConfiguracoes();
  const auto chaves = Chaves(Ler(Ini()));
  EXPECT_EQ(RevelarSegredoDe("Email/Pass", chaves.at("Email/Pass")), "antiga");
  EXPECT_EQ(RevelarSegredoDe("Proxy/Pass", chaves.at("Proxy/Pass")), "proxy");
  // Opening the new value without a key name has to fail. This is what tells a bound secret from
  // an unbound one, as both open correctly through RevelarSegredoDe.
  EXPECT_THROW(RevelarSegredo(chaves.at("Email/Pass")), ESegredoException);
  EXPECT_EQ(Email.Pass, "antiga");
}

// Each case pairs a valid edit with one bad field. The box must name the bad field, the valid edit
// must stay on screen, and the file must not change at all: a save is refused whole, not written
// in part.
TEST_F(ConfigTest, ABadFieldIsNamedAndEveryEditStays) {
  // Mode 0500 lets the owner list and enter this folder but not create files in it, so it exists
  // and still fails the write check. The mode is opened again after the loop.
  const std::string somenteLeitura = pasta.Path() + "/somente-leitura";
  fs::create_directories(somenteLeitura);
  ::chmod(somenteLeitura.c_str(), 0500);
  struct Caso {
    const char* Campo;
    std::string Valor;
    const char* Nome;
  } casos[] = {
      {"edtSmtpPort", "25a", "\"Porta\": não é um número de porta."},
      {"edtProxyPorta", "99999", "\"Porta\": não é um número de porta."},
      {"edtProducaoEntrada", pasta.Path() + "/nao-existe", "\"Pasta de Entrada (Produção)\": a pasta não existe."},
      {"edtNFS_Entrada", pasta.Path() + "/nao-existe", "\"Pasta de Entrada XML\": a pasta não existe."},
      {"edEmailContador", "contador.exemplo.com.br", "\"Compactar e enviar email para (email do contador)\": endereço"},
      {"edEmailHomolog", "a@b.com; sem-arroba", "\"Email utilizado para receber notas em homologação\": endereço"},
      {"edPathArquivos", somenteLeitura, "\"Repositorios de Arquivos (XML e PDF) - Ex: c:\\tarvo\": a pasta não pode"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Campo);
    if (std::string(c.Campo) == "edPathArquivos" && ::geteuid() == 0) continue;  // root writes anywhere
    // The file, the recorded boxes and the window start afresh for each case, so one case cannot
    // hide or cause a failure in the next.
    Escrever(kOriginal);
    respostas.Limpar();
    TfConfig w;
    Digitar(w, "edtEmitRazao", QStringLiteral("EMPRESA NOVA LTDA"));
    Digitar(w, c.Campo, QString::fromStdString(c.Valor));
    w.SalvarConfiguracoes();
    EXPECT_NE(w.result(), QDialog::Accepted);
    ASSERT_EQ(respostas.Caixas().size(), 1u);
    EXPECT_EQ(respostas.Caixas()[0].Titulo, "ATENÇÃO");
    EXPECT_NE(respostas.Caixas()[0].Texto.find(c.Nome), std::string::npos) << respostas.Caixas()[0].Texto;
    // The valid edit must not be blamed along with the bad field.
    EXPECT_EQ(respostas.Caixas()[0].Texto.find("Razão Social"), std::string::npos);
    EXPECT_EQ(Campo<QLineEdit>(w, "edtEmitRazao")->text(), QStringLiteral("EMPRESA NOVA LTDA"));
    EXPECT_EQ(Ler(Ini()), kOriginal);
  }
  ::chmod(somenteLeitura.c_str(), 0700);
}

TEST_F(ConfigTest, TheDatabasePasswordOpensToTheUsersOwnPasswordOnly) {
  Escrever(kOriginal);
  TfConfig w;
  // A wrong password leaves the field locked and shows no box, so the one message expected further
  // down can only come from the right password.
  Entradas = {QStringLiteral("errada")};
  w.BtnSenha->click();
  EXPECT_FALSE(w.EdSenhaBD->isEnabled());
  EXPECT_TRUE(respostas.Caixas().empty());
  // Unlocked and left empty: SenhaBD stays as it was.
  Entradas = {QStringLiteral("senha-do-fiscal")};
  w.BtnSenha->click();
  ASSERT_TRUE(w.EdSenhaBD->isEnabled());
  ASSERT_EQ(respostas.Textos(), std::vector<std::string>{"HABILITADO PARA EDIÇÃO!"});
  EXPECT_EQ(Pedidos.back(), "Senha|Informe a Senha");
  // Unlocking alone changes nothing: an empty field means "keep the stored password", even while
  // it is open for editing.
  EXPECT_TRUE(w.GravarConfiguracao());
  EXPECT_EQ(Ler(Ini()), kOriginal);
  // A typed password is stored protected and opens for the connection.
  w.EdSenhaBD->setText(QStringLiteral("  nova-do-banco "));
  w.SalvarConfiguracoes();
  const std::string senha = Chaves(Ler(Ini())).at("Geral/SenhaBD");
  EXPECT_TRUE(senha.starts_with("enc:v2:"));
  // The text typed has two spaces before and one after, and the connection reads it back without
  // them. It is read through SenhaBancoDeDados, the path a connection uses, and not from the
  // window.
  EXPECT_EQ(SenhaBancoDeDados(TIniFile(Ini())), "nova-do-banco");
  // The save locks the field again, so another change needs the user's password once more.
  EXPECT_FALSE(w.EdSenhaBD->isEnabled());
}

// Choosing in rgAccountLog also refreshes the contingency date, but just while the emission mode
// is not the normal one. The test clicks that group once in each mode.
TEST_F(ConfigTest, ContingencyAndTheSharedGroupsResetItsDateAndTime) {
  Escrever("[Geral]\r\ndCont=01/01/2000\r\nhCont=08:15\r\n\r\n");
  TfConfig w;
  QLineEdit* data = Campo<QLineEdit>(w, "eddCont");
  EXPECT_EQ(data->text(), QStringLiteral("01/01/2000"));
  Escolher(w, "rgAccountLog", 1);
  EXPECT_EQ(data->text(), QStringLiteral("01/01/2000"));  // normal emission: nothing to reset
  Escolher(w, "rgFormaEmissao", 1);
  // Choosing the emission mode may already have changed the date, so the old one is put back. The
  // new date found below is then due to the rgAccountLog click alone.
  data->setText(QStringLiteral("01/01/2000"));
  Escolher(w, "rgAccountLog", 0);
  EXPECT_EQ(data->text().toStdString(), FormatDateTime("dd/mm/yyyy", Now()));
  EXPECT_NE(Campo<QLineEdit>(w, "edhCont")->text(), QStringLiteral("08:15"));
}

// A city of the national standard shows the layout its DPS is written in today, by the
// calendar and the environment of the settings, whatever version the city table gives it.
TEST_F(ConfigTest, ANationalCityShowsTheLayoutOfTheCalendar) {
  // The window looks the city's name up in the database, so the table needs this one row for the
  // code in the INI file.
  TBancoUC banco;
  banco.Executar(QStringLiteral("CREATE TABLE MUNICIPIO (CMUN INTEGER NOT NULL PRIMARY KEY, CUF INTEGER, "
                                "XMUN VARCHAR(60) NOT NULL)"));
  banco.Executar(QStringLiteral("INSERT INTO MUNICIPIO VALUES (3550308, 35, 'SAO PAULO')"));
  TfConfig::ConexaoConsultas = banco.Conexao();
  const auto anterior = TfConfig::CidadeNFSe;
  // Replaces the fixture's answer with a national provider for any code. No version is given, so
  // the text shown cannot have come from the city's answer.
  TfConfig::CidadeNFSe = [](int) {
    TfConfig::TCidadeNFSe c;
    c.Provedor = "proPadraoNacional";
    return c;
  };
  Escrever("[NFS]\r\nNFS_Habilitado=1\r\nNFS_CidadeIBGE=3550308\r\n[WebService]\r\nAmbiente=1\r\n\r\n");
  {
    TfConfig w;
    EXPECT_EQ(w.lbProvedor->text(), QStringLiteral("proPadraoNacional"));
    // The expected text is asked of the calendar itself, so the test follows it as dates pass. The
    // prefix check after it pins a literal beginning, so an empty or unrelated text on both sides
    // would not pass.
    const std::string esperado =
        TCalendarioLeiautes::DoPrograma().Situacao(documento::NFSeNacional, TZUReTipoAmbiente::taProducao, AgoraNoEstado()).Texto;
    EXPECT_EQ(w.lbLeiauteNacional->text().toStdString(), esperado);
    EXPECT_EQ(esperado.rfind("NFS-e nacional (Produção): leiaute 1.01", 0), 0u) << esperado;
  }
  TfConfig::CidadeNFSe = anterior;
}

TEST_F(ConfigTest, TheCityRuleNeedsAProviderOnlyWithTheModuleOn) {
  TBancoUC banco;
  banco.Executar(QStringLiteral("CREATE TABLE MUNICIPIO (CMUN INTEGER NOT NULL PRIMARY KEY, CUF INTEGER, "
                                "XMUN VARCHAR(60) NOT NULL)"));
  banco.Executar(QStringLiteral("INSERT INTO MUNICIPIO VALUES (3550308, 35, 'SAO PAULO')"));
  banco.Executar(QStringLiteral("INSERT INTO MUNICIPIO VALUES (1100015, 11, 'ALTA FLORESTA D''OESTE')"));
  banco.Executar(QStringLiteral("INSERT INTO MUNICIPIO VALUES (4106902, 41, 'CURITIBA')"));
  TfConfig::ConexaoConsultas = banco.Conexao();
  // Ini is the whole file, Texto the city name left in the field, Provedor the label shown and
  // Caixa whether a warning box is expected. With the module on, a city without a provider is
  // cleared and warned about, whether the hook gives a message (1100015) or not (4106902). With it
  // off, the same 1100015 is kept silently. Code 0 means no city and warns of nothing.
  struct Caso {
    const char* Ini;
    const char* Texto;
    const char* Provedor;
    bool Caixa;
  } casos[] = {
      {"[NFS]\r\nNFS_Habilitado=1\r\nNFS_CidadeIBGE=3550308\r\n\r\n", "SAO PAULO", "proISSSaoPaulo", false},
      {"[NFS]\r\nNFS_Habilitado=1\r\nNFS_CidadeIBGE=1100015\r\n\r\n", "", "proNenhum", true},
      {"[NFS]\r\nNFS_Habilitado=1\r\nNFS_CidadeIBGE=4106902\r\n\r\n", "", "proNenhum", true},
      {"[NFS]\r\nNFS_Habilitado=0\r\nNFS_CidadeIBGE=1100015\r\n\r\n", "ALTA FLORESTA D'OESTE", "proNenhum", false},
      {"[NFS]\r\nNFS_Habilitado=1\r\nNFS_CidadeIBGE=0\r\n\r\n", "", "proNenhum", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Ini);
    Escrever(c.Ini);
    respostas.Limpar();
    TfConfig w;
    EXPECT_EQ(w.edtNFS_Cidade->Text(), QString::fromUtf8(c.Texto));
    EXPECT_EQ(w.lbProvedor->text(), QString::fromLatin1(c.Provedor));
    // The selection's own words where it gives them, the window's where it does not.
    const char* aviso = std::string(c.Ini).find("1100015") != std::string::npos
                            ? "O município Alta Floresta D'Oeste/RO (IBGE 1100015) não tem provedor de NFS-e conhecido."
                            : "Esta Cidade não possui provedor de NFS-e";
    // The message is worked out for each row but compared just where a box is expected. The fourth
    // row also contains 1100015, and there the list of boxes has to be empty.
    EXPECT_EQ(respostas.Textos(), c.Caixa ? std::vector<std::string>{aviso} : std::vector<std::string>{});
    // The city's provider, version and addresses are shown, and the national API offered where
    // both routes take its notes.
    const bool sp = c.Provedor == std::string("proISSSaoPaulo");
    EXPECT_EQ(w.lbNFS_Cidade->text().toStdString(),
              sp ? "Provedor: ISSSaoPaulo, versão 1.00\nProdução: https://nfe.exemplo/ws (do município)" : "");
    // The national API can be chosen just for the city whose answer has DuasRotas set, which in
    // these rows is 3550308.
    EXPECT_EQ(w.cbNFS_PadraoNacional->isEnabled(), sp);
    if (c.Caixa) {
      EXPECT_EQ(respostas.Caixas()[0].Titulo, "..: Atenção :..");
    }
  }
  // A city chosen and saved is written as its code; no city as an empty value.
  Escrever("[NFS]\r\nNFS_Habilitado=1\r\nNFS_CidadeIBGE=3550308\r\n\r\n");
  {
    TfConfig w;
    w.edtNFS_Cidade->Clear();
    w.SalvarConfiguracoes();
  }
  // The cleared city leaves the key in the file with an empty value; at() would throw if the key
  // had been removed.
  EXPECT_EQ(Chaves(Ler(Ini())).at("NFS/NFS_CidadeIBGE"), "");
  // The setting is static and names the connection of the local database, which is about to go
  // away.
  TfConfig::ConexaoConsultas.clear();
}

TEST_F(ConfigTest, ThePrinterIsWrittenOnlyWhenChosenInTheList) {
  Escrever("[Impressora]\r\nDefaultDANFE=Termica\r\n\r\n");
  {
    // The list shows the stored printer, index 1 of the fixture's two. Setting the index to -1
    // afterwards is not a choice made by the user, so the save has to keep the stored name.
    TfConfig w;
    EXPECT_EQ(w.cbIMPDefaultDANFE->currentText(), QStringLiteral("Termica"));
    w.cbIMPDefaultDANFE->setCurrentIndex(-1);  // the Delete key: no choice, and no change of it
    w.SalvarConfiguracoes();
  }
  EXPECT_EQ(Chaves(Ler(Ini())).at("Impressora/DefaultDANFE"), "Termica");
  {
    TfConfig w;
    w.cbIMPDefaultDANFE->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user. It
    // is emitted by hand because that signal is what marks the printer as chosen.
    Q_EMIT w.cbIMPDefaultDANFE->activated(0);
    w.SalvarConfiguracoes();
  }
  EXPECT_EQ(Chaves(Ler(Ini())).at("Impressora/DefaultDANFE"), "Laser Fiscal");
}

// Sends through a local SMTP server. The INI file holds nothing but the CA file; host, port, user
// and password are typed and not saved, so a delivered message proves that the button reads the
// fields and not the file.
TEST_F(ConfigTest, TheTestMailReachesTheServerWithTheUnsavedFields) {
  TSmtpStandIn smtp;
  smtp.Configurar(TConfiguracaoSmtp::Login("emissor@exemplo.com.br", "segredo do smtp"));
  Escrever("[Email]\r\nArquivoCA=" + TTestCertificates::Get().CA() + "\r\n\r\n");
  TfConfig w;
  Digitar(w, "edtSmtpHost", QStringLiteral("127.0.0.1"));
  // The port is whatever the local server reports, so it has to be asked for after the server
  // exists.
  Digitar(w, "edtSmtpPort", QString::number(smtp.PortaSmtp()));
  Digitar(w, "edtSmtpUser", QStringLiteral("emissor@exemplo.com.br"));
  Digitar(w, "edtSmtpPass", QStringLiteral("segredo do smtp"));
  Digitar(w, "edEmailExibicao", QStringLiteral("fiscal@exemplo.com.br"));
  Campo<QComboBox>(w, "cbTSL")->setCurrentIndex(2);

  Entradas = {std::nullopt};  // cancelled: nothing is sent
  w.btnTestar->click();
  EXPECT_EQ(smtp.Quantidade(), 0u);
  EXPECT_TRUE(respostas.Caixas().empty());
  EXPECT_EQ(Pedidos.back(), "E-Mail:|Para:");

  Entradas = {QStringLiteral("destino@exemplo.com.br")};
  w.btnTestar->click();
  // On failure the server's log of the session is printed, which tells a refused login from a TLS
  // or address problem.
  ASSERT_EQ(respostas.Textos(), std::vector<std::string>{"E-Mail enviado com sucesso!"}) << smtp.Eventos();
  ASSERT_EQ(smtp.Quantidade(), 1u);
  const TMensagemRecebida m = smtp.Mensagem(0);
  EXPECT_TRUE(m.TLS);
  EXPECT_EQ(m.Usuario, "emissor@exemplo.com.br");
  EXPECT_EQ(m.Para, std::vector<std::string>{"destino@exemplo.com.br"});
  EXPECT_NE(m.Dados.find("Teste de Envio de Email"), std::string::npos);
  // The button has to be usable again once the sending ends, as it is clicked again below.
  EXPECT_TRUE(w.btnTestar->isEnabled());

  // A wrong password is reported and the window stays as it was.
  respostas.Limpar();
  Digitar(w, "edtSmtpPass", QStringLiteral("errada"));
  Entradas = {QStringLiteral("destino@exemplo.com.br")};
  w.btnTestar->click();
  ASSERT_EQ(respostas.Caixas().size(), 1u);
  EXPECT_EQ(respostas.Caixas()[0].Titulo, "ERRO");
  EXPECT_TRUE(respostas.Caixas()[0].Texto.starts_with("Erro ao enviar email de teste: \r\r"));
  // The count is still the one from the first sending: the refused login delivered nothing.
  EXPECT_EQ(smtp.Quantidade(), 1u);
  EXPECT_TRUE(w.isVisible() || w.result() != QDialog::Accepted);
}

// Follows a certificate from import to the saved file. Two failed imports come first, each blamed
// on a different field, and a good one follows in the same window.
TEST_F(ConfigTest, TheCertificateComesFromTheStoreWhereItIsImportedWithItsPassword) {
  Escrever(kOriginal);
  TfConfig::PastaCertificados = pasta.Path() + "/certificados";
  const TTestCertificates& certs = TTestCertificates::Get();
  std::vector<std::string> caixasNaJanela;
  bool escolheu = false;
  // The callback runs when the certificate window opens, before the click that opened it returns.
  // The test cannot act on that window afterwards, so all its steps are done in here and their
  // results are carried out in the captured variables.
  auto vigia = AoAbrir<TfCertificados>([&](TfCertificados* dlg) {
    dlg->edtArquivo->setText(QString::fromStdString(certs.IcpPfx()));
    dlg->edtSenha->setText(QStringLiteral("errada"));
    EXPECT_FALSE(dlg->Importar());
    // The content is not a PKCS#12 file at all, so this failure must be put on the file field,
    // whereas the one before must be put on the password.
    dlg->edtArquivo->setText(QString::fromStdString(pasta.Write("nao.pfx", "nada")));
    EXPECT_FALSE(dlg->Importar());
    // Copied before the successful import, so the list holds the messages of the two failures and
    // nothing that a success may add.
    caixasNaJanela = respostas.Textos();
    dlg->edtArquivo->setText(QString::fromStdString(certs.IcpPfx()));
    dlg->edtSenha->setText(QString::fromStdString(certs.PfxPassword));
    EXPECT_TRUE(dlg->Importar());
    EXPECT_EQ(dlg->grdCertificados->rowCount(), 1);
    dlg->Selecionar();
    escolheu = true;
  });
  {
    TfConfig w;
    w.sbtnGetCert->click();
    // Without this check, a window that did not open would skip the checks inside the callback
    // unnoticed.
    ASSERT_TRUE(escolheu);
    ASSERT_EQ(caixasNaJanela.size(), 2u);
    EXPECT_TRUE(caixasNaJanela[0].starts_with("\"Senha do certificado\": "));
    EXPECT_TRUE(caixasNaJanela[1].starts_with("\"Arquivo do certificado (PKCS#12)\": "));
    EXPECT_FALSE(w.edtNumSerie->text().isEmpty());
    EXPECT_NE(w.edtNumSerie->text(), QStringLiteral("01AB"));
    // The label uses the same "date As time" form as DtVencto in the file.
    EXPECT_NE(w.LBDtVenctoCert->text().indexOf(QStringLiteral(" As ")), -1);
    w.SalvarConfiguracoes();
    ASSERT_EQ(w.result(), QDialog::Accepted);
  }
  TfConfig::PastaCertificados.clear();
  const std::string depois = Ler(Ini());
  const auto d = Diferencas(kOriginal, depois);
  std::vector<std::string> chaves;
  for (const auto& [k, v] : d) chaves.push_back(k);
  // Just the serial number and the expiry change. The old Caminho stays, and the import password
  // is written under no key, which the next line checks on the whole text.
  EXPECT_EQ(chaves, (std::vector<std::string>{"Certificado/DtVencto", "Certificado/NumSerie"}));
  EXPECT_EQ(depois.find(certs.PfxPassword), std::string::npos);
}

// "Leiautes em vigor", under the schema folder, says for the environment set which package each
// kind is validated against today and the next change, and which package is missing (in red);
// typing another folder redraws it at once.
TEST_F(ConfigTest, TheLayoutsInForceFollowTheSchemaFolder) {
  std::string ini = kOriginal;
  // "[Geral]\r\n" is nine characters long: it is replaced by itself followed by the new
  // PathSchemas line, which lands inside that section.
  ini.replace(ini.find("[Geral]\r\n"), 9, "[Geral]\r\nPathSchemas=" + SharedPath("schemas") + "/\r\n");
  Escrever(ini);
  TfConfig w;
  w.show();
  QPlainTextEdit* rotulo = Campo<QPlainTextEdit>(w, "mmLeiautesEmVigor");
  ASSERT_NE(rotulo, nullptr);
  const std::string texto = rotulo->toPlainText().toStdString();
  EXPECT_NE(texto.find("(Produção):"), std::string::npos) << texto;
  for (const char* d : {"• NF-e (Produção): ", "• NFC-e (Produção): ", "• CT-e (Produção): ", "• MDF-e (Produção): ",
                        "• NFS-e nacional (Produção): "})
    EXPECT_NE(texto.find(d), std::string::npos) << d << "\n" << texto;
  // Compares positions in the text, so the kinds have to be listed in order and not just be
  // present.
  EXPECT_LT(texto.find("NF-e (Produção)"), texto.find("CT-e (Produção)")) << texto;
  EXPECT_EQ(texto.find("⚠"), std::string::npos) << texto;
  // An empty style sheet means the normal colour. Together with the absence of the warning sign,
  // it shows that no package is missing.
  EXPECT_TRUE(rotulo->styleSheet().isEmpty());

  // Both levels of tabs must be switched before the picture is taken, as grab() draws just the
  // pages currently in front.
  w.PageControl1->setCurrentWidget(Campo<QWidget>(w, "tsGeral"));
  w.PageGeral->setCurrentWidget(Campo<QWidget>(w, "tsPastas"));
  w.resize(w.width(), 700);  // every row in sight
  const std::string pastaImagens = tarvo::teste::BinaryDir() + "/tests/screenshots";
  fs::create_directories(pastaImagens);
  ASSERT_TRUE(w.grab().save(QString::fromStdString(pastaImagens + "/config-geral-pastas-leiautes.png")));

  // This folder is not created, so no package can be found there. The message has to spell out the
  // full path searched: the folder typed, the kind's subfolder and the package name.
  Digitar(w, "edtPathSchemas", QString::fromStdString(pasta.Path() + "/vazia/"));
  const std::string faltas = rotulo->toPlainText().toStdString();
  EXPECT_NE(faltas.find("⚠ Pacote de schemas PL_010h_v1.03 (em vigor) não encontrado: procurado em " + pasta.Path() +
                        "/vazia/nfe/PL_010h_v1.03/"),
            std::string::npos)
      << faltas;
  EXPECT_FALSE(rotulo->styleSheet().isEmpty());
  // An empty folder has its own message, different from the one for a package that was not found.
  Digitar(w, "edtPathSchemas", QString());
  EXPECT_NE(rotulo->toPlainText().toStdString().find("⚠ Pasta dos Schemas XML não informada"), std::string::npos);
}

// A certificate on a token: the store window lists it beside the files, marked as on a device,
// from the module and token the window names; its choice and the token's settings are written,
// the PIN protected.
TEST_F(ConfigTest, TheCertificateOfATokenIsChosenBesideTheFilesAndItsPinIsStoredProtected) {
  Escrever(kOriginal);
  TfConfig::PastaCertificados = pasta.Path() + "/certificados";
  const TTestCertificates& certs = TTestCertificates::Get();
  TTokenTeste token("TOKEN EMPRESA");
  token.Importar(certs.IcpKey(), certs.IcpCert());
  std::vector<std::string> dispositivos;
  std::string serieToken;
  auto vigia = AoAbrir<TfCertificados>([&](TfCertificados* dlg) {
    // A certificate file is imported first, so the list holds one of each kind and the choice
    // between them is a real one.
    dlg->edtArquivo->setText(QString::fromStdString(certs.Path("outra.pfx")));
    dlg->edtSenha->setText(QStringLiteral("senha123"));
    EXPECT_TRUE(dlg->Importar());
    QTableWidget* g = dlg->grdCertificados;
    // The text of the label is printed on failure, so whatever it says about the devices shows in
    // the output.
    EXPECT_TRUE(dlg->lblDispositivos->isHidden()) << dlg->lblDispositivos->text().toStdString();
    for (int r = 0; r < g->rowCount(); ++r) {
      dispositivos.push_back(g->item(r, TfCertificados::ccDispositivo)->text().toStdString());
      // Any row not marked as a file is taken as the token's. Its serial number is kept for the
      // comparison outside, and the row stays selected after the loop, ready for Selecionar.
      if (dispositivos.back() != "Arquivo (A1)") {
        serieToken = g->item(r, TfCertificados::ccNumeroSerie)->text().toStdString();
        EXPECT_EQ(g->item(r, TfCertificados::ccCNPJ)->text().toStdString(), TTestCertificates::IcpCnpj);
        EXPECT_FALSE(g->item(r, TfCertificados::ccEmissor)->text().isEmpty());
        g->selectRow(r);
      }
    }
    dlg->Selecionar();
  });
  {
    TfConfig w;
    // Module, token and PIN are typed before the store window is opened and are not yet saved. The
    // file has none of them, so the token row can only be found through these fields.
    Digitar(w, "edtModuloPKCS11", QString::fromLatin1(TTokenTeste::Modulo));
    Digitar(w, "edtToken", QStringLiteral("TOKEN EMPRESA"));
    Digitar(w, "edtPINToken", QString::fromStdString(token.PIN()));
    w.sbtnGetCert->click();
    EXPECT_EQ(dispositivos, (std::vector<std::string>{"Arquivo (A1)", "Token (A3): TOKEN EMPRESA"}));
    EXPECT_EQ(w.edtNumSerie->text().toStdString(), serieToken);
    w.SalvarConfiguracoes();
    ASSERT_EQ(w.result(), QDialog::Accepted);
  }
  TfConfig::PastaCertificados.clear();
  const std::string depois = Ler(Ini());
  std::vector<std::string> chaves;
  for (const auto& [k, v] : Diferencas(kOriginal, depois)) chaves.push_back(k);
  // The PIN goes to Certificado/Senha; the key is listed by name here, and its protection and
  // content are checked below.
  EXPECT_EQ(chaves, (std::vector<std::string>{"Certificado/DtVencto", "Certificado/ModuloPKCS11", "Certificado/NumSerie",
                                              "Certificado/Senha", "Certificado/Token"}));
  TIniFile ini(Ini());
  EXPECT_TRUE(SegredoProtegido(ini.ReadString("Certificado", "Senha", "")));
  EXPECT_EQ(LerSegredoIni(ini, "Certificado", "Senha"), token.PIN());
  EXPECT_EQ(ini.ReadString("Certificado", "ModuloPKCS11", ""), TTokenTeste::Modulo);
}

TEST_F(ConfigTest, AModulePathMustNameAFile) {
  Escrever(kOriginal);
  TfConfig w;
  // The first is a bare file name without a folder, the second a full path that does not exist.
  // The same window takes both, so a refused save must leave it ready for another try.
  for (const char* modulo : {"opensc-pkcs11.so", "/nao/existe/opensc-pkcs11.so"}) {
    SCOPED_TRACE(modulo);
    respostas.Limpar();
    Digitar(w, "edtModuloPKCS11", QString::fromLatin1(modulo));
    EXPECT_FALSE(w.GravarConfiguracao());
    ASSERT_EQ(respostas.Textos().size(), 1u);
    EXPECT_NE(respostas.Textos()[0].find("\"Módulo PKCS#11\": "), std::string::npos) << respostas.Textos()[0];
  }
  EXPECT_EQ(Ler(Ini()), kOriginal);
}

// The PIN box names the token and the holder, warns of the tries left, and is never shown
// outside the windows' thread.
TEST_F(ConfigTest, ThePinBoxNamesTheTokenAndTheTriesLeft) {
  TPedidoPIN p;
  p.Token = "TOKEN EMPRESA";
  p.Titular = "EMPRESA TESTE LTDA";
  // The last try left is the case that must add the "Atenção" line to the question.
  p.Tentativas = TTentativasPIN::tpUltima;
  Entradas = {QStringLiteral("1234")};
  EXPECT_EQ(PedirPINDoToken(p), std::optional<std::string>("1234"));
  ASSERT_EQ(Pedidos.size(), 1u);
  EXPECT_EQ(Pedidos[0], "PIN do certificado|PIN do token \"TOKEN EMPRESA\"\ncertificado de EMPRESA TESTE LTDA\n\nAtenção: " +
                            TextoTentativasPIN(TTentativasPIN::tpUltima));
  // An answer is ready in the queue, so a nullopt from the other thread cannot be the result of an
  // empty queue.
  Entradas = {QStringLiteral("1234")};
  // Starts as "?" so that the nullopt checked below must have been assigned by the thread. join()
  // makes that write visible before it is read.
  std::optional<std::string> deOutraThread = "?";
  std::thread([&] { deOutraThread = PedirPINDoToken(p); }).join();
  EXPECT_EQ(deOutraThread, std::nullopt);
  // Still one question: the call from the other thread was turned away before any box was asked
  // for.
  EXPECT_EQ(Pedidos.size(), 1u);
  // Drops the answer that the refused call left unused; otherwise the next call would take it
  // instead of being cancelled.
  Entradas.clear();
  EXPECT_EQ(PedirPINDoToken(p), std::nullopt);  // cancelled
}

TEST_F(ConfigTest, EveryTabIsDrawnForTheScreenshots) {
  Escrever(kOriginal);
  TfConfig w;
  w.show();
  const std::string pastaImagens = tarvo::teste::BinaryDir() + "/tests/screenshots";
  fs::create_directories(pastaImagens);
  // An ASSERT inside the lambda leaves just the lambda, so one picture that cannot be saved is
  // recorded as a failure and the remaining tabs are still drawn. The size check catches a file
  // that was written but holds next to nothing.
  auto salvar = [&](const QString& nome) {
    const std::string arquivo = pastaImagens + "/config-" + nome.toStdString() + ".png";
    ASSERT_TRUE(w.grab().save(QString::fromStdString(arquivo))) << arquivo;
    EXPECT_GT(fs::file_size(arquivo), 1000u);
  };
  for (int i = 0; i < w.PageControl1->count(); ++i) {
    w.PageControl1->setCurrentIndex(i);
    // This page has tabs of its own, so each inner page gets a picture and the outer one is
    // skipped.
    if (w.PageControl1->currentWidget()->objectName() == QStringLiteral("tsGeral")) {
      for (int j = 0; j < w.PageGeral->count(); ++j) {
        w.PageGeral->setCurrentIndex(j);
        // mid(2) drops the "ts" prefix of the object name: "tsPastas" becomes
        // "config-geral-pastas.png".
        salvar(QStringLiteral("geral-") + w.PageGeral->widget(j)->objectName().mid(2).toLower());
      }
      continue;
    }
    salvar(w.PageControl1->currentWidget()->objectName().mid(2).toLower());
  }
}

}  // namespace
}  // namespace tarvo::teste

namespace tarvo {
namespace {

// A certificate out of its validity is said so at import, by the day it ends or begins.
TEST(CertificadoImportado, ValidadeAvisadaNaImportacao) {
  // The current time is passed in as a fixed value, so the expected texts do not depend on the day
  // the test runs.
  const TDateTime agora = EncodeDateTime(2025, 6, 10, 12, 0, 0);
  struct TCaso {
    const char* Nome;
    TDateTime Inicio, Fim;
    std::string Aviso;
  };
  // The expired case ends at 11:59, one minute before the fixed noon, so the time of day has to
  // count and not just the date. The third begins the next day at 08:00. A valid certificate gives
  // an empty text, meaning that there is nothing to warn about.
  const TCaso casos[] = {
      {"válido", EncodeDateTime(2025, 1, 1, 0, 0, 0), EncodeDateTime(2026, 1, 1, 0, 0, 0), ""},
      {"vencido", EncodeDateTime(2024, 1, 1, 0, 0, 0), EncodeDateTime(2025, 6, 10, 11, 59, 0),
       "O certificado 0A1B (EMPRESA TESTE LTDA) foi importado, mas está vencido desde 10/06/2025 11:59: a autoridade "
       "rejeita os documentos assinados com ele. Importe um certificado válido."},
      {"ainda não válido", EncodeDateTime(2025, 6, 11, 8, 0, 0), EncodeDateTime(2026, 6, 11, 8, 0, 0),
       "O certificado 0A1B (EMPRESA TESTE LTDA) foi importado, mas ainda não é válido: vale a partir de 11/06/2025 "
       "08:00. Até lá a autoridade rejeita os documentos assinados com ele."},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TDadosCertificado d;
    d.SetNumeroSerie("0A1B");
    d.SetRazaoSocial("EMPRESA TESTE LTDA");
    d.SetDataInicioValidade(c.Inicio);
    d.SetDataVenc(c.Fim);
    EXPECT_EQ(AvisoValidadeCertificado(d, agora), c.Aviso);
  }
}

}  // namespace
}  // namespace tarvo
