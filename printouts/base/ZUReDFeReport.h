#pragma once

// The common base of every fiscal print-out: printer, copies, preview and set-up switches, the
// PDF folder and file name, the footer texts, the logo, margins, and the decimals and masks of
// quantities, unit prices and rates with the three formatters that apply them. It prints
// nothing itself.

#include <string>

namespace tarvo::printouts {

enum class TDetFormato { tdetInteger, tdetMascara };

class TCasasDecimais {
public:
  TDetFormato Formato() const { return FFormato; }
  void SetFormato(TDetFormato v) { FFormato = v; }
  int qCom() const { return FqCom; }
  void SetqCom(int v);  // 0..4: above 3 becomes 4, below 1 becomes 0
  int vUnCom() const { return FvUnCom; }
  void SetvUnCom(int v);  // 0..10: above 9 becomes 10, below 1 becomes 0
  int Aliquota() const { return FAliquota; }
  void SetAliquota(int v);  // 0..4
  const std::string& MaskqCom() const { return FMaskqCom; }
  void SetMaskqCom(const std::string& v) { FMaskqCom = v; }
  const std::string& MaskvUnCom() const { return FMaskvUnCom; }
  void SetMaskvUnCom(const std::string& v) { FMaskvUnCom = v; }
  const std::string& MaskAliquota() const { return FMaskAliquota; }
  void SetMaskAliquota(const std::string& v) { FMaskAliquota = v; }

private:
  TDetFormato FFormato = TDetFormato::tdetInteger;
  int FqCom = 2;
  int FvUnCom = 2;
  int FAliquota = 2;
  std::string FMaskqCom = ",0.00";
  std::string FMaskvUnCom = ",0.00";
  std::string FMaskAliquota = ",0.00";
};

// Placement of an expanded logo; plain settings.
struct TExpandeLogoMarcaConfig {
  int Altura = 0;
  int Esquerda = 0;
  int Topo = 0;
  int Largura = 0;
  bool Dimensionar = false;
  bool Esticar = true;
};

class TZUReDFeReport {
public:
  TZUReDFeReport() = default;
  virtual ~TZUReDFeReport() = default;
  TZUReDFeReport(const TZUReDFeReport&) = delete;
  TZUReDFeReport& operator=(const TZUReDFeReport&) = delete;

  const std::string& Impressora() const { return FImpressora; }
  void SetImpressora(const std::string& v) { FImpressora = v; }
  const std::string& NomeDocumento() const { return FNomeDocumento; }
  // A folder part goes to PathPDF; a name without extension gets ".pdf"; empty keeps the name.
  void SetNomeDocumento(const std::string& v);
  int NumCopias() const { return FNumCopias; }
  void SetNumCopias(int v) { if (v >= 0) FNumCopias = v; }
  bool MostraPreview() const { return FMostraPreview; }
  void SetMostraPreview(bool v) { FMostraPreview = v; }
  bool MostraSetup() const { return FMostraSetup; }
  void SetMostraSetup(bool v) { FMostraSetup = v; }
  bool MostraStatus() const { return FMostraStatus; }
  void SetMostraStatus(bool v) { FMostraStatus = v; }

  // The PDF folder, with a trailing separator: the stored one, or the program's folder +
  // "pdf/" when none was set; with UsaSeparadorPathPDF, through PastaPDFDocumento.
  std::string PathPDF();
  // Trimmed; a value ending in a file name (one with an extension) is split into folder and
  // NomeDocumento; an empty value keeps the folder.
  void SetPathPDF(const std::string& v);
  // The full name of the last PDF the print-out wrote.
  const std::string& ArquivoPDF() const { return FArquivoPDF; }
  bool UsaSeparadorPathPDF() const { return FUsaSeparadorPathPDF; }
  void SetUsaSeparadorPathPDF(bool v) { FUsaSeparadorPathPDF = v; }

