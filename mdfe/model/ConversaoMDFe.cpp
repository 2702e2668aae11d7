/*
 * Converts the enums of the MDF-e layout to the codes written in the XML and back, and gives the
 * element name and the description of a modal. Each enum has one constant table of code and member
 * pairs, and both directions of its conversion go through that same table, so writing and reading
 * cannot drift apart. The functions that read a code pass the caller's ok flag on to the lookup.
 * The two modal functions do not use the tables but switch on the member directly.
 */
#include "mdfe/model/ConversaoMDFe.h"

#include "dfe/enums/TabelaCodigos.h"

namespace tarvo::mdfe {

namespace {

using enum TTipoEmitente;
using enum TTipoTransportador;
using enum TModalMDFe;
using enum TTipoEmissaoMDFe;
using enum TProcessoEmissaoMDFe;
using enum TUnidadeCarga;
using enum TResponsavelSeguro;

// The tables cannot be replaced by a cast: teTransportadora is 0 in the enum but "1" in the
// layout.
constexpr TCodigo<TTipoEmitente> kTipoEmitente[] = {{"1", teTransportadora}, {"2", teCargaPropria}, {"3", teCTeGlobalizado}};
// The empty code is a row of its own, so ttNenhum has a text form, the empty one, like the other
// members.
constexpr TCodigo<TTipoTransportador> kTipoTransportador[] = {{"", ttNenhum}, {"1", ttETC}, {"2", ttTAC}, {"3", ttCTC}};
constexpr TCodigo<TModalMDFe> kModal[] = {{"1", moRodoviario}, {"2", moAereo}, {"3", moAquaviario}, {"4", moFerroviario}};
constexpr TCodigo<TTipoEmissaoMDFe> kTipoEmissao[] = {{"1", teNormal}, {"2", teContingencia}, {"3", teRegimeEspecialNFF}};
// The codes have a gap: peProvedorPAA is 1 as a number and "4" in the XML.
constexpr TCodigo<TProcessoEmissaoMDFe> kProcessoEmissao[] = {{"0", peAplicativoContribuinte}, {"4", peProvedorPAA}};
// The leading zero is part of the code, which is kept as text for that reason.
constexpr TCodigo<TUnidadeCarga> kUnidadeCarga[] = {{"01", ucKG}, {"02", ucTON}};
constexpr TCodigo<TResponsavelSeguro> kResponsavelSeguro[] = {{"1", rsEmitente}, {"2", rsContratante}};

}  // namespace

std::string TipoEmitenteToStr(TTipoEmitente v) { return Codigo(v, kTipoEmitente); }
TTipoEmitente StrToTipoEmitente(bool& ok, std::string_view s) { return Procurar(ok, s, kTipoEmitente); }
std::string TipoTransportadorToStr(TTipoTransportador v) { return Codigo(v, kTipoTransportador); }
TTipoTransportador StrToTipoTransportador(bool& ok, std::string_view s) { return Procurar(ok, s, kTipoTransportador); }
std::string ModalMDFeToStr(TModalMDFe v) { return Codigo(v, kModal); }
TModalMDFe StrToModalMDFe(bool& ok, std::string_view s) { return Procurar(ok, s, kModal); }
std::string TipoEmissaoMDFeToStr(TTipoEmissaoMDFe v) { return Codigo(v, kTipoEmissao); }
TTipoEmissaoMDFe StrToTipoEmissaoMDFe(bool& ok, std::string_view s) { return Procurar(ok, s, kTipoEmissao); }
std::string ProcessoEmissaoMDFeToStr(TProcessoEmissaoMDFe v) { return Codigo(v, kProcessoEmissao); }
TProcessoEmissaoMDFe StrToProcessoEmissaoMDFe(bool& ok, std::string_view s) { return Procurar(ok, s, kProcessoEmissao); }
std::string UnidadeCargaToStr(TUnidadeCarga v) { return Codigo(v, kUnidadeCarga); }
TUnidadeCarga StrToUnidadeCarga(bool& ok, std::string_view s) { return Procurar(ok, s, kUnidadeCarga); }
std::string ResponsavelSeguroToStr(TResponsavelSeguro v) { return Codigo(v, kResponsavelSeguro); }
TResponsavelSeguro StrToResponsavelSeguro(bool& ok, std::string_view s) { return Procurar(ok, s, kResponsavelSeguro); }

// Road is the default branch, so a modal added to the enum without a case here would be written as
// "rodo". The result is a string literal, which the caller must not free.
const char* ElementoDoModal(TModalMDFe v) {
  switch (v) {
    case moAereo: return "aereo";
    case moAquaviario: return "aquav";
    case moFerroviario: return "ferrov";
    default: return "rodo";
  }
}

// Falls back to road as ElementoDoModal does; a new modal needs its case in both.
const char* DescricaoModal(TModalMDFe v) {
  switch (v) {
    case moAereo: return "Aéreo";
    case moAquaviario: return "Aquaviário";
    case moFerroviario: return "Ferroviário";
    default: return "Rodoviário";
  }
}

}  // namespace tarvo::mdfe
