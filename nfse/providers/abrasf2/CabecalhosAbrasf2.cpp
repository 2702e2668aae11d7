/*
 * Builds header texts from the current settings, in two groups. The WS-Security headers fill a
 * TUsernameTokenNFSe and pass it to one common function that writes the XML; the other two write
 * their own elements directly from the provider's settings. The only state kept between calls is
 * the pair of replaceable sources for nonce and clock, which only the SSInformatica header reads.
 */
#include "nfse/providers/abrasf2/CabecalhosAbrasf2.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "dfe/base/Base64.h"
#include "dfe/base/Encoding.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"

namespace tarvo::nfse {

namespace {

// One instance for the whole process, created at first use with both pointers null, which selects
// the real sources.
TFontesSegurancaNFSe& Fontes() {
  static TFontesSegurancaNFSe f;
  return f;
}

// A number from 0 to 99,999,998, without the bias of a plain remainder.
std::uint32_t NonceAleatorio() {
  // The largest multiple of the limit that fits is 42 x 99,999,999 = 4,199,999,958. Draws from
  // there up are thrown away and repeated, so each remainder has exactly 42 draws behind it.
  constexpr std::uint32_t limite = 99999999;
  constexpr std::uint32_t teto = UINT32_MAX - UINT32_MAX % limite;
  for (;;) {
    std::uint32_t r = 0;
    // RAND_bytes returns 1 on success only. Throwing keeps the initial zero from being used as a
    // nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1)
      throw EZUReDFeException("Falha do gerador de números aleatórios (RAND_bytes)");
    if (r < teto) return r % limite;
  }
}

// Encodes the 20 raw digest bytes, not their hexadecimal text, which gives 28 Base64 characters.
std::string Sha1Base64(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha1(), nullptr) != 1)
    throw EZUReDFeException("Falha ao calcular o SHA-1 do cabeçalho de segurança");
  return EncodeBase64(std::string_view(reinterpret_cast<const char*>(md), n));
}

}  // namespace

// Passing a default-constructed value brings back the real sources; passing the returned value
// restores the previous ones.
TFontesSegurancaNFSe DefinirFontesSegurancaNFSe(TFontesSegurancaNFSe AFontes) {
  const TFontesSegurancaNFSe anteriores = Fontes();
  Fontes() = AFontes;
  return anteriores;
}

std::string CabecalhoUsernameTokenNFSe(const TUsernameTokenNFSe& t) {
  using E = TElementoXml;
  std::string token = E("wsse:Username").Texto(t.Usuario) +
                      E("wsse:Password").Atributo("Type", kTipoPasswordTextNFSe).Texto(t.Senha);
  // An empty Nonce or Criado leaves its element out, so a token without them has just the user
  // name and the password.
  if (!t.Nonce.empty()) token += E("wsse:Nonce").Atributo("EncodingType", kCodificacaoBase64NFSe).Texto(t.Nonce);
  if (!t.Criado.empty()) token += E("wsu:Created").Texto(t.Criado);
  return E("wsse:Security")
      .Atributo("soapenv:mustUnderstand", "1")
      .Atributo("xmlns:wsse", kNameSpaceWsseNFSe)
      .Atributo("xmlns:wsu", kNameSpaceWsuNFSe)
      .Xml(E("wsse:UsernameToken").Atributo("wsu:Id", t.Id).Xml(token));
}

std::string CabecalhoSegurancaSaatri(const TConfiguracoesNFSe& c) {
  const TEmitenteConfNFSe& e = c.Geral().Emitente();
  // Nonce and Criado keep their empty defaults, so neither element is written.
  return CabecalhoUsernameTokenNFSe({.Id = "UsernameToken-18", .Usuario = e.WSUser, .Senha = e.WSSenha});
}

std::string CabecalhoSegurancaSSInformatica(const TConfiguracoesNFSe& c) {
  const TFontesSegurancaNFSe& f = Fontes();
  const TEmitenteConfNFSe& e = c.Geral().Emitente();
  // The decimal text is encoded, not the number's four bytes: 12345678 becomes "MTIzNDU2Nzg=".
  const std::string nonce = EncodeBase64(std::to_string(f.Nonce ? f.Nonce() : NonceAleatorio()));
  // The clock is read once, so the time and its UTC offset belong to the same instant.
  const TDateTime agora = f.Agora ? f.Agora() : Now();
  const TWebServicesConf& ws = c.WebServices();
  const std::string criado =
      FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", agora) + ObterDeslocamentoUTC(ws.UF(), agora, ws.TimeZoneConf());
  // The system takes the CNPJ's bytes in its code page.
  const std::string senha = EncodeBase64(Utf8ToWin1252(e.CNPJ));
  // The digest covers the encoded texts exactly as they are written into the header, in this
  // order. Changing any of the three after this line would make the digest disagree with the
  // token.
  const std::string digest = Sha1Base64(nonce + criado + senha);
  return CabecalhoUsernameTokenNFSe(
      {.Id = "UsernameToken-" + digest, .Usuario = e.WSUser, .Senha = senha, .Nonce = nonce, .Criado = criado});
}

std::string CabecalhoSafeWeb(const TZUReNFSeXProvider& P) {
  const TConfiguracoesNFSe& c = P.Owner()->Configuracoes();
  using E = TElementoXml;
  return E("CabecalhoEnvio")
      .Atributo("versao", "2")
      .Atributo("xmlns", TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2)
      .Xml(E("versaoDados").Texto("2") + E("TpAmb").Texto(std::to_string(c.WebServices().AmbienteCodigo())) +
           E("Cnpj").Texto(c.Geral().Emitente().WSUser) +
           E("CodigoIbge").Texto(std::to_string(c.Geral().CodigoMunicipio())));
}

std::string CabecalhoTcheInfo(const TZUReNFSeXProvider& P) {
  const TConfiguracoesNFSe& c = P.Owner()->Configuracoes();
  // The system's test environment is one city of its own.
  const std::string cidade =
      c.WebServices().AmbienteCodigo() == 1 ? std::to_string(c.Geral().CodigoMunicipio()) : "9999999";
  const TEmitenteConfNFSe& e = c.Geral().Emitente();
  using E = TElementoXml;
  // The namespace and versaoDados come from the provider's own configuration, so that must be set
  // up before this is called.
  return E("cabecalho")
      .Atributo("versao", "1.00")
      .Atributo("xmlns", P.ConfigMsgDados().XmlRps.xmlns)
      .Xml(E("versaoDados").Texto(P.ConfigWebServices().VersaoDados) + E("CodigoIBGE").Texto(cidade) +
           E("CpfCnpj").Texto(e.WSUser) + E("Token").Texto(e.WSSenha));
}

}  // namespace tarvo::nfse
