/*
 * Supplies the texts that go with an event: the correction letter's conditions of use, and the
 * description and title of an event type. Descriptions and titles are looked up through
 * InfoTipoEvento on each call; only the conditions of use have their wording here.
 */
#include "nfe/services/InfEvento.h"

#include <string_view>

#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TiposEvento.h"

namespace tarvo::nfe {

const char* const kCondicoesUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

const std::string& TDetEvento::xCondUso() const {
  // A static string, built on the first call, so that the reference returned stays valid after the
  // function ends.
  static const std::string fixo = kCondicoesUsoCCe;
  // Setting an empty text therefore brings the fixed wording back.
  return FxCondUso.empty() ? fixo : FxCondUso;
}

void TDetEvento::SetxCondUso(const std::string& AValue) { FxCondUso = AValue; }

std::string TInfEvento::DescricaoEvento(TZUReTipoEvento ATipoEvento) {
  return std::string(InfoTipoEvento(ATipoEvento).Descricao);
}

std::string TInfEvento::DescEvento() const { return DescricaoEvento(tpEvento); }

// An empty title is a title of its own (the two credit-transfer events have none), unlike a
// type without description or title.
std::string TInfEvento::DescricaoTipoEvento(TZUReTipoEvento ATipoEvento) {
  const TTipoEventoInfo& t = InfoTipoEvento(ATipoEvento);
  // Titulo is tested as a pointer: only null falls through to the description.
  if (t.Titulo) return t.Titulo;
  if (!t.Descricao.empty()) return std::string(t.Descricao);
  return "Não Definido";
}

}  // namespace tarvo::nfe
