/*
 * Checks the QR code address built for consumer invoices, the consultation addresses of the
 * states, and the numeric key used in contingency. The fixture creates a component in a temporary
 * folder plus a filled-in note, and each test adjusts settings or the note before asking for an
 * address. Expected texts are assembled by hand, and their hashes come from a helper outside the
 * component, so the two calculations stay independent. The contingency key tests need no component
 * and compare slices of the key by position.
 */
#include "nfe/services/QRCodeNFCe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "dfe/base/Base64.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "nfe/services/RAVuZEv.h"

using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using tarvo::teste::TTempFolder;

namespace {

const char* kCSC = "0123456789ABCDEF0123456789ABCDEF";
const char* kDigest = "N8GmqAi4zK8ZfDCEuJ6zoCBzLjE=";

// Gives two upper-case digits per byte, high half first: "N8" becomes "4E38". The unsigned loop
// variable keeps bytes above 127 from turning into negative indexes.
std::string Hexa(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

std::string Chave(int cUF, int tpEmis) {
  return GerarChaveAcesso(cUF, EncodeDate(2024, 1, 15), kCNPJCertificado, 1, 123, tpEmis, 12345678, 65);
}

// Splits on the bar and keeps empty fields, so "a||b" gives three and an empty text gives one. The
// size checks in the tests therefore notice a stray or missing separator.
std::vector<std::string> Campos(const std::string& s) {
  std::vector<std::string> out;
  std::size_t ini = 0;
  for (;;) {
    std::size_t p = s.find('|', ini);
    out.push_back(s.substr(ini, p == std::string::npos ? std::string::npos : p - ini));
    if (p == std::string::npos) return out;
    ini = p + 1;
  }
}

class QRCodeNFCeTest : public ::testing::Test {
protected:
  // The QR code version is not set here, so the tests that expect version 2 without choosing it
  // depend on what NovoComponente leaves configured.
  void SetUp() override {
    FDFe = NovoComponente(FPasta);
    auto& g = FDFe->Configuracoes().Geral();
    g.SetModeloDF(TdfeModeloDF::moNFCe);
    // Deliberately short: version 1 has to pad it to 000002, while version 2 writes it as plain 2.
    g.SetIdCSC("2");
    g.SetCSC(kCSC);
    // The version 1 texts contain the offset -03:00 and are hashed with it, so another zone mode
    // could alter both the text and the hash.
    FDFe->Configuracoes().WebServices().TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
    Nota(35, 1);
  }

  // Starts again from an empty note, so call it before changing FNFe, since earlier changes are
  // lost. The key receives tpEmis as given, but the note's own field knows just 9 (offline) and
  // treats other values as normal emission.
  void Nota(int cUF, int tpEmis) {
    FNFe = TNFe();
    FNFe.infNFe.Versao = 4.0;
    FNFe.infNFe.ID = "NFe" + Chave(cUF, tpEmis);
    FNFe.Ide.cUF = cUF;
    FNFe.Ide.modelo = 65;
    FNFe.Ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
    FNFe.Ide.tpEmis = tpEmis == 9 ? TZUReTipoEmissao::teOffLine : TZUReTipoEmissao::teNormal;
    FNFe.Ide.dEmi = EncodeDateTime(2024, 1, 5, 10, 20, 30);
    // Punctuated on purpose: the addresses must show 12345678909.
    FNFe.Dest.CNPJCPF = "123.456.789-09";
    FNFe.Total.ICMSTot.vNF = Currency::FromString("1234.5");
    FNFe.Total.ICMSTot.vICMS = Currency::FromString("18");
    FNFe.signature.DigestValue = kDigest;
  }

  std::string ChaveNota() const { return FNFe.infNFe.ID.substr(3); }

  TTempFolder FPasta;
  std::unique_ptr<TRAVuZEv> FDFe;
  TNFe FNFe;
};

// Layouts before 4.00 ignore the requested version and yield veqr000. Layout 4.00 raises veqr000
// to veqr100 and keeps the other requests.
TEST_F(QRCodeNFCeTest, VersaoConformeLayout) {
  struct Caso {
    TdfeVersaoQrCode Pedida;
    TdfeVersaoDF Layout;
    TdfeVersaoQrCode Esperada;
  } casos[] = {
      {TdfeVersaoQrCode::veqr200, TdfeVersaoDF::ve310, TdfeVersaoQrCode::veqr000},
      {TdfeVersaoQrCode::veqr300, TdfeVersaoDF::ve200, TdfeVersaoQrCode::veqr000},
      {TdfeVersaoQrCode::veqr000, TdfeVersaoDF::ve400, TdfeVersaoQrCode::veqr100},
      {TdfeVersaoQrCode::veqr100, TdfeVersaoDF::ve400, TdfeVersaoQrCode::veqr100},
      {TdfeVersaoQrCode::veqr200, TdfeVersaoDF::ve400, TdfeVersaoQrCode::veqr200},
      {TdfeVersaoQrCode::veqr300, TdfeVersaoDF::ve400, TdfeVersaoQrCode::veqr300},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.Pedida) * 10 + static_cast<int>(c.Layout));
    EXPECT_EQ(TRAVuZEv::AjustarVersaoQRCode(c.Pedida, c.Layout), c.Esperada);
  }
}

