#pragma once

// The codes of the MDF-e layout that the program reads as members, and their texts.

#include <string>
#include <string_view>

namespace tarvo::mdfe {

inline constexpr const char* NAMESPACE_MDFE = "http://www.portalfiscal.inf.br/mdfe";
inline constexpr int kModeloMDFe = 58;

// tpEmit: "1" prestador de serviço de transporte (lists CT-e), "2" transportador de carga
// própria (lists NF-e), "3" prestador that will issue a CT-e Globalizado (lists NF-e).
enum class TTipoEmitente : int { teTransportadora = 0, teCargaPropria, teCTeGlobalizado };
// tpTransp: "" none, "1" ETC, "2" TAC, "3" CTC.
enum class TTipoTransportador : int { ttNenhum = 0, ttETC, ttTAC, ttCTC };
// modal: "1" road, "2" air, "3" water, "4" rail.
enum class TModalMDFe : int { moRodoviario = 0, moAereo, moAquaviario, moFerroviario };
// tpEmis: "1" normal, "2" off-line contingency, "3" the NFF special regime.
enum class TTipoEmissaoMDFe : int { teNormal = 0, teContingencia, teRegimeEspecialNFF };
// procEmi: "0" the taxpayer's own application, "4" a signing and authorising provider (PAA).
enum class TProcessoEmissaoMDFe : int { peAplicativoContribuinte = 0, peProvedorPAA };
// cUnid of tot: "01" KG, "02" TON.
enum class TUnidadeCarga : int { ucKG = 0, ucTON };
// respSeg: "1" the issuer, "2" the contracting party.
enum class TResponsavelSeguro : int { rsEmitente = 0, rsContratante };

std::string TipoEmitenteToStr(TTipoEmitente v);
TTipoEmitente StrToTipoEmitente(bool& ok, std::string_view s);
std::string TipoTransportadorToStr(TTipoTransportador v);
TTipoTransportador StrToTipoTransportador(bool& ok, std::string_view s);
std::string ModalMDFeToStr(TModalMDFe v);
TModalMDFe StrToModalMDFe(bool& ok, std::string_view s);
// The modal's element inside infModal: "rodo", "aereo", "aquav", "ferrov".
const char* ElementoDoModal(TModalMDFe v);
// "Rodoviário", "Aéreo", "Aquaviário", "Ferroviário".
const char* DescricaoModal(TModalMDFe v);
std::string TipoEmissaoMDFeToStr(TTipoEmissaoMDFe v);
TTipoEmissaoMDFe StrToTipoEmissaoMDFe(bool& ok, std::string_view s);
std::string ProcessoEmissaoMDFeToStr(TProcessoEmissaoMDFe v);
TProcessoEmissaoMDFe StrToProcessoEmissaoMDFe(bool& ok, std::string_view s);
std::string UnidadeCargaToStr(TUnidadeCarga v);
TUnidadeCarga StrToUnidadeCarga(bool& ok, std::string_view s);
std::string ResponsavelSeguroToStr(TResponsavelSeguro v);
TResponsavelSeguro StrToResponsavelSeguro(bool& ok, std::string_view s);

}  // namespace tarvo::mdfe
