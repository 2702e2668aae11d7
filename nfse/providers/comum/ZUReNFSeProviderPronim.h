#pragma once

// Pronim on the ABRASF 1.00 layout (its 2.02 and 2.03 classes are in abrasf2). Its header goes
// as the SOAP header (tem:cabecalho) and the message in tem:xmlEnvio of the operation, whose
// action lies under INFSEGeracao or INFSEConsultas. The system takes its messages without a
// namespace: they are built so from the start, so what is signed is what is sent; the schema,
// which has the layout's namespace, checks a copy that declares it on its root and differs in
// nothing else.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// One operation of Pronim: its method, its name (of the element and of the action), the
// contract its action lies under, its result element and its answer root.
struct TOperacaoPronim {
  TMetodo Metodo;
  const char* Nome;
  const char* Contrato;
  const char* Resultado;
  const char* Raiz;
};

// Pronim's service: each operation tem:<Nome> holding tem:xmlEnvio with the message (Dados), the
// header in the SOAP header, the action the city's action base (else the tem namespace), "/",
// the contract, "/" and the name; the answer through the result element to its root.
TServicoWSNFSe ServicoPronim(std::span<const TOperacaoPronim> AOperacoes, TDadosMsgNFSe ADados,
                             std::vector<TPassoRetornoNFSe> ATratamento);
const TServicoWSNFSe& ServicoPronim100();

// The header of every call: tem:cabecalho with versao and tem:versaoDados, in the prefix the
// envelope declares.
std::string CabecalhoPronim(const std::string& AVersao, const std::string& AVersaoDados);

// The message of the response checked as Validar checks it, with the namespace declared on a
// copy's root; the response keeps the message as it goes.
void ValidarComNameSpaceNaRaiz(TNFSeWebserviceResponse& Response, const std::string& ANameSpace,
                               const std::function<void()>& AValidar);

class TZUReNFSeProviderPronim : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderPronim() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  void Configuracao() override;

protected:
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace tarvo::nfse
