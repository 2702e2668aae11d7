/*
 * Reads both values from the section named by the code in decimal, clearing AUF first so that no
 * earlier state survives a null table.
 */
#include "nfse/framework/TabelaCidadesNFSe.h"

#include "dfe/component/ZUReIniFile.h"

namespace tarvo::nfse {

std::string ObterNomeMunicipioUF(const TZUReIniFile* ATabela, int ACodigoMunicipio, std::string& AUF) {
  AUF.clear();
  if (!ATabela) return {};
  const std::string secao = std::to_string(ACodigoMunicipio);
  AUF = ATabela->ReadString(secao, "UF", "");
  return ATabela->ReadString(secao, "Nome", "");
}

}  // namespace tarvo::nfse
