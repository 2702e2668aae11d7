#pragma once

#include <functional>
#include <string>

#include "core/persistence/RowSet.h"

namespace tarvo {

class TConexao;

// The editable row sets of the document tables and the rules that run when their rows are
// inserted, posted or deleted. The note (with its history and letters), batches,
// invalidations and chosen correction-letter fields are applied right after each post and
// delete; the other row sets are applied by the windows that edit them.
class TDmDao {
public:
  explicit TDmDao(TConexao& conexao);
  ~TDmDao();  // closes every row set
  TDmDao(const TDmDao&) = delete;
  TDmDao& operator=(const TDmDao&) = delete;

  TRowSet cdsNota;
  TRowSet cdsNotaLog;   // detail of cdsNota
  TRowSet cdsNotaCCE;   // detail of cdsNota
  TRowSet cdsNotaGetChave;
  TRowSet cdsLote;
  TRowSet cdsNotaInu;
  TRowSet cdsCadEmail;
  TRowSet cdsEmitenteEmail;
  TRowSet cdsCCeField;
  TRowSet cdsNFCCeField;
  TRowSet cdsNotaManifesto;
  TRowSet cdsRevisaStatus;
  TRowSet cdsNotaPendente;
  TRowSet cdsIDChave;
  TRowSet cdsCompacta;

  // Applies cdsCadEmail, turning a duplicate into "Email já cadastrado para este CNPJ".
  void AplicarCadEmail();

  // Writes FILE_XML and FILE_CAN of the current note to the dated archive (after a post that
  // committed, and after a note save); three attempts 500 ms apart, then the last failure is
  // raised.
  void ExportarArquivosNota();
  // The same for the note on the current row of another row set of NOTA (with the columns
  // CNPJ_EMITENTE, EMISSAO, CHNFE, FILE_XML and FILE_CAN).
  void ExportarArquivosNota(TRowSet& nota);
  // After a commit: the current note's archive, unless the return line its history row
  // scheduled writes it. A failure is logged, not raised: what was committed stands.
  void ArquivarAposCommit(bool entregaAgendada);

  TConexao& Conexao() const { return FConexao; }

  // The pause between two export attempts (tests shorten it).
  std::function<void(int ms)> Esperar;

private:
  void ConfigurarRegras();
  TConexao& FConexao;
};

extern TDmDao* DmDao;

// An e-mail account's password is stored protected and bound to its account (EMITENTE_EMAIL's
// key, CNPJ and SEQ): a value copied into another account's row does not open there.
std::string NomeSenhaContaEmail(const std::string& Cnpj, int Seq);

// The stored password in the form bound to ANome: a value bound to it stays as it is; a clear
// one, or one protected before passwords were bound to their account (bound to no name), is
// protected under ANome. AClara, when given, receives the clear password. A value bound to
// another name (another account's) raises ESegredoException.
std::string SenhaContaEmailVinculada(const std::string& ANome, const std::string& AArmazenada,
                                     std::string* AClara = nullptr);

}  // namespace tarvo
