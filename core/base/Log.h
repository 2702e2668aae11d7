#pragma once

#include <string>

namespace tarvo {

// The activity log: one line per call in the folder [Geral] PastaLog (by default PastaTemp() +
// "Tarvo_Log", mode 0700), file "Tarvo_yyyymmdd.log", written unless [Geral] AccountLog is 0
// (it is on by default). Levels: 1 a routine starts ("I"), 2 a step ("P"), 3 it finished ("F").
// A new day's file removes the files older than [Geral] DiasLog days (30 by default).
// Never raises: a log that cannot be written (a folder without room or rights) must not stop
// the work it records. The first failure of the process is reported once on stderr, with the
// file and the reason but not the line.
void GravarLog(int nivel, const std::string& texto) noexcept;

// Lines are appended by a thread of the log's own, in the order they were given, shortly after
// GravarLog returns: this waits until every line given before the call is in its file.
void DescarregarLog() noexcept;

// The file of the day's log, holding every line given before the call.
std::string ArquivoLogDoDia();

}  // namespace tarvo
