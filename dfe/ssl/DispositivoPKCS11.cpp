// OpenSSL 3 marks the RSA key-method interface deprecated; it is still the one way to give
// OpenSSL (and so the TLS layer) an RSA key whose private operation happens elsewhere. The file
// compiles on its own (not in a unity batch), so the switch holds for every OpenSSL header it reads.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "dfe/ssl/DispositivoPKCS11.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <p11-kit/p11-kit.h>
#include <p11-kit/pkcs11.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/ssl/OpenSSLUtil.h"

// Why not OpenSSL's PKCS#11 engine (Debian's libengine-pkcs11-openssl): it can be loaded once in
// a process (a second instance fails to bind), binds one module for the process's life, and every
// key it opened keeps it started, so it never lets its module go. A module would then never be
// restarted: no other module could be configured, and a token added to a module that counts its
// tokens when it starts (a software token, some readers' modules), or brought back after the
// device failed, would not be found before the program restarts. The key object made here is
// what the engine makes (an RSA key whose private operation is the device's C_Sign), over
// modules this program starts and restarts itself.

namespace tarvo {

namespace {

using TMotivo = EZUReDFeExceptionDispositivo::TMotivo;

[[noreturn]] void Falhar(const std::string& texto, TMotivo motivo) { throw EZUReDFeExceptionDispositivo(texto, motivo); }

std::string SemBrancosFinais(const unsigned char* texto, std::size_t tamanho) {
  return std::string(reinterpret_cast<const char*>(texto), p11_kit_space_strlen(texto, tamanho));
}

std::string TextoCKR(CK_RV rv) {
  char codigo[24];
  std::snprintf(codigo, sizeof codigo, "0x%08lX", static_cast<unsigned long>(rv));
  return std::string(p11_kit_strerror(rv)) + " (" + codigo + ")";
}

bool MesmoToken(const std::string& filtro, const std::string& rotulo, const std::string& serie) {
  const std::string f = Trim(filtro);
  return f.empty() || SameText(f, rotulo) || SameText(f, serie);
}

TTentativasPIN TentativasDe(CK_FLAGS flags) {
  if (flags & CKF_USER_PIN_LOCKED) return TTentativasPIN::tpBloqueado;
  if (flags & CKF_USER_PIN_FINAL_TRY) return TTentativasPIN::tpUltima;
  if (flags & CKF_USER_PIN_COUNT_LOW) return TTentativasPIN::tpPoucas;
  return TTentativasPIN::tpSemAviso;
}

std::string NomeToken(const std::string& rotulo, const std::string& serie) {
  return "\"" + rotulo + "\" (série " + serie + ")";
}

// Return values that mean the device is gone or no longer knows the session the key was opened
// in: taken out, reset, or its module restarted under it.
bool DispositivoPerdido(CK_RV rv) {
  switch (rv) {
    case CKR_SLOT_ID_INVALID:
    case CKR_DEVICE_ERROR:
    case CKR_DEVICE_MEMORY:
    case CKR_DEVICE_REMOVED:
    case CKR_KEY_HANDLE_INVALID:
    case CKR_OBJECT_HANDLE_INVALID:
    case CKR_SESSION_CLOSED:
    case CKR_SESSION_HANDLE_INVALID:
    case CKR_TOKEN_NOT_PRESENT:
    case CKR_TOKEN_NOT_RECOGNIZED:
    case CKR_USER_NOT_LOGGED_IN:
    case CKR_CRYPTOKI_NOT_INITIALIZED:
      return true;
    default:
      return false;
  }
}

std::string TextoRetirado(const std::string& token, const std::string& detalhe) {
  std::string t = "O token " + token + " foi retirado ou deixou de responder. Insira-o de novo e repita a operação.";
  if (!detalhe.empty()) t += " (" + detalhe + ")";
  return t;
}

// A module file named in the settings runs inside the program: only an absolute path to a
// regular file that no one but its owner (root, or the user) can change is loaded.
void ConferirArquivoModulo(const std::string& caminho) {
  namespace fs = std::filesystem;
  const std::string inicio = "Módulo PKCS#11 \"" + caminho + "\" ";
  if (!fs::path(caminho).is_absolute()) Falhar(inicio + "não é um caminho absoluto.", TMotivo::mdFalha);
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) Falhar(inicio + "não encontrado.", TMotivo::mdFalha);
  if ((st.st_uid != 0 && st.st_uid != ::getuid()) || (st.st_mode & (S_IWGRP | S_IWOTH)))
    Falhar(inicio + "pode ser alterado por outros usuários (chmod go-w, e dono root ou o próprio usuário).",
           TMotivo::mdFalha);
  struct stat pasta {};
  const std::string dir = fs::path(caminho).parent_path().string();
  if (::stat(dir.c_str(), &pasta) == 0 && (pasta.st_mode & S_IWOTH) && !(pasta.st_mode & S_ISVTX))
    Falhar(inicio + "está numa pasta que outros usuários podem alterar.", TMotivo::mdFalha);
}

// p11-kit's trust module holds the system's authorities, not anybody's certificate.
bool ModuloDeConfianca(CK_FUNCTION_LIST* f) {
  char* v = p11_kit_config_option(f, "trust-policy");
  const bool sim = v && (SameText(v, "yes") || SameText(v, "true"));
  std::free(v);
  return sim;
}

// The attribute's bytes; empty when the object has none or hides it.
std::string Atributo(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE s, CK_OBJECT_HANDLE o, CK_ATTRIBUTE_TYPE tipo) {
  CK_ATTRIBUTE a{tipo, nullptr, 0};
  if (f->C_GetAttributeValue(s, o, &a, 1) != CKR_OK || a.ulValueLen == CK_UNAVAILABLE_INFORMATION) return {};
  std::string v(a.ulValueLen, '\0');
  a.pValue = v.data();
  if (f->C_GetAttributeValue(s, o, &a, 1) != CKR_OK) return {};
  v.resize(a.ulValueLen);
  return v;
}

std::vector<CK_OBJECT_HANDLE> Objetos(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE s, CK_ATTRIBUTE* modelo, CK_ULONG n) {
  std::vector<CK_OBJECT_HANDLE> r;
  if (f->C_FindObjectsInit(s, modelo, n) != CKR_OK) return r;
  CK_OBJECT_HANDLE lote[32];
  CK_ULONG achados = 0;
  while (f->C_FindObjects(s, lote, 32, &achados) == CKR_OK && achados > 0) r.insert(r.end(), lote, lote + achados);
  f->C_FindObjectsFinal(s);
  return r;
}

struct TSlot {
  CK_FUNCTION_LIST* Funcoes = nullptr;
  std::string Modulo;
  CK_SLOT_ID Id = 0;
  CK_TOKEN_INFO Info{};
};

// ---------------------------------------------------------------------------------------------
// An opened key: a session of its own on the token (logged in) and the key object's handle. It
// is the device of the certificate's context and, through the RSA key's extra data, of the key
// OpenSSL holds; the last of them to go closes the session.

class TChaveToken : public TDispositivoChave {
public:
  TChaveToken(const std::string& rotulo, const std::string& serie, CK_FUNCTION_LIST* f, CK_SESSION_HANDLE s,
              std::atomic<int>& emUso)
      : TDispositivoChave(rotulo, serie), F(f), Sessao(s), FEmUso(emUso) {
    ++FEmUso;
  }
  ~TChaveToken() override {
    F->C_CloseSession(Sessao);
    OPENSSL_cleanse(PIN.data(), PIN.size());
    --FEmUso;
  }

