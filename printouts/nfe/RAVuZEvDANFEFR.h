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

// The settings both components keep in their data module.
#define TARVO_AJUSTES_FR                                                                              \
  const std::string& FastFile() const { return FDados->FastFile; }                                   \
  void SetFastFile(const std::string& v) { FDados->FastFile = v; }                                   \
  const std::string& FastFileEvento() const { return FDados->FastFileEvento; }                       \
  void SetFastFileEvento(const std::string& v) { FDados->FastFileEvento = v; }                       \
  const std::string& FastFileInutilizacao() const { return FDados->FastFileInutilizacao; }           \
  void SetFastFileInutilizacao(const std::string& v) { FDados->FastFileInutilizacao = v; }           \
  TPrintMode PrintMode() const { return FDados->PrintMode; }                                         \
  void SetPrintMode(TPrintMode v) { FDados->PrintMode = v; }                                         \
  int PrintOnSheet() const { return FDados->PrintOnSheet; }                                          \
  void SetPrintOnSheet(int v) { FDados->PrintOnSheet = v; }                                          \
  const TBorderIcons& BorderIcon() const { return FDados->BorderIcon; }                              \
  void SetBorderIcon(const TBorderIcons& v) { FDados->BorderIcon = v; }                              \
  bool ExibeCaptionButton() const { return FDados->ExibeCaptionButton; }                             \
  void SetExibeCaptionButton(bool v) { FDados->ExibeCaptionButton = v; }                             \
  TZoomMode ZoomModePadrao() const { return FDados->ZoomModePadrao; }                                \
  void SetZoomModePadrao(TZoomMode v) { FDados->ZoomModePadrao = v; }                                \
  bool IncorporarBackgroundPdf() const { return FDados->IncorporarBackgroundPdf; }                   \
  void SetIncorporarBackgroundPdf(bool v) { FDados->IncorporarBackgroundPdf = v; }                   \
  bool IncorporarFontesPdf() const { return FDados->IncorporarFontesPdf; }                           \
  void SetIncorporarFontesPdf(bool v) { FDados->IncorporarFontesPdf = v; }                           \
  bool OtimizaImpressaoPdf() const { return FDados->OtimizaImpressaoPdf; }                           \
  void SetOtimizaImpressaoPdf(bool v) { FDados->OtimizaImpressaoPdf = v; }                           \
  bool ThreadSafe() const { return FDados->ThreadSafe; }                                             \
  void SetThreadSafe(bool v) { FDados->ThreadSafe = v; }                                             \
  TRelatorio* PreparedReport() { return FDados->GetPreparedReport(); }                               \
  TRelatorio* PreparedReportEvento() { return FDados->GetPreparedReportEvento(); }                   \
  TRelatorio* PreparedReportInutilizacao() { return FDados->GetPreparedReportInutilizacao(); }       \
  TRAVuZEvFRClass& DataModule() { return *FDados; }

class TRAVuZEvDANFEFR : public TRAVuZEvDANFEClass {
public:
  TRAVuZEvDANFEFR();
  ~TRAVuZEvDANFEFR() override;
  std::string ClassName() const override { return "TRAVuZEvDANFEFR"; }

  TARVO_AJUSTES_FR
  int EspessuraBorda = 1;
  std::string MarcaDaguaMSG;

  void ImprimirDANFE(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEResumido(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;

private:
  std::unique_ptr<TRAVuZEvFRClass> FDados;
};

class TRAVuZEvDANFCEFR : public TRAVuZEvDANFCEClass {
public:
  TRAVuZEvDANFCEFR();
  ~TRAVuZEvDANFCEFR() override;
  std::string ClassName() const override { return "TRAVuZEvDANFCEFR"; }

  TARVO_AJUSTES_FR

  void ImprimirDANFE(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEResumido(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;

private:
  std::unique_ptr<TRAVuZEvFRClass> FDados;
};

#undef TARVO_AJUSTES_FR

}  // namespace tarvo::printouts
