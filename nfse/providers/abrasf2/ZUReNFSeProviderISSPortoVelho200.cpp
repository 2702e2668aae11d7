#include "nfse/providers/abrasf2/ZUReNFSeProviderISSPortoVelho200.h"

#include <string_view>

namespace tarvo::nfse {

namespace {

using RE = TnfseRegimeEspecialTributacao;

struct TRegimePortoVelho {
  RE Valor;
  std::string_view Codigo;
  std::string_view Descricao;
};

constexpr TRegimePortoVelho kRegimesPortoVelho[] = {
    {RE::retMovimentoMensal, "1", "1 - Movimento Mensal"},
    {RE::retEstimativa, "2", "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3", "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4", "4 - Cooperativa"},
    {RE::retMicroempresarioEmpresaPP, "6", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retMicroempresarioIndividual, "7", "7 - Microempresário Individual (MEI)"},
    {RE::retISSQNAutonomos, "8", "8 - ISSQN Profissionais Autônomos"},
    {RE::retISSQNSociedade, "9", "9 - ISSQN de Sociedade de Profissionais PJ"},
};

const TRegimePortoVelho* RegimePortoVelho(RE t) {
  for (const TRegimePortoVelho& r : kRegimesPortoVelho)
    if (r.Valor == t) return &r;
  return nullptr;
}

}  // namespace

TZUReNFSeProviderISSPortoVelho200::~TZUReNFSeProviderISSPortoVelho200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSPortoVelho200::New(TZUReNFSeX* AOwner,
                                                                           const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderISSPortoVelho200>(AOwner, Linha);
}

std::string TZUReNFSeProviderISSPortoVelho200::RegimeEspecialTributacaoToStr(RE t) {
  const TRegimePortoVelho* r = RegimePortoVelho(t);
  return r ? std::string(r->Codigo) : std::string();
}

RE TZUReNFSeProviderISSPortoVelho200::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  for (const TRegimePortoVelho& r : kRegimesPortoVelho)
    if (r.Codigo == s) {
      ok = true;
      return r.Valor;
    }
  ok = s.empty();
  return RE::retNenhum;
}

std::string TZUReNFSeProviderISSPortoVelho200::RegimeEspecialTributacaoDescricao(RE t) {
  const TRegimePortoVelho* r = RegimePortoVelho(t);
  return r ? std::string(r->Descricao) : std::string();
}

}  // namespace tarvo::nfse
