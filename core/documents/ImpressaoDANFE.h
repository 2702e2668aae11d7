#pragma once

// The DANFE and DANFC-e of the note loaded in dmNfe's component, through the print-out
// library: the settings the routines worked out are put on the print-out, which is linked to
// the component for the job.

#include <memory>
#include <string>
#include <vector>

#include "core/documents/Impressao.h"

namespace tarvo {

namespace printouts {
class TRAVuZEvDANFEFR;
class TRAVuZEvDANFCEFR;
class TZUReDFeDANFeReport;
}  // namespace printouts

class TImpressaoDANFE : public IImpressaoDFe {
public:
  TImpressaoDANFE();
  ~TImpressaoDANFE() override;

  std::vector<std::string> Impressoras() override;
  void Imprimir(const TConfiguracaoDANFE& impressao, const std::string& impressora) override;
  std::string ImprimirPDF(const TConfiguracaoDANFE& impressao) override;

  // The template text of a setting: a file of that name when it exists, else the template
  // the program carries for that print-out; "" when there is neither.
  static std::string ModeloDANFE(const std::string& arquivo, TZUReTipoImpressao tipo, int modelo);

private:
  printouts::TZUReDFeDANFeReport& Preparar(const TConfiguracaoDANFE& impressao);

  std::unique_ptr<printouts::TRAVuZEvDANFEFR> FDANFE;
  std::unique_ptr<printouts::TRAVuZEvDANFCEFR> FDANFCE;
};

}  // namespace tarvo
