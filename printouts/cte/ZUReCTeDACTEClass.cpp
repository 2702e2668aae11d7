/*
 * Supplies what concrete CT-e print-outs share: which documents a job covers, which folder their
 * PDF goes to, and print entry points that throw until overridden. The document list comes from
 * the print-out's own vector first and from the linked component second, and the folder rule falls
 * back on the same choice when no CT-e is marked as being printed.
 */
#include "printouts/cte/ZUReCTeDACTEClass.h"

#include "cte/model/CTe.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/DateTime.h"

namespace tarvo::printouts {

using cte::TCTe;

namespace {

// A CT-e print entry point that the print-out does not implement fails with its bare name.
[[noreturn]] void SemImplementacao(const char* operacao) { throw cte::EZUReCTeException(operacao); }

}  // namespace

void TZUReCTeDACTEClass::ImprimirDACTe(const TCTe*) { SemImplementacao("ImprimirDACTE"); }
void TZUReCTeDACTEClass::ImprimirDACTePDF(const TCTe*) { SemImplementacao("ImprimirDACTEPDF"); }
void TZUReCTeDACTEClass::ImprimirDACTePDF(std::string&, const TCTe*) { SemImplementacao("ImprimirDACTEPDF"); }
void TZUReCTeDACTEClass::ImprimirEVENTO(const TCTe*) { SemImplementacao("ImprimirEVENTO"); }
void TZUReCTeDACTEClass::ImprimirEVENTOPDF(const TCTe*) { SemImplementacao("ImprimirEVENTOPDF"); }
void TZUReCTeDACTEClass::ImprimirEVENTOPDF(std::string&, const TCTe*) { SemImplementacao("ImprimirEVENTOPDF"); }
void TZUReCTeDACTEClass::ImprimirINUTILIZACAO(const TCTe*) { SemImplementacao("ImprimirINUTILIZACAO"); }
void TZUReCTeDACTEClass::ImprimirINUTILIZACAOPDF(const TCTe*) { SemImplementacao("ImprimirINUTILIZACAOPDF"); }

// The component is optional here, so a print-out used on its own still gets a usable separator.
std::string TZUReCTeDACTEClass::CaractereQuebraDeLinha() const {
  if (ZUReCTE()) return ZUReCTE()->Configuracoes().WebServices().QuebradeLinha();
  return "|";
}

std::vector<const TCTe*> TZUReCTeDACTEClass::DocumentosAImprimir() const {
  // Own documents win over the component's; without a component the result is this vector even
  // when it is empty.
  if (!Conhecimentos.empty() || !ZUReCTE()) return Conhecimentos;
  std::vector<const TCTe*> documentos;
  cte::TConhecimentos& lista = ZUReCTE()->Conhecimentos();
  // The pointers are borrowed from the component's list, which must stay unchanged while they are
  // in use.
  for (int i = 0; i < lista.Count(); ++i) documentos.push_back(&lista.Items(i)->CTe());
  return documentos;
}

std::string TZUReCTeDACTEClass::PastaPDFDocumento(const std::string& APath) {
  cte::TZUReCTe* c = ZUReCTE();
  // The list is built only when no CT-e is marked, since it would not be looked at otherwise.
  const std::vector<const TCTe*> documentos = FCTeImpresso ? std::vector<const TCTe*>{} : DocumentosAImprimir();
  const TCTe* documento = FCTeImpresso ? FCTeImpresso : (documentos.empty() ? nullptr : documentos.front());
  // Also covers a null first entry in the list: the folder is then left as it came.
  if (!c || !documento) return APath;
  auto& arquivos = c->Configuracoes().Arquivos();
  TDateTime data = arquivos.EmissaoPathCTe() ? documento->ide.dhEmi : Now();
  std::string modelo;
  if (arquivos.AdicionarLiteral()) {
    // Only these models have a literal; another one leaves it empty.
    switch (documento->ide.modelo) {
      case 0: modelo = c->GetNomeModeloDFe(); break;
      case 57: modelo = "CTe"; break;
      case 67: modelo = "CTeOS"; break;
      default: break;
    }
  }
  return arquivos.GetPath(APath, modelo, documento->emit.CNPJ, documento->emit.IE, data, modelo);
}

}  // namespace tarvo::printouts
