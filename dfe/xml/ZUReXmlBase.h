#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

// The decimal mark a layout writes: the point of the fiscal layouts, or the comma that some
// municipal layouts write instead.
enum class TSeparadorDecimal { sdPonto, sdVirgula };

// The typed value of a node's trimmed text by field type (a missing node reads as empty):
// strings as text, integers as Int, decimals as Double, dates and times as Date, Booleans
// as Bool. An empty integer or decimal is not informed: an Empty variant, never a zero.
// Integers follow LerInteiroLeiaute without a sign; decimals follow LerDecimalLeiaute with the
// point unless the layout writes the comma (Separador). The field type tells neither a signed
// element (a coordinate) from an unsigned one nor, in the readers that ask one type for every
// decimal of a document, how many decimals the element has: here a leading "-" is allowed and
// the decimals are not counted (kCasasQuaisquer). A reader that knows its elements, as the
// NF-e reader does, calls LerDecimalLeiaute itself. Malformed numbers, dates and times raise
// EConvertError; an unknown type raises EZUReException "Node <name> com conteúdo inválido. text".
Variant ObterConteudoNode(const TZUReXmlNode* ANode, TZUReTipoCampo Tipo,
                          TSeparadorDecimal Separador = TSeparadorDecimal::sdPonto);
// ObterConteudoNode of the first child element of that local name (any prefix); a missing
// parent or child reads as empty.
Variant ObterConteudoFilho(const TZUReXmlNode* APai, const std::string& ANome, TZUReTipoCampo Tipo,
                           TSeparadorDecimal Separador = TSeparadorDecimal::sdPonto);
// ObterConteudoNode of a decimal as an amount, read from the node's text straight into the
// amount (as a double it would come out as another amount for many of 12 or more integer
// digits): the same texts are read and refused, an empty or missing node is 0, places beyond
// the amount's four are rounded half to even, and a number beyond what a Currency holds raises
// the error of LerMoedaLeiaute.
Currency ObterMoedaNode(const TZUReXmlNode* ANode, TZUReTipoCampo Tipo,
                        TSeparadorDecimal Separador = TSeparadorDecimal::sdPonto);
Currency ObterMoedaFilho(const TZUReXmlNode* APai, const std::string& ANome, TZUReTipoCampo Tipo,
                         TSeparadorDecimal Separador = TSeparadorDecimal::sdPonto);
// The first child element of that local name (any prefix); null for a missing parent or child.
const TZUReXmlNode* ObterFilho(const TZUReXmlNode* APai, const std::string& ANome);
// ObterConteudoFilho as text, as an integer and as a date-time of the given type.
std::string ObterTextoFilho(const TZUReXmlNode* APai, const std::string& ANome);
int ObterInteiroFilho(const TZUReXmlNode* APai, const std::string& ANome);
TDateTime ObterDataHoraFilho(const TZUReXmlNode* APai, const std::string& ANome,
                             TZUReTipoCampo Tipo = TZUReTipoCampo::tcDatHor);
// The attribute's value trimmed; empty when there is no attribute.
std::string ObterConteudoAtributo(const TZUReXmlAttribute* AAttribute);
// The text of the child "CNPJ"; when that is blank or absent, of the child "CPF".
std::string ObterCNPJCPFNode(const TZUReXmlNode* ANode);

// An integer element as the schemas write it: the whole trimmed text is digits, led by "-" or
// "+" only where the layout allows a sign (ComSinal); the empty text reads as 0. Anything else
// (a blank or a decimal point inside, letters, a sign where none is allowed) raises
// EConvertError "Valor inválido para <elemento> (número inteiro): <texto>"; a value outside
// [Minimo, Maximo] raises "Valor fora do intervalo permitido para <elemento> (<Minimo> a
// <Maximo>): <texto>".
std::int64_t LerInteiroLeiaute(std::string_view Texto, std::string_view Elemento, std::int64_t Minimo,
                               std::int64_t Maximo, bool ComSinal = false);
// Casas of a reader that does not know how many decimals its element has.
inline constexpr int kCasasQuaisquer = -1;

// A decimal element as the layouts write it: the whole trimmed text is digits, then at most
// one separator (Separador) followed by 1 to Casas digits (any number with kCasasQuaisquer),
// led by "-" only where the layout allows a sign (ComSinal). The empty text is not informed:
// nullopt. Anything else (letters, "NaN", "--1", a thousands mark, a second separator, the
// other separator, more decimals than the element has) raises EConvertError "Valor inválido
// para <elemento> (número decimal com até <Casas> casas): <texto>" ("(número decimal)" with
// kCasasQuaisquer). The result is the same number with "." as its separator.
std::optional<std::string> TextoDecimalLeiaute(std::string_view Texto, std::string_view Elemento, int Casas,
                                               bool ComSinal = false,
                                               TSeparadorDecimal Separador = TSeparadorDecimal::sdPonto);
