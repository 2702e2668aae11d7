#include <gtest/gtest.h>

#include <cmath>

#include "SSLTestSupport.h"
#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/DFeOpenSSL.h"
#include "dfe/ssl/DFeSSL.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

std::string ImpressaoDigitalOpenSSL(const std::string& crt) {
  std::string out;
  Executar("openssl x509 -in '" + crt + "' -noout -fingerprint -sha1", &out);
  std::string h = out.substr(out.find('=') + 1);
  return StringReplace(Trim(h), ":", "");
}

}  // namespace

// Both certificate back-ends open the same files; only their texts differ.
class CertificadoPFXTest : public ::testing::TestWithParam<TSSLCryptLib> {
protected:
  void SetUp() override { ssl.SetSSLCryptLib(GetParam()); }
  TDFeSSL ssl;
};

TEST_P(CertificadoPFXTest, SharedFixturesOpenIncludingTheLegacyCipherFile) {
  static const struct {
    const char* arquivo;
    const char* senha;
    const char* serie;
    const char* cnpj;
    const char* razao;
    int anoVenc;
  } cases[] = {
      {"cnpj-06157250000116.pfx", "minhasenha", "1082E117E4D7811FCA45E4EDA0D757DD498C3F85",
       "06157250000116", "06.157.250/0001-16", 2034},
      {"cpf-90483926086.pfx", "minhasenha", "1E08CBB1DB8CF169478AF794911A0A8A967593E7",
       "90483926086", "904.839.260-86", 2034},
      {"expired.pfx", "associacao", "313838", "99999090910270", "NFe - Associacao NF-e", 2010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arquivo);
    ssl.SetArquivoPFX(Fixture(c.arquivo));
    ssl.SetSenha(c.senha);
    ASSERT_NO_THROW(ssl.CarregarCertificado());
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertNumeroSerie(), c.serie);
    EXPECT_EQ(ssl.CertCNPJ(), c.cnpj);
    EXPECT_EQ(ssl.CertRazaoSocial(), c.razao);
    EXPECT_EQ(YearOf(ssl.CertDataVenc()), c.anoVenc);
    EXPECT_EQ(ssl.CertTipo(), tpcA1);
    EXPECT_EQ(ssl.DadosCertificado().ThumbPrint().size(), 40u);
    // A file load leaves the facade holding the bytes only.
    EXPECT_EQ(ssl.ArquivoPFX(), "");
    EXPECT_EQ(ssl.DadosPFX(), ReadFile(Fixture(c.arquivo)));
  }
  // The expired certificate is described, not refused: the call template refuses to send.
  EXPECT_LT(ssl.CertDataVenc(), Now());
}

