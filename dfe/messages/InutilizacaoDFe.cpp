#include "dfe/messages/InutilizacaoDFe.h"

#include "dfe/base/StrUtils.h"

namespace tarvo {

std::string TInutilizacaoDFe::ProblemaDaJustificativa(const std::string& j, const std::string& ADocumento) {
  if (j.empty()) return "Informar uma Justificativa para Inutilização de numeração " + ADocumento;
  // Characters, not bytes: an accented letter counts once.
  if (Utf8Length(j) < 15)
    return "A Justificativa para Inutilização de numeração " + ADocumento + " deve ter no minimo 15 caracteres";
  return {};
}

std::string TInutilizacaoDFe::PrefixoDoId() const {
  // The CNPJ in force may carry letters.
  std::string id = OnlyAlphaNum(Trim(FID));
  if (StartsText("ID", id)) id = id.substr(2);
  return id;
}

}  // namespace tarvo
