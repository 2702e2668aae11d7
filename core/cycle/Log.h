#pragma once

#include <string>

namespace tarvo {

// The activity log: one line per call in PastaTemp() + "Tarvo_Log/Tarvo_yyyymmdd.log"
// (folder mode 0700), written only when [Geral] AccountLog is not 0. Levels: 1 a routine
// starts ("I"), 2 a step ("P"), 3 it finished ("F").
void GravarLog(int nivel, const std::string& texto);

// The file of the day's log.
std::string ArquivoLogDoDia();

}  // namespace tarvo
