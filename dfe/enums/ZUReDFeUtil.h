#pragma once

// The access key of NF-e, NFC-e, CT-e and MDF-e (build, check, format, take apart), its random
// numeric code, the field checks the document writers apply before they emit a value, and a
// few text routines the signing and transport layers share. The checks answer yes or no (the
// country check a three-way code) and never raise.
//
// Access key, 44 characters: cUF (2), YYMM (4), the issuer's CNPJ (12 letters or digits and
// 2 digits) or CPF padded to 14, model (2), series (3), number (9), emission type (1), numeric
// code (8), check digit (1). Check digits count each character as its code minus 48, which is
// the old rule for digits.

#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReTimeZone.h"

namespace tarvo {

// ---------------------------------------------------------------------------------------------
// Access key

// Builds the 44-character key. A numeric code of 0 or -1 is drawn by GerarCodigoDFe for the
// number; -2 or less is written as 0. With digito -1 the code has 8 digits; otherwise digito
// comes first and the code has 7. A value longer than its width keeps its leftmost digits.
std::string GerarChaveAcesso(int codigoUF, TDateTime dataEmissao, std::string_view cnpjCpf, int serie,
                             std::int64_t numero, int tipoEmissao, std::int64_t codigo, int modelo,
                             int digito = -1);

// The check digit of the first 43 characters; false when the text does not hold exactly 43
// letters or digits.
bool CalcularDigitoChaveAcesso(int& digito, std::string_view chave43);

// A key from outside is trusted only after this: 44 characters (6 digits, 12 letters or digits,
// 26 digits), optionally after a letter prefix ("NFe", "CTe") and with blanks between groups,
// its check digit, state, year and month, and the issuer's CNPJ or CPF.
bool ValidarChave(std::string_view chave);

// The key in groups of four separated by one blank.
std::string FormatarChaveAcesso(std::string_view chave);

// The key's letters and digits without a letter prefix such as "NFe" (no other check).
std::string LimparChaveAcesso(std::string_view chave);

// Parts of a key (with or without a prefix). Numbers that do not read give 0.
std::string ExtrairModeloChaveAcesso(std::string_view chave);
int ExtrairUFChaveAcesso(std::string_view chave);
std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave);
int ExtrairSerieChaveAcesso(std::string_view chave);
// Raises EConvertError when the model is not a number.
std::int64_t ExtrairCodigoChaveAcesso(std::string_view chave);
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave);
int ExtrairDigitoChaveAcesso(std::string_view chave);

// A random numeric code of n digits (drawn from OpenSSL's generator) that ValidarCodigoDFe
// accepts for the document number. Raises EZUReDFeException when the generator fails.
std::int64_t GerarCodigoDFe(std::int64_t numeroDocumento, int digitos = 8);
// False for the document number itself, 0, one digit repeated and the ten runs of the cycle
// 1234567890 of that length.
bool ValidarCodigoDFe(std::int64_t codigo, std::int64_t numeroDocumento, int digitos = 8);

// ---------------------------------------------------------------------------------------------
// Field checks

bool ValidarCodigoUF(int codigo);         // the 27 IBGE state codes, 90 and 91
bool ValidarUF(std::string_view uf);      // the 27 abbreviations and "EX", capital letters
bool ValidarAAMM(std::string_view aamm);  // four digits, month 01–12
bool ValidarMunicipio(int codigo);
// The complete code of a municipality from its first six digits, or "Codigo Invalido".
// Raises EConvertError when one of the first six characters is not a digit.
std::string CompletarCodigoMunicipio(std::string_view codigo);
// 1 listed country, 0 unlisted with a valid check digit, -1 otherwise.
int ValidarCodigoPais(int codigo);
bool ValidarCListServ(int item);
bool ValidarModRefNF(int modelo, double versao);
bool ValidarNumeroRE(std::string_view numero);
bool ValidarNumeroDrawback(std::string_view numero);
bool ValidarRECOPI(std::string_view numero);
bool ValidarNVE(std::string_view nve);
bool ValidarSUFRAMA(std::string_view numero);

// Through the published rules of TZUReValidador; empty texts are refused.
bool ValidarCNPJ(std::string_view cnpj);
bool ValidarCPF(std::string_view cpf);
bool ValidarCNPJouCPF(std::string_view documento);
bool ValidarIE(std::string_view ie, std::string_view uf);
bool ValidarGTIN(std::string_view gtin);
bool ValidarPrefixoGTIN(std::string_view gtin);

// ---------------------------------------------------------------------------------------------
// Formatting and text routines

// "000.000.123"; a text longer than nine characters keeps its first nine.
std::string FormatarNumeroDocumentoFiscal(std::string_view numero);
// Four digits, ".", eleven digits (padded to 15).
std::string FormatarNumeroDocumentoFiscalNFSe(std::string_view numero);
// Trimmed; with the flag a one-digit number gets "00" in front and a two-digit one "0".
std::string AjustarNumeroLogradouro(bool ajustar, std::string_view numero);

// True when the text holds an unprefixed signature element ("<signature", any case).
bool XmlEstaAssinado(std::string_view xml);
// The value of the identifier attribute (default "Id") of the first element of that name
// (any element when empty); empty when absent. Raises EZUReDFeException "Não encontrei inicio
// do URI: aspas inicial" / "… aspas final" when a quote is missing.
std::string ExtrairURI(std::string_view xml, std::string_view elemento = {},
                       std::string_view atributo = {});
// The first element of that name as a document of its own carrying the namespace: an element
// that declares a namespace right after its name is taken as it stands, any other (prefixed,
// or with the declaration elsewhere) is rewritten with the namespace, keeping its unprefixed
// attributes. The source's XML declaration goes in front; empty when the element is absent.
std::string ExtrairElementoComNameSpace(std::string_view xml, std::string_view elemento,
                                        std::string_view nameSpace);
// True when ExtrairElementoComNameSpace would give the text itself: its XML declaration (or
// none), then the element declaring its namespace right after its name, closed at the text's
// end. An empty text is none.
bool TextoEhElementoComNameSpace(std::string_view xml, std::string_view elemento);

// Base64 of the SHA-1 of the CSRT followed by the access key, as Windows-1252 bytes (28
// characters).
std::string CalcularHashCSRT(std::string_view csrt, std::string_view chave);

// Now, on the clock of the state (or of the fixed offset of the setting): the instant the
// machine reads, shifted from the machine's offset to the state's.
TDateTime DataHoraAtualTimeZone(const TTimeZoneConf& conf, std::string_view uf);

// ---------------------------------------------------------------------------------------------
// Municipalities (the embedded IBGE table, or "ZUReIBGE.txt" in the folder, which replaces it;
// the program's folder when the folder is empty).

// The name and state of a municipality; both empty when the state prefix is not valid or the
// code is unknown. A broken table file raises EZUReDFeException only when levantarErro is set.
std::string ObterNomeMunicipio(int codigo, std::string& uf, const std::string& pasta = {},
                               bool levantarErro = false);
// The code of a municipality by name (letter case and accents ignored) and state; 0 when not
// found.
int ObterCodigoMunicipio(std::string_view nome, std::string_view uf, const std::string& pasta = {});

}  // namespace tarvo
