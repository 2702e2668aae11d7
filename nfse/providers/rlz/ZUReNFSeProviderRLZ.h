#pragma once

// RLZ's own layout: one "nota" per call, sent bare through gravaNotaXML, and the notes of a
// month listed through listarNotasXML, both escaped in "params" under the system's namespace
// (which only the city's table gives). Every answer is a list of "nota" elements, each with its
// status in "codigo" ("1": done) and the service's words in "mensagem".

#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

const TServicoWSNFSe& ServicoRLZ();

class TZUReNFSeProviderRLZ : public TZUReNFSeProviderProprio {
public:
  // What the reader takes: the bare "nota" of the RPS and of the answers.
  static constexpr std::string_view kElementosLidos[] = {"nota"};
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  ~TZUReNFSeProviderRLZ() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
};

}  // namespace tarvo::nfse
