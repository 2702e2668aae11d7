#pragma once

// fintelISS 2.02: the family's messages in the city's production namespace, with an RPS of its
// own layout: one Servico per service item in a ListaServicos, each with the item's values and
// the note's service fields, and the totals in a closing ValoresServico.

#include <memory>

#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

class TNFSeW_fintelISS202 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

protected:
  // No Servico of its own: the services are the list's.
  TNoXml GerarServico() override;
  TNoXml GerarListaServicos() override;
  TNoXml GerarValoresServico() override;

private:
  // The item's Valores.
  TNoXml GerarValoresItem(int Indice);
  // One Servico per service item.
  TNosXml GerarServicosDaLista();
};

class TZUReNFSeProviderfintelISS202 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderfintelISS202() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
};

}  // namespace tarvo::nfse