TEST_P(CertificadoPFXTest, DescriptionOfAnIcpStyleCertificate) {
  ssl.SetDadosPFX(ReadFile(Certificado("empresa.pfx")));
  ssl.SetSenha("senha123");
  ssl.CarregarCertificado();
  const TDadosCertificado& d = ssl.DadosCertificado();
  EXPECT_EQ(d.NumeroSerie(), "0A1B2C3D");
  EXPECT_EQ(d.ThumbPrint(), ImpressaoDigitalOpenSSL(Certificado("empresa.crt")));
  EXPECT_EQ(d.SubjectName(), "C=BR, O=ICP-Brasil, OU=Teste, CN=EMPRESA TESTE LTDA");
  EXPECT_EQ(d.RazaoSocial(), "EMPRESA TESTE LTDA");
  // No ":" in the CN: the CNPJ other-name of the subject alternative name, not the 2.16.76.1.3.4
  // person data that comes first.
  EXPECT_EQ(d.CNPJ(), "11222333000181");
  EXPECT_EQ(d.IssuerName(), "C=BR, O=ICP-Brasil, OU=Teste, CN=AC TESTE TARVO RFB v5");
  EXPECT_EQ(d.Certificadora(), "AC TESTE TARVO");
  // The validity as openssl reads it, in seconds since the epoch: the test certificates are kept
  // for a day, so their dates are the day they were made, not the run's.
  auto segundos = [](const std::string& campo) {
    std::string s;
    Executar("date -u -d \"$(openssl x509 -in '" + Certificado("empresa.crt") + "' -noout -" + campo +
                 " | cut -d= -f2)\" +%s",
             &s);
    return std::stoll(Trim(s));
  };
  EXPECT_LT(std::fabs(d.DataInicioValidade() - UnixToDateTimeLocal(segundos("startdate"))), 1.0 / 86400);
  EXPECT_LT(std::fabs(d.DataVenc() - UnixToDateTimeLocal(segundos("enddate"))), 1.0 / 86400);
  EXPECT_NEAR(d.DataVenc() - d.DataInicioValidade(), 365, 1.0 / 24);
  std::string der = ReadFile(Certificado("empresa.crt"));
  std::string pem;
  Executar("openssl x509 -in '" + Certificado("empresa.crt") + "' -outform DER | base64 -w0", &pem);
  EXPECT_EQ(d.DERBase64(), Trim(pem));

  static const struct { const char* pfx; const char* serie; const char* cnpj; } outros[] = {
      {"pessoa.pfx", "7F000001", "52998224725"},      // CPF after the birth date of 2.16.76.1.3.1
      {"comcnpj.pfx", "C0FFEE", "11222333000181"},    // the CN's CNPJ wins over the extensions
      {"legado.pfx", "7F000001", "52998224725"},      // RC2 and 3DES
  };
  for (const auto& o : outros) {
    SCOPED_TRACE(o.pfx);
    ssl.SetDadosPFX(ReadFile(Certificado(o.pfx)));
    ssl.SetSenha(std::string(o.pfx) == "pessoa.pfx" ? "s3nh@ pessoa" : "senha123");
    ssl.CarregarCertificado();
    EXPECT_EQ(ssl.CertNumeroSerie(), o.serie);
    EXPECT_EQ(ssl.CertCNPJ(), o.cnpj);
  }
}

TEST_P(CertificadoPFXTest, BadFilesGiveTheirMessageAndLeaveNothingLoaded) {
  const bool openssl = GetParam() == cryOpenSSL;
  const std::string senhaErrada = openssl
      ? "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n"
      : "Senha do certificado incorreta";
  const std::string invalido = openssl
      ? "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n"
      : "O arquivo do certificado não é um PKCS#12 válido";
  static const struct { const char* arquivo; const char* senha; bool senhaErrada; } cases[] = {
      {"empresa.pfx", "senha-errada-XYZ", true},
      {"truncado.pfx", "senha123", false},
      {"texto.pfx", "senha123", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arquivo);
    ssl.SetDadosPFX(ReadFile(Certificado(c.arquivo)));
    ssl.SetSenha(c.senha);
    std::string msg = Mensagem([&] { ssl.CarregarCertificado(); });
    EXPECT_TRUE(StartsStr(c.senhaErrada ? senhaErrada : invalido, msg)) << msg;
    if (openssl) {
      EXPECT_GT(msg.size(), senhaErrada.size()) << "OpenSSL's error text is missing";
    }
    EXPECT_EQ(msg.find(c.senha), std::string::npos);
    EXPECT_FALSE(ssl.CertificadoLido());
  }

  ssl.SetArquivoPFX("/nao/existe/certificado.pfx");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "Arquivo: /nao/existe/certificado.pfx não encontrado");

  // A file with the certificate alone.
  ssl.SetDadosPFX(ReadFile(Certificado("semchave.pfx")));
  ssl.SetSenha("senha123");
  EXPECT_THROW(ssl.CarregarCertificado(), EZUReDFeExceptionNoPrivateKey);
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            openssl ? "Erro ao ler informações do Certificado.\r\nO arquivo não contém a Chave "
                      "Privada do Certificado"
                    : "O arquivo do certificado não contém a chave privada.");
  EXPECT_FALSE(ssl.CertificadoLido());
}

TEST_P(CertificadoPFXTest, PublicCertificateFromBase64Der) {
  std::string b64 = EncodeBase64(ReadFile(Certificado("empresa.crt")));
  std::string der;
  Executar("openssl x509 -in '" + Certificado("empresa.crt") + "' -outform DER | base64 -w0", &der);
  EXPECT_FALSE(ssl.CarregarCertificadoPublico(""));
  EXPECT_FALSE(ssl.CarregarCertificadoPublico("isto não é base64"));
  EXPECT_FALSE(ssl.CarregarCertificadoPublico(b64));  // PEM text, not DER
  ASSERT_TRUE(ssl.CarregarCertificadoPublico(Trim(der)));
  EXPECT_FALSE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.DadosCertificado().NumeroSerie(), "0A1B2C3D");
  EXPECT_EQ(ssl.DadosCertificado().CNPJ(), "11222333000181");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, CertificadoPFXTest, ::testing::Values(cryOpenSSL, cryWinCrypt),
                         [](const auto& i) { return NomeEnumerado(i.param); });

