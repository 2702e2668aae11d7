#pragma once

// The MDF-e from the ERP, as the other documents come: a manifest file and request files in the
// entry folder, a NOTA row (model 58) with its history, the ERP's return line, and the closing,
// the cancellation and the inclusion of a driver asked for by a file or from the window.
//
// Files of the entry folder ([Emitente] ProducaoEntrada / HomologacaoEntrada):
//   "*.mdfe"  the manifest (an MDFe element, signed or not) of the issuer and environment set;
//   "*.ENC"   closing: key "|" state code "|" municipality code ["|" date yyyy-mm-dd];
//   "*.CON"   a driver included: key "|" CPF "|" name;
//   "*.DFE"   an NF-e included: key "|" municipality of loading "|" its name "|" municipality of
//             unloading "|" its name "|" the NF-e's key;
//   "*.CAN"   the cancellation, key "|" justification, as for the other documents.
// A refused file goes to the folder's "ERROS" with its reason; a file handed on is deleted.
//
// The history of an MDF-e: 10 stored from the ERP, 25 authorised or 21 refused (with the code),
// 36 closed or 37 closing refused, 35 cancelled or 31 cancellation refused, 38 an event
// registered or 39 refused. The return line carries 36 and the closing's protocol once closed.

#include <cstdint>
#include <string>
#include <vector>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"

namespace tarvo {

inline constexpr int kModeloMDFeNota = 58;

enum class TEstadoMDFe { emPendente, emRejeitado, emAberto, emEncerrado, emCancelado };

// The state of a row from its protocols and its last status.
TEstadoMDFe EstadoMDFe(const std::string& nProt, const std::string& nProtEnc, const std::string& nProtCan, int stsCod);
// "PENDENTE", "REJEITADO", "ABERTO", "ENCERRADO", "CANCELADO".
const char* TextoEstadoMDFe(TEstadoMDFe estado);

// One manifest as the window lists it.
struct TLinhaMDFe {
  std::int64_t Id = 0;
  std::string Chave;
  int Serie = 0;
  int Numero = 0;
  TDateTime Emissao = 0;
  std::string UFFim;  // where the trip ends
  Currency ValorCarga;
  std::string nProt, nProtEnc, nProtCan;
  int cStat = 0;
  int StsCod = 0;
  TEstadoMDFe Estado = TEstadoMDFe::emPendente;
};

// The manifests of the environment (1 production, 2 homologation), newest first.
std::vector<TLinhaMDFe> ListarMDFe(int tpAmb);

// One row of a manifest's history.
struct TLinhaHistoricoMDFe {
  TDateTime Quando = 0;
  int StsCod = 0;
  std::string Descricao;    // the status's STSDESCRICAO
  std::string Complemento;  // the refusal's code and reason, the driver included
};
// The text of the manifest of that row: its mdfeProc once authorised, else the ERP's file; empty
// for no such row.
std::string TextoDoMDFe(std::int64_t id);
// The history of the manifest of that row, newest first.
std::vector<TLinhaHistoricoMDFe> HistoricoMDFe(std::int64_t id);

// The manifest of the file stored (10), signed, validated and sent; its answer stored: the
// mdfeProc in FILE_XML with NPROT and CSTAT (25) and the DAMDFE written as PDF, or the refusal
// (21, CSTAT). A file of another issuer or environment, unreadable or invalid, or a manifest
// authorised already, raises ERecusaPedido and stores nothing; a call without an answer leaves
// the row pending (10) for the next pass, which asks the authority first.
void EmitirMDFe(const std::string& arquivo);

// Closes an open manifest's trip at the municipality given (its state's code first, as in the
// layout) on the date (today when 0). Registered: NPROTENC, FILE_ENC (procEventoMDFe), history
// 36 at the authority's time and the return line 36. Refused: history 37 with the code, raised.
// A key that is not an authorised, open MDF-e of the database raises ERecusaPedido.
void EncerrarMDFe(const std::string& chave, int cUF, int cMun, TDateTime data = 0);
// Cancels an open manifest (a closed one cannot be): NPROTCAN, CSTAT 101, FILE_CAN and 35; a
// refusal is 31, raised.
void CancelarMDFe(const std::string& chave, const std::string& justificativa);
// Includes a driver in an open manifest: history 38 ("Condutor CPF nome"), or 39 raised. Each
// driver's event takes the next sequence.
void IncluirCondutorMDFe(const std::string& chave, const std::string& cpf, const std::string& nome);
// Includes an NF-e loaded at a municipality (IBGE code and name) to be unloaded at another in an
// open manifest: history 38 ("NF-e key"), or 39 raised; each inclusion takes the next sequence.
void IncluirNFeMDFe(const std::string& chave, int cMunCarrega, const std::string& xMunCarrega, int cMunDescarga,
                    const std::string& xMunDescarga, const std::string& chNFe);

// The pending manifests of the environment sent again (each asked first: one the authority
// has is stored as it answers), then the files of the entry folder: "*.mdfe", "*.ENC", "*.CON",
// "*.DFE".
void LoadMDFeDir();
void ProcessarArquivoMDFe(const std::string& arquivo);
void ProcessarArquivoENC(const std::string& arquivo);
void ProcessarArquivoCON(const std::string& arquivo);
void ProcessarArquivoDFE(const std::string& arquivo);

}  // namespace tarvo
