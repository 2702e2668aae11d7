/*
 * Reads PKCS#12 content or a bare public certificate into one context and hashes, signs and
 * verifies with what it holds. The context and the inherited description are filled together and
 * dropped together. Signing loads the certificate when there is no private key at hand, checking a
 * signature loads it when there is no certificate, and a plain digest needs neither. Library
 * failures become exceptions that carry the OpenSSL error text.
 */
#include "dfe/ssl/DFeOpenSSL.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <cstdio>

#include "dfe/base/Base64.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/OpenSSLUtil.h"

namespace tarvo {

namespace {

// The table is indexed by the enum value, so its order must follow TSSLDgst. A value outside the
// range gives an empty name, which the lookup in Digest then refuses.
const char* NomeDigest(TSSLDgst d) {
  static const char* nomes[] = {"md2", "md4", "md5", "rmd160", "sha", "sha1", "sha256", "sha512"};
  return (d >= dgstMD2 && d <= dgstSHA512) ? nomes[d] : "";
}

const EVP_MD* Digest(TSSLDgst d) {
  InicializarOpenSSL();
  // Errors left in the queue by earlier calls are dropped, so the text reported below belongs to
  // this lookup. The digest returned belongs to the library and is not freed.
  ERR_clear_error();
  const char* nome = NomeDigest(d);
  const EVP_MD* md = EVP_get_digestbyname(nome);
  if (!md) {
    std::string erro = ErroOpenSSL();
    throw EZUReDFeException(std::string("Erro ao carregar Digest: ") + nome + "\r\n" + erro);
  }
  return md;
}

// Compares dotted versions part by part as numbers.
bool VersaoMenor(const std::string& a, const std::string& b) {
  auto pa = Split(a, '.'), pb = Split(b, '.');
  // Missing parts count as zero, so "1.1" equals "1.1.0"; parts compare as numbers, so "1.9" comes
  // before "1.10".
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    int x = i < pa.size() ? StrToIntDef(pa[i], 0) : 0;
    int y = i < pb.size() ? StrToIntDef(pb[i], 0) : 0;
    if (x != y) return x < y;
  }
  return false;
}

}  // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ADFeSSL) : TDFeSSLCryptClass(ADFeSSL) { InicializarOpenSSL(); }

TDFeOpenSSL::~TDFeOpenSSL() { TDFeOpenSSL::DescarregarCertificado(); }

std::string TDFeOpenSSL::ClassName() const { return "TDFeOpenSSL"; }

// The pointer is to a member: it stays owned by this object, and its content goes when the
// certificate is unloaded.
const TDFeCertContext* TDFeOpenSSL::GetCertContextWinApi() {
  CarregarCertificadoSeNecessario();
  return &FContexto;
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
  std::string erro;
  TResultadoPKCS12 r = LerPKCS12(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha(), FContexto, erro);
  if (r == TResultadoPKCS12::Ok) {
    DescreverCertificado(FContexto.Certificado(), FpDadosCertificado);
    FpDadosCertificado.SetTipo(tpcA1);
    return;
  }
  // Whatever the reading put in the context is released before raising, so a certificate without
  // its key is not left behind.
  FContexto.Liberar();
  // The password was right; saying otherwise would send the user the wrong way.
  if (r == TResultadoPKCS12::SemChavePrivada)
    throw EZUReDFeExceptionNoPrivateKey(
        "Erro ao ler informações do Certificado.\r\nO arquivo não contém a Chave Privada do "
        "Certificado");
  throw EZUReDFeException("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n" +
                          erro);
}

// The base's unloading calls this virtual method, so the cached version also goes with each unload
// and is worked out again when next asked for.
void TDFeOpenSSL::Clear() {
  TDFeSSLCryptClass::Clear();
  FVersao.clear();
  FVersaoAntiga = false;
}

std::string TDFeOpenSSL::Versao() { return OpenSSLVersion(); }

std::string TDFeOpenSSL::OpenSSLVersion() const { return OpenSSL_version(OPENSSL_VERSION); }

