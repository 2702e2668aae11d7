#pragma once

#include <string>
#include <vector>

namespace tarvo {

// One finding of the revision of received notes.
struct TDivergencia {
  int ID = 0;
  int NF = 0;
  int SERIE = 0;
  std::string CNPJEMITENTE;
  std::string EMITENTE;
  int cStatDB = 0;          // 100 "AUTORIZADA", 101 "CANCELADA", else 0
  std::string SITUACAODB;
  int cStatSZ = 0;          // the authority's cStat; 0 when the query failed
  std::string SITUACAOSZ;
  std::string Titulo;
  std::string Menssagem;
};

// The authority's situation text of a consultation code: "AUTORIZADA", "CANCELADA",
// "DENEGADA", "NÃO CONSTA" or empty.
std::string SituacaoSefaz(int cStat);

// Consults again the received NF-e and CT-e (the CT-e through DMCTe's component) that entered [Geral] DiasVer (3 when not above 0) to 30
// more days ago and were not revised yet, once each, and brings the row and its history in
// line with the answer; a cancellation found keeps its processed event in FILE_CAN. With pacote above 1 at most that many notes are revised. Raises
// "Não exitem notas para revisar" when none is waiting. A note whose query failed (or was
// refused for over-use) is listed and stays waiting for a later revision.
std::vector<TDivergencia> RevisaSTATUS(int pacote);

}  // namespace tarvo
