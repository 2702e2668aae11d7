/*
 * Keeps texts as they were read, each beside the value it stood for, and gives a text back only
 * while the caller's current value still equals that one. Guardar stores the pair under a path and
 * Texto compares before returning. An Id takes the same route, with the RPS number and series
 * joined as its value.
 */
#include "nfse/model/TextosLidos.h"

#include <utility>

namespace tarvo::nfse {

void TTextosLidos::Guardar(const std::string& Caminho, std::string Texto, double Valor) {
  // Storing a path again replaces both text and value, so the last one wins.
  FTextos[Caminho] = TTextoLido{std::move(Texto), Valor};
}

void TTextosLidos::Guardar(const std::string& Caminho, std::string Texto, std::string Valor) {
  FTextos[Caminho] = TTextoLido{std::move(Texto), std::move(Valor)};
}

void TTextosLidos::GuardarGrupo(TTextosXmlLidos Elementos, bool Assinado) {
  FGrupo = std::move(Elementos);
  FAssinado = Assinado;
}

namespace {

// The path and the value an Id is kept under; the line feed stands in no number or series.
std::string CaminhoDoId(const std::string& Elemento) { return Elemento + "/@Id"; }
// Number "12" with series "3" stays distinct from "1" with "23".
std::string RpsDoId(const std::string& Numero, const std::string& Serie) { return Numero + "\n" + Serie; }

}  // namespace

void TTextosLidos::GuardarId(const std::string& Elemento, std::string Id, const std::string& NumeroRps,
                             const std::string& SerieRps) {
  Guardar(CaminhoDoId(Elemento), std::move(Id), RpsDoId(NumeroRps, SerieRps));
}

std::optional<std::string> TTextosLidos::Id(const std::string& Elemento, const std::string& NumeroRps,
                                            const std::string& SerieRps) const {
  return Texto(CaminhoDoId(Elemento), RpsDoId(NumeroRps, SerieRps));
}

// Takes no RPS, so it can't tell whose Id is kept; Id does.
bool TTextosLidos::TemId(const std::string& Elemento) const { return Tem(CaminhoDoId(Elemento)); }

std::optional<std::string> TTextosLidos::Texto(const std::string& Caminho, double ValorAtual) const {
  const auto i = FTextos.find(Caminho);
  if (i == FTextos.end()) return std::nullopt;
  // Null when the path was stored with a string value, which counts as a mismatch instead of
  // throwing.
  const double* lido = std::get_if<double>(&i->second.Valor);
  // The same double the reader stored: an exact comparison says "unchanged".
  if (!lido || *lido != ValorAtual) return std::nullopt;
  return i->second.Texto;
}

std::optional<std::string> TTextosLidos::Texto(const std::string& Caminho, const std::string& ValorAtual) const {
  const auto i = FTextos.find(Caminho);
  if (i == FTextos.end()) return std::nullopt;
  const std::string* lido = std::get_if<std::string>(&i->second.Valor);
  if (!lido || *lido != ValorAtual) return std::nullopt;
  return i->second.Texto;
}

}  // namespace tarvo::nfse
