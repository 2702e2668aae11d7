/*
 * Does the certificate work with OpenSSL: opens and writes PKCS#12 content, decodes and describes
 * certificates, and hashes, signs or verifies streams in blocks. LerPKCS12 starts the providers,
 * checks the password and hands certificate, key and chain to a TDFeCertContext, keeping the last
 * one opened to answer the same bytes and password from memory. DescreverCertificado fills its
 * record through the smaller readers here. Failures pass through the calling thread's OpenSSL
 * error queue: ErroOpenSSL empties it into a text, and several functions clear it so that
 * leftovers do not show up in a later message.
 */
#include "dfe/ssl/OpenSSLUtil.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "dfe/base/Base64.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

struct Pkcs12Free {
  void operator()(PKCS12* p) const { PKCS12_free(p); }
};

constexpr std::size_t kBloco = 0x2000;

// ICP-Brasil other-names: 2.16.76.1.3.3 the company's CNPJ, 2.16.76.1.3.1 the holder's
// birth date (8 digits) followed by the CPF (11 digits) and more.
constexpr const char* kOidCNPJ = "2.16.76.1.3.3";
constexpr const char* kOidPessoaFisica = "2.16.76.1.3.1";

// Gives the bytes as stored, with no character set conversion; a null value or any type not listed
// gives an empty text.
std::string TextoASN1(const ASN1_TYPE* t) {
  if (!t) return {};
  switch (t->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_T61STRING: {
      const ASN1_STRING* s = t->value.asn1_string;
      return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                         static_cast<std::size_t>(ASN1_STRING_length(s)));
    }
    default:
      return {};
  }
}

std::string ExtrairNumero(const std::string& valor, bool pessoaFisica) {
  std::string v = Trim(valor);
  // For "0101198011144477735" the first 8 characters are the date and the next 11 give
  // "11144477735". The length test also keeps substr from throwing on a short value. Check digits
  // are not tested here.
  if (pessoaFisica) return v.size() > 8 ? Trim(v.substr(8, 11)) : std::string();
  return v.substr(0, 14);
}

// The value of the other-name in the subject alternative name.
std::string OutroNomeSAN(X509* cert, const char* oid) {
  // The decoded list is a new structure that belongs to this function. The text found is copied
  // out of it, so it outlives the release below.
  auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!nomes) return {};
  ASN1_OBJECT* alvo = OBJ_txt2obj(oid, 1);
  std::string achado;
  bool encontrou = false;
  for (int i = 0; alvo && !encontrou && i < sk_GENERAL_NAME_num(nomes); ++i) {
    const GENERAL_NAME* gn = sk_GENERAL_NAME_value(nomes, i);
    if (gn->type != GEN_OTHERNAME || OBJ_cmp(gn->d.otherName->type_id, alvo) != 0) continue;
    // The first entry with the identifier ends the search, even when its value is of a type that
    // TextoASN1 gives as empty.
    encontrou = true;
    achado = TextoASN1(gn->d.otherName->value);
  }
  ASN1_OBJECT_free(alvo);
  GENERAL_NAMES_free(nomes);
  return achado;
}

// Some issuers (and the test certificates of the authorities' samples) write the same value
// as an extension of its own, with the other-name's identifier as the extension's.
std::string ExtensaoPropria(X509* cert, const char* oid) {
  ASN1_OBJECT* alvo = OBJ_txt2obj(oid, 1);
  if (!alvo) return {};
  int pos = X509_get_ext_by_OBJ(cert, alvo, -1);
  ASN1_OBJECT_free(alvo);
  if (pos < 0) return {};
  const ASN1_OCTET_STRING* dados = X509_EXTENSION_get_data(X509_get_ext(cert, pos));
  const unsigned char* p = ASN1_STRING_get0_data(dados);
  long n = ASN1_STRING_length(dados);
  const unsigned char* q = p;
  ASN1_TYPE* t = d2i_ASN1_TYPE(nullptr, &q, n);
  // The content counts as ASN.1 only when the decoding uses every byte: 0C 0E followed by 14
  // characters gives those 14. When decoding fails or leaves bytes over, as with a number written
  // bare, the content is taken as it is.
  std::string v = (t && q == p + n) ? TextoASN1(t) : std::string(reinterpret_cast<const char*>(p), n);
  ASN1_TYPE_free(t);
  ERR_clear_error();
  return v;
}