bool TDFeOpenSSL::OpenSSLOldVersion() {
  if (FVersao.empty()) {
    unsigned long n = OpenSSL_version_num();
    if (n > 0) {
      char hexa[32];
      std::snprintf(hexa, sizeof hexa, "%09lX", n);
      std::string h(hexa);
      FVersao = h.substr(0, 2) + "." + h.substr(2, 2) + "." + h.substr(4, 2) + "." + h.substr(6);
    } else {
      std::string t = OpenSSLVersion();
      // Without a number the second word of the version text is taken: "OpenSSL 1.1.1 x" gives
      // "1.1.1".
      std::size_t a = t.find(' ');
      std::size_t b = a == std::string::npos ? a : t.find(' ', a + 1);
      FVersao = a == std::string::npos ? t : Trim(t.substr(a + 1, b == std::string::npos ? b : b - a - 1));
    }
    FVersaoAntiga = VersaoMenor(FVersao, "1.1.0");
  }
  return FVersaoAntiga;
}

std::string TDFeOpenSSL::CalcHash(std::istream& AStream, TSSLDgst Digest_, bool Assina) {
  // A context holding only a public certificate also lacks the key, so signing replaces it with
  // one loaded from the facade's sources. The key is tested again below because that load may
  // still bring none.
  if (Assina && !FContexto.ChavePrivada()) CarregarCertificado();
  const EVP_MD* md = Digest(Digest_);
  if (Assina && !FContexto.ChavePrivada())
    throw EZUReDFeExceptionNoPrivateKey("Certificado sem Chave Privada: " + FpDadosCertificado.NumeroSerie());
  std::string erro;
  // A null key asks for the plain digest. An empty result means failure, with the reason in erro.
  std::string r = HashStream(AStream, md, Assina ? FContexto.ChavePrivada() : nullptr, erro);
  if (r.empty())
    throw EZUReDFeException((Assina ? "Erro ao assinar: " : "Erro ao calcular o Digest: ") + erro);
  return r;
}

bool TDFeOpenSSL::ValidarHash(std::istream& AStream, TSSLDgst Digest_, const std::string& Hash,
                              bool Assinado) {
  if (Assinado) {
    // Verifying needs only the public certificate, so one loaded without its key will do.
    if (!FContexto.Certificado()) CarregarCertificado();
    return VerificarHashAssinado(FContexto, AStream, Digest_, Hash);
  }
  const EVP_MD* md = Digest(Digest_);
  std::string erro;
  std::string d = HashStream(AStream, md, nullptr, erro);
  if (d.empty()) throw EZUReDFeException("Erro ao calcular o Digest: " + erro);
  // Hash holds raw bytes here, not hexadecimal or Base64 text.
  return Hash.find(d) != std::string::npos;
}

void TDFeOpenSSL::DescarregarCertificado() {
  FContexto.Liberar();
  TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::VerificarHashAssinado(const TDFeCertContext& Contexto, std::istream& AStream, TSSLDgst Digest_,
                                        const std::string& Hash) {
  const EVP_MD* md = Digest(Digest_);
  std::string erro;
  bool ok = VerificarAssinaturaStream(AStream, md, Contexto.Certificado(), Hash, erro);
  // A filled erro means the check could not be carried out; a signature that simply does not match
  // returns false.
  if (!erro.empty()) throw EZUReDFeException("Erro ao verificar a assinatura: " + erro);
  return ok;
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // Copied first: the text may be the DERBase64 of the description that unloading clears.
  const std::string dados = DadosX509Base64;
  // The previous certificate is gone even if the new one does not decode. The loaded flag stays
  // false, so a later CarregarCertificadoSeNecessario still loads from the facade's sources and
  // replaces this certificate.
  DescarregarCertificado();
  return LerCertificadoPublico(dados, FContexto, FpDadosCertificado);
}

bool TDFeOpenSSL::LerCertificadoPublico(const std::string& DadosX509Base64, TDFeCertContext& Contexto,
                                        TDadosCertificado& Dados) {
  auto der = TryDecodeBase64(DadosX509Base64);
  if (!der) return false;
  X509* c = LerCertificadoDER(*der);
  if (!c) return false;
  // The context takes over the certificate, so it is not freed here; the null key marks it as good
  // for verifying only.
  Contexto.Assumir(c, nullptr, {});
  DescreverCertificado(c, Dados);
  Dados.SetTipo(tpcA1);
  return true;
}

}  // namespace tarvo
