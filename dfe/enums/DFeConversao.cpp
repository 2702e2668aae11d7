/*
 * Converts between enum members and layout codes in pair form: a list of texts beside a list of
 * members, searched by two generic lookups. Most converters hand a whole table to Ler or Escrever,
 * which derive the member list from the row positions. The ICMS pair first filters its table, and
 * the event functions use the table index or a member list given by the caller. The event-code
 * registry is one shared list: a model's converter must be registered before StrToTpEventoDFe can
 * find it.
 */
#include "dfe/enums/DFeConversao.h"

#include <algorithm>
#include <array>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversaoTabelas.h"

namespace tarvo {

namespace {

// Pair form over a code table whose rows are in member order: member i is paired with row i.
template <class E, std::size_t N>
E Ler(bool& ok, std::string_view s, const std::string_view (&tabela)[N]) {
  // The pairing below is by position, so a table with a row too many or too few must not compile.
  // The check counts rows only; their order still has to follow the enumeration.
  static_assert(N == QuantidadeMembros<E>(), "one text per member");
  std::array<int, N> membros{};
  for (std::size_t i = 0; i < N; ++i) membros[i] = static_cast<int>(i);
  return static_cast<E>(StrToEnumerado(ok, s, tabela, membros));
}

// The reverse of Ler, over the same identity pairing. A value outside the enumeration equals no
// entry and gives the empty text.
template <class E, std::size_t N>
std::string Escrever(E v, const std::string_view (&tabela)[N]) {
  static_assert(N == QuantidadeMembros<E>(), "one text per member");
  std::array<int, N> membros{};
  for (std::size_t i = 0; i < N; ++i) membros[i] = static_cast<int>(i);
  return EnumeradoToStr(static_cast<int>(v), tabela, membros);
}

// The one registry behind the functions below. As a local static it is built on first use, so it
// exists even when a registration runs during static initialisation.
std::vector<TStrToTpEventoDFe>& Registro() {
  static std::vector<TStrToTpEventoDFe> registro;
  return registro;
}

}  // namespace

int StrToEnumerado(bool& ok, std::string_view text, std::span<const std::string_view> texts,
                   std::span<const int> members) {
  ok = false;
  // Preset to the not-found answer. An empty member list has no first element, so the answer is
  // then 0.
  int r = members.empty() ? 0 : members[0];
  // The loop runs on after a match, which is what lets the last equal entry win: texts {"1", "1"}
  // with members {4, 7} turn "1" into 7. The shorter list sets the limit, so unpaired entries are
  // ignored.
  for (std::size_t i = 0; i < texts.size() && i < members.size(); ++i)
    if (SameText(text, texts[i])) {
      ok = true;
      r = members[i];
    }
  return r;
}

std::string EnumeradoToStr(int member, std::span<const std::string_view> texts,
                           std::span<const int> members) {
  std::string r;
  for (std::size_t i = 0; i < texts.size() && i < members.size(); ++i)
    if (members[i] == member) r = std::string(texts[i]);
  return r;
}

std::string EnumeradoToStrIndice(int index, std::span<const std::string_view> texts) {
  // The negative test comes first because the cast would turn -1 into a huge unsigned number.
  if (index < 0 || static_cast<std::size_t>(index) >= texts.size()) return {};
  return std::string(texts[static_cast<std::size_t>(index)]);
}

std::string TpImpToStr(TZUReTipoImpressao v) { return Escrever(v, tabelas::TipoImpressao); }
TZUReTipoImpressao StrToTpImp(bool& ok, std::string_view s) {
  return Ler<TZUReTipoImpressao>(ok, s, tabelas::TipoImpressao);
}

std::string TpAmbToStr(TZUReTipoAmbiente v) { return Escrever(v, tabelas::TipoAmbiente); }
// An unlisted text gives taProducao, the member of ordinal 0, so ok must be tested before the
// result is used.
TZUReTipoAmbiente StrToTpAmb(bool& ok, std::string_view s) {
  return Ler<TZUReTipoAmbiente>(ok, s, tabelas::TipoAmbiente);
}

std::string TpEmisToStr(TZUReTipoEmissao v) { return Escrever(v, tabelas::TipoEmissao); }
TZUReTipoEmissao StrToTpEmis(bool& ok, std::string_view s) {
  return Ler<TZUReTipoEmissao>(ok, s, tabelas::TipoEmissao);
}

std::string procEmiToStr(TZUReProcessoEmissao v) { return Escrever(v, tabelas::ProcessoEmissao); }
TZUReProcessoEmissao StrToprocEmi(bool& ok, std::string_view s) {
  return Ler<TZUReProcessoEmissao>(ok, s, tabelas::ProcessoEmissao);
}

// Event rows are structures, not plain texts, so the table is indexed by ordinal instead of going
// through Escrever. A negative value becomes a huge index and gives the empty text.
std::string TpEventoToStr(TZUReTipoEvento v) {
  auto i = static_cast<std::size_t>(v);
  return i < std::size(tabelas::TipoEvento) ? std::string(tabelas::TipoEvento[i].Codigo) : std::string();
}

std::string TpEventoToNome(TZUReTipoEvento v) {
  auto i = static_cast<std::size_t>(v);
  return i < std::size(tabelas::TipoEvento) ? std::string(tabelas::TipoEvento[i].Nome) : std::string();
}

std::string ModalToStr2(TModal v) { return Escrever(v, tabelas::Modal); }
TModal StrToModal(bool& ok, std::string_view s) { return Ler<TModal>(ok, s, tabelas::Modal); }

// An unlisted text gives tiSim, not tiNao, because tiSim is the first member; only ok tells it
// from a real yes.
TIndicador StrToIndicador(bool& ok, std::string_view s) {
  return Ler<TIndicador>(ok, s, tabelas::Indicador);
}

std::string IndicadorExToStr2(TIndicadorEx v) { return Escrever(v, tabelas::IndicadorEx); }
TIndicadorEx StrToIndicadorEx(bool& ok, std::string_view s) {
  return Ler<TIndicadorEx>(ok, s, tabelas::IndicadorEx);
}

TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s) {
  return Ler<TSituacaoDFe>(ok, s, tabelas::SituacaoDFe);
}

