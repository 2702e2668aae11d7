/*
 * Encrypts and opens stored values with AES-256-GCM, under a 32-byte key read from its own file.
 * The shorter overloads fill in an empty name or the configured key path and end in the
 * three-argument ProtegerSegredoDe and RevelarSegredoDe, which do the work. Both fetch the key
 * through ObterChave at each call, so nothing keeps it in memory between calls, and only
 * protecting may create the file. The one state shared between calls is the configured path,
 * guarded by gMutex.
 */
#include "dfe/base/Secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Base64.h"

namespace tarvo {

ESegredoException::~ESegredoException() = default;

namespace {

constexpr std::string_view kPrefixo = "enc:";
// After the prefix, the form whose setting name is authenticated data. ":" is no Base64
// character, so no value of the older form begins like it.
constexpr std::string_view kVersaoNome = "v2:";
constexpr std::size_t kTamChave = 32;
constexpr std::size_t kTamNonce = 12;
constexpr std::size_t kTamTag = 16;

// Held only while the path is set or copied, never during file or cipher work: a call already
// running keeps the path it took, and a new one counts from the next call.
std::mutex gMutex;
std::string gArquivoChave;

// A variable that is set but empty counts as missing. With neither of them, the path is relative
// to the working directory: "./Tarvo/Tarvo.key".
std::string ArquivoChavePadrao() {
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.config";
  else
    base = ".";
  return base + "/Tarvo/Tarvo.key";
}

// 32 bytes wiped when dropped.
struct Chave {
  std::array<unsigned char, kTamChave> bytes{};
  // OPENSSL_cleanse rather than memset, which the compiler may drop for an object about to die.
  ~Chave() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Owns the descriptor, so that the throws in LerChave close it too; copying is barred because two
// owners would close the same number twice.
class Descritor {
public:
  explicit Descritor(int fd) : FFd(fd) {}
  ~Descritor() {
    if (FFd >= 0) ::close(FFd);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return FFd; }

private:
  int FFd;
};

[[noreturn]] void FalhaArquivo(const std::string& texto, const std::string& caminho, int erro) {
  throw ESegredoException(texto + ": " + caminho + " (" + std::strerror(erro) + ")");
}

// A folder another user can write lets that user put a key of their own in place, and then
// read every value protected after it.
void ConferirPasta(const std::string& caminho) {
  // A bare file name has no parent path; its folder is the working directory.
  std::filesystem::path pasta = std::filesystem::path(caminho).parent_path();
  if (pasta.empty()) pasta = ".";
  struct stat st {};
  if (::stat(pasta.c_str(), &st) != 0) return;  // a missing folder is made private
  // Mode 0755 passes and 0775 is refused, as 0775 & 022 leaves 020. The owner must be the
  // effective user or root, since an owner can give himself write permission at any time.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != ::geteuid() && st.st_uid != 0))
    throw ESegredoException("A pasta do arquivo de chave da instalação pode ser alterada por outros usuários: " +
                            pasta.string() + " (permita a escrita só ao dono, chmod go-w)");
}

// False means only that the file does not exist, which lets ObterChave create it; every other
// failure throws, so an unreadable or damaged key is never taken for a missing one.
bool LerChave(const std::string& caminho, Chave& chave) {
  ConferirPasta(caminho);
  // O_NOFOLLOW makes the opening fail when the file itself is a symbolic link, and O_CLOEXEC keeps
  // the descriptor from programs this process starts.
  Descritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    if (errno == ENOENT) return false;
    FalhaArquivo("Não foi possível ler o arquivo de chave da instalação", caminho, errno);
  }
  // Asked of the open descriptor, not of the path, so the file checked is the file read even if
  // the path is replaced in between.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    FalhaArquivo("Não foi possível ler o arquivo de chave da instalação", caminho, errno);
  if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kTamChave))
    throw ESegredoException("Arquivo de chave da instalação inválido: " + caminho);
  // A key others could read protects nothing; close the gap rather than refuse to start.
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd.get(), 0600);
  std::size_t lidos = 0;
  // A read may give fewer bytes than asked or be interrupted by a signal, so it goes on from what
  // it has. Zero means the file ended early and must throw, or the loop would never finish.
  while (lidos < kTamChave) {
    ssize_t n = ::read(fd.get(), chave.bytes.data() + lidos, kTamChave - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ESegredoException("Arquivo de chave da instalação inválido: " + caminho);
    lidos += static_cast<std::size_t>(n);
  }
  return true;
}

