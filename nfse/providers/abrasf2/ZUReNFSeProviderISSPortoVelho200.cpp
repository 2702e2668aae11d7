/*
 * Translates the special tax regime between the enum, its code and its description. Both
 * directions and the description read the same table, so a code that is written can be read back
 * to the same regime. The provider keeps no state of its own and leaves the rest to its base
 * class.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSPortoVelho200.h"

#include <string_view>
#include "nfse/providers/comum/TabelaCodigosNFSe.h"

namespace tarvo::nfse {

namespace {

using RE = TnfseRegimeEspecialTributacao;

// The position in the table is not the code: with no row for 5, code "6" is the fifth row. The
// description repeats the code, so a changed code must be changed in both strings.
constexpr TCodigoDescritoNFSe<RE> kRegimesPortoVelho[] = {
    {RE::retMovimentoMensal, "1", "1 - Movimento Mensal"},
    {RE::retEstimativa, "2", "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3", "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4", "4 - Cooperativa"},
    {RE::retMicroempresarioEmpresaPP, "6", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retMicroempresarioIndividual, "7", "7 - Microempresário Individual (MEI)"},
    {RE::retISSQNAutonomos, "8", "8 - ISSQN Profissionais Autônomos"},
    {RE::retISSQNSociedade, "9", "9 - ISSQN de Sociedade de Profissionais PJ"},
};

}  // namespace

TZUReNFSeProviderISSPortoVelho200::~TZUReNFSeProviderISSPortoVelho200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSPortoVelho200::New(TZUReNFSeX* AOwner,
                                                                           const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderISSPortoVelho200>(AOwner, Linha);
}

std::string TZUReNFSeProviderISSPortoVelho200::RegimeEspecialTributacaoToStr(RE t) {
  return CodigoDaTabelaNFSe<RE>(t, kRegimesPortoVelho);
}

RE TZUReNFSeProviderISSPortoVelho200::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  // A code not in the table is no regime, and an error unless the text is empty.
  const RE r = ValorDaTabelaNFSe<RE>(ok, s, kRegimesPortoVelho);
  if (ok) return r;
  // For example "7" has already returned above, "" gives retNenhum with ok true, and "5" gives
  // retNenhum with ok false: only ok tells the last two apart.
  ok = s.empty();
  return RE::retNenhum;
}

std::string TZUReNFSeProviderISSPortoVelho200::RegimeEspecialTributacaoDescricao(RE t) {
  return DescricaoDaTabelaNFSe<RE>(t, kRegimesPortoVelho);
}

}  // namespace tarvo::nfse
