#pragma once

#include <string>

namespace tarvo {

// The activity log: one line per call in PastaTemp() + "Tarvo_Log/Tarvo_yyyymmdd.log"
// (folder mode 0700), written only when [Geral] AccountLog is not 0. Levels: 1 a routine
// starts ("I"), 2 a step ("P"), 3 it finished ("F").
// Never raises: a log that cannot be written (a folder without room or rights) must not stop
// the work it records. The first failure of the process is reported once on stderr, with the
// file and the reason but not the line.
void GravarLog(int nivel, const std::string& texto) noexcept;

// The file of the day's log.
std::string ArquivoLogDoDia();

}  // namespace tarvo
