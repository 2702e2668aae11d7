#pragma once

// Small helpers of the invalidation, registry, CSC and distribution tests.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dfe/enums/ZUReDFeException.h"
#include "support/StandInServer.h"

namespace tarvo::nfe::teste {

// The files below pasta/sub, as paths relative to it, sorted; empty when the folder is missing.
inline std::vector<std::string> ArquivosEm(const tarvo::teste::TTempFolder& pasta, const std::string& sub) {
  namespace fs = std::filesystem;
  std::vector<std::string> n;
  if (fs::exists(pasta.Path(sub)))
    for (const auto& e : fs::recursive_directory_iterator(pasta.Path(sub)))
      if (e.is_regular_file()) n.push_back(fs::relative(e.path(), pasta.Path(sub)).string());
  std::sort(n.begin(), n.end());
  return n;
}

// The message of the document exception the call raises; "sem erro" when it raises none.
inline std::string MensagemDeErro(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZUReDFeException& e) {
    return e.what();
  }
  return "sem erro";
}

}  // namespace tarvo::nfe::teste
