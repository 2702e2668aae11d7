#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvo::nfe {
class TRAVuZEv;
}  // namespace tarvo::nfe

namespace tarvo {

// One pass over the ERP's entry folder: the batches still waiting for their result are
// followed up, the notes sent whose answer was lost are consulted by key, then each XML file
// of the folder (in name order, each on its own) is checked, signed, validated and stored as
// a pending note, and its file removed once stored. A file that fails goes to the folder's
// "ERROS" subfolder with its reason in "ERROS/ListaDeErros.txt" and a status-21 return line
// when it names a note; the pass goes on. With enviar, pending notes are then packed and sent.
// maisArquivos: the pass stopped at a limit (50 notes, 500 KB, one model, one NFC-e).
// The first pass of a cycle, and the pass after one that did not end normally, starts on a
// new attachment of the main connection; the passes that follow one another within a cycle
// keep theirs.
void LoadTxtDir(bool& maisArquivos, bool enviar);

// The entry files a pass looks at in one go, in name order, before it lists the next ones
// (tests); 0 goes back to the program's own.
void DefinirJanelaDaVarredura(std::size_t janela);

// The next pass starts on a new attachment: the cycle asks it at its start.
void RenovarConexaoNaProximaPassagem();

// A pass stopped at a load limit leaves its preparers working on the files of the next one
// (the scan's signing and validation ahead, on other threads); they end here, as the cycle's
// passes do (and at the next pass that cannot use them).
void EncerrarPreparosAFrente();

// The cycle's passes, from its first to its last: while they run, the synchronous requests of
// a pass go on while the next pass reads and stores its files; their answers are stored once the
// requests after the next are given, and at the passes' end (Concluir), each time in one commit
// with their settling, or, the passes stopped by an error, when this ends. The preparers left working end
// with it.
class TPassagensDoCiclo {
public:
  TPassagensDoCiclo();
  ~TPassagensDoCiclo();
  TPassagensDoCiclo(const TPassagensDoCiclo&) = delete;
  TPassagensDoCiclo& operator=(const TPassagensDoCiclo&) = delete;
  void Concluir();
};

// Waits for the synchronous requests on their way and stores their answers; false when none
// were.
bool ConcluirEnviosSincronos();

// With novoLote, packs the pending notes (one model, at most 50 and 500 KB, by number) into
// the component's note list; a note sent before is packed only once its consultation found
// the authority without it. Without, consults the notes sent whose answer did not come.
void MontaEnvio(bool novoLote);

// Records a batch (LOTE, with its date and time) for the notes of the component's list, puts
// each emission time right against the database server's clock (the note signed again and
// stored as sent) and sends the batch. False when an error was caught (logged). Once only
// synchronous authorisation is received (the calendar's row of the day), each note has its own
// batch record and goes in its own synchronous request (EnviarCadaNotaSincrona).
bool SendSefaz(int lote);

// Sends each note of the component's list in its own synchronous request, numbered by its
// batch record: up to [WebService] RequisicoesSimultaneas at once, by one pool of senders that
// the requests of every pass on its way share, each sender a component of its own with its own
// connection kept alive; then stores every answer, each with its protocol settled at once (the
// batch record stamped in the same statement), the failed ones (logged) with their request only,
// so that those notes are consulted before they go again. Inside the cycle's passes (TPassagensDoCiclo) it returns once the
// requests are on their way, and the answers are stored later (ConcluirEnviosSincronos).
void EnviarCadaNotaSincrona(nfe::TRAVuZEv& c, const std::vector<std::int64_t>& numeros);

// The authority's refusal for over-use (656): no call is made to it until the period it asks
// for is over (one hour when it names none); work that needs no call goes on.
bool ChamadasSuspensas();
// The time left and the reason, for the status panel; empty when calls are allowed.
std::string TextoSuspensao();
// Registers a 656 answer; any other code is ignored. The period is read from the reason
// ("1 hora", "30 minutos"...).
void VerificarConsumoIndevido(int cStat, const std::string& xMotivo);
// Allows the calls again (a new start; tests).
void LiberarChamadas();

// What a step of the cycle would have shown in a box goes to the activity log and to the
// function set here (the send window's status text).
void DefinirAvisoDoCiclo(std::function<void(const std::string&)> aviso);
void AvisarNoCiclo(const std::string& texto);

// The entry folder of the configured environment (with the login's subfolder when sending is
// per user) and its errors folder.
std::string PastaEntradaNotas();
std::string PastaErrosEntrada();
// Moves a file of the entry folder into its errors folder, under a name not used there yet,
// with its reason in "ERROS/ListaDeErros.txt", the log and the cycle's notice.
void MoverParaErrosEntrada(const std::string& arquivo, const std::string& motivo);
// Moves the file into that errors folder (made when missing) under a name not used there yet
// and adds its line, with the reason on one line, to the folder's "ListaDeErros.txt"; returns
// where the file went.
std::string ArquivarEmErros(const std::string& arquivo, const std::string& pasta, const std::string& motivo);
// The text on one line: line breaks become blanks, the ends trimmed.
std::string UmaLinha(std::string texto);

}  // namespace tarvo
