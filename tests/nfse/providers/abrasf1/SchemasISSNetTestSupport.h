#pragma once

// ISSNet's two shared editions of its 1.00 schema set: the earlier one as published, the current
// one in a copy that libxml2 compiles.

#include <filesystem>
#include <string>

#include "dfe/base/StrUtils.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// The current edition's folder copied into APasta, with the one pattern libxml2 refuses
// (tsCompetencia's, in a syntax XSD does not have) written in XSD's own; the copy's folder.
inline std::string CopiarSchemasISSNetAtuais(const tarvo::teste::TTempFolder& APasta) {
  namespace fs = std::filesystem;
  const fs::path origem = tarvo::teste::SharedPath("schemas/nfse/issnet-1.0");
  for (const auto& e : fs::directory_iterator(origem))
    fs::copy_file(e.path(), fs::path(APasta.Path()) / e.path().filename(), fs::copy_options::overwrite_existing);
  const std::string simples = APasta.Path("tipos_simples.xsd");
  tarvo::teste::WriteTestFile(simples, StringReplace(tarvo::teste::ReadTestFile(simples),
                                                     "^20(?:09|[1-9]\\d)(?:0[1-9]|1[0-2])$",
                                                     "20(09|[1-9]\\d)(0[1-9]|1[0-2])"));
  return APasta.Path();
}

// The corrected copy of the current edition, for the life of the object.
class TSchemasISSNetAtuais {
public:
  TSchemasISSNetAtuais() { CopiarSchemasISSNetAtuais(FPasta); }
  std::string Xsd(const std::string& arquivo) const { return FPasta.Path(arquivo); }

private:
  tarvo::teste::TTempFolder FPasta;
};

inline std::string XsdISSNetAnterior(const std::string& arquivo) {
  return tarvo::teste::SharedPath("schemas/nfse/issnet-1.0-previous/" + arquivo);
}

}  // namespace tarvo::nfse::teste
