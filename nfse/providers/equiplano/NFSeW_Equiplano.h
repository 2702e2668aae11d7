#pragma once

// The RPS of the Equiplano layout: an "rps" element with the taker, one "servico" per item (or
// one from the note's totals) whose service code goes as item and sub-item numbers, and the
// federal withholdings.

#include <string>
#include <vector>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Equiplano : public TNFSeWClass {
public:
  explicit TNFSeW_Equiplano(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_Equiplano() override;

  bool GerarXml() override;

  // The item and sub-item of a service code from its digits: up to three digits, the first and
  // the next two ("1.05": 1 and 5); four or more, the first two and the next two ("14.01": 14
  // and 1). False for a code of fewer than two digits, which names no item.
  static bool DividirCodigoServico(const std::string& Codigo, int& Item, int& SubItem);
  // The codes the note's RPS sends, in order.
  static std::vector<std::string> CodigosDeServico(const TNFSe& ANFSe);

private:
  TNoXml GerarTomador();
  TNoXml GerarServico(const std::string& Codigo, double Valor, double Aliquota, double BaseCalculo, double ValorIss,
                      const std::string& Discriminacao);
  TNoXml GerarRetencoes();
};

}  // namespace tarvo::nfse