  // The private operation on the device: CKM_RSA_PKCS signs a DigestInfo (PKCS#1 v1.5),
  // CKM_RSA_X_509 a block OpenSSL padded itself (RSA-PSS in TLS).
  CK_RV Assinar(CK_MECHANISM_TYPE mecanismo, const unsigned char* dados, std::size_t n, std::string& assinatura) const {
    std::lock_guard<std::mutex> g(FTrava);  // one operation at a time in a session
    CK_MECHANISM m{mecanismo, nullptr, 0};
    CK_RV rv = F->C_SignInit(Sessao, &m, Objeto);
    // A key that asks for its PIN at every use gets the PIN that opened it.
    if (rv == CKR_OK && SempreAutenticar)
      rv = F->C_Login(Sessao, CKU_CONTEXT_SPECIFIC,
                      reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(PIN.data())), PIN.size());
    CK_ULONG tamanho = 0;
    if (rv == CKR_OK) rv = F->C_Sign(Sessao, const_cast<unsigned char*>(dados), n, nullptr, &tamanho);
    if (rv == CKR_OK) {
      assinatura.assign(tamanho, '\0');
      rv = F->C_Sign(Sessao, const_cast<unsigned char*>(dados), n, reinterpret_cast<unsigned char*>(assinatura.data()),
                     &tamanho);
      assinatura.resize(tamanho);
    }
    if (DispositivoPerdido(rv)) FFalha = TextoRetirado(NomeToken(Token, Serie), TextoCKR(rv));
    return rv;
  }

