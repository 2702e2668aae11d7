/*
 * Makes and alters a softhsm2 token by running command-line tools and, for the flags, by editing
 * the token's file directly. The constructor writes a private configuration, points SOFTHSM2_CONF
 * at it and calls Criar; the tools run afterwards inherit that variable and so find this token.
 * Importar stores a key and hands its certificate to ImportarCertificado. A command with a
 * non-zero exit status becomes an exception carrying the command and its output.
 */
#include "support/TokenTeste.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/Comando.h"

namespace tarvo::teste {

namespace fs = std::filesystem;

namespace {

std::string Aspas(const std::string& s) { return "'" + s + "'"; }

void Rodar(const std::string& comando) {
  std::string saida;
  if (ExecutarComando(comando, &saida) != 0) throw std::runtime_error(comando + ": " + saida);
}

// The one token folder softhsm2 made under the configuration's token folder.
fs::path PastaDoToken(const std::string& pastaTokens) {
  for (const auto& e : fs::directory_iterator(pastaTokens))
    if (e.is_directory()) return e.path();
  throw std::runtime_error("softhsm2 não criou o token em " + pastaTokens);
}

}  // namespace

// The previous SOFTHSM2_CONF is copied because setenv may invalidate the pointer getenv returned.
// The variable must be set before Criar, or softhsm2-util would work on another configuration.
TTokenTeste::TTokenTeste(std::string rotulo, std::string pin) : FRotulo(std::move(rotulo)), FPIN(std::move(pin)) {
  if (const char* c = std::getenv("SOFTHSM2_CONF")) {
    FTinhaConf = true;
    FConfAnterior = c;
  }
  fs::create_directories(FPasta.Path("tokens"));
  FPasta.Write("softhsm2.conf", "directories.tokendir = " + FPasta.Path("tokens") +
                                    "\nobjectstore.backend = file\nlog.level = ERROR\nslots.removable = true\n");
  ::setenv("SOFTHSM2_CONF", FPasta.Path("softhsm2.conf").c_str(), 1);
  Criar();
}

// Restores the variable in the body, before the member FPasta removes the folder it pointed into.
// FTinhaConf tells a variable that was unset from one that was set but empty.
TTokenTeste::~TTokenTeste() {
  if (FTinhaConf)
    ::setenv("SOFTHSM2_CONF", FConfAnterior.c_str(), 1);
  else
    ::unsetenv("SOFTHSM2_CONF");
}

// With --free the tool picks an uninitialised slot itself, so no slot number has to be known.
void TTokenTeste::Criar() {
  Rodar("softhsm2-util --init-token --free --label " + Aspas(FRotulo) + " --so-pin " + PINSO + " --pin " + FPIN);
}

void TTokenTeste::Importar(const std::string& chavePEM, const std::string& certificadoPEM, const std::string& id) {
  // softhsm2-util takes the key as PKCS#8.
  const std::string p8 = FPasta.Path("chave-" + id + ".p8");
  Rodar("openssl pkcs8 -topk8 -nocrypt -in " + Aspas(chavePEM) + " -out " + Aspas(p8));
  Rodar("softhsm2-util --import " + Aspas(p8) + " --token " + Aspas(FRotulo) + " --label chave-" + id + " --id " + id +
        " --pin " + FPIN);
  // The unencrypted copy of the key served only the import.
  fs::remove(p8);
  ImportarCertificado(certificadoPEM, id);
}

// The certificate is converted to DER for pkcs11-tool. Giving it the same identifier as a key is
// what lets a program pair the two.
void TTokenTeste::ImportarCertificado(const std::string& certificadoPEM, const std::string& id) {
  const std::string der = FPasta.Path("cert-" + id + ".der");
  Rodar("openssl x509 -in " + Aspas(certificadoPEM) + " -outform DER -out " + Aspas(der));
  Rodar(std::string("pkcs11-tool --module ") + Modulo + " --token-label " + Aspas(FRotulo) + " --login --pin " + FPIN +
        " --write-object " + Aspas(der) + " --type cert --id " + id + " --label cert-" + id);
}

void TTokenTeste::Remover() { Rodar("softhsm2-util --delete-token --token " + Aspas(FRotulo)); }

void TTokenTeste::MarcarPINBloqueado() { MarcarFlag(0x40000ul); }    // CKF_USER_PIN_LOCKED
void TTokenTeste::MarcarUltimaTentativa() { MarcarFlag(0x20000ul); }  // CKF_USER_PIN_FINAL_TRY

void TTokenTeste::MarcarFlag(unsigned long flag) {
  // softhsm2's file object: attributes as a big-endian 8-byte type, an 8-byte kind (2: an
  // unsigned long) and the value; the token's flags are its attribute 0x8000534B.
  const std::string arquivo = (PastaDoToken(FPasta.Path("tokens")) / "token.object").string();
  std::string dados = ReadTestFile(arquivo);
  // The explicit length keeps the leading zero bytes, at which a plain C string would end.
  const std::string tipo("\x00\x00\x00\x00\x80\x00\x53\x4B", 8);
  const std::size_t p = dados.find(tipo);
  // The 24 bytes are the type, the kind and the value, 8 each, so the value starts at p + 16.
  if (p == std::string::npos || p + 24 > dados.size()) throw std::runtime_error("flags do token não achadas em " + arquivo);
  unsigned long long valor = 0;
  for (int i = 0; i < 8; ++i) valor = (valor << 8) | static_cast<unsigned char>(dados[p + 16 + i]);
  // Flags are only added: 0x42D with 0x40000 becomes 0x4042D, and an earlier mark stays set.
  valor |= flag;
  // Writes back from the last byte to the first, keeping the big-endian order and the file's
  // length.
  for (int i = 7; i >= 0; --i) {
    dados[p + 16 + i] = static_cast<char>(valor & 0xFF);
    valor >>= 8;
  }
  WriteTestFile(arquivo, dados);
}

}  // namespace tarvo::teste
