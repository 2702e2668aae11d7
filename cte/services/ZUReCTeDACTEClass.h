#pragma once

// What the CT-e component needs of a DACTE print-out. The report rendering (Qt) lives in the
// print-out library, which derives its DACTE from this base; the component only links one and
// calls it.
//
// The link runs both ways and is not owned: linking either side links the other, and an object
// being destroyed clears the other's link.

#include <string>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {
class TZUReDFe;
}

namespace tarvo::cte {

class TCTe;
class TZUReCTe;

class TZUReCTeDACTEClass {
public:
  TZUReCTeDACTEClass();
  virtual ~TZUReCTeDACTEClass();
  TZUReCTeDACTEClass(const TZUReCTeDACTEClass&) = delete;
  TZUReCTeDACTEClass& operator=(const TZUReCTeDACTEClass&) = delete;

  virtual std::string ClassName() const;

  TZUReCTe* ZUReCTE() const { return FZUReCTE; }
  // Only a CT-e component or none: anything else raises EZUReCTeException "ZUReDACTE.CTE deve
  // ser do tipo TZUReCTe".
  void SetZUReCTE(TZUReDFe* AValue);

  // The PDF file written by the last PDF operation.
  const std::string& ArquivoPDF() const { return FArquivoPDF; }

  // Each takes a CT-e, or none for the events or invalidation held by the linked component.
  // The base raises for what a print-out lacks.
  virtual void ImprimirEVENTO(const TCTe* CTe = nullptr);
  virtual void ImprimirEVENTOPDF(const TCTe* CTe = nullptr);
  virtual void ImprimirINUTILIZACAO(const TCTe* CTe = nullptr);
  virtual void ImprimirINUTILIZACAOPDF(const TCTe* CTe = nullptr);
  // The document given, or every document of the linked component's list with none.
  virtual void ImprimirDACTe(const TCTe* CTe = nullptr);
  virtual void ImprimirDACTePDF(const TCTe* CTe = nullptr);
  virtual void ImprimirDACTePDF(std::string& AStream, const TCTe* CTe = nullptr);

  // The print layout a new document of the linked component takes.
  TZUReTipoImpressao TipoDACTE() const { return FTipoDACTE; }
  void SetTipoDACTE(TZUReTipoImpressao v) { FTipoDACTE = v; }
  // The folder the PDF files are written to (a print-out keeps it with its own settings).
  virtual std::string PathPDF() const { return FPathPDF; }
  virtual void SetPathPDF(const std::string& v) { FPathPDF = v; }

protected:
  void SetArquivoPDF(const std::string& v) { FArquivoPDF = v; }

private:
  friend class TZUReCTe;
  [[noreturn]] void NaoImplementado(const char* operacao) const;

  TZUReCTe* FZUReCTE = nullptr;
  std::string FArquivoPDF;
  std::string FPathPDF;
  TZUReTipoImpressao FTipoDACTE = TZUReTipoImpressao::tiRetrato;
};

}  // namespace tarvo::cte
