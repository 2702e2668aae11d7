/*
 * Loads a signing certificate into FContexto from PKCS#12 content, the store folder or a PKCS#11
 * token, and uses it to compute and check digests and RSA signatures. Signing and checking load
 * the certificate on demand through the base class, and the description kept in FpDadosCertificado
 * is taken from the loaded context. Where the private key lives decides the path: a file's key
 * signs while the stream is hashed, a device's key signs a digest computed here first.
 * DescarregarCertificado drops the context, the cached PKCS#12 bytes and the base's state
 * together, so that none of them outlives the others.
 */
#include "dfe/ssl/DFeWinCrypt.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <cstdio>

#include "dfe/base/Base64.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/CertStore.h"
#include "dfe/ssl/OpenSSLUtil.h"

namespace tarvo {

namespace {

// The mask keeps the low 32 bits, since unsigned long has 64 on some platforms and would print
// more digits: 0x80090016 gives "80090016" and 5 gives "00000005".
std::string Hexa8(unsigned long codigo) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%08lX", codigo & 0xFFFFFFFFul);
  return buf;
}

// A failed step of a digest or signature: its text and the library's error code.
[[noreturn]] void FalhaPasso(const std::string& texto, unsigned long codigo = 0) {
  // Zero means the caller holds no code of its own, so the latest one in OpenSSL's queue is used.
  // It has to be read before the queue is cleared on the next line.
  if (codigo == 0) codigo = ERR_peek_last_error();
  ERR_clear_error();
  throw EZUReDFeException(texto + " , erro: $" + Hexa8(codigo));
}

}  // namespace

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ADFeSSL) : TDFeSSLCryptClass(ADFeSSL) { InicializarOpenSSL(); }

// Unloading here wipes the cached PKCS#12 bytes before the string's memory is given back.
TDFeWinCrypt::~TDFeWinCrypt() { TDFeWinCrypt::DescarregarCertificado(); }

std::string TDFeWinCrypt::ClassName() const { return "TDFeWinCrypt"; }

// Opens nothing: it judges the configured location and name. Loading by serial number and listing
// use the answer to decide whether the store folder is consulted before the tokens.
bool TDFeWinCrypt::AbrirStore() {
  TSSLStoreLocation local = FpDFeSSL.StoreLocation();
  if (local == slSmartCard) return false;
  if ((local == slCurrentUser || local == slLocalMachine) && SameText(FpDFeSSL.StoreName(), "My"))
    return true;
  throw EZUReDFeException("TDFeWinCrypt. Erro ao abrir StoreName: " + FpDFeSSL.StoreName() +
                          " Location: " + std::to_string(static_cast<int>(local)));
}

// The pointer is to this object's own member, so it lasts as long as the object, but what it
// points to changes when a certificate is unloaded or loaded.
const TDFeCertContext* TDFeWinCrypt::GetCertContextWinApi() {
  CarregarCertificadoSeNecessario();
  return &FContexto;
}

// A filled cache is returned without loading anything. Otherwise the certificate is loaded first,
// because only the context tells whether the key is on a device; PKCS#12 content that the facade
// already holds is passed on as it is, and anything else is exported from the context.
std::string TDFeWinCrypt::GetCertPFXData() {
  if (FPFXCache.empty()) {
    CarregarCertificadoSeNecessario();
    if (FContexto.ChaveNoDispositivo())
      throw EZUReDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
    if (!FpDFeSSL.DadosPFX().empty()) {
      FPFXCache = FpDFeSSL.DadosPFX();
    } else {
      // The store keeps the file under its own password; the HTTP back-ends open these
      // bytes with the facade's.
      FPFXCache = ExportCertStoreToPFXData(FContexto, FpDFeSSL.Senha());
    }
  }
  return FPFXCache;
}

void TDFeWinCrypt::CarregarCertificadoDeDadosPFX() {
  TDFeCertStore::AbrirPKCS12(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha(), FContexto);
}

void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() {
  const std::string serie = FpDFeSSL.NumeroSerie();
  std::string dados, senha;
  TDFeCertStore store(FpDFeSSL.PastaCertificados());
  // AbrirStore comes first in the condition, so with the smart-card location the folder is not
  // searched and the serial number goes straight to the tokens.
  if (AbrirStore() && store.Localizar(serie, dados, senha)) {
    try {
      TDFeCertStore::AbrirPKCS12(dados, senha, FContexto);
    } catch (...) {
      // The store's password is overwritten on both ways out, here when opening fails and below
      // when it succeeds.
      OPENSSL_cleanse(senha.data(), senha.size());
      throw;
    }
    OPENSSL_cleanse(senha.data(), senha.size());
    return;
  }
  if (!CarregarDoDispositivo(serie))
    throw EZUReDFeExceptionDispositivo("Certificado Série: \"" + serie + "\", não encontrado!",
                                       EZUReDFeExceptionDispositivo::mdAusente);
}

TOrigemPKCS11 TDFeWinCrypt::OrigemPKCS11() const { return {FpDFeSSL.ModuloPKCS11(), FpDFeSSL.TokenPKCS11()}; }