  std::string Falha() const override {
    std::lock_guard<std::mutex> g(FTrava);
    return FFalha;
  }

  CK_FUNCTION_LIST* const F;
  const CK_SESSION_HANDLE Sessao;
  CK_OBJECT_HANDLE Objeto = 0;
  bool SempreAutenticar = false;
  std::string PIN;  // only for a key that asks for it at every use

private:
  mutable std::mutex FTrava;
  mutable std::string FFalha;
  std::atomic<int>& FEmUso;
};

// The RSA key method whose private operation is the token's; the rest is OpenSSL's own.
int IndiceChave() {
  static const int indice = RSA_get_ex_new_index(
      0, nullptr, nullptr, nullptr, [](void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
        delete static_cast<std::shared_ptr<const TChaveToken>*>(ptr);
      });
  return indice;
}

int AssinarRSA(int tamanho, const unsigned char* dados, unsigned char* saida, RSA* rsa, int preenchimento) {
  const auto* chave = static_cast<std::shared_ptr<const TChaveToken>*>(RSA_get_ex_data(rsa, IndiceChave()));
  CK_MECHANISM_TYPE mecanismo;
  if (preenchimento == RSA_PKCS1_PADDING)
    mecanismo = CKM_RSA_PKCS;
  else if (preenchimento == RSA_NO_PADDING)
    mecanismo = CKM_RSA_X_509;
  else {
    ERR_raise_data(ERR_LIB_RSA, ERR_R_OPERATION_FAIL, "preenchimento %d não assinado pelo token", preenchimento);
    return -1;
  }
  std::string assinatura;
  const CK_RV rv = chave ? (*chave)->Assinar(mecanismo, dados, static_cast<std::size_t>(tamanho), assinatura)
                         : CKR_KEY_HANDLE_INVALID;
  if (rv != CKR_OK || assinatura.size() > static_cast<std::size_t>(RSA_size(rsa))) {
    ERR_raise_data(ERR_LIB_RSA, ERR_R_OPERATION_FAIL, "o token não assinou: %s", TextoCKR(rv).c_str());
    return -1;
  }
  std::copy(assinatura.begin(), assinatura.end(), saida);
  return static_cast<int>(assinatura.size());
}

int DecifrarRSA(int, const unsigned char*, unsigned char*, RSA*, int) {
  ERR_raise_data(ERR_LIB_RSA, ERR_R_OPERATION_FAIL, "a chave do token só assina");
  return -1;
}

const RSA_METHOD* MetodoRSA() {
  static RSA_METHOD* metodo = [] {
    RSA_METHOD* m = RSA_meth_dup(RSA_PKCS1_OpenSSL());
    RSA_meth_set1_name(m, "Tarvo PKCS#11");
    RSA_meth_set_flags(m, RSA_meth_get_flags(m) | RSA_FLAG_EXT_PKEY);
    RSA_meth_set_priv_enc(m, AssinarRSA);
    RSA_meth_set_priv_dec(m, DecifrarRSA);
    return m;
  }();
  return metodo;
}

// ---------------------------------------------------------------------------------------------
// The process's modules.

class TDispositivos {
public:
  // Never destroyed: a key may be freed by another static at exit, after this one would have
  // gone; the modules end with the process.
  static TDispositivos& Get() {
    static TDispositivos* d = new TDispositivos;
    return *d;
  }

  std::mutex& Trava() { return FTrava; }
  std::atomic<int>& EmUso() { return FEmUso; }

