#pragma once

// SmarAPD's tests against the municipal stand-in: a component on the own-layout family's
// SmarAPD row for a SmarAPD city of the table, with the system's namespace, a login and the
// addresses of the stand-in.

#include <string>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/providers/comum/DSFTestSupport.h"

namespace tarvo::nfse::teste {

inline constexpr const char* kNameSpaceSmarAPD = "http://nfse.teste/smarapd";

// The system's answer: the message escaped inside "return" of the operation's answer element.
inline TScriptedAnswer RespostaSmarAPD(const std::string& operacao, const std::string& mensagem) {
  return RespostaNoElemento(operacao, "return", mensagem);
}

// The message a call carried escaped inside the element of that name.
inline std::string MensagemEscapada(const tarvo::teste::TRecordedRequest& r, const std::string& elemento) {
  const std::size_t a = r.Body.find("<" + elemento + ">");
  const std::size_t b = r.Body.find("</" + elemento + ">");
  if (a == std::string::npos || b == std::string::npos) return {};
  std::string t = r.Body.substr(a + elemento.size() + 2, b - a - elemento.size() - 2);
  for (const auto& [de, para] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                 std::pair{"&amp;", "&"}})
    t = StringReplace(t, de, para);
  return t;
}

class SmarAPDTest : public ProvedorDSFTest {
public:
  void SetUp() override { NovoSmarAPD(); }

  // Serra (ES), a SmarAPD city of the table without the system's namespace: the test's table
  // gives it, as a city's section would.
  void NovoSmarAPD(bool comNameSpace = true) {
    Novo(TClasseProprio::TZUReNFSeProviderSmarAPD, 3205002);
    if (comNameSpace) {
      TZUReIniFile ini;
      ini.SetText(std::string("[9999999]\nHomXMLNameSpace=") + kNameSpaceSmarAPD + "\n");
      C->P().ConfigWebServices().LoadXMLNameSpaceHomologacao(ini, "9999999");
      C->P().SetXmlNameSpace(kNameSpaceSmarAPD);
    }
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = "12345678909";
    e.WSSenha = "Senha@1";
  }
};

}  // namespace tarvo::nfse::teste