// Two processes starting together agree on one key: the durable creation never replaces a
// file, so the second one's key is dropped and it reads the first's.
void CriarChave(const std::string& caminho) {
  std::filesystem::path p(caminho);
  std::error_code ec;
  if (p.has_parent_path() && !std::filesystem::exists(p.parent_path(), ec)) {
    std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) FalhaArquivo("Não foi possível criar a pasta da chave da instalação", caminho, ec.value());
    ::chmod(p.parent_path().c_str(), 0700);
  }
  Chave nova;
  if (RAND_bytes(nova.bytes.data(), static_cast<int>(kTamChave)) != 1)
    throw ESegredoException("Não foi possível criar o arquivo de chave da instalação: " + caminho);
  try {
    CriarArquivoDuravel(caminho,
                        std::string_view(reinterpret_cast<const char*>(nova.bytes.data()), nova.bytes.size()),
                        TPermissaoArquivo::Privada);
  } catch (const EGravacaoArquivo& e) {
    FalhaArquivo("Não foi possível criar o arquivo de chave da instalação", caminho, e.Erro());
  }
}

void ObterChave(const std::string& caminho, Chave& chave, bool criar) {
  if (LerChave(caminho, chave)) return;
  // A reading that made a key would leave one that opens none of the values it was asked for.
  if (!criar) throw ESegredoException("Arquivo de chave da instalação não encontrado: " + caminho);
  // The new key is not handed back from here: reading the file again gives the key that stands on
  // disk, whichever process wrote it.
  CriarChave(caminho);
  ConferirPasta(caminho);
  if (!LerChave(caminho, chave))
    throw ESegredoException("Arquivo de chave da instalação inválido: " + caminho);
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

}  // namespace

void DefinirArquivoChaveSegredos(const std::string& caminho) {
  std::lock_guard<std::mutex> g(gMutex);
  gArquivoChave = caminho;
}

std::string ArquivoChaveSegredos() {
  std::lock_guard<std::mutex> g(gMutex);
  return gArquivoChave.empty() ? ArquivoChavePadrao() : gArquivoChave;
}

bool SegredoProtegido(std::string_view valor) {
  if (valor.size() < kPrefixo.size()) return false;
  // Only the value's side is lowered, so kPrefixo itself must stay in lower case. The cast is
  // needed because tolower is undefined for negative characters.
  for (std::size_t i = 0; i < kPrefixo.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(valor[i])) != kPrefixo[i]) return false;
  return true;
}

bool SegredoVinculado(std::string_view valor) {
  // SegredoProtegido must come first: it ensures the length without which substr would throw.
  // Unlike "enc:", the "v2:" mark is compared with its exact case.
  return SegredoProtegido(valor) && valor.substr(kPrefixo.size(), kVersaoNome.size()) == kVersaoNome;
}

std::string ProtegerSegredo(std::string_view valorClaro) { return ProtegerSegredoDe("", valorClaro); }

std::string ProtegerSegredo(std::string_view valorClaro, const std::string& arquivoChave) {
  return ProtegerSegredoDe("", valorClaro, arquivoChave);
}

std::string ProtegerSegredoDe(std::string_view nome, std::string_view valorClaro) {
  return ProtegerSegredoDe(nome, valorClaro, ArquivoChaveSegredos());
}

