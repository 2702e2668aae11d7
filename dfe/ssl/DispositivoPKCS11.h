#pragma once

// Certificates whose private key lives on a token or smart card (A3), reached through PKCS#11:
// p11-kit lists the modules and loads them (or the one module the settings name), and the key is
// given to OpenSSL as an RSA key whose private operation is the device's C_Sign, so that a
// signature, or a TLS handshake, is made by the device and no key material ever leaves it.
//
// The modules, the PINs typed in this run and the PINs the tokens refused are one state for the
// whole process, behind one lock: every certificate back-end shares the devices.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dfe/ssl/CertContext.h"

struct evp_md_st;

namespace tarvo {

// Where the certificates on devices are looked for: the PKCS#11 module (the absolute path of
// its file; empty for the modules p11-kit lists) and the token (its label or its serial
// number; empty for every token present).
struct TOrigemPKCS11 {
  std::string Modulo;
  std::string Token;
};

// A certificate on a token, as the token shows it without a login.
struct TCertificadoPKCS11 {
  std::string DER;          // the certificate
  std::string Id;           // its object's identifier (CKA_ID), which its private key shares
  std::string Rotulo;       // its object's label
  std::string RotuloToken;  // the token's label, without the padding blanks
  std::string SerieToken;   // the token's serial number, the same
  std::string Modulo;       // the module that shows the token (p11-kit's name for it, or the path)
  // The authorities' certificates (DER) on the same token, which a TLS client sends as its chain.
  std::vector<std::string> Autoridades;
};

// What the token's flags say of the tries its PIN has left (CKF_USER_PIN_COUNT_LOW,
// CKF_USER_PIN_FINAL_TRY, CKF_USER_PIN_LOCKED); tokens count, PKCS#11 tells only these steps.
enum class TTentativasPIN { tpSemAviso, tpPoucas, tpUltima, tpBloqueado };

// The tries as the messages say them ("Tentativas que restam: ...").
std::string TextoTentativasPIN(TTentativasPIN t);

// What the PIN dialog is told.
struct TPedidoPIN {
  std::string Token;    // the token's label
  std::string Titular;  // the certificate's holder
  TTentativasPIN Tentativas = TTentativasPIN::tpSemAviso;
};

// The program's PIN dialog: the PIN typed, or nothing when the user gave up. It is called in
// the thread that loads the certificate, never while the devices' lock is held.
using TDFePedirPIN = std::function<std::optional<std::string>(const TPedidoPIN&)>;
// Installs the dialog for the whole process (none: a PIN must come from the settings) and
// gives the one it replaces.
TDFePedirPIN DefinirPedidoPIN(TDFePedirPIN pedido);

// Every end-entity certificate of the tokens present (authorities' certificates are listed
// with them, in Autoridades), in module, slot and object order. When no key of a device is in
// use the modules are started afresh first, so that a token inserted since (or created, for
// modules that count their tokens only when they start) is found without a restart. Raises
// when a configured module cannot be loaded; a module of p11-kit's list that fails to start is
// left out, as p11-kit leaves it.
std::vector<TCertificadoPKCS11> ListarCertificadosPKCS11(const TOrigemPKCS11& origem);

// Opens the private key of the certificate on its token into ctx (the certificate, the
// authorities of its token as chain, the key object and its device). The token logs in once:
// with PINConfigurado when given (the settings' PIN for unattended work), else with the PIN
// typed earlier in this run for the same token, else with the PIN the dialog asks for. A PIN
// the token refused is never presented again in this run, whoever offers it; a token whose
// flags say its PIN is blocked is not offered any. Failures raise EZUReDFeExceptionDispositivo
// with the tries the token has left.
void AbrirChavePKCS11(const TOrigemPKCS11& origem, const TCertificadoPKCS11& certificado,
                      const std::string& PINConfigurado, TDFeCertContext& ctx);

// The RSA PKCS#1 v1.5 signature of a digest made with md, by the key of ctx on its device.
// A device taken out, or whose session was lost, raises EZUReDFeExceptionDispositivo
// (mdRetirado); any other failure of it, the same with mdFalha.
std::string AssinarNoDispositivo(const TDFeCertContext& ctx, const evp_md_st* md, const std::string& digest);

}  // namespace tarvo
