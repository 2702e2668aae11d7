#pragma once

// ISSNet on its ABRASF 1.00 schema set: one schema, and so one namespace, per message, the types
// under the prefix tc. Every message is sent escaped inside the element xml of the system's own
// operations, behind the UTF-8 declaration. The issuer of the batch and of each Prestador is
// held in CpfCnpj (a row setting), written so before anything is signed. The cancellation goes
// as p1:CancelarNfseEnvio declaring the three namespaces its schema names, around a Pedido in
// no namespace: it is built in that form, so the signature over it holds over what is sent and
// the request is checked against its schema like the others.

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The six operations in the service namespace, each answer under its result element.
const TServicoWSNFSe& ServicoISSNet();

// The RPS of the system's types: the issuer in CpfCnpj, the service's city as
// MunicipioPrestacaoServico, the taker's as Cidade and Estado.
class TNFSeW_ISSNet : public TNFSeW_ABRASFv1 {
public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  ~TNFSeW_ISSNet() override;

protected:
  TNoXml GerarPrestador() override;
  TNoXml GerarCodigoMunicipioServico() override;
  std::array<TNoXml, 3> GerarCodigoMunicipioTomador() override;
};

class TZUReNFSeProviderISSNet : public TZUReNFSeProviderABRASFv1 {
public:
  using TZUReNFSeProviderABRASFv1::TZUReNFSeProviderABRASFv1;
  ~TZUReNFSeProviderISSNet() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha);

  // The schemas' namespaces: this base and the file's name.
  static constexpr const char* NameSpaceBase = "http://www.issnetonline.com.br/webserviceabrasf/vsd/";

  void Configuracao() override;

protected:
  void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;

private:
  // The declarations of ts, tc and p1 that the cancellation's root carries.
  std::string FpNameSpaceCanc;
};

}  // namespace tarvo::nfse
