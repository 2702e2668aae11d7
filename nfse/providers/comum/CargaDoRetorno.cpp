#include "nfse/providers/comum/CargaDoRetorno.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::nfse {

namespace {

bool EhElementoCarga(const TZUReXmlNode* ANo) { return ANo->NodeType() == TZUReXmlNodeType::ntElement; }

TZUReXmlNode* PrimeiroChamadoCarga(TZUReXmlNode* ANo, std::string_view ANome) {
  if (ANo->LocalName() == ANome) return ANo;
  for (TZUReXmlNode* filho : ANo->Childrens())
    if (EhElementoCarga(filho))
      if (TZUReXmlNode* achado = PrimeiroChamadoCarga(filho, ANome)) return achado;
  return nullptr;
}

bool TemElementosCarga(const TZUReXmlNode* ANo) {
  for (const TZUReXmlNode* filho : ANo->Childrens())
    if (EhElementoCarga(filho)) return true;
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
  TZUReXmlNode* carga = raiz ? PrimeiroChamadoCarga(raiz, AElemento) : nullptr;
  if (!carga || TemElementosCarga(carga)) return ARetorno;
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

std::string RetornoAparadoNFSe(const std::string& ARetorno) { return Trim(ARetorno); }

std::string CargaReturnNFSe(const std::string& ARetorno) { return CargaComoMarcacaoNFSe(ARetorno, "return"); }

namespace {

std::string ErroDeTextoNFSe(const std::string& codigo, const std::string& descricao) {
  return TElementoXml("erro").Xml(TElementoXml("codigo").Texto(codigo) + TElementoXml("descricao").Texto(descricao) +
                                  TElementoXml("correcao").Texto(""));
}

}  // namespace

std::string TextoNoGrupoNFSe(const std::string& ARetorno, std::string (*Grupo)(const std::string& Texto)) {
  const std::string texto = Trim(ARetorno);
  if (texto.empty() || texto.front() == '<') return ARetorno;
  return TElementoXml("a").Xml(Grupo(texto));
}

std::string TextoComoErrosNFSe(const std::string& ARetorno) {
  const std::string texto = Trim(ARetorno);
  // Blanks alone are no answer, and are reported as the empty one.
  if (texto.empty()) return {};
  // A system's words may hold a "<" of their own ("Campo <x> inválido"): only a text that opens
  // as markup is taken for XML.
  if (texto.front() == '<') return ARetorno;
  std::string erros;
  if (texto.front() == '{') {
    const nlohmann::json j = nlohmann::json::parse(texto, nullptr, false);
    if (j.is_object() && j.contains("error")) {
      const auto textoDe = [&](const char* nome) {
        const auto it = j.find(nome);
        return it != j.end() && it->is_string() ? Trim(it->get<std::string>()) : std::string();
      };
      const std::string codigo = textoDe("error");
      const std::string descricao = textoDe("error_description");
      erros = ErroDeTextoNFSe(codigo, descricao.empty() ? codigo : descricao);
    }
  }
  if (erros.empty()) erros = ErroDeTextoNFSe("", texto);
  return TElementoXml("a").Xml(TElementoXml("erros").Xml(erros));
}

bool TokenExpiradoNFSe(std::string_view AMensagem) {
  const std::string m = LowerCase(std::string(AMensagem));
  return (m.find("token") != std::string::npos || m.find("jwt") != std::string::npos) &&
         m.find("expir") != std::string::npos;
}

bool TextoDeTokenNFSe(std::string_view ATexto) {
  if (ATexto.empty()) return false;
  for (char c : ATexto)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

}  // namespace tarvo::nfse
