#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TestFiles.h"

namespace tarvo::teste {

// The declaration that opens a UTF-8 document.
inline const std::string kDeclaracaoXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// xmllint's verdict on a text: 0 when well-formed (and valid, with a schema).
inline int Xmllint(const std::string& xml, const std::string& schema = "") {
  TTempFolder dir;
  std::string file = dir.Write("doc.xml", xml);
  std::string cmd = "xmllint --noout --nonet ";
  if (!schema.empty()) cmd += "--schema '" + schema + "' ";
  cmd += "'" + file + "' >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

}  // namespace tarvo::teste