std::string ProtegerSegredoDe(std::string_view nome, std::string_view valorClaro, const std::string& arquivoChave) {
  // Returns before the key is touched, so saving an empty setting creates no key file.
  if (valorClaro.empty()) return {};
  Chave chave;
  ObterChave(arquivoChave, chave, true);

  // One buffer holds the nonce, the ciphertext and the tag, in that order. GCM keeps the length of
  // the text, so a 5-byte secret takes 12 + 5 + 16 = 33 bytes before Base64.
  std::string bruto(kTamNonce + valorClaro.size() + kTamTag, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(bruto.data());
  auto* cifra = nonce + kTamNonce;
  if (RAND_bytes(nonce, static_cast<int>(kTamNonce)) != 1)
    throw ESegredoException("Falha ao gerar números aleatórios para proteger um segredo");

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int n = 0, fim = 0, aad = 0;
  // The order matters: the cipher, the nonce length, then the key and nonce together. The name
  // goes in with a null output, which marks it as authenticated data, and must precede the text.
  // The tag exists only after the final step.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, chave.bytes.data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &aad, reinterpret_cast<const unsigned char*>(nome.data()),
                              static_cast<int>(nome.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), cifra, &n,
                              reinterpret_cast<const unsigned char*>(valorClaro.data()),
                              static_cast<int>(valorClaro.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), cifra + n, &fim) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamTag,
                                cifra + valorClaro.size()) == 1;
  if (!ok) throw ESegredoException("Falha ao proteger um segredo (AES-256-GCM)");
  return std::string(kPrefixo) + std::string(kVersaoNome) + EncodeBase64(bruto);
}

std::string RevelarSegredo(std::string_view armazenado) { return RevelarSegredoDe("", armazenado); }

std::string RevelarSegredo(std::string_view armazenado, const std::string& arquivoChave) {
  return RevelarSegredoDe("", armazenado, arquivoChave);
}

std::string RevelarSegredoDe(std::string_view nome, std::string_view armazenado) {
  return RevelarSegredoDe(nome, armazenado, ArquivoChaveSegredos());
}

std::string RevelarSegredoDe(std::string_view nome, std::string_view armazenado, const std::string& arquivoChave) {
  // A clear value comes back without any need of the key file.
  if (!SegredoProtegido(armazenado)) return std::string(armazenado);
  const std::string kNaoAbre =
      "Não foi possível abrir um valor protegido: a chave da instalação não confere ou o valor "
      "está danificado";
  std::string_view corpo = armazenado.substr(kPrefixo.size());
  // The older form carries no name: it opens wherever it stands, until the next save binds it.
  const bool comNome = corpo.substr(0, kVersaoNome.size()) == kVersaoNome;
  if (comNome) corpo.remove_prefix(kVersaoNome.size());
  auto bruto = TryDecodeBase64(corpo);
  // Encoding again must give the same text, so each protected value has a single accepted
  // spelling. The minimum of 28 bytes, nonce plus tag, also keeps the subtraction for tamCifra
  // from wrapping around.
  if (!bruto || bruto->size() < kTamNonce + kTamTag || EncodeBase64(*bruto) != corpo)
    throw ESegredoException(kNaoAbre);

  Chave chave;
  ObterChave(arquivoChave, chave, false);
  const auto* nonce = reinterpret_cast<const unsigned char*>(bruto->data());
  const auto* cifra = nonce + kTamNonce;
  std::size_t tamCifra = bruto->size() - kTamNonce - kTamTag;
  std::string claro(tamCifra, '\0');
  std::string tag = bruto->substr(kTamNonce + tamCifra);

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int n = 0, fim = 0, aad = 0;
  // Mirrors the steps of ProtegerSegredoDe; the name is fed only for the bound form. The final
  // call compares the tag, so until it succeeds claro holds text that nothing has verified.
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, chave.bytes.data(), nonce) == 1 &&
            (!comNome || EVP_DecryptUpdate(ctx.get(), nullptr, &aad, reinterpret_cast<const unsigned char*>(nome.data()),
                                           static_cast<int>(nome.size())) == 1) &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()), &n, cifra,
                              static_cast<int>(tamCifra)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamTag, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()) + n, &fim) == 1;
  OPENSSL_cleanse(bruto->data(), bruto->size());
  // A wrong key, another name and damaged data all end here with the same message, and the
  // unverified text is wiped before the throw.
  if (!ok) {
    OPENSSL_cleanse(claro.data(), claro.size());
    throw ESegredoException(kNaoAbre);
  }
  return claro;
}

}  // namespace tarvo
