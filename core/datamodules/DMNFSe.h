#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/persistence/RowSet.h"
#include "dfe/base/DateTime.h"

namespace tarvo::nfse {
class TZUReNFSeX;
class TNotasFiscais;
}  // namespace tarvo::nfse
namespace tarvo::printouts {
class TZUReNFSeXDANFSeFR;
}

namespace tarvo {

class TConexao;

// The data module of the NFS-e side: the NFS-e component with its DANFSe linked, the row sets
// of the NFS-e notes (model 999, found by environment, RPS number and series) and of their
// history, the pending and the e-mail sets, the status window of the component's calls and
// the export of a note's NFS-e XML into the dated archive whenever its row is posted.
class TDMNFSe {
public:
  // The component keeps no provider until the first ConfigurarNFSe with NFS-e enabled.
  explicit TDMNFSe(TConexao& conexao);
  ~TDMNFSe();
  TDMNFSe(const TDMNFSe&) = delete;
  TDMNFSe& operator=(const TDMNFSe&) = delete;

  nfse::TZUReNFSeX& ZUReNFSeX() const { return *FZUReNFSeX; }
  printouts::TZUReNFSeXDANFSeFR& ZUReNFSeXDANFSeFR() const { return *FDANFSe; }

  // Every column of NOTA for :TPAMB, :NFS_NUMERO_RPS and :SERIE (NFS-e rows only). A post
  // applies the row and its history and, once FILE_XML is filled, writes the XML file.
  TRowSet cdsNota;
  TRowSet cdsNotaLog;  // detail of cdsNota, by SEQ
  // The pending RPS of :TPAMB.
  TRowSet cdsEnviar;
  // The stored NFS-e of :TPAMB with an address and no e-mail sent yet.
  TRowSet cdsEnviarEmails;

  // Opens cdsNota on the key; true when the row exists.
  bool AbrirNota(int tpAmb, int numeroRps, int serie);

  // The status window of the component's calls; every change pumps the window messages.
  void ZUReNFSeXStatusChange();

  // A history row (the message's first 200 characters) for the note of that RPS number in the
  // environment and series of the last lookup; nothing when there is no such row.
  void GravaLog(const std::string& mensagem, int stscod, int numeroRps);

  // The dated archive folder of a note ("xml" or "pdf"), with a trailing separator: the NFS-e
  // root of the environment, "nfse_saida" for the configured issuer (else "nfse_entrada"),
  // then yyyy/mm/dd of the emission. A CNPJ that is not letters and digits raises.
  static std::string PastaArquivoNFSe(const std::string& tipo, const std::string& cnpjEmitente, TDateTime emissao);
  // "N" + number (9 digits) + "S" + series (2 digits) + "E" + CNPJ + "-nfse.xml".
  static std::string NomeArquivoNFSe(int numero, int serie, const std::string& cnpjEmitente);

  // Hands the notes of the list to the printer; tests put their own in its place.
  std::function<void(nfse::TNotasFiscais&)> ImprimirNotas;
  // Whether the machine has a printer to hand the DANFSe to; tests put their own in its place.
  std::function<bool()> HaImpressora;
  // The fixed pauses of the send step; tests put their own in its place.
  std::function<void(unsigned milissegundos)> Aguardar;

private:
  void ExportarXML();

  std::unique_ptr<printouts::TZUReNFSeXDANFSeFR> FDANFSe;
  std::unique_ptr<nfse::TZUReNFSeX> FZUReNFSeX;
};

extern TDMNFSe* DMNFSe;

// The environment of every NFS-e row and query: 1 production, 2 homologation.
int AmbienteNFSe();

// Applies Tarvo.ini and the global records to the NFS-e component and its DANFSe: run before
// every NFS-e action, so a saved change takes effect at the next one. An unknown city or a
// city without a provider raises the configuration's message.
void ConfigurarNFSe();

}  // namespace tarvo
