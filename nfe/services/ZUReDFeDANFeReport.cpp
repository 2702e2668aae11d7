/*
 * Gives every print operation a default body, so that a print-out class overrides just the ones it
 * supports. A default body raises ERAVuZEvException with the operation and the class name, except
 * the cancelled print, which goes through the virtual ImprimirDANFE. The rest keeps the two-way
 * link with the NF-e component: setting it informs the component, and destruction undoes it.
 */
#include "nfe/services/ZUReDFeDANFeReport.h"

#include "dfe/component/VinculoImpressao.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

TZUReDFeDANFeReport::TZUReDFeDANFeReport() = default;

// The component holds a plain pointer to this object, which would dangle if the link were not
// undone here.
TZUReDFeDANFeReport::~TZUReDFeDANFeReport() {
  DesfazerVinculo(this, FRAVuZEv, &TRAVuZEv::FDANFE);
}

std::string TZUReDFeDANFeReport::ClassName() const { return "TZUReDFeDANFeReport"; }

void TZUReDFeDANFeReport::SetRAVuZEv(TZUReDFe* AValue) {
  auto* nfe = dynamic_cast<TRAVuZEv*>(AValue);
  // A null AValue passes, as it means no component. A wrong type raises before the link is
  // touched, so the present link stays.
  if (AValue && !nfe) throw ERAVuZEvException("ZUReDANFE.NFE deve ser do tipo TRAVuZEv");
  LigarVinculo(this, FRAVuZEv, nfe, &TRAVuZEv::FDANFE, [this](TRAVuZEv& c) { c.SetDANFE(this); });
}

// ClassName is virtual, so the message names the derived print-out that lacks the operation.
void TZUReDFeDANFeReport::NaoImplementado(const char* operacao) const {
  throw ERAVuZEvException(std::string(operacao) + " não implementado em: " + ClassName());
}

void TZUReDFeDANFeReport::ImprimirDANFE(const TNFe*) { NaoImplementado("ImprimirDANFE"); }
// A cancelled note prints as any other here: only a print-out that marks the cancellation
// knows more.
void TZUReDFeDANFeReport::ImprimirDANFECancelado(const TNFe* NFe) { ImprimirDANFE(NFe); }
void TZUReDFeDANFeReport::ImprimirDANFEResumido(const TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
// The PDF operations come in overload pairs: a derived class that overrides one form hides the
// other from calls made through its own type, unless it adds a using declaration.
void TZUReDFeDANFeReport::ImprimirDANFEPDF(const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TZUReDFeDANFeReport::ImprimirDANFEPDF(std::string&, const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TZUReDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TZUReDFeDANFeReport::ImprimirDANFEResumidoPDF(std::string&, const TNFe*) {
  NaoImplementado("ImprimirDANFEResumidoPDF");
}
void TZUReDFeDANFeReport::ImprimirEVENTO(const TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TZUReDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TZUReDFeDANFeReport::ImprimirEVENTOPDF(std::string&, const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TZUReDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TZUReDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }
void TZUReDFeDANFeReport::ImprimirINUTILIZACAOPDF(std::string&, const TNFe*) {
  NaoImplementado("ImprimirINUTILIZACAOPDF");
}
void TZUReDFeDANFeReport::ImprimirCupomVerde(const std::string&, const std::string&, const TNFe*) {
  NaoImplementado("ImprimirCupomVerde");
}

}  // namespace tarvo::nfe
