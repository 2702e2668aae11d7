#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "SSLTestSupport.h"
#include "XmlSignTestSupport.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeWinCrypt.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/ssl/DispositivoPKCS11.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "dfe/transport/HttpCurl.h"
#include "support/StandInServer.h"
#include "support/TokenTeste.h"

using namespace tarvo;
using namespace tarvo::teste;
namespace fs = std::filesystem;

namespace {

using TMotivo = EZUReDFeExceptionDispositivo::TMotivo;

// The test company's key and certificate on a software token of the test's own, its authority
// beside them, and a facade that finds the certificate there by its serial number (the store
// folder is empty), as the document components set theirs up.
class TokenTest : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = MakeTempDir("tarvo-token-");
    token.Importar(Certificado("empresa.key"), Certificado("empresa.crt"), "01");
    token.ImportarCertificado(Certificado("ca.crt"), "0a");
    Configurar(ssl);
  }
  void TearDown() override {
    DefinirPedidoPIN(nullptr);
    fs::remove_all(pasta);
  }

  void Configurar(TDFeSSL& s, const std::string& modulo = TTokenTeste::Modulo) {
    s.SetSSLCryptLib(cryWinCrypt);
    AtivarSSLXmlSignLib(s, xsLibXml2);
    s.SetPastaCertificados(pasta + "/certificados");
    s.SetModuloPKCS11(modulo);
    s.SetNumeroSerie("0A1B2C3D");
  }

  // The PIN dialog, answering the PINs given in turn (nothing once they are used up), counting
  // how often it was asked and keeping what it was told.
  void Dialogo(std::vector<std::optional<std::string>> respostas) {
    DefinirPedidoPIN([this, respostas = std::move(respostas)](const TPedidoPIN& p) -> std::optional<std::string> {
      ultimoPedido = p;
      const std::size_t i = pedidos++;
      return i < respostas.size() ? respostas[i] : std::nullopt;
    });
  }

  static std::optional<TMotivo> Motivo(const std::function<void()>& f, std::string* mensagem = nullptr) {
    try {
      f();
    } catch (const EZUReDFeExceptionDispositivo& e) {
      if (mensagem) *mensagem = e.what();
      return e.Motivo();
    }
    return std::nullopt;
  }

  bool XmlsecVerifica(const std::string& xml, const std::string& elemento, std::string* saida) {
    const std::string arq = pasta + "/verificar.xml";
    GravarArquivo(arq, xml);
    return Executar("xmlsec1 --verify --trusted-pem '" + Certificado("ca.crt") + "' --id-attr:Id " + elemento + " '" +
                        arq + "'",
                    saida) == 0;
  }

  std::string pasta;
  TTokenTeste token;
  TDFeSSL ssl;
  int pedidos = 0;
  TPedidoPIN ultimoPedido;
};

// The A1 file of the same key.
void ConfigurarA1(TDFeSSL& s) {
  s.SetSSLCryptLib(cryOpenSSL);
  AtivarSSLXmlSignLib(s, xsLibXml2);
  s.SetArquivoPFX(Certificado("empresa.pfx"));
  s.SetSenha("senha123");
}

