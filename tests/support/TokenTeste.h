#pragma once

// A software token (Debian's softhsm2) made for the test that holds it, standing in for an A3
// token or smart card: its own token folder and softhsm2 configuration in a private temporary
// folder (SOFTHSM2_CONF points the process at it while the object lives), a token initialised
// with a label and a user PIN, and the test certificates' keys and certificates imported into it
// with the outside tools (softhsm2-util, pkcs11-tool). The module is also one of those p11-kit
// lists (the softhsm2 package registers it), so a test can reach the token either way.

#include <string>

#include "support/TestFiles.h"

namespace tarvo::teste {

class TTokenTeste {
public:
  static constexpr const char* Modulo = "/usr/lib/softhsm/libsofthsm2.so";
  static constexpr const char* PINSO = "87654321";

  explicit TTokenTeste(std::string rotulo = "TOKEN TARVO", std::string pin = "1234");
  ~TTokenTeste();
  TTokenTeste(const TTokenTeste&) = delete;
  TTokenTeste& operator=(const TTokenTeste&) = delete;

  const std::string& Rotulo() const { return FRotulo; }
  const std::string& PIN() const { return FPIN; }
  const std::string& Pasta() const { return FPasta.Path(); }

  // Imports a private key (a PEM file) and its certificate (a PEM file) under the object
  // identifier (hexadecimal), as a token issued with the certificate holds them.
  void Importar(const std::string& chavePEM, const std::string& certificadoPEM, const std::string& id = "01");
  // Only a certificate (an authority's, say), under its identifier.
  void ImportarCertificado(const std::string& certificadoPEM, const std::string& id);

  // The token taken out: its folder deleted by softhsm2's own tool, as between two signatures.
  void Remover();
  // A token initialised again under the same label (a new serial number), empty.
  void Criar();
  // The token's flags as softhsm2 keeps them in its file, with CKF_USER_PIN_LOCKED or
  // CKF_USER_PIN_FINAL_TRY set: softhsm2 never counts tries itself, but reports the flags it
  // keeps, as a card that counted would.
  void MarcarPINBloqueado();
  void MarcarUltimaTentativa();

private:
  void MarcarFlag(unsigned long flag);

  std::string FRotulo;
  std::string FPIN;
  TTempFolder FPasta;
  std::string FConfAnterior;
  bool FTinhaConf = false;
};

}  // namespace tarvo::teste
