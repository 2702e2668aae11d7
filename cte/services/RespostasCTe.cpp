/*
 * Gives access to the CT-e answer table by its resource name.
 */
#include "cte/services/RespostasCTe.h"

namespace tarvo::cte {

const TRespostasAutoridade& RespostasCTe() { return TRespostasAutoridade::DoPrograma("RespostasCTe"); }

}  // namespace tarvo::cte