OSSL_PROVIDER* gProvedorPadrao = nullptr;
OSSL_PROVIDER* gProvedorLegado = nullptr;

// The legacy provider keeps a child library context that OpenSSL's own clean-up at exit
// does not free unless the provider was unloaded first.
void DescarregarProvedores() {
  if (gProvedorLegado) OSSL_PROVIDER_unload(gProvedorLegado);
  if (gProvedorPadrao) OSSL_PROVIDER_unload(gProvedorPadrao);
  gProvedorLegado = gProvedorPadrao = nullptr;
}

}  // namespace

bool InicializarOpenSSL() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Loading any provider explicitly stops the default one from loading by itself.
    gProvedorPadrao = OSSL_PROVIDER_load(nullptr, "default");
    // PKCS#12 files written by older programs use ciphers, such as 40-bit RC2, that only this
    // provider has. Its absence is not fatal: the queue is cleared and the result tells the
    // caller.
    gProvedorLegado = OSSL_PROVIDER_load(nullptr, "legacy");
    ERR_clear_error();
    // Exit handlers run in reverse order of registration, so registering after the loads puts this
    // one ahead of any set during them.
    std::atexit(DescarregarProvedores);
  });
  return gProvedorLegado != nullptr;
}

// Empties the queue, oldest error first, joining the texts with "; ". The first code is usually
// the root cause; it stays 0, and the text empty, when nothing was queued.
std::string ErroOpenSSL(unsigned long* primeiroCodigo) {
  std::string out;
  if (primeiroCodigo) *primeiroCodigo = 0;
  while (unsigned long e = ERR_get_error()) {
    if (primeiroCodigo && *primeiroCodigo == 0) *primeiroCodigo = e;
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out;
}

namespace {

// The last content opened whole, with the digest of its bytes and password (never the password
// itself): every component that signs with or presents the same certificate (the preparers and
// the senders of the cycle, one each) would otherwise decrypt it again, a key derivation of
// thousands of rounds. Its OpenSSL objects are shared, each counted once more, as contexts
// share them for a TLS exchange; another file, or another password, is opened and checked as
// ever.
struct TPKCS12Aberto {
  // Guards the two fields below, which must change together: a digest paired with another file's
  // context would hand out the wrong key.
  std::mutex Trava;
  std::string Resumo;
  std::shared_ptr<const TDFeCertContext> Contexto;
};

TPKCS12Aberto& UltimoPKCS12() {
  static TPKCS12Aberto aberto;
  return aberto;
}

// SHA-256 of the content followed by SHA-256 of the password; empty when it cannot be had.
std::string ResumoPKCS12(std::string_view dados, const std::string& senha) {
  // Two digests of fixed length, 32 bytes each, keep content and password apart: moving a byte
  // from one to the other changes the result. An empty result makes LerPKCS12 skip the memory for
  // that call.
  unsigned char d[2 * EVP_MAX_MD_SIZE];
  unsigned int n1 = 0, n2 = 0;
  if (EVP_Digest(dados.data(), dados.size(), d, &n1, EVP_sha256(), nullptr) != 1 ||
      EVP_Digest(senha.data(), senha.size(), d + n1, &n2, EVP_sha256(), nullptr) != 1) {
    ERR_clear_error();
    return {};
  }
  return std::string(reinterpret_cast<const char*>(d), n1 + n2);
}

// The context's objects in ctx, each counted once more.
void CopiarContexto(const TDFeCertContext& origem, TDFeCertContext& ctx) {
  // The receiving context releases what it is given, so each object needs its own reference before
  // Assumir; without it, the first context released would free objects the other still uses.
  X509_up_ref(origem.Certificado());
  EVP_PKEY_up_ref(origem.ChavePrivada());
  std::vector<X509*> cadeia;
  for (X509* c : origem.Cadeia()) {
    X509_up_ref(c);
    cadeia.push_back(c);
  }
  ctx.Assumir(origem.Certificado(), origem.ChavePrivada(), std::move(cadeia));
}

}  // namespace

TResultadoPKCS12 LerPKCS12(std::string_view dados, const std::string& senha, TDFeCertContext& ctx,
                           std::string& erro) {
  // Must run before UltimoPKCS12: its exit handler is then registered ahead of the static's
  // destructor, so at exit the kept context is destroyed first, while the providers are still
  // loaded.
  InicializarOpenSSL();
  // Emptied first, so that every failing return leaves no earlier certificate in ctx.
  ctx.Liberar();
  erro.clear();
  const std::string resumo = dados.empty() ? std::string() : ResumoPKCS12(dados, senha);
  TPKCS12Aberto& aberto = UltimoPKCS12();
  if (!resumo.empty()) {
    std::lock_guard<std::mutex> trava(aberto.Trava);
    // The digest covers the password too, so a wrong password for the same file does not match and
    // goes on to the MAC check.
    if (aberto.Contexto && aberto.Resumo == resumo) {
      CopiarContexto(*aberto.Contexto, ctx);
      return TResultadoPKCS12::Ok;
    }
  }
  // Drops errors left by earlier calls in this thread, which would otherwise be reported as this
  // file's.
  ERR_clear_error();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.data());
  std::unique_ptr<PKCS12, Pkcs12Free> p12(
      dados.empty() ? nullptr : d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size())));
  if (!p12) {
    erro = ErroOpenSSL();
    return TResultadoPKCS12::Invalido;
  }
  // PKCS12_parse takes an empty password as either "" or none, as the writers differ.
  const char* pass = senha.c_str();
  // Checked apart from the parse to tell a wrong password from content that cannot be opened. A
  // file with no MAC skips this, and any trouble with it appears as Falha below.
  if (PKCS12_mac_present(p12.get())) {
    bool ok = PKCS12_verify_mac(p12.get(), pass, static_cast<int>(senha.size())) == 1;
    // An empty password and no password derive different MAC keys, so both forms are tried before
    // the password is called wrong.
    if (!ok && senha.empty()) ok = PKCS12_verify_mac(p12.get(), nullptr, 0) == 1;
    if (!ok) {
      erro = ErroOpenSSL();
      // A mismatch alone may queue no error, and the caller still needs a text.
      if (erro.empty()) erro = "mac verify failure";
      return TResultadoPKCS12::SenhaErrada;
    }
  }
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* extras = nullptr;
  if (PKCS12_parse(p12.get(), pass, &chave, &cert, &extras) != 1) {
    erro = ErroOpenSSL();
    return TResultadoPKCS12::Falha;
  }
  std::vector<X509*> cadeia;
  for (int i = 0; extras && i < sk_X509_num(extras); ++i) cadeia.push_back(sk_X509_value(extras, i));
  // Frees only the stack; its certificates are now held by cadeia and go to the context.
  sk_X509_free(extras);
  bool par = chave && cert && X509_check_private_key(cert, chave) == 1;
  ERR_clear_error();
  // Handed over before the pair is judged, so that Liberar is the one release for a missing key, a
  // missing certificate or a mismatch.
  ctx.Assumir(cert, chave, std::move(cadeia));
  if (!par) {
    ctx.Liberar();
    return TResultadoPKCS12::SemChavePrivada;
  }
  // Only a complete, matching pair is kept, in place of the previous one. The lock covers the swap
  // and not the decryption, so two threads may open the same file at once, and the last to finish
  // is the one kept.
  if (!resumo.empty()) {
    std::shared_ptr<const TDFeCertContext> compartilhado = ctx.Compartilhar();
    std::lock_guard<std::mutex> trava(aberto.Trava);
    aberto.Resumo = resumo;
    aberto.Contexto = std::move(compartilhado);
  }
  return TResultadoPKCS12::Ok;
}

