#pragma once

// Horus: one service per city, named by the city's alias ("teste" in homologation, else the
// city's parameter "AliasCidade"). Its namespace and SOAP actions are the address
// "http://<alias>.<host>/service?wsdl", <host> being the operation's address's host without
// its first label; each action that address, "#" and the message's root.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

class TZUReNFSeProviderHorus : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderHorus() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // "teste" in homologation; else the city's "AliasCidade", empty when it has none.
  std::string AliasCidade() const;
  // The service's address for the alias and the operation's address.
  static std::string EnderecoServico(const std::string& AAlias, const std::string& AURL);

protected:
  // The row's service with the city's address in place. A production call for a city without
  // an alias is refused: it would name a service of no city.
  std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo) override;

private:
  TServicoWSNFSe FServicoDaCidade;
};

}  // namespace tarvo::nfse
