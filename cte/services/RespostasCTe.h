#pragma once

// The CT-e family's table of the authorities' answers (resources/cte/RespostasCTe.ini, written by
// scripts/gerar-tabelas-cte): the texts by which the program names a CT-e answer's code.

#include "dfe/component/RespostasAutoridade.h"

namespace tarvo::cte {

const TRespostasAutoridade& RespostasCTe();

}  // namespace tarvo::cte
