#pragma once

// The single-phase groups of an item's IBS and CBS, as tables of fields the writer and the reader
// both walk, so that a field is named once. The current layout has one group per way of charging
// each tax (ad rem, by quantity; ad valorem, by value), the four with the same sub-groups
// (gMonoPadrao, gMonoReten, gMonoRet, gpBioDiferenca) of other fields; the earlier layouts had
// four sub-groups with both taxes side by side.

#include <type_traits>
#include <vector>

#include "dfe/enums/ZUReTipoCampo.h"
#include "nfe/model/NFeReformaTributaria.h"

namespace tarvo::nfe {

// One element of a sub-group: its kind (tcDe2 or tcDe4, the decimals it is written and read
// with), the layout's ID, the tag, the model's field, the description the alerts carry and the
// most characters the writer allows it.
template <class TSubgrupo>
struct TCampoMonofasico {
  TZUReTipoCampo Tipo;
  const char* Id;
  const char* Tag;
  double TSubgrupo::*Valor;
  const char* Descricao;
  int Max = 15;
};

template <class TSubgrupo>
using TCamposSubgrupoMonofasico = std::vector<TCampoMonofasico<TSubgrupo>>;

template <class TGrupo>
struct TCamposMonofasicos {
  const char* Grupo;  // the element's name, gIBSMonoAdRem…
  TCamposSubgrupoMonofasico<decltype(TGrupo::gMonoPadrao)> gMonoPadrao;
  TCamposSubgrupoMonofasico<decltype(TGrupo::gMonoReten)> gMonoReten;
  TCamposSubgrupoMonofasico<decltype(TGrupo::gMonoRet)> gMonoRet;
  TCamposSubgrupoMonofasico<decltype(TGrupo::gpBioDiferenca)> gpBioDiferenca;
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
inline const TCamposSubgrupoMonofasico<TgMonoRetIBS> CamposMonoRetIBS = {
    {TZUReTipoCampo::tcDe2, "UB97", "vIBSMonoRet", &TgMonoRetIBS::vIBSMonoRet,
     "Valor do IBS monofásico retido anteriormente"}};
inline const TCamposSubgrupoMonofasico<TgpBioDiferencaIBS> CamposBioDiferencaIBS = {
    {TZUReTipoCampo::tcDe4, "UB100", "qBCBioComb", &TgpBioDiferencaIBS::qBCBioComb,
     "Quantidade de biocombustível na mistura"},
    {TZUReTipoCampo::tcDe2, "UB101", "vIBSDiferenca", &TgpBioDiferencaIBS::vIBSDiferenca,
     "Valor da diferença do IBS"}};
inline const TCamposSubgrupoMonofasico<TgMonoRetCBS> CamposMonoRetCBS = {
    {TZUReTipoCampo::tcDe2, "UB99", "vCBSMonoRet", &TgMonoRetCBS::vCBSMonoRet,
     "Valor da CBS monofásica retida anteriormente"}};
inline const TCamposSubgrupoMonofasico<TgpBioDiferencaCBS> CamposBioDiferencaCBS = {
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

// The groups of the layouts until PL_010e, both taxes side by side in each, all of whose elements
// are written when any holds a value.
inline const TCamposSubgrupoMonofasico<TgMonoPadrao> CamposMonoPadrao = {
    {TZUReTipoCampo::tcDe4, "UB85", "qBCMono", &TgMonoPadrao::qBCMono, "Quantidade tributada"},
    {TZUReTipoCampo::tcDe4, "UB86", "adRemIBS", &TgMonoPadrao::adRemIBS, "Alíquota ad rem do IBS", 7},
    {TZUReTipoCampo::tcDe4, "UB87", "adRemCBS", &TgMonoPadrao::adRemCBS, "Alíqutoa ad rem da CBS", 7},
    {TZUReTipoCampo::tcDe2, "UB88", "vIBSMono", &TgMonoPadrao::vIBSMono, "Valor do IBS monofásico"},
    {TZUReTipoCampo::tcDe2, "UB89", "vCBSMono", &TgMonoPadrao::vCBSMono, "Valor da CBS monofásica"}};

inline const TCamposSubgrupoMonofasico<TgMonoReten> CamposMonoReten = {
    {TZUReTipoCampo::tcDe4, "UB91", "qBCMonoReten", &TgMonoReten::qBCMonoReten,
     "Quantidade tributada sujeita a retenção"},
    {TZUReTipoCampo::tcDe4, "UB92", "adRemIBSReten", &TgMonoReten::adRemIBSReten,
     "Alíquota ad rem do imposto sujeito a retenção", 7},
    {TZUReTipoCampo::tcDe2, "UB93", "vIBSMonoReten", &TgMonoReten::vIBSMonoReten,
     "Valor do IBS monofásico sujeito a retenção"},
    {TZUReTipoCampo::tcDe4, "UB92", "adRemCBSReten", &TgMonoReten::adRemCBSReten,
     "Alíquota ad rem do imposto sujeito a retenção", 7},
    {TZUReTipoCampo::tcDe2, "UB93", "vCBSMonoReten", &TgMonoReten::vCBSMonoReten,
     "Valor total da CBS monofásica sujeita a retenção"}};

inline const TCamposSubgrupoMonofasico<TgMonoRet> CamposMonoRet = {
    {TZUReTipoCampo::tcDe4, "UB91", "qBCMonoRet", &TgMonoRet::qBCMonoRet, "Quantidade tributada retida anteriormente"},
    {TZUReTipoCampo::tcDe4, "UB92", "adRemIBSRet", &TgMonoRet::adRemIBSRet,
     "Alíquota ad rem do imposto retido anteriormente", 7},
    {TZUReTipoCampo::tcDe2, "UB93", "vIBSMonoRet", &TgMonoRet::vIBSMonoRet,
     "Valor do IBS monofásico retido anteriormente"},
    {TZUReTipoCampo::tcDe4, "UB92", "adRemCBSRet", &TgMonoRet::adRemCBSRet,
     "Alíquota ad rem do imposto retido anteriormente", 7},
    {TZUReTipoCampo::tcDe2, "UB93", "vCBSMonoRet", &TgMonoRet::vCBSMonoRet,
     "Valor da CBS monofásica retida anteriormente"}};

inline const TCamposSubgrupoMonofasico<TgMonoDif> CamposMonoDif = {
    {TZUReTipoCampo::tcDe4, "UB100", "pDifIBS", &TgMonoDif::pDifIBS, "Percentual do diferimento do imposto monofásico",
     7},
    {TZUReTipoCampo::tcDe2, "UB101", "vIBSMonoDif", &TgMonoDif::vIBSMonoDif, "Valor do IBS mono diferido."},
    {TZUReTipoCampo::tcDe4, "UB102", "pDifCBS", &TgMonoDif::pDifCBS, "Percentual do diferimento do imposto monofásico",
     7},
    {TZUReTipoCampo::tcDe2, "UB103", "vCBSMonoDif", &TgMonoDif::vCBSMonoDif, "Valor do CBS Mono diferido."}};
// clang-format on

}  // namespace tarvo::nfe
