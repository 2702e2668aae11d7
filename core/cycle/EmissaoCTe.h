#pragma once

// The CT-e and the CT-e OS from the ERP, as the MDF-e comes: a document file in the entry folder
// ([Emitente] ProducaoEntrada / HomologacaoEntrada), "*.cte", holding one CT-e or one CT-e OS
// (signed or not) of the issuer and environment set. The cycle reads it, signs it, validates it
// against the package of its issue date's row, checks the authority's business rules of that
// row, stores it (a NOTA row of model 57 or 67, history 10), sends it to the synchronous
// authorisation and stores the answer: 25 with its cteProc (cteOSProc) and the DACTE written, or
// 21 with the authority's code and reason. Each history row writes the ERP's return line. A file
// refused before anything is stored (not well-formed, no CT-e, another issuer or environment,
// a schema or business-rule fault, a CT-e authorised already) goes to the folder's "ERROS" with
// its reason; a file handed on is deleted. A CT-e sent without an answer stays 10 and is asked
// for by its key at the next cycle, and sent again when the authority does not have it.
//
// The cancellation of an authorised CT-e is a "*.CAN" request, as for the other documents.

#include <string>

namespace tarvo {

// The CT-e of the file stored, sent and its answer stored (above); ERecusaPedido for a file
// refused before anything is stored.
void EmitirCTe(const std::string& arquivo);

// The pending CT-e of the environment asked for and sent again, then every "*.cte" of the entry
// folder, in name order.
void LoadCTeDir();
void ProcessarArquivoCTe(const std::string& arquivo);

}  // namespace tarvo
