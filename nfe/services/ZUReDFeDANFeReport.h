#pragma once

// What the NF-e component needs of a DANFE print-out. The report rendering (Qt) lives in the
// print-out library, which derives its DANFE, DANFC-e, event and invalidation print-outs from
// this base; the component only links one and calls it.
//
// The link runs both ways and is not owned: linking either side links the other, and an
// object being destroyed clears the other's link.

#include <string>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {
class TZUReDFe;
}

namespace tarvo::nfe {

class TNFe;
class TRAVuZEv;

class TZUReDFeDANFeReport {
public:
  TZUReDFeDANFeReport();
  virtual ~TZUReDFeDANFeReport();
  TZUReDFeDANFeReport(const TZUReDFeDANFeReport&) = delete;
  TZUReDFeDANFeReport& operator=(const TZUReDFeDANFeReport&) = delete;

  // The class name the note collection uses to number a note for a PDF of one note.
  virtual std::string ClassName() const;

  TRAVuZEv* RAVuZEv() const { return FRAVuZEv; }
  // Only an NF-e component or none: anything else raises ERAVuZEvException "ZUReDANFE.NFE deve
  // ser do tipo TRAVuZEv".
  void SetRAVuZEv(TZUReDFe* AValue);

  TZUReTipoImpressao TipoDANFE() const { return FTipoDANFE; }
  void SetTipoDANFE(TZUReTipoImpressao v) { FTipoDANFE = v; }
  // The PDF file written by the last PDF operation.
  const std::string& ArquivoPDF() const { return FArquivoPDF; }
  // The position of the note a PDF of one note is made for.
  int IndiceNota() const { return FIndiceNota; }
  void SetIndiceNota(int v) { FIndiceNota = v; }

  // Each takes a note, or none for every note of the linked component. The PDF operations
  // write the file named in ArquivoPDF, or the PDF bytes into AStream (emptied first). Each
  // prints or writes its output or raises; the base raises for what a print-out lacks.
  virtual void ImprimirDANFE(const TNFe* NFe = nullptr);
  virtual void ImprimirDANFECancelado(const TNFe* NFe = nullptr);
  virtual void ImprimirDANFEResumido(const TNFe* NFe = nullptr);
  virtual void ImprimirDANFEPDF(const TNFe* NFe = nullptr);
  virtual void ImprimirDANFEPDF(std::string& AStream, const TNFe* NFe = nullptr);
  virtual void ImprimirDANFEResumidoPDF(const TNFe* NFe = nullptr);
  virtual void ImprimirDANFEResumidoPDF(std::string& AStream, const TNFe* NFe = nullptr);
  virtual void ImprimirEVENTO(const TNFe* NFe = nullptr);
  virtual void ImprimirEVENTOPDF(const TNFe* NFe = nullptr);
  virtual void ImprimirEVENTOPDF(std::string& AStream, const TNFe* NFe = nullptr);
  virtual void ImprimirINUTILIZACAO(const TNFe* NFe = nullptr);
  virtual void ImprimirINUTILIZACAOPDF(const TNFe* NFe = nullptr);
  virtual void ImprimirINUTILIZACAOPDF(std::string& AStream, const TNFe* NFe = nullptr);
  // The receipt of a note with its QR code and a footer message.
  virtual void ImprimirCupomVerde(const std::string& QRCode, const std::string& MsgRodape, const TNFe* NFe = nullptr);

protected:
  void SetArquivoPDF(const std::string& v) { FArquivoPDF = v; }

private:
  friend class TRAVuZEv;
  [[noreturn]] void NaoImplementado(const char* operacao) const;

  TRAVuZEv* FRAVuZEv = nullptr;
  TZUReTipoImpressao FTipoDANFE = TZUReTipoImpressao::tiRetrato;
  std::string FArquivoPDF;
  int FIndiceNota = 0;
};

}  // namespace tarvo::nfe
