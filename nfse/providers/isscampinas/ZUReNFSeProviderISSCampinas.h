#pragma once

// ISSCampinas on the DSF layout: the DSF provider with a signed text whose piece 5 is the RPS's
// tax type and whose last piece tells a CPF ("1"), a CNPJ ("2") or neither ("3") before the
// taker's 14 digits (95 characters); the lot's transaction flag is the note list's; an "Erro"
// that names neither code nor description is not an error.

#include <memory>

#include "nfse/providers/comum/ZUReNFSeProviderISSDSF.h"

namespace tarvo::nfse {

class TZUReNFSeProviderISSCampinas : public TZUReNFSeProviderISSDSF {
public:
  using TZUReNFSeProviderISSDSF::TZUReNFSeProviderISSDSF;
  ~TZUReNFSeProviderISSCampinas() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  std::string TextoAssinaturaRps(const TNFSe& ANFSe) override;

protected:
  bool TransacaoDoLote() const override;
  bool ErroSemCodigoNemDescricao() const override { return false; }
};

}  // namespace tarvo::nfse