std::string tpNFToStr(TTipoNFe v) { return Escrever(v, tabelas::TipoNFe); }
TTipoNFe StrTotpNF(bool& ok, std::string_view s) { return Ler<TTipoNFe>(ok, s, tabelas::TipoNFe); }

std::string OrigToStr(TOrigemMercadoria v) { return Escrever(v, tabelas::OrigemMercadoria); }
// The fallback for an unlisted text is oeNacional at ordinal 0, not oeVazio, which is the last
// member.
TOrigemMercadoria StrToOrig(bool& ok, std::string_view s) {
  return Ler<TOrigemMercadoria>(ok, s, tabelas::OrigemMercadoria);
}

// Writes from the Codigo2 column, whereas StrToCSTIcms compares with Leitura, so the two must not
// be assumed to mirror each other. Rows without Lido are left out and their members give the empty
// text.
std::string CSTIcmsToStr2(TCSTIcms v) {
  std::vector<std::string_view> textos;
  std::vector<int> membros;
  for (std::size_t i = 0; i < std::size(tabelas::CSTIcms); ++i)
    if (tabelas::CSTIcms[i].Lido) {
      textos.push_back(tabelas::CSTIcms[i].Codigo2);
      // The table index is stored as the member because, once rows are skipped, a position in the
      // filtered list no longer equals the ordinal.
      membros.push_back(static_cast<int>(i));
    }
  return EnumeradoToStr(static_cast<int>(v), textos, membros);
}

TCSTIcms StrToCSTIcms(bool& ok, std::string_view s) {
  // The readable part of the table, gathered once (every ICMS group read asks).
  struct TLidos {
    std::vector<std::string_view> Textos;
    std::vector<int> Membros;
  };
  // Built on the first call and shared afterwards; the language makes that initialisation
  // thread-safe. Texts and members are pushed together, so equal positions stay paired.
  static const TLidos lidos = [] {
    TLidos l;
    for (std::size_t i = 0; i < std::size(tabelas::CSTIcms); ++i)
      if (tabelas::CSTIcms[i].Lido) {
        l.Textos.push_back(tabelas::CSTIcms[i].Leitura);
        l.Membros.push_back(static_cast<int>(i));
      }
    return l;
  }();
  return static_cast<TCSTIcms>(StrToEnumerado(ok, s, lidos.Textos, lidos.Membros));
}

std::string CSOSNToStr(TCSOSNIcms v) { return Escrever(v, tabelas::CSOSNIcms); }
TCSOSNIcms StrToCSOSNIcms(bool& ok, std::string_view s) {
  return Ler<TCSOSNIcms>(ok, s, tabelas::CSOSNIcms);
}

// PIS and COFINS share one table. That holds only while TCSTPis and TCSTCofins list the same codes
// in the same order: ordinal 0 is 01 and ordinal 32 is 99 in both.
std::string CSTPisToStr2(TCSTPis v) { return Escrever(v, tabelas::CSTPisCofins); }
TCSTPis StrToCSTPis(bool& ok, std::string_view s) { return Ler<TCSTPis>(ok, s, tabelas::CSTPisCofins); }

std::string CSTCofinsToStr2(TCSTCofins v) { return Escrever(v, tabelas::CSTPisCofins); }
TCSTCofins StrToCSTCofins(bool& ok, std::string_view s) {
  return Ler<TCSTCofins>(ok, s, tabelas::CSTPisCofins);
}

