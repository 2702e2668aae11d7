#pragma once

// The DAMDFE, the paper that travels with the load: it fills named data sets from an MDF-e,
// lays them out with the report renderer's template DAMDFe.xml (embedded in the program, or a
// file given) and previews, prints or writes the result as PDF ("<key>-mdfe.pdf").
//
// It shows the issuer, the QR code, the model, series, number and date, the states of loading
// and unloading, the key as text and as a CODE-128 bar code, the authorisation protocol or, in
// contingency, the note that the manifest must be authorised within 168 hours, the counts of
// documents and the cargo's weight, the modal's vehicles, drivers, toll vouchers and CIOT (or
// the aircraft, vessel or train), the keys of the documents carried and the observations. A
// manifest of homologation is marked "SEM VALOR FISCAL"; one in contingency, cancelled or
// closed says so across the page.

#include <memory>
#include <string>

#include "dfe/base/Exceptions.h"
#include "printouts/base/ZUReDFeReport.h"
#include "printouts/report/Relatorio.h"

namespace tarvo::mdfe {
class TMDFe;
class TZUReMDFe;
}  // namespace tarvo::mdfe

namespace tarvo::printouts {

class EZUReMDFeDAMDFe : public EZUReException {
public:
  using EZUReException::EZUReException;
  ~EZUReMDFeDAMDFe() override;
};

// The names of the data sets, in the order the template uses them.
extern const char* const kConjuntosDAMDFe[11];

class TZUReMDFeDAMDFe : public TZUReDFeReport {
public:
  TZUReMDFeDAMDFe();
  ~TZUReMDFeDAMDFe() override;

  // The component whose address table makes the QR code of a manifest that holds none (not
  // owned; none leaves such a manifest without QR code).
  mdfe::TZUReMDFe* ZUReMDFe = nullptr;
  // The template: a file; empty for the one embedded in the program.
  std::string ArquivoModelo;
  // When not empty it replaces the manifest's own authorisation protocol.
  std::string Protocolo;
  // The manifest was cancelled or closed (also read from the protocol's answer code).
  bool Cancelado = false;
  bool Encerrado = false;

  TRelatorio& Relatorio() { return *FRelatorio; }
  TConjuntoDados& Conjunto(const std::string& nome);
  // The data sets of one manifest, emptied first.
  void CarregarDados(const mdfe::TMDFe& AMDFe);
  // The template loaded and laid out with the manifest; false when no page came out.
  bool Preparar(const mdfe::TMDFe& AMDFe);

  // The PDF bytes.
  std::string GerarPDF(const mdfe::TMDFe& AMDFe);
  // The PDF written into PathPDF (NomeDocumento, or "<key>-mdfe.pdf"); returns the file, also
  // kept in ArquivoPDF.
  std::string GravarPDF(const mdfe::TMDFe& AMDFe);
  // The preview or the printer, as the print settings ask.
  void Imprimir(const mdfe::TMDFe& AMDFe);

private:
  void CarregarModelo();
  void CarregaIdentificacao(const mdfe::TMDFe& m);
  void CarregaEmitente(const mdfe::TMDFe& m);
  void CarregaParametros(const mdfe::TMDFe& m);
  void CarregaTotais(const mdfe::TMDFe& m);
  void CarregaModal(const mdfe::TMDFe& m);
  void CarregaDocumentos(const mdfe::TMDFe& m);
  void CarregaObservacoes(const mdfe::TMDFe& m);

  std::unique_ptr<TRelatorio> FRelatorio;
};

}  // namespace tarvo::printouts
