#pragma once

// The data module of the MDF-e component, with its DAMDFE: the component configured from
// Tarvo.ini as the CT-e's is (state, environment, certificate, proxy, folders), and what the
// note save and the windows read of the manifest loaded.

#include <memory>
#include <optional>
#include <string>

#include "core/base/ConfiguracaoImpressao.h"
#include "core/persistence/DocumentoNota.h"

namespace tarvo::mdfe {
class TZUReMDFe;
class TMDFe;
}  // namespace tarvo::mdfe
namespace tarvo::printouts {
class TZUReMDFeDAMDFe;
}

namespace tarvo {

class TDMMDFe {
public:
  TDMMDFe();
  ~TDMMDFe();
  TDMMDFe(const TDMMDFe&) = delete;
  TDMMDFe& operator=(const TDMMDFe&) = delete;

  // ConfigurarMDFe.
  void DataModuleCreate();

  mdfe::TZUReMDFe& ZUReMDFe() const { return *FZUReMDFe; }
  printouts::TZUReMDFeDAMDFe& DAMDFE() const { return *FDAMDFE; }

  // The manifest list emptied and the text loaded as its only manifest; a text that is no
  // MDF-e raises.
  void CarregarMDFe(const std::string& xml);
  // The loaded manifest (item 0); raises when none is loaded.
  const mdfe::TMDFe& MDFeCarregado() const;
  // What the note save reads of the loaded manifest: issuer, number, date, the cargo's value;
  // empty when none is loaded.
  std::optional<TDadosDocumento> DocumentoCarregado() const;
  // The loaded manifest's text as the component holds it (its mdfeProc once authorised).
  std::string XMLCarregado() const;

  // The loaded manifest's DAMDFE written as PDF into the print settings' folder, marked
  // cancelled or closed as asked; the file written.
  std::string ImprimirDAMDFEPDF(bool cancelado = false, bool encerrado = false);

  // The print settings (logo, system, PDF folder) the DAMDFE takes per job.
  TConfiguracaoDANFE Impressao;

private:
  std::unique_ptr<printouts::TZUReMDFeDAMDFe> FDAMDFE;
  std::unique_ptr<mdfe::TZUReMDFe> FZUReMDFe;
};

extern TDMMDFe* DMMDFe;

// Applies Tarvo.ini and the global records to the MDF-e component and its DAMDFE.
void ConfigurarMDFe();

}  // namespace tarvo