// Version 1 for a layout 3.10 note, whatever the setting; the hash is checked with openssl and
// SP gets the hexadecimal pieces in lower case.
TEST_F(QRCodeNFCeTest, Versao1DoLayout310ComHashConferidoPeloOpenssl) {
  // AjustarVersaoQRCode gives veqr000 for this layout, yet the text still announces nVersao=100.
  FNFe.infNFe.Versao = 3.1;
  std::string qr = FDFe->GetURLQRCode(FNFe);

  // Order and letter case matter here because the hash covers this exact text, with the CSC
  // appended directly after it.
  std::string parametros = "chNFe=" + ChaveNota() + "&nVersao=100&tpAmb=2&cDest=12345678909&dhEmi=" +
                           LowerCase(Hexa("2024-01-05T10:20:30-03:00")) + "&vNF=1234.50&vICMS=18.00&digVal=" +
                           LowerCase(Hexa(kDigest)) + "&cIdToken=000002";
  std::string esperado = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?" + parametros +
                         "&cHashQRCode=" + Sha1Openssl(FPasta, parametros + kCSC);
  EXPECT_EQ(qr, esperado);
  // The CSC is a shared secret: it enters the hash but must not appear in the address.
  EXPECT_EQ(qr.find(kCSC), std::string::npos);
}

TEST_F(QRCodeNFCeTest, Versao1EmMinasEmMaiusculasEDestinatarioEstrangeiro) {
  Nota(31, 1);
  FDFe->Configuracoes().Geral().SetVersaoQRCode(TdfeVersaoQrCode::veqr000);
  // Nota has already filled in a CPF, so this also shows that the foreign identifier wins when
  // both are present.
  FNFe.Dest.idEstrangeiro = "AB1234";
  std::string qr = FDFe->GetURLQRCode(FNFe);
  std::string parametros = "chNFe=" + ChaveNota() + "&nVersao=100&tpAmb=2&cDest=AB1234&dhEmi=" +
                           Hexa("2024-01-05T10:20:30-03:00") + "&vNF=1234.50&vICMS=18.00&digVal=" + Hexa(kDigest) +
                           "&cIdToken=000002";
  EXPECT_EQ(qr, "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml?" + parametros +
                    "&cHashQRCode=" + Sha1Openssl(FPasta, parametros + kCSC));
}

// Calls the version 1 builder directly with few fields set. An absent recipient drops cDest
// altogether, an unset vICMS prints as 0.00, and "15" is padded to 000015. Since the address
// already has a question mark, the parameters are joined with "&".
TEST_F(QRCodeNFCeTest, Versao1SemDestinatarioEEnderecoComInterrogacao) {
  TDadosQRCodeNFCe d;
  d.Chave = ChaveNota();
  d.cUF = 43;
  d.dhEmi = "2024-01-05T10:20:30-03:00";
  d.vNF = Currency(10);
  d.DigestValue = kDigest;
  std::string qr = MontarQRCodeV1("https://exemplo.gov.br/qr?x=1", d, {"15", kCSC});
  std::string parametros = "chNFe=" + d.Chave + "&nVersao=100&tpAmb=2&dhEmi=" + Hexa(d.dhEmi) +
                           "&vNF=10.00&vICMS=0.00&digVal=" + Hexa(kDigest) + "&cIdToken=000015";
  EXPECT_EQ(qr, "https://exemplo.gov.br/qr?x=1&" + parametros + "&cHashQRCode=" + Sha1Openssl(FPasta, parametros + kCSC));
}

