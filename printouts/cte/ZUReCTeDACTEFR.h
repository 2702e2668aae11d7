#pragma once

// The DACTE print-out the program uses: it fills thirty named data sets from a CT-e, a CT-e
// event or an invalidation answer, lays them out with a template of the report renderer and
// previews, prints or writes the result as PDF ("-cte.pdf", "-procEventoCTe.pdf",
// "-procInutCTe.pdf" after the document's key).

#include <map>
#include <memory>
#include <string>

#include "dfe/base/Exceptions.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "printouts/cte/ZUReCTeDACTEClass.h"
#include "printouts/report/Relatorio.h"

namespace tarvo::printouts {

// The errors of the DACTE print-out.
class EZUReCTeDACTEFR : public EZUReException {
public:
  using EZUReException::EZUReException;
  ~EZUReCTeDACTEFR() override;
};

// The names of the data sets, in the order the report lists them.
extern const char* const kConjuntosDACTE[31];

class TZUReCTeDACTEFR : public TZUReCTeDACTEClass {
public:
  TZUReCTeDACTEFR();
  ~TZUReCTeDACTEFR() override;
  std::string ClassName() const override { return "TZUReCTeDACTEFR"; }

  // The templates: a file name ending in ".FR3" (any case) or the template's own text; the
  // invalidation template only as a file.
  std::string FastFile;
  std::string FastFileEvento;
  std::string FastFileInutilizacao;
  int EspessuraBorda = 1;

  // The report prepared with every CT-e of Conhecimentos, the event or the invalidation; none
  // when the template is blank or nothing was prepared.
  TRelatorio* PreparedReport();
  TRelatorio* PreparedReportEvento();
  TRelatorio* PreparedReportInutilizacao();

  // -- Preparation: false when nothing was prepared.
  virtual bool PrepareReport(const cte::TCTe* ACTE = nullptr);
  virtual bool PrepareReportEvento();
  virtual bool PrepareReportInutilizacao();

  // -- Entry points.
  void ImprimirDACTe(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirDACTePDF(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirDACTePDF(std::string& AStream, const cte::TCTe* ACTE = nullptr) override;
  void ImprimirEVENTO(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirEVENTOPDF(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirEVENTOPDF(std::string& AStream, const cte::TCTe* ACTE = nullptr) override;
  void ImprimirINUTILIZACAO(const cte::TCTe* ACTE = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const cte::TCTe* ACTE = nullptr) override;

  // -- Data.
  TRelatorio& Relatorio() { return *FRelatorio; }
  // One of the thirty data sets.
  TConjuntoDados& Conjunto(const std::string& nome);
  // Empties every data set but "Inutilizacao".
  void LimparDataSets();
  // The data sets of one CT-e, emptied first.
  void CarregaDadosCTe(const cte::TCTe& ACTe);
  // "Eventos" from EventoCTe; records the type of the last event turned into rows.
  void CarregaDadosEventos();
  // "Inutilizacao" from InutCTe.
  void CarregaDadosInutilizacao();
  // The type of the last event loaded in this print job; teNaoMapeado after a DACTE.
  TZUReTipoEvento TipoEventoAtual() const { return FTipoEventoAtual; }

private:
  enum class TTipoModelo { tmDACTE, tmEvento, tmInutilizacao };
  void CriarDataSets();
  void DefinirCampos(const std::string& nome);
  void CarregarModelo(TTipoModelo tipo);
  void AjustarMargens();
  void AjustarBandas();
  void AntesDeImprimir(const TObjetoModelo& o, std::string& texto, bool& visivel) const;
  void Exibir();
  // The PDF of the prepared report into AStream, or into its file when AStream is none.
  void Exportar(TTipoModelo tipo, std::string* AStream);
  bool Preparar(const cte::TCTe& ACTe, bool acrescentar);

  // Loaders of the CT-e data sets.
  void CarregaIdentificacao();
  void CarregaTomador();
  void CarregaEmitente();
  void CarregaRemetente();
  void CarregaDestinatario();
  void CarregaExpedidor();
  void CarregaRecebedor();
  void CarregaDadosNotasFiscais();
  void CarregaParametros();
  void CarregaCalculoImposto();
  // The IBS and CBS of the tax reform, one row when the CT-e carries them.
  void CarregaIBSCBS();
  void CarregaVolumes();
  void CarregaComponentesPrestacao();
  void CarregaInformacoesAdicionais();
  void CarregaSeguro();
  void CarregaModalRodoviario();
  void CarregaModalAereo();
  void CarregaMultiModal();
  void CarregaModalAquaviario();
  void CarregaDocAnterior();
  void CarregaAnuladoComplementado();
  void CarregaProdutosPerigosos();
  void CarregaVeiculosNovos();
  void CarregaInfServico();
  void CarregaInfTribFed();
  void CarregaPercurso();
  // Line breaks of a free text turned into CR LF; blank becomes empty.
  std::string TrocarQuebras(const std::string& texto) const;

  std::unique_ptr<TRelatorio> FRelatorio;
  // Sizes of the text fields, by "conjunto.campo" in lower case.
  std::map<std::string, std::size_t> FTamanhos;
  // The CT-e being loaded or laid out; cleared when the job ends, so no job reads a CT-e of
  // an earlier one.
  const cte::TCTe* FCTe = nullptr;
  TZUReTipoEvento FTipoEventoAtual = TZUReTipoEvento::teNaoMapeado;
  // The last CT-e prepared, read only by the export that follows the preparation in the same
  // call (it names the PDF and its folder).
  const cte::TCTe* FUltimoCTe = nullptr;
};

}  // namespace tarvo::printouts
