#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo::nfe {
class TRAVuZEv;
}

namespace tarvo {

struct TConfiguracaoDANFE;

// What the print routines need of a print-out: the print-out library implements it for the
// DANFE/DANFC-e (over the document loaded in dmNfe's component) and for the DACTE. The
// routines decide copies, printer, PDF folder and statuses; the print-out only renders.
class IImpressaoDFe {
public:
  virtual ~IImpressaoDFe();
  // The printers installed, in the platform's order.
  virtual std::vector<std::string> Impressoras() = 0;
  // Hands one copy of the loaded document to the printer (empty: the system's default);
  // raises with the reason when the job is not accepted.
  virtual void Imprimir(const TConfiguracaoDANFE& impressao, const std::string& impressora) = 0;
  // Writes the document's PDF into impressao.PathPDF (created when missing) and gives the file.
  virtual std::string ImprimirPDF(const TConfiguracaoDANFE& impressao) = 0;
};

// The DANFE/DANFC-e print-out the routines use; none: printing raises "Impressão do DANFE não
// disponível" and leaves the note's status as it was.
void DefinirImpressaoDANFE(std::shared_ptr<IImpressaoDFe> impressao);
std::shared_ptr<IImpressaoDFe> ImpressaoDANFE();

// The DACTE print-out the routines use; none: printing raises "Impressão do DACTE não
// disponível" and leaves the document's status as it was.
void DefinirImpressaoDACTE(std::shared_ptr<IImpressaoDFe> impressao);
std::shared_ptr<IImpressaoDFe> ImpressaoDACTE();

// The printers the platform has.
std::vector<std::string> ImpressorasDoSistema();
// The printers installed: those of the print-out, else the platform's.
std::vector<std::string> ImpressorasInstaladas();
// The index of the printer with exactly that name (the last when several match); -1 when none.
int IndiceImpressora(const std::string& nome);
// The printer's name at that index; empty outside the list.
std::string NomeImpressora(int indice);

// The number of copies: 2 in FS contingency, else the configured copies; then 1 with preview,
// 0 with no printing, and 1 when at least one is asked for and none is left.
int CopiasImpressao(bool contingenciaFS, int copiasConfiguradas, bool preview, bool semImpressao,
                    bool peloMenosUma);

// The DANFE layout of a note: issued ('E') by [Geral] DANFE_TIPO (0 portrait, 2 simplified,
// any other landscape); received ('R') by its own tpImp (portrait stays portrait, anything else
// landscape); any other direction keeps the current one.
TZUReTipoImpressao TipoDANFEDaNota(const std::string& envRec, int tipoDanfe, TZUReTipoImpressao tpImp,
                                   TZUReTipoImpressao atual);

// The PDF folder of a print-out, without trailing separator: root + direction + kind
// ("danfe", "dancte") + yyyy/mm/dd of the emission; the direction is "nfe_entrada" when the
// issuer is not the configured one, else "nfe_saida".
std::string PastaPDF(const std::string& raiz, const std::string& tipo, const std::string& cnpjEmitente,
                     TDateTime emissao);

// The outcome of a print job.
struct TResultadoImpressao {
  bool Entregue = false;     // at least one copy handed to the printer
  std::string ArquivoPDF;    // the PDF written; empty when none
  std::string Erro;          // why a step failed; empty when none
};

// The print-out of a document of the model, as its history names it: "DANFE" (55), "DANFC-e"
// (65), "DACTE" (57, 67, 64), "DAMDFE" (58).
const char* NomeDaImpressao(int modelo);

// Runs a job of copias copies on the printer chosen from the name given (else the configured
// default index), then writes the PDF, which needs no printer; so does a preview. Statuses
// through Nota_Gravar with the model: 40 once a copy was handed over or the PDF written, then
// 45, or 41 with the reason when a step failed: with no printer installed, paper asked for (a
// printer named, a default index, or [Impressora] DefaultDANFE set) fails with "Nenhuma
// impressora instalada" (after "Erro ao procurar a impressora " + name + ... when one was named)
// and the PDF is still written. With no printer asked for and none installed the PDF is the
// result: the note's history gets its own status again with the PDF's path and why no paper,
// naming the model's print-out.
// With no copies only the PDF is written and nothing is logged.
TResultadoImpressao ExecutarImpressao(IImpressaoDFe& impressao, TConfiguracaoDANFE& configuracao, int copias,
                                      const std::string& impressora, int indicePadrao, int modelo);

// Prints the note loaded in dmNfe's component (DANFC-e for model 65), whose NOTA row is open
// in DmDao->cdsNota, and keeps its PDF in the dated danfe folder.
TResultadoImpressao PrintDANFE(bool preview, bool semImpressao, const std::string& impressora, bool peloMenosUma);

// Prints the CT-e loaded in DMCTe's component, whose NOTA row is open in DmDao->cdsNota,
// without logo or system text, cancelled when the row has NPROTCAN, and keeps its PDF in the
// dated dancte folder; statuses with model 57.
TResultadoImpressao PrintDACTE(bool preview, bool semImpressao, const std::string& impressora);

// Prepares a cancelled note's DANFE: clears the cancelled mark, resets a loaded protocol 101 to
// 100 and, when the stored text is a registered cancellation (procEventoNFe of 110111), copies
// its protocol into the note and sets the mark.
void CarregarCancelamentoNFe(const std::string& textoCancelamento, nfe::TRAVuZEv& componente,
                             TConfiguracaoDANFE& danfe);

// The value of an environment variable as a folder, with a trailing separator; the temporary
// folder when the variable is unset or empty.
std::string PastaAmbiente(const std::string& variavel);

// A modal dialog with a masked edit (at most 255 characters): the text typed after OK, else
// empty.
std::string InputBoxSenha(const std::string& titulo, const std::string& texto);

}  // namespace tarvo
