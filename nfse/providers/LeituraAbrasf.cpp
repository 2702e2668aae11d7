#include "nfse/providers/LeituraAbrasf.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::nfse {

std::string SemAmpEscapado(const std::string& Texto) { return StringReplace(Texto, "&amp;", "&"); }

std::string RestaurarQuebrasDeLinha(const std::string& Texto, const std::string& Quebra) {
  return Quebra.empty() ? Texto : StringReplace(Texto, Quebra, "\r\n");
}

int InteiroDosDigitos(const TZUReXmlNode* APai, const std::string& ANome) {
  return TryStrToInt(OnlyNumbers(ObterTextoFilho(APai, ANome))).value_or(0);
}

double DecimalFilho(const TZUReXmlNode* APai, const std::string& ANome) {
  return ObterConteudoFilho(APai, ANome, TZUReTipoCampo::tcDe2).AsDouble();
}

}  // namespace tarvo::nfse
