#pragma once

// ISSVitoria: the family's messages, each escaped inside mensagemXML of an operation element
// in the ABRASF namespace, and one code, "A31", that is always an alert: the city reports with
// it what it accepted with a remark, with or without a text, and such an answer is no failure.

#include <memory>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

// How ISSVitoria is called: the ten ABRASF operations (the range one named ConsultarNfseFaixa),
// the answer under "<operation>Result".
const TServicoWSNFSe& ServicoISSVitoria200();

class TZUReNFSeProviderISSVitoria200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderISSVitoria200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  static constexpr const char* CodigoAlerta = "A31";

protected:
  bool VerificarAlerta(const std::string& Codigo, const std::string& Mensagem, const std::string& Correcao) override;
  bool VerificarErro(const std::string& Codigo, const std::string& Mensagem, const std::string& Correcao) override;
};

}  // namespace tarvo::nfse
