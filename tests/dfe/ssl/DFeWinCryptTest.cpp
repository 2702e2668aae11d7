/*
 * Runs certificates through the facade and through the store class underneath: import, lookup by
 * serial number, listing, selection, export and removal. Each fixture test gets its own temporary
 * folder, with the store path and the key file path inside it, so stored passwords open only with
 * that test's key. A test normally imports PFX fixtures, sets a serial number on the facade and
 * then loads, which makes the order of those calls part of what is checked. The last tests skip
 * the fixture and clean up after themselves.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "SSLTestSupport.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/CertStore.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeWinCrypt.h"

using namespace tarvo;
using namespace tarvo::teste;
namespace fs = std::filesystem;

namespace {

// The mask drops the file type bits, so a directory with mode 040700 gives 0700. The struct starts
// zeroed, so a path that cannot be read gives 0 and fails the comparisons below.
mode_t Permissoes(const std::string& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// A store folder and an installation key of the test's own.
class StoreTest : public ::testing::Test {
protected:
  // Only the temporary folder exists after this. The store path is merely configured, and two
  // tests rely on its absence until a first successful import.
  void SetUp() override {
    pasta = MakeTempDir("tarvo-ssl-");
    store = pasta + "/dados/Tarvo/certificados";
    chave = pasta + "/config/Tarvo.key";
    DefinirArquivoChaveSegredos(chave);
    ssl.SetSSLCryptLib(cryWinCrypt);
    ssl.SetPastaCertificados(store);
  }
  void TearDown() override {
    // The key path is set through a free function and outlives the facade, so it is reset here
    // before the folder it points into disappears.
    DefinirArquivoChaveSegredos("");
    fs::remove_all(pasta);
  }
  std::string Importar(const std::string& arquivo, const std::string& senha) {
    return ssl.ImportarCertificadoArquivo(arquivo, senha);
  }

  TDFeSSL ssl;
  std::string pasta, store, chave;
};

TEST_F(StoreTest, ImportKeepsThePasswordProtectedAndTheFilesPrivate) {
  // Import returns the serial number in upper-case hexadecimal, the same form the facade reports
  // after loading.
  EXPECT_EQ(Importar(Certificado("empresa.pfx"), "senha123"), "0A1B2C3D");
  EXPECT_EQ(Importar(Fixture("expired.pfx"), "associacao"), "313838");
  EXPECT_EQ(Permissoes(store), 0700u);
  int arquivos = 0;
  for (const auto& e : fs::directory_iterator(store)) {
    SCOPED_TRACE(e.path().string());
    ++arquivos;
    EXPECT_EQ(Permissoes(e.path().string()), 0600u);
    std::string conteudo = ReadFile(e.path().string());
    // Both passwords are searched for in each file, so neither may appear in clear even beside the
    // other certificate.
    EXPECT_EQ(conteudo.find("senha123"), std::string::npos);
    EXPECT_EQ(conteudo.find("associacao"), std::string::npos);
    if (e.path().extension() == ".senha") {
      EXPECT_TRUE(StartsStr("enc:", conteudo));
    }
  }
  // Two certificates at three files each.
  EXPECT_EQ(arquivos, 6);
  // The same certificate again replaces its files.
  Importar(Certificado("empresa.pfx"), "senha123");
  EXPECT_EQ(std::distance(fs::directory_iterator(store), fs::directory_iterator()), 6);
}

TEST_F(StoreTest, BadImportsGiveTheirTextAndAddNothing) {
  // The wrong password is a distinctive text, so the search below would notice it if a message
  // repeated it.
  static const struct { const char* arquivo; const char* senha; const char* msg; } cases[] = {
      {"empresa.pfx", "Xyz-incorreta", "Senha do certificado incorreta"},
      {"texto.pfx", "senha123", "O arquivo do certificado não é um PKCS#12 válido"},
      {"truncado.pfx", "senha123", "O arquivo do certificado não é um PKCS#12 válido"},
      {"semchave.pfx", "senha123",
       "O arquivo do certificado não contém a chave privada."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arquivo);
    std::string m = Mensagem([&] { Importar(Certificado(c.arquivo), c.senha); });
    // Only the start is compared, since a message may carry further detail after it.
    EXPECT_TRUE(StartsStr(c.msg, m)) << m;
    EXPECT_EQ(m.find(c.senha), std::string::npos);
  }
  EXPECT_THROW(Importar(Certificado("semchave.pfx"), "senha123"), EZUReDFeExceptionNoPrivateKey);
  EXPECT_EQ(Mensagem([&] { Importar("/nao/existe.pfx", "x"); }), "Arquivo: /nao/existe.pfx não encontrado");
  // None of the failures above created the folder, so an import must validate the PFX before it
  // touches the disk.
  EXPECT_FALSE(fs::exists(store));
}

TEST_F(StoreTest, SerialNumberSelectsFromTheStore) {
  Importar(Certificado("empresa.pfx"), "senha123");
  Importar(Certificado("pessoa.pfx"), "s3nh@ pessoa");
  Importar(Certificado("legado.pfx"), "senha123");  // same serial as pessoa.pfx, other file

  // Case and blanks do not matter in the lookup: "0a1b 2c3d" finds the certificate and is reported
  // as "0A1B2C3D".
  ssl.SetNumeroSerie("0a1b 2c3d");
  ssl.SetSenha("");  // the store keeps each certificate's own password
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
  EXPECT_EQ(ssl.CertTipo(), tpcA1);
  EXPECT_EQ(ssl.DadosPFX(), "");  // nothing copied into the facade
  EXPECT_EQ(ssl.NumeroSerie(), "0A1B2C3D");

  // A store that wrote the sign byte of the serial number still finds it.
  ssl.SetNumeroSerie("007F000001");
  // No explicit load comes before this. The getter must answer for the new serial number, not for
  // the certificate loaded earlier.
  EXPECT_EQ(ssl.CertCNPJ(), "52998224725");

  ssl.SetNumeroSerie("DEADBEEF");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }), "Certificado Série: \"DEADBEEF\", não encontrado!");
  // A failed load leaves nothing loaded, not even the certificate that was there before.
  EXPECT_FALSE(ssl.CertificadoLido());

  // No smart card holds certificates here; other stores do not exist.
  ssl.SetNumeroSerie("0A1B2C3D");
  ssl.SetStoreLocation(slSmartCard);
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }), "Certificado Série: \"0A1B2C3D\", não encontrado!");
  ssl.SetStoreLocation(slLocalMachine);
  EXPECT_NO_THROW(ssl.CarregarCertificado());
  ssl.SetStoreName("Root");
  // The location is still slLocalMachine, which the message prints as the number 1.
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }), "TDFeWinCrypt. Erro ao abrir StoreName: Root Location: 1");
  // The store name has to return to "My" before loading, as the refused "Root" is a facade setting
  // that a change of back-end does not reset.
  ssl.SetSSLCryptLib(cryCapicom);
  ssl.SetStoreName("My");
  EXPECT_NO_THROW(ssl.CarregarCertificado());
  EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeCapicom");
}

TEST_F(StoreTest, StoreListAndTheProgramsSelectionDialog) {
  ssl.LerCertificadosStore();
  EXPECT_EQ(ssl.ListaCertificados().Count(), 0);  // no folder yet
  Importar(Certificado("empresa.pfx"), "senha123");
  Importar(Certificado("outra.pfx"), "senha123");
  ssl.LerCertificadosStore();
  // Stops the test here on a wrong count, because the next lines index entries 0 and 1.
  ASSERT_EQ(ssl.ListaCertificados().Count(), 2);
  const auto& l = ssl.ListaCertificados();
  EXPECT_LT(l.GetObject(0)->ThumbPrint(), l.GetObject(1)->ThumbPrint());  // name order
  // Listing does not work out the type, although the same certificate reports tpcA1 once loaded.
  for (const auto& d : l) EXPECT_EQ(d->Tipo(), tpcDesconhecido);
  EXPECT_FALSE(ssl.CertificadoLido());

  EXPECT_EQ(Mensagem([&] { ssl.SelecionarCertificado(); }),
            "\"SelecionarCertificado\" não suportado em: TDFeWinCrypt");
  int vistos = 0;
  // A callback that returns no serial number means nothing was chosen: the list was shown, yet no
  // certificate is loaded and the serial number stays empty.
  ssl.SetOnSelecionarCertificado([&](const TListaCertificados& lista) {
    vistos = lista.Count();
    return std::string();
  });
  EXPECT_EQ(ssl.SelecionarCertificado(), "");
  EXPECT_EQ(vistos, 2);
  EXPECT_FALSE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.NumeroSerie(), "");

  ssl.SetOnSelecionarCertificado([](const TListaCertificados& lista) {
    for (const auto& d : lista)
      if (d->RazaoSocial() == "OUTRA EMPRESA SA") return d->NumeroSerie();
    return std::string();
  });
  // The serial number returned by the callback is also loaded, so the getters below need no
  // further call.
  EXPECT_EQ(ssl.SelecionarCertificado(), "0B0B0B0B");
  EXPECT_TRUE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.NumeroSerie(), "0B0B0B0B");
  EXPECT_EQ(ssl.CertCNPJ(), "06157250000116");
}

TEST_F(StoreTest, PfxBytesOfAStoreCertificateOpenWithTheFacadesPassword) {
  Importar(Certificado("empresa.pfx"), "senha123");
  ssl.SetNumeroSerie("0A1B2C3D");
  // This differs from the import password, so the export must be encrypted again under the
  // facade's.
  ssl.SetSenha("para-o-http");
  std::string pfx = ssl.SSLCryptClass().GetCertPFXData();
  GravarArquivo(pasta + "/export.pfx", pfx);
  std::string saida;
  // A pipeline's status is that of its last command, so a PFX that does not open shows as x509
  // having nothing to read.
  EXPECT_EQ(Executar("openssl pkcs12 -in '" + pasta + "/export.pfx' -passin pass:para-o-http -nodes -nokeys "
                     "| openssl x509 -noout -serial",
                     &saida),
            0);
  EXPECT_NE(saida.find("serial=0A1B2C3D"), std::string::npos) << saida;
  // The bytes of a PFX given directly are handed on as they are.
  ssl.SetDadosPFX(ReadFile(Certificado("empresa.pfx")));
  ssl.SetSenha("senha123");
  // The serial number set earlier was not cleared by the test, so bytes given directly win over
  // the store.
  EXPECT_EQ(ssl.SSLCryptClass().GetCertPFXData(), ReadFile(Certificado("empresa.pfx")));
}

TEST_F(StoreTest, AnotherInstallationsKeyCannotOpenTheStoredPassword) {
  Importar(Certificado("empresa.pfx"), "senha123");
  // Changed after the import, so the stored password was encrypted under the first key and is read
  // under another.
  DefinirArquivoChaveSegredos(pasta + "/outra.key");
  ssl.SetNumeroSerie("0A1B2C3D");
  std::string m = Mensagem([&] { ssl.CarregarCertificado(); });
  EXPECT_TRUE(StartsStr("A senha guardada do Certificado Série: \"0A1B2C3D\" não pôde ser aberta.", m)) << m;
  // A second attempt fails as well: the first failure leaves no half-loaded certificate to be
  // reused.
  EXPECT_THROW(ssl.CarregarCertificado(), EZUReDFeException);
}

TEST(CertStoreTest, DefaultFolderFollowsXdgDataHome) {
  const char* antes = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. The null check is kept
  // apart so that an unset variable is unset again, not left empty.
  std::string salvo = antes ? antes : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-teste", 1);
  EXPECT_EQ(TDFeCertStore::PastaPadrao(), "/tmp/xdg-teste/Tarvo/certificados");
  if (antes)
    ::setenv("XDG_DATA_HOME", salvo.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

TEST(CertStoreTest, RemoveDropsEveryFileOfTheSerial) {
  std::string pasta = MakeTempDir("tarvo-ssl-");
  TDFeCertStore s(pasta + "/store", pasta + "/k.key");
  s.Importar(ReadFile(Certificado("empresa.pfx")), "senha123");
  s.Importar(ReadFile(Certificado("outra.pfx")), "senha123");
  EXPECT_TRUE(s.Contem("0a1b2c3d"));
  EXPECT_TRUE(s.Remover("0A1B2C3D"));
  // Removing what is already gone returns false and raises nothing.
  EXPECT_FALSE(s.Remover("0A1B2C3D"));
  EXPECT_FALSE(s.Contem("0A1B2C3D"));
  EXPECT_TRUE(s.Contem("0B0B0B0B"));
  TListaCertificados l;
  s.Listar(l);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.GetObject(0)->NumeroSerie(), "0B0B0B0B");
  std::string dados, senha;
  EXPECT_FALSE(s.Localizar("0A1B2C3D", dados, senha));
  EXPECT_TRUE(s.Localizar("0b0b0b0b", dados, senha));
  // The lookup hands back the password in clear, decrypted with the key file given to the
  // constructor.
  EXPECT_EQ(senha, "senha123");
  // The three files of the remaining certificate.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta + "/store"), fs::directory_iterator()), 3);
  fs::remove_all(pasta);
}

TEST(DFeWinCryptTest, NoSmartCardHoldsACertificate) {
  TDFeCertContext ctx;
  PFXDataToCertContextWinApi(ReadFile(Certificado("empresa.pfx")), "senha123", ctx);
  EXPECT_FALSE(GetCertIsHardware(ctx));
  // The last argument decides whether a file certificate is an error: false ignores the PIN
  // silently, true raises.
  EXPECT_NO_THROW(SetCertificatePIN(ctx, "1234", false));
  EXPECT_EQ(Mensagem([&] { SetCertificatePIN(ctx, "1234", true); }),
            "Nenhum Certificado A3 (cartão ou token) encontrado: o certificado carregado é de arquivo");
  // A context never filled holds no private key, so exporting it raises instead of returning an
  // empty PFX.
  TDFeCertContext publico;
  EXPECT_THROW(ExportCertStoreToPFXData(publico, "x"), EZUReDFeExceptionNoPrivateKey);
  EXPECT_FALSE(ExportCertStoreToPFXData(ctx, "x").empty());
}

}  // namespace