// The caller owns the certificate returned and must free it with X509_free; null means empty or
// undecodable input.
X509* LerCertificadoDER(std::string_view der) {
  if (der.empty()) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* c = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!c) ERR_clear_error();
  return c;
}

std::string DERCertificado(X509* cert) {
  unsigned char* buf = nullptr;
  // With a null buffer OpenSSL allocates one of the right size, which must go back through
  // OPENSSL_free once copied.
  int n = i2d_X509(cert, &buf);
  if (n <= 0) return {};
  std::string out(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  OPENSSL_free(buf);
  return out;
}

std::string ExportarPKCS12(const TDFeCertContext& ctx, const std::string& senha) {
  if (!ctx.Certificado() || !ctx.ChavePrivada()) return {};
  STACK_OF(X509)* ca = nullptr;
  if (!ctx.Cadeia().empty()) {
    ca = sk_X509_new_null();
    // The push adds no reference, which is why only the stack is freed afterwards.
    for (X509* c : ctx.Cadeia()) sk_X509_push(ca, c);
  }
  // The zeros leave the algorithms, iteration counts and key type to OpenSSL's defaults.
  PKCS12* p12 = PKCS12_create(senha.c_str(), nullptr, ctx.ChavePrivada(), ctx.Certificado(), ca, 0, 0,
                              0, 0, 0);
  sk_X509_free(ca);  // the certificates stay the context's
  if (!p12) {
    ERR_clear_error();
    return {};
  }
  unsigned char* buf = nullptr;
  int n = i2d_PKCS12(p12, &buf);
  PKCS12_free(p12);
  if (n <= 0) return {};
  std::string out(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  OPENSSL_free(buf);
  return out;
}

std::string BytesParaHexa(std::string_view bytes) {
  static const char* h = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type matters: a byte such as 0xF3 must index as 15 and 3, giving "F3", where a
  // signed char could give a negative index.
  for (unsigned char c : bytes) {
    out.push_back(h[c >> 4]);
    out.push_back(h[c & 15]);
  }
  return out;
}

std::string NumeroSerieCertificado(const X509* cert) {
  const ASN1_INTEGER* s = X509_get0_serialNumber(cert);
  if (!s) return {};
  // OpenSSL holds the magnitude without the zero byte that DER puts before a high first bit, so
  // serial 00 9A 01 comes out as "9A01". MesmoNumeroSerie evens out such differences.
  return BytesParaHexa(std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                        static_cast<std::size_t>(ASN1_STRING_length(s))));
}

// Drops leading "00" pairs and ignores case, so "009A01" equals "9a01". The last pair is kept, so
// a serial of zero stays "00". Only whole pairs go: "1AB" and "01AB" differ.
bool MesmoNumeroSerie(std::string_view a, std::string_view b) {
  auto semZeros = [](std::string_view s) {
    while (s.size() > 2 && s.substr(0, 2) == "00") s.remove_prefix(2);
    return s;
  };
  return SameText(semZeros(a), semZeros(b));
}

std::string NomeX509(const X509_NAME* nome) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || !nome) return {};
  // Gives names in the certificate's own order with short field names, as in "C=BR, O=ICP-Brasil".
  // Text is converted to UTF-8 and control characters are escaped, while accented letters stay
  // readable.
  unsigned long flags = XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_FN_SN | ASN1_STRFLGS_UTF8_CONVERT |
                        ASN1_STRFLGS_ESC_CTRL;
  if (X509_NAME_print_ex(bio.get(), nome, 0, flags) < 0) {
    ERR_clear_error();
    return {};
  }
  char* p = nullptr;
  // The pointer is into the BIO's own memory, so the text is copied before the BIO goes.
  long n = BIO_get_mem_data(bio.get(), &p);
  return n > 0 ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