  // The modules of the setting, loaded and started; with renovar, started afresh first when no
  // key of theirs is in use.
  std::vector<std::pair<CK_FUNCTION_LIST*, std::string>> Modulos(const std::string& modulo, bool renovar) {
    if (FAberto && (FModulo != modulo || renovar) && FEmUso.load() == 0) Fechar();
    if (FAberto && FModulo != modulo)
      Falhar("O módulo PKCS#11 \"" + (FModulo.empty() ? std::string("p11-kit") : FModulo) +
                 "\" está em uso por um certificado carregado; descarregue-o antes de usar \"" + modulo + "\".",
             TMotivo::mdFalha);
    if (!FAberto) Abrir(modulo);
    std::vector<std::pair<CK_FUNCTION_LIST*, std::string>> r;
    if (FUnico) {
      r.emplace_back(FUnico, FModulo);
      return r;
    }
    for (CK_FUNCTION_LIST** m = FLista; m && *m; ++m) {
      if (ModuloDeConfianca(*m)) continue;
      char* nome = p11_kit_module_get_name(*m);
      r.emplace_back(*m, nome ? nome : "?");
      std::free(nome);
    }
    return r;
  }

  // Every slot with an initialised token, in module and slot order.
  std::vector<TSlot> Slots(const std::string& modulo, bool renovar) {
    std::vector<TSlot> r;
    for (const auto& [f, nome] : Modulos(modulo, renovar)) {
      CK_ULONG n = 0;
      if (f->C_GetSlotList(CK_TRUE, nullptr, &n) != CKR_OK || n == 0) continue;
      std::vector<CK_SLOT_ID> ids(n);
      if (f->C_GetSlotList(CK_TRUE, ids.data(), &n) != CKR_OK) continue;
      ids.resize(n);
      for (CK_SLOT_ID id : ids) {
        TSlot s{f, nome, id, {}};
        if (f->C_GetTokenInfo(id, &s.Info) != CKR_OK || !(s.Info.flags & CKF_TOKEN_INITIALIZED)) continue;
        r.push_back(s);
      }
    }
    return r;
  }

  // The token's slot as it stands now, found by its serial number and label.
  std::optional<TSlot> Slot(const std::string& modulo, const std::string& serie, const std::string& rotulo) {
    for (const TSlot& s : Slots(modulo, false))
      if (SemBrancosFinais(s.Info.serialNumber, sizeof s.Info.serialNumber) == serie &&
          SemBrancosFinais(s.Info.label, sizeof s.Info.label) == rotulo)
        return s;
    return std::nullopt;
  }

  // PINs typed in this run, by token; and the PINs tokens refused, kept as digests only.
  std::optional<std::string> PINGuardado(const std::string& token) const {
    auto it = FPINs.find(token);
    if (it == FPINs.end()) return std::nullopt;
    return it->second;
  }
  void GuardarPIN(const std::string& token, const std::string& pin) {
    EsquecerPIN(token);
    FPINs[token] = pin;
  }
  void EsquecerPIN(const std::string& token) {
    auto it = FPINs.find(token);
    if (it == FPINs.end()) return;
    OPENSSL_cleanse(it->second.data(), it->second.size());
    FPINs.erase(it);
  }
  bool Recusado(const std::string& token, const std::string& pin) const { return FRecusados.count(Resumo(token, pin)) > 0; }
  void Recusar(const std::string& token, const std::string& pin) { FRecusados.insert(Resumo(token, pin)); }

private:
  TDispositivos() = default;

  static std::string Resumo(const std::string& token, const std::string& pin) {
    const std::string texto = token + '\n' + pin;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(texto.data(), texto.size(), md, &n, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(md), n);
  }

  void Abrir(const std::string& modulo) {
    if (modulo.empty()) {
      // Quiet: a module of the system's list that does not start (a card reader's daemon that is
      // not running) is left out without a word on the terminal.
      p11_kit_be_quiet();
      FLista = p11_kit_modules_load_and_initialize(0);
      if (!FLista) {
        const char* m = p11_kit_message();
        Falhar(std::string("Os módulos PKCS#11 do p11-kit não puderam ser carregados: ") + (m ? m : "?"),
               TMotivo::mdFalha);
      }
    } else {
      ConferirArquivoModulo(modulo);
      FUnico = p11_kit_module_load(modulo.c_str(), 0);
      if (!FUnico) {
        const char* m = p11_kit_message();
        Falhar("O módulo PKCS#11 \"" + modulo + "\" não pôde ser carregado: " + (m ? m : "?"), TMotivo::mdFalha);
      }
      if (const CK_RV rv = p11_kit_module_initialize(FUnico); rv != CKR_OK) {
        p11_kit_module_release(FUnico);
        FUnico = nullptr;
        Falhar("O módulo PKCS#11 \"" + modulo + "\" não iniciou: " + TextoCKR(rv), TMotivo::mdFalha);
      }
    }
    FModulo = modulo;
    FAberto = true;
  }

