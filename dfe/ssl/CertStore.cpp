/*
 * Turns PKCS#12 content into a set of sibling files in one folder and finds it again by serial
 * number. Importing opens the content, describes its certificate and writes the set under a base
 * path built from the thumbprint. Reading goes the other way: the folder is scanned for ".cer"
 * files, their serial numbers are compared, and the sibling files are reached by swapping the
 * extension. Nothing is cached between calls, so a lookup sees the folder as it is at that moment.
 * The helpers that return a certificate hand it to the caller, who frees it.
 */
#include "dfe/ssl/CertStore.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/ArquivoPrivado.h"
#include "dfe/ssl/OpenSSLUtil.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// The name a stored password is bound to: its certificate's file name in the store.
std::string NomeSenha(const std::string& base) { return "certificado/" + fs::path(base).filename().string(); }

// The certificate files of the store, sorted by name.
std::vector<fs::path> ArquivosCer(const std::string& pasta) {
  // A folder that does not exist or cannot be read gives an empty list, so a store that was never
  // used lists nothing instead of raising.
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) return out;
  for (const auto& e : fs::directory_iterator(pasta, ec)) {
    if (!e.is_regular_file(ec)) continue;
    if (SameText(e.path().extension().string(), ".cer")) out.push_back(e.path());
  }
  // A directory is read in no set order; sorting makes "the first certificate with that serial
  // number" the same one on each call.
  std::sort(out.begin(), out.end());
  return out;
}

// Null when the file cannot be read or does not decode. Otherwise the caller owns the certificate
// and releases it with X509_free.
X509* LerCer(const fs::path& p) {
  std::string der;
  if (!LerArquivo(p.string(), der)) return nullptr;
  return LerCertificadoDER(der);
}

// The ".cer" files of the certificates with that serial number, in file-name order.
std::vector<fs::path> ArquivosDaSerie(const std::string& pasta, const std::string& NumeroSerie) {
  std::vector<fs::path> out;
  for (const auto& p : ArquivosCer(pasta)) {
    X509* c = LerCer(p);
    if (!c) continue;
    if (MesmoNumeroSerie(NumeroSerieCertificado(c), NumeroSerie)) out.push_back(p);
    X509_free(c);
  }
  return out;
}

}  // namespace

TDFeCertStore::TDFeCertStore(const std::string& Pasta, const std::string& ArquivoChave)
    : FPasta(Pasta.empty() ? PastaPadrao() : Pasta),
      FArquivoChave(ArquivoChave.empty() ? ArquivoChaveSegredos() : ArquivoChave) {}

TDFeCertStore::~TDFeCertStore() = default;

std::string TDFeCertStore::PastaPadrao() {
  std::string base;
  // A variable that is set but empty counts as absent. With only HOME=/home/u the result is
  // /home/u/.local/share/Tarvo/certificados; with neither variable the folder is relative to the
  // working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.local/share";
  else
    base = ".";
  return base + "/Tarvo/certificados";
}

std::string TDFeCertStore::ArquivoBase(const std::string& ThumbPrint) const {
  // The thumbprint is our own hexadecimal text; nothing from outside reaches the path.
  return (fs::path(FPasta) / ThumbPrint).string();
}

void TDFeCertStore::AbrirPKCS12(const std::string& DadosPFX, const std::string& Senha,
                                TDFeCertContext& ctx) {
  std::string erro;
  switch (LerPKCS12(DadosPFX, Senha, ctx, erro)) {
    case TResultadoPKCS12::Ok:
      break;
    case TResultadoPKCS12::Invalido:
      throw EZUReDFeException("O arquivo do certificado não é um PKCS#12 válido");
    case TResultadoPKCS12::SenhaErrada:
      throw EZUReDFeException("Senha do certificado incorreta");
    case TResultadoPKCS12::SemChavePrivada:
      throw EZUReDFeExceptionNoPrivateKey(
          "O arquivo do certificado não contém a chave privada.");
    case TResultadoPKCS12::Falha:
      throw EZUReDFeException("O arquivo do certificado não é um PKCS#12 válido\r\n" + erro);
  }
}

