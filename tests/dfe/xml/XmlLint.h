/*
 * Offers a well-formedness check that writes the text to a temporary file, runs xmllint on it and
 * hands back what the tool printed, so a failed expectation shows the reason.
 */
#pragma once

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Runs xmllint --noout on a text; returns its complaint, or an empty text when the text is
// well-formed XML.
inline std::string XmlLintErros(const std::string& xml) {
  const char* tmp = std::getenv("TMPDIR");
  std::string modelo = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvo-xmllint-XXXXXX";
  // mkstemp fills in the X characters in place, so from here on modelo is the real file name.
  int fd = mkstemp(modelo.data());
  if (fd < 0) return "mkstemp falhou";
  close(fd);
  { std::ofstream(modelo, std::ios::binary) << xml; }
  std::string comando = "xmllint --noout --nonet '" + modelo + "' 2>&1";
  std::string saida;
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return "popen falhou";
  std::array<char, 512> buf;
  while (std::fgets(buf.data(), buf.size(), p)) saida += buf.data();
  int rc = pclose(p);
  std::remove(modelo.c_str());
  // A failure that printed nothing still needs some text, or it would read as well-formed.
  if (rc != 0 && saida.empty()) saida = "xmllint saiu com " + std::to_string(rc);
  return rc == 0 ? std::string() : saida;
}

#define EXPECT_XML_BEM_FORMADO(xml) EXPECT_EQ(XmlLintErros(xml), "") << (xml)