  // Only with no key in use: no session of this program is open then.
  void Fechar() {
    if (FLista) p11_kit_modules_finalize_and_release(FLista);
    FLista = nullptr;
    if (FUnico) {
      p11_kit_module_finalize(FUnico);
      p11_kit_module_release(FUnico);
    }
    FUnico = nullptr;
    FAberto = false;
  }

  std::mutex FTrava;
  std::atomic<int> FEmUso{0};
  bool FAberto = false;
  std::string FModulo;
  CK_FUNCTION_LIST** FLista = nullptr;
  CK_FUNCTION_LIST* FUnico = nullptr;
  std::map<std::string, std::string> FPINs;
  std::set<std::string> FRecusados;
};

std::mutex& TravaPedido() {
  static std::mutex m;
  return m;
}

TDFePedirPIN& PedidoPIN() {
  static TDFePedirPIN pedido;
  return pedido;
}

void ListarToken(const TSlot& slot, std::vector<TCertificadoPKCS11>& saida) {
  CK_FUNCTION_LIST* f = slot.Funcoes;
  CK_SESSION_HANDLE s = 0;
  if (f->C_OpenSession(slot.Id, CKF_SERIAL_SESSION, nullptr, nullptr, &s) != CKR_OK) return;
  CK_OBJECT_CLASS classe = CKO_CERTIFICATE;
  CK_CERTIFICATE_TYPE tipo = CKC_X_509;
  CK_ATTRIBUTE modelo[] = {{CKA_CLASS, &classe, sizeof classe}, {CKA_CERTIFICATE_TYPE, &tipo, sizeof tipo}};
  std::vector<TCertificadoPKCS11> doToken;
  std::vector<std::string> autoridades;
  for (CK_OBJECT_HANDLE o : Objetos(f, s, modelo, 2)) {
    std::string der = Atributo(f, s, o, CKA_VALUE);
    X509* x = LerCertificadoDER(der);
    if (!x) continue;
    const bool autoridade = X509_check_ca(x) > 0;
    X509_free(x);
    if (autoridade) {
      autoridades.push_back(std::move(der));
      continue;
    }
    TCertificadoPKCS11 c;
    c.DER = std::move(der);
    c.Id = Atributo(f, s, o, CKA_ID);
    c.Rotulo = Atributo(f, s, o, CKA_LABEL);
    c.RotuloToken = SemBrancosFinais(slot.Info.label, sizeof slot.Info.label);
    c.SerieToken = SemBrancosFinais(slot.Info.serialNumber, sizeof slot.Info.serialNumber);
    c.Modulo = slot.Modulo;
    doToken.push_back(std::move(c));
  }
  f->C_CloseSession(s);
  for (auto& c : doToken) {
    c.Autoridades = autoridades;
    saida.push_back(std::move(c));
  }
}

// The DER DigestInfo of a digest, which the token signs with PKCS#1 v1.5 padding.
std::string InfoDoDigest(const EVP_MD* md, const std::string& digest) {
  std::unique_ptr<X509_SIG, decltype(&X509_SIG_free)> sig(X509_SIG_new(), &X509_SIG_free);
  X509_ALGOR* algoritmo = nullptr;
  ASN1_OCTET_STRING* valor = nullptr;
  if (!sig) return {};
  X509_SIG_getm(sig.get(), &algoritmo, &valor);
  if (X509_ALGOR_set0(algoritmo, OBJ_nid2obj(EVP_MD_get_type(md)), V_ASN1_NULL, nullptr) != 1 ||
      ASN1_OCTET_STRING_set(valor, reinterpret_cast<const unsigned char*>(digest.data()),
                            static_cast<int>(digest.size())) != 1)
    return {};
  unsigned char* der = nullptr;
  const int n = i2d_X509_SIG(sig.get(), &der);
  if (n <= 0) return {};
  std::string r(reinterpret_cast<char*>(der), static_cast<std::size_t>(n));
  OPENSSL_free(der);
  return r;
}

}  // namespace

