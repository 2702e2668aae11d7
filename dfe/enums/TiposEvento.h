#pragma once

// The event-type table: what the event code of the document families knows of each event type.

#include <span>
#include <string_view>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// What the event code of the document families knows of each event type: one row per member
// of TZUReTipoEvento, in declaration order, read by the NF-e and CT-e code in place of
// switches over the type.
enum class TDetalheEvento : int {
  deNenhum,      // no detail layout: the NF-e writer refuses the type
  dePadrao,      // detEvento written under the writer's options
  deComAcentos,  // detEvento keeps its accents (the layouts' texts carry them)
};
// Where an NF-e event goes.
enum class TAutoridadeEvento : int {
  aeDaNota,     // the note's authority (its state, or the contingency service in use)
  aeNacional,   // the national environment
  aeSVRS,       // the SVRS service
  aeSVRSNaNFe,  // SVRS for an NF-e, the note's state for an NFC-e
};
// What names an event's request file: the batch number or the note's key.
enum class TNomeArquivoEvento : int { aLote, aChave };
// The families whose code readers know a code.
inline constexpr unsigned feNFe = 1;
inline constexpr unsigned feCTe = 2;
inline constexpr unsigned feMDFe = 4;

struct TTipoEventoInfo {
  std::string_view Codigo;          // tpEvento
  std::string_view Nome;            // the folder of the type's events; empty: none
  unsigned Familias;                // feNFe, feCTe, feMDFe
  std::string_view Descricao;       // descEvento
  const char* Titulo;               // the print-out's title; nullptr: Descricao
  std::string_view Esquema;         // the stem of the NF-e detail schema; empty: none
  TDetalheEvento Detalhe;           // the NF-e detail layout
  std::string_view Arquivo;         // the suffix of the NF-e request file; empty: none
  TNomeArquivoEvento NomeArquivo;   // what names that file
  TAutoridadeEvento Autoridade;     // where an NF-e event goes
};

// The row of the type; a value outside the enumeration gives teNaoMapeado's.
const TTipoEventoInfo& InfoTipoEvento(TZUReTipoEvento v);
// Every row, by ordinal.
std::span<const TTipoEventoInfo> TabelaTiposEvento();
// The members whose code the family's readers know (family: feNFe, feCTe or feMDFe), teNaoMapeado first.
std::span<const TZUReTipoEvento> TiposEventoDaFamilia(unsigned familia);

}  // namespace tarvo
