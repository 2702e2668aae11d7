/*
 * Builds the QR code texts and the contingency key by appending pieces in a fixed order to one
 * string. The order is part of the result: the hash, signature or check digit is taken over the
 * text exactly as assembled so far, so a piece moved, added or reformatted changes it. The
 * builders keep no state between calls and get the address, the CSC and the signing function from
 * the caller.
 */
#include "nfe/services/QRCodeNFCe.h"

#include <openssl/evp.h>

#include <cstdint>

#include "dfe/base/Encoding.h"
#include "dfe/base/Modulo11.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/model/NFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

std::string Hexa(std::string_view bytes, bool minusculas) {
  static const char* maiusculas = "0123456789ABCDEF";
  static const char* min = "0123456789abcdef";
  const char* d = minusculas ? min : maiusculas;
  std::string out;
  out.reserve(bytes.size() * 2);
  // The loop variable is unsigned so that a byte above 0x7F cannot give a negative index; the high
  // half comes first, so 0x4A gives "4A" or "4a".
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 0x0F];
  }
  return out;
}

// São Paulo, Paraná and Mato Grosso do Sul read the hexadecimal pieces in lower case.
bool HexaMinusculo(int cUF) { return cUF == 35 || cUF == 41 || cUF == 50; }

std::string Valor(Currency v) { return v.ToString(2); }

void ExigirCSC(const TCSCNFCe& CSC) {
  if (CSC.CSC.empty())
    throw ERAVuZEvException(
        "Não é possível gerar o QR-Code da NFC-e: CSC (Código de Segurança do Contribuinte) não informado");
}

// The identifier without leading zeros (0 when it is no number).
std::string IdentificadorCSC(const std::string& IdCSC) {
  // "000001" gives "1" and "abc" gives "0"; version 1 pads the result back to six digits, version
  // 2 uses it as it is.
  return std::to_string(TryStrToInt64(Trim(IdCSC)).value_or(0));
}

// The emission type is read from the key itself, so the offline fields depend on Dados.Chave being
// complete.
bool Offline(const std::string& chave) { return ExtrairTipoEmissaoChaveAcesso(chave) == 9; }

std::string Endereco(const std::string& URL) { return Pos("?p=", URL) > 0 ? URL : URL + "?p="; }

}  // namespace

std::string HashQRCode(std::string_view Texto) {
  // The conversion has to come before the digest: "ã" is one byte in Windows-1252 and two in
  // UTF-8, which would give another hash.
  std::string bytes = Utf8ToWin1252(Texto);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &tamanho, EVP_sha1(), nullptr) != 1)
    throw ERAVuZEvException("Falha ao calcular o SHA-1 do QR-Code da NFC-e");
  return Hexa(std::string_view(reinterpret_cast<const char*>(digest), tamanho), false);
}

std::string MontarQRCodeV1(const std::string& URL, const TDadosQRCodeNFCe& Dados, const TCSCNFCe& CSC) {
  ExigirCSC(CSC);
  const bool minusculo = HexaMinusculo(Dados.cUF);
  std::string cDest = Trim(Dados.cDest);
  std::string cIdToken = PadLeft(IdentificadorCSC(CSC.IdCSC), 6, '0');

  std::string parametros = "chNFe=" + Dados.Chave + "&nVersao=100&tpAmb=" + TpAmbToStr(Dados.tpAmb);
  if (!cDest.empty()) parametros += "&cDest=" + cDest;
  parametros += "&dhEmi=" + Hexa(Dados.dhEmi, minusculo) + "&vNF=" + Valor(Dados.vNF) + "&vICMS=" +
                Valor(Dados.vICMS) + "&digVal=" + Hexa(Dados.DigestValue, minusculo) + "&cIdToken=" + cIdToken;

  // The hash covers the parameters from "chNFe=" to the identifier, without the address or its "?"
  // or "&".
  std::string hash = HashQRCode(parametros + CSC.CSC);
  return URL + (Pos("?", URL) > 0 ? "&" : "?") + parametros + "&cHashQRCode=" + hash;
}