TEST_F(TokenTest, EveryKindOfSignatureByTheTokenEqualsTheA1FilesAndTheNoteVerifies) {
  TDFeSSL a1;
  ConfigurarA1(a1);
  struct TOrigem {
    const char* Nome;
    std::string Modulo;
  };
  // The module given by its path, and the one p11-kit lists (softhsm2 registers itself).
  const TOrigem origens[] = {{"módulo configurado", TTokenTeste::Modulo}, {"módulos do p11-kit", ""}};
  for (const auto& o : origens) {
    SCOPED_TRACE(o.Nome);
    TDFeSSL s;
    Configurar(s, o.Modulo);
    s.SetSenha(token.PIN());  // the settings' PIN

    // A note, an event, and the signed string of an RPS as the municipal providers sign it.
    for (TSSLDgst dgst : {dgstSHA1, dgstSHA256}) {
      s.SetSSLDgst(dgst);
      a1.SetSSLDgst(dgst);
      const std::string nota = s.Assinar(NFeDezItens(), "NFe", "infNFe");
      std::string saida;
      EXPECT_TRUE(XmlsecVerifica(nota, "infNFe", &saida)) << saida;
      EXPECT_EQ(ConteudoDe(nota, "SignatureValue"), ConteudoDe(a1.Assinar(NFeDezItens(), "NFe", "infNFe"), "SignatureValue"));
      const std::string evento = s.Assinar(EventoCancelamento(), "evento", "infEvento");
      EXPECT_TRUE(XmlsecVerifica(evento, "infEvento", &saida)) << saida;
      EXPECT_EQ(ConteudoDe(evento, "SignatureValue"),
                ConteudoDe(a1.Assinar(EventoCancelamento(), "evento", "infEvento"), "SignatureValue"));
    }
    const std::string rps = "00000000000000001234NF   000000012342024010";
    EXPECT_EQ(s.CalcHash(rps, dgstSHA1, outBase64, true), a1.CalcHash(rps, dgstSHA1, outBase64, true));

    EXPECT_EQ(s.CertTipo(), tpcA3);
    EXPECT_EQ(s.DadosCertificado().Dispositivo(), token.Rotulo());
    EXPECT_EQ(s.CertCNPJ(), a1.CertCNPJ());
    // Nothing of the key can be had from the back-end.
    EXPECT_TRUE(GetCertIsHardware(*s.CertContextWinApi()));
    EXPECT_EQ(s.CertContextWinApi()->ChavePrivadaPEM(), "");
    EXPECT_THROW(s.SSLCryptClass().GetCertPFXData(), EZUReDFeExceptionNoPrivateKey);
    EXPECT_THROW(ExportCertStoreToPFXData(*s.CertContextWinApi(), "x"), EZUReDFeExceptionNoPrivateKey);
    EXPECT_EQ(s.CertContextWinApi()->Cadeia().size(), 1u);  // the authority on the token
  }
}

TEST_F(TokenTest, TheStoreListsTheTokensCertificatesAfterTheFiles) {
  ssl.ImportarCertificadoArquivo(Certificado("outra.pfx"), "senha123");
  ssl.LerCertificadosStore();
  ASSERT_EQ(ssl.ListaCertificados().Count(), 2);  // the authority on the token is not offered
  const TDadosCertificado& arquivo = *ssl.ListaCertificados().GetObject(0);
  const TDadosCertificado& doToken = *ssl.ListaCertificados().GetObject(1);
  EXPECT_EQ(arquivo.NumeroSerie(), "0B0B0B0B");
  EXPECT_EQ(arquivo.Dispositivo(), "");
  EXPECT_EQ(doToken.NumeroSerie(), "0A1B2C3D");
  EXPECT_EQ(doToken.Tipo(), tpcA3);
  EXPECT_EQ(doToken.Dispositivo(), token.Rotulo());
  EXPECT_EQ(doToken.RazaoSocial(), "EMPRESA TESTE LTDA");
  EXPECT_EQ(doToken.Certificadora(), "AC TESTE TARVO");
  EXPECT_GT(doToken.DataVenc(), 0);
  EXPECT_FALSE(ssl.CertificadoLido());  // listing logs into nothing

  // The token setting picks a token by label or serial number; another leaves only the files.
  const std::vector<TCertificadoPKCS11> certificados = ListarCertificadosPKCS11({TTokenTeste::Modulo, ""});
  ASSERT_EQ(certificados.size(), 1u);
  for (const std::string& t : {token.Rotulo(), certificados[0].SerieToken, std::string("outro token")}) {
    SCOPED_TRACE(t);
    ssl.SetTokenPKCS11(t);
    ssl.LerCertificadosStore();
    EXPECT_EQ(ssl.ListaCertificados().Count(), t == "outro token" ? 1 : 2);
  }
  // With the smart-card location only the tokens are looked at.
  ssl.SetTokenPKCS11("");
  ssl.SetStoreLocation(slSmartCard);
  ssl.LerCertificadosStore();
  ASSERT_EQ(ssl.ListaCertificados().Count(), 1);
  EXPECT_EQ(ssl.ListaCertificados().GetObject(0)->NumeroSerie(), "0A1B2C3D");
}

