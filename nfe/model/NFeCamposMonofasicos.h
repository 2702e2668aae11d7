#pragma once

// The single-phase groups of an item's IBS and CBS as the current layout has them, one table
// of fields per way of charging each tax (ad rem, by quantity; ad valorem, by value). The four
// groups have the same sub-groups (gMonoPadrao, gMonoReten, gMonoRet, gpBioDiferenca) with other
// fields; the writer and the reader walk these tables, so a field is named once.

#include <type_traits>
#include <vector>

#include "dfe/enums/ZUReTipoCampo.h"
#include "nfe/model/NFeReformaTributaria.h"

namespace tarvo::nfe {

// One element of a sub-group: its kind (tcDe2 or tcDe4, the decimals it is written and read
// with), the layout's ID, the tag, the model's field and the description the alerts carry.
template <class TSubgrupo>
struct TCampoMonofasico {
  TZUReTipoCampo Tipo;
  const char* Id;
  const char* Tag;
  double TSubgrupo::*Valor;
  const char* Descricao;
};

template <class TGrupo>
struct TCamposMonofasicos {
  template <class TSubgrupo>
  using TCampos = std::vector<TCampoMonofasico<TSubgrupo>>;

  const char* Grupo;  // the element's name, gIBSMonoAdRem…
  TCampos<decltype(TGrupo::gMonoPadrao)> gMonoPadrao;
  TCampos<decltype(TGrupo::gMonoReten)> gMonoReten;
  TCampos<decltype(TGrupo::gMonoRet)> gMonoRet;
  TCampos<decltype(TGrupo::gpBioDiferenca)> gpBioDiferenca;
};

// Calls Fazer(name, sub-group of g, its fields) for each sub-group in the layout's order; g const
// or not, as the caller reads or fills it.
template <class TGrupo, class TFazer>
void ParaCadaSubgrupoMonofasico(const TCamposMonofasicos<std::remove_const_t<TGrupo>>& Campos, TGrupo& g,
                                TFazer&& Fazer) {
  Fazer("gMonoPadrao", g.gMonoPadrao, Campos.gMonoPadrao);
  Fazer("gMonoReten", g.gMonoReten, Campos.gMonoReten);
  Fazer("gMonoRet", g.gMonoRet, Campos.gMonoRet);
  Fazer("gpBioDiferenca", g.gpBioDiferenca, Campos.gpBioDiferenca);
}

// The decimals of a field's kind.
inline int CasasMonofasico(TZUReTipoCampo Tipo) { return Tipo == TZUReTipoCampo::tcDe4 ? 4 : 2; }

// clang-format off
// The tax withheld before and the biofuel difference are the same in both ways of a tax.
inline const std::vector<TCampoMonofasico<TgMonoRetIBS>> CamposMonoRetIBS = {
    {TZUReTipoCampo::tcDe2, "UB97", "vIBSMonoRet", &TgMonoRetIBS::vIBSMonoRet,
     "Valor do IBS monofásico retido anteriormente"}};
inline const std::vector<TCampoMonofasico<TgpBioDiferencaIBS>> CamposBioDiferencaIBS = {
    {TZUReTipoCampo::tcDe4, "UB100", "qBCBioComb", &TgpBioDiferencaIBS::qBCBioComb,
     "Quantidade de biocombustível na mistura"},
    {TZUReTipoCampo::tcDe2, "UB101", "vIBSDiferenca", &TgpBioDiferencaIBS::vIBSDiferenca,
     "Valor da diferença do IBS"}};
inline const std::vector<TCampoMonofasico<TgMonoRetCBS>> CamposMonoRetCBS = {
    {TZUReTipoCampo::tcDe2, "UB99", "vCBSMonoRet", &TgMonoRetCBS::vCBSMonoRet,
     "Valor da CBS monofásica retida anteriormente"}};
inline const std::vector<TCampoMonofasico<TgpBioDiferencaCBS>> CamposBioDiferencaCBS = {
    {TZUReTipoCampo::tcDe4, "UB100", "qBCBioComb", &TgpBioDiferencaCBS::qBCBioComb,
     "Quantidade de biocombustível na mistura"},
    {TZUReTipoCampo::tcDe2, "UB102", "vCBSDiferenca", &TgpBioDiferencaCBS::vCBSDiferenca,
     "Valor da diferença da CBS"}};

inline const TCamposMonofasicos<TgIBSMonoAdRem> CamposIBSMonoAdRem = {
    "gIBSMonoAdRem",
    {{TZUReTipoCampo::tcDe4, "UB85", "qBCMono", &TgMonoPadraoIBSAdRem::qBCMono, "Quantidade tributada na monofasia"},
     {TZUReTipoCampo::tcDe4, "UB86", "adRemIBS", &TgMonoPadraoIBSAdRem::adRemIBS, "Alíquota ad rem do IBS"},
     {TZUReTipoCampo::tcDe2, "UB88", "vIBSMono", &TgMonoPadraoIBSAdRem::vIBSMono, "Valor do IBS monofásico"}},
    {{TZUReTipoCampo::tcDe4, "UB91", "qBCMonoReten", &TgMonoRetenIBSAdRem::qBCMonoReten,
      "Quantidade tributada sujeita a retenção"},
     {TZUReTipoCampo::tcDe4, "UB92", "adRemIBSReten", &TgMonoRetenIBSAdRem::adRemIBSReten,
      "Alíquota ad rem do IBS sujeito a retenção"},
     {TZUReTipoCampo::tcDe2, "UB93", "vIBSMonoReten", &TgMonoRetenIBSAdRem::vIBSMonoReten,
      "Valor do IBS monofásico sujeito a retenção"}},
    CamposMonoRetIBS,
    CamposBioDiferencaIBS,
};

inline const TCamposMonofasicos<TgIBSMonoAdValorem> CamposIBSMonoAdValorem = {
    "gIBSMonoAdValorem",
    {{TZUReTipoCampo::tcDe2, "UB85", "vBCMono", &TgMonoPadraoIBSAdValorem::vBCMono, "Base de cálculo do IBS monofásico"},
     {TZUReTipoCampo::tcDe4, "UB86", "pAliqMonoUF", &TgMonoPadraoIBSAdValorem::pAliqMonoUF,
      "Alíquota do IBS monofásico da UF"},
     {TZUReTipoCampo::tcDe2, "UB87", "vIBSMonoUF", &TgMonoPadraoIBSAdValorem::vIBSMonoUF,
      "Valor do IBS monofásico da UF"},
     {TZUReTipoCampo::tcDe4, "UB86", "pAliqMonoMun", &TgMonoPadraoIBSAdValorem::pAliqMonoMun,
      "Alíquota do IBS monofásico do Município"},
     {TZUReTipoCampo::tcDe2, "UB87", "vIBSMonoMun", &TgMonoPadraoIBSAdValorem::vIBSMonoMun,
      "Valor do IBS monofásico do Município"},
     {TZUReTipoCampo::tcDe2, "UB88", "vIBSMono", &TgMonoPadraoIBSAdValorem::vIBSMono, "Valor do IBS monofásico"}},
    {{TZUReTipoCampo::tcDe2, "UB91", "vBCMonoReten", &TgMonoRetenIBSAdValorem::vBCMonoReten,
      "Base de cálculo do IBS sujeito a retenção"},
     {TZUReTipoCampo::tcDe4, "UB92", "pAliqMonoReten", &TgMonoRetenIBSAdValorem::pAliqMonoReten,
      "Alíquota do IBS sujeito a retenção"},
     {TZUReTipoCampo::tcDe2, "UB93", "vIBSMonoReten", &TgMonoRetenIBSAdValorem::vIBSMonoReten,
      "Valor do IBS monofásico sujeito a retenção"}},
    CamposMonoRetIBS,
    CamposBioDiferencaIBS,
};

inline const TCamposMonofasicos<TgCBSMonoAdRem> CamposCBSMonoAdRem = {
    "gCBSMonoAdRem",
    {{TZUReTipoCampo::tcDe4, "UB85", "qBCMono", &TgMonoPadraoCBSAdRem::qBCMono, "Quantidade tributada na monofasia"},
     {TZUReTipoCampo::tcDe4, "UB87", "adRemCBS", &TgMonoPadraoCBSAdRem::adRemCBS, "Alíquota ad rem da CBS"},
     {TZUReTipoCampo::tcDe2, "UB89", "vCBSMono", &TgMonoPadraoCBSAdRem::vCBSMono, "Valor da CBS monofásica"}},
    {{TZUReTipoCampo::tcDe4, "UB91", "qBCMonoReten", &TgMonoRetenCBSAdRem::qBCMonoReten,
      "Quantidade tributada sujeita a retenção"},
     {TZUReTipoCampo::tcDe4, "UB94", "adRemCBSReten", &TgMonoRetenCBSAdRem::adRemCBSReten,
      "Alíquota ad rem da CBS sujeita a retenção"},
     {TZUReTipoCampo::tcDe2, "UB95", "vCBSMonoReten", &TgMonoRetenCBSAdRem::vCBSMonoReten,
      "Valor da CBS monofásica sujeita a retenção"}},
    CamposMonoRetCBS,
    CamposBioDiferencaCBS,
};

inline const TCamposMonofasicos<TgCBSMonoAdValorem> CamposCBSMonoAdValorem = {
    "gCBSMonoAdValorem",
    {{TZUReTipoCampo::tcDe2, "UB85", "vBCMono", &TgMonoPadraoCBSAdValorem::vBCMono, "Base de cálculo da CBS monofásica"},
     {TZUReTipoCampo::tcDe4, "UB87", "pAliqMonoCBS", &TgMonoPadraoCBSAdValorem::pAliqMonoCBS,
      "Alíquota da CBS monofásica"},
     {TZUReTipoCampo::tcDe2, "UB89", "vCBSMono", &TgMonoPadraoCBSAdValorem::vCBSMono, "Valor da CBS monofásica"}},
    {{TZUReTipoCampo::tcDe2, "UB91", "vBCMonoReten", &TgMonoRetenCBSAdValorem::vBCMonoReten,
      "Base de cálculo da CBS sujeita a retenção"},
     {TZUReTipoCampo::tcDe4, "UB94", "pAliqMonoReten", &TgMonoRetenCBSAdValorem::pAliqMonoReten,
      "Alíquota da CBS sujeita a retenção"},
     {TZUReTipoCampo::tcDe2, "UB95", "vCBSMonoReten", &TgMonoRetenCBSAdValorem::vCBSMonoReten,
      "Valor da CBS monofásica sujeita a retenção"}},
    CamposMonoRetCBS,
    CamposBioDiferencaCBS,
};
// clang-format on

}  // namespace tarvo::nfe
