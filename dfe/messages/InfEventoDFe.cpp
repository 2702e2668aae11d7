/*
 * Derives an event's authority from its key and its code from its type, with a neutral value when
 * there is none.
 */
#include "dfe/messages/InfEventoDFe.h"

#include <exception>

#include "dfe/enums/DFeConversao.h"

namespace tarvo {

int OrgaoDaChave(const std::string& AChave) {
  auto digito = [](char c) { return c >= '0' && c <= '9'; };
  if (AChave.size() < 2 || !digito(AChave[0]) || !digito(AChave[1])) return 0;
  // A key opening with "35" gives 3 * 10 + 5 = 35.
  return (AChave[0] - '0') * 10 + (AChave[1] - '0');
}

std::string CodigoDoTipoEvento(TZUReTipoEvento ATipo) {
  try {
    return TpEventoToStr(ATipo);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace tarvo
