/*
 * Gives the text names of the certificate and signing enumerations, for use in messages. Each
 * overload of NomeEnumerado, chosen by the enumeration's type, keeps a static table and passes it
 * with the value to one lookup, Nome. The tables are indexed by the member's number, so their
 * order must follow the declarations in SSLTypes.h.
 */
#include "dfe/ssl/SSLTypes.h"

#include <array>
#include <cstddef>

namespace tarvo {

namespace {

// N comes from the table, so the bound follows its declared size. That size must match the texts
// listed: a slot left over would be a null pointer, from which no std::string can be built.
template <std::size_t N>
std::string Nome(const std::array<const char*, N>& nomes, int v) {
  // A number outside the table comes back as decimal digits, so a bad setting can still be quoted:
  // for TSSLDgst, 4 gives "dgstSHA" but 9 gives "9".
  if (v < 0 || static_cast<std::size_t>(v) >= N) return std::to_string(v);
  return nomes[static_cast<std::size_t>(v)];
}

}  // namespace

std::string NomeEnumerado(TSSLLib v) {
  static const std::array<const char*, 6> n{"libNone", "libOpenSSL", "libCapicom",
                                            "libCapicomSoap", "libWinCrypt", "libCustom"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLCryptLib v) {
  static const std::array<const char*, 4> n{"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLHttpLib v) {
  static const std::array<const char*, 5> n{"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL",
                                            "httpIndy"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLXmlSignLib v) {
  static const std::array<const char*, 5> n{"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom",
                                            "xsLibXml2"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLDgst v) {
  static const std::array<const char*, 8> n{"dgstMD2",  "dgstMD4",  "dgstMD5",    "dgstRMD160",
                                            "dgstSHA",  "dgstSHA1", "dgstSHA256", "dgstSHA512"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLHashOutput v) {
  static const std::array<const char*, 3> n{"outHexa", "outBase64", "outBinary"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLTipoCertificado v) {
  static const std::array<const char*, 3> n{"tpcDesconhecido", "tpcA1", "tpcA3"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLStoreLocation v) {
  static const std::array<const char*, 5> n{"slMemory", "slLocalMachine", "slCurrentUser",
                                            "slActiveDirectory", "slSmartCard"};
  return Nome(n, v);
}

std::string NomeEnumerado(TSSLType v) {
  static const std::array<const char*, 8> n{"LT_all",     "LT_SSLv2",   "LT_SSLv3",   "LT_TLSv1",
                                            "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
  return Nome(n, v);
}

}  // namespace tarvo
