#include <gtest/gtest.h>

#include <openssl/hmac.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <sstream>
#include <thread>

#include "SSLTestSupport.h"
#include "dfe/base/Base64.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/DFeSSL.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

std::string Hex(const std::string& s) {
  static const char* h = "0123456789abcdef";
  std::string o;
  for (unsigned char c : s) {
    o.push_back(h[c >> 4]);
    o.push_back(h[c & 15]);
  }
  return o;
}

std::string DeHex(const std::string& s) {
  std::string o;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) o.push_back(static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return o;
}

// ---------------------------------------------------------------------------------------------
// A scripted HTTP back-end: every object made from one script (the facade's and the send
// thread's) answers from it and records what it was asked.
struct Roteiro {
  std::mutex m;
  std::condition_variable cv;
  int status = 200;
  std::string corpo = "<resposta/>";
  int atrasoMs = 0;
  bool atendeAbortar = true;
  bool falhar = false;
  // what was asked
  int execucoes = 0;
  int emCurso = 0;
  int maxEmCurso = 0;
  std::atomic<int> abortos{0};
  bool abortado = false;
  std::string metodo, url, mime, soapAction, autorizacao, req;
};

class THttpRoteiro : public TDFeSSLHttpClass {
public:
  THttpRoteiro(TDFeSSL& ssl, std::shared_ptr<Roteiro> r) : TDFeSSLHttpClass(ssl), R(std::move(r)) {}
  std::string ClassName() const override { return "THttpRoteiro"; }
  std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TDFeSSL& ssl) const override {
    return std::make_unique<THttpRoteiro>(ssl, R);
  }
  std::string GetLastErrorDesc() override { return R->falhar ? "Conexão com o Servidor falhou" : ""; }
  void Execute() override {
    ConfigConnection();
    std::unique_lock<std::mutex> g(R->m);
    ++R->execucoes;
    R->maxEmCurso = std::max(R->maxEmCurso, ++R->emCurso);
    R->metodo = FMethod;
    R->url = FURL;
    R->mime = FMimeType;
    R->soapAction = FSoapAction;
    R->autorizacao = FHeaderReq.GetHeaderValue("Authorization");
    R->req = FDataReq;
    R->abortado = false;
    if (R->atrasoMs > 0) {
      auto ate = std::chrono::steady_clock::now() + std::chrono::milliseconds(R->atrasoMs);
      R->cv.wait_until(g, ate, [&] { return R->abortado && R->atendeAbortar; });
    }
    --R->emCurso;
    if (R->falhar || R->abortado) {
      FpInternalErrorCode = 12029;
      throw std::runtime_error("falhou");
    }
    FpHTTPResultCode = R->status;
    FDataResp = R->corpo;
  }
  void Abortar() override {
    ++R->abortos;
    std::lock_guard<std::mutex> g(R->m);
    R->abortado = true;
    R->cv.notify_all();
  }

  std::shared_ptr<Roteiro> R;
};

