/*
 * Joins a caller's text with a libxml2 error, leaving out the message part when it is empty.
 */
#include "dfe/xml/LibXml2Util.h"

namespace tarvo {

std::string TextoErroLibXml2(const std::string& texto, const TErroLibXml2& erro) {
  if (erro.Vazio()) return texto;
  std::string r = texto + " --> " + std::to_string(erro.Codigo);
  if (!erro.Mensagem.empty()) r += " - " + erro.Mensagem;
  return r;
}

}  // namespace tarvo
