#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/ConfiguracaoImpressao.h"
#include "core/persistence/DocumentoNota.h"
#include "cte/model/ConversaoCTe.h"

namespace tarvo::cte {
class TZUReCTe;
}
namespace tarvo::printouts {
class TZUReCTeDACTEFR;
}

namespace tarvo {

class TZUReMail;

// One row of an import run's message list.
struct TMensagemImportacao {
  int NFNumero = 0;
  std::string Arquivo;   // up to 200 characters
  std::string Tipo;      // "ERRO" or "ALERTA"
  std::string Mensagem;  // up to 200 characters
};

// The data module of the CT-e component, with its DACTE and its import message list. The
// component's documents are read here, apart from Qt: the CT-e model has a member named like
// one of Qt's macros, so the routines that also use the database ask this module for what
// they need of the loaded CT-e.
class TDMCTe {
public:
  // The component with the settings the module keeps before any set-up runs, its DACTE linked.
  TDMCTe();
  ~TDMCTe();
  TDMCTe(const TDMCTe&) = delete;
  TDMCTe& operator=(const TDMCTe&) = delete;

  // ConfigurarCTe, then LastStatus idle.
  void DataModuleCreate();

  // Every call adds a row.
  void GravaMSG(int numero, const std::string& tipo, const std::string& mensagem, const std::string& arquivo);

  cte::TZUReCTe& ZUReCTe() const { return *FZUReCTe; }
  // The DACTE print-out linked to the component.
  printouts::TZUReCTeDACTEFR& DACTE() const { return *FDACTE; }

  // The document list emptied and the text loaded as the component's only CT-e; a text that is
  // no CT-e raises.
  void CarregarCTe(const std::string& xml);
  // What the note save reads of the loaded CT-e (item 0); empty when none is loaded.
  std::optional<TDadosDocumento> DocumentoCarregado() const;
  // The loaded CT-e's text as the component holds it (its processed form once authorised).
  std::string XMLCarregado() const;

  // The status-change handler of the component: the status window while a call runs, and the
  // send and batch results stored in LOTE when it ends.
  void ZUReCTeStatusChange();

  // The settings of ZUReCTeDACTEFR put on the DACTE for one job (template, decimals, marks,
  // folder), with the printer named.
  void PrepararDACTE(const TConfiguracaoDANFE& impressao, const std::string& impressora);
  // The loaded CT-e handed to the printer once / written as PDF; the file written.
  void ImprimirDACTE(const TConfiguracaoDANFE& impressao, const std::string& impressora);
  std::string ImprimirDACTEPDF(const TConfiguracaoDANFE& impressao);

  // Mails the loaded CT-e through the mail component: xml (the stored text, byte for byte) as
  // "<key>-cte.xml" and, with comDACTE, its DACTE written as "<key>-cte.pdf" into the
  // DACTE's PDF folder (kept there).
  void EnviarEmailCTe(const std::shared_ptr<TZUReMail>& mail, const std::string& para, const std::string& xml,
                      bool comDACTE);

  // The DACTE settings the set-up works out (the print-out takes them per job).
  TConfiguracaoDANFE ZUReCTeDACTEFR;
  std::string DACTETemplate;  // the program's folder + "DACTE_RETRATO.fr3"
  std::vector<TMensagemImportacao> cdsMenssagens;  // ordered by NFNumero
  // The component state seen by the previous status-change event.
  cte::TStatusZUReCTe LastStatus = cte::TStatusZUReCTe::stCTeIdle;

private:
  std::unique_ptr<printouts::TZUReCTeDACTEFR> FDACTE;
  std::unique_ptr<cte::TZUReCTe> FZUReCTe;
};

extern TDMCTe* DMCTe;

// Applies Tarvo.ini and the global records to the CT-e component and its DACTE.
void ConfigurarCTe();

// The environment code (1 production, 2 homologation) of the CT-e component, or of the
// configuration while the component does not exist.
int AmbienteCTe();

}  // namespace tarvo