// A signer that gives back what it is told and records the call.
class TAssinadorRoteiro : public TDFeSSLXmlSignClass {
public:
  using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
  std::string Assinar(const std::string& xml, const std::string& docElement, const std::string&,
                      const std::string&, const std::string&, const std::string&,
                      const std::string& IdAttr, const std::string&) override {
    ++chamadas;
    recebido = xml + "|" + docElement + "|" + IdAttr;
    return saida;
  }
  bool Validar(const std::string&, const std::string& arq, std::string& msg) override {
    msg = "validado " + arq;
    return true;
  }
  int chamadas = 0;
  std::string recebido;
  std::string saida;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

TEST(DFeSSLTest, DefaultsAndClear) {
  TDFeSSL ssl;
  auto verificar = [&] {
    EXPECT_EQ(ssl.SSLCryptLib(), cryNone);
    EXPECT_EQ(ssl.SSLHttpLib(), httpNone);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsNone);
    EXPECT_EQ(ssl.SSLType(), LT_TLSv1_2);
    EXPECT_EQ(ssl.SSLDgst(), dgstSHA1);
    EXPECT_EQ(ssl.StoreLocation(), slCurrentUser);
    EXPECT_EQ(ssl.StoreName(), "My");
    EXPECT_EQ(ssl.TimeOut(), 5000);
    EXPECT_FALSE(ssl.TimeOutPorThread());
    EXPECT_TRUE(ssl.UseCertificateHTTP());
    EXPECT_EQ(ssl.Senha(), "");
    EXPECT_EQ(ssl.NumeroSerie(), "");
    EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeSSLCryptClass");
    EXPECT_EQ(ssl.SSLHttpClass().ClassName(), "TDFeSSLHttpClass");
    EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignClass");
  };
  verificar();
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetSSLType(LT_TLSv1_3);
  ssl.SetSSLDgst(dgstSHA256);
  ssl.SetStoreName("Root");
  ssl.SetTimeOut(1);
  ssl.SetTimeOutPorThread(true);
  ssl.SetUseCertificateHTTP(false);
  ssl.SetSenha("x");
  ssl.SetNumeroSerie("AB");
  ssl.Clear();
  verificar();
}

TEST(DFeSSLTest, CertificateSourcesExcludeEachOther) {
  TDFeSSL ssl;
  ssl.SetArquivoPFX("a.pfx");
  ssl.SetURLPFX("https://h/c.pfx");  // file and address stand together
  EXPECT_EQ(ssl.ArquivoPFX(), "a.pfx");
  ssl.SetNumeroSerie(" 0a 1b\t2c3d ");
  EXPECT_EQ(ssl.NumeroSerie(), "0A1B2C3D");
  EXPECT_EQ(ssl.ArquivoPFX(), "");
  EXPECT_EQ(ssl.URLPFX(), "");
  ssl.SetDadosPFX("bytes");
  EXPECT_EQ(ssl.NumeroSerie(), "");
  ssl.SetArquivoPFX("b.pfx");
  EXPECT_EQ(ssl.DadosPFX(), "");
  ssl.SetDadosPFX("bytes");
  EXPECT_EQ(ssl.ArquivoPFX(), "");
  ssl.SetURLPFX("https://h/c.pfx");
  EXPECT_EQ(ssl.DadosPFX(), "");
  // An empty value is stored and nothing else happens.
  ssl.SetNumeroSerie("AB");
  ssl.SetArquivoPFX("c.pfx");
  ssl.SetNumeroSerie("");
  EXPECT_EQ(ssl.ArquivoPFX(), "c.pfx");
}

TEST(DFeSSLTest, NewSourceOrPasswordUnloadsTheCertificateAndTheSameValueDoesNot) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  const std::string pfx = ReadFile(Certificado("empresa.pfx"));
  ssl.SetDadosPFX(pfx);
  ssl.SetSenha("senha123");
  ssl.CarregarCertificado();
  ssl.SetDadosPFX(pfx);
  ssl.SetSenha("senha123");
  EXPECT_TRUE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.Senha(), "senha123");
  ssl.SetSenha("outra");
  EXPECT_FALSE(ssl.CertificadoLido());
  ssl.SetSenha("senha123");
  ssl.CarregarCertificado();
  ssl.SetArquivoPFX(Certificado("empresa.pfx"));
  EXPECT_FALSE(ssl.CertificadoLido());
  ssl.CarregarCertificado();  // the file becomes DadosPFX
  EXPECT_TRUE(ssl.CertificadoLido());
  ssl.SetSSLCryptLib(cryWinCrypt);  // a new back-end starts unloaded
  EXPECT_FALSE(ssl.CertificadoLido());
  // Reading a field of an empty description loads the certificate.
  EXPECT_EQ(ssl.CertNumeroSerie(), "0A1B2C3D");
  EXPECT_TRUE(ssl.CertificadoLido());
}