// Reads each certificate listed on the tokens and opens the key of the first whose serial number
// matches. An entry whose DER cannot be read leaves x null, counts as no match and is passed over;
// X509_free accepts the null.
bool TDFeWinCrypt::CarregarDoDispositivo(const std::string& NumeroSerie) {
  const TOrigemPKCS11 origem = OrigemPKCS11();
  for (const TCertificadoPKCS11& c : ListarCertificadosPKCS11(origem)) {
    X509* x = LerCertificadoDER(c.DER);
    const bool igual = x && MesmoNumeroSerie(NumeroSerieCertificado(x), NumeroSerie);
    X509_free(x);
    if (!igual) continue;
    try {
      AbrirChavePKCS11(origem, c, FpDFeSSL.Senha(), FContexto);
    } catch (const EZUReDFeExceptionDispositivo& e) {
      // A refused PIN is not presented again: the facade forgets it, as the platform's store
      // forgot a smart card's.
      if (e.Motivo() == EZUReDFeExceptionDispositivo::mdPINRecusado) FpDFeSSL.SetSenha("");
      throw;
    }
    return true;
  }
  return false;
}

void TDFeWinCrypt::LerInfoCertificadoCarregado() {
  if (!FContexto.Certificado()) throw EZUReDFeException("Certificado Digital não Carregado!");
  DescreverCertificado(FContexto.Certificado(), FpDadosCertificado);
  if (FContexto.ChaveNoDispositivo()) {
    FpDadosCertificado.SetTipo(tpcA3);
    FpDadosCertificado.SetDispositivo(FContexto.Dispositivo()->Token);
  } else {
    // A context with a certificate but no private key is neither A1 nor A3, so it is described as
    // tpcDesconhecido.
    FpDadosCertificado.SetTipo(FContexto.ChavePrivada() ? tpcA1 : tpcDesconhecido);
  }
}

std::string TDFeWinCrypt::Versao() { return OpenSSL_version(OPENSSL_VERSION); }

namespace {

// Two failures are told apart: dgstRMD160 leaves nome null and is refused for this class, while a
// name that the OpenSSL in use does not offer is reported as missing from the provider.
const EVP_MD* DigestWinCrypt(TSSLDgst d, const std::string& classe) {
  const char* nome = nullptr;
  switch (d) {
    case dgstMD2: nome = "md2"; break;
    case dgstMD4: nome = "md4"; break;
    case dgstMD5: nome = "md5"; break;
    case dgstSHA:
    case dgstSHA1: nome = "sha1"; break;
    case dgstSHA256: nome = "sha256"; break;
    case dgstSHA512: nome = "sha512"; break;
    case dgstRMD160:
      break;
  }
  if (!nome) throw EZUReDFeException("Digest " + NomeEnumerado(d) + " não suportado em " + classe);
  // Cleared so that a code left by earlier work is not reported as the reason for this lookup's
  // failure.
  ERR_clear_error();
  const EVP_MD* md = EVP_get_digestbyname(nome);
  if (!md) FalhaPasso("O Provedor de Criptografia não suporta o algoritmo: " + NomeEnumerado(d));
  return md;
}

}  // namespace

std::string TDFeWinCrypt::CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) {
  const EVP_MD* md = DigestWinCrypt(Digest, ClassName());
  EVP_PKEY* chave = nullptr;
  if (Assina) {
    // Signing needs the private key, so a context that holds just a public certificate is loaded
    // again. A plain digest skips this block and needs no certificate.
    if (!FContexto.ChavePrivada()) CarregarCertificado();
    if (!FContexto.Certificado()) FalhaPasso("Certificado não pode ser carregado po MS CryptoAPI");
    chave = FContexto.ChavePrivada();
    if (!chave) {
      ERR_clear_error();
      throw EZUReDFeExceptionNoPrivateKey("O recipiente da chave não pôde ser aberto , erro: $" +
                                          Hexa8(0x80090016ul));
    }
  }
  std::string erro;
  unsigned long codigo = 0;
  // A key on a device signs the digest there; the document itself is digested here.
  const bool noDispositivo = chave && FContexto.ChaveNoDispositivo();
  // With a file's key the result is already the signature; with a null key it is the digest, which
  // the device then signs below. An empty result means the step failed.
  std::string r = HashStream(AStream, md, noDispositivo ? nullptr : chave, erro, &codigo);
  if (r.empty()) FalhaPasso(Assina ? "CryptSignHash" : "CryptHashData", codigo);
  if (!noDispositivo) return r;
  try {
    return AssinarNoDispositivo(FContexto, md, r);
  } catch (const EZUReDFeExceptionDispositivo&) {
    // The key's session is gone or unusable: the next signature loads the certificate again,
    // finding the token anew.
    DescarregarCertificado();
    throw;
  }
}

bool TDFeWinCrypt::ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                               bool Assinado) {
  const EVP_MD* md = DigestWinCrypt(Digest, ClassName());
  if (Assinado) {
    // Checking needs the certificate alone, so one loaded by CarregarCertificadoPublico, without a
    // private key, will do.
    if (!FContexto.Certificado()) CarregarCertificado();
    return VerificarHashAssinado(FContexto, AStream, Digest, Hash);
  }
  std::string erro;
  unsigned long codigo = 0;
  std::string d = HashStream(AStream, md, nullptr, erro, &codigo);
  if (d.empty()) FalhaPasso("CryptHashData", codigo);
  return Hash.find(d) != std::string::npos;
}

