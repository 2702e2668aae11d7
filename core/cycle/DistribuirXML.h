#pragma once

// Distribution of an issued note to its recipients again, and the ERP's request files "*.DST"
// (first line "series|number") that ask for it.

#include <string>

namespace tarvo {

// Sends the note of that key and NOTA.ID to the addresses (empty: every address its earlier
// e-mails went to), right away through SendEmail or, with [Email] DistribuirXMLFila, through
// the e-mail queue. forcarDanfe attaches the DANFE to every direct message. A direct send that
// fails counts one more EMAIL_ENVIADO_QTD_ERROS on the note and raises; later addresses are
// not tried.
void DistribuirXML(const std::string& chave, int notaId, const std::string& enderecos, bool forcarDanfe);

// The cycle step: every "*.DST" of the ERP entry folder, in name order; the first failure ends
// the step.
void LoadDSTDir();

// One request file. It is deleted once handled; a distribution that fails leaves it for the
// next cycle until the note has failed [Email] TentativasDistribuicao times, when it is set
// aside as "<name>.ERRO" and reported in the e-mail error file. A series or number that is not
// a number is reported the same way.
void ProcessarArquivoDST(const std::string& arquivo);

}  // namespace tarvo
