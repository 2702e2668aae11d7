#pragma once

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

class TLeitor;

// The kinds of event the core tells apart when it reads a stored event document.
enum class TTypeEvento {
  EvCCe,
  EvCancelamento,
  EvManifDestConfirmacao,
  EvManifDestCiencia,
  EvManifDestDesconhecimento,
  EvManifDestOperNaoRealizada,
  EvEncerramento,
  EvEPEC,
  EvNormal,
};

// The protocol data of an event as the core keeps it (codes as text).
struct TEvento {
  std::string tpAmb, verAplic, chNFe;
  TDateTime dhRecbto = 0;
  std::string nProt, digVal, cStat, xMotivo;
  TTypeEvento TypeEv = TTypeEvento::EvNormal;
};

// The history status of the tax administration's Simples Nacional taxation of a note (event
// 412140), which the consultation brings.
inline constexpr int kStatusTributacaoSimplesNacional = 34;

// Consults one NF-e or NFC-e by its access key through the issuing component and brings its
// NOTA row and history in line with the answer (13, then 25, 27, 35 or 21; before them 34 for
// each Simples Nacional taxation of the authority the history lacks). A key without a
// row raises "ERRO FATAL !"; a failed query raises the component's error and changes nothing.
// A received note is consulted at its issuer's state; the component's state is set back to
// [WebService] UF afterwards, also after a failure.
void ConsultaNFe(const std::string& chave);

// Consults one CT-e by its access key through DMCTe's component and brings its NOTA row and
// history in line with the answer (13, then 25, 35 or 21). A key without a row raises "ERRO
// FATAL !"; a query the component does not judge a success (neither authorised nor
// cancelled) raises "4. Erro: " + code + " - " + reason and changes nothing. A received CT-e is
// consulted at its issuer's state.
void ConsultaCTe(const std::string& chave);

// The cancellation event (110111) of a consultation answer (retConsSitNFe) as a document of
// its own, or the legacy cancellation answer; empty when the answer holds neither.
std::string ExtrairEventoCancelamento(const std::string& resposta);

// Reads a stored cancellation document (event, processed event, protocol, consultation answer
// or legacy cancellation) into the record; a text of any other shape leaves it as it was.
void LerCancelamentoNFe(const std::string& texto, TEvento& evento);
// One candidate group (the reader's current group) with a cancellation code: a registered
// event (135, 151, 155) counts only when it is a cancellation, and then reads as the legacy 101.
void LerGrupoCancelamento(TLeitor& leitor, TEvento& evento);

}  // namespace tarvo
