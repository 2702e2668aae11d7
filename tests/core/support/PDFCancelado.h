#pragma once

// A print-out stand-in for the routines that only write a document's PDF again after its
// cancellation: it records, for each PDF, whether it carried the cancelled mark, and fails the
// test when anything goes to paper.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/ConfiguracaoImpressao.h"
#include "core/documents/Impressao.h"

namespace tarvo::teste {

class TPDFCancelado : public IImpressaoDFe {
public:
  std::vector<bool> PDFsCancelados;
  std::vector<std::string> Impressoras() override { return {}; }
  void Imprimir(const TConfiguracaoDANFE&, const std::string&) override { ADD_FAILURE() << "impresso em papel"; }
  std::string ImprimirPDF(const TConfiguracaoDANFE& c) override {
    PDFsCancelados.push_back(c.NFeCancelada);
    return c.PathPDF + "/documento.pdf";
  }
};

}  // namespace tarvo::teste
