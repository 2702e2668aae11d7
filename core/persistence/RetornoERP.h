#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// The fields of one return line.
struct TDadosRetorno {
  std::string TPAMB, CNPJ_EMITENTE, SERIE, NUMERO, CHNFE, Protocolo, CNPJ_DESTINATARIO;
  TDateTime EMISSAO = 0;
  int Status = 0;
  int Modelo = 55;  // the document's model: 55 NF-e, 65 NFC-e, 57 CT-e, 67 CT-e OS, 64 GTV-e, 58 MDF-e
};

// The 120-character line and its CR LF.
std::string LinhaArquivoRetorno(const TDadosRetorno& dados);
// TPAMB_CNPJ_SERIE_NUMERO.RET for a note (NF-e, NFC-e), the name the ERP knows;
// TPAMB_CNPJ_SERIE_NUMERO_MODELO.RET for a CT-e, CT-e OS, GTV-e or MDF-e, whose series and
// number may be a note's too: each document keeps its own line.
std::string NomeArquivoRetorno(const TDadosRetorno& dados);
// The return folder of an environment (with the login's subfolder when the entry is per user),
// ending with "/".
std::string PastaRetorno(int tpAmb);

// Appends a history row to the note open in DmDao->cdsNota and schedules its return file
// (GerarArquivoRetorno's answer). The row's moment is the one given, on the state's clock as the
// authority's times are; 0 is now on that clock (AgoraNoEstado).
bool Save_Log(int status, const std::string& texto, TDateTime momento);
// Only the history row.
void RegistrarLogNota(int status, const std::string& texto, TDateTime momento);

// The ERP reads the return file as the truth of the database, so the file follows only what
// was committed: inside a transaction the open note's return file and archive copies are
// written after the commit (nothing after a rollback); outside one, at once. A mark saved
// right before the commit in the program's folder outlives a crash between the commit and the
// files, and EntregarRetornosPendentes writes them from what the database holds. The notes of
// one commit share one mark ("retornos-pendentes/<note id>" for a note alone,
// "retornos-pendentes/grupo-<first note id>" for several) and one read of the database.
// Nothing is scheduled for a received note or a correction-letter status (false). Raises when
// the return folder cannot be made, and the commit fails when the mark cannot: the save must
// then fail.
bool GerarArquivoRetorno(int status);

// Writes the return file and archive copies of every marked note from the database, removing
// each mark once its files are written; a note whose files fail keeps its mark for the next
// call (at start and at every pass of the cycle). Never raises; answers how many were written.
int EntregarRetornosPendentes();
// While one lives, the files a commit of this thread owes are flushed and put in place by a
// thread of their own, beside the work that follows (the next notes' statements), and not
// before the commit returns: each delivery waits for the one before it, and so does every mark
// written, every pending delivery and every question of a failure; the last waits for its
// end. A crash in between leaves the commit's mark, as a crash before the files always did.
class TEntregasAoLado {
public:
  TEntregasAoLado();
  ~TEntregasAoLado();
  TEntregasAoLado(const TEntregasAoLado&) = delete;
  TEntregasAoLado& operator=(const TEntregasAoLado&) = delete;
};

// Why the last delivery of the note's files failed, while its mark stands (nothing once
// they were written).
std::optional<std::string> FalhaEntregaRetorno(std::int64_t notaId);
// The folder of the marks.
std::string PastaRetornosPendentes();

}  // namespace tarvo
