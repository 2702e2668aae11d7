#pragma once

// The base of every DANFSe print-out, the printed form of an NFS-e (or of an RPS that has no
// NFS-e number yet): the print-out base's settings, the link with the NFS-e component, the
// provider's and taker's complements, the city-hall texts, the stub switch and the PDF
// sub-folder of a note. It prints nothing: every print entry point raises its own name until a
// concrete print-out implements it.

#include <string>
#include <vector>

#include "nfse/framework/ZUReNFSeXDANFSeClass.h"
#include "nfse/model/ConversaoNFSe.h"
#include "printouts/base/ZUReDFeReport.h"

namespace tarvo {
class TZUReDFe;
}

namespace tarvo::nfse {
class TNFSe;
class TZUReNFSeX;
}  // namespace tarvo::nfse

namespace tarvo::printouts {

// The provider's complements; the print-out reads only the logo: a file name, or the image
// data itself when no such file exists.
struct TPrestadorConfig {
  std::string RazaoSocial;
  std::string NomeFantasia;
  std::string InscricaoMunicipal;
  std::string InscricaoEstadual;
  std::string CNPJ;
  std::string Endereco;
  std::string Complemento;
  std::string Municipio;
  std::string UF;
  std::string Fone;
  std::string EMail;
  std::string Logo;
  std::string Numero;
  std::string CEP;
  std::string Bairro;
  std::string CodigoMunicipio;
};

// The taker's complements, which SetDadosTomador refreshes from a note.
struct TTomadorConfig {
  std::string InscricaoEstadual;
  std::string InscricaoMunicipal;
  std::string Fone;
  std::string Endereco;
  std::string Complemento;
  std::string Email;
};

class TZUReNFSeXDANFSeClass : public nfse::TZUReNFSeXDANFSeClass, public TZUReDFeReport {
public:
  TZUReNFSeXDANFSeClass();
  ~TZUReNFSeXDANFSeClass() override;

  virtual std::string ClassName() const { return "TZUReNFSeXDANFSeClass"; }

  // The linked NFS-e component (not owned; the link runs both ways, the component's DANFSE
  // being this print-out); none at first.
  using nfse::TZUReNFSeXDANFSeClass::ZUReNFSe;
  // Only an NFS-e component or none: anything else raises "ZUReDANFSeX.ZUReNFSe deve ser do
  // tipo TZUReNFSeX" and keeps the link as it was.
  void SetZUReNFSe(TZUReDFe* AValue);
  // The PDF written by the last PDF operation.
  using TZUReDFeReport::ArquivoPDF;
  // A component being destroyed: the link to it is dropped, so no print job reaches it.
  void Notification(const TZUReDFe* AComponente);

  // Notes to print when a print call gives none, in order (not owned, never kept past the call
  // that uses it); left empty, the notes of the linked component's list.
  std::vector<const nfse::TNFSe*> NotasFiscais;

  TPrestadorConfig& Prestador() { return FPrestador; }
  const TPrestadorConfig& Prestador() const { return FPrestador; }
  TTomadorConfig& Tomador() { return FTomador; }
  const TTomadorConfig& Tomador() const { return FTomador; }

  // The city hall's name, printed in the header.
  std::string Prefeitura;
  // Kept for configuration; no print-out reads them.
  std::string OutrasInformacaoesImp;
  std::string Atividade;
  int TamanhoFonte = 6;
  bool DataCompetenciaCompleta = false;
  // Prints the note as cancelled whatever the note says.
  bool Cancelada = false;
  // Shows the receipt stub.
  bool ImprimeCanhoto = false;
  // RPS, NFS-e and replaced-NFS-e numbers in the grouped form "0000.00000000123".
  bool FormatarNumeroDocumentoNFSe = true;

  // -- Print entry points: a note, or none for every note of the component's list. Each raises
  // its own name here.
  virtual void VisualizarDANFSe(const nfse::TNFSe* ANFSe = nullptr);
  void ImprimirDANFSe(const nfse::TNFSe* ANFSe = nullptr) override;
  void ImprimirDANFSePDF(const nfse::TNFSe* ANFSe = nullptr) override;
  // The PDF bytes into AStream.
  void ImprimirDANFSePDF(std::string& AStream, const nfse::TNFSe* ANFSe = nullptr) override;

  // The taker's complements from the note: each one the note holds replaces the configured
  // one; an empty one leaves it.
  void SetDadosTomador(const nfse::TNFSe& ANFSe);
  // The same with the note at that position (from 0) of the component's list; nothing for a
  // position outside it.
  void SetDadosTomador(int AIndex);

  // The key that names the files of a note: the digits of the national identifier on the
  // national standard; else the NFS-e number and its series, or the RPS number and series
  // while the note has no NFS-e number; with the long-name archive setting, the long key.
  virtual std::string GetNumID(const nfse::TNFSe& ANFSe) const;

  // The PDF folder with the sub-folders the component's archive settings ask for (by CNPJ, IE,
  // date, literal) for the note being printed, else the first of the list.
  std::string PastaPDFDocumento(const std::string& APath) override;

protected:
  // The notes a print call without a note takes, in order.
  std::vector<const nfse::TNFSe*> DocumentosAImprimir() const;
  // Both the print-out base and what the component reads after a PDF operation.
  void SetArquivoPDF(const std::string& v) {
    SetArquivoPDFBase(v);
    nfse::TZUReNFSeXDANFSeClass::SetArquivoPDF(v);
  }
  // The note being printed, for the PDF folder; none between print jobs.
  const nfse::TNFSe* FNFSeImpressa = nullptr;

private:
  TPrestadorConfig FPrestador;
  TTomadorConfig FTomador;
};

}  // namespace tarvo::printouts
