#pragma once

#include <functional>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "nfe/services/InfEvento.h"

namespace tarvo {

// A request the system refuses before calling any service (a key that is not a valid access
// key, a short justification, a correction out of the layout's limits, a note that cannot be
// cancelled). The request file is set aside and the step goes on with the next file.
class ERecusaPedido : public EZUReException {
public:
  using EZUReException::EZUReException;
  ~ERecusaPedido() override;
};

// The first line of a cancellation request "*.CAN": key "|" justification (further "|" belong
// to the justification). A line without "|" or with nothing before it gives no key.
struct TPedidoCancelamento {
  std::string Chave;
  std::string Justificativa;
};
TPedidoCancelamento LerPedidoCancelamento(const std::string& linha);

// The first line of a correction-letter request "*.cce": sequence "|" key "|" text (further
// "|" belong to the text). The text travels with "&" written "&amp;"; it is given back plain.
struct TPedidoCCe {
  std::string Sequencia;
  std::string Chave;
  std::string Texto;
};
TPedidoCCe LerPedidoCCe(const std::string& linha);

// The sequence of a correction letter within the layout's limits (1 to 20, a text of 15 to
// 1000 characters, a valid key); ERecusaPedido otherwise.
int SequenciaCCeVerificada(const std::string& sequencia, const std::string& chave, const std::string& texto);

// True for 44 letters and digits that pass the access-key check.
bool ChaveDeAcessoValida(const std::string& chave);

// The archive file of a registered event of an NF-e, UTF-8 with its byte-order mark:
// [Geral] PathAplicativo (else the program's folder) + "nfe_saida/geral/" + tipo + the
// registration's day as "yyyy/mm/dd/" + key + sufixo. Nothing for a key that is not valid.
void ArquivarEventoNFe(const std::string& tipo, const std::string& chave, const std::string& sufixo, TDateTime data,
                       const std::string& xml);

// Opens the note of the key in DmDao->cdsNota when an event of its issuer may be sent for it:
// ERecusaPedido for a key that is not a valid access key, a key without a row, a note not
// authorised, cancelled or denied (in this order).
void AbrirNotaAutorizada(const std::string& chave);

// Sends one event of the note open in DmDao->cdsNota (its FILE_XML loaded into the issuing
// component): the event time is the authority's clock (its status service) with [Geral]
// HrVerao, then preencher gives the event its type and detail. Answers the authority's result
// for the event; a batch answered without one raises its code and reason.
nfe::TRetInfEvento EnviarEventoDaNotaAberta(const std::string& chave,
                                            const std::function<void(nfe::TInfEvento&)>& preencher);

// Cancels one authorised NF-e of the issuing component by the cancellation event. The status
// handler logs 35 (accepted) or 31 (refused); an accepted cancellation then stores NPROTCAN,
// CSTAT and FILE_CAN (the processed event), clears EMAIL_ENVIADO and writes the DANFE PDF
// again with the cancelled mark. A refusal changes nothing of the note and raises the
// authority's code and reason; a request the system refuses raises ERecusaPedido.
void CancelarNFe(const std::string& chave, const std::string& justificativa);

// Cancels one authorised CT-e by the cancellation event of DMCTe's component, with the same
// refusals and event time (the CT-e authority's clock). An accepted cancellation stores
// NPROTCAN, CSTAT, FILE_CAN (the processed event, procEventoCTe) and the history row 35,
// clears EMAIL_ENVIADO and writes the DACTE PDF again with the cancelled mark. A refusal is
// the history row 31 with the authority's code and reason, changes nothing else of the note
// and raises them; a call without an answer changes nothing.
void CancelarCTe(const std::string& chave, const std::string& justificativa);

// Sends one correction letter recorded as a NOTACCE row (history 62 "Sequencia NN"), stores
// its protocol and processed event in the row and in the archive. With visualizar (a person
// asked for it from a window) a registered letter is shown in the preview. A registered letter
// is then mailed, silently, to the addresses the note went to, with a copy to [Compacta]
// EmailContador. Answers the letter's protocol (empty when the authority refused it or the
// letter has no row).
std::string EnviarCCe(const std::string& sequencia, const std::string& chave, const std::string& texto,
                      TDateTime momento, bool visualizar = false);

// The cycle steps over the ERP entry folder: every "*.CAN" (respectively "*.cce", then the
// payment linkages "*.VPG") file, in name order, handed to ProcessarArquivoCAN
// (ProcessarArquivoCCe, ProcessarArquivoVPG). A refused request is set aside and reported; any
// other error ends the step.
void LoadCanDir();
void LoadCCeDir();

// One request file: processed (a CT-e, CT-e OS or GTV-e key by CancelarCTe, an MDF-e key by
// CancelarMDFe, any other by CancelarNFe), then deleted (a refused one is moved to the entry folder's "ERROS" folder
// instead). A failed deletion raises "Erro ao apagar: " + path.
void ProcessarArquivoCAN(const std::string& arquivo);
void ProcessarArquivoCCe(const std::string& arquivo);

// Why a file of the ERP is no well-formed XML, saying where the parser stopped (a file the ERP
// had not finished writing, a cut copy): "Arquivo não é um XML bem formado (linha L, coluna C):
// ..."; empty when it is one.
std::string MotivoXmlMalFormado(const std::string& arquivo);
// The text of a document file of the ERP (a manifest, a CT-e) as it was written; raises when it
// cannot be read, and ERecusaPedido with MotivoXmlMalFormado when it is no well-formed XML.
std::string LerDocumentoDoERP(const std::string& arquivo);

// The first line of a request file of the ERP, in UTF-8; raises when it cannot be read.
std::string PrimeiraLinhaPedido(const std::string& arquivo);
// A request file handed to processar as the ".CAN" and ".cce" files are: then deleted, or moved
// to the entry folder's "ERROS" with its reason when processar refused it (ERecusaPedido).
void ProcessarPedidoERP(const std::string& arquivo, const std::function<void()>& processar);
// Every file of the entry folder matching the mask (any case), in name order, handed to
// processar.
void PercorrerPedidosERP(const std::string& mascara, void (*processar)(const std::string&));

// The entry folder the requests are read from: [Emitente] ProducaoEntrada in production,
// else HomologacaoEntrada (with the login's subfolder when sending is per user).
std::string PastaEntradaPedidos();

}  // namespace tarvo
