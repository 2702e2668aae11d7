#pragma once

// What the CT-e component needs of a DACTE print-out. The report rendering (Qt) lives in the
// print-out library, which derives its DACTE from this base; the component only links one and
// calls it.
//
// The link runs both ways and is not owned: linking either side links the other, and an object
// being destroyed clears the other's link.

#include <string>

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

protected:
  void SetArquivoPDF(const std::string& v) { FArquivoPDF = v; }

private:
  friend class TZUReCTe;
  [[noreturn]] void NaoImplementado(const char* operacao) const;

  TZUReCTe* FZUReCTE = nullptr;
  std::string FArquivoPDF;
};

}  // namespace tarvo::cte
