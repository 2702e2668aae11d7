#pragma once

// The e-mails that carry an authorised document to its recipients, and the rotation of the
// issuer's sending accounts.

#include <cstdint>
#include <string>

namespace tarvo {

// Chooses the sending account of the next message from the issuer's active EMITENTE_EMAIL rows
// (each sends MAXIMO messages per turn, in SEQ order) and copies it into the Email record; no
// active row leaves the record as it is. Runs in a transaction of its own: on the main
// connection when that has none open, else on a connection of its own, so a caller's work is
// never committed by it. A database failure raises "ERRO AO RECUPERAR EMAIL DA LISTA: " + the
// engine's message after the rollback.
void ProximaContaEmail();

// E-mails the stored NF-e or NFC-e of that access key to the addresses: its XML as
// "<key>.xml" (the registered cancellation instead when it has one), with comDanfe the DANFE
// PDF of its dated folder when it was printed and the bank slips of [Geral] PathBoletos.
// Records status 55 with the addresses, or 51 with the reason and raises it. Empty addresses
// send and record nothing. Raises "Erro Fatal !" for a key that is not stored and "NFe não
// autorizada pela Sefaz !" for a note without protocol.
void SendEmail(const std::string& chave, const std::string& enderecos, bool comDanfe);

// E-mails the stored CT-e of that access key to the addresses: its stored XML, byte for byte,
// as "<key>-cte.xml" and, with comDacte, its DACTE written into the dated dancte folder as
// "<key>-cte.pdf". Records status 55 with the addresses (model 57), or 51 with the reason and
// raises it. Empty addresses send and record nothing. Raises "Erro Fatal !" for a key that is
// not stored and "CTe não autorizada pela Sefaz !" for a CT-e without protocol.
void SendEmailCTe(const std::string& chave, const std::string& enderecos, bool comDacte);

// E-mails the stored NFS-e of that RPS number and series in the configured environment to the
// addresses (empty: the row's EMAIL): its XML byte for byte as "NFSe<number>.XML", its DANFSe
// PDF written into the dated pdf folder and, for a cancelled one, the cancellation as
// "NFSe_ProtCan<number>.XML". A send stamps EMAIL_ENVIADO and records 55 with the addresses; a
// failed one records 51 with the reason, counts one more EMAIL_ENVIADO_QTD_ERROS (the last of
// [Email] TentativasDistribuicao is reported in the e-mail error file) and is not raised. No
// row or no address sends nothing. A failure before the send raises "ERRO: Envio de NOta de
// Servico -> " + the reason.
void SendEmailNFSe(int numeroRps, const std::string& enderecos, int serie);

// The cycle step: every stored NFS-e of the environment with an address and no e-mail sent,
// unless its mail has failed [Email] TentativasDistribuicao times.
void EnviarEmailsPendentesNFSe();

// The failed e-mail sends counted on the NOTA row of that ID.
int FalhasNFSe(std::int64_t notaId);

}  // namespace tarvo
