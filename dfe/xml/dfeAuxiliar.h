#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReTipoCampo.h"

namespace tarvo {

// Helpers shared by the string generator, the typed writer and the tag reader.

// Alert messages of the field rules.
inline constexpr const char* MsgNenhumValorInformado = "Nenhum valor informado";
inline constexpr const char* MsgTamanhoMenor = "Tamanho menor que o mínimo permitido";
inline constexpr const char* MsgTamanhoMaior = "Tamanho maior que o máximo permitido";
inline constexpr const char* MsgConteudoInvalido = "Conteúdo inválido";

// The default pattern of one alert line.
inline constexpr const char* FormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

// The text treatment of a parsed field of the string generator: accent removal (when asked),
// the characters XML reserves written as entities, runs of blanks collapsed (when asked),
// line breaks turned into QuebraLinha (removed when it is empty), trimmed. Text that is not
// UTF-8 is read as Windows-1252; characters XML 1.0 does not allow become blanks.
std::string PrepararTextoGerador(std::string_view texto, bool retirarAcentos, bool retirarEspacos,
                                 std::string_view quebraLinha);

// Check digits of a CNPJ (12 letters or digits and 2 check digits) and a CPF (11 digits); an
// empty number is invalid.
bool CNPJValido(std::string_view cnpj);
bool CPFValido(std::string_view cpf);

// Zeros on the left up to the width (of a CNPJ or CPF, counted in bytes); a text that long or
// longer is kept as it is.
std::string PreencherZerosAte(std::string s, std::size_t largura);

// The field type a CNPJ is written with: tcEsp (digits only) for the numeric form, tcStr for
// the alphanumeric one, whose letters the digit rule would wrongly refuse.
TZUReTipoCampo TipoCampoCNPJ(std::string_view cnpj);

// True when the text is not empty and holds only the digits 0 to 9.
bool SomenteDigitos(std::string_view texto);

// 1-based position of subStr in s searching from position posicao (1 = the plain search);
// 0 when absent.
std::size_t PosicaoAPartir(std::string_view subStr, std::string_view s, std::size_t posicao = 1);

// The field rule that the string generator and the typed writer share: the text a value is
// written with for its field type, whether the field counts as empty, and the length limits
// the checks use (decimal fields count their decimal mark unless decimals are suppressed).
struct TConteudoCampo {
  std::string Conteudo;
  bool Vazio = false;
  bool Invalido = false;  // tcEsp holding anything but digits
  int Min = 0;
  int Max = 0;
};

struct TRegraCampo {
  char DecimalChar = '.';
  bool SuprimirDecimais = false;
};

// Raises EConvertError for a date, time or Boolean value that does not convert.
TConteudoCampo FormatarConteudoCampo(TZUReTipoCampo tipo, const Variant& valor, int min, int max,
                                     int ocorrencias, const TRegraCampo& regra);

// True when an optional field (ocorrencias 0) of this value is empty by the rule above and
// raises no alert of AlertaCampo with menorAPartirDe, which is seen without formatting the
// value: an empty or blank text, or a zero number whose zero text fits the field. Most
// optional fields of a document are such, and they are written as nothing. False says only
// that the field must be formatted.
bool CampoOpcionalSemConteudo(TZUReTipoCampo tipo, const Variant& valor, int min, int max,
                              const TRegraCampo& regra, std::size_t menorAPartirDe);

// The one alert message a formatted field raises, empty when none: no value in a required
// field, shorter than the minimum (from menorAPartirDe characters on), longer than the
// maximum (which wins), with " [value]" added unless the field is empty.
std::string AlertaCampo(const TConteudoCampo& campo, int ocorrencias, const Variant& valor,
                        std::size_t menorAPartirDe);

}  // namespace tarvo
