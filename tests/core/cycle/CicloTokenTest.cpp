// The cycle signing with a key on a token (a softhsm2 token of the test's own, holding the
// company's key and certificate) and presenting it to the stand-in authority. The token taken
// out between two notes of a pass ends the cycle with its message: the note signed before it is
// stored whole, the next one stays in the entry folder, nothing of it recorded and nothing filed
// as an error. While the token is away the cycle says the certificate is not found; once it is
// back the next cycle takes the note up, without a restart, and every note is authorised once.
#include "core/support/CicloTeste.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "support/TokenTeste.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

class CicloTokenTest : public ciclo_teste::CicloTesteBase {
protected:
  void SetUp() override {
    CicloTesteBase::SetUp();
    const auto& certs = teste::TTestCertificates::Get();
    token.Importar(certs.IcpKey(), certs.IcpCert());
    TDFeSSL a1;
    a1.SetSSLCryptLib(cryOpenSSL);
    a1.SetArquivoPFX(certs.IcpPfx());
    a1.SetSenha(certs.PfxPassword);
    a1.CarregarCertificado();
    serie = a1.DadosCertificado().NumeroSerie();

    // The company's certificate by its serial number, in no store folder: on the token.
    nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
    TCertificadosConf& cert = c.Configuracoes().Certificados();
    c.Configuracoes().Geral().SetSSLCryptLib(cryWinCrypt);
    if (c.SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
      c.SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c.SSL()));
    c.SSL().SetPastaCertificados(pasta.Path("certificados"));
    cert.SetArquivoPFX("");
    cert.SetModuloPKCS11(teste::TTokenTeste::Modulo);
    cert.SetNumeroSerie(serie);
    cert.SetSenha(token.PIN());
  }
  void TearDown() override {
    dmNfe->RAVuZEv().SSL().SetAntesDeAssinar(nullptr);
    dmNfe->RAVuZEv().SSL().DescarregarCertificado();
    CicloTesteBase::TearDown();
  }
  bool NaEntrada(int numero) const {
    return fs::exists(Emitente.HomologacaoEntrada + "nota" + std::to_string(numero) + ".xml");
  }

  teste::TTokenTeste token;
  std::string serie;
};

TEST_F(CicloTokenTest, ATokenTakenOutBetweenTwoNotesEndsTheCycleAndTheNoteWaitsForIt) {
  Largar(1);
  Largar(2);
  int assinaturas = 0;
  dmNfe->RAVuZEv().SSL().SetAntesDeAssinar(
      [&](std::string&, const std::string& documento, const std::string&, const std::string&, const std::string&,
          const std::string&) {
        if (documento == "NFe" && ++assinaturas == 2) token.Remover();
      });
  ciclo = std::make_unique<TCicloEnvio>();
  ciclo->Executar();
  EXPECT_NE(ciclo->UltimoErro().find("O token \"" + token.Rotulo() + "\""), std::string::npos) << ciclo->UltimoErro();
  EXPECT_NE(ciclo->UltimoErro().find("foi retirado ou deixou de responder"), std::string::npos) << ciclo->UltimoErro();
  auto guardadas = Guardadas();
  EXPECT_EQ(guardadas.count(1), 1u);
  EXPECT_EQ(guardadas.count(2), 0u);
  EXPECT_FALSE(NaEntrada(1));
  EXPECT_TRUE(NaEntrada(2));
  EXPECT_FALSE(fs::exists(Emitente.HomologacaoEntrada + "ERROS"));

  // Still away: the certificate is not found, and the note still waits.
  ciclo->Executar();
  EXPECT_EQ(ciclo->UltimoErro(), "Certificado Série: \"" + serie + "\", não encontrado!");
  EXPECT_TRUE(NaEntrada(2));
  EXPECT_EQ(Guardadas().count(2), 0u);

  // Back (made again: a new serial number of its own), found by the next cycle.
  token.Criar();
  token.Importar(teste::TTestCertificates::Get().IcpKey(), teste::TTestCertificates::Get().IcpCert());
  ciclo->Executar();
  EXPECT_EQ(ciclo->UltimoErro(), "");
  ConferirTodasAutorizadas({1, 2});
  // The batch went over TLS with the token's key.
  ASSERT_GT(autoridade.Servidor().RequestCount(), 0u);
  EXPECT_EQ(UpperCase(autoridade.Servidor().Request(autoridade.Servidor().RequestCount() - 1).ClientCertSerial),
            UpperCase(serie));
}

}  // namespace
}  // namespace tarvo