TEST(DFeSSLTest, LibraryChoicesAndBundles) {
  TDFeSSL ssl;
  static const struct { TSSLCryptLib cry; const char* classe; } crypt[] = {
      {cryOpenSSL, "TDFeOpenSSL"}, {cryCapicom, "TDFeCapicom"}, {cryWinCrypt, "TDFeWinCrypt"},
      {cryNone, "TDFeSSLCryptClass"}};
  for (const auto& c : crypt) {
    SCOPED_TRACE(c.classe);
    ssl.SetSSLCryptLib(c.cry);
    EXPECT_EQ(ssl.SSLCryptClass().ClassName(), c.classe);
  }
  static const struct { TSSLLib lib; TSSLCryptLib cry; TSSLHttpLib http; TSSLXmlSignLib xs; } bundles[] = {
      {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
      {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
      {libCapicomSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
      {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
      {libCustom, cryWinCrypt, httpWinHttp, xsLibXml2},  // unchanged
      {libNone, cryNone, httpNone, xsNone},
  };
  for (const auto& b : bundles) {
    SCOPED_TRACE(NomeEnumerado(b.lib));
    ssl.SetSSLLib(b.lib);
    EXPECT_EQ(ssl.SSLCryptLib(), b.cry);
    EXPECT_EQ(ssl.SSLHttpLib(), b.http);
    EXPECT_EQ(ssl.SSLXmlSignLib(), b.xs);
  }

  ssl.SetSSLXmlSignLib(xsLibXml2);
  auto assinador = std::make_unique<TAssinadorRoteiro>(ssl);
  auto* a = assinador.get();
  ssl.SubstituirSSLXmlSignClass(std::move(assinador));
  std::string msg = Mensagem([&] { ssl.SetSSLXmlSignLib(xsXmlSec); });
  EXPECT_TRUE(StartsStr("Suporte a \"xsXmlSec\" foi desativado por compilação", msg)) << msg;
  EXPECT_NE(msg.find("DFE_SEM_OPENSSL"), std::string::npos);
  EXPECT_NE(msg.find("DFE_SEM_XMLSEC"), std::string::npos);
  EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
  EXPECT_EQ(&ssl.SSLXmlSignClass(), a);
}

TEST(DFeSSLTest, AbstractBackEndsRefuseWithTheirTexts) {
  TDFeSSL ssl;
  std::string m;
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  ssl.SetDadosPFX("x");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "CarregarCertificadoDeDadosPFX não implementado em: TDFeSSLCryptClass");
  ssl.SetNumeroSerie("01");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash("abc", dgstSHA1); }), "\"CalcHash\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.ValidarHash("abc", dgstSHA1, "x"); }),
            "\"ValidarHash\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.SelecionarCertificado(); }),
            "\"SelecionarCertificado\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.LerCertificadosStore(); }),
            "\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificadoPublico("eA=="); }),
            "\"CarregarCertificadoPublico\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.Assinar("<a/>", "a", "a"); }), "TDFeSSLXmlSignClass.Assinar, não implementado");
  std::string schema = tarvo::teste::SourceDir() + "/CMakeLists.txt";
  m = "x";
  EXPECT_EQ(Mensagem([&] { ssl.Validar("<a/>", schema, m); }), "\"Validar\" não suportado em: TDFeSSLXmlSignClass");
  EXPECT_EQ(m, "");
  EXPECT_EQ(Mensagem([&] { ssl.VerificarAssinatura("<a/>", m); }),
            "\"ValidarAssinatura\" não suportado em: TDFeSSLXmlSignClass");
  EXPECT_EQ(ssl.CertContextWinApi(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Digests, HMAC and signatures, through both certificate back-ends

class HashTest : public ::testing::TestWithParam<TSSLCryptLib> {
protected:
  void SetUp() override { ssl.SetSSLCryptLib(GetParam()); }
  void CarregarEmpresa() {
    ssl.SetDadosPFX(ReadFile(Certificado("empresa.pfx")));
    ssl.SetSenha("senha123");
  }
  TDFeSSL ssl;
};

TEST_P(HashTest, PublishedDigestsOfAbc) {
  static const struct { TSSLDgst d; const char* hexa; } cases[] = {
      {dgstMD4, "A448017AAF21D8525FC10AE87AA6729D"},
      {dgstMD5, "900150983CD24FB0D6963F7D28E17F72"},
      {dgstSHA1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {dgstSHA256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {dgstSHA512,
       "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD"
       "454D4423643CE80E2A9AC94FA54CA49F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NomeEnumerado(c.d));
    EXPECT_EQ(ssl.CalcHash("abc", c.d, outHexa), c.hexa);
    EXPECT_EQ(ssl.CalcHash("abc", c.d, outBinary), DeHex(LowerCase(c.hexa)));
    EXPECT_EQ(ssl.CalcHash("abc", c.d, outBase64), EncodeBase64(DeHex(LowerCase(c.hexa))));
  }
  EXPECT_EQ(ssl.CalcHash("abc", dgstSHA1, outBase64), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  // A text list hashes as it is saved: each line followed by CR LF.
  EXPECT_EQ(ssl.CalcHash(std::vector<std::string>{"a", "b"}, dgstSHA1), ssl.CalcHash("a\r\nb\r\n", dgstSHA1));
  // More than one 32 KB block, from the start of the stream whatever its position.
  std::string grande(100000, 'x');
  std::istringstream s(grande);
  s.seekg(500);
  std::string esperado;
  Executar("head -c 100000 /dev/zero | tr '\\0' x | openssl dgst -sha256 -r | cut -c1-64", &esperado);
  EXPECT_EQ(LowerCase(ssl.CalcHash(&s, dgstSHA256)), Trim(esperado));

  std::string arquivo = Certificado("texto.pfx");
  EXPECT_EQ(ssl.CalcHashArquivo(arquivo, dgstSHA1), ssl.CalcHash(ReadFile(arquivo), dgstSHA1));

  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(static_cast<std::istream*>(nullptr), dgstSHA1); }), "Stream inválido");
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(std::string(), dgstSHA1); }), "Stream vazio");
  EXPECT_EQ(Mensagem([&] { ssl.ValidarHash(std::string(), dgstSHA1, "x"); }), "Stream vazio");
  EXPECT_EQ(Mensagem([&] { ssl.ValidarHash("abc", dgstSHA1, ""); }), "Hash vazio");
  // The digest may stand anywhere in the hash given.
  std::string d = ssl.CalcHash("abc", dgstSHA1, outBinary);
  EXPECT_TRUE(ssl.ValidarHash("abc", dgstSHA1, "xx" + d + "yy"));
  EXPECT_FALSE(ssl.ValidarHash("abd", dgstSHA1, d));
}

TEST_P(HashTest, HmacVectorsOfRfc2202And4231) {
  const std::string k0b(20, '\x0b'), kaa20(20, '\xaa'), dd50(50, '\xdd'), cd50(50, '\xcd');
  std::string k25;
  for (int i = 1; i <= 25; ++i) k25.push_back(static_cast<char>(i));
  const std::string kaa80(80, '\xaa'), kaa131(131, '\xaa');
  const std::string grande = "Test Using Larger Than Block-Size Key - Hash Key First";
  const std::string grande2 = "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data";
  const std::string grande3 =
      "This is a test using a larger than block-size key and a larger than block-size data. The key "
      "needs to be hashed before being used by the HMAC algorithm.";
  static const std::string jefe = "Jefe", wya = "what do ya want for nothing?";
  const struct { TSSLDgst d; std::string chave, dados; const char* hmac; } cases[] = {
      {dgstMD5, std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {dgstMD5, jefe, wya, "750c783e6ab0b503eaa86e310a5db738"},
      {dgstMD5, std::string(16, '\xaa'), dd50, "56be34521d144c88dbb8c733f0e8b3f6"},
      {dgstMD5, kaa80, grande, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {dgstSHA1, k0b, "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {dgstSHA1, jefe, wya, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {dgstSHA1, kaa20, dd50, "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {dgstSHA1, k25, cd50, "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {dgstSHA1, kaa80, grande, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {dgstSHA1, kaa80, grande2, "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
      {dgstSHA256, k0b, "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {dgstSHA256, jefe, wya, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {dgstSHA256, kaa20, dd50, "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {dgstSHA256, k25, cd50, "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {dgstSHA256, kaa131, grande, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {dgstSHA256, kaa131, grande3, "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      {dgstSHA512, k0b, "Hi There",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4"
       "be9d914eeb61f1702e696c203a126854"},
      {dgstSHA512, jefe, wya,
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fd"
       "caeab1a34d4a6b4b636e070a38bce737"},
      {dgstSHA512, kaa131, grande,
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e52"
       "95e64f73f63f0aec8b915a985d786598"},
      {dgstSHA512, kaa131, grande3,
       "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de15"
       "134676fb6de0446065c97440fa8c6a58"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NomeEnumerado(c.d) + " key " + std::to_string(c.chave.size()));
    EXPECT_EQ(Hex(ssl.CalcHMAC(c.dados, c.chave, c.d)), c.hmac);
  }
  // The block-length edge: a 64-byte key is used as it is, a 65-byte one is hashed first.
  for (std::size_t n : {63u, 64u, 65u, 128u, 129u}) {
    for (TSSLDgst d : {dgstSHA1, dgstSHA256, dgstSHA512}) {
      SCOPED_TRACE(std::to_string(n) + " " + NomeEnumerado(d));
      std::string chave(n, '\x5a');
      unsigned char out[EVP_MAX_MD_SIZE];
      unsigned int tam = 0;
      const EVP_MD* md = d == dgstSHA1 ? EVP_sha1() : d == dgstSHA256 ? EVP_sha256() : EVP_sha512();
      HMAC(md, chave.data(), static_cast<int>(n), reinterpret_cast<const unsigned char*>("msg"), 3, out, &tam);
      EXPECT_EQ(ssl.CalcHMAC("msg", chave, d), std::string(reinterpret_cast<char*>(out), tam));
    }
  }
}

TEST_P(HashTest, RsaSignaturesVerifyWithOpenssl) {
  CarregarEmpresa();
  std::string pasta = MakeTempDir("tarvo-ssl-");
  std::string dados = "<infNFe Id=\"NFe1\">conteúdo assinado</infNFe>";
  GravarArquivo(pasta + "/dados", dados);
  Executar("openssl x509 -in '" + Certificado("empresa.crt") + "' -pubkey -noout > '" + pasta + "/pub.pem'");
  for (auto [d, nome] : {std::pair{dgstSHA1, "sha1"}, {dgstSHA256, "sha256"}, {dgstSHA512, "sha512"}}) {
    SCOPED_TRACE(nome);
    std::string assinatura = ssl.CalcHash(dados, d, outBinary, true);
    EXPECT_EQ(assinatura.size(), 256u);  // always the key's length
    GravarArquivo(pasta + "/sig", assinatura);
    std::string saida;
    EXPECT_EQ(Executar(std::string("openssl dgst -") + nome + " -verify '" + pasta + "/pub.pem' -signature '" +
                           pasta + "/sig' '" + pasta + "/dados'",
                       &saida),
              0)
        << saida;
    EXPECT_TRUE(ssl.ValidarHash(dados, d, assinatura, true));
    EXPECT_FALSE(ssl.ValidarHash(dados + " ", d, assinatura, true));
    // PKCS#1 v1.5 is deterministic: the Base64 form is the same bytes.
    EXPECT_EQ(ssl.CalcHash(dados, d, outBase64, true), EncodeBase64(assinatura));
  }
  // A check against a public certificate alone, as the signature check does.
  std::string sig = ssl.CalcHash(dados, dgstSHA256, outBinary, true);
  ASSERT_TRUE(ssl.CarregarCertificadoPublico(ssl.DadosCertificado().DERBase64()));
  EXPECT_TRUE(ssl.ValidarHash(dados, dgstSHA256, sig, true));
  std::filesystem::remove_all(pasta);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HashTest, ::testing::Values(cryOpenSSL, cryWinCrypt),
                         [](const auto& i) { return NomeEnumerado(i.param); });

TEST(DFeSSLTest, DigestTableOfTheStoreBackEnd) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryWinCrypt);
  EXPECT_EQ(ssl.CalcHash("abc", dgstSHA), ssl.CalcHash("abc", dgstSHA1));
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash("abc", dgstRMD160); }), "Digest dgstRMD160 não suportado em TDFeWinCrypt");
  EXPECT_TRUE(StartsStr("O Provedor de Criptografia não suporta o algoritmo: dgstMD2 , erro: $",
                        Mensagem([&] { ssl.CalcHash("abc", dgstMD2); })));
  ssl.SetSSLCryptLib(cryCapicom);
  EXPECT_EQ(Mensagem([&] { ssl.ValidarHash("abc", dgstRMD160, "x"); }), "Digest dgstRMD160 não suportado em TDFeCapicom");
}

// ---------------------------------------------------------------------------------------------
// The company check

TEST(DFeSSLTest, ValidarCNPJCertificado) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetDadosPFX(ReadFile(Certificado("empresa.pfx")));  // CNPJ 11.222.333/0001-81
  ssl.SetSenha("senha123");
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11.222.333/0001-81"));
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11222333000262"));  // another branch
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("529.982.247-25"));  // a CPF is not checked
  EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("06.157.250/0001-16"); }),
            "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  EXPECT_TRUE(StartsStr("Erro CNPJ Documento: ", Mensagem([&] { ssl.ValidarCNPJCertificado("11222333000182"); })));
  // A personal certificate: nothing to compare with.
  ssl.SetDadosPFX(ReadFile(Certificado("pessoa.pfx")));
  ssl.SetSenha("s3nh@ pessoa");
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("06157250000116"));
}

