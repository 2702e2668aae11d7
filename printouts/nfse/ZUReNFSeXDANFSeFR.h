#pragma once

// The DANFSe print-out the program uses: it fills ten named data sets from an NFS-e, with the
// code descriptions of the city's provider, lays them out with a template of the report
// renderer and previews, prints or writes the result as PDF (the note's key + "-nfse.pdf").

#include <memory>
#include <string>

#include "dfe/base/Exceptions.h"
#include "printouts/nfse/ZUReNFSeXDANFSeClass.h"
#include "printouts/report/Relatorio.h"

namespace tarvo::nfse {
class TZUReNFSeXProvider;
}

namespace tarvo::printouts {

// The errors of the DANFSe print-out.
class EZUReNFSeXDANFSeFR : public EZUReException {
public:
  using EZUReException::EZUReException;
  ~EZUReNFSeXDANFSeFR() override;
};

// The names of the data sets, in the order the report lists them.
extern const char* const kConjuntosDANFSe[15];

// The program's own template for the city's provider: the national layout for the national
// standard, the municipal one for every other provider (a name under resources/reports).
std::string ModeloDANFSe(nfse::TnfseProvedor AProvedor);

class TZUReNFSeXDANFSeFR : public TZUReNFSeXDANFSeClass {
public:
  TZUReNFSeXDANFSeFR();
  ~TZUReNFSeXDANFSeFR() override;
  std::string ClassName() const override { return "TZUReNFSeXDANFSeFR"; }

  // The template: a file name ending in ".FR3" (any case) or the template's own text.
  std::string FastFile;
  // Kept for configuration; no template reads it.
  int EspessuraBorda = 1;
  // The fonts of a template are always embedded (they are read from their files); these are
  // kept for configuration.
  bool IncorporarFontesPdf = false;
  bool IncorporarBackgroundPdf = false;

  // The report prepared with every note of the list; none when the template is blank or
  // nothing was prepared.
  TRelatorio* PreparedReport();
  // The object whose settings loading and printing read: the print-out itself.
  TZUReNFSeXDANFSeClass* DANFSeXClassOwner() { return this; }

  // -- Entry points (VisualizarDANFSe stays the base's).
  void ImprimirDANFSe(const nfse::TNFSe* ANFSe = nullptr) override;
  void ImprimirDANFSePDF(const nfse::TNFSe* ANFSe = nullptr) override;
  void ImprimirDANFSePDF(std::string& AStream, const nfse::TNFSe* ANFSe = nullptr) override;

  // -- Data.
  TRelatorio& Relatorio() { return *FRelatorio; }
  TConjuntoDados& Conjunto(const std::string& nome);
  // The ten data sets of one note, each emptied first. The note is read, never changed.
  void CarregaDados(const nfse::TNFSe& ANFSe);

private:
  void CriarDataSets();
  void CarregarModelo();
  void AjustarMargens();
  void AntesDeImprimir(const TObjetoModelo& o, std::string& texto, bool& visivel) const;
  // Loads the template, then the note given, or the list's notes (all, or only the one at the
  // individual-print position); false when nothing was prepared.
  bool Preparar(const nfse::TNFSe* ANFSe);
  bool PrepararNota(const nfse::TNFSe& ANFSe, bool acrescentar);
  nfse::TZUReNFSeX& Componente() const;
  nfse::TZUReNFSeXProvider& ProvedorDaCidade() const;
  void AtualizarProvedor();
  void ExportarArquivo(const nfse::TNFSe& ANFSe, bool nomeDoDocumento);

  void CarregaIdentificacao();
  void CarregaPrestador();
  void CarregaTomador();
  void CarregaIntermediario();
  void CarregaServicos();
  void CarregaItensServico();
  void CarregaParametros();
  void CarregaTransportadora();
  void CarregaCondicaoPagamento();
  void CarregaCondicaoPagamentoParcelas();
  // The national note's blocks of the DANFSe v2.0: header and note data, the provider's Simples
  // Nacional status, the recipient and the intermediary (or the sentence that stands for each),
  // the service, ISSQN, federal and IBS/CBS taxation and the totals, by the calendar's row of the
  // DPS's own date.
  void CarregaNacional();

  std::unique_ptr<TRelatorio> FRelatorio;
  // The note being loaded; cleared when the call ends.
  const nfse::TNFSe* FNFSe = nullptr;
  // The template's own text of "Memo12", which an RPS without NFS-e number replaces.
  std::string FTextoMemo12;
  bool FTemMemo12 = false;
};

}  // namespace tarvo::printouts