// TextoDecimalLeiaute read as a double; digits beyond what a double holds raise
// "Valor fora do intervalo permitido para <elemento> (número de ponto flutuante): <texto>".
std::optional<double> LerDecimalLeiaute(std::string_view Texto, std::string_view Elemento, int Casas,
                                        bool ComSinal = false,
                                        TSeparadorDecimal Separador = TSeparadorDecimal::sdPonto);
// TextoDecimalLeiaute read as an amount; a number beyond what a Currency holds raises
// "Valor fora do intervalo permitido para <elemento> (-922337203685477.5808 a
// 922337203685477.5807): <texto>".
std::optional<Currency> LerMoedaLeiaute(std::string_view Texto, std::string_view Elemento, int Casas);
// A decimal element written as digits alone with Casas implied decimals (1234 with 2 is
// 12.34, 5 is 0.05), as some layouts write amounts; nullopt when empty, and the error of
// TextoDecimalLeiaute for anything but digits.
std::optional<double> LerDecimalImplicito(std::string_view Texto, std::string_view Elemento, int Casas);
// The error of a required number left empty: "Nenhum valor informado para <elemento>".
[[noreturn]] void NumeroNaoInformado(std::string_view Elemento);
// The decimals a decimal field type carries (tcDe2: 2, tcDe10: 10); 0 for any other type.
int CasasDecimais(TZUReTipoCampo Tipo);
// The error of a value beyond what its field holds, in the same words.
[[noreturn]] void ValorForaDoIntervalo(std::string_view Elemento, std::string_view Texto, std::string_view Intervalo);

// The root an answer reader reads: ARaiz, the answer as parsed by whoever received it, or,
// without one, the root of AXml parsed into ADoc (raising as LoadFromXml does).
const TZUReXmlNode* RaizDoRetorno(const TZUReXmlNode* ARaiz, const std::string& AXml, TZUReXmlDocument& ADoc);

// The parts of an XML-DSig signature element, read by local name whatever the prefix.
struct TSignatureDados {
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;
};
TSignatureDados LerSignatureDados(const TZUReXmlNode* ANode);

// Fills a signature record (URI, DigestValue, SignatureValue, X509Certificate) from the
// signature element; does nothing when ANode is nullptr. A part that is absent leaves its
// field empty.
template <class TSig>
void LerSignature(const TZUReXmlNode* ANode, TSig& Signature) {
  if (ANode == nullptr) return;
  TSignatureDados d = LerSignatureDados(ANode);
  Signature.URI = d.URI;
  Signature.DigestValue = d.DigestValue;
  Signature.SignatureValue = d.SignatureValue;
  Signature.X509Certificate = d.X509Certificate;
}

// The date parser the readers share: ISO and day-first dates and date-times, month names
// (Portuguese and English), fractional seconds and a UTC offset dropped (the clock time is
// taken as written). Format gives the field order of a date without a year first
// ("DD/MM/YYYY", "MM/DD/YYYY"; "YYYY/MM/DD" or empty for year first). "0" and a zero year
// give 0; a text that does not convert raises EConvertError.
TDateTime LerDataHora(const std::string& Texto, const std::string& Formato = "YYYY/MM/DD");
// The lenient number parser of settings and free texts (never of layout elements, which
// follow LerDecimalLeiaute): "." and "," both taken as the decimal separator, all but the
// last one dropped (1.234,56 and 1,234.56 give 1234.56); Default when it does not convert.
double LerDecimal(const std::string& Texto, double Default = 0);

// Text helpers that clean answers before they are parsed.
std::string RemoverIdentacao(const std::string& AXML);
// "&" → "&amp;", "<" → "&lt;", ">" → "&gt;".
std::string XmlToStr(const std::string& AXML);
// "&lt;" → "<", "&gt;" → ">", "&quot;" → '"', "&amp;" → "&" (the last, so nothing is
// decoded twice).
std::string StrToXml(const std::string& AXML);
std::string IncluirCDATA(const std::string& AXML);
std::string RemoverCDATA(const std::string& AXML);
// Each prefix ends in ":"; "<p" and "</p" lose it, in list order.
std::string RemoverPrefixos(const std::string& AXML, const std::vector<std::string>& APrefixos);
// RemoverPrefixos with ns1: … ns5:, tc:, ii:, p1:, nfse:, m:.
std::string RemoverPrefixosDesnecessarios(const std::string& AXML);
std::string RemoverCaracteresDesnecessarios(const std::string& AXML);

}  // namespace tarvo
