#pragma once

// What the NFS-e component and its note list need of a DANFSe print-out. The report rendering
// (Qt) lives in the print-out library, which derives its DANFSe from this base; the component
// only links one and calls it.
//
// The link runs both ways and is not owned: linking either side links the other, and an
// object being destroyed clears the other's link.

#include <string>

#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

class TNFSe;
class TZUReNFSeX;

class TZUReNFSeXDANFSeClass {
public:
  TZUReNFSeXDANFSeClass();
  virtual ~TZUReNFSeXDANFSeClass();
  TZUReNFSeXDANFSeClass(const TZUReNFSeXDANFSeClass&) = delete;
  TZUReNFSeXDANFSeClass& operator=(const TZUReNFSeXDANFSeClass&) = delete;

  TZUReNFSeX* ZUReNFSe() const { return FZUReNFSe; }
  void SetZUReNFSe(TZUReNFSeX* AValue);

  // Set by a note before it prints itself.
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TnfseSimNao Producao = TnfseSimNao::snSim;
  TTipoDANFSE TipoDANFSE = TTipoDANFSE::tpPadrao;

  // The full name of the PDF file written by the last PDF operation.
  const std::string& ArquivoPDF() const { return FArquivoPDF; }

  // Each takes a note, or none for every note of the linked component's list. The PDF
  // operations write the file named in ArquivoPDF, or the PDF bytes into AStream.
  virtual void ImprimirDANFSe(const TNFSe* NFSe = nullptr) = 0;
  virtual void ImprimirDANFSePDF(const TNFSe* NFSe = nullptr) = 0;
  virtual void ImprimirDANFSePDF(std::string& AStream, const TNFSe* NFSe = nullptr) = 0;

protected:
  void SetArquivoPDF(const std::string& v) { FArquivoPDF = v; }

private:
  friend class TZUReNFSeX;
  TZUReNFSeX* FZUReNFSe = nullptr;
  std::string FArquivoPDF;
};

}  // namespace tarvo::nfse
