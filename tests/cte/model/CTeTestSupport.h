#pragma once

#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlReader.h"
#include "dfe/base/Currency.h"
#include "dfe/xml/XmlTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

// An amount as written in the test, "1234.56".
inline Currency M(const char* texto) { return Currency::FromString(texto); }

// The CT-e samples of this folder, made to the official layouts.
inline std::string FixtureCTe(const std::string& nome) {
  return tarvo::teste::ReadFile(tarvo::teste::SourceDir() + "/tests/cte/model/fixtures/" + nome);
}

// A schema of the current CT-e layout (with the tax-reform groups) or of the one before it.
inline std::string SchemaCTe(const std::string& arquivo, bool reforma = true) {
  return tarvo::teste::SharedPath(std::string("schemas/cte/") + (reforma ? "PL_CTe_400_RTC/" : "PL_CTe_400/") +
                                    arquivo);
}

// A schema of the package in production since NT 2026.004 v1.01 and NT 2026.005.
inline std::string SchemaCTeSimplesNacional(const std::string& arquivo) {
  return tarvo::teste::SharedPath("schemas/cte/PL_CTe_400_NT2026.005_RTC_SN/" + arquivo);
}

inline void LerCTe(const std::string& xml, cte::TCTe& destino) {
  cte::TCTeXmlReader leitor(&destino);
  leitor.SetArquivo(xml);
  leitor.LerXml();
}

inline cte::TCTe LerCTe(const std::string& xml) {
  cte::TCTe c;
  LerCTe(xml, c);
  return c;
}

// The message of the exception E that f raised, or "" when it raised none.
template <class E, class F>
std::string Mensagem(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

// The text with its first occurrence of what replaced; the text unchanged when it is absent.
inline std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
  std::size_t p = texto.find(de);
  if (p != std::string::npos) texto.replace(p, de.size(), para);
  return texto;
}

// The element from its start tag to its end tag, as it stands in the text.
inline std::string Elemento(const std::string& texto, const std::string& nome) {
  std::size_t a = texto.find("<" + nome + ">");
  if (a == std::string::npos) a = texto.find("<" + nome + " ");
  std::size_t b = texto.find("</" + nome + ">", a);
  if (a == std::string::npos || b == std::string::npos) return {};
  return texto.substr(a, b + nome.size() + 3 - a);
}

}  // namespace tarvo::teste