TEST(DFeOpenSSLTest, VersionAndStorelessRefusals) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  auto& b = dynamic_cast<TDFeOpenSSL&>(ssl.SSLCryptClass());
  EXPECT_TRUE(StartsStr("OpenSSL 3", b.Versao()));
  EXPECT_FALSE(b.OpenSSLOldVersion());
  ssl.SetNumeroSerie("0A1B2C3D");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL");
  EXPECT_EQ(Mensagem([&] { ssl.LerCertificadosStore(); }),
            "\"LerCertificadosStore\" não suportado em: TDFeOpenSSL");
  EXPECT_EQ(Mensagem([&] { ssl.SelecionarCertificado(); }),
            "\"SelecionarCertificado\" não suportado em: TDFeOpenSSL");
  // Digests by their library names: "sha" (SHA-0) and MD2 are gone from OpenSSL 3.
  EXPECT_TRUE(StartsStr("Erro ao carregar Digest: sha\r\n", Mensagem([&] { ssl.CalcHash("abc", dgstSHA); })));
  EXPECT_TRUE(StartsStr("Erro ao carregar Digest: md2\r\n", Mensagem([&] { ssl.CalcHash("abc", dgstMD2); })));
  EXPECT_EQ(ssl.CalcHash("abc", dgstRMD160), "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC");
}

// The same file opened again with its password is the certificate opened before, its objects
// shared (the last file opened is kept decoded, so that every component that signs with it does
// not decrypt it again): a wrong password for those same bytes still fails as ever, another
// file opens as its own, and each loaded copy signs on after another copy is unloaded.
TEST(DFeOpenSSLTest, AFileOpenedAgainIsTheSameCertificateAndAWrongPasswordStillFails) {
  const std::string empresa = ReadFile(Certificado("empresa.pfx"));
  TDFeSSL primeiro, segundo, outro;
  for (TDFeSSL* s : {&primeiro, &segundo, &outro}) s->SetSSLCryptLib(cryOpenSSL);
  primeiro.SetDadosPFX(empresa);
  primeiro.SetSenha("senha123");
  ASSERT_NO_THROW(primeiro.CarregarCertificado());

  segundo.SetDadosPFX(empresa);
  segundo.SetSenha("senha-errada-XYZ");
  EXPECT_TRUE(StartsStr("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n",
                        Mensagem([&] { segundo.CarregarCertificado(); })));
  EXPECT_FALSE(segundo.CertificadoLido());
  segundo.SetSenha("senha123");
  ASSERT_NO_THROW(segundo.CarregarCertificado());
  EXPECT_EQ(segundo.CertNumeroSerie(), primeiro.CertNumeroSerie());
  EXPECT_EQ(segundo.DadosCertificado().ThumbPrint(), ImpressaoDigitalOpenSSL(Certificado("empresa.crt")));

  outro.SetDadosPFX(ReadFile(Fixture("cnpj-06157250000116.pfx")));
  outro.SetSenha("minhasenha");
  ASSERT_NO_THROW(outro.CarregarCertificado());
  EXPECT_EQ(outro.CertNumeroSerie(), "1082E117E4D7811FCA45E4EDA0D757DD498C3F85");

  const std::string dados = "<infNFe Id=\"NFe1\">conteúdo assinado</infNFe>";
  const std::string assinatura = primeiro.CalcHash(dados, dgstSHA256, outBinary, true);
  primeiro.DescarregarCertificado();
  EXPECT_EQ(segundo.CalcHash(dados, dgstSHA256, outBinary, true), assinatura);
  EXPECT_TRUE(segundo.ValidarHash(dados, dgstSHA256, assinatura, true));
  // The other certificate's key signs otherwise.
  EXPECT_NE(outro.CalcHash(dados, dgstSHA256, outBinary, true), assinatura);
}
