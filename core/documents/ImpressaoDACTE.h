#pragma once

// The DACTE of the CT-e loaded in DMCTe's component, through the print-out the module links to
// the component: the settings the routines worked out are put on it for each job.

#include <string>
#include <vector>

#include "core/documents/Impressao.h"

namespace tarvo {

class TImpressaoDACTE : public IImpressaoDFe {
public:
  std::vector<std::string> Impressoras() override;
  void Imprimir(const TConfiguracaoDANFE& impressao, const std::string& impressora) override;
  std::string ImprimirPDF(const TConfiguracaoDANFE& impressao) override;
};

}  // namespace tarvo