TEST_F(QRCodeNFCeTest, Versao2OnlineTemCincoCampos) {
  std::string qr = FDFe->GetURLQRCode(FNFe);
  const std::string url = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=";
  ASSERT_EQ(qr.substr(0, url.size()), url);
  auto campos = Campos(qr.substr(url.size()));
  ASSERT_EQ(campos.size(), 5u) << qr;
  EXPECT_EQ(campos[0], ChaveNota());
  EXPECT_EQ(campos[1], "2");
  EXPECT_EQ(campos[2], "2");
  EXPECT_EQ(campos[3], "2");  // the identifier without leading zeros
  // The hash covers the first four fields with their bars, then the CSC with no bar in between.
  EXPECT_EQ(campos[4], Sha1Openssl(FPasta, ChaveNota() + "|2|2|2" + kCSC));
}

TEST_F(QRCodeNFCeTest, Versao2OfflineAcrescentaDiaValorEDigest) {
  // São Paulo (35) expects the digest in lower-case hexadecimal and Minas Gerais (31) in upper
  // case, so both branches are covered.
  for (int uf : {35, 31}) {
    SCOPED_TRACE(uf);
    Nota(uf, 9);
    std::string qr = FDFe->GetURLQRCode(FNFe);
    std::string p = qr.substr(qr.find("?p=") + 3);
    auto campos = Campos(p);
    ASSERT_EQ(campos.size(), 8u) << qr;
    EXPECT_EQ(campos[3], "05");
    EXPECT_EQ(campos[4], "1234.50");
    EXPECT_EQ(campos[5], uf == 35 ? LowerCase(Hexa(kDigest)) : Hexa(kDigest));
    EXPECT_EQ(campos[6], "2");
    // Cuts at the last bar, leaving the seven fields that were hashed.
    std::string hashed = p.substr(0, p.rfind('|'));
    EXPECT_EQ(campos[7], Sha1Openssl(FPasta, hashed + kCSC));
  }
}

