/*
 * Helpers for reading and writing notes as JSON, some of them shared with the INI forms. The
 * lookups all rest on Membro and answer a missing, null or unsuitable member with nullptr, an
 * empty text or 0, so callers need no checks of their own. GuardarLido and Lido work as a pair:
 * the first keeps a member's original JSON beside the value converted from it, the second brings
 * that JSON back when the note is written again.
 */
#include "nfse/providers/dadosnota/JsonDadosNota.h"

#include <cstdlib>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfse::json_dadosnota {

// The pointer leads into AObjeto and lasts only as long as that object stays alive and unchanged.
// A JSON null counts as absent.
const nlohmann::json* Membro(const nlohmann::json& AObjeto, const char* ANome) {
  if (!AObjeto.is_object()) return nullptr;
  const auto i = AObjeto.find(ANome);
  if (i == AObjeto.end() || i->is_null()) return nullptr;
  return &*i;
}

const nlohmann::json* Objeto(const nlohmann::json& AObjeto, const char* ANome) {
  const nlohmann::json* m = Membro(AObjeto, ANome);
  return m && m->is_object() ? m : nullptr;
}

// Numbers are given as JSON writes them, so 1.50 becomes "1.5"; objects and arrays give an empty
// text.
std::string Texto(const nlohmann::json& AObjeto, const char* ANome) {
  const nlohmann::json* m = Membro(AObjeto, ANome);
  if (!m) return {};
  if (m->is_string()) return m->get<std::string>();
  if (m->is_boolean()) return m->get<bool>() ? "true" : "false";
  if (m->is_number()) return m->dump();
  return {};
}

double Decimal(const nlohmann::json& AObjeto, const char* ANome) {
  const nlohmann::json* m = Membro(AObjeto, ANome);
  if (!m) return 0;
  if (m->is_number()) return m->get<double>();
  if (m->is_string()) return ConverterTextoParaDecimal(m->get<std::string>(), 0);
  return 0;
}

// Returns 0 unless a real date opens the text. A missing or invalid time still leaves the date, at
// midnight; whatever follows the seconds, such as a zone offset, is ignored.
TDateTime DataIso(const std::string& ATexto) {
  const std::string t = Trim(ATexto);
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return 0;
  const std::string a = t.substr(0, 4), m = t.substr(5, 2), d = t.substr(8, 2);
  if (!IsAllDigits(a + m + d)) return 0;
  TDateTime data = 0;
  if (!TryEncodeDate(std::stoi(a), std::stoi(m), std::stoi(d), data)) return 0;
  if (t.size() >= 19 && (t[10] == 'T' || t[10] == ' ') && t[13] == ':' && t[16] == ':') {
    const std::string h = t.substr(11, 2), n = t.substr(14, 2), s = t.substr(17, 2);
    TDateTime hora = 0;
    if (IsAllDigits(h + n + s) && TryEncodeTime(std::stoi(h), std::stoi(n), std::stoi(s), 0, hora))
      data = CombineDateTime(data, hora);
  }
  return data;
}

// Rearranges "05/01/2024 10:20:30" into "2024-01-05T10:20:30" and leaves the checking to DataIso,
// which also gets any text without the slashes.
TDateTime DataBrasileira(const std::string& ATexto) {
  const std::string t = Trim(ATexto);
  if (t.size() >= 10 && t[2] == '/' && t[5] == '/') {
    const std::string iso = t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2) +
                            (t.size() >= 19 ? "T" + t.substr(11, 8) : std::string());
    return DataIso(iso);
  }
  return DataIso(t);
}

// Anything other than "S", "SIM" or "1", in either case, means not withheld, an empty text
// included.
TnfseSituacaoTributaria IssRetido(const std::string& ATexto) {
  const std::string t = UpperCase(Trim(ATexto));
  return t == "S" || t == "SIM" || t == "1" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
}

// With services of 1000, PIS 6.50, COFINS 30 and a withheld ISS of 50, the federal sum is 36.50,
// the net 913.50 and the note's total 1000. IssRetido must be set beforehand.
void CalcularTotais(TValores& V) {
  V.RetencoesFederais = V.ValorPis + V.ValorCofins + V.ValorInss + V.ValorIr + V.ValorCsll;
  // Only this note's own ISS is subtracted: a value left from another note would change its net.
  V.ValorIssRetido = V.IssRetido == TnfseSituacaoTributaria::stRetencao ? V.ValorIss : 0;
  V.ValorLiquidoNfse = V.ValorServicos - (V.RetencoesFederais + V.ValorDeducoes + V.DescontoCondicionado +
                                          V.DescontoIncondicionado + V.ValorIssRetido);
  V.ValorTotalNotaFiscal = V.ValorServicos - V.DescontoCondicionado - V.DescontoIncondicionado;
}

// AValor changes only on success. The digit test narrows what is accepted to plain digits with an
// optional leading "-".
bool Inteiro(const std::string& ATexto, long long& AValor) {
  const std::string t = Trim(ATexto);
  const std::optional<std::int64_t> v = TryStrToInt64(t);
  if (!v || t.empty() || (!IsAllDigits(t) && !(t[0] == '-' && IsAllDigits(t.substr(1))))) return false;
  AValor = *v;
  return true;
}

// Compact, with accents kept as UTF-8; invalid bytes are replaced, where the default handler would
// throw.
std::string Escrever(const nlohmann::ordered_json& AJson) {
  return AJson.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void GuardarLido(TTextosLidos& ALidos, const std::string& ACaminho, const nlohmann::json& AObjeto, const char* ANome,
                 std::string AValor) {
  if (const nlohmann::json* m = Membro(AObjeto, ANome)) ALidos.Guardar(ACaminho, m->dump(), std::move(AValor));
}

void GuardarLido(TTextosLidos& ALidos, const std::string& ACaminho, const nlohmann::json& AObjeto, const char* ANome,
                 double AValor) {
  if (const nlohmann::json* m = Membro(AObjeto, ANome)) ALidos.Guardar(ACaminho, m->dump(), AValor);
}

// Returns the kept JSON if ALidos has a text for this path and current value, otherwise AEmitido.
// The kept text must be valid JSON, as parse throws.
nlohmann::ordered_json Lido(const TTextosLidos& ALidos, const std::string& ACaminho, const std::string& AValorAtual,
                            nlohmann::ordered_json AEmitido) {
  if (const std::optional<std::string> t = ALidos.Texto(ACaminho, AValorAtual))
    return nlohmann::ordered_json::parse(*t);
  return AEmitido;
}

nlohmann::ordered_json Lido(const TTextosLidos& ALidos, const std::string& ACaminho, double AValorAtual,
                            nlohmann::ordered_json AEmitido) {
  if (const std::optional<std::string> t = ALidos.Texto(ACaminho, AValorAtual))
    return nlohmann::ordered_json::parse(*t);
  return AEmitido;
}

// Gives each list item its own key: "itens", 0 and "valor" make "itens/0/valor".
std::string CaminhoItem(const char* ALista, int AIndice, const char* ANome) {
  return std::string(ALista) + "/" + std::to_string(AIndice) + "/" + ANome;
}

}  // namespace tarvo::nfse::json_dadosnota