std::string TextoTentativasPIN(TTentativasPIN t) {
  switch (t) {
    case TTentativasPIN::tpSemAviso: return "Tentativas que restam: mais de uma (o token não avisa de contagem baixa).";
    case TTentativasPIN::tpPoucas: return "Tentativas que restam: poucas, avisa o token.";
    case TTentativasPIN::tpUltima: return "Tentativas que restam: uma, a última antes do bloqueio do PIN.";
    case TTentativasPIN::tpBloqueado: return "Tentativas que restam: nenhuma, o PIN está bloqueado.";
  }
  return {};
}

TDFePedirPIN DefinirPedidoPIN(TDFePedirPIN pedido) {
  std::lock_guard<std::mutex> g(TravaPedido());
  std::swap(PedidoPIN(), pedido);
  return pedido;
}

std::vector<TCertificadoPKCS11> ListarCertificadosPKCS11(const TOrigemPKCS11& origem) {
  InicializarOpenSSL();
  TDispositivos& d = TDispositivos::Get();
  std::lock_guard<std::mutex> g(d.Trava());
  std::vector<TCertificadoPKCS11> r;
  for (const TSlot& s : d.Slots(origem.Modulo, true))
    if (MesmoToken(origem.Token, SemBrancosFinais(s.Info.label, sizeof s.Info.label),
                   SemBrancosFinais(s.Info.serialNumber, sizeof s.Info.serialNumber)))
      ListarToken(s, r);
  return r;
}

