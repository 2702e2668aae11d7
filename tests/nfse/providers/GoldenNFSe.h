#pragma once

// Golden requests of the provider tests: the request line, the SOAP action and the body as the
// municipal stand-in recorded them, against a file of the family's golden folder. Run with
// TARVO_REGRAVAR_GOLDEN set to write the files anew (then read what changed before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// A golden file of the family's folder ("abrasf1", "abrasf2").
inline std::string Golden(const std::string& nome, const std::string& familia = "abrasf1") {
  return tarvo::teste::SourceDir() + "/tests/nfse/providers/" + familia + "/golden/" + nome;
}

// The request line, its SOAP action and its body, with the signatures' values made constant
// (the test certificate is made anew for each run).
inline std::string DescricaoRequisicao(const tarvo::teste::TRecordedRequest& r) {
  // As markup, or escaped inside an argument.
  std::string corpo = std::regex_replace(
      r.Body, std::regex("<Signature .*?</Signature>|&lt;Signature .*?&lt;/Signature&gt;"), "{ASSINATURA}");
  // An RSA signature carried as an element's text (São Paulo's RPS and cancellation strings) is
  // long Base64; a digest (DSF's SHA-1 in hex) is short and depends on no key, and stays.
  corpo = std::regex_replace(
      corpo, std::regex("(<|&lt;)(Assinatura|AssinaturaCancelamento)(>|&gt;)[A-Za-z0-9+/]{200,}={0,2}(<|&lt;)/"),
      "$1$2$3{ASSINATURA-RSA}$4/");
  return r.Method + " " + r.Path + "\nSOAPAction: " + r.Header("SOAPAction").value_or("(ausente)") + "\n\n" + corpo;
}

inline void ConferirGolden(const tarvo::teste::TRecordedRequest& r, const std::string& arquivo,
                           const std::string& familia = "abrasf1") {
  const std::string obtido = DescricaoRequisicao(r);
  if (std::getenv("TARVO_REGRAVAR_GOLDEN")) tarvo::teste::WriteTestFile(Golden(arquivo, familia), obtido);
  EXPECT_EQ(obtido, tarvo::teste::ReadTestFile(Golden(arquivo, familia)));
}

}  // namespace tarvo::nfse::teste
