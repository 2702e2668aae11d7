#pragma once

// The two NF-e print-outs the program uses: the DANFE (model 55, A4) and the DANFC-e (model
// 65, roll), each over one data module that loads the template, fills the data sets and
// previews, prints or writes the PDF of a note, an event or an invalidation.

#include <memory>
#include <string>

#include "printouts/nfe/RAVuZEvDANFCEClass.h"
#include "printouts/nfe/RAVuZEvDANFEClass.h"
#include "printouts/nfe/RAVuZEvFRClass.h"

namespace tarvo::printouts {

// What both print-outs share: the settings kept in the data module and the entry points that
// hand one note, or the linked component's event or invalidation, to it.
template <class TBase>
class TImpressaoFR : public TBase {
public:
  TImpressaoFR() : FDados(std::make_unique<TRAVuZEvFRClass>(this)) {}

  const std::string& FastFile() const { return FDados->FastFile; }
  void SetFastFile(const std::string& v) { FDados->FastFile = v; }
  const std::string& FastFileEvento() const { return FDados->FastFileEvento; }
  void SetFastFileEvento(const std::string& v) { FDados->FastFileEvento = v; }
  const std::string& FastFileInutilizacao() const { return FDados->FastFileInutilizacao; }
  void SetFastFileInutilizacao(const std::string& v) { FDados->FastFileInutilizacao = v; }
  TPrintMode PrintMode() const { return FDados->PrintMode; }
  void SetPrintMode(TPrintMode v) { FDados->PrintMode = v; }
  int PrintOnSheet() const { return FDados->PrintOnSheet; }
  void SetPrintOnSheet(int v) { FDados->PrintOnSheet = v; }
  const TBorderIcons& BorderIcon() const { return FDados->BorderIcon; }
  void SetBorderIcon(const TBorderIcons& v) { FDados->BorderIcon = v; }
  bool ExibeCaptionButton() const { return FDados->ExibeCaptionButton; }
  void SetExibeCaptionButton(bool v) { FDados->ExibeCaptionButton = v; }
  TZoomMode ZoomModePadrao() const { return FDados->ZoomModePadrao; }
  void SetZoomModePadrao(TZoomMode v) { FDados->ZoomModePadrao = v; }
  bool IncorporarBackgroundPdf() const { return FDados->IncorporarBackgroundPdf; }
  void SetIncorporarBackgroundPdf(bool v) { FDados->IncorporarBackgroundPdf = v; }
  bool IncorporarFontesPdf() const { return FDados->IncorporarFontesPdf; }
  void SetIncorporarFontesPdf(bool v) { FDados->IncorporarFontesPdf = v; }
  bool OtimizaImpressaoPdf() const { return FDados->OtimizaImpressaoPdf; }
  void SetOtimizaImpressaoPdf(bool v) { FDados->OtimizaImpressaoPdf = v; }
  bool ThreadSafe() const { return FDados->ThreadSafe; }
  void SetThreadSafe(bool v) { FDados->ThreadSafe = v; }
  TRelatorio* PreparedReport() { return FDados->GetPreparedReport(); }
  TRelatorio* PreparedReportEvento() { return FDados->GetPreparedReportEvento(); }
  TRelatorio* PreparedReportInutilizacao() { return FDados->GetPreparedReportInutilizacao(); }
  TRAVuZEvFRClass& DataModule() { return *FDados; }

  void ImprimirDANFE(const nfe::TNFe* ANFe = nullptr) override { FDados->ImprimirDANFE(ANFe); }
  void ImprimirDANFEResumido(const nfe::TNFe* ANFe = nullptr) override { FDados->ImprimirDANFEResumido(ANFe); }
  void ImprimirDANFEPDF(const nfe::TNFe* ANFe = nullptr) override {
    FDados->ImprimirDANFEPDF(ANFe);
    this->SetArquivoPDF(FDados->ArquivoExportado());
  }
  void ImprimirDANFEPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override {
    FDados->ImprimirDANFEPDF(ANFe, &AStream);
  }
  void ImprimirEVENTO(const nfe::TNFe* ANFe = nullptr) override { FDados->ImprimirEVENTO(ANFe); }
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFe = nullptr) override {
    FDados->ImprimirEVENTOPDF(ANFe);
    this->SetArquivoPDF(FDados->ArquivoExportado());
  }
  void ImprimirEVENTOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override {
    FDados->ImprimirEVENTOPDF(ANFe, &AStream);
  }
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFe = nullptr) override { FDados->ImprimirINUTILIZACAO(ANFe); }
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe = nullptr) override {
    FDados->ImprimirINUTILIZACAOPDF(ANFe);
    this->SetArquivoPDF(FDados->ArquivoExportado());
  }
  void ImprimirINUTILIZACAOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override {
    FDados->ImprimirINUTILIZACAOPDF(ANFe, &AStream);
  }

protected:
  std::unique_ptr<TRAVuZEvFRClass> FDados;
};

// The DANFE: without a note, one PDF per note of the component and every event in turn.
class TRAVuZEvDANFEFR : public TImpressaoFR<TRAVuZEvDANFEClass> {
public:
  ~TRAVuZEvDANFEFR() override;
  std::string ClassName() const override { return "TRAVuZEvDANFEFR"; }

  int EspessuraBorda = 1;
  std::string MarcaDaguaMSG;

  using TImpressaoFR::ImprimirDANFEPDF;
  using TImpressaoFR::ImprimirEVENTOPDF;
  void ImprimirDANFEPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFe = nullptr) override;
};

class TRAVuZEvDANFCEFR : public TImpressaoFR<TRAVuZEvDANFCEClass> {
public:
  ~TRAVuZEvDANFCEFR() override;
  std::string ClassName() const override { return "TRAVuZEvDANFCEFR"; }
};

}  // namespace tarvo::printouts