std::string MontarQRCodeV2(const std::string& URL, const TDadosQRCodeNFCe& Dados, const TCSCNFCe& CSC, int Versao) {
  ExigirCSC(CSC);
  std::string parametros = Dados.Chave + "|" + std::to_string(Versao) + "|" + TpAmbToStr(Dados.tpAmb) + "|";
  if (Offline(Dados.Chave))
    parametros += FormatDateTime("dd", Dados.dEmi) + "|" + Valor(Dados.vNF) + "|" +
                  Hexa(Dados.DigestValue, HexaMinusculo(Dados.cUF)) + "|";
  std::string id = IdentificadorCSC(CSC.IdCSC);
  // No bar stands between the identifier and the code here: with identifier 1 the hashed text ends
  // in "|1" followed directly by the CSC, while the printed text has "|1|" and the hash.
  std::string hash = HashQRCode(parametros + id + CSC.CSC);
  return Endereco(URL) + parametros + id + "|" + hash;
}

std::string MontarQRCodeV3(const std::string& URL, const TDadosQRCodeNFCe& Dados, const std::string& tpIdDest,
                           const std::string& Dest, const TAssinarQRCode& Assinar) {
  std::string parametros = Dados.Chave + "|3|" + TpAmbToStr(Dados.tpAmb);
  if (Offline(Dados.Chave)) {
    parametros += "|" + FormatDateTime("dd", Dados.dEmi) + "|" + Valor(Dados.vNF) + "|" + tpIdDest + "|" + Dest;
    // The right side is evaluated before the append, so the signature covers the text up to the
    // recipient, without the bar that follows it.
    parametros += "|" + Assinar(parametros);
  }
  return Endereco(URL) + parametros;
}

int ContingencyKeyCheckDigit(std::string_view Chave35) {
  if (Chave35.size() < 35) return 0;
  return DigitoModulo11(Chave35.substr(0, 35));
}

std::string GerarChaveContingencia(const TNFe& NFe) {
  const bool exterior = NFe.Dest.EnderDest.UF == "EX";

  std::string chave;
  if (exterior)
    chave = "99";
  else {
    // An outgoing note takes the state of the recipient's city, any other that of the issuer's;
    // city 3550308 gives "35".
    int cMun = NFe.Ide.tpNF == TTipoNFe::tnSaida ? NFe.Dest.EnderDest.cMun : NFe.Emit.EnderEmit.cMun;
    chave = std::to_string(cMun).substr(0, 2);
  }

  switch (NFe.Ide.tpEmis) {
    case TZUReTipoEmissao::teContingencia:
    case TZUReTipoEmissao::teFSDA:
    case TZUReTipoEmissao::teSVCAN:
    case TZUReTipoEmissao::teSVCRS:
      chave += TpEmisToStr(NFe.Ide.tpEmis);
      break;
    default:
      chave += "0";
      break;
  }

  // An 11-digit CPF gets three zeros in front; a longer text is cut to 14 so that the key keeps
  // its length.
  chave += exterior ? std::string(14, '0') : PadLeft(Trim(NFe.Dest.CNPJCPF), 14, '0').substr(0, 14);

  // vNF in cents, halves to even: the value holds ten-thousandths.
  std::int64_t raw = NFe.Total.ICMSTot.vNF.Raw();
  std::int64_t centavos = raw / 100;
  std::int64_t resto = raw % 100;
  // C++ division truncates toward zero, so a negative value is moved to a remainder of 0 to 99
  // first: -150 gives -1 and -50, then -2 and 50.
  if (resto < 0) {
    resto += 100;
    centavos -= 1;
  }
  // 1234550 leaves 12345 and 50, and the odd 12345 becomes 12346; 1234450 leaves 12344 and 50 and
  // stays at 12344.
  if (resto > 50 || (resto == 50 && (centavos % 2 != 0))) ++centavos;
  chave += PadLeft(std::to_string(centavos), 14, '0');

  chave += NFe.Total.ICMSTot.vICMS.IsZero() ? "2" : "1";
  chave += NFe.Total.ICMSTot.vST.IsZero() ? "2" : "1";
  chave += FormatDateTime("dd", NFe.Ide.dEmi);
  // The digit comes last because it is computed over the 35 characters gathered above.
  chave += std::to_string(ContingencyKeyCheckDigit(chave));
  return chave;
}

}  // namespace tarvo::nfe