TDateTime TempoASN1ParaLocal(const ASN1_TIME* t) {
  // ASN1_TIME_to_tm reads a two-digit UTCTime year by the certificate rule (50–99 are
  // 19xx, 00–49 are 20xx).
  std::tm tm{};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) {
    ERR_clear_error();
    return 0;
  }
  // The fields are UTC, so timegm is needed: mktime would read them as local time and shift the
  // date by the zone's offset. The 0 returned above stands for a missing or unreadable date.
  return UnixToDateTimeLocal(static_cast<std::int64_t>(timegm(&tm)));
}

// The company's number comes before the person's, and the alternative name before a separate
// extension. A blank value passes to the next source, but the first one with text decides the
// result. For a person, what comes back is a CPF of 11 digits.
std::string CNPJDasExtensoes(X509* cert) {
  std::string v = OutroNomeSAN(cert, kOidCNPJ);
  if (!Trim(v).empty()) return ExtrairNumero(v, false);
  v = OutroNomeSAN(cert, kOidPessoaFisica);
  if (!Trim(v).empty()) return ExtrairNumero(v, true);
  v = ExtensaoPropria(cert, kOidCNPJ);
  if (!Trim(v).empty()) return ExtrairNumero(v, false);
  v = ExtensaoPropria(cert, kOidPessoaFisica);
  if (!Trim(v).empty()) return ExtrairNumero(v, true);
  return {};
}

