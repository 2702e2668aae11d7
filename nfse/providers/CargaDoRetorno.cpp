#include "nfse/providers/CargaDoRetorno.h"

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfse {

namespace {

bool Elemento(const TZUReXmlNode* ANo) { return ANo->NodeType() == TZUReXmlNodeType::ntElement; }

TZUReXmlNode* PrimeiroChamado(TZUReXmlNode* ANo, std::string_view ANome) {
  if (ANo->LocalName() == ANome) return ANo;
  for (TZUReXmlNode* filho : ANo->Childrens())
    if (Elemento(filho))
      if (TZUReXmlNode* achado = PrimeiroChamado(filho, ANome)) return achado;
  return nullptr;
}

bool TemElementos(const TZUReXmlNode* ANo) {
  for (const TZUReXmlNode* filho : ANo->Childrens())
    if (Elemento(filho)) return true;
  return false;
}

}  // namespace

std::string CargaComoMarcacaoNFSe(const std::string& ARetorno, std::string_view AElemento) {
  const std::string texto = IsValidUtf8(ARetorno) ? ARetorno : Win1252ToUtf8(ARetorno);
  if (Trim(texto).empty()) return ARetorno;
  TZUReXmlDocument doc;
  try {
    doc.LoadFromXml(ExcluirDeclaracaoXml(texto));
  } catch (const std::exception&) {
    return ARetorno;
  }
  TZUReXmlNode* raiz = doc.Root();
  TZUReXmlNode* carga = raiz ? PrimeiroChamado(raiz, AElemento) : nullptr;
  if (!carga || TemElementos(carga)) return ARetorno;
  // The parser has undone the element's one layer of escaping (or its CDATA): what it holds
  // now is the message as the system wrote it. It takes the place of the element's text in the
  // answer as serialised, the rest of which stays byte for byte.
  const std::string marcacao = Trim(ExcluirDeclaracaoXml(carga->Content()));
  if (marcacao.empty() || marcacao.front() != '<' || marcacao.back() != '>') return ARetorno;
  const std::string todo = raiz->OuterXml();
  const std::string elemento = carga->OuterXml();
  const std::size_t onde = todo.find(elemento);
  const std::size_t abre = elemento.find('>');
  const std::size_t fecha = elemento.rfind("</");
  if (onde == std::string::npos || abre == std::string::npos || fecha == std::string::npos || fecha < abre)
    return ARetorno;
  // A message cut short stays what it is: the reading of the answer then says it does not parse.
  return todo.substr(0, onde) + elemento.substr(0, abre + 1) + marcacao + elemento.substr(fecha) +
         todo.substr(onde + elemento.size());
}

std::string CargaOutputXmlNFSe(const std::string& ARetorno) { return CargaComoMarcacaoNFSe(ARetorno, "outputXML"); }

std::string CargaReturnNFSe(const std::string& ARetorno) { return CargaComoMarcacaoNFSe(ARetorno, "return"); }

}  // namespace tarvo::nfse
