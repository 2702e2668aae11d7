#pragma once

// Abaco on the ABRASF 1.00 layout with its own version texts, and its 1.01 form whose messages
// carry no namespace (the 2.04 row is in abrasf2). Each operation is a generated procedure
// (e:<Procedure>.Execute) with the header and the message escaped in e:Nfsecabecmsg and
// e:Nfsedadosmsg, its SOAP action the Abaco namespace followed directly by "action/A" and the
// procedure in capitals, the answer under Outputxml. The Abaco namespace is the city's service
// namespace; the 1.00 messages and the header of both forms are in it.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// One procedure of Abaco: its method, its name and the answer root.
struct TProcedimentoAbaco {
  TMetodo Metodo;
  const char* Nome;
  const char* Raiz;
};

// The service of the procedures, with the namespace that stands where the city gives none.
TServicoWSNFSe ServicoAbaco(std::span<const TProcedimentoAbaco> AProcedimentos, const char* ANameSpacePadrao,
                            std::vector<TPassoRetornoNFSe> ATratamento);
const TServicoWSNFSe& ServicoAbaco100();

// The RPS's Id: the number's digits followed by the series.
class TNFSeW_Abaco : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  ~TNFSeW_Abaco() override;

protected:
  void DefinirIDRps() override;
};

class TZUReNFSeProviderAbaco : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderAbaco() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The family's and the row's values, then UsarNameSpaceDaCidade.
  void Configuracao() override;
  // The messages (unless the row takes their namespace away) and the header in the Abaco
  // namespace: the city's service namespace of the environment, else the family's.
  void UsarNameSpaceDaCidade();
};

}  // namespace tarvo::nfse
