#pragma once

// What Giap's own layout and its ABRASF 1.x form (Giap101) share of the system: the service
// (plain XML posted without an envelope, the caller named by two headers) and the requests and
// answers of the query by verification code, the cancellation and the issue, each "notaFiscal"
// of an answer by its own "statusEmissao" (200: done).

#include <functional>
#include <string>

#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse {

struct TServicoWSNFSe;
class TNotaFiscal;
class TNotasFiscais;

// Giap's service.
const TServicoWSNFSe& ServicoGiap();

// Whether a notaFiscal of an answer was accepted (its statusEmissao is 200).
bool NotaAceitaGiap(const TZUReXmlNode* ANotaFiscal);
// The query by verification code of the issuer's registration.
std::string PedidoConsultaGiap(const std::string& AInscMun, const std::string& ACodigoVerificacao);
// The cancellation; empty, with X109 or X108 in the response, when its code or number is missing.
std::string PedidoCancelamentoGiap(TNFSeCancelaNFSeResponse& Response);
// The answer of the query: the code from ATagCodigo, the situation, the cancellation, the
// number, the link and, when ALerData, the emission date (day first; one that does not read as
// a date is X999, with what was read before it kept).
void LerConsultaGiap(const TZUReXmlNode* ARaiz, TNFSeConsultaNFSeporRpsResponse& Response,
                     const std::string& ATagCodigo, bool ALerData);
// The answer of a cancellation: the messages of each notaFiscal (else of the root) through
// ALerMensagens, the lot number, X203 when it names no note and gave no reason.
void LerCancelamentoGiap(const TZUReXmlNode* ARaiz, TNFSeCancelaNFSeResponse& Response,
                         const std::function<void(const TZUReXmlNode*)>& ALerMensagens);
// The notaFiscal of an issue's answer, each by its own status: a refused one gives its
// messages (ALerMensagens), an accepted one its numbers to the response and a summary, then
// its note of the list (the one of its RPS number, else a new one read from it through
// ACarregar) gets them, is written again as an NFS-e, read back (ACarregar) and saved
// (ASalvar). X203 when the answer holds none and gave no reason.
void LerNotasEmitidasGiap(const TZUReXmlNode* ARaiz, TNFSeEmiteResponse& Response, TNotasFiscais& ANotas,
                          const std::function<void(const TZUReXmlNode*)>& ALerMensagens,
                          const std::function<TNotaFiscal*(TNotaFiscal*, const std::string&)>& ACarregar,
                          const std::function<void(TNotaFiscal&)>& ASalvar);

}  // namespace tarvo::nfse