TEST_F(TokenTest, TheDialogAsksThePinOnceARunAndNoPinIsAFailureOfTheDevice) {
  std::string m;
  EXPECT_EQ(Motivo([&] { ssl.CarregarCertificado(); }, &m), TMotivo::mdSemPIN);
  EXPECT_NE(m.find("\"[Certificado] Senha\""), std::string::npos) << m;

  Dialogo({std::nullopt});  // the user gives up
  EXPECT_EQ(Motivo([&] { ssl.CarregarCertificado(); }, &m), TMotivo::mdSemPIN);
  const std::string serie = ListarCertificadosPKCS11({TTokenTeste::Modulo, ""})[0].SerieToken;
  EXPECT_EQ(m, "O PIN do token \"" + token.Rotulo() + "\" (série " + serie + ") não foi informado.");

  pedidos = 0;
  Dialogo({token.PIN()});
  EXPECT_NO_THROW(ssl.CarregarCertificado());
  EXPECT_EQ(pedidos, 1);
  EXPECT_EQ(ultimoPedido.Token, token.Rotulo());
  EXPECT_EQ(ultimoPedido.Titular, "EMPRESA TESTE LTDA");
  // Kept in memory for the run: another component, or the same one after unloading, asks no more.
  TDFeSSL outro;
  Configurar(outro);
  EXPECT_FALSE(outro.Assinar(NFeDezItens(), "NFe", "infNFe").empty());
  ssl.DescarregarCertificado();
  EXPECT_NO_THROW(ssl.CarregarCertificado());
  EXPECT_EQ(pedidos, 1);
}

TEST_F(TokenTest, AWrongPinIsSaidOnceWithTheTriesLeftAndNeverPresentedAgain) {
  ssl.SetSenha("0000");
  std::string m;
  EXPECT_EQ(Motivo([&] { ssl.CarregarCertificado(); }, &m), TMotivo::mdPINRecusado);
  EXPECT_TRUE(StartsStr("O cartão não pode ser acessado porque o PIN errado foi apresentado. Token \"" +
                            token.Rotulo() + "\"",
                        m))
      << m;
  // softhsm2 raises the count-low flag after a wrong PIN, as cards do.
  EXPECT_NE(m.find("Tentativas que restam: poucas, avisa o token."), std::string::npos) << m;
  EXPECT_EQ(ssl.Senha(), "");  // the settings' PIN is not presented again
  EXPECT_FALSE(ssl.CertificadoLido());

  // The same PIN, from the settings again or typed, is refused here without reaching the token.
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    if (vez == 0)
      ssl.SetSenha("0000");
    else
      Dialogo({std::string("0000")});
    EXPECT_EQ(Motivo([&] { ssl.CarregarCertificado(); }, &m), TMotivo::mdPINRecusado);
    EXPECT_TRUE(StartsStr("O PIN oferecido já foi recusado pelo token", m)) << m;
  }
  // The dialog is told the tries left, and the right PIN opens the key.
  pedidos = 0;
  Dialogo({token.PIN()});
  EXPECT_NO_THROW(ssl.CarregarCertificado());
  EXPECT_EQ(ultimoPedido.Tentativas, TTentativasPIN::tpPoucas);
  EXPECT_EQ(pedidos, 1);
}

TEST_F(TokenTest, ABlockedPinIsNotPresentedAndTheLastTryIsTold) {
  token.MarcarUltimaTentativa();
  Dialogo({token.PIN()});
  EXPECT_NO_THROW(ssl.CarregarCertificado());
  EXPECT_EQ(ultimoPedido.Tentativas, TTentativasPIN::tpUltima);
  ssl.DescarregarCertificado();

  // softhsm2 would take the right PIN: the refusal is the program's, which offers none.
  token.MarcarPINBloqueado();
  ssl.SetSenha(token.PIN());
  pedidos = 0;
  std::string m;
  EXPECT_EQ(Motivo([&] { ssl.CarregarCertificado(); }, &m), TMotivo::mdPINBloqueado);
  EXPECT_TRUE(StartsStr("O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi "
                        "atingido: o PIN do token \"" + token.Rotulo() + "\"",
                        m))
      << m;
  EXPECT_NE(m.find("não foi apresentado"), std::string::npos) << m;
  EXPECT_EQ(pedidos, 0);
  EXPECT_EQ(ssl.Senha(), token.PIN());  // not refused: kept for when the card is unblocked
}

