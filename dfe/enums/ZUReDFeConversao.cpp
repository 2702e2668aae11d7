/*
 * Holds the table-form converters: a member's ordinal indexes its text directly, and a reader
 * scans the texts and returns the matching index as the member. Writers go through Texto or the
 * same bounds check written out, while strict readers go through Membro, which raises where
 * TryMembro returns false. Beside them stand the state table, two pair lookups, access to the
 * event-type rows with member lists per family worked out at compile time, and the schema name
 * reader. All of it is read-only data, so no call order is needed.
 */
#include "dfe/enums/ZUReDFeConversao.h"

#include <array>
#include <optional>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversaoTabelas.h"

namespace tarvo {

namespace {

// Ordered by state name, not by code or abbreviation, so the lookups scan it from the start.
constexpr TUFInfo kTabelaUF[] = {
    {12, "AC"}, {27, "AL"}, {16, "AP"}, {13, "AM"}, {29, "BA"}, {23, "CE"}, {53, "DF"},
    {32, "ES"}, {52, "GO"}, {21, "MA"}, {51, "MT"}, {50, "MS"}, {31, "MG"}, {15, "PA"},
    {25, "PB"}, {41, "PR"}, {26, "PE"}, {22, "PI"}, {33, "RJ"}, {24, "RN"}, {43, "RS"},
    {11, "RO"}, {14, "RR"}, {42, "SC"}, {35, "SP"}, {28, "SE"}, {17, "TO"},
};

// Depends on the table rows being in declaration order. The cast makes a negative value a huge
// index, so one comparison covers both ends of the range.
template <class E, std::size_t N>
std::string Texto(const std::string_view (&tabela)[N], E v) {
  static_assert(N == QuantidadeMembros<E>(), "one text per member");
  auto i = static_cast<std::size_t>(v);
  return i < N ? std::string(tabela[i]) : std::string();
}

// On failure v is left untouched, so a caller may preset its own default. The comparison is exact,
// unlike the pair lookups, which ignore letter case.
template <class E, std::size_t N>
bool TryMembro(const std::string_view (&tabela)[N], std::string_view s, E& v) {
  static_assert(N == QuantidadeMembros<E>(), "one text per member");
  for (std::size_t i = 0; i < N; ++i)
    if (tabela[i] == s) {
      v = static_cast<E>(i);
      return true;
    }
  return false;
}

template <class E, std::size_t N>
E Membro(const std::string_view (&tabela)[N], std::string_view s, const char* tipo) {
  E v{};
  if (!TryMembro(tabela, s, v))
    throw EZUReException(std::string("Valor string inválido para ") + tipo + ": " + std::string(s));
  return v;
}

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be private to this unit.
const std::span<const TUFInfo> TabelaUF(kTabelaUF);

std::string CodigoParaUF(int codigo) {
  for (const auto& uf : kTabelaUF)
    if (uf.Codigo == codigo) return std::string(uf.Sigla);
  return {};
}

std::string SiglaDaUF(int codigo) {
  // Tested before the table, which has no row for 90 or 91 and would give the empty text.
  if (codigo == 90 || codigo == 91) return "DF";
  return CodigoParaUF(codigo);
}

int UFParaCodigo(std::string_view sigla) {
  for (const auto& uf : kTabelaUF)
    if (uf.Sigla == sigla) return uf.Codigo;
  // No row has code 0, so it cannot be mistaken for a state.
  return 0;
}

// Returns at the first equal entry, whereas StrToEnumerado keeps the last: with texts {"1", "1"}
// and members {4, 7}, "1" gives 4 here and 7 there. Swapping one for the other changes the result
// wherever a text is repeated.
int StrToEnumeradoDFe(bool& ok, std::string_view text, std::span<const std::string_view> texts,
                      std::span<const int> members) {
  ok = false;
  for (std::size_t i = 0; i < texts.size() && i < members.size(); ++i)
    if (SameText(text, texts[i])) {
      ok = true;
      return members[i];
    }
  return members.empty() ? 0 : members[0];
}

std::string EnumeradoToStrDFe(int member, std::span<const std::string_view> texts,
                              std::span<const int> members) {
  std::string r;
  // Unlike the reader above, this goes through the whole list, so a later entry for the same
  // member replaces an earlier one.
  for (std::size_t i = 0; i < texts.size() && i < members.size(); ++i)
    if (members[i] == member) r = std::string(texts[i]);
  return r;
}

std::string TipoImpressaoToStr(TZUReTipoImpressao v) { return Texto(tabelas::TipoImpressao, v); }

std::string TipoAmbienteToStr(TZUReTipoAmbiente v) { return Texto(tabelas::TipoAmbiente, v); }
bool TryStrToTipoAmbiente(std::string_view s, TZUReTipoAmbiente& v) {
  return TryMembro(tabelas::TipoAmbiente, s, v);
}
TZUReTipoAmbiente StrToTipoAmbiente(std::string_view s) {
  return Membro<TZUReTipoAmbiente>(tabelas::TipoAmbiente, s, "TZUReTipoAmbiente");
}

std::string ProcessoEmissaoToStr(TZUReProcessoEmissao v) { return Texto(tabelas::ProcessoEmissao, v); }

std::string TipoEventoToStr(TZUReTipoEvento v) {
  auto i = static_cast<std::size_t>(v);
  return i < std::size(tabelas::TipoEvento) ? std::string(tabelas::TipoEvento[i].Codigo) : std::string();
}

// Falls back to row 0 so that there is always a row to refer to. The reference points into the
// static table and stays valid.
const TTipoEventoInfo& InfoTipoEvento(TZUReTipoEvento v) {
  auto i = static_cast<std::size_t>(v);
  return tabelas::TipoEvento[i < std::size(tabelas::TipoEvento) ? i : 0];
}

std::span<const TTipoEventoInfo> TabelaTiposEvento() { return tabelas::TipoEvento; }

namespace {
// Works in two passes because the array size must be a constant: the first counts the family's
// rows, the second stores their indexes as members. Familias is a bit mask, so a row with 3 (feNFe
// and feCTe) enters both lists. Table order is kept.
template <unsigned Familia>
constexpr auto MembrosDaFamilia() {
  constexpr std::size_t n = [] {
    std::size_t c = 0;
    for (const auto& l : tabelas::TipoEvento)
      if (l.Familias & Familia) ++c;
    return c;
  }();
  std::array<TZUReTipoEvento, n> r{};
  std::size_t j = 0;
  for (std::size_t i = 0; i < std::size(tabelas::TipoEvento); ++i)
    if (tabelas::TipoEvento[i].Familias & Familia) r[j++] = static_cast<TZUReTipoEvento>(i);
  return r;
}
// Objects of static storage, so the spans handed out by TiposEventoDaFamilia never dangle.
constexpr auto kTiposNFe = MembrosDaFamilia<feNFe>();
constexpr auto kTiposCTe = MembrosDaFamilia<feCTe>();
constexpr auto kTiposMDFe = MembrosDaFamilia<feMDFe>();
}  // namespace

// The family is compared as a whole value, not as a mask: feNFe gives its list, but feNFe | feCTe
// (3) gives an empty span.
std::span<const TZUReTipoEvento> TiposEventoDaFamilia(unsigned familia) {
  if (familia == feNFe) return kTiposNFe;
  if (familia == feCTe) return kTiposCTe;
  if (familia == feMDFe) return kTiposMDFe;
  return {};
}

std::string ModalToStr(TModal v) { return Texto(tabelas::Modal, v); }
std::string IndicadorToStr(TIndicador v) { return Texto(tabelas::Indicador, v); }
std::string IndicadorExToStr(TIndicadorEx v) { return Texto(tabelas::IndicadorEx, v); }
std::string TipoNFeToStr(TTipoNFe v) { return Texto(tabelas::TipoNFe, v); }
std::string OrigemMercadoriaToStr(TOrigemMercadoria v) { return Texto(tabelas::OrigemMercadoria, v); }

// Reads the Codigo column for every row, with no Lido filter, so it also covers the members for
// which CSTIcmsToStr2 gives the empty text.
std::string CSTIcmsToStr(TCSTIcms v) {
  auto i = static_cast<std::size_t>(v);
  return i < std::size(tabelas::CSTIcms) ? std::string(tabelas::CSTIcms[i].Codigo) : std::string();
}
std::string CSTIcmsToDescr(TCSTIcms v) {
  auto i = static_cast<std::size_t>(v);
  return i < std::size(tabelas::CSTIcms) ? std::string(tabelas::CSTIcms[i].Descricao) : std::string();
}

std::string CSOSNIcmsToStr(TCSOSNIcms v) { return Texto(tabelas::CSOSNIcms, v); }
// Uses its own table because several members share a group: csosn300 gives "102" here but "300"
// from CSOSNIcmsToStr.
std::string CSOSNIcmsToStrGrupo(TCSOSNIcms v) { return Texto(tabelas::CSOSNIcmsGrupo, v); }
std::string CSTPisToStr(TCSTPis v) { return Texto(tabelas::CSTPisCofins, v); }
// Indexes the table of the PIS codes by the COFINS ordinal, so a member added to one enumeration
// has to be added to the other at the same place.
std::string CSTCofinsToStr(TCSTCofins v) {
  auto i = static_cast<std::size_t>(v);
  return i < std::size(tabelas::CSTPisCofins) ? std::string(tabelas::CSTPisCofins[i]) : std::string();
}
std::string TipoRodadoToStr(TTipoRodado v) { return Texto(tabelas::TipoRodado, v); }
std::string TipoCarroceriaToStr(TTipoCarroceria v) { return Texto(tabelas::TipoCarroceria, v); }
std::string tpIntegraToStr(TtpIntegra v) { return Texto(tabelas::tpIntegra, v); }
std::string UnidTranspToStr(TUnidTransp v) { return Texto(tabelas::UnidTransp, v); }
std::string UnidCargaToStr(TUnidCarga v) { return Texto(tabelas::UnidCarga, v); }
std::string tpPropToStr(TtpProp v) { return Texto(tabelas::tpProp, v); }
std::string UnidMedToStr(TUnidMed v) { return Texto(tabelas::UnidMed, v); }
std::string TipoNavegacaoToStr(TTipoNavegacao v) { return Texto(tabelas::TipoNavegacao, v); }
std::string indIEDestToStr(TindIEDest v) { return Texto(tabelas::indIEDest, v); }
std::string RegTribISSQNToStr(TRegTribISSQN v) { return Texto(tabelas::RegTribISSQN, v); }
std::string indIncentivoToStr(TindIncentivo v) { return Texto(tabelas::indIncentivo, v); }

std::string tpEnteGovToStr(TtpEnteGov v) { return Texto(tabelas::tpEnteGov, v); }
// Lets the caller handle an unknown code without an exception; StrTotpEnteGov raises for the same
// text. The three pairs of readers below follow the same split.
bool TryStrTotpEnteGov(std::string_view s, TtpEnteGov& v) { return TryMembro(tabelas::tpEnteGov, s, v); }
TtpEnteGov StrTotpEnteGov(std::string_view s) {
  return Membro<TtpEnteGov>(tabelas::tpEnteGov, s, "TtpEnteGov");
}

std::string tpOperGovToStr(TtpOperGov v) { return Texto(tabelas::tpOperGov, v); }
bool TryStrTotpOperGov(std::string_view s, TtpOperGov& v) { return TryMembro(tabelas::tpOperGov, s, v); }
TtpOperGov StrTotpOperGov(std::string_view s) {
  return Membro<TtpOperGov>(tabelas::tpOperGov, s, "TtpOperGov");
}

std::string CSTIBSCBSToStr(TCSTIBSCBS v) { return Texto(tabelas::CSTIBSCBS, v); }
bool TryStrToCSTIBSCBS(std::string_view s, TCSTIBSCBS& v) { return TryMembro(tabelas::CSTIBSCBS, s, v); }
TCSTIBSCBS StrToCSTIBSCBS(std::string_view s) {
  return Membro<TCSTIBSCBS>(tabelas::CSTIBSCBS, s, "TCSTIBSCBS");
}

std::string cCredPresToStr(TcCredPres v) { return Texto(tabelas::cCredPres, v); }
bool TryStrTocCredPres(std::string_view s, TcCredPres& v) { return TryMembro(tabelas::cCredPres, s, v); }
TcCredPres StrTocCredPres(std::string_view s) {
  return Membro<TcCredPres>(tabelas::cCredPres, s, "TcCredPres");
}

std::string SchemaDFeToStr(TSchemaDFe v) { return Texto(tabelas::SchemaDFe, v); }

TSchemaDFe StrToSchemaDFe(std::string_view s) {
  // Keeps what precedes the first underscore: "resNFe_v1.01.xsd" becomes "resNFe", then
  // "schresNFe", which is ordinal 0. Without an underscore, find gives npos and the whole text is
  // kept.
  std::string nome(s.substr(0, s.find('_')));
  // Accepts names with or without the prefix. Comparing at position 0 is valid even for an empty
  // text, which becomes "sch", matches no member and raises below.
  if (nome.compare(0, 3, "sch") != 0) nome = "sch" + nome;
  for (std::size_t i = 0; i < std::size(tabelas::SchemaDFe); ++i)
    if (SameText(nome, tabelas::SchemaDFe[i])) return static_cast<TSchemaDFe>(i);
  // The message carries the name as searched, with the prefix and without the part cut off, not
  // the text received.
  throw EZUReException("\"" + nome + "\" não é um valor TSchemaDFe válido.");
}

}  // namespace tarvo
