#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/persistence/Conexao.h"
#include "core/persistence/DocumentoNota.h"
#include "core/persistence/RowSet.h"

namespace tarvo {

class TConexao;

// The list and ad-hoc row sets of the windows and the persistence routines of the cycle.
class TDmView {
public:
  explicit TDmView(TConexao& conexao);
  ~TDmView();
  TDmView(const TDmView&) = delete;
  TDmView& operator=(const TDmView&) = delete;

  // Opens the country and city lists and empties the e-mail list.
  void DataModuleCreate();

  TRowSet cdsEnviadas;
  TRowSet cdsLog;            // detail of cdsEnviadas, newest first
  TRowSet cdsNotaCCE;        // detail of cdsEnviadas, newest sequence first
  TRowSet cdsNotaManifesto;  // detail of cdsEnviadas, newest first
  TRowSet cdsLote;
  TRowSet cdsEnvio;
  TRowSet cdsProc;
  TRowSet cdsEmailIB;
  TRowSet cdsCadEmail;
  TRowSet cdsInuNota;
  TRowSet cdsQuery;
  TRowSet cdsPais;
  TRowSet cdsMunicipio;
  // The addresses gathered by the distribution requests.
  std::vector<std::string> cdsEmail;
};

extern TDmView* DmView;

// The one global transaction of the main connection. Callers open it, then commit or roll
// back, before another step opens one; they do not nest.
void IniciaTrans();
void CommitTrans();
void RollbackTrans();
bool TransacaoAtiva();
// Rolls the global transaction back when one is open, for a step that is failing already:
// never raises.
void RollbackSilencioso();

// The transaction guard (TTransacaoLocal) over the global transaction, which must not be open
// yet: opened at construction, committed at Commit, rolled back when an error unwinds it. The
// saves of the persistence routines inside it join it. A transaction left open for the next work
// (TConexao::TransacaoDeixada) is committed first, or, given TAssumirDeixada, taken over.
class TTransacaoGlobal : public TTransacaoLocal {
public:
  TTransacaoGlobal();
  explicit TTransacaoGlobal(TAssumirDeixada);
  void Commit() { Confirmar(); }
};

// A new note of the issuer's is stored with room to grow (see Nota_Gravar), which goes before its
// transaction commits. An update of such rows in that transaction takes the room away with its
// own write when its SET list adds this ("GUARDA_DOC_ERRO = NULLIF(GUARDA_DOC_ERRO, ?)") and
// binds ValorDaReservaDaNota() to its marker: a row holding anything else keeps it, and the
// commit then finds nothing left to write in those rows.
extern const std::string kLiberarReservaDaNota;
QVariant ValorDaReservaDaNota();

// The next value of a generator (advanced by 1). The name must be an identifier.
std::int64_t ProximoGenerator(const std::string& nome);

// Positions DmDao->cdsNota on the note of the key (falling back to environment, number,
// issuer, model and series cut from the key); never raises.
bool Nota_Open(const std::string& chave);
// Saves the document loaded in the component (model 57: the CT-e component) into the note
// left open by Nota_Open, for the status, in one transaction (joining the caller's): the
// row, then its history row, then the ERP's return file, then the commit; the dated archive
// is written after it. Answers true exactly when the note was saved; shows its own errors
// (an archive that could not be written is shown apart, and the answer stays true). A failed
// save leaves the note open as the database holds it, and the return file as it was.
bool Nota_Gravar(int status, const std::string& texto, int modelo, TDateTime momento,
                 const std::string& email2 = "", const std::string& email3 = "", const std::string& impressora = "");
// The same with the document given.
bool Nota_Gravar(const TDadosDocumento& documento, int status, const std::string& texto, int modelo,
                 TDateTime momento, const std::string& email2 = "", const std::string& email3 = "",
                 const std::string& impressora = "");

// What the persistence routines ask of the issuing components, which live with the data modules
// above them: the NF-e data module gives it when it is made.
struct TComponenteEmissor {
  // The document loaded, for the save without a document (model 57: the CT-e component's);
  // empty: none is loaded.
  std::function<std::optional<TDadosDocumento>(int modelo)> DocumentoCarregado;
  // The environment code of the issuing component; empty while it does not exist.
  std::function<std::optional<int>()> Ambiente;
};
void DefinirComponenteEmissor(TComponenteEmissor componente);

// The environment code (1 production, 2 homologation) of the issuing component, or of the
// configuration while the component does not exist.
int AmbienteNFe();
void Nota_Close();

void Lote_Edit(std::int64_t numero);
// A new batch record of the configured environment and the login, dated at the moment given:
// its number.
std::int64_t Lote_Novo(TDateTime momento);
void Lote_Edit_Recibo(const std::string& recibo);

// The database server's clock.
TDateTime HoraServidor();
TDateTime DataHoraServidor();

// Opens DmView->cdsQuery over a statement (values as parameters set on cdsQuery beforehand).
void AbrirQuery(const std::string& sql);

// Orders a row set by the fields, as a client index of those fields and options would.
void DefinirIndice(TRowSet& rowSet, const std::string& campos, bool descendente);

}  // namespace tarvo
