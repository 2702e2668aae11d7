#pragma once

// The data module behind the NF-e and NFC-e print-outs: the report, the eighteen named data
// sets through which a note, an event or an invalidation reaches the template, their loaders,
// and the preparation, printing and PDF export of the three kinds of print-out.

#include <memory>
#include <set>
#include <string>

#include "dfe/base/DateTime.h"
#include "printouts/report/Relatorio.h"

namespace tarvo::nfe {
class TNFe;
class TEventoNFe;
class TRetInutNFe;
}  // namespace tarvo::nfe

namespace tarvo::printouts {

class TZUReDFeDANFeReport;

enum class TPrintMode { pmDefault, pmSplit, pmJoin, pmScale };
enum class TZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = std::set<TBorderIcon>;

// The names of the data sets, in the order the report lists them.
extern const char* const kConjuntosDANFE[20];

// The text of a template shipped inside the program (resources/reports); raises ERelatorio
// when there is none of that name.
std::string ModeloDoPrograma(const std::string& nome);

class TRAVuZEvFRClass {
public:
  // The owner print-out is required: without one ERAVuZEvException "AOwner deve ser do tipo
  // TZUReDFeDANFeReport".
  explicit TRAVuZEvFRClass(TZUReDFeDANFeReport* AOwner);
  ~TRAVuZEvFRClass();
  TRAVuZEvFRClass(const TRAVuZEvFRClass&) = delete;
  TRAVuZEvFRClass& operator=(const TRAVuZEvFRClass&) = delete;

  // -- Print settings.
  std::string FastFile;
  std::string FastFileEvento;
  std::string FastFileInutilizacao;
  TPrintMode PrintMode = TPrintMode::pmDefault;
  int PrintOnSheet = 0;
  bool ExibeCaptionButton = false;
  TZoomMode ZoomModePadrao = TZoomMode::zmDefault;
  TBorderIcons BorderIcon{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
  bool IncorporarFontesPdf = true;
  bool IncorporarBackgroundPdf = true;
  bool OtimizaImpressaoPdf = true;
  bool ThreadSafe = false;

  TRelatorio& Relatorio() { return *FRelatorio; }
  TDadosRelatorio& Dados() { return FRelatorio->Dados(); }
  // The data set of that name (one of the eighteen).
  TConjuntoDados& Conjunto(const std::string& nome);

  // Makes sure the report holds exactly the eighteen data sets.
  void SetDataSetsToFrxReport();

  // -- Loading (each data set is emptied and refilled).
  void CarregaDadosNFe();
  void CarregaDadosEventos();
  void CarregaDadosInutilizacao();
  // The borrowed note, event list and invalidation answer being loaded.
  void SetNFe(const nfe::TNFe* n) { FNFe = n; }
  void SetEvento(const nfe::TEventoNFe* e) { FEvento = e; }
  void SetInutilizacao(const nfe::TRetInutNFe* i) { FInutilizacao = i; }

  // -- Preparation: false when the report was not prepared.
  bool PrepareReport(const nfe::TNFe* ANFE = nullptr);
  bool PrepareReportEvento(const nfe::TNFe* ANFE = nullptr);
  bool PrepareReportInutilizacao();
  TRelatorio* GetPreparedReport();
  TRelatorio* GetPreparedReportEvento();
  TRelatorio* GetPreparedReportInutilizacao();

  // -- Output: preview or paper after the owner's MostraPreview.
  void ImprimirDANFE(const nfe::TNFe* ANFE = nullptr);
  void ImprimirDANFEResumido(const nfe::TNFe* ANFE = nullptr);
  void ImprimirEVENTO(const nfe::TNFe* ANFE = nullptr);
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFE = nullptr);
  // A PDF file (no stream) or the PDF bytes into *AStream; the file's full name is then in
  // ArquivoExportado, which is emptied when nothing was written.
  void ImprimirDANFEPDF(const nfe::TNFe* ANFE = nullptr, std::string* AStream = nullptr);
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFE = nullptr, std::string* AStream = nullptr);
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFE = nullptr, std::string* AStream = nullptr);
  const std::string& ArquivoExportado() const { return FArquivoExportado; }
  // Off while several documents are exported one by one, so that each keeps its own name.
  bool UsarNomeDocumento = true;

  // The municipality name in upper case without accents.
  static std::string TratarNomeMunicipio(const std::string& nome);

private:
  enum class TTipoModelo { tmNota, tmEvento, tmInutilizacao };
  void CriarConjuntos();
  void DefinirCampos(const std::string& conjunto);
  void CarregarModelo(TTipoModelo tipo);
  void AplicarMargens();
  void AjustarBandasDaNota();
  void AntesDeImprimir(const TObjetoModelo& o, std::string& texto, bool& visivel) const;
  void Exibir();
  void Exportar(TTipoModelo tipo, bool preparado, std::string* AStream);

  void CarregaDadosParametros();
  void CarregaDadosIdentificacao();
  void CarregaDadosEmitente();
  void CarregaDadosDestinatario();
  void CarregaDadosProdutos();
  void CarregaDadosCalculoImposto();
  void CarregaDadosTotalIBSCBS();
  void CarregaDadosTransportador();
  void CarregaDadosVeiculo();
  void CarregaDadosVolumes();
  void CarregaDadosDuplicatas();
  void CarregaDadosISSQN();
  void CarregaDadosLocalRetirada();
  void CarregaDadosLocalEntrega();
  void CarregaDadosFatura();
  void CarregaDadosPagamento();
  void CarregaDadosInformacoesAdicionais();

  TZUReDFeDANFeReport* FOwner;
  std::unique_ptr<TRelatorio> FRelatorio;
  const nfe::TNFe* FNFe = nullptr;
  const nfe::TEventoNFe* FEvento = nullptr;
  const nfe::TRetInutNFe* FInutilizacao = nullptr;
  std::string FArquivoExportado;
};

}  // namespace tarvo::printouts