void DescreverCertificado(X509* cert, TDadosCertificado& dados) {
  dados.Clear();
  if (!cert) return;
  dados.SetNumeroSerie(NumeroSerieCertificado(cert));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // The thumbprint is the SHA-1 of the certificate's DER bytes, the form certificate stores
  // commonly show.
  if (X509_digest(cert, EVP_sha1(), md, &n) == 1)
    dados.SetThumbPrint(BytesParaHexa(std::string_view(reinterpret_cast<char*>(md), n)));
  dados.SetSubjectName(NomeX509(X509_get_subject_name(cert)));
  // Tested after the subject is set: the extensions are read only if the record still has no
  // number by then.
  if (dados.CNPJ().empty()) dados.SetCNPJ(CNPJDasExtensoes(cert));
  dados.SetDataVenc(TempoASN1ParaLocal(X509_get0_notAfter(cert)));
  dados.SetDataInicioValidade(TempoASN1ParaLocal(X509_get0_notBefore(cert)));
  dados.SetIssuerName(NomeX509(X509_get_issuer_name(cert)));
  dados.SetDERBase64(EncodeBase64(DERCertificado(cert)));
  ERR_clear_error();
}

// Gives the raw digest when chave is null, else the signature by that key. The stream is read from
// its start, wherever it stood, and is left at its end. An empty result comes with a failure,
// whose text and first code go to erro and codigo.
std::string HashStream(std::istream& s, const EVP_MD* md, EVP_PKEY* chave, std::string& erro,
                       unsigned long* codigo) {
  erro.clear();
  if (codigo) *codigo = 0;
  MdCtx ctx(EVP_MD_CTX_new());
  bool ok = ctx && (chave ? EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, chave) == 1
                          : EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1);
  // Must come before seekg: a stream already read to its end has its fail bit set, and seekg would
  // then not move it.
  s.clear();
  s.seekg(0);
  // On the stack: a zero-filled heap block for every digest cost more than most digests.
  char bloco[kBloco];
  while (ok && s) {
    s.read(bloco, static_cast<std::streamsize>(kBloco));
    std::streamsize n = s.gcount();
    // A short last read sets the fail bit but still counts its bytes: 10000 bytes come as 8192 and
    // then 1808, and the loop ends after both are hashed.
    if (n <= 0) break;
    ok = (chave ? EVP_DigestSignUpdate(ctx.get(), bloco, static_cast<std::size_t>(n))
                : EVP_DigestUpdate(ctx.get(), bloco, static_cast<std::size_t>(n))) == 1;
  }
  std::string out;
  if (ok && chave) {
    std::size_t tam = 0;
    // This first call only asks for the largest size the signature may have. The second writes it
    // and sets the real size, which can be smaller, as with ECDSA, hence the resize.
    ok = EVP_DigestSignFinal(ctx.get(), nullptr, &tam) == 1;
    out.assign(tam, '\0');
    ok = ok && EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &tam) == 1;
    out.resize(tam);
  } else if (ok) {
    unsigned char buf[EVP_MAX_MD_SIZE];
    unsigned int tam = 0;
    ok = EVP_DigestFinal_ex(ctx.get(), buf, &tam) == 1;
    out.assign(reinterpret_cast<char*>(buf), tam);
  }
  if (!ok) {
    erro = ErroOpenSSL(codigo);
    return {};
  }
  return out;
}

// Text in erro means that the check could not be carried out; a signature that does not match
// gives false with erro empty. The stream is read as in HashStream.
bool VerificarAssinaturaStream(std::istream& s, const EVP_MD* md, X509* cert,
                               const std::string& assinatura, std::string& erro,
                               unsigned long* codigo) {
  erro.clear();
  if (codigo) *codigo = 0;
  // Borrowed from the certificate, so it is not freed here.
  EVP_PKEY* pub = cert ? X509_get0_pubkey(cert) : nullptr;
  MdCtx ctx(EVP_MD_CTX_new());
  bool ok = pub && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, pub) == 1;
  s.clear();
  s.seekg(0);
  char bloco[kBloco];
  while (ok && s) {
    s.read(bloco, static_cast<std::streamsize>(kBloco));
    std::streamsize n = s.gcount();
    if (n <= 0) break;
    ok = EVP_DigestVerifyUpdate(ctx.get(), bloco, static_cast<std::size_t>(n)) == 1;
  }
  if (!ok) {
    erro = ErroOpenSSL(codigo);
    return false;
  }
  int r = EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()),
                                assinatura.size());
  ERR_clear_error();  // a signature that does not verify is an answer, not a failure
  return r == 1;
}

}  // namespace tarvo
