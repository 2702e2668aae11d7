#pragma once

// The headers of the ABRASF 2.x systems that carry the issuer's login, the environment or the
// city: the WS-Security 1.0 UsernameToken headers of the SOAP header and the systems' own
// cabecalhos of the messages. Each is made for every call from the settings of that moment
// (a change of user, environment or city reaches the next call), each value escaped, without
// whitespace.

#include <cstdint>
#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo::nfse {

class TConfiguracoesNFSe;
class TZUReNFSeXProvider;

// The namespaces and URIs published with WS-Security 1.0 and its UsernameToken profile.
inline constexpr const char* kNameSpaceWsseNFSe =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr const char* kNameSpaceWsuNFSe =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr const char* kTipoPasswordTextNFSe =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";
inline constexpr const char* kCodificacaoBase64NFSe =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";

// One UsernameToken: its wsu:Id, the user, the password as PasswordText and, when given, the
// Base64 nonce and the Created time.
struct TUsernameTokenNFSe {
  std::string Id;
  std::string Usuario;
  std::string Senha;
  std::string Nonce = {};
  std::string Criado = {};
};

// wsse:Security (soapenv:mustUnderstand "1", which the framework's envelope prefix names) with
// the token.
std::string CabecalhoUsernameTokenNFSe(const TUsernameTokenNFSe& AToken);

// Saatri: the issuer's user and password in the clear under a fixed token Id.
std::string CabecalhoSegurancaSaatri(const TConfiguracoesNFSe& AConfiguracoes);

// SSInformatica: the issuer's CNPJ as configured, in Base64, as the password; a nonce of the
// cryptographic random source (a number below 99,999,999 in decimal, in Base64); the clock
// now with the offset of the component's time-zone setting as Created; the SHA-1 of nonce,
// Created and password (the texts joined) in Base64, which also names the token.
std::string CabecalhoSegurancaSSInformatica(const TConfiguracoesNFSe& AConfiguracoes);

// Where SSInformatica's header takes its nonce and its clock; the tests fix both.
struct TFontesSegurancaNFSe {
  std::uint32_t (*Nonce)() = nullptr;  // none: the cryptographic random source
  TDateTime (*Agora)() = nullptr;      // none: the machine's clock
};
// Installs the sources, returning the ones installed before.
TFontesSegurancaNFSe DefinirFontesSegurancaNFSe(TFontesSegurancaNFSe AFontes);

// SafeWeb: CabecalhoEnvio (versao "2", the ABRASF layout namespace) with versaoDados "2", the
// environment's code (TpAmb), the issuer's user as given (Cnpj) and the city's IBGE code.
std::string CabecalhoSafeWeb(const TZUReNFSeXProvider& AProvedor);

// TcheInfo: the cabecalho (versao "1.00", the RPS namespace) with versaoDados, the city's IBGE
// code in production and "9999999" in homologation, the issuer's user (CpfCnpj) and password
// (Token).
std::string CabecalhoTcheInfo(const TZUReNFSeXProvider& AProvedor);

}  // namespace tarvo::nfse