TEST_F(QRCodeNFCeTest, SemCSCNaoHaQRCodeVersao1Nem2) {
  // A CSC made of blanks must count as missing.
  FDFe->Configuracoes().Geral().SetCSC("   ");
  for (auto v : {TdfeVersaoQrCode::veqr100, TdfeVersaoQrCode::veqr200}) {
    FDFe->Configuracoes().Geral().SetVersaoQRCode(v);
    try {
      FDFe->GetURLQRCode(FNFe);
      ADD_FAILURE() << "built a QR code without a CSC";
    } catch (const ERAVuZEvException& e) {
      EXPECT_NE(std::string(e.what()).find("CSC"), std::string::npos) << e.what();
    }
  }
  // The loop left the setting at veqr200, so this exercises the overload taking separate values
  // under version 2.
  EXPECT_THROW(FDFe->GetURLQRCode(35, TZUReTipoAmbiente::taHomologacao, ChaveNota(), "", FNFe.Ide.dEmi,
                                  Currency(1), Currency(0), kDigest, 4.0),
               ERAVuZEvException);
  // Version 3 takes no CSC.
  FDFe->Configuracoes().Geral().SetVersaoQRCode(TdfeVersaoQrCode::veqr300);
  EXPECT_EQ(FDFe->GetURLQRCode(FNFe),
            "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + ChaveNota() + "|3|2");
}

TEST_F(QRCodeNFCeTest, Versao3OfflineAssinadaComOCertificado) {
  CarregarCertificado(*FDFe);
  FDFe->Configuracoes().Geral().SetVersaoQRCode(TdfeVersaoQrCode::veqr300);
  Nota(35, 9);
  FNFe.Dest.CNPJCPF = kCNPJCertificado;
  std::string qr = FDFe->GetURLQRCode(FNFe);
  std::string p = qr.substr(qr.find("?p=") + 3);
  // Base64 has no bar in its alphabet, so the last bar always separates the signed text from the
  // signature.
  std::string assinado = p.substr(0, p.rfind('|'));
  // The 1 before the CNPJ is the recipient's identification type; the checks at the end expect 2
  // for a CPF and 3 for a foreign identifier.
  EXPECT_EQ(assinado, ChaveNota() + "|3|2|05|1234.50|1|" + kCNPJCertificado);
  EXPECT_EQ(qr.find(kCSC), std::string::npos);

  // The signature verifies under the certificate's public key.
  const std::string pfx = SharedPath(kPfx);
  std::string saida;
  // Extracts the public key from the certificate in the PFX. The -legacy option lets OpenSSL read
  // containers encrypted with older algorithms.
  ASSERT_EQ(Executar("openssl pkcs12 -legacy -in '" + pfx + "' -passin pass:" + kSenhaPfx +
                         " -nokeys -clcerts | openssl x509 -pubkey -noout > '" + FPasta.Path("pub.pem") + "'",
                     &saida),
            0)
      << saida;
  // Must hold exactly the signed bytes; even an added line break would make the verification fail.
  tarvo::teste::WriteTestFile(FPasta.Path("dados.txt"), assinado);
  // openssl dgst expects the raw signature, not its Base64 text.
  auto assinatura = TryDecodeBase64(p.substr(p.rfind('|') + 1));
  ASSERT_TRUE(assinatura.has_value());
  tarvo::teste::WriteTestFile(FPasta.Path("assinatura.bin"), *assinatura);
  EXPECT_EQ(Executar("openssl dgst -sha1 -verify '" + FPasta.Path("pub.pem") + "' -signature '" +
                         FPasta.Path("assinatura.bin") + "' '" + FPasta.Path("dados.txt") + "'",
                     &saida),
            0)
      << saida;

  // Identification types of the other recipients.
  FNFe.Dest.CNPJCPF = "12345678909";
  EXPECT_NE(FDFe->GetURLQRCode(FNFe).find("|2|12345678909|"), std::string::npos);
  // The CPF is cleared first, so this does not settle which identifier wins in version 3 when both
  // are filled in.
  FNFe.Dest.CNPJCPF.clear();
  FNFe.Dest.idEstrangeiro = "PASS123";
  EXPECT_NE(FDFe->GetURLQRCode(FNFe).find("|3|PASS123|"), std::string::npos);
}

TEST_F(QRCodeNFCeTest, SobrecargaPorValores) {
  // Version 1 from the values: the same text as from the note.
  FNFe.infNFe.Versao = 3.1;
  // Passes the ID with its "NFe" prefix and the CPF without punctuation. Equality with the note's
  // address shows that both forms end up the same.
  std::string v1 = FDFe->GetURLQRCode(35, TZUReTipoAmbiente::taHomologacao, FNFe.infNFe.ID, "12345678909",
                                      FNFe.Ide.dEmi, FNFe.Total.ICMSTot.vNF, FNFe.Total.ICMSTot.vICMS, kDigest, 3.1);
  EXPECT_EQ(v1, FDFe->GetURLQRCode(FNFe));

  // A higher version: the hashed form with the version's digit, also for version 3.
  FDFe->Configuracoes().Geral().SetVersaoQRCode(TdfeVersaoQrCode::veqr300);
  Nota(35, 9);
  // No argument states the emission type; only the key carries the 9, and the offline form with
  // eight fields still results. The empty recipient does not remove its field. Unlike the version
  // 3 address built from a note, this one ends in a CSC hash, not a signature.
  std::string v3 = FDFe->GetURLQRCode(35, TZUReTipoAmbiente::taHomologacao, ChaveNota(), "", FNFe.Ide.dEmi,
                                      FNFe.Total.ICMSTot.vNF, FNFe.Total.ICMSTot.vICMS, kDigest, 4.0);
  std::string p = v3.substr(v3.find("?p=") + 3);
  auto campos = Campos(p);
  ASSERT_EQ(campos.size(), 8u) << v3;
  EXPECT_EQ(campos[1], "3");
  EXPECT_EQ(campos[7], Sha1Openssl(FPasta, p.substr(0, p.rfind('|')) + kCSC));
}

// Every state's consultation address, in both environments, as the published list has it.
TEST_F(QRCodeNFCeTest, EnderecosDeConsultaDaListaPublicada) {
  std::ifstream f(SharedPath("reference/nfe/uri_consulta_nfce.json"));
  auto lista = nlohmann::json::parse(f);
  int conferidos = 0;
  // The outer level of the JSON is the environment, with "1" for production, and the inner level
  // maps each state's abbreviation to its address.
  for (const auto& [amb, estados] : lista.items()) {
    auto ambiente = amb == "1" ? TZUReTipoAmbiente::taProducao : TZUReTipoAmbiente::taHomologacao;
    for (const auto& [uf, url] : estados.items()) {
      SCOPED_TRACE(amb + " " + uf);
      EXPECT_EQ(FDFe->GetURLConsultaNFCe(UFParaCodigo(uf), ambiente, 4.0), url.get<std::string>());
      ++conferidos;
    }
  }
  // 27 states in 2 environments. Without this count, an empty or shortened list would pass
  // unnoticed.
  EXPECT_EQ(conferidos, 54);
}

TEST(ChaveContingenciaTest, DigitoVerificador) {
  // Sum of digit × weight for 35 ones is the sum of the weights, 185: 185 mod 11 = 9, digit 2.
  EXPECT_EQ(ContingencyKeyCheckDigit(std::string(35, '1')), 2);
  // A zero sum leaves remainder 0, and 11 - 0 is not a single digit, so the result falls back to
  // 0.
  EXPECT_EQ(ContingencyKeyCheckDigit(std::string(35, '0')), 0);
  // A text too short to be a key gives 0 instead of an error.
  EXPECT_EQ(ContingencyKeyCheckDigit("123"), 0);
}

TEST(ChaveContingenciaTest, NotaDeSaidaEDestinatarioNoExterior) {
  TNFe n;
  n.Ide.tpNF = TTipoNFe::tnSaida;
  n.Ide.tpEmis = TZUReTipoEmissao::teFSDA;
  n.Ide.dEmi = EncodeDateTime(2024, 3, 7, 9, 0, 0);
  n.Emit.EnderEmit.cMun = 4314902;
  n.Dest.EnderDest.cMun = 3550308;
  n.Dest.CNPJCPF = "12345678909";
  n.Total.ICMSTot.vNF = Currency::FromString("1234.565");  // halves to even: 123456 cents
  n.Total.ICMSTot.vICMS = Currency::FromString("10");
  std::string chave = GerarChaveContingencia(n);
  ASSERT_EQ(chave.size(), 36u);
  // 35 comes from the recipient's municipality 3550308 and 5 from the emission type. Then come the
  // CPF padded to 14 digits, the total in cents padded to 14, the tax indicators and the day of
  // issue.
  EXPECT_EQ(chave.substr(0, 35), "355" "00012345678909" "00000000123456" "12" "07");
  EXPECT_EQ(chave.back() - '0', ContingencyKeyCheckDigit(chave));

  // For an incoming note the state comes from the issuer's municipality, 4314902, hence 43; normal
  // emission gives the 0 after it.
  n.Ide.tpNF = TTipoNFe::tnEntrada;
  n.Ide.tpEmis = TZUReTipoEmissao::teNormal;
  // 12.5 cents is another tie, which goes to the even 12.
  n.Total.ICMSTot.vNF = Currency::FromString("0.125");
  EXPECT_EQ(GerarChaveContingencia(n).substr(0, 17), "43000012345678909");
  EXPECT_EQ(GerarChaveContingencia(n).substr(17, 14), "00000000000012");

  // A recipient abroad turns the state into 99 and the identifier into fourteen zeros, although
  // the CPF is still filled in.
  n.Dest.EnderDest.UF = "EX";
  n.Total.ICMSTot.vICMS = Currency();
  std::string ex = GerarChaveContingencia(n);
  EXPECT_EQ(ex.substr(0, 17), "990" + std::string(14, '0'));
  // Position 31 follows 3 + 14 + 14 digits. With vICMS at zero the first indicator changes from 1
  // to 2.
  EXPECT_EQ(ex.substr(31, 2), "22");
}

}  // namespace
