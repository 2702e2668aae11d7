#pragma once

// The base of every print-out of the CT-e family (the DACTE of a CT-e, CT-e OS, GTV-e or
// simplified CT-e, the print-out of a CT-e event and of an invalidation of CT-e numbers): the
// CT-e component's print-out (linked both ways through the component's DACTE) with the
// print-out base's settings and the CT-e print settings. It prints nothing: every print entry
// point raises its own name until a concrete print-out implements it.

#include <string>
#include <vector>

#include "cte/services/InfEvento.h"
#include "cte/services/ZUReCTeDACTEClass.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "printouts/base/ZUReDFeReport.h"

namespace tarvo::cte {
class TCTe;
}

namespace tarvo::printouts {

// The authority's answer to an invalidation of CT-e numbers, as the print-out shows it.
struct TInutCTeDACTE {
  std::string Id;
  std::string CNPJ;
  std::string nProt;
  int Modelo = 0;
  int Serie = 0;
  int ano = 0;
  int nCTIni = 0;
  int nCTFin = 0;
  std::string xJust;
  std::string versao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  TDateTime dhRecbto = 0;
  int cUF = 0;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
};

class TZUReCTeDACTEClass : public cte::TZUReCTeDACTEClass, public TZUReDFeReport {
public:
  TZUReCTeDACTEClass() = default;
  std::string ClassName() const override { return "TZUReCTeDACTEClass"; }

  // The file the last PDF operation wrote, on both sides of the link.
  const std::string& ArquivoPDF() const { return cte::TZUReCTeDACTEClass::ArquivoPDF(); }
  // The PDF folder is the print-out's: the component sees the one the print-out writes to.
  std::string PathPDF() const override { return const_cast<TZUReCTeDACTEClass*>(this)->TZUReDFeReport::PathPDF(); }
  void SetPathPDF(const std::string& v) override { TZUReDFeReport::SetPathPDF(v); }

  // -- What a print job reads besides the CT-e it is given (none of it owned): the CT-e
  // loaded for printing, in order, the event envelope and the invalidation answer.
  std::vector<const cte::TCTe*> Conhecimentos;
  const cte::TInfEventoCollection* EventoCTe = nullptr;
  const TInutCTeDACTE* InutCTe = nullptr;

  // -- CT-e print settings.
  bool ImprimirHoraSaida = false;
  std::string ImprimirHoraSaida_Hora;
  cte::TdfeTamanhoPapel TamanhoPapel = cte::TdfeTamanhoPapel::tpA4;
  // When not empty it replaces the CT-e's own authorisation protocol.
  std::string Protocolo;
  bool Cancelada = false;
  bool ExibeResumoCanhoto = false;
  bool EPECEnviado = false;
  TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
  TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
  bool ImprimeDescPorc = false;

  // -- Print entry points: each raises its own name here. ACTE none means every CT-e of
  // Conhecimentos (DACTE) or the events and invalidation held above.
  void ImprimirDACTe(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirDACTePDF(const cte::TCTe* ACTE = nullptr) override;
  // The PDF bytes into AStream.
  void ImprimirDACTePDF(std::string& AStream, const cte::TCTe* ACTE = nullptr) override;
  void ImprimirEVENTO(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirEVENTOPDF(const cte::TCTe* ACTE = nullptr) override;
  virtual void ImprimirEVENTOPDF(std::string& AStream, const cte::TCTe* ACTE = nullptr);
  void ImprimirINUTILIZACAO(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const cte::TCTe* ACTE = nullptr) override;

  // The CT-e a print job without a given CT-e takes: Conhecimentos, or when that is empty the
  // documents of the linked component's list, in order.
  std::vector<const cte::TCTe*> DocumentosAImprimir() const;

  // The text standing for a line break in the CT-e's free texts: the linked component's
  // setting, "|" without one.
  std::string CaractereQuebraDeLinha() const;

  // The PDF folder with the sub-folders the component's file settings ask for (by CNPJ, IE,
  // model, date, literal) for the CT-e being printed, else the first one loaded.
  std::string PastaPDFDocumento(const std::string& APath) override;

protected:
  void SetArquivoPDF(const std::string& v) {
    cte::TZUReCTeDACTEClass::SetArquivoPDF(v);
    SetArquivoPDFBase(v);
  }
  // The CT-e being printed, for the PDF folder; none between print jobs.
  const cte::TCTe* FCTeImpresso = nullptr;
};

}  // namespace tarvo::printouts