TDadosCertificado TDFeCertStore::Importar(const std::string& DadosPFX, const std::string& Senha) {
  TDFeCertContext ctx;
  // Opening comes before any write: a wrong password or a missing key raises while the store is
  // still untouched.
  AbrirPKCS12(DadosPFX, Senha, ctx);
  TDadosCertificado dados;
  DescreverCertificado(ctx.Certificado(), dados);
  // An empty thumbprint would make the base path end at the folder itself, and the files would be
  // called just ".pfx", ".senha" and ".cer".
  if (dados.ThumbPrint().empty())
    throw EZUReDFeException("O arquivo do certificado não é um PKCS#12 válido");

  CriarPastaPrivada(FPasta);
  std::string base = ArquivoBase(dados.ThumbPrint());
  // The key and the password go first: a listed certificate (.cer) is always loadable.
  GravarArquivoPrivado(base + ".pfx", DadosPFX);
  // The password opens only beside its own certificate.
  GravarArquivoPrivado(base + ".senha",
                       ProtegerSegredoDe(NomeSenha(base), Senha, FArquivoChave) + "\n");
  GravarArquivoPrivado(base + ".cer", DERCertificado(ctx.Certificado()));
  return dados;
}

void TDFeCertStore::Listar(TListaCertificados& Lista) const {
  Lista.Clear();
  for (const auto& p : ArquivosCer(FPasta)) {
    X509* c = LerCer(p);
    // One file that does not decode is passed over, so it does not hide the other certificates.
    if (!c) continue;
    auto d = std::make_unique<TDadosCertificado>();
    DescreverCertificado(c, *d);
    X509_free(c);
    Lista.Add(std::move(d));
  }
}

// The outputs count only when the result is true: a candidate without its ".senha" has already
// filled DadosPFX before the search moves on. A missing sibling file means trying the next
// candidate, but a password that does not open raises at once.
bool TDFeCertStore::Localizar(const std::string& NumeroSerie, std::string& DadosPFX,
                              std::string& Senha) const {
  for (const auto& p : ArquivosDaSerie(FPasta, NumeroSerie)) {
    fs::path base = p;
    base.replace_extension();
    std::string senhaArmazenada;
    if (!LerArquivo(base.string() + ".pfx", DadosPFX)) continue;
    if (!LerArquivo(base.string() + ".senha", senhaArmazenada)) continue;
    // The import ends the protected text with a line feed, which is not part of it and must go
    // before the text is opened.
    while (!senhaArmazenada.empty() &&
           (senhaArmazenada.back() == '\n' || senhaArmazenada.back() == '\r'))
      senhaArmazenada.pop_back();
    try {
      // The name must come out as it did at import. For AB12.cer the base is AB12 and the name
      // "certificado/AB12", the same as from the import's base path.
      Senha = RevelarSegredoDe(NomeSenha(base.string()), senhaArmazenada, FArquivoChave);
    } catch (const ESegredoException& e) {
      throw EZUReDFeException("A senha guardada do Certificado Série: \"" + NumeroSerie +
                              "\" não pôde ser aberta. " + e.what());
    }
    return true;
  }
  return false;
}

bool TDFeCertStore::Contem(const std::string& NumeroSerie) const {
  return !ArquivosDaSerie(FPasta, NumeroSerie).empty();
}

bool TDFeCertStore::Remover(const std::string& NumeroSerie) {
  bool removeu = false;
  for (const auto& p : ArquivosDaSerie(FPasta, NumeroSerie)) {
    fs::path base = p;
    base.replace_extension();
    std::error_code ec;
    // The ".cer" goes first because the searches look only at those files: a removal that stops
    // halfway leaves nothing that is still listed but cannot be loaded.
    fs::remove(p, ec);
    fs::remove(base.string() + ".pfx", ec);
    fs::remove(base.string() + ".senha", ec);
    removeu = true;
  }
  return removeu;
}

}  // namespace tarvo