void TDFeWinCrypt::DescarregarCertificado() {
  FContexto.Liberar();
  // Overwritten before clear(), which sets the length to zero but leaves the old bytes in the
  // buffer.
  OPENSSL_cleanse(FPFXCache.data(), FPFXCache.size());
  FPFXCache.clear();
  TDFeSSLCryptClass::DescarregarCertificado();
}

std::string TDFeWinCrypt::SelecionarCertificado() {
  DescarregarCertificado();
  const auto& dialogo = FpDFeSSL.OnSelecionarCertificado();
  if (!dialogo) return TDFeSSLCryptClass::SelecionarCertificado();
  LerCertificadosStore();
  std::string serie = dialogo(FpListaCertificados);
  DescarregarCertificado();
  // A blank answer is a cancelled choice: the result is empty and no certificate stays loaded.
  if (Trim(serie).empty()) return {};
  FpDFeSSL.SetNumeroSerie(serie);
  CarregarCertificado();
  // The serial number returned is read from the description of the loaded certificate, not echoed
  // from the dialog's answer.
  return FpDadosCertificado.NumeroSerie();
}

void TDFeWinCrypt::LerCertificadosStore() {
  ListarCertificadosDisponiveis(FpDFeSSL.PastaCertificados(), AbrirStore(), OrigemPKCS11(), FpListaCertificados);
}

bool TDFeWinCrypt::VerificarHashAssinado(const TDFeCertContext& Contexto, std::istream& AStream, TSSLDgst Digest,
                                         const std::string& Hash) {
  const EVP_MD* md = DigestWinCrypt(Digest, ClassName());
  std::string erro;
  unsigned long codigo = 0;
  bool ok = VerificarAssinaturaStream(AStream, md, Contexto.Certificado(), Hash, erro, &codigo);
  // A text in erro means the check could not be made, and raises; a signature that simply does not
  // match comes back as false.
  if (!erro.empty()) FalhaPasso("CryptImportPublicKeyInfo", codigo);
  return ok;
}

bool TDFeWinCrypt::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // Copied first: the text may be the DERBase64 of the description that unloading clears.
  const std::string dados = DadosX509Base64;
  DescarregarCertificado();
  return LerCertificadoPublico(dados, FContexto, FpDadosCertificado);
}

bool TDFeWinCrypt::LerCertificadoPublico(const std::string& DadosX509Base64, TDFeCertContext& Contexto,
                                         TDadosCertificado& Dados) {
  auto der = TryDecodeBase64(DadosX509Base64);
  if (!der) return false;
  X509* c = LerCertificadoDER(*der);
  if (!c) return false;
  // The context takes the certificate over, so it is not freed here and can still be described on
  // the next line. The null key marks it as good for checking, not for signing.
  Contexto.Assumir(c, nullptr, {});
  DescreverCertificado(c, Dados);
  return !Dados.SubjectName().empty();
}

void ListarCertificadosDisponiveis(const std::string& Pasta, bool comPasta, const TOrigemPKCS11& origem,
                                   TListaCertificados& Lista) {
  Lista.Clear();
  if (comPasta) TDFeCertStore(Pasta).Listar(Lista);
  for (const TCertificadoPKCS11& c : ListarCertificadosPKCS11(origem)) {
    X509* x = LerCertificadoDER(c.DER);
    // An unreadable certificate on a token is left out of the list instead of ending the listing.
    if (!x) continue;
    auto d = std::make_unique<TDadosCertificado>();
    DescreverCertificado(x, *d);
    X509_free(x);
    d->SetTipo(tpcA3);
    d->SetDispositivo(c.RotuloToken);
    Lista.Add(std::move(d));
  }
}

void PFXDataToCertContextWinApi(const std::string& DadosPFX, const std::string& Senha,
                                TDFeCertContext& ctx) {
  TDFeCertStore::AbrirPKCS12(DadosPFX, Senha, ctx);
}

std::string ExportCertStoreToPFXData(const TDFeCertContext& ctx, const std::string& Senha) {
  // A context without a private key and an export that yields nothing both end in the same
  // exception below.
  std::string pfx = ctx.ChavePrivada() ? ExportarPKCS12(ctx, Senha) : std::string();
  if (pfx.empty()) throw EZUReDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
  return pfx;
}

bool GetCertIsHardware(const TDFeCertContext& ctx) { return ctx.ChaveNoDispositivo(); }

void SetCertificatePIN(const TDFeCertContext& ctx, const std::string&, bool Raise) {
  if (Raise && !ctx.ChaveNoDispositivo())
    throw EZUReDFeException("Nenhum Certificado A3 (cartão ou token) encontrado: o certificado carregado é de arquivo");
}

TDFeCapicom::~TDFeCapicom() = default;

std::string TDFeCapicom::ClassName() const { return "TDFeCapicom"; }

}  // namespace tarvo