// ---------------------------------------------------------------------------------------------
// Signing through the facade

TEST(DFeSSLTest, SigningKeepsAUtf8DeclarationAndHonoursAntesDeAssinar) {
  TDFeSSL ssl;
  auto a = std::make_unique<TAssinadorRoteiro>(ssl);
  auto* assinador = a.get();
  ssl.SubstituirSSLXmlSignClass(std::move(a));
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  static const struct { const char* entrada; const char* saida; const char* esperado; } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<a><S/></a>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><S/></a>"},  // dropped: put back
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<?xml version=\"1.0\"?><a><S/></a>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><S/></a>"},  // changed: replaced
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a><S/></a>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><a><S/></a>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "<a><S/></a>", "<a><S/></a>"},  // left alone
      {"<a/>", "<a><S/></a>", "<a><S/></a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entrada);
    assinador->saida = c.saida;
    EXPECT_EQ(ssl.Assinar(c.entrada, "a", "a", "", "", "", "Id"), c.esperado);
    EXPECT_EQ(assinador->recebido, std::string(c.entrada) + "|a|Id");
  }
  (void)decl;

  assinador->chamadas = 0;
  assinador->saida = "<a><S/></a>";
  ssl.SetAntesDeAssinar([](std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&, const std::string&) {});
  EXPECT_EQ(ssl.Assinar("<a/>", "a", "a"), "<a><S/></a>");
  EXPECT_EQ(assinador->chamadas, 1);
  ssl.SetAntesDeAssinar([](std::string& xml, const std::string& doc, const std::string&, const std::string&,
                           const std::string&, const std::string&) { xml = "<assinado-fora doc=\"" + doc + "\"/>"; });
  EXPECT_EQ(ssl.Assinar("<a/>", "a", "a"), "<assinado-fora doc=\"a\"/>");
  EXPECT_EQ(assinador->chamadas, 1);
}

