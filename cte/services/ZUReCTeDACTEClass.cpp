/*
 * Links a print-out to its CT-e component and supplies the default for each print operation, which
 * is to raise. Every Imprimir method here ends in NaoImplementado, so a derived print-out
 * overrides those it supports.
 */
#include "cte/services/ZUReCTeDACTEClass.h"

#include "cte/services/ZUReCTe.h"
#include "dfe/component/VinculoImpressao.h"

namespace tarvo::cte {

TZUReCTeDACTEClass::TZUReCTeDACTEClass() = default;

TZUReCTeDACTEClass::~TZUReCTeDACTEClass() {
  DesfazerVinculo(this, FZUReCTE, &TZUReCTe::FDACTE);
}

std::string TZUReCTeDACTEClass::ClassName() const { return "TZUReCTeDACTEClass"; }

void TZUReCTeDACTEClass::SetZUReCTE(TZUReDFe* AValue) {
  auto* cte = dynamic_cast<TZUReCTe*>(AValue);
  // The cast gives null for a null AValue as well as for a wrong type. Testing AValue too lets
  // null through as "no component", and throwing here leaves the present link untouched.
  if (AValue && !cte) throw EZUReCTeException("ZUReDACTE.CTE deve ser do tipo TZUReCTe");
  LigarVinculo(this, FZUReCTE, cte, &TZUReCTe::FDACTE, [this](TZUReCTe& c) { c.SetDACTE(this); });
}

void TZUReCTeDACTEClass::NaoImplementado(const char* operacao) const {
  // ClassName is virtual, so the message names the derived class where that overrides it.
  throw EZUReCTeException(std::string(operacao) + " não implementado para: " + ClassName());
}

void TZUReCTeDACTEClass::ImprimirEVENTO(const TCTe*) { NaoImplementado("ImprimirEVENTO"); }
void TZUReCTeDACTEClass::ImprimirEVENTOPDF(const TCTe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TZUReCTeDACTEClass::ImprimirINUTILIZACAO(const TCTe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TZUReCTeDACTEClass::ImprimirINUTILIZACAOPDF(const TCTe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }
void TZUReCTeDACTEClass::ImprimirDACTe(const TCTe*) { NaoImplementado("ImprimirDACTe"); }
void TZUReCTeDACTEClass::ImprimirDACTePDF(const TCTe*) { NaoImplementado("ImprimirDACTePDF"); }
void TZUReCTeDACTEClass::ImprimirDACTePDF(std::string&, const TCTe*) { NaoImplementado("ImprimirDACTePDF"); }

}  // namespace tarvo::cte