TEST_F(TokenTest, ATokenRemovedBetweenTwoNotesStopsTheSecondAndIsFoundAgainWhenBack) {
  ssl.SetSenha(token.PIN());
  EXPECT_FALSE(ssl.Assinar(NFeDezItens(), "NFe", "infNFe").empty());
  token.Remover();
  std::string m;
  EXPECT_EQ(Motivo([&] { ssl.Assinar(EventoCancelamento(), "evento", "infEvento"); }, &m), TMotivo::mdRetirado);
  EXPECT_TRUE(StartsStr("O token \"" + token.Rotulo() + "\"", m)) << m;
  EXPECT_NE(m.find("foi retirado ou deixou de responder"), std::string::npos) << m;
  EXPECT_FALSE(ssl.CertificadoLido());
  // Still away: the certificate is not found, which is no fault of a document either.
  EXPECT_EQ(Motivo([&] { ssl.CarregarCertificado(); }, &m), TMotivo::mdAusente);
  EXPECT_EQ(m, "Certificado Série: \"0A1B2C3D\", não encontrado!");

  // Back (a token made again, with a serial number of its own): found without a restart.
  token.Criar();
  token.Importar(Certificado("empresa.key"), Certificado("empresa.crt"), "01");
  const std::string evento = ssl.Assinar(EventoCancelamento(), "evento", "infEvento");
  std::string saida;
  EXPECT_TRUE(XmlsecVerifica(evento, "infEvento", &saida)) << saida;
}

TEST_F(TokenTest, TlsClientAuthenticationByTheTokenInEveryHttpBackend) {
  TStandInServer servidor({TScriptedAnswer::Soap("<ok/>")});
  ssl.SetSenha(token.PIN());
  ssl.SetArquivoCA(TTestCertificates::Get().CA());
  ssl.SetTimeOut(30000);
  for (TSSLHttpLib lib : {httpWinHttp, httpIndy, httpOpenSSL}) {
    SCOPED_TRACE(NomeEnumerado(lib));
    UsarSSLHttpLib(ssl, lib);
    servidor.ClearRequests();
    EXPECT_NE(ssl.Enviar("<Envelope/>", servidor.URL("/ws/nfestatusservico4.asmx"), "acao").find("<ok/>"),
              std::string::npos)
        << servidor.TlsErrors();
    ASSERT_EQ(servidor.RequestCount(), 1u);
    EXPECT_NE(servidor.Request(0).ClientCertSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
    EXPECT_EQ(UpperCase(servidor.Request(0).ClientCertSerial), "0A1B2C3D");
  }
  // What the TLS layer is handed holds the key object of the token, no key text.
  auto cliente = CertificadoClienteHttp(ssl);
  ASSERT_TRUE(cliente);
  EXPECT_TRUE(cliente->Chave.empty());
  EXPECT_TRUE(cliente->Objetos && cliente->Objetos->ChaveNoDispositivo());
  cliente.reset();

  // The token taken out: the handshake fails for the device, and says so.
  token.Remover();
  for (TSSLHttpLib lib : {httpWinHttp, httpOpenSSL}) {
    SCOPED_TRACE(NomeEnumerado(lib));
    UsarSSLHttpLib(ssl, lib);
    std::string m;
    EXPECT_EQ(Motivo([&] { ssl.Enviar("<Envelope/>", servidor.URL("/ws/nfestatusservico4.asmx"), "acao"); }, &m),
              lib == httpWinHttp ? TMotivo::mdRetirado : TMotivo::mdAusente)
        << m;
  }
}

TEST(ModuloPKCS11Test, OnlyAModuleFileThatOthersCannotChangeIsLoaded) {
  TTempFolder pasta;
  const std::string gravavel = pasta.Write("modulo.so", "x");
  fs::permissions(gravavel, fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
  struct TCaso {
    std::string Modulo;
    const char* Texto;
  };
  const TCaso casos[] = {
      {"libsofthsm2.so", "não é um caminho absoluto."},
      {pasta.Path("nenhum.so"), "não encontrado."},
      {gravavel, "pode ser alterado por outros usuários"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Modulo);
    std::string m = Mensagem([&] { ListarCertificadosPKCS11({c.Modulo, ""}); });
    EXPECT_TRUE(StartsStr("Módulo PKCS#11 \"" + c.Modulo + "\" " + c.Texto, m)) << m;
  }
}

}  // namespace
