#pragma once

#include <memory>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// The NF-e component's emission type from the configured form of emission.
class iTipoEmissaoNFE {
public:
  virtual ~iTipoEmissaoNFE();
  // The virtual contingency authority of a state; raises for a code outside both lists.
  virtual TZUReTipoEmissao GetFormaEmissao(int codigoUF) = 0;
  // 1 → contingency, anything else → normal.
  virtual TZUReTipoEmissao GetTipoEmissao(int formaEmissao) = 0;
};

class TTipoEmissaoNFE : public iTipoEmissaoNFE {
public:
  static std::shared_ptr<iTipoEmissaoNFE> New();
  ~TTipoEmissaoNFE() override;
  TZUReTipoEmissao GetFormaEmissao(int codigoUF) override;
  TZUReTipoEmissao GetTipoEmissao(int formaEmissao) override;
};

}  // namespace tarvo