TTipoRodado StrToTpRodado(bool& ok, std::string_view s) {
  return Ler<TTipoRodado>(ok, s, tabelas::TipoRodado);
}
TTipoCarroceria StrToTpCarroceria(bool& ok, std::string_view s) {
  return Ler<TTipoCarroceria>(ok, s, tabelas::TipoCarroceria);
}

std::string tpIntegraToStr2(TtpIntegra v) { return Escrever(v, tabelas::tpIntegra); }
TtpIntegra StrTotpIntegra(bool& ok, std::string_view s) { return Ler<TtpIntegra>(ok, s, tabelas::tpIntegra); }

TUnidTransp StrToUnidTransp(bool& ok, std::string_view s) {
  return Ler<TUnidTransp>(ok, s, tabelas::UnidTransp);
}
TUnidCarga StrToUnidCarga(bool& ok, std::string_view s) { return Ler<TUnidCarga>(ok, s, tabelas::UnidCarga); }
TtpProp StrToTpProp(bool& ok, std::string_view s) { return Ler<TtpProp>(ok, s, tabelas::tpProp); }
TUnidMed StrToUnidMed(bool& ok, std::string_view s) { return Ler<TUnidMed>(ok, s, tabelas::UnidMed); }
TTipoNavegacao StrToTpNavegacao(bool& ok, std::string_view s) {
  return Ler<TTipoNavegacao>(ok, s, tabelas::TipoNavegacao);
}

std::string indIEDestToStr2(TindIEDest v) { return Escrever(v, tabelas::indIEDest); }
TindIEDest StrToindIEDest(bool& ok, std::string_view s) { return Ler<TindIEDest>(ok, s, tabelas::indIEDest); }

std::string RegTribISSQNToStr2(TRegTribISSQN v) { return Escrever(v, tabelas::RegTribISSQN); }
// An unlisted text falls back to RTISSMicroempresaMunicipal, the first member; RTISSNenhum sits at
// ordinal 6.
TRegTribISSQN StrToRegTribISSQN(bool& ok, std::string_view s) {
  return Ler<TRegTribISSQN>(ok, s, tabelas::RegTribISSQN);
}

std::string indIncentivoToStr2(TindIncentivo v) { return Escrever(v, tabelas::indIncentivo); }
TindIncentivo StrToindIncentivo(bool& ok, std::string_view s) {
  return Ler<TindIncentivo>(ok, s, tabelas::indIncentivo);
}

void RegistrarStrToTpEventoDFe(TStrToTpEvento converter, std::string_view nomeDFe) {
  std::string nome = UpperCase(nomeDFe);
  auto& registro = Registro();
  // Names are stored in upper case, so comparing with the upper-cased argument ignores letter
  // case. A repeated registration is dropped silently, which makes calling it twice harmless.
  for (const auto& r : registro)
    if (r.NomeDFe == nome) return;
  registro.push_back({converter, nome});
}

TZUReTipoEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view nomeDFe) {
  std::string nome = UpperCase(nomeDFe);
  // The registered function type takes a std::string, so the view is copied once before the
  // search.
  std::string texto(s);
  TZUReTipoEvento r = TZUReTipoEvento::teNaoMapeado;
  // Set here because no converter may run at all. When one does run, it sets ok itself and its
  // result is returned unchanged, including its own not-found member.
  ok = false;
  for (const auto& reg : Registro())
    if (reg.NomeDFe == nome && reg.StrToTpEventoMethod) r = reg.StrToTpEventoMethod(ok, texto);
  return r;
}

// After this, every lookup gives teNaoMapeado with ok false until a model registers again.
void LimparStrToTpEventoDFe() { Registro().clear(); }

// Returns a copy, so changing it leaves the registry as it was.
std::vector<TStrToTpEventoDFe> RegistroStrToTpEventoDFe() { return Registro(); }

// The caller's list settles codes that several members share: 110115 belongs to both teNaoEmbarque
// and teInclusaoDFe, and a list holding just one of them resolves to that one. An empty list gives
// 0, which is teNaoMapeado.
TZUReTipoEvento StrToTpEventoMembros(bool& ok, std::string_view s,
                                     std::span<const TZUReTipoEvento> members) {
  std::vector<std::string_view> textos;
  std::vector<int> membros;
  for (TZUReTipoEvento e : members) {
    auto i = static_cast<std::size_t>(e);
    // A member outside the table still gets an entry, so that both lists stay the same length and
    // aligned.
    textos.push_back(i < std::size(tabelas::TipoEvento) ? tabelas::TipoEvento[i].Codigo : std::string_view());
    membros.push_back(static_cast<int>(e));
  }
  return static_cast<TZUReTipoEvento>(StrToEnumerado(ok, s, textos, membros));
}

}  // namespace tarvo
