#pragma once

#include <string>

namespace tarvo {

// Enumerations of the certificate and signing facade. The numeric value of each member is
// its position, as the settings files store them.

// Bundle that sets the three libraries at once.
enum TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
// Certificate back-end. cryCapicom and cryWinCrypt both select the certificate store folder.
enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
// HTTP back-end.
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
// XML signer.
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
// Digest algorithm.
enum TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
// Encoding of a digest or signature.
enum TSSLHashOutput { outHexa, outBase64, outBinary };
// Unknown; private key held in software (A1); key on a token or smart card (A3).
enum TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };
// Where a certificate is looked up by serial number (the codes of the original store
// locations). slCurrentUser and slLocalMachine mean the certificate store folder; a smart
// card holds no certificates here (A3 certificates are not supported).
enum TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
// Protocol that the HTTP back-ends negotiate.
enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };

// Member names, as messages quote them ("dgstRMD160", "LT_SSLv2").
std::string NomeEnumerado(TSSLLib v);
std::string NomeEnumerado(TSSLCryptLib v);
std::string NomeEnumerado(TSSLHttpLib v);
std::string NomeEnumerado(TSSLXmlSignLib v);
std::string NomeEnumerado(TSSLDgst v);
std::string NomeEnumerado(TSSLHashOutput v);
std::string NomeEnumerado(TSSLTipoCertificado v);
std::string NomeEnumerado(TSSLStoreLocation v);
std::string NomeEnumerado(TSSLType v);

}  // namespace tarvo