  // A file name, or the image data itself when no such file exists.
  const std::string& Logo() const { return FLogo; }
  void SetLogo(const std::string& v) { FLogo = v; }
  const std::string& Sistema() const { return FSistema; }
  void SetSistema(const std::string& v) { FSistema = v; }
  const std::string& Usuario() const { return FUsuario; }
  void SetUsuario(const std::string& v) { FUsuario = v; }
  const std::string& Site() const { return FSite; }
  void SetSite(const std::string& v) { FSite = v; }
  const std::string& Email() const { return FEmail; }
  void SetEmail(const std::string& v) { FEmail = v; }

  // Millimetres.
  double MargemInferior() const { return FMargemInferior; }
  void SetMargemInferior(double v) { FMargemInferior = v; }
  double MargemSuperior() const { return FMargemSuperior; }
  void SetMargemSuperior(double v) { FMargemSuperior = v; }
  double MargemEsquerda() const { return FMargemEsquerda; }
  void SetMargemEsquerda(double v) { FMargemEsquerda = v; }
  double MargemDireita() const { return FMargemDireita; }
  void SetMargemDireita(double v) { FMargemDireita = v; }

  bool ExpandeLogoMarca() const { return FExpandeLogoMarca; }
  void SetExpandeLogoMarca(bool v) { FExpandeLogoMarca = v; }
  TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() { return FExpandeLogoMarcaConfig; }
  TCasasDecimais& CasasDecimais() { return FCasasDecimais; }
  const TCasasDecimais& CasasDecimais() const { return FCasasDecimais; }
  bool AlterarEscalaPadrao() const { return FAlterarEscalaPadrao; }
  void SetAlterarEscalaPadrao(bool v) { FAlterarEscalaPadrao = v; }
  int NovaEscala() const { return FNovaEscala; }
  void SetNovaEscala(int v) { FNovaEscala = v; }
  bool FormularioContinuo() const { return FFormularioContinuo; }
  void SetFormularioContinuo(bool v) { FFormularioContinuo = v; }

  // Which document, and which event, a PDF export is working on.
  int FIndexImpressaoIndividual = 0;
  int FIndexImpressaoEventosIndividual = 0;

  // The per-document sub-folder of the PDF folder; the base adds none.
  virtual std::string PastaPDFDocumento(const std::string& APath) { return APath; }
  // The whole number alone when it has no fraction and decimals are not forced; else with
  // MaskqCom or qCom decimals.
  virtual std::string FormatarQuantidade(double dValor, bool dForcarDecimais = true) const;
  virtual std::string FormatarValorUnitario(double dValor) const;
  virtual std::string FormatarAliquota(double dValor) const;

protected:
  void SetArquivoPDFBase(const std::string& v) { FArquivoPDF = v; }

private:
  std::string FImpressora;
  std::string FNomeDocumento;
  int FNumCopias = 1;
  bool FMostraPreview = true;
  bool FMostraSetup = false;
  bool FMostraStatus = true;
  std::string FPathPDF;
  std::string FArquivoPDF;
  bool FUsaSeparadorPathPDF = false;
  std::string FLogo;
  std::string FSistema = "Tarvo - Documentos Fiscais Eletrônicos";
  std::string FUsuario;
  std::string FSite;
  std::string FEmail;
  double FMargemInferior = 8.0;
  double FMargemSuperior = 8.0;
  double FMargemEsquerda = 6.0;
  double FMargemDireita = 5.1;
  bool FExpandeLogoMarca = false;
  TExpandeLogoMarcaConfig FExpandeLogoMarcaConfig;
  TCasasDecimais FCasasDecimais;
  bool FAlterarEscalaPadrao = false;
  int FNovaEscala = 96;
  bool FFormularioContinuo = false;
};

// The folder of the running program, with a trailing separator.
std::string PastaDoPrograma();
// Whether the name is that of a regular file; a name that cannot be examined is none.
bool ArquivoExiste(const std::string& nome);

}  // namespace tarvo::printouts
