/*
 * Converts the special tax regime to and from the national layout's codes and descriptions. One
 * constant table backs both directions, so a regime added there is known to all three functions at
 * once.
 */
#include "nfse/providers/nacional/ConversaoPadraoNacional.h"

namespace tarvo::nfse {

namespace {

using R = TnfseRegimeEspecialTributacao;

// The views point at string literals, which outlive the table.
struct TRegimeNacional {
  std::string_view Codigo;
  R Regime;
  std::string_view Descricao;
};

constexpr TRegimeNacional kRegimes[] = {
    {"0", R::retNenhum, "0 - Nenhum"},
    {"1", R::retCooperativa, "1 - Cooperativa"},
    {"2", R::retEstimativa, "2 - Estimativa"},
    {"3", R::retMicroempresaMunicipal, "3 - Microempresa Municipal"},
    {"4", R::retNotarioRegistrador, "4 - Notário ou Registrador"},
    {"5", R::retISSQNAutonomos, "5 - Profissional Autônomo"},
    {"6", R::retSociedadeProfissionais, "6 - Sociedade de Profissionais"},
};

// Gives null for a regime outside the table; the callers turn that into an empty string.
const TRegimeNacional* PorRegime(R t) {
  for (const TRegimeNacional& r : kRegimes)
    if (r.Regime == t) return &r;
  return nullptr;
}

}  // namespace

std::string RegimeEspecialTributacaoNacionalToStr(TnfseRegimeEspecialTributacao t) {
  const TRegimeNacional* r = PorRegime(t);
  return r ? std::string(r->Codigo) : std::string();
}

TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacaoNacional(bool& ok, std::string_view s) {
  for (const TRegimeNacional& r : kRegimes)
    if (MesmoTextoNFSe(r.Codigo, s)) {
      ok = true;
      return r.Regime;
    }
  // An unknown code returns the same regime as "0", so only ok tells them apart.
  ok = false;
  return R::retNenhum;
}

std::string RegimeEspecialTributacaoNacionalDescricao(TnfseRegimeEspecialTributacao t) {
  const TRegimeNacional* r = PorRegime(t);
  return r ? std::string(r->Descricao) : std::string();
}

}  // namespace tarvo::nfse