TEST(DFeSSLTest, SchemaFileIsCheckedBeforeTheSigner) {
  TDFeSSL ssl;
  ssl.SubstituirSSLXmlSignClass(std::make_unique<TAssinadorRoteiro>(ssl));
  std::string msg;
  EXPECT_EQ(Mensagem([&] { ssl.Validar("<a/>", "", msg); }), "Arquivo de Schema não especificado");
  EXPECT_EQ(Mensagem([&] { ssl.Validar("<a/>", "/nao/existe.xsd", msg); }), "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
  std::string schema = tarvo::teste::SourceDir() + "/CMakeLists.txt";
  EXPECT_TRUE(ssl.Validar("<a/>", schema, msg));
  EXPECT_EQ(msg, "validado " + schema);
}

// ---------------------------------------------------------------------------------------------
// Sending

namespace {

class EnvioTest : public ::testing::Test {
protected:
  void SetUp() override {
    roteiro = std::make_shared<Roteiro>();
    ssl.SubstituirSSLHttpClass(std::make_unique<THttpRoteiro>(ssl, roteiro));
    ssl.SetUseCertificateHTTP(false);
  }
  TDFeSSL ssl;
  std::shared_ptr<Roteiro> roteiro;
};

TEST_F(EnvioTest, DirectExchangeAndStatusCheck) {
  EXPECT_EQ(ssl.Enviar("<env/>", "https://ws.teste/servico", "urn:acao", "", "Bearer abc"), "<resposta/>");
  EXPECT_EQ(roteiro->metodo, "POST");
  EXPECT_EQ(roteiro->mime, "application/soap+xml; charset=utf-8");
  EXPECT_EQ(roteiro->soapAction, "urn:acao");
  EXPECT_EQ(roteiro->autorizacao, "Bearer abc");
  EXPECT_EQ(roteiro->req, "<env/>");
  ssl.Enviar("", "https://ws.teste/consulta", "", "text/xml");
  EXPECT_EQ(roteiro->metodo, "GET");
  EXPECT_EQ(roteiro->mime, "text/xml");
  EXPECT_EQ(roteiro->autorizacao, "");

  for (int status : {200, 201, 202}) {
    roteiro->status = status;
    EXPECT_NO_THROW(ssl.Enviar("<env/>", "https://ws.teste/s", "", "", "", true)) << status;
  }
  roteiro->status = 203;
  roteiro->corpo = "<fault>recusado</fault>";
  EXPECT_EQ(Mensagem([&] { ssl.Enviar("<env/>", "https://ws.teste/s", "", "", "", true); }),
            "Erro Interno: 0\r\nErro HTTP: 203\r\nURL: https://ws.teste/s\r\n\r\n<fault>recusado</fault>");
  EXPECT_EQ(ssl.HTTPResultCode(), 203);  // the failed exchange stays readable
  EXPECT_EQ(ssl.Enviar("<env/>", "https://ws.teste/s", "", "", "", false), "<fault>recusado</fault>");

  roteiro->falhar = true;
  EXPECT_EQ(Mensagem([&] { ssl.Enviar("<env/>", "https://usuario:segredo@ws.teste/s", ""); }),
            "Erro Interno: 12029\r\nErro HTTP: 0\r\nURL: https://ws.teste/s\r\nConexão com o Servidor falhou\r\n");
}

TEST_F(EnvioTest, HttpGetAndPostUseTheBackEndWithoutTheLockOrStatusCheck) {
  roteiro->status = 404;
  roteiro->corpo = "nada";
  EXPECT_EQ(ssl.HTTPGet("https://h/x"), "nada");
  EXPECT_EQ(roteiro->metodo, "GET");
  EXPECT_EQ(ssl.HTTPResultCode(), 404);
  EXPECT_EQ(ssl.HTTPPost("dados", "https://h/y"), "nada");
  EXPECT_EQ(roteiro->metodo, "POST");
  EXPECT_EQ(roteiro->req, "dados");
}

TEST_F(EnvioTest, CertificateIsLoadedBeforeSendingWhenPresented) {
  ssl.SetUseCertificateHTTP(true);
  ssl.SetSSLCryptLib(cryOpenSSL);
  EXPECT_EQ(Mensagem([&] { ssl.Enviar("<env/>", "https://h/s", ""); }),
            "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  EXPECT_EQ(roteiro->execucoes, 0);
  ssl.SetDadosPFX(ReadFile(Certificado("empresa.pfx")));
  ssl.SetSenha("senha123");
  ssl.Enviar("<env/>", "https://h/s", "");
  EXPECT_TRUE(ssl.CertificadoLido());
  ASSERT_NE(ssl.CertContextWinApi(), nullptr);
  EXPECT_NE(ssl.CertContextWinApi()->ChavePrivada(), nullptr);
  EXPECT_TRUE(StartsStr("-----BEGIN CERTIFICATE-----", ssl.CertContextWinApi()->CertificadoPEM()));
}

TEST_F(EnvioTest, ConcurrentSendsAreSerialised) {
  roteiro->atrasoMs = 20;
  std::vector<std::thread> ts;
  for (int i = 0; i < 3; ++i)
    ts.emplace_back([&] {
      for (int j = 0; j < 3; ++j) ssl.Enviar("<env/>", "https://h/s", "");
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(roteiro->execucoes, 9);
  EXPECT_EQ(roteiro->maxEmCurso, 1);
}

TEST_F(EnvioTest, SendThreadAnswersFailsOrTimesOut) {
  ssl.SetTimeOutPorThread(true);
  ssl.SetTimeOut(2500);
  // Status always checked, no Authorization, whatever the caller asks.
  EXPECT_EQ(ssl.Enviar("<env/>", "https://h/s", "urn:a", "", "Bearer x", false), "<resposta/>");
  EXPECT_EQ(roteiro->autorizacao, "");
  EXPECT_EQ(roteiro->soapAction, "urn:a");
  roteiro->status = 500;
  EXPECT_TRUE(StartsStr("Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500",
                        Mensagem([&] { ssl.Enviar("<env/>", "https://h/s", "", "", "", false); })));
  roteiro->status = 200;
  roteiro->corpo = "";
  EXPECT_EQ(Mensagem([&] { ssl.Enviar("<env/>", "https://h/s", ""); }),
            "Timeout - Não foi possível obter a resposta do servidor");
  EXPECT_EQ(Mensagem([&] { ssl.Enviar("", "https://h/s", ""); }), "TDFeSendThread, parâmetros inválidos");

  // 2500 ms give a deadline of 2 whole seconds; the abandoned exchange is aborted.
  roteiro->corpo = "<tarde/>";
  roteiro->atrasoMs = 120000;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(Mensagem([&] { ssl.Enviar("<env/>", "https://h/s", ""); }),
            "Timeout - Não foi possível obter a resposta do servidor");
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(s, 2.0);
  EXPECT_LT(s, 3.0);  // a deadline rounded up to 3 s would not return before 3 s
  EXPECT_EQ(roteiro->abortos.load(), 1);
}

TEST_F(EnvioTest, AnAbandonedExchangeKeepsTheLockUntilItReturns) {
  ssl.SetTimeOutPorThread(true);
  ssl.SetTimeOut(1000);
  roteiro->atrasoMs = 3000;
  roteiro->atendeAbortar = false;  // a transport that finishes its step before noticing
  EXPECT_EQ(Mensagem([&] { ssl.Enviar("<env/>", "https://h/s", ""); }),
            "Timeout - Não foi possível obter a resposta do servidor");
  ssl.SetTimeOutPorThread(false);
  roteiro->atrasoMs = 0;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ssl.Enviar("<env/>", "https://h/s", ""), "<resposta/>");
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.3);
  EXPECT_EQ(roteiro->maxEmCurso, 1);
}

}  // namespace