void AbrirChavePKCS11(const TOrigemPKCS11& origem, const TCertificadoPKCS11& certificado,
                      const std::string& PINConfigurado, TDFeCertContext& ctx) {
  InicializarOpenSSL();
  TDispositivos& d = TDispositivos::Get();
  const std::string token = NomeToken(certificado.RotuloToken, certificado.SerieToken);
  const std::string chaveToken = certificado.SerieToken + '\n' + certificado.RotuloToken;

  // What the token says of its PIN now, before anything is presented to it.
  std::optional<TSlot> slot;
  std::optional<std::string> guardado;
  {
    std::lock_guard<std::mutex> g(d.Trava());
    slot = d.Slot(origem.Modulo, certificado.SerieToken, certificado.RotuloToken);
    guardado = d.PINGuardado(chaveToken);
  }
  if (!slot) Falhar(TextoRetirado(token, ""), TMotivo::mdRetirado);
  const auto bloqueado = [&token](const char* apresentado) {
    return EZUReDFeExceptionDispositivo(
        "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi atingido: "
        "o PIN do token " + token + " está bloqueado" + apresentado + ". Desbloqueie-o com a ferramenta do "
        "fabricante (PUK).",
        TMotivo::mdPINBloqueado);
  };
  if (TentativasDe(slot->Info.flags) == TTentativasPIN::tpBloqueado) throw bloqueado(" e não foi apresentado");
  // A reader with its own keypad takes the PIN itself.
  const bool tecladoProprio = slot->Info.flags & CKF_PROTECTED_AUTHENTICATION_PATH;
  const bool pedePIN = (slot->Info.flags & CKF_LOGIN_REQUIRED) && !tecladoProprio;

  std::string pin;
  bool digitado = false;
  struct TLimpar {
    std::string& Texto;
    ~TLimpar() { OPENSSL_cleanse(Texto.data(), Texto.size()); }
  } limparPIN{pin};
  if (pedePIN) {
    if (!PINConfigurado.empty()) {
      pin = PINConfigurado;
    } else if (guardado) {
      pin = *guardado;
    } else {
      TDFePedirPIN pedido;
      {
        std::lock_guard<std::mutex> g(TravaPedido());
        pedido = PedidoPIN();
      }
      if (!pedido)
        Falhar("O token " + token + " pede o PIN do certificado e nenhum foi informado (o PIN é pedido na janela do "
               "programa, ou lido de \"[Certificado] Senha\" nas configurações, para os ciclos sem operador).",
               TMotivo::mdSemPIN);
      TPedidoPIN p;
      p.Token = certificado.RotuloToken;
      TDadosCertificado dados;
      if (X509* x = LerCertificadoDER(certificado.DER)) {
        DescreverCertificado(x, dados);
        X509_free(x);
      }
      p.Titular = dados.RazaoSocial();
      p.Tentativas = TentativasDe(slot->Info.flags);
      std::optional<std::string> resposta = pedido(p);
      if (!resposta || resposta->empty()) {
        if (resposta) OPENSSL_cleanse(resposta->data(), resposta->size());
        Falhar("O PIN do token " + token + " não foi informado.", TMotivo::mdSemPIN);
      }
      pin = std::move(*resposta);
      OPENSSL_cleanse(resposta->data(), resposta->size());
      digitado = true;
    }
  }

  std::lock_guard<std::mutex> g(d.Trava());
  // Found again: the modules may have been restarted while the PIN was asked for.
  slot = d.Slot(origem.Modulo, certificado.SerieToken, certificado.RotuloToken);
  if (!slot) Falhar(TextoRetirado(token, ""), TMotivo::mdRetirado);
  CK_FUNCTION_LIST* f = slot->Funcoes;
  CK_SESSION_HANDLE sessao = 0;
  if (const CK_RV rv = f->C_OpenSession(slot->Id, CKF_SERIAL_SESSION, nullptr, nullptr, &sessao); rv != CKR_OK) {
    if (DispositivoPerdido(rv)) Falhar(TextoRetirado(token, TextoCKR(rv)), TMotivo::mdRetirado);
    Falhar("O token " + token + " não abriu uma sessão: " + TextoCKR(rv), TMotivo::mdFalha);
  }
  // From here the key owns the session: it closes it when it goes, on a failure too.
  auto chave = std::make_shared<TChaveToken>(certificado.RotuloToken, certificado.SerieToken, f, sessao, d.EmUso());

  // The token logs in once for the whole program: a session opened while another is logged in
  // is logged in already, and no PIN is presented for it.
  CK_SESSION_INFO estado{};
  const bool logado = f->C_GetSessionInfo(sessao, &estado) == CKR_OK &&
                      (estado.state == CKS_RO_USER_FUNCTIONS || estado.state == CKS_RW_USER_FUNCTIONS);
  if (!logado && (pedePIN || tecladoProprio)) {
    if (pedePIN && d.Recusado(chaveToken, pin))
      Falhar("O PIN oferecido já foi recusado pelo token " + token +
                 " e não é apresentado de novo, para não bloqueá-lo. Corrija o PIN (\"[Certificado] Senha\" nas "
                 "configurações, ou o que for digitado quando pedido).",
             TMotivo::mdPINRecusado);
    const CK_RV rv = f->C_Login(sessao, CKU_USER, pedePIN ? reinterpret_cast<CK_UTF8CHAR*>(pin.data()) : nullptr,
                                pedePIN ? pin.size() : 0);
    switch (rv) {
      case CKR_OK:
      case CKR_USER_ALREADY_LOGGED_IN:
        break;
      case CKR_PIN_INCORRECT:
      case CKR_PIN_INVALID:
      case CKR_PIN_LEN_RANGE: {
        d.Recusar(chaveToken, pin);
        d.EsquecerPIN(chaveToken);
        CK_TOKEN_INFO agora{};
        const bool leu = f->C_GetTokenInfo(slot->Id, &agora) == CKR_OK;
        Falhar("O cartão não pode ser acessado porque o PIN errado foi apresentado. Token " + token + ". " +
                   TextoTentativasPIN(leu ? TentativasDe(agora.flags) : TTentativasPIN::tpSemAviso) +
                   " O mesmo PIN não será apresentado de novo.",
               TMotivo::mdPINRecusado);
      }
      case CKR_PIN_LOCKED:
        d.EsquecerPIN(chaveToken);
        throw bloqueado("");
      case CKR_PIN_EXPIRED:
        Falhar("O PIN do token " + token + " expirou: troque-o com a ferramenta do fabricante.", TMotivo::mdFalha);
      default:
        if (DispositivoPerdido(rv)) Falhar(TextoRetirado(token, TextoCKR(rv)), TMotivo::mdRetirado);
        Falhar("O token " + token + " recusou o acesso: " + TextoCKR(rv), TMotivo::mdFalha);
    }
  }

  // The private key shares the certificate's identifier (its label, for a token that gives none).
  CK_OBJECT_CLASS classe = CKO_PRIVATE_KEY;
  std::string identificador = certificado.Id.empty() ? certificado.Rotulo : certificado.Id;
  CK_ATTRIBUTE modelo[] = {{CKA_CLASS, &classe, sizeof classe},
                           {certificado.Id.empty() ? CKA_LABEL : CKA_ID, identificador.data(), identificador.size()}};
  const std::vector<CK_OBJECT_HANDLE> chaves = Objetos(f, sessao, modelo, 2);
  if (chaves.empty())
    Falhar("A chave privada do certificado não foi encontrada no token " + token + ".", TMotivo::mdFalha);
  chave->Objeto = chaves.front();
  const std::string tipo = Atributo(f, sessao, chave->Objeto, CKA_KEY_TYPE);
  if (tipo.size() != sizeof(CK_KEY_TYPE) || *reinterpret_cast<const CK_KEY_TYPE*>(tipo.data()) != CKK_RSA)
    Falhar("A chave do certificado no token " + token + " não é RSA, a única que os documentos fiscais usam.",
           TMotivo::mdFalha);
  const std::string sempre = Atributo(f, sessao, chave->Objeto, CKA_ALWAYS_AUTHENTICATE);
  chave->SempreAutenticar = sempre.size() == sizeof(CK_BBOOL) && sempre[0] != 0;
  if (chave->SempreAutenticar) chave->PIN = pin;
  if (digitado) d.GuardarPIN(chaveToken, pin);

  // The key as OpenSSL holds it: the certificate's public half, and the token's private operation.
  X509* cert = LerCertificadoDER(certificado.DER);
  if (!cert) Falhar("O certificado do token " + token + " não pôde ser lido.", TMotivo::mdFalha);
  std::unique_ptr<RSA, decltype(&RSA_free)> rsa(RSA_new(), &RSA_free);
  const RSA* publica = EVP_PKEY_get0_RSA(X509_get0_pubkey(cert));
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_PKEY_new(), &EVP_PKEY_free);
  bool ok = rsa && publica && pkey &&
            RSA_set0_key(rsa.get(), BN_dup(RSA_get0_n(publica)), BN_dup(RSA_get0_e(publica)), nullptr) == 1 &&
            RSA_set_method(rsa.get(), MetodoRSA()) == 1;
  ok = ok && RSA_set_ex_data(rsa.get(), IndiceChave(), new std::shared_ptr<const TChaveToken>(chave)) == 1;
  ok = ok && EVP_PKEY_assign_RSA(pkey.get(), rsa.get()) == 1;
  if (!ok) {
    X509_free(cert);
    Falhar("A chave do token " + token + " não pôde ser preparada: " + ErroOpenSSL(), TMotivo::mdFalha);
  }
  rsa.release();
  std::vector<X509*> cadeia;
  for (const std::string& a : certificado.Autoridades)
    if (X509* x = LerCertificadoDER(a)) cadeia.push_back(x);
  ctx.Assumir(cert, pkey.release(), std::move(cadeia), chave);
}

std::string AssinarNoDispositivo(const TDFeCertContext& ctx, const evp_md_st* md, const std::string& digest) {
  const auto* chave = dynamic_cast<const TChaveToken*>(ctx.Dispositivo().get());
  if (!chave) Falhar("O certificado carregado não tem a chave num token.", TMotivo::mdFalha);
  const std::string token = NomeToken(chave->Token, chave->Serie);
  const std::string info = InfoDoDigest(md, digest);
  if (info.empty()) Falhar("O token " + token + " não assinou: " + ErroOpenSSL(), TMotivo::mdFalha);
  std::string assinatura;
  const CK_RV rv =
      chave->Assinar(CKM_RSA_PKCS, reinterpret_cast<const unsigned char*>(info.data()), info.size(), assinatura);
  if (rv == CKR_OK) return assinatura;
  if (DispositivoPerdido(rv)) Falhar(chave->Falha(), TMotivo::mdRetirado);
  Falhar("O token " + token + " não assinou: " + TextoCKR(rv), TMotivo::mdFalha);
}

}  // namespace tarvo
