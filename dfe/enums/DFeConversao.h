#pragma once

// Pair-form converters of the older readers and writers: each pairs a list of texts with a
// list of members and goes through one of the generic lookups below. Readers never raise: a
// text that is not listed gives ok false and the first member of the list. Also the per-model
// registry of event-code converters.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// Compares text with every entry of texts (ASCII case ignored) and keeps the member paired
// with the LAST equal entry; ok tells whether one was equal. Not found gives the first
// element of members.
int StrToEnumerado(bool& ok, std::string_view text, std::span<const std::string_view> texts,
                   std::span<const int> members);
// The text paired with the LAST entry of members equal to member; empty when none is.
std::string EnumeradoToStr(int member, std::span<const std::string_view> texts,
                           std::span<const int> members);
// The entry of texts at index; empty outside the list.
std::string EnumeradoToStrIndice(int index, std::span<const std::string_view> texts);

// Typed forms of the two lookups.
template <class E>
E StrToEnumerado(bool& ok, std::string_view text, std::initializer_list<std::string_view> texts,
                 std::initializer_list<E> members) {
  std::vector<int> m;
  m.reserve(members.size());
  for (E e : members) m.push_back(static_cast<int>(e));
  return static_cast<E>(StrToEnumerado(ok, text, std::span<const std::string_view>(texts.begin(), texts.size()), m));
}
template <class E>
std::string EnumeradoToStr(E member, std::initializer_list<std::string_view> texts,
                           std::initializer_list<E> members) {
  std::vector<int> m;
  m.reserve(members.size());
  for (E e : members) m.push_back(static_cast<int>(e));
  return EnumeradoToStr(static_cast<int>(member), std::span<const std::string_view>(texts.begin(), texts.size()), m);
}

std::string TpImpToStr(TZUReTipoImpressao v);
TZUReTipoImpressao StrToTpImp(bool& ok, std::string_view s);

std::string TpAmbToStr(TZUReTipoAmbiente v);
TZUReTipoAmbiente StrToTpAmb(bool& ok, std::string_view s);

std::string TpEmisToStr(TZUReTipoEmissao v);
TZUReTipoEmissao StrToTpEmis(bool& ok, std::string_view s);

std::string procEmiToStr(TZUReProcessoEmissao v);
TZUReProcessoEmissao StrToprocEmi(bool& ok, std::string_view s);

// The six-digit event code ("-99999" for teNaoMapeado, "000000" for teCTeAutorizado).
std::string TpEventoToStr(TZUReTipoEvento v);
// The event name used as the last folder level of downloaded events; empty for the members
// that have none.
std::string TpEventoToNome(TZUReTipoEvento v);

std::string ModalToStr2(TModal v);
TModal StrToModal(bool& ok, std::string_view s);

TIndicador StrToIndicador(bool& ok, std::string_view s);

std::string IndicadorExToStr2(TIndicadorEx v);
TIndicadorEx StrToIndicadorEx(bool& ok, std::string_view s);

TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s);

std::string tpNFToStr(TTipoNFe v);
TTipoNFe StrTotpNF(bool& ok, std::string_view s);

std::string OrigToStr(TOrigemMercadoria v);
TOrigemMercadoria StrToOrig(bool& ok, std::string_view s);

// Covers the first 25 members only (cst01, cst12 … cst74 give the empty text).
std::string CSTIcmsToStr2(TCSTIcms v);
// Reads the distinct texts: "91" cstICMSOutraUF, "10part", "90part", "41rep", "60rep".
TCSTIcms StrToCSTIcms(bool& ok, std::string_view s);

std::string CSOSNToStr(TCSOSNIcms v);
TCSOSNIcms StrToCSOSNIcms(bool& ok, std::string_view s);

std::string CSTPisToStr2(TCSTPis v);
TCSTPis StrToCSTPis(bool& ok, std::string_view s);

std::string CSTCofinsToStr2(TCSTCofins v);
TCSTCofins StrToCSTCofins(bool& ok, std::string_view s);

TTipoRodado StrToTpRodado(bool& ok, std::string_view s);
TTipoCarroceria StrToTpCarroceria(bool& ok, std::string_view s);

std::string tpIntegraToStr2(TtpIntegra v);
TtpIntegra StrTotpIntegra(bool& ok, std::string_view s);

TUnidTransp StrToUnidTransp(bool& ok, std::string_view s);
TUnidCarga StrToUnidCarga(bool& ok, std::string_view s);
TtpProp StrToTpProp(bool& ok, std::string_view s);
TUnidMed StrToUnidMed(bool& ok, std::string_view s);
TTipoNavegacao StrToTpNavegacao(bool& ok, std::string_view s);

std::string indIEDestToStr2(TindIEDest v);
TindIEDest StrToindIEDest(bool& ok, std::string_view s);

std::string RegTribISSQNToStr2(TRegTribISSQN v);
TRegTribISSQN StrToRegTribISSQN(bool& ok, std::string_view s);

std::string indIncentivoToStr2(TindIncentivo v);
TindIncentivo StrToindIncentivo(bool& ok, std::string_view s);

// ---------------------------------------------------------------------------------------------
// Event-code registry. Each document model registers its converter by an explicit call at
// start-up (the NF-e conversions as "NFe", the CT-e ones as "CTe", …); afterwards the registry
// is only read, so it takes no lock.

using TStrToTpEvento = TZUReTipoEvento (*)(bool& ok, const std::string& s);

struct TStrToTpEventoDFe {
  TStrToTpEvento StrToTpEventoMethod = nullptr;
  std::string NomeDFe;  // upper case
};

// Appends the converter under the upper-cased model name; a name already registered keeps its
// first converter.
void RegistrarStrToTpEventoDFe(TStrToTpEvento converter, std::string_view nomeDFe);
// Converts an event code with the converter registered for the model (any letter case). With
// no converter for the model: teNaoMapeado and ok false.
TZUReTipoEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view nomeDFe);
// Empties the registry (at exit, and between tests).
void LimparStrToTpEventoDFe();
// The registered entries, in registration order.
std::vector<TStrToTpEventoDFe> RegistroStrToTpEventoDFe();

// Helper for the family converters: the code of each listed member is compared with s (the
// last equal one wins, as in StrToEnumerado); not found gives ok false and the first member.
TZUReTipoEvento StrToTpEventoMembros(bool& ok, std::string_view s,
                                     std::span<const TZUReTipoEvento> members);

}  // namespace tarvo
