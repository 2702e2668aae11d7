#pragma once

// The systems of the v03 schema set (one schema and one namespace per message): the shared
// schemas, the system's answers under its prefixes and the arguments of a recorded request.

#include <string>

#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {

inline const std::string kNsGinfes = "http://www.ginfes.com.br/";

inline std::string XsdGinfes(const std::string& arquivo) {
  return tarvo::teste::SharedPath("schemas/nfse/ginfes-v03/" + arquivo);
}

// The system's answer: the message escaped as the text of return.
inline TScriptedAnswer RespostaGinfes(const std::string& operacao, const std::string& mensagem) {
  return TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"http://nfse.teste/ws\"><return>" +
                                    EscaparValorXml(mensagem) + "</return></ns1:" + operacao + "Response>");
}

// A message of the v03 answers, under the prefix the system uses.
inline std::string RespostaV03(const std::string& raiz, const std::string& arquivo, const std::string& itens) {
  return "<ns3:" + raiz + " xmlns:ns3=\"" + kNsGinfes + arquivo + "\" xmlns:ns4=\"" + kNsGinfes +
         "tipos_v03.xsd\">" + itens + "</ns3:" + raiz + ">";
}

// The text of an argument of the recorded request, as the parser reads it.
inline std::string ArgumentoDoPedido(const tarvo::teste::TRecordedRequest& r, const std::string& nome) {
  const std::size_t a = r.Body.find("<" + nome + ">");
  const std::size_t b = r.Body.find("</" + nome + ">");
  if (a == std::string::npos || b == std::string::npos) return {};
  TZUReXmlDocument doc;
  doc.LoadFromXml("<a>" + r.Body.substr(a + nome.size() + 2, b - a - nome.size() - 2) + "</a>");
  return doc.Root()->Content();
}

}  // namespace tarvo::nfse::teste
